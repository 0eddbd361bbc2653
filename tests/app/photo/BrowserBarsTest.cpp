// The browser's bars and slideshow: what the bars hold, the title the
// delegate's answers give, hiding and showing the controls with the
// captions, the slideshow's timing on the virtual clock (it waits for each
// picture), where it stops, and what it leaves behind.
#include "platform/core/Device.h"
#include "platform/core/Timer.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

// Opens the photo browser on fixture photos and reads its state from outside, through its bar
// items, frames, captions, timer and the application's flags. A test fills source, calls open()
// with an index, acts by taps or direct calls and then compares. Play and pause share one place,
// the right bar button, so the helpers tell the slideshow's state by which item sits there.
// Slideshow tests move two things separately: rltest::advance runs the virtual clock for the
// steps, and rltest::runUntil waits for pictures from the fixture server. The system version has
// to be set before open(), because the bars are laid out by it.
class BarsTest : public BrowserTest {
protected:
    std::shared_ptr<ui::View> rightView() { return browser->navigationItem()->rightBarButtonItem()->customView; }
    bool playShows() { return browser->navigationItem()->rightBarButtonItem() == browser->playButtonItem(); }
    bool pauseShows() { return browser->navigationItem()->rightBarButtonItem() == browser->pauseButtonItem(); }
    bool idleTimerOff() { return ui::Application::sharedApplication()->isIdleTimerDisabled(); }
};

TEST_F(BarsTest, TheBarsHoldBackPlayAndTheThreeCounters) {
    givePhotos(2);
    open(0);
    auto bar = stack->navigationBar();
    EXPECT_TRUE(std::dynamic_pointer_cast<GVNavigationBar>(bar));
    EXPECT_EQ(bar->barStyle, ui::BarStyle::Black);
    EXPECT_TRUE(bar->translucent);
    EXPECT_TRUE(bar->clipsToBounds());
    // The cast is unchecked; the expectation on the class above is what tells a wrong bar.
    auto gvBar = std::static_pointer_cast<GVNavigationBar>(bar);
    auto portrait = gvBar->backgroundImage(ui::BarMetrics::Default);
    auto landscape = gvBar->backgroundImage(ui::BarMetrics::LandscapePhone);
    ASSERT_TRUE(portrait && landscape);
    // One picture per bar shape: 320 x 44 upright and 568 x 32 for the lower bar of a phone on its
    // side.
    EXPECT_EQ(ui::Size(portrait->width(), portrait->height()), ui::Size(320, 44));
    EXPECT_EQ(ui::Size(landscape->width(), landscape->height()), ui::Size(568, 32));
    EXPECT_NEAR(portrait->pixel(0, 0).a, 0.7, 0.01) << "black at alpha 0.7";
    EXPECT_EQ(browser->navigationItem()->titleView(), browser->titleView());

    auto back = browser->navigationItem()->leftBarButtonItem()->customView;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame().size, ui::Size(39, 36));
    // A negative left inset moves the arrow towards the screen's edge inside an unchanged button,
    // so the area a finger can hit keeps its 39 x 36. The play button's positive one moves its
    // picture the other way, to the right edge.
    EXPECT_EQ(std::static_pointer_cast<ui::Button>(back)->imageEdgeInsets.left, -11.5);
    EXPECT_TRUE(playShows());
    EXPECT_EQ(rightView()->frame().size, ui::Size(50, 36));
    EXPECT_EQ(std::static_pointer_cast<ui::Button>(rightView())->imageEdgeInsets.left, 13.5);

    auto toolbar = browser->toolbar();
    // The bar's top is 568 - 44 = 524. It is the browser's own view, not the toolbar of the
    // navigation stack.
    EXPECT_EQ(toolbar->frame(), ui::Rect(0, 524, 320, 44));
    EXPECT_EQ(toolbar->superview(), browser->view());
    EXPECT_EQ(toolbar->barStyle, ui::BarStyle::Black);
    EXPECT_TRUE(toolbar->backgroundImage(ui::BarPosition::Any, ui::BarMetrics::Default));
    const auto& items = toolbar->items();
    // Flexible spaces take the even places, 0 to 10. The five odd ones hold like, separator,
    // comment, separator and share, so the spaces spread them evenly whatever their widths.
    ASSERT_EQ(items.size(), 11u);
    for (size_t i : {0u, 2u, 4u, 6u, 8u, 10u})
        EXPECT_EQ(items[i]->systemItem, ui::BarButtonSystemItem::FlexibleSpace) << i;
    EXPECT_EQ(items[1]->customView, browser->likeView());
    EXPECT_EQ(items[5]->customView, browser->commentView());
    EXPECT_EQ(items[9]->customView, browser->shareView());
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(items[3]->customView)) << "a separator picture";
    EXPECT_EQ(browser->likeView()->likeCount(), 3);
    EXPECT_EQ(browser->commentView()->commentCount(), 2);
    EXPECT_EQ(browser->shareView()->shareCount(), 1);
}

