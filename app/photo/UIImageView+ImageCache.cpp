/*
 * Connects image views to the shared image loader and draws their waiting state. A view gets one
 * ViewWaiter, kept in a table under that view; the loader talks to the waiter, which passes images
 * and progress on to the free functions here while the view lives. A load first sets the
 * placeholder or backdrop, then leaves the old request and asks for the new one. Backdrop and
 * progress bar are found by tag among the subviews, the backdrop being made on first need and the
 * bar by setupProgressBar.
 */
#include "app/photo/UIImageView+ImageCache.h"

#include <cmath>

#include "app/category/AttachedValues.h"
#include "app/model/OstraModel.h"
#include "app/photo/OstraImageCache.h"
#include "app/widgets/OCProgress.h"
#include "platform/ui/ImageView.h"

namespace ImageCache {

namespace {

const ui::Color kBeige = ui::Color::fromBytes(231, 221, 198);

// The view's waiter: keeps the view weakly, so a view dropped while it waits is simply not served.
class ViewWaiter : public OstraImageCacheDelegate {
public:
    explicit ViewWaiter(const std::shared_ptr<ui::ImageView>& view) : view_(view) {}
    void imageCacheLoadImage(ImagePtr image) override {
        // The namespace is spelled out because the member of the same name would hide the free
        // function here.
        if (auto v = view_.lock()) ImageCache::imageCacheLoadImage(v, std::move(image));
    }
    void updateProgressView(float fraction) override {
        if (auto v = view_.lock()) ImageCache::updateProgressView(v, fraction);
    }

private:
    // Weak because the static table holds the waiter: a strong pointer would let the table keep
    // the view alive.
    std::weak_ptr<ui::ImageView> view_;
};

AttachedValues<std::shared_ptr<ViewWaiter>>& waiters() {
    static AttachedValues<std::shared_ptr<ViewWaiter>> table;
    return table;
}

std::shared_ptr<OstraImageCache> loader() {
    auto model = OstraModel::sharedInstance();
    return model ? model->imageCache : nullptr;
}

// Null when there is no bar, and also when the tagged subview is of another type; callers treat
// both as having no bar.
std::shared_ptr<OCProgress> progressBar(const std::shared_ptr<ui::ImageView>& view) {
    return std::dynamic_pointer_cast<OCProgress>(view->viewWithTag(kProgressBarTag));
}

}  // namespace

// The same waiter has to come back on later calls, because it is what the loader is given to tell
// whether this view waits and to withdraw it.
std::shared_ptr<OstraImageCacheDelegate> delegateFor(const std::shared_ptr<ui::ImageView>& view) {
    if (auto* w = waiters().get(view.get())) return *w;
    auto waiter = std::make_shared<ViewWaiter>(view);
    waiters().set(view, waiter);
    return waiter;
}

void setImageWithUrlFromImageCache(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
                                   ImagePtr placeholder) {
    if (!view || !url || url->empty()) return;
    // Cleared before the test below; otherwise the previous picture would count as an image and
    // the backdrop would not show.
    view->setImage(nullptr);
    if (placeholder) view->setImage(placeholder);
    if (!view->image()) showLoadingView(view, true);
    auto cache = loader();
    if (!cache) return;
    auto waiter = delegateFor(view);
    // Already waiting for this URL: the running request is kept instead of being cancelled and
    // asked for again.
    if (cache->isDelegate(waiter, *url)) return;
    // Must come before the new request, since withdrawing the waiter afterwards would take that
    // one back too.
    cache->cancelForDelegate(waiter);
    cache->requireImageWithUrl(*url, waiter);
}

void setImageOrPlaceholder(const std::shared_ptr<ui::ImageView>& view, const std::optional<std::string>& url,
                           ImagePtr placeholder) {
    if (!view) return;
    if (url && !url->empty()) {
        setImageWithUrlFromImageCache(view, url, std::move(placeholder));
        return;
    }
    // Leaves the loader first, so that an image for the former URL does not replace the
    // placeholder later.
    cancelSelf(view);
    // The backdrop is a subview and lies over the view's own image, so it would cover the
    // placeholder.
    if (auto backdrop = view->viewWithTag(kLoadingViewTag)) backdrop->setHidden(true);
    view->setImage(std::move(placeholder));
}

// The view must not be null here, unlike in the two setters, which test it. A view without a
// waiter gets one on the way.
void cancelSelf(const std::shared_ptr<ui::ImageView>& view) {
    if (auto cache = loader()) cache->cancelForDelegate(delegateFor(view));
}

void imageCacheLoadImage(const std::shared_ptr<ui::ImageView>& view, ImagePtr image) {
    // Hidden before the image is tested, so an arrival without an image also ends the progress
    // display.
    if (auto bar = progressBar(view)) bar->setHidden(true);
    view->setHidden(false);
    if (!image) return;
    view->setImage(std::move(image));
    showLoadingView(view, false);
}

void updateProgressView(const std::shared_ptr<ui::ImageView>& view, float fraction) {
    auto bar = progressBar(view);
    // Written as a negated >= so that NaN is refused as well; a test for < 0 would let it through.
    if (!bar || !(fraction >= 0)) return;
    bar->setHidden(false);
    bar->setCurrentValue(fraction);
    if (bar->currentValue() == 1) bar->setHidden(true);
}

// The backdrop is made on the first call, even when it is to be hidden; later calls just switch
// it.
void showLoadingView(const std::shared_ptr<ui::ImageView>& view, bool show) {
    auto backdrop = view->viewWithTag(kLoadingViewTag);
    if (!backdrop) {
        auto size = view->bounds().size;
        backdrop = ui::View::create({0, 0, size.width, size.height});
        backdrop->tag = kLoadingViewTag;
        backdrop->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        backdrop->setBackgroundColor(kBeige);
        // Keeps an existing bar visible above the backdrop. A bar added later lands on top by
        // itself.
        if (auto bar = progressBar(view))
            view->insertSubviewBelow(backdrop, bar);
        else
            view->addSubview(backdrop);
    }
    backdrop->setHidden(!show);
}

void setupProgressBar(const std::shared_ptr<ui::ImageView>& view) {
    if (view->viewWithTag(kProgressBarTag)) return;
    const auto size = view->bounds().size;
    // In a view 320 wide and 200 high, 320 / 1.51 is 211.9, cut to 211; the bar then starts at x
    // 54.5 and y 93.
    const double width = std::trunc(size.width / 1.51);
    // The drawn bar: beige progress over a white track.
    auto bar = OCProgress::create(
        {(size.width - width) * 0.5, (size.height - kProgressBarHeight) * 0.5, width, kProgressBarHeight});
    bar->tag = kProgressBarTag;
    bar->setProgressColor(kBeige);
    bar->setProgressRemainingColor(ui::Color::white());
    // Just the upper and lower margins flex, so the bar stays centred in height, while its width
    // and x remain those of the bounds at this call.
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    bar->setHidden(true);
    view->addSubview(bar);
}

}  // namespace ImageCache
