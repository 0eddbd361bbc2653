#pragma once
// Turns any image view into a waiter of the app's image loader
// (OstraModel::imageCache): while it waits it shows its placeholder or a
// beige loading backdrop, optionally a thin progress bar; when the image
// arrives it shows it. The two parts are subviews found by tag.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
class View;
}  // namespace ui
class OstraImageCacheDelegate;

namespace ImageCache {

inline constexpr int kLoadingViewTag = 9847;
inline constexpr int kProgressBarTag = 43919;
inline constexpr double kProgressBarHeight = 14;

using ImagePtr = std::shared_ptr<const gfx::Image>;

// Without a URL nothing changes. Otherwise the view's image is cleared (the
// placeholder, if any, takes its place), the backdrop shows when the view
// has no image, and, unless the view already waits for this URL, the view
// leaves what it waited for and asks for this one.
void setImageWithUrlFromImageCache(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
                                   ImagePtr placeholder);
// As setImageWithUrlFromImageCache, but without a URL (someone without a
// picture) the view leaves what it waited for and shows the placeholder.
void setImageOrPlaceholder(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
                           ImagePtr placeholder);
// Withdraws the view from the loader.
void cancelSelf(const std::shared_ptr<ui::ImageView>& view);
// Arrival: hides the progress bar, shows the view; with an image, shows it
// and hides the backdrop (nullptr leaves the placeholder or backdrop).
void imageCacheLoadImage(const std::shared_ptr<ui::ImageView>& view, ImagePtr image);
// Moves the progress bar (if any); a fraction that is not >= 0 is ignored,
// exactly 1 hides the bar.
void updateProgressView(const std::shared_ptr<ui::ImageView>& view, float fraction);
void showLoadingView(const std::shared_ptr<ui::ImageView>& view, bool show);
// Adds the progress bar once: width / 1.51 wide, 14 high, centred, hidden.
void setupProgressBar(const std::shared_ptr<ui::ImageView>& view);

// The loader's waiter standing for the view (one per view).
std::shared_ptr<OstraImageCacheDelegate> delegateFor(const std::shared_ptr<ui::ImageView>& view);

}  // namespace ImageCache
