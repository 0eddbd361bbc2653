#pragma once
// Texts as an eye finds them and a finger reaches them: the first shown
// label under a view whose whole text matches a pattern (depth first; hidden
// views and what they hold are skipped), and a tap on a label's text, which
// goes to the row or grid item that holds it (a label takes no touches).
#include <memory>
#include <regex>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace rltest {

inline std::shared_ptr<ui::Label> shownLabelMatching(const std::shared_ptr<ui::View>& root, const std::regex& pattern) {
    if (!root || root->isHidden()) return nullptr;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(root); label && std::regex_match(label->text(), pattern))
        return label;
    for (const auto& sub : root->subviews())
        if (auto found = shownLabelMatching(sub, pattern)) return found;
    return nullptr;
}

// The first shown label whose text starts with a "yyyy.MM.dd" day, as trip
// rows and pages write a trip's start; and that day ("" without a label).
inline std::shared_ptr<ui::Label> shownDayLabel(const std::shared_ptr<ui::View>& root) {
    static const std::regex dated(R"(\d{4}\.\d{2}\.\d{2}(\s.*)?)");
    return shownLabelMatching(root, dated);
}
inline std::string dayOf(const std::shared_ptr<ui::Label>& label) {
    return label ? label->text().substr(0, 10) : std::string();
}

// False when the label lies in no row or item, or something else takes the tap.
[[nodiscard]] inline bool tapOnText(const std::shared_ptr<ui::Label>& label) {
    std::shared_ptr<ui::View> holder = label;
    while (holder && !std::dynamic_pointer_cast<ui::TableViewCell>(holder) &&
           !std::dynamic_pointer_cast<ui::CollectionViewCell>(holder))
        holder = holder->superview();
    if (!label || !holder) return false;
    const auto f = label->frame();
    return ui::sim::tap(holder, holder->convertPointFromView({f.midX(), f.midY()}, label->superview()));
}

}  // namespace rltest
