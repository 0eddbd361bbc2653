#pragma once
// What routes read from a client under bounds that fit what the app sends,
// so that a hostile request costs bounded work and stores nothing large:
// JSON by a budget of values (the parse stops at the first one past it,
// building no more), and texts by what the app lets its users write. A field
// beyond its bound is refused with a 400 answer whose prompt (in the
// reader's language) the app shows.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/core/Json.h"
#include "tools/roamlight-api/Http.h"

namespace standin {

// A JSON text parsed under a budget of `maxValues` values (and memory to
// match): the parse stops at the first value past it (core::kJsonOverBudget).
core::Result<Json> boundedJson(std::string_view text, size_t maxValues);

// Lists of ids the app sends (notifications read at once, users followed
// at once, friends invited): far more than a screen holds.
inline constexpr size_t kMaxIdList = 1000;

// A form field holding a JSON list of at most `maxElements` elements, each
// of at most `valuesPerElement` values. `list` is the array, or `refusal`
// the 400 answer for a field that is missing, not such a list, or longer.
struct ListField {
    Json list;
    std::optional<Answer> refusal;
};
ListField jsonListField(const Request& req, std::string_view name, size_t maxElements, size_t valuesPerElement = 1);

// A text field and the most the app lets its user write in it, in UTF-16
// units as the app counts them; `what` names it in the refusal's prompt.
struct TextBound {
    std::string_view field;
    size_t maxUnits;
    std::string_view what, whatZh;
};
// What users write: comments, messages, tips and waypoint texts (the
// editors stop at 500), trip names (50), invitations (140) and the names,
// addresses and telephone numbers of the places they add.
inline constexpr TextBound kCommentText{"comment", 500, "A comment", "评论"};
inline constexpr TextBound kMessageText{"content", 500, "A message", "私信"};
inline constexpr TextBound kTipText{"content", 500, "A tip", "点评"};
inline constexpr TextBound kTipPlaceName{"place_name", 100, "A place's name", "地点名称"};
inline constexpr TextBound kWaypointText{"text", 500, "A waypoint's text", "足迹文字"};
inline constexpr TextBound kTripName{"name", 50, "A trip's name", "旅行名称"};
inline constexpr TextBound kInvitationText{"text", 140, "An invitation", "邀请"};
inline constexpr TextBound kPlaceName{"name", 100, "A place's name", "地点名称"};
inline constexpr TextBound kPlaceAddress{"address", 200, "An address", "地址"};
inline constexpr TextBound kPlacePhone{"tel", 50, "A telephone number", "电话"};
// Any other short text kept as sent (flight and stay fields).
inline constexpr size_t kMaxShortText = 100;

// The refusal of the first form field longer than its bound; none when all fit.
std::optional<Answer> refuseLongTexts(const Request& req, std::initializer_list<TextBound> bounds);

}  // namespace standin
