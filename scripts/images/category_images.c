/* Draws the icon families of point-of-interest categories into
 * resources/images/ (our own simple drawings, at @2x), each with the
 * category's glyph (drawing.h):
 * - "comment_*": grey, beside the point's name in the review editor's white
 *   row (20 points);
 * - "destination_tag_*": light grey on the grey tile of a place without
 *   photos in the photo-to-place binder (40 points, shown centred in 90 x 80);
 * - "poi_binder_icon_*": white, on the teal square in that tile's corner
 *   (14 points in a 20-point square);
 * - "poicell_*": a disc in the category's map-pin colour with a white glyph,
 *   the search rows' icon (30 points in 34-point and 26-point views); the
 *   place types of the destination search ("poicell_National", "_Province",
 *   "_city") in teal with a globe, a folded map and two houses;
 * - "icon_place_*_white": the same discs with their white glyphs, drawn
 *   small (18 points) for the tablet's wished-place tiles, one per place
 *   type (country, province, city, sight) and for the points of interest
 *   by category (restaurant, shop, hotel).
 * Run again after changing a drawing:
 *   cc scripts/images/category_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/cati && /tmp/cati resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

struct Category {
    int kind;
    const char* comment;  /* the names of its four families, without prefix */
    const char* tag;
    const char* binder;
    const char* cell;
    int r, g, b;  /* its map pins' colour */
};

static const struct Category kCategories[] = {
    {1, "car", "car", "car", "car", 90, 110, 130},
    {5, "Restaurant", "food", "food", "food", 230, 94, 60},
    {6, "Shopping", "shopping", "shop", "shop", 200, 80, 160},
    {7, "life", "life", "life", "life", 120, 170, 60},
    {9, "hospital", "hospital", "hospital", "hospital", 220, 50, 60},
    {10, "Hotel", "sleep", "hotel", "hotel", 70, 110, 200},
    {11, "Attraction", "view", "view", "attraction", 240, 170, 30},
    {12, "business", "business", "business", "business", 100, 100, 100},
    {13, "Experience", "Experience", "Experience", "Experience", 160, 90, 200},
    {14, "education", "education", "education", "education", 40, 140, 140},
    {15, "Traffic", "Traffic", "Traffic", "Traffic", 60, 130, 220},
    {19, "street", "street", "street", "street", 150, 120, 90},
    {21, "relaxation", "relaxation", "relaxation", "relaxation", 60, 170, 120},
    {1000, "unknown", "unknow", "unknow", "unknow", 150, 150, 150},
};
static const int kCategoryCount = sizeof kCategories / sizeof kCategories[0];

/* Variants: the index into kCategories. */
static void smallGrey(cairo_t* cr, double w, double h, int v) {
    rgb(cr, 140, 140, 140, 1);
    categoryGlyph(cr, (w - 14) / 2, (h - 14) / 2, 14, kCategories[v].kind);
}

static void bigGrey(cairo_t* cr, double w, double h, int v) {
    rgb(cr, 186, 186, 186, 1);
    categoryGlyph(cr, (w - 32) / 2, (h - 32) / 2, 32, kCategories[v].kind);
}

static void smallWhite(cairo_t* cr, double w, double h, int v) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    categoryGlyph(cr, (w - 12) / 2, (h - 12) / 2, 12, kCategories[v].kind);
}

