// Draws the world basemap "world_map.mbtiles": zooms 0 to 6, 256-pixel PNG
// tiles (sea, land, country borders) in Web Mercator, TMS rows, with the
// MBTiles metadata. Tiles with the same pixels are stored once (a map table
// of tile ids over an images table, joined by the usual "tiles" view).
//
// Source: resources/data/world-atlas/ (countries-50m.json, land-50m.json),
// TopoJSON of the 1:50m Natural Earth countries and land from the npm
// package world-atlas 2.0.2 (ISC; Natural Earth is public domain, see the
// LICENSE there). They were fetched once, by hand:
//
//     cd /tmp && npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
//     cp package/countries-50m.json package/land-50m.json resources/data/world-atlas/
//
// Nothing fetches them again: the build reads only the committed files.
//
// Usage: gen_world_map <world-atlas folder> <output .mbtiles>
// The output is written to a temporary file and renamed, so it is whole or
// absent. Each zoom is drawn in chunks of up to 2048 pixels and cut into
// tiles; rings are thinned to what a pixel can show at that zoom.
#include <cairo.h>
#include <png.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kMaxZoom = 6;
constexpr int kTile = 256;
constexpr int kChunk = 2048;
constexpr double kMaxLatitude = 85.05112877980659;

struct Pt {
    double x, y;
};
using Ring = std::vector<Pt>;  // longitude, latitude (degrees), or pixels once projected
using Polygon = std::vector<Ring>;  // outer ring, then holes

// Colours of the standard map (0..1).
struct Rgb {
    double r, g, b;
};
constexpr Rgb kSea{170 / 255.0, 211 / 255.0, 223 / 255.0};
constexpr Rgb kLand{242 / 255.0, 239 / 255.0, 233 / 255.0};
constexpr Rgb kBorder{176 / 255.0, 160 / 255.0, 176 / 255.0};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "gen_world_map: " << message << "\n";
    std::exit(1);
}

Json readJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail(path.string() + " is not a TopoJSON object");
    return j;
}

// --- TopoJSON --------------------------------------------------------------

struct Topology {
    std::vector<Ring> arcs;  // decoded to degrees

    explicit Topology(const Json& topo) {
        const Json& t = topo.at("transform");
        double sx = t.at("scale")[0], sy = t.at("scale")[1], tx = t.at("translate")[0], ty = t.at("translate")[1];
        for (const Json& arc : topo.at("arcs")) {
            Ring ring;
            ring.reserve(arc.size());
            long x = 0, y = 0;
            for (const Json& p : arc) {
                x += p[0].get<long>(), y += p[1].get<long>();
                ring.push_back({x * sx + tx, y * sy + ty});
            }
            arcs.push_back(std::move(ring));
        }
    }

    // Arc index i, or ~i for arc i reversed; the first point of each arc
    // after the first repeats the last one and is dropped.
    Ring ring(const Json& indices) const {
        Ring out;
        for (const Json& v : indices) {
            long i = v.get<long>();
            bool reversed = i < 0;
            size_t a = static_cast<size_t>(reversed ? ~i : i);
            if (a >= arcs.size()) fail("arc index out of range");
            Ring part = arcs[a];
            if (reversed) std::reverse(part.begin(), part.end());
            out.insert(out.end(), part.begin() + (out.empty() ? 0 : 1), part.end());
        }
        return out;
    }

    // Polygons of a Polygon or MultiPolygon geometry.
    std::vector<Polygon> polygons(const Json& geometry) const {
        std::vector<Polygon> out;
        auto polygon = [&](const Json& rings) {
            Polygon p;
            for (const Json& r : rings) p.push_back(ring(r));
            out.push_back(std::move(p));
        };
        std::string type = geometry.value("type", "");
        if (type == "Polygon") polygon(geometry.at("arcs"));
        if (type == "MultiPolygon")
            for (const Json& rings : geometry.at("arcs")) polygon(rings);
        return out;
    }
};

