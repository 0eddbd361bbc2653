/*
 * Builds bar items from a title, an image, a system item or a custom view, and turns them into the
 * views a bar shows. Styling is looked up in layers: the item's own settings, then the appearance
 * for a container class, then the shared appearance. makeView() resolves those layers into one
 * button at the moment it is called, so later changes to the item's look need a new view. A tap
 * travels back through press(), which checks the item's current state before running its action.
 * The two appearance stores are shared by the whole process and are emptied by reset hooks.
 */
#include "platform/ui/BarButtonItem.h"

#include <cmath>

#include "platform/core/Device.h"
#include "platform/core/Reset.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/SystemTexts.h"

namespace ui {

namespace {

// What a system item without a title is called (its accessibility label).
std::string systemItemName(BarButtonSystemItem item) {
    // Titled items end in the default case. makeView() asks for these names only when
    // displayTitle() is empty, and it has already turned spaces away.
    switch (item) {
        case BarButtonSystemItem::Compose: return "Compose";
        case BarButtonSystemItem::Reply: return "Reply";
        case BarButtonSystemItem::Action: return "Share";
        case BarButtonSystemItem::Organize: return "Organize";
        case BarButtonSystemItem::Bookmarks: return "Bookmarks";
        case BarButtonSystemItem::Search: return "Search";
        case BarButtonSystemItem::Refresh: return "Refresh";
        case BarButtonSystemItem::Stop: return "Stop";
        case BarButtonSystemItem::Camera: return "Camera";
        case BarButtonSystemItem::Trash: return "Delete";
        case BarButtonSystemItem::Play: return "Play";
        case BarButtonSystemItem::Pause: return "Pause";
        case BarButtonSystemItem::Rewind: return "Rewind";
        case BarButtonSystemItem::FastForward: return "Fast Forward";
        default: return "";
    }
}

// The glyph of a system item drawn as a picture (22 points square) in the
// bar's colour; nullptr for items that show a title or nothing.
ImagePtr systemItemIcon(BarButtonSystemItem item, Color color) {
    // Coordinates below are in points within the 22 by 22 square; the canvas takes the screen
    // scale so that the strokes suit the display.
    gfx::Canvas c({22, 22}, core::Device::screenScale());
    c.setLineWidth(1.6);
    gfx::Path p;
    switch (item) {
        case BarButtonSystemItem::Camera:
            c.strokeRoundedRect({2, 6, 18, 13}, 2.5, color);
            c.fillRect({7, 3.5, 8, 3}, color);
            c.strokeOval({7.5, 8.5, 7, 7}, color);
            break;
        case BarButtonSystemItem::Trash:
            c.strokeRect({5, 7, 12, 13}, color);
            c.drawLine({3, 5}, {19, 5}, color);
            c.strokeRect({9, 2.5, 4, 2.5}, color);
            break;
        case BarButtonSystemItem::Action:
            c.strokeRect({5, 9, 12, 11}, color);
            c.drawLine({11, 2}, {11, 14}, color);
            c.drawLine({7.5, 5.5}, {11, 2}, color);
            c.drawLine({14.5, 5.5}, {11, 2}, color);
            break;
        case BarButtonSystemItem::Search:
            // The lens has its centre at (8.5, 8.5) and radius 5.5. The handle starts at (12.5,
            // 12.5), about 5.66 from that centre, so it meets the rim without entering the lens.
            c.strokeOval({3, 3, 11, 11}, color);
            c.drawLine({12.5, 12.5}, {19, 19}, color);
            break;
        case BarButtonSystemItem::Refresh:
            // The arc starts at the top of the circle, (11, 12 - 7) = (11, 5), which is where both
            // strokes of the arrowhead below meet. Moving the centre or radius means moving those
            // strokes too.
            p.addArc({11, 12}, 7, -M_PI / 2, M_PI * 1.2, false);
            c.strokePath(p, color);
            c.drawLine({11, 5}, {8, 2.5}, color);
            c.drawLine({11, 5}, {8, 7.5}, color);
            break;
        case BarButtonSystemItem::Compose:
            c.strokeRect({3, 5, 13, 14}, color);
            c.drawLine({9, 13}, {19, 3}, color);
            break;
        case BarButtonSystemItem::Stop:
            c.drawLine({5, 5}, {17, 17}, color);
            c.drawLine({17, 5}, {5, 17}, color);
            break;
        case BarButtonSystemItem::Play:
            p.moveTo({6, 4});
            p.lineTo({18, 11});
            p.lineTo({6, 18});
            p.close();
            c.fillPath(p, color);
            break;
        case BarButtonSystemItem::Pause:
            c.fillRect({6, 4, 3.5, 14}, color);
            c.fillRect({12.5, 4, 3.5, 14}, color);
            break;
        default: return nullptr;
    }
    return std::make_shared<const gfx::Image>(c.image());
}

}  // namespace

BarButtonItem::Appearance& BarButtonItem::appearance() {
    // Allocated once on first use and not deleted, so the reference stays good during program
    // exit. The reset hook assigns a fresh value into the same object, which keeps references held
    // elsewhere valid.
    static Appearance* a = [] {
        auto* p = new Appearance();
        core::registerResetHook([p] { *p = Appearance(); });
        return p;
    }();
    return *a;
}

BarButtonItem::Appearance& BarButtonItem::appearanceWhenContainedIn(const std::string& containerClassName) {
    static auto* byContainer = [] {
        auto* p = new std::map<std::string, Appearance>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    // Asking for an unknown class name inserts an empty entry, even when the caller only reads.
    // Adding other entries leaves a returned reference valid, but the reset hook's clear() ends
    // its life, so don't hold one across a reset.
    return (*byContainer)[containerClassName];
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, BarButtonItemStyle style,
                                                        Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->title = title;
    i->style = style;
    i->action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style, Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->image = std::move(image);
    i->style = style;
    i->action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem item, Action action) {
    auto i = std::make_shared<BarButtonItem>();
    i->systemItem = item;
    i->action = std::move(action);
    // The Done style is what makes makeView() pick the bold font when no attribute sets one.
    if (item == BarButtonSystemItem::Done) i->style = BarButtonItemStyle::Done;
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(const std::shared_ptr<View>& view) {
    auto i = std::make_shared<BarButtonItem>();
    // No action is set here, so press() returns false for such an item unless one is assigned
    // later.
    i->customView = view;
    return i;
}

bool BarButtonItem::press() {
    // These checks come before shared_from_this(), which throws if no shared_ptr owns the item.
    if (!enabled || !action || isSpace()) return false;
    auto keep = shared_from_this();  // the action may drop the item from its bar
    action(*this);
    return true;
}

std::string BarButtonItem::displayTitle() const {
    // A title set by the caller replaces the system text, and an item with neither returns its
    // empty title.
    if (!title.empty() || !systemItem) return title;
    switch (*systemItem) {
        case BarButtonSystemItem::Done: return systemText(SystemText::Done);
        case BarButtonSystemItem::Cancel: return systemText(SystemText::Cancel);
        case BarButtonSystemItem::Edit: return systemText(SystemText::Edit);
        case BarButtonSystemItem::Save: return systemText(SystemText::Save);
        case BarButtonSystemItem::Add: return "+";
        case BarButtonSystemItem::Undo: return systemText(SystemText::Undo);
        case BarButtonSystemItem::Redo: return systemText(SystemText::Redo);
        // The empty result matters to makeView(): it marks a system item that is shown by a glyph
        // and needs a spoken name.
        default: return "";
    }
}

// An item's own normal image beats a shared image for the exact state. With an own Normal image
// and a shared Disabled one, asking for Disabled gives the own Normal image. An own entry holding
// nullptr counts as unset.
ImagePtr BarButtonItem::backgroundImage(unsigned state) const {
    auto it = backgroundImages_.find(state);
    if (it != backgroundImages_.end() && it->second) return it->second;
    it = backgroundImages_.find(BarItemStateNormal);
    if (it != backgroundImages_.end() && it->second) return it->second;
    auto& a = appearance().backgroundImages;
    auto ai = a.find(state);
    if (ai != a.end()) return ai->second;
    ai = a.find(BarItemStateNormal);
    return ai != a.end() ? ai->second : nullptr;
}

TextAttributes BarButtonItem::titleTextAttributes(unsigned state) const { return titleTextAttributes(state, ""); }

TextAttributes BarButtonItem::titleTextAttributes(unsigned state, const std::string& container) const {
    TextAttributes out;
    // Fills only the fields still unset, so the order of the calls below is the order of
    // precedence, field by field. If the item's Disabled entry has just a colour and its Normal
    // entry just a font, the result for Disabled has both.
    auto merge = [&out](const std::map<unsigned, TextAttributes>& m, unsigned s) {
        auto it = m.find(s);
        if (it == m.end()) return;
        if (!out.font) out.font = it->second.font;
        if (!out.textColor) out.textColor = it->second.textColor;
        // The offset is taken along with the colour, so a shadow colour is not paired with the
        // offset of another layer.
        if (!out.shadowColor) {
            out.shadowColor = it->second.shadowColor;
            out.shadowOffset = it->second.shadowOffset;
        }
    };
    // When state is already Normal, the second merge of each pair changes nothing.
    merge(titleAttributes_, state);
    merge(titleAttributes_, BarItemStateNormal);
    if (!container.empty()) {
        auto& contained = appearanceWhenContainedIn(container).titleAttributes;
        merge(contained, state);
        merge(contained, BarItemStateNormal);
    }
    merge(appearance().titleAttributes, state);
    merge(appearance().titleAttributes, BarItemStateNormal);
    return out;
}

ImagePtr BarButtonItem::backgroundImage(unsigned state, const std::string& container) const {
    for (unsigned s : {state, unsigned(BarItemStateNormal)})
        if (auto it = backgroundImages_.find(s); it != backgroundImages_.end() && it->second) return it->second;
    if (!container.empty()) {
        auto& images = appearanceWhenContainedIn(container).backgroundImages;
        for (unsigned s : {state, unsigned(BarItemStateNormal)})
            if (auto it = images.find(s); it != images.end() && it->second) return it->second;
    }
    // The item's own images gave nothing above, so this call finds nothing there either and goes
    // on to the shared appearance.
    return backgroundImage(state);
}

std::shared_ptr<View> BarButtonItem::makeView(Color foreground, const std::string& container) {
    // The same view object comes back on each call, whereas ordinary items get a new button each
    // time.
    if (customView) return customView;
    if (isSpace()) return nullptr;
    TextAttributes attrs = titleTextAttributes(enabled ? BarItemStateNormal : BarItemStateDisabled, container);
    // The colour is the first one found of the title attributes' colour, the item's tint, the
    // container's tint and the bar's foreground. It is used for the title and for a drawn glyph
    // alike.
    std::optional<Color> tint = tintColor;
    if (!tint && !container.empty()) tint = appearanceWhenContainedIn(container).tintColor;
    Color color = attrs.textColor ? *attrs.textColor : tint.value_or(foreground);
    auto font = attrs.font ? attrs.font
                           : (style == BarButtonItemStyle::Done ? gfx::Font::boldSystemFontOfSize(17)
                                                                : gfx::Font::systemFontOfSize(17));
    // The button holds the item weakly, so it doesn't keep the item alive; a tap after the item is
    // gone does nothing. The item must be owned by a shared_ptr here, or shared_from_this()
    // throws.
    std::weak_ptr<BarButtonItem> weak = shared_from_this();
    auto button = ChromeButton::create(displayTitle(), font, color, [weak] {
        if (auto i = weak.lock()) i->press();
    });
    button->image = image;
    // A system item shown as a picture gets its drawn glyph and its name.
    const bool icon = systemItem && title.empty() && displayTitle().empty();
    // An image set on the item wins over the glyph, but `icon` stays true, so the label below is
    // still the system item's name.
    if (!button->image && icon) button->image = systemItemIcon(*systemItem, color);
    button->backgroundImage = backgroundImage(BarItemStateNormal, container);
    button->enabled = enabled;
    button->accessibilityLabel = icon ? systemItemName(*systemItem) : displayTitle();
    return button;
}

}  // namespace ui
