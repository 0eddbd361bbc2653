#include "app/notification/RLNotificationFilter.h"

#include <algorithm>

#include "app/model/RLModelValues.h"
#include "platform/core/Json.h"

namespace NotificationFilter {

int filterTypeForNotificationType(int type) {
    switch (type) {
    case 16:
        return kMessages;
    case 1:
    case 2:
    case 11:
    case 18:
        return kComments;
    case 22:
    case 23:
    case 24:
        return kRequests;
    default:
        return kAll;
    }
}

bool isFilter(int filter) { return filter >= kMessages && filter <= kAll; }

const char* titleKey(int filter) {
    switch (filter) {
    case kMessages:
        return "NOTIFICATION_UNREAD_TITLE_PM";
    case kComments:
        return "NOTIFICATION_UNREAD_TITLE_COMMENT";
    case kRequests:
        return "NOTIFICATION_UNREAD_TITLE_RELATION";
    case kAll:
        return "NOTIFICATION_UNREAD_TITLE_ALL";
    default:
        return "";
    }
}

const char* countKey(int filter) {
    switch (filter) {
    case kMessages:
        return "messages_count";
    case kComments:
        return "comments_count";
    case kRequests:
        return "friends_count";
    case kAll:
        return "all";
    default:
        return "";
    }
}

const char* emptyImageName(int filter) {
    switch (filter) {
    case kMessages:
        return "userinfo_no_pm";
    case kComments:
        return "userinfo_no_comment";
    case kRequests:
        return "userinfo_no_requests";
    default:
        return "no_messages";
    }
}

Counts countsFromAnswer(const Json& counts) {
    Counts out;
    for (int filter = kMessages; filter <= kAll; ++filter) {
        out[filter] = RLModelValues::countOrZero(counts, countKey(filter));
    }
    return out;
}

namespace {
void takeOne(Counts& counts, int filter) { counts[filter] = std::max(0, counts[filter] - 1); }
}  // namespace

void countRead(Counts& counts, int type) {
    const int filter = filterTypeForNotificationType(type);
    takeOne(counts, filter);
    if (filter != kAll) takeOne(counts, kAll);
}

void countCleared(Counts& counts, int filter) {
    if (filter == kAll) {
        for (auto& [key, count] : counts) count = 0;
        for (int f = kMessages; f <= kAll; ++f) counts[f] = 0;
        return;
    }
    counts[kAll] = std::max(0, counts[kAll] - counts[filter]);
    counts[filter] = 0;
}

std::string countText(int count) {
    if (count <= 0) return "";
    if (count < 1000) return std::to_string(count);
    return "999+";
}

}  // namespace NotificationFilter
