/* Draws the route rows' pictures into resources/images/ (our own simple
 * drawings, at @2x): the cover shown while a route has none (a folded map
 * with a dotted route), the offline rows' route mark (a small flag) and the
 * download-count mark (an arrow into a tray). Run again after changing a
 * drawing:
 *   cc scripts/images/route_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ri && /tmp/ri resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }

/* A sand square with a folded map of three panels and a dotted route
 * from a start ring to an end pin. */
static void noCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 229, 222, 205, 1);
    cairo_paint(cr);
    const double x0 = w * 0.18, y0 = h * 0.24, pw = w * 0.64 / 3, ph = h * 0.52;
    for (int i = 0; i < 3; ++i) {
        double top = (i % 2) ? 3 : 0;
        cairo_move_to(cr, x0 + i * pw, y0 + top);
        cairo_line_to(cr, x0 + (i + 1) * pw, y0 + 3 - top);
        cairo_line_to(cr, x0 + (i + 1) * pw, y0 + ph + 3 - top);
        cairo_line_to(cr, x0 + i * pw, y0 + ph + top);
        cairo_close_path(cr);
        rgb(cr, 250, 247, 238, 1);
        cairo_fill_preserve(cr);
        rgb(cr, 196, 186, 160, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    teal(cr, 1);
    cairo_set_line_width(cr, 2);
    static const double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, x0 + 8, y0 + ph - 8);
    cairo_curve_to(cr, x0 + pw, y0 + 6, x0 + 2 * pw, y0 + ph, x0 + 3 * pw - 9, y0 + 12);
    cairo_stroke(cr);
    cairo_set_dash(cr, NULL, 0, 0);
    cairo_arc(cr, x0 + 8, y0 + ph - 8, 3, 0, 2 * M_PI);
    cairo_stroke(cr);
    rgb(cr, 225, 90, 70, 1);
    cairo_arc(cr, x0 + 3 * pw - 9, y0 + 9, 4, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* A teal flag on a pole. */
static void routeFlag(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, w * 0.22, h * 0.1);
    cairo_line_to(cr, w * 0.22, h * 0.95);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.22, h * 0.1);
    cairo_line_to(cr, w * 0.9, h * 0.3);
    cairo_line_to(cr, w * 0.22, h * 0.55);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* A grey arrow down into a tray. */
static void downloadMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 150, 150, 150, 1);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, w / 2, h * 0.08);
    cairo_line_to(cr, w / 2, h * 0.62);
    cairo_move_to(cr, w * 0.25, h * 0.4);
    cairo_line_to(cr, w / 2, h * 0.65);
    cairo_line_to(cr, w * 0.75, h * 0.4);
    cairo_move_to(cr, w * 0.1, h * 0.7);
    cairo_line_to(cr, w * 0.1, h * 0.92);
    cairo_line_to(cr, w * 0.9, h * 0.92);
    cairo_line_to(cr, w * 0.9, h * 0.7);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("route_nocover", 91, 91, noCover, 0);
    save("route_cell_flag", 14, 14, routeFlag, 0);
    save("route_download_flag", 12, 12, downloadMark, 0);
    return 0;
}
