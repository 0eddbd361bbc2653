/* Draws the root screen's and the tutorials' pictures into resources/images/
 * (our own simple drawings, at @2x). Run again after changing a drawing:
 *   cc scripts/images/shell_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/si && /tmp/si resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "drawing.h"

/* Centres the ink, not the advance: e.width is the inked width and e.x_bearing the gap from the
   pen origin to the ink. With cx 32, width 20 and x_bearing 1 the pen starts at 21 and the ink
   spans 22 to 42. The text takes the source colour that is current, so callers set it first. */
static void centredText(cairo_t* cr, const char* text, const char* face, double size, double cx, double baseline) {
    cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    /* The extents depend on the face and size chosen above, so measuring has to follow both calls. */
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, baseline);
    cairo_show_text(cr, text);
}

/* ---- Tab buttons: a glyph over its label; pressed ones brighter on a darker pad ---- */

enum { kChinese = 0, kEnglish = 1, kPressed = 2 };

/* Rows follow the index that each tab drawer passes to tabLabel, and columns follow the kEnglish
   bit. */
static const char* const kLabels[4][2] = {
    {"推荐", "Featured"}, {"目的地", "Places"}, {"我的", "Me"}, {"特价", "Deals"}};

/* Leaves behind the colour and line width that the glyph and label inherit. Each tab drawer calls
   it first, for that reason and because the pressed pad must lie under the glyph. */
static void tabBase(cairo_t* cr, double w, double h, int variant) {
    if (variant & kPressed) {
        cairo_set_source_rgba(cr, 0, 0.25, 0.3, 0.22);
        roundRect(cr, 4, 3, w - 8, h - 6, 6);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
    } else {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.78);
    }
    cairo_set_line_width(cr, 2);
}

static void tabLabel(cairo_t* cr, double w, double h, int variant, int which) {
    /* kEnglish is the lowest bit, so the masked value is 0 or 1 and can index the columns
       directly: variant 3 (English, pressed) gives 1, variant 2 gives 0. */
    int english = variant & kEnglish;
    centredText(cr, kLabels[which][english], english ? "DejaVu Sans" : "WenQuanYi Micro Hei", english ? 9 : 10, w / 2,
                h - 7);
}

/* Adds only a path and leaves stroke or fill to the caller. Ten points, 36 degrees apart,
   alternate between r and 0.45 r, starting at the top because y grows downward. */
static void star(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * cos(a), cy + rr * sin(a));
        else
            cairo_line_to(cr, cx + rr * cos(a), cy + rr * sin(a));
    }
    cairo_close_path(cr);
}

static void tabRecommend(cairo_t* cr, double w, double h, int variant) {
    tabBase(cr, w, h, variant);
    star(cr, w / 2, 18, 10);
    cairo_stroke(cr);
    tabLabel(cr, w, h, variant, 0);
}

static void tabDest(cairo_t* cr, double w, double h, int variant) {
    tabBase(cr, w, h, variant);
    double cx = w / 2, cy = 17;
    cairo_arc(cr, cx, cy, 9.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    /* The scale narrows the circle to an ellipse 0.45 as wide. Cairo keeps the path across the
       restore, and restoring before the stroke keeps the pen round; otherwise the line would be
       thinner at the sides. */
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 9.5, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 9.5, cy);
    cairo_line_to(cr, cx + 9.5, cy);
    cairo_stroke(cr);
    tabLabel(cr, w, h, variant, 1);
}

