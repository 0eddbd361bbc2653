// The editor of a trip already on the server: loading its stays and
// flights, the cover and map after loading, the actions sheet before and
// after an end, renaming at once (a newer rename cancels the older, a failed
// one puts the name back), ending the app's current trip through the
// uploader, and the uploader's presenter role.
#include <regex>

#include "app/model/OstraSleepInfo.h"
#include "app/net/OstraUpdateTripOperationAPICall.h"
#include "app/trip/OstraRemoteTripEditingViewController.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "tests/app/trip/PhoneTripEditorSupport.h"

namespace {

using namespace tripedit;

// The stubbed addresses and several replies below spell this id out as 501, so a change here has
// to be made in those literals too.
constexpr uint64_t kRemoteTripId = 501;

// One stay of exactly one day: check-out minus check-in is 86400 seconds. The dates are Unix
// seconds here, while luzernStay() gives them as day strings, so the two together cover both forms
// in the loader.
Json stayItems() {
    return Json{{"items", Json::array({{{"id", 31}, {"check_in_date", 1700006400}, {"check_out_date", 1700092800}}})}};
}
// Two flights, so a test can tell a loaded list from an empty one by its count. They carry no
// dates or airports; tests about days use nightFlight() instead.
Json flightItems() {
    return Json{{"items", Json::array({{{"id", 41}, {"flight", "LX 180"}}, {{"id", 42}, {"flight", "LX 181"}}})}};
}

// Fixture for the remote editor, built on the phone editor's fixture. `remote` is the trip being
// edited and is a separate object from `trip`, the app's current one; a test that wants them to be
// the same trip on the server has to give both the same id.
class RemoteTripEditor : public PhoneTripEditorTest {
protected:
    // Built in the constructor but not shown until openRemote(), so a test can still change its
    // points, dates or end before the editor reads them.
    std::shared_ptr<OstraTrip> remote;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::ViewController> list = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::ViewController> page = std::make_shared<ui::ViewController>();
    std::shared_ptr<OstraRemoteTripEditingViewController> remoteEditor;

