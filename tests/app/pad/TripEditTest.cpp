// The tablet trip editor: its sections, the five edits on the current trip
// (store and sync) and on an uploaded trip (the web API at once), how it
// closes, and its screen (tables, privacy sheet, add buttons, tutorial).
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraServicesHooks.h"
#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadImagePicker.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripEditCells.h"
#include "app/pad/RLPadTripEditHeader.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ImageSamples.h"

namespace {

using namespace tripedittest;

// --- Sections ------------------------------------------------------------------------

TEST_F(TripEditTest, SectionsGoByDayThenNoPlaceThenPlacesByTheirFirstTime) {
    // The waypoints and the trip's kind are both set before open(). The section keys compared
    // below read as the day, an underscore and the place's id, with 0 for waypoints without a
    // place: "1_12" is day one at place 12.
    addDays();
    makeRemote();
    open();
    // The lake's two waypoints form one section although the temple lies between them.
    EXPECT_EQ((std::vector<std::string>{"1_0", "1_12", "1_11", "2_0"}), sectionKeys());
    // places() is an optional, so it is asserted before it is dereferenced. The column lists
    // Lingyin first and then the place with two waypoints, the same order as the sections "1_12"
    // and "1_11".
    ASSERT_TRUE(editor->places());
    ASSERT_EQ(2u, editor->places()->size());
    EXPECT_EQ("Lingyin", (*editor->places())[0].place->name);
    EXPECT_EQ(2, (*editor->places())[1].count);
    EXPECT_EQ(4, waypoints()->numberOfSections());
    // Section 2 is "1_11", the lake, and holds both of its waypoints as rows.
    EXPECT_EQ(2, waypoints()->numberOfRowsInSection(2));
    EXPECT_EQ(2, placeList()->numberOfRowsInSection(0));
    // Each place row's box spans the list, with the name and the count inside.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<RLPadTripEditPOICell>(placeList()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        // The box is 24 points narrower than the list in total. The checks after it go from left
        // to right: the name ends before the count begins, the count ends inside the box, and the
        // count's label is wide enough for its whole text.
        EXPECT_EQ(cell->containerView->frame().width(), placeList()->bounds().width() - 24);
        EXPECT_LE(cell->titleLabel->frame().maxX(), cell->countLabel->frame().minX());
        EXPECT_LE(cell->countLabel->frame().maxX(), cell->containerView->bounds().width());
        EXPECT_GE(cell->countLabel->frame().width(), cell->countLabel->sizeThatFits({1e4, 1e4}).width);
    }
    // Draws the screen into a picture to look at; nothing here compares it with another.
    renderPng(editorNav->view(), "trip_edit.png");
}

// The place column shows each place's whole name: a long one wraps and its
// row grows; the count keeps its place at the right.
TEST_F(TripEditTest, ThePlaceColumnShowsWholeNames) {
    // A short, a middling and a very long name. They are given an hour apart, and the last check
    // relies on the longest one standing in row 2.
    const std::vector<std::string> names{"Pier", "Hotel Central Luzern",
                                         "Hotel Schweizerhof Zürich am Bahnhofplatz beim Hauptbahnhof und am See"};
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        // A new trip for each language, so that the second round does not add its three places to
        // those of the first.
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        for (size_t i = 0; i < names.size(); ++i)
            trip->points.push_back(textPoint(kDay1 + static_cast<double>(i) * kHour, "at " + names[i],
                                             place(20 + i, names[i])));
        makeRemote();
        open();
        ASSERT_EQ(placeList()->numberOfRowsInSection(0), 3);
        for (int row = 0; row < 3; ++row) {
            auto cell = std::dynamic_pointer_cast<RLPadTripEditPOICell>(placeList()->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            SCOPED_TRACE(cell->titleLabel->text());
            const auto title = cell->titleLabel->frame();
            // The width is held at the label's own and the height left open, so the result is the
            // height the name needs once wrapped. A label lower than that would cut off its last
            // lines.
            const auto needed = cell->titleLabel->sizeThatFits({title.width(), 1e4});
            EXPECT_LE(needed.height, title.height()) << "the name is cut";
            EXPECT_LE(title.maxX(), cell->countLabel->frame().minX());
            // The row's height must follow the box: a box that grew with the wrapped name while
            // its row did not would run into the row below.
            EXPECT_LE(cell->containerView->frame().maxY(), placeList()->rectForRowAtIndexPath({0, row}).height());
            EXPECT_GE(cell->countLabel->frame().width(), cell->countLabel->sizeThatFits({1e4, 1e4}).width);
        }
        // kHeight is the height of a row whose name did not need to wrap, so a larger value shows
        // that the table asked for a height by the name.
        EXPECT_GT(placeList()->rectForRowAtIndexPath({0, 2}).height(), RLPadTripEditPOICell::kHeight)
            << "the longest name's row grew";
        renderPng(editorNav->view(), std::string("trip_edit_long_places_") + language + ".png");
        closeEditor();
    }
    core::setPreferredLanguages({"en"});
}

// Opens the same trip once per language and checks the classes of the header and first row and how
// the two columns share the width: the place list ends before the moments begin, and the moments
// end at the view's right edge.
TEST_F(TripEditTest, TheEditorDrawsInBothLanguages) {
    addDays();
    makeRemote();
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        open();
        auto header = waypoints()->tableHeaderView();
        ASSERT_TRUE(header);
        EXPECT_EQ("RLPadTripEditHeaderView", header->className());
        auto row = waypoints()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(row);
        EXPECT_EQ("RLPadTripEditWaypointTextCell", row->className());
        // Rows and the place list stay inside their columns.
        EXPECT_LE(placeList()->frame().maxX(), waypoints()->frame().minX());
        EXPECT_DOUBLE_EQ(waypoints()->frame().maxX(), editor->view()->bounds().width());
        renderPng(editorNav->view(), std::string("trip_edit_") + language + ".png");
        // The round closes its editor by hand: dismiss, let the queued work run, then take it off
        // the shared notification centre. The last step has to come while `editor` still points at
        // it, since the next open() replaces that pointer and the old editor would go on
        // listening.
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
    }
    core::setPreferredLanguages({"en"});
}

// Goes from the trip's own page into the editor and back out. Leaving the editor with the
// "removed" exit must close the editor and also take the page of the removed trip off the
// navigation stack.
TEST_F(TripEditTest, AnUploadedTripsPageOpensItsEditorAndARemovalPopsThePage) {
    makeRemote();
    trip->points.push_back(textPoint(kDay1, "one"));
    // The real trip page in place of its stand-in.
    ui::ClassRegistry::shared().unregisterClass(pad::kTripPageScene);
    pad::registerPadClasses();
    startRoot();
    trip->userInfo = OstraModel::sharedInstance()->currentUserInfo();  // the user's own: the header offers the edit
    auto page = pad::makeScreen<RLPadTripViewController>();
    ASSERT_TRUE(page);
    page->setTrip(trip);
    push(page);
    ASSERT_TRUE(ui::sim::tap(page->header->editButton)) << "the owner's edit button takes the finger";
    settle();
    // The editor comes up inside a presented navigation controller, so topOf() looks for it there.
    // It is kept in a local variable and not in the fixture's `editor`, because open() was not
    // used.
    auto opened = std::dynamic_pointer_cast<Editor>(pad::topOf(page->presentedViewController()));
    ASSERT_TRUE(opened);
    EXPECT_EQ(trip, opened->trip());
    // Calls the exit directly with the value for a removed trip, in place of a real deletion. The
    // longer settle covers both movements, the editor's dismissal and the page's pop.
    opened->onBack(ui::Value(std::string(Editor::kExitRemoved)));
    settle(0.6);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_NE(page, nav->topViewController());
    // This editor was not opened through the fixture, so the test takes it off the shared
    // notification centre itself.
    OstraNotificationCenter::sharedInstance()->removeListener(opened.get());
}

// The empty view and the line between the two tables change places: with no waypoint the first
// shows and the second is hidden. Both are held weakly by the editor, hence the lock().
TEST_F(TripEditTest, AnEmptyTripShowsTheEmptyViewAndNoSeparator) {
    makeRemote();
    open();
    EXPECT_FALSE(editor->emptyContentView.lock()->isHidden());
    EXPECT_TRUE(editor->tableSeparator.lock()->isHidden());
    EXPECT_EQ(0, waypoints()->numberOfSections());
}

