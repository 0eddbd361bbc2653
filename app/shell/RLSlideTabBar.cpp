/*
 * Lays out tab buttons in a scrolling strip and slides a highlight from the old tab to the new
 * one. awakeFromNib gathers the buttons into items, whose order gives the tab indices, and
 * layoutItems places them. Both switchToIndex overloads run switchTo, which records the indices
 * first and then either updates at once or slides. While a slide runs, selectionBgView_ holds the
 * highlight and the bar takes no touches; the finish block undoes both and calls updateUI.
 */
#include "app/shell/RLSlideTabBar.h"

#include <algorithm>

#include "app/category/UIView+RLPosition.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"

// Returns nullptr when the named image is missing. Only the part between the caps stretches, so
// one image fits buttons of different widths.
ui::ImagePtr RLSlideTabBar::highlightImage() {
    auto image = ui::imageNamed("destination_place_bar_item");
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(image->resizableWithCapInsets({0, 15, 35, 15}));
}

void RLSlideTabBar::addItemActions(const std::shared_ptr<ui::Button>& button) {
    auto self = sharedAs<RLTabBar>();
    button->addTarget(self, &RLTabBar::doSetSelectedItem, ui::ControlEventTouchDown);
    button->addTarget(self, &RLTabBar::itemTouchUp, ui::ControlEventTouchUpInside);
}

void RLSlideTabBar::awakeFromNib() {
    selectedIndex = -1;
    items.clear();
    if (!scrollView) return;
    const ui::ImagePtr highlight = highlightImage();
    // Subview order becomes tab order, whatever x the buttons had before; other subviews are
    // skipped and take no index.
    for (const auto& sub : scrollView->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(sub);
        if (!button) continue;
        button->setTitleColor(gfx::RGB(153, 153, 153), ui::ControlStateNormal);
        button->setBackgroundImage(highlight, ui::ControlStateSelected);
        items.push_back(button);
        addItemActions(button);
    }
    layoutItems();
    scrollView->setContentInset({});
}

void RLSlideTabBar::layoutItems() {
    // Buttons 80 and 100 wide land at x 15 and 95; x ends at 195, and the content is 210 wide with
    // the right margin.
    double x = kMargin;
    for (const auto& button : items) {
        RLPosition::setFrameX(button, x);
        x += button->frame().width();
    }
    if (scrollView) scrollView->setContentSize({x + kMargin, scrollView->frame().height()});
}

void RLSlideTabBar::removeItem(const std::shared_ptr<ui::Button>& button) {
    auto it = std::find(items.begin(), items.end(), button);
    if (it == items.end()) return;
    items.erase(it);
    button->removeFromSuperview();
    layoutItems();
}

// Unlike the overload below, this one also scrolls the strip when the tab is already selected, to
// bring it back into view.
void RLSlideTabBar::switchToIndex(int index) { switchTo(index, true, true); }

void RLSlideTabBar::switchToIndex(int index, bool animated) { switchTo(index, animated, false); }

void RLSlideTabBar::switchTo(int t, bool animated, bool scrollWhenSame) {
    RL_ASSERT_MAIN_THREAD();
    const int o = selectedIndex;
    // From here on previousIndex is the tab being left; adjustScrollOffsetForTargetIndex compares
    // it with the target to find the direction of travel.
    if (o != previousIndex) previousIndex = o;
    selectedIndex = t;
    const bool wide = scrollView && scrollView->contentSize().width > scrollView->frame().width();

    auto from = itemAt(o);
    auto to = itemAt(t);
    // Nothing to slide between: a first selection, the same tab, or an index without a button.
    // selectedIndex is already set, so updateUI is enough.
    if (o == -1 || o == t || !from || !to) {
        updateUI();
        if (scrollWhenSame && t != 0 && wide && to) scrollView->scrollRectToVisible(to->frame(), false);
        return;
    }
    if (wide) adjustScrollOffsetForTargetIndex(t);
    // The old button drops its own selected background, which would otherwise stay behind while
    // the highlight moves away.
    from->setHighlighted(false);
    from->setSelected(false);
    if (selectionBgView_) selectionBgView_->removeFromSuperview();
    auto highlight = ui::ImageView::withImage(highlightImage());
    highlight->setFrame(from->frame());
    // Index 0 puts the highlight behind the buttons, so it does not cover their titles.
    if (scrollView) scrollView->insertSubview(highlight, 0);
    selectionBgView_ = highlight;
    userInteractionEnabled = false;

    // Weak, so a running slide does not keep the bar alive.
    std::weak_ptr<RLSlideTabBar> weak = sharedAs<RLSlideTabBar>();
    auto finish = [weak, highlight](bool) {
        auto self = weak.lock();
        if (!self) return;
        highlight->removeFromSuperview();
        // A newer switch may have put its own highlight here; that one must stay.
        if (self->selectionBgView_ == highlight) self->selectionBgView_.reset();
        self->userInteractionEnabled = true;
        self->updateUI();
    };
    if (!animated) {
        finish(true);
        return;
    }
    const ui::Rect target = to->frame();
    ui::View::animate(
        kSlideDuration, [highlight, target] { highlight->setFrame(target); }, finish);
}

void RLSlideTabBar::adjustScrollOffsetForTargetIndex(int t) {
    const int n = itemCount();
    if (n == 0 || !scrollView) return;
    int reference;
    // Looks two tabs ahead, within the strip: with six tabs, going from 1 to 2 shows tab 4, and
    // going from 4 to 3 shows tab 1.
    if (previousIndex < t)
        reference = std::min(t + 2, n - 1);
    else if (previousIndex > t)
        reference = std::max(t - 2, 0);
    else
        return;
    auto item = itemAt(reference);
    if (!item) return;
    ui::Rect rect = item->frame();
    // On the way back to the first tab the reference is that tab itself, at x 15; the shift to 0
    // brings the margin into view.
    if (t == 0) rect.origin.x -= kMargin;
    if (t == n - 1) rect.origin.x += kMargin;
    scrollView->scrollRectToVisible(rect, true);
}
