// The photo browser's pages: which exist, where, how few are kept, the
// loading page and loading more, the images kept around the current photo,
// the end of the photos and closing, reloads, memory warnings, rotation, and
// data sources that answer badly.
#include <set>

#include "platform/core/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Toast.h"
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

using PagingTest = BrowserTest;

// The paged area is 20 points wider than the screen, 10 on each side, so that a gap shows between
// pages while paging. Page i therefore starts at 340 * i + 10: page 2 has offset 680 and frame x
// 690.
TEST_F(PagingTest, OpensFullScreenWithPagesAtTheirFramesAndTags) {
    givePhotos(5);
    open(2);
    ASSERT_TRUE(browser->viewIsActive());
    EXPECT_EQ(browser->view()->frame(), ui::Rect(0, 0, 320, 568)) << "full screen, under the bars";
    EXPECT_EQ(browser->pagingScrollView()->frame(), ui::Rect(-10, 0, 340, 568));
    EXPECT_EQ(browser->pagingScrollView()->contentSize(), ui::Size(5 * 340, 568));
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), ui::Point(680, 0));
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_EQ(visibleIndexes(), std::vector<unsigned>{2});
    auto page = pageAt(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame(), ui::Rect(690, 0, 320, 568));
    EXPECT_EQ(page->photo(), source->photos[2]);
    EXPECT_EQ(browser->view()->backgroundColor(), ui::Color::black());
    EXPECT_TRUE(browser->pagingScrollView()->pagingEnabled);
}

// With offset x, the first page is floor((x + 20) / 340) and the last is floor((x + 340 - 21) /
// 340), both clamped to the pages that exist. At 2000 that gives 5 and 6, and 6 becomes 5; at -200
// it gives -1 and 0, and -1 becomes 0.
TEST_F(PagingTest, VisiblePagesFollowTheBoundsWithTwentyPointsOfSlack) {
    givePhotos(6);
    open(0);
    auto paged = browser->pagingScrollView();
    const struct {
        double offset;
        std::vector<unsigned> pages;
    } cases[] = {
        {0, {0}},
        {20, {0}},      // last = floor((360 - 21) / 340) = 0
        {21, {0, 1}},   // last = floor((361 - 21) / 340) = 1
        {319, {0, 1}},  // first = floor((319 + 20) / 340) = 0
        {320, {1}},     // first = floor((320 + 20) / 340) = 1
        {340, {1}},
        {1700, {5}},    // the last page
        {2000, {5}},    // past the end: clamped to the last page
        {-200, {0}},    // before the start: the first page
    };
    for (const auto& c : cases) {
        // The cases share one browser, so each starts from the pages the last one left, including
        // the long jump from 2000 back to -200. The pages are placed as the offset is set, with no
        // need to settle.
        paged->setContentOffset({c.offset, 0});
        EXPECT_EQ(visibleIndexes(), c.pages) << "offset " << c.offset;
        EXPECT_LE(browser->recycledPages().size(), 2u) << "offset " << c.offset;
    }
}

TEST_F(PagingTest, PagesAreRecycledAndAtMostTwoKept) {
    givePhotos(20);
    open(0);
    // Collects the distinct page objects seen over the whole run, to show that pages are reused
    // and not created for each of the 20 photos.
    std::set<GVZoomingScrollView*> made;
    for (int i = 0; i < 19; ++i) {
        // Half a page further than page i: for i = 18 the offset is 6290, which shows pages 18 and
        // 19. This is why page 19 can be examined after the loop.
        browser->pagingScrollView()->setContentOffset({kPageWidth * i + 170, 0});  // two pages in sight
        for (const auto& p : browser->visiblePages()) made.insert(p.get());
        ASSERT_LE(browser->recycledPages().size(), 2u);
        for (const auto& p : browser->recycledPages()) {
            EXPECT_FALSE(p->superview()) << "a spare page leaves the paged area";
            EXPECT_FALSE(p->photo()) << "and forgets its photo";
            EXPECT_FALSE(p->fullCaptionView);
        }
    }
    EXPECT_LE(made.size(), 4u) << "two in sight plus at most two spares, reused";
    // Captions live in the paged area beside their page.
    auto page = pageAt(19);
    ASSERT_TRUE(page && page->fullCaptionView && page->leastCaptionView);
    EXPECT_EQ(page->fullCaptionView->superview(), browser->pagingScrollView());
    EXPECT_EQ(page->leastCaptionView->superview(), browser->pagingScrollView());
    // Counting one of the two caption kinds is enough, since a page in sight has one of each.
    size_t captions = 0;
    for (const auto& v : browser->pagingScrollView()->subviews())
        if (std::dynamic_pointer_cast<GVFullCaptionView>(v)) ++captions;
    EXPECT_EQ(captions, browser->visiblePages().size()) << "captions of recycled pages leave with them";
}

