/* Draws the itinerary's pictures into resources/images/ (our own simple
 * drawings, at @2x): the day headers and the line between days, the place
 * header's icon, arrows and expand buttons, the price tag, the flight board's
 * tile, the flight icons and the route button, the form boxes of the flight
 * and stay editors, the flights-and-hotels block's icons, and the category
 * icons of the itinerary rows. Run again after changing a drawing:
 *   cc scripts/images/itinerary_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ii && /tmp/ii resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void teal(cairo_t* cr, double a) { rgb(cr, 74, 189, 204, a); }
static void grey(cairo_t* cr, double a) { rgb(cr, 153, 153, 153, a); }

/* The day header: the cream band with a gold dot on the time line (x 20). */
static void dayHeader(cairo_t* cr, double w, double h, int first) {
    rgb(cr, 251, 247, 237, 1);
    cairo_paint(cr);
    rgb(cr, 222, 208, 176, 1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 20, first ? h / 2 : 0);
    cairo_line_to(cr, 20, h);
    cairo_stroke(cr);
    rgb(cr, 168, 145, 94, 1);
    cairo_arc(cr, 20, 12, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 20, 12, 2, 0, 2 * M_PI);
    cairo_fill(cr);
    (void)w;
}

/* The line between two days: the time line going on. */
static void dayLine(cairo_t* cr, double w, double h, int v) {
    (void)w, (void)v;
    rgb(cr, 222, 208, 176, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_dash(cr, (double[]){3, 3}, 2, 0);
    cairo_move_to(cr, 20, 0);
    cairo_line_to(cr, 20, h);
    cairo_stroke(cr);
}

/* A pin on a map sheet. */
static void placeIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, w / 2, h - 1);
    cairo_curve_to(cr, 2, h * 0.5, 3, 1, w / 2, 1);
    cairo_curve_to(cr, w - 3, 1, w - 2, h * 0.5, w / 2, h - 1);
    cairo_fill(cr);
    teal(cr, 1);
    cairo_arc(cr, w / 2, h * 0.38, w * 0.16, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* A chevron to the right; variant 0 grey, 1 white. */
static void chevron(cairo_t* cr, double w, double h, int white) {
    if (white) cairo_set_source_rgb(cr, 1, 1, 1); else rgb(cr, 190, 190, 190, 1);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, w - 1.2, h / 2);
    cairo_line_to(cr, 1, h - 1);
    cairo_stroke(cr);
}

/* The expand button's chevron, up (1) or down (0), pressed when v & 2. */
static void expandButton(cairo_t* cr, double w, double h, int v) {
    const int up = v & 1, pressed = v & 2;
    rgb(cr, pressed ? 46 : 62, pressed ? 157 : 177, pressed ? 171 : 192, 1);
    cairo_rectangle(cr, 0, 0, w, h - 3);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    double cy = (h - 3) / 2;
    cairo_move_to(cr, w / 2 - 6, up ? cy + 3 : cy - 3);
    cairo_line_to(cr, w / 2, up ? cy - 3 : cy + 3);
    cairo_line_to(cr, w / 2 + 6, up ? cy + 3 : cy - 3);
    cairo_stroke(cr);
}

/* The shadow under a collapsed place. */
static void cellShadow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.18);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

static void priceTag(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr, 1);
    cairo_move_to(cr, 1, h / 2);
    cairo_line_to(cr, w * 0.4, 1);
    cairo_line_to(cr, w - 1, 1);
    cairo_line_to(cr, w - 1, h - 1);
    cairo_line_to(cr, w * 0.4, h - 1);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, w * 0.45, h / 2, 1, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* One tile of the departure board: dark, split across the middle. */
static void boardTile(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 52, 58, 64, 1);
    roundRect(cr, 0, 0, w, h, 3);
    cairo_fill(cr);
    rgb(cr, 0, 0, 0, 0.5);
    cairo_rectangle(cr, 0, h / 2 - 0.5, w, 1);
    cairo_fill(cr);
}

/* A plane seen from above; v 0 teal, 1 grey, 2 white. */
static void plane(cairo_t* cr, double w, double h, int v) {
    if (v == 0) teal(cr, 1); else if (v == 1) rgb(cr, 200, 200, 200, 1); else cairo_set_source_rgb(cr, 1, 1, 1);
    const double s = fmin(w, h), cx = w / 2, cy = h / 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s / 24, s / 24);
    cairo_rotate(cr, M_PI / 2);
    cairo_move_to(cr, 0, -11);
    cairo_curve_to(cr, 1.5, -11, 1.5, -8, 1.5, -6);
    cairo_line_to(cr, 10, 1);
    cairo_line_to(cr, 10, 3);
    cairo_line_to(cr, 1.5, 0);
    cairo_line_to(cr, 1.5, 6);
    cairo_line_to(cr, 4, 9);
    cairo_line_to(cr, 4, 10.5);
    cairo_line_to(cr, 0, 9.5);
    cairo_line_to(cr, -4, 10.5);
    cairo_line_to(cr, -4, 9);
    cairo_line_to(cr, -1.5, 6);
    cairo_line_to(cr, -1.5, 0);
    cairo_line_to(cr, -10, 3);
    cairo_line_to(cr, -10, 1);
    cairo_line_to(cr, -1.5, -6);
    cairo_curve_to(cr, -1.5, -8, -1.5, -11, 0, -11);
    cairo_fill(cr);
    cairo_restore(cr);
}

