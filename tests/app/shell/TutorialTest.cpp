// One-time overlay tutorials (the manager) and the first-run tutorial
// scene with its recorded pendulums.
#include <cmath>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/shell/AppWiring.h"
#include "app/shell/OstraTutorialController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLTutorialViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// The manager starts its stored keys with className(), so this name has to match the prefix of the
// key that PagesAreShownOncePerScreenClass reads back from the defaults.
class ScreenA : public ui::ViewController {
public:
    std::string className() const override { return "ScreenA"; }
};
// Differs from ScreenA only in its name, which is enough to give it a separate record of displayed
// pages.
class ScreenB : public ui::ViewController {
public:
    std::string className() const override { return "ScreenB"; }
};

// Every test starts from its own temporary home and a phone screen. The two screens are bare
// controllers, since the manager is only asked about their class and the page index.
class TutorialManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ui::Screen::mainScreen().usePhone(); }
    // Signs in user 5 without any server. A test that resets the process state has to call it
    // again, because the signed-in user is not carried over the way the stored defaults are.
    void signIn() {
        setOstraAPIBase(rltest::kNoServer);  // the model watches the API host
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 5;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    rltest::TempHome home;
    std::shared_ptr<ScreenA> a = std::make_shared<ScreenA>();
    std::shared_ptr<ScreenB> b = std::make_shared<ScreenB>();
};

// A displayed page is remembered by class name and page index together, so marking page 0 of
// ScreenA leaves both its page 1 and page 0 of ScreenB still to be shown.
TEST_F(TutorialManagerTest, PagesAreShownOncePerScreenClass) {
    auto manager = RLTutorialManager::shared();
    EXPECT_TRUE(manager->shouldDisplayPage(0, a));
    manager->pageDisplayed(0, a);
    EXPECT_FALSE(manager->shouldDisplayPage(0, a));
    EXPECT_TRUE(manager->shouldDisplayPage(1, a));
    EXPECT_TRUE(manager->shouldDisplayPage(0, b));  // another class keeps its own pages
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey("ScreenA_HasDisplayedTutorialPage_0_Key"));
    // The key is the class name, a fixed middle part, the index and a closing "_Key". Flags are
    // stored under it, so a changed format would no longer find them and pages already seen would
    // appear again.
    EXPECT_EQ(RLTutorialManager::pageKey("RootViewController", 3), "RootViewController_HasDisplayedTutorialPage_3_Key");
}

TEST_F(TutorialManagerTest, OnTheTabletNothingIsShown) {
    core::Device::setIdiom(core::Idiom::Pad);
    auto manager = RLTutorialManager::shared();
    EXPECT_FALSE(manager->shouldDisplayPage(0, a));
    // On a phone a signed-in new user would get page 0 with the third argument set, as the next
    // test shows. Signing in first makes sure the refusal comes from the tablet and not from the
    // missing user.
    signIn();
    EXPECT_FALSE(manager->shouldDisplayPage(0, a, true));
}

// Passing true as the third argument adds two conditions to the page's own flag: somebody must be
// signed in now, and the installation must not count as registered from an earlier launch.
TEST_F(TutorialManagerTest, AfterSignInPagesAreForUsersNewToThisInstallation) {
    // First install, nobody signed in.
    auto manager = RLTutorialManager::shared();
    EXPECT_FALSE(manager->hasInstalled());
    EXPECT_FALSE(manager->hasRegistered());
    EXPECT_FALSE(manager->shouldDisplayPage(0, a, true));  // nobody signed in now
    signIn();
    // Signing in during this launch does not make the user registered at once, so a newcomer still
    // gets the pages in the session of the first sign-in.
    EXPECT_TRUE(manager->shouldDisplayPage(0, a, true));
    manager->pageDisplayed(0, a);
    EXPECT_FALSE(manager->shouldDisplayPage(0, a, true));

    // The next launch: the user signed in before counts as registered.
    core::UserDefaults::standardUserDefaults()->synchronizeOrLog();
    // Acts as the end of the process. The defaults must be written out before this, since what was
    // only in memory is gone afterwards, and the root set again next is the same folder, so the
    // new manager finds the earlier flags.
    core::resetProcessState();
    core::AppHome::setRoot(home.root());
    signIn();
    manager = RLTutorialManager::shared();
    EXPECT_TRUE(manager->hasInstalled());
    EXPECT_TRUE(manager->hasRegistered());
    // Page 1 was not displayed in the first launch, so the refusal can only come from the
    // registration. The same page without the sign-in condition is still due, as the next line
    // checks.
    EXPECT_FALSE(manager->shouldDisplayPage(1, a, true));
    EXPECT_TRUE(manager->shouldDisplayPage(1, a, false));
}

