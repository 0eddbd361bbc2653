// Launches, sign-in and sign-out of the app state, and its trips archive.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraNetHooks.h"
#include "app/people/OstraPassportInfo.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "tests/app/model/AppStateTestSupport.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;
using appstate::AppStateTest;
using Reply = rltest::ApiFixture::Reply;

namespace {

const double kDay = 86400;

std::shared_ptr<core::UserDefaults> launchDefaults() { return core::UserDefaults::standardUserDefaults(); }

// A missing or unreadable file reads as an empty string. Tests that need to know whether a file is
// there use core::fileExists or compare with text that is not empty.
std::string readFile(const fs::path& path) { return core::readText(path).value_or(""); }

// Nobody is signed in and there is no trip, yet the page model already exists, so code may reach
// for currentTripModel before any sign-in.
TEST_F(AppStateTest, FirstLaunchWithoutSessionSignsNobodyIn) {
    auto model = launch();
    EXPECT_EQ(model->currentUserInfo(), nullptr);
    EXPECT_EQ(model->currentTripInfo(), nullptr);
    ASSERT_NE(model->currentTripModel, nullptr);
    EXPECT_EQ(model->feedType, 1);
    EXPECT_EQ(model->operationQueue->name(), "VMODEL.operationQueue");
    EXPECT_FALSE(model->chinese);
}

// A remembered user comes back only while the session cookie has more than
// four days left.
TEST_F(AppStateTest, SessionCookieDecidesWhetherTheRememberedUserComesBack) {
    struct Case {
        double daysLeft;
        bool signedIn;
    };
    // The values lie on both sides of the four-day limit: 3 fails, while 4.5 and 5 pass. The
    // cookie of -1 has already run out.
    for (const Case& c : {Case{3, false}, Case{4.5, true}, Case{5, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.daysLeft);
        // Ends the launch of the previous case and clears its cookies before the next sign-in is
        // remembered, so that a longer-lived cookie cannot decide this case.
        relaunch();
        http::CookieStorage::shared()->deleteAllCookies();
        rememberSignIn(makeUser(42, "Mia"), c.daysLeft);
        auto model = launch();
        if (c.signedIn) {
            ASSERT_NE(model->currentUserInfo(), nullptr);
            EXPECT_EQ(model->currentUserInfo()->userId, 42u);
            EXPECT_EQ(outside::CrashReporter::userIdentifier(), "42");
            // The default is the opposite of the expected value, so a key that was never set fails
            // the check too.
            EXPECT_EQ(outside::CrashReporter::customKeys().value("signed_in", false), true);
            // The phone always has a current trip while signed in.
            EXPECT_NE(model->currentTripInfo(), nullptr);
        } else {
            EXPECT_EQ(model->currentUserInfo(), nullptr);
            EXPECT_EQ(model->currentTripInfo(), nullptr);
        }
    }
}

// A stored user that cannot be decoded is signed out, but the bytes move to a second key ending in
// ".broken-1". Later saves go to the original key and cannot destroy them.
TEST_F(AppStateTest, AStoredUserThatNoLongerDecodesIsKeptAsideNotErased) {
    rememberSignIn(makeUser(7), 30);
    auto bytes = launchDefaults()->dataForKey(kOstraCurrentUserKey);
    ASSERT_TRUE(bytes && !bytes->empty());
    (*bytes)[0] ^= 1;  // one flipped bit
    // The bit was flipped in place, so bytes now holds the damaged data, and the last line of the
    // test compares the kept copy with exactly that.
    launchDefaults()->setData(*bytes, kOstraCurrentUserKey);
    // Written out before the relaunch, so that the next launch finds the damaged value on disk.
    ASSERT_TRUE(launchDefaults()->synchronize().ok());
    relaunch();

    auto model = launch();
    EXPECT_EQ(model->currentUserInfo(), nullptr);
    model->saveForOfflineMode();  // signed out: what it stores for nobody
    relaunch();
    EXPECT_EQ(launchDefaults()->dataForKey(std::string(kOstraCurrentUserKey) + ".broken-1"), bytes);
}

TEST_F(AppStateTest, ReturningWithThreeDaysLeftSignsTheUserOutAndKeepsTheTrip) {
    // Five days is above the four-day limit, so this first launch still signs the user in.
    rememberSignIn(makeUser(42), 5);
    auto model = launch();
    ASSERT_NE(model->currentUserInfo(), nullptr);
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, nullptr);
    trip->setName("Coast road");
    model->currentTripModel->addNewPoint(point(core::Date::now().timeIntervalSince1970()), false);
    // Something for the sign-out to remove; without it the check for a missing session id would
    // pass on its own.
    launchDefaults()->setObject("session-properties", kOstraSessionIdKey);

    rltest::advance(2 * kDay);  // the cookie now has 3 days left
    // Coming back to the app applies the same cookie limit as a launch does: 5 - 2 = 3 days is too
    // little, and the running session ends.
    model->loadDataForOfflineMode();

    EXPECT_EQ(model->currentUserInfo(), nullptr);
    EXPECT_EQ(model->currentTripInfo(), nullptr);
    // The remembered user must go as well, or a later launch could find it again.
    EXPECT_FALSE(launchDefaults()->dataForKey(kOstraCurrentUserKey).has_value());
    EXPECT_TRUE(core::isMissing(launchDefaults()->objectForKey(kOstraSessionIdKey)));
    // Defaults to true, so the check fails unless the sign-out really stored false.
    EXPECT_EQ(outside::CrashReporter::customKeys().value("signed_in", true), false);
    // The signed-out user's trip waits in app.data.
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->count(42), 1u);
    EXPECT_EQ(stored->at(42)->name(), std::optional<std::string>("Coast road"));
}

