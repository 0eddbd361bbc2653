/* Draws the phone profile pages' pictures into resources/images/ (our own
 * simple drawings, at @2x):
 * - the banner's counters: the trip count's teal pill with a suitcase at its
 *   right end, the mileage's pale pill with a cup at its left end, the
 *   unread count's red bubble with a bell (stretched between caps the pages
 *   give: 10, 20 and 16 points);
 * - the header's buttons over the cover: the notification button (a dark
 *   translucent box with a bell, low when the count bubble shows above it),
 *   and the white marks of the message, invite and relation buttons (follow
 *   a plus, following a tick, friends two heads; "_hl" dimmed), also on the
 *   hot users' teal follow buttons and the social friends' orange invite button (an envelope);
 * - the drawer's bookmark and like marks beside their teal counts;
 * - the cover shown until the user's own arrives;
 * - the hot users' page: the follow-all marks on its teal button, the
 *   header rows' band (friends: two heads; travellers: a plane) under their
 *   grey titles, and the trip row's flag;
 * - the profile tutorial's pointer, 13 frames of a touch's ring widening.
 * Run again after changing a drawing:
 *   cc scripts/images/profile_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pri && /tmp/pri resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }
/* White marks on dark or teal grounds; pressed, dimmed. */
static void whiteMark(cairo_t* cr, int pressed) { cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.5 : 1); }

