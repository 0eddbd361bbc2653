/*
 * Turns server answers into places, archives places, and sends the requests that load or change
 * one. placeFromDict chooses the class by the "type" code, lets that class create the object and
 * fills it through the virtual _setWithDict, which calls placeFromDict again for the parents. The
 * request methods build a path from the place type and pathKey() and go through startPlaceRequest,
 * which updates the same object before it calls the caller's success block. An object that sends
 * requests must be owned by a shared_ptr, because the callbacks share ownership of it.
 */
#include "app/model/OstraPlace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraPlaceView.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLReview.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"

RL_ARCHIVABLE_CLASS(OstraPlace);

namespace {

OstraPlace::NewPassportHandler& newPassportHandler() {
    static OstraPlace::NewPassportHandler handler = [] {
        // Registered once, on first use of the handler. The hook calls newPassportHandler() again,
        // so it may run only after this initializer is done.
        core::registerResetHook([] { newPassportHandler() = nullptr; });
        return OstraPlace::NewPassportHandler();
    }();
    return handler;
}

// A URL from a value that must be a non-empty text; anything else gives
// nothing to set.
std::optional<std::optional<core::Url>> urlFromNonEmptyText(const Json* value) {
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    // The outer optional tells the caller to write its field, the inner one is the parse result
    // and may itself be empty. A "cover" of "" therefore leaves coverUrl alone, while any
    // non-empty text replaces it.
    return core::Url::fromString(value->get_ref<const std::string&>());
}


// A static object, so callers can bind a reference to it in place of an answer without copying
// either.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

}  // namespace

OstraPlace::OstraPlace() = default;

OstraPlace::OstraPlace(core::KeyedUnarchiver& coder)
    : basicInfoLoaded(false), coord{}, hasDescription(false), distanceInKM(0), placeType_(0) {
    placeId = coder.decodeUInt64ForKey("placeId");
    coord.latitude = coder.decodeDoubleForKey("latitude");
    coord.longitude = coder.decodeDoubleForKey("longitude");
    iconUrl = coder.decodeUrlForKey("iconUrl");
    url = coder.decodeUrlForKey("url");
    coverUrl = coder.decodeUrlForKey("cover");
    name = coder.decodeStringForKey("name");
    code = coder.decodeOptionalStringForKey("code");
    // Each parent is restored with its own parentPlace, so the whole chain comes back, not just
    // the nearest level.
    parentPlace = coder.decodeObjectOfClass<OstraPlace>("parentPlace");
    recommendReason = coder.decodeStringForKey("recommended_reason");
    descriptionStr = coder.decodeStringForKey("description");
    name_en = coder.decodeStringForKey("name_en");
    // Without it a restored province or city would build its request paths
    // with type 0.
    placeType_ = coder.decodeInt32ForKey("placeType");
}

const std::string& OstraPlace::localizedName() const {
    const auto& chinese = OstraModelHooks::shared().chinese;
    // An empty slot counts as not Chinese. The English name is used only when there is one, so a
    // place without name_en shows its name in both languages. The result refers to a member and
    // must not outlive the place.
    if ((chinese && chinese()) || name_en.empty()) return name;
    return name_en;
}

std::shared_ptr<OstraPlace> OstraPlace::initWithCoder(core::KeyedUnarchiver& coder) {
    // Created as shared from the start, which readSubItems and the request methods rely on when
    // they ask for an owner of this object.
    return std::make_shared<OstraPlace>(coder);
}

// Writes the keys that the decoding constructor reads; change both together. Counts, visit and
// wish flags, reviews, hot items and subitems are left out and have to be loaded again.
void OstraPlace::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeUInt64(placeId, "placeId");
    coder.encodeDouble(coord.latitude, "latitude");
    coder.encodeDouble(coord.longitude, "longitude");
    coder.encodeUrl(iconUrl, "iconUrl");
    coder.encodeUrl(url, "url");
    coder.encodeUrl(coverUrl, "cover");
    coder.encodeString(name, "name");
    coder.encodeString(code, "code");
    coder.encodeObject(parentPlace, "parentPlace");
    coder.encodeString(recommendReason, "recommended_reason");
    coder.encodeString(descriptionStr, "description");
    coder.encodeString(name_en, "name_en");
    coder.encodeInt32(placeType(), "placeType");
}

