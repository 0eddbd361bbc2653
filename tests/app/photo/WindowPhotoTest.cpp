// The full-screen zoom viewer on a phone window: growing out of the tapped
// view, sizes by scale and orientation, zooming, closing by tap and on
// entering the background, saving, and the larger photo from the fixture.
// The clock is virtual: animations end when it is advanced.
#include <cstdlib>

#include "app/photo/OstraWindowPhoto.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/OstraStatusBarFlag.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

constexpr double kScreenHeight = 568;

// The tapped view lies inside a container that starts 64 points down the window, so its frame in
// the window differs from its own frame and a missing conversion would show up.
class WindowPhotoTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<ui::Window> window = phoneWindow();
    std::shared_ptr<ui::ImageView> small;

    WindowPhotoTest() {
        auto content = ui::View::create({0, 64, 320, 504});
        window->addSubview(content);
        small = ui::ImageView::create({20, 100, 100, 75});
        content->addSubview(small);
    }
    // Opens the viewer on the small view showing `picture` and lets the fade and the growth end.
    std::shared_ptr<OstraWindowPhoto> open(std::shared_ptr<const gfx::Image> picture) {
        small->setImage(std::move(picture));
        auto viewer = OstraWindowPhoto::showImageView(small);
        // No viewer may come back, and then there is no animation to run the clock for.
        if (viewer) settleOpening();
        return viewer;
    }
    // Two steps, because the growth begins when the fade ends. The second step then covers the
    // growth's whole duration.
    static void settleOpening() {
        rltest::advance(OstraWindowPhoto::kFadeDuration);
        rltest::advance(OstraWindowPhoto::kGrowDuration);
    }
    // For 200 x 100 this gives x = (320 - 200) / 2 = 60 and y = (568 - 100) / 2 = 234.
    static ui::Rect centred(double w, double h) { return {(320 - w) / 2, (kScreenHeight - h) / 2, w, h}; }
    bool shown(const std::shared_ptr<OstraWindowPhoto>& v) const { return v->superview() == window; }
};

TEST_F(WindowPhotoTest, OpeningFadesInFromTheTappedViewAndHidesTheStatusBar) {
    small->setImage(image(200, 100));
    auto viewer = OstraWindowPhoto::showImageView(small);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->frame(), ui::Rect(0, 0, 320, kScreenHeight));
    // The container's 64 plus the view's own 100 gives 164.
    EXPECT_EQ(viewer->originalFrame, ui::Rect(20, 164, 100, 75)) << "the tapped view's frame in the window";
    EXPECT_EQ(viewer->imageView->frame(), viewer->originalFrame);
    EXPECT_EQ(viewer->imageView->image(), small->image());
    EXPECT_EQ(viewer->backgroundColor(), ui::Color::black());
    EXPECT_EQ(viewer->maximumZoomScale, 3);
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_TRUE(OstraStatusBarFlag::statusBarNeedsHidden());
    // The viewer is registered under its own address; the closing test looks up the same key to
    // see that the entry is gone.
    EXPECT_TRUE(OstraNotificationCenter::sharedInstance()->listener(static_cast<const void*>(viewer.get()),
                                                                    core::UIApplicationDidEnterBackgroundNotification));
    rltest::advance(OstraWindowPhoto::kFadeDuration);
    EXPECT_EQ(viewer->alpha(), 1);
    rltest::advance(OstraWindowPhoto::kGrowDuration);
    EXPECT_EQ(viewer->imageView->frame(), centred(200, 100));
    EXPECT_EQ(viewer->currentFrame, centred(200, 100));

    // A view in no superview grows from the window's corner; no view or no window: no viewer.
    auto loose = ui::ImageView::withImage(image(10, 10));
    auto fromCorner = OstraWindowPhoto::showImageView(loose);
    ASSERT_TRUE(fromCorner);
    EXPECT_EQ(fromCorner->originalFrame, ui::Rect());
    EXPECT_FALSE(OstraWindowPhoto::showImageView(nullptr));
}