// The counters share the bar: whatever the counts, every counter's button
// lies whole inside the bar (the share button was cut by its right edge),
// shows its whole count, and a tap on it takes that button.
TEST_F(BarsTest, EveryCounterStaysWholeInsideTheBar) {
    struct Case {
        int likes, comments, shares;
    };
    // From no counts at all to five digits in all three at once, the widest case here.
    const Case cases[] = {{1, 64, 2}, {0, 0, 0}, {12, 345, 6789}, {99999, 99999, 99999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.likes) + "/" + std::to_string(c.comments) + "/" + std::to_string(c.shares));
        source->photos.clear();
        auto photo = imagePhoto(0);
        // Each round opens the browser anew on one photo, whose counts are set before opening so
        // that the first layout already has to fit them.
        source->photos.push_back(photo);
        auto shown = photo->waypoint;
        shown->setLikeCount(c.likes);
        shown->setReplyCount(c.comments);
        shown->setSharedCount(c.shares);
        open(0);
        auto toolbar = browser->toolbar();
        toolbar->layoutIfNeeded();
        // Starts as an empty rectangle at zero, so the first counter is only asked to begin at 0
        // or later.
        ui::Rect previous;
        for (const auto& counter : std::vector<std::shared_ptr<OstraToolbarCounter>>{
                 browser->likeView(), browser->commentView(), browser->shareView()}) {
            // The button's frame is relative to its counter, so it is converted to the toolbar's
            // coordinates before it is compared with the bar and with the counter before it.
            const ui::Rect button = counter->biggerButton()->convertRectToView(counter->biggerButton()->bounds(), toolbar);
            EXPECT_GE(button.minX(), 0) << counter->biggerButton()->accessibilityLabel;
            EXPECT_LE(button.maxX(), toolbar->bounds().maxX()) << counter->biggerButton()->accessibilityLabel;
            EXPECT_GE(button.minX(), previous.maxX()) << "no counter over the one before";
            previous = button;
            const auto label = counter->countLabel();
            if (!label->isHidden()) {
                // The label may be wider than its text but not narrower, or the number would be
                // cut. The 0.01 allows for rounding.
                EXPECT_GE(label->frame().width(),
                          gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()) - 0.01);
            }
            const ui::Rect icon = counter->iconButton()->convertRectToView(counter->iconButton()->bounds(), toolbar);
            EXPECT_GE(icon.minX(), button.minX());
            EXPECT_LE(icon.maxX(), button.maxX());
        }
        // A finger on the share button's right end still takes the share button.
        auto share = browser->shareView()->biggerButton();
        const ui::Rect onWindow = share->convertRectToView(share->bounds(), window);
        auto hit = window->hitTest({onWindow.maxX() - 2, onWindow.midY()}, nullptr);
        EXPECT_TRUE(hit && (hit == share || hit->isDescendantOfView(share))) << "the share button takes the tap";
        (void)nav->dismissViewControllerAnimated(false);
        // Lets the closing finish, so the next round starts from a clear stack.
        settle();
    }
}

