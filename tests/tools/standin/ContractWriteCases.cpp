// Contract cases of the routes that change something, in an order where
// each can use what the one before made; each answer is read as the app's
// command for that path reads it.
#include <gtest/gtest.h>

#include "app/account/OstraOauthLoginViewController.h"
#include "app/itinerary/RLAirport.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/notification/OstraMessage.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLReview.h"
#include "platform/core/Strings.h"
#include "tests/tools/standin/ContractCases.h"

namespace standintest {

namespace {

// The commands take the new object's id from "id".
void expectNewId(const http::Response& r, uint64_t& into) {
    // Stores the id before checking it, and the check doesn't stop the walk. After a failed
    // creation the later cases therefore run with the wrong id and fail as well; the first failure
    // is the one to look at.
    into = core::idValue(jsonOf(r), "id");
    EXPECT_NE(into, 0u) << r.bodyText();
}

// Has the signature of a case's read function, so it can be passed as it is; the seeds are not
// needed.
void expectOk(const http::Response& r, Seeds&) { EXPECT_TRUE(core::boolValue(jsonOf(r), "ok")) << r.bodyText(); }

// Twenty points, 0.001 degrees and 30 seconds apart, from 46.95 / 7.44 at 1500000000.5 to 46.969 /
// 7.459 at 1500000570.5. The list travels as JSON text in a single form field.
Pairs trackpointsForm() {
    Json points = Json::array();
    for (int i = 0; i < 20; ++i)
        points.push_back({{"lat", 46.95 + i * 0.001}, {"lng", 7.44 + i * 0.001}, {"time", 1500000000.5 + i * 30}});
    return {{"trackpoints", points.dump()}};
}

}  // namespace

// The cases depend on their order. Creating cases put ids into Seeds (newTrip, newWaypoint,
// newFlight, newHotel, newTip, newComment), the following ones build paths and forms from them,
// and the deleting ones come after the last use. A case that is moved or inserted must keep to
// that chain.
std::vector<ContractCase> writeCases() {
    std::vector<ContractCase> c;
    // Makes a signed-in case without files; a null form is sent as an empty one. Cases that upload
    // something are pushed onto the list directly, because they need the files member.
    auto add = [&c](std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<Pairs(Seeds&)> form, std::function<void(const http::Response&, Seeds&)> read) {
        c.push_back({std::move(method), std::move(pattern), std::move(path), std::move(form), std::move(read), true, nullptr});
    };
    // Wraps a path that doesn't depend on the seeds. The string is captured by value, so it lives
    // as long as the case.
    auto fixed = [](std::string p) { return [p](Seeds&) { return p; }; };

    // --- a trip of its own, filled and changed ---------------------------------------------------
    add("POST", "trips/create/", fixed("trips/create/"),
        [](Seeds&) { return Pairs{{"name", "Contract walk"}, {"wifi_sync", "0"}, {"privacy", "0"}, {"time", "1500000000"},
                                  {"country", "CH"}, {"province", "Bern"}, {"city", "Bern"}}; },
        [](const http::Response& r, Seeds& s) { expectNewId(r, s.newTrip); });
    // The answer must name the same trip; a different id would mean that the update made a new
    // one.
    add("POST", "trips/update/", fixed("trips/update/"), [](Seeds& s) { return Pairs{{"id", id(s.newTrip)}, {"name", "Contract walk 2"}}; },
        [](const http::Response& r, Seeds& s) { EXPECT_EQ(core::idValue(jsonOf(r), "id"), s.newTrip); });
    // Sent before the waypoint, so that the trip already has a track from 1500000000.5 to
    // 1500000570.5 when the waypoint of 1500000400 is added.
    add("POST", "trips/{id}/add_trackpoints/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/add_trackpoints/"; },
        [](Seeds&) { return trackpointsForm(); }, expectOk);
    // The photo upload service (multipart, with the token of the token case).
    c.push_back({"POST", "upload/", fixed("upload/"),
                 [](Seeds& s) { return Pairs{{"token", s.uploadToken}, {"key", "photo_d_contract_1.jpg"}}; },
                 [](const http::Response& r, Seeds& s) {
                     // The key is taken from the answer, not from the form, because add_waypoint
                     // sends it on as "photo_qn_key".
                     s.uploadKey = core::stringValue(jsonOf(r), "key");
                     EXPECT_EQ(s.uploadKey, "photo_d_contract_1.jpg") << r.bodyText();
                 },
                 true,
                 [](Seeds&) {
                     // The file part gets its own copy of the bytes, so the local string may go at
                     // the end of the lambda.
                     std::string jpeg = jpegBytes(400, 300);
                     return std::vector<http::FilePart>{
                         {"file", "photo_d_contract_1.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}};
                 }});
    add("POST", "trips/{id}/add_waypoint/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/add_waypoint/"; },
        [](Seeds& s) {
            // Uses the key from the upload case and the point of interest found in the seed.
            // "exif" is JSON text within a form field, hence the escaped quotes.
            return Pairs{{"photo_qn_key", s.uploadKey}, {"lat", "46.948"}, {"lon", "7.4474"}, {"time", "1500000400"},
                         {"timezone", "Europe/Zurich"}, {"last_modified", "1500000400"}, {"text", "Clock tower"},
                         {"exif", "{\"VERSION\":\"IPHONE\",\"{TIFF}\":{\"Model\":\"iPhone 5s\"}}"}, {"sync", ""},
                         {"cover", "1"}, {"privacy", "0"}, {"country", "CH"}, {"province", "Bern"}, {"city", "Bern"},
                         {"poi_id", id(s.poi)}, {"poi_verified", "1"}};
        },
        [](const http::Response& r, Seeds& s) {
            // The edit, cover and delete_waypoint cases below address this id.
            expectNewId(r, s.newWaypoint);
            EXPECT_GT(core::doubleValue(jsonOf(r), "mileage_added"), 0.0);
        });
    // Keeps time and position as they were added and changes the text; the answer must still carry
    // the waypoint's own id.
    add("POST", "trips/{id}/waypoints/{id}/edit/",
        [](Seeds& s) { return "trips/" + id(s.newTrip) + "/waypoints/" + id(s.newWaypoint) + "/edit/"; },
        [](Seeds&) { return Pairs{{"time", "1500000400"}, {"timezone", "Europe/Zurich"}, {"text", "Zytglogge at noon"},
                                  {"lat", "46.948"}, {"lon", "7.4474"}}; },
        [](const http::Response& r, Seeds& s) { EXPECT_EQ(core::idValue(jsonOf(r), "id"), s.newWaypoint); });
    // Needs the waypoint from add_waypoint and so has to come before delete_waypoint.
    add("POST", "trips/{id}/change_cover/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/change_cover/"; },
        [](Seeds& s) { return Pairs{{"waypoint_id", id(s.newWaypoint)}}; }, expectOk);
    add("POST", "trips/{id}/flights/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/flights/"; },
        [](Seeds&) { return Pairs{{"flight", "LX188"}, {"departure_date", "2017-07-14"}, {"departure_date_timezone", "GMT+0200"}}; },
        [](const http::Response& r, Seeds& s) {
            // Kept for the three PUT cases and the DELETE that follow.
            expectNewId(r, s.newFlight);
            auto fly = OstraFlyInfo::flyFromDict(jsonOf(r));
            // Checks both steps of the chain in one assertion, flightInfo first, as the next line
            // goes through both pointers.
            ASSERT_TRUE(fly->flightInfo && fly->flightInfo->arrivalAirport);
            EXPECT_EQ(fly->flightInfo->arrivalAirport->iata, "PVG");
        });
    // Three routes take the same form and give an answer read in the same way, so one body serves
    // them.
    for (const char* pattern : {"flights/{id}/", "flights/{id}/airports/", "flights/{id}/info/"}) {
        // Copied into a string of its own that the path lambda captures by value; the pattern
        // still holds its placeholder for the table.
        std::string p = pattern;
        // With flight 7, "flights/{id}/info/" becomes "flights/7/info/". The id is known when the
        // walk gets here, not when the table is built.
        add("PUT", p, [p](Seeds& s) { return core::replaceAll(p, "{id}", id(s.newFlight)); },
            [](Seeds&) { return Pairs{{"flight", "LX188"}, {"departure_city", "Zürich"}, {"arrival_city", "Shanghai"}}; },
            [](const http::Response& r, Seeds& s) {
                auto fly = OstraFlyInfo::flyFromDict(jsonOf(r));
                // The flight must still be the one created above, not a new one made by the
                // update.
                EXPECT_EQ(fly->remoteId, s.newFlight);
                ASSERT_TRUE(fly->flightInfo);
                EXPECT_EQ(fly->flightInfo->flightNo, "LX188");
            });
    }
    // Comes after the three PUT cases, which need the flight to exist.
    add("DELETE", "flights/{id}/", [](Seeds& s) { return "flights/" + id(s.newFlight) + "/"; }, nullptr, expectOk);
    // The hotel is a point of interest from the seed, so the answer can give it a name without one
    // being sent.
    add("POST", "trips/{id}/hotels/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/hotels/"; },
        [](Seeds& s) { return Pairs{{"check_in_date", "2017-07-14"}, {"check_out_date", "2017-07-16"}, {"currency", "CHF"},
                                    {"fee", "210"}, {"hotel_id", id(s.poi)}, {"hotel_verified", "1"}}; },
        [](const http::Response& r, Seeds& s) {
            expectNewId(r, s.newHotel);
            auto stay = OstraSleepInfo::sleepFromDict(jsonOf(r));
            ASSERT_TRUE(stay->hotel);
            EXPECT_FALSE(stay->hotel->name.empty());
            // A missing price reads as an empty string and fails as a mismatch, without a check of
            // the optional first.
            EXPECT_EQ(stay->price.value_or(""), "210");
        });
    // The fee goes from 210 to 300, so an answer that still showed the old stay would fail.
    add("PUT", "trips/hotels/{id}/", [](Seeds& s) { return "trips/hotels/" + id(s.newHotel) + "/"; },
        [](Seeds&) { return Pairs{{"check_in_date", "2017-07-14"}, {"check_out_date", "2017-07-17"}, {"fee", "300"}}; },
        [](const http::Response& r, Seeds&) { EXPECT_EQ(OstraSleepInfo::sleepFromDict(jsonOf(r))->price.value_or(""), "300"); });
    add("DELETE", "trips/hotels/{id}/", [](Seeds& s) { return "trips/hotels/" + id(s.newHotel) + "/"; }, nullptr, expectOk);

    // --- tips -----------------------------------------------------------------------------------
    add("POST", "tips/add/", fixed("tips/add/"),
        [](Seeds& s) { return Pairs{{"content", "Go at noon for the figures"}, {"rating", "4.5"}, {"trip_id", id(s.newTrip)},
                                    {"share_to", ""}, {"target_type", "5"}, {"target_id", id(s.poi)}, {"is_poi_verified", "1"}}; },
        [](const http::Response& r, Seeds& s) { expectNewId(r, s.newTip); });
    // Edits the tip added just before; the same id must come back.
    add("POST", "tips/update/", fixed("tips/update/"),
        [](Seeds& s) { return Pairs{{"tip_id", id(s.newTip)}, {"content", "Go at noon"}, {"rating", "5"}, {"trip_id", id(s.newTrip)}}; },
        [](const http::Response& r, Seeds& s) { EXPECT_EQ(core::idValue(jsonOf(r), "id"), s.newTip); });
    // Likes and then unlikes a tip of the seed, not the new one, so this pair doesn't depend on
    // the two cases above.
    for (const char* method : {"POST", "DELETE"})
        add(method, "tips/{id}/liked/", [](Seeds& s) { return "tips/" + id(s.tip) + "/liked/"; }, nullptr, expectOk);
    // Removes the tip these cases added, while the trip it belongs to still exists.
    add("DELETE", "tips/{id}/delete/", [](Seeds& s) { return "tips/" + id(s.newTip) + "/delete/"; }, nullptr, expectOk);

    // --- likes, comments, relations, places -------------------------------------------------------
    for (const char* path : {"topics/bookmarks/add/", "topics/bookmarks/delete/"})
        add("POST", path, fixed(path), [](Seeds&) { return Pairs{{"id", "4"}}; }, expectOk);
    // Adds and then deletes the like on a waypoint of the other user's trip; the delete has to
    // follow, as it takes back what the add made.
    for (const char* path : {"recommendations/add/", "recommendations/delete/"})
        add("POST", path, fixed(path), [](Seeds& s) { return Pairs{{"id", id(s.otherWaypoint)}, {"type", "1"}}; }, expectOk);
    // The photo browser's WeChat send reports the share (OstraServicesHooks' default).
    add("POST", "accounts/shared_to_wechat/", fixed("accounts/shared_to_wechat/"),
        [](Seeds& s) { return Pairs{{"trip_id", id(s.otherTrip)}, {"type", "1"}}; },
        [](const http::Response& r, Seeds& s) {
            // The general check comes first, then the count this route adds to its answer.
            expectOk(r, s);
            EXPECT_GE(core::intValue(jsonOf(r), "wechat_sessions"), 1);
        });
    // The trip is one of user 2's, found by Seeds::find, and "to" names the same user.
    add("POST", "comments/add/", fixed("comments/add/"),
        [](Seeds& s) { return Pairs{{"id", id(s.otherTrip)}, {"type", "0"}, {"comment", "Lovely!"}, {"to", "2"}}; },
        [](const http::Response& r, Seeds& s) { expectNewId(r, s.newComment); });
    // Uses the id that the case before stored in newComment.
    add("POST", "comments/delete/", fixed("comments/delete/"), [](Seeds& s) { return Pairs{{"id", id(s.newComment)}}; }, expectOk);
    // Following, friendship and blocking share one shape: a POST with "user_id" to the family's
    // path, then a DELETE to that path with the id appended, such as "accounts/friends/5/". Each
    // family is undone before the next one begins.
    for (const char* family : {"accounts/followings/", "accounts/friends/", "accounts/blacklist/"}) {
        std::string f = family;
        // The default of -1 tells a missing "relationship" from a real 0: the first fails, the
        // second passes.
        add("POST", f, [f](Seeds&) { return f; }, [](Seeds&) { return Pairs{{"user_id", "5"}}; },
            [](const http::Response& r, Seeds&) { EXPECT_GE(core::intValue(jsonOf(r), "relationship", -1), 0); });
        add("DELETE", f + "{id}/", [f](Seeds&) { return f + "5/"; }, nullptr,
            [](const http::Response& r, Seeds&) { EXPECT_GE(core::intValue(jsonOf(r), "relationship", -1), 0); });
    }
    // Following and unfollowing many at once (the recommended-users guide).
    add("POST", "accounts/followings/", fixed("accounts/followings/"), [](Seeds&) { return Pairs{{"user_ids", "[2,3,4]"}}; },
        [](const http::Response& r, Seeds&) { EXPECT_EQ(core::intValue(jsonOf(r), "count"), 3) << r.bodyText(); });
    // Takes back the three followings of the case before. "user_ids" is a JSON list sent as text,
    // and "count" must match its length, 3.
    add("POST", "accounts/followings/delete/", fixed("accounts/followings/delete/"),
        [](Seeds&) { return Pairs{{"user_ids", "[2,3,4]"}}; },
        [](const http::Response& r, Seeds&) { EXPECT_EQ(core::intValue(jsonOf(r), "count"), 3) << r.bodyText(); });
    // "openids" and "usernames" are JSON lists sent as text, here with one entry in each.
    add("POST", "accounts/recommended_friends/{name}/invites/", fixed("accounts/recommended_friends/sina/invites/"),
        [](Seeds&) { return Pairs{{"openids", "[\"123\"]"}, {"usernames", "[\"friend\"]"}, {"text", "Join me"}}; }, expectOk);
    // Capturing the bare pointer is enough, as string literals last for the whole program. The
    // path joins the type 3, the seed's city and the ending: "tinysites/v2/sites/3/", the id, then
    // "/wish_to_go/add/".
    for (const char* end : {"wish_to_go/add/", "wish_to_go/remove/"})
        add("POST", std::string("tinysites/v2/sites/{type}/{name}/") + end,
            [end](Seeds& s) { return "tinysites/v2/sites/3/" + id(s.city) + "/" + end; }, [](Seeds&) { return Pairs{}; }, expectOk);
    add("POST", "tinysites/v2/sites/{type}/{name}/have_been_to/", fixed("tinysites/v2/sites/1/IS/have_been_to/"),
        [](Seeds&) { return Pairs{}; },
        [](const http::Response& r, Seeds&) {
            // The answer wraps the stamp in "new_passport". Its destination must carry the code
            // from the path, "IS".
            auto stamp = OstraPassportInfo::passportInfoFromDict(core::objectValue(jsonOf(r), "new_passport"));
            EXPECT_FALSE(stamp->name.empty());
            ASSERT_TRUE(stamp->destination);
            EXPECT_EQ(stamp->destination->code.value_or(""), "IS");
        });
    // Takes back the visit marked by the case before, so it has to come after it.
    add("DELETE", "tinysites/v2/sites/{type}/{name}/have_been_to/", fixed("tinysites/v2/sites/1/IS/have_been_to/"), nullptr, expectOk);

    // --- account housekeeping ---------------------------------------------------------------------------
    add("POST", "accounts/update_push_notifications/", fixed("/accounts/update_push_notifications/"),
        [](Seeds&) { return Pairs{{"comment", "0"}}; },
        [](const http::Response& r, Seeds&) { EXPECT_FALSE(core::boolValue(core::objectValue(jsonOf(r), "push"), "comment", true)); });
    // The settings' writes, leaving demo as it was: the same password, the same name.
    add("POST", "accounts/change_password/", fixed("accounts/change_password/"),
        [](Seeds&) {
            // The accounts/login/ case further down signs in with demoUser().password, so a really
            // changed password would make it fail.
            return Pairs{{"old_password", "roamlight"}, {"new_password", "roamlight"}, {"new_password_confirm", "roamlight"}};
        },
        expectOk);
    // Sends the name the user already has; the account's own name must not be refused as taken.
    add("PUT", "accounts/username/", fixed("accounts/username/"), [](Seeds&) { return Pairs{{"username", "demo"}}; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(jsonOf(r));
            ASSERT_TRUE(user);
            EXPECT_EQ(user->userId, 1u);
            EXPECT_EQ(user->userName, "demo");
        });
    add("POST", "accounts/remove_sync/", fixed("accounts/remove_sync/"), [](Seeds&) { return Pairs{{"type", "4"}}; },
        [](const http::Response& r, Seeds&) {
            auto user = std::make_shared<OstraUserInfo>();
            // The whole answer becomes the user's network settings, so connectedTo reads it just
            // as it would for a user loaded by the app.
            user->snsSetting = jsonOf(r);
            EXPECT_TRUE(user->connectedTo("sina"));
            // Type 4 is the one that removes qq; sina stays connected. The
            // accounts/sso/qq/connect/ case below connects qq again, so it must come later.
            EXPECT_FALSE(user->connectedTo("qq"));
        });
    // Two paths take the same registration; both are walked with the same form.
    for (const char* path : {"add_device_token/", "accounts/add_device_token/"})
        add("POST", path, fixed(path), [](Seeds&) { return Pairs{{"token", "abcd12"}, {"uuid", "U"}, {"macaddress", ""}}; }, expectOk);
    // Social sign-on as the hub reads it: "need_change_name", then "user".
    add(
        "POST", "accounts/sso/{net}/", fixed("//accounts/sso/sina/"),
        [](Seeds&) {
            return Pairs{{"access_token", "contract-token"}, {"expire_at", "1500000000"}};
        },
        [](const http::Response& r, Seeds&) {
            // The default is true, so an answer without the field fails instead of passing as "no
            // change needed".
            EXPECT_FALSE(core::boolValue(jsonOf(r), "need_change_name", true));
            // Here the user sits under "user", while the login and signup answers are the user
            // itself.
            auto user = OstraUserInfo::userInfoFromDict(core::field(jsonOf(r), "user"));
            ASSERT_TRUE(user);
            EXPECT_NE(user->userId, 0u);
        });
    add(
        "POST", "accounts/sso/{net}/connect/", fixed("//accounts/sso/qq/connect/"),
        [](Seeds&) {
            return Pairs{{"access_token", "qq-contract"}, {"openid", "o1"}, {"expire_at", "1500000000"}};
        },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(core::field(jsonOf(r), "user"));
            ASSERT_TRUE(user);
            // Shows the connection coming back after accounts/remove_sync/ had taken it away.
            EXPECT_TRUE(user->connectedTo("qq"));
        });
    add(
        "POST", "accounts/sns/attention_rl/", fixed("accounts/sns/attention_rl/"),
        [](Seeds&) {
            return Pairs{{"mode", "tencent"}};
        },
        [](const http::Response& r, Seeds&) {
            // Expects an explicit false: with the default of true, a missing "followed" fails.
            EXPECT_FALSE(core::boolValue(jsonOf(r), "followed", true)) << r.bodyText();
        });
    // Has no form at all; the walk sends an empty one.
    add("POST", "accounts/follow_system_account/{net}/", fixed("accounts/follow_system_account/tencent/"), nullptr,
        expectOk);
    add(
        "POST", "accounts/share_to_sns/{kind}/", fixed("accounts/share_to_sns/passports/"),
        [](Seeds&) {
            return Pairs{{"share_to", "qq"}};
        },
        expectOk);
    // The same action without a kind in the path, so the text goes along in the form.
    add(
        "POST", "accounts/share_to_sns/", fixed("accounts/share_to_sns/"),
        [](Seeds&) {
            return Pairs{{"share_to", "qq"}, {"text", "Roamlight!"}};
        },
        expectOk);
    add("POST", "analytics/activities/", fixed("analytics/activities/"), [](Seeds&) { return Pairs{{"type", "launch"}}; }, expectOk);
    add("POST", "message/{id}/send/", fixed("message/2/send/"), [](Seeds&) { return Pairs{{"content", "See you in Kyoto"}, {"user_id", "2"}}; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            // Asserted before items[0] is read; the answer holds just the message that was sent.
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(OstraMessage::messageFromDict(items[0])->content, "See you in Kyoto");
        });
    // Marks one notification by "id"; the next case names the same one in a list.
    add("POST", "accounts/read_notification/", fixed("accounts/read_notification/"),
        [](Seeds& s) { return Pairs{{"id", id(s.notification)}}; }, expectOk);
    // The second form of the same route: "ids" is a JSON list as text, so notification 7 is sent
    // as "[7]".
    add("POST", "accounts/read_notification/", fixed("accounts/read_notification/"),
        [](Seeds& s) { return Pairs{{"ids", "[" + id(s.notification) + "]"}}; }, expectOk);
    // Kept after the two reads, which name a notification of the seed.
    add("POST", "accounts/clear_notifications/", fixed("accounts/clear_notifications/"), [](Seeds&) { return Pairs{}; }, expectOk);

    // --- the trip's end and removal ------------------------------------------------------------------
    add("POST", "trips/{id}/delete_waypoint/", [](Seeds& s) { return "trips/" + id(s.newTrip) + "/delete_waypoint/"; },
        [](Seeds& s) { return Pairs{{"id", id(s.newWaypoint)}}; }, expectOk);
    // The end lies after the last track point, 1500009000.5 against 1500000570.5, so the trip
    // doesn't end before its own track.
    add("POST", "trips/end/", fixed("trips/end/"), [](Seeds& s) { return Pairs{{"time", "1500009000.5"}, {"id", id(s.newTrip)}}; },
        [](const http::Response& r, Seeds& s) {
            auto trip = std::make_shared<OstraTrip>();
            // Fills an existing trip from the answer, the way a trip the app already holds is
            // updated.
            trip->setWithDict(jsonOf(r));
            EXPECT_EQ(trip->travelId, s.newTrip);
            ASSERT_TRUE(trip->endDate.has_value());
            // The half second must survive the way through form, answer and date; whole seconds
            // would give 1500009000.
            EXPECT_DOUBLE_EQ(trip->endDate->timeIntervalSince1970(), 1500009000.5);
            EXPECT_GT(trip->mileage, 0);  // the track points count
        });
    // The last use of newTrip; a new case that needs the trip belongs above this line.
    add("POST", "trips/delete/", fixed("trips/delete/"), [](Seeds& s) { return Pairs{{"id", id(s.newTrip)}}; }, expectOk);

    // --- signing up, and the demo user's avatar -----------------------------------------------------
    add("GET", "accounts/check_email/", fixed("accounts/check_email/?email=walker%40roamlight.test"), nullptr,
        expectOk);
    // Comes before the signup, which takes this very name; afterwards the name would no longer be
    // free.
    add("GET", "accounts/check_username/", fixed("accounts/check_username/?username=walker"), nullptr, expectOk);
    add(
        "POST", "accounts/signup/", fixed("accounts/signup/"),
        [](Seeds&) {
            return Pairs{{"email", "walker@roamlight.test"}, {"username", "walker"}, {"password", "walk1ng"}};
        },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(jsonOf(r));
            EXPECT_GT(user->userId, 0u);
            EXPECT_EQ(user->userName, "walker");
        });
    // Pushed directly because it carries a file. The form is empty; the picture alone makes up the
    // request.
    c.push_back({"POST", "accounts/upload_avatar/", fixed("accounts/upload_avatar/"), [](Seeds&) { return Pairs{}; },
                 [](const http::Response& r, Seeds&) {
                     // Each of the three sizes must be a value the app can turn into a URL; the
                     // key is printed to show which one failed.
                     for (const char* key : {"avatar_s", "avatar_m", "avatar_l"})
                         EXPECT_TRUE(RLModelValues::urlFromValue(core::field(jsonOf(r), key))) << key << r.bodyText();
                 },
                 true,
                 [](Seeds&) {
                     std::string jpeg = jpegBytes(120, 120);
                     return std::vector<http::FilePart>{
                         {"avatar", "avatar.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}};
                 }});

    // Like the avatar, but the file part is called "cover" and the answer holds a single "url".
    c.push_back({"POST", "accounts/upload_usercover/", fixed("accounts/upload_usercover/"),
                 [](Seeds&) { return Pairs{}; },
                 [](const http::Response& r, Seeds&) {
                     EXPECT_TRUE(RLModelValues::urlFromValue(core::field(jsonOf(r), "url"))) << r.bodyText();
                 },
                 true,
                 [](Seeds&) {
                     std::string jpeg = jpegBytes(640, 320);
                     return std::vector<http::FilePart>{
                         {"cover", "cover.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}};
                 }});

    // --- sign-in and out last ---------------------------------------------------------------------------
    add("POST", "accounts/login/", fixed("accounts/login/"),
        [](Seeds&) { return Pairs{{"username", demoUser().name}, {"password", demoUser().password}}; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(jsonOf(r));
            // Compared with demoUser() and not with fixed values, so the case follows the seed's
            // user.
            EXPECT_EQ(user->userId, demoUser().id);
            EXPECT_EQ(user->userName, demoUser().name);
            // The walk's own trip is deleted by now, so the count must come from the seeded trips.
            EXPECT_GT(user->tripsCount, 0);
            EXPECT_FALSE(user->passports.empty());
        });
    // Ends the demo session before the networks' pages, where the login/status cases sign in anew.
    add("POST", "accounts/logout/", fixed("accounts/logout/"), [](Seeds&) { return Pairs{}; }, expectOk);

    // --- the social networks' pages, then a sign-in with one (it leaves the walk as a new user) ---------------
    const std::string device = "0123456789abcdef0123456789abcdef";
    // The three networks differ in name alone. The loop copies the name into a string, and the
    // lambdas capture it by value, as they run long after the loop is over.
    for (const std::string net : {"sina", "tencent", "qq"}) {
        // Each page asks: "Allow" links to the success, "Cancel" to the failure.
        auto asks = [](std::string base) {
            // Returns a reader that owns its copy of the base path, so one check serves the
            // connect and the login page of a network.
            return [base](const http::Response& r, Seeds&) {
                // Looks for the type within the header, so a charset after "text/html" is
                // accepted.
                EXPECT_NE(r.header("Content-Type").value_or("").find("text/html"), std::string::npos);
                // For qq the link must be "/accounts/oauth2_qq/statuses/success/". Path and label
                // are matched together, so swapped links for "Allow" and "Cancel" would fail.
                EXPECT_NE(r.bodyText().find("href=\"" + base + "statuses/success/\">Allow<"), std::string::npos)
                    << r.bodyText();
                EXPECT_NE(r.bodyText().find("href=\"" + base + "statuses/failure/\">Cancel<"), std::string::npos)
                    << r.bodyText();
            };
        };
        const std::string base = "/accounts/oauth2_" + net + "/";
        // The pattern spells out the network instead of using a placeholder, so the coverage test
        // wants a case for each one: three networks with three routes, and connect_sina, make ten.
        add("GET", "accounts/oauth2_" + net + "/connect/", fixed("accounts/oauth2_" + net + "/connect/"), nullptr,
            asks(base));
        // A separate route that exists for sina alone; its page must link to the same success and
        // failure paths.
        if (net == "sina")
            add("GET", "accounts/connect_sina/", fixed("accounts/connect_sina/"), nullptr, asks(base));
        // Opens the login page under the device id; the status case after it asks with the same
        // id.
        add("GET", "accounts/oauth2_" + net + "/login/", fixed("accounts/oauth2_" + net + "/login/?id=" + device),
            nullptr, asks(base));
        // The checksum is computed by the app's own controller from the same device id that is
        // sent, so id and checksum have to be changed together.
        add("GET", "accounts/oauth2_" + net + "/login/status/",
            fixed("accounts/oauth2_" + net + "/login/status/?id=" + device +
                  "&checksum=" + OstraOauthLoginViewController::checksum(device)),
            nullptr, [net](const http::Response& r, Seeds&) {
                EXPECT_EQ(r.statusCode, 200) << r.bodyText();
                // The network's name is free: signed in under it at once.
                EXPECT_FALSE(core::boolValue(jsonOf(r), "need_change_name", true)) << r.bodyText();
                // The name is built from the network, "sina_traveller" for sina, which shows that
                // each status answer belongs to its own network.
                EXPECT_EQ(core::stringValue(core::objectValue(jsonOf(r), "user"), "name"), net + "_traveller");
            });
    }
    // The loop ends with qq, so the account renamed here is the one signed in last,
    // "qq_traveller". Another order of the networks would rename a different account.
    add(
        "POST", "accounts/change_username/", fixed("accounts/change_username/"),
        [](Seeds&) {
            return Pairs{{"username", "qq_walker"}};
        },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(core::field(jsonOf(r), "user"));
            EXPECT_GT(user->userId, 0u);
            // The answer must already carry the new name, under "user" as in the sign-on cases.
            EXPECT_EQ(user->userName, "qq_walker");
        });
    return c;
}

}  // namespace standintest
