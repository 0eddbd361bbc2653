/* Draws tablet pictures into resources/images/ (our own simple drawings, at
 * @2x):
 * - the user page: the teal marks of the favourite, like and wish counts,
 *   the relation button's backgrounds (under its teal title: follow white
 *   with a plus at its left, followed and friends pale teal with a tick or
 *   two heads; "_hl" a shade darker) and the unread inbox badge (a red pill
 *   with an envelope at its left, stretched after an 18-point cap);
 * - the achievements pane: the counters' teal marks (like, favourite,
 *   download, share, distance, countries, cities), the fades at both ends
 *   of the stamp row (the pane's colour into clear) and a stamp's
 *   placeholder (a pale stamp with a grey globe);
 * - the trip map replay's play and pause buttons (a teal disc with a white
 *   ring and mark);
 * - the place search's pointer under the chosen tab (its dark teal);
 * - the trip editor's one-time hint ("trip_edit_tutorial_bubble~ipad"): a
 *   white card hanging from the two add buttons above it, with pointers up
 *   to each and their marks (a note and a photo) over a plus.
 * Run again after changing a drawing:
 *   cc scripts/images/pad_user_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pui && /tmp/pui resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }

/* A bookmark ribbon in a w x h box at (x, y). */
static void ribbon(cairo_t* cr, double x, double y, double w, double h) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x + w / 2, y + h - w * 0.45);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* ---- The user page ---- */

/* 0 favourites (a ribbon), 1 likes (a heart), 2 wishes (a flag). */
static void countMark(cairo_t* cr, double w, double h, int v) {
    teal(cr, 1);
    if (v == 0) ribbon(cr, w / 2 - 7, 2, 14, h - 4);
    else if (v == 1) {
        heart(cr, w / 2, h / 2 + 1, 9);
        cairo_fill(cr);
    } else
        poleFlag(cr, 2, 2, w - 4);
}

/* v: kind * 2 + pressed; kind 0 follow, 1 followed, 2 friends. */
static void relationBackground(cairo_t* cr, double w, double h, int v) {
    const int kind = v >> 1, pressed = v & 1;
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    if (kind == 0) {
        if (pressed) rgb(cr, 226, 244, 247, 1);
        else cairo_set_source_rgb(cr, 1, 1, 1);
    } else {
        if (pressed) rgb(cr, 206, 234, 239, 1);
        else rgb(cr, 232, 246, 248, 1);
    }
    cairo_fill_preserve(cr);
    teal(cr, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double cx = 13, cy = h / 2;
    cairo_set_line_width(cr, 1.8);
    if (kind == 0) {
        cairo_move_to(cr, cx - 4.5, cy);
        cairo_line_to(cr, cx + 4.5, cy);
        cairo_move_to(cr, cx, cy - 4.5);
        cairo_line_to(cr, cx, cy + 4.5);
        cairo_stroke(cr);
    } else if (kind == 1) {
        cairo_move_to(cr, cx - 5, cy);
        cairo_line_to(cr, cx - 1.5, cy + 3.5);
        cairo_line_to(cr, cx + 5, cy - 3.5);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, cx - 2.5, cy - 3, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, cx - 2.5, cy + 5, 4, M_PI, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, cx + 3, cy - 2.5, 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, cx + 3, cy + 5, 3.4, M_PI, 2 * M_PI);
        cairo_fill(cr);
    }
}

static void inboxBadge(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, 0, 0, w, h, h / 2);
    rgb(cr, 232, 88, 66, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.2);
    roundRect(cr, 5, 5, 10, 8, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, 5.5, 5.5);
    cairo_line_to(cr, 10, 9);
    cairo_line_to(cr, 14.5, 5.5);
    cairo_stroke(cr);
}

/* ---- The achievements pane ---- */

