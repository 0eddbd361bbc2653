// The download of an unfinished trip after sign-in, against the fixture server.
#include <string>
#include <vector>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraResumeOffer.h"
#include "app/model/OstraTrip.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/app/model/AppStateTestSupport.h"
#include "tests/app/net/NetTestSupport.h"

using appstate::AppStateTest;
using Reply = rltest::ApiFixture::Reply;

namespace {

// The state of a download outlives a launch in these defaults: the trip's id and name, the user
// who accepted it, and the ids never to offer again. Tests write the first three themselves to
// start as if a download had already been accepted.
std::shared_ptr<core::UserDefaults> resumeDefaults() { return core::UserDefaults::standardUserDefaults(); }

// Runs a signed-in model against the fixture server and records the percentages that the download
// posts. Most tests script the answers, start a step with syncCurrentTrip() or
// checkRemoteCurrentTrip(), wait until the request has been answered, and then look at the alert,
// the current trip or the defaults.
class ResumeTripTest : public AppStateTest {
protected:
    void SetUp() override {
        listenToProgress();
        // One small picture serves as the body of every photo the fixture server hands out.
        jpeg = *gfx::Image::fromColor({0.2, 0.5, 0.9, 1}, 40, 30).jpegData(0.8);
    }
    // The observer's block holds this fixture, so it has to go before the fixture does; a later
    // progress notification would otherwise reach a destroyed object.
    void TearDown() override { core::NotificationCenter::defaultCenter()->removeObserver(progressToken); }
    // A relaunch forgets the observers: the progress is heard again from here.
    void listenToProgress() {
        // Emptied first, so a test that relaunches in a loop sees only the numbers of its current
        // round.
        progress.clear();
        progressToken = core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS, nullptr, [this](const core::Notification& n) {
                // A notification without a progress value is skipped, so the list holds only real
                // percentages.
                if (auto p = n.userInfo.value("progress")) progress.push_back(p->get<int>());
            });
    }

    // Signs in without the automatic check, so each test starts the step it checks.
    std::shared_ptr<OstraModel> signedIn(uint64_t userId = 9) {
        // The user is set before the trip is loaded because stored trips are kept by user id. User
        // 9 is the default, and tests that plant a pending download for this sign-in write the
        // same id as its owner.
        auto model = launch();
        model->setCurrentUserInfo(makeUser(userId));
        model->loadTripFromDisk();
        return model;
    }
    void answerCheck(uint64_t tripId, const std::string& name) {
        // Answers the check only. The download of a trip has a path of its own with the id at the
        // end, so a test can script and count the two apart. A later call sets the answer for the
        // checks that follow.
        api.on("GET", "/accounts/trips/resumable/", Reply::json({{"trip_id", tripId}, {"name", name}}));
    }
    // The question shows once the 1-s timer finds the screen free.
    std::shared_ptr<ui::AlertView> waitForQuestion(size_t alertsBefore = 0) {
        // Waits five simulated seconds at most and stops as soon as there are more alerts than
        // before. Alerts already answered stay in the list, so a test expecting a second question
        // passes 1; with 0 the old alert would end the wait at once. Null means that no question
        // came, which several tests expect.
        for (int tick = 0; tick < 5 && ui::AlertView::shownAlerts().size() <= alertsBefore; ++tick) rltest::advance(1);
        if (ui::AlertView::shownAlerts().size() <= alertsBefore) return nullptr;
        return ui::AlertView::shownAlerts().back();
    }
    Json photo(uint64_t id, double date) const {
        // The photo address is made absolute with the fixture server's own, since a relative one
        // would not be read as an address.
        return {{"id", id}, {"photo", api.url(core::format("/p/%llu.jpg", id))}, {"date_added", date}};
    }
    Json tripAnswer(uint64_t id, const std::string& name, const Json& waypoints) const {
        // The smallest answer that makes a trip: a single day with the given waypoints, and empty
        // lists of flights, hotels and track points. Json::array is spelled out around the day
        // because bare braces around pairs would be read as an object.
        return {{"waypoints",
                 {{"id", id},
                  {"name", name},
                  {"days", Json::array({{{"day", 1}, {"date", "2014-05-06"}, {"waypoints", waypoints}}})}}},
                {"flights", {{"items", Json::array()}}},
                {"hotels", {{"items", Json::array()}}},
                {"trackpoints", {{"trackpoints", Json::array()}}}};
    }
    bool requestsInFlight(const std::shared_ptr<OstraModel>& model) const {
        // The server's request count tells that a request arrived, not that its answer has been
        // dealt with, so tests wait for the count and for this to turn false together.
        return !model->accessor->transportRequests().empty();
    }

