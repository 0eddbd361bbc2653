// The current-trip editor's actions: tracking modes and their switch, the
// naming sheet in front of tracking, upload now, the settings sheet by the
// trip's state, ending and removing the trip, and closing.
#include <algorithm>

#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraServicesHooks.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/PhoneTripEditorSupport.h"

namespace {

using namespace tripedit;

// Drives the open trip editor through simulated taps and direct calls, then reads the results from
// the places the editor changes: the location recorder, the sync service, the trip, the analytics
// log and the history of sheets, alerts and toasts. The recorder and the sync service are shared
// instances, so a test that leaves them running stops them itself. Sheets, toasts and events pile
// up, which is why checks compare with a count taken just before the tap. The trip and the model's
// flags are usually set before open(), so that the editor comes up in the state under test.
class PhoneTripEditorActions : public PhoneTripEditorTest {
protected:
    std::shared_ptr<OstraLocationService> recorder = OstraLocationService::sharedInstance();

    // The geotag hint was turned off for good.
    void skipGeoHint() { model->skipGeoTagReminderForever(); }
    // A running total, not the events of one action: callers take it before the action and compare
    // afterwards.
    size_t trackEvents() { return outside::Analytics::events("轨迹").size(); }
    // Chooses a tracking mode from the switch's sheet (0 walk, 1 car).
    void chooseMode(int index) {
        // The recorder must be off here, because a tap on the switch while it tracks stops it and
        // shows no sheet. A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(ui::sim::tap(editor->trackButton));
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->tag, RLPhoneTripEditViewController::kSheetTrackMode);
        // The exact order is pinned because the index argument relies on it: 0 is walking, 1 is
        // the car, and 2 would cancel.
        ASSERT_EQ(titlesOf(*sheet), (std::vector<std::string>{core::localized("WALK_MODE"), core::localized("CAR_MODE"),
                                                              core::localized("CANCEL")}));
        ASSERT_TRUE(sheet->tapButtonAtIndex(index));
        rltest::drain();
    }
};

// With the trip confirmed and the hint skipped, the chosen row starts tracking directly. Walking
// gives filter 50 and accuracy 10, the car 300 and 100, and one event is logged with the mode's
// label.
TEST_F(PhoneTripEditorActions, ModesSetFilterAccuracyAndTheirEventOnAConfirmedTrip) {
    struct Case {
        int index;
        int filter, accuracy;
        const char* label;
        const char* title;
    };
    signIn();
    // Stands for a trip whose naming sheet was already confirmed. Without it the choice would open
    // that sheet instead of starting the recorder.
    trip->shouldUpload = true;
    skipGeoHint();
    open();
    for (const Case c : {Case{0, 50, 10, "步行", "TRACK_WALK_MODE"}, Case{1, 300, 100, "乘车", "TRACK_CAR_MODE"}}) {
        SCOPED_TRACE(c.label);
        // Taken anew in each round, since the second round already finds the first one's event in
        // the log.
        const size_t before = trackEvents();
        chooseMode(c.index);
        ASSERT_TRUE(recorder->isTracking());
        EXPECT_EQ(recorder->filter(), c.filter);
        EXPECT_EQ(recorder->accurancy(), c.accuracy);
        ASSERT_EQ(trackEvents(), before + 1);
        EXPECT_EQ(outside::Analytics::events("轨迹").back().label, c.label);
        // Holds a choice that still waits for a sheet or the hint: the row's index plus one, so 1
        // for walking and 2 for the car. 0 means nothing waits, as here where tracking began at
        // once.
        EXPECT_EQ(editor->trackButtonClickedTag, 0);
        // V_TRACK_ON turned the switch.
        EXPECT_TRUE(editor->trackOffBtn->isHidden());
        EXPECT_EQ(editor->trackOnBtn->currentTitle().value_or(""), core::localized(c.title));
        // The switch stops tracking without a sheet.
        const size_t sheets = ui::ActionSheet::shownSheets().size();
        // Also leaves the recorder off for the next round, whose chooseMode needs the sheet to
        // appear.
        ASSERT_TRUE(ui::sim::tap(editor->trackButton));
        EXPECT_FALSE(recorder->isTracking());
        EXPECT_EQ(ui::ActionSheet::shownSheets().size(), sheets);
        EXPECT_FALSE(editor->trackOffBtn->isHidden());
    }
}

