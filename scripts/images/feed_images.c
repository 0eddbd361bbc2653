/* Draws the feed lists' pictures into resources/images/ (our own simple
 * drawings, at @2x): the feed rows' like, comment, more and follow glyphs,
 * the small commenter avatar, the empty-feed picture, the trip row's
 * background, flag, shadow line, delete mark and download status icons,
 * the featured trips' ongoing and editors' choice marks (and the user trip
 * rows' popular mark, a red rosette with a flame) and cover
 * background, and the photo wall's pressed cover. Run again after changing
 * a drawing:
 *   cc scripts/images/feed_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/fi && /tmp/fi resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }
static void grey(cairo_t* cr, double a) { rgb(cr, 150, 150, 150, a); }


/* ---- Feed rows ---- */

/* 0 an outlined grey heart, 1 a filled red one. */
static void like(cairo_t* cr, double w, double h, int liked) {
    heart(cr, w / 2, h / 2 + 0.5, 7);
    if (liked) {
        rgb(cr, 232, 84, 84, 1);
        cairo_fill(cr);
    } else {
        grey(cr, 1);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
}

static void comment(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, w / 2 - 8, h / 2 - 6.5, 16, 11, 3);
    cairo_move_to(cr, w / 2 - 3, h / 2 + 4.5);
    cairo_line_to(cr, w / 2 - 5, h / 2 + 8);
    cairo_line_to(cr, w / 2 + 1, h / 2 + 4.5);
    grey(cr, 1);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

static void more(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr, 1);
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, w / 2 + i * 6, h / 2, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

/* A person with a plus (0) or a tick (1); v 2 and 3 are the pressed looks. */
static void follow(cairo_t* cr, double w, double h, int v) {
    (void)h;
    teal(cr, v >= 2 ? 0.5 : 1);
    cairo_arc(cr, 5, 4, 2.4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 5, 12.5, 4.5, M_PI, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    if (v % 2 == 0) {
        cairo_move_to(cr, w - 4, 3);
        cairo_line_to(cr, w - 4, 9);
        cairo_move_to(cr, w - 7, 6);
        cairo_line_to(cr, w - 1, 6);
    } else {
        cairo_move_to(cr, w - 7, 6);
        cairo_line_to(cr, w - 5, 8.5);
        cairo_line_to(cr, w - 1, 3);
    }
    cairo_stroke(cr);
}

static void smallAvatar(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 225, 225, 225, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 185, 185, 185, 1);
    cairo_arc(cr, w / 2, h * 0.4, w * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h * 0.95, w * 0.32, M_PI, 2 * M_PI);
    cairo_fill(cr);
}

/* The empty feed: a faded card with a pin. */
static void emptyFeed(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, 10, 14, w - 20, h - 28, 8);
    rgb(cr, 220, 216, 206, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    rgb(cr, 220, 216, 206, 1);
    cairo_arc(cr, w / 2, h / 2 - 8, 13, M_PI, 2 * M_PI);
    cairo_line_to(cr, w / 2, h / 2 + 22);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, w / 2, h / 2 - 8, 5, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* ---- Trip rows ---- */

/* The row's ground: white, a hairline at the bottom and the footprint icon
 * in front of the waypoint count. */
static void tripRow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    rgb(cr, 228, 228, 228, 1);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
    grey(cr, 1);
    cairo_save(cr);
    cairo_translate(cr, 121, 89);
    cairo_scale(cr, 1, 1.5);
    cairo_arc(cr, 0, 0, 2.4, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_arc(cr, 121, 84.5, 1, 0, 2 * M_PI);
    cairo_fill(cr);
}

static void flag(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr, 1);
    cairo_rectangle(cr, 1, 0, 1.5, h);
    cairo_fill(cr);
    cairo_move_to(cr, 2.5, 0.5);
    cairo_line_to(cr, w - 0.5, 3);
    cairo_line_to(cr, 2.5, 6.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void shadowLine(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.10);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

static void deleteMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    deleteBadge(cr, w, h);
}

/* Download status: 0 online (a cloud arrow), 1 downloading (an open ring),
 * 2 just finished (a filled tick), 3 finished (a grey tick). */
static void downloadStatus(cairo_t* cr, double w, double h, int v) {
    const double cx = w / 2, cy = h / 2, r = w / 2 - 1.5;
    cairo_set_line_width(cr, 2);
    if (v == 0) {
        teal(cr, 1);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy - 6);
        cairo_line_to(cr, cx, cy + 5);
        cairo_move_to(cr, cx - 4.5, cy + 0.5);
        cairo_line_to(cr, cx, cy + 5);
        cairo_line_to(cr, cx + 4.5, cy + 0.5);
        cairo_stroke(cr);
    } else if (v == 1) {
        teal(cr, 1);
        cairo_arc(cr, cx, cy, r, -M_PI / 2, M_PI * 1.1);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 3.5, cy - 4, 2.5, 8);
        cairo_rectangle(cr, cx + 1, cy - 4, 2.5, 8);
        cairo_fill(cr);
    } else {
        if (v == 2)
            teal(cr, 1);
        else
            grey(cr, 1);
        cairo_arc(cr, cx, cy, r + 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, cx - 5.5, cy + 0.5);
        cairo_line_to(cr, cx - 1.5, cy + 4.5);
        cairo_line_to(cr, cx + 6, cy - 4);
        cairo_stroke(cr);
    }
}

