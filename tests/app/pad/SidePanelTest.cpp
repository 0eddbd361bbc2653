// The side panel every tablet screen can host, the embedding segue, the
// inner navigation controller and the user-page holder.
#include <memory>
#include <string>

#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/RLPadEmbedSegue.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/shell/RLViewController.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using padtest::PadTest;

// Drives the side panel of RLViewController through a small host screen whose scene and segues are
// registered on a storyboard made for these tests. A panel is asked for by segue identifier; the
// segue embeds a content screen that carries the identifier as its title, and the tests tell
// contents apart by that title. Opening and closing animate, so a check made before settle() sees
// the slide under way and one made after it sees the result. The last tests leave the host and
// look at where the inner navigation stack sends its pushes and how the user-page holder finds its
// user.
constexpr const char* kPanelBoard = "SidePanelTestStoryboard";
constexpr const char* kPanelA = "RLLeftPanel.A";
constexpr const char* kPanelB = "RLDetailPanel.B";

// A screen with a panel container 300 wide at x = -300 and counters on
// the panel's hooks.
class PanelHost : public RLViewController {
public:
    static constexpr const char* kClassName = "PanelHost";
    std::string className() const override { return kClassName; }
    // Read in loadView(), so it has to be set before the view is first asked for; the scene
    // factory does that.
    bool withContainer = true;
    int willShow = 0;
    int didHide = 0;
    void loadView() override {
        // The base class goes first because the container is added to view().
        RLViewController::loadView();
        if (withContainer) leftPanelEmbedView = padlayout::addLeftPanelContainer(view(), 0);
    }
    void leftPanelWillShow() override { ++willShow; }
    void leftPanelDidHide() override { ++didHide; }
};

// Plain content without behaviour of its own; it serves as panel content, as the root of an inner
// stack and as an ordinary page to push.
class PanelContent : public RLViewController {
public:
    std::string className() const override { return "PanelContent"; }
    bool shouldShowLoadingIndicator() override { return false; }
};

class SidePanelTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        auto board = ui::Storyboard::define(kPanelBoard);
        // The factory captures the fixture and reads withContainer when the scene is instantiated,
        // not here. A test can therefore still change the flag after SetUp(), as long as it does
        // so before openHost().
        board->registerScene(PanelHost::kClassName, [this] {
            auto host = std::make_shared<PanelHost>();
            host->withContainer = withContainer;
            return host;
        });
        board->registerScene("Content", [] { return std::make_shared<PanelContent>(); });
        // Both identifiers lead to the same scene, so A and B differ just in the title the segue
        // gives them.
        for (const char* id : {kPanelA, kPanelB})
            board->registerSegue(PanelHost::kClassName, id, RLPadEmbedSegue::definition("Content", id));
    }
    // Instantiated from the storyboard rather than with make_shared, because the panel segues are
    // registered on that board.
    std::shared_ptr<PanelHost> openHost() {
        auto screen = std::dynamic_pointer_cast<PanelHost>(
            ui::Storyboard::storyboardWithName(kPanelBoard)->instantiateViewControllerWithIdentifier(PanelHost::kClassName));
        push(screen);
        return screen;
    }
    std::shared_ptr<ui::View> container(const PanelHost& host) const { return host.leftPanelEmbedView.lock(); }
    // Counts embedded contents, including one that has been switched out of view but is still a
    // child of the host.
    static int panelChildren(const PanelHost& host) {
        int count = 0;
        for (const auto& child : host.childViewControllers())
            if (RLViewController::isLeftPanelSegueIdentifier(child->title())) ++count;
        return count;
    }
    bool withContainer = true;
};

