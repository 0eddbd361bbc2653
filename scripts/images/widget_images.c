/* Draws the shared widgets' pictures into resources/images/ (our own simple
 * line drawings, at @2x). Run again after changing a drawing:
 *   cc scripts/images/widget_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/wi && /tmp/wi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

/* Bar glyphs: white, the pressed state dimmed. */
static void glyphColor(cairo_t* cr, int hl) {
    /* Sets the pen as well as the colour, so a function that wants another line width has to set
       it after this call, as back and next do with 2.6. */
    if (hl) cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    else cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2.2);
}

/* Always draws a downward arrow and, for up, turns the coordinates over first. That change stays
   on cr after the return, so anything drawn later on the same context would be upside down too. */
static void arrowDown(cairo_t* cr, double w, double h, int up) {
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 2.4);
    double cx = w / 2;
    if (up) {
        /* Together these two map y to h - y: with h = 20 the tip at 18 lands on 2. The translation
           has to come first; after the flip it would move the drawing the other way, out of the
           picture. */
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
    }
    cairo_move_to(cr, cx, 2);
    /* Stops one unit short of the tip so that the shaft's flat end stays hidden inside the head. */
    cairo_line_to(cr, cx, h - 3);
    cairo_stroke(cr);
    /* The head drops as far as it is wide on each side, plus one: at 14 x 20 it runs from (2, 12)
       to the tip (7, 18) and back up to (12, 12). */
    cairo_move_to(cr, cx - w / 2 + 2, h - 3 - (w / 2 - 2));
    cairo_line_to(cr, cx, h - 2);
    cairo_line_to(cr, cx + w / 2 - 2, h - 3 - (w / 2 - 2));
    cairo_stroke(cr);
}
/* These two wrappers fit arrowDown to the common signature. Its last argument is a direction, not
   a pressed state, so it must not be given hl directly. */
static void grayArrow(cairo_t* cr, double w, double h, int hl) { (void)hl; arrowDown(cr, w, h, 0); }
static void reverseGrayArrow(cairo_t* cr, double w, double h, int hl) { (void)hl; arrowDown(cr, w, h, 1); }

static void ok(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w * 0.18, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.76);
    cairo_line_to(cr, w * 0.84, h * 0.26);
    cairo_stroke(cr);
}
static void share(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    /* The tray's rim is open between 0.3 and 0.7 of the width, which lets the arrow's shaft pass.
       The shaft ends at 0.64 h, clear of the bottom at 0.88. */
    cairo_move_to(cr, w * 0.3, h * 0.42);
    cairo_line_to(cr, w * 0.2, h * 0.42);
    cairo_line_to(cr, w * 0.2, h * 0.88);
    cairo_line_to(cr, w * 0.8, h * 0.88);
    cairo_line_to(cr, w * 0.8, h * 0.42);
    cairo_line_to(cr, w * 0.7, h * 0.42);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.64);
    cairo_line_to(cr, w / 2, h * 0.1);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.34, h * 0.25);
    cairo_line_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, w * 0.66, h * 0.25);
    cairo_stroke(cr);
}
static void trip(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    roundRect(cr, w * 0.14, h * 0.3, w * 0.72, h * 0.56, 2.5);
    cairo_stroke(cr);
    /* The handle stands on the case's top edge at 0.3 h; if the case moves, both of its feet have
       to move with it. */
    cairo_move_to(cr, w * 0.38, h * 0.3);
    cairo_line_to(cr, w * 0.38, h * 0.14);
    cairo_line_to(cr, w * 0.62, h * 0.14);
    cairo_line_to(cr, w * 0.62, h * 0.3);
    cairo_stroke(cr);
}
static void add(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w / 2, h * 0.15);
    cairo_line_to(cr, w / 2, h * 0.85);
    cairo_move_to(cr, w * 0.15, h / 2);
    cairo_line_to(cr, w * 0.85, h / 2);
    /* Both bars in one stroke, so the crossing is no brighter than the rest when the pressed state
       draws at 0.45 alpha. */
    cairo_stroke(cr);
}
static void back(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, w * 0.65, h * 0.12);
    cairo_line_to(cr, w * 0.3, h * 0.5);
    cairo_line_to(cr, w * 0.65, h * 0.88);
    cairo_stroke(cr);
}
/* The mirror image of back: each x here is 1 minus the one there (0.65 becomes 0.35, 0.3 becomes
   0.7). Change the two together to keep them a pair. */