TEST_F(PhoneTripEditorActions, TheOnTitleFollowsTheRecordersFilter) {
    open();
    // The border lies between 50 and 51: 50 still reads as walking, 51 as the car. The expected
    // titles alternate, so a title left over from the previous step would fail.
    for (auto [filter, key] : {std::pair{51, "TRACK_CAR_MODE"}, std::pair{50, "TRACK_WALK_MODE"},
                               std::pair{300, "TRACK_CAR_MODE"}, std::pair{30, "TRACK_WALK_MODE"}}) {
        recorder->setFilter(filter);
        editor->trackIsOn();
        EXPECT_EQ(editor->trackOnBtn->currentTitle().value_or(""), core::localized(key)) << filter;
    }
}

// The language's widths, grown where the title would be cut, never wider
// than the switch.
TEST_F(PhoneTripEditorActions, SwitchWidthsDependOnTheInterfaceLanguage) {
    for (auto [chinese, off, on] : {std::tuple{true, 63.0, 39.0}, std::tuple{false, 118.0, 67.0}}) {
        // Set before open(), so the editor is laid out for this language.
        model->chinese = chinese;
        open();
        for (auto [button, width] : {std::pair{editor->trackOffBtn, off}, std::pair{editor->trackOnBtn, on}}) {
            EXPECT_GE(button->frame().width(), width);
            // The width the title asks for, capped by the switch. For example, a title needing 80
            // in a switch 100 wide must get at least 80, while one needing 120 must get just 100.
            EXPECT_GE(button->frame().width(), std::min(button->sizeThatFits({0, 0}).width,
                                                        editor->trackButton->bounds().width()));
            EXPECT_LE(button->frame().width(), editor->trackButton->bounds().width());
        }
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

// Follows a choice held back by the naming sheet: the mode waits in trackButtonClickedTag,
// confirming stores the name and sets shouldUpload, and then the recorder starts with the waiting
// mode's values.
TEST_F(PhoneTripEditorActions, AnUnconfirmedTripAsksForItsNameAndTracksOnceConfirmed) {
    skipGeoHint();
    open();
    ASSERT_FALSE(trip->shouldUpload);
    const size_t events = trackEvents();
    chooseMode(0);
    rltest::advance(1);
    EXPECT_FALSE(recorder->isTracking());
    auto sheet = namingSheet();
    ASSERT_TRUE(sheet) << "the naming sheet opened";
    EXPECT_EQ(sheet->trip, trip);
    // Row 0 is kept as 1, so that walking can be told from no choice at all.
    EXPECT_EQ(editor->trackButtonClickedTag, 1);
    sheet->tripNameField->setText("Lakes");
    ASSERT_TRUE(ui::sim::tap(sheet->confirmButton));
    rltest::advance(1);
    EXPECT_FALSE(namingSheet());
    EXPECT_EQ(trip->name(), "Lakes");
    EXPECT_TRUE(trip->shouldUpload);
    ASSERT_TRUE(recorder->isTracking());
    EXPECT_EQ(recorder->filter(), 50);
    EXPECT_EQ(recorder->accurancy(), 10);
    // Differs from the direct start on a confirmed trip, which logs one event for the chosen mode.
    EXPECT_EQ(trackEvents(), events) << "no event for a confirmed sheet";
    EXPECT_EQ(editor->trackButtonClickedTag, 0);
    // The recorder is shared beyond this test, so it must not be left tracking.
    recorder->stopTrack();
}

TEST_F(PhoneTripEditorActions, ACancelledSheetForgetsTheModeSoALaterConfirmationStartsNoTracking) {
    skipGeoHint();
    open();
    chooseMode(1);
    rltest::advance(1);
    ASSERT_EQ(editor->trackButtonClickedTag, 2);
    auto sheet = namingSheet();
    ASSERT_TRUE(sheet);
    recorder->startTrack();  // running meanwhile: cancelling stops it
    ASSERT_TRUE(ui::sim::tap(sheet->closeButton));
    rltest::advance(1);
    EXPECT_FALSE(recorder->isTracking());
    // Clearing the waiting mode is what keeps the next confirmation from starting the car mode
    // chosen here.
    EXPECT_EQ(editor->trackButtonClickedTag, 0);
    EXPECT_FALSE(trip->shouldUpload);
    // The same answer confirmed later (as for a photo import): no tracking.
    editor->mgrPopupOK();
    EXPECT_TRUE(trip->shouldUpload);
    EXPECT_FALSE(recorder->isTracking());
}

// The hint holds the choice back just as the naming sheet does. The car waits as 2, geoSkip()
// selects the toggle, and after geoDismiss() the skip is stored and the recorder runs with the
// car's filter of 300.
TEST_F(PhoneTripEditorActions, TheGeotagHintComesFirstAndItsToggleStoresTheSkip) {
    signIn();
    trip->shouldUpload = true;
    open();
    // Guards the setup: if the hint were already skipped, chooseMode would start tracking at once
    // and the checks below would test another path.
    ASSERT_TRUE(model->showGeoTagReminder());
    chooseMode(1);
    EXPECT_FALSE(recorder->isTracking()) << "only the hint shows";
    EXPECT_TRUE(editor->geoview->superview());
    EXPECT_EQ(editor->trackButtonClickedTag, 2);
    editor->geoSkip();
    EXPECT_TRUE(editor->geoSkipButton->isSelected());
    const size_t events = trackEvents();
    editor->geoDismiss();
    EXPECT_FALSE(model->showGeoTagReminder()) << "\"geo_skip\" stored";
    ASSERT_TRUE(recorder->isTracking());
    EXPECT_EQ(recorder->filter(), 300);
    // A start that went through the hint logs no event, like one that went through the naming
    // sheet.
    EXPECT_EQ(trackEvents(), events);
    EXPECT_EQ(editor->trackButtonClickedTag, 0);
    recorder->stopTrack();
}

// The hint names the app as the interface's language names it.
TEST_F(PhoneTripEditorActions, TheGeotagHintNamesTheAppInTheInterfacesLanguage) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Two settings have to agree: the preferred languages choose the localized strings, and
        // the model's own flag tells the editor whether its interface is Chinese.
        core::setPreferredLanguages({language});
        model->chinese = std::string(language) == "zh-Hans";
        signIn();
        trip->shouldUpload = true;
        open();
        chooseMode(1);
        ASSERT_TRUE(editor->geoview && editor->geoview->superview());
        std::string hint;
        // Looks for the hint's text by content: the first label containing "GPS" is taken, and the
        // visitor then returns false to end the walk.
        editor->geoview->visit([&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && label->text().find("GPS") != std::string::npos)
                hint = label->text();
            return hint.empty();
        });
        const std::string name = core::localized("APP_DISPLAY_NAME");
        // The name must have been filled in, and no raw "%@" may be left where it belongs.
        EXPECT_NE(hint.find(name), std::string::npos) << hint;
        EXPECT_EQ(hint.find("%@"), std::string::npos) << hint;
        if (model->chinese) {
            EXPECT_EQ(hint.find("Roamlight"), std::string::npos) << hint;
        }
        // Dismissed without geoSkip(), so the hint is still due in the second language. Dismissing
        // also starts the waiting car mode, hence the stopTrack() that follows.
        editor->geoDismiss();
        recorder->stopTrack();
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
    // The preferred languages are set globally, so the tests that follow would otherwise see the
    // last language of the loop.
    core::setPreferredLanguages({"en"});
}