TEST_F(TutorialManagerTest, AnOverlayWithoutHostSitsInItsOwnWindowAboveTheStatusBar) {
    ui::Application::sharedApplication()->launch();
    auto manager = RLTutorialManager::shared();
    auto overlay = ui::View::create(ui::Rect(0, 0, 10, 10));
    // A null host makes the manager create a window for the overlay. The overlay starts at 10 by
    // 10 points and is stretched to the window's bounds, here 320 by 568.
    manager->displayTutorialView(overlay, nullptr);
    auto window = manager->overlayWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(window->windowLevel, ui::WindowLevelStatusBar);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_EQ(overlay->frame(), window->bounds());
    // No time has been advanced yet, so alpha holds its end value from the start of the fade, and
    // the touch test below finds the overlay at once.
    EXPECT_EQ(overlay->alpha(), 1);  // faded in over 0.5 s
    EXPECT_EQ(window->hitTest({5, 5}, nullptr), overlay);
    manager->dismissTutorialView(overlay);
    // Dismissing only starts the fade. The window stays visible until the half second is over, and
    // then the window, the overlay's place in it and the manager's hold on it all go together.
    EXPECT_TRUE(window->isVisible());
    // Fading out it takes no touch: a tap goes to the windows under it.
    EXPECT_FALSE(window->hitTest({5, 5}, nullptr));
    rltest::advance(0.5);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(manager->overlayWindow());

    // With a host it is added there and removed from it.
    auto host = ui::View::create(ui::Rect(0, 0, 320, 480));
    // The same overlay is shown a second time after a dismissal, so whatever made it ignore
    // touches while fading must be undone when it is displayed again.
    manager->displayTutorialView(overlay, host);
    EXPECT_EQ(overlay->superview(), host);
    EXPECT_EQ(host->hitTest({5, 5}, nullptr), overlay);
    manager->dismissTutorialView(overlay);
    // Halfway through its dismissal the overlay is still a child of the host, yet the touch
    // already lands on the host itself.
    EXPECT_EQ(host->hitTest({5, 5}, nullptr), host);
    rltest::advance(0.5);
    EXPECT_FALSE(overlay->superview());
}

// ---- The first-run tutorial ----

class TutorialScene : public ::testing::Test {
protected:
    // Launch classes are registered and the application launched before the scene is created and
    // presented. The assertions matter here: a fatal failure in SetUp keeps the test body from
    // running with a null scene.
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        shell::registerLaunchClasses();
        ui::Application::sharedApplication()->launch();
        host = ui::ViewController::create();
        window = ui::Window::create();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        scene = RLTutorialViewController::create();
        ASSERT_TRUE(scene);
        ASSERT_TRUE(host->presentViewController(scene, false));
        // Runs the work queued by the presentation without reaching the first page's start one
        // second later, so the tests count their time from here.
        rltest::drain();
    }
    // Returns a reference into the scene's own array, so a variable bound to it sees later changes
    // of phase, animator and frames. An index outside the array throws instead of reading past the
    // end.
    RLTutorialViewController::PageDynamics& page(int i) { return scene->dynamicItems.at(static_cast<size_t>(i)); }
    // The flattened list holds a pendulum as well as the parts inside it. It needs a page that has
    // started, because the animator is null until then.
    std::vector<std::shared_ptr<ui::DynamicBehavior>> behaviours(int i) { return page(i).animator->allBehaviors(); }
    // Adds the comparison's result, 0 or 1, for each behaviour of the page, nested ones included.
    int count(int i, const std::string& kind) {
        int n = 0;
        for (const auto& b : behaviours(i)) n += b->kind() == kind;
        return n;
    }

    rltest::TempHome home;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RLTutorialViewController> scene;
};

