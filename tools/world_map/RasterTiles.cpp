/*
 * Draws the map at a given zoom with Cairo and passes 256-pixel tiles to the store.
 * drawRasterZoom() covers the whole world: addShape() projects and thins the shapes once, then
 * each chunk is painted on one reused surface and sliced into tiles. drawRegionZoom() first picks
 * the tiles wanted, clips the shapes to their common rectangle through regionShapes(), then paints
 * tile by tile with the route on top. Both share drawLandAndBorders(), and both name a tile with
 * tileKey() so that encodeTile() runs only for pixels the store has not seen.
 */
#include "tools/world_map/RasterTiles.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "platform/geo/OutlineCells.h"

namespace worldmap {

namespace {

constexpr int kTile = 256;
constexpr int kChunk = 2048;

// Drops points closer than `tolerance` pixels to the last one kept.
Ring thinned(const Ring& ring, double size, double tolerance) {
    Ring out;
    out.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        Pt q = project(ring[i], size);
        // Distance is measured to the last point kept, not to the previous one, so a long run of
        // tiny steps still gets a point as soon as it has moved far enough. The final point is
        // kept at any distance, so lines end where they should and closed rings still close.
        if (!out.empty() && i + 1 < ring.size() && std::hypot(q.x - out.back().x, q.y - out.back().y) < tolerance)
            continue;
        out.push_back(q);
    }
    return out;
}

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(Pt p) { x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y); }
    // dx shifts the box sideways by a world copy, so the points themselves need not be copied for
    // the test. A box without points stays inverted and meets nothing.
    bool meets(double ax, double ay, double bx, double by, double dx) const {
        return x1 + dx >= ax && x0 + dx <= bx && y1 >= ay && y0 <= by;
    }
};

// A shape drawn at one zoom, with the world copies (whole-world shifts)
// that reach into the map.
struct Shape {
    // Kept together and filled as one path, so that the even-odd rule cuts the holes out of the
    // outer ring.
    std::vector<Ring> rings;
    Box box;
    std::vector<double> shifts;
};

// Takes a polygon or a plain list of lines. A ring left with a single point is skipped, and a
// shape left with no rings is not added.
template <typename Rings>
void addShape(std::vector<Shape>& out, const Rings& rings, double size) {
    Shape s;
    for (const Ring& r : rings) {
        Ring t = thinned(r, size, 0.35);
        if (t.size() < 2) continue;
        for (const Pt& p : t) s.box.add(p);
        s.rings.push_back(std::move(t));
    }
    if (s.rings.empty()) return;
    // Tries two worlds to each side, because unwrapped rings can run well past the map's edges.
    // Only shifts that touch the map are kept, so the drawing loops have few to test.
    for (int k = -2; k <= 2; ++k)
        if (s.box.meets(0, 0, size, size, k * size)) s.shifts.push_back(k * size);
    out.push_back(std::move(s));
}

struct PngSink {
    std::vector<unsigned char> bytes;
};

// libpng hands over its output in pieces through this callback; the sink is the pointer registered
// with png_set_write_fn().
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + length);
}

// Two independent 64-bit hashes of a tile's pixels: equal tiles share one
// id. Most tiles are open sea or inland, one colour: they are named by it.
std::string tileKey(const uint32_t* pixels, int stride) {
    // The top byte of an RGB24 pixel carries no colour, so it is masked off before comparing.
    const uint32_t first = pixels[0] & 0xffffff;
    bool solid = true;
    for (int y = 0; y < kTile && solid; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < kTile; ++x) {
            if ((row[x] & 0xffffff) != first) {
                solid = false;
                break;
            }
        }
    }
    char text[40];
    if (solid) {
        // Twelve characters against the 32 hex digits of a hashed key, so the two kinds of name
        // can never coincide.
        std::snprintf(text, sizeof text, "solid-%06x", first);
        return text;
    }
    // The store compares keys and not pixels, so two different tiles with one key would be shown
    // as the same image. Using 128 bits makes that negligible for the number of tiles in a map.
    // Both hashes depend on the order of the pixels, not just on which colours occur.
    uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull;
    for (int y = 0; y < kTile; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < kTile; ++x) {
            a = (a ^ row[x]) * 1099511628211ull;
            b = (b + row[x]) * 0xff51afd7ed558ccdull;
            b ^= b >> 29;
        }
    }
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return text;
}

