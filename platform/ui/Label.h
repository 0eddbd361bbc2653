#pragma once
// A label: text (plain or attributed runs) drawn in its bounds, vertically
// centred, in one or more lines. Sizes come from the installed
// gfx::TextMeasurer, rounded up to whole points by sizeThatFits.
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

// Whether a label's text must show whole in its frame. Interface texts must
// (the runner's screen check reports one cut or ellipsised); a label that
// shows content of the user or the service in a fixed place (a name in a
// row) says it may shorten it.
enum class LabelFit { Whole, MayShortenContent };

using gfx::AttributedText;
using gfx::FontPtr;
using gfx::LineBreakMode;
using gfx::TextAlignment;

class Label : public View {
public:
    // Labels do not take touches unless told to.
    Label() { userInteractionEnabled = false; }
    explicit Label(const Rect& frame) : View(frame) { userInteractionEnabled = false; }
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return std::make_shared<Label>(frame); }
    std::string className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    // Setting the text drops attributed runs.
    void setText(const std::string& text);
    const AttributedText& attributedText() const { return attributed_; }
    // Sets the runs; text() becomes their plain text.
    void setAttributedText(const AttributedText& runs);

    // Never nullptr: a label without a font set uses the system font of 17.
    FontPtr font() const;
    void setFont(FontPtr font);
    Color textColor = Color::black();
    std::optional<Color> highlightedTextColor;
    bool highlighted = false;
    bool isEnabled() const { return enabled_; }
    // Dims the text while disabled, unless the app replaced what this does
    // for every label (enabledLookHook).
    void setEnabled(bool enabled);
    // When set, it takes the place of setEnabled for every label: it is
    // called with the new value, and the label's own enabled state (and so
    // its dimming) is left as it was.
    static inline std::function<void(Label&, bool)> enabledLookHook;

    TextAlignment textAlignment = TextAlignment::Left;
    int numberOfLines = 1;  // 0: as many as needed
    LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -1};
    // Shrinks the font (one line only) until the text fits the width, not
    // below minimumScaleFactor x size, or minimumFontSize, or 6 points.
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0;
    double minimumFontSize = 0;
    double preferredMaxLayoutWidth = 0;
    // Space between the bounds and the text (the app's label padding).
    EdgeInsets textInsets;
    LabelFit fit = LabelFit::Whole;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // The font the text is drawn with after shrinking to fit.
    FontPtr effectiveFont() const;
    // Where the text lands in `bounds` (vertically centred).
    virtual Rect textRectForBounds(const Rect& bounds, int lines) const;
    // The colour drawn now (highlighted, disabled or normal).
    Color currentTextColor() const;

    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    AttributedText runs() const;
    std::string text_;
    AttributedText attributed_;
    FontPtr font_;
    bool enabled_ = true;
};

}  // namespace ui
