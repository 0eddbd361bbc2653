/* Draws the comment screens' pictures into resources/images/ (our own simple
 * drawings, at @2x): the rows' reply mark (their delete button is the feed rows' "delete"), the reply bar's
 * like button (plain and liked), and the one-time delete hint: its picture
 * above the open row and the glow around that row. Run again after changing
 * a drawing:
 *   cc scripts/images/comment_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ci && /tmp/ci resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }

/* A curved arrow back to the left, the mark beside "REPLY". */
static void replyMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, w - 1.5, h - 1.5);
    cairo_curve_to(cr, w - 2, h * 0.45, w * 0.6, h * 0.35, 3.5, h * 0.35);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.8, h * 0.35);
    cairo_line_to(cr, 5, 1);
    cairo_line_to(cr, 5, h * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* The reply bar's like button: a heart, outlined (plain) or filled teal (liked). */
static void barLike(cairo_t* cr, double w, double h, int liked) {
    heart(cr, w / 2, h / 2 + 1, 9);
    if (liked) {
        teal(cr, 1);
        cairo_fill(cr);
    } else {
        rgb(cr, 153, 153, 153, 1);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
}

/* Above the open row: a dark band with a hand swiping a row open to its
 * delete badge, pointing down at the row. */
static void deleteHint(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_paint(cr);
    /* A row sliding left, its badge uncovered on the right. */
    roundRect(cr, 40, 30, w - 110, 34, 6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 1);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, 52, 38 + i * 7, (w - 150) * (i == 2 ? 0.6 : 1.0), 3);
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, w - 58, 35);
    deleteBadge(cr, 24, 24);
    cairo_restore(cr);
    /* The swipe: an arrow to the left over the row, and the fingertip. */
    teal(cr, 1);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, w - 130, 16);
    cairo_line_to(cr, w - 210, 16);
    cairo_stroke(cr);
    cairo_move_to(cr, w - 218, 16);
    cairo_line_to(cr, w - 206, 9);
    cairo_line_to(cr, w - 206, 23);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, w - 122, 16, 7, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    /* Down to the row under the picture. */
    teal(cr, 1);
    cairo_move_to(cr, w / 2, 78);
    cairo_line_to(cr, w / 2, h - 12);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2 - 9, h - 14);
    cairo_line_to(cr, w / 2 + 9, h - 14);
    cairo_line_to(cr, w / 2, h - 3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* Around the open row: clear inside, a teal glow fading out from its edge. */
static void rowGlow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    for (int i = 0; i < 5; ++i) {
        teal(cr, 0.5 - i * 0.09);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5 + i, 0.5 + i, w - 1 - 2 * i, h - 1 - 2 * i);
        cairo_stroke(cr);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("reply", 13, 11, replyMark, 0);
    save("comment_bar_like", 48, 36, barLike, 0);
    save("comment_bar_like_hl", 48, 36, barLike, 1);
    save("comment_deleting_reminder", 320, 120, deleteHint, 0);
    save("cellshadow", 320, 81, rowGlow, 0);
    return 0;
}