/* The route button: a pencil in a ring; pressed darker. */
static void routeButton(cairo_t* cr, double w, double h, int pressed) {
    rgb(cr, 74, 189, 204, pressed ? 0.7 : 1);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.32, h * 0.68);
    cairo_line_to(cr, w * 0.68, h * 0.32);
    cairo_stroke(cr);
}

/* A white form box with a light border. */
static void formBox(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
    cairo_fill_preserve(cr);
    rgb(cr, 221, 221, 221, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

static void priceIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr, 1);
    cairo_arc(cr, w / 2, h / 2, fmin(w, h) / 2 - 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.55);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "$", &e);
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, "$");
}

static void downArrow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr, 1);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w / 2, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}

static void dateIcon(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr, 1);
    cairo_set_line_width(cr, 1.5);
    roundRect(cr, 2, 4, w - 4, h - 6, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 2, 4, w - 4, 5);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, 6 + i * 5, 12, 3, 3);
        cairo_fill(cr);
    }
}

/* A bed, white, for the hotels panel. */
static void hotelWhite(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 1, 1, 1);
    const double x = w / 2 - 9;
    cairo_rectangle(cr, x, h - 6, 18, 4);
    cairo_rectangle(cr, x, 3, 2, h - 3);
    cairo_rectangle(cr, x + 16, h - 9, 2, 9);
    cairo_rectangle(cr, x + 7, h - 10, 11, 4);
    cairo_fill(cr);
    cairo_arc(cr, x + 5, h - 8.5, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

static void flyTo(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 1, h / 2);
    cairo_line_to(cr, w - 2, h / 2);
    cairo_stroke(cr);
    cairo_move_to(cr, w - 6, 1.5);
    cairo_line_to(cr, w - 1.5, h / 2);
    cairo_line_to(cr, w - 6, h - 1.5);
    cairo_stroke(cr);
}

static void addMark(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, w / 2, 4);
    cairo_line_to(cr, w / 2, h - 4);
    cairo_move_to(cr, 4, h / 2);
    cairo_line_to(cr, w - 4, h / 2);
    cairo_stroke(cr);
}

/* A category icon of the rows: a teal disc with the category's letter. */
static const char* kCategoryLetters[] = {"C", "R", "S", "L", "+", "B", "A", "H", "E", "U", "T", "W", "X", "?"};
static void category(cairo_t* cr, double w, double h, int v) {
    teal(cr, 1);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 0.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.55);
    cairo_text_extents_t e;
    cairo_text_extents(cr, kCategoryLetters[v], &e);
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, kCategoryLetters[v]);
}

int main(int argc, char** argv) {
    if (argc > 1) gDir = argv[1];
    save("journey_table_header", 320, 34, dayHeader, 1);
    save("journey_section_header", 320, 34, dayHeader, 0);
    save("journey_line", 320, 18, dayLine, 0);
    save("place_icon_white", 20, 21, placeIcon, 0);
    save("accessory_s", 6, 9, chevron, 0);
    save("accessory_white", 6, 10, chevron, 1);
    save("journey_expand_down", 41, 44, expandButton, 0);
    save("journey_expand_up", 41, 44, expandButton, 1);
    save("journey_expand_down_hl", 41, 44, expandButton, 2);
    save("journey_expand_up_hl", 41, 44, expandButton, 3);
    save("journey_cell_shadow", 259, 6, cellShadow, 0);
    save("price_tag", 11, 9, priceTag, 0);
    save("board_digit_bg", 26, 37, boardTile, 0);
    save("flight_icon", 24, 24, plane, 0);
    save("flight_icon_gray", 16, 16, plane, 1);
    save("flight_icon_white", 12, 12, plane, 2);
    save("input_flight_info", 18, 18, routeButton, 0);
    save("input_flight_info_hl", 18, 18, routeButton, 1);
    save("input_box", 290, 44, formBox, 0);
    save("input_box_s", 140, 44, formBox, 0);
    save("price_icon", 24, 24, priceIcon, 0);
    save("downarrow", 10, 6, downArrow, 0);
    save("date_icon", 24, 24, dateIcon, 0);
    save("poi_hotel_new_icon", 38, 16, hotelWhite, 0);
    save("fly_to", 16, 10, flyTo, 0);
    save("tripedit_flights_add", 16, 16, addMark, 0);
    const char* icons[] = {"car_icon",        "resturant_icon", "shopping_icon",  "life_icon",      "hospital_icon",
                           "business_icon",   "attraction_icon", "sleep_icon",    "Experience_icon", "education_icon",
                           "Traffic_icon",    "street_icon",    "relaxation_icon", "unknown_icon"};
    for (int i = 0; i < (int)(sizeof icons / sizeof icons[0]); ++i) save(icons[i], 21, 21, category, i);
    return 0;
}
