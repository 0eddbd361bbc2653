/*
 * Reads a TopoJSON file into land polygons and border lines in degrees, and offers the projection
 * the other tools draw with. readWorldShapes() drives it: Topology decodes the shared arcs once,
 * land geometries are stitched together from them, and borders are found by counting how many
 * countries use each arc. unwrap() then makes longitudes continuous, so coordinates may leave the
 * range of ±180° and users of the shapes must allow for that. Bad input ends the program through
 * fail().
 */
#include "tools/world_map/WorldShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include <nlohmann/json.hpp>

namespace worldmap {

namespace {

using Json = nlohmann::json;

// The latitude where the Mercator map becomes square: project() puts it on the top edge, and its
// negative on the bottom edge.
constexpr double kMaxLatitude = 85.05112877980659;

Json readJson(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value, which is checked
    // next.
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail(path.string() + " is not a TopoJSON object");
    return j;
}

struct Topology {
    std::vector<Ring> arcs;  // decoded to degrees

    // Missing keys and wrong types throw Json::exception, so this must be built inside the try
    // block of readWorldShapes().
    explicit Topology(const Json& topo) {
        const Json& t = topo.at("transform");
        double sx = t.at("scale")[0], sy = t.at("scale")[1], tx = t.at("translate")[0], ty = t.at("translate")[1];
        for (const Json& arc : topo.at("arcs")) {
            Ring ring;
            ring.reserve(arc.size());
            long x = 0, y = 0;
            for (const Json& p : arc) {
                // Each point is stored as a step from the one before: (10, 5) then (2, -1) means
                // (10, 5) and (12, 4). The sums stay whole numbers until they are scaled, so no
                // rounding error builds up along an arc.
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
            // The complement undoes the encoding of reversed arcs: -1 stands for arc 0 and -3 for
            // arc 2.
            size_t a = static_cast<size_t>(reversed ? ~i : i);
            if (a >= arcs.size()) fail("arc index out of range");
            const Ring& part = arcs[a];
            // The min() below guards against an arc with no points, where skipping one would run
            // past its end.
            const size_t skip = out.empty() ? 0 : 1;
            if (reversed) {
                out.insert(out.end(), part.rbegin() + static_cast<long>(std::min(skip, part.size())), part.rend());
            } else {
                out.insert(out.end(), part.begin() + static_cast<long>(std::min(skip, part.size())), part.end());
            }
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
        // Other geometry types give an empty list and so add no land.
        std::string type = geometry.value("type", "");
        if (type == "Polygon") polygon(geometry.at("arcs"));
        if (type == "MultiPolygon")
            for (const Json& rings : geometry.at("arcs")) polygon(rings);
        return out;
    }
};

// Polygons and multipolygons nest their arc lists to different depths, and the recursion flattens
// either. Direction is dropped, since the count only asks which arc is used; repeats remain for
// the caller to remove.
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

const Json& geometriesOf(const Json& topo, const char* object) {
    const Json& objects = topo.at("objects");
    if (!objects.contains(object)) fail(std::string("the TopoJSON has no object \"") + object + "\"");
    return objects.at(object).at("geometries");
}

// Makes longitudes continuous (no step over 180°). A ring that then fails
// to close by a whole turn goes around a pole: it is closed along that
// pole's edge, so the fill covers the polar cap and not a band across the map.
void unwrap(Ring& ring, bool closeAroundPole) {
    for (size_t i = 1; i < ring.size(); ++i) {
        double d = ring[i].x - ring[i - 1].x;
        // A step from 179 to -179 is -358, which rounds to one turn back, so 360 is added and the
        // point becomes 181. The rest of the ring moves along with it, which keeps the later steps
        // unchanged.
        double shift = -360.0 * std::round(d / 360.0);
        if (shift != 0)
            for (size_t j = i; j < ring.size(); ++j) ring[j].x += shift;
    }
    if (!closeAroundPole || ring.size() < 3) return;
    double turn = ring.back().x - ring.front().x;
    // An ordinary closed ring ends where it began and stops here; only one that went round the
    // globe is about 360 off.
    if (std::fabs(turn) < 180) return;
    double sum = 0;
    for (const Pt& p : ring) sum += p.y;
    // The average latitude tells which pole the ring surrounds. project() later clamps 90 degrees
    // to the map's edge, so the added side runs along that edge.
    double pole = sum < 0 ? -90.0 : 90.0;
    double first = ring.front().x, last = ring.back().x;
    ring.push_back({last, pole});
    ring.push_back({first, pole});
    ring.push_back(ring.front());
}

}  // namespace

// Does not return, and callers count on it: ring() indexes the arcs right after its range check.
void fail(const std::string& message) {
    std::fprintf(stderr, "gen_world_map: %s\n", message.c_str());
    std::exit(1);
}

WorldShapes readWorldShapes(const std::filesystem::path& path) {
    const Json topo = readJson(path);
    WorldShapes shapes;
    try {
        const Topology topology(topo);
        for (const Json& g : geometriesOf(topo, "land")) {
            for (Polygon& p : topology.polygons(g)) {
                for (Ring& r : p) unwrap(r, true);
                shapes.land.push_back(std::move(p));
            }
        }
        // Arcs shared by two different countries are the land borders
        // (coasts belong to one country only).
        std::vector<int> users(topology.arcs.size(), 0);
        for (const Json& g : geometriesOf(topo, "countries")) {
            if (!g.contains("arcs")) continue;
            std::vector<size_t> used;
            collectArcs(g.at("arcs"), used);
            // A country may name the same arc more than once, and without this such an arc would
            // pass for one shared by two countries.
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
            for (size_t a : used)
                if (a < users.size()) ++users[a];
        }
        for (size_t a = 0; a < topology.arcs.size(); ++a) {
            if (users[a] < 2) continue;
            Ring line = topology.arcs[a];
            // Borders are stroked and not filled, so they need continuous longitudes but no
            // closing along a pole.
            unwrap(line, false);
            shapes.borders.push_back(std::move(line));
        }
    } catch (const Json::exception& e) {
        fail(path.string() + ": " + e.what());
    }
    if (shapes.land.empty()) fail(path.string() + " has no land");
    return shapes;
}

// Longitude is not clamped, so 190° lands beyond the east edge, where the shifted world copies
// pick it up. Latitude is clamped because the logarithm grows without bound towards the poles.
// Point (0, 0) maps to the centre of the square, and y grows southwards.
Pt project(Pt p, double size) {
    double lat = std::clamp(p.y, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    double s = std::sin(lat);
    return {(p.x + 180.0) / 360.0 * size, (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * size};
}

}  // namespace worldmap