// The index is clamped to count - 1: 40 with three photos becomes 2, at offset 2 * 340 = 680.
TEST_F(PagingTest, AnIndexPastTheEndOpensTheLastPage) {
    givePhotos(3);
    open(40);
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    EXPECT_EQ(visibleIndexes(), std::vector<unsigned>{2});
    EXPECT_EQ(browser->pagingScrollView()->contentOffset(), ui::Point(680, 0));
}

TEST_F(PagingTest, PagingChangesTheCurrentPageTitleAndCounters) {
    givePhotos(4);
    // Gives photo 1 a count of its own, so the like counter shows which photo it was filled from.
    std::static_pointer_cast<RLPhoto>(source->photos[1])->waypoint->setLikeCount(42);
    source->single = "Day 1";
    open(0);
    page(1);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_EQ(browser->likeView()->likeCount(), 42);
    page(-1);
    EXPECT_EQ(browser->currentPageIndex(), 0u);
    EXPECT_EQ(browser->likeView()->likeCount(), 3);
}

TEST_F(PagingTest, OnlyTheCurrentPhotoAndItsNeighboursKeepTheirImages) {
    for (int i = 0; i < 8; ++i) source->photos.push_back(urlPhoto(i, serveJpeg("/p" + std::to_string(i) + ".jpg")));
    open(0);
    // Also makes sure that the first load is over before paging starts.
    ASSERT_TRUE(rltest::runUntil([&] { return source->photos[1]->underlyingImage() != nullptr; }))
        << "the neighbour loads once the current photo has arrived";
    for (int step = 1; step <= 5; ++step) {
        page(1);
        const unsigned current = browser->currentPageIndex();
        ASSERT_EQ(current, static_cast<unsigned>(step));
        // Waiting for the next neighbour lets the loads for this page finish before the others are
        // checked. Five steps over eight photos keep current + 1 at 6 or less, inside the list.
        ASSERT_TRUE(rltest::runUntil([&] { return source->photos[current + 1]->underlyingImage() != nullptr; }));
        for (unsigned i = 0; i < source->photos.size(); ++i) {
            // Written as i + 1 >= current because current - 1 would wrap round for an unsigned 0.
            // At page 3, photos 2, 3 and 4 are near; 0 and 1 must have been released, and 5 to 7
            // not yet loaded.
            const bool near = i + 1 >= current && i <= current + 1;
            if (!near) {
                EXPECT_FALSE(source->photos[i]->underlyingImage()) << "photo " << i << " at page " << current;
                EXPECT_FALSE(browser->storedPhotoAtIndex(i)) << "its slot is emptied";
            }
        }
    }
}

// Three pages on, photo 0 lies outside the kept range of 2 to 4. Emptying the slot drops only the
// browser's reference; the photo still holds its image.
TEST_F(PagingTest, PhotosGivenAsImagesKeepThemWhenFarAway) {
    givePhotos(6);
    open(0);
    page(1);
    page(1);
    page(1);
    EXPECT_TRUE(source->photos[0]->underlyingImage()) << "a given image is never released";
    EXPECT_FALSE(browser->storedPhotoAtIndex(0)) << "but the slot is";
}