void collectArcs(const Json& arcs, std::vector<size_t>& out) {
    for (const Json& v : arcs) {
        if (v.is_array()) {
            collectArcs(v, out);
        } else {
            long i = v.get<long>();
            out.push_back(static_cast<size_t>(i < 0 ? ~i : i));
        }
    }
}

// Arcs shared by two different countries: the land borders (coasts are
// used by one country only).
std::vector<Ring> borderLines(const Json& countries) {
    Topology topo(countries);
    std::vector<int> users(topo.arcs.size(), 0);
    for (const Json& g : countries.at("objects").at("countries").at("geometries")) {
        if (!g.contains("arcs")) continue;
        std::vector<size_t> used;
        collectArcs(g.at("arcs"), used);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (size_t a : used)
            if (a < users.size()) ++users[a];
    }
    std::vector<Ring> out;
    for (size_t a = 0; a < topo.arcs.size(); ++a)
        if (users[a] >= 2) out.push_back(topo.arcs[a]);
    return out;
}

std::vector<Polygon> landPolygons(const Json& land) {
    Topology topo(land);
    std::vector<Polygon> out;
    for (const Json& g : land.at("objects").at("land").at("geometries")) {
        auto p = topo.polygons(g);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// --- Antimeridian ----------------------------------------------------------

// Makes longitudes continuous (no step over 180°). A ring that then fails
// to close by a whole turn goes around a pole: it is closed along that
// pole's edge, so the fill covers the polar cap and not a band across the map.
void unwrap(Ring& ring, bool closeAroundPole) {
    for (size_t i = 1; i < ring.size(); ++i) {
        double d = ring[i].x - ring[i - 1].x;
        double shift = -360.0 * std::round(d / 360.0);
        if (shift != 0)
            for (size_t j = i; j < ring.size(); ++j) ring[j].x += shift;
    }
    if (!closeAroundPole || ring.size() < 3) return;
    double turn = ring.back().x - ring.front().x;
    if (std::fabs(turn) < 180) return;
    double sum = 0;
    for (const Pt& p : ring) sum += p.y;
    double pole = sum < 0 ? -90.0 : 90.0;
    double first = ring.front().x, last = ring.back().x;
    ring.push_back({last, pole});
    ring.push_back({first, pole});
    ring.push_back(ring.front());
}

// --- Projection and thinning -----------------------------------------------

// Degrees to pixels of a world `size` pixels wide.
Pt project(Pt p, double size) {
    double lat = std::clamp(p.y, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    double s = std::sin(lat);
    return {(p.x + 180.0) / 360.0 * size, (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * size};
}

// Drops points closer than `tolerance` pixels to the last one kept.
Ring thinned(const Ring& ring, double size, double tolerance) {
    Ring out;
    out.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        Pt q = project(ring[i], size);
        if (!out.empty() && i + 1 < ring.size() && std::hypot(q.x - out.back().x, q.y - out.back().y) < tolerance)
            continue;
        out.push_back(q);
    }
    return out;
}

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(Pt p) { x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y); }
    bool meets(double ax, double ay, double bx, double by, double dx) const {
        return x1 + dx >= ax && x0 + dx <= bx && y1 >= ay && y0 <= by;
    }
};

// A shape drawn at one zoom, with the world copies (whole-world shifts)
// that reach into the map.
struct Shape {
    std::vector<Ring> rings;
    Box box;
    std::vector<double> shifts;
};

std::vector<Shape> shapesAt(const std::vector<std::vector<Ring>>& sources, double size) {
    std::vector<Shape> out;
    for (const auto& rings : sources) {
        Shape s;
        for (const Ring& r : rings) {
            Ring t = thinned(r, size, 0.35);
            if (t.size() < 2) continue;
            for (const Pt& p : t) s.box.add(p);
            s.rings.push_back(std::move(t));
        }
        if (s.rings.empty()) continue;
        for (int k = -2; k <= 2; ++k)
            if (s.box.meets(0, 0, size, size, k * size)) s.shifts.push_back(k * size);
        out.push_back(std::move(s));
    }
    return out;
}

// --- Tiles -----------------------------------------------------------------

struct PngSink {
    std::vector<unsigned char> bytes;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + length);
}