static void next(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, w * 0.35, h * 0.12);
    cairo_line_to(cr, w * 0.7, h * 0.5);
    cairo_line_to(cr, w * 0.35, h * 0.88);
    cairo_stroke(cr);
}
static void archive(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_rectangle(cr, w * 0.12, h * 0.18, w * 0.76, h * 0.18);
    cairo_stroke(cr);
    /* The box has no top line of its own; the lid's lower edge at 0.18 + 0.18 = 0.36 h closes it. */
    cairo_move_to(cr, w * 0.18, h * 0.36);
    cairo_line_to(cr, w * 0.18, h * 0.86);
    cairo_line_to(cr, w * 0.82, h * 0.86);
    cairo_line_to(cr, w * 0.82, h * 0.36);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.4, h * 0.52);
    cairo_line_to(cr, w * 0.6, h * 0.52);
    cairo_stroke(cr);
}
static void cancel(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w * 0.2, h * 0.2);
    cairo_line_to(cr, w * 0.8, h * 0.8);
    cairo_move_to(cr, w * 0.8, h * 0.2);
    cairo_line_to(cr, w * 0.2, h * 0.8);
    cairo_stroke(cr);
}
static void home(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w * 0.1, h * 0.5);
    cairo_line_to(cr, w * 0.5, h * 0.12);
    cairo_line_to(cr, w * 0.9, h * 0.5);
    cairo_stroke(cr);
    /* The walls begin just under the roof: at x = 0.22 w the roof line is at about 0.386 h, and
       the wall starts at 0.42. */
    cairo_move_to(cr, w * 0.22, h * 0.42);
    cairo_line_to(cr, w * 0.22, h * 0.88);
    cairo_line_to(cr, w * 0.78, h * 0.88);
    cairo_line_to(cr, w * 0.78, h * 0.42);
    cairo_stroke(cr);
}
static void sort(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    for (int i = 0; i < 3; i++) {
        /* Rows at 0.25, 0.5 and 0.75 of the height, each 0.2 w shorter than the one above: 15.4,
           11 and 6.6 units long at w = 22. */
        double y = h * (0.25 + 0.25 * i);
        cairo_move_to(cr, w * 0.15, y);
        cairo_line_to(cr, w * (0.85 - 0.2 * i), y);
    }
    cairo_stroke(cr);
}
static void info(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_arc(cr, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
    cairo_stroke(cr);
    /* The dot is a fixed 2.8 across, a little more than the 2.2 pen, so it does not grow with w as
       the ring does. */
    cairo_arc(cr, w / 2, h * 0.3, 1.4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, w / 2, h * 0.45);
    cairo_line_to(cr, w / 2, h * 0.72);
    cairo_stroke(cr);
}
static void map(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    /* The lower edge is the upper one moved down by 0.66 h, corner by corner (0.22 to 0.88, 0.12
       to 0.78). The two fold lines below join the inner corners, so they have to use the same
       numbers. */
    cairo_move_to(cr, w * 0.1, h * 0.22);
    cairo_line_to(cr, w * 0.37, h * 0.12);
    cairo_line_to(cr, w * 0.63, h * 0.22);
    cairo_line_to(cr, w * 0.9, h * 0.12);
    cairo_line_to(cr, w * 0.9, h * 0.78);
    cairo_line_to(cr, w * 0.63, h * 0.88);
    cairo_line_to(cr, w * 0.37, h * 0.78);
    cairo_line_to(cr, w * 0.1, h * 0.88);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.37, h * 0.12);
    cairo_line_to(cr, w * 0.37, h * 0.78);
    cairo_move_to(cr, w * 0.63, h * 0.22);
    cairo_line_to(cr, w * 0.63, h * 0.88);
    cairo_stroke(cr);
}
static void pin(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w / 2, h * 0.92);
    cairo_arc_negative(cr, w / 2, h * 0.38, w * 0.3, M_PI * 0.75, M_PI * 0.25);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h * 0.38, w * 0.1, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void trash(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    /* The bin is saved in a taller box than the other bar glyphs, 22 x 30, and keeps to its
       middle: with the lid at 9, the handle reaches up to 6.9 and the bottom lies at 21.6. */
    double top = h * 0.3;
    cairo_move_to(cr, w * 0.2, top);
    cairo_line_to(cr, w * 0.8, top);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.4, top);
    cairo_line_to(cr, w * 0.4, top - h * 0.07);
    cairo_line_to(cr, w * 0.6, top - h * 0.07);
    cairo_line_to(cr, w * 0.6, top);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.27, top + 2);
    cairo_line_to(cr, w * 0.32, h * 0.72);
    cairo_line_to(cr, w * 0.68, h * 0.72);
    cairo_line_to(cr, w * 0.73, top + 2);
    cairo_stroke(cr);
}
static void country(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_arc(cr, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
    cairo_stroke(cr);
    /* The squeezed scale is in force only while the circle is added, which turns it into an
       ellipse. Restoring before the stroke keeps the pen round; otherwise the line would thin to
       0.45 of its width at the sides. */
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, w * 0.4, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.1, h / 2);
    cairo_line_to(cr, w * 0.9, h / 2);
    cairo_stroke(cr);
}
static void province(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_move_to(cr, w * 0.15, h * 0.3);
    cairo_line_to(cr, w * 0.45, h * 0.15);
    cairo_line_to(cr, w * 0.85, h * 0.35);
    cairo_line_to(cr, w * 0.75, h * 0.8);
    cairo_line_to(cr, w * 0.35, h * 0.88);
    cairo_line_to(cr, w * 0.2, h * 0.6);
    cairo_close_path(cr);
    cairo_stroke(cr);
}
static void city(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    cairo_rectangle(cr, w * 0.15, h * 0.45, w * 0.3, h * 0.43);
    cairo_rectangle(cr, w * 0.45, h * 0.15, w * 0.4, h * 0.73);
    /* The buildings share the wall at 0.45 w and the ground at 0.88 h. One stroke covers the
       shared wall once, so it does not look brighter in the pressed state. */
    cairo_stroke(cr);
}