// Waypoints without a place leave the place column with a line saying where
// places come from; a place in the trip, or no waypoint at all, leaves none.
TEST_F(TripEditTest, APlaceColumnWithoutPlacesSaysWhereTheyComeFrom) {
    struct Case {
        const char* name;
        bool withPlace, withText;
        bool said;
    };
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        // Of the four combinations of the two flags only three make sense, since a place comes
        // with a waypoint. The line is due only where there is a waypoint and no place.
        for (const auto& c : {Case{"no place", false, true, true}, Case{"a place", true, true, false},
                              Case{"no waypoint", false, false, false}}) {
            SCOPED_TRACE(std::string(language) + ", " + c.name);
            trip = std::make_shared<OstraTrip>();
            trip->travelId = 77;
            makeRemote();
            // The point is added after makeRemote() but before open(). That works because `trip`
            // is a shared pointer, so what is added here belongs to the same trip the editor
            // opens.
            if (c.withText) trip->points.push_back(textPoint(kDay1, "breakfast", c.withPlace ? place(11, "West Lake") : nullptr));
            open();
            auto label = editor->noPlaceLabel.lock();
            ASSERT_TRUE(label);
            EXPECT_EQ(!label->isHidden(), c.said);
            if (c.said) {
                EXPECT_EQ(label->text(), core::localized("PAD_EDIT_NO_PLACES"));
                // The label's rectangle is brought into the editor view's coordinates, so that it
                // can be compared with the frame of the place column.
                const auto f = label->convertRectToView(label->bounds(), editor->view());
                const auto column = placeList()->frame();
                EXPECT_GE(f.minX(), column.minX());
                EXPECT_LE(f.maxX(), column.maxX());
                EXPECT_GE(f.minY(), column.minY());
                // Asks for the height the text needs at the label's present width, with the height
                // left open. A smaller label would lose the last lines of the wrapped sentence,
                // which the longer language would show first.
                EXPECT_GE(label->bounds().height(), label->sizeThatFits({label->bounds().width(), 1e6}).height)
                    << "the whole line shows";
                renderPng(editorNav->view(), std::string("trip_edit_no_place_") + language + ".png");
            }
            closeEditor();
        }
    }
    core::setPreferredLanguages({"en"});
}

// --- Trip changes ----------------------------------------------------------------------

TEST_F(TripEditTest, OnlyTheFirstKeyOfATripChangeApplies) {
    // Runs once for the current trip and once for an uploaded one, each with its own id. The rule
    // is the same for both: a change that carries several values applies one of them and drops the
    // others.
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "current trip" : "uploaded trip");
        trip = std::make_shared<OstraTrip>();
        trip->travelId = local ? 78 : 79;
        trip->setName("Lakes");
        local ? makeCurrent() : makeRemote();
        // The first round left its trip as the current one. Clearing it makes sure the editor
        // treats the second trip as an uploaded one.
        if (!local) OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
        api.on("POST", "/trips/update/", Reply::json({{"status", "ok"}}));
        open();
        // Counted after open(), so that requests made while opening are not taken for those of the
        // change.
        const size_t before = api.requestsTo("/trips/update/").size();
        // Carries a privacy and a name at once. The privacy becomes 2, while the name stays
        // "Lakes" both in the trip and on its way to the server.
        Editor::TripChange both = RLPadTripUpdate::withPrivacy(2);
        both.name = "Rivers";
        editor->updateTrip(both);
        settle();
        EXPECT_EQ(2, trip->privacy);
        EXPECT_EQ("Lakes", trip->name().value_or(""));
        // Waits for exactly one more request than before. The form is then searched for a "name"
        // field, which shows that the dropped value was not sent along either.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestsTo("/trips/update/").size() == before + 1; }));
        const auto sent = api.requestsTo("/trips/update/").back();
        EXPECT_FALSE(sent.formFields.empty());
        bool hasName = false;
        for (const auto& [k, v] : sent.formFields) hasName |= k == "name";
        EXPECT_FALSE(hasName);

        // A change with nothing set must do nothing at all: the values stay as they were and the
        // number of requests does not grow.
        editor->updateTrip(Editor::TripChange{});
        settle();
        EXPECT_EQ(2, trip->privacy);
        EXPECT_EQ("Lakes", trip->name().value_or(""));
        EXPECT_EQ(before + 1, api.requestsTo("/trips/update/").size());
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
    }
}

// The rename is shown at once and taken back when the server refuses it, here with a 500. The
// order of the checks follows that: "Rivers" directly after updateTrip(), then a wait until
// "Lakes" is back.
TEST_F(TripEditTest, AFailedRemoteRenamePutsTheOldNameBackWithAToast) {
    makeRemote();
    api.on("POST", "/trips/update/", Reply::json({{"prompt", "no"}}, 500));
    open();
    Editor::TripChange change;
    change.name = "Rivers";
    editor->updateTrip(change);
    EXPECT_EQ("Rivers", trip->name().value_or(""));
    ASSERT_TRUE(rltest::runUntil([&] { return trip->name().value_or("") == "Lakes"; }));
    settle();
    bool toasted = false;
    // Looks through the whole history instead of at the last toast, so that another toast shown
    // before or after does not hide the one looked for.
    for (const auto& toast : ui::Toast::history()) toasted |= toast->text() == core::localized("ERROR_UPDATE_TRIP_NAME_FAILED");
    EXPECT_TRUE(toasted);
}

// The current trip's name changes in memory and the trip is marked dirty, which is the mark that
// something waits to go up. The editor itself sends no update request, unlike for an uploaded
// trip.
TEST_F(TripEditTest, ALocalRenameIsLeftToTheSyncService) {
    makeCurrent();
    open();
    const size_t before = api.requests().size();
    Editor::TripChange change;
    change.name = "Rivers";
    editor->updateTrip(change);
    EXPECT_EQ("Rivers", trip->name().value_or(""));
    EXPECT_TRUE(trip->dirty);
    settle();
    EXPECT_TRUE(api.requestsTo("/trips/update/").empty());
    (void)before;
}

TEST_F(TripEditTest, FinishingTheCurrentTripOfflineSetsItsEndAndKeepsTheEditor) {
    // Set before the editor opens, so the whole round runs without a network.
    http::Reachability::setForcedStatus(http::NetworkStatus::NotReachable);
    makeCurrent();
    trip->points.push_back(textPoint(kDay1, "one"));
    open();
    Editor::TripChange change;
    // Finishing is not carried out at once: updateTrip() asks first, and the end date is set only
    // after the Confirm button is tapped.
    change.finish = true;
    editor->updateTrip(change);
    settle();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(core::localized("END_TRIP_PROMPT"), alerts[0]->message.value_or(""));
    alerts[0]->tapButtonWithTitle(core::localized("CONFIRM"));
    settle();
    EXPECT_TRUE(trip->endDate.has_value());
    // Without a network the trip gets its end date, but no exit is reported and the editor stays
    // presented.
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(editorNav, root->presentedViewController());
}

// --- Closing ---------------------------------------------------------------------------

TEST_F(TripEditTest, AnotherTripsEndLeavesTheEditorOpenItsOwnClosesIt) {
    makeRemote();
    open();
    // The notification is posted to everyone and names its trip by "filterkey". The open editor's
    // trip is 77, so 5 is another trip's end and must be ignored, while 77 below closes the editor
    // with the exit "finished".
    core::NotificationCenter::defaultCenter()->post(V_COMPLETE_TRIP, nullptr, core::UserInfo(Json{{"filterkey", 5}}));
    settle();
    EXPECT_TRUE(exits.empty());
    core::NotificationCenter::defaultCenter()->post(V_COMPLETE_TRIP, nullptr, core::UserInfo(Json{{"filterkey", 77}}));
    settle();
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("finished", exits[0]);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(TripEditTest, TheCurrentTripsRemovalClosesItsEditorWithRemovedAndTellsTheUserPage) {
    makeCurrent();
    open();
    int updates = 0;
    // Counts how often the user page would be told. The block holds a reference to the local
    // counter, so the observer is removed again at the end of the test, before the counter goes.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_LOCAL_TRIP_UPDATED, nullptr, [&](const core::Notification&) { ++updates; });
    // The sync service's removal carries no id.
    core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED, nullptr, core::UserInfo{});
    settle();
    ASSERT_EQ(1u, exits.size());
    EXPECT_EQ("removed", exits[0]);
    EXPECT_EQ(1, updates);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

// --- Texts -----------------------------------------------------------------------------

TEST_F(TripEditTest, ANewTextLeftEmptyGoesAgainWithoutARequest) {
    // Both kinds of trip get the same check: a new text that is left without words disappears by
    // itself.
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "current trip" : "uploaded trip");
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 90;
        local ? makeCurrent() : makeRemote();
        if (!local) OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
        open();
        // Taken after open(), so only requests that come from adding and dropping the text would
        // change the number.
        const size_t requests = api.requests().size();
        editor->addTextWaypoint();
        ASSERT_EQ(1, waypoints()->numberOfSections());
        auto added = editor->waypointAtIndexPath({0, 0});
        ASSERT_TRUE(added);
        Editor::WaypointChange change;
        // Spaces and a line break alone count as empty, so this text is treated like one in which
        // nothing was written.
        change.text = "  \n ";
        editor->updateWaypoint(added, change);
        EXPECT_EQ(1, waypoints()->numberOfSections()) << "it goes 0.25 s later";
        // Longer than the 0.25 s the editor waits before it takes the row away. The check just
        // before shows the row is still there in between.
        settle(0.3);
        EXPECT_EQ(0, waypoints()->numberOfSections());
        EXPECT_FALSE(hasPoint(added));
        EXPECT_FALSE(editor->emptyContentView.lock()->isHidden());
        if (!local) {
            EXPECT_EQ(requests, api.requests().size());
        }
        root->dismissViewControllerAnimated(false);
        rltest::drain();
        OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
    }
}

