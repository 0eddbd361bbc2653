#pragma once
// A place of the destination guide: a country, a province or city, a sight,
// a point of interest or a route map. placeFromDict turns any place object
// of an answer into the subclass its "type" names; the object then reads its
// fields, its chain of larger places and, for place pages, its "hottest"
// items and sub-lists. A place can load its detail page, and the signed-in
// user can mark it as a place to go (wish to go) or as visited (been here).
//
// Threads: main loop. Requests run on the place's own accessor; their
// blocks run later on the main loop and keep the place alive until then.
// Make places with std::make_shared (requests use shared_from_this).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/RLModelBase.h"
#include "platform/core/HeapOptional.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Url.h"
#include "platform/geo/Coordinate.h"

class OstraPassportInfo;
class OstraPlace;
class OstraWaypoint;
class RLPlaceSubitem;
class RLReview;

// One entry of a place page's "hottest" list: a waypoint, a place or the
// address of a photo.
using OstraPlaceHotItem = std::variant<std::shared_ptr<OstraWaypoint>, std::shared_ptr<OstraPlace>, core::Url>;

class OstraPlace : public RLModelBase, public core::Archivable {
public:
    using ActionBlock = std::function<void()>;
    // Receives the stamp of a been-here answer's "new_passport".
    using NewPassportHandler = std::function<void(std::shared_ptr<OstraPassportInfo>)>;

