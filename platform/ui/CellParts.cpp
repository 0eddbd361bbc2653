/*
 * Stacks a cell's optional background and selected background beneath its content; both setters
 * use the attached flag to choose between placing all parts for the first time and inserting just
 * the new view.
 */
#include "platform/ui/CellParts.h"

namespace ui {

bool CellParts::attach(View& cell) {
    // Until a shared_ptr owns the cell its weak_from_this is expired; attached then stays false,
    // so a later call can still place the parts.
    if (attached || cell.weak_from_this().expired()) return false;
    attached = true;
    size_t i = 0;
    if (background) cell.insertSubview(background, i++);
    if (selectedBackground) cell.insertSubview(selectedBackground, i++);
    // With both backgrounds the content lands at index 2, with one at 1, with none at 0.
    cell.insertSubview(content, i);
    return true;
}

void CellParts::setBackground(View& cell, const std::shared_ptr<View>& view) {
    if (background == view) return;
    if (background) background->removeFromSuperview();
    background = view;
    if (!attached)
        attach(cell);
    else if (view)
        cell.insertSubview(view, 0);
    cell.setNeedsLayout();
}

void CellParts::setSelectedBackground(View& cell, const std::shared_ptr<View>& view) {
    if (selectedBackground == view) return;
    if (selectedBackground) selectedBackground->removeFromSuperview();
    selectedBackground = view;
    if (!attached)
        attach(cell);
    else if (view)
        cell.insertSubviewBelow(view, content);
    cell.setNeedsLayout();
}

void CellParts::layout(const Rect& bounds) {
    if (background) background->setFrame(bounds);
    if (selectedBackground) selectedBackground->setFrame(bounds);
}

void CellParts::showSelected(bool on) {
    if (selectedBackground) selectedBackground->setHidden(!on);
}

}  // namespace ui
