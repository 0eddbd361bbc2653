/* Draws the pictures of the waypoint editor, the editing row, the trip
 * settings sheet, the photo carousel and the share targets (the tablet's
 * share panel takes WeChat's from here) into resources/images/ (our own
 * simple drawings, at @2x; the rows' "waypoint_cell_shadow" is the trip
 * page's, in trip_page_images.c). Run again after changing a drawing:
 *   cc scripts/images/trip_images.c $(pkg-config --cflags --libs cairo) -lm -o /tmp/ti && /tmp/ti resources/images
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

#include "drawing.h"

static void grey(cairo_t* cr) { cairo_set_source_rgb(cr, 0.6, 0.6, 0.6); }
static void teal(cairo_t* cr) { cairo_set_source_rgb(cr, 74 / 255.0, 189 / 255.0, 204 / 255.0); }

/* A camera on a light tile: the photo button without a photo. */
static void camera(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgb(cr, 0.93, 0.92, 0.89);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    grey(cr);
    cairo_set_line_width(cr, 2.5);
    roundRect(cr, w * 0.22, h * 0.34, w * 0.56, h * 0.4, 4);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h * 0.54, w * 0.11, 0, 2 * M_PI);
    cairo_stroke(cr);
    /* The viewfinder ends at 0.34 of the height, exactly where the body's top edge runs, so the
       two join. */
    cairo_rectangle(cr, w * 0.4, h * 0.27, w * 0.2, h * 0.07);
    cairo_fill(cr);
}
static void pencil(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr);
    cairo_set_line_width(cr, 1.6);
    /* The outline starts at the tip in the lower left corner. All points are fractions of the
       size, but the line width is fixed and would look thinner on a larger picture. */
    cairo_move_to(cr, w * 0.15, h * 0.85);
    cairo_line_to(cr, w * 0.25, h * 0.6);
    cairo_line_to(cr, w * 0.75, h * 0.1);
    cairo_line_to(cr, w * 0.9, h * 0.25);
    cairo_line_to(cr, w * 0.4, h * 0.75);
    cairo_close_path(cr);
    cairo_stroke(cr);
}
static void expand(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr);
    cairo_set_line_width(cr, 1.8);
    /* Each arrow is an elbow for the head and a diagonal shaft from the same corner. The second
       arrow is the first turned by half a circle: 0.55, 0.2 becomes 0.45, 0.8. */
    cairo_move_to(cr, w * 0.55, h * 0.2);
    cairo_line_to(cr, w * 0.8, h * 0.2);
    cairo_line_to(cr, w * 0.8, h * 0.45);
    cairo_move_to(cr, w * 0.8, h * 0.2);
    cairo_line_to(cr, w * 0.55, h * 0.45);
    cairo_move_to(cr, w * 0.45, h * 0.8);
    cairo_line_to(cr, w * 0.2, h * 0.8);
    cairo_line_to(cr, w * 0.2, h * 0.55);
    cairo_move_to(cr, w * 0.2, h * 0.8);
    cairo_line_to(cr, w * 0.45, h * 0.55);
    cairo_stroke(cr);
}
/* Category glyphs: 0 sight (flag), 1 hotel (bed), 2 food (fork and knife), 3 shop (bag). */
static void category(cairo_t* cr, double w, double h, int v) {
    teal(cr);
    cairo_set_line_width(cr, 1.8);
    /* Each case only builds a path, and the stroke after the switch draws it with the colour and
       width set above. A new glyph therefore needs a break but no stroke of its own. */
    switch (v) {
    case 0:
        cairo_move_to(cr, w * 0.3, h * 0.9);
        cairo_line_to(cr, w * 0.3, h * 0.1);
        cairo_line_to(cr, w * 0.8, h * 0.3);
        /* Ends on the pole halfway up, which closes the flag without a close call that would also
           run along the pole. */
        cairo_line_to(cr, w * 0.3, h * 0.5);
        break;
    case 1:
        cairo_move_to(cr, w * 0.1, h * 0.25);
        cairo_line_to(cr, w * 0.1, h * 0.85);
        cairo_move_to(cr, w * 0.1, h * 0.6);
        cairo_line_to(cr, w * 0.9, h * 0.6);
        cairo_line_to(cr, w * 0.9, h * 0.85);
        cairo_move_to(cr, w * 0.4, h * 0.6);
        cairo_line_to(cr, w * 0.4, h * 0.4);
        cairo_line_to(cr, w * 0.85, h * 0.4);
        cairo_line_to(cr, w * 0.85, h * 0.6);
        break;
    case 2:
        /* The handle, the prongs and the knife are separate subpaths; each cairo_move_to lifts the
           pen, so no lines join them. */
        cairo_move_to(cr, w * 0.3, h * 0.1);
        cairo_line_to(cr, w * 0.3, h * 0.9);
        cairo_move_to(cr, w * 0.2, h * 0.1);
        cairo_line_to(cr, w * 0.2, h * 0.35);
        cairo_line_to(cr, w * 0.4, h * 0.35);
        cairo_line_to(cr, w * 0.4, h * 0.1);
        cairo_move_to(cr, w * 0.7, h * 0.9);
        cairo_line_to(cr, w * 0.7, h * 0.1);
        cairo_curve_to(cr, w * 0.85, h * 0.2, w * 0.85, h * 0.45, w * 0.7, h * 0.5);
        break;
    /* Takes 3 and also every value without a case of its own. */
    default:
        roundRect(cr, w * 0.15, h * 0.35, w * 0.7, h * 0.55, 2);
        cairo_move_to(cr, w * 0.35, h * 0.35);
        cairo_curve_to(cr, w * 0.35, h * 0.05, w * 0.65, h * 0.05, w * 0.65, h * 0.35);
        break;
    }
    cairo_stroke(cr);
}
static void cross(cairo_t* cr, double w, double h, int v) {
    (void)v;
    grey(cr);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, w * 0.3, h * 0.3);
    cairo_line_to(cr, w * 0.7, h * 0.7);
    cairo_move_to(cr, w * 0.7, h * 0.3);
    cairo_line_to(cr, w * 0.3, h * 0.7);
    cairo_stroke(cr);
}
/* Share networks: 0 Sina (an eye-like mark), 1 Tencent (a bird-like curve); v & 2 = on. */
static void shareNet(cairo_t* cr, double w, double h, int v) {
    /* Bit 0 picks the network and bit 1 the state, so 3 is Tencent switched on. The result is 0 or
       2, which is enough for a truth test. */
    const int on = v & 2;
    if (on) cairo_set_source_rgb(cr, (v & 1) ? 0.2 : 0.9, (v & 1) ? 0.55 : 0.3, (v & 1) ? 0.85 : 0.25);
    else cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    if (v & 1) {
        cairo_move_to(cr, w * 0.3, h * 0.65);
        cairo_curve_to(cr, w * 0.35, h * 0.25, w * 0.7, h * 0.25, w * 0.7, h * 0.45);
        cairo_curve_to(cr, w * 0.7, h * 0.6, w * 0.5, h * 0.62, w * 0.45, h * 0.5);
    } else {
        /* The upper half circle runs from 0.3 to 0.7 of the width, and the line below joins the
           same two points to close the eye. */
        cairo_arc(cr, w / 2, h * 0.55, w * 0.2, M_PI, 2 * M_PI);
        cairo_move_to(cr, w * 0.3, h * 0.55);
        cairo_line_to(cr, w * 0.7, h * 0.55);
    }
    cairo_stroke(cr);
}
/* WeChat's share targets, a green disc with a white mark: 0 friends (two
 * speech bubbles), 1 moments (an aperture of six blades). */
