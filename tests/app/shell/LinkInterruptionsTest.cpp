// A link (or an opened push) arriving while something is up over the screen
// the user sees: the share sheet, the keyboard, an action sheet, a question,
// the full-screen photo browser.
// What was shown for the screen goes (a question comes back with it),
// back always reaches a whole screen of the stack, and the app's own prompts
// never come over another dialog.
#include "app/net/OstraServicesHooks.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/notification/RLShareCustomUIActionSheetViewController.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Device.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TextField.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Fingers.h"

namespace shelltest {
namespace {

using fakescreens::FakeScreenBase;
using Sheet = RLShareCustomUIActionSheetViewController;

class LinkInterruptions : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fakescreens::registerFakeScreens();
    }
    // The first trip page, pushed as a tap on a row would.
    std::shared_ptr<FakeScreenBase> showFirstTrip() {
        auto made = ui::ClassRegistry::shared().make<ui::ViewController>("OstraTripViewController");
        auto page = std::dynamic_pointer_cast<FakeScreenBase>(made);
        EXPECT_TRUE(page);
        if (page) push(page);
        return page;
    }
    // The share sheet, slid up over the page's stack as the page's share button does.
    std::shared_ptr<Sheet> showShareSheet() {
        auto sheet = Sheet::create();
        sheet->showInViewController(nav);
        rltest::advance(0.5);
        window->layoutIfNeeded();
        return sheet;
    }
    bool open(const std::string& url) {
        bool handled = RLViewControllerRouter::applicationOpenURL(nullptr, url);
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
        return handled;
    }
    static bool onScreen(const std::shared_ptr<Sheet>& sheet) {
        return sheet->isViewLoaded() && sheet->view()->window() != nullptr;
    }
    // The screen on top is whole: only screens in the stack, its own view in
    // the window, the bar shown with its title and, below the root, a back
    // button.
    ::testing::AssertionResult wholeTop(const std::shared_ptr<ui::ViewController>& expected) {
        auto top = nav->topViewController();
        if (top != expected)
            return ::testing::AssertionFailure() << "another screen on top: " << (top ? top->className() : "none");
        for (const auto& screen : nav->viewControllers())
            if (std::dynamic_pointer_cast<RLCustomUIActionSheetViewController>(screen))
                return ::testing::AssertionFailure() << "a sheet is a screen of the stack";
        if (!top->view()->window()) return ::testing::AssertionFailure() << "its view is not on screen";
        if (nav->isNavigationBarHidden()) return ::testing::AssertionFailure() << "no bar";
        if (nav->navigationBar()->topItem() != top->navigationItem())
            return ::testing::AssertionFailure() << "the bar shows another screen's title";
        auto bar = nav->navigationBar();
        const bool back =
            top->navigationItem()->leftBarButtonItem() || (bar->backButtonView() && !bar->backButtonView()->isHidden());
        if (nav->viewControllers().size() > 1 && !back) return ::testing::AssertionFailure() << "no back button";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult tapBack() {
        return rltest::tapBarButton(nav->topViewController(), rltest::BarSide::Left);
    }
    void settle() { rltest::advance(ui::kNavigationTransitionDuration); }
    // Slides, fades and the looks for a clear screen run on the loop's
    // clock: it moves a tenth of a second at a time until `done` holds.
    static ::testing::AssertionResult clockUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 600; ++step) {
            rltest::drain();
            if (done()) return ::testing::AssertionSuccess();
            rltest::advance(0.1);
        }
        return ::testing::AssertionFailure() << "not within a minute of the loop's clock";
    }
    // A finger on the sheet's button with that title.
    static ::testing::AssertionResult press(const std::shared_ptr<Sheet>& sheet, const char* key) {
        const std::string label = core::localized(key);
        for (const auto& sub : sheet->actionSheetView->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub); button && button->accessibilityLabel == label)
                return ui::sim::tap(button) ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure() << label << ": another view takes the tap";
        return ::testing::AssertionFailure() << "no button " << label;
    }
};

