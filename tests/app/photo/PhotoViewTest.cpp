// The photo views and the thumbnail view: sizes of every variant, loading
// through the app's loader against the fixture, the tap precedence, the
// tap button, the progress bar, and thumbnails scaled on their own queue.
#include <cstdlib>

#include "app/photo/OstraPhotoView.h"
#include "app/photo/PhotoClasses.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// A new fixture is built for each test, so viewersShown() counts from zero. The backdrop and the
// bar hang below a photo view's content view and are found by tag, while the tap button is a
// direct child of the photo view itself.
class PhotoViewTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Window> window = phoneWindow();

    // Null until a load has put the backdrop in place, which is how a test can tell that no load
    // began. A finished load hides the backdrop but leaves it in the tree, so it is still found
    // afterwards.
    static std::shared_ptr<ui::View> backdrop(const std::shared_ptr<OstraPhotoView>& v) {
        return v->content()->viewWithTag(ImageCache::kLoadingViewTag);
    }
    static std::shared_ptr<ui::View> bar(const std::shared_ptr<OstraPhotoView>& v) {
        return v->content()->viewWithTag(ImageCache::kProgressBarTag);
    }
    // Counts by type among the direct children, because photoBtn() names a single button and could
    // not reveal a leftover second one.
    static int tapButtons(const std::shared_ptr<OstraPhotoView>& v) {
        int n = 0;
        for (const auto& sub : v->subviews()) n += std::dynamic_pointer_cast<ui::Button>(sub) != nullptr;
        return n;
    }
    // Views of the viewer class on the window.
    size_t viewersShown() const {
        size_t n = 0;
        for (const auto& sub : window->subviews()) n += std::dynamic_pointer_cast<OstraWindowPhoto>(sub) != nullptr;
        return n;
    }
};

TEST_F(PhotoViewTest, EveryVariantHasItsSizesPaddingAndBackground) {
    registerPhotoClasses();
    // The second call checks that registering again does no harm: the names must still resolve
    // below.
    registerPhotoClasses();
    // The difference between inner and size gives the margins. The avatar has 5 on all sides (60 -
    // 50 = 10 and 58 - 48 = 10). The user info cover is uneven: 113 - 5 - 94 leaves 14 on the
    // right, 77 - 5 - 71 leaves 1 at the bottom.
    const struct {
        const char* name;
        ui::Rect inner;
        ui::Size size;
        bool background;
    } cases[] = {
        {"OstraPhotoView", {0, 0, 290, 218}, {290, 218}, false},
        {"OstraAvatarPhotoView", {5, 5, 50, 48}, {60, 58}, true},
        {"OstraThumbailPhotoView", {5, 5, 110, 80}, {120, 90}, true},
        {"OstraCoverPhotoView", {0, 0, 290, 160}, {290, 160}, true},
        {"OstraFeedPhotoView", {0, 0, 250, 140}, {250, 140}, true},
        {"OstraUserinfoCoverView", {5, 5, 94, 71}, {113, 77}, true},
    };
    for (const auto& c : cases) {
        // Made by class name through the registry, so a missing registration is caught before the
        // pointer is used.
        auto v = ui::ClassRegistry::shared().make<OstraPhotoView>(c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->className(), c.name);
        EXPECT_EQ(v->frame(), ui::Rect({0, 0}, c.size)) << c.name;
        EXPECT_EQ(v->content()->frame(), c.inner) << c.name;
        EXPECT_EQ(v->backgroundImageView()->frame(), ui::Rect({0, 0}, c.size)) << c.name;
        EXPECT_EQ(v->backgroundImageView()->image() != nullptr, c.background)
            << c.name << ": the picture is in the bundle";
        // The children are drawn in list order: background, photo, then the indicator on top. The
        // count is asserted first because the indexing that follows needs three entries.
        ASSERT_EQ(v->subviews().size(), 3u) << c.name;
        EXPECT_EQ(v->subviews()[0], v->backgroundImageView());
        EXPECT_EQ(v->subviews()[1], v->content());
        EXPECT_EQ(v->subviews()[2], v->indicator());
        EXPECT_EQ(v->content()->contentMode(), ui::ContentMode::ScaleAspectFill);
        EXPECT_TRUE(v->content()->clipsToBounds());
        EXPECT_FALSE(v->isClickable());
        EXPECT_FALSE(v->photoBtn());
        EXPECT_FALSE(v->indicator()->isAnimating());
    }
    // Made at a place: the origin stays, the size is the variant's.
    EXPECT_EQ(OstraFeedPhotoView::create({35, 12, 10, 10})->frame(), ui::Rect(35, 12, 250, 140));
    EXPECT_TRUE(ui::ClassRegistry::shared().make<ui::ImageView>("OstraThumbailImageView"));
}

