// Alerts and sheets with callbacks, the one-time alert, the alert texts of
// newer systems, the delegate-style dialog and the slide-up sheet.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/UIAlertView+iOS8Fix.h"
#include "app/widgets/OstraDialog.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// GoogleTest builds a new fixture for each test, so the temporary home and the window pointer are
// never shared between two tests. The window stays null until a test calls showWindow(), which the
// sheet tests do first because a sheet needs a view to be shown in.
class Alerts : public ::testing::Test {
protected:
    // Button titles such as "Got it" and "Confirm" are compared as English text below, so the
    // language is fixed before each test body runs.
    void SetUp() override { core::setPreferredLanguages({"en"}); }
    // The kind of screen is chosen before the window is created. Sheets behave differently on the
    // two: only the tablet case below gets a blank cancel entry.
    void showWindow(bool pad) {
        if (pad)
            ui::Screen::mainScreen().usePad();
        else
            ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    static std::vector<std::string> titles(const ui::AlertView& a) {
        std::vector<std::string> t;
        for (int i = 0; i < a.numberOfButtons(); ++i) t.push_back(a.buttonTitleAtIndex(i));
        return t;
    }
    static std::vector<std::string> titles(const ui::ActionSheet& s) {
        std::vector<std::string> t;
        for (int i = 0; i < s.numberOfButtons(); ++i) t.push_back(s.buttonTitleAtIndex(i));
        return t;
    }
    // Declared before the window, so it is destroyed after it: the window goes away while the home
    // still exists.
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
};

TEST_F(Alerts, TappingAnOtherButtonReportsItAndTheFirstOtherIndex) {
    // Each pair holds the tapped index and the index of the first other button.
    std::vector<std::pair<int, int>> dismissed;
    int cancelled = 0;
    RLAlertView::showWithTitle(
        "Title", "Message", "CANCEL", {"A", "B"},
        [&](int i, int first) {
            dismissed.push_back({i, first});
        },
        [&] { ++cancelled; });
    auto alert = ui::AlertView::frontAlert();
    ASSERT_NE(alert, nullptr);
    // Cancel takes index 0 and pushes the others up by one, so "B" reports {2, 1}. Subtracting the
    // second number from the first gives its place in the caller's list: 2 - 1 = 1.
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"CANCEL", "A", "B"}));
    alert->tapButtonWithTitle("B");
    EXPECT_EQ(dismissed, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(cancelled, 0);

    RLAlertView::showWithTitle(
        "Title", std::nullopt, "CANCEL", {"A"},
        [&](int i, int f) {
            dismissed.push_back({i, f});
        },
        [&] { ++cancelled; });
    ui::AlertView::frontAlert()->tapButtonAtIndex(0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(dismissed.size(), 1u);  // cancel runs only the cancel block

    // Without a cancel button the first other button is 0.
    RLAlertView::showWithTitle(
        std::nullopt, "Only", std::nullopt, {"OK"},
        [&](int i, int f) {
            dismissed.push_back({i, f});
        },
        nullptr);
    ui::AlertView::frontAlert()->tapButtonAtIndex(0);
    EXPECT_EQ(dismissed.back(), std::make_pair(0, 0));
    // Missing blocks are fine.
    RLAlertView::showWithTitle("T", "M", nullptr, nullptr);
    // The short form takes no button titles and supplies the translated pair itself, with cancel
    // at 0 and confirm at 1.
    auto confirm = ui::AlertView::frontAlert();
    EXPECT_EQ(titles(*confirm), (std::vector<std::string>{"Cancel", "Confirm"}));
    confirm->tapButtonAtIndex(1);
    // A tap dismisses the alert even when there is no block to run, so nothing is left on screen
    // after the four taps.
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(Alerts, TheOneTimeAlertIsRememberedUnderItsKey) {
    const std::string key = "NO_MORE_PROMPT_TEST_SHARE";
    // Counts the runs of the block over all the calls, whichever button was tapped and also when
    // no alert appears.
    int done = 0;
    RLAlertView::showOnceWithTitle("Share later", "You can share it later.", key, [&] { ++done; });
    auto alert = ui::AlertView::frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Got it", "Don't show again"}));
    alert->tapButtonWithTitle("Got it");
    EXPECT_EQ(done, 1);
    // "Got it" runs the block but leaves the flag unset, which is why the same call shows the
    // alert a second time below.
    EXPECT_FALSE(core::UserDefaults::standardUserDefaults()->boolForKey(key));

    RLAlertView::showOnceWithTitle("Share later", "You can share it later.", key, [&] { ++done; });
    ui::AlertView::frontAlert()->tapButtonWithTitle("Don't show again");
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey(key));

    // The count is taken before the call and compared after it, which proves that no further alert
    // was put up once the key is set.
    const size_t shown = ui::AlertView::shownAlerts().size();
    RLAlertView::showOnceWithTitle("Share later", "You can share it later.", key, [&] { ++done; });
    EXPECT_EQ(done, 3);  // at once, once
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), shown);
    RLAlertView::showOnceWithTitle("Share later", "again", key, nullptr);  // no block: nothing to run
}