TEST_F(AppStateTest, NewPointsGoInDateOrderEvenAfterAnEmptyPlace) {
    rememberSignIn(makeUser(7), 30);
    auto model = launch();
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, nullptr);
    const double t0 = std::floor(core::Date::now().timeIntervalSince1970());  // whole seconds: exact offsets
    trip->points.push_back(nullptr);
    // The points come neither rising nor falling, and the last one is earlier than all the others.
    // Each must find its place although the first entry of the list is null.
    for (double at : {t0 + 60, t0 + 180, t0 + 120, t0 - 30}) model->currentTripModel->addNewPoint(point(at), false);
    std::vector<double> offsets;
    for (size_t i = 0; i < trip->points.size(); ++i) {
        // dateAt is asked by index because points[0] is null and cannot be dereferenced. The -1
        // recorded for it matches none of the offsets in use.
        const auto date = trip->points.dateAt(i);
        offsets.push_back(date ? date->timeIntervalSince1970() - t0 : -1);
    }
    EXPECT_EQ(offsets, (std::vector<double>{-1, -30, 60, 120, 180}));  // the empty place first, as a sort puts it
}

// The user, the trip and the points all have to come back from disk. The trip's name is in
// app.data, while the points are in a file of their own.
TEST_F(AppStateTest, RelaunchRestoresUserTripAndItsPoints) {
    rememberSignIn(makeUser(7), 30);
    uint64_t localId = 0;
    {
        // The model lives in an inner scope, so it is gone before relaunch() and nothing in memory
        // can help the second launch. Just the local id is carried over for comparison.
        auto model = launch();
        auto trip = model->currentTripInfo();
        ASSERT_NE(trip, nullptr);
        localId = trip->localId;
        trip->setName("Lakes");
        const double t0 = core::Date::now().timeIntervalSince1970();
        // The write is asked for with the third point alone, and it must cover the two added
        // before it.
        for (int i = 0; i < 3; ++i) model->currentTripModel->addNewPoint(point(t0 + i * 60), i == 2);
        model->saveForOfflineMode();
    }
    relaunch();
    auto model = launch();
    ASSERT_NE(model->currentUserInfo(), nullptr);
    EXPECT_EQ(model->currentUserInfo()->userId, 7u);
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->localId, localId);
    EXPECT_EQ(trip->name(), std::optional<std::string>("Lakes"));
    EXPECT_EQ(trip->points.size(), 3u);
    // Compares pointers: the restored trip belongs to the same user object that the model holds,
    // so a change to the user is seen through both.
    EXPECT_EQ(trip->userInfo, model->currentUserInfo());
}

// Trips are filed by user id. Signing out clears the current trip in memory but leaves it stored,
// and the same id finds it again later, even through a new user object.
TEST_F(AppStateTest, SignOutAndInBringsBackEachUsersTrip) {
    auto model = launch();
    signIn(model, makeUser(1, "Ann"));
    auto annTrip = model->currentTripInfo();
    ASSERT_NE(annTrip, nullptr);
    annTrip->setName("Ann's trip");
    model->currentTripModel->addNewPoint(point(core::Date::now().timeIntervalSince1970()), true);
    const uint64_t annLocalId = annTrip->localId;

    model->userDidLogout();
    EXPECT_EQ(model->currentUserInfo(), nullptr);
    EXPECT_EQ(model->currentTripInfo(), nullptr);
    settle();

    // Another user without a stored trip gets a new empty one on the phone.
    rltest::advance(5);  // trips made in another second get another local id
    signIn(model, makeUser(2, "Ben"));
    auto benTrip = model->currentTripInfo();
    ASSERT_NE(benTrip, nullptr);
    EXPECT_NE(benTrip->localId, annLocalId);
    // Ben's trip exists on the phone alone; the server does not know it yet.
    EXPECT_FALSE(benTrip->hasCreated());
    model->userDidLogout();
    settle();

    signIn(model, makeUser(1, "Ann"));
    auto back = model->currentTripInfo();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->localId, annLocalId);
    EXPECT_EQ(back->name(), std::optional<std::string>("Ann's trip"));
    // The archive holds no points, so this one was loaded from the points file named after the
    // local id.
    EXPECT_EQ(back->points.size(), 1u);

    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    // One entry for each user: Ben's trip is stored as well, although it is empty.
    EXPECT_EQ(stored->size(), 2u);
}

