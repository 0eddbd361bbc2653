// The per-URL loader and the image-view waiter category against the fixture:
// one download per URL, restarts, withdrawal, progress bar and backdrop.
#include "app/model/OstraModel.h"
#include "app/photo/OstraImageCache.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/widgets/OCProgress.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// The tests ask for images through the ImageCache functions for views, or directly from the loader
// for a Recorder, and then look into the loader's two maps: urlDelegatePair holds the waiters for
// a URL, urlOperationPair its running download. Both have to be empty again once nothing is
// pending.
class ImageLoaderTest : public PhotoTest {
protected:
    // This is the loader of the app state as the fixture is built. After relaunch() the app has
    // another one, which must be fetched anew.
    std::shared_ptr<OstraImageCache> loader = OstraModel::sharedInstance()->imageCache;

    std::shared_ptr<ui::ImageView> makeView() { return ui::ImageView::create({0, 0, 151, 100}); }
    // Null until a load without a placeholder has put a backdrop into the view.
    static std::shared_ptr<ui::View> backdrop(const std::shared_ptr<ui::ImageView>& v) {
        return v->viewWithTag(ImageCache::kLoadingViewTag);
    }
    static std::shared_ptr<OCProgress> bar(const std::shared_ptr<ui::ImageView>& v) {
        return std::dynamic_pointer_cast<OCProgress>(v->viewWithTag(ImageCache::kProgressBarTag));
    }
    // Uses find because operator[] would add an empty entry and spoil the checks that the map is
    // empty.
    std::shared_ptr<http::ImageDownloadOperation> operationFor(const std::string& url) {
        auto it = loader->urlOperationPair.find(url);
        return it == loader->urlOperationPair.end() ? nullptr : it->second;
    }
};

// Records what a waiter hears; may ask the loader for more while served.
struct Recorder : OstraImageCacheDelegate {
    int served = 0;
    std::shared_ptr<const gfx::Image> image;
    std::vector<float> progress;
    std::function<void()> onServed;
    void imageCacheLoadImage(std::shared_ptr<const gfx::Image> img) override {
        ++served;
        image = std::move(img);
        // The callback runs last, so it already sees the new count and image; a waiter that asks
        // again only after its first delivery depends on this.
        if (onServed) onServed();
    }
    void updateProgressView(float fraction) override { progress.push_back(fraction); }
};

TEST_F(ImageLoaderTest, TheAppStateOwnsOneLoader) {
    ASSERT_TRUE(loader);
    EXPECT_EQ(OstraModel::sharedInstance()->imageCache, loader);
}

TEST_F(ImageLoaderTest, ASecondViewRestartsTheDownloadAndOneNewDownloadServesBoth) {
    auto url = serveJpeg("/photos/1.jpg", 120, 80, 0.3);
    auto a = makeView(), b = makeView();
    ImageCache::setImageWithUrlFromImageCache(a, url, nullptr);
    // The second view may only join once the first fetch has reached the server, otherwise the
    // count of two requests below would not be certain.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    // The test keeps its own reference, since the loader replaces its entry when the download is
    // restarted.
    auto first = operationFor(url);
    ImageCache::setImageWithUrlFromImageCache(b, url, nullptr);
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(rltest::runUntil([&] { return a->image() && b->image(); }));
    // Compares the pointers: both views hold the same image object, not two decoded copies.
    EXPECT_EQ(a->image(), b->image());
    EXPECT_EQ(api.requestCount(), 2u) << "the first fetch stopped, one new fetch served both";
    EXPECT_TRUE(loader->urlDelegatePair.empty());
    EXPECT_TRUE(loader->urlOperationPair.empty());
    EXPECT_TRUE(backdrop(a)->isHidden());
}

