/*
 * Turns feed answers into list items and keeps the cursor that the next page is asked with. The
 * place feed builds its addresses from its place and passes each answer to readPage, which fills
 * the item list and the cursor before the base class handles the same answer. The nearby feed runs
 * through that same path with its own addresses and then settles the cursor once more as its last
 * step. Both classes share the reader, the item list and the cursor, so the order of reading, base
 * handling and cursor correction matters.
 */
#include "app/destination/RLDestinationPlaceFeeds.h"

#include "app/destination/DestinationScenes.h"
#include "app/destination/RLDestinationList.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/ui/Storyboard.h"

namespace {

// A missing entry can arrive as a real JSON null or as the text "<null>", and both count as
// missing here.
bool placeFeedNullEntry(const Json& value) {
    return value.is_null() || (value.is_string() && value.get<std::string>() == "<null>");
}

// Gives nullptr for no response, no JSON or an answer that is not an object, so callers need a
// single null test before reading the field.
const Json* placeFeedField(const std::shared_ptr<OstraJsonResponse>& response, const char* key) {
    const Json* answer = response ? response->responseJSON() : nullptr;
    if (!answer || !answer->is_object()) return nullptr;
    return core::field(*answer, key);
}

// Degrees as a number or a text (the runner hands "47.05" as text).
double placeFeedDegrees(const ui::Value& value) {
    // The possible types are tried in turn, and a value that is none of them counts as 0 degrees.
    if (auto number = value.get<double>()) return *number;
    if (auto whole = value.get<uint64_t>()) return static_cast<double>(*whole);
    if (auto text = value.get<std::string>()) {
        Json json = *text;
        return core::toDouble(&json, 0);
    }
    return 0;
}

}  // namespace

// ---- Reading ----

std::vector<std::shared_ptr<RLFeedItem>> RLDestinationFeedReader::feedListFromJSON(const Json& items) {
    std::vector<std::shared_ptr<RLFeedItem>> out;
    if (!items.is_array()) return out;
    for (const Json& run : items) {
        // The empty test has to come before front(), which must not be called on an empty array. A
        // bad run is skipped and the runs after it are still read.
        if (!run.is_array() || run.empty() || placeFeedNullEntry(run.front()) || !run.front().is_object()) continue;
        auto waypoint = OstraWaypoint::waypointFromDict(run.front());
        if (!waypoint || !(waypoint->hasText() || waypoint->hasPhoto())) continue;
        auto item = std::make_shared<RLFeedItem>();
        item->type = RLFeedItemType::NearbyWaypoint;
        item->waypoint = waypoint;
        item->user = waypoint->userInfo;
        // The count is the length of the whole run although just its first waypoint is read: a run
        // of three gives one item with a count of 3.
        item->waypointCount = static_cast<int>(run.size());
        out.push_back(std::move(item));
    }
    return out;
}

// Uses the trips page's parser, so a cursor is read by the same rules in both lists.
uint64_t RLDestinationFeedReader::moreDataIndexFromJSON(const Json* value) {
    return RLDestinationTripsPage::cursorValue(value);
}

// The two results without a cursor differ: nullopt tells the caller to leave its cursor alone,
// while 0 tells it that the feed has ended. With "0,0,57" and 11 items held the result is 57, with
// 10 items held it is 0, and a plain "57" gives nullopt.
std::optional<uint64_t> RLDestinationFeedReader::nearbyCursor(const Json* sinceId, size_t itemsHeld) {
    if (!sinceId) return std::nullopt;
    std::string text;
    // A number becomes text to go through the same split. It holds no comma, so it ends as nullopt
    // like any other single part.
    if (sinceId->is_string())
        text = sinceId->get<std::string>();
    else if (sinceId->is_number())
        text = sinceId->dump();
    else
        return std::nullopt;
    auto parts = core::split(text, ",");
    if (parts.size() != 3) return std::nullopt;
    // Tested after the shape, so a "since_id" of another form gives nullopt even when few items
    // are held.
    if (itemsHeld <= kPageEnd) return 0;
    Json third = parts[2];
    return moreDataIndexFromJSON(&third);
}

// ---- The place's feed ----

std::shared_ptr<RLDestinationPlaceExploreFeedViewController> RLDestinationPlaceExploreFeedViewController::create() {
    registerClass();
    return destination::makeScene<RLDestinationPlaceExploreFeedViewController>();
}

