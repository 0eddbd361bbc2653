#pragma once
// The feeds of a place, on the feed list base (RLFeedViewController):
//
// RLDestinationPlaceExploreFeedViewController: the place's own feed,
// "destination/place/<type>/<id>/feed/", further pages with
// "?since_id=<cursor>". An answer's "items" are runs of one user's
// waypoints (a list each, the first element a waypoint); each run whose
// first waypoint has a text or a photo becomes one nearby-waypoint item
// (type 4, the waypoint, its user, "waypoint_count" = the run's length).
// Empty runs, runs starting with null or "<null>", runs that are no list
// and waypoints without text and photo are dropped and not counted. The
// cursor is "since_id" only when the page made more than 10 items, else 0
// (the end). The first page replaces the items, a further one appends.
//
// RLPhoneDestinationNearbyFeedViewController: the feed around a position,
// "feeds/around/?single=1&lat=<lat>&lng=<lng>", further pages
// "feeds/around/?single=1&since_id=0,0,<cursor>&lat=..&lng=..". After the
// place feed's reading, a "since_id" of exactly three comma-separated parts
// makes the cursor its third part while the whole feed holds more than 10
// items (else 0); any other "since_id" leaves the place feed's cursor.
//
// Both: a failed page keeps the items and the cursor (the base's
// handling); the empty picture is "destination_place_explore_feed_empty".
// Keys "place" (both), "data" (the place feed), "coord" / "latitude" and
// "longitude" (the nearby feed). Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/RLFeedViewController.h"
#include "platform/geo/Coordinate.h"

class OstraPlace;

// The reading both feeds share (public for tests and benchmarks).
struct RLDestinationFeedReader {
    // One answer's "items" (anything but a list: none).
    static std::vector<std::shared_ptr<RLFeedItem>> feedListFromJSON(const Json& items);
    // 0 for missing, null, "<null>" or no whole number; else the value.
    static uint64_t moreDataIndexFromJSON(const Json* value);
    // The nearby feed's cursor from "since_id" given the items held after
    // the page; nullopt when "since_id" is not three comma-separated parts.
    static std::optional<uint64_t> nearbyCursor(const Json* sinceId, size_t itemsHeld);
    // More than this many usable items on a page (or in the nearby feed)
    // keep the paging going.
    static constexpr size_t kPageEnd = 10;
};

class RLDestinationPlaceExploreFeedViewController : public RLFeedViewController {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceExploreFeedViewController";
    static constexpr const char* kEmptyImage = "destination_place_explore_feed_empty";
    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLDestinationStoryboard"; }
    static std::shared_ptr<RLDestinationPlaceExploreFeedViewController> create();
    static void registerClass();

    std::shared_ptr<OstraPlace> place;
    virtual void setPlace(const std::shared_ptr<OstraPlace>& value) { place = value; }

    std::optional<std::string> loadModelURL() override;
    std::optional<std::string> loadModelMoreURL() override;
    std::optional<std::string> emptyContentImageName() override { return std::string(kEmptyImage); }
    void loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response) override;
    void loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) override;

protected:
    // Reads a page into `feeds` (replacing or appending) and sets the cursor.
    void readPage(const std::shared_ptr<OstraJsonResponse>& response, bool append);
};

class RLPhoneDestinationNearbyFeedViewController : public RLDestinationPlaceExploreFeedViewController {
public:
    static constexpr const char* kClassName = "RLPhoneDestinationNearbyFeedViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPhoneDestinationNearbyFeedViewController> create();
    static void registerClass();

    // A bare place at that position.
    void setCoord(geo::Coordinate coord);
    geo::Coordinate coord() const;

    std::optional<std::string> loadModelURL() override;
    std::optional<std::string> loadModelMoreURL() override;
    void loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response) override;
    void loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) override;

private:
    void applyNearbyCursor(const std::shared_ptr<OstraJsonResponse>& response);
};