std::shared_ptr<OstraPlace> OstraPlace::placeFromDict(const Json* dict) {
    if (core::isMissing(dict) || !dict->is_object()) return nullptr;
    std::shared_ptr<OstraPlace> place;
    // A missing or unreadable code becomes 0 and ends in the default branch, so an object without
    // a known "type" gives nullptr, not a bare place. Levels without one are skipped in the parent
    // chain for the same reason.
    switch (RLModelValues::codeIn(core::field(*dict, "type")).value_or(0)) {
        case 1: place = OstraPlaceCountry::_placeFromDict(*dict); break;
        case 2:
        case 3: place = OstraPlaceProvinceCity::_placeFromDict(*dict); break;
        case 4: place = OstraPlaceView::_placeFromDict(*dict); break;
        case 5: place = OstraPOI::_placeFromDict(*dict); break;
        case 800: place = OstraPlaceRoute::_placeFromDict(*dict); break;
        default: return nullptr;
    }
    // Called through the base pointer, so the class chosen above also reads its own keys, as
    // OstraPOI does.
    if (place) place->_setWithDict(*dict);
    return place;
}

std::shared_ptr<OstraPlace> OstraPlace::placeDetailFromDict(const Json& dict) {
    auto place = placeFromDict(dict);
    if (!place) return nullptr;
    place->readPageCounts(dict);
    place->readHotItems(dict);
    // City entries are left out here, whereas loadDetailsSucceedBlock keeps them.
    place->readSubItems(dict, Cities::Skip);
    // Needs readSubItems to have run first, since that call gives the optional list its value. The
    // entry for the whole place goes in front of those from the answer.
    place->subItemList->insert(place->subItemList->begin(), RLPlaceSubitem::make(RLPlaceSubitemKind::All, place));
    return place;
}

// Static, so a class such as OstraPOI hides it and does not override it; placeFromDict has to name
// the class it wants.
std::shared_ptr<OstraPlace> OstraPlace::_placeFromDict(const Json&) { return nullptr; }

// Can run again on a filled place. Most fields keep their old value when the key is absent, but
// the place type, handlingType, descriptionStr and name_en are always rewritten. A subclass with a
// fixed place type must set it again after this call.
void OstraPlace::_setWithDict(const Json& dict) {
    const int type = RLModelValues::codeIn(core::field(dict, "type")).value_or(0);
    // Only a starting value: "handlingtype" at the end of this method replaces it when given.
    handlingType = type;
    setPlaceType(type);
    if (auto cover = urlFromNonEmptyText(core::field(dict, "cover"))) coverUrl = *cover;
    if (auto cover = urlFromNonEmptyText(core::field(dict, "cover_s"))) smallCoverUrl = *cover;
    if (auto link = urlFromNonEmptyText(core::field(dict, "url"))) url = *link;
    if (const Json* icon = core::field(dict, "icon")) iconUrl = RLModelValues::urlFromValue(icon);
    if (auto text = RLModelValues::textOf(dict, "name")) name = *text;
    descriptionStr = RLModelValues::textOrEmpty(dict, "description");
    if (auto v = RLModelValues::countOf(dict, "waypoints")) countOfIncludedWaypoints = *v;
    if (auto v = RLModelValues::countOf(dict, "visited_count")) visitedCount = *v;
    if (auto v = RLModelValues::countOf(dict, "wish_to_go_count")) wishCount = *v;
    if (const Json* v = core::field(dict, "wished_to_go")) inMyWishList = core::toBool(v);
    if (const Json* v = core::field(dict, "has_route_maps")) hasRouteMaps = core::toBool(v);
    if (const Json* v = core::field(dict, "has_experience")) hasExperience = core::toBool(v);
    if (const Json* location = core::field(dict, "location"); location && location->is_object())
        coord = RLModelValues::coordinateOf(*location, "lat", "lng", geo::kCoordinateInvalid);
    // A distance that is present but cannot be read becomes -1; without the key the old distance
    // stays.
    if (dict.contains("distance"))
        distanceInKM = static_cast<float>(RLModelValues::distanceKmOf(core::field(dict, "distance")).value_or(-1));

    // The larger places that are given become the chain of parents, nearest
    // first; a missing or unknown level is skipped.
    OstraPlace* child = this;
    for (const char* level : {"city", "province", "country"}) {
        auto parent = placeFromDict(core::field(dict, level));
        if (!parent) continue;
        child->parentPlace = parent;
        child = parent.get();
    }

    // Two flags come from one code: 1 means been here with a waypoint, 2 been here without one, 0
    // neither. A missing or other code leaves both flags as they were.
    if (auto v = RLModelValues::codeIn(core::field(dict, "have_been_to"))) {
        switch (*v) {
            case 2:
                beenHere = true;
                hasWaypointHere = false;
                break;
            case 1:
                beenHere = true;
                hasWaypointHere = true;
                break;
            case 0:
                beenHere = false;
                hasWaypointHere = false;
                break;
            default: break;
        }
    }
    name_en = RLModelValues::textOrEmpty(dict, "name_en");
    if (auto v = RLModelValues::countOf(dict, "photo_count")) photoCount = *v;
    if (const Json* v = core::field(dict, "recommended")) recommended = core::toBool(v);
    if (const Json* tips = core::field(dict, "tips"); tips && tips->is_array()) {
        // Only an array gets here, and it replaces the old reviews even when it is empty. Entries
        // that are not objects, or give no review, are dropped.
        reviews.clear();
        for (const Json& tip : *tips)
            if (tip.is_object())
                if (auto review = RLReview::createWithData(tip)) reviews.push_back(std::move(review));
    }
    if (auto v = RLModelValues::codeIn(core::field(dict, "handlingtype"))) handlingType = *v;
}

