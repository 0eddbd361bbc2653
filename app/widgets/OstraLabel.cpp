/*
 * Wraps one word-wrapping label and gives the view the height of its text. displayText does the
 * layout: it fixes the width, lets Multiline fit the label, then takes the padding off the view's
 * height. renderWithWidth repeats that with the stored text, so a changed font shows in the height
 * only after one of the two has run.
 */
#include "app/widgets/OstraLabel.h"

#include <algorithm>

#include "app/category/UILabel+Multiline.h"

OstraLabel::OstraLabel(const ui::Rect& frame) : ui::View(frame) {
    label_ = ui::Label::create(bounds());
    label_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    label_->lineBreakMode = gfx::LineBreakMode::WordWrap;
    label_->numberOfLines = 0;
    label_->setBackgroundColor(gfx::Color::clear());
    ui::View::setBackgroundColor(gfx::Color::clear());
    setClipsToBounds(false);
}

std::shared_ptr<OstraLabel> OstraLabel::create(const ui::Rect& frame) {
    auto view = std::make_shared<OstraLabel>(frame);
    view->addSubview(view->label_);
    return view;
}

void OstraLabel::setFont(gfx::FontPtr font) { label_->setFont(std::move(font)); }

void OstraLabel::setTextColor(const gfx::Color& color) { label_->textColor = color; }

void OstraLabel::setBackgroundColor(std::optional<gfx::Color> color) {
    ui::View::setBackgroundColor(color);
    label_->setBackgroundColor(color);
}

void OstraLabel::displayAt(double x, double y) {
    ui::Rect f = frame();
    f.origin = {x, y};
    setFrame(f);
}

void OstraLabel::displayText(const std::string& text, double width, double maxHeight) {
    ui::Rect f = frame();
    // The width has to be in place before fitting, because the label takes it from the bounds and
    // wraps to it.
    f.size = {width, 0};
    setFrame(f);
    label_->setFrame(bounds());
    label_->setText(text);
    Multiline::setDefaultVerticalPadding(label_, 0);
    Multiline::sizeToTightlyFitWithinHeight(label_, maxHeight);
    // No text: no lines, not a negative height.
    f.size.height = std::max(0.0, label_->frame().size.height - 2 * Multiline::verticalPadding(label_));
    // If the label was fitted to 40 with a padding of 3, the view becomes 34 high. The label's
    // mask follows width only, so this height change leaves its size alone.
    setFrame(f);
}

void OstraLabel::renderWithWidth(double width) { displayText(label_->text(), width, DBL_MAX); }

gfx::Size OstraLabel::sizeForText(const std::string& text, const gfx::FontPtr& font, gfx::LineBreakMode mode,
                                  double width, double height, int numberOfLines) {
    return Multiline::strictSizeForText(text, font, mode, {0, 0, width, height}, {0, 0}, numberOfLines);
}