    core::ObserverToken progressToken;
    std::vector<int> progress;
    core::Data jpeg;
};

TEST_F(ResumeTripTest, DeviceTripWithContentOfItsOwnIsNeverReplaced) {
    answerCheck(500, "Server trip");
    // The ways a device trip gets content worth keeping: a point, a name given by the user, or a
    // point while a download is already accepted. None may be replaced by the server's trip.
    struct Case {
        const char* what;
        bool point;
        bool renamed;
        bool pendingDownload;
    };
    for (const Case& c : {Case{"a waypoint", true, false, false}, Case{"a renamed trip", false, true, false},
                          Case{"a waypoint, download pending", true, false, true}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new launch, so the content and defaults of one do not decide the
        // next.
        relaunch();
        auto model = signedIn();
        auto trip = model->currentTripInfo();
        ASSERT_NE(trip, nullptr);
        if (c.point) trip->points.push_back(point(core::Date::now().timeIntervalSince1970(), 2));
        if (c.renamed) trip->setName("Mine");
        // Looks like a download accepted earlier by the user signed in here; the trip's own point
        // must still win over it.
        if (c.pendingDownload) {
            resumeDefaults()->setObject(Json(500), DEFAULTS_SYNC_TRIP_ID);
            resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
        }
        model->syncCurrentTrip();
        // Even an answer that arrives is not offered.
        model->checkRemoteCurrentTrip();
        // Both conditions matter: without the second, the question could be looked for before the
        // answer has been handled, and its absence would prove nothing.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= 1 && !requestsInFlight(model); }));
        EXPECT_EQ(waitForQuestion(), nullptr);
        // Compares the pointers, so even an equal trip put in place of this one would fail.
        EXPECT_EQ(model->currentTripInfo(), trip);
        // Requests leave in order: once a later one is answered, anything
        // syncCurrentTrip had sent would have arrived too.
        model->checkRemoteCurrentTrip();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= 2 && !requestsInFlight(model); }));
        // The two requests are the two explicit checks; a third would have come from
        // syncCurrentTrip().
        EXPECT_EQ(api.requestCount(), 2u) << "syncCurrentTrip asked nothing of the server";
        api.clearRequests();
    }
}

TEST_F(ResumeTripTest, APendingDownloadThatWillNotRunIsForgottenAndItsProgressEnds) {
    std::vector<unsigned> shown;
    api.on("GET", "/accounts/trips/resumable/500/",
           Reply::json(tripAnswer(500, "Server trip", Json::array({{{"id", 3}, {"text", "note"}}}))));
    struct Case {
        const char* what;
        // The content can appear at two moments, and the model has to look at both: before it asks
        // the server, and again when the answer is there to be read.
        bool contentBeforeSync;  // else the content comes while the answer is on its way
    };
    for (const Case& c : {Case{"own content before the sync", true}, Case{"own content before the answer", false}}) {
        SCOPED_TRACE(c.what);
        relaunch();
        shown.clear();
        // Records the percentages that would be drawn over the current screen. The list is
        // declared outside the loop and emptied in each round, as the hook keeps a reference to
        // it.
        OstraModelServices::shared().setSyncingProgress = [&](const std::shared_ptr<ui::ViewController>&, unsigned p) {
            shown.push_back(p);
        };
        auto model = signedIn();
        model->rootNavigationController = ui::NavigationController::create(std::make_shared<ui::ViewController>());
        auto trip = model->currentTripInfo();
        resumeDefaults()->setObject(Json(500), DEFAULTS_SYNC_TRIP_ID);
        resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
        ASSERT_TRUE(model->isSyncingCurrentTrip());
        if (c.contentBeforeSync) {
            trip->points.push_back(point(core::Date::now().timeIntervalSince1970(), 2));
            // The first call drops the pending download; the two after it find nothing pending and
            // must leave the state as it is.
            for (int i = 0; i < 3; ++i) model->syncCurrentTrip();
        } else {
            model->syncCurrentTrip();
            // The request is already on its way when the point is added, so the model only finds
            // the content when the answer arrives.
            trip->points.push_back(point(core::Date::now().timeIntervalSince1970(), 2));
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1 && !requestsInFlight(model); }));
        }
        EXPECT_FALSE(model->isSyncingCurrentTrip());
        // Leaving the id behind would make the next sync take up the same download again.
        EXPECT_TRUE(resumeDefaults()->objectForKey(DEFAULTS_SYNC_TRIP_ID).is_null());
        ASSERT_FALSE(shown.empty());
        // 100 is the value that takes the progress off the screen; if the last one were lower, it
        // would stay there with no download running.
        EXPECT_EQ(shown.back(), 100u) << "the download progress is hidden";
        EXPECT_EQ(model->currentTripInfo(), trip);
        api.clearRequests();
    }
}

