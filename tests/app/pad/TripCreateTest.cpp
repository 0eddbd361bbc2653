// The tablet's new-trip panel: the name check, the privacy wheel, and what
// creating a trip does, in order, from the trip tab of the root.
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadRootTabBarController.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

using EditorStandIn = padtest::FakeScreen<82>;
using PickerStandIn = padtest::FakeScreen<83>;

class TripCreateTest : public padtest::PadTest {
protected:
    void SetUp() override {
        padtest::PadTest::SetUp();
        // Registered before a panel exists, so a create request sent at any point of a test finds
        // an answer.
        api.on("POST", "/trips/create/", padtest::Reply::json(Json{{"id", 4242}}));
        // The editor notes, when it gets the trip, what was done before.
        fakescreens::registerStandIn<EditorStandIn>(pad::kTripEditScene)
            .anyValue("trip", [this](EditorStandIn& self, const ui::Value& value) {
                self.values["trip"] = value;
                auto trip = value.object<OstraTrip>();
                // The null check on trip matters: with no current trip, a missing trip would
                // compare equal to it and be noted as "current".
                steps.push_back(trip && OstraModel::sharedInstance()->currentTripInfo() == trip ? "current" : "not current");
                // The status is read at the moment of the handover, so "syncing" can only appear
                // if the sync was already under way by then.
                steps.push_back(OstraSyncService::sharedInstance()->status() == OstraSyncStatus::Working ? "syncing"
                                                                                                         : "idle");
                steps.push_back("editor has the trip");
            });
        // No value hooks here: the tests recognise the picker by its type alone.
        fakescreens::registerStandIn<PickerStandIn>("RLPadImagePickerViewController");
    }
    void TearDown() override {
        ui::ClassRegistry::shared().unregisterClass(pad::kTripEditScene);
        ui::ClassRegistry::shared().unregisterClass("RLPadImagePickerViewController");
        padtest::PadTest::TearDown();
    }

    // The panel as the trip tab shows it to a signed-in user without a trip.
    std::shared_ptr<RLPadTripCreateViewController> openPanel() {
        // User and trip are settled before the root starts and the tab is touched, because what
        // the tab shows depends on both.
        signIn();
        OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
        if (!startRoot()) return nullptr;
        touchTab(RLPadRootTabBarController::kLocalTripTab);
        // The panel is looked up among the root's child controllers, not as a presented screen.
        // That is why the tests take a null parentViewController() as the sign that it closed.
        for (const auto& child : root->childViewControllers())
            if (auto panel = std::dynamic_pointer_cast<RLPadTripCreateViewController>(child)) {
                // Runs the fade-in to its end, so each caller starts with a settled panel.
                rltest::advance(RLPadTripCreateViewController::kFadeDuration);
                rltest::drain();
                return panel;
            }
        // A fatal ASSERT works only in functions returning void, so the failure is recorded here
        // and null returned; the callers' ASSERT_TRUE(panel) then ends the test before the pointer
        // is used.
        ADD_FAILURE() << "no new-trip panel on the root";
        return nullptr;
    }

    // Filled in handover order, three entries for each trip the editor receives. It starts empty
    // in every test, as GoogleTest builds a new fixture object for each.
    std::vector<std::string> steps;
};

TEST_F(TripCreateTest, TheTripTabShowsThePanelOverTheRoot) {
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->view()->superview(), root->view());
    EXPECT_EQ(panel->view()->frame(), root->view()->bounds());
    // Its own ground: nothing of the root under it shows through the clear wheel.
    ASSERT_TRUE(panel->view()->backgroundColor());
    EXPECT_EQ(panel->view()->backgroundColor()->a(), 1.0);
    EXPECT_EQ(panel->view()->alpha(), 1.0);
    EXPECT_FALSE(panel->privacySelector->isHidden()) << "the wheel shows once the fade has ended";
    ASSERT_EQ(panel->privacySelector->numberOfRowsInComponent(0), 3);
    // The order is part of the contract: the row index ends up as the trip's privacy, so row 2,
    // PRIVATE, is stored as 2.
    const char* keys[] = {"PUBLIC_PRIVACY", "FRIEND_ONLY", "PRIVATE"};
    for (int row = 0; row < 3; ++row) {
        auto label = std::dynamic_pointer_cast<ui::Label>(panel->privacySelector->viewForRow(row, 0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), core::localized(keys[row]));
        EXPECT_EQ(label->textColor, gfx::Color::white());
    }
    // Rendered before the back button is tapped, while the panel is still on the root.
    renderPng(root->view(), "trip_create.png");
    // The clock over the dark ground is drawn light, and dark again after.
    auto app = ui::Application::sharedApplication();
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);

    ASSERT_TRUE(ui::sim::tap(panel->backButton)) << "the back button takes the finger";
    // Leaving fades too, so the panel is detached only once this time has passed.
    rltest::advance(RLPadTripCreateViewController::kFadeDuration);
    rltest::drain();
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_FALSE(panel->view()->superview());
    EXPECT_FALSE(panel->parentViewController());
    EXPECT_FALSE(OstraModel::sharedInstance()->currentTripInfo()) << "leaving creates nothing";
}

// The panel's close button is named in the app's language, and that name
// closes it.
TEST_F(TripCreateTest, TheCloseButtonIsNamedInTheAppsLanguage) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before openPanel(), so the panel is built in this language. The expected text is
        // looked up after the switch as well and follows it.
        core::setPreferredLanguages({language});
        auto panel = openPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->backButton->accessibilityLabel, core::localized("CANCEL"));
        // Finds the button by its spoken name instead of the backButton member, so a wrong or
        // missing name fails here.
        ASSERT_TRUE(padtest::tapButton(panel->view(), core::localized("CANCEL")));
        rltest::advance(RLPadTripCreateViewController::kFadeDuration);
        rltest::drain();
        EXPECT_FALSE(panel->parentViewController()) << "the panel closed";
    }
    // The language is global state and would otherwise carry over into later tests.
    core::setPreferredLanguages({"en"});
}

