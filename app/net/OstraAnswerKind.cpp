#include "app/net/OstraAnswerKind.h"

#include <array>
#include <vector>

namespace {

// The most a legitimate answer of each kind holds, with room to spare: a
// page of twenty rows with their comments holds a few thousand values; a
// trip of thousands of waypoints some hundred thousand; a long track about
// ten values a point.
constexpr core::JsonBudget kPageBudget{200'000, 24ull << 20};
constexpr core::JsonBudget kTripBudget{1'000'000, 96ull << 20};
constexpr core::JsonBudget kTrackBudget{2'000'000, 160ull << 20};

struct KindOfPath {
    std::string_view pattern;  // path segments; "*" is any one segment
    OstraAnswerKind kind;
};

constexpr std::array kKindsOfPaths = {
    KindOfPath{"trips/*/trackpoints/", OstraAnswerKind::Track},
    KindOfPath{"accounts/trips/resumable/*/", OstraAnswerKind::Track},
    KindOfPath{"trips/*/waypoints/", OstraAnswerKind::Trip},
    KindOfPath{"trips/*/schedule/", OstraAnswerKind::Trip},
    KindOfPath{"route_maps/*/", OstraAnswerKind::Trip},
    KindOfPath{"users/*/places/", OstraAnswerKind::Trip},
};

// The path of a URL or of a path with a query: scheme and host, query and
// fragment gone, leading "/" too.
std::string_view answerPathOf(std::string_view url) {
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        auto slash = url.find('/', scheme + 3);
        url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
    }
    url = url.substr(0, url.find_first_of("?#"));
    while (!url.empty() && url.front() == '/') url.remove_prefix(1);
    return url;
}

// The segments of a path that ends with "/", without that last "/".
std::vector<std::string_view> segmentsOf(std::string_view path) {
    std::vector<std::string_view> segments;
    path.remove_suffix(1);
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// Whether `path` ends with the segments of `pattern` (both end with "/").
bool endsWithPattern(std::string_view path, std::string_view pattern) {
    if (path.empty() || path.back() != '/') return false;
    const auto actual = segmentsOf(path), wanted = segmentsOf(pattern);
    if (actual.size() < wanted.size()) return false;
    const size_t offset = actual.size() - wanted.size();
    for (size_t i = 0; i < wanted.size(); ++i) {
        const std::string_view segment = actual[offset + i];
        if (segment.empty() || (wanted[i] != "*" && wanted[i] != segment)) return false;
    }
    return true;
}

}  // namespace

OstraAnswerKind ostraAnswerKindForURL(std::string_view url) {
    const std::string_view path = answerPathOf(url);
    for (const auto& entry : kKindsOfPaths)
        if (endsWithPattern(path, entry.pattern)) return entry.kind;
    return OstraAnswerKind::Page;
}

const core::JsonBudget& ostraAnswerBudget(OstraAnswerKind kind) {
    switch (kind) {
        case OstraAnswerKind::Trip: return kTripBudget;
        case OstraAnswerKind::Track: return kTrackBudget;
        case OstraAnswerKind::Page: break;
    }
    return kPageBudget;
}

core::Result<Json> ostraParseAnswer(std::string_view body, OstraAnswerKind kind) {
    return core::parseJson(body, ostraAnswerBudget(kind));
}