TEST_F(WindowPhotoTest, SizesFollowScaleWidthAndOrientation) {
    // Points are pixels divided by scale. The growth divides the points by the scale once more, so
    // 640 x 480 at scale 2 is 320 x 240 points and grows to 160 x 120. A landscape photo is then
    // taken at scale 1 and fitted to the width: 640 becomes 320, and 480 becomes 240. A portrait
    // photo skips that step and stays at 75 x 100.
    const struct {
        const char* name;
        int pixelsW, pixelsH;
        double scale;
        ui::Rect grown;  // after the growth
        ui::Rect shown;  // after the landscape handling
        double imageScale;
    } cases[] = {
        {"640 wide at scale 1", 640, 320, 1, centred(320, 160), centred(320, 160), 1},
        {"scale 2, 320 x 240 points", 640, 480, 2, centred(160, 120), centred(320, 240), 1},
        {"small landscape", 200, 100, 1, centred(200, 100), centred(200, 100), 1},
        {"portrait stays at its scale", 300, 400, 2, centred(75, 100), centred(75, 100), 2},
    };
    for (const auto& c : cases) {
        small->setImage(image(c.pixelsW, c.pixelsH, c.scale));
        auto viewer = OstraWindowPhoto::showImageView(small);
        ASSERT_TRUE(viewer) << c.name;
        rltest::advance(OstraWindowPhoto::kFadeDuration);
        // An animation sets its final frame when it starts, so the growth's target can be read as
        // soon as the fade is over.
        EXPECT_EQ(viewer->imageView->frame(), c.grown) << c.name;
        rltest::advance(OstraWindowPhoto::kGrowDuration);
        EXPECT_EQ(viewer->imageView->frame(), c.shown) << c.name;
        EXPECT_EQ(viewer->imageView->image()->scale(), c.imageScale) << c.name;
        EXPECT_EQ(viewer->contentSize(), c.shown.size) << c.name;
        // Takes the viewer away without animation, so the next row opens over a window without
        // one.
        viewer->hideNow();
    }
}

TEST_F(WindowPhotoTest, ATallPhotoStartsScrolledToItsMiddle) {
    auto viewer = open(image(300, 900));
    EXPECT_EQ(viewer->imageView->frame(), ui::Rect(10, 0, 300, 900));
    // The photo is 332 points taller than the screen, so it starts scrolled by 166. Its frame
    // starts at y = 0, where centring would have put it at -166, out of reach of scrolling.
    EXPECT_EQ(viewer->contentOffset(), ui::Point(0, (900 - kScreenHeight) / 2));
    EXPECT_EQ(viewer->contentSize(), ui::Size(300, 900));
    EXPECT_EQ(viewer->currentFrame, viewer->imageView->frame());
}

TEST_F(WindowPhotoTest, ADoubleTapDoublesTheZoomUpToThreeAndNeverCloses) {
    auto viewer = open(image(200, 100));
    // The zoom goes from 1 to 2, then 4 is cut to the maximum of 3, where it stays. At 3 the photo
    // is 600 x 300: wider than the screen, so x is 0, but lower, so it is still centred
    // vertically.
    const double expected[] = {2, 3, 3};
    for (double zoom : expected) {
        ASSERT_TRUE(ui::sim::doubleTap(viewer));
        EXPECT_EQ(viewer->zoomScale(), zoom);
    }
    // Zoomed, the photo stays centred while smaller than the viewer.
    EXPECT_EQ(viewer->imageView->frame(), ui::Rect(0, (kScreenHeight - 300) / 2, 600, 300));
    // Leaves time for a single tap to be recognised and to close the viewer, if one of the taps
    // had counted as such.
    rltest::advance(2);
    EXPECT_TRUE(shown(viewer)) << "the single tap waited for the double and failed";
    // currentFrame is the frame at zoom 1, which zooming leaves alone, so going back to 1 must
    // match it.
    viewer->setZoomScale(1);
    EXPECT_EQ(viewer->imageView->frame(), viewer->currentFrame);
}