// The share sheet up, a second trip pushed over the first by a link or by
// the app itself: the sheet goes with the first page, and two backs walk the
// stack back to the root, each screen whole.
TEST_F(LinkInterruptions, TheShareSheetGoesWhenAScreenIsPushedOverItsPage) {
    struct Case {
        const char* name;
        bool byLink;
    } cases[] = {{"a link", true}, {"a push of the app", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = showFirstTrip();
        auto sheet = showShareSheet();
        ASSERT_TRUE(onScreen(sheet));
        std::shared_ptr<ui::ViewController> second;
        if (c.byLink) {
            ASSERT_TRUE(open("roamlight://browsetrip?tripid=7"));
            second = nav->topViewController();
            ASSERT_NE(second, first);
        } else {
            second = ui::ClassRegistry::shared().make<ui::ViewController>("RLUserViewController");
            ASSERT_TRUE(nav->pushViewController(second, true));
            settle();
        }
        ASSERT_TRUE(clockUntil([&] { return !onScreen(sheet); })) << "the sheet stays over the new screen";
        EXPECT_FALSE(sheet->parentViewController());
        EXPECT_TRUE(Sheet::shownSheets().empty());
        EXPECT_TRUE(wholeTop(second));
        EXPECT_EQ(nav->viewControllers().size(), 3u);

        ASSERT_TRUE(tapBack());
        settle();
        EXPECT_TRUE(wholeTop(first));
        EXPECT_FALSE(onScreen(sheet)) << "the sheet came back without its page's tap";
        ASSERT_TRUE(tapBack());
        settle();
        EXPECT_TRUE(wholeTop(root));
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

// Closed by its own Cancel, the sheet leaves the page as it found it: the
// page's stack still takes a back swipe and holds only its screens.
TEST_F(LinkInterruptions, CancelLeavesThePageWhole) {
    auto first = showFirstTrip();
    auto sheet = showShareSheet();
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->enabled) << "a back swipe under the sheet";
    ASSERT_TRUE(press(sheet, "CANCEL"));
    ASSERT_TRUE(clockUntil([&] { return !onScreen(sheet); }));
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->enabled);
    EXPECT_TRUE(wholeTop(first));
}

// The photo browser's owner: no photos; it notes where the browser closed.
class ClosingSource : public GVPhotoBrowserDelegate {
public:
    std::vector<unsigned> closedAt;
    unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) override { return 0; }
    std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser&, unsigned) override { return nullptr; }
    void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser&, unsigned index) override {
        closedAt.push_back(index);
    }
};

