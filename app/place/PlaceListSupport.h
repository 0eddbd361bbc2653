#pragma once
// What the place lists share: the dictionary of an answer and the key of a
// place in a request path. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/ClassRegistry.h"

class OstraPlace;
class OstraPOI;
class OstraResponse;

namespace PlaceLists {

// The parsed answer when it is a JSON object, else an empty object: bad
// answers read as answers without content.
const Json& answerObject(const std::shared_ptr<OstraResponse>& response);

// "<type>/<identifier>" of a place, its identifier (a country's code, other
// places' ids) escaped as one path segment; nullopt when the place has no
// identifier that can be one, and the request must not be sent.
std::optional<std::string> placeKey(const OstraPlace& place);

// A place known only by its type and identifier (a number, or a country's
// code), for screens opened by name; nullptr for a type no place has.
std::shared_ptr<OstraPlace> placeWithTypeAndId(int type, const Json& identifier);

// A point of interest known only by its id (a number or its text), as the
// runner hands it under "poiId"; nullptr for any other value.
std::shared_ptr<OstraPOI> poiWithId(const ui::Value& id);

// The point-of-interest object of a place the point page shows: a point
// itself, or for a sight (type 4) a point of that type and id; nullptr for
// anything else.
std::shared_ptr<OstraPOI> poiOfPlace(const std::shared_ptr<OstraPlace>& place);

// Makes `className` a scene of `storyboard` (named after its class) unless it is one already.
void defineScene(const std::string& storyboard, const std::string& className);

// The place a screen opened by name is handed in two keys, "placeType" and
// "placeId", in either order: each key completes the place once both came.
struct PlaceKeys {
    std::optional<int> type;
    std::optional<Json> identifier;
    std::shared_ptr<OstraPlace> place() const;
};

// Adds "placeType" and "placeId" to the registration of a screen T that
// keeps them in `openKeys` and shows `place`.
template <class T>
ui::ClassRegistry::Builder<T> receivePlaceKeys(ui::ClassRegistry::Builder<T> builder) {
    builder.template receive<int>("placeType", [](T& self, int type) {
        self.openKeys.type = type;
        if (auto made = self.openKeys.place()) self.place = made;
    });
    builder.template receive<Json>("placeId", [](T& self, Json id) {
        self.openKeys.identifier = std::move(id);
        if (auto made = self.openKeys.place()) self.place = made;
    });
    return builder;
}

}  // namespace PlaceLists
