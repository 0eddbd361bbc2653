/*
 * Lays out a list of items as equally wide views and reports taps on them. A change of items or
 * selection goes through rebuild(), which replaces all item views, so items_ and views_ match
 * index for index. A tap travels from the item view to tapItem() and on to onTap; the bar does not
 * move its own selection then, so the owner has to call setSelectedItem().
 */
#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/core/Reset.h"
#include "platform/graphics/TextMeasurer.h"

namespace ui {

namespace {


// One tab: image above title, a badge at the top right.
class TabBarItemView : public View {
public:
    std::string className() const override { return "TabBarItemView"; }
    // Weak because the bar owns this view; a strong pointer back would keep both alive.
    std::weak_ptr<TabBar> bar;
    TabBarItemPtr item;
    size_t index = 0;
    bool selected = false;
    Color tint = Color::systemBlue();

    void drawRect(gfx::Canvas& canvas, const Rect&) override {
        if (!item) return;
        Rect b = bounds();
        Color color = selected ? tint : Color::colorWithWhite(0.57);
        ImagePtr img = selected && item->selectedImage ? item->selectedImage : item->image;
        if (img) canvas.drawImage(*img, Rect(b.midX() - 15, 4, 30, 30), gfx::ContentMode::ScaleAspectFit);
        if (!item->title.empty()) {
            gfx::TextStyle style;
            style.font = gfx::Font::systemFontOfSize(10);
            style.color = color;
            style.alignment = gfx::TextAlignment::Center;
            style.numberOfLines = 1;
            style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
            // The image box ends at 34, so a title below it starts at 35. Without an image it is
            // centred instead, at 18.5 in a bar 49 high.
            double y = img ? 35 : (b.height() - 12) / 2;
            canvas.drawText(item->title, Rect(0, y, b.width(), 13), style);
        }
        if (auto badge = item->badgeValue()) {
            auto font = gfx::Font::systemFontOfSize(11);
            // The minimum of 18 equals the badge's height, so with radius 9 a short text sits in a
            // circle. A text 30 wide gets a pill 40 wide.
            double w = std::max(18.0, gfx::TextMeasurer::current().lineWidth(*badge, *font) + 10);
            Rect r(b.midX() + 6, 2, w, 18);
            canvas.fillRoundedRect(r, 9, Color::red());
            gfx::TextStyle style;
            style.font = font;
            style.color = Color::white();
            style.alignment = gfx::TextAlignment::Center;
            style.numberOfLines = 1;
            canvas.drawText(*badge, Rect(r.x(), r.y() + 2, r.width(), 14), style);
        }
    }
    void touchesEnded(const std::vector<Touch>& touches, const Event*) override {
        if (touches.empty()) return;
        auto self = std::static_pointer_cast<View>(shared_from_this());
        if (!pointInside(touches.front().locationInView(self), nullptr)) return;
        if (auto b = bar.lock()) b->tapItem(index);
    }
};

}  // namespace

// Defaults that the constructor copies into each new bar; changing them later does not alter bars
// that already exist.
TabBar::Appearance& TabBar::appearance() {
    static Appearance* a = [] {
        auto* p = new Appearance();
        // A reset assigns new values into the same object, which is never freed, so references
        // from appearance() stay valid.
        core::registerResetHook([p] { *p = Appearance(); });
        return p;
    }();
    return *a;
}

TabBar::TabBar() {
    setFrame(Rect(0, 0, 320, kHeight));
    auto& a = appearance();
    tintColor = a.tintColor;
    barTintColor = a.barTintColor;
    selectedImageTintColor = a.selectedImageTintColor;
    backgroundImage = a.backgroundImage;
    selectionIndicatorImage = a.selectionIndicatorImage;
    shadowImage = a.shadowImage;
    autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin;
}

void TabBar::setItems(std::vector<TabBarItemPtr> items, bool animated) {
    (void)animated;
    // Old items can outlive their place in this bar, so they are disconnected first. An item that
    // is also in the new list is connected again by rebuild().
    for (auto& i : items_) i->onChange = nullptr;
    items_.clear();
    // Null entries are dropped, so indexes count only real items: in {A, null, B}, B has index 1.
    for (auto& i : items)
        if (i) items_.push_back(i);
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
    rebuild();
}

void TabBar::setSelectedItem(const TabBarItemPtr& item) {
    // Null is accepted and clears the selection; an item that is not in the bar leaves it
    // unchanged.
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    selected_ = item;
    rebuild();
}

std::shared_ptr<View> TabBar::viewForItemAtIndex(size_t index) const {
    return index < views_.size() ? views_[index] : nullptr;
}

bool TabBar::tapItem(size_t index) {
    if (index >= items_.size() || !items_[index]->enabled) return false;
    if (onTap) onTap(index);
    return true;
}

void TabBar::rebuild() {
    for (auto& v : views_) v->removeFromSuperview();
    views_.clear();
    // Needs the bar to be owned by a shared_ptr, as create() arranges; otherwise
    // shared_from_this() throws. For the same reason the constructor must not call this method.
    auto self = std::static_pointer_cast<TabBar>(shared_from_this());
    std::weak_ptr<TabBar> weak = self;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto v = std::make_shared<TabBarItemView>();
        v->bar = weak;
        v->item = items_[i];
        v->index = i;
        v->selected = items_[i] == selected_;
        v->tint = selectedImageTintColor ? *selectedImageTintColor : (tintColor ? *tintColor : Color::systemBlue());
        v->accessibilityLabel = items_[i]->title;
        // The weak capture keeps an item from holding the bar alive, and makes a change after the
        // bar is gone do nothing.
        items_[i]->onChange = [weak] {
            if (auto b = weak.lock()) b->setNeedsDisplay();
        };
        addSubview(v);
        views_.push_back(v);
    }
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void TabBar::layoutSubviews() {
    // Also avoids dividing by zero below. Four items in a width of 320 get 80 each.
    if (views_.empty()) return;
    Rect b = bounds();
    double w = b.width() / views_.size();
    for (size_t i = 0; i < views_.size(); ++i) views_[i]->setFrame(Rect(b.x() + i * w, 0, w, b.height()));
}

void TabBar::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    if (backgroundImage) canvas.drawImage(*backgroundImage, b);
    else canvas.fillRect(b, barTintColor ? *barTintColor : Color::colorWithWhite(0.97, translucent ? 0.94 : 1));
    if (!shadowImage) canvas.fillRect(Rect(0, 0, b.width(), 0.5), Color::black().withAlpha(0.3));
    // Uses the selected item view's frame, so the image covers exactly that tab's share of the
    // bar.
    if (selectionIndicatorImage && selected_) {
        auto it = std::find(items_.begin(), items_.end(), selected_);
        if (it != items_.end() && !views_.empty()) {
            size_t i = static_cast<size_t>(it - items_.begin());
            if (i < views_.size()) canvas.drawImage(*selectionIndicatorImage, views_[i]->frame());
        }
    }
}

}  // namespace ui