// The base has no id to offer, so pathKey() is empty and a request on such a place ends in the
// failure block without being sent.
std::optional<std::string> OstraPlace::identifier() const { return std::nullopt; }

bool OstraPlace::isPOI() const {
    int type = placeType();
    // Sights of place type 4 count too, so true does not mean that the object is an OstraPOI.
    return type == 4 || type == 5;
}

// Asks whether the lists were read, not whether they hold anything: two empty lists count as
// loaded.
bool OstraPlace::detailsLoaded() const { return subItemList.has_value() && hotPlaceList.has_value(); }

std::optional<std::string> OstraPlace::placeTypeIconName() const {
    switch (placeType()) {
        case 1: return "icon_place_country_white";
        case 2: return "icon_place_province_white";
        case 3: return "icon_place_city_white";
        case 4: return "icon_place_view_white";
        default: return std::nullopt;
    }
}

// Walks up from the nearest parent and leaves out unnamed levels, so a city "Lyon" in an unnamed
// province of "France" gives "Lyon, France". The place's own name is not included. The chain must
// not loop back, or the walk would not end.
std::string OstraPlace::parentPlaceName() const {
    std::vector<std::string> names;
    for (const OstraPlace* p = parentPlace.get(); p; p = p->parentPlace.get())
        if (!p->name.empty()) names.push_back(p->name);
    return core::join(names, ", ");
}

std::string OstraPlace::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    // className() is virtual, so a point of interest prints as OstraPOI followed by its address.
    return core::format("<%@ %@>", className(), address);
}

// Unlike _setWithDict, this sets a missing count to 0, as a page answer is taken as the full
// state. hasDescription changes only when its key is present.
void OstraPlace::readPageCounts(const Json& dict) {
    visitedCount = RLModelValues::countOrZero(dict, "visited_count");
    wishCount = RLModelValues::countOrZero(dict, "wish_to_go_count");
    if (const Json* v = core::field(dict, "has_introduction")) hasDescription = core::toBool(v);
}

// Keeps the order of the answer and drops entries of another kind or without a usable value. The
// list is assigned even when nothing was found, which is what detailsLoaded() checks.
void OstraPlace::readHotItems(const Json& dict) {
    std::vector<OstraPlaceHotItem> items;
    for (const Json& entry : core::arrayValue(dict, "hottest_places")) {
        if (!entry.is_object()) continue;
        const std::string kind = RLModelValues::textOrEmpty(entry, "content_type");
        if (kind == "waypoint") {
            if (auto waypoint = OstraWaypoint::waypointFromDict(entry)) items.emplace_back(std::move(waypoint));
        } else if (kind == "place") {
            if (auto place = placeFromDict(entry)) items.emplace_back(std::move(place));
        } else if (kind == "photo") {
            if (auto photo = RLModelValues::urlFromValue(core::field(entry, "photo"))) items.emplace_back(*photo);
        }
    }
    hotPlaceList = std::move(items);
}

void OstraPlace::readSubItems(const Json& dict, Cities cities) {
    // Null when no shared_ptr owns this place; the subitems would then be made without their
    // place.
    auto self = std::static_pointer_cast<OstraPlace>(weak_from_this().lock());
    std::vector<std::shared_ptr<RLPlaceSubitem>> list;
    for (const Json& entry : core::arrayValue(dict, "abstract")) {
        if (!entry.is_object()) continue;
        const RLPlaceSubitemKind kind = RLPlaceSubitem::kindForType(RLModelValues::textOrEmpty(entry, "type"));
        if (kind == RLPlaceSubitemKind::Unknown) continue;
        if (kind == RLPlaceSubitemKind::City && cities == Cities::Skip) continue;
        // The kind comes from the answer, not from the localised title.
        auto subitem = RLPlaceSubitem::make(kind, self);
        subitem->description = RLModelValues::textOrEmpty(entry, "text");
        subitem->count = RLModelValues::countOrZero(entry, "count");
        list.push_back(std::move(subitem));
    }
    // Replaces the earlier list in one step, so reading an answer twice does not double the
    // entries.
    subItemList = std::move(list);
}

// Empty when there is no identifier or when ostraPathSegment gives nothing for it; callers then
// pass on no path.
std::optional<std::string> OstraPlace::pathKey() const {
    auto id = identifier();
    return id ? ostraPathSegment(*id) : std::nullopt;
}

