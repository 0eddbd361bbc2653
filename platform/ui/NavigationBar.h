#pragma once
// The bar at the top of a navigation controller: a stack of navigation
// items, of which the top one is shown (title or title view, left and right
// items, a back button titled after the item below). Style: bar style,
// translucency, tint and bar tint, background image, title text attributes;
// new bars start from the shared appearance. Subclass it for a custom bar
// (layout and hit testing are virtual like any view's).
//
// A title wider than the room between the bar buttons shrinks its font, down
// to three quarters of its size, and is cut with an ellipsis beyond that (the
// item's titleFit says whether the title may show so).
//
// A custom title view is laid out at the size its owner gave it (its frame
// when the bar first shows it, or as the owner sets it later), narrowed to
// the room between the bar buttons and centred where that room allows; the
// narrowed frame never becomes the size asked for next time.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarStyle { Default, Black, BlackTranslucent };

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    NavigationBar();
    static std::shared_ptr<NavigationBar> create() { return std::make_shared<NavigationBar>(); }
    std::string className() const override { return "NavigationBar"; }

    // ---- Items ----
    const std::vector<NavigationItemPtr>& items() const { return items_; }
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    void pushNavigationItem(const NavigationItemPtr& item, bool animated = false);
    NavigationItemPtr popNavigationItemAnimated(bool animated = false);
    void setItems(std::vector<NavigationItemPtr> items, bool animated = false);

    // ---- Style ----
    BarStyle barStyle = BarStyle::Default;
    bool translucent = true;
    std::optional<Color> barTintColor;
    TextAttributes titleTextAttributes;
    ImagePtr backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    ImagePtr shadowImage;
    void setTitleTextAttributes(const TextAttributes& a) {
        titleTextAttributes = a;
        rebuild();
    }

    // The appearance new bars start from; reset between tests.
    struct Appearance {
        std::optional<BarStyle> barStyle;
        std::optional<bool> translucent;
        std::optional<Color> tintColor;
        std::optional<Color> barTintColor;
        ImagePtr backgroundImage;
        ImagePtr shadowImage;
        std::optional<TextAttributes> titleTextAttributes;
    };
    static Appearance& appearance();
    // The appearance of bars inside containers of that class (a navigation
    // controller's class name); it wins over appearance() where it says.
    static Appearance& appearanceWhenContainedIn(const std::string& containerClassName);
    // The class of the container the bar belongs to: its contained
    // appearance applies now, and its bar items take theirs.
    const std::string& containerClassName() const { return container_; }
    void setContainerClassName(const std::string& containerClassName);

    // ---- What is shown ----
    // The title shown for the top item ("" when it shows a title view).
    std::string displayedTitle() const;
    // The back button's title ("" when no back button shows).
    std::string backButtonTitle() const;
    std::shared_ptr<ChromeButton> backButtonView() const { return backButton_; }
    // The view shown for a bar item of the top item (nullptr when not shown).
    std::shared_ptr<View> viewForItem(const BarButtonItemPtr& item) const;
    // Set by the navigation controller: the back button was pressed.
    // Returns whether the pop happened.
    std::function<bool()> onBack;
    // Presses the back button as a tap would.
    bool pressBack();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : bounds().width(), kHeight}; }
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

    // Rebuilds the shown views from the top item (after any change).
    void rebuild();

private:
    void apply(const Appearance& a);
    Color foreground() const;

    std::vector<NavigationItemPtr> items_;
    std::string container_;
    ImagePtr backgroundImage_;
    std::vector<std::shared_ptr<View>> shown_;
    std::vector<std::pair<BarButtonItemPtr, std::shared_ptr<View>>> leftViews_, rightViews_;
    std::shared_ptr<ChromeButton> backButton_;
    std::shared_ptr<View> titleView_;
    // Title views' sizes as their owners asked, beside the frames the bar gave them.
    struct TitleViewSize {
        std::weak_ptr<View> view;
        Size asked;
        std::optional<Rect> laidOut;
    };
    std::vector<TitleViewSize> titleViewSizes_;
    TitleViewSize& titleViewSize(const std::shared_ptr<View>& view);
};

using NavigationBarPtr = std::shared_ptr<NavigationBar>;

}  // namespace ui
