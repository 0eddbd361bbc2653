/* Draws the place page's pictures into resources/images/ (our own simple
 * drawings, at @2x): the tool icons (teal; the highlighted, unavailable look
 * in grey), the small stars of point-of-interest cells, the header's photo
 * mark, the basic-information icons, the sub-list menu icons with the
 * parent-row arrow and the current-row tick, the overview's been-here and
 * want-to-go buttons (and the phone overview's smaller marks), the verified
 * badge of review rows, the placeholder of small place covers, the
 * sub-list rows' icons and "new" dot, the nearby cards' distance mark and
 * shadow, the filter menu's tick, and the search rows' grey arrow and
 * magnifier. Run again after
 * changing a drawing:
 *   cc scripts/images/place_page_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/pp && /tmp/pp resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void ink(cairo_t* cr, int v) {
    if (v) rgb(cr, 190, 190, 190, 1);
    else rgb(cr, 74, 189, 204, 1);
}

/* The tool icons by type: 1 essentials (an i), 2 places (a pin), 3 trips
 * (a book), 4 top lists (a ribbon), 5 deals (a tag), 6 route maps (a folded
 * map), 7 must see (an eye), 8 topics (two bubbles). v 1: unavailable. */
static int gTool = 1;
static void tool(cairo_t* cr, double w, double h, int v) {
    double cx = w / 2, cy = h / 2;
    ink(cr, v);
    cairo_set_line_width(cr, 2.4);
    cairo_arc(cr, cx, cy, 20, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.2);
    switch (gTool) {
        case 1:
            cairo_arc(cr, cx, cy - 8, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_move_to(cr, cx, cy - 2);
            cairo_line_to(cr, cx, cy + 10);
            cairo_stroke(cr);
            break;
        case 2:
            cairo_arc(cr, cx, cy - 4, 7, M_PI * 0.85, M_PI * 2.15);
            cairo_line_to(cr, cx, cy + 11);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy - 4, 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 3:
            roundRect(cr, cx - 10, cy - 9, 20, 18, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, cy - 9);
            cairo_line_to(cr, cx, cy + 9);
            cairo_stroke(cr);
            break;
        case 4:
            cairo_arc(cr, cx, cy - 3, 7, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - 5, cy + 3);
            cairo_line_to(cr, cx - 7, cy + 12);
            cairo_line_to(cr, cx, cy + 9);
            cairo_line_to(cr, cx + 7, cy + 12);
            cairo_line_to(cr, cx + 5, cy + 3);
            cairo_stroke(cr);
            break;
        case 5:
            cairo_move_to(cr, cx - 10, cy - 10);
            cairo_line_to(cr, cx + 1, cy - 10);
            cairo_line_to(cr, cx + 11, cy);
            cairo_line_to(cr, cx, cy + 11);
            cairo_line_to(cr, cx - 10, cy + 1);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_arc(cr, cx - 5, cy - 5, 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 6:
            cairo_move_to(cr, cx - 11, cy - 7);
            cairo_line_to(cr, cx - 4, cy - 10);
            cairo_line_to(cr, cx + 4, cy - 7);
            cairo_line_to(cr, cx + 11, cy - 10);
            cairo_line_to(cr, cx + 11, cy + 7);
            cairo_line_to(cr, cx + 4, cy + 10);
            cairo_line_to(cr, cx - 4, cy + 7);
            cairo_line_to(cr, cx - 11, cy + 10);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - 4, cy - 10);
            cairo_line_to(cr, cx - 4, cy + 7);
            cairo_move_to(cr, cx + 4, cy - 7);
            cairo_line_to(cr, cx + 4, cy + 10);
            cairo_stroke(cr);
            break;
        case 7:
            cairo_move_to(cr, cx - 12, cy);
            cairo_curve_to(cr, cx - 6, cy - 9, cx + 6, cy - 9, cx + 12, cy);
            cairo_curve_to(cr, cx + 6, cy + 9, cx - 6, cy + 9, cx - 12, cy);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        default:
            roundRect(cr, cx - 12, cy - 9, 15, 11, 3);
            cairo_stroke(cr);
            roundRect(cr, cx - 3, cy - 1, 15, 11, 3);
            cairo_stroke(cr);
            break;
    }
}

static void star(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rr = i % 2 ? r * 0.45 : r;
        if (i == 0) cairo_move_to(cr, cx + rr * cos(a), cy + rr * sin(a));
        else cairo_line_to(cr, cx + rr * cos(a), cy + rr * sin(a));
    }
    cairo_close_path(cr);
}

