#pragma once
// The featured page's content: the whole page ("featured/") with each
// element's entries read into model objects, and the editors' choice of
// photos ("featured/photos/") page by page. Both go through the newer
// client's two-step GET, so a success block may run twice for one call
// (the stored page, then the fresh one); each answer is complete on its own.
//
// Element types and what their entries become (`items`):
//   1 banners   RLFeaturedCarousel (an entry that makes no banner is left out)
//   2 trips     OstraTrip
//   3 photos    OstraWaypoint
//   4 products  RLProduct
//   5 users     OstraUserInfo of the entry's "user", `description` from the entry
//   6 topics    RLToppicEvent
//   7 clubs     RLClubEvent
// Any other type keeps its "data" as received (`rawData`) and has no items.
// Entries that are not objects (for type 1: not arrays) are left out;
// "elements" or "data" that are not arrays read as empty.
//
// Blocks run on the main loop; the class keeps no state. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"
#include "platform/ui/ClassRegistry.h"

class OstraWaypoint;
class RLBanner;

// A topic event. Nulls (and "<null>") read as missing.
class RLToppicEvent {
public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<RLToppicEvent> toppicInfoFromDict(const Json* dict);
    void setWithDict(const Json& dict);

    std::optional<core::Url> coverUrl;         // "cover"
    std::optional<std::string> commentCount;   // "comment_count", the count's digits
    std::optional<std::string> likeCount;      // "liked_count", the count's digits
    std::optional<std::string> content;        // "text"
    std::optional<std::string> url;            // "url", a text
};

// A club event. Nulls (and "<null>") read as missing.
class RLClubEvent {
public:
    static std::shared_ptr<RLClubEvent> clubInfoFromDict(const Json* dict);
    void setWithDict(const Json& dict);

    std::optional<core::Url> coverUrl;               // "cover"
    std::optional<std::string> attendance_count;     // "attendance_count", the count's digits
    std::optional<std::string> title;                // "title"
    std::optional<std::string> text;                 // "text"
    std::optional<std::string> url;                  // "url", a text
};

// One carousel of banners: the item of a type-1 element.
struct RLFeaturedCarousel {
    std::vector<std::shared_ptr<RLBanner>> banners;
};

// One section of the featured page.
struct RLFeaturedElement {
    int type = 0;
    std::optional<std::string> title;  // null: none
    std::optional<std::string> url;    // the header's target, when a text
    std::vector<ui::Value> items;      // model objects (types 1 to 7)
    Json rawData;                      // "data" as received (kept for every type)
};

struct RLFeaturedPage {
    // nullopt when the answer had no "elements" array.
    std::optional<std::vector<RLFeaturedElement>> features;
    // "search_data" as received (the rank overlay's groups).
    Json ranks;
};

struct RLFeaturedPhotosPage {
    // The photos passed in, then the new page in the server's order.
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints;
    // False when "next_start" is null or "<null>"; true otherwise (also when absent).
    bool hasMoreData = true;
};

class RLFeaturedList {
public:
    using Failure = std::function<void(const std::string& message, const std::optional<core::Error>& error)>;

    // The stored page first, then the fresh one; or, for a list the user
    // pulled to reload, the fresh one only (the reload lasts until it comes).
    enum class Answers { StoredThenFresh, FreshOnly };
    static void features(std::function<void(RLFeaturedPage)> success, Failure failure,
                         Answers answers = Answers::StoredThenFresh);
    // "start" is the number of `shown` photos.
    static void featuredWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& shown,
                                  std::function<void(RLFeaturedPhotosPage)> success, Failure failure);

    // The readers of the two answers (also for tests and benchmarks).
    static RLFeaturedPage readFeatures(const Json& answer);
    static RLFeaturedElement readElement(const Json& element);
    static RLFeaturedPhotosPage readPhotos(const std::vector<std::shared_ptr<OstraWaypoint>>& shown,
                                           const Json& answer);
};
