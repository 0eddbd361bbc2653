#pragma once
// The full-screen browser of waypoint photos, presented modally (cross-
// dissolve) inside a GVNavigationController: one horizontally paged,
// zoomable page per photo, captions over the bottom, a title in the bar, a
// slideshow, paged loading of more photos from its data source, and a
// toolbar with the like, comment and share counters of the shown photo's
// waypoint. The trip page, the local trip preview, liked photos and place
// photo walls open it, each as its GVPhotoBrowserDelegate; the browser
// knows nothing of trips, and reads only the waypoint of each RLPhoto.
//
// Opening it, as every opening screen does:
//     auto browser = GVPhotoBrowser::initWithDelegate(self);
//     browser->setInitialPageIndex(tapped);        // clamped to the last page
//     auto nav = GVNavigationController::initWithRootViewController(browser);
//     nav->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
//     presentViewController(nav, true);
//
// Pages. The paged area is the view's bounds widened by 10 points on each
// side (W x H); page i stands at (W·i + 10, 0, W - 20, H) with tag i + 1000.
// Only the pages in sight exist: floor((left + 20) / W) ... floor((right -
// 21) / W), clamped to the pages; pages that leave are kept for reuse, at
// most 2. When the delegate has more photos the page count is its count + 1
// and the last page is the loading page: a spinner, the title "LOADING", no
// caption, zero counters; placing it asks the delegate for more (one load
// at a time; the answer reloads the data whether it worked or not).
//
// Memory: only the current photo and its two neighbours keep their images;
// the neighbours load once the current one has its image. A memory warning
// drops every image and the spare pages.
//
// End of the photos: the first drag past the last photo toasts
// "ALREADY_AT_LAST_PHOTO", the second closes the browser. Closing (back
// button or that drag) tells the delegate the current index (the last real
// photo when on the loading page) and dismisses.
//
// The bars, title, counters and slideshow are in GVPhotoBrowser+Bars.cpp;
// the like, comment, share, view-trip and save actions, and the copy,
// e-mail and WeChat operations no control starts, in GVPhotoBrowser+Actions.cpp.
//
// Bad input never crashes: a delegate answering no photo, a count that
// shrinks under the current index, photos without image or URL give empty
// pages with a stopped spinner.
//
// Lifetime: the presenting stack keeps it; it keeps its delegate weakly.
// Leaving cancels its delayed calls and pauses the slideshow; destruction
// ends the timer and the WeChat download and drops every image. Main loop
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraLikeWaypointBusinessRequest.h"
#include "app/photo/OstraToolbarCounters.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraShareTripViewControllerDelegate.h"
#include "platform/outside/MailComposer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ScrollView.h"

namespace core {
class Timer;
}
namespace http {
class ImageDownloadOperation;
}
namespace ui {
class BarButtonItem;
class Toolbar;
}  // namespace ui
class GVFullCaptionView;
class GVLeastCaptionView;
class GVLoadingMoreView;
class GVPhotoBrowser;
class GVPhotoBrowserHUD;
class GVPhotoProtocol;
class GVTitleView;
class GVToolbar;
class GVZoomingScrollView;
class OstraWaypoint;

// The browser's data source. Operations that answer nullopt, false or
// nullptr by default are the optional ones; a delegate that can answer true
// to hasMorePhotosInPhotoBrowser answers loadMorePhotosInPhotoBrowser too.
class GVPhotoBrowserDelegate {
public:
    virtual ~GVPhotoBrowserDelegate() = default;
    virtual unsigned numberOfPhotosInPhotoBrowser(GVPhotoBrowser& browser) = 0;
    // nullptr past the end.
    virtual std::shared_ptr<GVPhotoProtocol> photoBrowserPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) = 0;
    virtual bool hasMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) {
        (void)browser;
        return false;
    }
    // Starts the next page of data; the answer is morePhotosLoadFinishedWithSuccess.
    virtual void loadMorePhotosInPhotoBrowser(GVPhotoBrowser& browser) { (void)browser; }
    // The titles: nullopt when the delegate gives none of that kind.
    virtual std::optional<std::string> photoBrowserSingleTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) {
        (void)browser, (void)index;
        return std::nullopt;
    }
    virtual std::optional<std::string> photoBrowserFirstTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) {
        (void)browser, (void)index;
        return std::nullopt;
    }
    virtual std::optional<std::string> photoBrowserSecondTitleForPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) {
        (void)browser, (void)index;
        return std::nullopt;
    }
    virtual std::shared_ptr<GVFullCaptionView> photoBrowserFullCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                          unsigned index) {
        (void)browser, (void)index;
        return nullptr;
    }
    virtual std::shared_ptr<GVLeastCaptionView> photoBrowserLeastCaptionViewForPhotoAtIndex(GVPhotoBrowser& browser,
                                                                                            unsigned index) {
        (void)browser, (void)index;
        return nullptr;
    }
    // The browser closes showing this index.
    virtual void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) {
        (void)browser, (void)index;
    }
};