// "+ Text" as a finger gives it, on a trip longer than the screen: the new
// row comes into view with its text being written; while it is empty the
// sync service passes it over; a written text is kept (and, for an
// uploaded trip, sent), an empty one goes without a request. The uploaded
// trip goes first: the current trip's written text is later sent by the sync
// service, to the same address, and must not be counted as the editor's.
TEST_F(TripEditTest, PlusTextOpensANewRowForWritingAndOnlyAWrittenTextStays) {
    for (bool local : {false, true}) {
        for (const std::string written : {"Tea by the lake", ""}) {
            SCOPED_TRACE(std::string(local ? "current trip, " : "uploaded trip, ") + (written.empty() ? "empty" : "written"));
            trip = std::make_shared<OstraTrip>();
            trip->travelId = 77;
            trip->shouldUpload = true;
            for (int day = 0; day < 6; ++day) {
                // These six are made to look uploaded and unchanged: each has a server id, and its
                // sync date equals its last change. Otherwise the sync service would have them to
                // send, and the check below that it has nothing to do would fail because of them.
                auto point = textPoint(kDay1 + day * kDay, "day " + std::to_string(day + 1));
                point->remoteId = 100 + static_cast<uint64_t>(day);
                point->syncDate = core::Date(kDay1 + day * kDay);
                point->lastModified = core::Date(kDay1 + day * kDay);
                trip->points.push_back(point);
            }
            local ? makeCurrent() : makeRemote();
            if (!local) OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
            api.on("POST", "/trips/77/add_waypoint/", Reply::json({{"id", 555}}));
            open();
            // Six, one for each day. After the tap there are seven, and at the end seven again if
            // something was written or six if not.
            const size_t before = trip->points.size();
            ASSERT_TRUE(ui::sim::tap(editor->addTextButton.lock()));
            settle(0.7);
            ASSERT_EQ(before + 1, trip->points.size());
            // Found as the first responder and not through the table, which shows in one step that
            // the new row exists and that its text has the keyboard.
            auto input = std::dynamic_pointer_cast<ui::TextView>(ui::Responder::currentFirstResponder());
            ASSERT_TRUE(input) << "the new row's text is being written";
            auto t = waypoints();
            // Both rectangles are in the table's coordinates: the input is converted into them,
            // and the visible part starts at the content offset and has the size of the bounds.
            // The centre is tested, so a row partly behind an edge still counts as in view.
            const auto row = input->convertRectToView(input->bounds(), t);
            const ui::Rect shown(t->contentOffset(), t->bounds().size);
            EXPECT_TRUE(shown.contains(row.center())) << "and its row is in view";
            if (local) {
                EXPECT_EQ(OstraSyncStep::None, OstraSyncService::sharedInstance()->nextStep())
                    << "an empty text is not uploaded while it is written";
            }
            // In the other round nothing is typed, and the row is left as empty as it was opened.
            if (!written.empty()) (void)input->insertText(written);
            // The keyboard's hide key ends the writing.
            ASSERT_TRUE(input->resignFirstResponder());
            settle(0.5);
            const bool kept = !written.empty();
            EXPECT_EQ(kept ? before + 1 : before, trip->points.size());
            if (!local) {
                EXPECT_TRUE(rltest::runUntil([&] { return api.requestsTo("/trips/77/add_waypoint/").size() == (kept ? 1u : 0u); },
                                             kept ? 10 : 0.5));
            } else if (kept) {
                // Written, the current trip's text is the sync service's to send.
                OstraSyncService::sharedInstance()->sync();
                EXPECT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/trips/77/add_waypoint/").empty(); }, 10))
                    << "the sync service sends the written text";
            }
            if (kept) {
                // Its writing over and sent, the new row is deleted by a swipe as any other.
                std::shared_ptr<OstraWaypoint> added;
                // The tap does not hand back the waypoint it made, so it is found by its text. The
                // older ones read "day 1" to "day 6" and cannot be mistaken for it.
                for (const auto& p : trip->points)
                    if (p->note.value_or("") == written) added = p;
                const auto path = added ? editor->indexPathForWaypoint(added) : std::nullopt;
                ASSERT_TRUE(path);
                // An uploaded trip's row takes touches again once its upload is answered.
                EXPECT_TRUE(rltest::runUntil([&] {
                    // The cell is asked for anew on each pass, because the table may put another
                    // cell on the row while the upload runs.
                    auto cell = t->cellForRowAtIndexPath(*path);
                    return cell && cell->userInteractionEnabled;
                }));
                EXPECT_TRUE(rltest::swipeRowOpen(t, *path));
                EXPECT_FALSE(ui::Responder::currentFirstResponder()) << "the swipe began no typing";
                // A tap on the day's header closes the opened row without deleting it; the check
                // after it shows no row is left open.
                ASSERT_TRUE(ui::sim::tap(t->headerViewForSection(path->section)));
                settle();
                EXPECT_FALSE(t->indexPathForSwipedRow());
            }
            closeEditor();
            // Cleared after the editor has closed, so that the next round can count its
            // add_waypoint requests from zero.
            api.clearRequests();
        }
    }
}

// The settings popover hangs from the bar's "Trip settings" button, not from
// the corner where "Back" is.
TEST_F(TripEditTest, TheSettingsPopoverPointsAtItsButton) {
    makeCurrent();
    trip->points.push_back(textPoint(kDay1, "one"));
    open();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(editorNav);
    ASSERT_TRUE(nav);
    // The bar button item is not a view itself; the navigation bar gives the view that stands for
    // it, which can be tapped and measured.
    auto settings = nav->navigationBar()->viewForItem(editor->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ui::sim::tap(settings));
    settle(0.5);
    const auto shown = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(1u, shown.size());
    // Converting to no view gives window coordinates, the same in which the popover's box is
    // compared. The box must span the button's middle from left to right and begin at or below its
    // lower edge.
    const auto button = settings->convertRectToView(settings->bounds(), nullptr);
    const auto box = shown.front()->presentedFrame();
    EXPECT_LE(box.minX(), button.midX());
    EXPECT_GE(box.maxX(), button.midX()) << "the popover lies below its button";
    EXPECT_GE(box.minY(), button.maxY());
    shown.front()->dismissPopoverAnimated(false);
    settle();
}

TEST_F(TripEditTest, ClearingATextKeepsItUnlessItIsAPhoto) {
    // Three kinds of moment that react differently to an emptied text: a plain text keeps its old
    // words, one with a place may be without words and stays, and a photo really loses its
    // caption.
    makeCurrent();
    auto withText = textPoint(kDay1, "keep me");
    auto withPlace = textPoint(kDay1 + kHour, "", place(3, "Pier"));
    auto photo = textPoint(kDay1 + 2 * kHour, "caption");
    photo->setType(OstraWaypointType::Photo);
    for (auto& p : {withText, withPlace, photo}) trip->points.push_back(p);
    open();
    Editor::WaypointChange cleared;
    // An empty string is a change to no words. It differs from leaving the field unset, which
    // would mean that the text is not part of the change.
    cleared.text = "";
    for (auto& p : {withText, withPlace, photo}) editor->updateWaypoint(p, cleared);
    // Longer than the delay after which an empty text would be taken away, so a moment that is
    // still there now was really kept.
    settle(0.3);
    EXPECT_EQ("keep me", withText->note.value_or(""));
    EXPECT_TRUE(hasPoint(withPlace));
    EXPECT_EQ("", photo->note.value_or(""));
    EXPECT_TRUE(hasPoint(photo));
}

