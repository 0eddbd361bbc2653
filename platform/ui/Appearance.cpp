/*
 * Holds default colours by class name and copies one onto a view when the view has none of its
 * own, so applying the defaults again overwrites nothing.
 */
#include "platform/ui/Appearance.h"

#include <map>

#include "platform/core/Reset.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
std::map<std::string, ViewAppearance>& table() {
    // The map itself is never freed, but a reset clears it, so a reference from appearanceForClass
    // must not be kept across one.
    static auto* t = [] {
        auto* p = new std::map<std::string, ViewAppearance>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    return *t;
}
}  // namespace

ViewAppearance& appearanceForClass(const std::string& className) { return table()[className]; }

void applyClassAppearance(View& view) {
    auto& t = table();
    if (t.empty()) return;
    auto it = t.find(view.className());
    if (it == t.end()) return;
    if (it->second.backgroundColor && !view.backgroundColor()) view.setBackgroundColor(it->second.backgroundColor);
    if (it->second.tintColor && !view.tintColor) view.tintColor = it->second.tintColor;
}

}  // namespace ui