// Upload now says what it does: nothing to send, an upload started, items
// the server refused before tried again.
TEST_F(PhoneTripEditorActions, UploadNowStopsARunningPassChecksChangesOrSaysThereIsNothing) {
    signIn();
    trip->setName(std::string("Lakes"));
    trip->travelId = 501;
    trip->setIsCreatedInServer(true);
    open();
    auto sync = OstraSyncService::sharedInstance();
    // Nothing to upload: the toast.
    ASSERT_TRUE(ui::sim::tap(editor->syncButton));
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("NO_DATA_TO_SYNC"));

    // Something to upload on a Wi-Fi-only trip off Wi-Fi: the user's upload goes anyway.
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaOther);
    trip->dirty = true;  // renamed
    trip->shouldUpload = true;
    trip->wifiOnly = true;
    // The delay of 5 keeps the pass in Working, so that the checks and the second tap meet it
    // while it runs.
    api.on("POST", "/trips/update/", Reply::json({{"id", 501}}).after(5));
    const size_t toasts = ui::Toast::history().size();
    ASSERT_TRUE(ui::sim::tap(editor->syncButton));
    // Manual mode is what lets this upload past the trip's Wi-Fi-only setting.
    EXPECT_EQ(sync->workmode, OstraSyncWorkMode::Manual);
    EXPECT_EQ(sync->status(), OstraSyncStatus::Working);
    EXPECT_FALSE(sync->showNetworkErrorDialog);
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("SYNC_UPLOADING_NOW"));

    // While it runs: stopped.
    ASSERT_TRUE(ui::sim::tap(editor->syncButton));
    // The stop comes before the delayed reply, so the rename is still unsent and serves the next
    // stage.
    EXPECT_EQ(sync->status(), OstraSyncStatus::Idle);
    EXPECT_EQ(sync->workmode, OstraSyncWorkMode::Automatic);

    // The rename refused three times was given up on, and said so; Upload now tries it again, saying so.
    api.on("POST", "/trips/update/", Reply::json({{"error_code", 40001}, {"prompt", "Bad name"}}, 400));
    // The passes below come from timeToCheck() and not from the button, and the forced network is
    // still not Wi-Fi, so the restriction has to go for them to reach the server.
    trip->wifiOnly = false;
    const size_t alerts = ui::AlertView::shownAlerts().size();
    // Each pass earns one refusal and must be idle again before the next is asked for. The whole
    // run may add just one alert, not one per refusal.
    for (int i = 0; i < OstraSyncService::kMaxRejections; ++i) {
        sync->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] { return sync->status() == OstraSyncStatus::Idle; }));
    }
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1) << "the item given up on is never silent";
    auto told = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(told->title.value_or(""), core::localized("SYNC_ITEM_SKIPPED_TITLE"));
    // The server's prompt has no full stop; the message shows it closed with one.
    EXPECT_NE(told->message.value_or("").find("Bad name."), std::string::npos);
    EXPECT_NE(told->message.value_or("").find(core::localized("SYNC_ITEM_TRIP_NAME")), std::string::npos);
    // The alert is answered first, because the next step is a real tap on the editor beneath it.
    ASSERT_TRUE(ui::sim::tap(told->buttons().front()));
    rltest::drain();
    api.on("POST", "/trips/update/", Reply::json({{"id", 501}}));
    ASSERT_TRUE(ui::sim::tap(editor->syncButton));
    EXPECT_EQ(ui::Toast::history().back()->text(), "Uploading again, with the 1 item the service refused before.");
    // The cleared mark shows that the rename given up on was really sent again, and not merely
    // announced by the toast.
    ASSERT_TRUE(rltest::runUntil([&] { return !trip->dirty; })) << "the rename went up";
}

