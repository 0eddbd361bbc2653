/*
 * Stores what a bar shows for one controller and reports each edit through changed(), which calls
 * onChange when one is set. The animated flags are ignored, so a change takes effect at once.
 */
#include "platform/ui/NavigationItem.h"

namespace ui {

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setTitleFit(LabelFit fit) {
    // An equal fit returns before changed(), so it causes no redraw; the other setters notify even
    // when the value is the same.
    if (fit == titleFit_) return;
    titleFit_ = fit;
    changed();
}

void NavigationItem::setTitleView(const std::shared_ptr<View>& view) {
    titleView_ = view;
    changed();
}

void NavigationItem::setLeftBarButtonItem(const BarButtonItemPtr& item, bool animated) {
    (void)animated;
    left_.clear();
    if (item) left_.push_back(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(const BarButtonItemPtr& item, bool animated) {
    (void)animated;
    right_.clear();
    if (item) right_.push_back(item);
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated) {
    (void)animated;
    left_.clear();
    // Null entries are dropped, so front() in the header's single-item getters gives nullptr only
    // for an empty side.
    for (auto& i : items)
        if (i) left_.push_back(i);
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated) {
    (void)animated;
    right_.clear();
    for (auto& i : items)
        if (i) right_.push_back(i);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
    (void)animated;
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
