#include "platform/ui/BarButtonItem.h"

#include "platform/core/Reset.h"
#include "platform/ui/SystemChrome.h"

namespace ui {

BarButtonItem::Appearance& BarButtonItem::appearance() {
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
    if (item == BarButtonSystemItem::Done) i->style = BarButtonItemStyle::Done;
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(const std::shared_ptr<View>& view) {
    auto i = std::make_shared<BarButtonItem>();
    i->customView = view;
    return i;
}

bool BarButtonItem::press() {
    if (!enabled || !action || isSpace()) return false;
    auto keep = shared_from_this();  // the action may drop the item from its bar
    action(*this);
    return true;
}

std::string BarButtonItem::displayTitle() const {
    if (!title.empty() || !systemItem) return title;
    switch (*systemItem) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Add: return "+";
        case BarButtonSystemItem::Undo: return "Undo";
        case BarButtonSystemItem::Redo: return "Redo";
        default: return "";
    }
}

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
    auto merge = [&out](const std::map<unsigned, TextAttributes>& m, unsigned s) {
        auto it = m.find(s);
        if (it == m.end()) return;
        if (!out.font) out.font = it->second.font;
        if (!out.textColor) out.textColor = it->second.textColor;
        if (!out.shadowColor) {
            out.shadowColor = it->second.shadowColor;
            out.shadowOffset = it->second.shadowOffset;
        }
    };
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
    return backgroundImage(state);
}

std::shared_ptr<View> BarButtonItem::makeView(Color foreground, const std::string& container) {
    if (customView) return customView;
    if (isSpace()) return nullptr;
    TextAttributes attrs = titleTextAttributes(enabled ? BarItemStateNormal : BarItemStateDisabled, container);
    std::optional<Color> tint = tintColor;
    if (!tint && !container.empty()) tint = appearanceWhenContainedIn(container).tintColor;
    Color color = attrs.textColor ? *attrs.textColor : tint.value_or(foreground);
    auto font = attrs.font ? attrs.font
                           : (style == BarButtonItemStyle::Done ? gfx::Font::boldSystemFontOfSize(17)
                                                                : gfx::Font::systemFontOfSize(17));
    std::weak_ptr<BarButtonItem> weak = shared_from_this();
    auto button = ChromeButton::create(displayTitle(), font, color, [weak] {
        if (auto i = weak.lock()) i->press();
    });
    button->image = image;
    button->backgroundImage = backgroundImage(BarItemStateNormal, container);
    button->enabled = enabled;
    button->accessibilityLabel = displayTitle();
    return button;
}

}  // namespace ui