/* 0 like, 1 favourite, 2 download, 3 share, 4 distance, 5 countries, 6 cities. */
static void achievementMark(cairo_t* cr, double w, double h, int v) {
    const double cx = w / 2, cy = h / 2;
    teal(cr, 1);
    cairo_set_line_width(cr, 2);
    switch (v) {
        case 0:
            heart(cr, cx, cy + 1, 9);
            cairo_fill(cr);
            break;
        case 1:
            ribbon(cr, cx - 7, 3, 14, h - 6);
            break;
        case 2:
            cairo_move_to(cr, cx, 3);
            cairo_line_to(cr, cx, h - 9);
            cairo_move_to(cr, cx - 6, h - 15);
            cairo_line_to(cr, cx, h - 9);
            cairo_line_to(cr, cx + 6, h - 15);
            cairo_move_to(cr, 4, h - 7);
            cairo_line_to(cr, 4, h - 3);
            cairo_line_to(cr, w - 4, h - 3);
            cairo_line_to(cr, w - 4, h - 7);
            cairo_stroke(cr);
            break;
        case 3:
            cairo_arc(cr, w - 6, 6, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 6, cy, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, w - 6, h - 6, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.6);
            cairo_move_to(cr, w - 6, 6);
            cairo_line_to(cr, 6, cy);
            cairo_line_to(cr, w - 6, h - 6);
            cairo_stroke(cr);
            break;
        case 4: /* a road into the distance */
            cairo_move_to(cr, cx - 3, 3);
            cairo_line_to(cr, 3, h - 3);
            cairo_move_to(cr, cx + 3, 3);
            cairo_line_to(cr, w - 3, h - 3);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, 6);
            cairo_line_to(cr, cx, 9);
            cairo_move_to(cr, cx, 13);
            cairo_line_to(cr, cx, 17);
            cairo_stroke(cr);
            break;
        case 5:
            privacyMarkAt(cr, 0, 0, w);
            break;
        default: /* two houses */
            cairo_move_to(cr, 3, h - 3);
            cairo_line_to(cr, 3, cy - 2);
            cairo_line_to(cr, 8.5, cy - 8);
            cairo_line_to(cr, 14, cy - 2);
            cairo_line_to(cr, 14, h - 3);
            cairo_move_to(cr, 14, h - 3);
            cairo_line_to(cr, 14, cy + 2);
            cairo_line_to(cr, 18, cy - 2);
            cairo_line_to(cr, 22, cy + 2);
            cairo_line_to(cr, 22, h - 3);
            cairo_move_to(cr, 2, h - 3);
            cairo_line_to(cr, w - 2, h - 3);
            cairo_stroke(cr);
            break;
    }
}

/* The fade over one end of the stamp row: the pane's colour at the outer
 * edge (variant 0 left, 1 right) into clear. */
