// Version check, splash picture, update marks, analytics, the media files
// (uploads and seeded photos), the stand-in geocoder and the few web pages
// the app opens in its browser.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Missing or unparsable text becomes an empty object, so the callers' own defaults apply, such as
// a splash time of 3000.
Json metaJson(Service& service, const std::string& key) {
    auto text = service.store.meta(key);
    if (!text) return Json::object();
    auto parsed = core::parseJson(*text);
    return parsed.ok() ? *parsed : Json::object();
}

// Answers with the same three keys in every case: an app that is not older gets duration 0 and an
// empty prompt, not a shorter answer.
Answer versionCheck(Service& service, Request& req) {
    Json info = metaJson(service, "version");
    std::string latest = core::stringValue(info, "latest");
    std::string mine = req.queryValue("version").value_or("");
    // Both versions must be known. A request without "version", or a store without "latest",
    // counts as not older and so brings no prompt.
    bool older = !latest.empty() && !mine.empty() && core::compareNumeric(mine, latest) < 0;
    return Answer::json({{"latest", latest},
                         {"duration", older ? core::intValue(info, "duration", 24) : 0},
                         {"prompt", older ? core::stringValue(info, "prompt") : std::string()}});
}

// A geocoder result for a city place, in the outside service's shape.
Json geocoderResult(Service& service, const Item& city) {
    // The components go from the smallest area to the largest: city, province, country. The middle
    // one is left out when the city has neither a province record nor a region.
    const Json& doc = city.doc;
    Json components = Json::array();
    // The English name is preferred, with the plain name as the fallback; the province below
    // follows the same rule.
    std::string name = core::stringValue(doc, "name_en", core::stringValue(doc, "name"));
    components.push_back({{"long_name", name}, {"short_name", name}, {"types", {"locality", "political"}}});
    // A linked province record wins over the free text in "region", which is read when the link
    // leads to no place.
    if (auto province = service.store.item("place", core::idValue(doc, "province_id"))) {
        std::string p = core::stringValue(province->doc, "name_en", core::stringValue(province->doc, "name"));
        components.push_back({{"long_name", p}, {"short_name", p}, {"types", {"administrative_area_level_1", "political"}}});
    } else if (auto region = core::optionalString(doc, "region")) {
        components.push_back({{"long_name", *region}, {"short_name", *region}, {"types", {"administrative_area_level_1", "political"}}});
    }
    std::string code = core::stringValue(doc, "country");
    // Countries are places too, found by their code. When none matches, the code also stands in
    // for the long name, so "XX" would be both long_name and short_name.
    auto countries = service.store.withField("place", "code", code);
    std::string countryName = countries.empty() ? code : core::stringValue(countries.front().doc, "name_en");
    components.push_back({{"long_name", countryName}, {"short_name", code}, {"types", {"country", "political"}}});
    return {{"address_components", components},
            {"formatted_address", name + ", " + countryName},
            {"geometry", {{"location", {{"lat", core::doubleValue(doc, "lat")}, {"lng", core::doubleValue(doc, "lng")}}}}}};
}

// A request with both parameters is answered by "latlng" alone. One with neither gets status 400,
// while a search that finds nothing is an ordinary answer with ZERO_RESULTS.
Answer geocode(Service& service, Request& req) {
    // `nearest` below points into this vector, so it must stay alive and unchanged until the
    // result is built.
    auto cities = service.store.withField("place", "type", 3);
    if (auto latlng = req.queryValue("latlng")) {
        auto parts = core::split(*latlng, ",");
        // Exactly one comma is expected: "30.2" and "30.2,120.1,5" are both refused with 400.
        if (parts.size() != 2) return Answer::json({{"status", "INVALID_REQUEST"}, {"results", Json::array()}}, 400);
        double lat = core::doubleValue(parts[0]), lng = core::doubleValue(parts[1]);
        const Item* nearest = nullptr;
        // Starting from the largest double lets the first city measured become the nearest. The
        // strict comparison then keeps the earlier of two equally distant cities. With no cities
        // `nearest` stays null, which the test after the loop relies on.
        double best = std::numeric_limits<double>::max();
        for (const auto& city : cities) {
            double d = kilometresBetween(lat, lng, core::doubleValue(city.doc, "lat"), core::doubleValue(city.doc, "lng"));
            if (d < best) {
                best = d;
                nearest = &city;
            }
        }
        // Further than a city's surroundings: nothing known there.
        if (!nearest || best > 80) return Answer::json({{"status", "ZERO_RESULTS"}, {"results", Json::array()}});
        return Answer::json({{"status", "OK"}, {"results", Json::array({geocoderResult(service, *nearest)})}});
    }
    if (auto address = req.queryValue("address")) {
        // An address of blanks is empty after trimming and matches no city, which gives
        // ZERO_RESULTS and not an error.
        std::string wanted = core::trimWhitespace(*address);
        Json results = Json::array();
        for (const auto& city : cities) {
            for (const char* key : {"name", "name_en"}) {
                std::string name = core::stringValue(city.doc, key);
                // Matches in both directions: "Hang" finds Hangzhou, and so does the longer
                // "Hangzhou Station". The tests for empty strings are needed because an empty
                // string is contained in any other, so a city lacking one of its names would match
                // every address.
                if (!name.empty() && !wanted.empty() && (core::contains(name, wanted) || core::contains(wanted, name))) {
                    results.push_back(geocoderResult(service, city));
                    // Leaves the loop over the names, so a city whose two names both match is
                    // listed once.
                    break;
                }
            }
        }
        return Answer::json({{"status", results.empty() ? "ZERO_RESULTS" : "OK"}, {"results", results}});
    }
    return Answer::json({{"status", "INVALID_REQUEST"}, {"results", Json::array()}}, 400);
}

