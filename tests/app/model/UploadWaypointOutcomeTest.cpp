// How a waypoint upload ends: what success records and shows, one report
// per call whatever fails, the waypoint the server no longer has, cancels at
// every step, the photo read during the token call, progress, and a
// command that is called twice.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/http/Reachability.h"
#include "tests/app/model/UploadWaypointTestSupport.h"

namespace {

using namespace uploadtest;

// Compares pointers, so it finds this very object; another waypoint with the same ids would not
// count.
bool holds(const OstraTrip& trip, const std::shared_ptr<OstraWaypoint>& w) {
    return std::find(trip.points.begin(), trip.points.end(), w) != trip.points.end();
}

// Holds a server answer until the test opens it (at most ten seconds, so a
// failed test does not hold the server).
struct Gate {
    // Guards isOpen, which the test sets and the route's handler waits for.
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    void open() {
        {
            // Setting the flag under the lock closes the gap between a waiter's check of isOpen
            // and its going to sleep; without it the notification could fall in between and be
            // lost.
            std::lock_guard lock(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate makes an already open gate return at once and ignores spurious wakeups.
        // After ten seconds the wait ends even though the gate is still closed.
        opened.wait_for(lock, std::chrono::seconds(10), [&] { return isOpen; });
    }
};

// Pumps the loop for up to `seconds` of real time; true when `what` happened.
bool happensWithin(double seconds, const std::function<bool()>& what) {
    // Callbacks arrive on the main loop, so it has to keep running during the wait; a plain sleep
    // would hold them back.
    return core::RunLoop::main().runUntil(what, seconds);
}

TEST_F(UploadWaypointTest, SuccessKeepsTheSentLastModifiedSoALaterEditStaysPending) {
    // The id is 2^32 + 1 and sent as text: it must be parsed, and cutting it to 32 bits would
    // leave 1. The delay leaves time to edit the waypoint while the post is out.
    api.on("POST", kAddRoute, Reply::json({{"id", "4294967297"}}).after(0.3));
    auto w = photoWaypoint();
    // A weak pointer lets the test see when the command is freed without keeping it alive itself.
    std::weak_ptr<ostraUploadWaypointAPICall> weak;
    {
        auto cmd = command(w);
        weak = cmd;
        cmd->call();
    }  // the caller lets go: the center keeps the command
    // Once the request has arrived, the form holds the old date. Editing before this point could
    // put the new date into the post, and the edit would no longer be pending.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAddRoute) == 1; }));
    EXPECT_TRUE(w->syncing);
    EXPECT_EQ(w->travelId, 77u);
    EXPECT_TRUE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(ui::StatusBarTextWindow::shared().text(), core::localized("SYNCING"));
    w->lastModified = core::Date(1400000100);  // the user edits while it uploads
    ASSERT_TRUE(rltest::runUntil([&] { return !recorder->outcomes.empty(); }));

    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(w->remoteId, 4294967297u);
    // The date that was sent is recorded, not the newer 1400000100 the waypoint has by now. The
    // gap between the two is what keeps needSyncToServer true.
    EXPECT_EQ(w->syncDate, std::optional<core::Date>(core::Date(1400000000.5)));
    EXPECT_TRUE(w->needSyncToServer());
    EXPECT_FALSE(w->syncing);
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Moment uploaded"});
    EXPECT_EQ(ui::Toast::history().back()->position(), ui::ToastPosition::Center);
    EXPECT_EQ(ui::Toast::history().back()->durationMs(), 2000);
    // Lets work still queued on the main loop finish, since it may hold the last references to the
    // command.
    rltest::drain();
    EXPECT_TRUE(weak.expired());  // left the center and nobody else keeps it
}

TEST_F(UploadWaypointTest, EditKeepsTheServerIdAndMarksThePhotoSent) {
    auto w = photoWaypoint();
    makeUploaded(w);
    // Answers with an id other than 55 to show that an edit does not take over the id from the
    // answer.
    api.on("POST", kEditRoute, Reply::json({{"id", 99}}));
    ASSERT_TRUE(run(command(w)));
    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
    EXPECT_EQ(w->remoteId, 55u);
    EXPECT_FALSE(w->imageUpdate);
    EXPECT_FALSE(w->needSyncToServer());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"Moment updated"});
}

TEST_F(UploadWaypointTest, ASuccessClearsThePhotoMarkUnlessTheWaypointChangedMeanwhile) {
    struct Case {
        const char* name;
        bool uploaded;         // an edit, else an add
        bool changedMeanwhile;
    };
    const Case cases[] = {
        {"added", false, false},
        {"added, changed while it went up", false, true},
        {"edited", true, false},
        {"edited, changed while it went up", true, true},
    };
    // The delay keeps the post open long enough for the rows that change the waypoint to do so
    // before the answer.
    api.on("POST", kAddRoute, Reply::json({{"id", 61}}).after(0.2));
    api.on("POST", kEditRoute, Reply::json({{"id", 55}}).after(0.2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = photoWaypoint();
        if (c.uploaded) makeUploaded(w);
        w->imageUpdate = true;
        auto cmd = command(w);
        cmd->call();
        if (c.changedMeanwhile) {
            // The change must come after the form was sent; otherwise the upload would carry the
            // new date and count as complete.
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(c.uploaded ? kEditRoute : kAddRoute) > 0; }));
            // Another photo is picked while this one goes up: the next upload sends it.
            w->lastModified = core::Date(1500000000);
        }
        // Waits on the waypoint's own flag because the recorder's outcomes are not cleared between
        // rows and would already hold an earlier "succeed".
        ASSERT_TRUE(rltest::runUntil([&] { return !w->syncing; }));
        EXPECT_EQ(w->needSyncToServer(), c.changedMeanwhile);
        EXPECT_EQ(w->imageUpdate, c.changedMeanwhile) << "only an upload of this very waypoint clears it";
        // Two rows in turn use the same route. With the old request still counted, the wait in the
        // second would end before its own post had arrived.
        api.clearRequests();
    }
}

