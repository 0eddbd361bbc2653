/*
 * Adds a shadow picture to a scroll view and lets a content offset observer drive it.
 * setTopShadowEnabled keeps the observer's token in a side table, and that entry doubles as the
 * "enabled" flag. Each offset change then reaches observeValueForKeyPath, which finds the picture
 * by its tag and sets its position and alpha.
 */
#include "app/category/UIScrollView+TopShadow.h"

#include <algorithm>

#include "app/category/AttachedValues.h"
#include "app/category/UIView+RLPosition.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"

namespace TopShadow {

namespace {

// The observation token of each scroll view that follows its offset.
AttachedValues<int>& observations() {
    static AttachedValues<int> table;
    return table;
}

}  // namespace

void setTopShadowEnabled(const std::shared_ptr<ui::ScrollView>& scrollView, bool enabled) {
    if (!scrollView) return;
    int* token = observations().get(scrollView.get());
    if (enabled) {
        if (token) return;
        auto image = ui::imageNamed("scrollview_top_shadow");
        auto shadow = ui::ImageView::create({0, 0, scrollView->bounds().width(), ui::imageSize(image).height});
        shadow->setImage(image);
        shadow->setContentMode(ui::ContentMode::ScaleToFill);
        // It starts hidden and shows only once an offset of at least 1 is reported.
        shadow->setHidden(true);
        shadow->tag = kShadowTag;
        scrollView->addSubview(shadow);
        const int t = scrollView->addContentOffsetObserver(
            [](ui::ScrollView& view, gfx::Point offset) { observeValueForKeyPath(view, "contentOffset", offset); });
        observations().set(scrollView, t);
        return;
    }
    // Only what was added goes: a false without an earlier true does nothing.
    if (!token) return;
    // The token points into the table, so it has to be used before its entry is removed.
    scrollView->removeContentOffsetObserver(*token);
    observations().remove(scrollView.get());
    for (const auto& sub : scrollView->subviews()) {
        if (sub->tag == kShadowTag) {
            sub->removeFromSuperview();
            // One shadow was added, so the search ends here and does not go on through a list that
            // has just changed.
            break;
        }
    }
}

bool isTopShadowEnabled(const std::shared_ptr<ui::ScrollView>& scrollView) {
    return scrollView && observations().get(scrollView.get()) != nullptr;
}

void observeValueForKeyPath(ui::ScrollView& scrollView, std::string_view keyPath, gfx::Point newOffset) {
    if (keyPath != "contentOffset") return;
    const gfx::EdgeInsets inset = scrollView.contentInset();
    // With a top inset of 64, an offset of 16 gives an alpha of 0.25; without insets d is 20 and
    // the same offset gives 0.8.
    const double d = inset.top != 0 ? inset.top : inset.bottom != 0 ? inset.bottom : 20;
    auto shadow = scrollView.viewWithTag(kShadowTag);
    // The scroll view might carry this tag itself, and it must not be moved or hidden as if it
    // were the shadow.
    if (!shadow || shadow.get() == &scrollView) return;
    const double y = newOffset.y;
    // The shadow is a subview and scrolls with the content, so following the offset holds it at
    // the visible top edge.
    RLPosition::setFrameY(shadow, y);
    // The negated test also hides the shadow when y is NaN.
    if (!(y >= 1)) {
        shadow->setHidden(true);
        return;
    }
    shadow->setHidden(false);
    shadow->setAlpha(std::min(1.0, y / d));
}

}  // namespace TopShadow
