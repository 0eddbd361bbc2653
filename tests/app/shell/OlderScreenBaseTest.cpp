// The older screen base: its load cycle, request callbacks, chrome, pages
// and keyboard, on a sample screen loading from the fixture server.
#include <algorithm>
#include <filesystem>

#include "app/net/OstraHTTPAccessor.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/shell/OstraRootViewControllerBase.h"
#include "app/shell/RLContext.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

using rltest::ApiFixture;

// Runs sample screens through a navigation stack and checks what the older base class does around
// them. Most cases push a screen, turn the run loop until an answer or a transition has landed,
// then read the screen's log of hook calls, whose order matters. With alwaysLoaded set a screen
// needs no model request, so cases about chrome, keyboard or overlays register no reply. Toasts,
// analytics records, the application state and the loading indicator outlive a single screen, so
// several cases count from a starting value or put the state back.
size_t countOf(const Log& log, const std::string& entry) { return size_t(std::count(log.begin(), log.end(), entry)); }

// A view has one superview at a time, so the superview of this shared indicator tells which screen
// is showing it, and null means that none is.
std::shared_ptr<RLActivityIndicatorView> indicator() {
    return RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
}

// Looks at direct children only and wants the exact tag, so overlays under different tags are
// counted apart.
size_t overlaysOf(const std::shared_ptr<ui::View>& host, int tag) {
    size_t n = 0;
    for (const auto& v : host->subviews())
        if (std::dynamic_pointer_cast<OstraProgressHUD>(v) && v->tag == tag) ++n;
    return n;
}

// Pumps the loop for `seconds` of real time (answers that should never be
// delivered have time to arrive).
void pumpFor(double seconds) {
    (void)core::RunLoop::main().runUntil([] { return false; }, seconds);
}

class OlderScreenBase : public ShellTest {};

// A reply that stays away holds the screen in its loading state, so both appearances find the
// model missing.
TEST_F(OlderScreenBase, EveryAppearanceLoadsUntilTheModelIsIn) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::neverAnswers());
    auto screen = pushTrips();
    // The whole log is compared, so the order is checked too: the base asks whether the model is
    // loaded, and calls loadModel only after hearing no.
    EXPECT_EQ(*screen->log, (Log{"isModelLoaded", "loadModel"}));
    EXPECT_EQ(indicator()->superview(), screen->view());
    // The first request has to reach the server before the screen is covered. Cancelled earlier,
    // it might not be counted, and the later wait for two requests would fail.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/sample/trips/") == 1; }));

    // Covered and shown again: the abandoned load starts over.
    push(SampleNewerScreen::create<SampleNewerScreen>());
    pop();
    // One call from the push and one from the pop. Coming back does not resume the first load.
    EXPECT_EQ(countOf(*screen->log, "loadModel"), 2u);
    EXPECT_EQ(countOf(*screen->log, "modelDidLoad"), 0u);
    EXPECT_EQ(indicator()->superview(), screen->view());
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/sample/trips/") == 2; }));
}

TEST_F(OlderScreenBase, ALoadedScreenOnlyHearsModelDidLoad) {
    auto screen = SampleTripsController::initWithDefaultView();
    // Set before the push, because the appearance is what asks isModelLoaded.
    screen->alwaysLoaded = true;
    push(screen);
    EXPECT_EQ(*screen->log, (Log{"isModelLoaded", "modelDidLoad"}));
    EXPECT_EQ(indicator()->superview(), nullptr);
    // modelDidLoad fills the header even though no trips were fetched, hence a count of zero and
    // not a blank label.
    EXPECT_EQ(screen->headerLabel->text(), "0 trips");
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(OlderScreenBase, TheAnswerFillsTheScreenThroughModelDidLoad) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(3)));
    auto screen = pushTrips();
    ASSERT_TRUE(rltest::runUntil([&] { return countOf(*screen->log, "modelDidLoad") == 1; }));
    // After the succeed hook the base asks isModelLoaded a second time, and modelDidLoad follows
    // because the answer is now yes. A screen therefore has to store its model inside the succeed
    // hook; stored later, it would come too late for that question.
    EXPECT_EQ(*screen->log, (Log{"isModelLoaded", "loadModel", "succeed", "isModelLoaded", "modelDidLoad"}));
    EXPECT_EQ(screen->headerLabel->text(), "3 trips");
    EXPECT_TRUE(screen->emptyLabel->isHidden());
    EXPECT_EQ(indicator()->superview(), nullptr);
    // The request went out as the older stack sends it.
    auto sent = api.requestsTo("/sample/trips/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
}

