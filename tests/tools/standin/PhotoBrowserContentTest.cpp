// What the photo browser shows of the stand-in: seeded photo waypoints with
// notes of one to six caption lines, places, like and comment counts (read
// with the app's own readers), likes that move a waypoint's count, the
// WeChat share report, the trip page's waypoint anchors, and the browser's
// trip source fetching a seeded trip.
#include <gtest/gtest.h>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVTripPhotoBrowserSource.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/http/Reachability.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// Checks the data behind the photo browser at two levels: HTTP answers parsed by the app's own
// model classes, and GVTripPhotoBrowserSource loading a trip by itself into a GVPhotoBrowser. The
// fixture supplies a server and a client, with publicTrips and waypointOf as the ways to read
// trips and single waypoints. GoogleTest builds a new fixture for each test, so likes, shares and
// trips added in one are not on the server of the next. The source tests must point the app at
// this server and force the network status before they load anything.
class PhotoBrowserContent : public ::testing::Test {
public:
    // Members are built in this order and destroyed in reverse: client needs the address of a
    // running api, and home outlives them both.
    rltest::TempHome home;
    StandIn api;
    Client client{api.baseUrl()};

    // Every public trip's page, read as the app reads it.
    std::vector<std::shared_ptr<OstraTrip>> publicTrips() {
        std::vector<std::shared_ptr<OstraTrip>> trips;
        // The list is used only for its ids; each trip is then fetched from its own waypoints
        // page, which is what fills in its points.
        const Json hot = jsonOf(client.get("trips/hot/?start=0&count=100"));
        for (const auto& entry : core::arrayValue(hot, "trips")) {
            auto trip = std::make_shared<OstraTrip>();
            trip->setWithDict(
                jsonOf(client.get("trips/" + std::to_string(core::idValue(entry, "id")) + "/waypoints/")));
            trips.push_back(trip);
        }
        return trips;
    }
    // Asks the server anew on each call, so a count read after a like or unlike is the current one
    // and not that of an object parsed earlier.
    std::shared_ptr<OstraWaypoint> waypointOf(uint64_t trip, uint64_t waypoint) {
        return OstraWaypoint::waypointFromDict(
            jsonOf(client.get("trips/" + std::to_string(trip) + "/waypoints/" + std::to_string(waypoint) + "/")));
    }
};

TEST_F(PhotoBrowserContent, SeededPhotosCarryNotesPlacesAndCounts) {
    // Lines as the browser's caption lays them out: the system font of 14, 290 points wide.
    auto font = gfx::Font::systemFontOfSize(14);
    const double line = gfx::TextMeasurer::current().metrics(*font).lineHeight;
    // minLines starts above the six lines allowed and maxLines at zero, so the first note measured
    // sets both.
    int withNote = 0, withoutNote = 0, liked = 0, commented = 0, shared = 0, placed = 0, maxLines = 0, minLines = 99;
    for (const auto& trip : publicTrips()) {
        int tripPhotosWithNotes = 0;
        for (const auto& wp : trip->points) {
            if (!wp->hasPhoto()) continue;
            const std::string note = wp->note.value_or("");
            if (note.empty()) {
                ++withoutNote;
            } else {
                ++withNote;
                ++tripPhotosWithNotes;
                const double h =
                    gfx::TextMeasurer::current().sizeOfText(note, *font, {290, 0}, gfx::LineBreakMode::WordWrap).height;
                // Rounded rather than cut off, so a height of 2.98 line heights counts as 3 lines
                // and not 2.
                const int lines = static_cast<int>(std::lround(h / line));
                maxLines = std::max(maxLines, lines);
                minLines = std::min(minLines, lines);
                EXPECT_LE(lines, 6) << note;
            }
            if (wp->likeCount() > 0) ++liked;
            if (wp->replyCount() > 0) ++commented;
            if (wp->sharedCount() > 0) ++shared;
            if (wp->poi() && !wp->poi()->name.empty()) ++placed;
        }
        // Checked for each trip, so one trip rich in notes cannot make up for another with hardly
        // any.
        EXPECT_GE(tripPhotosWithNotes, 5) << trip->name().value_or("");
    }
    EXPECT_GE(withNote, 30);
    EXPECT_GT(withoutNote, 0) << "some photos have no note (a caption of one row)";
    EXPECT_EQ(minLines, 1);
    EXPECT_GE(maxLines, 5) << "long notes scroll in the caption";
    // These count photos with at least one like, comment, share or place, not the sum of the likes
    // or comments.
    EXPECT_GE(liked, 30);
    EXPECT_GE(commented, 10);
    EXPECT_GE(shared, 10);
    EXPECT_GE(placed, 30);
}

