/* Draws the profile page's toolbar pictures into resources/images/ (our own
 * simple drawings, at @2x): messages (a speech bubble), find friends (a
 * person with a magnifier), settings (a gear) and the relation button's
 * three states: follow (a person with a plus), following (a person with a
 * check) and friend (two people). White lines over a soft dark edge, so they
 * read on a light cover as well as on the teal bar; "_hl" is the pressed
 * state. Run again after changing a drawing:
 *   cc scripts/images/profile_toolbar_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/prt && /tmp/prt resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

enum { kMessage, kFindFriends, kSettings, kFollow, kFollowing, kFriend, kKinds };
enum { kPressed = 16 };

/* A person's outline: head and shoulders, centred on cx, `s` tall from `top`. */
static void personOutline(cairo_t* cr, double cx, double top, double s) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, top + s * 0.25, s * 0.22, 0, 2 * M_PI);
    cairo_move_to(cr, cx - s * 0.42, top + s);
    cairo_curve_to(cr, cx - s * 0.42, top + s * 0.55, cx + s * 0.42, top + s * 0.55, cx + s * 0.42, top + s);
}

static void glyph(cairo_t* cr, double w, double h, int kind) {
    const double cx = w / 2, cy = h / 2;
    switch (kind) {
        case kMessage:
            roundRect(cr, cx - 12, cy - 9, 24, 15, 4);
            cairo_move_to(cr, cx - 5, cy + 6);
            cairo_line_to(cr, cx - 8, cy + 11);
            cairo_line_to(cr, cx + 1, cy + 6);
            cairo_move_to(cr, cx - 6, cy - 3);
            cairo_line_to(cr, cx + 6, cy - 3);
            cairo_move_to(cr, cx - 6, cy + 1);
            cairo_line_to(cr, cx + 3, cy + 1);
            break;
        case kFindFriends:
            personOutline(cr, cx - 4, cy - 10, 19);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + 7, cy + 3, 4.5, 0, 2 * M_PI);
            cairo_move_to(cr, cx + 10.2, cy + 6.2);
            cairo_line_to(cr, cx + 13, cy + 9);
            break;
        case kSettings: {
            const int teeth = 8;
            for (int i = 0; i < teeth * 2; ++i) {
                const double a = i * M_PI / teeth, r = (i % 2) ? 8 : 11;
                const double a0 = a - M_PI / teeth / 2, a1 = a + M_PI / teeth / 2;
                if (i == 0)
                    cairo_move_to(cr, cx + r * cos(a0), cy + r * sin(a0));
                else
                    cairo_line_to(cr, cx + r * cos(a0), cy + r * sin(a0));
                cairo_line_to(cr, cx + r * cos(a1), cy + r * sin(a1));
            }
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, 3.5, 0, 2 * M_PI);
            break;
        }
        case kFollow:
            personOutline(cr, cx - 4, cy - 10, 19);
            cairo_move_to(cr, cx + 9, cy - 7);
            cairo_line_to(cr, cx + 9, cy + 1);
            cairo_move_to(cr, cx + 5, cy - 3);
            cairo_line_to(cr, cx + 13, cy - 3);
            break;
        case kFollowing:
            personOutline(cr, cx - 4, cy - 10, 19);
            cairo_move_to(cr, cx + 5, cy - 3);
            cairo_line_to(cr, cx + 8, cy);
            cairo_line_to(cr, cx + 13.5, cy - 7);
            break;
        case kFriend:
            personOutline(cr, cx - 6, cy - 10, 19);
            personOutline(cr, cx + 7, cy - 8, 17);
            break;
    }
}

static void toolbarPicture(cairo_t* cr, double w, double h, int variant) {
    const int kind = variant % kPressed, pressed = variant >= kPressed;
    /* The dark edge first, a little wider, then the white lines. */
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_set_line_width(cr, 4.2);
    glyph(cr, w, h, kind);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.55 : 1);
    cairo_set_line_width(cr, 2);
    glyph(cr, w, h, kind);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    static const char* const names[kKinds] = {"profile_message",  "profile_find_friends", "profile_settings",
                                              "profile_follow",   "profile_following",    "profile_friend"};
    for (int kind = 0; kind < kKinds; ++kind) {
        char pressed[96];
        snprintf(pressed, sizeof pressed, "%s_hl", names[kind]);
        save(names[kind], 44, 44, toolbarPicture, kind);
        save(pressed, 44, 44, toolbarPicture, kind + kPressed);
    }
    return 0;
}