    RemoteTripEditor() {
        signIn();
        remote = std::make_shared<OstraTrip>();
        remote->travelId = kRemoteTripId;
        remote->setIsCreatedInServer(true);
        remote->setName(std::string("Swiss rails"));
        remote->userInfo = user;
        auto w = tripedit::point(OstraWaypointType::Text, 10);
        w->remoteId = 700;
        // Equal modification and sync dates, together with a remote id, describe a waypoint with
        // no change since its last upload.
        w->lastModified = core::Date(1700000000);
        w->syncDate = core::Date(1700000000);
        remote->points = {w};
    }
    // Call it before openRemote(), because showing the editor sends both requests. Flights succeed
    // in either case; a test passes its own hotels reply to make half of the load fail. Calling it
    // again replaces the earlier answers.
    void answerLists(Reply hotels = Reply::json(stayItems())) {
        api.on("GET", "/trips/501/hotels/", std::move(hotels));
        api.on("GET", "/trips/501/flights/", Reply::json(flightItems()));
    }
    // The list, the trip page, then the editor, as the trip page opens it.
    void openRemote() {
        // ASSERT_TRUE needs a void function, and when it fails it leaves this helper alone, not
        // the calling test. The stack ends up as list, page, editor, which lets a test tell a pop
        // by one level from a pop to the root.
        window = ui::Window::create();
        nav = RLNavigationController::create(list);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        model->rootNavigationController = nav;
        rltest::drain();
        nav->pushViewController(page, false);
        rltest::drain();
        remoteEditor = OstraRemoteTripEditingViewController::create();
        // The trip is handed over by key before the push, so the editor already has it when its
        // view loads and appears.
        ASSERT_TRUE(ui::setValueForKey(remoteEditor, "editTrip", ui::Value(remote)).ok());
        nav->pushViewController(remoteEditor, false);
        rltest::drain();
        // Frames are settled here because later steps tap buttons and measure them.
        window->layoutIfNeeded();
    }
    // This counts requests sent, not replies handled, so a caller that needs a result must also
    // wait for the editor's own state, as the first test does with `flights`.
    bool bothAnswered(size_t times) {
        return api.requestCount("/trips/501/hotels/") >= times && api.requestCount("/trips/501/flights/") >= times;
    }
    // Covered by another screen and shown again.
    void appearAgain() {
        // Both moves are unanimated and drained, so the editor has disappeared and appeared again
        // by the time this returns.
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        rltest::drain();
        nav->popViewControllerAnimated(false);
        rltest::drain();
    }
};

TEST_F(RemoteTripEditor, LoadsWhenStaysAndFlightsArrivedAndAsksBothAgainAfterAFailure) {
    answerLists(Reply::json({{"error_code", 500}, {"prompt", "Try later"}}, 500));
    openRemote();
    // The flights reply is awaited through the editor's state; the drain after it lets the failed
    // hotels reply be handled too before anything is checked.
    ASSERT_TRUE(rltest::runUntil([&] { return bothAnswered(1) && remoteEditor->flights.has_value(); }));
    rltest::drain();
    EXPECT_FALSE(remoteEditor->isModelLoaded());
    // An unset optional marks a list that has not arrived. That differs from an empty list, which
    // counts as loaded in the time zone test below.
    EXPECT_FALSE(remoteEditor->sleeps.has_value());
    // The flights that did arrive are already on the trip, although the editor as a whole does not
    // count as loaded.
    EXPECT_EQ(remote->flies.size(), 2u);

    answerLists();
    appearAgain();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    // One request from the opening and one from the second appearance. Flights reach two as well,
    // even though their first reply was good.
    EXPECT_EQ(api.requestCount("/trips/501/hotels/"), 2u);
    EXPECT_EQ(api.requestCount("/trips/501/flights/"), 2u) << "both again";
    ASSERT_EQ(remote->sleeps.size(), 1u);
    EXPECT_EQ(remote->sleeps.front()->remoteId, 31u);
    EXPECT_EQ(remoteEditor->tripNameLabel->text(), "Swiss rails");

    // Loaded: a later appearance asks nothing.
    appearAgain();
    rltest::drain();
    EXPECT_EQ(api.requestCount("/trips/501/hotels/"), 2u);
}

TEST_F(RemoteTripEditor, TheToolbarGoesBackAndAddsButNeitherTracksNorUploadsTheCurrentTrip) {
    answerLists();
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    rltest::drain();
    window->layoutIfNeeded();
    auto& e = *remoteEditor;
    EXPECT_TRUE(e.trackButton->isHidden());
    EXPECT_TRUE(e.syncButton->isHidden()) << "upload now concerns the current trip";
    // Back, add text, add photo and settings, left to right without a gap
    // where the hidden button was, inside the bar.
    const std::vector<std::shared_ptr<ui::Button>> shown = {e.backButton, e.addTextBtn, e.addPhotoBtn,
                                                            e.settingsButton};
    // The order of this vector is the expected order on screen, since the loop compares
    // neighbours.
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(shown[i]);
        EXPECT_FALSE(shown[i]->isHidden());
        // The bounds checks below compare a button's frame with the toolbar's own bounds, which
        // makes sense only if the toolbar is its direct parent.
        EXPECT_EQ(shown[i]->superview(), e.toolbarView);
        const ui::Rect frame = shown[i]->frame();
        EXPECT_LE(frame.maxX(), e.toolbarView->bounds().width());
        EXPECT_LE(frame.maxY(), e.toolbarView->bounds().height());
        // Index 0 has no neighbour, and the space between back and add text is left free. From
        // index 2 on, a button has to start exactly where the one before it ends.
        if (i > 1) {
            EXPECT_DOUBLE_EQ(frame.x(), shown[i - 1]->frame().maxX()) << "side by side";
        }
    }
    // With the side by side check this fixes the right-hand group: settings ends at 320, add photo
    // ends where settings starts, and add text ends where add photo starts.
    EXPECT_DOUBLE_EQ(e.settingsButton->frame().maxX(), 320);
    // A pushed screen goes back with an arrow, not the phone editor's cross.
    auto arrow = ui::imageNamedUncached(OstraRemoteTripEditingViewController::kBackImage);
    auto cross = ui::imageNamedUncached("trip_edit_back.png");
    ASSERT_TRUE(arrow && cross && e.backButton->currentImage());
    // Images are compared by pixels, since the uncached loads give separate objects. The check
    // against the cross shows that the two pictures really differ and the match means something.
    EXPECT_EQ(e.backButton->currentImage()->rgba(), arrow->rgba());
    EXPECT_NE(e.backButton->currentImage()->rgba(), cross->rgba());

