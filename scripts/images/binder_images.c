/* Draws the tablet photo-to-place binder's pictures into resources/images/
 * (our own simple drawings, at @2x): a place row's type mark per category
 * (a pin with the category's mark; grey on the row, white on a selected row,
 * "_sl"), the hint beside an empty place list (a pin over a plus) and the tip
 * under an empty unbound section (three photo cards with a check). Run again
 * after changing a drawing:
 *   cc scripts/images/binder_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/bi && /tmp/bi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static const int kCategories[] = {1, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 19, 21, 1000};

static void pin(cairo_t* cr, double cx, double top, double r) {
    cairo_move_to(cr, cx, top + r * 2.6);
    cairo_arc(cr, cx, top + r, r, M_PI * 0.8, M_PI * 2.2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* variant: category * 2 + selected. */
static void typeMark(cairo_t* cr, double w, double h, int variant) {
    const int category = variant / 2, selected = variant % 2;
    if (selected)
        cairo_set_source_rgb(cr, 1, 1, 1);
    else
        rgb(cr, 153, 153, 153, 1);
    pin(cr, w / 2, 2, w * 0.34);
    /* The category's mark in the pin's head: (category mod 4) + 1 dots in a ring. */
    if (selected)
        rgb(cr, 74, 189, 204, 1);
    else
        rgb(cr, 252, 248, 238, 1);
    const int dots = category % 4 + 1;
    for (int i = 0; i < dots; ++i) {
        const double a = 2 * M_PI * i / dots;
        const double d = dots == 1 ? 0 : w * 0.12;
        cairo_arc(cr, w / 2 + d * cos(a), 2 + w * 0.34 + d * sin(a), w * 0.06, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    (void)h;
}

static void placeHint(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 201, 201, 201, 1);
    pin(cr, w / 2, h * 0.12, w * 0.16);
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, w / 2 - 18, h * 0.8);
    cairo_line_to(cr, w / 2 + 18, h * 0.8);
    cairo_move_to(cr, w / 2, h * 0.8 - 18);
    cairo_line_to(cr, w / 2, h * 0.8 + 18);
    cairo_stroke(cr);
}

static void allBound(cairo_t* cr, double w, double h, int v) {
    (void)v;
    for (int i = 0; i < 3; ++i) {
        const double x = w / 2 - 110 + i * 75, y = h / 2 - 45 + (i == 1 ? -10 : 0);
        rgb(cr, 226, 222, 214, 1);
        roundRect(cr, x, y, 70, 70, 6);
        cairo_fill(cr);
        rgb(cr, 201, 201, 201, 1);
        cairo_set_line_width(cr, 2);
        roundRect(cr, x, y, 70, 70, 6);
        cairo_stroke(cr);
    }
    rgb(cr, 74, 189, 204, 1);
    cairo_arc(cr, w / 2 + 90, h / 2 + 40, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, w / 2 + 79, h / 2 + 41);
    cairo_line_to(cr, w / 2 + 87, h / 2 + 49);
    cairo_line_to(cr, w / 2 + 102, h / 2 + 31);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    char name[64];
    for (size_t i = 0; i < sizeof kCategories / sizeof kCategories[0]; ++i) {
        snprintf(name, sizeof name, "image_binder_poi_%d", kCategories[i]);
        save(name, 32, 32, typeMark, kCategories[i] * 2);
        snprintf(name, sizeof name, "image_binder_poi_%d_sl", kCategories[i]);
        save(name, 32, 32, typeMark, kCategories[i] * 2 + 1);
    }
    save("trip_edit_relation_poi_tip", 200, 160, placeHint, 0);
    save("trip_edit_relation_photo_tip", 320, 200, allBound, 0);
    return 0;
}