class GVPhotoBrowser : public OstraViewControllerBase,
                       public ui::ScrollViewDelegate,
                       public ui::ActionSheetDelegate,
                       public outside::MailComposeDelegate,
                       public OstraLikeWaypointBusinessRequestDelegate,
                       public OstraLikeViewDelegate,
                       public OstraCommentViewDelegate,
                       public OstraShareViewDelegate,
                       public OstraShareTripViewControllerDelegate {
public:
    static constexpr const char* kNibName = "GVPhotoBrowser";
    // The platform's not-found value: the pages are not counted yet.
    static constexpr unsigned kNotCounted = 2147483647;
    static constexpr double kPagePadding = 10;
    static constexpr int kPageTagOffset = 1000;
    static constexpr size_t kMaxRecycledPages = 2;
    static constexpr double kAutoplayInterval = 3.0;
    static constexpr double kControlsAnimation = 0.35;
    static constexpr int kLongPressSheetTag = 1002;
    static constexpr size_t kWeChatDescriptionLimit = 1024;

    // ---- For the opening screen ----
    static std::shared_ptr<GVPhotoBrowser> initWithDelegate(const std::shared_ptr<GVPhotoBrowserDelegate>& delegate);
    GVPhotoBrowser();
    ~GVPhotoBrowser() override;
    std::string className() const override { return "GVPhotoBrowser"; }

    std::shared_ptr<GVPhotoBrowserDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GVPhotoBrowserDelegate>& delegate) { delegate_ = delegate; }
    // Clamped to the last page; with the view made it jumps there (animated),
    // and tiles at once while the browser is not on screen.
    void setInitialPageIndex(unsigned index);
    bool localPreviewMode = false;
    bool multiTripMode = false;
    // The delegate's answer to loadMorePhotosInPhotoBrowser (the flag is not
    // read): the data is reloaded, then the load counts as ended.
    void morePhotosLoadFinishedWithSuccess(bool success);
    // Forgets the count and every photo (releasing their images), asks the
    // delegate again and lays out. Pages placed before are taken out of the
    // paged area.
    void reloadData();

    // ---- For the pages ----
    // The photo's image, or nullptr after starting its loading.
    std::shared_ptr<const gfx::Image> imageForPhoto(const std::shared_ptr<GVPhotoProtocol>& photo);
    // Asks the delegate for more unless a load runs.
    void loadMorePhotos();
    void handleSingleTap();
    void handleLongPress();
    // A call aimed at the browser after `seconds` on the loop's clock; all of
    // them are cancelled together (a double tap, leaving the screen).
    void performAfterDelay(double seconds, std::function<void(GVPhotoBrowser&)> call);
    void cancelPreviousPerformRequests();

    // ---- Pages and photos (what tests and the runner read) ----
    unsigned numberOfPhotos();
    unsigned maxPhotoIndex();
    bool hasMorePhotos();
    bool isLoadingMorePageAtIndex(unsigned index);
    std::shared_ptr<GVPhotoProtocol> photoAtIndex(unsigned index);
    // The photo slot as stored, without asking the delegate (nullptr: empty).
    std::shared_ptr<GVPhotoProtocol> storedPhotoAtIndex(unsigned index) const;
    size_t photoSlotCount() const { return photos_.size(); }
    unsigned currentPageIndex() const { return currentPageIndex_; }
    const std::vector<std::shared_ptr<GVZoomingScrollView>>& visiblePages() const { return visiblePages_; }
    const std::vector<std::shared_ptr<GVZoomingScrollView>>& recycledPages() const { return recycledPages_; }
    std::shared_ptr<GVZoomingScrollView> pageDisplayingPhoto(const std::shared_ptr<GVPhotoProtocol>& photo) const;
    std::shared_ptr<GVZoomingScrollView> currentPage() const;
    const std::shared_ptr<ui::ScrollView>& pagingScrollView() const { return pagingScrollView_; }
    bool isLoadingMore() const { return loadingMore_; }
    unsigned scrollOverflowCount() const { return scrollOverflowCount_; }
    bool viewIsActive() const { return viewIsActive_; }

    // ---- Geometry ----
    ui::Rect frameForPagingScrollView() const;
    ui::Rect frameForPageAtIndex(unsigned index) const;
    ui::Size contentSizeForPagingScrollView();
    ui::Point contentOffsetForPageAtIndex(unsigned index) const;
    ui::Rect frameForToolbarAtOrientation() const;
    ui::Rect frameForFullCaptionView(GVFullCaptionView& caption, unsigned index) const;
    ui::Rect frameForLeastCaptionView(GVLeastCaptionView& caption, unsigned index) const;

    // ---- Layout and paging ----
    void performLayout();
    void tilePages();
    void didStartViewingPageAtIndex(unsigned index);
    void jumpToPageAtIndex(unsigned index);
    void gotoNextPage();
    // Back button and the second drag past the end. AtOnce: without the
    // animation, so whatever comes next finds the browser gone (a link).
    enum class Closing { Animated, AtOnce };
    void closeBrowser(Closing closing = Closing::Animated);

    // ---- Bars, title, counters and slideshow (GVPhotoBrowser+Bars.cpp) ----
    void setupNavigationBar();
    void setupToolbar();
    std::shared_ptr<GVTitleView> titleView();
    std::shared_ptr<ui::BarButtonItem> backButtonItem();
    std::shared_ptr<ui::BarButtonItem> playButtonItem();
    std::shared_ptr<ui::BarButtonItem> pauseButtonItem();
    std::shared_ptr<ui::BarButtonItem> viewTripButtonItem();
    static std::shared_ptr<ui::BarButtonItem> flexSpaceBarItem();
    static std::shared_ptr<ui::BarButtonItem> seperatorBarItem();
    // Black at alpha 0.7, 44 high and as wide as the screen's shorter side;
    // the landscape one 32 high and as wide as its longer side. New each call.
    static ui::ImagePtr portraitBarBgImage();
    static ui::ImagePtr landscapeBarBgImage();
    void updateNavigationTitle();
    void updateToolbarItemsInfo();
    bool textVisible() const { return textVisible_; }
    void setControlsVisible(bool visible, bool animated);
    void toggleTextModel();
    void playButtonPressed();
    void pauseButtonPressed();
    bool isAutoplaying() const { return autoplaying_; }
    void startAutoplayTimer();
    void stopAutoplayTimer();
    void autoplayNextPage();
    const std::shared_ptr<core::Timer>& autoplayTimer() const { return autoplayTimer_; }
    const std::shared_ptr<GVToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<OstraLikeView>& likeView() const { return likeView_; }
    const std::shared_ptr<OstraCommentView>& commentView() const { return commentView_; }
    const std::shared_ptr<OstraShareView>& shareView() const { return shareView_; }

    // ---- Actions (GVPhotoBrowser+Actions.cpp) ----
    void likeButtonClicked() override;
    void likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest> request,
                                             bool succeed) override;
    void commentButtonClicked() override;
    void shareButtonClicked() override;
    void shareTripViewControllerFinishedShare(ui::ViewController& shareScreen, bool success,
                                              unsigned shareTargetCount) override;
    void viewTripButtonPressed();
    void savePhoto();
    void copyPhoto();
    void emailPhoto();
    // Sends the current photo to WeChat (scene wxMessageType).
    void downloadWayPointImage();
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;
    void mailComposeControllerDidFinish(outside::MailComposer& composer, outside::MailComposeResult result,
                                        const std::optional<core::Error>& error) override;
    std::shared_ptr<GVPhotoBrowserHUD> progressHUD();
    void showProgressHUDWithMessage(const std::string& message);
    void hideProgressHUD(bool animated);
    void showProgressHUDCompleteMessage(const std::optional<std::string>& message);
    const std::shared_ptr<ui::ActionSheet>& actionsSheet() const { return actionsSheet_; }
    const std::shared_ptr<OstraLikeWaypointBusinessRequest>& likeWaypointBR() const { return likeWaypointBR_; }
    // WeChat scene of the photo send; nothing assigns it (0: a chat).
    int wxMessageType = 0;
    // The web page of a waypoint as sent to WeChat, and the send's
    // description: the note (or the web host's domain), at most 1,023
    // UTF-16 units when longer than 1,024, never splitting a character.
    static std::string wayPointWebLink(const OstraWaypoint& waypoint);
    static std::string weChatDescription(const OstraWaypoint& waypoint);

    // ---- Screen steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The layout pass of the browser's view (bars, paged area, pages, captions,
    // zoom scales), then the current caption's indicators flash.
    void viewDidLayoutSubviews() override;
    void didReceiveMemoryWarning() override;
    bool prefersStatusBarHidden() const override { return true; }
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

    // ScrollViewDelegate of the paged area.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

