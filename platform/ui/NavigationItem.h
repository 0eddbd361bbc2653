#pragma once
// What a navigation bar shows for one controller: its title or title view,
// the left and right bar button items, the back item the next screen shows,
// and whether the back button is hidden. A bar showing this item redraws
// when it changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationItem {
public:
    explicit NavigationItem(std::string title = "") : title_(std::move(title)) {}
    static std::shared_ptr<NavigationItem> create(std::string title = "") {
        return std::make_shared<NavigationItem>(std::move(title));
    }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(const std::shared_ptr<View>& view);
    std::string prompt;
    // A title that is content of variable length (a trip's name) may show
    // shortened with an ellipsis where the bar has no room for it, even at
    // its smallest font; an interface title must fit.
    LabelFit titleFit() const { return titleFit_; }
    void setTitleFit(LabelFit fit);

    // The first of the left / right items (nullptr when none).
    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setLeftBarButtonItem(const BarButtonItemPtr& item, bool animated = false);
    void setRightBarButtonItem(const BarButtonItemPtr& item, bool animated = false);
    // Left items from the left edge inwards, right items from the right edge inwards.
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    // The item the next controller's back button shows (nullptr: this title).
    BarButtonItemPtr backBarButtonItem;
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton = false;

    // Set by the bar that shows the item; called after every change.
    std::function<void()> onChange;

private:
    void changed() {
        if (onChange) onChange();
    }
    std::string title_;
    LabelFit titleFit_ = LabelFit::Whole;
    std::shared_ptr<View> titleView_;
    std::vector<BarButtonItemPtr> left_;
    std::vector<BarButtonItemPtr> right_;
    bool hidesBackButton_ = false;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

}  // namespace ui