// The others come first, so their indexes match the caller's list: A 0, B 1, then the destructive
// D 2 and the cancel C 3. No first-other index has to be passed to the block, unlike with the
// alerts.
TEST_F(Alerts, SheetsOrderOthersDestructiveThenCancel) {
    showWindow(false);
    auto view = window->rootViewController()->view();
    std::vector<int> dismissed;
    int cancelled = 0;
    // The block also receives the sheet, so it can turn an index back into a title without
    // capturing the sheet.
    auto sheet = RLActionSheet::showWithTitle(
        "Photo", view, "C", "D", {"A", "B"},
        [&](int i, RLActionSheet& s) {
            dismissed.push_back(i);
            EXPECT_EQ(s.buttonTitleAtIndex(i), "B");
        },
        [&] { ++cancelled; });
    EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(sheet->destructiveButtonIndex, 2);
    EXPECT_EQ(sheet->cancelButtonIndex, 3);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
    EXPECT_TRUE(sheet->isVisible());
    sheet->tapButtonWithTitle("B");
    EXPECT_EQ(dismissed, std::vector<int>{1});

    auto noCancel = RLActionSheet::showWithTitle("Photo", view, std::nullopt, "D", {"A", "B"}, nullptr, nullptr);
    EXPECT_EQ(noCancel->destructiveButtonIndex, 2);
    // -1 means that there is no cancel button. The destructive index is still 2, because it
    // depends only on the two others before it.
    EXPECT_EQ(noCancel->cancelButtonIndex, -1);
    noCancel->tapButtonAtIndex(0);  // no blocks: nothing runs

    auto plain = RLActionSheet::showRLActionSheetWithTitle(std::nullopt, view, "C", std::nullopt, {"A"});
    EXPECT_EQ(titles(*plain), (std::vector<std::string>{"A", "C"}));
    plain->tapButtonAtIndex(1);
    // Neither the tap on "B" nor the cancel of the sheet without blocks may reach the first
    // sheet's cancel block.
    EXPECT_EQ(cancelled, 0);
    // A rect sheet on the phone gets no blank cancel.
    auto phoneRect = RLActionSheet::showWithTitle(std::nullopt, {10, 10, 40, 40}, view, std::nullopt, std::nullopt,
                                                  {"A"}, nullptr, [&] { ++cancelled; });
    EXPECT_EQ(titles(*phoneRect), std::vector<std::string>{"A"});
}

TEST_F(Alerts, OnTheTabletARectSheetGetsABlankCancelAndTheAppsColours) {
    showWindow(true);
    auto view = window->rootViewController()->view();
    int cancelled = 0;
    auto sheet = RLActionSheet::showWithTitle(std::nullopt, {100, 100, 40, 40}, view, std::nullopt, "D", {"A"}, nullptr,
                                              [&] { ++cancelled; });
    // No cancel title was given, yet a single space is added as the last entry. It gives the sheet
    // a cancel index, here 2 after A at 0 and D at 1.
    EXPECT_EQ(titles(*sheet), (std::vector<std::string>{"A", "D", " "}));
    EXPECT_EQ(sheet->cancelButtonIndex, 2);
    auto a = sheet->buttons()[0];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->textColor, gfx::RGB(74, 189, 204));
    EXPECT_EQ(a->highlightedTextColor, gfx::RGB(26, 133, 147));
    EXPECT_EQ(a->font->pointSize(), 16);
    EXPECT_EQ(sheet->view()->backgroundColor(), gfx::RGB(251, 247, 237));
    EXPECT_TRUE(sheet->tapOutside());  // dismissing the box is a cancel
    EXPECT_EQ(cancelled, 1);

    // A cancel title from the caller takes that place, so no blank entry is added beside it.
    auto withCancel = RLActionSheet::showWithTitle(std::nullopt, {100, 100, 40, 40}, view, "C", std::nullopt, {"A"},
                                                   nullptr, nullptr);
    EXPECT_EQ(titles(*withCancel), (std::vector<std::string>{"A", "C"}));
}