// Tapping into a moment's text and away, or opening its date picker and
// closing it, changes nothing: nothing waits to go up, so nothing can undo
// what another device wrote meanwhile. A real change marks its part only.
TEST_F(TripEditTest, AnEditThatChangesNothingSendsNothing) {
    makeCurrent();
    // Makes a moment that looks as if it had just come from the server: it has an id, and its
    // date, sync date and last change are the same. From that state any mark left by the editor is
    // visible.
    auto uploaded = [&](double at, const std::string& text, uint64_t id) {
        auto point = textPoint(at, text);
        point->remoteId = id;
        point->syncDate = core::Date(at);
        point->lastModified = core::Date(at);
        trip->points.push_back(point);
        return point;
    };
    auto kapell = uploaded(kDay1, "Kapell bridge", 501);
    auto lion = uploaded(kDay1 + kHour, "Lion monument", 502);
    open();
    // Finds the row by its waypoint on each call instead of keeping the cell, since the table may
    // reload between the steps.
    auto rowOf = [&](const std::shared_ptr<OstraWaypoint>& point) {
        auto path = editor->indexPathForWaypoint(point);
        return path ? std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(waypoints()->cellForRowAtIndexPath(*path))
                    : nullptr;
    };
    // Into the first text, then into the second, then away to the settings.
    ASSERT_TRUE(ui::sim::tap(rowOf(kapell)->textView));
    settle();
    ASSERT_TRUE(rowOf(kapell)->isEditingText());
    ASSERT_TRUE(ui::sim::tap(rowOf(lion)->textView));
    settle();
    ASSERT_TRUE(rowOf(lion)->isEditingText());
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(editorNav);
    // The settings button ends the typing before it opens its popover, so this step also covers
    // leaving a text by way of the bar.
    ASSERT_TRUE(ui::sim::tap(nav->navigationBar()->viewForItem(editor->navigationItem()->rightBarButtonItem())));
    settle(0.6);
    EXPECT_FALSE(ui::Responder::currentFirstResponder());
    auto tapBeside = [&] {
        ASSERT_EQ(1u, ui::PopoverController::visiblePopovers().size());
        // A point near the left edge, away from both popovers used here; a tap outside an open
        // popover closes it. The lambda first asserts that exactly one is open, so a step that
        // opened nothing is noticed.
        ASSERT_TRUE(ui::sim::tap(window, ui::Point{5, 300}));
        settle(0.6);
        EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
    };
    tapBeside();  // the settings go again
    // The date picker opened and closed by a tap beside it.
    ASSERT_TRUE(ui::sim::tap(rowOf(kapell)->timeButton));
    settle();
    tapBeside();
    for (const auto& point : {kapell, lion}) {
        SCOPED_TRACE(point->note.value_or(""));
        // Three marks are checked, as any of them could cause an upload: the general one, the set
        // of edited parts, and a date that no longer equals the one last synced.
        EXPECT_FALSE(point->needSyncToServer());
        EXPECT_TRUE(point->editedFields().empty());
        EXPECT_EQ(point->date.optional(), point->syncDate.optional());
    }
    // A caption written is a change of the text alone.
    ASSERT_TRUE(ui::sim::tap(rowOf(kapell)->textView));
    settle();
    auto typing = std::dynamic_pointer_cast<ui::TextView>(ui::Responder::currentFirstResponder());
    ASSERT_TRUE(typing);
    // Only now is something really typed. The tap on the settings ends the typing, and with that
    // the caption is written to the waypoint.
    ASSERT_TRUE(typing->insertText(" at dusk"));
    ASSERT_TRUE(ui::sim::tap(nav->navigationBar()->viewForItem(editor->navigationItem()->rightBarButtonItem())));
    settle(0.6);
    tapBeside();
    EXPECT_TRUE(kapell->needSyncToServer());
    // Compared with the exact set, so a date or place marked along with the text would fail here.
    // The other moment must stay without any mark.
    EXPECT_EQ(kapell->editedFields(), OstraWaypointFields(OstraWaypointField::Text));
    EXPECT_FALSE(lion->needSyncToServer());
}

// What the sync service must tell (a later edit from the other device kept,
// the moment deleted there) waits until the editor shows, is said in an
// alert, and its choice acts: the words go to the pasteboard, the text
// becomes a new moment.
TEST_F(TripEditTest, TheSyncServicesNoticesAreSaidWhenTheEditorShowsAndTheirChoicesAct) {
    makeCurrent();
    auto kapell = textPoint(kDay1, "Kapell caption from TABLET");
    trip->points.push_back(kapell);
    auto service = OstraSyncService::sharedInstance();
    OstraSyncNotice replaced;
    replaced.kind = OstraSyncNoticeKind::EditReplaced;
    replaced.trip = trip;
    replaced.waypoint = kapell;
    replaced.words = "Kapell caption from PHONE";
    // Without a view controller to present on, the service can only keep the notice; it is told
    // before the editor exists.
    service->presentViewController.reset();
    service->tell(replaced);
    const size_t alerts = ui::AlertView::shownAlerts().size();
    open();
    settle();
    // Compared with the number before open(), so it shows both that the notice waited and that it
    // was not said twice.
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1) << "said once the editor shows";
    auto alert = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(alert->title.value_or(""), core::localized("SYNC_EDIT_REPLACED_TITLE"));
    EXPECT_NE(alert->message.value_or("").find("Kapell caption from PHONE"), std::string::npos);
    ASSERT_EQ(alert->buttonTitleAtIndex(1), core::localized("SYNC_COPY_MY_WORDS"));
    // Button 1 is the one that acts, its title checked just before. After the tap the words are on
    // the pasteboard and no notice is left waiting.
    ASSERT_TRUE(padtest::tapAlertButton(alert, 1));
    settle();
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string().value_or(""), "Kapell caption from PHONE");
    EXPECT_EQ(0u, service->waitingNoticeCount());

    // The moment deleted on the other device: its text kept as a new one.
    trip->points.eraseAt(0);
    OstraSyncNotice gone;
    gone.kind = OstraSyncNoticeKind::WaypointGone;
    gone.trip = trip;
    gone.waypoint = kapell;
    gone.words = kapell->note.value_or("");
    // This time the editor is already showing, so the alert comes without a wait for another
    // screen.
    service->tell(gone);
    settle();
    alert = ui::AlertView::shownAlerts().back();
    EXPECT_EQ(alert->title.value_or(""), core::localized("SYNC_WAYPOINT_GONE_TITLE"));
    ASSERT_EQ(alert->buttonTitleAtIndex(1), core::localized("SYNC_KEEP_AS_NEW_MOMENT"));
    ASSERT_TRUE(padtest::tapAlertButton(alert, 1));
    settle();
    ASSERT_EQ(1u, trip->points.size());
    auto kept = trip->points.objectAt(0);
    // It must be a new object and count as local. The old one belongs to a moment the server no
    // longer has, so its words can go up only as a new waypoint.
    EXPECT_NE(kept, kapell);
    EXPECT_EQ(kept->note.value_or(""), "Kapell caption from TABLET");
    EXPECT_TRUE(kept->isLocal()) << "a new moment, to go up";
    EXPECT_EQ(1, waypoints()->numberOfSections()) << "and the editor shows it";
}

TEST_F(TripEditTest, ADateOnAnotherDayMovesTheRowIntoThatDay) {
    makeCurrent();
    addDays();
    open();
    auto breakfast = editor->waypointAtIndexPath({0, 0});
    ASSERT_EQ("breakfast", breakfast->note.value_or(""));
    Editor::WaypointChange change;
    // One day and two hours after the start of the first day, so it falls on the second.
    change.date = core::Date(kDay1 + kDay + 2 * kHour);
    editor->updateWaypoint(breakfast, change);
    // Breakfast was the only waypoint in "1_0", so that section disappears and the others move up
    // by one. "2_0" becomes the third section, which is why the path below has section 2.
    EXPECT_EQ((std::vector<std::string>{"1_12", "1_11", "2_0"}), sectionKeys());
    auto path = editor->indexPathForWaypoint(breakfast);
    ASSERT_TRUE(path);
    EXPECT_EQ(2, path->section);
    EXPECT_TRUE(breakfast->lastModified.optional().has_value());
}

// --- Deleting --------------------------------------------------------------------------

TEST_F(TripEditTest, DeletingTheLastOfASectionTakesItsHeaderAndPlaceRow) {
    makeRemote();
    addDays();
    open();
    // Section 1 is "1_12", where the temple is the only waypoint. The text is checked first, so
    // that a change in the sections does not lead the test to delete another row.
    auto temple = editor->waypointAtIndexPath({1, 0});
    ASSERT_EQ("temple", temple->note.value_or(""));
    ASSERT_TRUE(rltest::deleteRowByFinger(waypoints(), {1, 0}));
    settle(0.3);
    // The emptied section goes together with its header, and its place goes from the column, which
    // shrinks from two rows to one.
    EXPECT_EQ((std::vector<std::string>{"1_0", "1_11", "2_0"}), sectionKeys());
    EXPECT_EQ(3, waypoints()->numberOfSections());
    EXPECT_EQ(1, placeList()->numberOfRowsInSection(0));
    EXPECT_TRUE(api.requestsTo("/trips/77/delete_waypoint/").empty()) << "never uploaded";
}