TEST_F(ResumeTripTest, QuestionWaitsForTutorialAndRecommendedUsersThenNeverExcludes) {
    bool tutorial = true;
    // The hook reads the local flag by reference, so the test ends the tutorial later just by
    // changing it.
    OstraModelServices::shared().tutorialIsPlaying = [&] { return tutorial; };
    answerCheck(77, "Alps");
    auto model = signedIn();
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/trips/resumable/") == 1; }));
    ASSERT_TRUE(rltest::runUntil([&] { return !requestsInFlight(model); }));
    // No trip has been declined yet, so the check carries no "exclude" at all.
    EXPECT_EQ(api.lastRequest().query, "");

    EXPECT_EQ(waitForQuestion(), nullptr) << "not while a tutorial plays";
    tutorial = false;
    // The answer was kept while the tutorial played: the question now appears without another
    // request.
    auto alert = waitForQuestion();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->title.has_value());
    EXPECT_NE(alert->message.value_or("").find("Alps"), std::string::npos);
    ASSERT_EQ(alert->numberOfButtons(), 3);

    // "Never" sits on the alert's cancel button. The other two are to download and to be asked
    // again later, and only "never" puts the trip on the list of excluded ids.
    ASSERT_TRUE(alert->tapButtonAtIndex(alert->cancelButtonIndex));  // never
    EXPECT_EQ(resumeDefaults()->arrayForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY), Json::array({77}));
    EXPECT_FALSE(model->isSyncingCurrentTrip());

    // The next checks leave the declined trips out, joined by ",".
    answerCheck(78, "Dolomites");
    model->checkRemoteCurrentTrip();
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/accounts/trips/resumable/") == 2 && !requestsInFlight(model); }));
    EXPECT_EQ(api.lastRequest().queryValue("exclude"), std::optional<std::string>("77"));
    // The first alert still counts as shown, so only a second one ends this wait.
    auto second = waitForQuestion(1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->tapButtonAtIndex(second->cancelButtonIndex));
    model->checkRemoteCurrentTrip();
    // Arrival is enough here, since only the query of the request is looked at.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/trips/resumable/") == 3; }));
    // The ids stand in the order in which they were declined.
    EXPECT_EQ(api.lastRequest().queryValue("exclude"), std::optional<std::string>("77,78"));
}

// Stands in for the recommended-users screen of the people pages.
class HotUsersScreen : public ui::ViewController {
public:
    // -1 is no kind the model passes, so a screen whose property was never set cannot be mistaken
    // for type 0.
    int type = -1;
    Json followingTypes;
};

TEST_F(ResumeTripTest, QuestionWaitsWhileTheRecommendedUsersScreenIsShown) {
    // The model makes this screen by its registered name and fills it through the named
    // properties, so the test can see what it was given without the real page.
    ui::ClassRegistry::shared()
        .registerClass<HotUsersScreen>("RLHotUserViewController")
        .property("type", &HotUsersScreen::type)
        .property("followingTypes", &HotUsersScreen::followingTypes);
    answerCheck(88, "Islands");
    auto model = signedIn();
    model->rootNavigationController = ui::NavigationController::create(std::make_shared<ui::ViewController>());
    rltest::advance(1);

    // The guide for a Sina and Tencent user, with the hot travellers added.
    model->showHotUsers({0, 1});
    rltest::advance(1);
    auto screen = std::dynamic_pointer_cast<HotUsersScreen>(model->visibleViewController());
    ASSERT_NE(screen, nullptr);
    // The first network in the list is the one the screen opens with, and the rest wait in
    // followingTypes: {0, 1} gives type 0, then 1, with the travellers, type 2, added last.
    EXPECT_EQ(screen->type, 0);
    EXPECT_EQ(screen->followingTypes, Json::array({1, 2}));

    model->checkRemoteCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1 && !requestsInFlight(model); }));
    EXPECT_EQ(waitForQuestion(), nullptr) << "not over the recommended users";
    // Taking the screen away is all that changes; the offer was held meanwhile and the timer now
    // finds the screen free.
    model->rootNavigationController->popViewControllerAnimated(false);
    EXPECT_NE(waitForQuestion(), nullptr);
}

