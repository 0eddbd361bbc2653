#pragma once
// A talent story: an article by a featured user, published as a web page,
// with a cover picture, a short text for the feed and its latest comments.
// Read from one JSON object of the web API ("talent_*" keys); a feed item of
// the story kind carries one. A plain value object; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Date.h"

class OstraCommentInfo;

class RLUserStory {
public:
    using Json = nlohmann::json;

    // A story filled from `json`. Null, "<null>" and missing values count as
    // missing: texts stay none, the id and comment count 0, the date none
    // and the comments empty. Anything but an object reads as an empty one.
    static std::shared_ptr<RLUserStory> createWitJSON(const Json& json);
    // One comment per element (non-objects are passed over), in order; a
    // value that is not an array leaves no comments.
    void setCommentsWithJSON(const Json& array);

    uint64_t ID = 0;                               // "talent_id"
    std::optional<std::string> title;              // "talent_title", the feed header's description
    std::optional<std::string> content;            // "talent_feed_content", the card's text
    std::optional<std::string> coverURLString;     // "talent_banner"
    std::optional<std::string> contentURLString;   // "talent_url", the story's page
    std::optional<core::Date> dateCreated;         // "date_added", seconds since 1970
    int commentCount = 0;                          // "comments"
    std::vector<std::shared_ptr<OstraCommentInfo>> comments;  // "comments_content", latest first as sent
};
