/* Draws the stand-in's country flags into resources/standin/flags/ (our own
 * simplified drawings of the seeded countries' flags, 30 x 20 points at
 * 2x): the country's "icon" that trip pages show in their round badges, and
 * the areas' (Hong Kong) that only passport stamps show.
 * Run again after changing a drawing:
 *   cc scripts/images/standin_flags.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/flags && /tmp/flags resources/standin/flags
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void fillRect(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}
/* A five-pointed star centred at (x, y) with outer radius r, turned by `turn` radians. */
static void starPath(cairo_t* cr, double x, double y, double r, double turn) {
    for (int i = 0; i < 10; ++i) {
        const double a = turn - M_PI / 2 + i * M_PI / 5;
        /* At 0.382 of the outer radius the inner points lie where the lines of a regular pentagram
           cross, so the star's opposite edges run straight. */
        const double radius = i % 2 ? r * 0.382 : r;
        if (i == 0) cairo_move_to(cr, x + radius * cos(a), y + radius * sin(a));
        else cairo_line_to(cr, x + radius * cos(a), y + radius * sin(a));
    }
    cairo_close_path(cr);
}

static void switzerland(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 218, 41, 28, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 255, 255, 255, 1);
    /* Both bars are measured from the height alone, so the cross stays as wide as it is high on an
       oblong flag: at 20 high the bars are 4 by 12. */
    const double arm = h * 0.2, len = h * 0.6;
    fillRect(cr, (w - arm) / 2, (h - len) / 2, arm, len);
    fillRect(cr, (w - len) / 2, (h - arm) / 2, len, arm);
}
static void china(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 222, 41, 16, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 255, 222, 0, 1);
    starPath(cr, w * 0.17, h * 0.3, h * 0.15, 0);
    cairo_fill(cr);
    /* Centres as fractions of the width and height, unlike the radii, which depend on the height
       only. */
    const double small[4][2] = {{0.33, 0.1}, {0.4, 0.2}, {0.4, 0.35}, {0.33, 0.45}};
    for (int i = 0; i < 4; ++i) {
        starPath(cr, w * small[i][0], h * small[i][1], h * 0.05, 0.4);
        cairo_fill(cr);
    }
}
static void japan(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 255, 255, 255, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 188, 0, 45, 1);
    cairo_arc(cr, w / 2, h / 2, h * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
}
static void portugal(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 0, 102, 0, 1);
    fillRect(cr, 0, 0, w * 0.4, h);
    rgb(cr, 255, 0, 0, 1);
    fillRect(cr, w * 0.4, 0, w * 0.6, h);
    rgb(cr, 255, 255, 0, 1);
    /* The ring is centred on the seam between the two fields, so it comes after both; the white
       shield then goes on top of it. */
    cairo_set_line_width(cr, h * 0.06);
    cairo_arc(cr, w * 0.4, h / 2, h * 0.22, 0, 2 * M_PI);
    cairo_stroke(cr);
    rgb(cr, 255, 255, 255, 1);
    fillRect(cr, w * 0.4 - h * 0.09, h / 2 - h * 0.12, h * 0.18, h * 0.2);
}
static void unitedStates(cairo_t* cr, double w, double h, int v) {
    (void)v;
    for (int i = 0; i < 13; ++i) {
        /* Even stripes are red, so with 13 of them the first and the last are both red. */
        if (i % 2) rgb(cr, 255, 255, 255, 1);
        else rgb(cr, 178, 34, 52, 1);
        /* The extra 0.01 lets each stripe reach slightly under the next one, which hides the seam
           that antialiasing could leave. */
        fillRect(cr, 0, h * i / 13.0, w, h / 13.0 + 0.01);
    }
    rgb(cr, 60, 59, 110, 1);
    /* Seven thirteenths of the height brings the blue field down exactly to the lower edge of the
       seventh stripe. */
    fillRect(cr, 0, 0, w * 0.4, h * 7 / 13.0);
    rgb(cr, 255, 255, 255, 1);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            cairo_arc(cr, w * 0.04 + col * w * 0.08, h * 0.07 + row * h * 0.12, h * 0.022, 0, 2 * M_PI);
            cairo_fill(cr);
        }
}
static void turkey(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 227, 10, 23, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 255, 255, 255, 1);
    cairo_arc(cr, w * 0.38, h / 2, h * 0.25, 0, 2 * M_PI);
    cairo_fill(cr);
    /* A smaller red disc, shifted right, cuts the white one into a crescent. At 30 by 20 the white
       spans x 6.4 to 16.4 and the red 8.6 to 16.6, so the right side opens. */
    rgb(cr, 227, 10, 23, 1);
    cairo_arc(cr, w * 0.42, h / 2, h * 0.2, 0, 2 * M_PI);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255, 1);
    /* The quarter turn back points the star's first tip left, towards the crescent. */
    starPath(cr, w * 0.6, h / 2, h * 0.13, -M_PI / 2);
    cairo_fill(cr);
}
static void iceland(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 2, 82, 156, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 255, 255, 255, 1);
    fillRect(cr, w * 0.28, 0, h * 0.24, h);
    fillRect(cr, 0, h * 0.38, w, h * 0.24);
    /* The red bands are half as wide as the white ones and centred on them, so they must come
       second: at 30 by 20 the upright white runs from 8.4 to 13.2 and the red from 9.6 to 12. */
    rgb(cr, 220, 30, 53, 1);
    fillRect(cr, w * 0.28 + h * 0.06, 0, h * 0.12, h);
    fillRect(cr, 0, h * 0.44, w, h * 0.12);
}
static void morocco(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 193, 39, 45, 1);
    fillRect(cr, 0, 0, w, h);
    rgb(cr, 0, 98, 51, 1);
    cairo_set_line_width(cr, h * 0.05);
    const double r = h * 0.28;
    for (int i = 0; i <= 5; ++i) {
        /* Taking every second point visits 0, 2, 4, 1, 3 and 0 again, which draws the crossing
           lines of a pentagram in one stroke. */
        const double a = -M_PI / 2 + (i * 2 % 5) * 2 * M_PI / 5;
        if (i == 0) cairo_move_to(cr, w / 2 + r * cos(a), h / 2 + r * sin(a));
        else cairo_line_to(cr, w / 2 + r * cos(a), h / 2 + r * sin(a));
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
}