static void greenButton(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    /* The inset of 0.5 puts the 1-unit border wholly inside the picture; on the very edge its
       outer half would be cut off. */
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 26 / 255.0, 133 / 255.0, 147 / 255.0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}
/* Pressed swaps the colours: a pale fill with a red sign instead of a red fill with a white one.
   The border is red in both, so the shape keeps its outline. */
static void removeButton(cairo_t* cr, double w, double h, int hl) {
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
    if (hl) cairo_set_source_rgb(cr, 0.95, 0.9, 0.9);
    else cairo_set_source_rgb(cr, 196 / 255.0, 52 / 255.0, 79 / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 196 / 255.0, 52 / 255.0, 79 / 255.0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    /* a minus sign in a circle at the left */
    cairo_set_line_width(cr, 2);
    if (hl) cairo_set_source_rgb(cr, 196 / 255.0, 52 / 255.0, 79 / 255.0);
    else cairo_set_source_rgb(cr, 1, 1, 1);
    /* The sign is a fixed 22 from the left, whatever the width. The ring spans x 13 to 31 and the
       bar 17 to 27. */
    cairo_arc(cr, 22, h / 2, 9, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 17, h / 2);
    cairo_line_to(cr, 27, h / 2);
    cairo_stroke(cr);
}
static void locationLabelBackground(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, 0, h - 0.25);
    cairo_line_to(cr, w, h - 0.25);
    cairo_stroke(cr);
}

/* One row of main's table of bar pictures. The name is the plain one; main adds the ending for the
   pressed picture and calls fn a second time with 1. */
