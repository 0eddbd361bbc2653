/*
 * Loads one page of a place's route maps per call and appends it to the sub-list. The cursor
 * nextStart goes into the URL and is then replaced from the answer, so the next call asks for the
 * following page. A failed request moves neither, so repeating the call asks for the same page.
 */
#include "app/offline/RLPlaceSubitem+Route.h"

#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"

namespace routes {

void loadRouteListOnSucceed(RLPlaceSubitem& subitem, std::function<void()> succeed, std::function<void()> failed) {
    auto place = subitem.place();
    auto id = place ? place->identifier() : std::nullopt;
    auto segment = id ? ostraPathSegment(*id) : std::nullopt;
    if (!segment) {
        // A place without a usable id makes no request, but the failure still goes through the
        // main loop, as the caller expects.
        core::dispatchMain([failed] {
            if (failed) failed();
        });
        return;
    }
    auto path = core::format("destination/place/%@/%@/route_maps/?start=%d", unsigned(place->placeType()), *segment,
                             subitem.nextStart);
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    auto self = std::static_pointer_cast<RLPlaceSubitem>(subitem.shared_from_this());  // kept until the request ends
    request->setSucceedBlock([self, succeed](std::shared_ptr<OstraJsonResponse> response) {
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        self->loaded = true;
        if (answer && answer->is_object()) {
            for (const auto& item : core::arrayValue(*answer, "items")) {
                if (!item.is_object()) continue;
                // The answer is read-only, so the type is set on a copy, where it replaces a type
                // the item may carry.
                auto copy = item;
                copy["type"] = 800;
                if (auto route = OstraPlace::placeFromDict(copy)) self->list.push_back(std::move(route));
            }
            self->nextStart = RLModelValues::countOrZero(*answer, "next_start");
        } else {
            // A success whose body is no object adds nothing and puts the cursor back to 0, yet it
            // counts as loaded and calls `succeed`.
            self->nextStart = 0;
        }
        if (succeed) succeed();
    });
    request->setFailedBlock([self, failed](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failed) failed();
    });
    subitem.accessor()->startAsyncRequest(request);
}

}  // namespace routes
