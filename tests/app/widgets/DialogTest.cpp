// The modal dialog base: made from its nib, shown over a host, found by
// tag, moved above the keyboard, dismissed.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/RLBaseDialog.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// A dialog of the app's kind: a full view with a 200-point panel.
class SampleDialog : public RLBaseDialog {
public:
    // The nib is registered under this name, and create is given just the type, so the two have to
    // agree for the dialog to be found.
    static constexpr const char* kClassName = "SampleDialog";
    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    void initialize() override {
        RLBaseDialog::initialize();
        // Counted after the base's own set-up, so a test can tell how often a dialog was
        // initialised.
        ++initializations;
    }
    int initializations = 0;

    static void registerNib() {
        // A function-local static runs its initialiser once per process, so SetUp may call this
        // before each test without registering the nib again.
        static const bool done = [] {
            ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
                auto dialog = std::make_shared<SampleDialog>(ui::Rect{0, 0, 320, 480});
                // The panel starts centred in the 480-point dialog: (480 - 200) / 2 = 140. It is
                // assigned before awakeFromNib, so it already exists when the dialog wakes.
                dialog->dialogView = ui::View::create({20, 140, 280, 200});
                dialog->addSubview(dialog->dialogView);
                dialog->awakeFromNib();
                return {ui::Value(dialog)};
            });
            return true;
        }();
        (void)done;
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SampleDialog::registerNib();
        window->makeKeyAndVisible();
        window->addSubview(host);
    }
    // Posts the notification directly, without a real keyboard. A height of 216 puts its top at
    // 480 - 216 = 264. Hiding sends the same frame as showing, so a listener has to go by the
    // notification's name.
    static void keyboard(bool showing, double height) {
        core::UserInfo info;
        info.set(core::UIKeyboardFrameEndUserInfoKey, ui::Keyboard::rectJson({0, 480 - height, 320, height}));
        core::NotificationCenter::defaultCenter()->post(
            showing ? core::UIKeyboardWillShowNotification : core::UIKeyboardWillHideNotification, nullptr, info);
    }

    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<ui::View> host = ui::View::create({0, 0, 320, 480});
};

TEST_F(DialogTest, MadeFromItsNibInitialisedAndAboveItsSiblings) {
    auto dialog = RLBaseDialog::create<SampleDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tag, RLBaseDialog::kDialogTag);
    EXPECT_EQ(dialog->layer()->zPosition, 5);
    EXPECT_EQ(dialog->initializations, 2) << "once from the nib, once more by create";

    // Initialising twice must not make the keyboard move the panel twice over.
    const size_t before = ui::Animation::runningCount();
    keyboard(true, 216);
    // One more animation means one reaction to the keyboard; a second registration from the second
    // initialisation would add another.
    EXPECT_EQ(ui::Animation::runningCount(), before + 1);
}

TEST_F(DialogTest, ShownOverTheHostFoundByTagAndGoneAfterTheFade) {
    EXPECT_EQ(RLBaseDialog::dialogInView(host), nullptr);
    EXPECT_EQ(RLBaseDialog::dialogInView(nullptr), nullptr);
    auto dialog = RLBaseDialog::create<SampleDialog>();
    int shown = 0, gone = 0;
    dialog->onShown = [&] { ++shown; };
    dialog->onDismiss = [&] { ++gone; };
    // Made lower than the nib's 480 points, so the frame check fails unless showing fits the
    // dialog to its host.
    host->setFrame({0, 0, 320, 400});
    dialog->showInView(host);
    EXPECT_EQ(dialog->superview(), host);
    EXPECT_EQ(dialog->frame(), host->bounds());
    EXPECT_EQ(RLBaseDialog::dialogInView(host), dialog);
    EXPECT_EQ(shown, 0) << "told when the fade has ended";
    rltest::advance(RLBaseDialog::kTransitionDuration);
    EXPECT_EQ(shown, 1);

    dialog->dismiss();
    // The dialog has left its host as soon as dismiss returns, so a search by tag no longer finds
    // it; the callback is checked after the transition time.
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(RLBaseDialog::dialogInView(host), nullptr);
    rltest::advance(RLBaseDialog::kTransitionDuration);
    EXPECT_EQ(gone, 1);

    dialog->showInView(host);  // again after a dismissal
    rltest::advance(RLBaseDialog::kTransitionDuration);
    EXPECT_EQ(shown, 2);
    dialog->showInView(nullptr);
}

TEST_F(DialogTest, ThePanelCentresInWhatTheKeyboardLeavesFree) {
    auto dialog = RLBaseDialog::create<SampleDialog>();
    dialog->setFrame({0, 0, 320, 480});
    // Not shown: the panel still follows the keyboard.
    keyboard(true, 216);
    // The keyboard leaves 480 - 216 = 264 points free, and the panel of 200 is centred in them:
    // (264 - 200) / 2 = 32. Once the keyboard hides it returns to 140.
    EXPECT_EQ(dialog->dialogView->frame().y(), 32);
    keyboard(false, 216);
    EXPECT_EQ(dialog->dialogView->frame().y(), 140);

    dialog->showInView(host);
    rltest::advance(RLBaseDialog::kTransitionDuration);
    keyboard(true, 216);
    EXPECT_EQ(dialog->dialogView->frame().y(), 32);

    // A dialog that is gone hears nothing more.
    auto panel = dialog->dialogView;
    dialog->dismiss();
    rltest::advance(RLBaseDialog::kTransitionDuration);
    dialog.reset();
    keyboard(false, 216);
    // A dialog still listening would have moved the panel back to 140.
    EXPECT_EQ(panel->frame().y(), 32);

    // A dialog without a panel ignores the keyboard.
    auto bare = std::make_shared<SampleDialog>(ui::Rect{0, 0, 320, 480});
    // Made without the nib, so there is no panel and initialize has to be called by hand.
    bare->initialize();
    keyboard(true, 216);
    EXPECT_EQ(bare->dialogView, nullptr);
}

// Its nib is registered with a loader that returns an empty list, so create has to give null
// instead of a dialog that never came from the nib.
struct EmptyDialog : RLBaseDialog {
    static constexpr const char* kClassName = "EmptyDialog";
    using RLBaseDialog::RLBaseDialog;
};

TEST_F(DialogTest, ANibThatGivesNoDialogMakesNone) {
    ui::Nib::registerNib("EmptyDialog", [](const ui::Value&) -> std::vector<ui::Value> { return {}; });
    EXPECT_EQ(RLBaseDialog::create<EmptyDialog>(), nullptr);
}

}  // namespace