TEST_F(SidePanelTest, ATogglePairOpensWithTheCoverAndClosesDroppingTheContent) {
    auto host = openHost();
    ASSERT_TRUE(host);
    // The hidden frame ends where the shown one begins: -320 + 320 = 0, so the closed panel stands
    // just off the left edge.
    EXPECT_EQ(host->leftPanelHiddenFrame, ui::Rect(-320, 0, 320, 768));
    EXPECT_EQ(host->leftPanelShownFrame, ui::Rect(0, 0, 320, 768));
    EXPECT_FALSE(host->isLeftPanelShown());

    host->toggleLeftPanel(kPanelA);
    EXPECT_TRUE(host->isLeftPanelShown());
    EXPECT_EQ(host->willShow, 1);
    auto content = host->leftPanelContentViewController.lock();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->title(), kPanelA);
    EXPECT_EQ(content->parentViewController(), host);
    EXPECT_EQ(content->view()->superview(), container(*host));
    EXPECT_EQ(content->view()->frame(), ui::Rect(0, 0, 320, 768));
    // The cover lies just below the panel.
    auto cover = host->coverView();
    ASSERT_TRUE(cover);
    // One reference serves both searches, since iterators can be compared only within the same
    // container.
    const auto& subviews = host->view()->subviews();
    auto coverAt = std::find(subviews.begin(), subviews.end(), cover);
    auto panelAt = std::find(subviews.begin(), subviews.end(), container(*host));
    ASSERT_NE(coverAt, subviews.end());
    EXPECT_EQ(coverAt + 1, panelAt);

    host->toggleLeftPanel(kPanelA);
    EXPECT_FALSE(host->isLeftPanelShown());
    EXPECT_EQ(host->didHide, 0) << "the contents go when the slide ends";
    settle();
    EXPECT_EQ(host->didHide, 1);
    EXPECT_EQ(panelChildren(*host), 0);
    // `content` still holds the screen here, so an empty weak pointer means the host cleared it
    // and not that the object died.
    EXPECT_FALSE(host->leftPanelContentViewController.lock());
    EXPECT_FALSE(content->view()->superview());
    EXPECT_FALSE(host->coverView());
}

TEST_F(SidePanelTest, AnotherContentCrossFadesAndAnEarlierOneIsReused) {
    auto host = openHost();
    host->showLeftPanel(kPanelA);
    auto a = host->leftPanelContentViewController.lock();
    // Toggling closes the panel only for the content already shown; another identifier switches to
    // that content.
    host->toggleLeftPanel(kPanelB);
    EXPECT_TRUE(host->isLeftPanelShown()) << "a switch does not close";
    auto b = host->leftPanelContentViewController.lock();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->title(), kPanelB);
    // The cross-fade has to end before the old view is out of the container.
    settle();
    EXPECT_EQ(b->view()->superview(), container(*host));
    EXPECT_FALSE(a->view()->superview());
    EXPECT_EQ(a->parentViewController(), host) << "kept until the panel closes";

    host->toggleLeftPanel(kPanelA);
    settle();
    EXPECT_EQ(host->leftPanelContentViewController.lock(), a) << "reused, not embedded again";
    EXPECT_EQ(panelChildren(*host), 2);
    // A switch inside an open panel is no new opening, so the hook has still run once after three
    // requests.
    EXPECT_EQ(host->willShow, 1);

    host->hideLeftPanel();
    settle();
    EXPECT_EQ(panelChildren(*host), 0) << "no panel child survives a close";
}

TEST_F(SidePanelTest, ShowingTheShownContentDoesNothingAndAReopenGetsAFreshOne) {
    auto host = openHost();
    host->showLeftPanel(kPanelA);
    auto first = host->leftPanelContentViewController.lock();
    // showLeftPanel() with the shown identifier changes nothing, whereas toggleLeftPanel() would
    // close the panel.
    host->showLeftPanel(kPanelA);
    EXPECT_EQ(host->leftPanelContentViewController.lock(), first);
    EXPECT_EQ(host->willShow, 1);
    host->hideLeftPanel();
    settle();
    host->showLeftPanel(kPanelA);
    auto second = host->leftPanelContentViewController.lock();
    ASSERT_TRUE(second);
    // `first` keeps the old screen alive, so the new one cannot be given the same address and pass
    // for it by chance.
    EXPECT_NE(second, first);
}

TEST_F(SidePanelTest, HidingAHiddenPanelRunsNoHooks) {
    auto host = openHost();
    host->hideLeftPanel();
    settle();
    EXPECT_EQ(host->didHide, 0);
    EXPECT_FALSE(host->coverView());
}

TEST_F(SidePanelTest, AScreenWithoutAContainerCountsAsShownAndOpensNothing) {
    withContainer = false;
    auto host = openHost();
    EXPECT_EQ(host->leftPanelHiddenFrame, ui::Rect());
    // Without a container the answer is true, so isLeftPanelShown() alone does not prove that a
    // panel exists.
    EXPECT_TRUE(host->isLeftPanelShown());
    host->showLeftPanel(kPanelA);
    EXPECT_EQ(host->willShow, 0);
    EXPECT_TRUE(host->childViewControllers().empty());
    EXPECT_FALSE(host->coverView());
}