// The loading page takes the index after the last photo, here 3. Follows one request through its
// states: asked for, repeated requests ignored, failed, then answered with new photos.
TEST_F(PagingTest, TheLoadingPageAsksForMoreOnceAndTheAnswerReloads) {
    givePhotos(3);
    source->hasMore = true;
    open(2);
    EXPECT_EQ(browser->numberOfPhotos(), 4u) << "the delegate's count plus the loading page";
    page(1);
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    EXPECT_TRUE(browser->isLoadingMorePageAtIndex(3));
    EXPECT_EQ(title(), core::localized("LOADING"));
    EXPECT_EQ(browser->likeView()->likeCount(), 0);
    auto loading = pageAt(3);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(std::dynamic_pointer_cast<GVLoadingMoreView>(loading));
    EXPECT_TRUE(loading->spinner()->isAnimating());
    EXPECT_FALSE(loading->fullCaptionView) << "no caption on the loading page";
    EXPECT_EQ(source->loadMoreCalls, 1);
    EXPECT_TRUE(browser->isLoadingMore());

    // One load at a time.
    browser->loadMorePhotos();
    loading->displayImage();
    EXPECT_EQ(source->loadMoreCalls, 1);

    // A failed load reloads as well; the loading page stays, with its spinner, and asks again only when shown again.
    browser->morePhotosLoadFinishedWithSuccess(false);
    EXPECT_FALSE(browser->isLoadingMore());
    EXPECT_EQ(source->loadMoreCalls, 1);
    EXPECT_TRUE(browser->isLoadingMorePageAtIndex(3));

    // More photos arrive: the page where the loading page stood shows the first new photo.
    source->photos.push_back(imagePhoto(3));
    source->photos.push_back(imagePhoto(4));
    source->hasMore = false;
    browser->morePhotosLoadFinishedWithSuccess(true);
    settle();
    EXPECT_EQ(browser->numberOfPhotos(), 5u);
    EXPECT_EQ(browser->currentPageIndex(), 3u);
    ASSERT_TRUE(pageAt(3));
    EXPECT_EQ(pageAt(3)->photo(), source->photos[3]);
    EXPECT_EQ(browser->pagingScrollView()->contentSize().width, 5 * kPageWidth);
}

// Here the delegate answers while the browser is still inside its call for more photos, in the
// middle of placing pages. Reloading there would change the pages under that pass, so the reload
// has to wait until it is over.
TEST_F(PagingTest, AnAnswerFromInsideTheRequestReloadsAfterThePass) {
    givePhotos(2);
    source->hasMore = true;
    // Set before `open`, because opening at index 2 of two photos lands straight on the loading
    // page and sends the request.
    source->onLoadMore = [&] {
        source->photos.push_back(imagePhoto(2));
        source->hasMore = false;
        browser->morePhotosLoadFinishedWithSuccess(true);
    };
    open(2);
    settle();
    EXPECT_EQ(source->loadMoreCalls, 1);
    EXPECT_EQ(browser->numberOfPhotos(), 3u);
    ASSERT_TRUE(pageAt(2));
    EXPECT_EQ(pageAt(2)->photo(), source->photos[2]);
    EXPECT_FALSE(browser->isLoadingMore());
}

TEST_F(PagingTest, ReloadTakesThePlacedPagesOutOfThePagedArea) {
    givePhotos(4);
    open(1);
    browser->pagingScrollView()->setContentOffset({kPageWidth + 100, 0});  // pages 1 and 2 in sight
    // A copy of the shared pointers keeps the old pages alive, so they can still be examined after
    // the reloads.
    auto before = browser->visiblePages();
    ASSERT_EQ(before.size(), 2u);
    // Repeated, so that pages or captions left behind would add up and show in the counts below.
    for (int i = 0; i < 3; ++i) browser->reloadData();
    for (const auto& p : before) EXPECT_FALSE(p->superview()) << "an old page does not stay under the new ones";
    size_t pages = 0, captions = 0;
    for (const auto& v : browser->pagingScrollView()->subviews()) {
        if (std::dynamic_pointer_cast<GVZoomingScrollView>(v)) ++pages;
        if (std::dynamic_pointer_cast<GVFullCaptionView>(v) || std::dynamic_pointer_cast<GVLeastCaptionView>(v))
            ++captions;
    }
    EXPECT_EQ(pages, browser->visiblePages().size());
    // Each page brings two captions, the full and the least one.
    EXPECT_EQ(captions, 2 * browser->visiblePages().size());
}