static void tabMe(cairo_t* cr, double w, double h, int variant) {
    tabBase(cr, w, h, variant);
    double cx = w / 2;
    cairo_arc(cr, cx, 12, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
    /* The shoulders are the upper part of a circle, from 198 to 342 degrees, with their top at y
       19, just under the head's lower edge at 17. The stroke before this empties the path, or a
       line would join the head to them. */
    cairo_arc(cr, cx, 29, 10, M_PI * 1.1, M_PI * 1.9);
    cairo_stroke(cr);
    tabLabel(cr, w, h, variant, 2);
}

static void tabSale(cairo_t* cr, double w, double h, int variant) {
    tabBase(cr, w, h, variant);
    /* The tag is 20 wide, so starting 10 left of the middle centres it: on a 64 wide tab it runs
       from 22 to 42. */
    double x = w / 2 - 10, y = 8;
    cairo_move_to(cr, x, y + 5);
    cairo_line_to(cr, x + 8, y);
    cairo_line_to(cr, x + 20, y);
    cairo_line_to(cr, x + 20, y + 18);
    cairo_line_to(cr, x + 8, y + 18);
    cairo_line_to(cr, x, y + 13);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_arc(cr, x + 7, y + 9, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    tabLabel(cr, w, h, variant, 3);
}

/* ---- The centre trip button: a white disc with a teal glyph ---- */

enum { kAdd = 0, kEdit = 1, kSync = 2 };

/* The variant packs two things: the low two bits pick the glyph and the bit of value 4 the pressed
   look. kEdit | 4 is 5, which splits into glyph 1 and pressed. */
static void tripButton(cairo_t* cr, double w, double h, int variant) {
    int pressed = variant & 4;
    int glyph = variant & 3;
    double cx = w / 2, cy = h / 2, r = 20;
    /* The shadow is painted first, one unit larger and one lower than the disc. The tops of both
       then meet at cy - 20 and a rim 2 deep shows at the bottom. */
    cairo_set_source_rgba(cr, 0, 0.2, 0.25, 0.25);
    cairo_arc(cr, cx, cy + 1, r + 1, 0, 2 * M_PI);
    cairo_fill(cr);
    if (pressed)
        cairo_set_source_rgb(cr, 0.86, 0.95, 0.96);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    cairo_set_line_width(cr, 3);
    if (glyph == kAdd) {
        cairo_move_to(cr, cx - 9, cy);
        cairo_line_to(cr, cx + 9, cy);
        cairo_move_to(cr, cx, cy - 9);
        cairo_line_to(cr, cx, cy + 9);
        cairo_stroke(cr);
    } else if (glyph == kEdit) {
        cairo_set_line_width(cr, 2.4);
        cairo_move_to(cr, cx - 8, cy + 8);
        cairo_line_to(cr, cx - 6, cy + 2);
        cairo_line_to(cr, cx + 5, cy - 9);
        cairo_line_to(cr, cx + 9, cy - 5);
        cairo_line_to(cr, cx - 2, cy + 6);
        cairo_close_path(cr);
        cairo_stroke(cr);
    } else {
        cairo_set_line_width(cr, 2.4);
        /* Three curves joined end to end make the cloud. The path stays open at the bottom,
           between cx - 8 and cx + 8, to leave room for the arrow. */
        cairo_move_to(cr, cx - 8, cy + 4);
        cairo_curve_to(cr, cx - 14, cy + 4, cx - 12, cy - 6, cx - 6, cy - 4);
        cairo_curve_to(cr, cx - 4, cy - 11, cx + 6, cy - 11, cx + 7, cy - 4);
        cairo_curve_to(cr, cx + 13, cy - 5, cx + 14, cy + 4, cx + 8, cy + 4);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy - 3);
        cairo_line_to(cr, cx, cy + 10);
        cairo_move_to(cr, cx - 4, cy + 6);
        cairo_line_to(cr, cx, cy + 10);
        cairo_line_to(cr, cx + 4, cy + 6);
        cairo_stroke(cr);
    }
}

/* The turning ring shown while the unfinished trip downloads. */
static void syncingRing(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 3);
    /* Runs from the top through 306 degrees and leaves a gap of 54, without which a turning ring
       would look still. The radius comes from the width alone, so the picture should be square; at
       40 the stroke reaches 18.5 from the centre and stays inside. */
    cairo_arc(cr, w / 2, h / 2, w / 2 - 3, -M_PI / 2, M_PI * 1.2);
    cairo_stroke(cr);
}

