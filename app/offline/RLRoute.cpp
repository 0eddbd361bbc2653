/*
 * Builds the route reference from an answer's object and carries it through the keyed archive,
 * where encodeWithCoder and initWithCoder must use the same two keys.
 */
#include "app/offline/RLRoute.h"

#include "app/model/RLModelValues.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"

RL_ARCHIVABLE_CLASS(RLRoute);

std::shared_ptr<RLRoute> RLRoute::routeFromDict(const nlohmann::json& dict) {
    auto route = std::make_shared<RLRoute>();
    // A value that is no object gives an empty reference with id 0, not null.
    if (!dict.is_object()) return route;
    route->name = RLModelValues::textOrEmpty(dict, "name");
    route->routeId = core::idValue(dict, "id");
    return route;
}

void RLRoute::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeString(name, "name");
    coder.encodeUInt64(routeId, "routeId");
}

std::shared_ptr<RLRoute> RLRoute::initWithCoder(core::KeyedUnarchiver& coder) {
    auto route = std::make_shared<RLRoute>();
    route->name = coder.decodeStringForKey("name");
    route->routeId = coder.decodeUInt64ForKey("routeId");
    return route;
}