TEST_F(BarsTest, BeforeSevenTheButtonsSitCloserToTheirEdges) {
    // Comes before open(), since the buttons get their insets when they are made. The arrow then
    // sits at -0.5 where the newer layout has -11.5.
    core::Device::setSystemVersion("6.1");
    givePhotos(1);
    open(0);
    EXPECT_EQ(std::static_pointer_cast<ui::Button>(browser->backButtonItem()->customView)->imageEdgeInsets.left, -0.5);
    EXPECT_EQ(std::static_pointer_cast<ui::Button>(browser->playButtonItem()->customView)->imageEdgeInsets.right, -3);
}

TEST_F(BarsTest, TheTitleFollowsWhatTheDelegateGives) {
    // A single title wins over the other two. Without it, first and second count only together, as
    // main and sub label; one of them alone falls back to single mode with a main label of one
    // space.
    const struct {
        const char* name;
        std::optional<std::string> single, first, second;
        bool singleMode;
        std::string main, sub;
    } cases[] = {
        {"single only", "Day 1 1/3", std::nullopt, std::nullopt, true, "Day 1 1/3", ""},
        {"first and second", std::nullopt, "Day 1", "1/3", false, "Day 1", "1/3"},
        {"all three: the single wins", "Day 1 1/3", "Day 1", "1/3", true, "Day 1 1/3", ""},
        {"first alone", std::nullopt, "Day 1", std::nullopt, true, " ", ""},
        {"none", std::nullopt, std::nullopt, std::nullopt, true, " ", ""},
    };
    for (const auto& c : cases) {
        // A new source for every case, so that no title is left over from the one before.
        source = std::make_shared<FakeSource>();
        givePhotos(3);
        source->single = c.single;
        source->first = c.first;
        source->second = c.second;
        open(0);
        auto title = browser->titleView();
        EXPECT_EQ(title->singleLabelMode(), c.singleMode) << c.name;
        EXPECT_EQ(title->mainLabel()->text(), c.main) << c.name;
        // The sub label is read only in the two-label mode, where it has a text to show.
        if (!c.singleMode) {
            EXPECT_EQ(title->subLabel()->text(), c.sub) << c.name;
        }
        // Closes the browser through its own button, so that the next case can open a new one.
        ASSERT_TRUE(ui::sim::tap(browser->backButtonItem()->customView));
        settle();
    }
}

TEST_F(BarsTest, HidingMovesTheBarsOffScreenAndSwapsTheCaptions) {
    givePhotos(3);
    open(1);
    // 100 points past page 1, so two pages are visible and the captions have to change on both,
    // not just on the current page.
    browser->pagingScrollView()->setContentOffset({kPageWidth + 100, 0});  // pages 1 and 2 in sight
    auto bar = stack->navigationBar();
    // Kept to compare with at the end, when the bar has to return to exactly this place.
    const ui::Rect shownBar = bar->frame();
    browser->setControlsVisible(false, true);
    EXPECT_FALSE(browser->textVisible());
    EXPECT_EQ(bar->frame().y(), -(0 + 44)) << "the status bar is hidden from 7.0 on";
    // The toolbar leaves through the bottom: 568 is the height of the view, so its top sits just
    // below the last visible point.
    EXPECT_EQ(browser->toolbar()->frame().y(), 568);
    for (const auto& p : browser->visiblePages()) {
        EXPECT_EQ(p->fullCaptionView->alpha(), 0);
        EXPECT_EQ(p->leastCaptionView->alpha(), 1);
    }
    // The stack's own layout keeps the bar away.
    stack->view()->setNeedsLayout();
    settle();
    EXPECT_EQ(bar->frame().y(), -44);
    EXPECT_EQ(browser->toolbar()->frame().y(), 568);
    // A page placed while hidden starts with the short caption.
    browser->pagingScrollView()->setContentOffset({0, 0});
    // Page 0 was out of sight when the controls were hidden, so it takes its captions from the
    // current state and not from the hiding itself.
    ASSERT_TRUE(pageAt(0));
    EXPECT_EQ(pageAt(0)->fullCaptionView->alpha(), 0);
    EXPECT_EQ(pageAt(0)->leastCaptionView->alpha(), 1);

    // Shows the controls again because they are hidden now; bars and captions have to come back
    // together.
    browser->toggleTextModel();
    EXPECT_TRUE(browser->textVisible());
    EXPECT_EQ(bar->frame(), shownBar);
    EXPECT_EQ(browser->toolbar()->frame(), ui::Rect(0, 524, 320, 44));
    EXPECT_EQ(pageAt(0)->fullCaptionView->alpha(), 1);
    EXPECT_EQ(pageAt(0)->leastCaptionView->alpha(), 0);
}