    // The creation values: place type 3, basic info loaded, has a
    // description, distance -1 (unknown), the invalid coordinate.
    OstraPlace();
    // Restores from an archive. Starts from empty values, not the creation
    // values: basicInfoLoaded and hasDescription are false, distanceInKM 0.
    // The place type is read back from "placeType" (archives written before
    // that key give 0).
    explicit OstraPlace(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraPlace> initWithCoder(core::KeyedUnarchiver& coder);
    // "placeId", "latitude", "longitude", "iconUrl", "url", "cover", "name",
    // "code", "parentPlace" (recursively), "recommended_reason",
    // "description", "name_en", then "placeType".
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // The typed factory: "type" 1 country, 2 or 3 province or city, 4 sight,
    // 5 point of interest, 800 route map; nullptr for any other type, a
    // missing or null value, or something that is not an object.
    static std::shared_ptr<OstraPlace> placeFromDict(const Json* dict);
    static std::shared_ptr<OstraPlace> placeFromDict(const Json& dict) { return placeFromDict(&dict); }
    // placeFromDict plus the parts of a place page answer: counts, the
    // introduction flag, hot items, and the sub-lists (cities left out) with
    // an "all" list in front. nullptr when placeFromDict gives none.
    static std::shared_ptr<OstraPlace> placeDetailFromDict(const Json& dict);
    // The bare instance a subclass makes from a place object (identity only);
    // the base makes none.
    static std::shared_ptr<OstraPlace> _placeFromDict(const Json& dict);
    // Fills the fields from a place object; absent and null values leave a
    // field as it is unless the key's rule says otherwise. Subclasses extend
    // it and run the base reading first.
    virtual void _setWithDict(const Json& dict);

    // The place's key in API paths; none for a bare place.
    virtual std::optional<std::string> identifier() const;
    virtual int placeType() const { return placeType_; }
    // Ignored by the classes whose type is fixed (country, sight, route).
    void setPlaceType(int type) { placeType_ = type; }
    // Sights and points of interest.
    bool isPOI() const;
    // Both subItemList and hotPlaceList are present.
    bool detailsLoaded() const;
    // The white bundle image of the place type; none for other types.
    virtual std::optional<std::string> placeTypeIconName() const;
    // The names of the larger places, nearest first, joined with ", ".
    std::string parentPlaceName() const;
    // "<ClassName 0x...>".
    virtual std::string description() const;
    virtual const char* className() const { return "OstraPlace"; }

    // GET destination/place/<type>/<identifier>/. On success: counts,
    // introduction flag, hot items and sub-lists (cities included, no "all"
    // list), then the whole answer through _setWithDict, then `success`. A
    // failure runs `failure` and changes nothing. Either block may be empty.
    void loadDetailsSucceedBlock(ActionBlock success, ActionBlock failure);
    // POST tinysites/v2/sites/<type>/<identifier>/wish_to_go/add/: on success
    // inMyWishList and wishCount + 1.
    void markWishToGoSucceedBlock(ActionBlock success, ActionBlock failure);
    // POST .../wish_to_go/remove/: on success wishCount - 1 (never below 0)
    // and not in the wish list.
    void cancelWishToGoSucceedBlock(ActionBlock success, ActionBlock failure);
    // POST .../have_been_to/: on success beenHere and visitedCount + 1; a
    // "new_passport" of the answer goes to the new-passport handler.
    void markBeenHereSucceedBlock(ActionBlock success, ActionBlock failure);
    // DELETE .../have_been_to/: on success visitedCount - 1 (never below 0)
    // and not been here.
    void cancelkBeenHereSucceedBlock(ActionBlock success, ActionBlock failure);
    // Requests of a place without an identifier, or with one that cannot be a
    // single path segment ("", ".", ".."), are not sent: `failure` runs on the
    // next turn of the main loop. Any other identifier goes into the path
    // escaped as one segment ("../x?y=" cannot reach another path).

    // Where been-here answers hand a newly earned passport stamp: the
    // app-services hub's shareNewPassport. Nothing is called while unset.
    // Reset with the process state.
    static void setNewPassportHandler(NewPassportHandler handler);

    uint64_t placeId = 0;
    int handlingType = 0;        // "type", replaced by "handlingtype"
    bool basicInfoLoaded = true; // false for places built from ids only
    geo::Coordinate coord = geo::kCoordinateInvalid;  // no position yet
    // On the heap while set: places are made by the thousand (a category
    // track point holds one) and a URL inline is some 300 bytes.
    core::HeapOptional<core::Url> iconUrl, coverUrl, smallCoverUrl, url;
    std::string name;
    std::string name_en;
    // The name of the interface's language: `name` in the Chinese interface,
    // else `name_en` when there is one (an answer or a stored place in
    // another language still reads right).
    const std::string& localizedName() const;
    std::optional<std::string> code;  // country or route code
    std::string descriptionStr;
    std::shared_ptr<OstraPlace> parentPlace;
    int countOfIncludedWaypoints = 0;
    int visitedCount = 0;
    int wishCount = 0;
    bool inMyWishList = false;
    bool beenHere = false;
    bool hasWaypointHere = false;
    bool hasRouteMaps = false;
    bool hasExperience = false;
    bool hasDescription = true;
    // None until a place page was read.
    std::optional<std::vector<std::shared_ptr<RLPlaceSubitem>>> subItemList;
    std::optional<std::vector<OstraPlaceHotItem>> hotPlaceList;
    std::string recommendReason;
    float distanceInKM = -1;
    bool offlineViewMode = false;
    int photoCount = 0;
    bool recommended = false;
    bool isRecommended() const { return recommended; }
    std::vector<std::shared_ptr<RLReview>> reviews;

protected:
    // "hottest_places": waypoints, places and photo addresses, in order.
    void readHotItems(const Json& dict);
    // "abstract": one sub-list per known element type; a "city" element only
    // with Cities::Keep (the detail load; the page reader leaves it out).
    enum class Cities { Keep, Skip };
    void readSubItems(const Json& dict, Cities cities);
    // Counts and the introduction flag of a page answer.
    void readPageCounts(const Json& dict);
    // One wish or been-here request; `apply` runs with the answer before
    // `success`.
    void startSiteRequest(const char* method, const std::string& pathEnd, std::function<void(const Json*)> apply,
                          ActionBlock success, ActionBlock failure);
    // The identifier as one escaped path segment; nullopt when there is none
    // or it cannot be one.
    std::optional<std::string> pathKey() const;
    // Sends a request for `path` on this place's accessor, or fails it (no
    // path: the place has no usable identifier).
    void startPlaceRequest(const char* method, const std::optional<std::string>& path,
                           std::function<void(const Json*)> apply, ActionBlock success, ActionBlock failure);

    int placeType_ = 3;
};