// The browser counts drags past the end: the first shows a toast, the next closes it, and paging
// back resets the count.
TEST_F(PagingTest, FirstDragPastTheEndToastsTheSecondCloses) {
    givePhotos(3);
    open(2);
    auto paged = browser->pagingScrollView();
    paged->drag({-120, 0});
    settle(0.5);
    EXPECT_EQ(toasts(), std::vector<std::string>{core::localized("ALREADY_AT_LAST_PHOTO")});
    EXPECT_EQ(browser->scrollOverflowCount(), 1u);
    EXPECT_TRUE(nav->presentedViewController());

    // Paging back in between starts over.
    page(-1);
    EXPECT_EQ(browser->scrollOverflowCount(), 0u);
    page(1);
    paged->drag({-120, 0});
    settle(0.5);
    EXPECT_EQ(browser->scrollOverflowCount(), 1u);
    // The toast list grows over the whole test, so the second entry shows that the reset brought
    // the toast back instead of closing.
    EXPECT_EQ(toasts().size(), 2u);

    paged->drag({-120, 0});
    settle(1);
    EXPECT_EQ(source->dismissedAt, std::vector<unsigned>{2});
    EXPECT_FALSE(nav->presentedViewController()) << "the second drag closes the browser";
}

// Index 2 is the loading page and its request is never answered. Two drags would close the browser
// if this were the real end of the photos.
TEST_F(PagingTest, DraggingPastTheEndWithMoreToLoadNeitherToastsNorCloses) {
    givePhotos(2);
    source->hasMore = true;
    open(2);
    browser->pagingScrollView()->drag({-120, 0});
    browser->pagingScrollView()->drag({-120, 0});
    settle();
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(nav->presentedViewController());
}

// The loading page has no photo of its own, so the index reported is one lower: 3 becomes 2. With
// no photos the loading page is at 0, and the report must stay 0 and not wrap below it.
TEST_F(PagingTest, ClosingOnTheLoadingPageReportsTheLastRealPhoto) {
    const struct {
        int photos;
        unsigned expected;
    } cases[] = {{3, 2u}, {0, 0u}};
    for (const auto& c : cases) {
        // A fresh source for each case, since `dismissedAt` collects every report.
        source = std::make_shared<FakeSource>();
        givePhotos(c.photos);
        source->hasMore = true;
        open(static_cast<unsigned>(c.photos));
        ASSERT_TRUE(browser->isLoadingMorePageAtIndex(browser->currentPageIndex()));
        ASSERT_TRUE(ui::sim::tap(browser->backButtonItem()->customView));
        settle();
        EXPECT_EQ(source->dismissedAt, std::vector<unsigned>{c.expected}) << c.photos << " photos";
        EXPECT_FALSE(nav->presentedViewController());
    }
}