// The first sign-in of a user here (a new account too) shows the guide to
// users to follow: a linked network's friends first, the travellers after;
// with no network linked, the travellers alone. Once a day at most.
TEST_F(ResumeTripTest, AFirstSignInShowsTheGuideEvenWithNoNetworkLinked) {
    ui::ClassRegistry::shared()
        .registerClass<HotUsersScreen>("RLHotUserViewController")
        .property("type", &HotUsersScreen::type)
        .property("followingTypes", &HotUsersScreen::followingTypes);
    struct Case {
        const char* what;
        // Each case signs in as a different user, because the pause is stored under the user's id
        // and there is no relaunch between the rounds.
        uint64_t id;
        Json sns;
        bool travellersPaused;
        int type;  // -1: no guide
        Json following;
    };
    // With no network linked the travellers, type 2, open the guide and nothing follows, so
    // followingTypes stays null and is not an empty list. With Sina linked, type 0 opens it and
    // the travellers follow. If the travellers are paused as well, there is nothing left to show.
    const Case cases[] = {
        {"a new account", 31, Json::object(), false, 2, nullptr},
        {"Sina linked", 32, {{"sina", true}}, false, 0, Json::array({2})},
        {"nothing linked, travellers shown today", 33, Json::object(), true, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = signedIn(c.id);
        model->currentUserInfo()->snsSetting = c.sns;
        // Sets the mark that the travellers were shown a short while ago, for this user and for
        // 3600 seconds.
        if (c.travellersPaused) model->setTag("HOT_USER_TAG_IN_DEFAULTS1_" + std::to_string(c.id), 3600);
        model->rootNavigationController = ui::NavigationController::create(std::make_shared<ui::ViewController>());
        // The model is asked first and told to show second; with nothing to show, the visible
        // screen stays the plain one and the cast below gives null.
        if (model->shouldShowHotUsersForOldUsers()) model->showHotusersForOldUsers();
        rltest::advance(1);
        auto screen = std::dynamic_pointer_cast<HotUsersScreen>(model->visibleViewController());
        if (c.type < 0) {
            EXPECT_EQ(screen, nullptr);
            continue;
        }
        ASSERT_NE(screen, nullptr) << "no guide";
        EXPECT_EQ(screen->type, c.type);
        EXPECT_EQ(screen->followingTypes, c.following);
    }
}

TEST_F(ResumeTripTest, CancelAsksAgainNextTimeAndNoTripMeansNoQuestion) {
    // A trip id of 0 is how the server says that there is nothing to resume.
    api.on("GET", "/accounts/trips/resumable/", Reply::json({{"trip_id", 0}, {"name", nullptr}}));
    auto model = signedIn();
    model->checkRemoteCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1 && !requestsInFlight(model); }));
    EXPECT_EQ(waitForQuestion(), nullptr);

    answerCheck(61, "Coast");
    model->checkRemoteCurrentTrip();
    // The wait sits in a lambda that returns the alert, so it uses EXPECT_TRUE: the ASSERT macros
    // return without a value and would not compile there.
    auto alert = [&] {
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount() == 2 && !requestsInFlight(model); }));
        return waitForQuestion();
    }();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->tapButtonWithTitle(core::localized("SYNC_TRIP_CANCEL")));
    // "Not now" leaves no trace: the list of excluded ids was never even created, so the next
    // check may offer the same trip.
    EXPECT_TRUE(core::isMissing(resumeDefaults()->objectForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY)));
    EXPECT_FALSE(model->isSyncingCurrentTrip());
}

TEST_F(ResumeTripTest, DownloadMakesTheServerTripCurrentWithProgress) {
    answerCheck(900, "Resumed");
    // The download has its own path. Its two photos are then fetched one by one from the addresses
    // in the answer, so both need an answer of their own below.
    api.on("GET", "/accounts/trips/resumable/900/",
           Reply::json(tripAnswer(900, "Resumed", Json::array({photo(1, 1400000000), photo(2, 1400000100)}))));
    api.on("GET", "/p/1.jpg", Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    api.on("GET", "/p/2.jpg", Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    auto model = signedIn();
    // Kept to show later that the download put a new trip object in place and did not fill this
    // one.
    const auto emptyTrip = model->currentTripInfo();
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return !requestsInFlight(model) && api.requestCount() == 1; }));
    auto alert = waitForQuestion();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->tapButtonAtIndex(alert->firstOtherButtonIndex()));  // download
    // The download counts as running from the tap on, before any of its answer is there.
    EXPECT_TRUE(model->isSyncingCurrentTrip());
    EXPECT_EQ(resumeDefaults()->stringForKey(DEFAULTS_SYNC_TRIP_NAME), std::optional<std::string>("Resumed"));

    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "download end"));
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, nullptr);
    EXPECT_NE(trip, emptyTrip);
    EXPECT_EQ(trip->travelId, 900u);
    // The trip must share the signed-in user's object, not hold a copy made from the answer.
    EXPECT_EQ(trip->userInfo, model->currentUserInfo());
    ASSERT_EQ(trip->points.size(), 2u);
    // The download ends only after the photos: by now each point has its original image on the
    // device.
    for (const auto& p : trip->points) EXPECT_TRUE(p->originalImageStored());
    // Saved: app.data holds it for this user.
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    // Read back from disk under the user's id 9, so the trip would survive a launch right after
    // the download.
    EXPECT_EQ(stored->at(9)->travelId, 900u);

    // 0 as the download starts (the tab bars switch to it there), 0..10 for
    // the answer, 10..100 for the photos, never backwards.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    // The first and last values alone would also pass if the bar jumped from 10 to 100; a value in
    // between shows that the photos move it.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 10 && p < 100; }));
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](int p) { return p >= 0 && p <= 100; }));

    // The completion toast names the trip.
    rltest::drain();
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_NE(ui::Toast::history().back()->text().find("Resumed"), std::string::npos);
}

