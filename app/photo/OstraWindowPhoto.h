#pragma once
// The full-screen zoom viewer: one photo over everything else, 320 points
// wide and as high as the screen. It grows out of the small image view
// that was tapped (fade 0.25 s, grow 0.3 s), zooms from 1 to 3 with a
// pinch or a double tap (a double tap doubles, never zooms out), offers to
// save the photo to the album on a long press, and shrinks back into the
// small view on a single tap (0.25 s after the tap is recognised, 0.35 s
// shrink). Opened with a URL, it loads the larger photo 0.8 s after opening
// (zoom off and a spinner meanwhile; a failure keeps the small photo).
//
// Sizes: a photo is shown at its size in points divided by its scale, at
// most 320 wide; a landscape photo is then shown from its upright bitmap at
// scale 1, at most 320 wide. The viewer is centred; a photo larger than the
// screen scrolls.
//
// While shown, the status bar is hidden and the app's "status bar needs
// hidden" flag is set; both are restored when the viewer closes, animated
// or at once (entering the background closes it at once, with its save
// sheet).
//
// Ownership: the window it was added to keeps it (and the listener hub,
// while it listens for the background); removing it from the window ends
// it. Several viewers may stack. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ScrollView.h"

namespace core {
struct Notification;
}
namespace http {
class ImageDownloadOperation;
}
namespace ui {
class ActivityIndicator;
class GestureRecognizer;
class ImageView;
}  // namespace ui

class OstraWindowPhoto : public ui::ScrollView, public ui::ScrollViewDelegate, public ui::ActionSheetDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kMaximumZoomScale = 3;
    static constexpr double kFadeDuration = 0.25;
    static constexpr double kGrowDuration = 0.3;
    static constexpr double kShrinkDuration = 0.35;
    static constexpr double kCloseDelay = 0.25;
    static constexpr double kLargerImageDelay = 0.8;

    // A viewer over the application's first window, opening from `imageView`
    // (nullptr when there is no window or no view).
    static std::shared_ptr<OstraWindowPhoto> showImageView(const std::shared_ptr<ui::ImageView>& imageView);
    // The same, then the photo at `url` 0.8 s later.
    static std::shared_ptr<OstraWindowPhoto> showImageView(const std::shared_ptr<ui::ImageView>& imageView,
                                                           const std::string& url);

    // A viewer not yet shown (listening for the background).
    static std::shared_ptr<OstraWindowPhoto> create();
    OstraWindowPhoto();
    ~OstraWindowPhoto() override;
    std::string className() const override { return "OstraWindowPhoto"; }

    void hide();  // the animated close
    void hideNow();  // the immediate close
    // Re-lays the content after the image view's frame changed.
    void adjust();

    void loadImageWithUrl(const std::string& url);
    void didFinishWithImage(const std::shared_ptr<const gfx::Image>& image);
    void didFailWithError(const core::Error& error);

    // Gesture targets.
    void oneTap();
    void doubleTap();
    void longTap(ui::GestureRecognizer& recognizer);

    // ScrollViewDelegate, ActionSheetDelegate.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    std::shared_ptr<ui::ImageView> imageView;
    ui::Rect originalFrame;
    ui::Rect currentFrame;
    std::shared_ptr<ui::ActionSheet> actionSheet;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation;
    const std::shared_ptr<ui::ActivityIndicator>& activity() const { return activity_; }

private:
    void init();
    void grow();
    void showLandscape();
    void setStatusBarHidden(bool hidden);
    void stopListening();
    // The frame centred in the viewer for a photo of `size`.
    ui::Rect centredFrame(ui::Size size) const;

    std::shared_ptr<ui::ActivityIndicator> activity_;
    uint64_t closeTask_ = 0;
    uint64_t loadTask_ = 0;
};