TEST_F(PhotoViewTest, AFrameChangeKeepsTheInnerMarginsAndMovesTheTapButton) {
    auto plain = OstraPhotoView::create();
    plain->setIsClickable(true);
    // The origin given here places the view in its parent. The content frame is in the view's own
    // coordinates, so it starts at 0,0 and takes over just the new size.
    plain->setFrame({10, 20, 300, 200});
    EXPECT_EQ(plain->content()->frame(), ui::Rect(0, 0, 300, 200)) << "unpadded: the whole frame";
    EXPECT_EQ(plain->photoBtn()->frame(), plain->content()->frame());
    EXPECT_EQ(plain->backgroundImageView()->frame(), ui::Rect(0, 0, 290, 218)) << "the background is not re-laid";

    auto avatar = OstraAvatarPhotoView::create();
    // The view grows by 20 each way from 60 x 58, and the content grows with it from 50 x 48 to 70
    // x 68.
    avatar->setFrame({0, 0, 80, 78});
    EXPECT_EQ(avatar->content()->frame(), ui::Rect(5, 5, 70, 68)) << "padded: the margins stay";
    auto cover = OstraUserinfoCoverView::create();
    // This variant's margins add up to 19 across and 6 down, so 10 - 19 and 4 - 6 would both be
    // negative. They are cut to zero while the origin stays at 5,5.
    cover->setFrame({0, 0, 10, 4});
    EXPECT_EQ(cover->content()->frame(), ui::Rect(5, 5, 0, 0)) << "never a negative size";

    auto progress = OstraThumbailPhotoView::create();
    // Set ahead of the frame changes, since these are what bring the bar in here: no load runs in
    // this part. The same frame is set twice to see whether a second bar is stacked on the first.
    progress->showProgressBar = true;
    progress->setFrame({0, 0, 120, 90});
    progress->setFrame({0, 0, 120, 90});
    int bars = 0;
    for (const auto& sub : progress->content()->subviews()) bars += sub->tag == ImageCache::kProgressBarTag;
    EXPECT_EQ(bars, 1) << "the progress bar is added once";
}

TEST_F(PhotoViewTest, TurningClicksOffAndOnLeavesOneTapButton) {
    auto v = OstraPhotoView::create();
    v->setIsClickable(true);
    v->setIsClickable(false);
    EXPECT_EQ(tapButtons(v), 0);
    v->setIsClickable(true);
    // Switching on what is already on must not add another button over the existing one.
    v->setIsClickable(true);
    EXPECT_EQ(tapButtons(v), 1);
    EXPECT_TRUE(v->isClickable());
    EXPECT_EQ(v->subviews().back(), v->photoBtn()) << "on top";
    EXPECT_EQ(v->photoBtn()->frame(), v->content()->frame());
}