    const char* dir = std::getenv("RL_TRIP_PNG_DIR");
    // RL_TRIP_PNG_DIR picks the folder for the picture when someone wants to look at it; without
    // it the picture goes under the test's home.
    const std::filesystem::path png =
        std::filesystem::path(dir ? dir : home.root().string()) / "remote_trip_editor.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // A size check catches an almost empty picture but says nothing about how the screen looks.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    // Back pops to the trip page.
    ASSERT_TRUE(ui::sim::tap(e.backButton));
    // Time is moved on so that the pop has finished before the top screen is read.
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), page);
}

// A night flight from Shanghai on June 1, a stay in Luzern from June 2, a
// first waypoint at Zürich on June 2 (the day list's day 1).
Json nightFlight() {
    // 23:55 in Shanghai is 15:55 UTC, which is already 00:55 on June 2 in Tokyo. A departure shown
    // in the device's zone would therefore give the wrong day there.
    const Json airport = {{"city_name", "Shanghai"}, {"iata", "PVG"}, {"id", 1}, {"timezone", "Asia/Shanghai"}};
    const Json arrival = {{"city_name", "Zürich"}, {"iata", "ZRH"}, {"id", 2}, {"timezone", "Europe/Zurich"}};
    return Json{{"id", 41},
                {"flight", "LX189"},
                {"departure_date", "2014-06-01"},
                {"flight_statuses",
                 {{"departure_airport", airport},
                  {"arrival_airport", arrival},
                  {"departure_date", {{"date_local", "2014-06-01 23:55:00"}}}}}};
}
// The stay has coordinates but no zone name, unlike the airports in nightFlight().
Json luzernStay() {
    return Json{
        {"id", 31},
        {"check_in_date", "2014-06-02"},
        {"check_out_date", "2014-06-04"},
        {"hotel",
         {{"id", 77}, {"name", "Hotel Central"}, {"location", {{"latitude", 47.0504}, {"longitude", 8.3059}}}}}};
}

// The texts of the labels under `root` that read like a day ("2014.06.01").
std::vector<std::string> dayTexts(const std::shared_ptr<ui::View>& root) {
    // The pattern has to match the whole text, so a day list header such as "Jun 2, 2014" is not
    // collected.
    static const std::regex day(R"(\d{4}\.\d{2}\.\d{2})");
    std::vector<std::string> texts;
    root->visit([&](const std::shared_ptr<ui::View>& v) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && std::regex_match(label->text(), day))
            texts.push_back(label->text());
        return true;
    });
    return texts;
}

