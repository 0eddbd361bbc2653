// The paged tab container with its tab bar and embed segues, the drop-down
// title and the icon label.
#include <cmath>

#include "app/shell/AppNotifications.h"
#include "app/shell/RLIconLabel.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLTabBarController.h"
#include "app/shell/RLTitleViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Counts what the container tells it, so a test can see that a call came once and not twice.
class TabPage : public OstraViewControllerBase, public RLTabBarStatusBarProtocol {
public:
    std::string className() const override { return "TabPage"; }
    int shown = 0;
    int toTop = 0;
    void viewDidShown() override { ++shown; }
    void scrollViewSrollToTop() override { ++toTop; }
};

// A paged screen of three tabs, its view made in code as its scene would.
class PagedScreen : public RLTabBarController {
public:
    std::string className() const override { return "PagedScreen"; }
    void loadView() override {
        auto root = ui::View::create(ui::Rect(0, 0, 320, 504));
        tabBar = std::make_shared<RLTabBar>(ui::Rect(0, 0, 320, 40));
        // Three buttons of 106 points start at 0, 106 and 212 and end at 318, inside the bar's
        // 320.
        for (int i = 0; i < 3; ++i) tabBar->addSubview(ui::Button::create(ui::Rect(i * 106, 0, 106, 40)));
        // No nib is loaded here, so this is called by hand, and after the loop, because the bar
        // takes its items from the buttons it already holds.
        tabBar->awakeFromNib();
        // Starts where the bar ends and fills the rest of the root: 40 + 464 = 504.
        scrollView = ui::ScrollView::create(ui::Rect(0, 40, 320, 464));
        scrollView->pagingEnabled = true;
        root->addSubview(tabBar);
        root->addSubview(scrollView);
        setView(root);
    }
};

// Two storyboards: every tab embedded, or tab 2 left without its segue.
void defineStoryboards() {
    // SetUp() runs before each test, but the storyboards are looked up by name and need defining
    // once per process.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"PagedWhole", "PagedMissing"}) {
        auto board = ui::Storyboard::define(name);
        // The factory makes a new screen for each instantiation, so tests share the storyboard but
        // no screen state.
        board->registerScene("PagedScreen", [] { return std::make_shared<PagedScreen>(); });
        for (int i = 0; i < 3; ++i) {
            std::string page = "Page" + std::to_string(i);
            board->registerScene(page, [] { return std::make_shared<TabPage>(); });
            // Page2 is registered as a scene all the same; what is left out is the segue that
            // would make it a child of the container.
            if (std::string(name) == "PagedMissing" && i == 2) continue;
            RLTabBarEmbedSegue::define(board, "PagedScreen", i, page);
        }
    }
}

class TabContainer : public ::testing::Test {
protected:
    void SetUp() override { defineStoryboards(); }
    void open(const char* storyboard) {
        // The screen is chosen before the launch and the window, since the sizes checked in the
        // tests follow from its 320 x 568 points.
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        screen = std::dynamic_pointer_cast<PagedScreen>(
            ui::Storyboard::storyboardWithName(storyboard)->instantiateViewControllerWithIdentifier("PagedScreen"));
        ASSERT_TRUE(screen);
        nav = RLNavigationController::create(screen);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Runs the work queued by showing the window, so the tests start from a settled screen.
        rltest::drain();
    }
    std::shared_ptr<TabPage> page(int i) {
        // The index counts children, not tabs. The two agree as long as no earlier tab lacks its
        // segue; at() throws for a child that is not there.
        return std::dynamic_pointer_cast<TabPage>(screen->childViewControllers().at(static_cast<size_t>(i)));
    }
    double width() { return screen->contentFrame().width(); }

    rltest::TempHome home;
    std::shared_ptr<PagedScreen> screen;
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<ui::Window> window;
};

TEST_F(TabContainer, PagesLoadWhenFirstShownAndStay) {
    open("PagedWhole");
    ASSERT_EQ(screen->childViewControllers().size(), 3u);
    EXPECT_EQ(screen->selectedIndex, 0);
    EXPECT_EQ(screen->tabBar->selectedIndex, 0);
    EXPECT_EQ(page(0)->view()->superview(), screen->scrollView);
    EXPECT_FALSE(page(1)->isViewLoaded());
    EXPECT_FALSE(page(2)->isViewLoaded());
    // A screen less the status bar, the bar and the tabs.
    EXPECT_EQ(screen->contentFrame(), ui::Rect(0, 0, 320, 568 - 20 - 44 - 40));
    // Three pages side by side are 960 points wide. The height is 464 - 50 = 414, less than the
    // scroll view's own, so the pages move sideways only.
    EXPECT_EQ(screen->scrollView->contentSize(), ui::Size(320 * 3, 568 - 20 - 44 - 40 - 50));

    ui::sim::tap(screen->tabBar->items[2]);
    EXPECT_EQ(screen->selectedIndex, 2);
    EXPECT_EQ(screen->selectedViewController(), page(2));
    EXPECT_EQ(page(2)->view()->frame().x(), 2 * width());
    EXPECT_EQ(screen->scrollView->contentOffset().x, 2 * width());  // jumped, not animated
    // Page 1 lies between the two, and the jump across it must not load it.
    EXPECT_FALSE(page(1)->isViewLoaded());
    ui::sim::tap(screen->tabBar->items[0]);
    EXPECT_EQ(page(2)->view()->superview(), screen->scrollView);  // stays
}

