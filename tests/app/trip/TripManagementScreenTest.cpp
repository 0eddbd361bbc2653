// The uploaded-trip settings: the rows, the name check, what a save sends
// (privacy kept unless the switch was moved), what success and failure do
// to the trip and the form, leaving with and without changes, the cover
// chooser opened from the cover row, and the screen reached by name.
#include "app/trip/OstraRemoteTripManagementViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/RemoteEditingTestSupport.h"

namespace tripsettings {
namespace {

using namespace remotetest;
using wptest::Reply;

// Drives the settings screen through its own controls against faked server answers. The
// constructor registers an accepted update as the default; a test that wants another answer calls
// api.on() for the same path before it saves. open() builds a fresh screen for the one shared
// uploaded trip, the test then types, flips or taps, and the checks read three places: the request
// that was sent, the trip object, and what nav shows on top. Since the trip outlives a pass of a
// table loop, whatever an earlier pass changed in it is still there unless it is set back.
class TripManagementScreenTest : public RemoteEditingTest {
protected:
    std::shared_ptr<OstraRemoteTripManagementViewController> screen;
    std::shared_ptr<ui::ViewController> opener = std::make_shared<ui::ViewController>();

    TripManagementScreenTest() { api.on("POST", "/trips/update/", Reply::json({{"id", kUploadedTripId}})); }

