/*
 * Works out a label's alignment insets, from a text stored for that label or else from its font.
 * The texts live in one process-wide table keyed by the label.
 */
#include "app/category/UILabel+AlignmentRect.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "app/category/AttachedValues.h"

namespace AlignmentRect {

namespace {
AttachedValues<std::string>& table() {
    static AttachedValues<std::string> t;
    return t;
}
}  // namespace

std::optional<std::string> alignmentRectInsetsString(const std::shared_ptr<ui::Label>& label) {
    if (!label) return std::nullopt;
    std::string* text = table().get(label.get());
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// nullopt removes the entry; an empty text is stored, but alignmentRectInsets then falls back to
// the font.
void setalignmentRectInsetsString(const std::shared_ptr<ui::Label>& label, std::optional<std::string> text) {
    if (!label) return;
    if (text)
        table().set(label, std::move(*text));
    else
        table().remove(label.get());
}

gfx::EdgeInsets edgeInsetsFromString(std::string_view text) {
    double values[4] = {0, 0, 0, 0};
    // strtod needs a terminated string, which a string_view does not promise.
    std::string s(text);
    size_t open = s.find('{');
    if (open == std::string::npos) return {};
    const char* p = s.c_str() + open + 1;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // Reading ends at the first unreadable number, so "{1, x, 3, 4}" gives {1, 0, 0, 0}. A
        // closing brace isn't required.
        if (end == p) break;
        values[i] = std::isfinite(v) ? v : 0;
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != ',') break;
        ++p;
    }
    return {values[0], values[1], values[2], values[3]};
}

gfx::EdgeInsets alignmentRectInsets(const std::shared_ptr<ui::Label>& label, bool hasOwnConstraints) {
    // typeid compares the exact class, so subclasses get zero insets.
    if (!label || typeid(*label) != typeid(ui::Label) || !hasOwnConstraints) return {};
    auto text = alignmentRectInsetsString(label);
    if (text && !text->empty()) return edgeInsetsFromString(*text);
    if (label->text().empty()) return {};
    auto font = label->font();
    if (!font) return {};
    // Line height 20.3 and point size 17 differ by 3.3, rounded up to 4: 2 at the top and 2 at the
    // bottom.
    double d = std::ceil(font->lineHeight() - font->pointSize()) / 2;
    return {d, 0, d, 0};
}

}  // namespace AlignmentRect