TEST_F(PhotoBrowserContent, LikingAPhotoWaypointMovesItsCount) {
    auto user = demoUser();
    // Signing in comes before publicTrips, because isRecommended is used below to tell which
    // photos this user has already liked.
    ASSERT_EQ(client.signIn(user.name, user.password).statusCode, 200);
    // A photo of someone else's trip that the demo user has not liked.
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraWaypoint> photo;
    for (const auto& t : publicTrips()) {
        // Takes the first photo that fits. A trip without user info is passed over, as its owner
        // can't be told apart from the demo user.
        for (const auto& wp : t->points)
            if (wp->hasPhoto() && !wp->isRecommended() && t->userInfo && t->userInfo->userId != user.id) {
                trip = t;
                photo = wp;
                break;
            }
        // The break above leaves only the loop over points; this one ends the search over trips.
        if (photo) break;
    }
    ASSERT_TRUE(photo);
    // The baseline comes from the same single-waypoint request as the later readings, so all the
    // counts compared have one source.
    const int before = waypointOf(trip->travelId, photo->remoteId)->likeCount();
    const Pairs like{{"id", std::to_string(photo->remoteId)}, {"type", "1"}};
    EXPECT_EQ(client.post("recommendations/add/", like).statusCode, 200);
    auto after = waypointOf(trip->travelId, photo->remoteId);
    EXPECT_EQ(after->likeCount(), before + 1);
    EXPECT_TRUE(after->isRecommended());
    // A repeated like is answered with 200 but adds nothing, and one delete then undoes it: from 4
    // likes the count goes 5, 5, 4.
    EXPECT_EQ(client.post("recommendations/add/", like).statusCode, 200);
    EXPECT_EQ(waypointOf(trip->travelId, photo->remoteId)->likeCount(), before + 1) << "one like per user";
    EXPECT_EQ(client.post("recommendations/delete/", like).statusCode, 200);
    after = waypointOf(trip->travelId, photo->remoteId);
    EXPECT_EQ(after->likeCount(), before);
    EXPECT_FALSE(after->isRecommended());
}

