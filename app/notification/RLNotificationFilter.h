#pragma once
// The inbox's four filters (1 private messages, 2 comments, 3 requests,
// 4 all) and the unread counts kept per filter: which filter a notification
// type belongs to, the texts and pictures of each filter, the counts read
// from an answer's "counts", and how reading or clearing changes them.
// Counts never go below 0: the server's counts lag behind what the screen
// already took off, and a negative count would show and enable a filter
// with nothing in it. Plain values; any thread.
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace NotificationFilter {

enum Filter : int { kMessages = 1, kComments = 2, kRequests = 3, kAll = 4 };

// Filter number -> unread count.
using Counts = std::map<int, int>;

// 16 -> 1; 1, 2, 11, 18 -> 2; 22, 23, 24 -> 3; anything else -> 4.
int filterTypeForNotificationType(int type);
// True for 1 to 4.
bool isFilter(int filter);
// Localisation key of the inbox title; "" outside 1 to 4.
const char* titleKey(int filter);
// Key of the filter's count in an answer's "counts"; "" outside 1 to 4.
const char* countKey(int filter);
// Picture of an empty list; the "all" picture outside 1 to 4.
const char* emptyImageName(int filter);

// The four counts of an answer's "counts" object: a key that is missing,
// null or not a number counts 0, as does a negative number.
Counts countsFromAnswer(const nlohmann::json& counts);
// One unread notification of `type` read: its filter and "all" (once when
// the filter is "all") lose one, never below 0.
void countRead(Counts& counts, int type);
// The filter cleared: "all" clears everything; another filter takes its
// count off "all" (never below 0) and becomes 0.
void countCleared(Counts& counts, int filter);
// What the filter dialog shows for a count: "" for 0 (and below), the
// number below 1000, "999+" from 1000.
std::string countText(int count);

}  // namespace NotificationFilter
