#pragma once
// Shared by the photo browser's tests: a data source whose answers a test
// sets, photos of waypoints with notes, places and counts, and a browser
// presented as the opening screens present it (in a GVNavigationController,
// over the app's root screen in a phone window). The paged area is 340 x 568
// there (W = 340): page i stands at (340 i + 10, 0, 320, 568).
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVZoomingScrollView.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/photo/PhotoTestSupport.h"

namespace browsertest {

using namespace phototest;

constexpr double kPageWidth = 340;

// Frames that went through centres and bounds: equal to a micro-point.
inline ::testing::AssertionResult rectNear(const ui::Rect& actual, const ui::Rect& expected) {
    const double e = 1e-6;
    if (std::abs(actual.x() - expected.x()) < e && std::abs(actual.y() - expected.y()) < e &&
        std::abs(actual.width() - expected.width()) < e && std::abs(actual.height() - expected.height()) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", "
                                         << actual.height() << ") is not (" << expected.x() << ", " << expected.y()
                                         << ", " << expected.width() << ", " << expected.height() << ")";
}

// A data source with settable answers; it records what the browser asked.
class FakeSource : public GVPhotoBrowserDelegate {
public:
    std::vector<std::shared_ptr<GVPhotoProtocol>> photos;
    std::optional<unsigned> countOverride;  // a count that disagrees with `photos`
    bool hasMore = false;
    int loadMoreCalls = 0;
    std::function<void()> onLoadMore;
    std::optional<std::string> single, first, second;
    bool captions = true;
    std::vector<unsigned> dismissedAt;
    std::vector<unsigned> photoRequests;

    unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser&) override {
        return countOverride ? *countOverride : static_cast<unsigned>(photos.size());
    }
    std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser&, unsigned index) override {
        photoRequests.push_back(index);
        return index < photos.size() ? photos[index] : nullptr;
    }
    bool hasMorePhotosInPhotoBrowser(GVPhotoBrowser&) override { return hasMore; }
    void loadMorePhotosInPhotoBrowser(GVPhotoBrowser&) override {
        ++loadMoreCalls;
        if (onLoadMore) onLoadMore();
    }
    std::optional<std::string> photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser&, unsigned) override {
        return single;
    }
    std::optional<std::string> photoBrowserFirstTitleForPhotoAtIndex(GVPhotoBrowser&, unsigned) override {
        return first;
    }
    std::optional<std::string> photoBrowserSecondTitleForPhotoAtIndex(GVPhotoBrowser&, unsigned) override {
        return second;
    }
    std::shared_ptr<GVFullCaptionView> photoBrowserFullCaptionViewForPhotoAtIndex(GVPhotoBrowser&,
                                                                                  unsigned index) override {
        return captions && index < photos.size() ? GVFullCaptionView::initWithPhoto(photos[index]) : nullptr;
    }
    std::shared_ptr<GVLeastCaptionView> photoBrowserLeastCaptionViewForPhotoAtIndex(GVPhotoBrowser&,
                                                                                    unsigned index) override {
        return captions && index < photos.size() ? GVLeastCaptionView::initWithPhoto(photos[index]) : nullptr;
    }
    void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser&, unsigned index) override {
        dismissedAt.push_back(index);
    }
};

// A waypoint of trip 7 with server id 100 + n, dated n minutes into 2014.
inline std::shared_ptr<OstraWaypoint> waypoint(int n, const std::string& note = "A note") {
    auto wp = std::make_shared<OstraWaypoint>();
    wp->setType(OstraWaypointType::Photo);
    wp->remoteId = 100 + static_cast<uint64_t>(n);
    wp->travelId = 7;
    wp->travelName = std::string("Swiss rails and lakes");
    wp->note = note;
    wp->date = core::Date(1388534400.0 + n * 60);
    wp->setLocalTime("2014-06-02 09:1" + std::to_string(n % 10) + ":00");
    auto poi = std::make_shared<OstraPOI>();
    poi->name = "Kapellbrücke";
    poi->type = 11;
    wp->setPoi(poi);
    wp->setCameraName(std::string("Canon EOS 5D"));
    wp->setLikeCount(3);
    wp->setReplyCount(2);
    wp->setSharedCount(1);
    return wp;
}

