// The tablet trip editor reached as the user reaches it, by the "My trip"
// tab with a current trip: what its place column counts, and its rows'
// buttons while a text is typed.
#include <memory>
#include <string>

#include "app/pad/RLPadDatePickerViewController.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/pad/RLPadTripEditCells.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TextView.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/TripEditTestSupport.h"

namespace {

using namespace tripedittest;

// Adds to the shared fixture what these tests need: opening the editor through the tab bar,
// building a photo waypoint and fetching a row's cell. A test fills `trip`, calls openByTab(),
// then works on `editor`, `placeList()` and `row()`, and ends each round with closeEditor() so
// that the next round can present a new editor.
class TripEditRowsTest : public TripEditTest {
protected:
    // The current trip's editor, by a finger on the "My trip" tab.
    void openByTab() {
        // The trip has to be the current one before the tab is touched, because the touch is what
        // opens its editor. The helper returns void since the ASSERT macros leave a function
        // without a value.
        makeCurrent();
        startRoot();
        touchTab(RLPadRootTabBarController::kLocalTripTab);
        settle(1);
        editorNav = root->presentedViewController();
        ASSERT_TRUE(editorNav) << "the tab presents the editor";
        editor = std::dynamic_pointer_cast<Editor>(pad::topOf(editorNav));
        ASSERT_TRUE(editor);
        // places() is an optional that is still empty when the editor first appears. Waiting for
        // its value keeps the callers from counting place rows that are not there yet; the settle
        // after it lets the tables follow.
        ASSERT_TRUE(rltest::runUntil([&] { return editor->places().has_value(); }));
        settle();
    }
    // Builds a text waypoint with an empty note and then switches its type, so it counts as a
    // photo although no picture file belongs to it.
    std::shared_ptr<OstraWaypoint> photoPoint(double seconds, const std::shared_ptr<OstraPOI>& poi) {
        auto point = textPoint(seconds, "", poi);
        point->setType(OstraWaypointType::Photo);
        return point;
    }
    // Gives the first row of a section. The result is null when the table has no cell there or one
    // of another class, so callers assert it before use.
    std::shared_ptr<RLPadTripEditWaypointCell> row(int section) {
        return std::dynamic_pointer_cast<RLPadTripEditWaypointCell>(waypoints()->cellForRowAtIndexPath({section, 0}));
    }
};

// A place of texts only has no photo to count: its row says how many texts.
// A place with photos counts its photos, whatever texts it also holds.
TEST_F(TripEditRowsTest, ThePlaceColumnCountsPhotosAndSaysWhenAPlaceHasOnlyTexts) {
    struct Case {
        const char* language;
        const char* horn;  // one text
        const char* pier;  // two photos and a text
        const char* bath;  // one photo
    };
    // Traced from the points below: Zürichhorn gets one text, Bürkliplatz a photo, a text 60 s
    // later and a photo 120 s later, the Seebad one photo. Bürkliplatz therefore reads "2 photos",
    // its text left out of the count.
    const Case cases[] = {{"en", "1 text", "2 photos", "1 photo"}, {"zh-Hans", "1段文字", "2张", "1张"}};
    auto horn = place(41, "Zürichhorn");
    auto pier = place(42, "Bürkliplatz");
    auto bath = place(43, "Seebad Utoquai");
    trip->points.push_back(textPoint(kDay1, "Swans by the shore", horn));
    trip->points.push_back(photoPoint(kDay1 + kHour, pier));
    trip->points.push_back(textPoint(kDay1 + kHour + 60, "The boats leave from here", pier));
    trip->points.push_back(photoPoint(kDay1 + kHour + 120, pier));
    trip->points.push_back(photoPoint(kDay1 + 2 * kHour, bath));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        core::setPreferredLanguages({c.language});
        openByTab();
        ASSERT_EQ(placeList()->numberOfRowsInSection(0), 3);
        // Keyed by the place's name, so the checks below do not depend on row order. A name
        // missing from the column gives an empty string, which matches none of the expected
        // counts.
        std::map<std::string, std::string> shown;
        for (int r = 0; r < 3; ++r) {
            auto cell = std::dynamic_pointer_cast<RLPadTripEditPOICell>(placeList()->cellForRowAtIndexPath({0, r}));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            shown[cell->titleLabel->text()] = cell->countLabel->text();
            // A box of 10,000 by 10,000 leaves the label unconstrained, so sizeThatFits gives the
            // width of the whole text. A narrower frame would mean the count is cut off.
            EXPECT_GE(cell->countLabel->frame().width(), cell->countLabel->sizeThatFits({1e4, 1e4}).width)
                << cell->countLabel->text() << " shows whole";
        }
        EXPECT_EQ(shown["Zürichhorn"], c.horn);
        EXPECT_EQ(shown["Bürkliplatz"], c.pier);
        EXPECT_EQ(shown["Seebad Utoquai"], c.bath);
        renderPng(editorNav->view(), std::string("trip_edit_place_counts_") + c.language + ".png");
        closeEditor();
    }
    // The loop ends in zh-Hans and the language setting outlives it, so English is put back.
    core::setPreferredLanguages({"en"});
}

