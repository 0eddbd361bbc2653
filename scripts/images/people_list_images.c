/* Draws the people lists' pictures into resources/images/ (our own simple
 * drawings, at @2x): the empty pictures of the follow lists, the bookmarked
 * trips, the trips, the liked photos and the user search (the user's own
 * list in teal, another user's in grey) and of the social networks' friend
 * lists (two people with the network's mark), the review list's empty
 * picture, edit mark and add glyph. Run again after changing a drawing:
 *   cc scripts/images/people_list_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pli && /tmp/pli resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

static void tone(cairo_t* cr, int own, double a) {
    if (own)
        rgb(cr, 74, 189, 204, a);
    else
        rgb(cr, 190, 186, 176, a);
}

/* A person: head and shoulders about (cx, cy), size s. */
static void person(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - s * 0.55, s * 0.32, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + s * 0.55, s * 0.62, M_PI, 2 * M_PI);
    cairo_close_path(cr);
}

/* v: bit 0 own list, bit 1 followers (an arrow in) or followings (out). */
static void follows(cairo_t* cr, double w, double h, int v) {
    const int own = v & 1, in = v & 2;
    tone(cr, own, 0.35);
    roundRect(cr, 6, 6, w - 12, h - 12, 12);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    tone(cr, own, 0.9);
    person(cr, w / 2 - 14, h / 2, 16);
    cairo_fill(cr);
    tone(cr, own, 0.55);
    person(cr, w / 2 + 14, h / 2 + 4, 12);
    cairo_fill(cr);
    /* The arrow between them. */
    tone(cr, own, 1);
    cairo_set_line_width(cr, 2.4);
    double y = h - 22, x0 = w / 2 - 16, x1 = w / 2 + 16;
    cairo_move_to(cr, in ? x1 : x0, y);
    cairo_line_to(cr, in ? x0 : x1, y);
    cairo_stroke(cr);
    double tip = in ? x0 : x1, back = in ? 6 : -6;
    cairo_move_to(cr, tip + back, y - 5);
    cairo_line_to(cr, tip, y);
    cairo_line_to(cr, tip + back, y + 5);
    cairo_stroke(cr);
}

/* A bookmark ribbon over a trip card. */
static void bookmarks(cairo_t* cr, double w, double h, int own) {
    tone(cr, own, 0.35);
    roundRect(cr, 10, 16, w - 20, h - 30, 8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    tone(cr, own, 0.9);
    cairo_move_to(cr, w / 2 - 12, 10);
    cairo_line_to(cr, w / 2 + 12, 10);
    cairo_line_to(cr, w / 2 + 12, h / 2 + 16);
    cairo_line_to(cr, w / 2, h / 2 + 6);
    cairo_line_to(cr, w / 2 - 12, h / 2 + 16);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* Three photo frames with a heart. */
static void likes(cairo_t* cr, double w, double h, int own) {
    tone(cr, own, 0.35);
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 3; ++i) {
        roundRect(cr, 8 + i * ((w - 16) / 3), h / 2 - 18, (w - 16) / 3 - 6, 36, 4);
        cairo_stroke(cr);
    }
    heart(cr, w / 2, h / 2 + 1, 13);
    tone(cr, own, 1);
    cairo_fill(cr);
}

/* A magnifier over a person. */
static void noUser(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 190, 186, 176, 0.8);
    person(cr, w / 2 - 8, h / 2 - 2, 18);
    cairo_fill(cr);
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, w / 2 + 14, h / 2 + 10, 12, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2 + 23, h / 2 + 19);
    cairo_line_to(cr, w / 2 + 32, h / 2 + 28);
    cairo_stroke(cr);
}

