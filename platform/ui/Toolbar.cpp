/*
 * Lays out bar button items in a row and paints the bar behind them. setItems() stores the items
 * and rebuild() turns them into views, kept in shown_ in item order with a null view for a space;
 * layoutSubviews() later sets their frames, and drawRect() paints an image or a plain fill. A new
 * bar copies its style from the shared appearance() when it is constructed, so later changes there
 * leave existing bars as they are.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/core/Reset.h"

namespace ui {

Toolbar::Appearance& Toolbar::appearance() {
    static Appearance* a = [] {
        auto* p = new Appearance();
        core::registerResetHook([p] { *p = Appearance(); });
        return p;
    }();
    return *a;
}

Toolbar::Toolbar() : Toolbar(Rect{0, 0, 320, kHeight}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {
    auto& a = appearance();
    if (a.barStyle) barStyle = *a.barStyle;
    if (a.translucent) translucent = *a.translucent;
    if (a.tintColor) tintColor = a.tintColor;
    barTintColor = a.barTintColor;
    backgrounds_ = a.backgroundImages;
    autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin;
}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    // rebuild() dereferences each item, so null ones are dropped here.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    items_ = std::move(items);
    rebuild();
}

Color Toolbar::foreground() const {
    // A tint set on the bar or on an ancestor wins; the bar style only picks the fallback.
    if (auto t = effectiveTintColor()) return *t;
    return barStyle == BarStyle::Default ? gfx::RGB(0, 122, 255) : Color::white();
}

void Toolbar::rebuild() {
    for (auto& [item, v] : shown_)
        if (v) v->removeFromSuperview();
    shown_.clear();
    for (auto& item : items_) {
        std::shared_ptr<View> v = item->isSpace() ? nullptr : item->makeView(foreground(), "");
        if (v) addSubview(v);
        shown_.emplace_back(item, v);
    }
    setNeedsLayout();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItemPtr& item) const {
    for (auto& [i, v] : shown_)
        if (i == item) return v;
    return nullptr;
}

void Toolbar::layoutSubviews() {
    Rect b = bounds();
    double h = b.height();
    std::vector<double> widths;
    double used = 0;
    int flexible = 0;
    for (auto& [item, v] : shown_) {
        double w = 0;
        if (item->systemItem == BarButtonSystemItem::FlexibleSpace)
            ++flexible;
        else if (item->width > 0)
            w = item->width;
        else if (item->customView)
            w = v->frame().width();
        else if (v)
            w = std::max(v->sizeThatFits({0, 0}).width + 8, 30.0);
        widths.push_back(w);
        used += w;
    }
    size_t gaps = 0;
    for (size_t i = 1; i < shown_.size(); ++i)
        if (shown_[i].second && shown_[i - 1].second) ++gaps;  // spaces bring their own room
    // Gaps of 10 count only between two neighbours that both have views. On a 320 wide bar, items
    // of 40 and 60 around one flexible space use 100 and no gap, so room is 320 - 24 - 100 = 196
    // and the second item starts at 12 + 40 + 196 = 248. Items that do not fit leave room at 0 and
    // run on past the right edge.
    double room = std::max(0.0, b.width() - 2 * kEdge - used - gaps * kGap);
    double x = b.x() + kEdge;
    for (size_t i = 0; i < shown_.size(); ++i) {
        auto& [item, v] = shown_[i];
        // flexible is at least 1 whenever this division is reached.
        double w = item->systemItem == BarButtonSystemItem::FlexibleSpace ? room / flexible : widths[i];
        if (v) {
            double vh = item->customView ? std::min(v->frame().height(), h) : std::min(30.0, h);
            v->setFrame({x, (h - vh) / 2, w, vh});
        }
        x += w;
        if (i + 1 < shown_.size() && v && shown_[i + 1].second) x += kGap;
    }
}

ImagePtr Toolbar::backgroundImage(BarPosition position, BarMetrics metrics) const {
    for (auto key : {std::pair{position, metrics}, std::pair{BarPosition::Any, metrics},
                     std::pair{BarPosition::Any, BarMetrics::Default}}) {
        auto it = backgrounds_.find(key);
        // An entry holding a null image is passed over, so setting null for one position lets the
        // broader entries show through.
        if (it != backgrounds_.end() && it->second) return it->second;
    }
    return nullptr;
}

void Toolbar::setBackgroundImage(ImagePtr image, BarPosition position, BarMetrics metrics) {
    backgrounds_[{position, metrics}] = std::move(image);
    setNeedsDisplay();
}

void Toolbar::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    auto metrics = b.height() < kHeight ? BarMetrics::LandscapePhone : BarMetrics::Default;
    if (auto image = backgroundImage(BarPosition::Bottom, metrics)) {
        canvas.drawImage(*image, b);
    } else {
        Color fill = barTintColor ? *barTintColor
                                  : (barStyle == BarStyle::Default ? Color::colorWithWhite(0.97, translucent ? 0.94 : 1)
                                                                   : Color::colorWithWhite(0.1, translucent ? 0.9 : 1));
        canvas.fillRect(b, fill);
    }
    if (!shadowImage) canvas.fillRect(Rect(b.x(), b.y(), b.width(), 0.5), Color::black().withAlpha(0.3));
}

}  // namespace ui
