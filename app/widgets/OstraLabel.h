#pragma once
// A view around one multi-line label that sizes itself to its text with
// the tight measure of Multiline (lines times line height, the last line
// only its point size). The inner label reaches its padding above and below
// the view, which does not clip, so descenders and accents still show.
//
// Main thread only.
#include <cfloat>
#include <memory>
#include <string>

#include "platform/ui/Label.h"

class OstraLabel : public ui::View {
public:
    // Make it with create(): the inner label joins the view once it is owned.
    explicit OstraLabel(const ui::Rect& frame = {});
    static std::shared_ptr<OstraLabel> create(const ui::Rect& frame = {});
    std::string className() const override { return "OstraLabel"; }

    // The inner label (owned).
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    void setFont(gfx::FontPtr font);
    void setTextColor(const gfx::Color& color);
    // The view's and the inner label's.
    void setBackgroundColor(std::optional<gfx::Color> color);

    // Moves the view to (x, y), keeping its size.
    void displayAt(double x, double y);
    // Lays the text out `width` wide and at most `maxHeight` high; the
    // view's height becomes the text's tight height.
    void displayText(const std::string& text, double width, double maxHeight);
    // The current text again at `width`, unbounded.
    void renderWithWidth(double width);

    // The tight size of a text without padding (numberOfLines 0: no limit).
    static gfx::Size sizeForText(const std::string& text, const gfx::FontPtr& font, gfx::LineBreakMode mode,
                                 double width, double height, int numberOfLines = 0);

private:
    std::shared_ptr<ui::Label> label_;
};