TEST_F(TabContainer, OnlyASwipeThatRestsOnAPageSelectsIt) {
    open("PagedWhole");
    // 0.6 of a page is 192 of 320 points. Rounding to the nearest page would already choose page
    // 1, so this shows that the selection waits until the offset rests on a page.
    screen->scrollView->setContentOffset(ui::Point(width() * 0.6, 0));
    EXPECT_EQ(screen->selectedIndex, 0);
    EXPECT_FALSE(page(1)->isViewLoaded());
    screen->scrollView->setContentOffset(ui::Point(width(), 0));
    EXPECT_EQ(screen->selectedIndex, 1);
    // The screen and its bar each keep a selected index, and a swipe has to bring both along.
    EXPECT_EQ(screen->tabBar->selectedIndex, 1);
    EXPECT_TRUE(screen->tabBar->items[1]->isSelected());
    EXPECT_EQ(page(1)->view()->superview(), screen->scrollView);
    EXPECT_EQ(page(1)->shown, 1);  // the delegate round ends in "shown again"
}

TEST_F(TabContainer, TheSelectedTabAgainDoesNothingAndIndexesOutsideAreIgnored) {
    open("PagedWhole");
    ui::sim::tap(screen->tabBar->items[0]);
    EXPECT_EQ(page(0)->shown, 0);
    screen->setSelectedIndex(0);  // by code: the page hears it
    EXPECT_EQ(page(0)->shown, 1);
    // Valid indexes are 0 to 2, so 3 and -1 are the nearest ones outside; the others lie further
    // off.
    for (int index : {3, 7, -1, -5}) {
        screen->setSelectedIndex(index);
        EXPECT_EQ(screen->selectedIndex, 0) << index;
        EXPECT_EQ(screen->tabBar->selectedIndex, 0) << index;
    }
    // Asks the bar directly, as it has to check the range without the screen's help.
    screen->tabBar->switchToIndex(9);
    EXPECT_EQ(screen->tabBar->selectedIndex, 0);
}

TEST_F(TabContainer, ATabWithoutItsSegueHasNoPage) {
    open("PagedMissing");
    ASSERT_EQ(screen->childViewControllers().size(), 2u);
    ui::sim::tap(screen->tabBar->items[1]);
    EXPECT_EQ(screen->scrollView->contentOffset().x, width());
    ui::sim::tap(screen->tabBar->items[2]);
    // The selection moves to the tab although it has no page, on the bar and on the screen alike.
    EXPECT_EQ(screen->tabBar->selectedIndex, 2);
    EXPECT_EQ(screen->selectedIndex, 2);
    EXPECT_FALSE(screen->selectedViewController());
    // Back from page 1's offset of 320 to the start, as there is no page to scroll to.
    EXPECT_EQ(screen->scrollView->contentOffset().x, 0);
    // The views of pages 0 and 1, both shown earlier; the third tab adds none.
    EXPECT_EQ(screen->scrollView->subviews().size(), 2u);
}

TEST_F(TabContainer, AStatusBarTapScrollsTheSelectedPageUpOnce) {
    open("PagedWhole");
    // Shown again after a push and pop: still one observer.
    auto other = ui::ViewController::create();
    // Covers the first page's screen and uncovers it again, so the screen appears a second time
    // and has a second chance to register as an observer.
    nav->pushViewController(other, false);
    rltest::advance(1);
    nav->popViewControllerAnimated(false);
    rltest::advance(1);
    core::NotificationCenter::defaultCenter()->post(V_StatusBar_Tapped_Notification);
    // One post, one call: an observer left over from the first appearance would make it 2.
    EXPECT_EQ(page(0)->toTop, 1);
    EXPECT_EQ(page(1)->toTop, 0);
    // Told of its appearance twice without going: still one.
    screen->viewDidAppear(false);
    screen->viewDidAppear(false);
    core::NotificationCenter::defaultCenter()->post(V_StatusBar_Tapped_Notification);
    // One more than before. Had the two extra appearances each added an observer, this post would
    // have made it 4.
    EXPECT_EQ(page(0)->toTop, 2);
}

