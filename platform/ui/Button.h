#pragma once
// A button: title, attributed title, title colours, image and background
// image per state. A state without its own value shows the normal state's
// (selected + highlighted must be set explicitly to differ). The title
// label and image view are subviews laid out in layoutSubviews from the
// content, title and image insets and the content alignment; each part's
// rectangle can be overridden by a subclass.
//
// Insets as on the phone: the content insets shrink the content rect; a
// part's own insets shape the area that part is laid out in (the content
// rect less them), where it sits as if the other part were beside it. So
// equal and opposite insets move a part by that much (left -w, right +w:
// w to the left), others move its centre by half their difference, and a
// picture keeps its natural size, scaled down to its area, never below zero.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> create(const Rect& frame = {}) { return std::make_shared<Button>(frame); }
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    std::string className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    // std::nullopt removes the state's own value.
    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    // The one-argument title setter, which interface files reach through
    // the "title" key: the normal state's title, unless the app replaced
    // what it does for every button (titleAttributeHook).
    void setTitleAttribute(const std::string& title);
    static inline std::function<void(Button&, const std::string&)> titleAttributeHook;
    void setAttributedTitle(std::optional<AttributedText> title, unsigned state = ControlStateNormal);
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    void setTitleShadowColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);

    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<AttributedText> attributedTitleForState(unsigned state) const;
    std::optional<Color> titleColorForState(unsigned state) const;
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    ImagePtr imageForState(unsigned state) const;
    ImagePtr backgroundImageForState(unsigned state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<AttributedText> currentAttributedTitle() const { return attributedTitleForState(state()); }
    Color currentTitleColor() const;
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets;
    EdgeInsets titleEdgeInsets;
    EdgeInsets imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;

    virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect contentRectForBounds(const Rect& bounds) const { return bounds.inset(contentEdgeInsets); }
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template <class V>
    using PerState = std::map<unsigned, V>;
    template <class V>
    static std::optional<V> lookup(const PerState<V>& m, unsigned state);
    void attachParts();
    void update();
    Size titleSize(double maxWidth) const;
    // Title and image frames, side by side, inside the content rect.
    void partRects(const Rect& content, Rect* image, Rect* title) const;

    ButtonType type_ = ButtonType::Custom;
    PerState<std::string> titles_;
    PerState<AttributedText> attributedTitles_;
    PerState<Color> titleColors_;
    PerState<Color> shadowColors_;
    PerState<ImagePtr> images_;
    PerState<ImagePtr> backgrounds_;
    std::shared_ptr<Label> titleLabel_ = std::make_shared<Label>();
    std::shared_ptr<ImageView> imageView_ = std::make_shared<ImageView>();
    bool attached_ = false;
};

}  // namespace ui
