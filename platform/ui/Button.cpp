#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reset.h"
#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
const Color kSystemTint = gfx::RGB(0, 122, 255);
[[maybe_unused]] const bool kButtonResetRegistered =
    (core::registerResetHook([] { Button::titleAttributeHook = nullptr; }), true);
}  // namespace

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame) : Control(frame) {
    titleLabel_->setFont(gfx::Font::systemFontOfSize(15));
    titleLabel_->lineBreakMode = LineBreakMode::TruncateMiddle;
    titleLabel_->textAlignment = TextAlignment::Center;
    titleLabel_->setHidden(true);
    imageView_->setHidden(true);
    imageView_->setContentMode(ContentMode::Center);
    update();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    b->type_ = type;
    if (type != ButtonType::Custom) {
        b->setTitleColor(kSystemTint, ControlStateNormal);
        b->setTitleColor(kSystemTint.withAlpha(0.2), ControlStateHighlighted);
        b->setTitleColor(Color::colorWithWhite(0.55), ControlStateDisabled);
    }
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::ContactAdd)
        b->setFrame({0, 0, 22, 22});
    b->attachParts();
    return b;
}

template <class V>
std::optional<V> Button::lookup(const PerState<V>& m, unsigned state) {
    auto it = m.find(state);
    if (it != m.end()) return it->second;
    it = m.find(ControlStateNormal);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

namespace {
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
    if (attributed)
        titleLabel_->setAttributedText(*attributed);
    else
        titleLabel_->setText(title.value_or(""));
    titleLabel_->setHidden(titleLabel_->text().empty());
    titleLabel_->textColor = currentTitleColor();
    titleLabel_->shadowColor = titleShadowColorForState(state());
    auto image = currentImage();
    imageView_->setImage(image);
    imageView_->setHidden(image == nullptr);
    // A custom button's image darkens while pressed unless it has its own.
    bool dim = isHighlighted() && adjustsImageWhenHighlighted && !images_.count(ControlStateHighlighted);
    imageView_->setAlpha(dim ? 0.7 : (!isEnabled() && adjustsImageWhenDisabled ? 0.5 : 1.0));
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize(double maxWidth) const {
    if (titleLabel_->text().empty()) return {0, 0};
    Size s = titleLabel_->sizeThatFits({0, 0});
    if (maxWidth >= 0) s.width = std::min(s.width, maxWidth);
    return s;
}

void Button::partRects(const Rect& content, Rect* image, Rect* title) const {
    Size is = imageSize(currentImage());
    is.width = std::min(is.width, std::max(0.0, content.size.width));
    is.height = std::min(is.height, std::max(0.0, content.size.height));
    Size ts = titleSize(std::max(0.0, content.size.width - is.width));
    ts.height = std::min(ts.height, std::max(0.0, content.size.height));
    double total = is.width + ts.width;
    double x;
    switch (contentHorizontalAlignment) {
        case ContentHorizontalAlignment::Left:
        case ContentHorizontalAlignment::Fill: x = content.origin.x; break;
        case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
        default: x = content.origin.x + (content.size.width - total) / 2; break;
    }
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill) ts.width = std::max(0.0, content.size.width - is.width);
    auto y = [&](double h) {
        switch (contentVerticalAlignment) {
            case ContentVerticalAlignment::Top:
            case ContentVerticalAlignment::Fill: return content.origin.y;
            case ContentVerticalAlignment::Bottom: return content.maxY() - h;
            default: return content.origin.y + (content.size.height - h) / 2;
        }
    };
    if (contentVerticalAlignment == ContentVerticalAlignment::Fill) {
        is.height = image && is.height > 0 ? content.size.height : is.height;
        ts.height = content.size.height;
    }
    if (image) *image = Rect(x, y(is.height), is.width, is.height).inset(imageEdgeInsets);
    if (title) *title = Rect(x + is.width, y(ts.height), ts.width, ts.height).inset(titleEdgeInsets);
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
    attachParts();
    Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(gfx::Canvas& canvas, const Rect&) {
    attachParts();
    if (auto bg = currentBackgroundImage()) {
        canvas.drawImage(*bg, backgroundRectForBounds(bounds()));
        if (isHighlighted() && adjustsImageWhenHighlighted && !backgrounds_.count(ControlStateHighlighted))
            canvas.fillRect(backgroundRectForBounds(bounds()), Color::black().withAlpha(0.2));
    }
}

}  // namespace ui
