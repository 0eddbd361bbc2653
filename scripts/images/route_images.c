/* Draws the route pictures into resources/images/ (our own simple
 * drawings, at @2x): the cover shown while a route has none (a folded map
 * with a dotted route), the offline rows' route mark (a small flag) and the
 * download-count mark (an arrow into a tray); the summary page's download
 * bar (teal, white when pressed) and the white pause, start and done symbols
 * inside its progress ring; the offline map's reset and update buttons (dark
 * translucent pills over the map; the update symbol two turning arrows, a
 * tick once updated) and its place card's background (a white box with a
 * pointer below), cover placeholder and separator. Run again after changing
 * a drawing:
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

/* ---- The summary page's download bar ---- */

/* The bar across the page: teal with a lighter top edge; pressed, white
 * with a teal edge (its title turns teal). Drawn at the phone's width and
 * scaled to the bar's. */
static void actionBar(cairo_t* cr, double w, double h, int pressed) {
    if (pressed) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        rgb(cr, 46, 157, 171, 1);
        cairo_rectangle(cr, 0, 0, w, 1);
        cairo_rectangle(cr, 0, h - 1, w, 1);
        cairo_fill(cr);
        return;
    }
    rgb(cr, 46, 157, 171, 1);
    cairo_paint(cr);
    rgb(cr, 255, 255, 255, 0.25);
    cairo_rectangle(cr, 0, 0, w, 1);
    cairo_fill(cr);
}

/* The symbols inside the progress ring, white: 0 pause (two bars), 1 start
 * (a triangle pointing right), 2 done (a tick). */
static void ringSymbol(cairo_t* cr, double w, double h, int v) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (v == 0) {
        roundRect(cr, w * 0.3, h * 0.26, w * 0.14, h * 0.48, 0.8);
        roundRect(cr, w * 0.56, h * 0.26, w * 0.14, h * 0.48, 0.8);
        cairo_fill(cr);
    } else if (v == 1) {
        cairo_move_to(cr, w * 0.36, h * 0.24);
        cairo_line_to(cr, w * 0.76, h * 0.5);
        cairo_line_to(cr, w * 0.36, h * 0.76);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 2.2);
        cairo_move_to(cr, w * 0.26, h * 0.52);
        cairo_line_to(cr, w * 0.44, h * 0.7);
        cairo_line_to(cr, w * 0.76, h * 0.32);
        cairo_stroke(cr);
    }
}

/* ---- The offline map ---- */

/* A dark translucent pill that reads over any map; pressed, darker. */
static void mapPill(cairo_t* cr, double w, double h, int pressed) {
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, pressed ? 0.7 : 0.5);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

/* The update symbol: two arrows turning round a circle, white (pressed
 * dimmed); variant 2: a white tick, the update done. */
static void updateSymbol(cairo_t* cr, double w, double h, int v) {
    const double cx = w / 2, cy = h / 2, r = w * 0.32;
    cairo_set_line_width(cr, 1.8);
    cairo_set_source_rgba(cr, 1, 1, 1, v == 1 ? 0.5 : 1);
    if (v == 2) {
        cairo_move_to(cr, w * 0.24, h * 0.52);
        cairo_line_to(cr, w * 0.42, h * 0.7);
        cairo_line_to(cr, w * 0.76, h * 0.32);
        cairo_stroke(cr);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const double start = M_PI * (i ? 1.15 : 0.15), end = start + M_PI * 0.7;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, start, end);
        cairo_stroke(cr);
        /* the head at the arc's end, pointing along it */
        const double ex = cx + r * cos(end), ey = cy + r * sin(end);
        const double tx = -sin(end), ty = cos(end), nx = cos(end), ny = sin(end);
        cairo_move_to(cr, ex + tx * 3, ey + ty * 3);
        cairo_line_to(cr, ex + nx * 2.6, ey + ny * 2.6);
        cairo_line_to(cr, ex - nx * 2.6, ey - ny * 2.6);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

/* The place card's background: a white box with a grey edge over the
 * callout's whole width, down to 14 points above the callout's bottom, where
 * the pointer hangs. */
static void popover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, 0.5, 0.5, w - 1, h - 14 - 0.5, 6);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    rgb(cr, 200, 200, 200, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

/* The pointer under the card: a white triangle with the box's grey edges,
 * its top row covering the box's bottom edge. */
static void popoverAnchor(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w / 2, h - 0.5);
    cairo_line_to(cr, w, 0);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    rgb(cr, 200, 200, 200, 1);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0.5, 0);
    cairo_line_to(cr, w / 2, h - 0.5);
    cairo_line_to(cr, w - 0.5, 0);
    cairo_stroke(cr);
}

/* The card's cover until the place's photo arrives: a sand tile with a pale
 * picture frame holding two peaks and a sun. */
static void coverPlaceholder(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 229, 222, 205, 1);
    cairo_paint(cr);
    const double fw = 56, fh = 42, x = (w - fw) / 2, y = (h - fh) / 2;
    rgb(cr, 196, 186, 160, 1);
    cairo_set_line_width(cr, 2.5);
    roundRect(cr, x, y, fw, fh, 5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 6, y + fh - 6);
    cairo_line_to(cr, x + 22, y + 16);
    cairo_line_to(cr, x + 32, y + 28);
    cairo_line_to(cr, x + 38, y + 22);
    cairo_line_to(cr, x + fw - 6, y + fh - 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, x + fw - 14, y + 12, 4, 0, 2 * M_PI);
    cairo_fill(cr);
}

static void separatorLine(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 222, 222, 222, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("route_nocover", 91, 91, noCover, 0);
    save("route_cell_flag", 14, 14, routeFlag, 0);
    save("route_download_flag", 12, 12, downloadMark, 0);
    save("route_action_bar_bg", 320, 47, actionBar, 0);
    save("route_action_bar_bg_hl", 320, 47, actionBar, 1);
    save("btn_pause", 21, 21, ringSymbol, 0);
    save("btn_start", 21, 21, ringSymbol, 1);
    save("btn_done", 21, 21, ringSymbol, 2);
    save("reset_button_bg", 51, 30, mapPill, 0);
    save("reset_button_bg_hl", 51, 30, mapPill, 1);
    save("route_update_bg", 46, 30, mapPill, 0);
    save("route_update_bg_hl", 46, 30, mapPill, 1);
    save("route_update_sync", 22, 22, updateSymbol, 0);
    save("route_update_sync_hl", 22, 22, updateSymbol, 1);
    save("route_update_finished", 22, 22, updateSymbol, 2);
    save("route_poi_popover_bg", 227, 256, popover, 0);
    save("route_poi_popover_bottom_anchor", 24, 14, popoverAnchor, 0);
    save("poi_bg_placeholder", 208, 128, coverPlaceholder, 0);
    save("poi_seperator_line", 186, 1, separatorLine, 0);
    return 0;
}
