#pragma once
// A route map as a place of the destination pages (place type 800): a named
// route through a destination with its cover, summary texts, map file and
// the sizes and time stamps of its downloadable parts. Its key in API paths
// and in the offline store is its code, which holds the route id. The
// points along it (read by the offline folder's route points reader, which
// fills linePoints and isolatedPoints) are kept here as data only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "app/model/OstraPlace.h"

class OstraWaypoint;

class OstraPlaceRoute : public OstraPlace {
public:
    OstraPlaceRoute() = default;
    explicit OstraPlaceRoute(core::KeyedUnarchiver& coder) : OstraPlace(coder) {}
    static std::shared_ptr<OstraPlaceRoute> initWithCoder(core::KeyedUnarchiver& coder);

    // An empty route with code = "id" (as it is) and map_url = "map_url".
    static std::shared_ptr<OstraPlaceRoute> _placeFromDict(const Json& dict);
    // Keeps the object as modelDict, runs the place reading, then reads the
    // route's own keys (missing ones give empty texts and 0).
    void _setWithDict(const Json& dict) override;

    // The route id (kept in `code`).
    std::optional<std::string> mapId() const { return code; }
    std::optional<std::string> identifier() const override { return code; }
    int placeType() const override { return 800; }
    // "<OstraPlaceRoute:<name> <id>>".
    std::string description() const override;
    const char* className() const override { return "OstraPlaceRoute"; }

    std::string map_url;
    std::string subtitle;
    std::string covered_places;
    int downloads_count = 0;
    // Bytes, 64-bit: a map file may pass 2 GiB.
    int64_t size = 0;
    int64_t size_basic_info = 0, size_summary = 0, size_map_file = 0, size_points = 0;
    double last_modified_basic_info = 0, last_modified_summary = 0, last_modified_map_file = 0,
           last_modified_points = 0;
    Json modelDict;  // the object the route was read from
    // The summary items (null until loaded) and the points object ("line",
    // "isolated"; null until loaded). Set the points through
    // routes::setPoiDict (app/offline), which also reads the two lists.
    Json summaryArray;
    Json poiDict;
    std::vector<std::shared_ptr<OstraWaypoint>> linePoints, isolatedPoints;
};