// From 0.01 on, the mileage text replaces the usual toast. Less than that, or null, leaves "Moment
// uploaded", and a number sent as text counts like a number.
TEST_F(UploadWaypointTest, MileageMessageFromOneHundredthOfAKilometre) {
    struct Case {
        const char* what;
        Json answer;
        bool pad;
        std::vector<std::string> toasts;
    };
    const std::string miles = core::localizedFormat("INFO_TRIP_MILES_ADDED", 12.5);
    // Makes sure the localized text really contains the number. If the lookup gave back just the
    // key, the comparisons below would match without showing any mileage.
    ASSERT_NE(miles.find("12.5"), std::string::npos);
    std::vector<Case> cases = {
        {"below the threshold", {{"id", 1}, {"mileage_added", 0.005}}, false, {"Moment uploaded"}},
        {"at the threshold", {{"id", 1}, {"mileage_added", 0.01}}, false,
         {core::localizedFormat("INFO_TRIP_MILES_ADDED", 0.01)}},
        {"well above", {{"id", 1}, {"mileage_added", 12.5}}, false, {miles}},
        {"as text", {{"id", 1}, {"mileage_added", "12.5"}}, false, {miles}},
        {"null", {{"id", 1}, {"mileage_added", nullptr}}, false, {"Moment uploaded"}},
        {"tablet shows nothing", {{"id", 1}, {"mileage_added", 12.5}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The toast history keeps growing over the rows, so each row remembers where it began and
        // compares only what was added after that.
        size_t shown = ui::Toast::history().size();
        core::Device::setIdiom(c.pad ? core::Idiom::Pad : core::Idiom::Phone);
        api.on("POST", kAddRoute, Reply::json(c.answer));
        auto w = textWaypoint();
        ASSERT_TRUE(run(command(w)));
        auto texts = toastTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end()), c.toasts);
    }
}

