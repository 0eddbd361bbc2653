/* Draws the sign-in and sign-up screens' pictures into resources/images/
 * (our own simple drawings, at @2x), and the social networks' marks small,
 * as the hot users' rows show them beside a user's network name. Run again
 * after changing a drawing:
 *   cc scripts/images/account_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ai && /tmp/ai resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void centredText(cairo_t* cr, const char* text, double size, double cx, double baseline) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baseline);
    cairo_show_text(cr, text);
}

/* The sign-in background: the accent colour, soft hills at the bottom, and
 * the app's mark (a sun over two peaks) with its name above the form. */
static void background(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 84 / 255.0, 199 / 255.0, 214 / 255.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 64 / 255.0, 176 / 255.0, 191 / 255.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    /* hills */
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_move_to(cr, 0, h - 60);
    cairo_curve_to(cr, w * 0.3, h - 110, w * 0.6, h - 30, w, h - 90);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_move_to(cr, 0, h - 30);
    cairo_curve_to(cr, w * 0.4, h - 70, w * 0.7, h - 10, w, h - 40);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    /* the mark */
    double cx = w / 2, top = 86;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, cx + 12, top + 8, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 26, top + 40);
    cairo_line_to(cr, cx - 8, top + 14);
    cairo_line_to(cr, cx + 2, top + 28);
    cairo_line_to(cr, cx + 10, top + 20);
    cairo_line_to(cr, cx + 26, top + 40);
    cairo_close_path(cr);
    cairo_fill(cr);
    centredText(cr, "Roamlight", 20, cx, top + 66);
}

static void closeMark(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.5);
    double r = 8;
    cairo_move_to(cr, w / 2 - r, h / 2 - r);
    cairo_line_to(cr, w / 2 + r, h / 2 + r);
    cairo_move_to(cr, w / 2 + r, h / 2 - r);
    cairo_line_to(cr, w / 2 - r, h / 2 + r);
    cairo_stroke(cr);
}

static void question(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_arc(cr, w / 2, h / 2, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, "?", 13, w / 2, h / 2 + 5);
}

/* Social buttons: a coloured disc with the network's initial. */
static const double kNetColour[3][3] = {{0.90, 0.26, 0.21}, {0.16, 0.55, 0.85}, {0.20, 0.20, 0.24}};
static const char* const kNetLetter[3] = {"S", "T", "Q"};

static void social(cairo_t* cr, double w, double h, int variant) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, w / 2, h / 2, 20, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, kNetColour[variant][0], kNetColour[variant][1], kNetColour[variant][2]);
    cairo_arc(cr, w / 2, h / 2, 17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, kNetLetter[variant], 18, w / 2, h / 2 + 6.5);
}

/* The same marks, small, inline beside a user's network name. */
static void socialSmall(cairo_t* cr, double w, double h, int variant) {
    cairo_set_source_rgb(cr, kNetColour[variant][0], kNetColour[variant][1], kNetColour[variant][2]);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, kNetLetter[variant], h * 0.62, w / 2, h / 2 + h * 0.22);
}

/* Sign-up field marks: a green tick and a red cross. */
static void tick(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 0.30, 0.72, 0.35);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, w * 0.27, h * 0.52);
    cairo_line_to(cr, w * 0.44, h * 0.70);
    cairo_line_to(cr, w * 0.74, h * 0.33);
    cairo_stroke(cr);
}

static void cross(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 0.88, 0.27, 0.24);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, w * 0.32, h * 0.32);
    cairo_line_to(cr, w * 0.68, h * 0.68);
    cairo_move_to(cr, w * 0.68, h * 0.32);
    cairo_line_to(cr, w * 0.32, h * 0.68);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("account_login", 320, 480, background, 0);
    save("account_login-568h", 320, 568, background, 0);
    save("account_close", 44, 44, closeMark, 0);
    save("account_forget_password", 40, 40, question, 0);
    save("account_login_sina", 44, 44, social, 0);
    save("account_login_tencent", 44, 44, social, 1);
    save("account_login_qq", 44, 44, social, 2);
    save("sina_weibo_icon_small", 14, 14, socialSmall, 0);
    save("tencent_weibo_icon_small", 14, 14, socialSmall, 1);
    save("correct", 20, 20, tick, 0);
    save("wrong", 20, 20, cross, 0);
    return 0;
}