// A plain picture of w x h points at `scale`.
inline std::shared_ptr<const gfx::Image> picture(int w, int h, double scale = 1) {
    auto img = std::make_shared<gfx::Image>(gfx::Image::fromColor({0.3, 0.5, 0.2, 1}, int(w * scale), int(h * scale)));
    img->setScale(scale);
    return img;
}

// A photo given as an image of w x h points (scale 1), with waypoint n.
inline std::shared_ptr<RLPhoto> imagePhoto(int n, int w = 640, int h = 480) {
    auto photo = RLPhoto::photoWithImage(picture(w, h));
    photo->waypoint = waypoint(n);
    return photo;
}

// A photo to fetch from `url`, with waypoint n.
inline std::shared_ptr<RLPhoto> urlPhoto(int n, const std::string& url) {
    auto photo = RLPhoto::photoWithURL(url);
    photo->waypoint = waypoint(n);
    return photo;
}

// Records every end-of-loading notification's photo.
struct LoadingEnds {
    std::vector<std::shared_ptr<GVPhotoProtocol>> photos;
    core::ObserverToken token;
    LoadingEnds() {
        token = core::NotificationCenter::defaultCenter()->addObserverForName(
            GVPHOTO_LOADING_DID_END_NOTIFICATION, nullptr,
            [this](const core::Notification& n) { photos.push_back(n.object.as<GVPhotoProtocol>()); });
    }
    ~LoadingEnds() { core::NotificationCenter::defaultCenter()->removeObserver(token); }
};

class BrowserTest : public PhotoScreenTest {
protected:
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    std::shared_ptr<GVPhotoBrowser> browser;
    std::shared_ptr<GVNavigationController> stack;

    BrowserTest() { showRoot(root); }

    void givePhotos(int count) {
        for (int i = 0; i < count; ++i) source->photos.push_back(imagePhoto(i));
    }
    // Opens the browser as the opening screens do, on page `index`, and lets the presentation end.
    void open(unsigned index = 0, std::function<void(GVPhotoBrowser&)> configure = {}) {
        browser = GVPhotoBrowser::initWithDelegate(source);
        browser->setInitialPageIndex(index);
        if (configure) configure(*browser);
        stack = GVNavigationController::initWithRootViewController(browser);
        stack->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
        ASSERT_TRUE(nav->presentViewController(stack, true));
        settle();
    }
    // Posted tasks run, animations end, the views are laid out.
    void settle(double seconds = 1) {
        rltest::drain();
        rltest::advance(seconds);
        window->layoutIfNeeded();
        rltest::drain();
    }
    // Drags the paged area by whole pages (positive: to later pages) and lets it come to rest.
    void page(int pages) {
        browser->pagingScrollView()->drag({-kPageWidth * pages, 0}, {pages > 0 ? -600.0 : 600.0, 0});
        browser->pagingScrollView()->finishDecelerating();
        settle(0.5);
    }
    std::vector<unsigned> visibleIndexes() const {
        std::vector<unsigned> indexes;
        for (const auto& p : browser->visiblePages()) indexes.push_back(static_cast<unsigned>(p->tag - 1000));
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    std::shared_ptr<GVZoomingScrollView> pageAt(unsigned index) const {
        for (const auto& p : browser->visiblePages())
            if (p->tag == static_cast<int>(index) + 1000) return p;
        return nullptr;
    }
    std::string title() const { return browser->titleView()->mainLabel()->text(); }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& t : ui::Toast::history()) texts.push_back(t->text());
        return texts;
    }
};

}  // namespace browsertest