// Common end of all requests here. A null method keeps the request's default, and an empty path
// goes to the failure block without a request. On success apply runs first, so the success block
// sees the updated place; on failure apply is not called and the place stays unchanged.
void OstraPlace::startPlaceRequest(const char* method, const std::optional<std::string>& path,
                                   std::function<void(const Json*)> apply, ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();  // kept until the request ends
    if (!path) {
        // No usable key for the path: nothing the server could answer.
        core::dispatchMain([self, failure] {
            if (failure) failure();
        });
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(*path));
    if (method) request->httpMethod = std::string(method);
    request->setSucceedBlock([self, apply = std::move(apply), success](std::shared_ptr<OstraJsonResponse> response) {
        // apply gets nullptr when there is no response, so each function passed in has to cope
        // with that or ignore its argument.
        if (apply) apply(response ? response->responseJSON() : nullptr);
        if (success) success();
    });
    request->setFailedBlock([self, failure](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failure) failure();
    });
    accessor()->startAsyncRequest(request);
}

// Adds pathEnd to the common site path. For a point with id 42, whose segment stays "42", and the
// end "wish_to_go/add/" this gives "tinysites/v2/sites/5/42/wish_to_go/add/". pathEnd brings its
// own closing slash.
void OstraPlace::startSiteRequest(const char* method, const std::string& pathEnd, std::function<void(const Json*)> apply,
                                  ActionBlock success, ActionBlock failure) {
    auto key = pathKey();
    std::optional<std::string> path;
    if (key) path = core::format("tinysites/v2/sites/%d/%@/", placeType(), *key) + pathEnd;
    startPlaceRequest(method, path, std::move(apply), std::move(success), std::move(failure));
}

void OstraPlace::loadDetailsSucceedBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();
    auto key = pathKey();
    std::optional<std::string> path;
    if (key) path = core::format("destination/place/%@/%@/", placeType(), *key);
    startPlaceRequest(nullptr, path,
                      [self](const Json* answer) {
                          // The readers below need an object, so a null answer or one of another
                          // JSON type is replaced by the empty object.
                          const Json& dict = answer && answer->is_object() ? *answer : emptyObject();
                          self->readPageCounts(dict);
                          self->readHotItems(dict);
                          self->readSubItems(dict, Cities::Keep);
                          // Comes last, so its counts overwrite the zeros of readPageCounts only
                          // where the answer has them. Being virtual, it also reads the subclass's
                          // keys.
                          self->_setWithDict(dict);
                      },
                      std::move(success), std::move(failure));
}

void OstraPlace::markWishToGoSucceedBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();
    startSiteRequest("POST", "wish_to_go/add/",
                     [self](const Json*) {
                         // Flag and count move only once the request has succeeded. The new count
                         // is worked out here and not taken from the answer.
                         self->inMyWishList = true;
                         self->wishCount += 1;
                     },
                     std::move(success), std::move(failure));
}

void OstraPlace::cancelWishToGoSucceedBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();
    startSiteRequest("POST", "wish_to_go/remove/",
                     [self](const Json*) {
                         // Held at 0, because the local count may not include this user's wish: 3
                         // becomes 2, but 0 stays 0.
                         self->wishCount = std::max(0, self->wishCount - 1);
                         self->inMyWishList = false;
                     },
                     std::move(success), std::move(failure));
}

void OstraPlace::markBeenHereSucceedBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();
    startSiteRequest("POST", "have_been_to/",
                     [self](const Json* answer) {
                         self->beenHere = true;
                         self->visitedCount += 1;
                         // The answer may carry a new passport stamp. It goes to the handler
                         // before the caller's success block runs, and is dropped when no handler
                         // is set or the value is not an object.
                         const Json* stamp = answer ? core::field(*answer, "new_passport") : nullptr;
                         if (stamp && stamp->is_object() && newPassportHandler())
                             newPassportHandler()(OstraPassportInfo::passportInfoFromDict(*stamp));
                     },
                     std::move(success), std::move(failure));
}

void OstraPlace::cancelkBeenHereSucceedBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraPlace>();
    startSiteRequest("DELETE", "have_been_to/",
                     [self](const Json*) {
                         // Same lower limit as for wishes. hasWaypointHere is left as it is.
                         self->visitedCount = std::max(0, self->visitedCount - 1);
                         self->beenHere = false;
                     },
                     std::move(success), std::move(failure));
}

// There is one handler for all places, so a new one replaces the old, and an empty one turns the
// notice off. The process reset clears it, after which it has to be set again.
void OstraPlace::setNewPassportHandler(NewPassportHandler handler) { newPassportHandler() = std::move(handler); }
