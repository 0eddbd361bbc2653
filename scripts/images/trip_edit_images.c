/* Draws the pictures of the current-trip editor into resources/images/ (our
 * own simple drawings, at @2x): the default cover, the toolbar icons, the
 * row accessory, the tutorial row and bubble, the geotag hint's toggle.
 * The toolbar icons are white: they sit over the cover or the teal bar.
 * Run again after changing a drawing:
 *   cc scripts/images/trip_edit_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/tei && /tmp/tei resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void grey(cairo_t* cr) { cairo_set_source_rgb(cr, 0.36, 0.36, 0.36); }
static void teal(cairo_t* cr) { cairo_set_source_rgb(cr, 77 / 255.0, 201 / 255.0, 213 / 255.0); }
static void white(cairo_t* cr) { cairo_set_source_rgb(cr, 1, 1, 1); }

/* Hills under a sky, the cover of a trip without photos. */
static void cover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.29, 0.55, 0.66);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.62, 0.80, 0.82);
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgb(cr, 0.33, 0.55, 0.45);
    cairo_move_to(cr, 0, h);
    cairo_curve_to(cr, w * 0.2, h * 0.55, w * 0.45, h * 0.6, w * 0.6, h * 0.8);
    cairo_curve_to(cr, w * 0.75, h * 0.62, w * 0.9, h * 0.6, w, h * 0.7);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    /* The sun stays left of the avatar and below the toolbar's white icons,
     * which lie over the top 64 points of the cover. */
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_arc(cr, w * 0.19, h * 0.44, 14, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void accessory(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, w - 1, h / 2);
    cairo_line_to(cr, 1, h - 1);
    cairo_stroke(cr);
}
/* The dim disc under the back icons, so they show over a pale cover. */
static void dimDisc(cairo_t* cr, double w, double h) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 6, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void back(cairo_t* cr, double w, double h, int v) {
    (void)v;
    dimDisc(cr, w, h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, w * 0.36, h * 0.36);
    cairo_line_to(cr, w * 0.64, h * 0.64);
    cairo_move_to(cr, w * 0.64, h * 0.36);
    cairo_line_to(cr, w * 0.36, h * 0.64);
    cairo_stroke(cr);
}
/* The same disc with a left chevron: back to the screen below (the editor
 * of an uploaded trip is pushed, not presented). */
static void backArrow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    dimDisc(cr, w, h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, w * 0.56, h * 0.32);
    cairo_line_to(cr, w * 0.40, h * 0.50);
    cairo_line_to(cr, w * 0.56, h * 0.68);
    cairo_stroke(cr);
}
/* A route of dots: 0 off, 1 on (a bolder line). */
static void track(cairo_t* cr, double w, double h, int v) {
    (void)w;
    white(cr);
    cairo_set_line_width(cr, v ? 2.6 : 1.8);
    cairo_move_to(cr, 4, h - 6);
    cairo_curve_to(cr, 8, h * 0.3, 14, h * 0.9, 18, 6);
    cairo_stroke(cr);
    cairo_arc(cr, 4, h - 6, 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 18, 6, 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void addText(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr);
    cairo_set_line_width(cr, 1.8);
    roundRect(cr, w * 0.22, h * 0.22, w * 0.56, h * 0.56, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, w * 0.32, h * (0.38 + i * 0.12));
        cairo_line_to(cr, w * (i == 2 ? 0.55 : 0.68), h * (0.38 + i * 0.12));
    }
    cairo_stroke(cr);
}
static void addPhoto(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr);
    cairo_set_line_width(cr, 1.8);
    roundRect(cr, w * 0.2, h * 0.3, w * 0.6, h * 0.44, 3);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h * 0.52, w * 0.11, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_rectangle(cr, w * 0.4, h * 0.24, w * 0.2, h * 0.06);
    cairo_fill(cr);
}
static void syncIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr);
    cairo_set_line_width(cr, 1.8);
    cairo_arc(cr, w / 2, h / 2, w * 0.26, -M_PI * 0.9, M_PI * 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.34);
    cairo_line_to(cr, w / 2, h * 0.62);
    cairo_move_to(cr, w * 0.42, h * 0.44);
    cairo_line_to(cr, w / 2, h * 0.34);
    cairo_line_to(cr, w * 0.58, h * 0.44);
    cairo_stroke(cr);
}
static void settings(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w * (0.3 + i * 0.2), h / 2, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}
static void pencilWhite(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, w * 0.15, h * 0.85);
    cairo_line_to(cr, w * 0.25, h * 0.6);
    cairo_line_to(cr, w * 0.75, h * 0.1);
    cairo_line_to(cr, w * 0.9, h * 0.25);
    cairo_line_to(cr, w * 0.4, h * 0.75);
    cairo_close_path(cr);
    cairo_stroke(cr);
}
/* A suitcase with a pin, the row of a trip without days. */
static void tutor(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 0.93, 0.90, 0.83);
    cairo_arc(cr, w / 2, h / 2, w / 2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.66, 0.57, 0.37);
    cairo_set_line_width(cr, 2.5);
    roundRect(cr, w * 0.25, h * 0.38, w * 0.5, h * 0.34, 4);
    cairo_stroke(cr);
    roundRect(cr, w * 0.4, h * 0.28, w * 0.2, h * 0.1, 2);
    cairo_stroke(cr);
}
static void bubble(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, 0, 0, w, h, 10);
    cairo_fill(cr);
}
static void check(cairo_t* cr, double w, double h, int v) {
    (void)w, (void)h;
    if (v) teal(cr); else grey(cr);
    cairo_set_line_width(cr, 1.5);
    roundRect(cr, 3, 3, 16, 16, 3);
    if (v) cairo_fill(cr); else cairo_stroke(cr);
    if (v) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 7, 11);
        cairo_line_to(cr, 10, 14);
        cairo_line_to(cr, 15, 8);
        cairo_stroke(cr);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("trip_edit_cover_default", 320, 218, cover, 0);
    save("accessory", 5, 9, accessory, 0);
    save("trip_edit_back", 44, 44, back, 0);
    save("trip_edit_back_arrow", 44, 44, backArrow, 0);
    save("trip_edit_track_off", 22, 22, track, 0);
    save("trip_edit_track_on", 22, 22, track, 1);
    save("trip_edit_add_text", 40, 40, addText, 0);
    save("trip_edit_add_photo", 40, 40, addPhoto, 0);
    save("trip_edit_sync", 40, 40, syncIcon, 0);
    save("trip_edit_settings", 40, 40, settings, 0);
    save("trip_edit_pencil_white", 14, 14, pencilWhite, 0);
    save("trip_edit_tutor", 80, 80, tutor, 0);
    save("trip_edit_tutorial_bubble", 280, 150, bubble, 0);
    save("trip_edit_check", 22, 22, check, 0);
    save("trip_edit_check_on", 22, 22, check, 1);
    return 0;
}