TEST_F(UploadWaypointTest, NewPassportIsOfferedOnThePhoneOnly) {
    std::vector<std::string> offered;
    // A null passport is recorded as "(none)", so an offer made without one shows up in the
    // comparison instead of crashing the test.
    ostraUploadWaypointAPICall::setNewPassportOffer(
        [&](std::shared_ptr<OstraPassportInfo> p) { offered.push_back(p ? p->name : "(none)"); });
    const Reply earned = Reply::json({{"id", 1}, {"new_passport", {{"name", "Iceland"}, {"code", "IS"}}}});
    // One answer per post, in order. The third carries a stamp again, so that its silence can come
    // only from the tablet and not from an answer without a stamp.
    api.onSequence("POST", kAddRoute, {earned, Reply::json({{"id", 2}, {"new_passport", nullptr}}), earned});
    ASSERT_TRUE(run(command(textWaypoint())));
    ASSERT_TRUE(run(command(textWaypoint())));
    core::Device::setIdiom(core::Idiom::Pad);
    ASSERT_TRUE(run(command(textWaypoint())));
    core::Device::setIdiom(core::Idiom::Phone);
    EXPECT_EQ(offered, std::vector<std::string>{"Iceland"}) << "no offer without a stamp, nor on the tablet";
}

TEST_F(UploadWaypointTest, FailuresReportTheServerCodeOnce) {
    struct Case {
        const char* what;
        Reply reply;
        std::string outcome;
    };
    // A code sent as text is read as a number. Where no code can be read, as with a dropped
    // connection or a body cut off in the middle, the report carries 0.
    std::vector<Case> cases = {
        {"server refusal", Reply::json({{"error_code", 40001}, {"prompt", "no"}}, 400), "failed 40001"},
        {"code as text", Reply::json({{"error_code", "40002"}}, 500), "failed 40002"},
        {"no answer", Reply::dropped(), "failed 0"},
        {"broken success body", Reply::text("{\"id\":", "application/json"), "failed 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->outcomes.clear();
        // The counters and outcomes add up over the rows, so they start from zero for the check of
        // exactly one report.
        finished = failed = 0;
        api.on("POST", kAddRoute, c.reply);
        auto w = photoWaypoint();
        auto cmd = command(w);
        ASSERT_TRUE(run(cmd));
        // Gives a second report the chance to arrive before the outcomes are compared.
        rltest::drain();
        EXPECT_EQ(recorder->outcomes, std::vector<std::string>{c.outcome});
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(finished, 0);
        // With no sync date and remote id 0 the waypoint still counts as never uploaded, so a
        // later try adds it again instead of editing.
        EXPECT_EQ(w->syncDate, std::nullopt);
        EXPECT_EQ(w->remoteId, 0u);
        EXPECT_FALSE(w->syncing);
        EXPECT_FALSE(cmd->isWorking);
        EXPECT_TRUE(holds(*trip, w));
        EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    }
}

// The code 40040 means different things by history. For a waypoint the server once had, the upload
// ends as a success and the waypoint leaves the trip; for a new one it is an ordinary failure and
// the waypoint stays.
TEST_F(UploadWaypointTest, GoneWaypointIsDroppedOnlyWhenTheServerHadIt) {
    struct Case {
        const char* what;
        bool uploaded;
        std::vector<std::string> outcomes;
        bool dropped;
    };
    std::vector<Case> cases = {
        {"uploaded waypoint is dropped, its photo files kept", true, {"succeed"}, true},
        {"new waypoint is kept and the failure reported", false, {"failed 40040"}, false},
    };
    // Both routes give the same answer, so the rows differ only in whether the waypoint had been
    // uploaded.
    api.on("POST", kAddRoute, Reply::json({{"error_code", 40040}}, 404));
    api.on("POST", kEditRoute, Reply::json({{"error_code", 40040}}, 404));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->outcomes.clear();
        finished = failed = 0;
        auto w = photoWaypoint();
        w->imageUpdate = false;
        if (c.uploaded) makeUploaded(w);
        w->sliceImage();
        w->saveThumbails();
        w->saveOriginalImage();
        // The files must exist before the upload, or the checks at the end of the row would say
        // nothing about whether they are kept.
        ASSERT_TRUE(w->originalImageStored() && w->bigImageStored() && w->smallImageStored());
        ASSERT_TRUE(run(command(w)));
        EXPECT_EQ(recorder->outcomes, c.outcomes);
        EXPECT_EQ(finished, c.dropped ? 1 : 0);
        EXPECT_EQ(failed, c.dropped ? 0 : 1);
        EXPECT_EQ(holds(*trip, w), !c.dropped);
        // The files may be the only copy of the photo: they go with the trip's files, not here.
        EXPECT_TRUE(w->originalImageStored());
        EXPECT_TRUE(w->bigImageStored());
        EXPECT_TRUE(w->smallImageStored());
    }
}

