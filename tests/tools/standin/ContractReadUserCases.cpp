// Contract cases of the routes that read users: searches, profiles, friends,
// travellers, the places map and a user's lists.
#include <set>

#include <gtest/gtest.h>

#include "app/map/OstraMapAnnotationBase.h"
#include "app/mapscreen/OstraMapShowViewController.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/model/RLUserExperience.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/core/Url.h"
#include "platform/geo/Location.h"
#include "tests/tools/standin/ContractReadCases.h"

namespace standintest {

// Adds the cases of routes that read users, sent signed in as the demo, who is user 1. An answer
// usually goes through the app's readers, and the result is compared with the seeds: exact counts
// where the seeds fix them, lower limits where a check needs no more. Several checks depend on
// paging, so the start in the path, the row count and the flag or cursor for the next page belong
// together. Two checks send more requests through s.demo, one to follow a cursor and try other
// queries, one to look up trip ids.
void addUserReadCases(std::vector<ContractCase>& c) {
    const ReadCaseAdder add{c};
    // --- users -----------------------------------------------------------------------
    add(
        "GET", "users/search/", [](Seeds&) { return "users/search/?q=DEM&start=0"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            // An empty list has to stop the case here, because the next line takes element 0. The
            // check asks for some user with an id, not for the demo in particular.
            ASSERT_FALSE(core::arrayValue(answer, "users").empty()) << r.bodyText();
            auto user = OstraUserInfo::userInfoFromDict(core::arrayValue(answer, "users")[0]);
            EXPECT_NE(user->userId, 0u);
            EXPECT_GE(core::intValue(answer, "user_count"), 1);
        });
    add(
        "GET", "accounts/temp_auth_token/", [](Seeds&) { return "accounts/temp_auth_token/"; },
        [](const http::Response& r, Seeds&) { EXPECT_FALSE(core::stringValue(jsonOf(r), "token").empty()); });
    add("GET", "users/{id}/", [](Seeds&) { return "users/2/"; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(jsonOf(r));
            expectSeededUser(*user, true);
            EXPECT_EQ(user->relation(), 4);  // the demo user's friend
            ASSERT_TRUE(user->experience);
        });
    // Friends on a social network: app users first, then the others, 20 a page after the cursor.
    add("GET", "accounts/recommended_friends/{name}/", [](Seeds&) { return "accounts/recommended_friends/sina/"; },
        [](const http::Response& r, Seeds& s) {
            const Json answer = jsonOf(r);
            const Json& items = core::arrayValue(answer, "items");
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            // The users with trips (content type 0) first, then people without an account.
            size_t appUsers = 0;
            while (appUsers < items.size() && core::intValue(items[appUsers], "content_type") == 0) ++appUsers;
            // appUsers is the length of the leading run with content type 0. The fatal check after
            // it puts the end of that run inside this first page; together with the order of the
            // rows that makes appUsers the number of all app users, which the total below relies
            // on.
            EXPECT_GE(appUsers, 7u);
            ASSERT_LT(appUsers, items.size());
            for (size_t i = appUsers; i < items.size(); ++i) EXPECT_EQ(core::intValue(items[i], "content_type"), 1) << i;
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(items[0], "user"));
            EXPECT_NE(user->userId, 0u);
            const std::string cursor = core::stringValue(answer, "next_start_openid");
            ASSERT_FALSE(cursor.empty());
            size_t total = items.size();
            // Follows the cursor from page to page, starting with the one from the first answer,
            // and stops at a page that gives none, where stringValue yields an empty string. The
            // first page's rows are already in total.
            for (std::string next = cursor; !next.empty();) {
                const Json page = jsonOf(s.demo->get("accounts/recommended_friends/sina/?start_openid=" + next));
                total += core::arrayValue(page, "items").size();
                next = core::stringValue(page, "next_start_openid");
            }
            // With 7 app users, for example, the sum is 45: pages of 20, 20 and 5. A row that a
            // page boundary repeats or skips changes the sum, so this check covers the cursor as
            // much as the seeds.
            EXPECT_EQ(total, appUsers + 38u) << "the app users and 38 others";
            const Json searched = jsonOf(s.demo->get("accounts/recommended_friends/sina/?query=mika"));
            // The query leaves a single row, and a result that fits one page carries no cursor.
            ASSERT_EQ(core::arrayValue(searched, "items").size(), 1u);
            EXPECT_TRUE(core::isMissing(core::field(searched, "next_start_openid")));
            const Json tencent = jsonOf(s.demo->get("accounts/recommended_friends/tencent/?guide=1"));
            EXPECT_TRUE(core::arrayValue(tencent, "items").empty());
        });
    // The guide's travellers, with their latest trips, and some without a trip.
    add("GET", "accounts/recommended_users/guide/", [](Seeds&) { return "accounts/recommended_users/guide/"; },
        [](const http::Response& r, Seeds&) {
            // Both kinds have to turn up somewhere in the list, in any order, so the flags are
            // gathered over the whole loop and checked after it. A row counts as having a trip
            // when the reader gives that trip an id.
            bool withTrip = false, none = false;
            const Json answer = jsonOf(r);  // held: the loop reads into it
            for (const auto& item : core::arrayValue(answer, "items")) {
                const Json* trip = core::field(item, "latest_trip");
                if (!trip) none = true;
                else withTrip = withTrip || OstraTrip::travelInfoFromDict(*trip)->travelId != 0;
            }
            EXPECT_TRUE(withTrip);
            EXPECT_TRUE(none);
        });
    // The profile page's answer: the full user with its level, and every trip at once.
    add("GET", "users/{id}/v2/", [](Seeds&) { return "users/1/v2/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(answer, "user_info"));
            expectSeededUser(*user, true);
            ASSERT_TRUE(user->experience);
            EXPECT_GT(user->experience->levelInfo->levelValue, 0);
            EXPECT_TRUE(user->experience->levelInfo->levelName.has_value());
            const Json& trips = core::arrayValue(answer, "trips");
            // Has to agree with the 7 of the users/1/trips/ case at the end and with the 7 trip
            // ids gathered on the places map, so a trip added to the demo's seeds moves all three.
            EXPECT_EQ(trips.size(), 7u) << "demo's trips, its friends-only and private ones too";
            for (const auto& trip : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(trip));
        });
    add("GET", "users/{id}/v2/", [](Seeds&) { return "users/3/v2/"; },
        [](const http::Response& r, Seeds&) {
            auto user = OstraUserInfo::userInfoFromDict(core::objectValue(jsonOf(r), "user_info"));
            EXPECT_TRUE(user->isVerified());
            EXPECT_EQ(user->verifiedTitle, "Travel writer");
        });
    // The tablet's profile: the same pins under "places", and the signed-in
    // user's unread count, read as the user page reads them.
    add("GET", "users/{id}/", [](Seeds&) { return "users/1/?is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            const Json items = core::arrayValue(core::objectValue(answer, "places"), "items");
            ASSERT_GE(items.size(), 5u) << r.bodyText();
            // The page's own reader turns the rows into coordinates; if it left out a row it could
            // not read, the two sizes would differ.
            EXPECT_EQ(paduser::pinCoordinates(&items).size(), items.size()) << "every pin is [longitude, latitude]";
            EXPECT_TRUE(answer.contains("notifications_count"));
            EXPECT_GE(core::intValue(answer, "notifications_count"), 1);
        });
    add("GET", "users/{id}/", [](Seeds&) { return "users/2/?is_ipad=1"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            EXPECT_TRUE(core::objectValue(answer, "places").contains("items"));
            EXPECT_FALSE(answer.contains("notifications_count")) << "only for the signed-in user";
        });
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/"; },
        [](const http::Response& r, Seeds&) {
            // The map pins of the second profile layout: [longitude, latitude].
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_GE(items.size(), 5u);
            for (const auto& item : items) {
                ASSERT_TRUE(item.is_array() && item.size() == 2 && item[0].is_number() && item[1].is_number())
                    << item.dump();
                // The pair is turned round for the check: the row is [longitude, latitude] and the
                // coordinate takes the latitude first, so [8.3, 47.05] becomes {47.05, 8.3}. The
                // fatal check before it guarantees two numbers, which get<double>() needs.
                EXPECT_TRUE(geo::CoordinateIsValid({item[1].get<double>(), item[0].get<double>()})) << item.dump();
            }
        });
    // The places map: every waypoint of the demo user's trips around the
    // whole world, in five countries, then those of one region.
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/?point=0,0&radius=20100000&detail=1"; },
        [](const http::Response& r, Seeds& s) {
            // The radius is in metres. No two places on earth are much further apart than 20,000
            // km, half the circumference, so 20,100 km around 0,0 takes in every waypoint.
            const auto pins = OstraMapShowViewController::annotationsWithPlaces(jsonOf(r));
            EXPECT_EQ(pins.size(), core::arrayValue(jsonOf(r), "items").size()) << "every row reads";
            ASSERT_GE(pins.size(), 200u);
            std::set<uint64_t> trips;
            int photos = 0, texts = 0;
            for (const auto& pin : pins) {
                const auto& w = pin->waypoint();
                EXPECT_NE(w->remoteId, 0u);
                trips.insert(w->travelId);
                EXPECT_TRUE(geo::CoordinateIsValid(w->coordinate()));
                EXPECT_TRUE(geo::CoordinateIsValid(w->realCoordinate()));
                // A pin with a small picture counts as a photo, any other as a text, which then
                // needs a note, or it would have nothing to show. photos and texts add up to the
                // number of pins, so the two limits after the loop are about the mix and not the
                // total.
                if (w->image_s) {
                    ++photos;
                    // The picture must be a full address on the server that the cases run against,
                    // not a relative path.
                    EXPECT_TRUE(w->image_s->absoluteString().starts_with(s.api->baseUrl() + "/media/"));
                } else {
                    ++texts;
                    EXPECT_FALSE(w->note.value_or("").empty());
                }
            }
            EXPECT_EQ(trips.size(), 7u) << "the demo's own trips, whatever their privacy";
            EXPECT_TRUE(trips.count(s.finishedTrip));
            EXPECT_GT(photos, 150);
            EXPECT_GT(texts, 20);
        });
    add("GET", "users/{id}/places/", [](Seeds&) { return "users/1/places/?point=7.9,46.7&radius=150000&detail=1"; },
        [](const http::Response& r, Seeds& s) {
            const auto pins = OstraMapShowViewController::annotationsWithPlaces(jsonOf(r));
            ASSERT_GE(pins.size(), 20u);
            // The demo's Swiss trips: the public one and its friends-only and private ones.
            std::set<uint64_t> swissTrips = {s.finishedTrip};
            // Seeds names the public Swiss trip; the others are found by their privacy, which is
            // other than 0 for friends-only and private ones. This takes every non-public trip of
            // the demo to be Swiss.
            const Json mine = jsonOf(s.demo->get("users/1/trips/"));
            for (const auto& t : core::arrayValue(mine, "trips"))
                if (core::intValue(t, "privacy") != 0) swissTrips.insert(core::idValue(t, "id"));
            for (const auto& pin : pins) {
                EXPECT_TRUE(swissTrips.count(pin->waypoint()->travelId)) << "only the Swiss trips lie within";
                // point=7.9,46.7 in the path is longitude first, while the coordinate here is
                // latitude first, so the same centre reads {46.7, 7.9}. 150000 is the radius from
                // the path; the two have to change together.
                EXPECT_LT(geo::distanceBetween(pin->coordinate(), {46.7, 7.9}), 150000);
            }
        });
    // A user's lists, as the user pages read them.
    add(
        "GET", "users/{id}/recommendations/", [](Seeds&) { return "users/2/recommendations/?start=0"; },
        [](const http::Response& r, Seeds&) {
            // Copied, not held by reference: jsonOf(r) is a temporary that is gone after this
            // statement, and a reference into it would dangle in the loop. The cases below that
            // take a list straight from jsonOf(r) copy it too.
            const Json trips = core::arrayValue(jsonOf(r), "recommendations");
            ASSERT_FALSE(trips.empty()) << r.bodyText();
            for (const auto& t : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(t));
            // The count must equal the rows sent, so the whole list has to fit in this one page.
            EXPECT_EQ(core::intValue(jsonOf(r), "recommendation_count"), static_cast<int64_t>(trips.size()));
        });
    add(
        "GET", "users/{id}/photos/liked/", [](Seeds&) { return "users/2/photos/liked/"; },
        [](const http::Response& r, Seeds&) {
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_FALSE(items.empty()) << r.bodyText();
            for (const auto& item : items) {
                auto waypoint = OstraWaypoint::waypointFromDict(item);
                EXPECT_NE(waypoint->remoteId, 0u);
                EXPECT_NE(waypoint->travelId, 0u);
            }
            EXPECT_GT(core::doubleValue(jsonOf(r), "last_modified"), 0);
        });
    add(
        "GET", "users/{id}/wish_to_go/", [](Seeds&) { return "users/1/wish_to_go/?start=0"; },
        [](const http::Response& r, Seeds&) {
            // The demo's 25 wished places: two pages.
            const Json items = core::arrayValue(jsonOf(r), "items");
            // start=0 of 25 gives a full page of 20; the 5 that are left make more true.
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            for (const auto& item : items) {
                auto place = OstraPlace::placeFromDict(&item);
                ASSERT_TRUE(place);
                EXPECT_FALSE(place->name.empty());
            }
            EXPECT_TRUE(core::boolValue(jsonOf(r), "more"));
        });
    add(
        "GET", "users/{id}/followings/", [](Seeds&) { return "users/1/followings/?start=0"; },
        [](const http::Response& r, Seeds&) {
            // The seeded 7 followings, in one page; each tile shows the
            // user's counts, and each of them has demo among the followers.
            const Json items = core::arrayValue(jsonOf(r), "items");
            ASSERT_EQ(items.size(), 7u) << r.bodyText();
            EXPECT_FALSE(core::boolValue(jsonOf(r), "more"));
            for (const auto& item : items) {
                auto user = OstraUserInfo::userInfoFromDict(item);
                expectSeededUser(*user, false);
                EXPECT_GE(user->fanCount, 1) << item.dump();
                EXPECT_TRUE(item.contains("followings_count")) << item.dump();
            }
        });
    add(
        "GET", "users/{id}/followers/", [](Seeds&) { return "users/1/followers/?start=20"; },
        [](const http::Response& r, Seeds&) {
            // The second page of the seeded 43 followers; a third one follows.
            const Json items = core::arrayValue(jsonOf(r), "items");
            // These are rows 21 to 40 of 43: a full page, with 3 left for the third, so more is
            // true.
            ASSERT_EQ(items.size(), 20u) << r.bodyText();
            EXPECT_TRUE(core::boolValue(jsonOf(r), "more"));
            for (const auto& item : items) expectSeededUser(*OstraUserInfo::userInfoFromDict(item), false);
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/1/achievement/"; },
        [](const http::Response& r, Seeds&) {
            const Json answer = jsonOf(r);
            auto user = std::make_shared<OstraUserInfo>();
            // The two fill calls add the answer's parts to an existing user and do not make a new
            // one, so an empty user is created for them first.
            user->fillPassports(core::arrayValue(answer, "passports"));
            user->fillMileage(core::field(answer, "mileage"));
            EXPECT_EQ(user->passports.size(), 7u) << r.bodyText();
            EXPECT_FALSE(user->passports[0]->name.empty());
            EXPECT_GT(core::doubleValue(answer, "mileage"), 10000);
            // The passports, countries_count and country_names are separate parts of the answer
            // that must agree on 7. The cities have no fixed number here: their count is compared
            // with the names sent.
            EXPECT_EQ(core::intValue(answer, "countries_count"), 7);
            EXPECT_EQ(core::arrayValue(answer, "country_names").size(), 7u);
            EXPECT_EQ(core::arrayValue(answer, "city_names").size(),
                      static_cast<size_t>(core::intValue(answer, "cities_count")));
            EXPECT_GE(core::intValue(answer, "wish_count"), 1);
            EXPECT_TRUE(core::field(answer, "first_trip") && core::field(answer, "first_trip")->is_number());
            EXPECT_GE(core::intValue(core::objectValue(answer, "level"), "value"), 1);
            EXPECT_FALSE(core::stringValue(core::objectValue(answer, "level"), "name").empty());
            for (const char* kind : {"been", "wish"}) {
                // These pins go latitude first: they are passed on as they come, unlike the rows
                // of users/{id}/places/, which are [longitude, latitude] and are turned round. The
                // size is tested before the elements are read.
                const Json& pins = core::arrayValue(core::objectValue(answer, "map_pin_points"), kind);
                EXPECT_FALSE(pins.empty()) << kind;
                for (const auto& pin : pins)
                    EXPECT_TRUE(pin.is_array() && pin.size() == 2 &&
                                geo::CoordinateIsValid({pin[0].get<double>(), pin[1].get<double>()}))
                        << pin.dump();
            }
            for (const char* tile : {"title", "level", "points"}) {
                const Json& info = core::objectValue(core::objectValue(answer, "other_info"), tile);
                EXPECT_FALSE(core::stringValue(info, "display_text").empty()) << tile;
                EXPECT_TRUE(core::Url::fromString(core::stringValue(info, "url"))) << tile;
            }
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/10/achievement/"; },
        [](const http::Response& r, Seeds&) {
            // A user without trips: no stamps, no pins, no first trip.
            const Json answer = jsonOf(r);
            EXPECT_TRUE(core::arrayValue(answer, "passports").empty()) << r.bodyText();
            EXPECT_TRUE(core::arrayValue(core::objectValue(answer, "map_pin_points"), "been").empty());
            // core::field has to give a null pointer here, so a zero in first_trip fails; the
            // demo's answer above must have a number in its place. The title is likewise without a
            // value, while user 3 below has one.
            EXPECT_FALSE(core::field(answer, "first_trip"));
            EXPECT_FALSE(core::field(answer, "title"));
        });
    add(
        "GET", "users/{id}/achievement/", [](Seeds&) { return "users/3/achievement/"; },
        [](const http::Response& r, Seeds&) {
            // The verified writer's title.
            EXPECT_EQ(core::stringValue(core::objectValue(jsonOf(r), "title"), "name"), "Travel writer") << r.bodyText();
        });
    add(
        "GET", "users/{id}/tips/", [](Seeds&) { return "users/1/tips/?start=20"; },
        [](const http::Response& r, Seeds&) {
            const Json tips = core::arrayValue(jsonOf(r), "tips");
            ASSERT_FALSE(tips.empty()) << r.bodyText();
            for (const auto& t : tips) {
                auto review = RLReview::createWithData(t);
                EXPECT_NE(review->remoteId, 0u);
                EXPECT_FALSE(review->text.value_or("").empty());
                ASSERT_TRUE(review->user);
                // The list belongs to user 1, so each tip must carry that user as its author,
                // inside the row itself.
                EXPECT_EQ(review->user->userId, 1u);
            }
            const Json answer = jsonOf(r);
            // The last page has the key with a null value, not a missing key. contains() goes
            // first because [] on a const object needs the key to exist.
            EXPECT_TRUE(answer.contains("next_start") && answer["next_start"].is_null()) << "the last page";
        });
    add("GET", "users/{id}/trips/", [](Seeds&) { return "users/1/trips/"; },
        [](const http::Response& r, Seeds&) {
            // The demo reads its own trips, friends-only and private ones too.
            const Json trips = core::arrayValue(jsonOf(r), "trips");
            ASSERT_EQ(trips.size(), 7u);
            // The separate count has to include the friends-only and private trips too, since the
            // owner is the one asking.
            EXPECT_EQ(core::intValue(jsonOf(r), "trip_count"), 7);
            for (const auto& t : trips) expectSeededTrip(*OstraTrip::travelInfoFromDict(t));
        });
}

}  // namespace standintest
