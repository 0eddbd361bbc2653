/* Draws the trip page's pictures into resources/images/ (our own simple
 * drawings, at @2x): the header map's cover and play mark, the like ribbon,
 * the bar glyphs, the mileage cup (also the achievements' 20-point one),
 * the day header and the rows' time line,
 * the count icons, the price tag and the omission mark, the floating like
 * and comment pills, the small category icons, the avatar placeholder and
 * the banner's close mark. Run again after changing a drawing:
 *   cc scripts/images/trip_page_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ti && /tmp/ti resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

/* Draws a set of small pictures with cairo and, from main, hands each drawing function to save
   with a picture name, a size and a variant number. The functions share one signature, so the last
   int means whatever the function makes of it: pressed, filled, a kind of icon, or nothing.
   Positions come from w and h, often mixed with fixed offsets that suit the sizes listed in main.
   The category icons take their choice from gCategory instead, which main's loop sets before each
   save. */
static void gold(cairo_t* cr, double a) { rgb(cr, 168, 145, 94, a); }
static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }


/* Only adds to the path, so the caller chooses between stroke and fill. The tail hangs below the
   given box by 0.35 of h: for reply, a body from y 13 to 28 gets a tail down to 33.25. The tail is
   left open at the top; a fill closes it by itself. */
static void bubble(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x, y, w, h, h / 3);
    cairo_move_to(cr, x + w * 0.25, y + h);
    cairo_line_to(cr, x + w * 0.2, y + h + h * 0.35);
    cairo_line_to(cr, x + w * 0.45, y + h);
}

/* ---- Header map ---- */

/* A soft inner edge and a lighter bottom that leads into the card. */
static void mapCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* Each outline is 1 wide and moves in by 0.5, so neighbours overlap by half. Along each side
       this gives a band 3 wide: two layers of 5% black (about 10% together) up to 2.5 from the
       edge, then a single layer. */
    for (int i = 0; i < 6; ++i) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.05);
        cairo_rectangle(cr, i * 0.5, i * 0.5, w - i, h - i);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    /* The gradient starts at the same 0.6 h as the rectangle filled with it, where it is still
       fully transparent. If only one of the two moved, a hard edge could show. */
    cairo_pattern_t* p = cairo_pattern_create_linear(0, h * 0.6, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 251 / 255.0, 247 / 255.0, 237 / 255.0, 0.55);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    cairo_fill(cr);
    /* The context holds its own reference to the pattern after cairo_set_source; this gives up the
       one from the create call, which would otherwise leak. */
    cairo_pattern_destroy(p);
}

/* The disc's path is kept after the fill so that the rim follows it exactly; the triangle then
   reuses the rim's white. Its corners at 0.4, 0.4 and 0.72 of the width average to about 0.507, so
   it looks centred although its box lies right of the middle. */
static void play(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.4, h * 0.3);
    cairo_line_to(cr, w * 0.72, h / 2);
    cairo_line_to(cr, w * 0.4, h * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* The like ribbon hanging from the card's top edge. */
static void ribbon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, h);
    /* The notch between the two tails: with h = 52 it rises to 45 while the tails reach 52. */
    cairo_line_to(cr, w / 2, h - 7);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    gold(cr, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    heart(cr, w / 2, 14, 7);
    cairo_fill(cr);
}

/* ---- Bar glyphs: white on the teal bar, the pressed state dimmed ---- */

static void glyph(cairo_t* cr, int hl) {
    /* Sets colour and pen together; any other colour set later replaces this one, so a function
       that changes it has to call here again before its white lines. */
    cairo_set_source_rgba(cr, 1, 1, 1, hl ? 0.45 : 1);
    cairo_set_line_width(cr, 2);
}

static void reply(cairo_t* cr, double w, double h, int v) {
    glyph(cr, v);
    bubble(cr, w / 2 - 11, h / 2 - 9, 22, 15);
    cairo_stroke(cr);
}

/* The last argument means filled here, not pressed, so glyph gets a constant 0 and the outline is
   never dimmed. */