TEST_F(UploadWaypointTest, GoneWaypointOfTheCurrentTripLeavesTheStore) {
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    auto model = OstraModel::sharedInstance();
    ASSERT_NE(model->localCache, nullptr);
    model->setCurrentTripInfo(trip);
    // A neighbour that must survive: it shows that just the gone waypoint is removed and not the
    // whole list of the trip.
    auto kept = textWaypoint();
    auto gone = textWaypoint();
    makeUploaded(gone);
    // Writes both waypoints to the store first. The count of two read back is the baseline that
    // makes the later count of one a removal.
    model->localCache->doSaveWork();
    auto before = model->localCache->pointsForTrip(trip->localId);
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->size(), 2u);

    api.on("POST", kEditRoute, Reply::json({{"error_code", 40040}}, 404));
    ASSERT_TRUE(run(command(gone)));
    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
    // The removal may still be on its way to the store in the background; reading before it lands
    // could return the old list.
    model->localCache->waitForBackgroundSaves();
    auto after = model->localCache->pointsForTrip(trip->localId);
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->size(), 1u);
    // Compared by local id, as the store may hand back other objects than the ones in memory.
    EXPECT_EQ((*after)[0]->localId, kept->localId);
}

TEST_F(UploadWaypointTest, CancelAtAnyStepEndsQuietly) {
    struct Case {
        const char* what;
        const char* method;
        const char* route;  // the step's request, answered late
        bool withoutNames;
    };
    std::vector<Case> cases = {
        {"while geocoding", "GET", kGeocodeRoute, true},
        {"while asking for the token", "GET", kTokenRoute, false},
        {"while uploading the photo", "POST", kUploadRoute, false},
        {"while posting", "POST", kAddRoute, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the delayed route of the row before, so that only the step under test is slow.
        installDefaultRoutes();
        api.clearRequests();
        recorder->outcomes.clear();
        finished = failed = 0;
        // One body serves the token and post steps alike, with a token, the enabled flag and an
        // id. If a late answer were still followed, the upload could go on, and the checks below
        // would notice.
        api.on(c.method, c.route, Reply::json({{"token", "tk"}, {"enabled", true}, {"id", 5}}).after(0.5));
        auto w = photoWaypoint();
        // Geocoding happens only when all three names are absent, so just the first row clears
        // them.
        if (c.withoutNames) w->countryCode = w->province = w->city = std::nullopt;
        auto cmd = command(w);
        cmd->call();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(c.route) == 1; }));
        cmd->cancel();
        // Checked before the loop runs again: cancel must reset the flags and hide the status text
        // before it returns, without waiting for the answer.
        EXPECT_FALSE(cmd->isWorking);
        EXPECT_FALSE(w->syncing);
        EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
        // A cancel counts once in failed, while the recorder hears nothing.
        EXPECT_EQ(failed, 1);
        ASSERT_TRUE(waitEnded(cmd));
        // Nothing follows: no later step, no report.
        size_t sent = api.requestCount();
        // One second is longer than the 0.5 seconds the answer is delayed, so the late answer
        // arrives within this time and would show any step that still followed it.
        EXPECT_FALSE(happensWithin(1.0, [&] { return api.requestCount() > sent || !recorder->outcomes.empty(); }));
        EXPECT_TRUE(recorder->outcomes.empty());
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(w->syncDate, std::nullopt);
    }
}