// Runs the same stroke from five places of a row, then shows the exceptions: a row being typed in
// does not open, a photo row does, and an upward stroke still scrolls.
TEST_F(TripEditTest, AFingerMovingLeftFromAnywhereOnAMomentOpensItsDeleteButtonAndNothingElse) {
    makeCurrent();
    addDays();
    auto photo = textPoint(kDay1 + 5 * kHour, "");
    photo->setType(OstraWaypointType::Photo);
    trip->points.push_back(photo);
    open();
    auto table = waypoints();
    const ui::IndexPath row{0, 0};
    auto cell = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(table->cellForRowAtIndexPath(row));
    ASSERT_TRUE(cell);
    // Where a finger may come down on the row: what it would otherwise do
    // (type, open the date wheels, the place search, the privacy sheet) must not happen.
    const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> starts{{"text", cell->textView},
                                                                                {"time", cell->timeButton},
                                                                                {"place", cell->locationButton},
                                                                                {"privacy", cell->privacyButton},
                                                                                {"row", cell->contentView()}};
    for (const auto& [what, view] : starts) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(view);
        // The point handed to swipe() is the middle of the stroke. With a length of 120 it lies 60
        // points left of the centre, so the finger comes down at the centre and lifts 120 points
        // to the left.
        const ui::Rect b = view->bounds();
        // The stroke starts at the view's centre and runs 120 points left.
        ASSERT_TRUE(ui::sim::swipe(view, ui::SwipeDirectionLeft, 120, ui::Point{b.midX() - 60, b.midY()}));
        settle();
        EXPECT_EQ(table->indexPathForSwipedRow(), row);
        ASSERT_TRUE(cell->deleteConfirmationButton());
        EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle().value_or(""), "Delete");
        EXPECT_FALSE(cell->isEditingText()) << "no typing began";
        EXPECT_FALSE(editorNav->presentedViewController()) << "nothing opened over the editor";
        EXPECT_FALSE(editor->popoverController) << "no popover";
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "no sheet";
        // A tap beside it, on the row, closes it and does nothing else.
        ASSERT_TRUE(ui::sim::tap(cell, ui::Point{cell->bounds().midX() / 2, cell->bounds().midY()}));
        settle();
        EXPECT_FALSE(table->indexPathForSwipedRow());
        EXPECT_FALSE(cell->isEditingText());
    }
    // A row whose text is being typed keeps its text: no Delete button.
    ASSERT_TRUE(ui::sim::tap(cell->textView));
    settle();
    ASSERT_TRUE(cell->isEditingText());
    // swipeRowOpen() reports whether the row opened. While its text is typed it must not, and the
    // typing must go on undisturbed.
    EXPECT_FALSE(rltest::swipeRowOpen(table, row));
    EXPECT_TRUE(cell->isEditingText());
    // A finger on the day's header ends the typing.
    ASSERT_TRUE(ui::sim::tap(table->headerViewForSection(0)));
    settle();
    ASSERT_FALSE(cell->isEditingText());
    // A photo row too, and its Delete button deletes it.
    const auto photoPath = editor->indexPathForWaypoint(photo);
    // Looked up by its waypoint, since where the photo stands depends on the moments that
    // addDays() has made.
    ASSERT_TRUE(photoPath);
    ASSERT_TRUE(rltest::deleteRowByFinger(table, *photoPath));
    settle(0.5);
    EXPECT_FALSE(hasPoint(photo));
    EXPECT_FALSE(editor->indexPathForWaypoint(photo));
    // A finger moving up still scrolls the moments.
    table->setContentOffset({0, 0});
    // Fetched after the scroll to the top, where the first row is on the screen. The stroke's
    // middle lies 100 points above the row's centre, so a stroke of 200 begins on the centre.
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(ui::sim::swipe(first, ui::SwipeDirectionUp, 200,
                               ui::Point{first->bounds().midX(), first->bounds().midY() - 100}));
    settle();
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_FALSE(table->indexPathForSwipedRow());
}

TEST_F(TripEditTest, AnUploadedWaypointOfTheCurrentTripOfflineStaysWithAToast) {
    makeCurrent();
    auto point = textPoint(kDay1, "sent");
    // A server id and a sync date make this an uploaded moment, which cannot be deleted on the
    // tablet alone: the server has to agree, and here it answers with a 503.
    point->remoteId = 501;
    point->syncDate = core::Date(kDay1);
    trip->points.push_back(point);
    api.on("POST", "/trips/77/delete_waypoint/", Reply::json({{"prompt", "offline"}}, 503));
    open();
    ASSERT_TRUE(rltest::deleteRowByFinger(waypoints(), {0, 0}));
    // The toast comes with the failed answer, so it is the sign that the request is over. Checking
    // earlier would find the row there in any case.
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::Toast::history().empty(); }));
    settle();
    EXPECT_TRUE(hasPoint(point));
    EXPECT_EQ(1, waypoints()->numberOfSections());
    // After the failure the row must be usable as before: no longer in editing, neither the table
    // nor the cell, and with its Delete button closed.
    EXPECT_FALSE(waypoints()->isEditing());
    EXPECT_FALSE(waypoints()->indexPathForSwipedRow()) << "the row's Delete button closed with the failure";
    EXPECT_FALSE(waypoints()->cellForRowAtIndexPath({0, 0})->isEditing());
}

TEST_F(TripEditTest, DeletingAWaypointWhileItUploadsStopsTheSyncFirst) {
    makeCurrent();
    auto point = textPoint(kDay1, "going up");
    // The moment is marked as going up and the service is set to Working below, which together
    // look like an upload in progress without a real one.
    point->syncing = true;
    trip->points.push_back(point);
    open();
    auto service = OstraSyncService::sharedInstance();
    service->setStatus(OstraSyncStatus::Working);
    ASSERT_TRUE(rltest::deleteRowByFinger(waypoints(), {0, 0}));
    // Checked without a wait, because the sync has to be stopped as part of the deletion. An
    // upload that ran on could still create a moment on the server that is no longer in the trip.
    EXPECT_NE(OstraSyncStatus::Working, service->status());
    settle(0.3);
    EXPECT_FALSE(hasPoint(point));
}

TEST_F(TripEditTest, AFailedRemoteEditShowsThePreviousValuesAgain) {
    makeRemote();
    auto point = textPoint(kDay1, "before");
    // The id is part of the address the edit is sent to, so it must agree with the 9 in the
    // prepared answer.
    point->remoteId = 9;
    point->syncDate = core::Date(kDay1);
    trip->points.push_back(point);
    api.on("POST", "/trips/77/waypoints/9/edit/", Reply::json({{"prompt", "no"}}, 500));
    open();
    Editor::WaypointChange change;
    change.text = "after";
    editor->updateWaypoint(point, change);
    // The new text shows before the server has answered. The refusal then brings back the old one,
    // and the moment itself stays in the trip.
    EXPECT_EQ("after", point->note.value_or(""));
    ASSERT_TRUE(rltest::runUntil([&] { return point->note.value_or("") == "before"; }));
    EXPECT_TRUE(hasPoint(point));
}

// --- Photos ----------------------------------------------------------------------------

TEST_F(TripEditTest, APhotoWhoseFileIsGoneIsSkipped) {
    makeCurrent();
    open();
    const auto dir = home.root() / "Pictures";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream at its end, so the whole picture is on disk before an
        // asset is made from it.
        std::ofstream out(dir / "a.jpg", std::ios::binary);
        out << rltest::sampleJpeg(64, 48);
    }
    auto present = std::make_shared<media::Asset>(dir / "a.jpg", "a.jpg");
    auto gone = std::make_shared<media::Asset>(dir / "gone.jpg", "gone.jpg");
    // The missing file comes first on purpose of the check: an import that stopped at the first
    // failure would add no photo at all, while one is expected.
    editor->addImageWaypoints({gone, present});
    settle();
    size_t photos = 0;
    for (size_t i = 0; i < trip->points.size(); ++i) photos += trip->points.objectAt(i)->hasPhoto() ? 1 : 0;
    EXPECT_EQ(1u, photos);
    EXPECT_TRUE(editorNav->isViewLoaded());
    EXPECT_FALSE(editor->hasAssetsLibrary());
}

// "+ Photos" as a finger gives it on an uploaded trip: the album, a photo,
// Next; the editor then shows the photo's row beside the trip's text, and
// the server gets the photo.
TEST_F(TripEditTest, PlusPhotosByTapsShowsTheNewPhotoRowAndSendsIt) {
    makeRemote();
    trip->points.push_back(textPoint(kDay1, "breakfast"));
    // Access is granted beforehand, so that the picker can show its albums.
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    // The folder "Alps" inside the library's folder is the album that alpsByTaps() opens. The
    // picture is written before the picker comes up, so it is found there.
    const auto file = media::PhotoLibrary::folder() / "Alps" / "lake.jpg";
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << rltest::sampleJpeg(64, 48);
    }
    api.on("POST", "/trips/77/add_waypoint/", Reply::json({{"id", 556}}));
    open();
    auto photos = alpsByTaps();
    ASSERT_TRUE(photos);
    ASSERT_EQ(photos->assets.size(), 1u);
    ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 0}));
    ASSERT_TRUE(ui::sim::tap(photos->nextButton));
    // A single photo closes the picker straight from Next; with two photos a place binder comes in
    // between, as the test of the import shows.
    settle(0.6);
    EXPECT_FALSE(editorNav->presentedViewController()) << "the picker is gone";
    ASSERT_EQ(trip->points.size(), 2u);
    // Both rows are in the editor's list, each of its kind.
    std::vector<std::string> kinds;
    for (int section = 0; section < waypoints()->numberOfSections(); ++section)
        for (int row = 0; row < waypoints()->numberOfRowsInSection(section); ++row) {
            // Each row is brought into view before its cell is asked for, since a table keeps
            // cells only for the rows it shows. The loops go over all sections, so the test need
            // not know the day the photo falls on.
            waypoints()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
            waypoints()->layoutIfNeeded();
            auto cell = waypoints()->cellForRowAtIndexPath({section, row});
            ASSERT_TRUE(cell);
            EXPECT_FALSE(cell->isHidden());
            EXPECT_GT(cell->frame().height(), 0);
            kinds.push_back(cell->className());
        }
    // Sorted, because only the two kinds matter here and not which of them stands first.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"RLPadTripEditWaypointImageCell", "RLPadTripEditWaypointTextCell"}));
    ASSERT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/trips/77/add_waypoint/").empty(); }, 10))
        << "the photo goes to the server";
    const auto sent = api.requestsTo("/trips/77/add_waypoint/").front();
    bool jpeg = false;
    // A JPEG file begins with the bytes FF D8. One part of the request that begins with them shows
    // that the picture was sent and not only the fields about it.
    for (const auto& part : sent.parts) jpeg |= part.bytes.size() > 2 && part.bytes.compare(0, 2, "\xFF\xD8") == 0;
    EXPECT_TRUE(jpeg) << "with the picture itself";
}