// While a moment's text is typed, the first tap on a row's button acts (and
// the typing ends, keeping what was typed), on its own row as on another.
// A written text emptied may not end: it says why once, and nothing opens.
TEST_F(TripEditRowsTest, ARowsButtonActsOnTheFirstTapWhileATextIsTyped) {
    enum class Button { Place, Date, Privacy };
    struct Case {
        const char* what;
        int typedRow;    // section of the row typed in
        int tappedRow;   // section of the row whose button is tapped
        Button button;
        bool emptied;    // the typed text is emptied instead of added to
    };
    // Section 0 holds the moment without a place and section 1 the one at Bürkliplatz. The cases
    // that tap a place button all tap row 0, whose button therefore still offers to add a place.
    const Case cases[] = {
        {"its own Add a place", 0, 0, Button::Place, false},
        {"its own date", 0, 0, Button::Date, false},
        {"its own privacy", 0, 0, Button::Privacy, false},
        {"another row's place", 1, 0, Button::Place, false},
        {"its own Add a place after the text was emptied", 0, 0, Button::Place, true},
    };
    // Two languages times five cases make ten rounds. Each builds its own trip, since a round
    // changes the note of the moment typed in.
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << language << ": " << c.what);
            trip = std::make_shared<OstraTrip>();
            trip->travelId = 77;
            trip->setName("Lakes");
            auto nowhere = textPoint(kDay1, "Tea");
            auto atPier = textPoint(kDay1 + kHour, "Boats", place(42, "Bürkliplatz"));
            trip->points.push_back(nowhere);
            trip->points.push_back(atPier);
            openByTab();
            auto typed = row(c.typedRow);
            ASSERT_TRUE(typed);
            ASSERT_TRUE(ui::sim::tap(typed->textView)) << "the text takes the finger";
            settle();
            ASSERT_TRUE(ui::Keyboard::shared().isVisible());
            // Characters go one at a time, as with the delete key. The assertion inside the loop
            // ends the test if a deletion is refused, so the loop cannot run on forever.
            if (c.emptied)
                while (!typed->textView->text().empty()) ASSERT_TRUE(typed->textView->deleteBackward());
            else
                ASSERT_TRUE(typed->textView->insertText(" by the lake"));
            const auto written = c.typedRow == 0 ? nowhere : atPier;
            // Read after the typing but before it ends: the waypoint still holds the old note
            // here, because typed text reaches it only when typing ends. For row 0 this is "Tea",
            // and the note expected later is "Tea by the lake".
            const std::string before = written->note.value_or("");
            auto tapped = row(c.tappedRow);
            ASSERT_TRUE(tapped);
            if (c.button == Button::Place) {
                EXPECT_EQ(tapped->locationButton->titleForState(ui::ControlStateNormal),
                          core::localized("TRIP_EDIT_ADD_PLACE"));
            }
            auto button = c.button == Button::Place ? tapped->locationButton
                          : c.button == Button::Date ? tapped->timeButton
                                                     : tapped->privacyButton;
            // Shown alerts pile up over the rounds, so later checks compare with the numbers taken
            // just before the tap instead of with fixed ones.
            const size_t alerts = ui::AlertView::shownAlerts().size();
            const size_t sheets = ui::ActionSheet::visibleSheets().size();
            ASSERT_TRUE(ui::sim::tap(button)) << "the button takes the first finger while the keyboard is up";
            settle(0.6);
            auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(
                editor->navigationController()->presentedViewController());
            // An emptied text refuses to end, so the waypoint keeps its old note. The alert is
            // dismissed first, then a text is typed again; only then can endTyping() succeed and
            // the editor be closed.
            if (c.emptied) {
                EXPECT_TRUE(typed->isEditingText()) << "the emptied text is still typed";
                ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1) << "said once why";
                EXPECT_FALSE(sheet) << "no place search opened";
                EXPECT_EQ(before, written->note.value_or(""));
                ASSERT_TRUE(padtest::tapAlertButton(ui::AlertView::shownAlerts().back(), 0));
                settle();
                typed->textView->insertText("Tea");
                ASSERT_TRUE(editor->endTyping());
            } else {
                EXPECT_FALSE(typed->isEditingText()) << "the typing ended";
                EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts);
                EXPECT_EQ(before + " by the lake", written->note.value_or("")) << "what was typed is kept";
                // Each branch checks what its button opened and then closes it without animation,
                // so nothing is left over the editor when closeEditor() runs.
                switch (c.button) {
                case Button::Place: {
                    ASSERT_TRUE(sheet) << "the place search opened";
                    auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(pad::topOf(sheet));
                    ASSERT_TRUE(search);
                    EXPECT_EQ(trip, search->trip);
                    editor->navigationController()->dismissViewControllerAnimated(false);
                    break;
                }
                case Button::Date: {
                    const auto popovers = ui::PopoverController::visiblePopovers();
                    ASSERT_EQ(1u, popovers.size()) << "the date wheels opened";
                    EXPECT_TRUE(std::dynamic_pointer_cast<RLPadDatePickerViewController>(
                        pad::topOf(popovers.front()->contentViewController())));
                    popovers.front()->dismissPopoverAnimated(false);
                    break;
                }
                case Button::Privacy: {
                    const auto shown = ui::ActionSheet::visibleSheets();
                    ASSERT_EQ(sheets + 1, shown.size()) << "the privacy sheet opened";
                    // Leaves through the cancel button, so no privacy is chosen.
                    shown.back()->dismissWithClickedButtonIndex(shown.back()->cancelButtonIndex, false);
                    break;
                }
                }
            }
            settle();
            closeEditor();
        }
    }
    core::setPreferredLanguages({"en"});
}

}  // namespace