/* A bell about (cx, cy), `s` its height. */
static void bell(cairo_t* cr, double cx, double cy, double s) {
    const double top = cy - s / 2, bottom = cy + s * 0.3;
    cairo_move_to(cr, cx - s * 0.45, bottom);
    cairo_curve_to(cr, cx - s * 0.3, bottom - s * 0.2, cx - s * 0.36, top + s * 0.05, cx, top);
    cairo_curve_to(cr, cx + s * 0.36, top + s * 0.05, cx + s * 0.3, bottom - s * 0.2, cx + s * 0.45, bottom);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, cx, bottom + s * 0.1, s * 0.12, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* A suitcase about (cx, cy), `s` its width. */
static void suitcase(cairo_t* cr, double cx, double cy, double s, double line) {
    cairo_set_line_width(cr, line);
    roundRect(cr, cx - s / 2, cy - s * 0.3, s, s * 0.7, s * 0.12);
    cairo_stroke(cr);
    roundRect(cr, cx - s * 0.2, cy - s * 0.48, s * 0.4, s * 0.18, s * 0.06);
    cairo_stroke(cr);
}

/* ---- The banner's counters ---- */

static void tripsPill(cairo_t* cr, double w, double h, int pressed) {
    roundRect(cr, 0, 0, w, h, h / 2);
    if (pressed) rgb(cr, 46, 157, 171, 1);
    else teal(cr, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    suitcase(cr, w - 19, h / 2 + 1, 15, 1.8);
}

static void mileagePill(cairo_t* cr, double w, double h, int pressed) {
    roundRect(cr, 0, 0, w, h, h / 2);
    if (pressed) rgb(cr, 212, 236, 240, 1);
    else rgb(cr, 236, 246, 248, 1);
    cairo_fill(cr);
    /* a small cup: bowl, handles, foot */
    teal(cr, 1);
    const double cx = 10, cy = h / 2;
    cairo_move_to(cr, cx - 4, cy - 6);
    cairo_line_to(cr, cx + 4, cy - 6);
    cairo_curve_to(cr, cx + 4, cy, cx + 2, cy + 1.5, cx, cy + 1.5);
    cairo_curve_to(cr, cx - 2, cy + 1.5, cx - 4, cy, cx - 4, cy - 6);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 0.8, cy + 1, 1.6, 3);
    cairo_rectangle(cr, cx - 3, cy + 4, 6, 1.6);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, cx - 4, cy - 3.5, 2, M_PI / 2, 3 * M_PI / 2);
    cairo_stroke(cr);
    cairo_arc(cr, cx + 4, cy - 3.5, 2, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
}

static void countBubble(cairo_t* cr, double w, double h, int v) {
    (void)v;
    roundRect(cr, 0, 0, w, h, h / 2);
    rgb(cr, 236, 94, 72, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    bell(cr, 9, h / 2, 10);
}

/* ---- The header's buttons ---- */

/* The notification button: bit 0 pressed, bit 1 with a count (the bell
 * moves down, under the count's bubble). */
static void notificationBox(cairo_t* cr, double w, double h, int v) {
    const int pressed = v & 1, counted = v & 2;
    roundRect(cr, 0, 0, w, h, 6);
    cairo_set_source_rgba(cr, 0, 0, 0, pressed ? 0.55 : 0.35);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (counted) bell(cr, w / 2, h - 8, 10);
    else bell(cr, w / 2, h / 2, 18);
}

/* The white marks, drawn in a 16-point square at (x, y): 0 message (an
 * envelope), 1 invite (a head with a plus), 2 follow (a plus), 3 following
 * (a tick), 4 friends (two heads). */
static void headerMark(cairo_t* cr, double x, double y, int kind) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_set_line_width(cr, 1.6);
    switch (kind) {
        case 0:
            roundRect(cr, 1, 3.5, 14, 10, 1.5);
            cairo_stroke(cr);
            cairo_move_to(cr, 1.5, 4.5);
            cairo_line_to(cr, 8, 9.5);
            cairo_line_to(cr, 14.5, 4.5);
            cairo_stroke(cr);
            break;
        case 1:
            cairo_arc(cr, 6, 5, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 6, 15, 6, M_PI, 2 * M_PI);
            cairo_fill(cr);
            cairo_move_to(cr, 13, 3);
            cairo_line_to(cr, 13, 9);
            cairo_move_to(cr, 10, 6);
            cairo_line_to(cr, 16, 6);
            cairo_stroke(cr);
            break;
        case 2:
            cairo_set_line_width(cr, 2.2);
            cairo_move_to(cr, 8, 2);
            cairo_line_to(cr, 8, 14);
            cairo_move_to(cr, 2, 8);
            cairo_line_to(cr, 14, 8);
            cairo_stroke(cr);
            break;
        case 3:
            cairo_set_line_width(cr, 2.2);
            cairo_move_to(cr, 2, 8.5);
            cairo_line_to(cr, 6, 12.5);
            cairo_line_to(cr, 14, 3.5);
            cairo_stroke(cr);
            break;
        default:
            cairo_arc(cr, 5.5, 5.5, 2.6, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 5.5, 14.5, 5, M_PI, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 11.5, 6, 2.3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 11.5, 14.5, 4.3, M_PI, 2 * M_PI);
            cairo_fill(cr);
            break;
    }
    cairo_restore(cr);
}

/* variant: kind * 2 + pressed. */
static void mark(cairo_t* cr, double w, double h, int v) {
    whiteMark(cr, v & 1);
    headerMark(cr, (w - 16) / 2, (h - 16) / 2, v >> 1);
}

/* ---- The drawer's counts ---- */

static void drawerMark(cairo_t* cr, double w, double h, int like) {
    teal(cr, 1);
    if (like) {
        heart(cr, w / 2, h / 2 + 0.5, 6);
        cairo_fill(cr);
        return;
    }
    cairo_move_to(cr, w / 2 - 5, 1);
    cairo_line_to(cr, w / 2 + 5, 1);
    cairo_line_to(cr, w / 2 + 5, h - 1);
    cairo_line_to(cr, w / 2, h - 5);
    cairo_line_to(cr, w / 2 - 5, h - 1);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* ---- The cover until the user's arrives ---- */

/* A dusk sky over two ranges of hills, dark enough for the white texts
 * and buttons over it. */
static void defaultCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.42, 0.48);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.33, 0.64, 0.69);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_arc(cr, w * 0.76, h * 0.34, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int range = 0; range < 2; ++range) {
        const double base = h * (range ? 0.86 : 0.72), amp = range ? 26 : 34;
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        for (int i = 0; i <= 8; ++i) {
            const double x = w * i / 8.0, y = base - amp * (0.5 + 0.5 * sin(i * 1.7 + range * 2.1));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        if (range) rgb(cr, 30, 84, 94, 1);
        else rgb(cr, 52, 118, 128, 1);
        cairo_fill(cr);
    }
}

/* ---- The hot users' page ---- */

/* Follow all (a plus) and unfollow all (a minus), white on the teal button. */
/* The mark is square at the left; the room right of it keeps it off the
 * title the button sets beside it. */
static void followAll(cairo_t* cr, double w, double h, int v) {
    const int pressed = v & 1, unfollow = v & 2;
    (void)w;
    whiteMark(cr, pressed);
    cairo_set_line_width(cr, 2.4);
    cairo_move_to(cr, 2, h / 2);
    cairo_line_to(cr, h - 2, h / 2);
    if (!unfollow) {
        cairo_move_to(cr, h / 2, 2);
        cairo_line_to(cr, h / 2, h - 2);
    }
    cairo_stroke(cr);
}

