/* Draws the in-app browser's favourites button into resources/images/ (our
 * own simple drawings, at @2x). Run again after changing a drawing:
 *   cc scripts/images/web_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/wi && /tmp/wi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

static const char* gDir = ".";

/* A heart centred in w x h points; filled when `filled`, pressed darker. */
static void heart(const char* name, double w, double h, int filled, int pressed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, 2, 2);
    double cx = w / 2, size = h - 2, top = 1;
    cairo_move_to(cr, cx, top + size);
    cairo_curve_to(cr, cx - size * 1.1, top + size * 0.45, cx - size * 0.55, top - size * 0.25, cx, top + size * 0.3);
    cairo_curve_to(cr, cx + size * 0.55, top - size * 0.25, cx + size * 1.1, top + size * 0.45, cx, top + size);
    cairo_close_path(cr);
    double shade = pressed ? 0.8 : 1.0;
    if (filled) {
        cairo_set_source_rgba(cr, 0.93 * shade, 0.33 * shade, 0.38 * shade, 1);
        cairo_fill_preserve(cr);
    }
    cairo_set_source_rgba(cr, shade, shade, shade, pressed ? 0.8 : 1);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    char path[512];
    snprintf(path, sizeof path, "%s/%s@2x.png", gDir, name);
    cairo_surface_write_to_png(s, path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    heart("dest_place_like", 30, 18, 0, 0);
    heart("dest_place_like_hl", 30, 18, 0, 1);
    heart("dest_place_liked", 30, 18, 1, 0);
    return 0;
}
