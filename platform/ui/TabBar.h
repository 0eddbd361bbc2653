#pragma once
// The bar of tabs at the bottom of a tab bar controller: one button per
// item (image over title, badge), the selected item drawn in the tint.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace ui {

class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();
    static std::shared_ptr<TabBar> create() { return std::make_shared<TabBar>(); }
    std::string className() const override { return "TabBar"; }

    const std::vector<TabBarItemPtr>& items() const { return items_; }
    void setItems(std::vector<TabBarItemPtr> items, bool animated = false);
    TabBarItemPtr selectedItem() const { return selected_; }
    void setSelectedItem(const TabBarItemPtr& item);
    // The view of the item at `index` (nullptr when out of range).
    std::shared_ptr<View> viewForItemAtIndex(size_t index) const;

    std::optional<Color> barTintColor;
    std::optional<Color> selectedImageTintColor;
    ImagePtr backgroundImage;
    ImagePtr selectionIndicatorImage;
    ImagePtr shadowImage;
    bool translucent = true;

    // A tap on an item (set by the tab bar controller). Taps on disabled
    // items do not reach it.
    std::function<void(size_t index)> onTap;
    // What a tap on the item at `index` does; false when out of range or disabled.
    bool tapItem(size_t index);

    struct Appearance {
        std::optional<Color> tintColor;
        std::optional<Color> barTintColor;
        std::optional<Color> selectedImageTintColor;
        ImagePtr backgroundImage;
        ImagePtr selectionIndicatorImage;
        ImagePtr shadowImage;
    };
    static Appearance& appearance();

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : bounds().width(), kHeight}; }

private:
    void rebuild();
    std::vector<TabBarItemPtr> items_;
    std::vector<std::shared_ptr<View>> views_;
    TabBarItemPtr selected_;
};

}  // namespace ui