// Pages are laid out completely when the scene loads, but nothing moves: restFrames hold the final
// places of both pictures, and the barriers are derived from those frames.
TEST_F(TutorialScene, BuildsFourPagesWithTheirRopesAndBarriers) {
    ASSERT_EQ(scene->dynamicItems.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto& p = page(i);
        EXPECT_EQ(p.centerView->tag, RLTutorialViewController::kCenterTag);
        EXPECT_EQ(p.items[0]->tag, 1000);
        EXPECT_EQ(p.items[1]->tag, 1001);
        // One point high: over the first picture's top, and at the second's top (page 2) or bottom.
        ui::Rect first = p.restFrames[0], second = p.restFrames[1];
        EXPECT_EQ(p.barriers[0]->frame(), ui::Rect(first.x(), first.y(), first.width(), 1));
        double y = i == 2 ? second.y() : second.maxY();
        EXPECT_EQ(p.barriers[1]->frame(), ui::Rect(second.x(), y, second.width(), 1));
        // The sign gives the side of the first kick. Page 1 is the only one that starts to the
        // other side, and the second pendulum there turns the sign back.
        EXPECT_EQ(p.magnitude, i == 1 ? -0.4 : 0.4);
        // The animator is made when a page starts, not when it is built, so null here means the
        // page has not been played.
        EXPECT_FALSE(p.animator);
    }
    EXPECT_EQ(page(3).gravity[0], ui::Size(0, -0.4));
    EXPECT_EQ(page(1).gravity[1], ui::Size(0.05, -0.02));
    EXPECT_EQ(scene->planeView->layer()->zPosition, 4);
    // Plane at 4 and balloon at 5: where the two cross, the balloon is drawn in front.
    EXPECT_EQ(scene->balloonView->layer()->zPosition, 5);
}

// Checks at 0.9 and at 1.1 seconds, which brackets the one-second delay without depending on its
// exact tick.
TEST_F(TutorialScene, TheFirstPageSwingsInASecondAfterItShows) {
    rltest::advance(0.9);
    EXPECT_FALSE(page(0).animator);
    rltest::advance(0.2);
    auto& p = page(0);
    ASSERT_TRUE(p.animator);
    EXPECT_EQ(p.phase, 0);
    EXPECT_FALSE(p.items[0]->isHidden());
    // The second picture waits hidden until the first touches its barrier.
    EXPECT_TRUE(p.items[1]->isHidden());
    // Hung under the hook: centred, 4 points below it.
    ui::Rect hook = p.centerView->frame();
    EXPECT_EQ(p.items[0]->center().x, hook.midX());
    EXPECT_EQ(p.items[0]->frame().y(), hook.maxY() + 4);
    // The pendulum's five parts, in order.
    auto parts = behaviours(0);
    // Six entries for one pendulum: the composite itself, then its five children in the order they
    // were added. Other tests pick a child by its position, so that order is part of what is
    // checked.
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0]->kind(), "RLTutorialPendulumBehavior");
    std::vector<std::string> kinds;
    for (size_t i = 1; i < parts.size(); ++i) kinds.push_back(parts[i]->kind());
    EXPECT_EQ(kinds, (std::vector<std::string>{"AttachmentBehavior", "PushBehavior", "CollisionBehavior",
                                               "PushBehavior", "DynamicItemBehavior"}));
    auto rope = std::dynamic_pointer_cast<ui::AttachmentBehavior>(parts[1]);
    EXPECT_EQ(rope->anchorPoint, p.centerView->center());
    auto kick = std::dynamic_pointer_cast<ui::PushBehavior>(parts[2]);
    EXPECT_EQ(kick->mode, ui::PushBehaviorMode::Instantaneous);
    EXPECT_DOUBLE_EQ(kick->magnitude, 0.4);
    // The picture hangs straight below the anchor, so the vertical difference is positive and
    // atan2(0, positive) is 0. The kick therefore goes along the x axis, across the rope, which is
    // what starts the swing.
    EXPECT_DOUBLE_EQ(kick->angle, std::atan2(0.0, p.items[0]->center().y - p.centerView->center().y));
    auto collision = std::dynamic_pointer_cast<ui::CollisionBehavior>(parts[3]);
    // Boundaries are named barrier_page_picture. The contact tests below pass the same names, so a
    // changed scheme has to be changed there too.
    ASSERT_EQ(collision->boundaries().count("barrier_0_0"), 1u);
    EXPECT_TRUE(collision->translatesReferenceBoundsIntoBoundary);
    auto gravity = std::dynamic_pointer_cast<ui::PushBehavior>(parts[4]);
    EXPECT_EQ(gravity->mode, ui::PushBehaviorMode::Continuous);
    EXPECT_NEAR(gravity->pushDirection().width, 0, 1e-9);
    // The y axis grows downwards, so this steady push points up the screen, with no sideways part.
    EXPECT_NEAR(gravity->pushDirection().height, -0.1, 1e-9);
    auto properties = std::dynamic_pointer_cast<ui::DynamicItemBehavior>(parts[5]);
    // Without this lock a picture could turn about its own centre while it swings.
    EXPECT_FALSE(properties->allowsRotation);
    EXPECT_EQ(properties->resistance, 0.5);
}

