// One page of the photo browser: zoom scales for small, wide and tall
// pictures, centring, double tap zooming both ways (and cancelling the single
// tap), no zooming while loading, failed loads, and the tap-counting views.
#include "platform/core/Device.h"
#include "platform/ui/GestureSimulator.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

// Fixture for pages holding one picture. The page is 320 x 568 points here, and the expected
// frames and scales in the tests below follow from that size.
class ZoomingPageTest : public BrowserTest {
protected:
    // Opens the browser on one photo of w x h points.
    std::shared_ptr<GVZoomingScrollView> openOn(int w, int h) {
        // The list is put into whatever `source` is current, so a test that wants a fresh source
        // must replace it before calling this. The photo has to be there before the browser opens
        // on index 0.
        source->photos = {imagePhoto(0, w, h)};
        open(0);
        return pageAt(0);
    }
};

TEST_F(ZoomingPageTest, ScalesFitTheWholePictureAndNeverEnlargeASmallOne) {
    // The fitted scale is the smaller of the two side ratios, capped at 1. Wide: 320/1600 = 0.2
    // beats 568/400, so the picture is 320 x 80 and starts at y (568 - 80) / 2 = 244. Tall:
    // 568/1600 = 0.355 gives 142 x 568 at x (320 - 142) / 2 = 89.
    const struct {
        const char* name;
        int w, h;
        double screenScale;
        double minimum, maximum;
        ui::Rect shown;  // the picture's frame in the page once laid out
    } cases[] = {
        {"smaller than the page", 100, 80, 2, 1, 1, {110, 244, 100, 80}},
        {"smaller, one-times screen", 100, 80, 1, 1, 2, {110, 244, 100, 80}},
        {"wide", 1600, 400, 2, 0.2, 1, {0, 244, 320, 80}},
        {"tall", 400, 1600, 2, 0.355, 1, {89, 0, 142, 568}},
        {"page-sized", 320, 568, 2, 1, 1, {0, 0, 320, 568}},
    };
    for (const auto& c : cases) {
        // The screen scale is set before the page is built because the limits depend on it: the
        // same 100 x 80 picture may grow to 2 on a one-times screen but only to 1 on a two-times
        // screen.
        ui::Screen::mainScreen().usePhone(true, c.screenScale);
        source = std::make_shared<FakeSource>();
        auto page = openOn(c.w, c.h);
        ASSERT_TRUE(page) << c.name;
        EXPECT_NEAR(page->minimumZoomScale, c.minimum, 1e-9) << c.name;
        EXPECT_NEAR(page->maximumZoomScale, c.maximum, 1e-9) << c.name;
        EXPECT_NEAR(page->zoomScale(), c.minimum, 1e-9) << c.name << ": opens fitted";
        const ui::Rect f = page->photoImageView()->frame();
        EXPECT_NEAR(f.x(), c.shown.x(), 0.5) << c.name;
        EXPECT_NEAR(f.y(), c.shown.y(), 0.5) << c.name;
        EXPECT_NEAR(f.width(), c.shown.width(), 0.5) << c.name;
        EXPECT_NEAR(f.height(), c.shown.height(), 0.5) << c.name;
        EXPECT_FALSE(page->spinner()->isAnimating()) << c.name;
        EXPECT_FALSE(page->photoImageView()->isHidden()) << c.name;
        EXPECT_EQ(page->tapView()->frame(), page->bounds()) << c.name;
        // Going back closes this browser, so the next case opens its own instead of stacking on
        // top of this one.
        ASSERT_TRUE(ui::sim::tap(browser->backButtonItem()->customView));
        settle();
    }
}

TEST_F(ZoomingPageTest, DoubleTapZoomsInThenOutAndCancelsTheSingleTap) {
    // A wide picture leaves room to zoom: it opens at 0.2 and may reach 1. One that fits at its
    // maximum could not show the difference.
    auto page = openOn(1600, 400);
    ASSERT_TRUE(page);
    ASSERT_TRUE(browser->textVisible());
    auto picture = page->photoImageView();
    EXPECT_TRUE(ui::sim::doubleTap(picture));
    // One second is well past the 0.2 s a single tap waits, so a toggle that had not been
    // cancelled would have hidden the controls by the checks below.
    rltest::advance(1);
    EXPECT_NEAR(page->zoomScale(), 1, 1e-9) << "to the maximum around the tapped point";
    EXPECT_TRUE(browser->textVisible()) << "the single tap of the same gesture did not toggle the controls";
    // The new frames must be in place before the next touch. At scale 1 the picture is 400 high
    // and starts at (568 - 400) / 2 = 84, so a touch at y 60 falls above it.
    window->layoutIfNeeded();
    EXPECT_TRUE(ui::sim::doubleTap(page->tapView(), ui::Point{5, 60})) << "the black area around the picture";
    rltest::advance(1);
    EXPECT_NEAR(page->zoomScale(), 0.2, 1e-9) << "back to the fitted scale";
    EXPECT_TRUE(browser->textVisible());

    // A lone tap toggles the controls 0.2 s later.
    window->layoutIfNeeded();
    EXPECT_EQ(page->contentOffset(), ui::Point(0, 0));
    EXPECT_TRUE(ui::sim::tap(picture));
    // 0.19 s and then 0.02 s more bracket the 0.2 s delay from both sides: still shown before it,
    // hidden after it.
    rltest::advance(0.19);
    EXPECT_TRUE(browser->textVisible());
    rltest::advance(0.02);
    EXPECT_FALSE(browser->textVisible());
    EXPECT_TRUE(ui::sim::tap(page->tapView(), ui::Point{5, 60}));
    rltest::advance(0.3);
    EXPECT_TRUE(browser->textVisible());
}

