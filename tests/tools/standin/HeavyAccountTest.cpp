// The heavy account: absent from the default seed; seeded (here from a
// small heavy.json of the same form) it signs in and its profile, big
// trip, track, comments, people and inbox hold what the file asks for.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "tests/support/TempHome.h"
#include "tools/roamlight-api/SeedHeavy.h"
#include "tools/roamlight-api/Service.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// The order matters: sign-in must fail before seeding, the file must exist before the seeder runs,
// and the reads at the end use the session that the second sign-in opened on this client. Every
// expected number below comes from the small file or from a sum of its values.
TEST(StandInHeavyAccount, OnlyWhenAskedAndThenAsTheFileSays) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    EXPECT_EQ(client.signIn("voyager", "roamlight").statusCode, 400) << "not in the default seed";

    const auto seeds = api.outerDir() / "heavy-seed";
    // These values decide the checks below: 6 trips and the big one make 7, and 12 people are
    // expected both as followers and as followings. Change a number here and its check must change
    // too.
    const std::string small = R"({"user": {"name": "voyager", "email": "voyager@roamlight.test", "password": "roamlight",
                                   "bio": "", "avatar": 2, "cover": 3, "level": 9, "points": 1},
        "trips": 6, "photos_per_trip": 2, "track_per_trip": 10,
        "big_trip": {"name": "Around the world", "moments": 40, "photos": 20, "track_points": 500, "days": 4},
        "commented_trip_comments": 30, "people": 12, "people_password": "roamlight", "notifications": 9})";
    ASSERT_TRUE(core::writeAtomically(seeds / "heavy.json", small.data(), small.size()).ok());
    ASSERT_TRUE(standin::seedHeavyAccount(api.server().service(), seeds, RL_STANDIN_PHOTO_DIR).ok());
    // A repeat must fail as a whole. Had it added anything before failing, the exact counts below,
    // such as the 7 trips, would show it.
    EXPECT_FALSE(standin::seedHeavyAccount(api.server().service(), seeds, RL_STANDIN_PHOTO_DIR).ok())
        << "the account's name is taken the second time";

    const auto signedIn = client.signIn("voyager", "roamlight");
    ASSERT_EQ(signedIn.statusCode, 200);
    const uint64_t me = core::idValue(jsonOf(signedIn), "id");
    ASSERT_NE(me, 0u);
    const Json profile = jsonOf(client.get("users/" + std::to_string(me) + "/v2/"));
    const Json& trips = core::arrayValue(profile, "trips");
    ASSERT_EQ(trips.size(), 7u) << "six small trips and the big one";
    EXPECT_EQ(core::intValue(core::objectValue(profile, "user_info"), "followers_count"), 12);
    EXPECT_EQ(core::intValue(core::objectValue(profile, "user_info"), "followings_count"), 12);
    for (const auto& trip : trips) EXPECT_FALSE(core::stringValue(trip, "cover_image").empty()) << trip.dump();

    // The comment thread is looked for on the first trip in the profile's list, so that check
    // depends on the list's order. The size check above makes front() valid.
    uint64_t big = 0, newest = core::idValue(trips.front(), "id");
    for (const auto& trip : trips)
        if (core::stringValue(trip, "name") == "Around the world") big = core::idValue(trip, "id");
    ASSERT_NE(big, 0u);
    const Json answer = jsonOf(client.get("trips/" + std::to_string(big) + "/waypoints/"));
    int moments = 0, photos = 0;
    for (const auto& day : core::arrayValue(answer, "days"))
        for (const auto& waypoint : core::arrayValue(day, "waypoints")) {
            ++moments;
            // The comparison adds 1 for a waypoint with a photo and 0 for one without, so 20 of
            // the 40 moments are expected to carry one.
            photos += !core::stringValue(waypoint, "photo").empty();
        }
    EXPECT_EQ(moments, 40);
    EXPECT_EQ(photos, 20);
    const Json track = jsonOf(client.get("trips/" + std::to_string(big) + "/trackpoints/"));
    // 500 track points from the file and one for each of the 40 moments make 540.
    EXPECT_EQ(core::arrayValue(track, "trackpoints").size(), 540u) << "the track and the moments along it";
    const Json comments = jsonOf(client.get("trips/" + std::to_string(newest) + "/comments/"));
    EXPECT_GE(core::arrayValue(comments, "comments").size(), 30u) << "the thread, and the inbox's own";
    const Json inbox = jsonOf(client.get("accounts/notifications/v2/count/"));
    // The count is exact, so none of the requests made before it may add a notification or mark
    // one as read.
    EXPECT_EQ(core::intValue(inbox, "notification_count"), 9) << inbox.dump();
}

}  // namespace
}  // namespace standintest