static void shareWeChat(cairo_t* cr, double w, double h, int v) {
    cairo_set_source_rgb(cr, 0.16, 0.69, 0.31);
    cairo_arc(cr, w / 2, h / 2, w * 0.46, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (v == 0) {
        /* The scale turns a unit circle into an ellipse; at a size of 30 its half axes are 6.6 and
           5.1. Each bubble keeps its transform between save and restore so that the tails can use
           plain picture coordinates. */
        cairo_save(cr);
        cairo_translate(cr, w * 0.42, h * 0.44);
        cairo_scale(cr, w * 0.22, h * 0.17);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.3, h * 0.55);
        cairo_line_to(cr, w * 0.27, h * 0.66);
        cairo_line_to(cr, w * 0.4, h * 0.6);
        cairo_fill(cr);
        /* A green ellipse 1.18 times the second bubble goes over the first one, and the white
           bubble then covers its middle. What remains is a green gap, about 1 unit wide at the
           sides for a size of 30, that keeps the two white shapes apart. The order of the three
           fills makes this work. */
        cairo_set_source_rgb(cr, 0.16, 0.69, 0.31);
        cairo_save(cr);
        cairo_translate(cr, w * 0.62, h * 0.6);
        cairo_scale(cr, w * 0.19, h * 0.15);
        cairo_arc(cr, 0, 0, 1.18, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_save(cr);
        cairo_translate(cr, w * 0.62, h * 0.6);
        cairo_scale(cr, w * 0.19, h * 0.15);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.72, h * 0.68);
        cairo_line_to(cr, w * 0.76, h * 0.77);
        cairo_line_to(cr, w * 0.64, h * 0.73);
        cairo_fill(cr);
    } else {
        const double cx = w / 2, cy = h / 2, r = w * 0.28;
        cairo_set_line_width(cr, 1.6);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
            /* Each blade runs from a point on the ring to one at 0.45 of the radius and 2.1
               radians, about 120 degrees, further round. The slant of all six in the same
               direction gives the look of an aperture. */
            cairo_line_to(cr, cx + r * 0.45 * cos(a + 2.1), cy + r * 0.45 * sin(a + 2.1));
        }
        cairo_stroke(cr);
    }
}
/* Privacy marks in the accent colour (drawing.h). */
static void privacy(cairo_t* cr, double w, double h, int v) {
    teal(cr);
    cairo_set_line_width(cr, 1.6);
    privacyMark(cr, w, h, v);
}
/* The no-date hint: a speech panel and its arrow. */
static void hintBg(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.96);
    /* The inset of half a unit keeps the 1 wide border, drawn later on the same outline, wholly
       inside the picture. */
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    cairo_fill(cr);
    teal(cr);
    cairo_set_line_width(cr, 1);
    /* The outline is built again because cairo_fill has used up the first one. */
    roundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.36, 0.36, 0.36);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    /* Cairo's simple text call does not wrap, so the sentence pair is split by hand onto baselines
       at 30 and 50. Longer wording has to fit the 290 wide panel. */
    cairo_move_to(cr, 14, 30);
    cairo_show_text(cr, "This photo has no recorded time.");
    cairo_move_to(cr, 14, 50);
    cairo_show_text(cr, "Tap the date to set when it was taken.");
}
static void hintArrow(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* The same nearly opaque white as the panel in hintBg, so the two pictures match when put
       together; change both at once. */
    cairo_set_source_rgba(cr, 1, 1, 1, 0.96);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, w / 2, 0);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_fill(cr);
}
/* The row's shadow under the card. */
static void placeholder(cairo_t* cr, double w, double h, int v) {
    (void)v;
    /* A beige tile with hills and a sun in one darker shade, which main saves as
       photo_placeholder. */
    cairo_set_source_rgb(cr, 0.9, 0.87, 0.78);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.78, 0.74, 0.64);
    cairo_move_to(cr, w * 0.15, h * 0.8);
    cairo_line_to(cr, w * 0.4, h * 0.45);
    cairo_line_to(cr, w * 0.6, h * 0.65);
    cairo_line_to(cr, w * 0.72, h * 0.52);
    cairo_line_to(cr, w * 0.88, h * 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, w * 0.7, h * 0.28, w * 0.08, 0, 2 * M_PI);
    cairo_fill(cr);
}
/* Upload state: 0 syncing (two turning arrows), 1 synced (a tick in a circle). */
static void syncState(cairo_t* cr, double w, double h, int v) {
    teal(cr);
    cairo_set_line_width(cr, 2);
    if (v == 0) {
        /* Each arc covers 144 degrees, 18 to 162 and then 198 to 342, with gaps of 36 between
           them. Stroking them one at a time stops cairo from joining the two with a line. */
        cairo_arc(cr, w / 2, h / 2, w * 0.32, M_PI * 0.1, M_PI * 0.9);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h / 2, w * 0.32, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.16, h * 0.62);
        cairo_line_to(cr, w * 0.18, h * 0.45);
        cairo_line_to(cr, w * 0.32, h * 0.56);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, w / 2, h / 2, w * 0.4, 0, 2 * M_PI);
        cairo_fill(cr);
        /* The tick must come after the disc and in another colour, or it would vanish into the
           teal; it keeps the line width of 2 set at the top. */
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, w * 0.3, h * 0.52);
        cairo_line_to(cr, w * 0.45, h * 0.67);
        cairo_line_to(cr, w * 0.72, h * 0.36);
        cairo_stroke(cr);
    }
}
/* The carousel's bottom decoration: a soft dark fade. */
static void galleryCover(cairo_t* cr, double w, double h, int v) {
    (void)v;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    /* Both stops are black and differ only in alpha, from clear at the top to 0.45 at the bottom,
       so the fade darkens the photo without tinting it. */
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    /* The context holds its own reference to the pattern, so this drops only the one gained by
       creating it. */
    cairo_pattern_destroy(p);
}

