/* Draws the offline list's pictures into resources/images/ (our own simple
 * drawings, at @2x): the picture shown while nothing is stored (an empty
 * tray under a download arrow) and the one-time delete hints over the list
 * (a row card pushed left by a finger, its delete badge showing; the route
 * variant's card carries a folded map). Run again after changing a drawing:
 *   cc scripts/images/offline_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/oi && /tmp/oi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }

/* A sand disc, an open tray and a teal arrow pointing into it. */
static void emptyStore(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 236, 229, 212, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 190, 178, 150, 1);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, w * 0.25, h * 0.58);
    cairo_line_to(cr, w * 0.25, h * 0.72);
    cairo_line_to(cr, w * 0.75, h * 0.72);
    cairo_line_to(cr, w * 0.75, h * 0.58);
    cairo_stroke(cr);
    teal(cr, 1);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, w / 2, h * 0.22);
    cairo_line_to(cr, w / 2, h * 0.58);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.38, h * 0.47);
    cairo_line_to(cr, w / 2, h * 0.6);
    cairo_line_to(cr, w * 0.62, h * 0.47);
    cairo_stroke(cr);
}

/* Over the list's veil (the view's own background): the first row as a
 * white card shifted left with the delete badge behind it and a finger
 * dragging leftwards.
 * v = 1 puts a folded map on the card instead of a photo. */
static void deletePrompt(cairo_t* cr, double w, double h, int v) {
    const double top = 15, cardH = 91;
    cairo_save(cr);
    cairo_translate(cr, w - 45, top + cardH / 2 - 15);
    deleteBadge(cr, 30, 30);
    cairo_restore(cr);
    const double x = -35;
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, x + 15, top, 290, cardH, 4);
    cairo_fill(cr);
    if (v == 1) {
        rgb(cr, 229, 222, 205, 1);
        cairo_rectangle(cr, x + 15, top, cardH, cardH);
        cairo_fill(cr);
        teal(cr, 1);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, x + 35, top + 65);
        cairo_curve_to(cr, x + 50, top + 20, x + 70, top + 70, x + 90, top + 25);
        cairo_stroke(cr);
    } else {
        rgb(cr, 160, 196, 150, 1);
        cairo_rectangle(cr, x + 15, top, cardH, cardH);
        cairo_fill(cr);
        rgb(cr, 110, 150, 110, 1);
        cairo_move_to(cr, x + 15, top + cardH);
        cairo_line_to(cr, x + 50, top + 40);
        cairo_line_to(cr, x + 75, top + 70);
        cairo_line_to(cr, x + 90, top + 55);
        cairo_line_to(cr, x + 15 + cardH, top + cardH);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    rgb(cr, 200, 200, 200, 1);
    for (int i = 0; i < 3; ++i) {
        roundRect(cr, x + 120, top + 18 + i * 22, i == 0 ? 120 : 150, 8, 4);
        cairo_fill(cr);
    }
    /* The finger: a round tip and a trail of dots to its right. */
    const double fx = w * 0.55, fy = top + cardH + 45;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, fx, fy, 14, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 1; i <= 4; ++i) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8 - i * 0.15);
        cairo_arc(cr, fx + i * 24, fy, 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, fx - 30, fy);
    cairo_line_to(cr, fx - 60, fy);
    cairo_stroke(cr);
    cairo_move_to(cr, fx - 50, fy - 9);
    cairo_line_to(cr, fx - 60, fy);
    cairo_line_to(cr, fx - 50, fy + 9);
    cairo_stroke(cr);
    (void)h;
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("offline_empty", 160, 160, emptyStore, 0);
    save("offline_delete_prompt", 320, 200, deletePrompt, 0);
    save("route_offline_delete_prompt", 320, 200, deletePrompt, 1);
    return 0;
}
