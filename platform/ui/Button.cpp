/*
 * Keeps titles, colours, images and backgrounds per control state and shows those of the current
 * state through a label and an image view. The setters store or remove an entry and then call
 * update(), as a state change does; update() copies the current values into the two parts and asks
 * for layout and drawing. Layout places both parts through partRects(), while drawRect() paints
 * the background on the button's own canvas. The parts can join the view tree only once a
 * shared_ptr owns the button, so several entry points call attachParts() to catch up.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reset.h"
#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
const Color kSystemTint = gfx::RGB(0, 122, 255);
// The comma expression registers the hook during static initialisation; the bool exists only to
// give that call a place to run.
[[maybe_unused]] const bool kButtonResetRegistered =
    (core::registerResetHook([] { Button::titleAttributeHook = nullptr; }), true);
}  // namespace

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame) : Control(frame) {
    titleLabel_->setFont(gfx::Font::systemFontOfSize(15));
    titleLabel_->lineBreakMode = LineBreakMode::TruncateMiddle;
    titleLabel_->textAlignment = TextAlignment::Center;
    // Both parts start hidden, and update() shows each one when it has something to display.
    titleLabel_->setHidden(true);
    imageView_->setHidden(true);
    imageView_->setContentMode(ContentMode::Center);
    update();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    b->type_ = type;
    // Custom buttons get no colours here, so their title is white until one is set, by way of
    // currentTitleColor().
    if (type != ButtonType::Custom) {
        b->setTitleColor(kSystemTint, ControlStateNormal);
        b->setTitleColor(kSystemTint.withAlpha(0.2), ControlStateHighlighted);
        b->setTitleColor(Color::colorWithWhite(0.55), ControlStateDisabled);
    }
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::ContactAdd)
        b->setFrame({0, 0, 22, 22});
    // The constructor could not do this, since make_shared had not yet taken ownership.
    b->attachParts();
    return b;
}

// Tries the exact state value and then Normal. A combination of states without its own entry goes
// straight to Normal; its single states are not tried one by one.
template <class V>
std::optional<V> Button::lookup(const PerState<V>& m, unsigned state) {
    auto it = m.find(state);
    if (it != m.end()) return it->second;
    it = m.find(ControlStateNormal);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

namespace {
// An empty value removes the entry instead of storing a blank, so that lookup() falls back to the
// Normal one.
template <class M, class V>
void store(M& m, unsigned state, std::optional<V> v) {
    if (v)
        m[state] = std::move(*v);
    else
        m.erase(state);
}
}  // namespace

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    store(titles_, state, std::move(title));
    update();
}

void Button::setTitleAttribute(const std::string& title) {
    // A hook replaces the default entirely. It has to set the title by another route such as
    // setTitle(), because calling this method again would lead back to the hook.
    if (titleAttributeHook) {
        titleAttributeHook(*this, title);
        return;
    }
    setTitle(title, ControlStateNormal);
}

void Button::setAttributedTitle(std::optional<AttributedText> title, unsigned state) {
    store(attributedTitles_, state, std::move(title));
    update();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    store(titleColors_, state, color);
    update();
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    store(shadowColors_, state, color);
    update();
}

void Button::setImage(ImagePtr image, unsigned state) {
    // A null image becomes an empty optional and erases the entry. That keeps
    // count(ControlStateHighlighted) in update() a true test for a separate pressed image.
    store(images_, state, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt);
    update();
}

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    store(backgrounds_, state, image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt);
    update();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }
std::optional<AttributedText> Button::attributedTitleForState(unsigned state) const {
    return lookup(attributedTitles_, state);
}
std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }
std::optional<Color> Button::titleShadowColorForState(unsigned state) const { return lookup(shadowColors_, state); }
ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }
ImagePtr Button::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state).value_or(nullptr); }

Color Button::currentTitleColor() const {
    if (auto c = titleColorForState(state())) return *c;
    return Color::white();
}

std::shared_ptr<Label> Button::titleLabel() {
    attachParts();
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    attachParts();
    return imageView_;
}

// The parts join the tree once the button is owned by a shared_ptr.
void Button::attachParts() {
    // During construction the weak pointer is still expired, so the call does nothing and a later
    // one attaches the parts. The flag is set before the subviews are added, so a nested call
    // could not add them twice.
    if (attached_ || weak_from_this().expired()) return;
    attached_ = true;
    addSubview(imageView_);
    addSubview(titleLabel_);
    setNeedsLayout();
}

void Button::stateDidChange() { update(); }

void Button::update() {
    auto attributed = currentAttributedTitle();
    auto title = currentTitle();
    // An attributed title takes precedence over a plain one, even if the plain one is set for the
    // exact state and the attributed one comes from Normal.
    if (attributed)
        titleLabel_->setAttributedText(*attributed);
    else
        titleLabel_->setText(title.value_or(""));
    // Reads the text back from the label, so one test serves both kinds of title.
    titleLabel_->setHidden(titleLabel_->text().empty());
    titleLabel_->textColor = currentTitleColor();
    titleLabel_->shadowColor = titleShadowColorForState(state());
    auto image = currentImage();
    imageView_->setImage(image);
    imageView_->setHidden(image == nullptr);
    // A custom button's image darkens while pressed unless it has its own.
    bool dim = isHighlighted() && adjustsImageWhenHighlighted && !images_.count(ControlStateHighlighted);
    // Pressed dimming is decided first: 0.7 while it applies, else 0.5 for a disabled button that
    // adjusts its image, else 1.
    imageView_->setAlpha(dim ? 0.7 : (!isEnabled() && adjustsImageWhenDisabled ? 0.5 : 1.0));
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize(double maxWidth) const {
    if (titleLabel_->text().empty()) return {0, 0};
    Size s = titleLabel_->sizeThatFits({0, 0});
    // A negative maxWidth means no limit, which sizeThatFits() uses; zero is a real limit. Only
    // the width is cut, so the height stays that of the uncut title.
    if (maxWidth >= 0) s.width = std::min(s.width, maxWidth);
    return s;
}

void Button::partRects(const Rect& content, Rect* image, Rect* title) const {
    // Each part is laid out in its own area, the content rect less that
    // part's insets, as if the other part sat beside it there: equal and
    // opposite insets move a part, others shrink or grow its area. A
    // picture keeps its natural size, scaled down (never below zero) to
    // what its area leaves.
    auto area = [&](const EdgeInsets& insets) {
        Rect r = content.inset(insets);
        // Insets larger than the content give an empty area rather than a negative size.
        return Rect(r.x(), r.y(), std::max(0.0, r.width()), std::max(0.0, r.height()));
    };
    const Rect imageArea = area(imageEdgeInsets), titleArea = area(titleEdgeInsets);
    const auto picture = currentImage();
    Size is = imageSize(picture);
    if (is.width > 0 && is.height > 0) {
        // A 40 by 20 picture in a 30 by 30 area gets min(1, 0.75, 1.5) = 0.75 and becomes 30 by
        // 15. The 1.0 keeps small pictures from being enlarged.
        const double fit = std::min({1.0, imageArea.size.width / is.width, imageArea.size.height / is.height});
        is = {is.width * fit, is.height * fit};
    }
    // The picture is served first and the title gets the width left in its own area: 100 wide with
    // a 30 wide picture leaves at most 70.
    Size ts = titleSize(std::max(0.0, titleArea.size.width - is.width));
    ts.height = std::min(ts.height, titleArea.size.height);
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill)
        ts.width = std::max(0.0, titleArea.size.width - is.width);
    if (contentVerticalAlignment == ContentVerticalAlignment::Fill) {
        // Vertical fill stretches the picture's height alone, so its frame may lose the picture's
        // proportions.
        if (picture && is.height > 0) is.height = imageArea.size.height;
        ts.height = titleArea.size.height;
    }
    // The two parts are aligned as one group. In areas 100 wide, a 20 wide picture and a 40 wide
    // title total 60, so centring puts the picture at 20 and the title at 20 + 20 = 40.
    const double total = is.width + ts.width;
    auto x = [&](const Rect& r) {
        switch (contentHorizontalAlignment) {
            case ContentHorizontalAlignment::Left:
            case ContentHorizontalAlignment::Fill: return r.origin.x;
            case ContentHorizontalAlignment::Right: return r.maxX() - total;
            default: return r.origin.x + (r.size.width - total) / 2;
        }
    };
    auto y = [&](const Rect& r, double h) {
        switch (contentVerticalAlignment) {
            case ContentVerticalAlignment::Top:
            case ContentVerticalAlignment::Fill: return r.origin.y;
            case ContentVerticalAlignment::Bottom: return r.maxY() - h;
            default: return r.origin.y + (r.size.height - h) / 2;
        }
    };
    // Either pointer may be null when the caller wants just one rect; the sizes are worked out
    // together regardless, so separate calls with the same content agree.
    if (image) *image = Rect(x(imageArea), y(imageArea, is.height), is.width, is.height);
    if (title) *title = Rect(x(titleArea) + is.width, y(titleArea, ts.height), ts.width, ts.height);
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Rect t;
    partRects(content, nullptr, &t);
    return t;
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    Rect i;
    partRects(content, &i, nullptr);
    return i;
}

// The proposed size is ignored. Content insets count, but the image and title insets don't. A 20
// by 20 image beside a 50.3 by 18 title without insets gives 71 by 20, or 71 by 30 for the System
// and RoundedRect types.
Size Button::sizeThatFits(Size) const {
    Size is = imageSize(currentImage());
    Size ts = titleSize(-1);
    const EdgeInsets& c = contentEdgeInsets;
    double w = is.width + ts.width + c.left + c.right;
    double h = std::max(is.height, ts.height) + c.top + c.bottom;
    if (type_ == ButtonType::System || type_ == ButtonType::RoundedRect) h = std::max(h, 30.0);
    return {std::ceil(w), std::ceil(h)};
}

void Button::layoutSubviews() {
    // A button created without buttonWithType() may reach its first layout with its parts still
    // unattached.
    attachParts();
    Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(gfx::Canvas& canvas, const Rect&) {
    attachParts();
    if (auto bg = currentBackgroundImage()) {
        canvas.drawImage(*bg, backgroundRectForBounds(bounds()));
        // The pressed shade covers the whole background rect, and is left out when a highlighted
        // background has been set, as that image shows the press itself.
        if (isHighlighted() && adjustsImageWhenHighlighted && !backgrounds_.count(ControlStateHighlighted))
            canvas.fillRect(backgroundRectForBounds(bounds()), Color::black().withAlpha(0.2));
    }
}

}  // namespace ui