void RLDestinationPlaceExploreFeedViewController::registerClass() {
    // The static's initializer runs once per process, so create() can call this each time without
    // registering the scene twice.
    static const bool done = [] {
        RLFeedViewController::registerNib();
        destination::registerOlderScene<RLDestinationPlaceExploreFeedViewController>(
            [] { return initWithNibName<RLDestinationPlaceExploreFeedViewController>(kNibName); })
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLDestinationPlaceExploreFeedViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::shared_ptr<OstraPlace>>(
                "data", [](RLDestinationPlaceExploreFeedViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<std::string>("placeKey", [](RLDestinationPlaceExploreFeedViewController& self, std::string key) {
                self.setPlace(destinationPlaceFromKey(key));
            });
        return true;
    }();
    (void)done;
}

// Without a place, or with one that has no path, there is no address. The further-page address
// builds on this one and then has none either.
std::optional<std::string> RLDestinationPlaceExploreFeedViewController::loadModelURL() {
    auto base = place ? RLDestinationList::placePath(*place) : std::nullopt;
    if (!base) return std::nullopt;
    return *base + "feed/";
}

std::optional<std::string> RLDestinationPlaceExploreFeedViewController::loadModelMoreURL() {
    auto first = loadModelURL();
    if (!first) return std::nullopt;
    // The cast makes the argument match %llu on platforms where uint64_t is not unsigned long
    // long.
    return core::format("%s?since_id=%llu", first->c_str(), static_cast<unsigned long long>(moreDataIndex));
}

// Fills the list and the cursor from one answer. An answer without "items" reads as an empty page:
// as a first page it empties the list, as a further one it adds nothing, and both set the cursor
// to 0.
void RLDestinationPlaceExploreFeedViewController::readPage(const std::shared_ptr<OstraJsonResponse>& response,
                                                            bool append) {
    const Json* items = placeFeedField(response, "items");
    auto read = items ? RLDestinationFeedReader::feedListFromJSON(*items) : std::vector<std::shared_ptr<RLFeedItem>>();
    // Counts usable items, not raw runs: 12 runs of which 3 are dropped make 9 items and end the
    // paging. This must stay ahead of the move below, which takes the items out of the list being
    // counted.
    moreDataIndex = read.size() > RLDestinationFeedReader::kPageEnd
                        ? RLDestinationFeedReader::moreDataIndexFromJSON(placeFeedField(response, "since_id"))
                        : 0;
    // A further page that arrives while no list is held is stored like a first page.
    if (append && feeds)
        feeds->insert(feeds->end(), read.begin(), read.end());
    else
        feeds = std::move(read);
}

void RLDestinationPlaceExploreFeedViewController::loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response) {
    // Read first, so the base handling already finds the new items and cursor in place.
    readPage(response, false);
    RLFeedViewController::loadModelSucceed(response);
}

void RLDestinationPlaceExploreFeedViewController::loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) {
    readPage(response, true);
    RLFeedViewController::loadMoreSucceed(response);
}

// ---- The feed around a position ----

std::shared_ptr<RLPhoneDestinationNearbyFeedViewController> RLPhoneDestinationNearbyFeedViewController::create() {
    registerClass();
    return destination::makeScene<RLPhoneDestinationNearbyFeedViewController>();
}

void RLPhoneDestinationNearbyFeedViewController::registerClass() {
    static const bool done = [] {
        RLFeedViewController::registerNib();
        destination::registerOlderScene<RLPhoneDestinationNearbyFeedViewController>(
            [] { return initWithNibName<RLPhoneDestinationNearbyFeedViewController>(kNibName); })
            .receive<std::shared_ptr<OstraPlace>>(
                "place", [](RLPhoneDestinationNearbyFeedViewController& self, std::shared_ptr<OstraPlace> place) {
                    self.setPlace(std::move(place));
                })
            .receive<geo::Coordinate>("coord", [](RLPhoneDestinationNearbyFeedViewController& self,
                                                  geo::Coordinate coord) { self.setCoord(coord); })
            .anyValue("latitude",
                      [](RLPhoneDestinationNearbyFeedViewController& self, const ui::Value& value) {
                          // Latitude and longitude arrive as separate keys, so each keeps the
                          // other half from the current position. Starting without a place,
                          // "47.05" gives (47.05, 0), and a longitude of 8.3 then gives (47.05,
                          // 8.3); the order does not matter.
                          self.setCoord(geo::CoordinateMake(placeFeedDegrees(value), self.coord().longitude));
                      })
            .anyValue("longitude", [](RLPhoneDestinationNearbyFeedViewController& self, const ui::Value& value) {
                self.setCoord(geo::CoordinateMake(self.coord().latitude, placeFeedDegrees(value)));
            });
        return true;
    }();
    (void)done;
}

// Builds a new place instead of changing the held one, which the caller that set it may still
// share.
void RLPhoneDestinationNearbyFeedViewController::setCoord(geo::Coordinate coord) {
    auto bare = std::make_shared<OstraPlace>();
    bare->coord = coord;
    setPlace(bare);
}

geo::Coordinate RLPhoneDestinationNearbyFeedViewController::coord() const {
    return place ? place->coord : geo::CoordinateMake(0, 0);
}

// Needs just the coordinates of the place, so a bare place from setCoord is enough.
std::optional<std::string> RLPhoneDestinationNearbyFeedViewController::loadModelURL() {
    if (!place) return std::nullopt;
    return core::format("feeds/around/?single=1&lat=%f&lng=%f", place->coord.latitude, place->coord.longitude);
}

std::optional<std::string> RLPhoneDestinationNearbyFeedViewController::loadModelMoreURL() {
    if (!place) return std::nullopt;
    return core::format("feeds/around/?single=1&since_id=0,0,%llu&lat=%f&lng=%f",
                        static_cast<unsigned long long>(moreDataIndex), place->coord.latitude,
                        place->coord.longitude);
}

// Looks at all items held, while readPage judged the last page alone. If 11 items are held and a
// page adds 4, readPage sets the cursor to 0, but 15 are now held, so "0,0,80" sets it to 80 and
// paging goes on.
void RLPhoneDestinationNearbyFeedViewController::applyNearbyCursor(const std::shared_ptr<OstraJsonResponse>& response) {
    auto cursor =
        RLDestinationFeedReader::nearbyCursor(placeFeedField(response, "since_id"), feeds ? feeds->size() : 0);
    if (cursor) moreDataIndex = *cursor;
}

void RLPhoneDestinationNearbyFeedViewController::loadModelSucceed(const std::shared_ptr<OstraJsonResponse>& response) {
    // The inherited handling must run first: it sets the cursor that is corrected here and fills
    // the list whose size decides the correction.
    RLDestinationPlaceExploreFeedViewController::loadModelSucceed(response);
    applyNearbyCursor(response);
}

void RLPhoneDestinationNearbyFeedViewController::loadMoreSucceed(const std::shared_ptr<OstraJsonResponse>& response) {
    RLDestinationPlaceExploreFeedViewController::loadMoreSucceed(response);
    applyNearbyCursor(response);
}