// An opaque 256 x 256 tile (Cairo's native-endian ARGB32) as RGB PNG.
std::vector<unsigned char> encodeTile(const uint32_t* pixels, int stride) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info || setjmp(png_jmpbuf(png))) fail("PNG encoding failed");
    PngSink sink;
    png_set_write_fn(png, &sink, pngWrite, nullptr);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, kTile, kTile, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(kTile * 3);
    for (int y = 0; y < kTile; ++y) {
        const uint32_t* src = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < kTile; ++x) {
            row[x * 3] = static_cast<unsigned char>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return sink.bytes;
}

// Two independent 64-bit hashes of a tile's pixels: equal tiles share one id.
std::string tileKey(const uint32_t* pixels, int stride) {
    uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull;
    for (int y = 0; y < kTile; ++y) {
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < kTile; ++x) {
            a = (a ^ row[x]) * 1099511628211ull;
            b = (b + row[x]) * 0xff51afd7ed558ccdull;
            b ^= b >> 29;
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return text;
}

class Store {
public:
    explicit Store(const fs::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("cannot create " + path.string());
        exec(
            "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
            "CREATE TABLE metadata (name TEXT, value TEXT);"
            "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT);"
            "CREATE TABLE images (tile_data BLOB, tile_id TEXT);"
            "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column,"
            " map.tile_row AS tile_row, images.tile_data AS tile_data FROM map"
            " JOIN images ON images.tile_id = map.tile_id;");
        prepare(&map_, "INSERT INTO map VALUES (?, ?, ?, ?)");
        prepare(&image_, "INSERT INTO images VALUES (?, ?)");
    }
    ~Store() {
        sqlite3_finalize(map_);
        sqlite3_finalize(image_);
        sqlite3_close(db_);
    }

    void metadata(const std::string& name, const std::string& value) {
        sqlite3_stmt* s = nullptr;
        prepare(&s, "INSERT INTO metadata VALUES (?, ?)");
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        step(s);
        sqlite3_finalize(s);
    }

    void tile(int z, int x, int y, const uint32_t* pixels, int stride) {
        std::string key = tileKey(pixels, stride);
        if (known_.emplace(key, true).second) {
            std::vector<unsigned char> png = encodeTile(pixels, stride);
            sqlite3_bind_blob(image_, 1, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(image_, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            step(image_);
        }
        sqlite3_bind_int(map_, 1, z);
        sqlite3_bind_int(map_, 2, x);
        sqlite3_bind_int(map_, 3, (1 << z) - 1 - y);  // TMS: rows count from the south
        sqlite3_bind_text(map_, 4, key.c_str(), -1, SQLITE_TRANSIENT);
        step(map_);
        ++tiles_;
    }

    void finish() {
        exec(
            "CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row);"
            "CREATE UNIQUE INDEX images_id ON images (tile_id); COMMIT;");
    }
    size_t tiles() const { return tiles_; }
    size_t images() const { return known_.size(); }

private:
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) fail(error ? error : "SQL failed");
    }
    void prepare(sqlite3_stmt** s, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db_));
    }
    void step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) fail(sqlite3_errmsg(db_));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* map_ = nullptr;
    sqlite3_stmt* image_ = nullptr;
    std::unordered_map<std::string, bool> known_;
    size_t tiles_ = 0;
};

