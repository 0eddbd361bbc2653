/*
 * Turns the two featured answers into page structs and issues the requests that fetch them. A
 * request's success block passes the JSON to readFeatures or readPhotos; readFeatures goes through
 * readElement for a section and featuredItem for an entry, where the section's type picks the
 * model class. The readers are pure functions of their arguments, so they can run repeatedly on
 * stored and fresh answers without affecting each other. Malformed input shrinks the result rather
 * than raising a failure.
 */
#include "app/feed/RLFeaturedList.h"

#include "app/feed/RLBanner.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLProduct.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/ThreadCheck.h"

namespace {

std::optional<core::Url> featuredCover(const Json& dict) {
    return RLModelValues::urlFromValue(core::field(dict, "cover"));
}

// Returns an empty Value for an entry of the wrong shape or an unlisted type; readElement drops
// those, so positions in `items` need not match positions in "data".
ui::Value featuredItem(int type, const Json& entry) {
    // Banners come first because their entry is an array, which the object check below would
    // reject. One such array becomes one carousel, so several banners count as a single item.
    if (type == 1) {
        if (!entry.is_array()) return {};
        auto banners = RLBanner::bannersWithData(entry);
        if (!banners) return {};
        auto carousel = std::make_shared<RLFeaturedCarousel>();
        carousel->banners = std::move(*banners);
        return ui::Value(carousel);
    }
    if (!entry.is_object()) return {};
    switch (type) {
        case 2:
            return ui::Value(OstraTrip::travelInfoFromDict(entry));
        case 3:
            return ui::Value(OstraWaypoint::waypointFromDict(entry));
        case 4:
            return ui::Value(RLProduct::productInfoFromDict(entry));
        case 5: {
            auto user = OstraUserInfo::userInfoFromDict(core::field(entry, "user"));
            // Written after the user is read, so the entry's text replaces any description the
            // user object itself brought.
            user->description = RLModelValues::textOrEmpty(entry, "description");
            return ui::Value(user);
        }
        case 6:
            return ui::Value(RLToppicEvent::toppicInfoFromDict(&entry));
        case 7:
            return ui::Value(RLClubEvent::clubInfoFromDict(&entry));
        default:
            return {};
    }
}

}  // namespace

// ---- Topic and club events ----

std::shared_ptr<RLToppicEvent> RLToppicEvent::toppicInfoFromDict(const Json* dict) {
    // Takes a pointer so that the result of a field lookup, which may be null, can be passed
    // straight in.
    if (!dict || !dict->is_object()) return nullptr;
    auto topic = std::make_shared<RLToppicEvent>();
    topic->setWithDict(*dict);
    return topic;
}

// Assigns all five fields, so filling the same object again leaves nothing over from the earlier
// dictionary.
void RLToppicEvent::setWithDict(const Json& dict) {
    coverUrl = featuredCover(dict);
    commentCount = RLModelValues::countTextOf(dict, "comment_count");
    likeCount = RLModelValues::countTextOf(dict, "liked_count");
    content = RLModelValues::textOf(dict, "text");
    url = RLModelValues::keyTextFromValue(core::field(dict, "url"));
}

std::shared_ptr<RLClubEvent> RLClubEvent::clubInfoFromDict(const Json* dict) {
    if (!dict || !dict->is_object()) return nullptr;
    auto club = std::make_shared<RLClubEvent>();
    club->setWithDict(*dict);
    return club;
}

void RLClubEvent::setWithDict(const Json& dict) {
    coverUrl = featuredCover(dict);
    attendance_count = RLModelValues::countTextOf(dict, "attendance_count");
    title = RLModelValues::textOf(dict, "title");
    text = RLModelValues::textOf(dict, "text");
    url = RLModelValues::keyTextFromValue(core::field(dict, "url"));
}

// ---- Reading ----