TEST_F(ImageLoaderTest, AViewAskingAgainForItsUrlStartsNothing) {
    auto url = serveJpeg("/photos/1.jpg", 120, 80, 0.3);
    auto a = makeView();
    ImageCache::setImageWithUrlFromImageCache(a, url, nullptr);
    auto op = operationFor(url);
    ImageCache::setImageWithUrlFromImageCache(a, url, nullptr);
    // The same operation object shows that the repeated request neither restarted nor replaced the
    // download.
    EXPECT_EQ(operationFor(url), op);
    EXPECT_FALSE(op->isCancelled());
    ASSERT_TRUE(rltest::runUntil([&] { return a->image() != nullptr; }));
    EXPECT_EQ(api.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, AReusedViewWithdrawsAndCancelsWhenItWasAlone) {
    auto one = serveJpeg("/photos/1.jpg", 120, 80, 0.5);
    auto two = serveJpeg("/photos/2.jpg", 60, 40);
    auto cell = makeView(), other = makeView();
    ImageCache::setImageWithUrlFromImageCache(cell, one, nullptr);
    // Nobody else waits for this URL, so when the view moves on, the download has lost its last
    // waiter and is cancelled.
    auto alone = operationFor(one);
    ImageCache::setImageWithUrlFromImageCache(cell, two, nullptr);
    EXPECT_TRUE(alone->isCancelled());
    EXPECT_FALSE(loader->isDelegate(ImageCache::delegateFor(cell), one));

    ImageCache::setImageWithUrlFromImageCache(cell, one, nullptr);
    ImageCache::setImageWithUrlFromImageCache(other, one, nullptr);
    // Read only after the second view has joined, because joining restarts the download and an
    // operation taken earlier would be a cancelled one.
    auto shared = operationFor(one);
    ImageCache::setImageWithUrlFromImageCache(cell, two, nullptr);
    EXPECT_FALSE(shared->isCancelled()) << "another view still waits for it";
    ASSERT_TRUE(rltest::runUntil([&] { return cell->image() && other->image(); }));
    // The widths tell the photos apart: 60 belongs to the second URL, 120 to the first. The reused
    // view must end with the one it asked for last.
    EXPECT_EQ(cell->image()->pixelWidth(), 60);
    EXPECT_EQ(other->image()->pixelWidth(), 120);
}

TEST_F(ImageLoaderTest, NoUrlChangesNothingAndAPlaceholderShowsWhileLoading) {
    auto v = makeView();
    auto shown = image(5, 5);
    v->setImage(shown);
    // A missing URL and an empty one are treated alike: the picture stays, and no backdrop is
    // added.
    ImageCache::setImageWithUrlFromImageCache(v, std::nullopt, nullptr);
    ImageCache::setImageWithUrlFromImageCache(v, "", nullptr);
    EXPECT_EQ(v->image(), shown);
    EXPECT_FALSE(backdrop(v));

    auto url = serveJpeg("/photos/1.jpg", 120, 80, 0.2);
    auto placeholder = image(7, 7);
    ImageCache::setImageWithUrlFromImageCache(v, url, placeholder);
    EXPECT_EQ(v->image(), placeholder);
    EXPECT_FALSE(backdrop(v)) << "with a placeholder no backdrop is needed";
    // Waits for a change, not for any image, because the placeholder is already one.
    ASSERT_TRUE(rltest::runUntil([&] { return v->image() != placeholder; }));
    EXPECT_EQ(v->image()->pixelWidth(), 120);
}

TEST_F(ImageLoaderTest, TheProgressBarFollowsTheDownloadAndHides) {
    api.on("GET", "/photos/big.jpg", Reply::text(rltest::sampleJpeg(1600, 1200, 0.95), "image/jpeg"));
    auto v = makeView();
    ImageCache::setupProgressBar(v);
    // Setting up twice must leave a single bar, which the count of tagged subviews below confirms.
    ImageCache::setupProgressBar(v);
    auto b = bar(v);
    ASSERT_TRUE(b);
    // 151 / 1.51 = 100 wide; (151 - 100) / 2 = 25.5 and (100 - 14) / 2 = 43 centre it.
    EXPECT_EQ(b->frame(), ui::Rect(25.5, 43, 100, 14)) << "151 / 1.51 wide, centred, 14 high";
    EXPECT_TRUE(b->isHidden());
    int bars = 0;
    for (const auto& sub : v->subviews()) bars += sub->tag == ImageCache::kProgressBarTag;
    EXPECT_EQ(bars, 1);

    auto waiter = std::make_shared<Recorder>();
    auto url = api.url("/photos/big.jpg");
    ImageCache::setImageWithUrlFromImageCache(v, url, nullptr);
    // The front of the list is the lowest view. The bar was there first, so a backdrop simply
    // added at the end would cover it.
    EXPECT_EQ(v->subviews().front(), backdrop(v)) << "the backdrop goes below the bar";
    // The recorder waits for the same URL as the view, which lets the test read the fractions the
    // loader hands out as well as their effect on the bar.
    loader->requireImageWithUrl(url, waiter);
    ASSERT_TRUE(rltest::runUntil([&] { return v->image() != nullptr; }));
    ASSERT_FALSE(waiter->progress.empty());
    EXPECT_FLOAT_EQ(waiter->progress.back(), 1.0f);
    EXPECT_TRUE(b->isHidden()) << "the bar goes when the image arrives";
    EXPECT_TRUE(backdrop(v)->isHidden());
}

TEST_F(ImageLoaderTest, ProgressReportsMoveTheBarByTheirRules) {
    auto v = makeView();
    ImageCache::updateProgressView(v, 0.5f);  // no bar: nothing
    ImageCache::setupProgressBar(v);
    auto b = bar(v);
    // The steps run in order on one bar. A negative fraction and NaN leave it hidden at 0, 0.25
    // and 0.5 show it, and 1 hides it again while still setting the value. The fractions that are
    // stored are exact in binary, so float and double compare equal.
    const struct {
        float fraction;
        bool hidden;
        double value;
    } steps[] = {{-0.4f, true, 0}, {std::nanf(""), true, 0}, {0.25f, false, 0.25}, {0.5f, false, 0.5}, {1.0f, true, 1}};
    for (const auto& s : steps) {
        ImageCache::updateProgressView(v, s.fraction);
        EXPECT_EQ(b->isHidden(), s.hidden) << s.fraction;
        EXPECT_DOUBLE_EQ(b->currentValue(), s.value) << s.fraction;
    }
}

TEST_F(ImageLoaderTest, AFailureKeepsTheBackdropAndThePlaceholder) {
    api.on("GET", "/photos/missing.jpg", Reply::withStatus(404));
    api.on("GET", "/photos/broken.jpg", Reply::text("not a jpeg", "image/jpeg"));
    // One view has a bar and a backdrop and gets a 404; the other has a placeholder and gets bytes
    // that do not decode. Both kinds of failure must leave the view as it looked while loading,
    // except for the bar.
    auto bare = makeView(), held = makeView();
    auto placeholder = image(9, 9);
    ImageCache::setupProgressBar(bare);
    ImageCache::setImageWithUrlFromImageCache(bare, api.url("/photos/missing.jpg"), nullptr);
    ImageCache::setImageWithUrlFromImageCache(held, api.url("/photos/broken.jpg"), placeholder);
    // No image will come to wait for, so the end is read from the waiter map, which is cleared
    // after a failure as well.
    ASSERT_TRUE(rltest::runUntil([&] { return loader->urlDelegatePair.empty(); }));
    EXPECT_FALSE(bare->image());
    EXPECT_FALSE(backdrop(bare)->isHidden());
    EXPECT_TRUE(bar(bare)->isHidden());
    EXPECT_EQ(held->image(), placeholder);
}

TEST_F(ImageLoaderTest, AWaiterMayAskForMoreWhileServed) {
    auto one = serveJpeg("/photos/1.jpg", 120, 80);
    auto two = serveJpeg("/photos/2.jpg", 60, 40);
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>(),
         third = std::make_shared<Recorder>(), again = std::make_shared<Recorder>();
    // While served, the first asks for another URL for a third waiter, and
    // the second asks again for the URL it was just served.
    first->onServed = [&] { loader->requireImageWithUrl(two, third); };
    // The check for the first delivery stops an endless round, since each delivery would otherwise
    // ask for the next.
    second->onServed = [&] {
        if (second->served == 1) loader->requireImageWithUrl(one, second);
    };
    // Both waiters change the loader's maps from inside a delivery, one by adding another URL, the
    // other by adding the URL being served. The new entries must neither upset the delivery under
    // way nor be cleared away at its end.
    loader->requireImageWithUrl(one, first);
    loader->requireImageWithUrl(one, second);
    ASSERT_TRUE(rltest::runUntil([&] { return third->served == 1 && second->served == 2; }));
    EXPECT_EQ(first->served, 1);
    EXPECT_EQ(third->image->pixelWidth(), 60);
    EXPECT_EQ(second->image->pixelWidth(), 120) << "asked again, served again (from the cache)";
    rltest::drain();
    // Nothing may stay behind from the requests made during delivery.
    EXPECT_TRUE(loader->urlDelegatePair.empty());
}

TEST_F(ImageLoaderTest, ADiskHitAfterARestartNeedsNoNetwork) {
    auto url = serveJpeg("/photos/1.jpg", 120, 80);
    auto v = makeView();
    ImageCache::setImageWithUrlFromImageCache(v, url, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return v->image() != nullptr; }));
    relaunch();
    auto loaderAfter = OstraModel::sharedInstance()->imageCache;
    // The fixture still holds the old loader, so its address cannot have been used again and
    // differing pointers do mean a new object.
    ASSERT_NE(loaderAfter, loader);
    auto fresh = makeView();
    ImageCache::setImageWithUrlFromImageCache(fresh, url, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return fresh->image() != nullptr; }));
    // The file comes from the earlier launch; the right width shows that it was decoded, not just
    // found.
    EXPECT_EQ(fresh->image()->pixelWidth(), 120);
    EXPECT_EQ(api.requestCount(), 1u) << "the second launch found the file on disk";
}

}  // namespace
