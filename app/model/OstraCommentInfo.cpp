/*
 * Builds a comment from one JSON object, key by key, leaving the conversions to the shared value
 * readers.
 */
#include "app/model/OstraCommentInfo.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/RLModelValues.h"

// A comment made without JSON starts with an empty author object, not a null one.
OstraCommentInfo::OstraCommentInfo() : userInfo(std::make_shared<OstraUserInfo>()) {}

std::shared_ptr<OstraCommentInfo> OstraCommentInfo::commentInfoFromDict(const Json& dict) {
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->userInfo = OstraUserInfo::userInfoFromDict(core::field(dict, "user"));
    comment->commentId = idValue::idValue(core::field(dict, "id"));
    comment->text = RLModelValues::textFromValue(core::field(dict, "comment"));
    comment->date = RLModelValues::dateFromNumber(core::field(dict, "date_added"));
    return comment;
}