TEST_F(UploadWaypointTest, CancelOfAPostNotYetSentStillEnds) {
    // A cancel drops a post still waiting for its preparation without a
    // callback; the command must end all the same. The accessor's queue is
    // kept busy encoding a large photo so the post waits behind it.
    auto cmd = command(textWaypoint());
    auto blocker = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("/blocker/")));
    blocker->attachImage(gfx::Image::fromColor({0.5, 0.5, 0.5, 1}, 4000, 4000), "photo");
    // Has to start before the post: the accessor prepares requests in turn, and the large image
    // holds the queue while the command is cancelled.
    cmd->accessor->startAsyncRequest(blocker);
    // Goes straight to the post step with no uploaded photo key, so neither the geocoder nor the
    // token call comes first.
    cmd->work(std::nullopt);
    cmd->cancel();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(cmd->step(), ostraUploadWaypointAPICall::Step::Idle);
    ASSERT_TRUE(waitEnded(cmd));
    rltest::drain();
    EXPECT_TRUE(recorder->outcomes.empty());
    // Counts only the add route, because the blocking request may reach the server on its own.
    EXPECT_EQ(api.requestCount(kAddRoute), 0u);
}

TEST_F(UploadWaypointTest, CancelWhileThePhotoIsReadEndsAndTheReadIsDropped) {
    // The photo is read off the main loop, so a cancel can come before the
    // step has anything of its own to cancel. The command must end at once,
    // and the late read must not send anything, not even while the same step
    // reads again (it would send the photo as it was then).
    struct Case {
        const char* what;
        // Starts a single step directly, so that the cancel falls into the reading of the photo
        // and not into an earlier request.
        void (*step)(ostraUploadWaypointAPICall& cmd);
        const char* route;  // where the photo goes
        const char* part;
    };
    const std::vector<Case> cases = {
        {"before the upload service", [](ostraUploadWaypointAPICall& cmd) { cmd.uploadPhotoWithToken("tk"); },
         kUploadRoute, "file"},
        {"before a post that carries the photo", [](ostraUploadWaypointAPICall& cmd) { cmd.work(std::nullopt); },
         kAddRoute, "photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        recorder->outcomes.clear();
        finished = failed = 0;
        auto w = photoWaypoint();
        auto cmd = command(w);
        c.step(*cmd);
        cmd->cancel();
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(cmd->step(), ostraUploadWaypointAPICall::Step::Idle);
        ASSERT_TRUE(waitEnded(cmd));
        // The order matters: first the background read finishes, then the loop delivers its
        // result. Only after both is it certain that a dropped read sent nothing.
        core::waitGlobalIdle();
        rltest::drain();
        EXPECT_EQ(api.requestCount(), 0u);
        EXPECT_TRUE(recorder->outcomes.empty());

        // Cancelled while reading, the photo replaced, and the step started
        // again at once: only the new photo is sent, once.
        c.step(*cmd);
        cmd->cancel();
        // The new photo is 640 wide, and this width tells below which of the two reads was sent.
        w->setImage(gfx::Image::fromColor({0.1, 0.2, 0.8, 1}, 640, 480));
        // The same step is running again, so the step alone cannot tell the late read from the new
        // one; the command has to know which start a read belongs to.
        c.step(*cmd);
        ASSERT_TRUE(rltest::runUntil([&] { return !recorder->outcomes.empty(); }));
        // Waits once more after the success, so that the dropped read would show up as a second
        // request if it were still sent.
        core::waitGlobalIdle();
        rltest::drain();
        EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
        EXPECT_EQ(api.requestCount(kAddRoute), 1u);
        auto sent = api.requestsTo(c.route);
        ASSERT_EQ(sent.size(), 1u);
        const auto* file = sent[0].part(c.part);
        ASSERT_NE(file, nullptr);
        auto image = gfx::Image::decode(core::Data(file->bytes.begin(), file->bytes.end()));
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->uprightPixelWidth(), 640);
    }
}