/* A speech card with a star. */
static void noReview(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 190, 186, 176, 0.9);
    cairo_set_line_width(cr, 2.4);
    roundRect(cr, 10, 8, w - 20, h - 26, 10);
    cairo_stroke(cr);
    cairo_move_to(cr, 26, h - 18);
    cairo_line_to(cr, 22, h - 6);
    cairo_line_to(cr, 38, h - 18);
    cairo_stroke(cr);
    rgb(cr, 74, 189, 204, 1);
    double cx = w / 2, cy = (h - 18) / 2 + 4, r = 14;
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * cos(a), cy + rr * sin(a));
        else
            cairo_line_to(cr, cx + rr * cos(a), cy + rr * sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* A pencil. */
static void editMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 150, 150, 150, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 3, h - 3);
    cairo_line_to(cr, 4, h - 6);
    cairo_line_to(cr, w - 5, 3);
    cairo_line_to(cr, w - 3, 5);
    cairo_line_to(cr, 6, h - 4);
    cairo_close_path(cr);
    cairo_stroke(cr);
}

/* A white plus. */
static void addGlyph(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, w / 2, 3);
    cairo_line_to(cr, w / 2, h - 3);
    cairo_move_to(cr, 3, h / 2);
    cairo_line_to(cr, w - 3, h / 2);
    cairo_stroke(cr);
}

/* A suitcase over a trip card: no trips. */
static void noTrips(cairo_t* cr, double w, double h, int own) {
    tone(cr, own, 0.35);
    roundRect(cr, 10, 16, w - 20, h - 30, 8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    tone(cr, own, 0.9);
    roundRect(cr, w / 2 - 20, h / 2 - 10, 40, 28, 4);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    roundRect(cr, w / 2 - 8, h / 2 - 18, 16, 8, 2);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, w / 2 - 20, h / 2 + 1, 40, 2);
    cairo_fill(cr);
}

/* No friends found on a social network: two grey people and, for one
 * network, its round mark (0 any network, 1 Sina Weibo, 2 Tencent Weibo). */
static void noSocialFriends(cairo_t* cr, double w, double h, int network) {
    tone(cr, 0, 0.9);
    person(cr, w / 2 - 12, h / 2, 22);
    cairo_fill(cr);
    tone(cr, 0, 0.55);
    person(cr, w / 2 + 16, h / 2 + 6, 16);
    cairo_fill(cr);
    const double mx = w / 2 + 26, my = h / 2 - 22;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, mx, my, 13, 0, 2 * M_PI);
    cairo_fill(cr);
    if (network == 1) rgb(cr, 230, 70, 60, 1);
    else if (network == 2) rgb(cr, 40, 140, 220, 1);
    else rgb(cr, 74, 189, 204, 1);
    cairo_arc(cr, mx, my, 11, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (network) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 13);
        const char* letter = network == 1 ? "S" : "T";
        cairo_text_extents_t e;
        cairo_text_extents(cr, letter, &e);
        cairo_move_to(cr, mx - e.width / 2 - e.x_bearing, my - e.height / 2 - e.y_bearing);
        cairo_show_text(cr, letter);
    } else {
        cairo_set_line_width(cr, 1.4);
        privacyMarkAt(cr, mx - 8, my - 8, 16);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("userinfo_nofollowings", 110, 100, follows, 1);
    save("userinfo_nofollowings_other", 110, 100, follows, 0);
    save("userinfo_nofollowers", 110, 100, follows, 3);
    save("userinfo_nofollowers_other", 110, 100, follows, 2);
    save("userinfo_nobookmarks", 110, 100, bookmarks, 1);
    save("userinfo_nobookmarks_other", 110, 100, bookmarks, 0);
    save("userinfo_nolikes", 110, 100, likes, 1);
    save("userinfo_nolikes_other", 110, 100, likes, 0);
    save("userinfo_nouser", 110, 100, noUser, 0);
    save("userinfo_notrips", 110, 100, noTrips, 1);
    save("userinfo_notrips_other", 110, 100, noTrips, 0);
    save("no_snsfriends", 110, 100, noSocialFriends, 0);
    save("no_sinafriends", 110, 100, noSocialFriends, 1);
    save("no_tencentfriends", 110, 100, noSocialFriends, 2);
    save("user_review_noreview", 90, 80, noReview, 0);
    save("user_review_edit", 14, 14, editMark, 0);
    save("user_review_add", 14, 14, addGlyph, 0);
    return 0;
}