TEST_F(PagingTest, TheBackButtonClosesOnTheCurrentIndex) {
    givePhotos(3);
    open(1);
    auto back = std::dynamic_pointer_cast<ui::Button>(browser->backButtonItem()->customView);
    ASSERT_TRUE(back);
    EXPECT_TRUE(ui::sim::tap(back));
    settle();
    EXPECT_EQ(source->dismissedAt, std::vector<unsigned>{1});
    EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(PagingTest, AMemoryWarningDropsImagesAndSparePages) {
    for (int i = 0; i < 4; ++i) source->photos.push_back(urlPhoto(i, serveJpeg("/m" + std::to_string(i) + ".jpg")));
    open(0);
    ASSERT_TRUE(rltest::runUntil([&] { return source->photos[1]->underlyingImage() != nullptr; }));
    // Two steps are needed to get a spare page: at 170 pages 0 and 1 are in sight, and at 340 only
    // page 1 is, so page 0 is recycled.
    browser->pagingScrollView()->setContentOffset({170, 0});
    browser->pagingScrollView()->setContentOffset({kPageWidth, 0});  // page 0 goes spare
    ASSERT_FALSE(browser->recycledPages().empty());
    ui::Application::sharedApplication()->simulateMemoryWarning();
    EXPECT_TRUE(browser->recycledPages().empty());
    // The photo on screen loses its image as well, not just its neighbours.
    for (const auto& p : source->photos) EXPECT_FALSE(p->underlyingImage());
}

TEST_F(PagingTest, RotationKeepsThePageAndLaysTheBarsOutForLandscape) {
    givePhotos(4);
    open(2);
    ASSERT_TRUE(ui::Application::sharedApplication()->rotateInterface(ui::InterfaceOrientation::LandscapeLeft));
    settle();
    EXPECT_EQ(browser->currentPageIndex(), 2u);
    // The expected frames follow from the rotated width. At a width of 568 the paged area is 588
    // wide, the offset for page 2 is 1176 and the page starts at 1186.
    const ui::Rect bounds = browser->view()->bounds();
    EXPECT_EQ(browser->toolbar()->frame().height(), 32);
    EXPECT_EQ(browser->toolbar()->frame().maxY(), bounds.height());
    EXPECT_EQ(browser->pagingScrollView()->frame().width(), bounds.width() + 20);
    EXPECT_EQ(browser->pagingScrollView()->contentOffset().x, 2 * (bounds.width() + 20));
    ASSERT_TRUE(pageAt(2));
    EXPECT_EQ(pageAt(2)->frame().x(), 2 * (bounds.width() + 20) + 10);
    EXPECT_FALSE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

// ---- Bad input ----

TEST_F(PagingTest, ADelegateAnsweringNoPhotoGivesAnEmptyPage) {
    // The delegate claims three photos but has none to give, so the browser builds a page it
    // cannot fill.
    source->countOverride = 3;  // but no photos at all
    open(1);
    auto page = pageAt(1);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->photo());
    EXPECT_FALSE(page->spinner()->isAnimating());
    EXPECT_FALSE(page->photoImageView()->image());
    // A title without text is a single space, not an empty string.
    EXPECT_EQ(title(), " ");
    EXPECT_EQ(browser->likeView()->likeCount(), 0);
}

// The current index is clamped again on reload: 5 with two photos left becomes 1.
TEST_F(PagingTest, ACountThatShrinksUnderTheCurrentPageShowsTheLastOne) {
    givePhotos(6);
    open(5);
    source->photos.resize(2);
    browser->reloadData();
    settle();
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    EXPECT_EQ(visibleIndexes(), std::vector<unsigned>{1});
    source->photos.clear();
    browser->reloadData();
    settle();
    EXPECT_EQ(browser->numberOfPhotos(), 0u);
    // Either outcome is accepted, no page at all or a page without a photo. The order matters,
    // because page 0 may be looked at only when some page is in sight.
    EXPECT_TRUE(browser->visiblePages().empty() || !pageAt(0)->photo());
}

TEST_F(PagingTest, PhotosWithoutImageOrUrlStopTheirSpinner) {
    for (int i = 0; i < 3; ++i) {
        auto empty = std::make_shared<RLPhoto>();
        empty->waypoint = waypoint(i);
        source->photos.push_back(empty);
    }
    // Has to exist before `open`, or it would miss the end of loading that opening sets off.
    LoadingEnds ends;
    open(1);
    auto page = pageAt(1);
    ASSERT_TRUE(page);
    ASSERT_FALSE(ends.photos.empty()) << "loading was asked for and ended";
    // The current photo is asked for before its neighbours, so its end arrives first.
    EXPECT_EQ(ends.photos.front(), source->photos[1]);
    EXPECT_FALSE(page->spinner()->isAnimating()) << "the end without an image stops the spinner";
    EXPECT_FALSE(page->photoImageView()->image());
    EXPECT_TRUE(page->photoImageView()->isHidden());
}

TEST_F(PagingTest, NoDelegateGivesNoPages) {
    // Built by hand, because the browser here has to be created with a null delegate.
    browser = GVPhotoBrowser::initWithDelegate(nullptr);
    stack = GVNavigationController::initWithRootViewController(browser);
    ASSERT_TRUE(nav->presentViewController(stack, false));
    settle();
    EXPECT_EQ(browser->numberOfPhotos(), 0u);
    EXPECT_EQ(browser->photoSlotCount(), 0u);
    for (const auto& p : browser->visiblePages()) EXPECT_FALSE(p->photo());
    // Scrolling and asking for more must both do nothing harmful with no delegate to ask; the
    // title check after them shows that the browser still answers.
    browser->pagingScrollView()->setContentOffset({500, 0});
    browser->loadMorePhotos();
    EXPECT_EQ(title(), " ");
}

}  // namespace