// Puts the title and the body into the page as they come, the title twice. Callers must escape any
// stored text before passing it.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" + title + "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

}  // namespace

void addMiscRoutes(Router& router, Service& service) {
    router.get("check_version/", Access::Public, [&service](Request& req) { return versionCheck(service, req); });
    router.get("ipad/check_version/", Access::Public, [&service](Request& req) { return versionCheck(service, req); });
    router.get("splash_screen/", Access::Public, [&service](Request& req) {
        Json splash = metaJson(service, "splash");
        // "time" and "name" are sent in any case, while "photo" and "url" are added just when the
        // seed has them.
        Json answer = {{"time", core::intValue(splash, "time", 3000)}, {"name", core::stringValue(splash, "name")}};
        if (auto key = core::optionalString(splash, "photo_key")) answer["photo"] = Service::mediaUrl(req, *key);
        if (auto url = core::optionalString(splash, "url")) answer["url"] = *url;
        return Answer::json(answer);
    });
    for (const char* path : {"destination/last_modified/", "tp/last_modified/"}) {
        // Takes the path up to its first slash: "destination/last_modified/" reads the key
        // "destination_last_modified", and the other path reads "tp_last_modified".
        std::string key = std::string(path).substr(0, std::string(path).find('/')) + "_last_modified";
        // `key` is captured by value because the string ends with this turn of the loop, long
        // before a request arrives.
        router.get(path, Access::Public, [&service, key](Request&) {
            auto value = service.store.meta(key);
            // A mark that was not set is reported as 0.0.
            return Answer::json({{"last_modified", value ? core::doubleValue(*value) : 0.0}});
        });
    }
    // Accepts whatever is posted and stores nothing; the handler does not even hold the service.
    router.post("analytics/activities/", Access::Public, [](Request&) { return Answer::json({{"ok", true}}); });

    router.get("media/{name}", Access::Public, [&service](Request& req) {
        const std::string& key = req.params[0];
        // The key is tested before the store is asked. A key that fails the test gets the same 404
        // as an unknown one.
        auto upload = Service::isSafeKey(key) ? service.store.upload(key) : std::nullopt;
        if (!upload) return Answer::error(404, kErrorNotFound, "No such file");
        // The path on disk comes from the upload's record, not from the request. A record whose
        // file cannot be answered ends in a 404 with its own text.
        auto file = fileAnswer(service.mediaDir / upload->file, upload->contentType);
        if (!file) return Answer::error(404, kErrorNotFound, "The file is gone");
        return std::move(*file);
    });
    router.get("maps/api/geocode/json", Access::Public, [&service](Request& req) { return geocode(service, req); });

    // Web pages.
    router.get("accounts/reset_password/", Access::Public, [](Request&) {
        return Answer::html(page("Reset your password",
                                 "<p>The stand-in sends no mail. Seeded users keep the passwords of resources/standin/users.json.</p>"));
    });
    router.get("trips/{id}/", Access::Public, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        // A missing trip and one the viewer may not read get the same answer, so the page does not
        // reveal that a private trip exists.
        if (!trip || !canReadTrip(service, *trip, req.userId)) return Answer::error(404, kErrorNotFound, "No such trip");
        std::string body = "<p>" + escapeHtml(core::stringValue(trip->doc, "summary")) + "</p><ul>";
        // The trip being readable is not enough: its waypoints are filtered for this viewer as
        // well.
        for (const auto& wp : visibleWaypoints(service, *trip, req.userId)) {
            std::string key = core::stringValue(wp.doc, "photo_key");
            // Each waypoint is an anchor: shared links point at "#wp<id>".
            body += "<li id=\"wp" + std::to_string(wp.id) + "\">" + escapeHtml(core::stringValue(wp.doc, "text"));
            if (!key.empty()) body += "<br><img width=\"290\" src=\"" + Service::mediaUrl(req, key) + "\">";
            body += "</li>";
        }
        // The name is escaped here because `page` does not do it. The list opened with the summary
        // is closed here too, so a trip without visible waypoints still gives a complete, empty
        // list.
        return Answer::html(page(escapeHtml(core::stringValue(trip->doc, "name")), body + "</ul>"));
    });
}

}  // namespace standin
