// The trip thread's pages through the newer client.
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLCommentPages.h"
#include "app/model/RLModelValues.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/ThreadCheck.h"

// Builds the path from the trip's id and the query as given: id 7 with "start=50&count=50" asks
// for "trips/7/comments/?start=50&count=50". A null trip starts no request and calls neither
// block.
void RLCommentPages::tripPage(const std::shared_ptr<OstraTrip>& trip, const std::string& query, PageBlock success,
                              FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    RLInterfaceManager::shared()->get(
        "trips/" + std::to_string(trip->travelId) + "/comments/?" + query, Json::object(),
        [success = std::move(success)](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            // Elements that are not objects are left out of the page. The count is read from its
            // own field, and when it is missing or unusable the nullopt makes countFrom judge by
            // the page's size.
            List page;
            for (const Json& element : core::arrayValue(json, "comments"))
                if (element.is_object()) page.push_back(OstraCommentInfo::commentInfoFromDict(element));
            if (success) success(std::move(page), RLModelValues::countOf(json, "comment_count"));
        },
        [failure = std::move(failure)](const std::optional<std::string>& message,
                                       const std::optional<core::Error>& error) {
            if (failure) failure(message, error);
        });
}
