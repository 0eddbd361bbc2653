// Contract cases of the routes that read the signed-in user's own: the trip
// to resume, notifications, messages, push switches and orders.
#include <gtest/gtest.h>

#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/RLTransaction.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/notification/OstraMessage.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/RLHistoryNotificationViewController.h"
#include "app/shell/RLWebCommand.h"
#include "platform/outside/WeChat.h"
#include "tests/tools/standin/ContractReadCases.h"

namespace standintest {

// Adds to the list the cases of routes that answer about the signed-in demo user. Each case pairs
// a route pattern with a function that builds the real path and a function that checks the answer;
// both run later, when the case does, and share the Seeds passed to them. Where the app has a
// reader for an answer, the check usually goes through it, so an answer the app could not read
// fails as well as a wrong value. The cases go out signed in by the adder's default, with
// featured_apps/ as the exception.
void addOwnReadCases(std::vector<ContractCase>& c) {
    const ReadCaseAdder add{c};
    // --- the signed-in user's own --------------------------------------------------------
    add("GET", "accounts/trips/resumable/", [](Seeds&) { return "accounts/trips/resumable/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_EQ(core::idValue(a, "trip_id"), s.openTrip);
            EXPECT_FALSE(core::stringValue(a, "name").empty());
        });
    add("GET", "accounts/trips/resumable/{id}/", [](Seeds& s) { return "accounts/trips/resumable/" + id(s.openTrip) + "/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            // The parts the resumed trip is built from, each with its reader.
            auto trip = OstraTrip::travelInfoFromDict(core::field(a, "waypoints"));
            // The reader's result may be empty, so the fatal check stops the case before the
            // dereference. The answer stays in a for the whole check because core::field hands
            // back a pointer into it.
            ASSERT_TRUE(trip);
            expectSeededTrip(*trip);
            EXPECT_FALSE(trip->endDate.has_value());
            EXPECT_GE(trip->points.size(), 20u);
            // The array sits one level down, under a trackpoints object with a trackpoints key of
            // its own. It has to be loaded before the next check, which compares the two lists:
            // with 20 waypoints the track needs at least 21 points.
            trip->setTrackpointsWithJSON(core::arrayValue(core::objectValue(a, "trackpoints"), "trackpoints"));
            EXPECT_GT(trip->trackpoints.size(), trip->points.size());
            EXPECT_TRUE(core::arrayValue(core::objectValue(a, "flights"), "items").is_array());
            EXPECT_TRUE(core::arrayValue(core::objectValue(a, "hotels"), "items").is_array());
        });
    add("GET", "accounts/check_sync/", [](Seeds&) { return "accounts/check_sync/"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            for (const char* net : {"sina", "tencent", "qq"}) EXPECT_TRUE(a.contains(net)) << net;
        });
    // The push switches as the settings screen reads them: all nine, each a
    // boolean; demo has six on ("bookmark", "update_trip" and "end_trip" off).
    add("GET", "accounts/push_notifications/", [](Seeds&) { return "accounts/push_notifications/"; },
        [](const http::Response& r, Seeds&) {
            const Json a = jsonOf(r);
            // Walks the settings screen's own key list, so a switch added there is expected in the
            // answer too and, unless it is named below, expected to be on. The fatal check covers
            // both a missing key and a value that is not a boolean, and has to come before
            // get<bool>().
            for (const char* key : OstraNotificationManageViewController::kKeys) {
                const Json* value = core::field(a, key);
                ASSERT_TRUE(value && value->is_boolean()) << key;
                // The keys are C strings, so they are wrapped in string_view to compare text and
                // not addresses. For "bookmark" off is true and the expected value is false; for a
                // key not named here it is true.
                const bool off = std::string_view(key) == "bookmark" || std::string_view(key) == "update_trip" ||
                                 std::string_view(key) == "end_trip";
                EXPECT_EQ(value->get<bool>(), !off) << key;
            }
        });
    add("GET", "accounts/change_password/", [](Seeds&) { return "accounts/change_password/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const Json* usable = core::field(answer, "has_usable_password");
            ASSERT_TRUE(usable && usable->is_boolean());
            EXPECT_TRUE(usable->get<bool>());
        });
    // wxpay fills the {name} of the pattern, and the oid is the first of the two orders that the
    // orders/ case expects, so the two have to change together.
    add("GET", "payment/{name}/params/", [](Seeds&) { return "payment/wxpay/params/?oid=RL201412050001"; },
        [](const http::Response& r, Seeds&) {
            auto req = RLWeChatPayment::payRequestFrom(jsonOf(r));
            ASSERT_TRUE(req) << r.bodyText();
            EXPECT_FALSE(req->prepayId.empty());
            EXPECT_FALSE(req->sign.empty());
            EXPECT_GT(req->timeStamp, 0u);
        });
    // The order centre: each seeded order is a payment command of the browser.
    add("GET", "orders/", [](Seeds&) { return "orders/"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            std::vector<std::string> orders;
            // Each command runs from its prefix up to the quote that closes it, and the search
            // goes on from at + 1 so that the same match is not found again. parts[2] holds the
            // pay method and parts[3] the order number; RLTransaction takes them the other way
            // round, number first.
            for (auto at = page.find("app:transaction:"); at != std::string::npos; at = page.find("app:transaction:", at + 1)) {
                auto command = RLWebCommand::parse(page.substr(at, page.find('"', at) - at));
                EXPECT_EQ(command.kind, RLWebCommandKind::Transaction);
                EXPECT_EQ(RLTransaction(command.parts[3], command.parts[2]).payMethod, RLPayMethod::WxPay);
                orders.push_back(command.parts[3]);
            }
            // Compares the whole list, so a missing, repeated or reordered order fails, not just a
            // wrong number.
            EXPECT_EQ(orders, (std::vector<std::string>{"RL201412050001", "RL201412110002"}));
        });
    add("GET", "featured_apps/", [](Seeds&) { return "featured_apps/?src=app"; },
        [](const http::Response& r, Seeds&) {
            const std::string page = r.bodyText();
            EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
            size_t apps = 0;
            for (auto at = page.find("class=\"item\""); at != std::string::npos; at = page.find("class=\"item\"", at + 1)) ++apps;
            EXPECT_EQ(apps, 3u);
        }, false);
    add("GET", "accounts/share_to_sns/log/", [](Seeds&) { return "accounts/share_to_sns/log/"; },
        [](const http::Response& r, Seeds&) { EXPECT_TRUE(core::arrayValue(jsonOf(r), "shares").is_array()); });
    add("GET", "trips/{id}/private_url/",
        [](Seeds& s) {
            // The demo's friends-only trip.
            const Json mine = jsonOf(s.demo->get("users/1/trips/"));
            // Looks the trip up in the demo's own list, so building this path costs a request of
            // its own. mine is a named variable because the loop walks a reference into it. With
            // no trip of privacy 1 the function falls through to id 0; both returns give a
            // std::string, as the lambda's deduced type needs.
            for (const auto& trip : core::arrayValue(mine, "trips"))
                if (core::intValue(trip, "privacy") == 1) return "trips/" + std::to_string(core::idValue(trip, "id")) + "/private_url/";
            return std::string("trips/0/private_url/");
        },
        [](const http::Response& r, Seeds&) {
            EXPECT_NE(core::stringValue(jsonOf(r), "url").find("?user=1&key="), std::string::npos) << r.bodyText();
        });
    add("GET", "accounts/notifications/v2/count/", [](Seeds&) { return "accounts/notifications/v2/count/"; },
        [](const http::Response& r, Seeds&) { EXPECT_GT(core::idValue(jsonOf(r), "notification_count"), 0u); });
    add("GET", "accounts/notifications/v2/", [](Seeds&) { return "accounts/notifications/v2/?start=0&with_counts=1"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& list = core::arrayValue(a, "notifications");
            ASSERT_FALSE(list.empty());
            for (const auto& n : list) {
                EXPECT_NE(core::idValue(n, "id"), 0u);
                EXPECT_GT(core::intValue(n, "type"), 0);
                EXPECT_TRUE(RLModelValues::dateFromNumber(core::field(n, "date_added")).has_value());
                expectSeededUser(*OstraUserInfo::userInfoFromDict(core::field(n, "from_user")), false);
                // A notification need not be about a trip, so a missing trip passes; one that is
                // there must read into a trip with an id.
                if (const Json* trip = core::field(n, "trip")) {
                    EXPECT_NE(OstraTrip::travelInfoFromDict(trip)->travelId, 0u);
                }
            }
            const Json& counts = core::objectValue(a, "counts");
            EXPECT_GT(core::intValue(counts, "all"), 0);
            EXPECT_TRUE(core::hasKey(a, "more"));
        });
    add("GET", "accounts/notifications/{id}/", [](Seeds& s) { return "accounts/notifications/" + id(s.notification) + "/"; },
        [](const http::Response& r, Seeds& s) {
            Json a = jsonOf(r);
            EXPECT_EQ(core::idValue(a, "id"), s.notification);
            expectSeededUser(*OstraUserInfo::userInfoFromDict(core::field(a, "from_user")), false);
            // What the root screen reads when it opens a notification by id.
            auto n = OstraNotificationInfo::notificationFromDict(a);
            // The same answer is checked twice: on the raw JSON above and here through the app's
            // model. The upper limit fails a type number beyond the last one the app knows.
            EXPECT_EQ(n->notificationId, s.notification);
            EXPECT_GT(n->type, 0);
            EXPECT_LE(n->type, OstraNotificationInfo::kLastKnownType);
            EXPECT_NE(n->fromUser->userId, 0u);
        });
    add("GET", "accounts/notifications/users/{id}/", [](Seeds&) { return "accounts/notifications/users/2/?start=0"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& list = core::arrayValue(a, "notifications");
            // start=0 asks for the first page: 20 of the 25, so 5 are left and more has to be
            // true.
            ASSERT_EQ(list.size(), 20u) << "demo has 25 from mika, 20 a page";
            EXPECT_TRUE(core::boolValue(a, "more"));
            for (const auto& item : list) {
                auto n = OstraNotificationInfo::notificationFromDict(item);
                ASSERT_TRUE(n->fromUser);
                EXPECT_EQ(n->fromUser->userId, 2u);
            }
        });
    add("GET", "accounts/notifications/history/group/", [](Seeds&) { return "accounts/notifications/history/group/?start=20"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            const Json& items = core::arrayValue(a, "items");
            // 25 seeded groups, less the messages of user 6, for whom demo's
            // conversation stands, and demo's three conversations: 27, 20 a page.
            ASSERT_EQ(items.size(), 7u) << "27 groups, 20 a page";
            // The 7 rows from start=20 reach the last group, so no page follows: 25 less 1 plus 3
            // is 27, and 27 less 20 is 7.
            EXPECT_FALSE(core::boolValue(a, "more"));
            for (const auto& item : items) {
                auto group = OstraHistoryNotification::historyNotificationFromDict(item);
                ASSERT_TRUE(group->fromUser);
                expectSeededUser(*group->fromUser, false);
                EXPECT_GT(group->type, 0);
                EXPECT_TRUE(group->date.has_value());
            }
        });
    add("GET", "message/{id}", [](Seeds&) { return "message/2?count=20"; },
        [](const http::Response& r, Seeds&) {
            Json a = jsonOf(r);
            // The reader gets the request's own parameters beside the answer; user_id 2 matches
            // the 2 in the path. The result is checked just for having messages, an oldest id and
            // a sender, so the items are read once more below, one by one.
            auto result = OstraMessage::resultForAnswer(Json{{"user_id", 2}}, {}, a);
            ASSERT_FALSE(result.messages.empty());
            EXPECT_FALSE(result.oldest_id.is_null());
            expectSeededUser(*OstraUserInfo::userInfoFromDict(result.sender), false);
            for (const auto& item : core::arrayValue(a, "items")) {
                auto m = OstraMessage::messageFromDict(item);
                EXPECT_NE(m->remoteId, 0u);
                EXPECT_NE(m->senderId, 0u);
                EXPECT_FALSE(m->content.empty());
                EXPECT_TRUE(m->date.has_value());
            }
        });
}

}  // namespace standintest