TEST_F(ZoomingPageTest, NothingZoomsWhileThePictureLoadsAndAFailureLeavesABlackPage) {
    // The first picture arrives after half a second, which leaves time to test the loading state.
    // The second address serves no picture and stands for a failed load.
    source->photos = {urlPhoto(0, serveJpeg("/slow.jpg", 800, 600, 0.5)), urlPhoto(1, api.url("/missing.jpg"))};
    open(0);
    auto first = pageAt(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->spinner()->isAnimating());
    EXPECT_TRUE(first->photoImageView()->isHidden());
    EXPECT_FALSE(first->viewForZoomingInScrollView(*first));
    // The pinch itself is delivered, but with no view to zoom the scale stays at 1.
    EXPECT_TRUE(ui::sim::pinch(first, 2.5));
    EXPECT_EQ(first->zoomScale(), 1);
    // Calling the handler directly skips tap detection, so the handler itself must refuse to zoom
    // while there is no picture.
    first->handleDoubleTap({10, 10});
    EXPECT_EQ(first->zoomScale(), 1);
    EXPECT_EQ(first->spinner()->center(), ui::Point(160, 284)) << "the spinner in the middle";

    ASSERT_TRUE(rltest::runUntil([&] { return !first->spinner()->isAnimating(); }));
    settle();
    EXPECT_TRUE(first->photoImageView()->image());
    // 320/800 = 0.4 is smaller than 568/600, so the width decides.
    EXPECT_NEAR(first->minimumZoomScale, 0.4, 1e-9);
    EXPECT_TRUE(ui::sim::pinch(first, 1.5));
    EXPECT_GT(first->zoomScale(), 0.4) << "zooms once the picture is there";

    page(1);
    auto failed = pageAt(1);
    ASSERT_TRUE(failed);
    ASSERT_TRUE(rltest::runUntil([&] { return !failed->spinner()->isAnimating(); }));
    EXPECT_FALSE(failed->photoImageView()->image());
    EXPECT_EQ(failed->backgroundColor(), ui::Color::black());
    EXPECT_FALSE(failed->viewForZoomingInScrollView(*failed) && failed->photoImageView()->image());
}

TEST_F(ZoomingPageTest, TheLoadingPageAsksTheBrowserForMore) {
    givePhotos(1);
    source->hasMore = true;
    open(0);
    EXPECT_EQ(source->loadMoreCalls, 0) << "not in sight yet";
    // With one photo, the page at index 1 is the loading page. Moving by one page width brings it
    // into sight, and that alone must ask the source once.
    browser->pagingScrollView()->setContentOffset({kPageWidth, 0});
    EXPECT_EQ(source->loadMoreCalls, 1);
    auto loading = std::dynamic_pointer_cast<GVLoadingMoreView>(pageAt(1));
    ASSERT_TRUE(loading);
    loading->displayImageFailure();
    EXPECT_FALSE(loading->spinner()->isAnimating());
    // The first request is answered, here as a failure, before loading starts again; the second
    // call to the source is expected after that order.
    browser->morePhotosLoadFinishedWithSuccess(false);
    loading->startLoadingMore();
    EXPECT_TRUE(loading->spinner()->isAnimating());
    EXPECT_EQ(source->loadMoreCalls, 2) << "shown again after the answer: it asks again";
}

// The tap views by themselves: counts to handlers, delegate kept weakly.
struct TapRecorder : GVTapDetectingViewDelegate, GVTapDetectingImageViewDelegate {
    // Plain view taps are stored as 1, 2 or 3 and picture taps as -1, so one list tells both which
    // view reported and in what order.
    std::vector<int> taps;
    void viewSingleTapDetected(GVTapDetectingView&, const ui::Touch&) override { taps.push_back(1); }
    void viewDoubleTapDetected(GVTapDetectingView&, const ui::Touch&) override { taps.push_back(2); }
    void viewTripleTapDetected(GVTapDetectingView&, const ui::Touch&) override { taps.push_back(3); }
    void imageViewSingleTapDetected(GVTapDetectingImageView&, const ui::Touch&) override { taps.push_back(-1); }
};

TEST_F(ZoomingPageTest, TapViewsCountTapsAndPassTouchesOn) {
    auto host = ui::View::create({0, 0, 320, 200});
    window->addSubview(host);
    auto area = GVTapDetectingView::create({0, 0, 320, 100});
    auto photo = GVTapDetectingImageView::create({0, 100, 320, 100});
    host->addSubview(area);
    host->addSubview(photo);
    auto recorder = std::make_shared<TapRecorder>();
    area->tapDelegate = recorder;
    photo->tapDelegate = recorder;
    EXPECT_TRUE(photo->userInteractionEnabled);
    // Four taps in one gesture: each of the first three reports its own count, so a triple tap
    // also leaves a 1 and a 2 before the 3.
    ui::sim::tap(area, std::nullopt, 4);
    EXPECT_EQ(recorder->taps, (std::vector<int>{1, 2, 3})) << "a fourth tap is nobody's";
    recorder->taps.clear();
    ui::sim::tap(photo, std::nullopt, 2);
    EXPECT_EQ(recorder->taps, (std::vector<int>{-1})) << "the picture's delegate answers single taps only";
    // This drops the test's only strong reference. The views still have their delegate fields set,
    // and the next tap must cope with a recorder that is gone.
    recorder.reset();
    ui::sim::tap(area);  // nobody listens: nothing happens
}

}  // namespace
