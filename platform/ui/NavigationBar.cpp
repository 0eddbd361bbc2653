/*
 * Keeps a stack of navigation items and turns the top one into views. Changes to the stack, and
 * changes an item reports through onChange, end in rebuild(), which drops the shown views, makes
 * new ones and lays them out before it returns. Layout places the buttons from both edges inwards
 * and gives the title what is left; drawing only paints the background and the bottom line. Style
 * is copied from the shared appearances when the bar is made and again when its container is
 * named. A shared_ptr must own the bar before its items change, since the callbacks get their weak
 * reference from shared_from_this().
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/core/Reset.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"

namespace ui {

namespace {
const double kEdge = 8;
const double kGap = 8;
// A title wider than its room shrinks down to this share of its size.
const double kTitleMinimumScale = 0.75;

// One line, shrunk if need be; a title still too long at the smallest size
// takes two lines of it, when the bar is high enough for them.
void fitTitle(const std::shared_ptr<ChromeLabel>& label, const gfx::FontPtr& font, double width, double height) {
    // Runs on each layout with the full-size font, not the label's current one, so a title shrunk
    // for a narrow bar grows back when there is room. At 17 points the smallest size is 12.75.
    if (!label || !font || label->text.empty()) return;
    auto smallest = font->fontWithSize(font->pointSize() * kTitleMinimumScale);
    const bool twoLines = gfx::TextMeasurer::current().lineWidth(label->text, *smallest) > width &&
                          2 * std::ceil(smallest->lineHeight()) <= height;
    // Two lines are set at the smallest font already, so further shrinking is turned off with a
    // factor of 0; one line starts at full size and may shrink.
    label->numberOfLines = twoLines ? 2 : 1;
    label->font = twoLines ? smallest : font;
    label->minimumScaleFactor = twoLines ? 0 : kTitleMinimumScale;
}
}  // namespace

// The reset hook assigns a fresh value into the same object, so references handed out earlier stay
// valid. Bars copy from it, so a later change does not reach a bar already made.
NavigationBar::Appearance& NavigationBar::appearance() {
    static Appearance* a = [] {
        auto* p = new Appearance();
        core::registerResetHook([p] { *p = Appearance(); });
        return p;
    }();
    return *a;
}

// Asking for an unknown class name adds an empty entry, which changes nothing when applied. A
// reset clears the map, so don't keep the returned reference across one.
NavigationBar::Appearance& NavigationBar::appearanceWhenContainedIn(const std::string& containerClassName) {
    static auto* byContainer = [] {
        auto* p = new std::map<std::string, Appearance>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    return (*byContainer)[containerClassName];
}

// No rebuild here: it needs shared_from_this(), which does not work until construction is over.
NavigationBar::NavigationBar() {
    setFrame(Rect(0, 0, 320, kHeight));
    apply(appearance());
    autoresizingMask = ViewAutoresizingFlexibleWidth;
}

// What the appearance says; what it leaves out stays.
void NavigationBar::apply(const Appearance& a) {
    if (a.barStyle) barStyle = *a.barStyle;
    if (a.translucent) translucent = *a.translucent;
    if (a.tintColor) tintColor = a.tintColor;
    if (a.barTintColor) barTintColor = a.barTintColor;
    if (a.backgroundImage) backgroundImage_ = a.backgroundImage;
    if (a.shadowImage) shadowImage = a.shadowImage;
    if (a.titleTextAttributes) titleTextAttributes = *a.titleTextAttributes;
}

// Applied after the general appearance the constructor took, which is why the contained one wins.
// The ownership check lets a bar not yet held by a shared_ptr take its style without the rebuild,
// which would throw.
void NavigationBar::setContainerClassName(const std::string& containerClassName) {
    container_ = containerClassName;
    apply(appearanceWhenContainedIn(containerClassName));
    if (!weak_from_this().expired()) rebuild();
}

void NavigationBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::pushNavigationItem(const NavigationItemPtr& item, bool animated) {
    (void)animated;
    if (!item) return;
    // An item is in the stack once at most; pushing it again changes nothing.
    if (std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(item);
    // The bar holds the item and the item holds this callback, so a strong reference would keep
    // both alive for good.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    item->onChange = [weak] {
        if (auto bar = weak.lock()) bar->rebuild();
    };
    rebuild();
}

NavigationItemPtr NavigationBar::popNavigationItemAnimated(bool animated) {
    (void)animated;
    if (items_.empty()) return nullptr;
    auto item = items_.back();
    items_.pop_back();
    // A popped item may be kept and edited by its owner; without this it would go on rebuilding a
    // bar it has left.
    item->onChange = nullptr;
    rebuild();
    return item;
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool animated) {
    (void)animated;
    // The old callbacks go before the new ones are set, so an item in both lists ends up with a
    // working one. Null and repeated items are dropped, the first of a repeated item staying.
    for (auto& i : items_) i->onChange = nullptr;
    items_.clear();
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (auto& i : items) {
        if (!i || std::find(items_.begin(), items_.end(), i) != items_.end()) continue;
        items_.push_back(i);
        i->onChange = [weak] {
            if (auto bar = weak.lock()) bar->rebuild();
        };
    }
    rebuild();
}

Color NavigationBar::foreground() const {
    if (tintColor) return *tintColor;
    return barStyle == BarStyle::Default ? Color::systemBlue() : Color::white();
}

std::string NavigationBar::displayedTitle() const {
    auto top = topItem();
    if (!top || top->titleView()) return "";
    return top->title();
}

std::string NavigationBar::backButtonTitle() const { return backButton_ ? backButton_->text : ""; }

// Looks only among the views of the last rebuild, so an item of a controller further down the
// stack gives nullptr.
std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItemPtr& item) const {
    for (auto* side : {&leftViews_, &rightViews_})
        for (auto& [i, v] : *side)
            if (i == item) return v;
    return nullptr;
}

// The back button's tap comes through here too. The bar does not pop its own item: onBack decides,
// and without a handler the answer is false.
bool NavigationBar::pressBack() {
    if (!backButton_) return false;
    return onBack ? onBack() : false;
}

void NavigationBar::rebuild() {
    // Everything is made anew, so views got earlier from viewForItem() or backButtonView() are no
    // longer in the bar after this.
    for (auto& v : shown_) v->removeFromSuperview();
    shown_.clear();
    leftViews_.clear();
    rightViews_.clear();
    backButton_.reset();
    titleView_.reset();
    auto top = topItem();
    if (top) {
        auto back = backItem();
        // Left items take the back button's place unless they are marked as supplementing it. With
        // items A and B, where B has one left item and no such mark, only that item shows.
        bool showBack = back && !top->hidesBackButton() &&
                        (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton);
        if (showBack) {
            // The title comes from the item below: its backBarButtonItem if it has one, else its
            // own title, and "Back" if that is empty.
            std::string title = back->backBarButtonItem ? back->backBarButtonItem->displayTitle() : back->title();
            if (title.empty()) title = "Back";
            std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
            backButton_ = ChromeButton::create(title, gfx::Font::systemFontOfSize(17), foreground(), [weak] {
                if (auto bar = weak.lock()) bar->pressBack();
            });
            backButton_->accessibilityLabel = title;
            addSubview(backButton_);
            shown_.push_back(backButton_);
        }
        if (top->leftBarButtonItems().size() && (!showBack || top->leftItemsSupplementBackButton)) {
            for (auto& item : top->leftBarButtonItems()) {
                auto v = item->makeView(foreground(), container_);
                addSubview(v);
                shown_.push_back(v);
                leftViews_.push_back({item, v});
            }
        }
        for (auto& item : top->rightBarButtonItems()) {
            auto v = item->makeView(foreground(), container_);
            addSubview(v);
            shown_.push_back(v);
            rightViews_.push_back({item, v});
        }
        if (top->titleView()) {
            titleView_ = top->titleView();
        } else {
            auto font = titleTextAttributes.font ? titleTextAttributes.font : gfx::Font::boldSystemFontOfSize(17);
            Color color = titleTextAttributes.textColor
                              ? *titleTextAttributes.textColor
                              : (barStyle == BarStyle::Default ? Color::black() : Color::white());
            auto title = ChromeLabel::create(top->title(), font, color);
            title->minimumScaleFactor = kTitleMinimumScale;
            title->fit = top->titleFit();
            titleView_ = title;
        }
        addSubview(titleView_);
        shown_.push_back(titleView_);
    }
    // Laying out at once gives the new views their frames before the caller goes on.
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void NavigationBar::layoutSubviews() {
    Rect b = bounds();
    double h = b.height();
    // A custom view keeps its own width, then an explicit item width counts, then the measured
    // width plus 8 with 30 as the least.
    auto widthOf = [](const std::shared_ptr<View>& v, const BarButtonItemPtr& item) {
        if (item && item->customView) return v->frame().width();
        if (item && item->width > 0) return item->width;
        double w = v->sizeThatFits({0, 0}).width;
        return std::max(w + 8.0, 30.0);
    };
    auto heightOf = [h](const std::shared_ptr<View>& v, const BarButtonItemPtr& item) {
        if (item && item->customView) return std::min(v->frame().height(), h);
        return std::min(30.0, h);
    };
    double left = b.x() + kEdge;
    if (backButton_) {
        // A back button measured at 40 gets 40 + 8 + 12 = 60. In a bar starting at 0 it spans 8 to
        // 68, and the next view starts at 76.
        double w = widthOf(backButton_, nullptr) + 12;
        backButton_->setFrame(Rect(left, (h - 30) / 2, w, 30));
        left += w + kGap;
    }
    for (auto& [item, v] : leftViews_) {
        double w = widthOf(v, item), vh = heightOf(v, item);
        v->setFrame(Rect(left, (h - vh) / 2, w, vh));
        left += w + kGap;
    }
    // Right items are placed from the edge inwards, so the first in the list is the rightmost. In
    // a 320 wide bar a first item 30 wide starts at 282 and the next one ends at 274.
    double right = b.maxX() - kEdge;
    for (auto& [item, v] : rightViews_) {
        double w = widthOf(v, item), vh = heightOf(v, item);
        right -= w;
        v->setFrame(Rect(right, (h - vh) / 2, w, vh));
        right -= kGap;
    }
    if (titleView_) {
        auto top = topItem();
        bool custom = top && top->titleView() == titleView_;
        TitleViewSize* asked = nullptr;
        // An owner asks for 300 and the room is 236, so the frame becomes 236. If the room later
        // grows to 280, the frame still equals laidOut, the 300 stands and the view gets 280.
        if (custom) {
            asked = &titleViewSize(titleView_);
            // A frame other than the bar's last is the owner's new size.
            if (!asked->laidOut || titleView_->frame() != *asked->laidOut) asked->asked = titleView_->frame().size;
        }
        double maxW = std::max(0.0, right - left);
        if (!custom)
            fitTitle(std::dynamic_pointer_cast<ChromeLabel>(titleView_),
                     titleTextAttributes.font ? titleTextAttributes.font : gfx::Font::boldSystemFontOfSize(17), maxW, h);
        double w = custom ? asked->asked.width : titleView_->sizeThatFits({maxW, 0}).width;
        double th = custom ? std::min(asked->asked.height, h) : h;
        w = std::max(0.0, std::min(w, maxW));
        // Centred in the whole bar first, then pushed into the room. With room from 76 to 312, a
        // title 200 wide would start at 60 and moves to 76. When there is no room the width is 0
        // and the left limit wins.
        double x = b.midX() - w / 2;
        x = std::max(left, std::min(x, right - w));
        titleView_->setFrame(Rect(x, (h - th) / 2, w, th));
        if (asked) asked->laidOut = titleView_->frame();
    }
}

// Sizes are kept per view and outlive a rebuild, so a title view that returns to the top keeps the
// size its owner asked for. Entries of destroyed views go first; the returned reference holds only
// until the next call, which may move the vector's elements.
NavigationBar::TitleViewSize& NavigationBar::titleViewSize(const std::shared_ptr<View>& view) {
    std::erase_if(titleViewSizes_, [](const TitleViewSize& s) { return s.view.expired(); });
    for (auto& s : titleViewSizes_)
        if (s.view.lock() == view) return s;
    return titleViewSizes_.emplace_back(TitleViewSize{view, view->frame().size, std::nullopt});
}

void NavigationBar::drawRect(gfx::Canvas& canvas, const Rect& rect) {
    (void)rect;
    Rect b = bounds();
    // From 7.0 on, a bar just below the status bar reaches up behind it.
    double up = 0;
    if (auto w = window(); w && core::Device::compareSystemVersion("7.0") >= 0 &&
                           !Application::sharedApplication()->isStatusBarHidden()) {
        // The bar's top in the window. At 20 the fill starts at -20 and is 64 high; at 0 there is
        // nothing above to cover.
        double y = convertPointToView({0, 0}, w).y;
        if (y > 0 && y <= 20.5) up = y;
    }
    Rect fillRect(b.x(), b.y() - up, b.width(), b.height() + up);
    if (backgroundImage_) {
        canvas.drawImage(*backgroundImage_, up > 0 ? fillRect : b);
    } else {
        // A barTintColor is painted exactly as given; translucent changes the alpha of the two
        // default fills only.
        Color fill = barTintColor ? *barTintColor
                                  : (barStyle == BarStyle::Default ? Color::colorWithWhite(0.97, translucent ? 0.94 : 1)
                                                                   : Color::colorWithWhite(0.1, translucent ? 0.9 : 1));
        canvas.fillRect(fillRect, fill);
    }
    // Half a point high and inside the bounds, from 43.5 to 44 in a bar of the usual height.
    if (!shadowImage) canvas.fillRect(Rect(b.x(), b.maxY() - 0.5, b.width(), 0.5), Color::black().withAlpha(0.3));
}

}  // namespace ui
