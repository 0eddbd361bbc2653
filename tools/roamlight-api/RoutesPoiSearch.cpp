// The place searches: points of interest near a centre or by name, points
// near photo locations, and the points users add or change.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/SearchFold.h"
#include "platform/core/Strings.h"
#include "platform/geo/Location.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Input.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr double kPhotoNearbyMetres = 2000;
// Photo locations asked about at once: far more than a pick of photos holds.
constexpr size_t kMaxPhotoLocations = 1000;

// "latitude" and "longitude" as a point on the globe; nullopt when either
// is missing, no number or off the globe.
std::optional<geo::Coordinate> coordinateFields(const Request& req) {
    auto lat = numberField(req, "latitude"), lng = numberField(req, "longitude");
    if (!lat || !lng || !geo::CoordinateIsValid({*lat, *lng})) return std::nullopt;
    return geo::Coordinate{*lat, *lng};
}

struct PoiQuery {
    std::string keyword;
    int category = 0;
    size_t start = 0, count = 20;
    std::optional<geo::Coordinate> centre;
};

PoiQuery poiQueryOf(const Request& req) {
    PoiQuery q;
    q.keyword = core::foldedForSearch(req.queryValue("keyword").value_or(""));
    q.category = static_cast<int>(numberField(req, "category").value_or(0));
    q.start = static_cast<size_t>(std::clamp(numberField(req, "start").value_or(0), 0.0, 1.0e9));
    q.count = static_cast<size_t>(std::clamp(numberField(req, "count").value_or(20), 1.0, 100.0));
    q.centre = coordinateFields(req);
    return q;
}

geo::Coordinate poiCoordinate(const Item& poi) {
    return {core::doubleValue(poi.doc, "lat"), core::doubleValue(poi.doc, "lng")};
}

// Every spelling a reader may see of a text: as stored, and as the answer
// says it in either language.
void addSpellings(std::vector<std::string>& out, const std::string& text) {
    if (text.empty()) return;
    out.push_back(text);
    for (Language language : {Language::English, Language::Chinese}) out.push_back(phrasebook().say(text, language));
}

// Whether a point's name, address or city, in any spelling, holds the
// (folded) keyword: a row shows them in the reader's language, so a name
// read there finds the place in either interface, typed with or without its
// accents. City names are looked up once per search.
class KeywordMatch {
public:
    KeywordMatch(Service& service, std::string keyword) : service_(service), keyword_(std::move(keyword)) {}
    bool operator()(const Item& poi) {
        if (keyword_.empty()) return true;
        std::vector<std::string> texts;
        for (const char* key : {"name", "name_en", "address"}) addSpellings(texts, core::stringValue(poi.doc, key));
        for (const auto& name : cityNames(core::idValue(poi.doc, "city_id"))) addSpellings(texts, name);
        return std::any_of(texts.begin(), texts.end(), [this](const std::string& text) {
            return core::contains(core::foldedForSearch(text), keyword_);
        });
    }

private:
    const std::vector<std::string>& cityNames(uint64_t id) {
        auto found = cities_.find(id);
        if (found != cities_.end()) return found->second;
        std::vector<std::string> names;
        if (auto city = id ? service_.store.item("place", id) : std::nullopt)
            for (const char* key : {"name", "name_en"}) names.push_back(core::stringValue(city->doc, key));
        return cities_.emplace(id, std::move(names)).first->second;
    }
    Service& service_;
    std::string keyword_;
    std::map<uint64_t, std::vector<std::string>> cities_;
};

// A point as a search row: its address without the parts its name already
// says ("Riverside, Interlaken" at "Riverside, Interlaken, Interlaken"), each
// part once. An address with nothing left goes empty, and the row names the
// larger places instead; the stored address stays as it is.
Json searchRow(Service& service, const Item& poi, const Request& req) {
    Json row = placeDict(service, poi, req.userId, req, Detail::Brief);
    const auto address = row.find("address");
    if (address == row.end() || !address->is_string() || *address == "<null>") return row;
    const auto nameParts = core::split(core::stringValue(poi.doc, "name"), ", ");
    std::vector<std::string> kept;
    for (const auto& part : core::split(address->get<std::string>(), ", ")) {
        const std::string trimmed = core::trimSpacesAndTabs(part);
        if (trimmed.empty() || std::find(nameParts.begin(), nameParts.end(), trimmed) != nameParts.end() ||
            std::find(kept.begin(), kept.end(), trimmed) != kept.end())
            continue;
        kept.push_back(trimmed);
    }
    *address = core::join(kept, ", ");
    return row;
}