/* The "new" mark of the destinations tab, in each interface language as the tabs are. */
static void newMark(cairo_t* cr, double w, double h, int variant) {
    cairo_set_source_rgb(cr, 232 / 255.0, 66 / 255.0, 56 / 255.0);
    /* The corner radius is half the height of the inset box, which makes the ends half circles: a
       height of 12 gives a box of 11 and a radius of 5.5. */
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (variant & kEnglish)
        centredText(cr, "NEW", "DejaVu Sans", 7.5, w / 2, h - 3.2);
    else
        centredText(cr, "新", "WenQuanYi Micro Hei", 8.5, w / 2, h - 2.5);
}

/* The overlay tutorial's bubble: rounded, its pointer down at the centre. */
static void bubble(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    /* Twelve units at the bottom are set apart for the pointer: at a height of 140 the body ends
       at 128 and the tip reaches 139. */
    double body = h - 12;
    roundRect(cr, 1, 1, w - 2, body - 1, 10);
    cairo_move_to(cr, w / 2 - 10, body - 0.5);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_line_to(cr, w / 2 + 10, body - 0.5);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

/* The drop-down title's arrow. */
static void titleArrow(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 1, 2);
    cairo_line_to(cr, w - 1, 2);
    cairo_line_to(cr, w / 2, h - 1);
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* ---- The first-run tutorial ---- */

static void plane(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    cairo_set_source_rgb(cr, 1, 1, 1);
    /* Two mirrored curves meet at the tail on the left and the nose on the right. Body, wings and
       tail are filled one by one, so where they overlap white simply covers white, whichever way
       each outline turns. */
    cairo_move_to(cr, 4, h / 2);
    cairo_curve_to(cr, 10, h / 2 - 5, w - 14, h / 2 - 5, w - 2, h / 2);
    cairo_curve_to(cr, w - 14, h / 2 + 5, 10, h / 2 + 5, 4, h / 2);
    cairo_fill(cr);
    cairo_move_to(cr, w / 2 - 4, h / 2);
    cairo_line_to(cr, w / 2 - 14, 2);
    cairo_line_to(cr, w / 2 + 4, h / 2);
    cairo_line_to(cr, w / 2 - 14, h - 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 8, h / 2);
    cairo_line_to(cr, 3, h / 2 - 9);
    cairo_line_to(cr, 12, h / 2);
    /* The fin has only three points and no explicit close, as cairo_fill closes open outlines
       itself. */
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0);
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, w / 2 + 4 + i * 5, h / 2 - 1, 1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

static void train(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    /* The 10 units taken off are a margin of 2 at each side and two gaps of 3. At a width of 170 a
       car is 53.3 wide and the third ends at 168. */
    double car = (w - 10) / 3;
    for (int i = 0; i < 3; ++i) {
        double x = 2 + i * (car + 3);
        cairo_set_source_rgb(cr, i == 0 ? 0.85 : 0.93, i == 0 ? 0.33 : 0.45, i == 0 ? 0.27 : 0.35);
        roundRect(cr, x, 4, car, h - 12, i == 0 ? 8 : 3);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.95, 0.97, 1);
        for (int j = 0; j < 3; ++j) {
            /* The car's width less 12 is split into three slots, and each window gives up 4 of its
               slot as the gap to the next. */
            roundRect(cr, x + 6 + j * (car - 12) / 3, 8, (car - 12) / 3 - 4, 8, 1.5);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
        cairo_arc(cr, x + 8, h - 6, 3, 0, 2 * M_PI);
        /* Cairo links this arc to the first wheel with a straight line. Both ends of it lie at the
           height of the wheel centres, so closing the path retraces the line and the fill gains no
           area. */
        cairo_arc(cr, x + car - 8, h - 6, 3, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.45, 0.4, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 0, h - 2);
    cairo_line_to(cr, w, h - 2);
    cairo_stroke(cr);
}

static void balloon(cairo_t* cr, double w, double h, int variant) {
    (void)variant;
    double r = w / 2 - 2;
    cairo_set_source_rgb(cr, 0.98, 0.72, 0.24);
    cairo_arc(cr, w / 2, r + 2, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.93, 0.42, 0.36);
    /* The stripe is the same circle at 0.4 of its width. The path outlives the restore, so it can
       be filled afterwards. */
    cairo_save(cr);
    cairo_translate(cr, w / 2, r + 2);
    cairo_scale(cr, 0.4, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.45, 0.35, 0.3);
    cairo_set_line_width(cr, 1);
    /* The ropes start inside the envelope, so no gap shows: at a width of 40 they begin at y 30.6,
       while the envelope reaches down to 38. They end on the basket's top edge. */
    cairo_move_to(cr, w / 2 - r * 0.6, r * 1.7);
    cairo_line_to(cr, w / 2 - 5, h - 10);
    cairo_move_to(cr, w / 2 + r * 0.6, r * 1.7);
    cairo_line_to(cr, w / 2 + 5, h - 10);
    cairo_stroke(cr);
    roundRect(cr, w / 2 - 6, h - 10, 12, 8, 2);
    cairo_fill(cr);
}

/* A postcard: white card, a coloured picture, and what the page is about. */
static void postcard(cairo_t* cr, double w, double h, int variant) {
    /* Undoes main's packing of page * 2 + n: variant 5 is page 2, second picture. The page also
       indexes tints, so it must stay within 0 to 3. */
    int page = variant / 2, second = variant % 2;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    roundRect(cr, 2, 3, w - 4, h - 4, 6);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, 1, 1, w - 4, h - 4, 6);
    cairo_fill(cr);
    /* At 150 by 110 the picture is 132 by 80 and ends at y 88, which leaves space on the card for
       the caption line at y 94. */
    double px = 8, py = 8, pw = w - 18, ph = h - 30;
    static const double tints[4][3] = {{0.55, 0.8, 0.92}, {0.72, 0.88, 0.7}, {0.97, 0.82, 0.62}, {0.8, 0.76, 0.93}};
    cairo_set_source_rgb(cr, tints[page][0], tints[page][1], tints[page][2]);
    cairo_rectangle(cr, px, py, pw, ph);
    cairo_fill(cr);
    /* The clip keeps each scene inside the picture. It has to be undone before the caption, which
       lies below this box and would otherwise be cut away. */
    cairo_save(cr);
    cairo_rectangle(cr, px, py, pw, ph);
    cairo_clip(cr);
    /* The order of the tests matters: once this one has taken the second picture of page 0, the
       next sees only the first. Both pictures of page 2 and the second of page 3 fall through to
       the travellers. */
    if (page == 0 && second) {
        /* a note: lines of handwriting */
        cairo_set_source_rgb(cr, 0.99, 0.97, 0.86);
        cairo_rectangle(cr, px, py, pw, ph);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.45, 0.55, 0.6);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 4; ++i) {
            double y = py + 14 + i * 14;
            cairo_move_to(cr, px + 10, y);
            /* The last line stops 40 units early, like the end of a paragraph: x runs up to 126 on
               the first three lines but only to 86 on the fourth. */
            for (double x = px + 10; x < px + pw - 14 - (i == 3) * 40; x += 8)
                cairo_line_to(cr, x + 8, y + ((int)(x / 8) % 2 ? -2 : 2));
            cairo_stroke(cr);
        }
    } else if (page == 0 || (page == 3 && !second)) {
        /* mountains and a sun */
        cairo_set_source_rgb(cr, 1, 0.93, 0.6);
        cairo_arc(cr, px + pw * 0.78, py + ph * 0.3, 8, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.35, 0.55, 0.5);
        cairo_move_to(cr, px, py + ph);
        cairo_line_to(cr, px + pw * 0.35, py + ph * 0.35);
        cairo_line_to(cr, px + pw * 0.6, py + ph * 0.75);
        cairo_line_to(cr, px + pw * 0.8, py + ph * 0.5);
        cairo_line_to(cr, px + pw, py + ph);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (page == 1) {
        /* a map with a route and a pin */
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, px + 6, py + ph - 10);
        cairo_curve_to(cr, px + pw * 0.3, py + 10, px + pw * 0.6, py + ph, px + pw - 10, py + 14);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.9, 0.3, 0.28);
        /* In the first picture the tip of the pin sits exactly on the route's end point. */
        double x = second ? px + pw * 0.3 : px + pw - 10, y = second ? py + ph * 0.45 : py + 14;
        /* The arc leaves the bottom of the circle open, from 27 to 153 degrees, and the lines to
           the tip 8 below its centre close it into a drop shape. */
        cairo_arc(cr, x, y - 8, 6, M_PI * 0.85, M_PI * 2.15);
        cairo_line_to(cr, x, y);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        /* travellers: round faces */
        for (int i = 0; i < 3; ++i) {
            double cx = px + pw * (0.25 + 0.25 * i), cy = py + ph * 0.55;
            cairo_set_source_rgb(cr, 1, 0.86, 0.72);
            cairo_arc(cr, cx, cy - 6, 7, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.3 + 0.2 * i, 0.5, 0.7 - 0.15 * i);
            cairo_arc(cr, cx, cy + 16, 12, M_PI, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    /* the caption lines */
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, px, h - 16);
    cairo_line_to(cr, px + pw * (second ? 0.5 : 0.7), h - 16);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    /* The folder has to be set before the first save; without an argument gDir keeps the value it
       already has. */
    if (argc > 1) gDir = argv[1];
    const char* tabs[4] = {"root_tabbar_recommend", "root_tabbar_dest", "root_tabbar_me", "root_tabbar_sale"};
    /* Runs parallel to tabs, so a new tab needs its name and its drawer at the same index, and a
       row in kLabels too. */
    DrawFn tabDraw[4] = {tabRecommend, tabDest, tabMe, tabSale};
    char name[128];
    for (int i = 0; i < 4; ++i) {
        for (int english = 0; english < 2; ++english) {
            for (int pressed = 0; pressed < 2; ++pressed) {
                /* The pressed suffix comes before the language one, as in root_tabbar_dest_hl_en.
                   The longest name has 27 characters, well within the buffer. */
                snprintf(name, sizeof name, "%s%s%s", tabs[i], pressed ? "_hl" : "", english ? "_en" : "");
                save(name, 64, 49, tabDraw[i], (english ? kEnglish : 0) | (pressed ? kPressed : 0));
            }
        }
    }
    save("root_tabbar_addtrip", 64, 49, tripButton, kAdd);
    save("root_tabbar_addtrip_hl", 64, 49, tripButton, kAdd | 4);
    save("root_tabbar_edittrip", 64, 49, tripButton, kEdit);
    save("root_tabbar_edittrip_hl", 64, 49, tripButton, kEdit | 4);
    save("root_tabbar_synctrip", 64, 49, tripButton, kSync);
    save("root_tabbar_syncing", 40, 40, syncingRing, 0);
    save("root_tabbar_new", 24, 12, newMark, 0);
    save("root_tabbar_new_en", 24, 12, newMark, kEnglish);
    save("root_tutorial_bubble", 260, 140, bubble, 0);
    save("navbar_title_arrow", 14, 10, titleArrow, 0);
    save("tutorial_plane", 64, 26, plane, 0);
    save("tutorial_train", 170, 34, train, 0);
    save("tutorial_balloon", 40, 58, balloon, 0);
    for (int page = 0; page < 4; ++page) {
        for (int n = 0; n < 2; ++n) {
            snprintf(name, sizeof name, "tutorial_item_%d_%d", page, n);
            /* The same page and n go into the file name and, packed, into the variant:
               tutorial_item_2_1 is drawn with 5. */
            save(name, 150, 110, postcard, page * 2 + n);
        }
    }
    return 0;
}