TEST_F(BarsTest, BeforeSevenTheStatusBarGoesAndComesWithTheControls) {
    core::Device::setSystemVersion("6.1");
    givePhotos(1);
    open(0);
    auto app = ui::Application::sharedApplication();
    ASSERT_FALSE(app->isStatusBarHidden()) << "not hidden on appearing before 7.0";
    browser->setControlsVisible(false, false);
    EXPECT_TRUE(app->isStatusBarHidden());
    // The bar moves up by its own 44 and the status bar's 20, to -64. Measured after the status
    // bar had gone, it would move only to -44.
    EXPECT_EQ(stack->navigationBar()->frame().y(), -(20 + 44)) << "measured while the status bar still showed";
    browser->setControlsVisible(true, false);
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_EQ(stack->navigationBar()->frame().y(), 20) << "under the status bar again";
}

TEST_F(BarsTest, TheSlideshowStepsThreeSecondsAfterEachPictureArrives) {
    // Only the second picture has to be fetched, and comes 0.4 s late; the others are there from
    // the start.
    source->photos = {imagePhoto(0), urlPhoto(1, serveJpeg("/slow.jpg", 400, 300, 0.4)), imagePhoto(2), imagePhoto(3)};
    open(0);
    EXPECT_TRUE(ui::sim::tap(rightView()));
    EXPECT_TRUE(browser->isAutoplaying());
    EXPECT_TRUE(pauseShows());
    EXPECT_TRUE(idleTimerOff());
    EXPECT_FALSE(browser->textVisible()) << "playing hides the controls";
    ASSERT_TRUE(browser->autoplayTimer());
    // The timer fires once, and every step sets a new one. That lets a step wait for its picture,
    // which a repeating timer would not.
    EXPECT_FALSE(browser->autoplayTimer()->repeats());

    rltest::advance(2.99);
    // 2.99 s is just short of the three seconds; the next 0.02 s makes 3.01 and brings the step.
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    rltest::advance(0.02);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    // The picture is still on its way: the slideshow waits for it.
    rltest::advance(10);
    // The ten seconds pass on the virtual clock only and do not bring the download in; the wait
    // below does. If the three seconds counted from the page change, the slideshow would be past
    // this page by now.
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    ASSERT_TRUE(rltest::runUntil([&] { return source->photos[1]->underlyingImage() != nullptr; }));
    rltest::drain();
    rltest::advance(2.99);
    EXPECT_EQ(browser->currentPageIndex(), 1u) << "3 s from the picture's arrival";
    rltest::advance(0.02);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_TRUE(browser->isAutoplaying());
}

TEST_F(BarsTest, StartingOnAPictureStillLoadingWaitsForIt) {
    source->photos = {urlPhoto(0, serveJpeg("/first.jpg", 300, 200, 0.3)), imagePhoto(1)};
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    EXPECT_FALSE(browser->autoplayTimer()) << "nothing counts before the picture";
    // The arriving picture starts the timer, so its appearance marks the moment from which the
    // three seconds count.
    ASSERT_TRUE(rltest::runUntil([&] { return browser->autoplayTimer() != nullptr; }));
    rltest::advance(3.01);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
}

