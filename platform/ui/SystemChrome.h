#pragma once
// Small views the system's own chrome is made of (bar titles and buttons,
// alert and sheet buttons, toast texts): a text box and a pressable box.
// They draw themselves and need no control machinery.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {

// A text drawn in the view's bounds (vertically centred), cut with an
// ellipsis where it is still too long.
class ChromeLabel : public View {
public:
    ChromeLabel() = default;
    static std::shared_ptr<ChromeLabel> create(const std::string& text, gfx::FontPtr font, Color color,
                                               gfx::TextAlignment alignment = gfx::TextAlignment::Center);
    std::string className() const override { return "ChromeLabel"; }
    std::string text;
    gfx::FontPtr font;
    Color textColor = Color::black();
    gfx::TextAlignment alignment = gfx::TextAlignment::Center;
    int numberOfLines = 1;
    // Shrinks the font (one line only) until the text fits the width, not
    // below minimumScaleFactor x size; 0 never shrinks.
    double minimumScaleFactor = 0;
    // Whether the text is content that may show shortened (see Label).
    LabelFit fit = LabelFit::Whole;
    // The font the text is drawn with after shrinking to fit.
    gfx::FontPtr effectiveFont() const;
    // At the font's own size.
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
};

// A pressable box with a title or an image: a touch that ends inside runs
// the action (when enabled).
class ChromeButton : public ChromeLabel {
public:
    ChromeButton() = default;
    static std::shared_ptr<ChromeButton> create(const std::string& title, gfx::FontPtr font, Color color,
                                                std::function<void()> action);
    std::string className() const override { return "ChromeButton"; }
    ImagePtr image;
    ImagePtr backgroundImage;
    bool enabled = true;
    // The title's colour while pressed (nullopt: textColor).
    std::optional<Color> highlightedTextColor;
    bool highlighted() const { return highlighted_; }
    // The title colour drawn now.
    Color currentTextColor() const;
    std::function<void()> action;
    // What a completed tap does.
    void press();
    Size sizeThatFits(Size size) const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event* event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event* event) override;

private:
    bool highlighted_ = false;
};

}  // namespace ui