// The cases also fix which item decides the start: with both a flight and a stay the flight's June
// 1 wins, a stay alone gives its check-in day, and with neither the first waypoint decides.
TEST_F(RemoteTripEditor, TheStartDateIsShownInTheStartZoneAndDayOneInItsFirstWaypointsZone) {
    struct Case {
        const char* device;
        bool flight, stay;
        const char* pointZone;
        double firstPoint;  // Unix seconds
        // The whole text expected on the card, in the form dayTexts() looks for.
        const char* header;
        // A part of the first section header's text; the label may hold more than the date.
        const char* dayOne;
    };
    const double june2At0909 = 1401692940;  // 09:09 in Zürich
    const double june2At0130 = 1401665400;  // 01:30 in Zürich, still June 1 in UTC
    const double june1At2340 = 1401680400;  // 23:40 in New York, June 2 in UTC
    // Midnight of June 1 in Tokyo is 23:00 on May 31 in Shanghai, and Auckland's is 20:00. Reading
    // the departure day in the device's zone would print 2014.05.31. Likewise, midnight of June 2
    // in Tokyo is 17:00 on June 1 in Luzern.
    const std::vector<Case> cases = {
        // The flight's day, though Tokyo's and Auckland's midnights are the
        // evening before in Shanghai.
        {"UTC", true, true, "Europe/Zurich", june2At0909, "2014.06.01", "Jun 2, 2014"},
        {"America/Los_Angeles", true, true, "Europe/Zurich", june2At0909, "2014.06.01", "Jun 2, 2014"},
        {"Asia/Tokyo", true, true, "Europe/Zurich", june2At0909, "2014.06.01", "Jun 2, 2014"},
        {"Pacific/Auckland", true, false, "Europe/Zurich", june2At0909, "2014.06.01", "Jun 2, 2014"},
        // The check-in day, though Tokyo's midnight is the afternoon before in Luzern.
        {"Asia/Tokyo", false, true, "Europe/Zurich", june2At0909, "2014.06.02", "Jun 2, 2014"},
        // A waypoint first: its day where it was taken, east or west of the device.
        {"UTC", false, false, "Europe/Zurich", june2At0130, "2014.06.02", "Jun 2, 2014"},
        {"Asia/Shanghai", false, false, "America/New_York", june1At2340, "2014.06.01", "Jun 1, 2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.flight ? " flight" : "") + (c.stay ? " stay" : "") + " " + c.pointZone);
        const auto device = core::TimeZone::timeZoneWithName(c.device);
        ASSERT_TRUE(device);
        // The default zone belongs to the whole process. It is set before the editor opens so that
        // loading and drawing both run under it, and it is reset after the loop.
        core::TimeZone::setDefaultTimeZone(device);
        api.on("GET", "/trips/501/flights/",
               Reply::json({{"items", c.flight ? Json::array({nightFlight()}) : Json::array()}}));
        // An empty list is still a valid answer: the cases without a flight or a stay also have to
        // reach isModelLoaded().
        api.on("GET", "/trips/501/hotels/",
               Reply::json({{"items", c.stay ? Json::array({luzernStay()}) : Json::array()}}));
        auto first = tripedit::point(OstraWaypointType::Text, 0);
        first->date = core::Date(c.firstPoint);
        first->timezone = core::TimeZone::timeZoneWithName(c.pointZone);
        // All rounds share the same trip object, so its points and start date are replaced in
        // every round before a new editor opens.
        remote->points = {first};
        // 1740 seconds are 29 minutes: 09:09, 01:30 and 23:40 become 08:40, 01:01 and 23:11. The
        // trip's start thus stays on the same local day as its first waypoint.
        remote->setStartDate(core::Date(c.firstPoint - 1740));
        openRemote();
        ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
        rltest::drain();
        // The one date on the editor's card, as it is drawn.
        EXPECT_EQ(dayTexts(remoteEditor->view()), std::vector<std::string>{c.header});
        // Day 1 is the first waypoint's day, in its zone.
        auto day = remoteEditor->viewForHeaderInSection(*remoteEditor->table, 0);
        ASSERT_TRUE(day);
        std::string dayText;
        day->visit([&](const std::shared_ptr<ui::View>& v) {
            // Each label visited overwrites the text, so the last one in visiting order is the one
            // checked.
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) dayText = label->text();
            return true;
        });
        EXPECT_NE(dayText.find(c.dayOne), std::string::npos) << dayText;
        // The editor leaves the stack before the next round builds a new window and changes the
        // device's zone.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
    core::TimeZone::setDefaultTimeZone(std::nullopt);
}

TEST_F(RemoteTripEditor, ANewTextOfAnEndedTripIsDatedAtItsLastPointInItsZone) {
    answerLists();
    auto last = tripedit::point(OstraWaypointType::Text, 0);
    last->date = core::Date(1384655400);  // 2013-11-17 11:30 in Tokyo
    last->timezone = core::TimeZone::timeZoneWithName("Asia/Tokyo");
    remote->points = {last};
    // The end is 23:53 on the same day in Tokyo, so a post dated by the trip's end would show
    // 23:53 and not the last point's 11:30.
    remote->endDate = core::Date(1384700000);
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    rltest::drain();
    ASSERT_TRUE(ui::sim::tap(remoteEditor->addTextBtn));
    rltest::advance(1);
    auto post = std::dynamic_pointer_cast<OstraRemoteWaypointEditingViewController>(nav->topViewController());
    ASSERT_TRUE(post);
    (void)post->view();
    // The view is loaded just before, so the date label exists when render() fills it.
    post->render();
    EXPECT_EQ(post->dateLabel->text(), "2013-11-17 11:30");
    ASSERT_TRUE(post->_waypointTimeZone);
    EXPECT_EQ(post->_waypointTimeZone->name(), "Asia/Tokyo");
}

TEST_F(RemoteTripEditor, TheLastCoverWaypointGivesTheCoverAddress) {
    answerLists();
    for (int i = 0; i < 3; ++i) {
        auto photo = tripedit::point(OstraWaypointType::Photo, 100 + i);
        // Photos 0 and 2 are covers and photo 1 is not. Taking the first cover would give m/0.jpg,
        // while the expected address is m/2.jpg.
        photo->cover = i != 1;
        photo->image_m = *core::Url::fromString("http://photos.test/m/" + std::to_string(i) + ".jpg");
        remote->points.push_back(photo);
    }
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    rltest::drain();
    ASSERT_TRUE(remote->coverUrl);
    EXPECT_EQ(remote->coverUrl->absoluteString(), "http://photos.test/m/2.jpg");
}

TEST_F(RemoteTripEditor, TheSheetOffersTheEndUntilTheTripHasEnded) {
    answerLists();
    api.on("POST", "/trips/end/", Reply::json({{"id", 501}, {"mileage", 0}}));
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    ASSERT_TRUE(ui::sim::tap(remoteEditor->settingsButton));
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet);
    // Index 2 is the end here but the removal in the sheet shown after the end. The tags, 2 and
    // 21, tell the two sheets apart.
    EXPECT_EQ(sheet->tag, 2);
    EXPECT_EQ(titlesOf(*sheet), (std::vector<std::string>{core::localized("PREVIEW_TRIP"),
                                                          core::localized("TRIP_SETTING"), core::localized("END_TRIP"),
                                                          core::localized("REMOVE_TRIP"), core::localized("CANCEL")}));
    EXPECT_EQ(sheet->destructiveButtonIndex, 3);
    // Choosing the end sends nothing yet; it raises an alert, and the request follows from that
    // alert's first other button.
    sheet->tapButtonAtIndex(2);
    rltest::drain();
    auto confirm = lastAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message, core::localized("END_TRIP_PROMPT"));
    confirm->tapButtonAtIndex(confirm->firstOtherButtonIndex());
    // The end date appears on the trip once the end has gone through, and the next sheet is built
    // from that state.
    ASSERT_TRUE(rltest::runUntil([&] { return remote->endDate.has_value(); }));
    EXPECT_EQ(api.requestCount("/trips/end/"), 1u);
    rltest::drain();

    ASSERT_TRUE(ui::sim::tap(remoteEditor->settingsButton));
    sheet = lastSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag, 21);
    EXPECT_EQ(titlesOf(*sheet),
              (std::vector<std::string>{core::localized("PREVIEW_TRIP"), core::localized("TRIP_SETTING"),
                                        core::localized("REMOVE_TRIP"), core::localized("CANCEL")}));
    // The sheet is closed through its cancel button so that it does not stay open after the test.
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex);
}

