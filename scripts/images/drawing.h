/* Shared by the picture generators: the output folder (set from the
 * command line), drawing a picture of w x h points at 2x into
 * "<folder>/<name>@2x.png" (or the tablet's "~ipad" picture of a name) with
 * round caps and joins, a rounded rectangle path, a colour of 0..255
 * components, a heart path, the rows' delete button (a red badge with a
 * white bar), a flag, the privacy marks and the point-of-interest category
 * glyphs.
 * Include after <cairo.h>, <math.h> and <stdio.h>. */
#ifndef ROAMLIGHT_SCRIPTS_IMAGES_DRAWING_H
#define ROAMLIGHT_SCRIPTS_IMAGES_DRAWING_H

#include <cairo.h>
#include <math.h>
#include <stdio.h>

static const char* gDir = ".";

/* `variant` picks the state or kind a drawing shows (pressed, on, ...). */
typedef void (*DrawFn)(cairo_t* cr, double w, double h, int variant);

/* A drawing into "<folder>/<name>@2x<ending>.png": `ending` "~ipad" makes
 * the tablet's own picture of a name the phone uses too. */
static inline void saveEnding(const char* name, const char* ending, double w, double h, DrawFn fn, int variant) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fn(cr, w, h, variant);
    char path[512];
    snprintf(path, sizeof path, "%s/%s@2x%s.png", gDir, name, ending);
    cairo_surface_write_to_png(s, path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

static inline void save(const char* name, double w, double h, DrawFn fn, int variant) {
    saveEnding(name, "", w, h, fn, variant);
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

/* A flag on its pole in an s x s square at (x, y), in the current colour. */
static inline void poleFlag(cairo_t* cr, double x, double y, double s) {
    cairo_set_line_width(cr, s * 0.1);
    cairo_move_to(cr, x + s * 0.22, y + s * 0.95);
    cairo_line_to(cr, x + s * 0.22, y + s * 0.07);
    cairo_stroke(cr);
    cairo_move_to(cr, x + s * 0.22, y + s * 0.07);
    cairo_line_to(cr, x + s * 0.92, y + s * 0.29);
    cairo_line_to(cr, x + s * 0.22, y + s * 0.53);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* The globe privacy mark in an s x s square at (x, y). */
static inline void privacyMarkAt(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    privacyMark(cr, s, s, 0);
    cairo_restore(cr);
}

/* A point-of-interest category's glyph (1 car, 5 restaurant, 6 shopping,
 * 7 services, 9 hospital, 10 hotel, 11 sight, 12 business, 13 experience,
 * 14 education, 15 traffic, 19 street, 21 relaxation, else a question
 * mark),
 * in the current colour, in a size x size square at (x, y); its lines are
 * 1.2 points wide at 12 points and scale with it. */
static inline void categoryGlyph(cairo_t* cr, double x, double y, double size, int kind) {
    const double w = 12, h = 12;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 12, size / 12);
    cairo_set_line_width(cr, 1.2);
    switch (kind) {
    case 1: /* car */
        roundRect(cr, 1, h * 0.4, w - 2, h * 0.32, 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.22, h * 0.4);
        cairo_line_to(cr, w * 0.34, h * 0.2);
        cairo_line_to(cr, w * 0.66, h * 0.2);
        cairo_line_to(cr, w * 0.78, h * 0.4);
        cairo_stroke(cr);
        cairo_arc(cr, w * 0.28, h * 0.78, 1.3, 0, 2 * M_PI);
        cairo_arc(cr, w * 0.72, h * 0.78, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 5: /* restaurant: fork and knife */
        cairo_move_to(cr, w * 0.32, h * 0.1);
        cairo_line_to(cr, w * 0.32, h * 0.9);
        cairo_move_to(cr, w * 0.2, h * 0.1);
        cairo_line_to(cr, w * 0.2, h * 0.4);
        cairo_line_to(cr, w * 0.44, h * 0.4);
        cairo_line_to(cr, w * 0.44, h * 0.1);
        cairo_move_to(cr, w * 0.7, h * 0.9);
        cairo_line_to(cr, w * 0.7, h * 0.1);
        cairo_curve_to(cr, w * 0.86, h * 0.2, w * 0.86, h * 0.45, w * 0.7, h * 0.52);
        cairo_stroke(cr);
        break;
    case 6: /* shopping: bag */
        cairo_rectangle(cr, w * 0.18, h * 0.34, w * 0.64, h * 0.56);
        cairo_move_to(cr, w * 0.36, h * 0.34);
        cairo_curve_to(cr, w * 0.36, h * 0.08, w * 0.64, h * 0.08, w * 0.64, h * 0.34);
        cairo_stroke(cr);
        break;
    case 7: /* services: wrench-like cross */
        cairo_arc(cr, w / 2, h / 2, w * 0.36, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h / 2, w * 0.12, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 9: /* hospital: cross */
        cairo_rectangle(cr, w * 0.4, h * 0.12, w * 0.2, h * 0.76);
        cairo_rectangle(cr, w * 0.12, h * 0.4, w * 0.76, h * 0.2);
        cairo_fill(cr);
        break;
    case 10: /* hotel: bed */
        cairo_move_to(cr, w * 0.08, h * 0.2);
        cairo_line_to(cr, w * 0.08, h * 0.86);
        cairo_move_to(cr, w * 0.08, h * 0.66);
        cairo_line_to(cr, w * 0.92, h * 0.66);
        cairo_line_to(cr, w * 0.92, h * 0.86);
        cairo_move_to(cr, w * 0.4, h * 0.66);
        cairo_line_to(cr, w * 0.4, h * 0.42);
        cairo_line_to(cr, w * 0.92, h * 0.42);
        cairo_line_to(cr, w * 0.92, h * 0.66);
        cairo_stroke(cr);
        cairo_arc(cr, w * 0.24, h * 0.5, w * 0.09, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 11: /* attraction: star */
        for (int i = 0; i < 10; i++) {
            double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? w * 0.2 : w * 0.46;
            double x = w / 2 + r * cos(a), y = h * 0.54 + r * sin(a);
            if (i == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 12: /* business: briefcase */
        roundRect(cr, 1, h * 0.32, w - 2, h * 0.56, 1.2);
        cairo_stroke(cr);
        cairo_rectangle(cr, w * 0.36, h * 0.14, w * 0.28, h * 0.18);
        cairo_stroke(cr);
        break;
    case 13: /* experience: flag */
        cairo_move_to(cr, w * 0.2, h * 0.92);
        cairo_line_to(cr, w * 0.2, h * 0.08);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.2, h * 0.1);
        cairo_line_to(cr, w * 0.86, h * 0.28);
        cairo_line_to(cr, w * 0.2, h * 0.5);
        cairo_fill(cr);
        break;
    case 14: /* education: book */
        cairo_move_to(cr, w / 2, h * 0.24);
        cairo_line_to(cr, w * 0.08, h * 0.16);
        cairo_line_to(cr, w * 0.08, h * 0.82);
        cairo_line_to(cr, w / 2, h * 0.9);
        cairo_line_to(cr, w * 0.92, h * 0.82);
        cairo_line_to(cr, w * 0.92, h * 0.16);
        cairo_close_path(cr);
        cairo_move_to(cr, w / 2, h * 0.24);
        cairo_line_to(cr, w / 2, h * 0.9);
        cairo_stroke(cr);
        break;
    case 15: /* traffic: bus */
        roundRect(cr, w * 0.14, h * 0.08, w * 0.72, h * 0.7, 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.14, h * 0.46);
        cairo_line_to(cr, w * 0.86, h * 0.46);
        cairo_stroke(cr);
        cairo_arc(cr, w * 0.32, h * 0.88, 1.2, 0, 2 * M_PI);
        cairo_arc(cr, w * 0.68, h * 0.88, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 19: /* street: road */
        cairo_move_to(cr, w * 0.3, h * 0.06);
        cairo_line_to(cr, w * 0.1, h * 0.94);
        cairo_move_to(cr, w * 0.7, h * 0.06);
        cairo_line_to(cr, w * 0.9, h * 0.94);
        cairo_move_to(cr, w / 2, h * 0.12);
        cairo_line_to(cr, w / 2, h * 0.32);
        cairo_move_to(cr, w / 2, h * 0.5);
        cairo_line_to(cr, w / 2, h * 0.7);
        cairo_stroke(cr);
        break;
    case 21: /* activity: sun */
        cairo_arc(cr, w / 2, h / 2, w * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        for (int i = 0; i < 8; i++) {
            double a = i * M_PI / 4;
            cairo_move_to(cr, w / 2 + w * 0.3 * cos(a), h / 2 + h * 0.3 * sin(a));
            cairo_line_to(cr, w / 2 + w * 0.44 * cos(a), h / 2 + h * 0.44 * sin(a));
        }
        cairo_stroke(cr);
        break;
    default: /* other: a question mark in a ring */
        cairo_arc(cr, w / 2, h / 2, w * 0.44, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h * 0.4, w * 0.14, M_PI * 1.1, M_PI * 2.35);
        cairo_line_to(cr, w / 2, h * 0.62);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h * 0.76, 0.8, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

#endif
