/* Draws the tablet trip editor's pictures into resources/images/ (our own
 * simple drawings, at @2x): the header's cover of a trip without one (light,
 * so the grey title and date read over it), the waypoint rows' place and
 * privacy marks, sized for the rows' 30-point buttons beside a 13-point title,
 * and its place sheet's new-place button (stretched between a 55-point left
 * end holding the plus and a 20-point right end).
 * Run again after changing a drawing:
 *   cc scripts/images/pad_trip_edit_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pte && /tmp/pte resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

/* The page background with faint hills and a pale sun; the middle stays plain
 * for the title box and the date. */
static void emptyCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 246, 244, 239, 1);
    cairo_paint(cr);
    rgb(cr, 232, 228, 219, 1);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, h * 0.78);
    cairo_curve_to(cr, w * 0.12, h * 0.62, w * 0.22, h * 0.7, w * 0.3, h * 0.8);
    cairo_curve_to(cr, w * 0.45, h * 0.92, w * 0.6, h * 0.7, w * 0.74, h * 0.76);
    cairo_curve_to(cr, w * 0.86, h * 0.82, w * 0.94, h * 0.66, w, h * 0.7);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 222, 217, 206, 1);
    cairo_move_to(cr, 0, h);
    cairo_curve_to(cr, w * 0.2, h * 0.84, w * 0.4, h * 0.98, w * 0.55, h * 0.9);
    cairo_curve_to(cr, w * 0.7, h * 0.82, w * 0.85, h * 0.94, w, h * 0.86);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 74, 189, 204, 0.18);
    cairo_arc(cr, w * 0.2, h * 0.3, 22, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* A pin. variant 0: the waypoint has a place (teal, filled); 1 ("_hl"): it has
 * none (the light grey of the "add a place" title, an outline with a plus). */
static void location(cairo_t* cr, double w, double h, int v) {
    const double cx = w / 2, r = w * 0.3, top = h * 0.1;
    cairo_move_to(cr, cx, h * 0.92);
    cairo_arc(cr, cx, top + r, r, M_PI * 0.8, M_PI * 2.2);
    cairo_close_path(cr);
    if (v == 0) {
        rgb(cr, 74, 189, 204, 1);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_arc(cr, cx, top + r, r * 0.4, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        rgb(cr, 201, 201, 201, 1);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r * 0.45, top + r);
        cairo_line_to(cr, cx + r * 0.45, top + r);
        cairo_move_to(cr, cx, top + r * 0.55);
        cairo_line_to(cr, cx, top + r * 1.45);
        cairo_stroke(cr);
    }
}

/* Privacy marks (drawing.h) in the rows' title grey. */
static void privacy(cairo_t* cr, double w, double h, int v) {
    rgb(cr, 176, 176, 176, 1);
    cairo_set_line_width(cr, 1.4);
    privacyMark(cr, w, h, v);
}

/* The new-place button: a rounded box with a plus in a ring at the left.
 * variant 0: white on the sheet, grey ink; 1 (pressed): teal, white ink. */
static void newPlaceButton(cairo_t* cr, double w, double h, int v) {
    if (v == 0)
        cairo_set_source_rgb(cr, 1, 1, 1);
    else
        rgb(cr, 74, 189, 204, 1);
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    cairo_fill_preserve(cr);
    if (v == 0)
        rgb(cr, 201, 201, 201, 1);
    else
        rgb(cr, 46, 157, 171, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (v == 0)
        rgb(cr, 153, 153, 153, 1);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    const double cx = 24, cy = h / 2;
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 5, cy);
    cairo_line_to(cr, cx + 5, cy);
    cairo_move_to(cr, cx, cy - 5);
    cairo_line_to(cr, cx, cy + 5);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    /* The header is 763 x 240 points; the cover fills it aspect-filled. */
    save("trip_edit_empty_cover", 763, 240, emptyCover, 0);
    save("trip_edit_waypoint_location", 16, 16, location, 0);
    save("trip_edit_waypoint_location_hl", 16, 16, location, 1);
    char name[64];
    for (int p = 0; p <= 2; ++p) {
        snprintf(name, sizeof name, "trip_edit_waypoint_privacy_%d", p);
        save(name, 16, 16, privacy, p);
    }
    save("add_new_poi_btn_default", 80, 40, newPlaceButton, 0);
    save("add_new_poi_btn_selected", 80, 40, newPlaceButton, 1);
    return 0;
}