void setColor(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void addRings(cairo_t* cr, const Shape& s, double shift, bool close) {
    for (const Ring& r : s.rings) {
        cairo_move_to(cr, r[0].x + shift, r[0].y);
        for (size_t i = 1; i < r.size(); ++i) cairo_line_to(cr, r[i].x + shift, r[i].y);
        if (close) cairo_close_path(cr);
    }
}

void drawZoom(int z, const std::vector<std::vector<Ring>>& land, const std::vector<std::vector<Ring>>& borders,
              Store& store) {
    const double size = static_cast<double>(kTile) * (1 << z);
    const int chunk = std::min(kChunk, static_cast<int>(size));
    const int chunks = static_cast<int>(size) / chunk;
    const std::vector<Shape> landShapes = shapesAt(land, size);
    const std::vector<Shape> borderShapes = shapesAt(borders, size);
    const double borderWidth = std::min(1.0, 0.5 + 0.1 * z);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, chunk, chunk);
    cairo_t* cr = cairo_create(surface);
    for (int cy = 0; cy < chunks; ++cy) {
        for (int cx = 0; cx < chunks; ++cx) {
            const double ox = cx * chunk, oy = cy * chunk;
            cairo_identity_matrix(cr);
            setColor(cr, kSea);
            cairo_paint(cr);
            cairo_translate(cr, -ox, -oy);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            setColor(cr, kLand);
            for (const Shape& s : landShapes) {
                for (double shift : s.shifts) {
                    if (!s.box.meets(ox, oy, ox + chunk, oy + chunk, shift)) continue;
                    addRings(cr, s, shift, true);
                    cairo_fill(cr);
                }
            }
            setColor(cr, kBorder);
            cairo_set_line_width(cr, borderWidth);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            for (const Shape& s : borderShapes) {
                for (double shift : s.shifts) {
                    if (!s.box.meets(ox - 2, oy - 2, ox + chunk + 2, oy + chunk + 2, shift)) continue;
                    addRings(cr, s, shift, false);
                    cairo_stroke(cr);
                }
            }
            cairo_surface_flush(surface);
            const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
            const int stride = cairo_image_surface_get_stride(surface) / 4;
            for (int ty = 0; ty < chunk / kTile; ++ty) {
                for (int tx = 0; tx < chunk / kTile; ++tx) {
                    const uint32_t* origin = data + static_cast<ptrdiff_t>(ty) * kTile * stride + tx * kTile;
                    store.tile(z, cx * (chunk / kTile) + tx, cy * (chunk / kTile) + ty, origin, stride);
                }
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_world_map <world-atlas folder> <world_map.mbtiles>\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path source(argv[1]), output(argv[2]);

    std::vector<std::vector<Ring>> land;
    for (Polygon& p : landPolygons(readJson(source / "land-50m.json"))) {
        for (Ring& r : p) unwrap(r, true);
        land.push_back(std::move(p));
    }
    std::vector<std::vector<Ring>> borders;
    for (Ring& line : borderLines(readJson(source / "countries-50m.json"))) {
        unwrap(line, false);
        borders.push_back({std::move(line)});
    }

    fs::path temporary = output;
    temporary += ".tmp";
    std::error_code ignored;
    fs::remove(temporary, ignored);
    size_t tiles = 0, images = 0;
    {
        Store store(temporary);
        const std::pair<const char*, std::string> metadata[] = {
            {"name", "world_map"},
            {"type", "baselayer"},
            {"version", "1"},
            {"description", "Sea, land and country borders of the world"},
            {"format", "png"},
            {"minzoom", "0"},
            {"maxzoom", std::to_string(kMaxZoom)},
            {"bounds", "-180,-85.0511,180,85.0511"},
            {"center", "0,0,1"},
            {"attribution", "Natural Earth (public domain)"},
        };
        for (const auto& [name, value] : metadata) store.metadata(name, value);
        for (int z = 0; z <= kMaxZoom; ++z) drawZoom(z, land, borders, store);
        store.finish();
        tiles = store.tiles(), images = store.images();
    }
    fs::rename(temporary, output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "gen_world_map: " << tiles << " tiles, " << images << " distinct, " << seconds << " s\n";
    return 0;
}
