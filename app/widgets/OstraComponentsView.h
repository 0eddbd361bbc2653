#pragma once
// A short run of icons and texts (trip cards, day headers, flight and hotel
// rows, profile lines), built from items instead of laid out by hand: left
// to right at a fixed height, top to bottom, or left to right straight into
// another view. A total width can be imposed; the (last) item marked
// auto-fitting then absorbs the overflow. Action items become buttons.
//
// Changing the list shows nothing until the next render; each render
// replaces the views of the previous one. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// One icon or text of the row, with its own margin, font and colour.
class OstraAttrItem {
public:
    virtual ~OstraAttrItem() = default;

    // When set, the item is an icon and `text` is not used.
    ui::ImagePtr image;
    std::string text;
    gfx::FontPtr font;  // nullptr: the system font of 17
    gfx::Color color = gfx::Color::clear();
    // x: gap before the item; y: offset from the top.
    gfx::Point margin;
    // The icon is shown at its size divided by this (vertical layout,
    // drawing into another view, width fitting). Not above 0: 1.
    double imageScale = 1.0;
    // The text's width when above 0; width fitting overwrites it.
    double width = 0;
    bool autoFitWidth = false;
    std::optional<gfx::Color> shadowColor;  // none: no shadow
    gfx::Size shadowOffset;
};

// An item shown as a button (horizontal layouts only).
class OstraActionItem : public OstraAttrItem {
public:
    std::function<void()> action;
    ui::ImagePtr hightlightImage;  // the button's picture while pressed
    // Runs `action` when set.
    void onAction();
};

class OstraComponentsView : public ui::View {
public:
    static constexpr double kIconWidth = 16;
    static constexpr double kIconHeight = 18;

    explicit OstraComponentsView(const ui::Rect& frame = {});
    static std::shared_ptr<OstraComponentsView> create(const ui::Rect& frame = {}) {
        return std::make_shared<OstraComponentsView>(frame);
    }
    std::string className() const override { return "OstraComponentsView"; }

    std::vector<std::shared_ptr<OstraAttrItem>> items;
    // The height given to the last horizontal render.
    double height = 0;
    double maxWidth() const { return maxWidth_; }
    // The allowed total width of a horizontal render; 0 for no limit.
    void setMaxWidth(double width) { maxWidth_ = width; }

    void appendItem(const std::shared_ptr<OstraAttrItem>& item);
    // Out-of-range indices change nothing.
    void removeItemAtIndex(size_t index);
    void updateItem(const std::shared_ptr<OstraAttrItem>& item, size_t index);
    void clearItems();

    // Left to right inside this view; the frame becomes (left, top, used width, height).
    void renderWithLeft(double left, double top, double height);
    // Top to bottom inside this view; the frame becomes (left, top, widest item, used height).
    void renderVerticalWithLeft(double left, double top);
    // Left to right straight into `view` inside `bounds` (fitted to its
    // width when that is above 0). This view's frame stays; `view` is not
    // cleared first (its owner does that).
    void drawAtView(const std::shared_ptr<ui::View>& view, const ui::Rect& bounds);

    // The single-line size of an item's text in its font, rounded up to whole points.
    static gfx::Size textSize(const OstraAttrItem& item);
    static double textWidth(const OstraAttrItem& item);

private:
    // Sets every item's width; the last auto-fitting one gives up what
    // passes `allowed`.
    void fitWidths(double allowed);
    // Adds the views of a horizontal run to `target`, from `x`; answers the end x.
    double layoutHorizontally(const std::shared_ptr<ui::View>& target, double x, double y, double h, bool intoOther);
    double maxWidth_ = 0;
};