// Photos picked by taps: a trip's first photos leave the list on the trip's
// name (the editor a new trip opens on); photos added to a trip that has
// moments already are followed to the last of them.
TEST_F(TripEditTest, AnImportKeepsAFirstTripOnItsNameAndFollowsLaterPhotos) {
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    for (int i = 0; i < 4; ++i) {
        const auto file = media::PhotoLibrary::folder() / "Alps" / ("lake" + std::to_string(i) + ".jpg");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << rltest::sampleJpeg(64, 48);
    }
    // The two rounds differ only in the six moments added beforehand, and that decides where the
    // list stands after the import.
    for (bool hadMoments : {false, true}) {
        SCOPED_TRACE(hadMoments ? "a trip with moments" : "a new trip");
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        trip->setName("Lakes and rails");
        if (hadMoments)
            for (int day = 0; day < 6; ++day) trip->points.push_back(textPoint(kDay1 + day * kDay, "day " + std::to_string(day + 1)));
        makeCurrent();
        open();
        auto photos = alpsByTaps();
        ASSERT_TRUE(photos);
        auto picker = std::dynamic_pointer_cast<RLPadImagePickerViewController>(editorNav->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_EQ(photos->assets.size(), 4u);
        // Two photos, through the place binder.
        ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 0}));
        ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 1}));
        ASSERT_TRUE(ui::sim::tap(photos->nextButton));
        settle(0.6);
        // The picker is a navigation controller, so the last entry of its stack is the page now
        // shown. If it were still the photo page, the binder would have been skipped.
        auto binder = picker->viewControllers().back();
        ASSERT_NE(binder, photos) << "two photos pass the place binder";
        ASSERT_TRUE(padtest::tapButton(binder->view(), core::localized("DONE"))) << "done without places";
        settle(0.6);
        // Waits for both signs, the picker gone and the photos in the trip: two in a new trip, and
        // six moments plus two photos, so eight, in the other.
        ASSERT_TRUE(rltest::runUntil([&] { return !editorNav->presentedViewController() && trip->points.size() == (hadMoments ? 8u : 2u); }, 10));
        settle(0.5);
        auto t = waypoints();
        const ui::Rect shown(t->contentOffset(), t->bounds().size);
        auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(t->tableHeaderView());
        ASSERT_TRUE(header);
        const auto name = header->inputBorderView->convertRectToView(header->inputBorderView->bounds(), t);
        // The last row of the last section, where the new photos are expected to end, as the
        // earlier moments lie on days from kDay1 on.
        const int lastSection = t->numberOfSections() - 1;
        const auto last = t->rectForRowAtIndexPath({lastSection, t->numberOfRowsInSection(lastSection) - 1});
        if (hadMoments) {
            EXPECT_TRUE(shown.intersects(last)) << "the last new photo is in view";
        } else {
            // The intersection equals the name's box only if the box lies wholly inside the
            // visible part. An offset of minus the top inset is the table's resting position at
            // its very top, so the list has not moved at all.
            EXPECT_EQ(shown.intersection(name), name) << "the trip's name is in view";
            EXPECT_EQ(t->contentOffset().y, -t->contentInset().top);
        }
        closeEditor();
    }
}

TEST_F(TripEditTest, AFailedUploadOfANewPhotoRemovesItWithAToast) {
    makeRemote();
    api.on("POST", "/trips/77/add_waypoint/", Reply::json({{"prompt", "no"}}, 500));
    open();
    const auto dir = home.root() / "Pictures";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "b.jpg", std::ios::binary);
        out << rltest::sampleJpeg(64, 48);
    }
    editor->addImageWaypoints({std::make_shared<media::Asset>(dir / "b.jpg", "b.jpg")});
    settle();
    // The steps are waited for in their order: the request goes out, the refusal brings the toast,
    // and only then does the waypoint leave the trip. Checking the trip first could find it still
    // there.
    ASSERT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/trips/77/add_waypoint/").empty(); }));
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::Toast::history().empty(); }));
    settle(0.3);  // a never-uploaded waypoint goes 0.25 s later
    EXPECT_TRUE(trip->points.empty());
    EXPECT_EQ(0, waypoints()->numberOfSections());
    bool toasted = false;
    for (const auto& toast : ui::Toast::history()) toasted |= toast->text() == core::localized("ERROR_UPLOAD_PHOTO_FAILED");
    EXPECT_TRUE(toasted);
}

// --- Screen ----------------------------------------------------------------------------

TEST_F(TripEditTest, ThePrivacySheetNeverOffersMoreThanTheTrip) {
    struct Case {
        int trip;
        std::vector<int> choices;
    };
    // The choices begin at the trip's own value and go on to 2. A trip at 1 offers 1 and 2; a trip
    // at 2 leaves only 2.
    for (const auto& c : {Case{0, {0, 1, 2}}, Case{1, {1, 2}}, Case{2, {2}}})
        EXPECT_EQ(c.choices, Editor::privacyChoices(c.trip)) << c.trip;
}

TEST_F(TripEditTest, TappingAPlaceScrollsBothTablesToIt) {
    makeRemote();
    addDays();
    // Twelve texts a minute apart lie between the first days and the far place, enough to put its
    // section below the visible part. They have no place, so the column gets only one more row.
    for (int i = 0; i < 12; ++i) trip->points.push_back(textPoint(kDay1 + 2 * kDay + i * 60, "filler"));
    trip->points.push_back(textPoint(kDay1 + 3 * kDay, "far", place(20, "Far")));
    open();
    ASSERT_EQ(3u, editor->places()->size());
    // The column shows the trip's places by name, each row under a finger.
    ASSERT_FALSE(placeList()->isHidden());
    window->layoutIfNeeded();
    // Row 2 is the last of the three places. It is checked by name and for being reachable by a
    // finger before the tap, so a failure tells which of these went wrong.
    auto far = std::dynamic_pointer_cast<RLPadTripEditPOICell>(placeList()->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->titleLabel->text(), "Far");
    ASSERT_TRUE(ui::sim::isHittable(far));
    const double before = waypoints()->contentOffset().y;
    ASSERT_TRUE(ui::sim::tap(far));
    settle(0.5);
    EXPECT_GT(waypoints()->contentOffset().y, before);
    // The last section belongs to the far place. The content may end before that section can reach
    // the top, so its start may be up to one screen height away from the offset.
    const auto target = waypoints()->rectForSection(static_cast<int>(sectionKeys().size()) - 1);
    EXPECT_NEAR(target.origin.y, waypoints()->contentOffset().y, waypoints()->bounds().size.height);
}

// A swipe on the short place column leaves moments scrolled into their days
// where they are; the header range still moves both while both show it.
TEST_F(TripEditTest, SwipingTheShortPlaceColumnKeepsTheMomentsWhereTheyAre) {
    makeRemote();
    addDays();
    // Thirty texts make the moments much longer than the screen, while the column keeps its two
    // places. This difference in length is what the test is about.
    for (int i = 0; i < 30; ++i) trip->points.push_back(textPoint(kDay1 + 2 * kDay + i * 60, "filler"));
    open();
    window->layoutIfNeeded();
    auto list = waypoints();
    const auto middle = ui::Point{list->bounds().midX(), list->bounds().midY()};
    ASSERT_TRUE(ui::sim::swipe(list, ui::SwipeDirectionUp, 300, middle));
    settle();
    const double scrolled = list->contentOffset().y;
    // The list must have gone past its header. While the header is in view both tables move
    // together, and a swipe on the column could then rightly move the moments too.
    ASSERT_GT(scrolled, RLPadTripEditHeaderView::kHeight) << "the moments are into their days";
    auto column = placeList();
    for (auto direction : {ui::SwipeDirectionUp, ui::SwipeDirectionDown}) {
        SCOPED_TRACE(static_cast<int>(direction));
        ASSERT_TRUE(ui::sim::swipe(column, direction, 60, ui::Point{column->bounds().midX(), column->bounds().midY()}));
        settle();
        // Compared exactly: the two swipes on the column, one up and one down, may not move the
        // moments by even a point.
        EXPECT_EQ(list->contentOffset().y, scrolled) << "not sent back to the first day";
    }
}