TEST_F(UploadWaypointTest, ThePhotoReadDuringTheTokenCallIsSentOnlyWhileItIsStillTheWaypoints) {
    // The photo is read and encoded while the token call is out, for the
    // step the last upload took. A photo replaced meanwhile, in memory or in
    // its file, must be read again: the post marks the waypoint's latest
    // change as sent. A photo encoded for the other step is encoded again
    // (the upload service takes portrait photos scaled down).
    struct Case {
        const char* what;
        int width, height;
        bool storedFirst;  // the photo is in its file only when the upload starts
        // Null means that the photo stays as it is.
        void (*duringTheCall)(OstraWaypoint& w);
        // The expected width depends on where the photo goes. The 900 x 1200 portrait is scaled to
        // 768 for the upload service but keeps 900 inside the post, which shows for which step it
        // was encoded.
        int uploadedWidth, postedWidth;
    };
    const auto replace = [](OstraWaypoint& w) { w.setImage(gfx::Image::fromColor({0.1, 0.2, 0.8, 1}, 640, 480)); };
    const std::vector<Case> cases = {
        // First, so that it follows an upload that took the other step.
        {"portrait photo, unchanged", 900, 1200, false, nullptr, 768, 900},
        {"photo in memory, unchanged", 1200, 900, false, nullptr, 1200, 1200},
        {"photo in its file, unchanged", 1200, 900, true, nullptr, 1200, 1200},
        {"photo in memory, replaced", 1200, 900, false, replace, 640, 640},
        {"photo in its file, replaced", 1200, 900, true, replace, 640, 640},
        {"photo in its file, replaced and stored", 1200, 900, true,
         [](OstraWaypoint& w) {
             // The new photo is written to the file and then dropped from memory. The waypoint has
             // no image in memory both before and after, so only the file can reveal the change.
             w.setImage(gfx::Image::fromColor({0.1, 0.2, 0.8, 1}, 640, 480));
             w.saveOriginalImage();
             w.clearImageNow();
         },
         640, 640},
    };
    // Alternates the destination, so that the first row of the second and third pass follows an
    // upload that took the other step. The photo read ahead is then encoded for the wrong one and
    // has to be encoded again.
    for (bool tokenEnabled : {true, false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tokenEnabled ? ", to the upload service" : ", inside the post"));
            api.clearRequests();
            recorder->outcomes.clear();
            // The token answer waits until the photo had its chance to change.
            auto gate = std::make_shared<Gate>();
            // The handler shares ownership of the gate, so it stays valid for as long as the route
            // keeps the handler, even after this pass of the loop.
            api.on("GET", kTokenRoute, [gate, tokenEnabled](const RecordedRequest&) {
                gate->wait();
                return Reply::json({{"token", "tk"}, {"enabled", tokenEnabled}});
            });
            auto w = photoWaypoint(c.width, c.height);
            if (c.storedFirst) {
                // Must come before clearImageNow, which drops the image from memory; the file is
                // then the only place to read the photo from.
                w->saveOriginalImage();
                w->clearImageNow();
                ASSERT_TRUE(w->originalImageStored());
            }
            auto cmd = command(w);
            cmd->call();
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTokenRoute) == 1; }));
            // The read ahead has ended and landed on the main loop.
            core::waitGlobalIdle();
            rltest::drain();
            if (c.duringTheCall) c.duringTheCall(*w);
            // Only now can the token answer arrive, so the command chooses its step after the
            // photo has changed.
            gate->open();
            ASSERT_TRUE(waitEnded(cmd));
            EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
            auto sent = api.requestsTo(tokenEnabled ? kUploadRoute : kAddRoute);
            ASSERT_EQ(sent.size(), 1u);
            const auto* file = sent[0].part(tokenEnabled ? "file" : "photo");
            ASSERT_NE(file, nullptr);
            auto image = gfx::Image::decode(core::Data(file->bytes.begin(), file->bytes.end()));
            ASSERT_TRUE(image.ok());
            EXPECT_EQ(image->uprightPixelWidth(), tokenEnabled ? c.uploadedWidth : c.postedWidth);
        }
    }
}