    // The privacy goes into the trip before editTrip() hands it over, because the switch takes its
    // opening position from it. No push follows here, unlike in the tests that make the screen by
    // name: editTrip() itself is expected to bring the screen on top of the opener. The opener is
    // there so that leaving has somewhere to go.
    void open(int privacy = 0) {
        uploaded->privacy = privacy;
        showOnRoot(opener);
        screen = OstraRemoteTripManagementViewController::initWithDefaultView();
        screen->editTrip(uploaded);
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    // Compares the controller on top with the current screen, so it turns false once the screen is
    // left, and it speaks about the newest screen only, since open() replaces the pointer.
    bool shown() const { return nav->topViewController() == screen; }
    void type(const std::string& name) { screen->nameField->setText(name); }
    // Taps the switch as a finger does.
    void flipSwitch() { ASSERT_TRUE(ui::sim::tap(screen->privacySwitch)); }
    // Counts matches over the whole toast history, not just what is visible now. A loop that may
    // raise the same toast twice therefore has to take the count beforehand and look for one more.
    // Each comparison yields 0 or 1 and is added to the sum.
    size_t toasts(const char* key) const {
        size_t n = 0;
        for (const auto& t : ui::Toast::history()) n += t->text() == core::localized(key);
        return n;
    }
    // Waits for one more update request than there was before the tap, so it works in a loop
    // without clearing the recorded requests. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value; when nothing was sent, the check on the empty list returns a
    // blank request instead of calling back() on nothing.
    rltest::RecordedRequest saveAndWait() {
        const size_t before = api.requestCount("/trips/update/");
        EXPECT_TRUE(tapOk(screen));
        EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") > before; }, 5));
        auto sent = api.requestsTo("/trips/update/");
        return sent.empty() ? rltest::RecordedRequest{} : sent.back();
    }
    void settle() { rltest::advance(1); }
};

TEST_F(TripManagementScreenTest, NamesAreCheckedBeforeAnythingIsSent) {
    // Fifty is the longest name accepted, counted after trimming. The second row types 2 blanks,
    // 50 letters and a line end, 53 in all, and still passes. Length is counted in UTF-16 units:
    // the four bytes in the fifth row are one character of two units, so that name measures 52 and
    // is too long.
    const std::string fifty(50, 'n');
    struct Case {
        const char* name;
        std::string typed;
        const char* problem;  // nullptr: sent
    };
    const Case cases[] = {
        {"50 units", fifty, nullptr},
        {"50 units inside blanks", "  " + fifty + "\n", nullptr},
        {"two characters", "Go", nullptr},
        {"51 units", fifty + "x", "ERROR_TRIP_NAME_LONG"},
        {"50 units and a character of two", fifty + "\xF0\x9F\x97\xBB", "ERROR_TRIP_NAME_LONG"},
        {"one character", "K", "ERROR_TRIP_NAME_SHORT"},
        {"blanks only", "     ", "ERROR_TRIP_NAME_EMPTY"},
        {"nothing", "", "ERROR_TRIP_NAME_EMPTY"},
        {"line ends only", "\n\n", "ERROR_TRIP_NAME_EMPTY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Requests of earlier passes are dropped here, since the checks below expect exactly none
        // or exactly one update.
        api.clearRequests();
        type(c.typed);
        // The name problems repeat in the table, for example three rows end in the empty-name
        // toast, so the check is for one more than before rather than for a total.
        const size_t before = c.problem ? toasts(c.problem) : 0;
        ASSERT_TRUE(tapOk(screen));
        rltest::advance(1);
        if (c.problem) {
            ASSERT_EQ(toasts(c.problem), before + 1);
            EXPECT_EQ(ui::Toast::history().back()->position(), ui::ToastPosition::Top);
            // The clock has already run a second since the tap, so a request sent a little late
            // would be caught too.
            EXPECT_EQ(api.requestCount("/trips/update/"), 0u);
            EXPECT_TRUE(shown());
            EXPECT_EQ(screen->nameField->text(), c.typed) << "the typed name stays";
        } else {
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") == 1; }, 5));
            // The request carries the trimmed name, though the field was filled with the blanks
            // around it.
            EXPECT_EQ(api.requestsTo("/trips/update/")[0].formValue("name"), core::trimWhitespace(c.typed));
        }
        settle();
    }
}

// The switch has two positions for three privacy values: 0 opens it on, 1 and 2 both open it off.
// What is sent depends on where the switch ends up compared with where it began. A private trip
// flipped twice is off again and still sends 2, flipped once it sends 0, and a public trip
// switched off sends 1, not 2.
TEST_F(TripManagementScreenTest, TheSwitchDecidesThePrivacyOnlyOnceMoved) {
    struct Case {
        const char* name;
        int privacy;
        bool switchOnAtOpening;
        int flips;
        const char* sent;
    };
    const Case cases[] = {
        {"public, untouched", 0, true, 0, "0"},
        {"public, switched off", 0, true, 1, "1"},
        {"friends, untouched", 1, false, 0, "1"},
        {"friends, switched on", 1, false, 1, "0"},
        {"private, untouched, renamed", 2, false, 0, "2"},
        {"private, switched on and off again", 2, false, 2, "2"},
        {"private, switched on", 2, false, 1, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.privacy);
        EXPECT_EQ(screen->privacySwitch->isOn(), c.switchOnAtOpening);
        // With 0 flips the switch is never touched, which is the case that must send the old value
        // back unchanged.
        for (int i = 0; i < c.flips; ++i) flipSwitch();
        type("Renamed trip");
        auto sent = saveAndWait();
        EXPECT_EQ(sent.formValue("id"), "501");
        EXPECT_EQ(sent.formValue("privacy"), std::string(c.sent));
        // The trip takes the new privacy only when the save succeeds, so the test waits for the
        // screen to leave before it reads the trip.
        ASSERT_TRUE(rltest::runUntil([&] { return !shown(); }, 5));
        EXPECT_EQ(uploaded->privacy, std::stoi(c.sent)) << "the trip keeps what was sent";
    }
}

TEST_F(TripManagementScreenTest, ASuccessStoresTheTrimmedNameMarksTheTripAndLeaves) {
    // The answer is held back for 0.3 seconds so that there is a moment in which the save is under
    // way. It takes the place of the immediate answer set in the constructor.
    api.on("POST", "/trips/update/", Reply::json({{"id", kUploadedTripId}}).after(0.3));
    open(2);
    type("  Kyoto in the rain \n");
    ASSERT_TRUE(tapOk(screen));
    // This has to come straight after the tap, before the clock runs on: once the answer is in,
    // the bar takes touches again, as checked further down.
    EXPECT_FALSE(nav->navigationBar()->userInteractionEnabled) << "the bar takes no touches while saving";
    ASSERT_TRUE(rltest::runUntil([&] { return !shown(); }, 5));
    settle();
    EXPECT_EQ(uploaded->name().value_or(""), "Kyoto in the rain");
    EXPECT_EQ(uploaded->privacy, 2);
    EXPECT_TRUE(uploaded->dirty);
    EXPECT_TRUE(nav->navigationBar()->userInteractionEnabled);
    // A plain count of 1 is enough because this test saves once and success is what raises this
    // toast.
    ASSERT_EQ(toasts("INFO_SETTING"), 1u);
    EXPECT_EQ(api.requestsTo("/trips/update/")[0].formValue("name"), "Kyoto in the rain");
}

// Three ways to fail: a refusal with a readable reason, an answer that cannot be parsed, and a
// connection that drops. In each the trip must keep its old name, privacy and dirty mark, while
// the form keeps what the user entered, so that the save can be tried again without typing.
TEST_F(TripManagementScreenTest, AFailedOrUnansweredSaveKeepsTheTripAndTheForm) {
    struct Case {
        const char* name;
        Reply reply;
        bool alert;
    };
    const Case cases[] = {
        {"refused with a prompt", Reply::json({{"prompt", "Name taken"}, {"error_code", 40001}}, 400), true},
        {"a broken answer", Reply::text("{not json", "application/json", 500), false},
        {"the network went", Reply::dropped(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("POST", "/trips/update/", c.reply);
        // The name and the mark are set back for each pass so that every case starts from the same
        // trip and a change made by one cannot pass for the result of the next.
        uploaded->setName(std::string("Autumn in Kyoto"));
        uploaded->dirty = false;
        open(1);
        // Privacy 1 opens with the switch off, so one flip turns it on and a successful save would
        // have stored 0. After the failure the trip must still say 1 while the switch stays on.
        flipSwitch();
        type("Kyoto again");
        const size_t alertsBefore = ui::AlertView::shownAlerts().size();
        ASSERT_TRUE(tapOk(screen));
        // The bar taking touches again is the one sign of the end that all three failures share,
        // since two of them are not expected to show an alert.
        ASSERT_TRUE(rltest::runUntil([&] { return nav->navigationBar()->userInteractionEnabled; }, 10));
        settle();
        EXPECT_TRUE(shown());
        EXPECT_EQ(uploaded->name().value_or(""), "Autumn in Kyoto");
        EXPECT_EQ(uploaded->privacy, 1);
        EXPECT_FALSE(uploaded->dirty);
        EXPECT_EQ(screen->nameField->text(), "Kyoto again") << "the typed name survives";
        EXPECT_TRUE(screen->privacySwitch->isOn());
        if (c.alert) {
            auto alerts = ui::AlertView::shownAlerts();
            ASSERT_GT(alerts.size(), alertsBefore);
            EXPECT_EQ(alerts.back()->title.value_or(""), core::localized("ERROR_UPDATE_TRIP_FAIL"));
            EXPECT_EQ(alerts.back()->message.value_or(""), "Name taken");
            // Closes the alert so that it does not lie over the screen that the next pass opens.
            alerts.back()->tapButtonAtIndex(0);
        }
        EXPECT_EQ(toasts("INFO_SETTING"), 0u);
    }
}

// Back leaves at once when nothing changed, and otherwise asks first. The last row is the one to
// know: privacy 2 opens with the switch off, and that counts as a change even though nobody
// touched anything, while privacy 1, also off, does not.
TEST_F(TripManagementScreenTest, LeavingWithChangesAsksWhetherToSave) {
    struct Case {
        const char* name;
        int privacy;
        std::string typed;  // empty: unchanged
        bool flip;
        bool asks;
    };
    const Case cases[] = {
        {"nothing changed", 0, "", false, false},
        {"friends, unchanged", 1, "", false, false},
        {"a new name", 0, "Kyoto", false, true},
        {"the switch moved", 0, "", true, true},
        {"private, unchanged: off counts as changed", 2, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.privacy);
        if (!c.typed.empty()) type(c.typed);
        if (c.flip) flipSwitch();
        // Alerts shown in earlier passes stay in this list, so a quiet exit is proved by the
        // length not growing.
        const size_t before = ui::AlertView::shownAlerts().size();
        ASSERT_TRUE(tapBack(screen));
        settle();
        if (!c.asks) {
            EXPECT_FALSE(shown());
            EXPECT_EQ(ui::AlertView::shownAlerts().size(), before);
            continue;
        }
        EXPECT_TRUE(shown());
        auto alert = ui::AlertView::frontAlert();
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->title.has_value());
        EXPECT_EQ(alert->message.value_or(""), core::localized("SAVE_SETTING_OR_NOT"));
        // Giving up is the cancel button of the alert, so a cancel discards the changes and
        // leaves; it does not return to the form.
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("GIVEUP"));
        ASSERT_TRUE(alert->tapButtonWithTitle(core::localized("GIVEUP")));
        settle();
        EXPECT_FALSE(shown()) << "giving up leaves";
        // A total of 0 holds for all passes because the one save of this test comes after the
        // loop. A save placed before it would break this line.
        EXPECT_EQ(api.requestCount("/trips/update/"), 0u);
    }
    // SAVE saves.
    open(0);
    // A new name is enough to make the back button ask; the alert's other answer then goes through
    // the same update request as the OK button.
    type("Kyoto by night");
    ASSERT_TRUE(tapBack(screen));
    settle();
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapButtonWithTitle(core::localized("SAVE")));
    ASSERT_TRUE(rltest::runUntil([&] { return !shown(); }, 5));
    EXPECT_EQ(api.requestsTo("/trips/update/").back().formValue("name"), "Kyoto by night");
}

TEST_F(TripManagementScreenTest, TheCoverRowOpensTheChooserAndShowsTheChoice) {
    auto kyoto = serverPhoto(91, "kyoto", 1700000000);
    auto lake = serverPhoto(92, "lake", 1700000100);
    // The first photo is the cover at the start and the second is the one to be chosen, so the URL
    // and the id checked below can come only from the new choice.
    kyoto->cover = true;
    uploaded->points = {kyoto, lake};
    uploaded->coverUrl = *kyoto->image_m;
    api.on("POST", "/trips/501/change_cover/", Reply::json({{"ok", true}}));
    open(0);
    ASSERT_TRUE(screen->hasCover());
    // A finger on the caption reaches the row's button (over it).
    (void)ui::sim::tap(screen->changeCoverLabel);
    rltest::advance(1);
    // The cast checks the type of the screen on top: it yields null if the tap opened something
    // else or nothing.
    auto chooser = std::dynamic_pointer_cast<OstraTripCoverViewController>(nav->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->waypointHasPhotos.size(), 2u);
    // Section 0, item 1 is the second of the two photos, the lake with id 92. The choice is made
    // by calling the chooser directly, not by a tap.
    chooser->setImageSelected(true, 0, 1);
    rltest::advance(1);
    EXPECT_TRUE(shown()) << "the chooser went back to the settings";
    ASSERT_TRUE(uploaded->coverUrl);
    // The trip already points to the new picture here, before the test has waited for the
    // change_cover request to be sent.
    EXPECT_EQ(uploaded->coverUrl->absoluteString(), lake->image_m->absoluteString());
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/501/change_cover/") == 1; }, 5));
    EXPECT_EQ(api.requestsTo("/trips/501/change_cover/")[0].formValue("waypoint_id"), "92");
    EXPECT_TRUE(rltest::runUntil([&] { return screen->cover->image() != nullptr; }, 5));
}

TEST_F(TripManagementScreenTest, MadeByNameItShowsItsThreeRows) {
    showOnRoot(opener);
    // The privacy is set before make(), because the trip is handed over there as a property and
    // not through open().
    uploaded->privacy = 1;
    auto made =
        ScreenByName::make("OstraRemoteTripManagementViewController", {{"editTrip", ui::Value(uploaded)}}, "test");
    screen = std::dynamic_pointer_cast<OstraRemoteTripManagementViewController>(made);
    ASSERT_TRUE(screen);
    nav->pushViewController(screen, true);
    rltest::advance(1);
    window->layoutIfNeeded();
    ASSERT_TRUE(shown());
    EXPECT_EQ(screen->ostraTitle(), core::localized("TRIP_SETTING"));
    EXPECT_EQ(screen->nameField->text(), "Autumn in Kyoto");
    EXPECT_FALSE(screen->privacySwitch->isOn());
    // The heights are whole numbers, which a double holds exactly, so they can be compared with
    // plain equality. Their order must match the rows array below.
    const double heights[] = {51, 170, 65};
    const std::shared_ptr<ui::View> rows[] = {screen->nameView, screen->photoCoverView, screen->privacyView};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(screen->table->rectForRowAtIndexPath(ui::IndexPath::forRow(r, 0)).height(), heights[r]);
        auto cell = screen->table->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0));
        ASSERT_TRUE(cell);
        // Each row has an identifier of its own, the row number plus one: "1", "2", "3". Its view
        // sits in that cell's content view.
        EXPECT_EQ(cell->reuseIdentifier(), std::to_string(r + 1));
        EXPECT_EQ(rows[r]->superview(), cell->contentView());
        EXPECT_LE(rows[r]->frame().height(), heights[r]);
    }
    EXPECT_EQ(screen->changeCoverLabel->text(), core::localized("CHANGE_COVER"));
    EXPECT_EQ(screen->changeCoverLabel->backgroundColor(), ui::Color::fromBytes(243, 173, 63));
    EXPECT_TRUE(screen->cover->image()) << "the placeholder of a trip without a cover";
    // The name field and the switch sit inside their rows.
    const auto field = screen->nameField->frame();
    // The frames are measured within their rows: 320 is the width allowed and 65 the height of the
    // third row, where the switch sits.
    EXPECT_GE(field.minX(), 0);
    EXPECT_LE(field.maxX(), 320);
    const auto sw = screen->privacySwitch->frame();
    EXPECT_LE(sw.maxX(), 320);
    EXPECT_LE(sw.maxY(), 65);
    keepPng("trip_management.png");
}