// A link while the full-screen photo browser is up over a trip page: the
// browser closes first (its owner told, as by its back button) and the
// linked page goes on the app's stack under the app's bar, not into the
// browser's dark stack; back leads to the page the browser was over.
TEST_F(LinkInterruptions, ThePhotoBrowserClosesBeforeTheLinkedScreen) {
    struct Case {
        const char* name;
        const char* url;
    } cases[] = {{"a trip", "roamlight://browsetrip?tripid=7"},
                 {"a waypoint of a trip", "roamlight://browsetrip?tripid=7&waypointid=3"},
                 {"a profile", "roamlight://userinfo?userid=5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = showFirstTrip();
        auto source = std::make_shared<ClosingSource>();
        auto browser = GVPhotoBrowser::initWithDelegate(source);
        auto stack = GVNavigationController::initWithRootViewController(browser);
        stack->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
        ASSERT_TRUE(first->presentViewController(stack, false));
        rltest::drain();
        ASSERT_EQ(OstraModel::sharedInstance()->visibleViewController(), stack);

        ASSERT_TRUE(open(c.url));
        ASSERT_TRUE(clockUntil([&] { return nav->topViewController() != first; })) << "nothing opened";
        EXPECT_EQ(stack->viewControllers().size(), 1u) << "a screen went into the browser's stack";
        EXPECT_FALSE(first->presentedViewController()) << "the browser stays over the linked screen";
        EXPECT_FALSE(browser->view()->window());
        EXPECT_EQ(source->closedAt, std::vector<unsigned>{0});
        EXPECT_FALSE(std::dynamic_pointer_cast<GVNavigationBar>(nav->navigationBar()));
        EXPECT_TRUE(wholeTop(nav->topViewController()));

        ASSERT_TRUE(tapBack());
        settle();
        EXPECT_TRUE(wholeTop(first));
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The keyboard of a field being typed into and a popover shown from the
// page go before the linked screen opens: the popover lies on the window,
// where a push would leave it over the new screen.
TEST_F(LinkInterruptions, TheKeyboardAndAPopoverGoBeforeTheLinkedScreen) {
    auto first = showFirstTrip();
    auto field = ui::TextField::create({20, 100, 200, 30});
    first->view()->addSubview(field);
    ASSERT_TRUE(ui::sim::tap(field));
    rltest::drain();
    ASSERT_TRUE(field->isFirstResponder());
    auto popover = ui::PopoverController::create(std::make_shared<ui::ViewController>());
    popover->setPopoverContentSize({200, 120});
    ASSERT_TRUE(popover->presentPopoverFromRect({20, 300, 40, 40}, first->view(), ui::PopoverArrowDirectionUp, false));

    ASSERT_TRUE(open("roamlight://userinfo?userid=5"));
    EXPECT_NE(nav->topViewController(), first);
    EXPECT_FALSE(popover->isPopoverVisible()) << "the popover stays over the linked screen";
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(clockUntil([] { return !ui::Keyboard::shared().isVisible(); }));
    EXPECT_TRUE(wholeTop(nav->topViewController()));
}

// A question asked on a screen stays with it: a link opens in front of it
// at once, the question set aside unanswered; back on its screen it comes
// again, once, and its answer does what it says (Cancel stays, the other
// answer closes the screen).
TEST_F(LinkInterruptions, ALinkOpensInFrontOfTheQuestionWhichComesBackOnce) {
    struct Case {
        const char* name;
        bool confirm;
    } cases[] = {{"cancelled", false}, {"confirmed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = showFirstTrip();
        int confirmed = 0, answered = 0;
        RLAlertView::showWithTitle(
            std::nullopt, "Sign out?",
            [&](int index, int firstOther) {
                ++answered;
                if (index != firstOther) return;
                ++confirmed;
                nav->popToRootViewControllerAnimated(false);
            },
            [&] { ++answered; });
        auto question = ui::AlertView::frontAlert();
        ASSERT_TRUE(question);

        ASSERT_TRUE(open("roamlight://browsetrip?tripid=9"));
        auto linked = std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
        ASSERT_TRUE(linked && linked != first) << "the linked screen waited";
        EXPECT_EQ(linked->number<uint64_t>("tripId"), 9u);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the question stood over the linked page";
        EXPECT_TRUE(wholeTop(linked));
        rltest::advance(2);
        rltest::drain();
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the question came over the linked page";
        EXPECT_EQ(answered, 0) << "answered for the user";

        ASSERT_TRUE(tapBack());
        settle();
        ASSERT_TRUE(clockUntil([&] { return ui::AlertView::frontAlert() == question; })) << "the question is lost";
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        const int button = c.confirm ? question->firstOtherButtonIndex() : question->cancelButtonIndex;
        ASSERT_TRUE(ui::sim::tap(question->buttons()[static_cast<size_t>(button)]));
        settle();
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(confirmed, c.confirm ? 1 : 0);
        rltest::advance(2);
        rltest::drain();
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "asked twice";
        EXPECT_TRUE(wholeTop(c.confirm ? std::static_pointer_cast<ui::ViewController>(root) : first));
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A question set aside for a screen that then goes goes with it: it never
// comes over another screen.
TEST_F(LinkInterruptions, AQuestionSetAsideGoesWithItsScreen) {
    auto first = showFirstTrip();
    RLAlertView::showWithTitle(std::nullopt, "Leave?", nullptr, nullptr);
    ASSERT_TRUE(open("roamlight://browsetrip?tripid=9"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    nav->popToRootViewControllerAnimated(false);
    first.reset();
    settle();
    ASSERT_TRUE(clockUntil([] { return !DialogTurn::questionsSetAside(); }));
    rltest::advance(2);
    rltest::drain();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the question came over the root";
}

// A trip just ended asks whether to share it when a link comes: the linked
// page opens in front and the question comes back with the page it was
// asked over; "Share now" then brings that trip's share sheet there. A share
// of the trip asked for while a question is set aside waits for it: never
// one trip's sheet over another's page.
TEST_F(LinkInterruptions, AShareOfTheEndedTripNeverStandsOverTheLinkedPage) {
    wireServices();
    OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(Json{{"id", 7}, {"username", "kim"}}));
    api.on("POST", "/trips/end/", rltest::ApiFixture::Reply::json({{"id", 55}, {"name", "Gobi"}, {"mileage", 35}}));
    auto linkedOnTop = [&](const std::shared_ptr<ui::ViewController>& under) {
        auto top = std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
        return top && top != under && top->number<uint64_t>("tripId") == 7u;
    };
    {
        SCOPED_TRACE("share now on the question");
        auto first = showFirstTrip();
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = 55;
        auto end = OstraAPICall::create<OstraCompleteTripAPICall>();
        end->trip = trip;
        end->call();
        ASSERT_TRUE(rltest::runUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, 10, "the question"));
        auto question = ui::AlertView::frontAlert();
        ASSERT_TRUE(open("roamlight://browsetrip?tripid=7"));
        EXPECT_TRUE(linkedOnTop(first)) << "the linked page waited";
        rltest::advance(3);
        rltest::drain();
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the question over the linked page";
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "the ended trip's sheet over the linked page";
        ASSERT_TRUE(tapBack());
        settle();
        ASSERT_TRUE(clockUntil([&] { return ui::AlertView::frontAlert() == question; }));
        ASSERT_TRUE(ui::sim::tap(question->buttons()[static_cast<size_t>(question->firstOtherButtonIndex())]));
        rltest::drain();
        EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u) << "Share now brought no sheet";
        EXPECT_EQ(nav->topViewController(), first);
        for (const auto& sheet : ui::ActionSheet::visibleSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    {
        SCOPED_TRACE("a share asked for while a question is set aside");
        auto first = showFirstTrip();
        auto other = ui::AlertView::create(std::nullopt, "Saved", nullptr, core::localized("GOT_IT"));
        other->show();
        ASSERT_TRUE(open("roamlight://browsetrip?tripid=7"));
        ASSERT_TRUE(linkedOnTop(first));
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = 55;
        OstraServices::sharedInstance()->shareNewMilageWithTrip(trip);
        rltest::advance(3);
        rltest::drain();
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "the ended trip's sheet over the linked page";
        EXPECT_TRUE(wholeTop(nav->topViewController()));
        ASSERT_TRUE(tapBack());
        settle();
        ASSERT_TRUE(clockUntil([&] { return ui::AlertView::frontAlert() == other; }));
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "the sheet came with the question";
        ASSERT_TRUE(ui::sim::tap(other->buttons()[0]));
        ASSERT_TRUE(clockUntil([] { return !ui::ActionSheet::visibleSheets().empty(); })) << "the share never came";
        EXPECT_EQ(nav->topViewController(), first);
    }
}

// The rating prompt due while a sheet or dialog is up waits until it is
// gone: never two dialogs at once.
TEST_F(LinkInterruptions, ThePromptWaitsUntilNothingElseIsUp) {
    core::UserDefaults::standardUserDefaults()->removeObjectForKey(OstraServices::kRateKey);
    auto rating = [] {
        auto front = ui::AlertView::frontAlert();
        return front && front->tag == OstraServices::kTagRating;
    };
    enum class Up { ShareSheet, ActionSheet, Alert };
    struct Case {
        const char* name;
        Up up;
    } cases[] = {{"the share sheet", Up::ShareSheet}, {"an action sheet", Up::ActionSheet}, {"an alert", Up::Alert}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = showFirstTrip();
        std::shared_ptr<Sheet> sheet;
        std::shared_ptr<ui::ActionSheet> actions;
        std::shared_ptr<ui::AlertView> alert;
        switch (c.up) {
        case Up::ShareSheet:
            sheet = showShareSheet();
            break;
        case Up::ActionSheet:
            actions = ui::ActionSheet::create(std::nullopt, nullptr, core::localized("CANCEL"), std::nullopt, {"one"});
            ASSERT_TRUE(actions->showInView(first->view()));
            break;
        case Up::Alert:
            alert = ui::AlertView::create(std::nullopt, "Saved", nullptr, core::localized("GOT_IT"));
            alert->show();
            break;
        }
        const size_t alertsBefore = ui::AlertView::visibleAlerts().size();
        OstraServices::sharedInstance()->askForRating();
        rltest::advance(3 * 0.5);
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), alertsBefore) << "a prompt over it";

        switch (c.up) {
        case Up::ShareSheet:
            ASSERT_TRUE(press(sheet, "CANCEL"));
            break;
        case Up::ActionSheet:
            ASSERT_TRUE(ui::sim::tap(actions->buttons()[static_cast<size_t>(actions->cancelButtonIndex)]));
            break;
        case Up::Alert:
            ASSERT_TRUE(ui::sim::tap(alert->buttons()[0]));
            break;
        }
        ASSERT_TRUE(clockUntil(rating)) << "the prompt never came";
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        EXPECT_TRUE(Sheet::shownSheets().empty());
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
        auto prompt = ui::AlertView::frontAlert();
        ASSERT_TRUE(ui::sim::tap(prompt->buttons()[static_cast<size_t>(prompt->cancelButtonIndex)]));
        rltest::drain();
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
}  // namespace shelltest