void setColor(cairo_t* cr, geo::outline::Rgb8 c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Appends all rings to the current path without drawing, so the caller's single fill or stroke
// treats them as one shape.
void addRings(cairo_t* cr, const Shape& s, double shift, bool close) {
    for (const Ring& r : s.rings) {
        cairo_move_to(cr, r[0].x + shift, r[0].y);
        for (size_t i = 1; i < r.size(); ++i) cairo_line_to(cr, r[i].x + shift, r[i].y);
        if (close) cairo_close_path(cr);
    }
}

// Sea, then land and borders, over the `side`-pixel square at (ox, oy).
void drawLandAndBorders(cairo_t* cr, const std::vector<Shape>& land, const std::vector<Shape>& borders, double ox,
                        double oy, double side, double borderWidth) {
    // The context is reused between calls and translations add up, so each call starts from the
    // identity. The translation set below is left in place on return: drawRegionZoom() relies on
    // it to draw the route in projected pixels.
    cairo_identity_matrix(cr);
    setColor(cr, geo::outline::kSeaColor);
    cairo_paint(cr);
    cairo_translate(cr, -ox, -oy);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, geo::outline::kLandColor);
    for (const Shape& s : land) {
        for (double shift : s.shifts) {
            if (!s.box.meets(ox, oy, ox + side, oy + side, shift)) continue;
            addRings(cr, s, shift, true);
            // Filling also clears the path, so the next shape or copy starts afresh and does not
            // mix with this one under the even-odd rule.
            cairo_fill(cr);
        }
    }
    setColor(cr, geo::outline::kBorderColor);
    cairo_set_line_width(cr, borderWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Shape& s : borders) {
        for (double shift : s.shifts) {
            // A stroke is wider than its path, so a line just outside the square can still colour
            // pixels inside it. Without the two pixels of slack it would be cut off at the seam
            // between squares.
            if (!s.box.meets(ox - 2, oy - 2, ox + side + 2, oy + side + 2, shift)) continue;
            addRings(cr, s, shift, false);
            cairo_stroke(cr);
        }
    }
}

// Region maps: the clip rectangle (projected pixels).
struct RegionRect {
    double x0, y0, x1, y1;
};

// Degrees of a projected point (the inverse of project()).
Pt regionUnproject(Pt p, double size) {
    const double lng = p.x / size * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * p.y / size))) * 180.0 / std::numbers::pi;
    return {lng, lat};
}

// Works on raw degrees so that far-off shapes are rejected before the cost of projecting and
// thinning them.
bool regionRingMeetsDegrees(const Ring& ring, Pt sw, Pt ne) {
    Box b;
    for (const Pt& p : ring) b.add(p);
    return b.x1 >= sw.x && b.x0 <= ne.x && b.y1 >= sw.y && b.y0 <= ne.y;
}

// The land and borders near the rectangle, projected and clipped to it.
void regionShapes(const WorldShapes& shapes, const RegionRect& r, double size, std::vector<Shape>& land,
                  std::vector<Shape>& borders) {
    // y grows southwards, so the south-west corner pairs x0 with y1, the larger y.
    const Pt sw = regionUnproject({r.x0, r.y1}, size), ne = regionUnproject({r.x1, r.y0}, size);
    for (const Polygon& polygon : shapes.land) {
        // Testing the first ring is enough when it is the outer one, as the holes lie within it.
        if (polygon.empty() || !regionRingMeetsDegrees(polygon.front(), sw, ne)) continue;
        Shape s;
        for (const Ring& ring : polygon) {
            Ring t = geo::outline::clipRingToRect(thinned(ring, size, 0.35), r.x0, r.y0, r.x1, r.y1);
            if (t.size() < 3) continue;
            for (const Pt& p : t) s.box.add(p);
            s.rings.push_back(std::move(t));
        }
        if (s.rings.empty()) continue;
        // A region is drawn without world copies; the single zero shift lets drawLandAndBorders()
        // treat these shapes like those from addShape().
        s.shifts = {0};
        land.push_back(std::move(s));
    }
    for (const Ring& line : shapes.borders) {
        if (!regionRingMeetsDegrees(line, sw, ne)) continue;
        Shape s;
        for (Ring& part : geo::outline::clipLineToRect(thinned(line, size, 0.35), r.x0, r.y0, r.x1, r.y1))
            if (part.size() >= 2) s.rings.push_back(std::move(part));
        if (s.rings.empty()) continue;
        for (const Ring& part : s.rings)
            for (const Pt& p : part) s.box.add(p);
        s.shifts = {0};
        borders.push_back(std::move(s));
    }
}

// The route's colour, over a white casing.
constexpr geo::outline::Rgb8 kRouteColor{74, 189, 204};
constexpr geo::outline::Rgb8 kRouteCasing{255, 255, 255};

}  // namespace