struct BarGlyph {
    const char* name;
    DrawFn fn;
    double w, h;
};

/* The yellow loading indicator: two swinging pieces, a round and a square one. */
static void yellowPiece(cairo_t* cr, double w, double h, int square) {
    cairo_set_source_rgb(cr, 0.98, 0.78, 0.16);
    /* Both shapes end up 12 across in the 14-unit box, so the two pieces match in size. */
    if (square) roundRect(cr, 1, 1, w - 2, h - 2, 3);
    else cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.80, 0.58, 0.05);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

/* The black loading indicator: eight dots in a ring, the bright one at `frame`. */
static void blackIndicatorFrame(cairo_t* cr, double w, double h, int frame) {
    for (int i = 0; i < 8; i++) {
        /* Dot 0 is at the top and the numbers go clockwise, since y points down. */
        double a = i * M_PI / 4 - M_PI / 2;
        /* How many steps dot i lies behind the bright one. The + 8 keeps the value from going
           negative, because % in C keeps the sign. For frame 2, dot 5 has age 5 and alpha 0.45;
           the oldest, at age 7, still has 0.23, so no dot vanishes. */
        int age = (frame - i + 8) % 8;
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1.0 - age * 0.11);
        cairo_arc(cr, w / 2 + cos(a) * (w / 2 - 4), h / 2 + sin(a) * (h / 2 - 4), 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

/* Under the top edge of a scrolled list: black fading out downwards. */
static void topShadow(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    /* Ends exactly at h, so the shadow has faded to nothing at the lower edge and leaves no
       visible line there. */
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

/* A check box, empty or ticked in the accent colour. */
static void checkbox(cairo_t* cr, double w, double h, int ticked) {
    roundRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    /* The tick goes on top of the same box, so the two pictures line up when one replaces the
       other. */
    if (!ticked) return;
    cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, w * 0.25, h * 0.52);
    cairo_line_to(cr, w * 0.43, h * 0.72);
    cairo_line_to(cr, w * 0.77, h * 0.3);
    cairo_stroke(cr);
}

/* Five-pointed star centred in the box; the empty one outlined grey, the full one filled yellow. */
static void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    for (int i = 0; i < 10; i++) {
        /* Ten corners 36 degrees apart, starting straight up and alternating between the outer and
           inner radius. */
        double a = -M_PI / 2 + i * M_PI / 5;
        double r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + cos(a) * r, cy + sin(a) * r);
        else
            cairo_line_to(cr, cx + cos(a) * r, cy + sin(a) * r);
    }
    cairo_close_path(cr);
}
static void reviewStar(cairo_t* cr, double w, double h, int full) {
    /* The centre is lowered by 0.8 because a star reaches its full radius upwards but only about
       0.81 of it downwards. At 20 x 20 the radius is 9, giving a top at 1.8 and a bottom near
       18.1, with almost equal margins. */
    starPath(cr, w / 2, h / 2 + 0.8, w / 2 - 1, w / 5);
    if (full) {
        cairo_set_source_rgb(cr, 1.0, 0.80, 0.36);
        cairo_fill(cr);
    } else {
        cairo_set_source_rgb(cr, 0.91, 0.91, 0.91);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

/* The review editor's stars: the review rows' star, larger, with a margin
 * that spaces them in the rating bar. */
static void editStar(cairo_t* cr, double w, double h, int full) {
    /* The shift of 2 and the size less 4 belong together: they put a 28-unit star box in the
       middle of the 32-unit picture, so neighbours are kept 4 apart. */
    cairo_translate(cr, 2, 2);
    reviewStar(cr, w - 4, h - 4, full);
}

/* The selected tab's pill of the sliding tab bar (stretched between 15-point caps). */
static void barItem(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    /* At 40 x 36 the pill spans y 6 to 30 with a radius of 12, so its curves end 2 + 12 = 14 from
       each side, inside the 15-point caps. A larger radius or margin would bring the curves into
       the stretched part and distort them. */
    roundRect(cr, 2, 6, w - 4, h - 12, (h - 12) / 2);
    cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    cairo_fill(cr);
}

/* The white rounded field of the search bar before 7.0. */
static void textFieldBg(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

/* Small grey icons of the icon-and-count labels. */
static void iconGrey(cairo_t* cr) {
    /* The pen width set with the colour matters only to clockIcon; the other icons here are
       filled. */
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1.2);
}
static void likeIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    cairo_move_to(cr, w / 2, h * 0.88);
    /* Some control points lie outside the box, but they only pull on the curve: the heart itself
       stays within about 0.15 of the left and top edges. The second curve mirrors the first (0.2
       and 0.8, -0.1 and 1.1). */
    cairo_curve_to(cr, -w * 0.1, h * 0.45, w * 0.2, -h * 0.1, w / 2, h * 0.28);
    cairo_curve_to(cr, w * 0.8, -h * 0.1, w * 1.1, h * 0.45, w / 2, h * 0.88);
    cairo_fill(cr);
}
static void commentIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    roundRect(cr, 0.6, 0.6, w - 1.2, h * 0.72, 2);
    cairo_fill(cr);
    /* The tail starts at 0.7 h, above the body's lower edge (7 against 7.8 at h = 10), so the two
       overlap and leave no gap. */
    cairo_move_to(cr, w * 0.25, h * 0.7);
    cairo_line_to(cr, w * 0.25, h);
    cairo_line_to(cr, w * 0.55, h * 0.7);
    cairo_fill(cr);
}
static void pinIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    /* The centre's y is taken from w, not h, so the head stays round and near the top edge while h
       only sets how far down the point goes. At 8 x 13 the centre is (4, 4) and the point is at
       12.7. */
    cairo_arc(cr, w / 2, w / 2, w / 2 - 0.3, M_PI, 2 * M_PI);
    cairo_line_to(cr, w / 2, h - 0.3);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    /* The hole is white paint, not a gap, so the background does not show through. */
    cairo_arc(cr, w / 2, w / 2, w / 5, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void bookmarkIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    cairo_move_to(cr, w * 0.2, 0.5);
    cairo_line_to(cr, w * 0.8, 0.5);
    cairo_line_to(cr, w * 0.8, h - 0.5);
    cairo_line_to(cr, w / 2, h * 0.7);
    cairo_line_to(cr, w * 0.2, h - 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}
static void cupIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    cairo_move_to(cr, w * 0.2, 0.8);
    cairo_line_to(cr, w * 0.8, 0.8);
    cairo_line_to(cr, w * 0.68, h * 0.6);
    cairo_line_to(cr, w * 0.32, h * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
    /* The stem begins where the bowl ends, at 0.6 h, and the foot where the stem ends, at 0.85 h;
       move one and its neighbour has to follow. */
    cairo_rectangle(cr, w * 0.45, h * 0.6, w * 0.1, h * 0.25);
    cairo_rectangle(cr, w * 0.25, h * 0.85, w * 0.5, h * 0.12);
    cairo_fill(cr);
}
static void clockIcon(cairo_t* cr, double w, double h, int hl) {
    (void)hl;
    iconGrey(cr);
    /* The 0.8 taken off the radius leaves room for half of the 1.2 pen, so the ring is not cut off
       at the edges. */
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.8, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.22);
    cairo_line_to(cr, w / 2, h / 2);
    cairo_line_to(cr, w * 0.72, h * 0.62);
    cairo_stroke(cr);
}