static void disc(cairo_t* cr, double w, double h, int r, int g, int b) {
    rgb(cr, r, g, b, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
}

static void searchCell(cairo_t* cr, double w, double h, int v) {
    disc(cr, w, h, kCategories[v].r, kCategories[v].g, kCategories[v].b);
    categoryGlyph(cr, (w - 16) / 2, (h - 16) / 2, 16, kCategories[v].kind);
}

/* Place types: 0 country (a globe), 1 province (a folded map), 2 city (two houses). */
static void placeCell(cairo_t* cr, double w, double h, int v) {
    disc(cr, w, h, 74, 189, 204);
    const double cx = w / 2, cy = h / 2;
    cairo_set_line_width(cr, 1.6);
    if (v == 0) {
        privacyMarkAt(cr, cx - 10, cy - 10, 20);
    } else if (v == 1) {
        const double x0 = cx - 8, y0 = cy - 6, pw = 16.0 / 3;
        cairo_move_to(cr, x0, y0 + 1.5);
        for (int i = 1; i <= 3; ++i) cairo_line_to(cr, x0 + i * pw, y0 + ((i % 2) ? 0 : 1.5));
        cairo_line_to(cr, x0 + 16, y0 + 13.5);
        for (int i = 2; i >= 0; --i) cairo_line_to(cr, x0 + i * pw, y0 + 12 + ((i % 2) ? 0 : 1.5));
        cairo_close_path(cr);
        cairo_move_to(cr, x0 + pw, y0);
        cairo_line_to(cr, x0 + pw, y0 + 12);
        cairo_move_to(cr, x0 + 2 * pw, y0 + 1.5);
        cairo_line_to(cr, x0 + 2 * pw, y0 + 13.5);
        cairo_stroke(cr);
    } else {
        /* a tall house behind a low one, each with a pitched roof */
        cairo_move_to(cr, cx - 7, cy + 7);
        cairo_line_to(cr, cx - 7, cy - 3);
        cairo_line_to(cr, cx - 3, cy - 7);
        cairo_line_to(cr, cx + 1, cy - 3);
        cairo_line_to(cr, cx + 1, cy + 7);
        cairo_move_to(cr, cx + 1, cy + 7);
        cairo_line_to(cr, cx + 1, cy);
        cairo_line_to(cr, cx + 4.5, cy - 3);
        cairo_line_to(cr, cx + 8, cy);
        cairo_line_to(cr, cx + 8, cy + 7);
        cairo_move_to(cr, cx - 8.5, cy + 7);
        cairo_line_to(cr, cx + 9, cy + 7);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 4, cy + 1, 2, 3);
        cairo_rectangle(cr, cx + 3.5, cy + 3, 2, 2.5);
        cairo_fill(cr);
    }
}

/* A disc of 30 points drawn at w x h: the small place-type icons share the
 * search rows' drawings. Variant: 0..2 a place type (placeCell), 10 + i the
 * category kCategories[i] (searchCell). */
static void smallPlaceIcon(cairo_t* cr, double w, double h, int v) {
    cairo_scale(cr, w / 30, h / 30);
    if (v >= 10) searchCell(cr, 30, 30, v - 10);
    else placeCell(cr, 30, 30, v);
}

static int categoryIndex(int kind) {
    for (int i = 0; i < kCategoryCount; ++i)
        if (kCategories[i].kind == kind) return i;
    return kCategoryCount - 1;
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    char name[128];
    for (int i = 0; i < kCategoryCount; ++i) {
        snprintf(name, sizeof name, "comment_%s", kCategories[i].comment);
        save(name, 20, 20, smallGrey, i);
        snprintf(name, sizeof name, "destination_tag_%s", kCategories[i].tag);
        save(name, 40, 40, bigGrey, i);
        snprintf(name, sizeof name, "poi_binder_icon_%s", kCategories[i].binder);
        save(name, 14, 14, smallWhite, i);
        snprintf(name, sizeof name, "poicell_%s", kCategories[i].cell);
        save(name, 30, 30, searchCell, i);
    }
    save("poicell_National", 30, 30, placeCell, 0);
    save("poicell_Province", 30, 30, placeCell, 1);
    save("poicell_city", 30, 30, placeCell, 2);
    save("icon_place_country_white", 18, 18, smallPlaceIcon, 0);
    save("icon_place_province_white", 18, 18, smallPlaceIcon, 1);
    save("icon_place_city_white", 18, 18, smallPlaceIcon, 2);
    save("icon_place_view_white", 18, 18, smallPlaceIcon, 10 + categoryIndex(11));
    save("icon_place_poi_restaurant_white", 18, 18, smallPlaceIcon, 10 + categoryIndex(5));
    save("icon_place_poi_shop_white", 18, 18, smallPlaceIcon, 10 + categoryIndex(6));
    save("icon_place_poi_hotel_white", 18, 18, smallPlaceIcon, 10 + categoryIndex(10));
    return 0;
}