TEST_F(Alerts, NewerSystemsMoveAlertTextsAndKeepEveryButton) {
    // On the newer systems a message under a title gets a leading line break, and an empty message
    // becomes an absent one. When the title is missing or empty, the message moves up into it:
    // {"", "Body"} becomes the title "Body" with no message.
    struct Case {
        std::optional<std::string> title, message;
        std::optional<std::string> expectedTitle, expectedMessage;
    } cases[] = {
        {"Saved", "Your trip is saved", "Saved", "\nYour trip is saved"},
        {"Saved", std::nullopt, "Saved", std::nullopt},
        {"Saved", "", "Saved", std::nullopt},
        {std::nullopt, "Your trip is saved", "Your trip is saved", std::nullopt},
        {"", "Body", "Body", std::nullopt},
    };
    // 7.1 lies below the switch and must leave the texts untouched; 8.0 is the first version that
    // changes them and 9.3 a later one.
    for (const char* version : {"7.1", "8.0", "9.3"}) {
        rltest::TempHome fresh;
        // The version is set before load() is called, and each expected text below depends on it.
        core::Device::setSystemVersion(version);
        iOS8Fix::load();
        const bool newer = std::string(version) != "7.1";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(version) + " " + c.title.value_or("(nil)") + "/" + c.message.value_or("(nil)"));
            auto alert = ui::AlertView::create(c.title, c.message, nullptr, "OK", {"One", "Two"});
            EXPECT_EQ(alert->title, newer ? c.expectedTitle : c.title);
            EXPECT_EQ(alert->message, newer ? c.expectedMessage : c.message);
            // "OK" plus "One" and "Two" makes three on each of the versions.
            EXPECT_EQ(alert->numberOfButtons(), 3);  // every other button, not only the first
        }
        // The app's own alerts go through the same initializer.
        RLAlertView::showWithTitle("T", "M", nullptr, nullptr);
        EXPECT_EQ(ui::AlertView::frontAlert()->message, std::optional<std::string>(newer ? "\nM" : "M"));
    }
}

// Counts the two hooks that a click can reach, so a test can also tell when neither ran.
class ShareStampDialog : public OstraDialog {
public:
    int oks = 0, cancels = 0;
    void ok() override { ++oks; }
    void cancel() override { ++cancels; }
};

TEST_F(Alerts, ADialogLivesUntilItsFirstClick) {
    // A weak pointer watches the dialog without keeping it alive, so expired() shows whether
    // anything else still owns it.
    std::weak_ptr<ShareStampDialog> weak;
    std::shared_ptr<ui::AlertView> alert;
    {
        auto dialog = std::make_shared<ShareStampDialog>();
        dialog->init();
        weak = dialog;
        alert = ui::AlertView::create("Stamp", "Share it?", dialog, "Later", {"Share"});
        alert->show();
    }
    ASSERT_FALSE(weak.expired());  // the caller dropped it; it keeps itself
    // Locked before the tap so that the counters can still be read. The click ends the dialog's
    // hold on itself, and without this pointer the object would be gone by the next line.
    auto dialog = weak.lock();
    alert->tapButtonWithTitle("Share");
    EXPECT_EQ(dialog->oks, 1);
    EXPECT_EQ(dialog->cancels, 0);
    dialog.reset();
    // With the test's own pointer reset, nothing owns the dialog any more, which shows that the
    // click released it.
    EXPECT_TRUE(weak.expired());

    auto second = std::make_shared<ShareStampDialog>();
    second->init();
    auto other = ui::AlertView::create("Stamp", std::nullopt, second, "Later", {"Share", "Ask"});
    other->show();
    // "Later" is 0, "Share" 1 and "Ask" 2; a button after the first other one calls no hook.
    other->tapButtonWithTitle("Ask");  // neither ok nor cancel
    EXPECT_EQ(second->oks + second->cancels, 0);
    auto third = ui::AlertView::create("Stamp", std::nullopt, second, "Later", {"Share"});
    third->show();
    third->tapButtonWithTitle("Later");  // held by this test, it still answers
    EXPECT_EQ(second->cancels, 1);
}

// Supplies the content view that the slide-up animation moves. Its height of 200 decides the
// resting position, while the y of 0 given here is replaced when the sheet appears.
class ShareSheetController : public RLCustomUIActionSheetViewController {
public:
    ShareSheetController() { actionSheetView = ui::View::create({0, 0, 320, 200}); }
};

TEST_F(Alerts, TheSlideUpSheetRisesFromTheBottomAndLeavesAfterSlidingOut) {
    showWindow(false);
    // The plain base class yields no sheet from create(), so the test builds a subclass that
    // brings its own content view.
    EXPECT_EQ(RLCustomUIActionSheetViewController::create(), nullptr);
    auto sheet = std::make_shared<ShareSheetController>();
    auto host = window->rootViewController()->view();
    host->addSubview(sheet->view());
    // Called by hand after the view has been added to the host. It sizes the view, puts the
    // content into it and moves the content up.
    sheet->viewWillAppear(false);
    EXPECT_EQ(sheet->view()->frame().height(), 568);
    EXPECT_EQ(sheet->actionSheetView->superview(), sheet->view());
    // The bottom edge is at 568 and the content is 200 high, so it rests at 568 - 200 = 368.
    EXPECT_EQ(sheet->actionSheetView->frame(), ui::Rect(0, 368, 320, 200));
    sheet->slideOut();
    // The frame already holds its final value, just below the bottom edge, although the animation
    // has not ended.
    EXPECT_EQ(sheet->actionSheetView->frame().y(), 568);
    EXPECT_EQ(sheet->view()->superview(), host);  // gone only when the animation ends
    // Runs the loop long enough for the animation to finish; its end is what takes the view out of
    // the host.
    rltest::advance(1);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
}

}  // namespace
