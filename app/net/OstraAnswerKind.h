#pragma once
// What one answer of the web API may cost to read, by its kind: a page of a
// list or a screen, a trip (its model, itinerary, a route's points, a user's
// places) or a track (a trip's track points, a trip restored whole). Both
// request stacks parse every answer here, under the budget of its kind, so
// a hostile or broken server cannot make the app hold gigabytes for one
// answer: past its budget an answer is an error (kJsonOverBudget), like
// one that is not JSON.
#include <string_view>

#include "platform/core/JsonDepth.h"

enum class OstraAnswerKind { Page, Trip, Track };

// The kind of the answer to `url` (an absolute URL, or a path relative to
// the API base), from a small table of paths; Page for anything else.
OstraAnswerKind ostraAnswerKindForURL(std::string_view url);
const core::JsonBudget& ostraAnswerBudget(OstraAnswerKind kind);
// The body of an answer parsed under the budget of its kind. Any thread.
core::Result<Json> ostraParseAnswer(std::string_view body, OstraAnswerKind kind);