TEST_F(UploadWaypointTest, GeocoderCancelFromElsewhereStillEndsWithAReport) {
    // With no answer ever coming, the cancel is the only thing that can end this step.
    api.on("GET", kGeocodeRoute, Reply::neverAnswers());
    auto w = textWaypoint();
    w->countryCode = w->province = w->city = std::nullopt;
    auto cmd = command(w);
    cmd->call();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kGeocodeRoute) == 1; }));
    // Cancels the geocoder and not the command. The command did not ask for this, so it must
    // report "failed 0", unlike its own cancel, which stays quiet. The report is expected at once,
    // without running the loop.
    cmd->geo->cancelAndClearAll();
    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"failed 0"});
    EXPECT_EQ(failed, 1);
    ASSERT_TRUE(waitEnded(cmd));
    EXPECT_FALSE(w->syncing);
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    rltest::drain();
    EXPECT_EQ(api.requestCount(kAddRoute), 0u);
}

TEST_F(UploadWaypointTest, ProgressReachesWaypointDelegateAndBlock) {
    struct Case {
        const char* what;
        bool tokenEnabled;  // the photo goes to the upload service, else inside the post
    };
    // The token answer picks the path: enabled measures the upload to the service, disabled the
    // post that carries the photo.
    for (const Case& c : {Case{"photo upload", true}, Case{"post with the photo", false}}) {
        SCOPED_TRACE(c.what);
        recorder->progress.clear();
        api.on("GET", kTokenRoute, Reply::json({{"token", "tk"}, {"enabled", c.tokenEnabled}}));
        auto w = photoWaypoint(1600, 1200);
        std::vector<float> blockProgress;
        auto cmd = command(w);
        cmd->progressBlock = [&](float p) { blockProgress.push_back(p); };
        ASSERT_TRUE(run(cmd));
        // An ASSERT, because back() below needs at least one value and an empty list would also
        // pass the range check.
        ASSERT_FALSE(recorder->progress.empty());
        // The delegate and the block must see the same values in the same order; the waypoint
        // keeps just the last one.
        EXPECT_EQ(blockProgress, recorder->progress);
        for (float p : recorder->progress) {
            EXPECT_GE(p, 0.0f);
            EXPECT_LE(p, 1.0f);
        }
        EXPECT_EQ(w->uploadProgress, recorder->progress.back());
    }
}

TEST_F(UploadWaypointTest, SecondCallWhileWorkingDoesNothing) {
    // The delay keeps the command working until the third call below, which comes while the post
    // is out.
    api.on("POST", kAddRoute, Reply::json({{"id", 3}}).after(0.2));
    auto w = textWaypoint();
    auto cmd = command(w);
    cmd->call();
    // Comes right after the first call, before any answer, while the call further down comes in
    // the last step. Both must be ignored.
    cmd->call();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAddRoute) == 1; }));
    cmd->call();
    ASSERT_TRUE(waitEnded(cmd));
    rltest::drain();
    // A single token request shows that the extra calls did not start the upload over from an
    // earlier step.
    EXPECT_EQ(api.requestCount(kTokenRoute), 1u);
    EXPECT_EQ(api.requestCount(kAddRoute), 1u);
    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"succeed"});
}

// The command is built by hand to leave the waypoint unset. It must still end with one report, so
// that a caller waiting for the end is not left hanging.
TEST_F(UploadWaypointTest, NothingToUploadFailsWithoutRequests) {
    auto cmd = OstraAPICall::create<ostraUploadWaypointAPICall>();
    cmd->delegate = recorder;
    cmd->trip = trip;  // no waypoint
    ASSERT_TRUE(run(cmd));
    EXPECT_EQ(recorder->outcomes, std::vector<std::string>{"failed 0"});
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
