#pragma once
// Tabs of tip tags that no screen builds in code today; interface files may
// use them.
//
// RLSingleSelectionView: its controls act as tabs of which exactly one is
// selected; every selection (also of the selected tab again) reports the
// index to selectionBlock. An index outside the tabs deselects and reports
// kNotFound.
//
// RLTipTagHeader: a tag filter header on it, one RLTipTagButton per tag of
// tagList laid out in lines (each line holds at least one tab, so the
// layout always ends), an optional RLTipTagMoreButton at the end of the
// first line that expands the header from 50 to 100 points (the table it
// heads takes the new height).
//
// Main loop only.
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "app/model/RLTipTag.h"
#include "platform/ui/Button.h"

namespace ui {
class TableView;
}

class RLSingleSelectionView : public ui::View {
public:
    static constexpr int kNotFound = INT_MAX;

    using ui::View::View;
    std::string className() const override { return "RLSingleSelectionView"; }

    // Collects the controls among the subviews as tabs, wires them to onTab
    // and selects the first (none without tabs).
    virtual void awakeFromNib();
    void onTab(const std::shared_ptr<ui::Control>& tab);
    // nullptr for a negative index or one past the tabs.
    std::shared_ptr<ui::Control> tabAtIndex(int index) const;
    void selectTabAtIndex(int index);
    std::shared_ptr<ui::Control> selectedTab() const { return tabAtIndex(selectedIndex); }

    std::vector<std::shared_ptr<ui::Control>> tabs;
    int selectedIndex = -1;
    std::function<void(int index)> selectionBlock;

protected:
    // Makes `tab` call onTab when tapped.
    void wireTab(const std::shared_ptr<ui::Control>& tab);
};

// A tag tab: grey, dark grey while pressed, cyan when selected; a pill.
class RLTipTagButton : public ui::Button {
public:
    using ui::Button::Button;
    std::string className() const override { return "RLTipTagButton"; }
    virtual void updateUI();
};

// The "more" tab (localised "更多"); it does not take the tag look.
class RLTipTagMoreButton : public RLTipTagButton {
public:
    using RLTipTagButton::RLTipTagButton;
    std::string className() const override { return "RLTipTagMoreButton"; }
    void updateUI() override;
};

class RLTipTagHeader : public RLSingleSelectionView {
public:
    static constexpr double kCollapsedHeight = 50;
    static constexpr double kExpandedHeight = 100;
    static constexpr double kLineHeight = 38;
    static constexpr double kTabSpacing = 8;
    static constexpr double kSideMargin = 10;

    using RLSingleSelectionView::RLSingleSelectionView;
    std::string className() const override { return "RLTipTagHeader"; }

    // Does nothing: a header from an interface file collects no tabs itself.
    void awakeFromNib() override {}
    // createTabs, layoutTabs, then the first tab selected.
    void configTabs();
    void createTabs();
    void layoutTabs();
    // Places tabs from `start` on one line `width` wide; answers the index
    // after the last one placed, at least start + 1.
    int layoutTabsInOneLineAtIndex(int start, double width);
    void onMoreTag();
    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }

    std::vector<std::shared_ptr<RLTipTag>> tagList;
    bool showMoreButton = false;
    std::shared_ptr<RLTipTagMoreButton> moreButton;
    std::weak_ptr<ui::TableView> tableView;

private:
    bool expanded_ = false;
    int lines_ = 0;
};