/* Settings: a cog with eight teeth round a hole. */
static void settingsGear(cairo_t* cr, double w, double h, int hl) {
    glyphColor(cr, hl);
    const double cx = w / 2, cy = h / 2;
    for (int i = 0; i < 8; ++i) {
        /* Each tooth starts again from the saved upright state; without the restore the turns and
           shifts would add up and the teeth would drift away. */
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, i * M_PI / 4);
        /* In the turned coordinates the tooth points up, from 5.5 to 9.5 off the centre. The ring
           below covers 3.6 to 7, so it holds the teeth at their roots and leaves a hole of radius
           3.6. These sizes are fixed and do not grow with w and h. */
        cairo_rectangle(cr, -1.8, -9.5, 3.6, 4);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_set_line_width(cr, 3.4);
    cairo_arc(cr, cx, cy, 5.3, 0, 2 * M_PI);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("grayArrow", 14, 20, grayArrow, 0);
    save("reverseGrayArrow", 14, 20, reverseGrayArrow, 0);
    /* A new bar glyph needs only a row here. The names need not match the functions:
       dest_baritem_map is drawn by pin, and share_button_image repeats the drawing of
       navbar_share. */
    struct BarGlyph bars[] = {
        {"navbar_ok", ok, 22, 22},           {"navbar_share", share, 22, 22},
        {"share_button_image", share, 22, 22}, {"navbar_trip", trip, 22, 22},
        {"navbar_add", add, 22, 22},         {"dest_baritem_map", pin, 22, 22},
        {"navbar_home", home, 22, 22},       {"navbar_cancel", cancel, 22, 22},
        {"navbar_back", back, 22, 22},       {"navbar_next", next, 22, 22},
        {"navbar_archive", archive, 22, 22}, {"navbar_info", info, 22, 22},
        {"navbar_map", map, 22, 22},         {"navbar_trash", trash, 22, 30},
        {"navbar_sort", sort, 22, 22},       {"navbar_country", country, 22, 22},
        {"navbar_province", province, 22, 22}, {"navbar_city", city, 22, 22},
        {"navbar_settings", settingsGear, 22, 22},
    };
    for (size_t i = 0; i < sizeof bars / sizeof bars[0]; i++) {
        /* Room for a name of up to 124 characters plus the ending and the closing zero; snprintf
           would cut a longer one short. */
        char hlName[128];
        save(bars[i].name, bars[i].w, bars[i].h, bars[i].fn, 0);
        snprintf(hlName, sizeof hlName, "%s_hl", bars[i].name);
        save(hlName, bars[i].w, bars[i].h, bars[i].fn, 1);
    }
    save("rightitem_btn", 61, 30, greenButton, 0);
    save("big_green_btn", 70, 30, greenButton, 0);
    save("remove_button", 140, 36, removeButton, 0);
    save("remove_button_hl", 140, 36, removeButton, 1);
    save("tripview_locationlabel_background", 3, 18, locationLabelBackground, 0);
    save("yellow_activity_indicator_left", 14, 14, yellowPiece, 0);
    save("yellow_activity_indicator_right", 14, 14, yellowPiece, 1);
    /* The count has to match the 8 in blackIndicatorFrame, and the number in the name is the
       position of the bright dot. */
    for (int i = 0; i < 8; i++) {
        char name[64];
        snprintf(name, sizeof name, "black_activity_indicator_%d", i);
        save(name, 30, 30, blackIndicatorFrame, i);
    }
    save("scrollview_top_shadow", 320, 6, topShadow, 0);
    save("checkbox_not_ticked", 22, 22, checkbox, 0);
    save("checkbox_ticked", 22, 22, checkbox, 1);
    save("dest_review_star", 20, 20, reviewStar, 0);
    /* For the stars the _hl picture is the full star, not a dimmed one. */
    save("dest_review_star_hl", 20, 20, reviewStar, 1);
    save("review_edit_star", 32, 32, editStar, 0);
    save("review_edit_star_hl", 32, 32, editStar, 1);
    save("destination_place_bar_item", 40, 36, barItem, 0);
    save("TextFieldBg", 290, 28, textFieldBg, 0);
    save("like_image", 12, 12, likeIcon, 0);
    save("comment", 11, 10, commentIcon, 0);
    save("location_pin", 8, 13, pinIcon, 0);
    save("bookmarks", 9, 12, bookmarkIcon, 0);
    save("mileage_cup", 9, 12, cupIcon, 0);
    save("clock_gray", 15, 15, clockIcon, 0);
    save("clock_gray_big", 14, 14, clockIcon, 0);
    return 0;
}