TEST_F(OlderScreenBase, ASuccessWhileStillUnloadedCallsOnlyTheSucceedHook) {
    // Two requests are open at once. The trips request stays unanswered, so the ping succeeds
    // while the screen still has no model.
    api.on("GET", "/sample/trips/", ApiFixture::Reply::neverAnswers());
    api.on("GET", "/sample/ping/", ApiFixture::Reply::json({{"ok", true}}));
    auto screen = pushTrips();
    auto ping = screen->requestWithUrl(api.url("/sample/ping/"));
    ping->tag = 99;
    screen->startAsyncRequest(ping);
    ASSERT_TRUE(rltest::runUntil([&] { return countOf(*screen->log, "succeed") == 1; }));
    // A success alone does not end loading: with the model still missing, modelDidLoad is held
    // back and the indicator stays up.
    EXPECT_EQ(countOf(*screen->log, "modelDidLoad"), 0u);
    EXPECT_FALSE(screen->trips.has_value());
    EXPECT_EQ(indicator()->superview(), screen->view());
}

TEST_F(OlderScreenBase, ScreensCoveredWhileLoadingHearNothingOfTheirRequest) {
    // The delay leaves time to cover the screen while the request is in flight. The 0.6 seconds
    // pumped below outlast these 0.2, so a wrongly delivered answer would show up in the log.
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(2)).after(0.2));
    auto screen = pushTrips();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/sample/trips/") == 1; }));
    // Taken before the push, since covering the screen empties the accessor's list and the request
    // could no longer be reached through it.
    auto request = screen->accessor()->transportRequests().front()->request;
    push(SampleNewerScreen::create<SampleNewerScreen>());
    pumpFor(0.6);
    EXPECT_TRUE(request->canceled());
    EXPECT_EQ(countOf(*screen->log, "succeed"), 0u);
    EXPECT_EQ(countOf(*screen->log, "fail"), 0u);
    // Even the cancel hook stays silent: being covered drops the request without telling the
    // screen.
    EXPECT_EQ(countOf(*screen->log, "cancel"), 0u);
    EXPECT_TRUE(screen->accessor()->transportRequests().empty());
}

// The fail hook and its error text come in every state; the application state decides only whether
// a toast is shown as well.
TEST_F(OlderScreenBase, NetworkFailuresToastOnlyWhileTheAppIsActive) {
    struct Case {
        const char* name;
        ui::ApplicationState state;
        bool toast;
    };
    const Case cases[] = {
        {"active", ui::ApplicationState::Active, true},
        {"inactive", ui::ApplicationState::Inactive, false},
        {"background", ui::ApplicationState::Background, false},
    };
    auto app = ui::Application::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The active case needs neither call, because each turn starts from an active application.
        if (c.state == ui::ApplicationState::Inactive) app->resignActive();
        if (c.state == ui::ApplicationState::Background) app->enterBackground();
        // The history grows from case to case, so each turn compares with its own starting count.
        size_t toastsBefore = ui::Toast::history().size();
        auto screen = SampleTripsController::initWithDefaultView();
        // Keeps the screen from loading trips by itself, so the refused request below is the
        // single source of a fail entry.
        screen->alwaysLoaded = true;
        push(screen);
        // Nothing listens on port 1: the connection is refused.
        auto request = screen->requestWithUrl("http://127.0.0.1:1/sample/trips/");
        screen->startAsyncRequest(request);
        ASSERT_TRUE(rltest::runUntil([&] { return countOf(*screen->log, "fail") == 1; }));
        EXPECT_EQ(screen->errorText, "Trips could not be loaded");
        // An assertion that stops the test, because the block below reads the last toast and needs
        // one to exist.
        ASSERT_EQ(ui::Toast::history().size(), toastsBefore + (c.toast ? 1 : 0));
        if (c.toast) {
            auto toast = ui::Toast::history().back();
            EXPECT_EQ(toast->text(), core::localized("ERROR_NETWORK_FAIL"));
            EXPECT_EQ(toast->durationMs(), 2000);
            EXPECT_EQ(toast->position(), ui::ToastPosition::Center);
        }
        pop();
        // Undoes the state change after the pop, so that the next case starts active again.
        if (c.state == ui::ApplicationState::Inactive) app->becomeActive();
        if (c.state == ui::ApplicationState::Background) app->enterForeground();
    }
}