TEST_F(AppStateTest, TabletSignInWithoutStoredTripHasNoCurrentTrip) {
    idiom = core::Idiom::Pad;
    // The idiom must be set before prepare() for the launch to run as a tablet. There a sign-in
    // makes no empty trip, in contrast to the phone, where Ben gets one above.
    prepare();
    auto model = launch();
    signIn(model, makeUser(3));
    EXPECT_EQ(model->currentTripInfo(), nullptr);
}

TEST_F(AppStateTest, UnreadableTripsArchiveIsKeptAsideNotOverwritten) {
    const auto path = OstraModel::tripsArchivePath();
    ASSERT_TRUE(core::createDirectories(path.parent_path()).ok());
    // The start of an archive that breaks off inside a key, so it cannot be parsed at all.
    const std::string garbage = "{\"$archiver\": \"RLKeyedArchiver\", \"$top\": {\"root\": {\"99\": {\"$cla";
    ASSERT_TRUE(core::writeAtomically(path, garbage).ok());

    auto model = launch();
    // The sign-in makes a trip that has to be saved. That write would replace the old file, so the
    // damaged bytes must have been moved by then.
    signIn(model, makeUser(5));
    ASSERT_TRUE(model->lastTripsArchiveError.has_value());

    // The old bytes are kept beside the new archive, which holds this user's trip.
    std::vector<std::string> aside;
    // The trailing dot in the prefix leaves out app.data itself and matches just the copies beside
    // it.
    for (const auto& name : core::listDirectory(path.parent_path()))
        if (name.rfind("app.data.", 0) == 0) aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(path.parent_path() / aside.front()), garbage);
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->count(5), 1u);
}

// With the archive unreadable, the points file is what remains of the trip, and the launch
// rebuilds the trip from it. As long as a damaged archive is kept aside, clearing old trips must
// refuse, since files that look left over may belong to a trip named in it.
TEST_F(AppStateTest, AnUnreadableTripsArchiveCostsNoFileAndTheTripComesBackFromItsPoints) {
    rememberSignIn(makeUser(7), 30);
    uint64_t localId = 0;
    {
        auto model = launch();
        auto trip = model->currentTripInfo();
        ASSERT_NE(trip, nullptr);
        // Set before any point is added, because addNewPoint copies the travelId onto the point.
        // That is how 5150 can outlive the loss of app.data.
        trip->travelId = 5150;
        trip->setIsCreatedInServer(true);
        localId = trip->localId;
        const double t0 = core::Date::now().timeIntervalSince1970();
        for (int i = 0; i < 3; ++i) model->currentTripModel->addNewPoint(point(t0 + i * 60, 2), true);
        model->saveForOfflineMode();
    }
    settle();
    const auto documents = core::AppHome::documents();
    const auto pointsFile = documents / "data" / std::to_string(localId);
    // Photo files of the trip, and a points file a reader once kept aside.
    const std::vector<fs::path> keep = {pointsFile,
                                        documents / "images" / (std::to_string(localId) + "-a-1_bigImg.jpeg"),
                                        documents / "images" / (std::to_string(localId) + "-a-1_smallImg.jpeg"),
                                        documents / "data" / "1300000000.broken-1"};
    // Starts at 1 because the first entry is the trip's real points file, and overwriting it would
    // destroy what the trip is rebuilt from.
    for (size_t i = 1; i < keep.size(); ++i) ASSERT_TRUE(core::writeAtomically(keep[i], std::string("kept")).ok());
    // app.data cut short, as a full disk or a crash of the medium leaves it.
    const std::string whole = readFile(OstraModel::tripsArchivePath());
    // Half of a JSON text leaves brackets open, so the archive fails as a whole and does not read
    // as a shorter list of trips.
    ASSERT_TRUE(core::writeAtomically(OstraModel::tripsArchivePath(), whole.substr(0, whole.size() / 2)).ok());

    relaunch();
    // The list of shown alerts keeps growing during a test, so the checks compare its size with
    // the size before the launch.
    const size_t alertsBefore = ui::AlertView::shownAlerts().size();
    auto model = launch();
    ASSERT_NE(model->currentUserInfo(), nullptr);
    auto trip = model->currentTripInfo();
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->localId, localId);
    EXPECT_EQ(trip->travelId, 5150u) << "a trip the server has is never created there again";
    EXPECT_TRUE(trip->isCreatedInServer());
    EXPECT_EQ(trip->points.size(), 3u);
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore + 1) << "the user is told";
    EXPECT_TRUE(OstraModel::keptAsideTripsArchive().has_value());

    // The cleanup reports an error and does not half run. It is tried again after the sign-out,
    // when no current trip protects any files.
    EXPECT_FALSE(model->localCache->clearUsersNonCurrentTrips().ok());
    model->userDidLogout();  // now nothing is current
    settle();
    EXPECT_FALSE(model->localCache->clearUsersNonCurrentTrips().ok());
    for (const auto& file : keep) EXPECT_TRUE(core::fileExists(file)) << file;

    relaunch();
    // The sign-out above ended the session, so it has to be remembered anew for the trip to come
    // back.
    rememberSignIn(makeUser(7), 30);
    const size_t alertsAfter = ui::AlertView::shownAlerts().size();
    EXPECT_EQ(launch()->currentTripInfo()->localId, localId);
    // The damaged archive is still kept aside at this launch, but the user has already been told
    // and gets no second alert.
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsAfter) << "told once";
}

