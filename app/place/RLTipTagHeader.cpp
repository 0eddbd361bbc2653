/*
 * Keeps one tab of a group selected and builds a header of such tabs from a list of tags. Taps and
 * selectTabAtIndex both end in onTab, which moves the selected flag, stores the index and then
 * calls selectionBlock, so a selection made by code is reported too. In the header, configTabs
 * runs createTabs before layoutTabs, because the layout reads the widths the new tabs got from
 * their titles. Tabs fill line after line, and the more button only switches the header's height.
 */
#include "app/place/RLTipTagHeader.h"

#include <algorithm>

#include "app/category/UIImage+Color.h"
#include "app/category/UIView+shadow.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// ---- Single selection ----

void RLSingleSelectionView::wireTab(const std::shared_ptr<ui::Control>& tab) {
    // The view owns its tabs and each tab owns this action, so a strong reference here would keep
    // them all alive in a cycle.
    std::weak_ptr<RLSingleSelectionView> weak = sharedAs<RLSingleSelectionView>();
    tab->addAction(
        [weak](const std::shared_ptr<ui::Control>& sender, const ui::Event*) {
            if (auto self = weak.lock()) self->onTab(sender);
        },
        ui::ControlEventTouchUpInside);
}

void RLSingleSelectionView::awakeFromNib() {
    tabs.clear();
    for (const auto& sub : subviews())
        if (auto control = std::dynamic_pointer_cast<ui::Control>(sub)) {
            tabs.push_back(control);
            wireTab(control);
        }
    // With -1 onTab finds no earlier tab to deselect. Without tabs the next call stores and
    // reports kNotFound.
    selectedIndex = -1;
    selectTabAtIndex(0);
}

std::shared_ptr<ui::Control> RLSingleSelectionView::tabAtIndex(int index) const {
    // The negative check comes first, since a cast of -1 to size_t would turn it into a huge
    // number.
    if (index < 0 || static_cast<size_t>(index) >= tabs.size()) return nullptr;
    return tabs[static_cast<size_t>(index)];
}

void RLSingleSelectionView::onTab(const std::shared_ptr<ui::Control>& tab) {
    auto found = std::find(tabs.begin(), tabs.end(), tab);
    const int index = tab && found != tabs.end() ? static_cast<int>(found - tabs.begin()) : kNotFound;
    // Deselecting before selecting keeps a tab selected when it is tapped again. With 0 selected,
    // a tap on the third tab clears tab 0, stores 2 and sets tab 2; kNotFound matches no tab, so
    // nothing is set.
    if (auto old = tabAtIndex(selectedIndex)) old->setSelected(false);
    selectedIndex = index;
    if (auto now = tabAtIndex(selectedIndex)) now->setSelected(true);
    if (selectionBlock) selectionBlock(selectedIndex);
}

void RLSingleSelectionView::selectTabAtIndex(int index) { onTab(tabAtIndex(index)); }

// ---- Tag tabs ----

void RLTipTagButton::updateUI() {
    setBackgroundImage(Color::imageFromColor(gfx::Color::lightGray()), ui::ControlStateNormal);
    setBackgroundImage(Color::imageFromColor(gfx::Color::darkGray()), ui::ControlStateHighlighted);
    const auto cyan = Color::imageFromColor(gfx::Color(0, 1, 1));
    setBackgroundImage(cyan, ui::ControlStateSelected);
    // The combined state is set as well, so a selected tab stays cyan while it is pressed.
    setBackgroundImage(cyan, ui::ControlStateSelected | ui::ControlStateHighlighted);
    titleEdgeInsets = ui::EdgeInsets{0, -5, 0, -5};
    sizeToFit();
    Shadow::roundLeftRight(sharedAs<ui::View>());
}

void RLTipTagMoreButton::updateUI() {
    setTitle(core::localized("更多"), ui::ControlStateNormal);
    titleEdgeInsets = ui::EdgeInsets{3, -5, 3, -5};
    sizeToFit();
}

// ---- Tag header ----

void RLTipTagHeader::configTabs() {
    createTabs();
    layoutTabs();
    selectedIndex = -1;
    selectTabAtIndex(0);
}

void RLTipTagHeader::createTabs() {
    for (const auto& tab : tabs) tab->removeFromSuperview();
    tabs.clear();
    for (const auto& tag : tagList) {
        auto button = std::make_shared<RLTipTagButton>();
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
        button->setTitle(tag ? tag->tagName() : std::nullopt, ui::ControlStateNormal);
        // Sizes the tab to its title, so it has to follow both the font and the title.
        button->updateUI();
        wireTab(button);
        tabs.push_back(button);
    }
}

void RLTipTagHeader::layoutTabs() {
    if (tagList.empty()) return;
    const double width = bounds().width() - 2 * kSideMargin;
    if (showMoreButton) {
        // Made once and kept for later layouts, so its action is added a single time.
        if (!moreButton) {
            moreButton = std::make_shared<RLTipTagMoreButton>();
            std::weak_ptr<RLTipTagHeader> weak = sharedAs<RLTipTagHeader>();
            moreButton->addAction(
                [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                    if (auto self = weak.lock()) self->onMoreTag();
                },
                ui::ControlEventTouchUpInside);
        }
        moreButton->updateUI();
        auto frame = moreButton->frame();
        // Right-aligned inside the margins: in a header 320 wide, a button 40 wide goes to x = 10
        // + 300 - 40 = 270.
        moreButton->setFrame({kSideMargin + width - frame.width(), 12, frame.width(), frame.height()});
        addSubview(moreButton);
    }
    lines_ = 0;
    int index = 0;
    const int count = static_cast<int>(tabs.size());
    while (index < count) {
        // Only the first line gives up room for the more button: 300 - 40 - 8 = 252 in that
        // example, then 300 for later lines.
        const double lineWidth =
            lines_ == 0 && showMoreButton && moreButton ? width - moreButton->frame().width() - kTabSpacing : width;
        index = layoutTabsInOneLineAtIndex(index, lineWidth);
        ++lines_;
    }
}

int RLTipTagHeader::layoutTabsInOneLineAtIndex(int start, double width) {
    const int count = static_cast<int>(tabs.size());
    double x = kSideMargin;
    const double y = 12 + kLineHeight * lines_;
    int index = start;
    while (index < count) {
        auto tab = tabs[static_cast<size_t>(index)];
        auto frame = tab->frame();
        // A tab wider than the line still takes a line of its own.
        if (index > start && x - kSideMargin + frame.width() > width) break;
        tab->setFrame({x, y, frame.width(), frame.height()});
        addSubview(tab);
        x += frame.width() + kTabSpacing;
        ++index;
    }
    return std::max(index, start + 1);
}

void RLTipTagHeader::onMoreTag() {
    std::weak_ptr<RLTipTagHeader> weak = sharedAs<RLTipTagHeader>();
    ui::View::animate(0.4, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The height changes first, then the header is handed to its table again so that the table
        // picks up the new size.
        self->setExpanded(!self->expanded_);
        if (auto table = self->tableView.lock()) table->setTableHeaderView(self);
    });
}

void RLTipTagHeader::setExpanded(bool expanded) {
    expanded_ = expanded;
    auto frame = this->frame();
    // Tabs are not laid out again. The second line starts at 12 + 38 = 50, just below the
    // collapsed height, so expanding makes room for it.
    setFrame({frame.x(), frame.y(), frame.width(), expanded ? kExpandedHeight : kCollapsedHeight});
}