TEST_F(WindowPhotoTest, ASingleTapClosesAQuarterSecondLaterAndShrinksIntoTheView) {
    auto viewer = open(image(200, 100));
    // The clock goes in steps: first the wait for a possible second tap, then the close delay,
    // stopped 0.01 short to show that nothing happens early.
    ASSERT_TRUE(ui::sim::tap(viewer));
    rltest::advance(ui::kTapWaitInterval);  // no second tap came: the single tap is recognised
    rltest::advance(OstraWindowPhoto::kCloseDelay - 0.01);
    EXPECT_TRUE(app->isStatusBarHidden()) << "not closing yet";
    rltest::advance(0.01);
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_FALSE(OstraStatusBarFlag::statusBarNeedsHidden());
    // The tapped view is 100 x 75 at 20,164 in the window, so its centre is 20 + 50 = 70 and 164 +
    // 37.5 = 201.5.
    EXPECT_EQ(viewer->imageView->center(), ui::Point(70, 201.5)) << "back to the tapped view's centre";
    EXPECT_EQ(viewer->imageView->frame().size, ui::Size(100, 75));
    EXPECT_EQ(viewer->backgroundColor(), ui::Color::clear());
    EXPECT_TRUE(shown(viewer)) << "while it shrinks";
    // The registration ends when the closing begins, while the viewer is still on the window for
    // its shrinking.
    EXPECT_FALSE(OstraNotificationCenter::sharedInstance()->listener(
        static_cast<const void*>(viewer.get()), core::UIApplicationDidEnterBackgroundNotification));
    rltest::advance(OstraWindowPhoto::kShrinkDuration);
    EXPECT_FALSE(viewer->superview());
}

TEST_F(WindowPhotoTest, EnteringTheBackgroundRemovesItAtOnceWithItsSaveSheet) {
    auto viewer = open(image(200, 100));
    ASSERT_TRUE(ui::sim::longPress(viewer));
    ASSERT_TRUE(viewer->actionSheet);
    EXPECT_TRUE(viewer->actionSheet->isVisible());
    EXPECT_EQ(viewer->actionSheet->buttonTitleAtIndex(viewer->actionSheet->cancelButtonIndex),
              core::localized("CANCEL"));
    // A reference of the test's own, because the viewer lets go of the sheet on closing and its
    // state is checked after that.
    auto sheet = viewer->actionSheet;
    // The clock is not advanced between the post and the checks, so a removal by animation would
    // fail them.
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(viewer->superview()) << "at once, without animation";
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(viewer->actionSheet);
    // Restored as after an animated close.
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_FALSE(OstraStatusBarFlag::statusBarNeedsHidden());
}

TEST_F(WindowPhotoTest, ALongPressOffersToSaveThePhotoToTheAlbum) {
    auto viewer = open(image(200, 100));
    ASSERT_TRUE(ui::sim::longPress(viewer));
    ASSERT_TRUE(viewer->actionSheet);
    ASSERT_TRUE(viewer->actionSheet->tapButtonWithTitle(core::localized("SAVE")));
    EXPECT_FALSE(viewer->actionSheet);
    // The save runs on after the button was tapped, so the toast is waited for.
    ASSERT_TRUE(rltest::runUntil([&] { return !ui::Toast::history().empty(); }));
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PHOTO_SAVED"));

    ASSERT_TRUE(ui::sim::longPress(viewer));
    ASSERT_TRUE(viewer->actionSheet->tapButtonWithTitle(core::localized("CANCEL")));
    EXPECT_FALSE(viewer->actionSheet);
    // A second toast would wait for the first one's two seconds to pass before entering the
    // history, so three seconds are needed for the count to mean anything.
    rltest::advance(3);
    EXPECT_EQ(ui::Toast::history().size(), 1u) << "cancel saves nothing";
}