// 1e400 is valid JSON text but too large for a double. The number parser's failure must be handled
// like any damaged file: the file is put aside and the launch goes on.
TEST_F(AppStateTest, ANumberBeyondADoubleInAStoredFileIsAReadFailureNotAnAbortedLaunch) {
    // Opens the outer object and "$top" and leaves both open; the two last braces of each text
    // appended to it close them.
    const std::string head = R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{"root":)";
    // A sound archive holding a trip for user 7. Its local id is also the name of the points file
    // that the second case damages.
    const std::string trips = head + R"({"7":{"$class":"OstraTrip","id":0,"localid":1400000000}}}})";
    struct Case {
        const char* what;
        fs::path file;
        std::string content;
        bool signedIn;  // the user's session survives the damage
    };
    // Damage to the trips or points leaves the session alone. The remembered user lives in the
    // defaults and the session in the cookie file, so damage to either of those signs the user
    // out.
    const std::vector<Case> cases = {
        {"trips archive", OstraModel::tripsArchivePath(),
         head + R"({"7":{"$class":"OstraTrip","id":1e400,"localid":1400000000}}}})", true},
        {"points file", core::AppHome::documents() / "data" / "1400000000",
         head + R"([{"$class":"OstraWaypoint","date":{"$date":1e400}}]}})", true},
        {"defaults", core::AppHome::preferences() / "roamlight.json", R"({"currentuser": 1e400})", false},
        {"cookie file", core::AppHome::library() / "Cookies.json", R"({"version": 1e400, "cookies": []})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        relaunch();
        // Each case starts without the files of the one before, kept-aside copies included. The
        // folders stay because they are needed again.
        for (const auto& folder : {core::AppHome::documents(), core::AppHome::documents() / "data",
                                   core::AppHome::preferences(), core::AppHome::library()})
            for (const auto& name : core::listDirectory(folder))
                if (!core::isDirectory(folder / name)) {
                    EXPECT_TRUE(core::removeItem(folder / name).ok());
                }
        rememberSignIn(makeUser(7), 30);
        relaunch();
        ASSERT_TRUE(core::writeAtomically(OstraModel::tripsArchivePath(), trips).ok());
        // Written after the sound trips archive, so in the first case it replaces that archive,
        // and in the others it stands beside it.
        ASSERT_TRUE(core::writeAtomically(c.file, c.content).ok());
        std::shared_ptr<OstraModel> model;
        EXPECT_NO_THROW(model = launch());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->currentUserInfo() != nullptr, c.signedIn);
        if (c.signedIn) {
            EXPECT_NE(model->currentTripInfo(), nullptr) << "the launch goes on";
        }
        model->saveForOfflineMode();
        settle();
        // Checked after a save, since the save is what would overwrite a damaged file that had
        // been left in place.
        EXPECT_EQ(readFile(c.file.string() + ".broken-1"), c.content) << "kept aside, not lost";
    }
}