TEST_F(PhotoViewTest, ATapRunsTheBlockElseStartsTheGalleryElseOpensTheViewerOnceLoaded) {
    // The zero size is replaced by the variant's own 290 x 218, so the button has an area to tap.
    auto v = OstraPhotoView::create({15, 80, 0, 0});
    window->addSubview(v);
    v->setIsClickable(true);
    int gallery = 0;
    std::shared_ptr<OstraPhotoView> postedBy;
    // The null object means that posts from any sender are counted; the sender is kept to check
    // that the view posts itself.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_TRIP_PHOTO_GALLERY_START, nullptr, [&](const core::Notification& n) {
            ++gallery;
            postedBy = n.object.as<OstraPhotoView>();
        });

    // Not loaded, no block, no gallery: nothing.
    ASSERT_TRUE(ui::sim::tap(v->photoBtn()));
    // Leaves time for a viewer that would open with a delay, so the zero below is not just a check
    // made too early.
    rltest::advance(1);
    EXPECT_EQ(viewersShown(), 0u);

    // Gallery mode posts even before the photo loaded.
    v->clickedGoToGalleryMode = true;
    ASSERT_TRUE(ui::sim::tap(v->photoBtn()));
    EXPECT_EQ(gallery, 1);
    EXPECT_EQ(postedBy, v);

    // A block wins over everything, gallery mode included.
    int blocks = 0;
    v->onPhotoClicked = [&] { ++blocks; };
    // Setting an image marks the content as loaded. Now all three outcomes are possible for the
    // tap, and the counts show that the block alone was chosen.
    v->setImage(image(400, 300));
    ASSERT_TRUE(ui::sim::tap(v->photoBtn()));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(gallery, 1);
    EXPECT_EQ(viewersShown(), 0u);

    // Without both, a loaded photo opens the viewer.
    v->onPhotoClicked = nullptr;
    v->clickedGoToGalleryMode = false;
    ASSERT_TRUE(v->content()->loaded);
    ASSERT_TRUE(ui::sim::tap(v->photoBtn()));
    EXPECT_EQ(viewersShown(), 1u);
    // The observer holds references to this test's locals and sits on the shared centre, so it has
    // to go before they do.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(PhotoViewTest, LoadingShowsTheBackdropThenThePhotoAndAFailureStaysUnloaded) {
    auto url = serveJpeg("/photos/wp.jpg", 400, 300, 0.2);
    api.on("GET", "/photos/missing.jpg", Reply::withStatus(404));
    auto v = OstraPhotoView::create();
    window->addSubview(v);
    v->setIsClickable(true);

    v->setImageWithURL(std::nullopt, nullptr);
    EXPECT_FALSE(v->content()->image()) << "no URL: nothing changes";
    EXPECT_FALSE(backdrop(v));

    v->setImageWithURL(url, nullptr);
    EXPECT_FALSE(v->content()->loaded);
    EXPECT_FALSE(v->content()->image()) << "the placeholder gives way to the backdrop";
    ASSERT_TRUE(backdrop(v));
    EXPECT_FALSE(backdrop(v)->isHidden());
    // The content is 290 x 218, so its middle is 145,109; the indicator sits 35 points below that.
    EXPECT_EQ(v->indicator()->center(), ui::Point(145, 109 + 35));
    ASSERT_TRUE(rltest::runUntil([&] { return v->content()->loaded; }));
    EXPECT_EQ(v->content()->image()->pixelWidth(), 400);
    EXPECT_TRUE(backdrop(v)->isHidden());

    auto failed = OstraAvatarPhotoView::create();
    window->addSubview(failed);
    failed->setIsClickable(true);
    failed->setImageWithURL(api.url("/photos/missing.jpg"), image(3, 3));
    // The loaded flag never turns true here, so the wait is for the request to reach the server.
    // Advancing the clock and settling then let the 404 travel back to the view before its state
    // is checked.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/photos/missing.jpg") == 1; }));
    rltest::advance(1);
    settle();
    EXPECT_FALSE(failed->content()->loaded);
    EXPECT_FALSE(backdrop(failed)->isHidden()) << "a failed download keeps the loading look";
    ASSERT_TRUE(ui::sim::tap(failed->photoBtn()));
    EXPECT_EQ(viewersShown(), 0u) << "nothing to zoom into";
}