// The answer of a long trip is parsed on the parse queue, not the main
// loop: while it waits there the screen goes on and the device's trip stays;
// then the trip comes whole.
TEST_F(ResumeTripTest, ALongTripIsParsedOffTheMainLoopAndComesWhole) {
    Json waypoints = Json::array();
    for (uint64_t id = 1; id <= 40; ++id)
        waypoints.push_back({{"id", id}, {"text", "note " + std::to_string(id)}, {"date_added", 1400000000 + id * 60}});
    Json answer = tripAnswer(321, "Long road", waypoints);
    Json& rows = answer["trackpoints"]["trackpoints"];
    // Besides the 40 waypoints the answer carries 3000 track points, one a second, to make it a
    // long one.
    for (int i = 0; i < 3000; ++i) rows.push_back({1000 + i, 91.1, 29.6, 91.09, 29.59, "", "", 1400000001 + i, 0});
    api.on("GET", "/accounts/trips/resumable/321/", Reply::json(answer));
    auto model = signedIn();
    const auto deviceTrip = model->currentTripInfo();
    resumeDefaults()->setObject(Json(321), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);

    nettest::GatedParseQueue gate;
    // Closed before the sync starts, so the answer is sure to stop at the parse queue and the
    // state in between can be looked at.
    gate.close();
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return gate.waiting() == 1; }, 20, "the answer at the parse queue"));
    // A block sent to the main loop while the answer is held back: it can only run if the main
    // loop is not the one waiting.
    bool otherWorkRan = false;
    core::dispatchMain([&] { otherWorkRan = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return otherWorkRan; }));
    EXPECT_EQ(model->currentTripInfo(), deviceTrip) << "nothing is read before the parse";
    EXPECT_TRUE(model->isSyncingCurrentTrip());

    gate.open();
    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "the download to end"));
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, deviceTrip);
    EXPECT_EQ(trip->travelId, 321u);
    // 3040 is the 40 waypoints and the 3000 track points together, while the day below lists only
    // the 40 waypoints.
    EXPECT_EQ(trip->points.size(), 3040u);
    ASSERT_EQ(trip->days.size(), 1u);
    EXPECT_EQ(trip->days[0].waypoints.size(), 40u);
    EXPECT_EQ(trip->trackpoints.size(), 3000u);
    // Without photos the progress ends too, else the tablet's trip tab keeps "10%".
    EXPECT_TRUE(rltest::runUntil([&] { return !progress.empty() && progress.back() == 100; }));
}