// Preferences that fail to load cost the user the session but must not pass for a fresh install.
// The launch puts the file aside, logs where it went and shows one alert, and the next launch is
// quiet.
TEST_F(AppStateTest, UnreadablePreferencesAreKeptAsideLoggedAndToldOnce) {
    rememberSignIn(makeUser(7), 30);
    launch()->skipTutorial();
    relaunch();
    // Cut short, as by a disk that filled up under another program's write.
    const fs::path file = core::AppHome::preferences() / "roamlight.json";
    const std::string whole = readFile(file);
    // Makes sure there is real content to cut; half of an almost empty file would not test much.
    ASSERT_GT(whole.size(), 20u);
    const std::string cut = whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(core::writeAtomically(file, cut).ok());
    const size_t alertsBefore = ui::AlertView::shownAlerts().size();
    // Set up before the launch, because the warnings are logged while the model starts.
    rltest::LogCapture log(core::LogLevel::kWarning);

    auto model = launch();
    EXPECT_EQ(model->currentUserInfo(), nullptr) << "the user went with the file";
    ASSERT_TRUE(model->lastPreferencesError);
    EXPECT_TRUE(log.contains("preferences cannot be read", "OstraModel"));
    EXPECT_TRUE(log.contains("roamlight.json.broken-1", "OstraModel")) << "the log says where it went";
    EXPECT_EQ(readFile(file.string() + ".broken-1"), cut) << "kept aside, not lost";
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore + 1);
    // Compared through the same lookup that the app uses, so the test does not depend on the
    // language.
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->message, core::localized("PREFERENCES_DAMAGED"));
    // Not a new installation: the first-run tutorial does not come back.
    EXPECT_FALSE(model->showTutorial());

    // The next launch reads the preferences written since and says nothing.
    model->saveForOfflineMode();
    relaunch();
    rltest::LogCapture nextLog(core::LogLevel::kWarning);  // a relaunch put the default sink back
    const size_t alertsOfNext = ui::AlertView::shownAlerts().size();
    auto next = launch();
    EXPECT_FALSE(next->lastPreferencesError);
    EXPECT_FALSE(nextLog.contains("preferences cannot be read"));
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsOfNext);
    // The tutorial flag was lost with the old file, so its effect must have been written to the
    // new preferences to last beyond this launch.
    EXPECT_FALSE(next->showTutorial());
    // The second launch must leave the copy made by the first one untouched.
    EXPECT_EQ(readFile(file.string() + ".broken-1"), cut);
}

// A missing archive means there are no trips yet, while a broken one is an error. If a broken file
// read as empty, the next save would write over trips that might still be recovered.
TEST_F(AppStateTest, StoredTripsReportsBrokenArchivesAndReadsMissingAsEmpty) {
    auto missing = OstraModel::storedTrips();
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->empty());

    const auto path = OstraModel::tripsArchivePath();
    ASSERT_TRUE(core::createDirectories(path.parent_path()).ok());
    // Four ways to fail: an empty file, text that is not JSON, JSON of the wrong shape, and a
    // proper archive frame without its root object.
    for (const std::string& bytes : {std::string(), std::string("not json"), std::string("[1,2,3]"),
                                    std::string(R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{}})")}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(core::writeAtomically(path, bytes).ok());
        EXPECT_FALSE(OstraModel::storedTrips().ok());
        EXPECT_TRUE(core::fileExists(path)) << "reading never moves or deletes the file";
    }
}

// Two files are written: app.data, which is read back, and a JSON list for people. Saving for user
// 11 must merge with the trip already stored for user 10 and not replace it.
TEST_F(AppStateTest, SavingKeepsOtherUsersTripsAndWritesTheReadableList) {
    auto model = launch();
    signIn(model, makeUser(10));
    model->currentTripInfo()->travelId = 5001;
    model->currentTripModel->addNewPoint(point(core::Date::now().timeIntervalSince1970()), false);
    const uint64_t firstLocal = model->currentTripInfo()->localId;
    model->userDidLogout();
    rltest::advance(3);
    signIn(model, makeUser(11));
    const uint64_t secondLocal = model->currentTripInfo()->localId;
    model->saveTripToDisk();

    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->at(10)->travelId, 5001u);

    auto list = core::parseJson(readFile(OstraModel::tripsInfoPath()));
    ASSERT_TRUE(list.ok());
    ASSERT_TRUE(list->is_array());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]["UserID"], "10");
    // The local and the remote id are joined by a bar. A trip that the server does not know shows
    // 0 as its remote id, as in the second entry.
    EXPECT_EQ((*list)[0]["TripID(Local|Remote)"], std::to_string(firstLocal) + "|5001");
    EXPECT_EQ((*list)[0]["Waypoints"], "0");  // archived trips hold no points
    // The signed-in user's entry is marked in the text itself, so this field is not always a plain
    // number.
    EXPECT_EQ((*list)[1]["UserID"], "11(CurrentUserID)");
    EXPECT_EQ((*list)[1]["TripID(Local|Remote)"], std::to_string(secondLocal) + "|0");

    // A list that no longer matches is written again.
    ASSERT_TRUE(core::writeAtomically(OstraModel::tripsInfoPath(), std::string("stale")).ok());
    model->saveTripToDisk();
    // The archive had no change to save here, so the list must be checked on its own and not just
    // when app.data is written.
    EXPECT_NE(readFile(OstraModel::tripsInfoPath()), "stale");
    model->dumpTripsInfoToDisk();
    list = core::parseJson(readFile(OstraModel::tripsInfoPath()));
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->size(), 2u);
}