// Makes one pass to collect colours and indices, then writes either packed palette rows or plain
// RGB rows. Solid and nearly solid tiles end up with one or two bits per pixel.
std::vector<unsigned char> encodeTile(const uint32_t* pixels, int stride) {
    // Most tiles hold the three colours and the blends of their edges: a
    // palette makes them a third of the size and quicker to compress.
    uint32_t palette[256];
    int colours = 0;
    std::vector<uint8_t> index(static_cast<size_t>(kTile) * kTile);
    // A value no masked colour can have, so the first pixel always goes through the lookup. After
    // that, runs of one colour skip the search.
    uint32_t last = 0xffffffff;
    uint8_t lastIndex = 0;
    for (int y = 0; y < kTile && colours <= 256; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < kTile; ++x) {
            const uint32_t c = row[x] & 0xffffff;
            if (c != last) {
                int i = 0;
                while (i < colours && palette[i] != c) ++i;
                if (i == colours) {
                    if (colours == 256) {
                        // 257 marks "too many": the break leaves the row, and the outer loop's
                        // condition then ends the scan. The index is incomplete at that point, but
                        // the RGB path does not read it.
                        colours = 257;
                        break;
                    }
                    palette[colours++] = c;
                }
                last = c, lastIndex = static_cast<uint8_t>(i);
            }
            index[static_cast<size_t>(y) * kTile + x] = lastIndex;
        }
    }
    const bool paletted = colours <= 256;
    // Picks the smallest depth PNG allows for the count. Three colours need 2 bits, so a row takes
    // 64 bytes where RGB takes 768.
    const int depth = !paletted ? 8 : colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Later libpng errors jump back here with a nonzero value, and fail() ends the process.
    if (!png || !info || setjmp(png_jmpbuf(png))) fail("PNG encoding failed");
    PngSink sink;
    png_set_write_fn(png, &sink, pngWrite, nullptr);
    // Tiles are long runs of a few colours: run-length matching packs them
    // smaller than the default strategy, in two thirds of the time.
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, kTile, kTile, depth, paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletted) {
        png_color entries[256];
        for (int i = 0; i < colours; ++i)
            entries[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                          static_cast<png_byte>(palette[i])};
        png_set_PLTE(png, info, entries, colours);
        // Palette indices are labels and not intensities, so differences between neighbours would
        // compress worse than the indices themselves.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    std::vector<unsigned char> row(kTile * 3);
    for (int y = 0; y < kTile; ++y) {
        if (paletted) {
            // The pixels are ORed in below, so bits left from the previous row must be cleared
            // first.
            std::fill(row.begin(), row.end(), 0);
            const uint8_t* src = index.data() + static_cast<size_t>(y) * kTile;
            // PNG puts the leftmost pixel in the highest bits. At depth 2, pixel x = 5 goes into
            // byte 1, shifted left by (4 - 1 - 1) * 2 = 4.
            const int perByte = 8 / depth;
            for (int x = 0; x < kTile; ++x)
                row[x / perByte] |= static_cast<unsigned char>(src[x] << ((perByte - 1 - x % perByte) * depth));
        } else {
            const uint32_t* src = pixels + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < kTile; ++x) {
                row[x * 3] = static_cast<unsigned char>(src[x] >> 16);
                row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
                row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return sink.bytes;
}

void drawRasterZoom(int z, const WorldShapes& shapes, MapStore& store) {
    using namespace geo::outline;
    const double size = static_cast<double>(kTile) * (1 << z);
    // Low zooms fit in one chunk: zoom 2 is 1024 pixels wide and is drawn at once. Zoom 5 is 8192
    // wide and takes 4 by 4 chunks of 8 by 8 tiles. Both sizes are powers of two, so the divisions
    // leave no remainder.
    const int chunk = std::min(kChunk, static_cast<int>(size));
    const int chunks = static_cast<int>(size) / chunk;
    std::vector<Shape> land, borders;
    for (const Polygon& p : shapes.land) addShape(land, p, size);
    for (const Ring& line : shapes.borders) addShape(borders, std::vector<Ring>{line}, size);
    // Half a pixel at zoom 0, growing to a full pixel from zoom 5 on.
    const double borderWidth = std::min(1.0, 0.5 + 0.1 * z);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, chunk, chunk);
    cairo_t* cr = cairo_create(surface);
    for (int cy = 0; cy < chunks; ++cy) {
        for (int cx = 0; cx < chunks; ++cx) {
            const double ox = cx * chunk, oy = cy * chunk;
            drawLandAndBorders(cr, land, borders, ox, oy, chunk, borderWidth);
            // Cairo may hold back drawing, so it has to be flushed before the pixels are read
            // directly.
            cairo_surface_flush(surface);
            const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
            // Cairo gives the stride in bytes; the tile functions count in 4-byte pixels.
            const int stride = cairo_image_surface_get_stride(surface) / 4;
            for (int ty = 0; ty < chunk / kTile; ++ty) {
                for (int tx = 0; tx < chunk / kTile; ++tx) {
                    const uint32_t* origin = data + static_cast<ptrdiff_t>(ty) * kTile * stride + tx * kTile;
                    // The store calls the lambda, if at all, before tile() returns, so the pixels
                    // it refers to have not been painted over yet.
                    store.tile(z, cx * (chunk / kTile) + tx, cy * (chunk / kTile) + ty, tileKey(origin, stride),
                               [&] { return encodeTile(origin, stride); });
                }
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace worldmap

namespace worldmap {

void drawRegionZoom(int z, const WorldShapes& shapes, const Ring& path, RegionBox box, bool corridorOnly,
                    MapStore& store) {
    using namespace geo::outline;
    const int tiles = 1 << z;
    const double size = static_cast<double>(kTile) * tiles;
    // Clamped to the map, so a corner on or beyond the world's edge gives the outermost tile and
    // not one that does not exist.
    auto tileOf = [tiles](double pixels) { return std::clamp(static_cast<int>(std::floor(pixels / kTile)), 0, tiles - 1); };
    const Pt a = project(box.southWest, size), b = project(box.northEast, size);
    Ring line;
    for (const Pt& p : path) line.push_back(project(p, size));

    std::set<std::pair<int, int>> wanted;  // (x, y), rows from the north
    if (!corridorOnly) {
        // The north-east corner has the smaller y, so rows run from b down to a.
        for (int y = tileOf(b.y); y <= tileOf(a.y); ++y)
            for (int x = tileOf(a.x); x <= tileOf(b.x); ++x) wanted.insert({x, y});
    } else {
        auto around = [&](Pt p) {
            const int tx = tileOf(p.x), ty = tileOf(p.y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (tx + dx >= 0 && tx + dx < tiles && ty + dy >= 0 && ty + dy < tiles) wanted.insert({tx + dx, ty + dy});
        };
        if (!line.empty()) around(line.front());
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const Pt p = line[i], q = line[i + 1];
            // Keeps samples less than 64 pixels apart, so the path cannot slip through a tile
            // between two of them. A 200-pixel segment gets 1 + 3 = 4 steps of 50 pixels. Step 0
            // is left out, as the previous segment or the call above has covered it.
            const int steps = 1 + static_cast<int>(std::hypot(q.x - p.x, q.y - p.y) / (kTile / 4.0));
            for (int k = 1; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                around({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
    }
    if (wanted.empty()) return;

    RegionRect clip{1e300, 1e300, -1e300, -1e300};
    for (const auto& [x, y] : wanted) {
        clip.x0 = std::min(clip.x0, x * 1.0 * kTile), clip.y0 = std::min(clip.y0, y * 1.0 * kTile);
        clip.x1 = std::max(clip.x1, (x + 1.0) * kTile), clip.y1 = std::max(clip.y1, (y + 1.0) * kTile);
    }
    // Clipping closes land rings along the clip rectangle. The margin keeps those artificial
    // edges, and the cut ends of borders, outside the tiles.
    constexpr double kMargin = 8;
    clip = {clip.x0 - kMargin, clip.y0 - kMargin, clip.x1 + kMargin, clip.y1 + kMargin};
    std::vector<Shape> land, borders;
    regionShapes(shapes, clip, size, land, borders);

    const double borderWidth = std::min(1.0, 0.5 + 0.1 * z);
    // Three pixels at zoom 7 and half a pixel more per zoom, so 5 at zoom 11.
    const double lineWidth = 3.0 + 0.5 * (z - 7);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTile, kTile);
    cairo_t* cr = cairo_create(surface);
    for (const auto& [x, y] : wanted) {
        drawLandAndBorders(cr, land, borders, x * 1.0 * kTile, y * 1.0 * kTile, kTile, borderWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The casing goes first and is 2 pixels wider, so one pixel of it shows on each side of
        // the route.
        for (const auto& [colour, width] : {std::pair{kRouteCasing, lineWidth + 2}, std::pair{kRouteColor, lineWidth}}) {
            setColor(cr, colour);
            cairo_set_line_width(cr, width);
            if (line.size() == 1) {
                // Here width is the radius, so the dot is twice as wide as the line would be.
                cairo_arc(cr, line[0].x, line[0].y, width, 0, 2 * std::numbers::pi);
                cairo_fill(cr);
                continue;
            }
            cairo_move_to(cr, line[0].x, line[0].y);
            for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x, line[i].y);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        store.tile(z, x, y, tileKey(data, stride), [&] { return encodeTile(data, stride); });
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace worldmap