TEST_F(WindowPhotoTest, TheLargerPhotoReplacesTheSmallOneAndZoomIsOffMeanwhile) {
    auto url = serveJpeg("/photos/large.jpg", 1280, 960, 0.3);
    small->setImage(image(100, 75));
    auto viewer = OstraWindowPhoto::showImageView(small, url);
    settleOpening();
    EXPECT_EQ(api.requestCount(), 0u) << "not before 0.8 s";
    rltest::advance(OstraWindowPhoto::kLargerImageDelay);
    ASSERT_TRUE(viewer->currentImageOperation);
    EXPECT_TRUE(viewer->activity()->isAnimating());
    EXPECT_EQ(viewer->activity()->superview(), window) << "above the viewer";
    // With the maximum at 1 there is no room to zoom, which is how the double tap below is held
    // off until the load has ended.
    EXPECT_EQ(viewer->maximumZoomScale, 1);
    ASSERT_TRUE(ui::sim::doubleTap(viewer));
    EXPECT_EQ(viewer->zoomScale(), 1) << "a double tap while loading does nothing";

    // The spinner stops on success and on failure alike, so the same wait serves the failing
    // photos in the next test.
    ASSERT_TRUE(rltest::runUntil([&] { return !viewer->activity()->isAnimating(); }));
    EXPECT_EQ(viewer->maximumZoomScale, 3);
    EXPECT_EQ(viewer->imageView->image()->pixelWidth(), 1280);
    // 1280 x 960 is fitted to the width by 320 / 1280 = 0.25, which makes the height 240.
    EXPECT_EQ(viewer->imageView->frame(), centred(320, 240));
    EXPECT_EQ(api.lastRequest().header("Accept").value_or(""), "image/*");

    // Closing removes the indicator with the viewer.
    std::weak_ptr<OstraWindowPhoto> weak = viewer;
    viewer->hideNow();
    viewer.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(WindowPhotoTest, AFailedLargerPhotoKeepsTheSmallOne) {
    // Two ways to fail: the server refuses the photo, or it answers well but with bytes that do
    // not decode.
    const struct {
        const char* name;
        Reply reply;
    } failures[] = {{"missing", Reply::withStatus(404)}, {"broken", Reply::text("not a jpeg", "image/jpeg")}};
    for (const auto& f : failures) {
        const std::string path = std::string("/photos/") + f.name + ".jpg";
        api.on("GET", path, f.reply);
        small->setImage(image(100, 75));
        auto viewer = OstraWindowPhoto::showImageView(small, api.url(path));
        settleOpening();
        rltest::advance(OstraWindowPhoto::kLargerImageDelay);
        ASSERT_TRUE(rltest::runUntil([&] { return !viewer->activity()->isAnimating(); })) << f.name;
        EXPECT_EQ(viewer->imageView->image()->pixelWidth(), 100) << f.name;
        EXPECT_EQ(viewer->imageView->frame(), centred(100, 75)) << f.name;
        EXPECT_EQ(viewer->maximumZoomScale, 3) << f.name;
        viewer->hideNow();
    }
}

TEST_F(WindowPhotoTest, ClosingBeforeTheLargerPhotoCancelsItsLoad) {
    auto url = serveJpeg("/photos/late.jpg", 800, 600);
    small->setImage(image(100, 75));
    // The test keeps a weak reference, so the window is the viewer's owner and its end can be seen
    // right after closing.
    std::weak_ptr<OstraWindowPhoto> weak = OstraWindowPhoto::showImageView(small, url);
    settleOpening();
    weak.lock()->hideNow();
    EXPECT_TRUE(weak.expired()) << "nothing keeps a closed viewer";
    // Goes past the moment the load was due; a delayed call still pending would have reached the
    // server by now.
    rltest::advance(OstraWindowPhoto::kLargerImageDelay + 1);
    settle();
    EXPECT_EQ(api.requestCount(), 0u) << "the delayed load went with the viewer";
}

TEST_F(WindowPhotoTest, TheViewerDrawsOverTheScreen) {
    // At 640 x 480 and scale 2 the photo ends up 320 x 240, as in the table of sizes above.
    auto viewer = open(image(640, 480, 2));
    const auto png = home.root() / "viewer.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // RL_VIEWER_PNG names a place to keep the drawn picture.
    if (const char* keep = std::getenv("RL_VIEWER_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(window->subviews().back(), viewer) << "on top of the screen";
    EXPECT_EQ(viewer->convertRectToView(viewer->imageView->frame(), window), centred(320, 240));
    EXPECT_FALSE(viewer->activity()->superview()) << "no spinner without a larger photo";
}

}  // namespace