TEST_F(TutorialScene, TouchingTheFirstBarrierReleasesTheSecondPicture) {
    rltest::advance(1.0);
    auto& p = page(0);
    ASSERT_TRUE(p.animator);
    // The contact is raised by hand, so the test does not have to wait for the swing to reach the
    // barrier.
    EXPECT_EQ(p.animator->simulateContact(p.items[0], "barrier_0_0"), 1);
    EXPECT_EQ(p.phase, 1);
    EXPECT_EQ(p.items[0]->frame(), p.restFrames[0]);  // it came to rest at its barrier
    EXPECT_FALSE(p.items[1]->isHidden());
    // The first pendulum stays in the animator next to the new one, hence two.
    EXPECT_EQ(count(0, "RLTutorialPendulumBehavior"), 2);
    // A second contact, or the second picture's own barrier, starts nothing more.
    p.animator->simulateContact(p.items[0], "barrier_0_0");
    p.animator->simulateContact(p.items[1], "barrier_0_1");
    EXPECT_EQ(count(0, "RLTutorialPendulumBehavior"), 2);
    // Only the second picture's contact with its own barrier puts it on its rest frame. The phase
    // had already moved on with the first contact.
    EXPECT_EQ(p.items[1]->frame(), p.restFrames[1]);
}

TEST_F(TutorialScene, ThePhysicsReportsItsContactsByItself) {
    // Nothing raises a contact here. One second starts the page, one swing brings the first
    // picture to its barrier, and the further swing below does the same for the second.
    rltest::advance(1.0 + RLTutorialViewController::kSwingSeconds);
    EXPECT_EQ(page(0).phase, 1);
    rltest::advance(RLTutorialViewController::kSwingSeconds);
    EXPECT_EQ(page(0).items[1]->frame(), page(0).restFrames[1]);
}

TEST_F(TutorialScene, PagingStartsEachPageAgainWithAFreshAnimator) {
    auto scroll = scene->foregroundScrollView;
    scroll->drag(ui::Point(-200, 0), ui::Point(-800, 0));
    scroll->finishDecelerating();
    EXPECT_EQ(scene->currentPage(), 1);
    // The background travels slower than the pages: when the foreground stands at 320, the
    // background stands at 320 / 1.5, about 213.3.
    EXPECT_EQ(scene->backgroundScrollView->contentOffset().x, scroll->contentOffset().x / 1.5);
    // Holding the old animator keeps its memory in use, so the new one cannot be given the same
    // address and the later comparison of pointers means something.
    auto first = page(1).animator;
    ASSERT_TRUE(first);
    page(1).animator->simulateContact(page(1).items[0], "barrier_1_0");
    EXPECT_EQ(page(1).phase, 1);
    // The second pendulum of page 1 turns the sign of the push.
    auto kick = std::dynamic_pointer_cast<ui::PushBehavior>(page(1).animator->behaviors().back()->childBehaviors()[1]);
    EXPECT_DOUBLE_EQ(kick->magnitude, 0.4);
    scene->animateTutorialPhase0AtIndex(1);
    EXPECT_NE(page(1).animator, first);
    EXPECT_EQ(page(1).phase, 0);
    // A restart begins with one pendulum alone. Two or more would mean that behaviours of the
    // earlier run were carried over.
    EXPECT_EQ(count(1, "RLTutorialPendulumBehavior"), 1);
}