TEST_F(ResumeTripTest, ADownloadedTripKeepsItsPhotoFilesWhileCurrentAndTakesThemAlongWhenItEnds) {
    api.on("GET", "/accounts/trips/resumable/900/",
           Reply::json(tripAnswer(900, "Resumed", Json::array({photo(1, 1400000000), photo(2, 1400000100)}))));
    api.on("GET", "/p/1.jpg", Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    api.on("GET", "/p/2.jpg", Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    auto model = signedIn();
    // The defaults say that the download was accepted, so the sync goes straight to it and no
    // question is asked.
    resumeDefaults()->setObject(Json(900), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "download end"));
    settle();
    const auto images = core::AppHome::documents() / "images";
    // The files of a trip start with its id and a dash, which is how the cache can tell one trip's
    // files from another's.
    auto tripFiles = [&] {
        size_t n = 0;
        for (const auto& name : core::listDirectory(images))
            if (name.starts_with("900-")) ++n;
        return n;
    };
    // Three files for each of the two photos make 6. The total is checked beside the count by
    // name, so a file under another name would show.
    ASSERT_EQ(core::listDirectory(images).size(), 6u);
    EXPECT_EQ(tripFiles(), 6u) << "named after the downloaded trip";

    // Clears what belongs to the user's other trips; a downloaded trip must already count as the
    // current one here, or its photos would be lost.
    ASSERT_TRUE(model->localCache->clearUsersNonCurrentTrips().ok());
    EXPECT_EQ(tripFiles(), 6u) << "the current trip's files stay";
    model->clearCurrentTrip();
    settle();
    EXPECT_TRUE(core::listDirectory(images).empty()) << "and go with it";
}

TEST_F(ResumeTripTest, AResumedPhotoWhoseAddressCannotBeReadIsKeptWithoutItsPhoto) {
    api.on("GET", "/p/1.jpg", Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    struct Point {
        const char* name;
        Json photo;
        // Whether the point still has an address for its image after the answer was read.
        bool keepsAddress;
    };
    // The file address can be parsed, so it is kept although no picture can come from it; the
    // relative and the broken one are dropped. The download must still end, with only the first
    // photo on the device.
    const Point points[] = {
        {"readable", api.url("/p/1.jpg"), true},
        {"relative", "p/2.jpg", false},
        {"unparseable", "http://exa mple.com/[3].jpg", false},
        {"a file address", "file:///nowhere/4.jpg", true},
    };
    Json waypoints = Json::array();
    // Ids run from 10 to 13 and the dates are a minute apart, so the points keep this order and
    // can be compared by index.
    for (size_t i = 0; i < std::size(points); ++i)
        waypoints.push_back({{"id", 10 + i}, {"photo", points[i].photo}, {"date_added", 1400000000 + 60.0 * i}});
    api.on("GET", "/accounts/trips/resumable/900/", Reply::json(tripAnswer(900, "Resumed", waypoints)));
    auto model = signedIn();
    resumeDefaults()->setObject(Json(900), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "the download to end"));
    auto trip = model->currentTripInfo();
    ASSERT_EQ(trip->travelId, 900u);
    ASSERT_EQ(trip->points.size(), std::size(points)) << "no waypoint is dropped";
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(points[i].name);
        const auto& w = trip->points[i];
        EXPECT_EQ(w->remoteId, 10 + i);
        // This flag has to hold without an address too, so code that needs the picture cannot rely
        // on it and must look at image_m.
        EXPECT_TRUE(w->hasPhoto()) << "still a photo, so an edit never deletes it on the server";
        EXPECT_EQ(w->image_m.has_value(), points[i].keepsAddress);
    }
    settle();
    EXPECT_TRUE(trip->points[0]->originalImageStored());
}

TEST_F(ResumeTripTest, ProgressSplitsTheAnswerAndThePhotos) {
    auto model = launch();
    struct Case {
        float p;
        bool forData;
        int percent;
    };
    // The answer takes the first tenth and the photos the rest. Half of the answer is 5; half of
    // the photos is 10 + 0.5 * 90 = 55. Photos at 0 start at 10, where the answer ended. 2 stops
    // at 100 and -1 at 0, so the value posted stays within 0 to 100.
    for (const Case& c : {Case{0, true, 0}, Case{0.5f, true, 5}, Case{1, true, 10}, Case{0, false, 10},
                          Case{0.5f, false, 55}, Case{1, false, 100}, Case{2, false, 100}, Case{-1, true, 0}}) {
        progress.clear();
        model->setProgress(c.p, c.forData);
        // Each call posts exactly one notification, even for a value that had to be limited.
        ASSERT_EQ(progress.size(), 1u);
        EXPECT_EQ(progress[0], c.percent) << c.p << (c.forData ? " answer" : " photos");
    }
}

TEST_F(ResumeTripTest, InterruptedDownloadStartsAgainAtTheNextLaunchOfTheSameUserOnly) {
    // The download was accepted by user 9, then the app ended.
    rememberSignIn(makeUser(9), 30);
    resumeDefaults()->setObject(Json(321), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json("Half done"), DEFAULTS_SYNC_TRIP_NAME);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
    api.on("GET", "/accounts/trips/resumable/321/",
           Reply::json(tripAnswer(321, "Half done", Json::array({{{"id", 3}, {"text", "note"}}}))));
    // Nothing calls syncCurrentTrip() here: the launch itself has to find the pending download and
    // start it.
    auto model = launch();
    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "download end"));
    EXPECT_EQ(api.requestCount("/accounts/trips/resumable/321/"), 1u);
    EXPECT_EQ(model->currentTripInfo()->travelId, 321u);
    EXPECT_EQ(api.requestCount("/accounts/trips/resumable/"), 0u) << "no check while a download is pending";

    // Photos were missing last time: the same trip is fetched again over the
    // partly downloaded one, which has nothing of its own to upload.
    relaunch();
    resumeDefaults()->setObject(Json(321), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
    model = launch();
    ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "second download end"));
    // The requests are not cleared after the relaunch, so 2 means one download in each launch.
    EXPECT_EQ(api.requestCount("/accounts/trips/resumable/321/"), 2u);
    EXPECT_EQ(model->currentTripInfo()->travelId, 321u);

    // Another user's pending download is not resumed for user 10.
    relaunch();
    resumeDefaults()->setObject(Json(654), DEFAULTS_SYNC_TRIP_ID);
    resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
    // The pending download belongs to user 9, so for user 10 the model is not syncing and its sync
    // asks the ordinary check.
    model = signedIn(10);
    EXPECT_FALSE(model->isSyncingCurrentTrip());
    model->syncCurrentTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/trips/resumable/") == 1; }));
    EXPECT_EQ(api.requestCount("/accounts/trips/resumable/654/"), 0u);
}

