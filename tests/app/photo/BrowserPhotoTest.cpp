// The browser's photos: loading from an image, a URL (against the fixture)
// or nothing, the end-of-loading notification and when it comes, unloading,
// and a new load replacing a running one.
#include "tests/app/photo/BrowserTestSupport.h"

using namespace browsertest;

namespace {

// Fixture for loading photos. The collector is a member, so each test starts with an empty list of
// photos whose loading has ended. Tests start a load, turn the run loop until the list fills, then
// look at the photo.
class BrowserPhotoTest : public PhotoTest {
protected:
    LoadingEnds ends;
};

TEST_F(BrowserPhotoTest, LoadingEndsWithTheNotificationWhateverThePhotoHolds) {
    const std::string url = serveJpeg("/photo.jpg", 120, 80);
    // This reply succeeds and claims to be a JPEG, so it is the decoding that fails and not the
    // request.
    api.on("GET", "/broken.jpg", Reply::text("not an image", "image/jpeg"));
    api.on("GET", "/gone.jpg", Reply::withStatus(404));
    // A failed load is announced just like a good one; a listener tells them apart by the missing
    // underlying image. Only a given image is announced inside the call. Even a photo with nothing
    // to load waits for a later turn.
    const struct {
        const char* name;
        std::shared_ptr<GVPhoto> photo;
        bool atOnce;  // announced inside the call
        bool withImage;  // an image at the end
    } cases[] = {
        {"given image", GVPhoto::photoWithImage(picture(10, 10)), true, true},
        {"url", GVPhoto::photoWithURL(url), false, true},
        {"undecodable body", GVPhoto::photoWithURL(api.url("/broken.jpg")), false, false},
        {"404", GVPhoto::photoWithURL(api.url("/gone.jpg")), false, false},
        {"not a url", GVPhoto::photoWithURL("no scheme at all"), false, false},
        {"neither image nor url", std::make_shared<RLPhoto>(), false, false},
    };
    for (const auto& c : cases) {
        // The list is shared by the cases, so the last case's photo must go before this one is
        // counted.
        ends.photos.clear();
        c.photo->loadUnderlyingImageAndNotify();
        EXPECT_EQ(ends.photos.size(), c.atOnce ? 1u : 0u) << c.name << ": never inside the starting call";
        // The photo reports loading until the announcement, even when there is no usable URL.
        if (!c.atOnce) {
            EXPECT_TRUE(c.photo->loadingInProgress()) << c.name;
        }
        ASSERT_TRUE(rltest::runUntil([&] { return !ends.photos.empty(); })) << c.name;
        EXPECT_EQ(ends.photos.size(), 1u) << c.name;
        EXPECT_EQ(ends.photos.front(), c.photo) << c.name << ": the photo is the notification's object";
        EXPECT_EQ(c.photo->underlyingImage() != nullptr, c.withImage) << c.name;
        // By the time the notification has been seen, the photo must be back at rest, with neither
        // the loading flag nor an operation left over.
        EXPECT_FALSE(c.photo->loadingInProgress()) << c.name;
        EXPECT_FALSE(c.photo->currentImageOperation()) << c.name;
    }
}

TEST_F(BrowserPhotoTest, AFetchedImageComesFromTheCacheWithoutWaitingInTheCall) {
    const std::string url = serveJpeg("/cached.jpg", 64, 48);
    auto first = GVPhoto::photoWithURL(url);
    first->loadUnderlyingImageAndNotify();
    ASSERT_TRUE(rltest::runUntil([&] { return first->underlyingImage() != nullptr; }));
    // The wait above ends on the image, not on the notification. Draining lets the first photo's
    // announcement arrive before the list is cleared, or it could be counted for the second.
    rltest::drain();
    ends.photos.clear();
    auto again = GVPhoto::photoWithURL(url);
    again->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(ends.photos.empty()) << "a memory hit is still announced on a later turn";
    rltest::drain();
    ASSERT_EQ(ends.photos.size(), 1u);
    EXPECT_TRUE(again->underlyingImage());
    // Two loads but one request: the second photo object got its image without asking the server
    // again.
    EXPECT_EQ(api.requestCount("/cached.jpg"), 1u);
}

TEST_F(BrowserPhotoTest, UnloadingKeepsAGivenImageAndDropsAFetchedOne) {
    auto given = GVPhoto::photoWithImage(picture(10, 10));
    // A photo made from an image has no URL to fetch it from again, so unloading must leave it in
    // place.
    given->unloadUnderlyingImage();
    EXPECT_TRUE(given->underlyingImage());

    auto fetched = GVPhoto::photoWithURL(serveJpeg("/f.jpg"));
    fetched->loadUnderlyingImageAndNotify();
    ASSERT_TRUE(rltest::runUntil([&] { return fetched->underlyingImage() != nullptr; }));
    fetched->unloadUnderlyingImage();
    EXPECT_FALSE(fetched->underlyingImage());
    EXPECT_FALSE(fetched->loadingInProgress());
}

TEST_F(BrowserPhotoTest, ANewLoadCancelsTheRunningOneAndUnloadingStopsIt) {
    // The delay of half a second keeps the first load running while the second one starts.
    auto photo = GVPhoto::photoWithURL(serveJpeg("/slow.jpg", 100, 100, 0.5));
    photo->loadUnderlyingImageAndNotify();
    // The operation is held here because the next load puts another in its place on the photo.
    auto first = photo->currentImageOperation();
    ASSERT_TRUE(first);
    photo->loadUnderlyingImageAndNotify();
    EXPECT_TRUE(first->isCancelled());
    auto second = photo->currentImageOperation();
    ASSERT_TRUE(second && second != first);
    ASSERT_TRUE(rltest::runUntil([&] { return !ends.photos.empty(); }));
    EXPECT_EQ(ends.photos.size(), 1u) << "only the second load is heard";
    EXPECT_TRUE(photo->underlyingImage());

    auto stopped = GVPhoto::photoWithURL(serveJpeg("/slow2.jpg", 100, 100, 0.3));
    stopped->loadUnderlyingImageAndNotify();
    // Unloading clears the photo's operation, so it is kept in a local to see that it was
    // cancelled and not merely let go.
    auto running = stopped->currentImageOperation();
    stopped->unloadUnderlyingImage();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_FALSE(stopped->currentImageOperation());
}

TEST_F(BrowserPhotoTest, PhotosOrderByTheirWaypointsDates) {
    auto early = imagePhoto(1), late = imagePhoto(5), none = std::make_shared<RLPhoto>();
    // The sign follows the usual comparison: negative when this photo is the earlier one.
    EXPECT_LT(early->compareDateWith(*late), 0);
    EXPECT_GT(late->compareDateWith(*early), 0);
    EXPECT_EQ(early->compareDateWith(*early), 0);
    // Zero therefore also means that no comparison was possible, and callers can't read it as
    // equal dates.
    EXPECT_EQ(none->compareDateWith(*early), 0) << "no waypoint: no order";
    // The factory called through RLPhoto must yield an RLPhoto, not a plain GVPhoto. Nothing is
    // loaded here.
    EXPECT_TRUE(std::dynamic_pointer_cast<RLPhoto>(RLPhoto::photoWithURL("http://a/b.jpg")));
}

}  // namespace
