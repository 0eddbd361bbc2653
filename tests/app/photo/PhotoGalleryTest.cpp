// The photo carousel and the image popup: one photo stops looping and the
// advance, the same photos again change nothing, three photos wrap both
// ways, titles fade and hide, taps report the page, the advance stops off
// screen and never keeps the gallery alive; a popup whose download fails
// stops spinning and still closes on a tap.
#include "app/photo/RLPhotoGallery.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

class PhotoGalleryTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Window> window = phoneWindow();
    std::shared_ptr<RLPhotoGallery> gallery = RLPhotoGallery::create({0, 0, 320, 200});

    std::vector<RLGalleryPhoto> photos(int n) {
        std::vector<RLGalleryPhoto> out;
        for (int i = 0; i < n; ++i) out.emplace_back(ui::ImagePtr(image(40 + i, 30)));
        return out;
    }
    std::shared_ptr<ui::ImageView> page(int tag) {
        return std::dynamic_pointer_cast<ui::ImageView>(gallery->sv()->viewWithTag(tag));
    }
    double offset() const { return gallery->sv()->contentOffset().x; }
    // A finger on the middle of the gallery: the button under every page
    // spans them all, so the tap lands on the part of it that shows.
    [[nodiscard]] bool tapShownPage() const {
        auto button = gallery->backgroundBtn();
        return ui::sim::tap(button, gallery->convertPointToView(gallery->bounds().center(), button));
    }
};

TEST_F(PhotoGalleryTest, OnePhotoNeitherLoopsNorAdvancesAndHidesThePageControl) {
    window->addSubview(gallery);
    gallery->showImages(photos(1), {});
    EXPECT_FALSE(gallery->loopScroll);
    EXPECT_FALSE(gallery->autoScroll);
    EXPECT_FALSE(gallery->isAdvancing());
    EXPECT_EQ(gallery->pageControl()->numberOfPages(), 1);
    EXPECT_TRUE(gallery->pageControl()->hidesForSinglePage);
    EXPECT_FALSE(page(RLPhotoGallery::kLastCopyTag)) << "no copies without looping";
    rltest::advance(10);
    EXPECT_EQ(offset(), 0);
}

TEST_F(PhotoGalleryTest, ThreePhotosWrapBothWaysAndTheSameSetChangesNothing) {
    window->addSubview(gallery);
    auto set = photos(3);
    gallery->showImages(set, {});
    ASSERT_TRUE(gallery->isAdvancing());
    ASSERT_TRUE(page(RLPhotoGallery::kLastCopyTag));
    EXPECT_EQ(page(RLPhotoGallery::kLastCopyTag)->image(), std::get<ui::ImagePtr>(set[2]))
        << "the last photo left of the first";
    EXPECT_EQ(page(RLPhotoGallery::kLastCopyTag)->frame().x(), -320);
    rltest::advance(3.5);
    EXPECT_EQ(offset(), 320);
    EXPECT_EQ(gallery->pageControl()->currentPage(), 1);

    gallery->showImages(set, {});  // the same photos: nothing resets
    EXPECT_EQ(offset(), 320);

    rltest::advance(3);
    EXPECT_EQ(offset(), 640);
    rltest::advance(3);  // from the third page on to the copy of the first
    EXPECT_EQ(gallery->pageControl()->currentPage(), 0);
    EXPECT_EQ(page(RLPhotoGallery::kFirstPageTag + 3)->image(), std::get<ui::ImagePtr>(set[0]));
    rltest::advance(1);
    EXPECT_EQ(offset(), 0) << "back on the first page once the animation ended";

    // A swipe right from the first page lands on the third.
    gallery->sv()->setContentOffset({-320, 0});
    EXPECT_EQ(offset(), 640);
}

TEST_F(PhotoGalleryTest, ATitleShowsOnItsPageAndHidesWhereThereIsNone) {
    gallery->showImages(photos(2), {"Harbour"});
    EXPECT_FALSE(gallery->titleLabel()->isHidden());
    EXPECT_EQ(gallery->titleLabel()->text(), "Harbour");
    gallery->sv()->setContentOffset({80, 0});  // a quarter on: fading
    EXPECT_NEAR(gallery->titleLabel()->alpha(), 0.5, 1e-9);
    EXPECT_EQ(gallery->titleLabel()->text(), "Harbour");
    gallery->sv()->setContentOffset({320, 0});
    EXPECT_TRUE(gallery->titleLabel()->isHidden());
}

TEST_F(PhotoGalleryTest, ATapReportsThePageOnlyWithABlock) {
    window->addSubview(gallery);
    gallery->showImages(photos(3), {});
    EXPECT_TRUE(gallery->backgroundBtn()->isHidden());
    std::vector<int> taps;
    gallery->setClickPhotoBlock([&](int page) { taps.push_back(page); });
    EXPECT_FALSE(gallery->backgroundBtn()->isHidden());
    ASSERT_TRUE(tapShownPage());
    gallery->sv()->setContentOffset({640, 0});
    ASSERT_TRUE(tapShownPage());
    EXPECT_EQ(taps, (std::vector<int>{0, 2}));
}

TEST_F(PhotoGalleryTest, OffTheWindowTheAdvanceStopsAndTheGalleryIsFreed) {
    window->addSubview(gallery);
    gallery->showImages(photos(3), {});
    ASSERT_TRUE(gallery->isAdvancing());
    gallery->removeFromSuperview();
    EXPECT_FALSE(gallery->isAdvancing());
    rltest::advance(10);
    EXPECT_EQ(offset(), 0) << "no advance off screen";
    window->addSubview(gallery);
    EXPECT_TRUE(gallery->isAdvancing()) << "back on screen it runs again";
    gallery->removeFromSuperview();

    // Running or not, the timer never keeps the gallery.
    window->addSubview(gallery);
    std::weak_ptr<RLPhotoGallery> weak = gallery;
    gallery->removeFromSuperview();
    window->addSubview(gallery);
    ASSERT_TRUE(gallery->isAdvancing());
    gallery->removeFromSuperview();
    gallery.reset();
    EXPECT_TRUE(weak.expired());
    rltest::advance(10);
}

TEST_F(PhotoGalleryTest, APopupWhoseDownloadFailsStopsSpinningAndATapClosesIt) {
    api.on("GET", "/avatar.jpg", Reply::text("not found", "text/plain", 404));
    auto popup = KKImagePopup::popupImageWithUrl(api.url("/avatar.jpg"));
    EXPECT_TRUE(popup->activityIndicator()->isAnimating());
    EXPECT_EQ(popup->superview(), window);
    ASSERT_TRUE(rltest::runUntil([&] { return !popup->activityIndicator()->isAnimating(); }));
    EXPECT_FALSE(popup->imageView()->image());
    ASSERT_TRUE(ui::sim::tap(popup->button()));
    rltest::advance(1);
    EXPECT_FALSE(popup->superview());
}

TEST_F(PhotoGalleryTest, APoppedImageGrowsToItsOwnSizeInTheMiddle) {
    auto popup = KKImagePopup::popupImage(image(100, 60));
    rltest::advance(1);
    const ui::Rect f = popup->imageView()->frame();
    EXPECT_EQ(f.width(), 100);
    EXPECT_EQ(f.height(), 60);
    EXPECT_EQ(f.x() + f.width() / 2, window->bounds().width() / 2);
    EXPECT_EQ(popup->imageView()->layer()->shadowRadius, 10);
    EXPECT_EQ(popup->alpha(), 1);
}

}  // namespace