// Each bad answer must leave a usable screen: a header with a count, and the empty label with a
// text when there are no trips. In the odd entries case the number and the null name are dropped
// and Kyoto is kept, which gives "1 trip".
TEST_F(OlderScreenBase, BadAnswersShowTheEmptyStateWithAText) {
    struct Case {
        const char* name;
        ApiFixture::Reply reply;
        size_t trips;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", ApiFixture::Reply::text("<html>oops</html>"), 0, "Trips could not be loaded"},
        {"empty body", ApiFixture::Reply::text("", "application/json"), 0, "Trips could not be loaded"},
        {"no list", ApiFixture::Reply::json(Json::object()), 0, "No trips to show"},
        {"list of the wrong type", ApiFixture::Reply::json({{"trips", 5}}), 0, "No trips to show"},
        {"odd entries", ApiFixture::Reply::json({{"trips", {1, {{"name", nullptr}}, {{"name", "Kyoto"}}}}}), 1, ""},
        {"server error", ApiFixture::Reply::json({{"prompt", "down"}}, 500), 0, "Trips could not be loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered before the push, because the appearance sends the request at once.
        api.on("GET", "/sample/trips/", c.reply);
        auto screen = pushTrips();
        // An answer ends in either modelDidLoad or fail, depending on the case. Waiting for the
        // sum to reach one covers both and also catches a first answer that set off the two
        // together.
        ASSERT_TRUE(rltest::runUntil(
            [&] { return countOf(*screen->log, "modelDidLoad") + countOf(*screen->log, "fail") == 1; }));
        // Zero takes the plural, so the failed cases read "0 trips".
        EXPECT_EQ(screen->headerLabel->text(), std::to_string(c.trips) + (c.trips == 1 ? " trip" : " trips"));
        EXPECT_EQ(screen->emptyLabel->isHidden(), c.trips > 0);
        // An empty text in the table means that the label is hidden in that case and its wording
        // is not checked.
        if (!c.text.empty()) {
            EXPECT_EQ(screen->emptyLabel->text(), c.text);
        }
        pop();
    }
}

TEST_F(OlderScreenBase, ParentControllerSkipsTheFirstTwoScreens) {
    auto second = SampleTripsController::initWithDefaultView();
    auto third = SampleTripsController::initWithDefaultView();
    second->alwaysLoaded = third->alwaysLoaded = true;
    push(second);
    push(third);
    // With the stack root, second, third, the root has nothing below it and the second screen
    // still gets null although the root lies under it. From the third on, the screen directly
    // below is returned.
    EXPECT_EQ(root->parentController(), nullptr);
    EXPECT_EQ(second->parentController(), nullptr);
    EXPECT_EQ(third->parentController(), second);
    // A screen that is in no navigation stack has no parent either.
    auto outside = SampleTripsController::initWithDefaultView();
    EXPECT_EQ(outside->parentController(), nullptr);
}

TEST_F(OlderScreenBase, HomeGoesToTheRootAndReportsTheDepthAfterThePop) {
    auto second = SampleTripsController::initWithDefaultView();
    auto third = SampleTripsController::initWithDefaultView();
    second->alwaysLoaded = third->alwaysLoaded = true;
    push(second);
    push(third);
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_BACK_FROM_HOME_BUTTON, nullptr, [&](const core::Notification&) { ++posted; });
    // The notification is posted during this call, so the observer can be removed straight
    // afterwards, before the transition has run.
    third->vHome();
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(posted, 1);
    // Read before the clock is advanced. The stack held three screens, and the event already says
    // 1, so the depth is taken after the pop has changed the stack, not when its animation ends.
    auto events = outside::Analytics::events("返回主页面");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters,
              (Json{{"current_view_controller", "SampleTripsController"}, {"navigation_stack_depth", 1}}));
    EXPECT_FALSE(events[0].label.has_value());
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(OlderScreenBase, ChromeHasBackHomeAndTheLogoUntilATitleIsSet) {
    auto screen = SampleTripsController::initWithDefaultView();
    screen->alwaysLoaded = true;
    push(screen);
    auto item = screen->navigationItem();
    ASSERT_NE(item->leftBarButtonItem(), nullptr);
    ASSERT_NE(item->rightBarButtonItem(), nullptr);
    // The logo is an image placed as the title view, and it stands in for the title text as long
    // as it is there.
    EXPECT_NE(std::dynamic_pointer_cast<ui::ImageView>(item->titleView()), nullptr);
    EXPECT_EQ(screen->view()->backgroundColor(), gfx::RGB(251, 247, 237));
    EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(nav->navigationBar()->barTintColor, gfx::RGB(74, 189, 204));

    // An empty title is ignored and the logo stays. A real title removes the title view, which
    // lets the bar display the text.
    screen->setOstraTitle("");
    EXPECT_NE(item->titleView(), nullptr);
    screen->setOstraTitle("My trips");
    EXPECT_EQ(item->titleView(), nullptr);
    EXPECT_EQ(item->title(), "My trips");
    EXPECT_EQ(nav->navigationBar()->displayedTitle(), "My trips");

    // The back button pops.
    auto back = std::dynamic_pointer_cast<ui::Button>(item->leftBarButtonItem()->customView);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ui::sim::tap(back));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(OlderScreenBase, ScreensWithoutABarHideItAndTheRootLeavesItAlone) {
    auto bare = SampleTripsController::initWithDefaultView();
    bare->alwaysLoaded = true;
    push(bare);
    // Changed while the screen is already up, so the push and pop that follow give it a fresh
    // appearance with the flag off.
    bare->showNavigationBar = false;
    push(SampleNewerScreen::create<SampleNewerScreen>());
    pop();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Back on the root, which never changes the bar.
    pop();
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

// An appearance opens an analytics page and writes the current crash key; leaving writes the last
// one. Both use the screen's className.
TEST_F(OlderScreenBase, PagesAndCrashKeysFollowAppearances) {
    auto screen = SampleTripsController::initWithDefaultView();
    screen->alwaysLoaded = true;
    push(screen);
    EXPECT_EQ(outside::CrashReporter::customKeys()["current_view_controller"], "SampleTripsController");
    auto open = outside::Analytics::openPages();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back(), "SampleTripsController");
    pop();
    EXPECT_EQ(outside::CrashReporter::customKeys()["last_view_controller"], "SampleTripsController");

    // The phone root screen reports no pages of its own.
    class RootLike : public SampleTripsController {
    public:
        // The reported name comes from this override, so the subclass passes for the root screen
        // while behaving like the sample.
        std::string className() const override { return "RootViewController"; }
    };
    // The type to build is a template argument here, which lets the subclass borrow the sample's
    // nib.
    auto rootLike = OstraViewControllerBase::initWithNibName<RootLike>(SampleTripsController::kNibName);
    rootLike->alwaysLoaded = true;
    // Marks where the new records begin, so that pages reported earlier are not searched.
    size_t records = outside::Analytics::records().size();
    push(rootLike);
    pop();
    for (size_t i = records; i < outside::Analytics::records().size(); ++i)
        EXPECT_NE(outside::Analytics::records()[i].name, "RootViewController");
    // Only the page report is skipped for this name; the crash key is still written.
    EXPECT_EQ(outside::CrashReporter::customKeys()["last_view_controller"], "RootViewController");
}

