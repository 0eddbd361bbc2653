#pragma once
// A tab bar whose buttons sit side by side in a horizontal scroll view,
// 15 points from either end. On a change of tab a highlight slides from the
// old button to the new one in 0.3 s (the bar takes no touches meanwhile),
// and the strip scrolls so that up to two further tabs in the direction of
// travel (or the end margin) come into view. Switching to the selected tab
// never animates.
//
// The buttons are the scroll view's button subviews when awakeFromNib runs
// (their width, y and height kept). The owner keeps selectedIndex and
// previousIndex naming existing buttons after removing one.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/shell/RLTabBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

class RLSlideTabBar : public RLTabBar {
public:
    static constexpr double kMargin = 15;
    static constexpr double kSlideDuration = 0.3;

    using RLTabBar::RLTabBar;
    std::string className() const override { return "RLSlideTabBar"; }

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> bgView;
    int previousIndex = -1;
    // The sliding highlight while a switch animates; nullptr otherwise.
    const std::shared_ptr<ui::ImageView>& selectionBgView() const { return selectionBgView_; }
    // "destination_place_bar_item", stretchable (caps 0, 15, 35, 15).
    static ui::ImagePtr highlightImage();

    void awakeFromNib() override;
    void removeItem(const std::shared_ptr<ui::Button>& button) override;
    void switchToIndex(int index) override;
    void switchToIndex(int index, bool animated);
    void adjustScrollOffsetForTargetIndex(int index);

private:
    std::shared_ptr<ui::Button> itemAt(int index) const { return isValidIndex(index) ? items[size_t(index)] : nullptr; }
    void addItemActions(const std::shared_ptr<ui::Button>& button);
    void switchTo(int index, bool animated, bool scrollWhenSame);
    // Places the buttons from the left margin on; the content follows.
    void layoutItems();
    std::shared_ptr<ui::ImageView> selectionBgView_;
};