private:
    friend class GVPhotoBrowserTestAccess;
    void photoLoadingDidEnd(const core::Notification& notification);
    void loadAdjacentPhotosIfNecessary(const std::shared_ptr<GVPhotoProtocol>& photo);
    void configurePage(GVZoomingScrollView& page, unsigned index);
    bool isDisplayingPageForIndex(unsigned index) const;
    std::shared_ptr<GVZoomingScrollView> dequeueRecycledPage();
    std::shared_ptr<GVLoadingMoreView> loadingMorePage();
    // Takes every placed page out of the paged area and forgets it.
    void forgetPages();
    void releaseAllUnderlyingPhotos();
    void flashCurrentCaption();
    // The auto-play rules of a page change; false when the change is to be
    // ignored beyond them.
    void autoplayRulesForPageChange(unsigned previous, unsigned next);
    std::shared_ptr<OstraWaypoint> currentWaypoint();
    // The common beginning of like, comment and share; the waypoint, or
    // nullptr to stop.
    std::shared_ptr<OstraWaypoint> beginToolbarAction(bool needsUser);
    void dismissActionsSheet();
    void setBarButtonRight(const std::shared_ptr<ui::BarButtonItem>& item);
    // The bar's black look; on a bar of another stack, what it had is kept
    // and given back when the browser leaves.
    void styleNavigationBar();
    void restoreBorrowedNavigationBar();
    void placeNavigationBar(double top);
    double statusBarHeight() const;
    bool isLandscape() const;
    ui::Rect viewBounds() const;
    void sendToWeChat(const std::shared_ptr<const gfx::Image>& image, const std::shared_ptr<OstraWaypoint>& waypoint);

    std::weak_ptr<GVPhotoBrowserDelegate> delegate_;
    unsigned photoCount_ = kNotCounted;
    std::vector<std::shared_ptr<GVPhotoProtocol>> photos_;
    std::shared_ptr<ui::ScrollView> pagingScrollView_;
    std::vector<std::shared_ptr<GVZoomingScrollView>> visiblePages_;
    std::vector<std::shared_ptr<GVZoomingScrollView>> recycledPages_;
    unsigned currentPageIndex_ = 0;
    unsigned pageIndexBeforeRotation_ = 0;
    bool previousStatusBarHidden_ = false;
    ui::StatusBarStyle previousStatusBarStyle_{};
    std::shared_ptr<GVTitleView> titleView_;
    std::shared_ptr<ui::BarButtonItem> viewTripButtonItem_, backButtonItem_, playButtonItem_, pauseButtonItem_;
    std::shared_ptr<GVToolbar> toolbar_;
    std::shared_ptr<ui::BarButtonItem> likeButton_, commentButton_, shareButton_;
    std::shared_ptr<ui::ActionSheet> actionsSheet_;
    std::shared_ptr<GVPhotoBrowserHUD> progressHUD_;
    bool autoplaying_ = false;
    std::shared_ptr<core::Timer> autoplayTimer_;
    bool performingLayout_ = false;
    bool tiling_ = false;
    bool rotating_ = false;
    bool viewIsActive_ = false;
    std::shared_ptr<OstraLikeWaypointBusinessRequest> likeWaypointBR_;
    bool textVisible_ = true;
    bool loadingMore_ = false;
    unsigned scrollOverflowCount_ = 0;
    std::shared_ptr<GVLoadingMoreView> loadingMorePage_;
    std::shared_ptr<OstraLikeView> likeView_;
    std::shared_ptr<OstraCommentView> commentView_;
    std::shared_ptr<OstraShareView> shareView_;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation_;
    // Delayed calls aimed at the browser (single taps, deferred saves).
    std::vector<uint64_t> delayedCalls_;
    std::shared_ptr<outside::MailComposer> mailComposer_;
    // The look of a bar of another stack while the browser borrows it.
    struct BarLook;
    std::shared_ptr<BarLook> borrowedBar_;
};