TEST_F(PhotoViewTest, WithTheProgressBarTheBarShowsWhileLoadingAndHidesOnArrival) {
    api.on("GET", "/photos/big.jpg", Reply::text(rltest::sampleJpeg(1600, 1200, 0.95), "image/jpeg").after(0.1));
    auto v = OstraCoverPhotoView::create();
    v->showProgressBar = true;
    // A placeholder is passed on purpose, to show that it is not used when the bar is on.
    v->setImageWithURL(api.url("/photos/big.jpg"), image(5, 5));
    ASSERT_TRUE(bar(v));
    EXPECT_FALSE(v->content()->image()) << "with the bar the view loads without placeholder";
    EXPECT_FALSE(backdrop(v)->isHidden());
    ASSERT_TRUE(rltest::runUntil([&] { return v->content()->loaded; }));
    EXPECT_TRUE(bar(v)->isHidden());

    // Setting an image by hand stops the indicator and hides the bar too.
    v->indicator()->startAnimating();
    // Half progress brings back the bar that the finished load had hidden. Without this the later
    // check for a hidden bar would pass even if setImage left the bar alone.
    ImageCache::updateProgressView(v->content(), 0.5f);
    ASSERT_FALSE(bar(v)->isHidden());
    v->setImage(image(8, 8));
    EXPECT_TRUE(bar(v)->isHidden());
    EXPECT_FALSE(v->indicator()->isAnimating());
    EXPECT_TRUE(v->content()->loaded);
    // The flag follows the image: setting none makes the view count as not loaded, so a tap would
    // no longer open the viewer.
    v->setImage(nullptr);
    EXPECT_FALSE(v->content()->loaded);
}

