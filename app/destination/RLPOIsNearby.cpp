/*
 * Pages through the places of one category around a parent place. A request path is built from the
 * parent, the category, the sort key and the cursor left by the previous answer; each answer then
 * updates the rows and moves that cursor, so the next load continues from there. Changing category
 * or sort therefore needs clearList() first, or the old cursor and rows carry over.
 */
#include "app/destination/RLPOIsNearby.h"

#include <cstdint>

#include "app/destination/RLDestinationList.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"

std::shared_ptr<RLPOIsNearby> RLPOIsNearby::nearby(const std::shared_ptr<OstraPlace>& parentPoi) {
    auto model = std::make_shared<RLPOIsNearby>();
    model->parentPoi = parentPoi;
    return model;
}

int RLPOIsNearby::placeType() const {
    auto parent = parentPoi.lock();
    return parent ? parent->placeType() : 0;
}

std::optional<std::string> RLPOIsNearby::path(geo::Coordinate coord, const std::string& sort) const {
    auto parent = parentPoi.lock();
    if (!parent) return std::nullopt;
    auto base = RLDestinationList::placePath(*parent);
    if (!base) return std::nullopt;
    // "destination/place/<type>/<id>/" -> "destination/place/nearbypoi/<type>/<id>/<category>?...".
    const std::string rest = base->substr(std::string("destination/place/").size());
    std::string location;
    if (geo::CoordinateIsValid(coord))
        location = core::format("&latitude=%f&longitude=%f", coord.latitude, coord.longitude);
    // With rest "3/42/", category 5, sort "distance", cursor 20 and no valid coordinate this gives
    // "destination/place/nearbypoi/3/42/5?sort=distance&start=20".
    return core::format("destination/place/nearbypoi/%@%d?sort=%@&start=%d%@", rest, currentType, sort, nextStart,
                        location);
}

void RLPOIsNearby::loadListWithCoord(geo::Coordinate coord, const std::string& sort, Block succeed, Block failed) {
    RL_ASSERT_MAIN_THREAD();
    auto address = path(coord, sort);
    if (!address) {
        // Deferred so that `failed` does not run inside the caller's own call.
        core::dispatchMain([failed] {
            if (failed) failed();
        });
        return;
    }
    // Taken at send time: with 20 held, a stored answer of 10 makes 30, and the fresh one cuts
    // back to 20 before appending.
    const size_t held = list.size();
    // A pending request must not keep the model alive; shared_from_this() needs a shared_ptr
    // owner.
    std::weak_ptr<RLPOIsNearby> weak = std::static_pointer_cast<RLPOIsNearby>(shared_from_this());
    RLInterfaceManager::shared()->get(
        *address, Json::object(),
        [weak, held, succeed](const auto&, Json& json) {
            auto self = weak.lock();
            if (!self) return;
            self->readPage(json, held);
            if (succeed) succeed();
        },
        [failed](const std::optional<std::string>&, const std::optional<core::Error>&) {
            if (failed) failed();
        });
}

void RLPOIsNearby::readPage(const Json& answer, size_t held) {
    loaded = true;
    // A second answer to the same request replaces the first.
    if (list.size() > held) list.resize(held);
    // Rows from an earlier answer to this request are already dropped here, and the zero cursor
    // makes hasMore() false.
    if (!answer.is_object()) {
        nextStart = 0;
        return;
    }
    if (const Json* items = core::field(answer, "items"); items && items->is_array())
        for (const Json& entry : *items)
            if (entry.is_object())
                if (auto poi = OstraPlace::placeFromDict(entry)) list.push_back(std::move(poi));
    // Null, "<null>" or no number: the last page.
    nextStart = RLModelValues::countOrZero(answer, "next_start");
}