// Any text of the screen being typed (not only the editor's own) ends
// before "+ Text" acts.
TEST_F(TripEditTest, TheAddButtonsEndAnyTypingFirst) {
    makeCurrent();
    trip->points.push_back(textPoint(kDay1, "one"));
    open();
    // A field the editor knows nothing about, put straight into its view. If the button ended only
    // the typing of the rows and the trip's name, this field would keep the keyboard.
    auto field = ui::TextField::create({{0, 0}, {100, 30}});
    editor->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(ui::sim::tap(editor->addTextButton.lock())) << "the add button takes the finger";
    settle();
    EXPECT_FALSE(field->isFirstResponder()) << "the typing ended";
    EXPECT_EQ(2u, trip->points.size()) << "and a text was added";
}

// Opens the place search from two rows. The one with a place hands over a valid coordinate and is
// closed without a choice; the one without hands over an invalid coordinate and then gets the
// place chosen.
TEST_F(TripEditTest, APlaceSearchOpensWithTheWaypointsCentreOnlyWhenItIsValidAndItsChoiceBecomesThePlace) {
    makeCurrent();
    auto nowhere = textPoint(kDay1, "nowhere");
    trip->points.push_back(nowhere);
    trip->points.push_back(textPoint(kDay1 + kHour, "at the lake", place(11, "West Lake")));
    open();
    // The number is the section, 1 for the moment at the lake and 0 for the one without a place.
    // The lake comes first, because the round for 0 changes its moment's place.
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(waypoints()->cellForRowAtIndexPath({row, 0}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::sim::tap(cell->locationButton)) << "the row's place button takes the finger";
        settle();
        auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(
            editor->navigationController()->presentedViewController());
        ASSERT_TRUE(sheet) << "the real place picker opens";
        auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(pad::topOf(sheet));
        ASSERT_TRUE(search);
        EXPECT_EQ(trip, search->trip);
        EXPECT_EQ(row == 1, geo::CoordinateIsValid(search->coordinate));
        // The editor learns of the chosen place only through this block, so without it the choice
        // below would have no effect.
        ASSERT_TRUE(sheet->finishBlock) << "the editor's block is taken";
        if (row == 1) {
            renderPng(window, "trip_edit_place_sheet.png");
            // The sheet's page holds its title and close button, and a shadow
            // sets the sheet off from the editor's bar of the same cream.
            const ui::Rect page = search->view()->convertRectToView(search->view()->bounds(), window);
            EXPECT_GE(page.minY(), window->bounds().minY());
            EXPECT_LE(page.maxY(), window->bounds().maxY());
            // The title and the button have different types, so both are turned into plain view
            // pointers to go through the same four checks.
            for (const std::shared_ptr<ui::View>& part : {std::shared_ptr<ui::View>(search->titleView),
                                                         std::shared_ptr<ui::View>(search->closeButton)}) {
                const ui::Rect shown = part->convertRectToView(part->bounds(), window);
                EXPECT_GE(shown.minY(), page.minY());
                EXPECT_GE(shown.minX(), page.minX());
                EXPECT_LE(shown.maxX(), page.maxX());
                EXPECT_LE(shown.maxY(), page.maxY());
            }
            EXPECT_GT(sheet->view()->layer()->shadowOpacity, 0);
            editor->navigationController()->dismissViewControllerAnimated(false);
            settle();
            continue;
        }
        // Choosing a place closes the picker and makes it the waypoint's.
        auto cafe = place(31, "Lakeside Cafe");
        // Reports the choice as a tap on a search result would. The sheet must then close by
        // itself and the moment carry the place with id 31.
        sheet->didSelectPlace(cafe);
        settle();
        EXPECT_FALSE(editor->navigationController()->presentedViewController());
        ASSERT_TRUE(nowhere->poi());
        EXPECT_EQ(31u, nowhere->poi()->id);
    }
}

TEST_F(TripEditTest, TheDatePickerRunsInTheWaypointsZoneAndTheRowChangesOnlyWhenItCloses) {
    makeCurrent();
    // Twenty hours into the first day, chosen so that the date differs between UTC and the
    // waypoint's zone eight hours ahead.
    auto point = textPoint(kDay1 + 20 * kHour, "late");
    point->timezone = core::TimeZone::timeZoneForSecondsFromGMT(8 * 3600);
    trip->points.push_back(point);
    open();
    auto cell = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(waypoints()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::sim::tap(cell->timeButton)) << "the row's time button takes the finger";
    settle();
    ASSERT_TRUE(editor->popoverController);
    auto picker = std::dynamic_pointer_cast<RLPadDatePickerViewController>(editor->popoverController->contentViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->timeZone);
    // 8 * 3600 is 28,800 seconds. The picker must take the zone from the waypoint and not from the
    // device.
    EXPECT_EQ(8 * 3600, picker->timeZone->secondsFromGMT(*point->date));
    // 2014-01-01 21:00 UTC is 05:00 the next morning in the waypoint's zone: the wheels show 05.
    (void)picker->view();
    // Index 3 is the hour and index 2 the day: 21:00 plus eight hours is 29:00, so the wheels show
    // 5 o'clock on the 2nd. Without the zone they would show 21 and 1.
    EXPECT_EQ(5, picker->setNowTimeShow(3));
    EXPECT_EQ(2, picker->setNowTimeShow(2));
    const core::Date chosen(kDay1 + 30 * kHour);
    EXPECT_EQ(core::Date(kDay1 + 20 * kHour), *point->date) << "nothing changes while it is open";
    ASSERT_TRUE(picker->finishBlock);
    // Calls the block that the picker hands its date to when it is done. Up to this call the
    // waypoint keeps its old date; after it, the chosen one, thirty hours into the first day.
    picker->finishBlock(chosen);
    EXPECT_EQ(chosen, *point->date);
}