TEST_F(OlderScreenBase, KeyboardMovesReachTheHookUntilTheScreenGoes) {
    auto screen = SampleTripsController::initWithDefaultView();
    screen->alwaysLoaded = true;
    push(screen);
    auto field = ui::TextField::create({10, 10, 200, 30});
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    ASSERT_FALSE(screen->keyboardHeights.empty());
    // Each report during the rise carries the full keyboard height, not a height from the middle
    // of the animation. Hiding ends with a report of 0.
    for (double h : screen->keyboardHeights) EXPECT_EQ(h, ui::Keyboard::shared().height());
    ASSERT_TRUE(field->resignFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(screen->keyboardHeights.back(), 0);

    // Gone: nothing more (and the hub lets it go).
    push(SampleNewerScreen::create<SampleNewerScreen>());
    size_t heard = screen->keyboardHeights.size();
    // The field still takes the focus while its screen is covered, so the keyboard does move and
    // the unchanged count shows that the screen has stopped listening.
    ASSERT_TRUE(field->becomeFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(screen->keyboardHeights.size(), heard);
    field->resignFirstResponder();
}

TEST_F(OlderScreenBase, ShowingFromAScreenLandsInTheVisibleStack) {
    auto inModal = SampleTripsController::initWithDefaultView();
    inModal->alwaysLoaded = true;
    auto modalRoot = SampleTripsController::initWithDefaultView();
    modalRoot->alwaysLoaded = true;
    auto modal = RLNavigationController::create(modalRoot);
    // The modal has a navigation stack of its own over the root, so there are two stacks in which
    // the new screen could land.
    ASSERT_TRUE(root->presentViewController(modal, false));
    rltest::drain();
    inModal->showInNavigationStackAnimated(false);
    rltest::drain();
    // The visible stack is the modal's. The one underneath still holds just its root.
    EXPECT_EQ(modal->topViewController(), inModal);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(OlderScreenBase, EveryScreenGetsItsOwnContext) {
    auto a = SampleTripsController::initWithDefaultView();
    auto b = SampleTripsController::initWithDefaultView();
    ASSERT_NE(a->context, nullptr);
    ASSERT_NE(b->context, nullptr);
    EXPECT_NE(a->context, b->context);
    // The base class has no default view of its own to load, so it gives null where the sample
    // subclass gives a screen.
    EXPECT_EQ(OstraViewControllerBase::initWithDefaultView(), nullptr);
}

TEST_F(OlderScreenBase, OverlaysStackByTagAndHideOnlyInTheirScreen) {
    auto screen = SampleTripsController::initWithDefaultView();
    screen->alwaysLoaded = true;
    push(screen);
    auto view = screen->view();

    // Showing the same overlay twice leaves one. The text variant also uses tag 0 and takes the
    // place of the plain overlay, so the count stays at one.
    screen->showWVProgressHUD0();
    screen->showWVProgressHUD0();
    EXPECT_EQ(overlaysOf(view, 0), 1u);
    screen->showWVProgressHUDWithText("Saving");
    ASSERT_EQ(overlaysOf(view, 0), 1u);

    // The shared indicator carries a screen's tag until that tag is hidden.
    screen->showWVProgressHUDWithTag(5);
    EXPECT_EQ(indicator()->superview(), view);
    EXPECT_EQ(indicator()->tag, 5);
    // A hide with the wrong tag does nothing. The matching one takes the indicator down and sets
    // its tag back to 0, ready for the next screen.
    screen->hideWVProgressHUDWithTag(4);
    EXPECT_EQ(indicator()->superview(), view);
    screen->hideWVProgressHUDWithTag(5);
    EXPECT_EQ(indicator()->superview(), nullptr);
    EXPECT_EQ(indicator()->tag, 0);
    EXPECT_EQ(overlaysOf(view, 0), 1u);  // the untagged overlay stays

    // Another screen shows the indicator now: this one's hide leaves it alone.
    screen->showWVProgressHUD();
    // The untagged call shows the shared indicator and clears the tag 0 overlay, so the two are
    // not up together.
    EXPECT_EQ(overlaysOf(view, 0), 0u);
    EXPECT_EQ(indicator()->superview(), view);
    // Moving the indicator to the root's view stands for another screen having started to load.
    indicator()->displayInView(root->view());
    screen->hideWVProgressHUD();
    EXPECT_EQ(indicator()->superview(), root->view());
    // Unlike the hide above, this one does not look at whose view the indicator is in: it takes it
    // down from the root's view too.
    screen->hideLoadingIndicator();
    EXPECT_EQ(indicator()->superview(), nullptr);
    EXPECT_EQ(screen->showLoadingIndicator(), indicator());
    EXPECT_EQ(indicator()->superview(), view);

    auto bed = screen->progressHUDBedView();
    // The bed starts at 0, 0 because it lies in the view's own coordinates; only the size is taken
    // from the view's frame. Its zPosition lifts it over siblings at the default of 0.
    EXPECT_EQ(bed->frame(), ui::Rect(0, 0, view->frame().width(), view->frame().height()));
    EXPECT_EQ(bed->layer()->zPosition, 10);
}

TEST_F(OlderScreenBase, AlertHasOneGotItButton) {
    auto alert = root->showAlert("Title", "Message");
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), core::localized("GOT_IT"));
    // With no delegate set, a tap on the button is reported to nobody.
    EXPECT_EQ(alert->delegate.lock(), nullptr);
}

TEST_F(OlderScreenBase, FullScreenContainerHostsAViewUnderItsBackButton) {
    auto hosted = SampleNewerScreen::create<SampleNewerScreen>();
    auto container = OstraFullScreenController::initWithDefaultView();
    container->setController(hosted);
    push(container);
    auto app = ui::Application::sharedApplication();
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto& subviews = container->view()->subviews();
    ASSERT_GE(subviews.size(), 2u);
    // Both searches run over the same list, so their positions can be compared. Later subviews are
    // drawn on top, and the button has to come after the hosted view to stay visible and tappable.
    auto hostedAt = std::find(subviews.begin(), subviews.end(), hosted->view());
    auto backAt = std::find(subviews.begin(), subviews.end(), container->backButton);
    ASSERT_NE(hostedAt, subviews.end());
    EXPECT_LT(hostedAt, backAt);
    // The hosted view covers the full 320 by 568 screen, with nothing taken off for the status or
    // navigation bar.
    EXPECT_EQ(hosted->view()->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_TRUE(hosted->hasStarted());
    EXPECT_TRUE(hosted->isVisible()) << "the hosted screen appears with its container";
    // The white arrow keeps a dim disc under it, so it shows over a pale map too.
    auto& backParts = container->backButton->subviews();
    ASSERT_GE(backParts.size(), 2u);
    const auto& disc = backParts.front();
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(disc));
    // A radius of half the width makes the square a circle.
    EXPECT_EQ(disc->cornerRadius(), disc->frame().width() / 2);
    ASSERT_TRUE(disc->backgroundColor());
    EXPECT_GT(disc->backgroundColor()->a(), 0.0);
    // The disc must not take touches itself, or a tap on it would not count as one on the button.
    EXPECT_FALSE(disc->userInteractionEnabled);
    const auto arrow = container->backButton->imageView()->frame();
    EXPECT_NEAR(disc->frame().midX(), arrow.midX(), 1);
    EXPECT_NEAR(disc->frame().midY(), arrow.midY(), 1);

    ASSERT_TRUE(ui::sim::tap(container->backButton));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(hosted->isVisible());
    // From 7.0 on the status bar stays as the next screen wants it.
    EXPECT_TRUE(app->isStatusBarHidden());

    // Without a controller its own full-size view shows; before 7.0 the status bar comes back.
    core::Device::setSystemVersion("6.1");
    auto plain = OstraFullScreenController::initWithDefaultView();
    // Deliberately small: the container has to stretch it from 10 by 10 to the full screen.
    plain->fullsizeView = ui::View::create({0, 0, 10, 10});
    push(plain);
    EXPECT_EQ(plain->fullsizeView->superview(), plain->view());
    EXPECT_EQ(plain->fullsizeView->frame(), ui::Rect(0, 0, 320, 568));
    pop();
    // The first container left the bar hidden, so its return here comes from the second one's
    // leaving.
    EXPECT_FALSE(app->isStatusBarHidden());
}

TEST_F(OlderScreenBase, ListScreenDrawsUnderTheBarWithItsRows) {
    api.on("GET", "/sample/trips/", ApiFixture::Reply::json(shellsample::sampleTrips(3)));
    auto screen = pushTrips();
    screen->setOstraTitle("Trips");
    ASSERT_TRUE(rltest::runUntil([&] { return countOf(*screen->log, "modelDidLoad") == 1; }));
    // Frames are settled by a layout pass, which has to run before they are compared.
    window->layoutIfNeeded();

    // The status bar takes 20 points and the navigation bar 44, so the view starts at 64 and has
    // 568 - 64 = 504 left.
    EXPECT_EQ(screen->view()->frame(), ui::Rect(0, 64, 320, 504));
    EXPECT_EQ(nav->navigationBar()->frame(), ui::Rect(0, 20, 320, 44));
    EXPECT_EQ(screen->headerLabel->frame(), ui::Rect(15, 10, 290, 24));
    // The header ends at 10 + 24 = 34, and another 10 points of space put the table at 44, with
    // 504 - 44 = 460 left for it.
    EXPECT_EQ(screen->tripTable->frame(), ui::Rect(0, 44, 320, 460));
    EXPECT_EQ(screen->headerLabel->text(), "3 trips");
    for (int row = 0; row < 3; ++row) {
        auto cell = screen->tripTable->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), "Trip " + std::to_string(row + 1));
        // Rows are 44 high and placed in table coordinates, so row 2 starts at 88.
        EXPECT_EQ(cell->frame(), ui::Rect(0, 44.0 * row, 320, 44));
    }
    EXPECT_EQ(nav->navigationBar()->displayedTitle(), "Trips");

    auto png = home.root() / "older-list.png";
    ASSERT_TRUE(ui::Application::sharedApplication()->renderScreenToPng(png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    // Set this variable to a file path to keep the picture; an existing file there is overwritten.
    if (const char* keep = std::getenv("RL_SHELL_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// The screen is not pushed anywhere, yet its title calls reach the first screen of the root
// navigation controller held by the shared model.
TEST_F(OlderScreenBase, RootTitleIsTheWindowsFirstScreensTitle) {
    auto screen = OstraViewControllerBase::initWithNibName<OstraRootViewControllerBase>(SampleTripsController::kNibName);
    screen->setNavigationTitle("Roamlight");
    EXPECT_EQ(root->title(), "Roamlight");
    EXPECT_EQ(screen->navigationTitle(), "Roamlight");
    EXPECT_EQ(screen->vNavigationItem(), root->navigationItem());
    // Without that controller the getters answer with an empty string and null, and setting a
    // title has no effect, so the root keeps its old one.
    OstraModel::sharedInstance()->rootNavigationController = nullptr;
    EXPECT_EQ(screen->navigationTitle(), "");
    EXPECT_EQ(screen->vNavigationItem(), nullptr);
    screen->setNavigationTitle("Nowhere");
    EXPECT_EQ(root->title(), "Roamlight");
}

// Days are full spans of 86400 seconds from the start, rounded down, not calendar days. Three days
// and 100 seconds give 3. The start lies at 22:13 UTC, so 86399 seconds later is past midnight
// there and still gives 0.
TEST_F(OlderScreenBase, DayIndexCountsWholeDays) {
    core::Date start(1700000000);
    EXPECT_EQ(OstraViewControllerBase::dayIndexOf(start, start), 0);
    EXPECT_EQ(OstraViewControllerBase::dayIndexOf(core::Date(1700000000 + 86400 * 3 + 100), start), 3);
    EXPECT_EQ(OstraViewControllerBase::dayIndexOf(core::Date(1700000000 + 86399), start), 0);
}

}  // namespace
}  // namespace shelltest
