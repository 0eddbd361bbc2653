/* Draws the photo browser's pictures into resources/images/ (our own simple
 * white line drawings for its dark bars and captions, at @2x), and its
 * checkmark into resources/GVPhotoBrowser.bundle/images/. Run again after
 * changing a drawing:
 *   cc scripts/images/gallery_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/gi && /tmp/gi resources
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

/* Renders small glyphs, mostly white, as PNG files. Each drawing function gets a size in points
   and a variant number; main pairs it with a file name and hands it to savePair or saveIn, which
   opens a surface, runs the drawing and writes the result. Every output path starts at this root,
   the current directory unless main receives an argument, so it must be set before the first save. */
static const char* gRoot = ".";

/* Points w x h, drawn at 2x into <root>/<folder>/<name>@2x.png. */
static void saveIn(const char* folder, const char* name, double w, double h, DrawFn fn, int variant) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(w * 2), (int)(h * 2));
    cairo_t* cr = cairo_create(s);
    /* Doubling the scale lets drawings work in points while the surface counts pixels: a 20 by 24
       picture fills 40 by 48 pixels, and line widths double with it. */
    cairo_scale(cr, 2, 2);
    /* Round caps and joins are set once for every drawing; open strokes such as the back chevron
       and the checkmark get their soft ends and corners from here. */
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fn(cr, w, h, variant);
    char path[512];
    snprintf(path, sizeof path, "%s/%s/%s@2x.png", gRoot, folder, name);
    /* A failed write prints its path and the run carries on with the remaining pictures. */
    if (cairo_surface_write_to_png(s, path) != CAIRO_STATUS_SUCCESS) fprintf(stderr, "cannot write %s\n", path);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

/* A drawing and its pressed twin ("<name>_hl"). */
static void savePair(const char* name, double w, double h, DrawFn fn) {
    char hl[128];
    saveIn("images", name, w, h, fn, 0);
    snprintf(hl, sizeof hl, "%s_hl", name);
    saveIn("images", hl, w, h, fn, 1);
}

/* White, the pressed state dimmed. */
static void white(cairo_t* cr, int pressed, double width) {
    /* Colour and width stay on the context until changed and leave the current path alone, so
       callers may use this before or after building a path. */
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.45 : 1);
    cairo_set_line_width(cr, width);
}

/* ---- Bar buttons ---- */

static void back(cairo_t* cr, double w, double h, int pressed) {
    white(cr, pressed, 2.4);
    cairo_move_to(cr, w * 0.62, h * 0.2);
    cairo_line_to(cr, w * 0.34, h * 0.5);
    cairo_line_to(cr, w * 0.62, h * 0.8);
    cairo_stroke(cr);
}

static void play(cairo_t* cr, double w, double h, int pressed) {
    /* Only the colour matters here, since the triangle is filled and not stroked. */
    white(cr, pressed, 2);
    cairo_move_to(cr, w * 0.3, h * 0.2);
    cairo_line_to(cr, w * 0.78, h * 0.5);
    cairo_line_to(cr, w * 0.3, h * 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void pause(cairo_t* cr, double w, double h, int pressed) {
    white(cr, pressed, 2);
    /* The bars mirror each other about the centre: 0.28 to 0.43 and 0.57 to 0.72 of the width. */
    cairo_rectangle(cr, w * 0.28, h * 0.22, w * 0.15, h * 0.56);
    cairo_rectangle(cr, w * 0.57, h * 0.22, w * 0.15, h * 0.56);
    cairo_fill(cr);
}

/* The view-trip button's background: an outlined pill, filled when pressed. */
static void viewTrip(cairo_t* cr, double w, double h, int pressed) {
    /* The inset of 1 leaves room for the half of the 1.2 outline that falls outside the path. At
       61 by 29 the radius is 13.5, half the inset height, which makes the ends semicircles. */
    roundRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    cairo_set_source_rgba(cr, 0.29, 0.74, 0.8, pressed ? 0.9 : 0.35);
    /* Preserving the path lets the outline below reuse it; a plain fill would clear it. */
    cairo_fill_preserve(cr);
    white(cr, 0, 1.2);
    cairo_stroke(cr);
}

static void separator(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_rectangle(cr, (w - 1) / 2, 2, 1, h - 4);
    cairo_fill(cr);
}

/* ---- Toolbar counters ---- */

static void heartPath(cairo_t* cr, double w, double h) {
    double cx = w / 2;
    /* Starts at the bottom tip, climbs the left lobe to the notch at 0.3 of the height, then
       mirrors it on the right (0.1 against 0.9, 0.02 against 0.98). Keep both sides in step when
       changing a number. The path is left unpainted for the caller to stroke or fill. */
    cairo_move_to(cr, cx, h * 0.88);
    cairo_curve_to(cr, w * 0.1, h * 0.58, w * 0.02, h * 0.3, w * 0.22, h * 0.16);
    cairo_curve_to(cr, w * 0.36, h * 0.06, cx, h * 0.16, cx, h * 0.3);
    cairo_curve_to(cr, cx, h * 0.16, w * 0.64, h * 0.06, w * 0.78, h * 0.16);
    cairo_curve_to(cr, w * 0.98, h * 0.3, w * 0.9, h * 0.58, cx, h * 0.88);
    cairo_close_path(cr);
}

static void like(cairo_t* cr, double w, double h, int pressed) {
    heartPath(cr, w, h);
    white(cr, pressed, 1.8);
    cairo_stroke(cr);
}

static void liked(cairo_t* cr, double w, double h, int pressed) {
    heartPath(cr, w, h);
    cairo_set_source_rgba(cr, 0.93, 0.3, 0.33, pressed ? 0.55 : 1);
    cairo_fill(cr);
}

static void comment(cairo_t* cr, double w, double h, int pressed) {
    white(cr, pressed, 1.8);
    roundRect(cr, 2, 2, w - 4, h * 0.66, 3.5);
    cairo_stroke(cr);
    /* The tail starts on the bubble's lower edge, 2 + 0.66h, which is 15.2 at height 20, and its
       tip reaches 18.5. */
    cairo_move_to(cr, w * 0.3, 2 + h * 0.66);
    cairo_line_to(cr, w * 0.28, h - 1.5);
    cairo_line_to(cr, w * 0.5, 2 + h * 0.66);
    cairo_stroke(cr);
}

static void share(cairo_t* cr, double w, double h, int pressed) {
    white(cr, pressed, 1.8);
    /* The tray's top edge stays open between 0.32 and 0.68 of the width so the arrow's shaft can
       pass through. */
    cairo_move_to(cr, w * 0.32, h * 0.4);
    cairo_line_to(cr, w * 0.16, h * 0.4);
    cairo_line_to(cr, w * 0.16, h * 0.9);
    cairo_line_to(cr, w * 0.84, h * 0.9);
    cairo_line_to(cr, w * 0.84, h * 0.4);
    cairo_line_to(cr, w * 0.68, h * 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.66);
    cairo_line_to(cr, w / 2, h * 0.08);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.32, h * 0.26);
    cairo_line_to(cr, w / 2, h * 0.08);
    cairo_line_to(cr, w * 0.68, h * 0.26);
    cairo_stroke(cr);
}

/* ---- Caption icons (12 points, white) ---- */

static void location(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr, 0, 1.3);
    double cx = w / 2, r = w * 0.36;
    /* With y pointing down, this sweeps from lower left over the top to lower right; the line to
       the tip and the closing edge form the pin's point. */
    cairo_arc(cr, cx, h * 0.38, r, M_PI * 0.85, M_PI * 2.15);
    cairo_line_to(cr, cx, h - 1);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_arc(cr, cx, h * 0.38, r * 0.35, 0, 2 * M_PI);
    cairo_fill(cr);
}

