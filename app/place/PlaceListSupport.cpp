/*
 * Turns loose input into the objects place screens work with: an answer into a JSON object, a type
 * and id into a place or a point of interest, a place into its path key. Input that cannot be used
 * gives an empty object, nullopt or nullptr, which callers must check for.
 */
#include "app/place/PlaceListSupport.h"

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonResponse.h"
#include "platform/core/Format.h"
#include "platform/ui/Storyboard.h"

namespace PlaceLists {

// The result may refer to data held by the response, so the caller must keep the response alive
// while reading it. The fallback is static for the same reason: a reference to a local would
// dangle.
const Json& answerObject(const std::shared_ptr<OstraResponse>& response) {
    static const Json empty = Json::object();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    return answer && answer->is_object() ? *answer : empty;
}

// A place of type 5 with identifier 12 gives "5/12".
std::optional<std::string> placeKey(const OstraPlace& place) {
    auto identifier = place.identifier();
    if (!identifier) return std::nullopt;
    auto segment = ostraPathSegment(*identifier);
    if (!segment) return std::nullopt;
    return core::format("%d/%@", place.placeType(), *segment);
}

std::shared_ptr<OstraPlace> placeWithTypeAndId(int type, const Json& identifier) {
    return OstraPlace::placeFromDict(Json{{"type", type}, {"id", identifier}, {"name", ""}});
}

std::shared_ptr<OstraPOI> poiWithId(const ui::Value& id) {
    Json dict = {{"type", 5}};
    if (auto number = id.get<uint64_t>()) dict["id"] = *number;
    else if (auto text = id.get<std::string>()) dict["id"] = *text;
    else return nullptr;
    return OstraPOI::poiFromDict(dict);
}

// A point comes back as the same object, not a copy. For a sight a new object is built, so later
// changes to one do not show in the other.
std::shared_ptr<OstraPOI> poiOfPlace(const std::shared_ptr<OstraPlace>& place) {
    if (auto poi = std::dynamic_pointer_cast<OstraPOI>(place)) return poi;
    if (!place || place->placeType() != 4) return nullptr;
    auto poi = OstraPOI::poiFromDict(Json{{"type", 5}, {"id", place->placeId}, {"name", place->name}});
    if (!poi) return nullptr;
    // The object is built as type 5 and then set back to 4, so that placeKey still yields the
    // sight's own "4/<id>".
    poi->setPlaceType(4);
    poi->name_en = place->name_en;
    poi->coverUrl = place->coverUrl;
    poi->smallCoverUrl = place->smallCoverUrl;
    return poi;
}

void defineScene(const std::string& storyboard, const std::string& className) {
    auto board = ui::Storyboard::define(storyboard);
    if (!board->hasScene(className)) board->registerSceneClass(className, className);
}

std::shared_ptr<OstraPlace> PlaceKeys::place() const {
    // Tests whether the values have arrived, not what they are: a type of 0 counts as given.
    if (!type || !identifier) return nullptr;
    return placeWithTypeAndId(*type, *identifier);
}

}  // namespace PlaceLists