TEST_F(PhoneTripEditorActions, TheSettingsSheetFollowsTheTripsState) {
    // The tag names the set of rows, and the same index means different things under different
    // tags: row 2 is END_TRIP under tag 2 but REMOVE_TRIP under tag 21. A destructive index of -1
    // means no red row, as for an empty trip, which has nothing to remove.
    struct Case {
        const char* what;
        std::function<void(OstraTrip&)> setUp;
        int tag;
        std::vector<std::string> keys;
        int destructive, cancel;
    };
    const std::vector<Case> cases = {
        {"empty", [](OstraTrip&) {}, 20, {"PREVIEW_TRIP", "CANCEL"}, -1, 1},
        {"named",
         [](OstraTrip& t) { t.setName(std::string("Lakes")); },
         21,
         {"PREVIEW_TRIP", "TRIP_SETTING", "REMOVE_TRIP", "CANCEL"},
         2,
         3},
        {"started",
         [](OstraTrip& t) { t.points = {tripedit::point(OstraWaypointType::Text, 10)}; },
         2,
         {"PREVIEW_TRIP", "TRIP_SETTING", "END_TRIP", "REMOVE_TRIP", "CANCEL"},
         3,
         4},
        {"finishing",
         [](OstraTrip& t) {
             // The same point as in "started"; the end date alone takes END_TRIP away, moves
             // REMOVE_TRIP up from 3 to 2 and turns the tag from 2 into 21.
             t.points = {tripedit::point(OstraWaypointType::Text, 10)};
             t.endDate = core::Date(1700100000);
         },
         21,
         {"PREVIEW_TRIP", "TRIP_SETTING", "REMOVE_TRIP", "CANCEL"},
         2,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        signIn();
        // The state is set before open(), and the sheet's rows are then built when the settings
        // button is tapped.
        c.setUp(*trip);
        open();
        ASSERT_TRUE(ui::sim::tap(editor->settingsButton));
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag, c.tag);
        std::vector<std::string> titles;
        for (const auto& key : c.keys) titles.push_back(core::localized(key));
        EXPECT_EQ(titlesOf(*sheet), titles);
        EXPECT_EQ(sheet->destructiveButtonIndex, c.destructive);
        EXPECT_EQ(sheet->cancelButtonIndex, c.cancel);
        EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackTranslucent);
        sheet->tapButtonAtIndex(sheet->cancelButtonIndex);
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

// Once ending is confirmed the end date is set in all three cases. What follows depends on unsent
// items: with none, the event is logged and a check starts at once; otherwise a second alert comes
// first, worded by the Wi-Fi-only setting.
TEST_F(PhoneTripEditorActions, EndingKeepsTheEndDateAndAsksWhatThePendingItemsNeed) {
    struct Case {
        const char* what;
        bool pending, wifiOnly;
        const char* alertKey;  // nullptr: no alert, an immediate check
    };
    const Case cases[] = {
        {"nothing pending", false, false, nullptr},
        {"pending, Wi-Fi only", true, true, "UPLOAD_TRIP_WHEN_WIFI_CONNECT"},
        {"pending", true, false, "UPLOAD_AND_FINISH_TRIP"},
    };
    // The delayed replies keep the sync service in Working long enough to be observed.
    api.on("POST", "/trips/end/", Reply::json({{"id", 501}}).after(5));
    api.on("POST", "/trips/501/add_waypoint/", Reply::json({{"id", 9001}}).after(5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        signIn();
        trip->setName(std::string("Lakes"));
        trip->travelId = 501;
        trip->setIsCreatedInServer(true);
        trip->shouldUpload = true;
        trip->wifiOnly = c.wifiOnly;
        auto w = tripedit::point(OstraWaypointType::Text, 10);
        // A remote id together with a syncDate equal to lastModified makes the waypoint count as
        // sent. Left without them, it is the pending item of the other two cases.
        if (!c.pending) {
            w->remoteId = 9000;
            w->lastModified = core::Date(1700000000);
            w->syncDate = core::Date(1700000000);
        }
        trip->points = {w};
        open();
        const size_t ended = outside::Analytics::events("结束旅程").size();
        ASSERT_TRUE(ui::sim::tap(editor->settingsButton));
        ASSERT_TRUE(lastSheet());
        // The tag has to be 2 before row 2 is tapped, since under tag 21 that row would remove the
        // trip.
        ASSERT_EQ(lastSheet()->tag, 2);
        lastSheet()->tapButtonAtIndex(2);
        rltest::drain();
        auto confirm = lastAlert();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->message, core::localized("END_TRIP_PROMPT"));
        confirm->tapButtonAtIndex(confirm->firstOtherButtonIndex());
        rltest::drain();
        ASSERT_TRUE(trip->endDate) << "the end date stays";
        auto sync = OstraSyncService::sharedInstance();
        if (!c.alertKey) {
            EXPECT_EQ(outside::Analytics::events("结束旅程").size(), ended + 1);
            EXPECT_EQ(sync->status(), OstraSyncStatus::Working) << "checked at once";
        } else {
            auto asked = lastAlert();
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->message, core::localized(c.alertKey));
            // Confirming the end is not yet logged while items wait; for the trip without the
            // Wi-Fi restriction, the event comes with YES on the second alert.
            EXPECT_EQ(outside::Analytics::events("结束旅程").size(), ended);
            if (std::string(c.alertKey) == "UPLOAD_AND_FINISH_TRIP") {
                asked->tapButtonAtIndex(asked->firstOtherButtonIndex());  // YES
                EXPECT_EQ(outside::Analytics::events("结束旅程").size(), ended + 1);
                EXPECT_EQ(sync->status(), OstraSyncStatus::Working);
            } else {
                asked->tapButtonAtIndex(0);
            }
        }
        // Drops the upload still waiting for its delayed reply, so the next round does not find
        // the shared service already working.
        sync->stop();
        root->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(PhoneTripEditorActions, RemovingGoesThroughTheHubAndTheOutcomeClosesOrStays) {
    std::vector<std::shared_ptr<OstraTrip>> removed;
    // Replaces the removal itself with a record of the request. No outcome arrives by itself, so
    // the test posts both notifications by hand.
    OstraServicesHooks::shared().removeTrip = [&](const std::shared_ptr<OstraTrip>& t) { removed.push_back(t); };
    signIn();
    trip->setName(std::string("Lakes"));
    open();
    ASSERT_TRUE(ui::sim::tap(editor->settingsButton));
    ASSERT_TRUE(lastSheet());
    // The trip has a name but no points, so this is the sheet with tag 21, where row 2 is
    // REMOVE_TRIP.
    lastSheet()->tapButtonAtIndex(2);
    rltest::drain();
    auto confirm = lastAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->message, core::localized("REMOVE_TRIP_PROMPT"));
    confirm->tapButtonAtIndex(confirm->firstOtherButtonIndex());
    rltest::drain();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front(), trip);
    EXPECT_EQ(outside::Analytics::events("删除旅程").size(), 1u);

    // The failure is posted first because the success closes the editor, after which there would
    // be nothing left to keep open.
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_FAILED);
    rltest::drain();
    EXPECT_TRUE(editorShown()) << "a failure keeps the editor";
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED);
    rltest::advance(1);
    EXPECT_FALSE(editorShown());
}