TEST_F(RemoteTripEditor, ANewerRenameCancelsTheOlderAndAFailedOnePutsTheNameBack) {
    answerLists();
    // The first reply is held back, so the older rename is still under way when the newer one
    // starts. The second reply is the refusal that triggers the restoring of the name.
    api.onSequence("POST", "/trips/update/",
                   {Reply::json({{"id", 501}}).after(3), Reply::json({{"error_code", 400}, {"prompt", "No"}}, 400)});
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    auto rename = [&](const std::string& name) {
        EXPECT_TRUE(ui::sim::tap(remoteEditor->tripNameLabel));
        remoteEditor->tripNameTextField->setText(name);
        // The return key is played by calling the delegate method directly; its result tells
        // whether the name was accepted.
        return remoteEditor->textFieldShouldReturn(*remoteEditor->tripNameTextField);
    };
    ASSERT_TRUE(rename("Alpine lakes"));
    // The first request must have left before the second rename, or there would be no running call
    // to cancel.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") >= 1; }));
    // Holding on to the older call keeps it alive after the editor replaces it, so its delegate
    // can still be examined.
    auto first = remoteEditor->apiCall;
    ASSERT_TRUE(rename("Glacier days"));
    EXPECT_NE(remoteEditor->apiCall, first);
    EXPECT_FALSE(first->delegate.lock()) << "the older rename no longer reports";
    // The name to go back to is the one shown when the newer rename began, even though the
    // server's answer to it was never taken. It is not "Swiss rails".
    EXPECT_EQ(remoteEditor->previousTripName, "Alpine lakes");
    // The name goes from "Alpine lakes" to "Glacier days" at once and returns when the refusal
    // arrives, hence the wait.
    ASSERT_TRUE(rltest::runUntil([&] { return remote->name() == "Alpine lakes"; }));
    EXPECT_EQ(remoteEditor->tripNameLabel->text(), "Alpine lakes");
    const auto sent = api.requestsTo("/trips/update/");
    ASSERT_GE(sent.size(), 2u);
    std::string sentName;
    for (const auto& [key, value] : sent.back().formFields)
        if (key == "name") sentName = value;
    // The last request carries the new name, which shows that the restored one was not sent to the
    // server.
    EXPECT_EQ(sentName, "Glacier days");
    // A refused name as too short never reaches the server.
    const size_t before = api.requestCount("/trips/update/");
    EXPECT_FALSE(rename("x"));
    // The refused name raises an alert, which is dismissed here without animation before the
    // requests are counted.
    ui::AlertView::shownAlerts().back()->dismissWithClickedButtonIndex(0, false);
    rltest::drain();
    EXPECT_EQ(api.requestCount("/trips/update/"), before);
}