TEST_F(BarsTest, TheSlideshowStopsAtTheLastPhotoWithAToast) {
    givePhotos(3);
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    rltest::advance(3.01);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_TRUE(toasts().empty());
    // The next step counts from the end of the scroll (0.3 s) when that is later.
    rltest::advance(3.2);
    // The first step comes at 3.0 s and its scroll ends at 3.3, so the second is due at 6.3. The
    // clock now stands at 3.01 + 3.2 = 6.21, and the next 0.11 takes it to 6.32.
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    rltest::advance(0.11);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    // The toast and the stop come on reaching the last photo, not three seconds later on a step
    // that has nowhere to go.
    EXPECT_EQ(toasts(), std::vector<std::string>{core::localized("ALREADY_AT_LAST_PHOTO")});
    EXPECT_FALSE(browser->isAutoplaying());
    EXPECT_TRUE(playShows());
    EXPECT_FALSE(idleTimerOff());
    EXPECT_TRUE(browser->textVisible()) << "pausing shows the controls";
    rltest::advance(10);
    // No timer is left running after the stop.
    EXPECT_EQ(browser->currentPageIndex(), 2u);
}

TEST_F(BarsTest, TheSlideshowLoadsMoreAtTheEndWhenThereIsMore) {
    givePhotos(2);
    // Puts a loading page behind the two photos, at index 2, so photo 1 is not the end and the
    // slideshow goes on.
    source->hasMore = true;
    open(0);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    rltest::advance(3.01);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    rltest::advance(3.31);
    EXPECT_EQ(browser->currentPageIndex(), 2u) << "onto the loading page";
    EXPECT_TRUE(browser->isAutoplaying());
    // Reaching the loading page asks the source once for more, not on every layout.
    EXPECT_EQ(source->loadMoreCalls, 1);
    // The source is brought up to date before the browser is told, because the browser then asks
    // it for the photos again.
    source->photos.push_back(imagePhoto(2));
    source->hasMore = false;
    browser->morePhotosLoadFinishedWithSuccess(true);
    settle(0);
    // The loading page's place is taken by the new photo, without a change of index.
    ASSERT_EQ(pageAt(2)->photo(), source->photos[2]);
    // Stepping past the end with nothing more to load pauses.
    browser->gotoNextPage();
    EXPECT_FALSE(browser->isAutoplaying());
}

TEST_F(BarsTest, PagingBackOrAnActionPausesTheSlideshow) {
    givePhotos(4);
    // Starts in the middle, so there is a page to go back to.
    open(2);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    page(-1);
    EXPECT_FALSE(browser->isAutoplaying()) << "a backward move";
    EXPECT_TRUE(browser->textVisible());

    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    browser->handleLongPress();
    EXPECT_FALSE(browser->isAutoplaying()) << "the long press";
    // The sheet is closed first, so that the play button below can be tapped again.
    browser->actionsSheet()->dismissWithClickedButtonIndex(browser->actionsSheet()->cancelButtonIndex, false);

    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    // The slideshow hides the bars, so no finger reaches the counter now: the
    // action as the toolbar would run it.
    EXPECT_FALSE(ui::sim::isHittable(browser->commentView()->iconButton()));
    browser->commentButtonClicked();
    EXPECT_FALSE(browser->isAutoplaying()) << "a toolbar action";
}

TEST_F(BarsTest, RotatingKeepsTheSlideshowAndThePage) {
    givePhotos(4);
    open(1);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    ASSERT_TRUE(ui::Application::sharedApplication()->rotateInterface(ui::InterfaceOrientation::LandscapeRight, 0.4));
    // The timer is dropped while the interface turns, but the slideshow stays on. Once the turn is
    // over, 0.5 s against its 0.4, there is a new timer that counts the full three seconds.
    EXPECT_FALSE(browser->autoplayTimer()) << "no counting while turning";
    rltest::advance(0.5);
    EXPECT_TRUE(browser->isAutoplaying());
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    ASSERT_TRUE(browser->autoplayTimer());
    rltest::advance(3.01);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
}