TEST_F(TutorialScene, TheBackgroundMovesOnItsOwnLayers) {
    rltest::advance(1.0);
    EXPECT_EQ(ui::Animation::animationKeys(scene->balloonView->layer()), std::vector<std::string>{"balloonFlying"});
    auto flight = ui::Animation::animationForKey(scene->planeView->layer(), "planeFlying");
    ASSERT_TRUE(flight);
    EXPECT_TRUE(flight->isEndless());
    // The distance is the view's width plus the plane's own width, enough to take the whole plane
    // across and out of sight.
    EXPECT_EQ(flight->byValue, scene->backgroundItemsView->bounds().width() + scene->planeView->frame().width());
    // The train has left for the first screen.
    EXPECT_EQ(scene->trainView->frame().maxX(), 320);
}

TEST_F(TutorialScene, StartClosesItWithACrossDissolve) {
    // The start button sits on the last page, index 3, so that page has to be scrolled into view
    // before a finger can reach the button.
    scene->foregroundScrollView->setContentOffset(ui::Point(320 * 3, 0));
    ASSERT_TRUE(ui::sim::tap(scene->startButton));
    EXPECT_EQ(scene->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    // Gives the dissolve time to end. The host lets go of the scene only after that.
    rltest::advance(0.5);
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(TutorialScene, PageDotsShowThePageOnViewAndTurnIt) {
    auto dots = scene->pageControl;
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->numberOfPages(), 4);
    EXPECT_EQ(dots->currentPage(), 0);
    // On screen, over the pages and below the start button of the last one.
    EXPECT_EQ(dots->superview(), scene->view());
    // An intersection equal to the frame itself means that the dots lie wholly inside the view,
    // with no edge cut off.
    EXPECT_EQ(scene->view()->bounds().intersection(dots->frame()), dots->frame());
    EXPECT_GE(dots->frame().y(), scene->startButton->frame().maxY());
    auto scroll = scene->foregroundScrollView;
    for (int i = 1; i < 4; ++i) {
        scroll->drag(ui::Point(-200, 0), ui::Point(-800, 0));
        scroll->finishDecelerating();
        EXPECT_EQ(dots->currentPage(), i);
    }
    // A tap on their left half turns back a page, which swings in again.
    auto earlier = page(2).animator;
    // A quarter of the width is well inside the left half, so the tap turns from page 3 to page 2.
    ASSERT_TRUE(ui::sim::tap(dots, ui::Point(dots->bounds().width() / 4, dots->bounds().midY())));
    EXPECT_EQ(scene->currentPage(), 2);
    EXPECT_EQ(dots->currentPage(), 2);
    ASSERT_TRUE(page(2).animator);
    EXPECT_NE(page(2).animator, earlier);
    // The ropes' anchors draw nothing a user could take for a page dot.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(page(i).centerView->backgroundColor()) << i;
        EXPECT_EQ(page(i).centerView->layer()->borderWidth, 0) << i;
    }
}

