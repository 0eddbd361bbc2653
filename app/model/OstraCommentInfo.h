#pragma once
// One comment on a trip or a waypoint: read from comment lists, made after a
// comment was sent, deleted through the remove-comment request. Never
// archived.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraUserInfo.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"

class OstraCommentInfo {
public:
    OstraCommentInfo();

    // "user" (a user object even when absent), the id value of "id",
    // "comment" and the seconds of "date_added". Absent keys leave the
    // defaults; `type` stays 1.
    static std::shared_ptr<OstraCommentInfo> commentInfoFromDict(const Json& dict);

    uint64_t commentId = 0;
    int type = 1;  // sent with comments/add/; not read from JSON
    std::shared_ptr<OstraUserInfo> userInfo;  // the author
    std::optional<std::string> text;
    std::optional<core::Date> date;
    bool inEditing = false;  // the row is in delete mode; screen state only
};