/* The header rows' band: pale, a hairline below, and at its right end two
 * heads (friends) or a plane (travellers) in pale teal; the left holds the
 * row's grey title. */
static void headerBand(cairo_t* cr, double w, double h, int travellers) {
    rgb(cr, 245, 243, 236, 1);
    cairo_paint(cr);
    rgb(cr, 226, 222, 212, 1);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_fill(cr);
    teal(cr, 0.6);
    if (travellers) {
        cairo_save(cr);
        cairo_translate(cr, w - 28, h / 2);
        cairo_rotate(cr, -0.5);
        cairo_move_to(cr, -11, -1.5);
        cairo_line_to(cr, 11, -1.5);
        cairo_curve_to(cr, 14, -1.5, 14, 1.5, 11, 1.5);
        cairo_line_to(cr, -11, 1.5);
        cairo_close_path(cr);
        cairo_move_to(cr, 1, -1.5);
        cairo_line_to(cr, -4, -10);
        cairo_line_to(cr, -1, -10);
        cairo_line_to(cr, 6, -1.5);
        cairo_move_to(cr, 1, 1.5);
        cairo_line_to(cr, -4, 10);
        cairo_line_to(cr, -1, 10);
        cairo_line_to(cr, 6, 1.5);
        cairo_move_to(cr, -11, -1.5);
        cairo_line_to(cr, -13, -5);
        cairo_line_to(cr, -10.5, -5);
        cairo_line_to(cr, -8, -1.5);
        cairo_fill(cr);
        cairo_restore(cr);
    } else {
        headerMark(cr, w - 40, (h - 16) / 2, 4);
    }
}

/* The latest trip's flag before its name. */
static void tripFlag(cairo_t* cr, double w, double h, int v) {
    (void)v, (void)h;
    teal(cr, 1);
    poleFlag(cr, 0, 0, w);
}

/* ---- The tutorial's pointer ---- */

/* Frame v of 13: a white dot where to touch, under a ring that widens and
 * fades, over the tutorial's dark veil. */
static void tutorialPointer(cairo_t* cr, double w, double h, int v) {
    const double t = v / 12.0, cx = w / 2, cy = h / 2;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * (1 - t));
    cairo_set_line_width(cr, 3 - 1.5 * t);
    cairo_arc(cr, cx, cy, 9 + 18 * t, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_arc(cr, cx, cy, 8, 0, 2 * M_PI);
    cairo_fill(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("userinfo_trips", 72, 37, tripsPill, 0);
    save("userinfo_trips_hl", 72, 37, tripsPill, 1);
    save("userinfo_mileages", 42, 28, mileagePill, 0);
    save("userinfo_mileages_hl", 42, 28, mileagePill, 1);
    save("userinfo_messages", 34, 20, countBubble, 0);
    save("userinfo_zero_message", 64, 44, notificationBox, 0);
    save("userinfo_zero_message_hl", 64, 44, notificationBox, 1);
    save("userinfo_messages_bg", 64, 44, notificationBox, 2);
    save("userinfo_messages_bg_hl", 64, 44, notificationBox, 3);
    const char* marks[] = {"userinfo_pm", "userinfo_invite", "userinfo_follow", "userinfo_following", "userinfo_friend"};
    char name[64];
    for (int k = 0; k < 5; ++k) {
        save(marks[k], 16, 16, mark, k * 2);
        snprintf(name, sizeof name, "%s_hl", marks[k]);
        save(name, 16, 16, mark, k * 2 + 1);
    }
    save("userinfo_addfriend_weibo_invite", 16, 16, mark, 0);
    save("userinfo_bookmarks", 14, 14, drawerMark, 0);
    save("userinfo_likes", 14, 14, drawerMark, 1);
    save("profile_default_bgimage", 320, 289, defaultCover, 0);
    save("hotuser_follow_all", 22, 16, followAll, 0);
    save("hotuser_follow_all_highlight", 22, 16, followAll, 1);
    save("hotuser_unfollow_all", 22, 16, followAll, 2);
    save("hotuser_unfollow_all_highlight", 22, 16, followAll, 3);
    save("friends_using_roamlight", 320, 41, headerBand, 0);
    save("they_are_travelling", 320, 41, headerBand, 1);
    save("trip_flag", 12, 12, tripFlag, 0);
    for (int i = 0; i <= 12; ++i) {
        snprintf(name, sizeof name, "userinfo_tutorial_indicator_%d", i);
        save(name, 60, 60, tutorialPointer, i);
    }
    return 0;
}
