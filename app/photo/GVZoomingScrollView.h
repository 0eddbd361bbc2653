#pragma once
// One page of the photo browser: a scroll view showing one photo fitted to
// the page, zoomed by pinch and double tap, with a spinner while the image
// loads. Single taps (after 0.2 s, unless a double tap follows) and long
// presses go to the browser. The page holds the two caption views of its
// photo, which the browser places beside it in the paged area.
//
// Zoom scales for an image of w x h points in bounds W x H: minimum 1 when
// the image is smaller than the page both ways (it is not enlarged), else
// min(W / w, H / h); maximum 2 / the screen's scale (so 1 on a two-times
// screen); the page opens at the minimum, the image centred. Nothing zooms
// while the spinner shows.
//
// GVLoadingMoreView is the page after the last photo while the browser's
// data source has more to give: a spinner, and a request for more photos
// each time it is configured or displayed.
//
// The page keeps its browser weakly. Main loop only.
#include <memory>

#include "app/photo/GVTapDetectingViews.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class ActivityIndicator;
class GestureRecognizer;
}  // namespace ui
class GVFullCaptionView;
class GVLeastCaptionView;
class GVPhotoBrowser;
class GVPhotoProtocol;

class GVZoomingScrollView : public ui::ScrollView,
                            public ui::ScrollViewDelegate,
                            public GVTapDetectingImageViewDelegate,
                            public GVTapDetectingViewDelegate {
public:
    // Seconds a single tap waits for a second tap before it toggles the controls.
    static constexpr double kSingleTapDelay = 0.2;

    static std::shared_ptr<GVZoomingScrollView> initWithPhotoBrowser(const std::shared_ptr<GVPhotoBrowser>& browser);
    GVZoomingScrollView() = default;
    std::string className() const override { return "GVZoomingScrollView"; }

    std::shared_ptr<GVPhotoBrowser> photoBrowser() const { return photoBrowser_.lock(); }
    const std::shared_ptr<GVPhotoProtocol>& photo() const { return photo_; }
    // Clears the shown image, keeps the photo and displays it.
    void setPhoto(std::shared_ptr<GVPhotoProtocol> photo);
    // Photo none; both caption views leave the paged area and are forgotten.
    void prepareForReuse();

    virtual void displayImage();
    virtual void displayImageFailure();
    void setMaxMinZoomScalesForCurrentBounds();

    void handleSingleTap(ui::Point point);
    void handleDoubleTap(ui::Point point);
    void handleLongPress(ui::GestureRecognizer& recognizer);

    std::shared_ptr<GVFullCaptionView> fullCaptionView;
    std::shared_ptr<GVLeastCaptionView> leastCaptionView;
    const std::shared_ptr<GVTapDetectingView>& tapView() const { return tapView_; }
    const std::shared_ptr<GVTapDetectingImageView>& photoImageView() const { return photoImageView_; }
    const std::shared_ptr<ui::ActivityIndicator>& spinner() const { return spinner_; }

    void layoutSubviews() override;

    // ScrollViewDelegate: the photo zooms, except while the spinner shows.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    // Scrolling and zooming lay the page out again (the tap view follows the
    // visible part, the picture stays centred).
    void scrollViewDidScroll(ui::ScrollView&) override { setNeedsLayout(); }
    void scrollViewDidZoom(ui::ScrollView&) override { setNeedsLayout(); }
    // Tap delegates.
    void imageViewSingleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) override;
    void imageViewDoubleTapDetected(GVTapDetectingImageView& view, const ui::Touch& touch) override;
    void viewSingleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) override;
    void viewDoubleTapDetected(GVTapDetectingView& view, const ui::Touch& touch) override;

protected:
    void build(const std::shared_ptr<GVPhotoBrowser>& browser);
    // Scales 1, no content: what a page without a picture shows.
    void resetZoom();

private:
    void pinched(ui::GestureRecognizer& recognizer);
    void moveImageViewTo(ui::Point origin);

    std::weak_ptr<GVPhotoBrowser> photoBrowser_;
    std::shared_ptr<GVPhotoProtocol> photo_;
    std::shared_ptr<GVTapDetectingView> tapView_;
    std::shared_ptr<GVTapDetectingImageView> photoImageView_;
    std::shared_ptr<ui::ActivityIndicator> spinner_;
    double pinchStartScale_ = 1;
};

class GVLoadingMoreView : public GVZoomingScrollView {
public:
    static std::shared_ptr<GVLoadingMoreView> initWithPhotoBrowser(const std::shared_ptr<GVPhotoBrowser>& browser);
    std::string className() const override { return "GVLoadingMoreView"; }

    // The same as displayImage.
    void startLoadingMore();
    // Without a photo: the spinner, and the browser asked for more photos.
    void displayImage() override;
    void displayImageFailure() override;
};