TEST_F(SidePanelTest, OpeningAgainWhileItSlidesOutKeepsTheNewContent) {
    auto host = openHost();
    host->showLeftPanel(kPanelA);
    host->hideLeftPanel();
    // There is no settle() between hiding and showing, so the first slide is still pending. Its
    // ending must not clear away the content embedded since, and didHide stays 0 because that
    // close was overtaken.
    host->showLeftPanel(kPanelB);
    settle();
    EXPECT_TRUE(host->isLeftPanelShown());
    auto content = host->leftPanelContentViewController.lock();
    ASSERT_TRUE(content) << "the panel is not left empty";
    EXPECT_EQ(content->title(), kPanelB);
    EXPECT_EQ(content->view()->superview(), container(*host));
    EXPECT_EQ(host->didHide, 0);
}

TEST_F(SidePanelTest, ACoverTapClosesTheHoldersPanel) {
    auto holder = pad::makeScreen<RLPadUserPageViewController>();
    ASSERT_TRUE(holder);
    push(holder);
    holder->showAuthView();
    EXPECT_TRUE(holder->isLeftPanelShown());
    auto cover = holder->coverView();
    ASSERT_TRUE(cover);
    // The uncovered strip right of the panel.
    ASSERT_TRUE(ui::sim::tap(cover, ui::Point{cover->bounds().width() - 20, cover->bounds().height() / 2}));
    settle();
    EXPECT_FALSE(holder->isLeftPanelShown());
}

TEST_F(SidePanelTest, TripAndUserPagesGoToTheOuterStackOthersStayInside) {
    startRoot();
    // An inner stack in a child of the root, as a tab or panel content would hold.
    auto inner = RLPadNavigationController::create(std::make_shared<PanelContent>());
    // The inner stack becomes a child, its view is added, and then it is told of its new parent;
    // it needs this place below the root to reach the outer stack.
    root->addChildViewController(inner);
    root->view()->addSubview(inner->view());
    inner->didMoveToParentViewController(root);
    rltest::drain();

    auto user = pad::makeScreen<RLPadUserPageViewController>();
    // The push reports success although the page lands on the outer stack; the inner one keeps its
    // single root page.
    ASSERT_TRUE(inner->pushViewController(user, false));
    settle(1);
    EXPECT_EQ(nav->topViewController(), user);
    EXPECT_EQ(inner->viewControllers().size(), 1u);

    auto trip = pad::makeScreen(pad::kTripPageScene);
    ASSERT_TRUE(trip);
    ASSERT_TRUE(inner->pushViewController(trip, false));
    settle(1);
    EXPECT_EQ(nav->topViewController(), trip);

    auto other = std::make_shared<PanelContent>();
    ASSERT_TRUE(inner->pushViewController(other, false));
    settle(1);
    EXPECT_EQ(inner->topViewController(), other);
    EXPECT_EQ(nav->topViewController(), trip);
}

TEST_F(SidePanelTest, TheHolderEmbedsTheUserPageWithItsUser) {
    auto holder = pad::makeScreen<RLPadUserPageViewController>();
    auto notification = std::make_shared<OstraNotificationInfo>();
    notification->fromUser = std::make_shared<OstraUserInfo>();
    notification->fromUser->userId = 12;
    // Set before push(), because loading the holder's view embeds the user page and hands it the
    // user known by then.
    holder->setNotification(notification);
    ASSERT_TRUE(holder->user);
    EXPECT_EQ(holder->user->userId, 12u) << "a notification without a user gives its sender";
    push(holder);
    // The emptiness check keeps front() off an empty list, so a missing page fails the assertion
    // below instead of being undefined behaviour.
    auto page = std::dynamic_pointer_cast<RLPadUserViewController>(
        holder->childViewControllers().empty() ? nullptr : holder->childViewControllers().front());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->user);
    EXPECT_EQ(page->user->userId, 12u);
    EXPECT_EQ(page->view()->superview(), holder->userEmbedView.lock());
}

}  // namespace