TEST_F(RemoteTripEditor, EndingTheAppsCurrentTripKeepsItsUnuploadedItemsAndGoesThroughTheUploader) {
    answerLists();
    api.on("POST", "/trips/end/", Reply::json({{"id", 501}}));
    // The delayed reply keeps the waypoint's upload unfinished while the checks run, so the end
    // has to be still waiting behind it.
    api.on("POST", "/trips/501/add_waypoint/", Reply::json({{"id", 9001}}).after(5));
    api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"enabled", false}}));
    // The app's current trip is this trip, with a text not uploaded yet.
    trip->travelId = kRemoteTripId;
    // `trip` and `remote` now share id 501 but remain two objects with their own points: the
    // pending text is on `trip` alone.
    trip->setIsCreatedInServer(true);
    trip->shouldUpload = true;
    trip->setName(std::string("Swiss rails"));
    auto pending = tripedit::point(OstraWaypointType::Text, 20, true, "Not uploaded yet");
    trip->points = {pending};
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    // Called directly, so this test skips the sheet and its confirmation.
    remoteEditor->endTrip();
    rltest::drain();
    EXPECT_EQ(model->currentTripInfo(), trip) << "the current trip is not cleared";
    ASSERT_EQ(trip->points.size(), 1u);
    EXPECT_EQ(trip->points.front(), pending);
    // Both objects get the end date at once, although the server has not been told yet.
    EXPECT_TRUE(trip->endDate.has_value());
    EXPECT_TRUE(remote->endDate.has_value());
    EXPECT_EQ(api.requestCount("/trips/end/"), 0u) << "ended once its items are up";
    EXPECT_EQ(OstraSyncService::sharedInstance()->status(), OstraSyncStatus::Working);
    // The uploader is a shared instance that would otherwise go on working after this test.
    OstraSyncService::sharedInstance()->stop();
}