TEST_F(ResumeTripTest, AFailedDownloadEndsClearsItsStateSaysSoAndIsOfferedAgainLater) {
    struct Case {
        const char* name;
        Reply reply;
        // The key of the message shown at the end; one row below names its own, the others take
        // this one.
        const char* toast = "SYNC_TRIP_FAILED";
    };
    // One row more than a trip holds: refused whole, nothing of it read.
    Json tooLong = tripAnswer(44, "Half done", Json::array());
    // The entries are plain zeros, not rows: the number of them alone has to be enough for the
    // refusal. The round brackets matter, as braces would make a list of two numbers.
    tooLong["trackpoints"]["trackpoints"] = Json(std::vector<int>(OstraTrip::kMaxPoints + 1, 0));
    // Failures of every layer: refusals and errors by status, a lost connection, a body that is
    // cut short or of the wrong shape, a number too large for a double, and a sound answer without
    // a trip. All have to end in the same state.
    const std::vector<Case> cases = {
        {"refused", Reply::json({{"error_code", 40400}}, 404)},
        {"forbidden", Reply::json({{"error_code", 40300}}, 403)},
        {"server error", Reply::withStatus(500)},
        {"unavailable", Reply::withStatus(503)},
        {"dropped connection", Reply::dropped()},
        {"cut short", Reply::text("{\"waypoints\": {\"id\"", "application/json")},
        {"not an object", Reply::text("[1, 2, 3]", "application/json")},
        {"a number beyond a double", Reply::text("{\"waypoints\": {\"id\": 1e400}}", "application/json")},
        {"no trip in it", Reply::json({{"flights", {{"items", Json::array()}}}})},
        {"more points than a trip holds", Reply::json(tooLong), "SYNC_TRIP_TOO_LONG"},
    };
    std::vector<unsigned> shown;
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        relaunch();
        // The relaunch dropped the observer, so without this the list would stay empty and the
        // checks on it would fail.
        listenToProgress();
        shown.clear();
        OstraModelServices::shared().setSyncingProgress = [&](const std::shared_ptr<ui::ViewController>&, unsigned p) {
            shown.push_back(p);
        };
        api.on("GET", "/accounts/trips/resumable/44/", c.reply);
        auto model = signedIn();
        model->rootNavigationController = ui::NavigationController::create(std::make_shared<ui::ViewController>());
        const auto trip = model->currentTripInfo();
        resumeDefaults()->setObject(Json(44), DEFAULTS_SYNC_TRIP_ID);
        resumeDefaults()->setObject(Json("Half done"), DEFAULTS_SYNC_TRIP_NAME);
        resumeDefaults()->setObject(Json(9), DEFAULTS_SYNC_TRIP_USER_ID);
        // Cleared in each round, so the one check counted at the end is this round's.
        api.clearRequests();
        // The history goes on through the rounds, so the test compares with the count from before:
        // exactly one new toast.
        const size_t toasts = ui::Toast::history().size();
        model->syncCurrentTrip();
        ASSERT_TRUE(rltest::runUntil([&] { return !model->isSyncingCurrentTrip(); }, 20, "the download to end"));
        rltest::drain();
        // With the id gone the next launch does not repeat a download that has just failed.
        EXPECT_TRUE(resumeDefaults()->objectForKey(DEFAULTS_SYNC_TRIP_ID).is_null());
        EXPECT_TRUE(resumeDefaults()->objectForKey(DEFAULTS_SYNC_TRIP_NAME).is_null());
        EXPECT_EQ(model->currentTripInfo(), trip) << "the device's trip stays";
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 100u) << "the download progress is hidden";
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100) << "on the tablet's trip tab too";
        ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
        // The message about a trip that is too long takes the limit as a second argument, already
        // written with its separator.
        const std::string told = std::string_view(c.toast) == "SYNC_TRIP_TOO_LONG"
                                     ? core::localizedFormat(c.toast, "Half done", "100,000")
                                     : core::localizedFormat(c.toast, "Half done");
        EXPECT_EQ(ui::Toast::history().back()->text(), told);
        // Not excluded: the next check asks the server again.
        EXPECT_TRUE(resumeDefaults()->arrayForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY).empty());
        // With nothing pending any more, the same call now goes to the check, where the trip can
        // be offered again.
        model->syncCurrentTrip();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/trips/resumable/") == 1; }));
    }
}