TEST_F(PhotoViewTest, PhotoViewsDrawOnAScreen) {
    auto screen = ui::View::create({0, 0, 320, 568});
    screen->setBackgroundColor(ui::Color::fromBytes(251, 247, 237));
    window->addSubview(screen);
    auto url = serveJpeg("/photos/a.jpg", 800, 600);
    // The zero sizes become the variants' own, and the origins are chosen so that the views clear
    // each other. Down the screen, 20 + 218 = 238 stays above 248 and 248 + 160 = 408 above 418.
    // Across the last row, 15 + 60 = 75 stays left of 80.
    auto photo = OstraPhotoView::create({15, 20, 0, 0});
    auto cover = OstraCoverPhotoView::create({15, 248, 0, 0});
    auto avatar = OstraAvatarPhotoView::create({15, 418, 0, 0});
    auto thumb = OstraThumbailPhotoView::create({80, 418, 0, 0});
    auto info = OstraUserinfoCoverView::create({203, 418, 0, 0});
    cover->showProgressBar = true;
    for (auto v : std::vector<std::shared_ptr<OstraPhotoView>>{photo, cover, avatar, thumb, info})
        screen->addSubview(v);
    photo->setImageWithURL(url, nullptr);
    avatar->setImageWithURL(url, nullptr);
    thumb->setImageWithURL(url, nullptr);
    info->setImageWithURL(url, nullptr);
    cover->setImageWithURL(api.url("/photos/not-served.jpg"), nullptr);  // fails: stays in its loading look
    // The cover cannot be waited for by its loaded flag, as its load fails, so its request is
    // counted instead. The other four share one address, and each has to receive the photo.
    ASSERT_TRUE(rltest::runUntil([&] {
        return photo->content()->loaded && avatar->content()->loaded && thumb->content()->loaded &&
               info->content()->loaded && api.requestCount("/photos/not-served.jpg") == 1;
    }));
    settle();

    const auto png = home.root() / "photo-views.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // Setting RL_PHOTO_PNG to a path keeps a copy of the picture outside the temporary home,
    // replacing an older one.
    if (const char* keep = std::getenv("RL_PHOTO_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    auto drawn = gfx::Image::load(png);
    ASSERT_TRUE(drawn);
    // The window is 320 points wide and is drawn with two pixels to the point.
    EXPECT_EQ(drawn->pixelWidth(), 640);
    EXPECT_EQ(cover->content()->convertRectToView(cover->content()->bounds(), window), ui::Rect(15, 248, 290, 160));
    EXPECT_FALSE(backdrop(cover)->isHidden()) << "the loading cover shows its backdrop";
    EXPECT_TRUE(backdrop(photo)->isHidden());
    // The frame's origin 203,418 plus the margin of 5 on the left and at the top.
    EXPECT_EQ(info->content()->convertRectToView(info->content()->bounds(), window), ui::Rect(208, 423, 94, 71));
    // Nothing of one view reaches into the next.
    EXPECT_LE(thumb->frame().origin.x + thumb->frame().size.width, info->frame().origin.x);
    EXPECT_LE(info->frame().origin.x + info->frame().size.width, 320);
}

// --- Thumbnails ---------------------------------------------------------------------------

class ThumbnailTest : public PhotoTest {
protected:
    std::shared_ptr<OstraThumbailImageView> view = OstraThumbailImageView::create({0, 0, 100, 100});
    // The order matters: the queue must be idle first, so that the scaled picture has been handed
    // to the main loop, and draining the loop then delivers it. Drained first, the loop could
    // still be empty.
    void finish() {
        view->queue()->waitIdle();
        rltest::drain();
    }
};

TEST_F(ThumbnailTest, ALandscapePictureBecomesTwoHundredFiftyPointsWide) {
    EXPECT_EQ(view->queue()->name(), "thunbailThread");
    EXPECT_EQ(view->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->indicator->center(), ui::Point(50, 50));
    auto big = image(1000, 500);
    view->showThumbailOfImage(big);
    // The main loop has not run since the call, so the result cannot have arrived yet, however
    // fast the queue was.
    EXPECT_TRUE(view->indicator->isAnimating());
    EXPECT_FALSE(view->image()) << "cleared while scaling";
    finish();
    ASSERT_TRUE(view->image());
    // The width is brought to 250 and the height follows by the same factor: 250 / 1000 = 0.25,
    // and 500 * 0.25 = 125.
    EXPECT_DOUBLE_EQ(view->image()->width(), 250);
    EXPECT_DOUBLE_EQ(view->image()->height(), 125);
    EXPECT_FALSE(view->indicator->isAnimating());
    EXPECT_EQ(view->originalImage, big);

    // Width and height are in points, and the image is made with that many times scale pixels. The
    // second row is 4000 x 3000 pixels at scale 2 and still ends 250 points wide. The last row
    // shows that small pictures are enlarged, here 25 times. The height's tolerance leaves room
    // for rounding to pixels.
    const struct {
        double w, h, scale, thumbW, thumbH;
    } cases[] = {{300, 900, 1, 250, 750}, {2000, 1500, 2, 250, 187.5}, {10, 5, 1, 250, 125}};
    for (const auto& c : cases) {
        auto t = OstraThumbailImageView::sliceImage(*image(int(c.w * c.scale), int(c.h * c.scale), c.scale));
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->width(), c.thumbW) << c.w << "x" << c.h;
        EXPECT_NEAR(t->height(), c.thumbH, 0.5) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(OstraThumbailImageView::sliceImage(gfx::Image()));
}

TEST_F(ThumbnailTest, ThePictureAlreadyShownDoesNoWork) {
    auto big = image(1000, 500);
    view->showThumbailOfImage(big);
    finish();
    auto shown = view->image();
    // The same image object again. A new scaling would clear the view and start the indicator
    // within this call, so the checks need no waiting.
    view->showThumbailOfImage(big);
    EXPECT_EQ(view->image(), shown) << "not cleared, not scaled again";
    EXPECT_FALSE(view->indicator->isAnimating());
    EXPECT_EQ(view->queue()->pending(), 0u);
}

TEST_F(ThumbnailTest, AClearForgetsThePictureAndDropsAScalingThatWasUnderWay) {
    auto first = image(1000, 500);
    view->showThumbailOfImage(first);
    // The scaling has ended; its result waits for the main loop.
    view->queue()->waitIdle();
    // The scaling is already done, so emptying the queue would not be enough: the result waiting
    // in the main loop has to be recognised as outdated when it is delivered.
    view->showThumbailOfImage(nullptr);
    rltest::drain();
    EXPECT_FALSE(view->image()) << "a stale result never shows after a clear";
    EXPECT_FALSE(view->originalImage);
    EXPECT_FALSE(view->indicator->isAnimating());

    // The same picture again is scaled again.
    view->showThumbailOfImage(first);
    finish();
    ASSERT_TRUE(view->image());

    // A newer picture wins over an older one whose result is on its way.
    auto second = image(600, 600);
    // The heights tell the two apart: 800 x 200 would come out 62.5 points high, 600 x 600 comes
    // out 250. The older scaling is finished before the newer one is asked for, so both results
    // get delivered, the old one first.
    view->showThumbailOfImage(image(800, 200));
    view->queue()->waitIdle();
    view->showThumbailOfImage(second);
    finish();
    ASSERT_TRUE(view->image());
    EXPECT_DOUBLE_EQ(view->image()->height(), 250) << "the square, not the strip";
}

}  // namespace