static void hongKong(cairo_t* cr, double w, double h, int v) {
    (void)v;
    rgb(cr, 222, 41, 16, 1);
    fillRect(cr, 0, 0, w, h);
    /* Five white petals turning around the centre, each with a red star. */
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / 5;
        cairo_save(cr);
        /* Cairo applies the last transform to the points first: the unit circle becomes an
           ellipse, is tilted, moved outwards, turned to the petal's angle and placed at the
           centre. Reordering these calls would move or skew the petals. */
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, a);
        cairo_translate(cr, h * 0.2, -h * 0.03);
        cairo_rotate(cr, 0.35);
        cairo_scale(cr, h * 0.2, h * 0.09);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        rgb(cr, 255, 255, 255, 1);
        cairo_fill(cr);
        rgb(cr, 222, 41, 16, 1);
        /* The transform is already restored here, so the star's place is worked out in flag
           coordinates: 0.22 of the height from the centre, along the petal's angle. */
        starPath(cr, w / 2 + h * 0.22 * cos(a), h / 2 + h * 0.22 * sin(a), h * 0.045, a);
        cairo_fill(cr);
    }
}

int main(int argc, char** argv) {
    /* This must come before the saves, which all pass 0 because none of the flag drawers reads its
       variant. */
    if (argc > 1) gDir = argv[1];
    save("flag-CH", 30, 20, switzerland, 0);
    save("flag-CN", 30, 20, china, 0);
    save("flag-JP", 30, 20, japan, 0);
    save("flag-PT", 30, 20, portugal, 0);
    save("flag-US", 30, 20, unitedStates, 0);
    save("flag-TR", 30, 20, turkey, 0);
    save("flag-IS", 30, 20, iceland, 0);
    save("flag-MA", 30, 20, morocco, 0);
    save("flag-HK", 30, 20, hongKong, 0);
    return 0;
}
