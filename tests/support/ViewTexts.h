#pragma once
// The texts a view tree shows: every label's, button title's, text view's
// and text field's, depth first. Tests check with it that something is, or
// is not, on screen.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace rltest {

inline void collectTexts(const std::shared_ptr<ui::View>& view, std::vector<std::string>& texts) {
    if (!view) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) texts.push_back(button->currentTitle().value_or(""));
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) texts.push_back(field->text());
    if (auto text = std::dynamic_pointer_cast<ui::TextView>(view)) texts.push_back(text->text());
    for (const auto& child : view->subviews()) collectTexts(child, texts);
}

inline std::vector<std::string> textsIn(const std::shared_ptr<ui::View>& root) {
    std::vector<std::string> texts;
    collectTexts(root, texts);
    return texts;
}

// The first text of the tree that holds `piece`, or "" when none does.
inline std::string textHolding(const std::shared_ptr<ui::View>& root, const std::string& piece) {
    for (const auto& text : textsIn(root))
        if (text.find(piece) != std::string::npos) return text;
    return "";
}

}  // namespace rltest
