/* Draws the pictures of the trip preview maps into resources/images/ (our
 * own simple drawings, at @2x): the track switch's walk and car buttons
 * (teal when chosen, grey otherwise), the white marker behind the chosen
 * one, the buttons' teal background (the start button's with a route
 * mark at its left), the track panel, the back button and
 * the geotag hint's check box. Run again after changing a drawing:
 *   cc scripts/images/preview_map_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pmi && /tmp/pmi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void ink(cairo_t* cr, int on) {
    if (on) cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    else cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
}

/* A walking figure; v = chosen. */
static void walker(cairo_t* cr, double w, double h, int v) {
    ink(cr, v);
    cairo_arc(cr, w * 0.54, h * 0.2, h * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, w * 0.52, h * 0.32);
    cairo_line_to(cr, w * 0.48, h * 0.6);
    cairo_line_to(cr, w * 0.38, h * 0.85);
    cairo_move_to(cr, w * 0.48, h * 0.6);
    cairo_line_to(cr, w * 0.6, h * 0.85);
    cairo_move_to(cr, w * 0.36, h * 0.5);
    cairo_line_to(cr, w * 0.5, h * 0.38);
    cairo_line_to(cr, w * 0.64, h * 0.52);
    cairo_stroke(cr);
}
/* A car seen from the side; v = chosen. */
static void car(cairo_t* cr, double w, double h, int v) {
    ink(cr, v);
    roundRect(cr, w * 0.18, h * 0.45, w * 0.64, h * 0.24, 3);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.3, h * 0.46);
    cairo_line_to(cr, w * 0.38, h * 0.3);
    cairo_line_to(cr, w * 0.62, h * 0.3);
    cairo_line_to(cr, w * 0.7, h * 0.46);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.33, h * 0.71, h * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.67, h * 0.71, h * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void marker(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    cairo_fill(cr);
}
static void buttonBg(cairo_t* cr, double w, double h, int v) {
    (void)v;
    ink(cr, 1);
    roundRect(cr, 0, 0, w, h, h / 2);
    cairo_fill(cr);
}
/* The start button's background: the teal pill with a white route mark in
 * its first 35 points, the room the button's title leaves on its left. */
static void startBg(cairo_t* cr, double w, double h, int v) {
    buttonBg(cr, w, h, v);
    cairo_set_source_rgb(cr, 1, 1, 1);
    const double x0 = 12, x1 = 30, top = h * 0.3, bottom = h * 0.7;
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, x0, bottom);
    cairo_curve_to(cr, x0 + 4, top, x1 - 4, bottom, x1, top);
    cairo_stroke(cr);
    cairo_arc(cr, x0, bottom, 2.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, x1, top, 2.6, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void panelBg(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 0.12, 0.16, 0.18, 0.82);
    roundRect(cr, 0, 0, w, h, h / 2);
    cairo_fill(cr);
}
static void back(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    ink(cr, 1);
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, w * 0.58, h * 0.28);
    cairo_line_to(cr, w * 0.38, h * 0.5);
    cairo_line_to(cr, w * 0.58, h * 0.72);
    cairo_stroke(cr);
}
/* The check box of "do not show again"; v = ticked. */
static void check(cairo_t* cr, double w, double h, int v) {
    ink(cr, v);
    cairo_set_line_width(cr, 1.6);
    roundRect(cr, 2, 2, w - 4, h - 4, 3);
    cairo_stroke(cr);
    if (v) {
        cairo_set_line_width(cr, 2.2);
        cairo_move_to(cr, w * 0.26, h * 0.52);
        cairo_line_to(cr, w * 0.44, h * 0.7);
        cairo_line_to(cr, w * 0.76, h * 0.3);
        cairo_stroke(cr);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("map_track_switch_walk", 56, 36, walker, 1);
    save("map_track_switch_walk_normal", 56, 36, walker, 0);
    save("map_track_switch_car", 56, 36, car, 1);
    save("map_track_switch_car_normal", 56, 36, car, 0);
    save("map_track_select_bg", 56, 36, marker, 0);
    save("map_track_button_bg", 110, 36, buttonBg, 0);
    save("map_track_start_bg", 246, 44, startBg, 0);
    save("map_track_panel_bg", 280, 44, panelBg, 0);
    save("map_preview_back", 36, 36, back, 0);
    save("geo_skip", 20, 20, check, 0);
    save("geo_skip_selected", 20, 20, check, 1);
    return 0;
}
