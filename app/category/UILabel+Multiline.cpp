/*
 * Measures label text tightly and resizes label frames to match. The strict heights all come from
 * strictSizeForText, which turns the measurer's height into a line count and rebuilds a height
 * from it; isTruncated uses the same line count directly. The padding lives in a side table shared
 * by the setters and the sizing calls. Setting it changes the frame at once, while the sizing
 * calls replace the frame's height and leave its origin alone.
 */
#include "app/category/UILabel+Multiline.h"

#include <cfloat>
#include <cmath>

#include "app/category/AttachedValues.h"

namespace Multiline {

namespace {

AttachedValues<double>& paddings() {
    static AttachedValues<double> table;
    return table;
}

// The lines the text needs within `size` (unbounded height: the largest float).
double linesNeeded(const std::string& text, const gfx::Font& font, gfx::LineBreakMode mode, gfx::Size size) {
    if (text.empty()) return 0;
    const double lineHeight = font.lineHeight();
    // Written as a negation so that NaN is refused along with zero and negative heights, before
    // the division below.
    if (!(lineHeight > 0)) return 0;
    // The measurer reads 0 as "no limit".
    if (!(size.height < 1e30)) size.height = 0;
    const double h = gfx::TextMeasurer::current().sizeOfText(text, font, size, mode).height;
    // Rounding absorbs small differences between the measured height and whole lines: 40.3 over a
    // line height of 20 is 2.015 and counts as 2 lines.
    return std::round(h / lineHeight);
}

double strictHeight(const std::shared_ptr<ui::Label>& label, double maxHeight, double padding) {
    return strictSizeForText(label->text(), label->font(), label->lineBreakMode,
                             {0, 0, label->frame().size.width, maxHeight}, {0, padding}, label->numberOfLines)
        .height;
}

void setHeight(const std::shared_ptr<ui::Label>& label, double height) {
    gfx::Rect f = label->frame();
    f.size.height = height;
    label->setFrame(f);
}

}  // namespace

gfx::Size strictSizeForText(const std::string& text, const gfx::FontPtr& font, gfx::LineBreakMode lineBreakMode,
                            const gfx::Rect& bounds, gfx::Point padding, int numberOfLines) {
    // An infinite or NaN width is reported as 0, though the measurer still receives the width as
    // given.
    const double width = std::isfinite(bounds.size.width) ? std::ceil(bounds.size.width) : 0;
    const gfx::FontPtr f = gfx::fontOrSystem(font);
    double lines = linesNeeded(text, *f, lineBreakMode, bounds.size);
    // A limit of 0 means unlimited lines, so it must not cap the count.
    if (numberOfLines != 0 && lines > numberOfLines) lines = numberOfLines;
    if (lines <= 0) return {width, 0};
    const double pad = std::isfinite(padding.y) ? padding.y : 0;
    // With 3 lines, line height 20, point size 16 and padding 3 this is 6 + 40 + 16 = 62.
    return {width, std::ceil(2 * pad + (lines - 1) * f->lineHeight() + f->pointSize())};
}

void setVerticalPadding(const std::shared_ptr<ui::Label>& label, double padding) {
    if (!label) return;
    // A non-finite padding is stored as 0, which keeps NaN and infinity out of the frame
    // arithmetic that follows.
    paddings().set(label, std::isfinite(padding) ? padding : 0);
    adjustsFrameWithVerticalPadding(label);
}

double verticalPadding(const std::shared_ptr<ui::Label>& label) {
    const double* p = label ? paddings().get(label.get()) : nullptr;
    return p ? *p : 0;
}

void adjustsFrameWithVerticalPadding(const std::shared_ptr<ui::Label>& label) {
    if (!label) return;
    const double p = verticalPadding(label);
    gfx::Rect f = label->frame();
    // Moving up by p and growing by 2p keeps the text's centre in place. The change starts from
    // the current frame, so two calls with a padding of 5 raise the label by 10 and add 20 to its
    // height.
    f.origin.y -= p;
    f.size.height += 2 * p;
    label->setFrame(f);
}

void setDefaultVerticalPadding(const std::shared_ptr<ui::Label>& label, double extra) {
    if (!label) return;
    const gfx::FontPtr font = label->font();
    // A line height of 20 and a point size of 17 give half of 3, rounded up to 2.
    double p = std::ceil((font->lineHeight() - font->pointSize()) * 0.5);
    // The offset is added with its sign, so a shadow that falls upwards (negative height) reduces
    // the padding.
    if (label->shadowColor && label->shadowOffset.height != 0) p += label->shadowOffset.height;
    setVerticalPadding(label, extra + p);
}

void sizeToTightlyFit(const std::shared_ptr<ui::Label>& label) { sizeToTightlyFitWithinHeight(label, DBL_MAX); }

void sizeToTightlyFitWithinHeight(const std::shared_ptr<ui::Label>& label, double height) {
    if (!label) return;
    setHeight(label, strictHeight(label, height, verticalPadding(label)));
}

double adjustedHeightThatTightlyFits(const std::shared_ptr<ui::Label>& label) {
    if (!label || label->text().empty()) return 0;
    // A positive answer is how much the label has to grow, a negative one how much it can shrink.
    return strictHeight(label, DBL_MAX, verticalPadding(label)) - label->frame().size.height;
}

double heightThatTightlyFitsWithoutPadding(const std::shared_ptr<ui::Label>& label) {
    if (!label || label->text().empty()) return 0;
    return strictHeight(label, DBL_MAX, 0);
}

double adjustedHeightThatFits(const std::shared_ptr<ui::Label>& label) {
    if (!label || label->text().empty()) return 0;
    const gfx::Size size = label->frame().size;
    return std::ceil(label->sizeThatFits(size).height) - size.height;
}

double widthThatFits(const std::shared_ptr<ui::Label>& label) {
    if (!label) return 0;
    if (label->text().empty() || label->numberOfLines == 0) return label->frame().size.width;
    // A text 300 wide on one line with a limit of 2 gives 150. This is plain division and leaves
    // no room for lines that break early at a word.
    return gfx::TextMeasurer::current().lineWidth(label->text(), *label->font()) / label->numberOfLines;
}

double adjustedWidthThatFits(const std::shared_ptr<ui::Label>& label) {
    if (!label || label->text().empty() || label->numberOfLines == 0) return 0;
    return widthThatFits(label) - label->frame().size.width;
}

bool isTruncated(const std::shared_ptr<ui::Label>& label) {
    if (!label || label->numberOfLines == 0) return false;
    // The height is left unbounded so that the count covers the whole text, not just what the
    // current frame can show.
    return label->numberOfLines <
           linesNeeded(label->text(), *label->font(), label->lineBreakMode, {label->frame().size.width, DBL_MAX});
}

}  // namespace Multiline