// Typing the name brings the keyboard; a finger on the empty screen under
// the rows reaches the button there, which closes it.
TEST_F(TripManagementScreenTest, ATapUnderTheRowsHidesTheKeyboard) {
    open(0);
    ASSERT_TRUE(ui::sim::tap(screen->nameField));
    rltest::advance(1);
    ASSERT_TRUE(screen->nameField->isFirstResponder());
    // Converting both rectangles with a null target puts them in the same coordinates; compared in
    // their own parents' coordinates, the edges would say nothing about which is lower.
    const ui::Rect rows = screen->table->convertRectToView(screen->table->bounds(), nullptr);
    const ui::Rect button = screen->backgroundButton->convertRectToView(screen->backgroundButton->bounds(), nullptr);
    EXPECT_GE(button.minY(), rows.maxY());
    // The tap lands on the button itself, not on a row over it.
    ASSERT_TRUE(ui::sim::tap(screen->backgroundButton));
    rltest::advance(1);
    EXPECT_FALSE(screen->nameField->isFirstResponder());
    EXPECT_EQ(screen->nameField->text(), "Autumn in Kyoto");
}

TEST_F(TripManagementScreenTest, OpenedByTripIdItReadsTheTripFromTheServer) {
    api.on("GET", "/trips/501/waypoints/",
           Reply::json({{"id", kUploadedTripId},
                        {"name", "Lisbon to Porto"},
                        {"privacy", 1},
                        {"cover_image", servedPhoto("cover")},
                        {"waypoints", Json::array()}}));
    showOnRoot(opener);
    auto made = ScreenByName::make("OstraRemoteTripManagementViewController", {{"tripId", ui::Value(501)}}, "test");
    screen = std::dynamic_pointer_cast<OstraRemoteTripManagementViewController>(made);
    ASSERT_TRUE(screen);
    nav->pushViewController(screen, false);
    // The screen is made with an id alone, so trip stays null until the server has answered; the
    // fields can be read only after that.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->trip != nullptr; }, 10, "the trip"));
    rltest::advance(1);
    EXPECT_EQ(screen->trip->travelId, kUploadedTripId);
    EXPECT_EQ(screen->nameField->text(), "Lisbon to Porto");
    EXPECT_FALSE(screen->privacySwitch->isOn());
    EXPECT_TRUE(screen->hasCover());
    EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/img/cover.jpg") == 1; }, 10, "the cover"));

    // A trip the server does not give leaves an empty form that sends nothing.
    auto missing = ScreenByName::make("OstraRemoteTripManagementViewController", {{"tripId", ui::Value(502)}}, "test");
    auto empty = std::dynamic_pointer_cast<OstraRemoteTripManagementViewController>(missing);
    ASSERT_TRUE(empty);
    nav->pushViewController(empty, false);
    // No answer is registered for 502. The wait is for the request to have gone out, then one more
    // second for its failure to arrive, because there is no change on the screen to wait for.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/502/waypoints/") > 0; }, 10));
    rltest::advance(1);
    EXPECT_FALSE(empty->trip);
    // The OK button still takes the tap without a trip behind it; what must not happen is an
    // update request, and nothing else in this test sends one.
    ASSERT_TRUE(tapOk(empty));
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/trips/update/"), 0u);
}

}  // namespace
}  // namespace tripsettings
