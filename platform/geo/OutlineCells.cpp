/*
 * Cuts map outlines to a rectangle and packs rings of cell points into a compact byte string and
 * back. Closed rings are clipped one side at a time, each pass feeding the next, while open lines
 * are clipped segment by segment and may fall into several runs. Encoding writes counts and point
 * differences as variable-length integers. Decoding reads them in the same order and gives up on
 * the whole blob at the first inconsistency, so the two must change together.
 */
#include "platform/geo/OutlineCells.h"

#include <algorithm>

namespace geo::outline {

namespace {

// One side of Sutherland-Hodgman: `inside` says which points are in,
// `cross` where an edge crosses the side.
template <typename Inside, typename Cross>
std::vector<Vec> clipSide(const std::vector<Vec>& in, Inside inside, Cross cross) {
    std::vector<Vec> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    // Starting from the last point makes the closing edge part of the walk, so the ring need not
    // repeat its first point.
    Vec prev = in.back();
    bool prevIn = inside(prev);
    for (const Vec& p : in) {
        const bool pIn = inside(p);
        if (pIn != prevIn) out.push_back(cross(prev, p));
        if (pIn) out.push_back(p);
        prev = p, prevIn = pIn;
    }
    return out;
}

// Liang-Barsky: the part of segment a-b inside the rectangle, if any.
bool clipSegment(Vec& a, Vec& b, double x0, double y0, double x1, double y1) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is out if it lies beyond it, otherwise the side sets
        // no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Entering sides raise t0, leaving sides lower t1. From x = -5 to 15 against 0..10, t0
        // becomes 0.25 and t1 0.75.
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const Vec start{a.x + t0 * dx, a.y + t0 * dy}, end{a.x + t1 * dx, a.y + t1 * dy};
    a = start, b = end;
    return true;
}

// Seven bits per byte, lowest first; the high bit says more follow. 300 becomes 0xAC 0x02.
void putVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Folds the sign into the lowest bit so small differences stay short either way: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Once cleared, ok stays false, so one check can cover several reads.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p == end) break;
            uint8_t b = *p++;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
};

}  // namespace

std::vector<Vec> clipRingToRect(const std::vector<Vec>& ring, double x0, double y0, double x1, double y1) {
    // The divisor cannot be zero: clipSide asks for a crossing only when the two ends lie on
    // different sides.
    auto atX = [](double x) { return [x](Vec a, Vec b) { return Vec{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; }; };
    auto atY = [](double y) { return [y](Vec a, Vec b) { return Vec{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; }; };
    std::vector<Vec> out = clipSide(ring, [&](Vec p) { return p.x >= x0; }, atX(x0));
    out = clipSide(out, [&](Vec p) { return p.x <= x1; }, atX(x1));
    out = clipSide(out, [&](Vec p) { return p.y >= y0; }, atY(y0));
    return clipSide(out, [&](Vec p) { return p.y <= y1; }, atY(y1));
}

std::vector<std::vector<Vec>> clipLineToRect(const std::vector<Vec>& line, double x0, double y0, double x1, double y1) {
    std::vector<std::vector<Vec>> out;
    bool open = false;
    for (size_t i = 1; i < line.size(); ++i) {
        Vec a = line[i - 1], b = line[i];
        const bool startsInside = a.x >= x0 && a.x <= x1 && a.y >= y0 && a.y <= y1;
        if (!clipSegment(a, b, x0, y0, x1, y1)) {
            open = false;
            continue;
        }
        if (!open || !startsInside) out.push_back({a});
        out.back().push_back(b);
        // A segment cut short leaves the rectangle: the next one starts a new run.
        open = b.x == line[i].x && b.y == line[i].y;
    }
    return out;
}

std::vector<uint8_t> encodeRings(const std::vector<CellRing>& rings) {
    std::vector<uint8_t> out;
    putVarint(out, rings.size());
    for (const CellRing& ring : rings) {
        putVarint(out, ring.size());
        // Differences restart from zero in each ring: (100,50), (98,53) is written as the zigzag
        // values 200, 100, 3, 6.
        int64_t x = 0, y = 0;
        for (const CellPoint& p : ring) {
            putVarint(out, zigzag(p.x - x));
            putVarint(out, zigzag(p.y - y));
            x = p.x, y = p.y;
        }
    }
    return out;
}

std::optional<std::vector<CellRing>> decodeRings(const uint8_t* data, size_t size) {
    Reader in{data, data + size};
    const uint64_t count = in.varint();
    // Every ring takes at least one byte: a larger count is a broken blob.
    if (!in.ok || count > size) return std::nullopt;
    std::vector<CellRing> rings;
    rings.reserve(count);
    for (uint64_t r = 0; r < count; ++r) {
        const uint64_t points = in.varint();
        // A point takes at least two bytes, which bounds the count before memory is reserved for
        // it.
        if (!in.ok || points > static_cast<uint64_t>(in.end - in.p) / 2) return std::nullopt;
        CellRing ring;
        ring.reserve(points);
        int64_t x = 0, y = 0;
        for (uint64_t i = 0; i < points; ++i) {
            x += unzigzag(in.varint());
            y += unzigzag(in.varint());
            if (!in.ok || x < 0 || y < 0 || x > kOutlineCellUnits || y > kOutlineCellUnits) return std::nullopt;
            ring.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
        }
        rings.push_back(std::move(ring));
    }
    // Bytes left over after the last ring also reject the blob.
    if (in.p != in.end) return std::nullopt;
    return rings;
}

}  // namespace geo::outline