static void likeGlyph(cairo_t* cr, double w, double h, int filled) {
    glyph(cr, 0);
    heart(cr, w / 2, h / 2, 9);
    if (filled) {
        rgb(cr, 255, 120, 120, 1);
        cairo_fill_preserve(cr);
        /* Back to white for the outline, which would otherwise be stroked in the fill's red. The
           heart's path is still there because the fill preserved it. */
        glyph(cr, 0);
    }
    cairo_stroke(cr);
}

static void download(cairo_t* cr, double w, double h, int v) {
    glyph(cr, v);
    double cx = w / 2, cy = h / 2;
    cairo_move_to(cr, cx, cy - 10);
    cairo_line_to(cr, cx, cy + 4);
    cairo_move_to(cr, cx - 6, cy - 2);
    cairo_line_to(cr, cx, cy + 4);
    cairo_line_to(cr, cx + 6, cy - 2);
    cairo_move_to(cr, cx - 10, cy + 4);
    cairo_line_to(cr, cx - 10, cy + 9);
    cairo_line_to(cr, cx + 10, cy + 9);
    cairo_line_to(cr, cx + 10, cy + 4);
    /* Shaft, head and tray go into one stroke. Stroked one by one at the pressed state's 0.45
       alpha, they would show a brighter spot where the lines meet. */
    cairo_stroke(cr);
}

static void more(cairo_t* cr, double w, double h, int v) {
    glyph(cr, v);
    /* Dots at -7, 0 and 7 from the middle: x 13, 20 and 27 in a picture 40 wide, with gaps of 2.6
       between them. */
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, w / 2 + i * 7, h / 2, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

static void pencil(cairo_t* cr, double w, double h, int v) {
    glyph(cr, v);
    double cx = w / 2, cy = h / 2;
    /* The tip. The two long edges that follow run parallel at 45 degrees, so a corner moved alone
       would skew the body. */
    cairo_move_to(cr, cx - 8, cy + 9);
    cairo_line_to(cr, cx - 7, cy + 4);
    cairo_line_to(cr, cx + 5, cy - 8);
    cairo_line_to(cr, cx + 9, cy - 4);
    cairo_line_to(cr, cx - 3, cy + 8);
    cairo_close_path(cr);
    cairo_stroke(cr);
}

/* Two arrows turning: the download under way. */
static void status(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.6);
    /* With y pointing down, angles grow clockwise: this is the lower arc and the next one the
       upper. The 0.3 taken off at each end leaves gaps at the left and right. The stroke in
       between empties the path; without it cairo would join the arcs with a line. */
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0.3, M_PI - 0.3);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, M_PI + 0.3, 2 * M_PI - 0.3);
    cairo_stroke(cr);
}

/* ---- Header card ---- */

static void cup(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* Heights are fixed from the top (bowl 2 to 12, stem to 14, foot to 16) and only the width
       follows w. The 20 x 20 picture therefore gets a wider cup than the 16 x 18 one, not a taller
       one. */
    teal(cr, 1);
    cairo_move_to(cr, 3, 2);
    cairo_line_to(cr, w - 3, 2);
    cairo_curve_to(cr, w - 3, 10, w / 2 + 3, 12, w / 2, 12);
    cairo_curve_to(cr, w / 2 - 3, 12, 3, 10, 3, 2);
    cairo_fill(cr);
    /* The stem starts at 11, one unit inside the bowl, so that no seam shows between them. */
    cairo_rectangle(cr, w / 2 - 1, 11, 2, 3);
    cairo_rectangle(cr, w / 2 - 4, 14, 8, 2);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, 3, 5, 2.5, M_PI / 2, 3 * M_PI / 2);
    cairo_stroke(cr);
    cairo_arc(cr, w - 3, 5, 2.5, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
}

