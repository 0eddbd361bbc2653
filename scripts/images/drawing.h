/* Shared by the picture generators: the output folder (set from the
 * command line), drawing a picture of w x h points at 2x into
 * "<folder>/<name>@2x.png" with round caps and joins, a rounded rectangle
 * path, a colour of 0..255 components, a heart path, the rows' delete
 * button (a red badge with a white bar) and the privacy marks. Include after
 * <cairo.h>, <math.h> and <stdio.h>. */
#ifndef ROAMLIGHT_SCRIPTS_IMAGES_DRAWING_H
#define ROAMLIGHT_SCRIPTS_IMAGES_DRAWING_H

#include <cairo.h>
#include <math.h>
#include <stdio.h>

static const char* gDir = ".";

/* `variant` picks the state or kind a drawing shows (pressed, on, ...). */
typedef void (*DrawFn)(cairo_t* cr, double w, double h, int variant);

static inline void save(const char* name, double w, double h, DrawFn fn, int variant) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fn(cr, w, h, variant);
    char path[512];
    snprintf(path, sizeof path, "%s/%s@2x.png", gDir, name);
    cairo_surface_write_to_png(s, path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

static inline void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

static inline void rgb(cairo_t* cr, int r, int g, int b, double a) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

/* A heart of size s about (cx, cy), as a closed path. */
static inline void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 1.0, cx, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.9, cy - s * 1.0, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

/* The rows' delete button, w x h: a red round badge with a white bar. */
static inline void deleteBadge(cairo_t* cr, double w, double h) {
    rgb(cr, 225, 80, 70, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, w * 0.3, h / 2);
    cairo_line_to(cr, w * 0.7, h / 2);
    cairo_stroke(cr);
}

/* A privacy mark in the current colour and line width: 0 a globe
 * (everyone), 1 two heads (friends), 2 a lock (only me). */
static inline void privacyMark(cairo_t* cr, double w, double h, int v) {
    if (v == 0) {
        cairo_arc(cr, w / 2, h / 2, w * 0.38, 0, 2 * M_PI);
        cairo_move_to(cr, w * 0.12, h / 2);
        cairo_line_to(cr, w * 0.88, h / 2);
        cairo_move_to(cr, w / 2, h * 0.12);
        cairo_curve_to(cr, w * 0.25, h * 0.35, w * 0.25, h * 0.65, w / 2, h * 0.88);
        cairo_move_to(cr, w / 2, h * 0.12);
        cairo_curve_to(cr, w * 0.75, h * 0.35, w * 0.75, h * 0.65, w / 2, h * 0.88);
    } else if (v == 1) {
        cairo_arc(cr, w * 0.36, h * 0.35, w * 0.14, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.66, h * 0.35, w * 0.14, 0, 2 * M_PI);
        cairo_move_to(cr, w * 0.12, h * 0.85);
        cairo_curve_to(cr, w * 0.15, h * 0.55, w * 0.55, h * 0.55, w * 0.6, h * 0.85);
        cairo_move_to(cr, w * 0.5, h * 0.6);
        cairo_curve_to(cr, w * 0.7, h * 0.55, w * 0.88, h * 0.6, w * 0.9, h * 0.85);
    } else {
        roundRect(cr, w * 0.22, h * 0.45, w * 0.56, h * 0.42, 2);
        cairo_move_to(cr, w * 0.34, h * 0.45);
        cairo_curve_to(cr, w * 0.34, h * 0.1, w * 0.66, h * 0.1, w * 0.66, h * 0.45);
    }
    cairo_stroke(cr);
}

#endif