TEST_F(BarsTest, ClosingRestoresTheIdleTimerAndTheStatusBar) {
    givePhotos(3);
    auto app = ui::Application::sharedApplication();
    // A style other than the browser's own light one, so that the return to it can be seen at the
    // end.
    app->setStatusBarStyle(ui::StatusBarStyle::Default);
    open(0);
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    ASSERT_TRUE(ui::sim::tap(browser->playButtonItem()->customView));
    ASSERT_TRUE(idleTimerOff());
    browser->closeBrowser();  // closed while playing: the bars are hidden, no finger reaches back
    settle();
    EXPECT_FALSE(idleTimerOff());
    EXPECT_FALSE(browser->isAutoplaying());
    // Closing has to drop the timer along with the playing state, or a step could still come.
    EXPECT_FALSE(browser->autoplayTimer());
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
    rltest::advance(10);
    EXPECT_EQ(browser->currentPageIndex(), 0u) << "no step after closing";
}

TEST_F(BarsTest, ManyTripsShowTheViewTripButtonAndNoPlay) {
    givePhotos(2);
    open(0, [](GVPhotoBrowser& b) { b.multiTripMode = true; });
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), browser->viewTripButtonItem());
    auto container = rightView();
    EXPECT_EQ(container->frame().size, ui::Size(82, 29));
    std::shared_ptr<ui::Button> inner;
    // The item's view is a container, so the button is looked for among its subviews. The button
    // starts 21 points in, which leaves that room at its left inside the container's 82.
    for (const auto& v : container->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) inner = b;
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->frame().x(), 21);
    EXPECT_EQ(inner->titleForState(ui::ControlStateNormal), core::localized("VIEW_TRIP"));
    EXPECT_EQ(inner->titleForState(ui::ControlStateHighlighted), core::localized("VIEW_TRIP"));
    // Leaving and coming back does not bring a play button.
    browser->viewWillDisappear(false);
    browser->viewWillAppear(false);
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), browser->viewTripButtonItem());
}

TEST_F(BarsTest, TheStackRecordsEachOpeningWithTheScreenItOpenedOver) {
    // Gives the screen a class name of its own, since that name is what the recorded event carries
    // as its label.
    struct TripListDouble : ui::ViewController {
        std::string className() const override { return "TripListDouble"; }
    };
    auto list = std::make_shared<TripListDouble>();
    ASSERT_TRUE(nav->pushViewController(list, false));
    settle();
    // The screen has to count as the visible one before the browser opens, because the event names
    // the screen below and not the browser.
    ASSERT_EQ(OstraModel::sharedInstance()->visibleViewController(), list);
    givePhotos(1);
    open(0);
    auto events = outside::Analytics::events("相册模式打开");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "TripListDouble");
}

TEST_F(BarsTest, PushedOntoTheAppsStackItGivesTheBarBackAndBackPops) {
    // As the runner opens screens by name: pushed, not presented.
    givePhotos(2);
    auto bar = nav->navigationBar();
    // Set to the opposite of what the browser uses, so that giving the bar back shows as a change.
    bar->translucent = false;
    // Made and pushed by hand, because open() would present the browser in a stack of its own and
    // leave the app's bar alone.
    browser = GVPhotoBrowser::initWithDelegate(source);
    ASSERT_TRUE(nav->pushViewController(browser, false));
    settle();
    EXPECT_TRUE(bar->translucent);
    EXPECT_TRUE(bar->backgroundImage()) << "the black bar while the browser shows";
    EXPECT_TRUE(ui::sim::tap(browser->backButtonItem()->customView));
    settle();
    // In a pushed browser the same back button pops one screen instead of dismissing.
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(bar->translucent);
    EXPECT_FALSE(bar->backgroundImage());
    // Translucency, background picture and clipping are all set for the browser, and each has to
    // be undone, or the screens below would keep its look.
    EXPECT_FALSE(bar->clipsToBounds());
}

}  // namespace
