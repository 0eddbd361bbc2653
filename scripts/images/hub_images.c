/* Draws the launch picture and the app icon into resources/images/ (our own
 * simple drawings, at @2x). Run again after changing a drawing:
 *   cc scripts/images/hub_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/hi && /tmp/hi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

static const char* gDir = ".";

typedef void (*DrawFn)(cairo_t* cr, double w, double h);

/* Points w x h, drawn at 2x. */
static void save(const char* name, double w, double h, DrawFn fn) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fn(cr, w, h);
    char path[512];
    snprintf(path, sizeof path, "%s/%s@2x.png", gDir, name);
    cairo_surface_write_to_png(s, path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

/* A winding road under a low sun: the app's mark. */
static void mark(cairo_t* cr, double cx, double cy, double size) {
    cairo_set_source_rgb(cr, 1.0, 0.78, 0.35);
    cairo_arc(cr, cx, cy - size * 0.12, size * 0.22, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, size * 0.08);
    cairo_move_to(cr, cx - size * 0.42, cy + size * 0.42);
    cairo_curve_to(cr, cx - size * 0.05, cy + size * 0.30, cx + size * 0.25, cy + size * 0.18, cx - size * 0.02,
                   cy + size * 0.05);
    cairo_curve_to(cr, cx - size * 0.20, cy - size * 0.05, cx + size * 0.10, cy - size * 0.02, cx + size * 0.40,
                   cy + size * 0.02);
    cairo_stroke(cr);
}

static void sky(cairo_t* cr, double w, double h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.08, 0.42, 0.50);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.22, 0.30);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

static void launchPicture(cairo_t* cr, double w, double h) {
    sky(cr, w, h);
    mark(cr, w / 2, h * 0.40, 120);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 30);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "Roamlight", &e);
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h * 0.40 + 110);
    cairo_show_text(cr, "Roamlight");
}

static void icon(cairo_t* cr, double w, double h) {
    sky(cr, w, h);
    mark(cr, w / 2, h / 2, w * 0.8);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("Default", 320, 568, launchPicture);
    save("Icon", 60, 60, icon);
    return 0;
}
