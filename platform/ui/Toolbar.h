#pragma once
// A toolbar: bar button items in a row (titles, images, system items,
// custom views, fixed and flexible spaces). Flexible spaces share the room
// the other items leave; fixed spaces take their width. Style: bar style,
// translucency, tint and bar tint, background images per position and bar
// metrics, shadow image; new toolbars start from the shared appearance.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarPosition { Any, Bottom, Top };
// Default: 44-point bars; LandscapePhone: the 32-point bars of a phone on its side.
enum class BarMetrics { Default, LandscapePhone };

class Toolbar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kEdge = 12;
    static constexpr double kGap = 10;

    Toolbar();
    explicit Toolbar(const Rect& frame);
    static std::shared_ptr<Toolbar> create(const Rect& frame = {0, 0, 320, kHeight}) {
        return std::make_shared<Toolbar>(frame);
    }
    std::string className() const override { return "Toolbar"; }

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    // The view shown for an item (nullptr for spaces and items not on the bar).
    std::shared_ptr<View> viewForItem(const BarButtonItemPtr& item) const;

    BarStyle barStyle = BarStyle::Default;
    bool translucent = true;
    std::optional<Color> barTintColor;
    // Looked up for the bar's metrics (by its height), then for any position.
    ImagePtr backgroundImage(BarPosition position, BarMetrics metrics) const;
    void setBackgroundImage(ImagePtr image, BarPosition position, BarMetrics metrics);
    ImagePtr shadowImage;

    struct Appearance {
        std::optional<BarStyle> barStyle;
        std::optional<bool> translucent;
        std::optional<Color> tintColor;
        std::optional<Color> barTintColor;
        std::map<std::pair<BarPosition, BarMetrics>, ImagePtr> backgroundImages;
    };
    // What new toolbars start from; reset between tests.
    static Appearance& appearance();

    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 320, kHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    void rebuild();
    Color foreground() const;

    std::vector<BarButtonItemPtr> items_;
    std::vector<std::pair<BarButtonItemPtr, std::shared_ptr<View>>> shown_;
    std::map<std::pair<BarPosition, BarMetrics>, ImagePtr> backgrounds_;
};

using ToolbarPtr = std::shared_ptr<Toolbar>;

}  // namespace ui