// Points of the category (0: any) whose name holds the keyword, nearest the
// centre first when there is one; one page of them. `withDistance`: each
// carries its "distance" from the centre in km.
Json poiPage(Service& service, const Request& req, const PoiQuery& q, bool withDistance = false) {
    std::vector<Item> found;
    KeywordMatch matches(service, q.keyword);
    for (auto& poi : service.store.withField("place", "type", 5)) {
        if (q.category != 0 && core::intValue(poi.doc, "category") != q.category) continue;
        if (!matches(poi)) continue;
        found.push_back(std::move(poi));
    }
    if (q.centre) {
        const geo::Coordinate c = *q.centre;
        std::stable_sort(found.begin(), found.end(), [c](const Item& a, const Item& b) {
            return geo::distanceBetween(c, poiCoordinate(a)) < geo::distanceBetween(c, poiCoordinate(b));
        });
    }
    Json items = Json::array();
    for (size_t i = q.start; i < found.size() && items.size() < q.count; ++i) {
        Json item = searchRow(service, found[i], req);
        if (withDistance && q.centre)
            item["distance"] = std::round(geo::distanceBetween(*q.centre, poiCoordinate(found[i])) / 10) / 100;
        items.push_back(std::move(item));
    }
    return {{"items", items}, {"more", q.start + q.count < found.size()}};
}

// The "[[lat,lng],...]" text of photo locations; nullopt when it is not one.
std::optional<std::vector<geo::Coordinate>> photoLocations(const std::string& text) {
    // Each location a list of two numbers: three values.
    auto parsed = boundedJson(text, 1 + kMaxPhotoLocations * 3);
    if (!parsed || !parsed->is_array() || parsed->size() > kMaxPhotoLocations) return std::nullopt;
    const Json& list = *parsed;
    std::vector<geo::Coordinate> out;
    for (const auto& pair : list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) return std::nullopt;
        out.push_back({pair[0].get<double>(), pair[1].get<double>()});
    }
    return out;
}

Answer savePoi(Service& service, Request& req, std::optional<Item> existing) {
    const std::string name = req.formValue("name").value_or("");
    if (name.find_first_not_of(' ') == std::string::npos)
        return Answer::error(400, kErrorBadRequest, "A place needs a name.");
    if (auto refusal = refuseLongTexts(req, {kPlaceName, kPlaceAddress, kPlacePhone})) return *refusal;
    const auto at = coordinateFields(req);
    if (!at) return Answer::error(400, kErrorBadRequest, "A place needs a latitude and a longitude on the globe.");
    Json doc = existing ? Json::object() : Json{{"type", 5}, {"verified", false}, {"creator", req.userId}};
    doc["name"] = name;
    doc["address"] = req.formValue("address").value_or("");
    doc["tel"] = req.formValue("tel").value_or("");
    doc["category"] = static_cast<int>(numberField(req, "category").value_or(0));
    doc["lat"] = at->latitude;
    doc["lng"] = at->longitude;
    uint64_t id = 0;
    if (existing) {
        id = existing->id;
        service.store.editItem("place", id, [&](Item& place) { place.doc.update(doc); });
    } else {
        id = service.store.insert("place", 0, req.userId, 0, doc);
    }
    return Answer::json(placeDict(service, *service.store.item("place", id), req.userId, req, Detail::Brief));
}

}  // namespace

void addPoiSearchRoutes(Router& router, Service& service) {
    router.get("place/pois/nearby/", Access::Public, [&service](Request& req) {
        PoiQuery q = poiQueryOf(req);
        if (!q.centre)
            return Answer::error(400, kErrorBadRequest, "A nearby search needs a latitude and a longitude on the globe.");
        return Answer::json(poiPage(service, req, q, true));
    });
    router.get("place/pois/", Access::Public, [&service](Request& req) {
        return Answer::json(poiPage(service, req, poiQueryOf(req)));
    });
    router.post("place/pois/", Access::SignedIn, [&service](Request& req) { return savePoi(service, req, std::nullopt); });
    router.add("PUT", "place/pois/{id}/", Access::SignedIn, [&service](Request& req) {
        auto poi = service.store.item("place", req.idParam(0));
        if (!poi || core::intValue(poi->doc, "type") != 5)
            return Answer::error(404, kErrorNotFound, "No such place");
        if (core::idValue(poi->doc, "creator") != req.userId)
            return Answer::error(403, kErrorForbidden, "Only the one who added this place can change it.");
        return savePoi(service, req, poi);
    });
    router.get("trips/pois/nearby/", Access::Public, [&service](Request& req) {
        auto points = photoLocations(req.queryValue("locations").value_or(""));
        if (!points)
            return Answer::error(
                400, kErrorBadRequest,
                "\"locations\" is a list of at most " + std::to_string(kMaxPhotoLocations) + " [latitude, longitude].");
        Json out = Json::array();
        for (const auto& poi : service.store.withField("place", "type", 5)) {
            const geo::Coordinate at = poiCoordinate(poi);
            const bool near = std::any_of(points->begin(), points->end(), [at](const geo::Coordinate& p) {
                return geo::distanceBetween(p, at) <= kPhotoNearbyMetres;
            });
            if (near) out.push_back(searchRow(service, poi, req));
        }
        return Answer::json(out);
    });
}

}  // namespace standin
