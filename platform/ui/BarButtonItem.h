#pragma once
// A button on a navigation bar or toolbar: a title, an image, a system item
// (Cancel, Done, Camera, flexible space, ...) or a custom view, with an
// action that runs when it is pressed (target-action as a block).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo
};

// Bar item and bar title text attributes (what is unset keeps the default).
struct TextAttributes {
    gfx::FontPtr font;
    std::optional<Color> textColor;
    std::optional<Color> shadowColor;
    Size shadowOffset;
};

// Control states as bits, for per-state bar item styling.
enum BarItemState : unsigned { BarItemStateNormal = 0, BarItemStateHighlighted = 1, BarItemStateDisabled = 2, BarItemStateSelected = 4 };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(const std::shared_ptr<View>& view);

    std::string title;
    ImagePtr image;
    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem;
    // When set, the bar shows this view as it is (its own actions apply).
    std::shared_ptr<View> customView;
    double width = 0;  // 0: sized to fit
    bool enabled = true;
    std::optional<Color> tintColor;
    int tag = 0;
    Action action;

    // Runs the action when enabled; returns whether it ran.
    bool press();
    // The title shown: the title, else the system item's ("Cancel", "Done", ...).
    std::string displayTitle() const;
    bool isSpace() const {
        return systemItem == BarButtonSystemItem::FlexibleSpace || systemItem == BarButtonSystemItem::FixedSpace;
    }

    void setBackgroundImage(ImagePtr image, unsigned state) { backgroundImages_[state] = std::move(image); }
    // The image for the state, else the normal one, else the appearance's.
    ImagePtr backgroundImage(unsigned state) const;
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state) { titleAttributes_[state] = attributes; }
    TextAttributes titleTextAttributes(unsigned state) const;

    // The appearance every item starts from (per state); reset between tests.
    struct Appearance {
        std::map<unsigned, ImagePtr> backgroundImages;
        std::map<unsigned, TextAttributes> titleAttributes;
        std::optional<Color> tintColor;
    };
    static Appearance& appearance();
    // The appearance of items on bars inside containers of that class
    // (a navigation controller's class name); it wins over appearance().
    static Appearance& appearanceWhenContainedIn(const std::string& containerClassName);
    // With the appearance of the container class first (empty: none).
    TextAttributes titleTextAttributes(unsigned state, const std::string& containerClassName) const;
    ImagePtr backgroundImage(unsigned state, const std::string& containerClassName) const;

    // The view a bar shows for this item: its custom view, else a button
    // pressing it, titled and coloured by its attributes (`foreground` when
    // none says otherwise). nullptr for spaces.
    std::shared_ptr<View> makeView(Color foreground, const std::string& containerClassName = "");

private:
    std::map<unsigned, ImagePtr> backgroundImages_;
    std::map<unsigned, TextAttributes> titleAttributes_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace ui