TEST_F(TripCreateTest, BadNamesAreRefusedUnderTheNameWhichTakesTheFocus) {
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    struct Case {
        const char* name;
        std::string typed;
        const char* errorKey;
    };
    // Length counts after trimming: blanks and line breaks alone leave nothing and are "empty", "
    // a " leaves one character and is "short", and 51 is one over the limit of 50.
    const Case cases[] = {
        {"empty", "", "ERROR_TRIP_NAME_EMPTY"},
        {"spaces and line breaks", "  \n \n ", "ERROR_TRIP_NAME_EMPTY"},
        {"one letter between spaces", " a ", "ERROR_TRIP_NAME_SHORT"},
        {"51 characters", std::string(51, 'x'), "ERROR_TRIP_NAME_LONG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->tripNameTextField->setText(c.typed);
        // Focus is dropped first, so finding it on the field later proves that this refusal put it
        // there, not an earlier pass.
        panel->tripNameTextField->resignFirstResponder();
        // The history grows over time, so the count is compared before and after the tap instead
        // of with zero.
        const size_t toasts = ui::Toast::history().size();
        ASSERT_TRUE(ui::sim::tap(panel->createButton)) << "the create button takes the finger";
        rltest::drain();
        EXPECT_EQ(ui::Toast::history().size(), toasts) << "nothing over the wheel";
        EXPECT_FALSE(panel->nameNotice->isHidden());
        EXPECT_EQ(panel->nameNotice->text(), core::localized(c.errorKey));
        // Between the name and the wheel, touching neither.
        EXPECT_GE(panel->nameNotice->frame().minY(), panel->tripNameTextField->frame().maxY());
        EXPECT_LE(panel->nameNotice->frame().maxY(), panel->privacySelector->frame().minY());
        EXPECT_TRUE(panel->tripNameTextField->isFirstResponder()) << "the name takes the focus";
        EXPECT_FALSE(OstraModel::sharedInstance()->currentTripInfo());
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(panel->parentViewController(), root);
        // The user answers it by typing: it goes with the first letter.
        ASSERT_TRUE(panel->tripNameTextField->insertText("L"));
        EXPECT_TRUE(panel->nameNotice->isHidden()) << "the notice stays after the name changed";
    }
    // Checked once after the loop, so it covers all the refused names together.
    EXPECT_EQ(api.requestCount("/trips/create/"), 0u);
}

TEST_F(TripCreateTest, CreatingMakesTheTripCurrentThenOpensTheEditorAndItsPicker) {
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    // The longest name allowed, padded below to 54 characters with two spaces in front and a space
    // and a line break behind. It passes only if the length is measured after trimming.
    const std::string fifty(50, 'k');
    panel->tripNameTextField->setText("  " + fifty + " \n");
    panel->privacySelector->selectRow(2, 0);
    ASSERT_TRUE(ui::sim::tap(panel->createButton)) << "the create button takes the finger";
    // Runs the pending work without moving the clock, so the checks up to the advance below see
    // the editor presented but its picker not yet opened.
    rltest::drain();

    // Before any answer of the server the trip is current.
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->name().value_or(""), fifty) << "stored trimmed";
    EXPECT_EQ(trip->privacy, 2);
    EXPECT_TRUE(trip->shouldUpload);
    // Comparing the whole list fixes the order and also shows that the editor got the trip just
    // once.
    EXPECT_EQ(steps, (std::vector<std::string>{"current", "syncing", "editor has the trip"}));

    // The root presents the editor, not the panel, so the editor stays up when the panel is
    // removed.
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    auto editor = std::dynamic_pointer_cast<EditorStandIn>(stack->topViewController());
    ASSERT_TRUE(editor);
    // The very same object, not an equal copy: what the editor changes is changed in the current
    // trip.
    EXPECT_EQ(editor->object<OstraTrip>("trip"), trip);

    // Once the editor is up (the presentation's end on the loop's clock):
    // its photo picker, then the panel goes.
    EXPECT_FALSE(editor->presentedViewController());
    rltest::advance(1);
    rltest::drain();
    ASSERT_TRUE(editor->presentedViewController());
    auto picker = pad::topOf(editor->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<PickerStandIn>(picker));
    // The panel fades out only after the picker is up, which takes a further fade duration on the
    // clock.
    rltest::advance(RLPadTripCreateViewController::kFadeDuration);
    rltest::drain();
    EXPECT_FALSE(panel->parentViewController());
    EXPECT_FALSE(panel->view()->superview());
    // The sync service's check sent the trip to the server.
    EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/create/") > 0; }, 10, "the create request"));
}

TEST_F(TripCreateTest, ANameOfFiftyCharactersPassesTheCheck) {
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    panel->tripNameTextField->setText(std::string(50, 'z'));
    // Asks the check directly instead of tapping, so both sides of the limit are tried on one
    // panel: 50 passes, 51 is refused, and no editor opens in between.
    EXPECT_TRUE(panel->shouldPerformSegueWithIdentifier(RLPadTripCreateViewController::kSegueToTripEdit, {}));
    panel->tripNameTextField->setText(std::string(51, 'z'));
    EXPECT_FALSE(panel->shouldPerformSegueWithIdentifier(RLPadTripCreateViewController::kSegueToTripEdit, {}));
}

}  // namespace