// The notification alone is enough: no user is signed in, and nothing was tapped in the editor.
TEST_F(PhoneTripEditorActions, TheTripsEndOnTheServerClosesTheEditor) {
    open();
    core::NotificationCenter::defaultCenter()->post(V_COMPLETE_TRIP);
    rltest::advance(1);
    EXPECT_FALSE(editorShown());
}

}  // namespace

namespace {

using namespace tripedit;

// Uses the base fixture, as it needs none of the tracking helpers. The tap must put the waypoint
// editor on top of the editor's own navigation stack.
TEST_F(PhoneTripEditorTest, TheAddTextButtonOpensTheWaypointEditorThroughTheAddingFlowOnce) {
    open();
    const size_t before = outside::Analytics::events("添加旅程／旅程编辑页入口点击").size();
    ASSERT_TRUE(ui::sim::tap(editor->addTextBtn));
    rltest::advance(1);
    auto top = editor->navigationController()->topViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<OstraWaypointEditingViewController>(top));
    const auto events = outside::Analytics::events("添加旅程／旅程编辑页入口点击");
    // An exact count, so a tap reported both by the button and by the flow behind it would fail
    // here.
    ASSERT_EQ(events.size(), before + 1) << "one event for one tap";
    EXPECT_EQ(events.back().label, "写文字");
}

}  // namespace
