/* Draws the trip maps' pictures into resources/images/ (our own simple
 * drawings, at @2x): waypoint and point-of-interest pins, the own position
 * marker, the locate and tracking buttons, the callout bubbles (the photo
 * placeholder "place_holder_big" is the photo views'), the full-screen map's
 * toolbar, the location map's pin and add button, and the places map's pins
 * and clusters. Run again after
 * changing a drawing:
 *   cc scripts/images/map_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/mi && /tmp/mi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Renders a fixed set of PNG files, one for each save() call that main makes. A call passes a size
   in points, a drawing function and a pointer to that function's parameters; save sets up a fresh
   canvas at twice the size, lets the function draw in points, then writes the file and frees the
   canvas. No cairo state passes from one picture to the next, so pictures can be added or
   reordered freely. Within a picture the order counts: later shapes cover earlier ones, and colour
   and line width stay in force until changed. The output directory is the only shared variable and
   has to be set before the first save. */
static const char* gDir = ".";

/* The compiler can't check that arg points to the type the function casts it to, so each save()
   call must pair the two correctly. The pointer is used only during the call, which is why main
   may pass addresses of its locals. */
typedef void (*DrawFn)(cairo_t* cr, double w, double h, const void* arg);

/* Points w x h, drawn at 2x. */
static void save(const char* name, double w, double h, DrawFn fn, const void* arg) {
    /* The surface is sized in pixels: 162 x 118 points give 324 x 236. An ARGB32 surface starts
       fully transparent, so whatever a drawing leaves unpainted stays clear. */
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    /* From here one unit is one point. A 1-point stroke reaches half a point to each side of its
       path, which is why outlined shapes are inset by at least 0.5. */
    cairo_scale(cr, 2, 2);
    /* Round ends reach half the line width beyond a line's end points, so strokes come out
       slightly longer than their coordinates say. */
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fn(cr, w, h, arg);
    char path[512];
    /* The name is given without suffix or extension; "@2x" is how iOS marks a picture holding two
       pixels per point. */
    snprintf(path, sizeof path, "%s/%s@2x.png", gDir, name);
    cairo_surface_write_to_png(s, path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

/* Channels run from 0 to 255, alpha from 0 to 1. The divisor has to be a floating-point number:
   integer division would turn every channel below 255 into 0. */
static void rgb(cairo_t* cr, int r, int g, int b, double a) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

/* Only adds the outline to the path; the caller fills or strokes it. The four corner arcs run
   clockwise from the top right, and cairo links each arc to the next with a straight side. The
   radius must not exceed half the shorter side. */
static void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    /* Without a new sub-path, cairo_arc would first draw a line from any current point to the
       first corner. */
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

/* ---- Pins: a round head on a point, the point at the bottom centre ---- */

struct Pin {
    int r, g, b;
    const char* letter; /* a glyph letter, or NULL */
    int glyph; /* 0 letter, 1 start flag, 2 end flag, 3 camera, 4 text lines */
};

/* The head has a fixed centre 11 points down and a fixed radius of 10, so a greater height only
   lengthens the point. With its outline the head needs a width of at least 21. */
static void pinBody(cairo_t* cr, double w, double h, int r, int g, int b) {
    double cx = w / 2, cy = 11, rad = 10;
    cairo_move_to(cr, cx, h - 0.5);
    /* Angles grow clockwise from the right, as y points down. The arc runs from about 140 degrees
       over the top to about 40, leaving a gap centred on straight down; the lines to and from the
       tip close it. */
    cairo_arc(cr, cx, cy, rad, M_PI * 0.78, M_PI * 2.22);
    cairo_close_path(cr);
    rgb(cr, r, g, b, 1);
    /* Keeps the path so that the same outline can be stroked; a plain fill would clear it. */
    cairo_fill_preserve(cr);
    rgb(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    /* A faint white disc of radius 7.5 lightens the face and leaves a 2.5-point rim in the full
       colour. */
    cairo_arc(cr, cx, cy, rad - 2.5, 0, 2 * M_PI);
    rgb(cr, 255, 255, 255, 0.18);
    cairo_fill(cr);
}

/* The pole stands 4 points left of cx and runs 6 points above and below cy; the 9 x 6 cloth hangs
   from its top. */
static void flag(cairo_t* cr, double cx, double cy, int chequered) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, cx - 4, cy + 6);
    cairo_line_to(cr, cx - 4, cy - 6);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - 4, cy - 6, 9, 6);
    cairo_fill(cr);
    if (chequered) {
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        /* Three columns by two rows of 3-point squares cover the cloth exactly. Squares with an
           odd i + j are darkened: (0,1), (1,0) and (2,1). */
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 2; j++)
                if ((i + j) % 2) cairo_rectangle(cr, cx - 4 + i * 3, cy - 6 + j * 3, 3, 3);
        cairo_fill(cr);
    }
}