TEST_F(AppStateTest, ASaveThatChangesNothingLeavesTheTripsArchiveAsItIs) {
    auto model = launch();
    signIn(model, makeUser(12));
    model->saveTripToDisk();
    const auto path = OstraModel::tripsArchivePath();
    ASSERT_TRUE(core::fileExists(path));
    // Marks the file: a write replaces it with a fresh one.
    const auto marked = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    // Returns whether the save replaced the file. The old time is set first, then the change is
    // made and the trip saved; a file with another time afterwards has been written anew. With a
    // mark 24 hours back, even coarse file times show the difference.
    auto markAndSave = [&](const std::function<void()>& change) {
        std::filesystem::last_write_time(path, marked);
        change();
        model->saveTripToDisk();
        return std::filesystem::last_write_time(path) != marked;
    };
    EXPECT_FALSE(markAndSave([] {})) << "the same bytes are not written again";
    const std::string before = readFile(path);
    EXPECT_TRUE(markAndSave([&] { model->currentTripInfo()->travelId = 6001; })) << "a change is written";
    EXPECT_NE(readFile(path), before);
    ASSERT_TRUE(OstraModel::storedTrips().ok());
    EXPECT_EQ(OstraModel::storedTrips()->at(12)->travelId, 6001u);
    EXPECT_FALSE(markAndSave([] {}));
    // A file that another hand changed (here: back to the earlier trip) is written again.
    const std::string current = readFile(path);
    ASSERT_TRUE(core::writeAtomically(path, before).ok());
    // Shows that the older archive put back here is readable, so the rewrite that follows comes
    // from comparing contents and not from handling damage.
    ASSERT_TRUE(OstraModel::storedTrips().ok());
    EXPECT_TRUE(markAndSave([] {}));
    EXPECT_EQ(readFile(path), current);
    // A file that went missing is written again.
    ASSERT_TRUE(core::removeItem(path).ok());
    // Saved directly and not through markAndSave, whose call to last_write_time would throw for a
    // missing file.
    model->saveTripToDisk();
    EXPECT_TRUE(core::fileExists(path));
}