static void littleStar(cairo_t* cr, double w, double h, int v) {
    star(cr, w / 2, h / 2 + 0.5, w / 2 - 0.5);
    if (v) rgb(cr, 255, 196, 60, 1);
    else rgb(cr, 255, 255, 255, 0.5);
    cairo_fill(cr);
}

static void photoMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.4);
    roundRect(cr, 1.5, 3.5, w - 3, h - 6, 2);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2 + 0.5, 3, 0, 2 * M_PI);
    cairo_stroke(cr);
}

/* Basic information: a small grey disc with a mark per kind. */
static int gInfo = 1;
static void infoIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 74, 189, 204, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 10);
    const char* marks = "iA>O$$TPW";
    char text[2] = {marks[(gInfo - 1) % 9], 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 + e.height / 2);
    cairo_show_text(cr, text);
}

/* The menu icons: 0 city (buildings), 1 sights (a flag), 2 restaurant (fork
 * and knife), 3 shopping (a bag), 4 hotel (a bed), 5 route (a dotted path). */
static int gMenu = 0;
static void menuIcon(cairo_t* cr, double w, double h, int v) {
    double cx = w / 2, cy = h / 2;
    if (v) rgb(cr, 74, 189, 204, 1);
    else rgb(cr, 120, 120, 120, 1);
    cairo_set_line_width(cr, 1.6);
    switch (gMenu) {
        case 0:
            cairo_rectangle(cr, cx - 8, cy - 2, 6, 10);
            cairo_rectangle(cr, cx - 2, cy - 8, 6, 16);
            cairo_rectangle(cr, cx + 4, cy + 1, 4, 7);
            cairo_stroke(cr);
            break;
        case 1:
            cairo_move_to(cr, cx - 6, cy + 9);
            cairo_line_to(cr, cx - 6, cy - 9);
            cairo_line_to(cr, cx + 7, cy - 5);
            cairo_line_to(cr, cx - 6, cy);
            cairo_stroke(cr);
            break;
        case 2:
            cairo_move_to(cr, cx - 5, cy - 9);
            cairo_line_to(cr, cx - 5, cy + 9);
            cairo_move_to(cr, cx - 8, cy - 9);
            cairo_line_to(cr, cx - 8, cy - 3);
            cairo_line_to(cr, cx - 2, cy - 3);
            cairo_line_to(cr, cx - 2, cy - 9);
            cairo_move_to(cr, cx + 5, cy + 9);
            cairo_line_to(cr, cx + 5, cy - 9);
            cairo_curve_to(cr, cx + 9, cy - 6, cx + 9, cy, cx + 5, cy);
            cairo_stroke(cr);
            break;
        case 3:
            roundRect(cr, cx - 8, cy - 4, 16, 13, 2);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy - 4, 4, M_PI, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case 4:
            cairo_move_to(cr, cx - 9, cy - 7);
            cairo_line_to(cr, cx - 9, cy + 7);
            cairo_move_to(cr, cx - 9, cy + 2);
            cairo_line_to(cr, cx + 9, cy + 2);
            cairo_line_to(cr, cx + 9, cy + 7);
            cairo_stroke(cr);
            roundRect(cr, cx - 6, cy - 3, 6, 4, 1.5);
            cairo_fill(cr);
            break;
        default:
            for (int i = 0; i < 5; ++i) {
                cairo_arc(cr, cx - 8 + i * 4, cy + 6 - (i % 2) * 6 - i, 1.3, 0, 2 * M_PI);
                cairo_fill(cr);
            }
            break;
    }
}

