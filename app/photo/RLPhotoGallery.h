#pragma once
// The paged photo carousel of banners and photo headers: one photo per
// page, a page control, an optional title over the photo that fades while
// paging, an optional tap action, endless looping both ways and an advance
// every 3 s. Photos are images, URL texts or URLs; remote ones load through
// the older image cache, one page at a time as pages become current.
//
// Looping puts two copies beside the pages: tag 999 left of the first page
// (the last photo) and tag 1000 + n right of the last (the first photo);
// page i is tag 1000 + i. With one photo or none, looping and the advance
// are switched off.
//
// The advance timer holds the gallery weakly and runs only while the
// gallery is in a window: a gallery taken off screen stops it, and one that
// is let go is freed (and its timer stopped).
//
// KKImagePopup shows one image over the whole first window on a dimmed
// background; a tap anywhere closes it. Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Url.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace core {
class Timer;
}
namespace ui {
class ActivityIndicator;
class Button;
class Label;
class PageControl;
}  // namespace ui

// One photo of the carousel: an image, a text holding a URL, or a URL.
using RLGalleryPhoto = std::variant<ui::ImagePtr, std::string, core::Url>;

class RLPhotoGallery : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double kAdvanceSeconds = 3.0;
    static constexpr int kFirstPageTag = 1000;
    static constexpr int kLastCopyTag = 999;

    explicit RLPhotoGallery(const ui::Rect& frame) : ui::View(frame) {}
    // initWithFrame: the gallery with its parts (prepare).
    static std::shared_ptr<RLPhotoGallery> create(const ui::Rect& frame);
    ~RLPhotoGallery() override;
    std::string className() const override { return "RLPhotoGallery"; }

    // Shows a new set of photos from page 0; the set shown already changes nothing.
    void showImages(const std::vector<RLGalleryPhoto>& images, const std::vector<std::string>& titles);
    // The tap button shows only while a block is set; it hears the page.
    void setClickPhotoBlock(std::function<void(int page)> block);
    void hideImageCoverDecoration();
    void setPageControlBottomGap(double gap) { pageControlBottomGap = gap; }
    void setPhotoCornerRadius(int radius) { photoCornerRadius = radius; }
    void setAutoScroll(bool value) { autoScroll = value; }
    void setLoopScroll(bool value) { loopScroll = value; }
    void beginAutoScroll();
    void endAutoScroll();
    void scrollToNextPhoto();
    void pageControlDidChange();
    void clickPhoto();
    // The photo index a page shows (with looping -1 is the last, n the first).
    int loopScrollDataIndex(int page) const;

    const std::shared_ptr<ui::ScrollView>& sv() const { return sv_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    // A page control of the host's, used instead of the gallery's own (set before showImages).
    void setPageControl(std::shared_ptr<ui::PageControl> control) { pageControl_ = std::move(control); }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& backgroundBtn() const { return backgroundBtn_; }
    const std::shared_ptr<ui::ImageView>& imageCover() const { return imageCover_; }
    const std::vector<RLGalleryPhoto>& images() const { return images_; }
    bool isAdvancing() const { return scrollTimer_ != nullptr; }

    bool autoScroll = true;
    bool loopScroll = true;
    double pageControlBottomGap = 10;
    int photoCornerRadius = 0;

    // ScrollViewDelegate.
    void scrollViewDidScroll(ui::ScrollView& view) override;
    void scrollViewWillBeginDragging(ui::ScrollView& view) override;
    void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override;
    // Off a window the advance stops; back in one it starts again.
    void didMoveToWindow() override;

private:
    void prepare();
    std::shared_ptr<ui::ImageView> makePageView(const ui::Rect& frame, int tag);
    void renderPage(int page);
    void setupLoopScroll();
    void resetLoopScroll();
    void updateTitle();
    void settleOnPage();

    std::shared_ptr<ui::ScrollView> sv_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> backgroundBtn_;
    std::shared_ptr<ui::ImageView> imageCover_;
    std::vector<RLGalleryPhoto> images_;
    std::vector<std::string> titles_;
    std::function<void(int)> clickPhotoBlock_;
    std::shared_ptr<core::Timer> scrollTimer_;
};

class KKImagePopup : public ui::View {
public:
    static constexpr double kFade = 0.25;

    explicit KKImagePopup(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<KKImagePopup> create();
    std::string className() const override { return "KKImagePopup"; }

    static std::shared_ptr<KKImagePopup> popupImage(ui::ImagePtr image);
    static std::shared_ptr<KKImagePopup> popupImageWithUrl(const std::string& url);
    // Stops the spinner and grows the image (none: nothing shows) to its own size, centred.
    void setImage(ui::ImagePtr image);
    // Spins while the app's image downloader fetches the URL.
    void setImageUrl(const std::string& url);
    // Over the app's first window, fading in.
    void popup();
    // Fades out, then leaves the window.
    void dismiss();

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

private:
    void prepare();
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
};
