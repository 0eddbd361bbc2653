#pragma once
// What table and collection cells share: a content view over a background
// and a selected background. The parts become the cell's subviews once the
// cell is owned (a view cannot take subviews while it is made, and a
// subclass's constructor may fill the content view before that); setters
// after that place their part at once. Main thread only.
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class CellParts {
public:
    explicit CellParts(const Rect& bounds) : content(View::create(bounds)) {}

    std::shared_ptr<View> content;
    std::shared_ptr<View> background;
    std::shared_ptr<View> selectedBackground;
    bool attached = false;

    // Places background, selected background and content in `cell` the
    // first time it is owned; true only that time.
    bool attach(View& cell);
    void setBackground(View& cell, const std::shared_ptr<View>& view);
    void setSelectedBackground(View& cell, const std::shared_ptr<View>& view);
    // The backgrounds fill `bounds`.
    void layout(const Rect& bounds);
    // The selected background shows while `on`.
    void showSelected(bool on);
};

}  // namespace ui