static void camera(cairo_t* cr, double cx, double cy) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, cx - 6, cy - 3.5, 12, 8, 1.5);
    cairo_fill(cr);
    /* The bump ends at cy - 3, half a point inside the body, so no seam shows between them. */
    cairo_rectangle(cr, cx - 2.5, cy - 5.5, 5, 2.5);
    cairo_fill(cr);
    /* The body spans cy - 3.5 to cy + 4.5, so its middle, and the lens, lies at cy + 0.5. */
    cairo_arc(cr, cx, cy + 0.5, 2.6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
}

static void textLines(cairo_t* cr, double cx, double cy) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 3; i++) {
        cairo_move_to(cr, cx - 5, cy - 3.5 + i * 3.5);
        /* The third line stops short, like the end of a paragraph. Each move_to starts a separate
           line, so one stroke draws all three. */
        cairo_line_to(cr, cx + (i == 2 ? 1.5 : 5), cy - 3.5 + i * 3.5);
    }
    cairo_stroke(cr);
}

static void letter(cairo_t* cr, double cx, double cy, const char* text) {
    cairo_text_extents_t e;
    /* If this font isn't installed, the system substitutes another; the letter's shape then
       changes, but it stays centred because it is measured below. */
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11);
    cairo_text_extents(cr, text, &e);
    /* Centres the visible ink, not the text origin. With a height of 8 and a y_bearing of -8 the
       baseline falls at cy + 4, so the ink spans cy - 4 to cy + 4. */
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, text);
}

static void drawPin(cairo_t* cr, double w, double h, const void* arg) {
    const struct Pin* p = arg;
    /* The body goes first because the white glyphs are painted over it. */
    pinBody(cr, w, h, p->r, p->g, p->b);
    /* Repeats the head centre fixed in pinBody; change both together. */
    double cx = w / 2, cy = 11;
    switch (p->glyph) {
    case 1:
        flag(cr, cx, cy, 0);
        break;
    case 2:
        flag(cr, cx, cy, 1);
        break;
    case 3:
        camera(cr, cx, cy);
        break;
    case 4:
        textLines(cr, cx, cy);
        break;
    default:
        /* Also reached by glyph values outside 1 to 4, so such pins need a letter that isn't NULL. */
        letter(cr, cx, cy, p->letter);
        break;
    }
}

/* ---- Own position ---- */

static void blueDot(cairo_t* cr, double w, double h, const void* arg) {
    int grey = *(const int*)arg;
    double c = w / 2;
    /* The layers go from the outside in, each covering the middle of the last. At 22 points the
       translucent halo has radius 10.5; the white disc of 7 under the dot of 5 leaves a 2-point
       ring. */
    cairo_arc(cr, c, h / 2, c - 0.5, 0, 2 * M_PI);
    if (grey)
        rgb(cr, 140, 140, 140, 0.25);
    else
        rgb(cr, 65, 105, 255, 0.22);
    cairo_fill(cr);
    cairo_arc(cr, c, h / 2, 7, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_arc(cr, c, h / 2, 5, 0, 2 * M_PI);
    if (grey)
        rgb(cr, 140, 140, 140, 1);
    else
        rgb(cr, 65, 105, 255, 1);
    cairo_fill(cr);
}

/* ---- Buttons ---- */

static void crosshair(cairo_t* cr, double cx, double cy, double r) {
    /* Draws in the caller's current colour but sets its own line width, so a caller that strokes
       afterwards must set the width again. */
    cairo_set_line_width(cr, 1.8);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 0; i < 4; i++) {
        double a = i * M_PI / 2;
        /* The four ticks, a quarter turn apart, cross the ring from 0.7 to 1.35 times its radius.
           For r = 6.6 they run from 4.62 to 8.91 points from the centre. */
        cairo_move_to(cr, cx + cos(a) * r * 0.7, cy + sin(a) * r * 0.7);
        cairo_line_to(cr, cx + cos(a) * r * 1.35, cy + sin(a) * r * 1.35);
    }
    cairo_stroke(cr);
}