static void stampFade(cairo_t* cr, double w, double h, int right) {
    (void)h;
    cairo_pattern_t* p = cairo_pattern_create_linear(right ? w : 0, 0, right ? 0 : w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 250 / 255.0, 249 / 255.0, 246 / 255.0, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 250 / 255.0, 249 / 255.0, 246 / 255.0, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

/* A stamp whose picture has not arrived: pale, with a grey globe. */
static void stampPlaceholder(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 240, 238, 232, 1);
    cairo_paint(cr);
    rgb(cr, 196, 190, 178, 1);
    cairo_set_line_width(cr, 1.4);
    privacyMarkAt(cr, w * 0.2, h * 0.2, w * 0.6);
}

/* ---- The replay's buttons ---- */

static void replayButton(cairo_t* cr, double w, double h, int pause) {
    const double cx = w / 2, cy = h / 2;
    teal(cr, 1);
    cairo_arc(cr, cx, cy, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, cx, cy, w / 2 - 3, 0, 2 * M_PI);
    cairo_stroke(cr);
    if (pause) {
        roundRect(cr, cx - 7, cy - 9, 5, 18, 1);
        roundRect(cr, cx + 2, cy - 9, 5, 18, 1);
    } else {
        cairo_move_to(cr, cx - 5, cy - 10);
        cairo_line_to(cr, cx + 10, cy);
        cairo_line_to(cr, cx - 5, cy + 10);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

/* ---- The place search ---- */

static void tabPointer(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 0, 150, 136, 1);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w / 2, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* ---- The trip editor's hint ---- */

/* Hanging below the editor's add-text and add-photos buttons, whose centres
 * are 105 and 225 points from the picture's left edge. */
static void editorHint(cairo_t* cr, double w, double h, int v) {
    (void)v;
    const double top = 12, pointers[2] = {105, 225};
    /* the card and its two pointers, one outline */
    cairo_new_path(cr);
    cairo_move_to(cr, 10, top);
    for (int i = 0; i < 2; ++i) {
        cairo_line_to(cr, pointers[i] - 10, top);
        cairo_line_to(cr, pointers[i], 1);
        cairo_line_to(cr, pointers[i] + 10, top);
    }
    cairo_arc(cr, w - 10, top + 8, 8, -M_PI / 2, 0);
    cairo_arc(cr, w - 10, h - 10, 8, 0, M_PI / 2);
    cairo_arc(cr, 10, h - 10, 8, M_PI / 2, M_PI);
    cairo_arc(cr, 10, top + 8, 8, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    teal(cr, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    /* under each pointer, its button's mark over a plus, and an arrow up */
    for (int i = 0; i < 2; ++i) {
        const double cx = pointers[i], cy = (top + h) / 2 + 6;
        teal(cr, 0.5);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx, cy - 32);
        cairo_line_to(cr, cx, top + 10);
        cairo_move_to(cr, cx - 5, top + 15);
        cairo_line_to(cr, cx, top + 10);
        cairo_line_to(cr, cx + 5, top + 15);
        cairo_stroke(cr);
        teal(cr, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.2, 1.2);
        cairo_translate(cr, -cx, -cy);
        if (i == 0) { /* a note: a page with lines */
            roundRect(cr, cx - 16, cy - 20, 32, 40, 3);
            cairo_stroke(cr);
            for (int l = 0; l < 4; ++l) {
                cairo_move_to(cr, cx - 9, cy - 10 + l * 7);
                cairo_line_to(cr, cx + (l == 3 ? 2 : 9), cy - 10 + l * 7);
            }
            cairo_set_line_width(cr, 1.8);
            cairo_stroke(cr);
        } else { /* a photo: a frame with peaks and a sun */
            roundRect(cr, cx - 22, cy - 17, 44, 34, 3);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - 17, cy + 12);
            cairo_line_to(cr, cx - 5, cy - 4);
            cairo_line_to(cr, cx + 3, cy + 5);
            cairo_line_to(cr, cx + 9, cy - 1);
            cairo_line_to(cr, cx + 17, cy + 12);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_arc(cr, cx + 11, cy - 9, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        /* the plus: a teal disc at the mark's lower right */
        const double px = cx + 20, py = cy + 18;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_arc(cr, px, py, 11, 0, 2 * M_PI);
        cairo_fill(cr);
        teal(cr, 1);
        cairo_arc(cr, px, py, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_move_to(cr, px - 4.5, py);
        cairo_line_to(cr, px + 4.5, py);
        cairo_move_to(cr, px, py - 4.5);
        cairo_line_to(cr, px, py + 4.5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("user_info_fav_icon", 22, 22, countMark, 0);
    save("user_info_like_icon", 22, 22, countMark, 1);
    save("user_info_wish_icon", 22, 22, countMark, 2);
    const char* relations[] = {"user_info_following_button_image", "user_info_followed_button_image",
                               "user_info_friend_button_image"};
    char name[128];
    for (int k = 0; k < 3; ++k) {
        save(relations[k], 90, 30, relationBackground, k * 2);
        snprintf(name, sizeof name, "%s_hl", relations[k]);
        save(name, 90, 30, relationBackground, k * 2 + 1);
    }
    save("user_info_inbox_unread_button_image", 40, 18, inboxBadge, 0);
    const char* achievements[] = {"like", "fav", "download", "share", "mileage", "country", "city"};
    for (int k = 0; k < 7; ++k) {
        snprintf(name, sizeof name, "achievement_%s_icon", achievements[k]);
        save(name, 24, 24, achievementMark, k);
    }
    save("achievement_passport_left_cover", 16, 60, stampFade, 0);
    save("achievement_passport_right_cover", 16, 60, stampFade, 1);
    save("passport_placeholder", 34, 34, stampPlaceholder, 0);
    save("trip_map_fullscreen_play_button", 44, 44, replayButton, 0);
    save("trip_map_fullscreen_pause_button", 44, 44, replayButton, 1);
    save("poi_tab_arrow", 12, 6, tabPointer, 0);
    saveEnding("trip_edit_tutorial_bubble", "~ipad", 280, 150, editorHint, 0);
    return 0;
}