/* A chosen option of the trip settings: a teal pill. */
static void choiceOn(cairo_t* cr, double w, double h, int v) {
    (void)v;
    teal(cr);
    roundRect(cr, 0, 0, w, h, 4);
    cairo_fill(cr);
}

int main(int argc, char** argv) {
    /* Set before the first save, since the folder applies to the calls that follow. */
    if (argc > 1) gDir = argv[1];
    save("camera", 80, 80, camera, 0);
    save("trip_edit_pencil", 14, 14, pencil, 0);
    save("trip_edit_text_full", 26, 26, expand, 0);
    /* The last argument has to match the numbering in category: 0 flag, 1 bed, 2 fork and knife, 3
       bag. */
    save("trip_edit_poi_attraction", 20, 20, category, 0);
    save("trip_edit_poi_hotel", 20, 20, category, 1);
    save("trip_edit_poi_restaurant", 20, 20, category, 2);
    save("trip_edit_poi_shopping", 20, 20, category, 3);
    save("trip_edit_poi_remove", 36, 36, cross, 0);
    save("trip_edit_share_sina", 30, 30, shareNet, 0);
    /* The on pictures add 2 to the network's number, which makes Sina 0 and 2, and Tencent 1 and
       3. */
    save("trip_edit_share_sina_on", 30, 30, shareNet, 2);
    save("trip_edit_share_tencent", 30, 30, shareNet, 1);
    save("trip_edit_share_tencent_on", 30, 30, shareNet, 3);
    save("share_weixin_friend", 30, 30, shareWeChat, 0);
    save("share_weixin_timeline", 30, 30, shareWeChat, 1);
    /* The digit that ends each name is also the variant handed through to privacyMark, so the two
       have to stay equal. */
    save("trip_edit_waypoint_privacy_button_image_0", 20, 20, privacy, 0);
    save("trip_edit_waypoint_privacy_button_image_1", 20, 20, privacy, 1);
    save("trip_edit_waypoint_privacy_button_image_2", 20, 20, privacy, 2);
    save("photo_nodate_info_bg", 290, 101, hintBg, 0);
    save("photo_nodate_info_arrow", 15, 8, hintArrow, 0);
    save("photo_placeholder", 92, 92, placeholder, 0);
    save("syncing", 20, 20, syncState, 0);
    save("synced", 20, 20, syncState, 1);
    save("photo_gallery_cover", 320, 30, galleryCover, 0);
    save("trip_settings_choice_on", 88, 40, choiceOn, 0);
    return 0;
}
