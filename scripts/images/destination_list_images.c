/* Draws the pictures of a place's empty lists into resources/images/ (our
 * own simple drawings, at @2x): a place without trips (a closed notebook
 * with a pin), without feed entries (a speech bubble with a pin), without
 * photos (two photo cards with a pin), and a nearby category without places
 * (the category's glyph under a magnifier). Run again after changing a
 * drawing:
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

/* No photos: two photo cards, the front one with peaks and a sun. */
static void emptyPhotos(cairo_t* cr, double w, double h, int v) {
    (void)v;
    sand(cr);
    cairo_set_line_width(cr, 2);
    cairo_save(cr);
    cairo_translate(cr, w / 2 - 6, h / 2 + 4);
    cairo_rotate(cr, -0.16);
    roundRect(cr, -34, -26, 68, 52, 5);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2 + 4, h / 2 + 10);
    cairo_rotate(cr, 0.08);
    roundRect(cr, -34, -26, 68, 52, 5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    sand(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, -26, 18);
    cairo_line_to(cr, -8, -6);
    cairo_line_to(cr, 4, 8);
    cairo_line_to(cr, 12, 0);
    cairo_line_to(cr, 26, 18);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 16, -14, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    pin(cr, w - 26, 16, 9);
}

/* A nearby category without places: its glyph (variant = category) in a
 * sand ring, a teal magnifier over the ring's edge. */
static void emptyCategory(cairo_t* cr, double w, double h, int kind) {
    const double cx = w / 2 - 6, cy = h / 2 - 4, r = 38;
    sand(cr);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    categoryGlyph(cr, cx - 22, cy - 22, 44, kind);
    const double mx = cx + r * 0.72, my = cy + r * 0.72;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, mx, my, 13, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, mx, my, 9, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, mx + 7, my + 7);
    cairo_line_to(cr, mx + 14, my + 14);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("destination_place_trip_empty", 120, 110, emptyList, 0);
    save("destination_place_explore_feed_empty", 120, 110, emptyList, 1);
    save("destination_place_explore_photo_empty", 120, 110, emptyPhotos, 0);
    const int categories[] = {5, 6, 10, 11, 21};
    char name[64];
    for (int i = 0; i < 5; ++i) {
        snprintf(name, sizeof name, "poi_search_no_%d", categories[i]);
        save(name, 120, 110, emptyCategory, categories[i]);
    }
    return 0;
}
