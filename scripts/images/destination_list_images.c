/* Draws the pictures of a place's empty lists into resources/images/ (our
 * own simple drawings, at @2x): a place without trips (a closed notebook
 * with a pin) and a place without feed entries (a speech bubble with a
 * pin). Run again after changing a drawing:
 *   cc scripts/images/destination_list_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/dli && /tmp/dli resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

static void sand(cairo_t* cr) { rgb(cr, 214, 208, 196, 1); }

/* A map pin at (x, y), `r` its head's radius. */
static void pin(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r, M_PI, 2 * M_PI);
    cairo_line_to(cr, x, y + r * 2.2);
    cairo_close_path(cr);
    rgb(cr, 74, 189, 204, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, x, y, r * 0.4, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* 0 no trips: a notebook with lines; 1 no feed: a speech bubble. */
static void emptyList(cairo_t* cr, double w, double h, int v) {
    sand(cr);
    cairo_set_line_width(cr, 2);
    if (v == 0) {
        roundRect(cr, 28, 16, w - 56, h - 30, 6);
        cairo_stroke(cr);
        cairo_rectangle(cr, 28, 16, 8, h - 30);
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, 46, 34 + i * 14);
            cairo_line_to(cr, w - 40, 34 + i * 14);
        }
        cairo_stroke(cr);
    } else {
        roundRect(cr, 16, 18, w - 32, h - 46, 12);
        cairo_stroke(cr);
        cairo_move_to(cr, 36, h - 28);
        cairo_line_to(cr, 30, h - 14);
        cairo_line_to(cr, 50, h - 28);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, w / 2 - 18 + i * 18, (h - 10) / 2, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    pin(cr, w - 30, 18, 9);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("destination_place_trip_empty", 120, 110, emptyList, 0);
    save("destination_place_explore_feed_empty", 120, 110, emptyList, 1);
    return 0;
}