static void avatarPlaceholder(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 231, 231, 231, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    rgb(cr, 190, 190, 190, 1);
    cairo_arc(cr, w / 2, h * 0.4, w * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    /* The shoulders are the upper half of a circle, cut flat at its centre line by the fill. At 70
       x 70 they begin at about y 44, some 4 units below the head, which ends near 40. */
    cairo_arc(cr, w / 2, h * 0.95, w * 0.32, M_PI, 2 * M_PI);
    cairo_fill(cr);
}

/* ---- Day sections and rows ---- */

#define TIMELINE_X 24

/* The day header: the time line arriving at a gold marker, a light band. */
static void sectionHeader(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* The band is opaque (the page's cream under a gold tint): the header
     * stays on top while the rows scroll under it. */
    cairo_set_source_rgb(cr, 251 / 255.0, 247 / 255.0, 237 / 255.0);
    /* Runs from x 32 to w - 15, so at 320 wide it ends at 305, the same right margin as the shadow
       in rowShadow. */
    cairo_rectangle(cr, 32, 0, w - 47, 18);
    cairo_fill(cr);
    gold(cr, 0.12);
    cairo_rectangle(cr, 32, 0, w - 47, 18);
    cairo_fill(cr);
    gold(cr, 0.6);
    cairo_set_line_width(cr, 1);
    /* The line comes before the marker, which has to cover it. Its x, colour and width are the
       same as in rowShadow; change them in both places or the time line will not join up. */
    cairo_move_to(cr, TIMELINE_X, 0);
    cairo_line_to(cr, TIMELINE_X, h);
    cairo_stroke(cr);
    gold(cr, 1);
    cairo_arc(cr, TIMELINE_X, 7.5, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_arc(cr, TIMELINE_X, 7.5, 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* Under each card: a soft shadow and the time line going on. */
static void rowShadow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* The shadow takes just the top 4 units; the rest of the picture stays transparent apart from
       the time line, which runs the full height to meet the next piece. */
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 4);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 15, 0, w - 30, 4);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    gold(cr, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, TIMELINE_X, 0);
    cairo_line_to(cr, TIMELINE_X, h);
    cairo_stroke(cr);
}

static void photoCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

static void tipTop(cairo_t* cr, double w, double h, int v) {
    (void)v;
    gold(cr, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

/* ---- Counts ---- */

static void countBase(cairo_t* cr, double w, double h) {
    /* Leaves white and a 1.6 pen set for the caller, so countIcon only has to add its shapes. */
    teal(cr, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.6);
}

/* The kinds are plain numbers matched to picture names in main, from 0 for food to 4 for flight.
   Any other value also ends in the plane, so a new kind needs its own case before the default. */
static void countIcon(cairo_t* cr, double w, double h, int kind) {
    countBase(cr, w, h);
    double cx = w / 2, cy = h / 2;
    switch (kind) {
    case 0: /* restaurant: fork and knife */
        cairo_move_to(cr, cx - 4, cy - 7);
        cairo_line_to(cr, cx - 4, cy + 7);
        cairo_move_to(cr, cx - 6, cy - 7);
        cairo_line_to(cr, cx - 6, cy - 2);
        cairo_line_to(cr, cx - 2, cy - 2);
        cairo_line_to(cr, cx - 2, cy - 7);
        cairo_move_to(cr, cx + 4, cy + 7);
        cairo_line_to(cr, cx + 4, cy - 7);
        /* The blade bulges from the top of the knife about 2.25 to the right and comes back to the
           handle at the middle height. */
        cairo_curve_to(cr, cx + 7, cy - 5, cx + 7, cy, cx + 4, cy);
        cairo_stroke(cr);
        break;
    case 1: /* shop: a bag */
        cairo_rectangle(cr, cx - 6, cy - 3, 12, 10);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy - 3, 3.5, M_PI, 2 * M_PI);
        cairo_stroke(cr);
        break;
    case 2: /* hotel: a bed */
        cairo_move_to(cr, cx - 8, cy - 5);
        cairo_line_to(cr, cx - 8, cy + 6);
        cairo_move_to(cr, cx - 8, cy + 2);
        cairo_line_to(cr, cx + 8, cy + 2);
        cairo_line_to(cr, cx + 8, cy + 6);
        cairo_move_to(cr, cx - 2, cy - 2);
        cairo_line_to(cr, cx + 7, cy - 2);
        cairo_line_to(cr, cx + 8, cy + 2);
        cairo_stroke(cr);
        /* The stroke has emptied the path, so this fill paints the dot alone and not the bed's
           outline. */
        cairo_arc(cr, cx - 5, cy - 1, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 3: /* sight: a flag on a hill */
        cairo_move_to(cr, cx - 3, cy + 7);
        cairo_line_to(cr, cx - 3, cy - 7);
        cairo_line_to(cr, cx + 6, cy - 4);
        cairo_line_to(cr, cx - 3, cy - 1);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 8, cy + 7);
        cairo_line_to(cr, cx + 8, cy + 7);
        cairo_stroke(cr);
        break;
    default: /* flight: a plane */
        cairo_move_to(cr, cx - 8, cy + 1);
        cairo_line_to(cr, cx + 8, cy - 1);
        cairo_move_to(cr, cx + 1, cy);
        cairo_line_to(cr, cx - 4, cy - 7);
        cairo_move_to(cr, cx + 1, cy);
        cairo_line_to(cr, cx - 3, cy + 7);
        cairo_move_to(cr, cx - 7, cy + 1);
        cairo_line_to(cr, cx - 9, cy - 3);
        cairo_stroke(cr);
        break;
    }
}

static void omission(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* Past its end a linear gradient goes on with its last colour. With w = 20 the white fades in
       from 0 to 8 and is solid from there on, just where the first dot begins. */
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w * 0.4, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    rgb(cr, 92, 92, 92, 1);
    for (int i = 0; i < 3; ++i) {
        /* Placed from the right and bottom edges: centres at x 9, 13 and 17 when w is 20. */
        cairo_arc(cr, w - 11 + i * 4, h - 4, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

static void priceTag(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 153, 153, 153, 1);
    cairo_move_to(cr, 0, h / 2);
    cairo_line_to(cr, 4, 1);
    cairo_line_to(cr, w - 1, 1);
    cairo_line_to(cr, w - 1, h - 1);
    cairo_line_to(cr, 4, h - 1);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    /* The hole is painted white rather than cut out, so it stays white on any background. */
    cairo_arc(cr, 4.5, h / 2, 1.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* ---- Floating counters: dark pills, the icon in the part that keeps its size ---- */

static void pill(cairo_t* cr, double w, double h, double alpha) {
    /* A radius of half the inner height makes the ends full half circles. At 42 x 29 the inner box
       is 40 x 27 and the radius 13.5, which leaves 13 units of straight edge. */
    roundRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_fill(cr);
}

/* v: 0 no likes, 1 likes, 2 liked by the user. */
static void likePill(cairo_t* cr, double w, double h, int v) {
    pill(cr, w, h, v == 2 ? 0.6 : 0.45);
    if (v == 2)
        rgb(cr, 255, 110, 110, 1);
    else
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
    /* A fixed 15 from the left edge, so a wider pill gains its room on the right. commentPill
       measures from the right edge instead. */
    heart(cr, 15, h / 2, 5.5);
    if (v == 0) {
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

/* The bubble sits in the right part; the count goes left of it. */
static void commentPill(cairo_t* cr, double w, double h, int v) {
    pill(cr, w, h, 0.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.4);
    /* Raised by 5.5, more than half of the 9-high body, to make up for the tail: with h = 29 the
       whole bubble spans about 9 to 21. */
    bubble(cr, w - 25, h / 2 - 5.5, 13, 9);
    if (v)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
}

static void bannerClose(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, w * 0.33, h * 0.33);
    cairo_line_to(cr, w * 0.67, h * 0.67);
    cairo_move_to(cr, w * 0.67, h * 0.33);
    cairo_line_to(cr, w * 0.33, h * 0.67);
    cairo_stroke(cr);
}

/* ---- Small category icons: a coloured disc with the category's letter ---- */

struct Category {
    /* Goes to save as the picture's name, so respelling an entry renames its picture. */
    const char* name;
    const char* letter;
    /* On the 0 to 255 scale, as in the other calls to rgb. */
    int r, g, b;
};

/* No two rows share a letter, so a new one should take a free letter. main counts the rows itself. */
static const struct Category kCategories[] = {
    {"resturant_icon_small", "R", 230, 126, 80}, {"shopping_icon_small", "S", 214, 98, 160},
    {"life_icon_small", "L", 120, 170, 90},      {"hospital_icon_small", "+", 220, 80, 80},
    {"sleep_icon_small", "H", 110, 120, 200},    {"attraction_icon_small", "A", 74, 189, 204},
    {"business_icon_small", "B", 120, 120, 120}, {"Experience_icon_small", "E", 230, 170, 60},
    {"education_icon_small", "U", 90, 150, 210}, {"Traffic_icon_small", "T", 100, 160, 160},
    {"street_icon_small", "W", 168, 145, 94},    {"relaxation_icon_small", "X", 150, 110, 190},
    {"unknown_icon_small", "?", 160, 160, 160},
};

/* Index of the row that categoryIcon draws; it is not checked there, so it has to lie inside
   kCategories whenever that function runs. */
static int gCategory;

static void categoryIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    const struct Category* c = &kCategories[gCategory];
    rgb(cr, c->r, c->g, c->b, 1);
    cairo_arc(cr, w / 2, h / 2, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    /* The letters' look depends on the fonts of the machine running this: without this family
       another one is substituted. */
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 9);
    cairo_text_extents_t e;
    cairo_text_extents(cr, c->letter, &e);
    /* Centres the ink rather than the advance box. The bearings lead from the text origin to the
       ink, so they are taken off: with w = 16, a letter 6 wide with bearing 1 starts at 8 - 3 - 1
       = 4 and its ink covers 5 to 11. */
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, c->letter);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("map_cover", 40, 40, mapCover, 0);
    save("trip_map_play", 36, 36, play, 0);
    save("tripview_bookmark", 38, 52, ribbon, 0);
    save("trip_bar_reply", 40, 44, reply, 0);
    /* For this pair 1 means the filled heart, while for trip_new_edit_hl it means the dimmed
       glyph. */
    save("trip_bar_bookmark", 40, 44, likeGlyph, 0);
    save("trip_bar_bookmark_hl", 40, 44, likeGlyph, 1);
    save("trip_bar_download", 40, 44, download, 0);
    save("trip_bar_more", 40, 44, more, 0);
    save("trip_new_edit", 40, 44, pencil, 0);
    save("trip_new_edit_hl", 40, 44, pencil, 1);
    save("trip_download_status", 12, 12, status, 0);
    save("mileage_cup_blue", 16, 18, cup, 0);
    save("blue_mileagecup_20", 20, 20, cup, 0);
    save("avatar_placeholder", 70, 70, avatarPlaceholder, 0);
    save("tripview_section_header", 320, 34, sectionHeader, 0);
    save("waypoint_cell_shadow", 320, 18, rowShadow, 0);
    save("waypointcell_photocover", 290, 24, photoCover, 0);
    save("tipcell_bg_top", 290, 3, tipTop, 0);
    save("food_count_icon", 27, 27, countIcon, 0);
    save("shop_count_icon", 27, 27, countIcon, 1);
    save("hotel_count_icon", 27, 27, countIcon, 2);
    save("attraction_count_icon", 27, 27, countIcon, 3);
    save("flight_count_icon", 27, 27, countIcon, 4);
    save("omission", 20, 15, omission, 0);
    save("waypoint_price_tag", 10, 12, priceTag, 0);
    save("float_like", 42, 29, likePill, 0);
    save("float_likes", 42, 29, likePill, 1);
    save("float_like_highlight", 42, 29, likePill, 2);
    save("float_comment", 42, 29, commentPill, 0);
    save("float_comments", 42, 29, commentPill, 1);
    save("ad_banner_close", 22, 22, bannerClose, 0);
    /* The global itself is the counter, so each save sees the right row. It ends one past the last
       row, so categoryIcon must not be used after the loop without setting it again. */
    for (gCategory = 0; gCategory < (int)(sizeof kCategories / sizeof kCategories[0]); ++gCategory)
        save(kCategories[gCategory].name, 16, 18, categoryIcon, 0);
    return 0;
}