// While a text is typed every button of the bars still answers, each the
// same way: it ends the typing (committing what was typed, as any ending
// does) and does what it names. A text that may not end (a written one
// emptied) keeps the keyboard, says why, and the button does nothing.
TEST_F(TripEditTest, TheBarAnswersWhileATextIsTyped) {
    enum class Typing { NewText, TripName, EmptiedText };
    enum class Bar { Back, Settings, AddText, AddPhotos };
    struct Case {
        const char* what;
        Typing typing;
        Bar bar;
        bool acts;
    };
    // Three kinds of typing times four buttons, so all twelve combinations are here. Only an
    // emptied text keeps a button from acting, whichever button it is.
    const Case cases[] = {
        {"back while a new text is written", Typing::NewText, Bar::Back, true},
        {"settings while a new text is written", Typing::NewText, Bar::Settings, true},
        {"settings while the trip's name is typed", Typing::TripName, Bar::Settings, true},
        {"back while the trip's name is typed", Typing::TripName, Bar::Back, true},
        {"back while a written text is emptied", Typing::EmptiedText, Bar::Back, false},
        {"settings while a written text is emptied", Typing::EmptiedText, Bar::Settings, false},
        {"+ text while a new text is written", Typing::NewText, Bar::AddText, true},
        {"+ text while the trip's name is typed", Typing::TripName, Bar::AddText, true},
        {"+ text while a written text is emptied", Typing::EmptiedText, Bar::AddText, false},
        {"+ photos while a new text is written", Typing::NewText, Bar::AddPhotos, true},
        {"+ photos while the trip's name is typed", Typing::TripName, Bar::AddPhotos, true},
        {"+ photos while a written text is emptied", Typing::EmptiedText, Bar::AddPhotos, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        trip->setName("Lakes");
        auto written = textPoint(kDay1, "one");
        trip->points.push_back(written);
        makeCurrent();
        // Exits add up over the rounds, and the check for "back" compares the whole list, so it
        // has to start empty.
        exits.clear();
        open();
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(editorNav);
        ASSERT_TRUE(nav);
        switch (c.typing) {
        case Typing::NewText:
            ASSERT_TRUE(ui::sim::tap(editor->addTextButton.lock()));
            // The new row first scrolls into view and takes the keyboard, which needs longer than
            // the usual settle.
            settle(0.7);
            break;
        case Typing::TripName: {
            auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(waypoints()->tableHeaderView());
            ASSERT_TRUE(header);
            ASSERT_TRUE(ui::sim::tap(header->titleField)) << "the name takes the finger";
            break;
        }
        case Typing::EmptiedText: {
            auto row = std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(waypoints()->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(row);
            ASSERT_TRUE(ui::sim::tap(row->textView)) << "the row's text takes the finger";
            break;
        }
        }
        settle();
        auto input = ui::Responder::currentFirstResponder();
        ASSERT_TRUE(input) << "a text is being typed";
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // A row's text is a text view and the trip's name a text field, so the class tells what to
        // type. The name becomes "Lakes and rails" from "Lakes" and the words added.
        if (auto text = std::dynamic_pointer_cast<ui::TextView>(input)) {
            if (c.typing == Typing::EmptiedText)
                while (!text->text().empty()) ASSERT_TRUE(text->deleteBackward());
            else
                ASSERT_TRUE(text->insertText("Tea by the lake"));
        } else if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) {
            ASSERT_TRUE(field->insertText(" and rails"));
        }
        const size_t alerts = ui::AlertView::shownAlerts().size();
        // Taken once the typing has begun, so for a new text its row is already counted: two
        // points here, and one in the other two kinds of typing.
        const size_t points = trip->points.size();
        std::shared_ptr<ui::View> button;
        switch (c.bar) {
        // Back is the bar's left item and the settings its right one. The two add buttons belong
        // to the editor itself.
        case Bar::Back: button = nav->navigationBar()->viewForItem(editor->navigationItem()->leftBarButtonItem()); break;
        case Bar::Settings:
            button = nav->navigationBar()->viewForItem(editor->navigationItem()->rightBarButtonItem());
            break;
        case Bar::AddText: button = editor->addTextButton.lock(); break;
        case Bar::AddPhotos: button = editor->addImageButton.lock(); break;
        }
        ASSERT_TRUE(button);
        ASSERT_TRUE(ui::sim::tap(button)) << "the bar's button takes the finger while the keyboard is up";
        settle(0.6);
        if (!c.acts) {
            EXPECT_TRUE(ui::Responder::currentFirstResponder()) << "the emptied text is still typed";
            ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1) << "and the user is told why";
            EXPECT_EQ(ui::AlertView::shownAlerts().back()->title.value_or(""), core::localized("ERROR_WAYPOINT_TEXT_EMPTY"));
            // The refusal has to stop everything behind it: no exit, no popover, no picker, no new
            // text, and the waypoint still reads "one". The alert is closed at the end, so that
            // the editor can be left.
            EXPECT_TRUE(exits.empty());
            EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
            EXPECT_FALSE(editorNav->presentedViewController()) << "no picker opened";
            EXPECT_EQ(points, trip->points.size()) << "no text added";
            EXPECT_EQ("one", written->note.value_or(""));
            ASSERT_TRUE(padtest::tapAlertButton(ui::AlertView::shownAlerts().back(), 0));
            settle();
        } else {
            // Compared with the old input and not with nothing, because after "+ text" a new row
            // has the keyboard.
            EXPECT_NE(ui::Responder::currentFirstResponder(), input) << "the typing ended";
            EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts);
            // What was typed is kept.
            if (c.typing == Typing::NewText) {
                // The first text and the one just typed make two. "+ text" adds a further empty
                // one that is being written, so there are three.
                ASSERT_EQ(c.bar == Bar::AddText ? 3u : 2u, trip->points.size());
                bool kept = false;
                for (size_t i = 0; i < trip->points.size(); ++i)
                    kept = kept || trip->points.objectAt(i)->note.value_or("") == "Tea by the lake";
                EXPECT_TRUE(kept);
            } else {
                EXPECT_EQ("Lakes and rails", trip->name().value_or(""));
            }
            switch (c.bar) {
            case Bar::Back: EXPECT_EQ(exits, (std::vector<std::string>{"back"})) << "the editor closed"; break;
            case Bar::Settings:
                EXPECT_TRUE(exits.empty());
                EXPECT_EQ(1u, ui::PopoverController::visiblePopovers().size()) << "the settings opened";
                break;
            case Bar::AddText:
                EXPECT_TRUE(exits.empty());
                // The field that was typed in has given up the keyboard, as checked above, so a
                // text view found here must be the new row's.
                EXPECT_TRUE(std::dynamic_pointer_cast<ui::TextView>(ui::Responder::currentFirstResponder()))
                    << "a new text is being written";
                if (c.typing == Typing::TripName) {
                    EXPECT_EQ(points + 1, trip->points.size()) << "a text was added";
                }
                break;
            case Bar::AddPhotos:
                EXPECT_TRUE(exits.empty());
                EXPECT_FALSE(ui::Responder::currentFirstResponder());
                EXPECT_TRUE(std::dynamic_pointer_cast<RLPadImagePickerViewController>(editorNav->presentedViewController()))
                    << "the photo picker opened";
                break;
            }
        }
        // Closes whatever this round has opened, so that nothing reaches into the next. An emptied
        // text still has the keyboard at this point and does not end when asked, therefore its end
        // is forced.
        for (const auto& popover : ui::PopoverController::visiblePopovers()) popover->dismissPopoverAnimated(false);
        if (editorNav->presentedViewController()) editorNav->dismissViewControllerAnimated(false);
        if (ui::Responder::currentFirstResponder()) (void)editor->view()->endEditing(true);
        closeEditor();
    }
}

// The bubble lies under the add buttons, over the header's top: the trip's
// name and date move below it while it shows, a long name written smaller
// rather than cut, and come back when it goes.
TEST_F(TripEditTest, TheTutorialLeavesTheTripsNameAndDateInView) {
    // Two characters twenty-five times give fifty, as many as the name of fifty W. Those two are
    // the widest names, one in Latin letters and one in Chinese.
    std::string fiftyHan;
    for (int i = 0; i < 25; ++i) fiftyHan += "湖山";
    for (const std::string& name : {std::string("Lakes"), std::string("Lakes and rails by the Gotthard line"),
                                   std::string(50, 'W'), fiftyHan}) {
        SCOPED_TRACE(name);
        // Forgets that the tutorial was shown. It comes only once, so without this the second name
        // would find no bubble to move away from.
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(
            RLTutorialManager::pageKey(Editor::kClassName, 0));  // a new installation for each name
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        trip->setName(name);
        makeCurrent();
        open();
        auto header = std::dynamic_pointer_cast<RLPadTripEditHeaderView>(waypoints()->tableHeaderView());
        ASSERT_TRUE(header);
        auto onScreen = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
        // Where the name stands without the bubble. The same rectangle is expected again at the
        // end, after the bubble has gone.
        const auto centred = onScreen(header->inputBorderView);
        // As a new trip's editor comes up: its album picker opens over it,
        // and is left without photos.
        editor->performSegueWithIdentifier(Editor::kSegueImagePicker, ui::Value(std::static_pointer_cast<ui::ViewController>(editor)));
        settle(0.6);
        ASSERT_TRUE(editorNav->presentedViewController());
        // Leaves the picker by its back button, without a photo, so the trip is still empty. The
        // tutorial shows once the picker is gone.
        ASSERT_TRUE(padtest::tapButton(editorNav->presentedViewController()->view(), core::localized("PAD_PICKER_BACK")));
        settle(0.6);
        ASSERT_FALSE(editorNav->presentedViewController());
        ASSERT_TRUE(editor->isTutorialShown());
        const auto bubble = onScreen(editor->tutorialImageView.lock());
        const auto box = onScreen(header->inputBorderView);
        const auto date = onScreen(header->dateLabel);
        EXPECT_FALSE(box.intersects(bubble)) << "the name's box lies under the bubble";
        EXPECT_FALSE(date.intersects(bubble)) << "the date lies under the bubble";
        EXPECT_GE(box.minX(), onScreen(header).minX());
        EXPECT_LE(date.maxY(), onScreen(header).maxY()) << "the date stays on the header";
        // The whole name shows in its field.
        const double needed = gfx::TextMeasurer::current().lineWidth(name, *header->titleField->font());
        EXPECT_LE(needed, header->titleField->bounds().width() + 1);
        EXPECT_GE(date.width(), header->dateLabel->sizeThatFits({1e4, 1e4}).width);
        renderPng(editorNav->view(), "trip_edit_tutorial.png");
        // This button ends the tutorial, after which the header goes back to its usual
        // arrangement.
        ASSERT_TRUE(ui::sim::tap(editor->addImageButton.lock()));
        settle();
        EXPECT_FALSE(editor->isTutorialShown());
        EXPECT_EQ(onScreen(header->inputBorderView), centred) << "the name is back where it was";
        closeEditor();
    }
}

TEST_F(TripEditTest, TheTutorialShowsOnceAndOnlyOnAnEmptyTrip) {
    makeCurrent();
    open();
    // Started directly, without the picker that comes before it for a new trip. The trip has no
    // waypoint, which the tutorial needs.
    editor->startTutorial();
    EXPECT_TRUE(editor->isTutorialShown());
    ASSERT_TRUE(ui::sim::tap(editor->addImageButton.lock())) << "the photo button takes the finger; it stops it";
    settle();
    EXPECT_FALSE(editor->isTutorialShown());
    // The second call finds the page recorded as seen and does nothing, although the trip is still
    // empty.
    editor->startTutorial();
    EXPECT_FALSE(editor->isTutorialShown()) << "recorded as shown";
}

}  // namespace