TEST_F(TabContainer, TheTabBarsPlaceholderRemovalLogsOnly) {
    // Made before the bar, so that it is already capturing when removeItem() logs.
    rltest::LogCapture log;
    auto bar = std::make_shared<RLTabBar>(ui::Rect(0, 0, 320, 40));
    auto button = ui::Button::create(ui::Rect(0, 0, 100, 40));
    bar->addSubview(button);
    bar->awakeFromNib();
    bar->removeItem(button);
    // The button still counts as an item after the call.
    EXPECT_EQ(bar->itemCount(), 1);
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records().back().message, "do nothing");
}

// ---- The drop-down title ----

class TitleDelegate : public RLTitleViewControllerDelegate {
public:
    int clicks = 0;
    void didClickedTitleView(RLTitleViewController&) override { ++clicks; }
};

TEST(DropDownTitle, FlipsItsArrowAndMovesItsShadow) {
    rltest::TempHome home;
    auto title = std::make_shared<RLTitleViewController>();
    auto delegate = std::make_shared<TitleDelegate>();
    title->setDelegate(delegate);
    auto view = title->titleView();
    ui::sim::tap(view);
    EXPECT_EQ(delegate->clicks, 1);
    // The same layer is read after each change below, so the checks follow its state through the
    // flips.
    auto arrow = title->titleImageView->layer();
    EXPECT_EQ(arrow->shadowOffset, ui::Size(0, -1));
    EXPECT_EQ(arrow->shadowColor, gfx::RGB(46, 157, 171));
    title->setSelected(true);
    // For a rotation, a is the cosine of the angle, so a half turn gives -1, compared with a
    // tolerance because it is computed in floating point.
    EXPECT_NEAR(title->titleImageView->transform().a, -1, 1e-9);
    // The shadow turns with the arrow's layer, so its offset changes sign to keep it on the same
    // side on screen.
    EXPECT_EQ(arrow->shadowOffset, ui::Size(0, 1));
    title->setSelected(false);
    EXPECT_TRUE(title->titleImageView->transform().isIdentity());
    EXPECT_EQ(arrow->shadowOffset, ui::Size(0, -1));
    title->removeShadow();
    EXPECT_EQ(arrow->shadowOpacity, 0);
    EXPECT_FALSE(arrow->shouldRasterize);
}

// ---- The icon label ----

TEST(IconLabel, SizesItselfToImageAndText) {
    rltest::TempHome home;
    auto label = RLIconLabel::create();
    // An origin other than zero lets the check after doLayout() show that the label keeps its
    // place when its size changes.
    label->setFrame(ui::Rect(7, 9, 0, 0));
    label->imageView()->setImage(std::make_shared<gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 16, 12)));
    label->textLabel()->setText("Kyoto, Japan");
    // An image of 16 x 12 points. No room for the text: image and padding only.
    label->maxWidth = 20;
    // 21 is the image's 16 plus 5 of padding. That already exceeds the limit of 20, so the text
    // gets nothing, and the label does not shrink below its image.
    EXPECT_EQ(label->layout(ui::Size()), ui::Size(21, 12));
    EXPECT_EQ(label->textLabel()->frame().size, ui::Size(0, 0));
    // Room: the text follows the image after the padding.
    label->maxWidth = 320;
    auto& measurer = gfx::TextMeasurer::current();
    // 299 is what the limit of 320 leaves after the 21 for image and padding. Measuring here,
    // instead of writing down a size, keeps the test independent of the font's metrics.
    ui::Size text = measurer.sizeOfText("Kyoto, Japan", *label->textLabel()->font(), ui::Size(299, 0),
                                        label->textLabel()->lineBreakMode);
    ui::Size size = label->doLayout(ui::Size());
    // The height is that of the taller part, the 12-point image or the text.
    EXPECT_EQ(size, ui::Size(21 + text.width, std::max(12.0, text.height)));
    EXPECT_EQ(label->frame().origin, ui::Point(7, 9));
    EXPECT_EQ(label->textLabel()->frame().origin, ui::Point(21, 0));
    // No limit: one line.
    label->maxWidth = 0;
    ui::Size line = label->doLayout(ui::Size());
    EXPECT_EQ(line.width, 21 + measurer
                                   .sizeOfText("Kyoto, Japan", *label->textLabel()->font(), ui::Size(),
                                               label->textLabel()->lineBreakMode, 1)
                                   .width);
    // Neither image nor text.
    auto empty = RLIconLabel::create();
    // The padding of 5 is counted even with nothing on either side of it, while the height falls
    // to 0.
    EXPECT_EQ(empty->layout(ui::Size()), ui::Size(5, 0));
}

}  // namespace