static void gotoArrow(cairo_t* cr, double w, double h, int v) {
    if (v) rgb(cr, 74, 189, 204, 1);
    else rgb(cr, 120, 120, 120, 1);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, w - 5, h / 2);
    cairo_move_to(cr, w - 10, h / 2 - 5);
    cairo_line_to(cr, w - 5, h / 2);
    cairo_line_to(cr, w - 10, h / 2 + 5);
    cairo_stroke(cr);
}

static void tick(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, w / 2 - 1, h - 5);
    cairo_line_to(cr, w - 3, 4);
    cairo_stroke(cr);
}

/* The overview's round buttons: v bit 0 pressed, bit 1 marked; gMark 0
 * been here (a flag), 1 want to go (a heart). */
static int gMark = 0;
static void markButton(cairo_t* cr, double w, double h, int v) {
    int pressed = v & 1, marked = v & 2;
    double cx = w / 2, cy = h / 2;
    if (marked) rgb(cr, 74, 189, 204, pressed ? 0.8 : 1);
    else rgb(cr, 255, 255, 255, pressed ? 0.8 : 1);
    cairo_arc(cr, cx, cy, w / 2 - 1, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    rgb(cr, 74, 189, 204, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (marked) cairo_set_source_rgb(cr, 1, 1, 1);
    else rgb(cr, 74, 189, 204, 1);
    if (gMark) {
        heart(cr, cx, cy + 1, 8);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx - 6, cy + 10);
        cairo_line_to(cr, cx - 6, cy - 10);
        cairo_line_to(cr, cx + 8, cy - 5);
        cairo_line_to(cr, cx - 6, cy);
        cairo_stroke(cr);
    }
}

static void verified(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 240, 150, 40, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 3.5, h / 2);
    cairo_line_to(cr, w / 2 - 0.5, h - 4);
    cairo_line_to(cr, w - 3.5, 4);
    cairo_stroke(cr);
}

/* The placeholder of small place covers: a pale tile with two peaks. */
static void cellPlaceholder(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 236, 232, 222, 1);
    cairo_paint(cr);
    rgb(cr, 214, 208, 195, 1);
    cairo_move_to(cr, w * 0.2, h * 0.68);
    cairo_line_to(cr, w * 0.42, h * 0.38);
    cairo_line_to(cr, w * 0.55, h * 0.52);
    cairo_line_to(cr, w * 0.66, h * 0.44);
    cairo_line_to(cr, w * 0.82, h * 0.68);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.7, h * 0.3, w * 0.06, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* The phone overview's been-here (gMark 0, a flag) and want-to-go (1, a
 * heart) marks beside their titles: teal, marked pink and filled. */
static void overviewMark(cairo_t* cr, double w, double h, int marked) {
    const double cx = w / 2, cy = h / 2;
    if (marked) rgb(cr, 252, 93, 123, 1);
    else rgb(cr, 75, 189, 204, 1);
    cairo_set_line_width(cr, 1.8);
    if (gMark) {
        heart(cr, cx, cy + 0.5, 7);
        if (marked) cairo_fill(cr);
        else cairo_stroke(cr);
        return;
    }
    cairo_move_to(cr, cx - 5, cy + 8);
    cairo_line_to(cr, cx - 5, cy - 8);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 5, cy - 8);
    cairo_line_to(cr, cx + 7, cy - 4);
    cairo_line_to(cr, cx - 5, cy);
    cairo_close_path(cr);
    if (marked) cairo_fill(cr);
    else cairo_stroke(cr);
}

/* "New" beside a sub-list's name: a red dot in a white ring. */
static void newBadge(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 236, 94, 72, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1.5, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* The nearby cards: the distance mark (a white location arrow) over the
 * shadow that darkens the cover's bottom for the white texts. */
static void distanceMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, w * 0.9, h * 0.1);
    cairo_line_to(cr, w * 0.55, h * 0.92);
    cairo_line_to(cr, w * 0.45, h * 0.55);
    cairo_line_to(cr, w * 0.08, h * 0.45);
    cairo_close_path(cr);
    cairo_fill(cr);
}
static void coverShadow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.6);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

