// What the tablet's user page asks of a profile beyond the phone's: the
// user's cities as map pins and, for the signed-in user, the unread count.
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

void addPadProfileFields(Service& service, const Request& req, uint64_t user, Json& answer) {
    if (!req.queryValue("is_ipad")) return;
    // [longitude, latitude] of every city the viewer may see the user in.
    Json items = Json::array();
    for (const auto& city : citiesOf(service, user, req.userId))
        if (core::hasKey(city.doc, "lat") && core::hasKey(city.doc, "lng"))
            items.push_back(Json::array({core::doubleValue(city.doc, "lng"), core::doubleValue(city.doc, "lat")}));
    answer["places"] = {{"items", items}};
    if (req.userId == 0 || req.userId != user) return;
    int unread = 0;
    for (const auto& n : service.store.ownedBy("notification", user))
        if (!core::boolValue(n.doc, "read")) ++unread;
    answer["notifications_count"] = unread;
}

}  // namespace standin
