#pragma once
// The client of the destination endpoints: six cached GETs through the
// newer client (RLInterfaceManager), each answer read into model objects
// and ready-made section lists. The class keeps no state.
//
// Every operation uses the two-step GET, so `success` may run twice for one
// call (the stored answer, then the fresh one; the fresh request may also
// fail after a stored success): each result is complete on its own and
// replaces what the caller shows. A failure hands over the client's message
// (the server's "prompt", else the error's text) and delivers no partial
// result.
//
// Bad answers never throw: a non-object answer, a list that is not an array,
// an entry that is not an object or of a place type the factory does not
// make is skipped; lists read as empty.
//
// Used by the destination tab, the places and cities lists, the place page
// (issue of the place pages) and the point-of-interest page and its reviews
// (places subsystem). Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/ui/ClassRegistry.h"

class OstraPlace;
class OstraPOI;
class RLReview;

// One section of the place or point-of-interest details. Rows by type:
//   point of interest: 0 [OstraPOI], 1 basic-info rows (Json {"type", "content"}),
//     2 RLReview ... then a text (std::string) when `more`,
//     3 OstraPOI or RLDestinationPOIPair ... then a text when `more`
//   place: 0 [OstraPlace], 1 tool dictionaries (Json {"type", "url"}),
//     2 OstraPlace (the hottest sites)
struct RLDestinationSection {
    int type = 0;
    std::string title;
    std::string footer;
    std::vector<ui::Value> data;
    // Absent for the place's first section (it has no "more" key).
    std::optional<bool> more;
};

// Two nearby points of interest side by side (the last pair of an odd count
// holds one).
using RLDestinationPOIPair = std::vector<std::shared_ptr<OstraPOI>>;

// An element of the destination home: one titled grid section.
struct RLDestinationElement {
    std::string title;                                // "title" (null: empty)
    std::vector<std::shared_ptr<OstraPlace>> places;  // "data"
    bool more = false;                                // "more"
    std::string index;                                // "index", the full list's identifier (as text)
};

struct RLDestinationHome {
    std::vector<RLDestinationElement> destinations;
    Json searchdata = Json::array();  // "search_data", the rank overlay's groups
};

struct RLDestinationPOIDetail {
    std::shared_ptr<OstraPOI> poi;
    std::vector<RLDestinationSection> poidetail;
    bool has_entertainment = false;
};

struct RLDestinationPlaceDetail {
    std::shared_ptr<OstraPlace> place;
    std::vector<RLDestinationSection> result;
};

template <class T>
struct RLDestinationPage {
    // The items passed in, then the new page.
    std::vector<std::shared_ptr<T>> items;
    // False when "next_start" is null or "<null>"; true otherwise (absent too).
    bool next_start = true;
};

class RLDestinationList {
public:
    using Failure = std::function<void(const std::string& message, const std::optional<core::Error>& error)>;

    // "destination/v3/".
    static void destinations(std::function<void(RLDestinationHome)> success, Failure failure);
    // "destination/index_places/<identifier>/" (the caller passes "0" for none).
    static void destinationPlaces(const std::string& identifier,
                                  std::function<void(std::vector<std::shared_ptr<OstraPlace>>)> success,
                                  Failure failure);
    // "destination/place/<type>/<identifier>/" of a point of interest.
    static void destinationPOI(const std::shared_ptr<OstraPOI>& poi, std::function<void(RLDestinationPOIDetail)> success,
                               Failure failure);
    // Where an answer may come from: the stored one first, then the fresh
    // one (a first look), or only the network (a page read again after the
    // user acted elsewhere: a stored answer would show the old counts).
    enum class Source { StoredThenFresh, FreshOnly };
    // "destination/place/<type>/<identifier>/".
    static void destinationPlaceDetail(const std::shared_ptr<OstraPlace>& place,
                                       std::function<void(RLDestinationPlaceDetail)> success, Failure failure,
                                       Source source = Source::StoredThenFresh);
    // ".../tips/?start=<reviews shown>&tip_id=<tipId>".
    // The earlier reviews are taken by value: a caller done with its list
    // moves it in; the page hands them back followed by the new ones.
    static void destinationReviewList(const std::shared_ptr<OstraPOI>& poi,
                                      std::vector<std::shared_ptr<RLReview>> reviews, const std::string& tipId,
                                      std::function<void(RLDestinationPage<RLReview>)> success, Failure failure);
    // ".../cities/?start=<cities shown>".
    static void destinationCitys(const std::shared_ptr<OstraPlace>& place,
                                 const std::vector<std::shared_ptr<OstraPlace>>& cities,
                                 std::function<void(RLDestinationPage<OstraPlace>)> success, Failure failure);

    // ---- Readers (also for tests and benchmarks) ----
    static RLDestinationHome readDestinations(const Json& answer);
    static std::vector<std::shared_ptr<OstraPlace>> readPlaces(const Json& answer, std::string_view key);
    static RLDestinationPOIDetail readPOI(const Json& answer);
    static RLDestinationPlaceDetail readPlaceDetail(const Json& answer);
    // Rows of the nearby section: 1 → [A], 3 → [A, [B, C]], otherwise pairs.
    static std::vector<ui::Value> nearbyRows(const std::vector<std::shared_ptr<OstraPOI>>& pois);
    // Whether a tool dictionary is kept for a place of `placeType`: one with a
    // "type" and either an address (not "<null>") or a type the place shows without one.
    static bool keepsTool(const Json& tool, int placeType);
    // A review page: `reviews`, then the answer's "tips" read as reviews;
    // a "next_start" that is missing ends paging too (only a value goes on).
    // Reading page after page, move the list in: it is extended, not copied.
    static RLDestinationPage<RLReview> readReviewPage(const Json& answer,
                                                      std::vector<std::shared_ptr<RLReview>> reviews);
    // "next_start": false for null and "<null>", true for anything else.
    static bool hasNextStart(const Json& answer);
    // "destination/place/<type>/<identifier>/" with the identifier as one
    // escaped segment; nullopt for a place without a usable identifier.
    static std::optional<std::string> placePath(const OstraPlace& place);
};