// A screen about to start a new trip waits for the offer: it hears how the
// offer ended however it ends, once, and the question does not wait for a
// tutorial while someone waits for it.
TEST_F(ResumeTripTest, WhoWaitsForTheOfferHearsHowItEndedOnce) {
    // What the user does with the question; Nothing marks the rows in which none is asked.
    enum class Then { Nothing, Never, Download, NotNow, SignOut };
    struct Case {
        const char* name;
        Reply check;
        Then then;
        OstraResumeOutcome outcome;
    };
    const Json offered = {{"trip_id", 61}, {"name", "Coast"}};
    // Three ways to get no offer, then the answers a user can give. Signing out settles the offer
    // as None and not as Declined, because the user never chose.
    const std::vector<Case> cases = {
        {"no trip on the server", Reply::json({{"trip_id", 0}}), Then::Nothing, OstraResumeOutcome::None},
        {"the check fails", Reply::withStatus(500), Then::Nothing, OstraResumeOutcome::None},
        {"the answer is no object", Reply::text("[]", "application/json"), Then::Nothing, OstraResumeOutcome::None},
        {"never", Reply::json(offered), Then::Never, OstraResumeOutcome::Declined},
        {"not now", Reply::json(offered), Then::NotNow, OstraResumeOutcome::Declined},
        {"the user signs out while asked", Reply::json(offered), Then::SignOut, OstraResumeOutcome::None},
        {"download", Reply::json(offered), Then::Download, OstraResumeOutcome::Downloading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        // A tutorial plays in every row, which would hold the question back if nobody were waiting
        // for it.
        OstraModelServices::shared().tutorialIsPlaying = [] { return true; };
        api.on("GET", "/accounts/trips/resumable/", c.check);
        // The download never gets its answer, so in the last row it is still running when the
        // state is checked.
        api.on("GET", "/accounts/trips/resumable/61/", Reply::neverAnswers());
        auto model = signedIn();
        EXPECT_FALSE(ostraResumeOfferPending());
        // Requests and alerts of earlier rounds may still be counted, so both waits compare with
        // the numbers from before.
        const size_t checks = api.requestCount("/accounts/trips/resumable/");
        const size_t alerts = ui::AlertView::shownAlerts().size();
        model->syncCurrentTrip();
        // Pending from the moment of the call, before the server has answered, so a screen that
        // asks right away knows it has to wait.
        EXPECT_TRUE(ostraResumeOfferPending());
        std::vector<OstraResumeOutcome> heard;
        ostraWhenResumeOfferSettled([&](OstraResumeOutcome outcome) { heard.push_back(outcome); });
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/trips/resumable/") > checks; }));
        if (c.then != Then::Nothing) {
            // Asked within a tick although a tutorial plays: the user waits for their trip.
            ASSERT_TRUE(rltest::runUntil([&] { return ui::AlertView::shownAlerts().size() > alerts; }));
            auto question = ui::AlertView::shownAlerts().back();
            EXPECT_TRUE(heard.empty()) << "not before the answer";
            if (c.then == Then::SignOut) {
                // Signing out while the alert is up has to settle the offer too, or whoever waits
                // would never hear.
                model->userDidLogout();
            } else {
                const char* key = c.then == Then::Never      ? "SYNC_TRIP_NEVER"
                                  : c.then == Then::Download ? "SYNC_TRIP_DOWNLOAD"
                                                             : "SYNC_TRIP_CANCEL";
                ASSERT_TRUE(question->tapButtonWithTitle(core::localized(key)));
            }
        }
        ASSERT_TRUE(rltest::runUntil([&] { return !heard.empty(); }));
        // Two more seconds give a second call time to happen; the comparison with a list of one
        // would then fail.
        rltest::advance(2);
        EXPECT_EQ(heard, std::vector<OstraResumeOutcome>{c.outcome});
        EXPECT_FALSE(ostraResumeOfferPending());
        EXPECT_EQ(model->isSyncingCurrentTrip(), c.then == Then::Download);
        // Nothing pending: a new waiter hears at once.
        heard.clear();
        // Called back before the function returns: the next line looks at the list without
        // waiting.
        ostraWhenResumeOfferSettled([&](OstraResumeOutcome outcome) { heard.push_back(outcome); });
        EXPECT_EQ(heard, std::vector<OstraResumeOutcome>{OstraResumeOutcome::None});
    }
}

}  // namespace