TEST_F(TutorialScene, EveryTitleAndTextFitsItsPageInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the scene is created, because its labels take their texts while it is being
        // built.
        core::setPreferredLanguages({language});
        auto tutorial = RLTutorialViewController::create();
        ASSERT_TRUE(tutorial);
        // Asking for the view loads it. Before that there are no subviews to examine.
        ASSERT_TRUE(tutorial->view());
        const auto& scroll = tutorial->foregroundScrollView;
        ASSERT_EQ(scroll->subviews().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const auto& page = scroll->subviews()[static_cast<size_t>(i)];
            std::vector<std::shared_ptr<ui::Label>> labels;
            for (const auto& v : page->subviews())
                if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) labels.push_back(label);
            // The labels are told apart only by their order among the page's subviews, title first
            // and text second. An added label would shift them, so the count is checked before
            // they are indexed.
            ASSERT_EQ(labels.size(), 2u) << i;
            const auto& title = labels[0];
            const auto& text = labels[1];
            EXPECT_EQ(title->text(), core::localized(core::format("TUTORIAL_TITLE_%d", i)));
            // The title stays on its line, whole: smaller if it must, never cut.
            const auto font = title->effectiveFont();
            EXPECT_LE(gfx::TextMeasurer::current().lineWidth(title->text(), *font), title->bounds().width()) << i;
            // Shrinking has a floor: 21 points times 0.7 is 14.7. A longer translation that needs
            // less fails here even though it would fit its width.
            EXPECT_GE(font->pointSize(), 21 * 0.7) << i;
            // The width is held and the height left open, so the result is the height that the
            // wrapped text really needs.
            EXPECT_LE(text->sizeThatFits(ui::Size(text->bounds().width(), 0)).height, text->bounds().height()) << i;
            // Both above the point the pictures hang from.
            auto anchor = page->viewWithTag(RLTutorialViewController::kCenterTag);
            ASSERT_TRUE(anchor);
            EXPECT_LE(text->frame().maxY(), anchor->frame().y()) << i;
            EXPECT_LE(title->frame().maxY(), text->frame().y()) << i;
        }
    }
    // The preferred language outlives this test, so English is put back for the ones that follow
    // in the same process.
    core::setPreferredLanguages({"en"});
}

}  // namespace

namespace {

// ---- The older four-page tutorial (nothing opens it today) ----

TEST(OlderTutorial, PagesUnderAPageControlWithoutTheStatusBar) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePhone();
    shell::registerLaunchClasses();
    auto app = ui::Application::sharedApplication();
    app->launch();
    auto root = ui::ViewController::create();
    auto nav = ui::NavigationController::create(root);
    auto window = ui::Window::create();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The controller lays out its own scroll view and page control. Pushed without animation, it
    // has hidden the status bar by the time the queued work is drained.
    auto tutorial = OstraTutorialController::initWithDefaultView();
    nav->pushViewController(tutorial, false);
    rltest::drain();
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(tutorial->view()->layer()->zPosition, 999);
    EXPECT_EQ(tutorial->pageControl->numberOfPages(), 4);
    EXPECT_EQ(tutorial->sv->contentSize().width, 4 * tutorial->sv->bounds().width());
    // The four pages carry the tags 100 to 103. A missing tag would give a null view here, so
    // these numbers belong to the layout.
    for (int tag = 100; tag <= 103; ++tag) EXPECT_EQ(tutorial->sv->viewWithTag(tag)->layer()->cornerRadius, 5) << tag;
    // The page follows a drag that comes to rest, rounded down.
    tutorial->sv->drag(ui::Point(-200, 0), ui::Point(-900, 0));
    tutorial->sv->finishDecelerating();
    EXPECT_EQ(tutorial->pageControl->currentPage(), 1);
    std::shared_ptr<ui::View> skip;
    // The skip control is found by its localized accessibility label among the direct children of
    // the view, so it must keep that label and stay at that level.
    for (const auto& sub : tutorial->view()->subviews())
        if (sub->accessibilityLabel == core::localized("TUTORIAL_SKIP")) skip = sub;
    ASSERT_TRUE(skip);
    ASSERT_TRUE(ui::sim::tap(skip));
    rltest::advance(0.5);
    EXPECT_EQ(nav->topViewController(), root);
    // Leaving has to give the status bar back. It is hidden for the whole application, so the next
    // screen would otherwise lose it as well.
    EXPECT_FALSE(app->isStatusBarHidden());
}

}  // namespace
