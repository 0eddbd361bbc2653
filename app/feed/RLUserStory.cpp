/*
 * Turns one JSON object into a story field by field, then hands the list of comments to
 * setCommentsWithJSON, which can also be called on its own to replace them.
 */
#include "app/feed/RLUserStory.h"

#include "app/model/OstraCommentInfo.h"
#include "app/model/RLModelValues.h"
#include "platform/core/Json.h"

std::shared_ptr<RLUserStory> RLUserStory::createWitJSON(const Json& json) {
    // d is a reference, so the empty object it falls back to must live as long as the function
    // runs; a static one does and is built once.
    static const Json empty = Json::object();
    const Json& d = json.is_object() ? json : empty;
    auto story = std::make_shared<RLUserStory>();
    story->ID = core::idValue(d, "talent_id");
    story->title = RLModelValues::textFromValue(core::field(d, "talent_title"));
    story->content = RLModelValues::textFromValue(core::field(d, "talent_feed_content"));
    story->coverURLString = RLModelValues::textFromValue(core::field(d, "talent_banner"));
    story->contentURLString = RLModelValues::textFromValue(core::field(d, "talent_url"));
    story->dateCreated = RLModelValues::dateFromNumber(core::field(d, "date_added"));
    story->commentCount = RLModelValues::countOrZero(d, "comments");
    if (const Json* list = core::field(d, "comments_content")) story->setCommentsWithJSON(*list);
    return story;
}

void RLUserStory::setCommentsWithJSON(const Json& array) {
    // Clearing comes before the type check, so a value that is not an array also removes comments
    // from an earlier call.
    comments.clear();
    if (!array.is_array()) return;
    for (const Json& element : array)
        if (element.is_object()) comments.push_back(OstraCommentInfo::commentInfoFromDict(element));
}