TEST_F(PhotoBrowserContent, WeChatSharesAreCountedAndBadReportsRefused) {
    auto trips = publicTrips();
    ASSERT_FALSE(trips.empty());
    const std::string trip = std::to_string(trips.front()->travelId);
    // Type 1 counts as a session and type 2 as a timeline. An unknown type or a missing one gives
    // 400, and a trip that doesn't exist gives 404.
    const struct {
        Pairs form;
        int status;
    } cases[] = {
        {{{"trip_id", trip}, {"type", "1"}}, 200},
        {{{"trip_id", trip}, {"type", "2"}}, 200},
        {{{"trip_id", trip}, {"type", "3"}}, 400},
        {{{"trip_id", trip}}, 400},
        {{{"trip_id", "999999"}, {"type", "1"}}, 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.post("accounts/shared_to_wechat/", c.form).statusCode, c.status) << c.form.size();
    // The table has already reported one session and one timeline for this trip, so this further
    // session makes 2 and 1. A refused report that was counted anyway would show up here.
    auto answer = jsonOf(client.post("accounts/shared_to_wechat/", {{"trip_id", trip}, {"type", "1"}}));
    EXPECT_EQ(core::intValue(answer, "wechat_sessions"), 2);
    EXPECT_EQ(core::intValue(answer, "wechat_timelines"), 1);
}

TEST_F(PhotoBrowserContent, TheTripPageHasAnAnchorForEveryWaypoint) {
    auto trips = publicTrips();
    ASSERT_FALSE(trips.empty());
    auto& trip = trips.front();
    auto page = client.get("trips/" + std::to_string(trip->travelId) + "/");
    ASSERT_EQ(page.statusCode, 200);
    const std::string html = page.bodyText();
    int anchors = 0;
    for (const auto& wp : trip->points) {
        // Track points are in the same list but are not expected to have an anchor on the page.
        if (wp->isTrackpoint()) continue;
        // The closing quote is part of the search, so waypoint 12 isn't found in the anchor of
        // waypoint 123.
        EXPECT_TRUE(core::contains(html, "id=\"wp" + std::to_string(wp->remoteId) + "\"")) << wp->remoteId;
        ++anchors;
    }
    // Keeps the test from passing on a trip with few or no waypoints, where the loop would check
    // next to nothing.
    EXPECT_GT(anchors, 20);
}

TEST_F(PhotoBrowserContent, TheBrowsersTripSourceFetchesASeededTrip) {
    setOstraAPIBase(api.baseUrl());
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    auto source = std::make_shared<GVTripPhotoBrowserSource>();
    auto browser = GVPhotoBrowser::initWithDelegate(source);
    // The two refer to each other, and the browser is created with the source as its delegate, so
    // the link back can only be set afterwards.
    source->browser = browser;
    ASSERT_TRUE(source->hasMorePhotosInPhotoBrowser(*browser)) << "the loading page until the trip is there";
    source->loadMorePhotosInPhotoBrowser(*browser);
    // The source reports more photos until its load has finished, so this is the signal that
    // trip() and photos() can be read.
    ASSERT_TRUE(rltest::runUntil([&] { return !source->hasMorePhotosInPhotoBrowser(*browser); }));
    ASSERT_TRUE(source->trip());
    const auto& photos = source->photos();
    ASSERT_GE(photos.size(), 20u) << "the first trip of user 1 (the demo user)";
    int notes = 0;
    for (size_t i = 0; i < photos.size(); ++i) {
        ASSERT_TRUE(photos[i]->waypoint);
        ASSERT_TRUE(photos[i]->day);
        EXPECT_TRUE(photos[i]->photoURL()) << "fetched from the medium image URL";
        // Comparing neighbours is enough to prove the whole order; photos with equal dates are
        // allowed.
        if (i > 0) {
            EXPECT_LE(photos[i - 1]->compareDateWith(*photos[i]), 0) << "in date order";
        }
        if (!photos[i]->waypoint->note.value_or("").empty()) ++notes;
    }
    EXPECT_GE(notes, 15);
    EXPECT_EQ(browser->numberOfPhotos(), photos.size()) << "the browser counted after the reload";
    // Index 0 is shown as position 1, so with 20 photos the title has to contain "1/20".
    auto title = source->photoBrowserSingleTitleForPhotoAtIndex(*browser, 0);
    ASSERT_TRUE(title);
    EXPECT_TRUE(core::contains(*title, "1/" + std::to_string(photos.size()))) << *title;
}

TEST_F(PhotoBrowserContent, TheBrowsersSourceSkipsTripsWithoutPhotosAndSaysWhenNoneHasAny) {
    setOstraAPIBase(api.baseUrl());
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    // A user's newest trip of words only, first in the user's list.
    auto wordsOnly = [&](Client& author) {
        const Json made = jsonOf(author.post("trips/create/", {{"name", "Words only"}, {"time", "1700000000"}}));
        const std::string id = std::to_string(core::idValue(made, "id"));
        EXPECT_EQ(author.post("trips/" + id + "/add_waypoint/", {{"text", "Just words"}, {"time", "1700000100"}})
                      .statusCode,
                  200);
    };
    auto user = demoUser();
    ASSERT_EQ(client.signIn(user.name, user.password).statusCode, 200);
    wordsOnly(client);
    Client newcomer(api.baseUrl());
    const Json made = jsonOf(newcomer.post(
        "accounts/signup/", {{"email", "words@roamlight.test"}, {"username", "wordsmith"}, {"password", "secret1"}}));
    const uint64_t newcomerId = core::idValue(made, "id");
    // A zero id would also turn the second case below into the signed-out one, since Case uses 0
    // for nobody.
    ASSERT_GT(newcomerId, 0u);
    ASSERT_EQ(newcomer.signIn("wordsmith", "secret1").statusCode, 200);
    wordsOnly(newcomer);

    struct Case {
        const char* name;
        uint64_t user;  // 0: nobody signed in (user 1, the demo user)
        bool photos;
    };
    // The signed-out case has to run first: the second sets the current user on the shared
    // OstraModel, and nothing in the loop clears it again.
    for (const Case c : {Case{"the demo user's next trip", 0, true}, Case{"a user with no photos", newcomerId, false}}) {
        SCOPED_TRACE(c.name);
        if (c.user) {
            auto signedIn = std::make_shared<OstraUserInfo>();
            signedIn->userId = c.user;
            OstraModel::sharedInstance()->setCurrentUserInfo(signedIn);
        }
        auto source = std::make_shared<GVTripPhotoBrowserSource>();
        auto browser = GVPhotoBrowser::initWithDelegate(source);
        source->browser = browser;
        source->loadMorePhotosInPhotoBrowser(*browser);
        // The wait must end in both cases, so a source that finds no photos in any trip also has
        // to stop reporting more.
        ASSERT_TRUE(rltest::runUntil([&] { return !source->hasMorePhotosInPhotoBrowser(*browser); }));
        EXPECT_EQ(source->photos().empty(), !c.photos);
        // A trip with photos, never the newer one of words only; none when no trip has any.
        ASSERT_EQ(source->trip() != nullptr, c.photos);
        if (c.photos) {
            EXPECT_NE(source->trip()->name().value_or(""), "Words only");
        }
        auto title = source->photoBrowserSingleTitleForPhotoAtIndex(*browser, 0);
        ASSERT_TRUE(title);
        // With no photos a plain position title would read "1/0"; the empty message is expected in
        // its place.
        EXPECT_FALSE(core::contains(*title, "/0")) << *title;
        if (!c.photos) {
            EXPECT_EQ(*title, core::localized("PHOTO_BROWSER_EMPTY"));
        }
    }
}

}  // namespace
}  // namespace standintest