// A save that would leave both files as they are does not read app.data
// again; whatever changed since the last save (the trip, its point count,
// either file at another hand's) is still seen and written.
TEST_F(AppStateTest, ASaveSeesEveryChangeSinceTheLastOne) {
    auto model = launch();
    signIn(model, makeUser(14));
    const auto archive = OstraModel::tripsArchivePath();
    const auto info = OstraModel::tripsInfoPath();
    // Gives "none" for a missing, unreadable or empty list, so a check can tell these from a real
    // count, which may be "0".
    auto listedPoints = [&]() -> std::string {
        auto list = core::parseJson(readFile(info));
        if (!list.ok() || !list->is_array() || list->empty()) return "none";
        return core::stringValue(list->front(), "Waypoints");
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::function<void()> check;
    };
    // The cases run in this order on one model, and their changes add up. The point is pushed
    // straight into the list, because addNewPoint would save on its own for a first point. Since
    // archived trips hold no points, the new count shows in trips.json alone.
    const std::vector<Case> cases = {
        {"the trip renamed", [&] { model->currentTripInfo()->setName(std::string("Coast")); },
         [&] {
             auto stored = OstraModel::storedTrips();
             ASSERT_TRUE(stored.ok());
             EXPECT_EQ(stored->at(14)->name(), "Coast");
         }},
        {"a point added", [&] { model->currentTripInfo()->points.push_back(point(1400000000)); },
         [&] { EXPECT_EQ(listedPoints(), std::to_string(model->currentTripInfo()->points.size())); }},
        {"trips.json removed", [&] { ASSERT_TRUE(core::removeItem(info).ok()); },
         [&] { EXPECT_NE(listedPoints(), "none"); }},
        {"trips.json emptied by another hand", [&] { ASSERT_TRUE(core::writeAtomically(info, std::string("[]")).ok()); },
         [&] { EXPECT_NE(listedPoints(), "none"); }},
        {"app.data removed", [&] { ASSERT_TRUE(core::removeItem(archive).ok()); },
         [&] {
             auto stored = OstraModel::storedTrips();
             ASSERT_TRUE(stored.ok());
             EXPECT_EQ(stored->count(14), 1u);
         }},
        {"app.data damaged by another hand",
         [&] { ASSERT_TRUE(core::writeAtomically(archive, std::string("{\"$archiver\": \"RLK")).ok()); },
         [&] {
             // The damaged file is noticed by a plain save in a running app, not just at launch,
             // and it is put aside before a new archive is written.
             EXPECT_TRUE(model->lastTripsArchiveError.has_value());
             EXPECT_TRUE(OstraModel::keptAsideTripsArchive().has_value());
             auto stored = OstraModel::storedTrips();
             ASSERT_TRUE(stored.ok());
             EXPECT_EQ(stored->count(14), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Two saves in a row bring the model to the state where it may skip its work. Just then
        // does the change test whether the save still looks at both files and at the trip.
        model->saveTripToDisk();
        model->saveTripToDisk();  // nothing new: both files stay
        c.apply();
        model->saveTripToDisk();
        c.check();
    }
}

// Clearing stops the tracking, deletes the trip's points file and puts a new empty trip in its
// place, so a signed-in phone user is not left without one.
TEST_F(AppStateTest, ClearCurrentTripRemovesItsFilesAndStartsAnEmptyTrip) {
    bool trackingStopped = false;
    OstraModelServices::shared().stopTrack = [&] { trackingStopped = true; };
    auto model = launch();
    signIn(model, makeUser(20));
    auto trip = model->currentTripInfo();
    model->currentTripModel->addNewPoint(point(core::Date::now().timeIntervalSince1970()), true);
    settle();
    const auto dataFile = core::AppHome::documents() / "data" / std::to_string(trip->localId);
    ASSERT_TRUE(core::fileExists(dataFile));

    // Gives the new trip another local id. With the same id its points file would have the path
    // that is expected to be gone.
    rltest::advance(2);
    model->clearCurrentTrip();
    settle();
    EXPECT_TRUE(trackingStopped);
    EXPECT_FALSE(core::fileExists(dataFile));
    ASSERT_NE(model->currentTripInfo(), nullptr);
    EXPECT_NE(model->currentTripInfo(), trip);
    EXPECT_TRUE(model->currentTripInfo()->points.empty());
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    // The stored entry is replaced too; otherwise a relaunch would bring back the cleared trip.
    EXPECT_EQ(stored->at(20)->localId, model->currentTripInfo()->localId);
}

TEST_F(AppStateTest, LaunchRemovesTheTemporaryFilesOfKilledWritesAndNothingElse) {
    // Files with this process id in their name may belong to a write still in progress, so the
    // cleanup has to spare them.
    const std::string ownPid = std::to_string(::getpid());
    struct Case {
        fs::path file;
        bool kept;
    };
    const auto documents = core::AppHome::documents();
    // A leftover is recognised by the ending ".tmp-number-number", where the first number is a
    // process id other than our own. "notes.tmp-draft" has no numbers and "trip.tmp-12-x" has just
    // one, so both stay.
    const std::vector<Case> cases = {
        {documents / "app.data.tmp-999999-3", false},
        {documents / "data" / "1234.tmp-77-0", false},
        {documents / "images" / "1234-abc-1_bigImg.jpeg.tmp-12-40", false},
        {core::AppHome::preferences() / "roamlight.json.tmp-5-1", false},
        {core::AppHome::library() / "Cookies.json.tmp-5-2", false},
        // This process's own writes may be running; other names are not ours to judge.
        {documents / ("app.data.tmp-" + ownPid + "-9"), true},
        {documents / "data" / "1234", true},
        {documents / "images" / "1234-abc-1_bigImg.jpeg", true},
        {documents / "notes.tmp-draft", true},
        {documents / "trip.tmp-12-x", true},
    };
    for (const auto& c : cases) ASSERT_TRUE(core::writeAtomically(c.file, std::string("bytes")).ok());

    launch();
    for (const auto& c : cases) EXPECT_EQ(core::fileExists(c.file), c.kept) << c.file;
}

// Other parts of the app reach the model through hook objects. Each hook must lead to the live
// model, in both directions: a user set through the hook appears in the model, and a sign-out
// through the net hook clears it.
TEST_F(AppStateTest, HooksReachTheAppState) {
    auto model = launch();
    auto user = makeUser(77);
    OstraModelHooks::shared().setCurrentUserInfo(user);
    EXPECT_EQ(model->currentUserInfo(), user);
    EXPECT_EQ(OstraModelHooks::shared().currentUserInfo(), user);
    // Setting the user made no trip yet; the login step does that, and so the trip hooks are
    // checked after it.
    model->userDidLogin();
    ASSERT_NE(model->currentTripInfo(), nullptr);
    EXPECT_EQ(OstraModelHooks::shared().currentTripLocalId(), model->currentTripInfo()->localId);
    EXPECT_EQ(OstraTripHooks::shared().currentTrip(), model->currentTripInfo());
    EXPECT_EQ(ostraParseQueue(), model->operationQueue);
    EXPECT_EQ(OstraNetHooks::shared().chinese(), model->chinese);

    // Waypoints read the 1600 px photo only on the app state's Wi-Fi.
    const Json photo = {{"id", 1}, {"photo", "http://p.example.com/m.jpg"}, {"photo_1600", "http://p.example.com/l.jpg"}};
    for (auto [status, wifi] : {std::pair{http::NetworkStatus::ReachableViaOther, false},
                                std::pair{http::NetworkStatus::ReachableViaWiFi, true}}) {
        http::Reachability::setForcedStatus(status);
        // A forced status reaches the model with a delay, so the test waits for it. Reading the
        // photo at once could still use the earlier status.
        ASSERT_TRUE(rltest::runUntil(
            [&] { return model->networkStatus() == (wifi ? OstraNetworkStatus::WiFi : OstraNetworkStatus::Other); }));
        EXPECT_EQ(OstraWaypoint::waypointFromDict(photo)->image_pad().has_value(), wifi);
    }
    // The app state's monitor decides, not the forced status alone.
    auto monitor = std::move(model->reachability);
    // The forced status is still Wi-Fi, but the model has no monitor now, so the large photo is
    // left out. The monitor is put back for the rest of the test.
    EXPECT_FALSE(OstraWaypoint::waypointFromDict(photo)->image_pad().has_value());
    model->reachability = std::move(monitor);

    // A 401 of the request stacks signs out through the net hook.
    OstraNetHooks::shared().userDidLogout();
    EXPECT_EQ(model->currentUserInfo(), nullptr);
}

TEST_F(AppStateTest, NewPassportOfABeenHereAnswerReachesTheHubAndItsListeners) {
    auto model = launch();
    std::vector<std::string> shared, heard;
    OstraModelServices::shared().shareNewPassport = [&](std::shared_ptr<OstraPassportInfo> p) {
        shared.push_back(p->name);
    };
    // Serves as the listener's identity: the same pointer is handed in again to remove the
    // callback.
    auto listener = std::make_shared<int>(0);
    OstraNotificationCenter::sharedInstance()->addListener(
        listener, VNOTIFICATION_NEW_PASSPORT_EARNED, [&](const core::Notification& n) {
            auto passport = n.object.as<OstraPassportInfo>();
            heard.push_back(passport ? passport->name : "?");
        });
    // The path is made of the place's type and id, 1 and JP, from the dictionary below.
    api.on("POST", "/tinysites/v2/sites/1/JP/have_been_to/",
           Reply::json({{"new_passport", {{"name", "Japan"}, {"code", "JP"}}}}));
    auto country = OstraPlace::placeFromDict(Json::parse(R"({"type": 1, "id": "JP"})"));
    bool done = false;
    // Both the success and the failure block end the wait, so a failed request shows up in the
    // checks below and not as a timeout.
    country->markBeenHereSucceedBlock([&] { done = true; }, [&] { done = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(shared, std::vector<std::string>{"Japan"});
    EXPECT_EQ(heard, std::vector<std::string>{"Japan"});
    // The callback refers to local variables of this test, and the center is shared, so it must be
    // gone before they are.
    OstraNotificationCenter::sharedInstance()->removeListener(listener);
}

TEST_F(AppStateTest, UnreadCountSetsBadgesAndTellsListeners) {
    auto model = launch();
    int posts = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_UNREAD_COUNT_CHANGED, nullptr, [&](const core::Notification& n) {
            ++posts;
            // The notification carries the model itself as its object, so a listener can read the
            // new count from it.
            EXPECT_EQ(n.object.identity(), model.get());
        });
    model->setNotification_count(9);
    EXPECT_EQ(model->notification_count(), 9u);
    EXPECT_EQ(ui::Application::sharedApplication()->applicationIconBadgeNumber(), 9);
    EXPECT_EQ(posts, 1);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(AppStateTest, NetworkStatusFollowsReachability) {
    auto model = launch();
    int changes = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        kReachabilityChangedNotification, nullptr, [&](const core::Notification&) { ++changes; });
    struct Case {
        http::NetworkStatus status;
        OstraNetworkStatus expected;
    };
    // Each status differs from the one before it in the list, so every step after the first is a
    // real change that gets posted.
    for (const Case& c : {Case{http::NetworkStatus::ReachableViaOther, OstraNetworkStatus::Other},
                          Case{http::NetworkStatus::NotReachable, OstraNetworkStatus::NotReachable},
                          Case{http::NetworkStatus::ReachableViaWiFi, OstraNetworkStatus::WiFi}}) {
        // Noted before the status is forced, so a notification that comes at once is not missed.
        const int before = changes;
        http::Reachability::setForcedStatus(c.status);
        ASSERT_TRUE(rltest::runUntil([&] { return changes > before; }));
        EXPECT_EQ(model->networkStatus(), c.expected);
    }
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

}  // namespace