static void clockIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr, 0, 1.2);
    cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, h * 0.26);
    cairo_line_to(cr, w / 2, h / 2);
    cairo_line_to(cr, w * 0.7, h * 0.62);
    cairo_stroke(cr);
}

static void camera(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr, 0, 1.2);
    roundRect(cr, 0.8, h * 0.28, w - 1.6, h * 0.62, 1.5);
    cairo_stroke(cr);
    /* The bump ends at 0.28 of the height, exactly where the body begins. */
    cairo_rectangle(cr, w * 0.34, h * 0.12, w * 0.32, h * 0.16);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h * 0.59, w * 0.18, 0, 2 * M_PI);
    cairo_stroke(cr);
}

/* Point-of-interest categories, one small white glyph each (variant = category). */
static void category(cairo_t* cr, double w, double h, int kind) {
    white(cr, 0, 1.2);
    categoryGlyph(cr, 0, 0, fmin(w, h), kind);
}

/* The overlay's "done" mark. */
static void checkmark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    white(cr, 0, 3.5);
    cairo_move_to(cr, w * 0.18, h * 0.52);
    cairo_line_to(cr, w * 0.42, h * 0.76);
    cairo_line_to(cr, w * 0.84, h * 0.26);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gRoot = argv[1];
    savePair("gallery_back", 20, 24, back);
    savePair("gallery_play", 22, 22, play);
    savePair("gallery_pause", 22, 22, pause);
    savePair("gallery_viewtrip", 61, 29, viewTrip);
    saveIn("images", "gallery_seperator", 2, 24, separator, 0);
    savePair("gallery_like", 22, 20, like);
    savePair("gallery_liked", 22, 20, liked);
    savePair("gallery_comment", 22, 20, comment);
    savePair("gallery_share", 20, 20, share);
    saveIn("images", "gallery_location", 10, 13, location, 0);
    saveIn("images", "gallery_time", 12, 12, clockIcon, 0);
    saveIn("images", "gallery_info", 13, 12, camera, 0);
    /* The kind is no index: values have gaps, and each passes through saveIn as the variant and on
       to categoryGlyph unchanged. */
    struct {
        const char* name;
        int kind;
    } categories[] = {
        {"gallery_car", 1},      {"gallery_resturant", 5},  {"gallery_shopping", 6},   {"gallery_life", 7},
        {"gallery_hospital", 9}, {"gallery_sleep", 10},     {"gallery_attraction", 11}, {"gallery_business", 12},
        {"gallery_Experience", 13}, {"gallery_education", 14}, {"gallery_Traffic", 15}, {"gallery_street", 19},
        {"gallery_relaxation", 21}, {"gallery_unknown", 1000},
    };
    for (size_t i = 0; i < sizeof categories / sizeof categories[0]; i++)
        saveIn("images", categories[i].name, 12, 12, category, categories[i].kind);
    /* This one goes outside the images folder, which is why the argument names the parent of both
       folders. */
    saveIn("GVPhotoBrowser.bundle/images", "Checkmark", 37, 37, checkmark, 0);
    return 0;
}