TEST_F(RemoteTripEditor, ANewTextPostOpensInFastModeAndLocatesTheUser) {
    answerLists();
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    rltest::drain();
    window->layoutIfNeeded();
    ASSERT_TRUE(ui::sim::tap(remoteEditor->addTextBtn));
    rltest::advance(1);
    auto post = std::dynamic_pointer_cast<OstraRemoteWaypointEditingViewController>(nav->topViewController());
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->fastMode) << "the quick text layout";
    EXPECT_TRUE(post->useUserLocation) << "the map locates the user";
    EXPECT_EQ(post->_trip, remote);
    ASSERT_TRUE(post->_waypoint);
    // Opening the post leaves the trip's points alone; the new waypoint exists in the post editor
    // first.
    EXPECT_EQ(std::find(remote->points.begin(), remote->points.end(), post->_waypoint), remote->points.end())
        << "a new text of this trip";
    EXPECT_TRUE(post->photo->isHidden()) << "no photo in the quick layout";
}

TEST_F(RemoteTripEditor, ThePresenterRoleIsTakenOnAppearanceAndLeftOnlyWhileHeld) {
    answerLists();
    auto sync = OstraSyncService::sharedInstance();
    // The phone editor shows first.
    open();
    EXPECT_TRUE(editor->isSyncPresenter());
    // The remote editor appears elsewhere: it holds the role now.
    openRemote();
    EXPECT_TRUE(remoteEditor->isSyncPresenter());
    EXPECT_FALSE(editor->isSyncPresenter());
    // The phone editor appears again and takes it back; the remote editor's
    // teardown leaves it there.
    editor->viewDidAppear(false);
    // The role follows the latest appearance. Calling viewDidAppear directly stands for the phone
    // editor being shown again.
    EXPECT_TRUE(editor->isSyncPresenter());
    // Teardown has to check who holds the role before clearing it; clearing it regardless would
    // take it from the phone editor here.
    remoteEditor->unload_and_dealoc();
    EXPECT_TRUE(editor->isSyncPresenter());
    // The holder's own teardown gives it up.
    editor->unload_and_dealoc();
    EXPECT_FALSE(sync->presentViewController.lock());
}

TEST_F(RemoteTripEditor, RemovalAndTheTripsEndPopBackToTheList) {
    answerLists();
    openRemote();
    ASSERT_TRUE(rltest::runUntil([&] { return remoteEditor->isModelLoaded(); }));
    // The notification alone drives this: no button is tapped and no removal request is stubbed.
    // Both the editor and the trip page have to leave the stack, since a pop by one level would
    // stop at `page`.
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED);
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), list);
}

}  // namespace