/* A grey chevron pointing right (search rows). */
static void greyArrow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 175, 175, 175, 1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, w - 1.5, h / 2);
    cairo_line_to(cr, 1.5, h - 1.5);
    cairo_stroke(cr);
}

/* A grey magnifier (the search field's). */
static void magnifier(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 150, 150, 150, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, w * 0.42, h * 0.42, w * 0.3, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, w * 0.64, h * 0.64);
    cairo_line_to(cr, w * 0.9, h * 0.9);
    cairo_stroke(cr);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    char name[64];
    for (gTool = 1; gTool <= 8; ++gTool) {
        snprintf(name, sizeof name, "dest_place_toolbar_icon_%d", gTool);
        save(name, 44, 44, tool, 0);
        snprintf(name, sizeof name, "dest_place_toolbar_icon_hl_%d", gTool);
        save(name, 44, 44, tool, 1);
    }
    save("dest_place_places_little_star", 11, 11, littleStar, 0);
    save("dest_place_places_little_star_hl", 11, 11, littleStar, 1);
    save("dest_place_photo_icon", 16, 16, photoMark, 0);
    for (gInfo = 1; gInfo <= 9; ++gInfo) {
        snprintf(name, sizeof name, "dest_basicinfo_icon%d", gInfo);
        save(name, 20, 20, infoIcon, 0);
    }
    const char* menus[] = {"dest_menu_icon_city", "dest_menu_icon_attration", "dest_menu_icon_restaurant",
                           "dest_menu_icon_shopping", "dest_menu_icon_hotel", "dest_map_route"};
    for (gMenu = 0; gMenu < 6; ++gMenu) {
        save(menus[gMenu], 24, 24, menuIcon, 0);
        snprintf(name, sizeof name, "%s_hl", menus[gMenu]);
        save(name, 24, 24, menuIcon, 1);
    }
    /* The place overview's sub-list rows: the menu's grey icons. */
    const char* rows[] = {"dest_place_province", "dest_attraction_icon", "dest_resturant_icon", "dest_shopping_icon",
                          "dest_hotel_icon"};
    for (gMenu = 0; gMenu < 5; ++gMenu) save(rows[gMenu], 24, 24, menuIcon, 0);
    save("dest_badge_new", 10, 10, newBadge, 0);
    save("dest_nearby_distance", 10, 12, distanceMark, 0);
    save("dest_nearby_shadow", 150, 50, coverShadow, 0);
    save("gray_arrow", 8, 13, greyArrow, 0);
    save("magnifier_searchbar", 14, 14, magnifier, 0);
    save("dest_filter_selected", 16, 16, tick, 0);
    for (gMark = 0; gMark < 2; ++gMark) {
        save(gMark ? "phone_dest_wannabe" : "phone_dest_been_there", 20, 20, overviewMark, 0);
        save(gMark ? "phone_dest_wannabe_hl" : "phone_dest_been_there_hl", 20, 20, overviewMark, 1);
    }
    save("dest_menu_goto", 20, 20, gotoArrow, 0);
    save("dest_menu_goto_hl", 20, 20, gotoArrow, 1);
    save("dest_menu_selected", 20, 20, tick, 0);
    const char* marks[] = {"dest_been_there", "dest_wish_togo"};
    for (gMark = 0; gMark < 2; ++gMark) {
        snprintf(name, sizeof name, "%s", marks[gMark]);
        save(name, 44, 44, markButton, 0);
        snprintf(name, sizeof name, "%s_hl", marks[gMark]);
        save(name, 44, 44, markButton, 1);
        snprintf(name, sizeof name, "%s_selected", marks[gMark]);
        save(name, 44, 44, markButton, 2);
        snprintf(name, sizeof name, "%s_selected_hl", marks[gMark]);
        save(name, 44, 44, markButton, 3);
    }
    save("verified_badge", 14, 14, verified, 0);
    save("place_holder_cell", 147, 147, cellPlaceholder, 0);
    return 0;
}