/* ---- Featured trips ---- */

/* The ongoing ribbon: a teal band with a white dot and bar. */
static void ongoing(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, 0, 0, w, h, 3);
    teal(cr, 0.95);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 8, h / 2, 3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 15, h / 2 - 1, w - 21, 2);
    cairo_fill(cr);
}

/* A seal: a rosette of twelve round petals round a disc. */
static void rosette(cairo_t* cr, double w, double h, int r, int g, int b) {
    const double cx = w / 2, cy = h / 2;
    rgb(cr, r, g, b, 1);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_arc(cr, cx + cos(a) * (w / 2 - 4), cy + sin(a) * (h / 2 - 4), 4, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, w / 2 - 5, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* The editors' choice seal: a gold rosette with a star. */
static void bestIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    const double cx = w / 2, cy = h / 2;
    rosette(cr, w, h, 214, 170, 72);
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + cos(a) * 9, cy + sin(a) * 9);
        else
            cairo_line_to(cr, cx + cos(a) * 9, cy + sin(a) * 9);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* The popular trip's seal: the rosette in red with a white flame. */
static void hotIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    const double cx = w / 2, cy = h / 2;
    rosette(cr, w, h, 228, 92, 64);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, cx, cy - 10);
    cairo_curve_to(cr, cx + 3, cy - 5, cx + 8, cy - 1, cx + 7, cy + 4);
    cairo_curve_to(cr, cx + 6, cy + 9, cx + 2, cy + 10, cx, cy + 10);
    cairo_curve_to(cr, cx - 4, cy + 10, cx - 7, cy + 7, cx - 7, cy + 3);
    cairo_curve_to(cr, cx - 7, cy - 1, cx - 4, cy - 2, cx - 3, cy - 5);
    cairo_curve_to(cr, cx - 1, cy - 3, cx, cy - 6, cx, cy - 10);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void coverBackground(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.86, 0.88, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.74, 0.78, 0.79);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    /* Two faint hills. */
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, w * 0.35, h * 0.45);
    cairo_line_to(cr, w * 0.6, h * 0.75);
    cairo_line_to(cr, w * 0.8, h * 0.55);
    cairo_line_to(cr, w, h * 0.8);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* ---- Photo wall ---- */

static void tapCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("feed_like", 20, 20, like, 0);
    save("feed_like_selected", 20, 20, like, 1);
    save("feed_comment", 20, 20, comment, 0);
    save("feed_more", 24, 20, more, 0);
    save("follow_14x14", 14, 14, follow, 0);
    save("follow_14x14_hl", 14, 14, follow, 2);
    save("following_14x14", 14, 14, follow, 1);
    save("following_14x14_hl", 14, 14, follow, 3);
    save("avatar_placeholder_26", 26, 26, smallAvatar, 0);
    save("feed_empty", 120, 110, emptyFeed, 0);
    save("userinfo_trip_cell", 320, 121, tripRow, 0);
    save("trip_cell_flag", 14, 12, flag, 0);
    save("route_shadow_line", 199, 2, shadowLine, 0);
    save("delete", 20, 20, deleteMark, 0);
    save("status_online", 26, 26, downloadStatus, 0);
    save("status_downloading", 26, 26, downloadStatus, 1);
    save("status_finished", 26, 26, downloadStatus, 2);
    save("status_already_finished", 26, 26, downloadStatus, 3);
    save("trip_cell_ongoing", 42, 20, ongoing, 0);
    save("trip_list_best_icon_cn", 39, 39, bestIcon, 0);
    save("trip_list_hot_icon_cn", 39, 39, hotIcon, 0);
    save("trip_list_cell_bg", 300, 170, coverBackground, 0);
    save("photo_tap_cover", 104, 104, tapCover, 0);
    return 0;
}