RLFeaturedElement RLFeaturedList::readElement(const Json& element) {
    RLFeaturedElement out;
    if (!element.is_object()) return out;
    // An unreadable type becomes 0, which the range check below treats like any other unknown
    // type.
    out.type = RLModelValues::codeIn(core::field(element, "type")).value_or(0);
    out.title = RLModelValues::textOf(element, "title");
    if (const Json* url = core::field(element, "url"); url && url->is_string() && !core::isMissing(url))
        out.url = url->get<std::string>();
    const Json& data = core::arrayValue(element, "data");
    // Copied before the type check, so unknown types keep it too. It is the value as sent, even
    // where `data` above reads as empty: an object under "data" gives no items but is still found
    // here.
    out.rawData = core::field(element, "data") ? *core::field(element, "data") : Json();
    if (out.type < 1 || out.type > 7) return out;
    out.items.reserve(data.size());
    for (const Json& entry : data)
        if (auto item = featuredItem(out.type, entry); !item.isNil()) out.items.push_back(std::move(item));
    return out;
}

RLFeaturedPage RLFeaturedList::readFeatures(const Json& answer) {
    RLFeaturedPage page;
    if (!answer.is_object()) return page;
    // Read before "elements" is checked, so an answer without sections can still deliver its
    // ranks.
    if (const Json* ranks = core::field(answer, "search_data")) page.ranks = *ranks;
    const Json* elements = core::field(answer, "elements");
    if (!elements || !elements->is_array()) return page;
    // From here on the list exists, even if empty. Callers can thus tell a page with no sections
    // from an answer that had no section array.
    page.features.emplace();
    page.features->reserve(elements->size());
    // An entry that is no object is no section.
    for (const Json& element : *elements)
        if (element.is_object()) page.features->push_back(readElement(element));
    return page;
}

// Appends to a copy of `shown` and leaves the caller's list alone. With 40 photos shown and 20
// entries, one of them a bare string, the page holds 59, and the next request made from it starts
// at 59. An answer that is no object returns the shown photos with hasMoreData still true.
RLFeaturedPhotosPage RLFeaturedList::readPhotos(const std::vector<std::shared_ptr<OstraWaypoint>>& shown,
                                                const Json& answer) {
    RLFeaturedPhotosPage page;
    page.waypoints = shown;
    if (!answer.is_object()) return page;
    const Json& items = core::arrayValue(answer, "items");
    page.waypoints.reserve(shown.size() + items.size());
    for (const Json& entry : items)
        if (entry.is_object()) page.waypoints.push_back(OstraWaypoint::waypointFromDict(entry));
    // A null cursor is the end; one that is absent is not.
    if (auto next = answer.find("next_start"); next != answer.end())
        page.hasMoreData = !(next->is_null() || (next->is_string() && next->get<std::string>() == "<null>"));
    return page;
}

// ---- Requests ----

void RLFeaturedList::features(std::function<void(RLFeaturedPage)> success, Failure failure, Answers answers) {
    RL_ASSERT_MAIN_THREAD();
    // The third argument is true just for StoredThenFresh; with FreshOnly the stored page is not
    // asked for.
    RLInterfaceManager::shared()->get(
        "featured/", Json::object(), answers == Answers::StoredThenFresh,
        [success](const auto&, Json& json) {
            if (success) success(readFeatures(json));
        },
        [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // A missing message reaches the caller as empty text, so failure blocks need not
            // handle an absent one.
            if (failure) failure(message.value_or(""), error);
        });
}

void RLFeaturedList::featuredWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& shown,
                                       std::function<void(RLFeaturedPhotosPage)> success, Failure failure) {
    // The success block holds its own copy of `shown`, so the caller may replace its list between
    // the stored and the fresh answer.
    RL_ASSERT_MAIN_THREAD();
    // Every answer (stored, then fresh) is read from the same list, so it
    // replaces rather than doubles the page.
    RLInterfaceManager::shared()->get(
        "featured/photos/", Json{{"start", shown.size()}},
        [success, shown](const auto&, Json& json) {
            if (success) success(readPhotos(shown, json));
        },
        [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (failure) failure(message.value_or(""), error);
        });
}