/* 0 normal, 1 pressed, 2 failed */
static void locateUser(cairo_t* cr, double w, double h, const void* arg) {
    int kind = *(const int*)arg;
    roundRect(cr, 1, 1, w - 2, h - 2, 5);
    if (kind == 1)
        rgb(cr, 225, 225, 225, 0.95);
    else
        rgb(cr, 255, 255, 255, 0.92);
    cairo_fill_preserve(cr);
    rgb(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (kind == 2)
        rgb(cr, 150, 150, 150, 1);
    else
        rgb(cr, 74, 189, 204, 1);
    crosshair(cr, w / 2, h / 2, w * 0.22);
    /* The failed face keeps the normal background. Its red cross comes last, over the grey
       crosshair, in the lower right: from 18.6 to 25.8 points on a 30-point button. */
    if (kind == 2) {
        rgb(cr, 214, 48, 49, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_move_to(cr, w * 0.62, h * 0.62);
        cairo_line_to(cr, w * 0.86, h * 0.86);
        cairo_move_to(cr, w * 0.86, h * 0.62);
        cairo_line_to(cr, w * 0.62, h * 0.86);
        cairo_stroke(cr);
    }
}

static void roundLocate(cairo_t* cr, double w, double h, const void* arg) {
    (void)arg;
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    rgb(cr, 255, 255, 255, 0.95);
    cairo_fill_preserve(cr);
    rgb(cr, 0, 0, 0, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    rgb(cr, 74, 189, 204, 1);
    crosshair(cr, w / 2, h / 2, w * 0.2);
}

/* Tracking button faces: mode 0 none, 1 follow, 2 follow with heading; hl pressed. */
struct Tracking {
    int mode;
    int hl;
};

static void trackingBackground(cairo_t* cr, double w, double h, const void* arg) {
    (void)arg;
    /* The same box as in trackingFace, so the two outlines coincide at equal size. */
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    rgb(cr, 40, 40, 40, 0.75);
    cairo_fill(cr);
}

static void trackingFace(cairo_t* cr, double w, double h, const void* arg) {
    const struct Tracking* t = arg;
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    if (t->hl)
        rgb(cr, 220, 220, 220, 0.95);
    else
        rgb(cr, 255, 255, 255, 0.95);
    cairo_fill_preserve(cr);
    rgb(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double cx = w / 2, cy = h / 2 + 1;
    if (t->mode == 2) {
        /* the heading beam */
        cairo_move_to(cr, cx, cy);
        /* A wedge centred on straight up, 0.5 radians to each side, or about 57 degrees in all. It
           is painted before the arrow so that the arrow lies on top. */
        cairo_arc(cr, cx, cy, 12, -M_PI / 2 - 0.5, -M_PI / 2 + 0.5);
        cairo_close_path(cr);
        rgb(cr, 74, 189, 204, 0.35);
        cairo_fill(cr);
    }
    /* the location arrow, tilted north-east */
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    /* The arrow is described pointing up around the origin, then turned 45 degrees clockwise: its
       tip at (0, -8) lands near (5.7, -5.7). */
    cairo_rotate(cr, M_PI / 4);
    cairo_move_to(cr, 0, -8);
    cairo_line_to(cr, 6, 7);
    cairo_line_to(cr, 0, 3.5);
    cairo_line_to(cr, -6, 7);
    cairo_close_path(cr);
    /* Restores the coordinates but not the path, which cairo keeps outside the saved state; the
       turned arrow is still there to be painted. */
    cairo_restore(cr);
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 1.5);
    /* Mode 0 shows only the outline. Modes 1 and 2 are both filled and differ by the beam. */
    if (t->mode == 0)
        cairo_stroke(cr);
    else
        cairo_fill(cr);
}

/* ---- Callouts ---- */

/* A white bubble with a tail at the bottom centre, `tail` points high. */
static void bubble(cairo_t* cr, double w, double h, double tail, double radius) {
    /* The y of the card's bottom edge, where the tail begins. For the 162 x 118 popup with tail 9
       it is 109: the tail's base runs from x = 72 to 90 and its tip sits at y = 117. The base must
       fit between the two bottom corners. */
    double body = h - tail;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - radius - 1, radius + 1, radius, -M_PI / 2, 0);
    cairo_arc(cr, w - radius - 1, body - radius, radius, 0, M_PI / 2);
    cairo_line_to(cr, w / 2 + tail, body);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, w / 2 - tail, body);
    cairo_arc(cr, radius + 1, body - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, radius + 1, radius + 1, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    rgb(cr, 0, 0, 0, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

static void phonePopup(cairo_t* cr, double w, double h, const void* arg) {
    (void)arg;
    bubble(cr, w, h, 9, 5);
}
static void padPopup(cairo_t* cr, double w, double h, const void* arg) {
    (void)arg;
    bubble(cr, w, h, 18, 8);
}

/* ---- Full-screen map toolbar: a dark disc (teal when chosen) with a white glyph ---- */

enum Glyph { kPlay, kPause, kNext, kPrevious, kStreet, kSatellite, kCapture, kBack };

struct ToolButton {
    enum Glyph glyph;
    int chosen;   /* teal disc */
    int disabled; /* faint glyph */
};

/* x is the upright side; the tip lies w to its right, or to its left when right is 0. Fills at
   once in the current colour. */
static void triangle(cairo_t* cr, double x, double cy, double w, double h, int right) {
    cairo_move_to(cr, x, cy - h / 2);
    cairo_line_to(cr, right ? x + w : x - w, cy);
    cairo_line_to(cr, x, cy + h / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void toolButton(cairo_t* cr, double w, double h, const void* arg) {
    const struct ToolButton* b = arg;
    double cx = w / 2, cy = h / 2;
    cairo_arc(cr, cx, cy, w / 2 - 1, 0, 2 * M_PI);
    if (b->chosen)
        rgb(cr, 74, 189, 204, 0.95);
    else
        rgb(cr, 30, 30, 30, 0.7);
    cairo_fill_preserve(cr);
    rgb(cr, 255, 255, 255, 0.55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    /* Set after the disc's outline, since the glyphs below draw in this colour. A disabled button
       fades only its glyph, not its disc. */
    rgb(cr, 255, 255, 255, b->disabled ? 0.3 : 1);
    cairo_set_line_width(cr, 2);
    switch (b->glyph) {
    case kPlay:
        /* Runs from cx - 5 to cx + 8. A triangle's centre of mass lies a third of the way from its
           base, here at about cx - 0.7, so the mark looks centred. */
        triangle(cr, cx - 5, cy, 13, 16, 1);
        break;
    case kPause:
        cairo_rectangle(cr, cx - 6.5, cy - 8, 4.5, 16);
        cairo_rectangle(cr, cx + 2, cy - 8, 4.5, 16);
        cairo_fill(cr);
        break;
    case kNext:
        /* Triangle and bar together span cx - 7 to cx + 7, with a 1-point gap; the previous button
           mirrors them. */
        triangle(cr, cx - 7, cy, 10, 13, 1);
        cairo_rectangle(cr, cx + 4, cy - 6.5, 3, 13);
        cairo_fill(cr);
        break;
    case kPrevious:
        triangle(cr, cx + 7, cy, 10, 13, 0);
        cairo_rectangle(cr, cx - 7, cy - 6.5, 3, 13);
        cairo_fill(cr);
        break;
    case kStreet:
        /* a folded map of three panels */
        cairo_move_to(cr, cx - 10, cy - 7);
        cairo_line_to(cr, cx - 3.5, cy - 9);
        cairo_line_to(cr, cx + 3.5, cy - 7);
        cairo_line_to(cr, cx + 10, cy - 9);
        cairo_line_to(cr, cx + 10, cy + 7);
        cairo_line_to(cr, cx + 3.5, cy + 9);
        cairo_line_to(cr, cx - 3.5, cy + 7);
        cairo_line_to(cr, cx - 10, cy + 9);
        cairo_close_path(cr);
        /* The creases join corners of the outline, so a corner that moves must take its crease end
           along. */
        cairo_move_to(cr, cx - 3.5, cy - 9);
        cairo_line_to(cr, cx - 3.5, cy + 7);
        cairo_move_to(cr, cx + 3.5, cy - 7);
        cairo_line_to(cr, cx + 3.5, cy + 9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        break;
    case kSatellite:
        /* a globe */
        cairo_set_line_width(cr, 1.6);
        cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.45, 1);
        cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
        /* Undone before the stroke so that only the circle is squashed into a meridian; otherwise
           the line itself would be thinner at the sides. */
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 9, cy);
        cairo_line_to(cr, cx + 9, cy);
        /* At 5 points above or below the centre, a circle of radius 9 is about 7.5 wide to each
           side, so these parallels end on the rim. */
        cairo_move_to(cr, cx - 7.5, cy - 5);
        cairo_line_to(cr, cx + 7.5, cy - 5);
        cairo_move_to(cr, cx - 7.5, cy + 5);
        cairo_line_to(cr, cx + 7.5, cy + 5);
        cairo_stroke(cr);
        break;
    case kCapture:
        roundRect(cr, cx - 10, cy - 6, 20, 14, 2.5);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - 4, cy - 9, 8, 4);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy + 1, 4.2, 0, 2 * M_PI);
        /* The lens is painted in the dark disc's colour, so it looks like a hole in the white
           body. */
        rgb(cr, 30, 30, 30, 0.9);
        cairo_fill(cr);
        break;
    case kBack:
        cairo_set_line_width(cr, 2.6);
        cairo_move_to(cr, cx + 3, cy - 8);
        cairo_line_to(cr, cx - 5, cy);
        cairo_line_to(cr, cx + 3, cy + 8);
        cairo_stroke(cr);
        break;
    }
}

/* ---- Location map and places map ---- */

struct Solid {
    int r, g, b;
};

/* A pin with a white dot, its tip at the bottom centre. */
static void dotPin(cairo_t* cr, double w, double h, const void* arg) {
    const struct Solid* c = arg;
    pinBody(cr, w, h, c->r, c->g, c->b);
    /* Sits on the head centre that pinBody fixes at 11 points down. */
    cairo_arc(cr, w / 2, 11, 3.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

/* A wide teal button with a pin and a plus. */
static void addLocation(cairo_t* cr, double w, double h, const void* arg) {
    (void)arg;
    roundRect(cr, 1, 1, w - 2, h - 2, 6);
    rgb(cr, 74, 189, 204, 1);
    cairo_fill_preserve(cr);
    rgb(cr, 255, 255, 255, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    /* Pin and plus together reach from cx - 7 to cx + 22, so moving cx 8 points left of the middle
       centres the pair. */
    double cx = w / 2 - 8, cy = h / 2;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, cx, cy + 10);
    cairo_arc(cr, cx, cy - 3, 7, M_PI * 0.8, M_PI * 2.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    /* The pin's hole is painted in the button's own teal, so the two colours must stay the same. */
    rgb(cr, 74, 189, 204, 1);
    cairo_arc(cr, cx, cy - 3, 2.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, cx + 16, cy - 6);
    cairo_line_to(cr, cx + 16, cy + 6);
    cairo_move_to(cr, cx + 10, cy);
    cairo_line_to(cr, cx + 22, cy);
    cairo_stroke(cr);
}

/* A cluster: a disc in its colour with a white ring and a soft halo. */
static void cluster(cairo_t* cr, double w, double h, const void* arg) {
    const struct Solid* c = arg;
    double cx = w / 2, cy = h / 2, r = w / 2;
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    rgb(cr, c->r, c->g, c->b, 0.3);
    cairo_fill(cr);
    /* The ring is stroked along the disc's edge, half inside and half outside. On a 30-point
       cluster the disc has radius 11, the ring reaches 11.75 and the halo 14.5. */
    cairo_arc(cr, cx, cy, r - 4, 0, 2 * M_PI);
    rgb(cr, c->r, c->g, c->b, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    /* Without an argument the pictures go to the current directory. The directory must already
       exist, as nothing here creates it. */
    if (argc > 1) gDir = argv[1];
    const double pinW = 24, pinH = 30;
    struct {
        /* Becomes the file name exactly as written, capitals and spelling included. */
        const char* name;
        struct Pin pin;
    } pins[] = {
        {"map_flag", {46, 160, 67, NULL, 1}},       {"map_endpoint", {214, 48, 49, NULL, 2}},
        {"map_photo", {74, 189, 204, NULL, 3}},     {"map_text", {240, 147, 43, NULL, 4}},
        {"pin_car", {90, 110, 130, "C", 0}},        {"pin_restaurant", {230, 94, 60, "R", 0}},
        {"pin_shoping", {200, 80, 160, "S", 0}},    {"pin_life", {120, 170, 60, "L", 0}},
        {"pin_hospital", {220, 50, 60, "+", 0}},    {"pin_hotel", {70, 110, 200, "H", 0}},
        {"pin_attraction", {240, 170, 30, "A", 0}}, {"pin_business", {100, 100, 100, "B", 0}},
        {"pin_Experience", {160, 90, 200, "E", 0}}, {"pin_education", {40, 140, 140, "E", 0}},
        {"pin_Traffic", {60, 130, 220, "T", 0}},    {"pin_street", {150, 120, 90, "S", 0}},
        {"pin_relaxation", {60, 170, 120, "R", 0}}, {"pin_unknow", {150, 150, 150, "?", 0}},
    };
    /* The count comes from the table, so a new pin needs only a new row. */
    for (size_t i = 0; i < sizeof pins / sizeof pins[0]; i++) save(pins[i].name, pinW, pinH, drawPin, &pins[i].pin);

    /* Named variables because save takes a pointer to the parameter, not its value. */
    const int blue = 0, grey = 1;
    save("map_blue_cycle", 22, 22, blueDot, &blue);
    save("map_blue_cycle_gray", 22, 22, blueDot, &grey);

    const int normal = 0, pressed = 1, failed = 2;
    save("locateUser", 30, 30, locateUser, &normal);
    save("locateUser_highlight", 30, 30, locateUser, &pressed);
    save("mapFail", 30, 30, locateUser, &failed);
    save("trip_edit_map_local_btn_normal", 39, 39, roundLocate, NULL);

    save("user_tracking_bg", 46, 30, trackingBackground, NULL);
    const char* modes[] = {"user_tracking_none", "user_tracking_following", "user_tracking_headfollowing"};
    for (int m = 0; m < 3; m++) {
        /* m is both the index into modes and the mode drawn, so the names must stay in mode order. */
        struct Tracking plain = {m, 0}, hl = {m, 1};
        char name[128];
        save(modes[m], 46, 30, trackingFace, &plain);
        snprintf(name, sizeof name, "%s_hl", modes[m]);
        save(name, 46, 30, trackingFace, &hl);
    }

    save("map_popup", 162, 118, phonePopup, NULL);
    save("trip_map_callout_bg", 398, 266, padPopup, NULL);

    struct {
        const char* name;
        struct ToolButton button;
    } tools[] = {
        {"play_button", {kPlay, 0, 0}},
        {"pause_button", {kPause, 0, 0}},
        {"move_next_button", {kNext, 0, 0}},
        {"move_next_button_disabled", {kNext, 0, 1}},
        {"move_previous_button", {kPrevious, 0, 0}},
        {"move_previous_button_disabled", {kPrevious, 0, 1}},
        {"map_street", {kStreet, 0, 0}},
        {"map_street_highlight", {kStreet, 1, 0}},
        {"map_satellite", {kSatellite, 0, 0}},
        {"map_satellite_highlight", {kSatellite, 1, 0}},
        {"map_capture_button", {kCapture, 0, 0}},
        {"map_back_button", {kBack, 0, 0}},
    };
    /* As with the pins, a new row in the table is enough to add a button. */
    for (size_t i = 0; i < sizeof tools / sizeof tools[0]; i++) save(tools[i].name, 40, 40, toolButton, &tools[i].button);

    const struct Solid red = {214, 48, 49}, teal = {74, 189, 204};
    save("map_pin", 32, 32, dotPin, &red);
    save("map_simplepin", 22, 30, dotPin, &teal);
    save("map_add_location", 180, 36, addLocation, NULL);
    const struct Solid clusters[] = {{74, 189, 204}, {46, 150, 190}, {40, 110, 170}, {235, 150, 40}, {214, 70, 60}};
    /* The bound must match the number of colours above. Names count from 1 while the colours count
       from 0, and the sides grow as 30, 34, 38, 42 and 46 points. */
    for (int i = 0; i < 5; i++) {
        char name[64];
        snprintf(name, sizeof name, "pin_cluster_%d", i + 1);
        double side = 30 + 4 * i;
        save(name, side, side, cluster, &clusters[i]);
    }
    return 0;
}
