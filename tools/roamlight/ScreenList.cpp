/*
 * Tells which registered screen classes can be opened by name, with the keys they accept, and
 * explains a refusal. Everything is read from the shared class registry. isOpenable decides for
 * both the printed list and whyNotOpenable, so the two agree; a change to what can be opened
 * belongs there.
 */
#include "tools/roamlight/ScreenList.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "app/shell/OstraViewControllerBase.h"
#include "app/shell/RLViewController.h"
#include "app/widgets/RLBaseDialog.h"
#include "platform/core/Format.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"

namespace runner {

namespace {

using Keys = std::vector<ui::ClassRegistry::KeyInfo>;

// The app's two screen bases, older first.
constexpr const char* kOlderBase = "OstraViewControllerBase";
// Both names are looked up in the registry as well as printed, so they have to match the names the
// classes are registered under.
constexpr const char* kNewerBase = "RLViewController";

ui::ClassRegistry& registry() { return ui::ClassRegistry::shared(); }

bool isAppScreenClass(const std::string& name) {
    return registry().isKindOf<OstraViewControllerBase>(name) || registry().isKindOf<RLViewController>(name);
}

// Navigation stacks of the app that bring their own first screen: --open
// presents them over the app, as their callers do.
bool isSelfRootedStack(const std::string& name) {
    return name == "PIKImagePickerController" || name == "RLPadImagePickerViewController";
}

// The kind of class is not enough: without a factory the registry cannot make an object from the
// name, which is how base classes drop out.
bool isOpenable(const std::string& name) {
    return (isAppScreenClass(name) || isSelfRootedStack(name)) && registry().hasFactory(name);
}

// Tests the older base only. Anything else gets the newer one, including a self-rooted stack that
// derives from neither.
const char* baseOf(const std::string& name) {
    return registry().isKindOf<OstraViewControllerBase>(name) ? kOlderBase : kNewerBase;
}

// Leaves out the keys the base class has too; screenList prints those once at its end instead of
// on every line.
Keys ownKeys(const std::string& name) {
    Keys keys = registry().keysOf(name);
    const Keys common = registry().keysOf(baseOf(name));
    std::erase_if(keys, [&](const auto& key) { return std::find(common.begin(), common.end(), key) != common.end(); });
    return keys;
}

// A key's type as a reader knows it: blocks and lists without their C++ spelling.
std::string shownType(const std::string& type) {
    if (type.starts_with("std::function<")) return "block";
    const std::string list = "std::vector<std::shared_ptr<";
    if (type.starts_with(list)) return "list of " + type.substr(list.size(), type.find('>') - list.size());
    // Has to come after the shared_ptr case, which begins with the same letters and says more:
    // "std::vector<std::shared_ptr<Photo>>" is shown as "list of Photo".
    if (type.starts_with("std::vector<")) return "list";
    return type;
}

std::string keyText(const Keys& keys) {
    std::string out;
    for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key.key + " (" + shownType(key.type) + ")";
    return out;
}

std::string lowered(std::string text) {
    // Taking unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values,
    // for which it is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::vector<ScreenEntry> openableScreens() {
    std::vector<ScreenEntry> screens;
    for (const auto& name : registry().classNames())
        if (isOpenable(name)) screens.push_back({name, ownKeys(name)});
    return screens;
}

std::string screenList() {
    const auto screens = openableScreens();
    size_t width = 0;
    for (const auto& screen : screens) width = std::max(width, screen.name.size());
    std::ostringstream out;
    out << "Screens --open takes, with the keys --set hands them (a number, a flag or a text can be given;\n"
           "keys that take an object are set by the screens that open them):\n";
    for (const auto& screen : screens) {
        out << "  " << screen.name;
        // Pads to the longest name plus two: with a longest name of 20, one of 15 gets 7 blanks.
        // The subtraction cannot wrap, because width is the maximum over these same screens.
        if (!screen.keys.empty()) out << std::string(width - screen.name.size() + 2, ' ') << keyText(screen.keys);
        out << "\n";
    }
    out << "Every older screen (" << kOlderBase << ") also takes: " << keyText(registry().keysOf(kOlderBase)) << "\n"
        << "Every newer screen (" << kNewerBase << ") also takes: " << keyText(registry().keysOf(kNewerBase)) << "\n";
    return out.str();
}

// An empty optional means the name can be opened; otherwise the result is a message for the user.
// An unregistered name is compared with the openable screens without regard to case, so a
// suggestion is always one that --open takes.
std::optional<std::string> whyNotOpenable(const std::string& name) {
    auto& r = registry();
    if (!r.isRegistered(name)) {
        for (const auto& screen : openableScreens())
            if (lowered(screen.name) == lowered(name))
                return core::format("no screen class %@ is registered; did you mean %@?", name, screen.name);
        return core::format("no screen class %@ is registered (roamlight --list shows the screens --open takes)", name);
    }
    if (isOpenable(name)) return std::nullopt;
    // The first test that fits names the kind, so the broad ones, ViewController and View, must
    // stay behind the narrower ones.
    std::string what;
    // isOpenable has already said no, so a screen class that gets here is one without a factory.
    if (isAppScreenClass(name))
        what = "a base class of screens: it makes no screen by name, its subclasses do";
    else if (r.isKindOf<ui::NavigationController>(name) || r.isKindOf<ui::TabBarController>(name))
        what = "a container of screens, not a screen: --open pushes a screen onto the app's own navigation stack";
    else if (r.isKindOf<ui::ViewController>(name))
        what = core::format("a view controller but not one of the app's screens (neither an %@ nor an %@)", kOlderBase,
                            kNewerBase);
    else if (r.isKindOf<RLBaseDialog>(name))
        what = "a dialog: a view the screen that needs it shows over itself, not a screen";
    else if (r.isKindOf<ui::TableViewCell>(name) || r.isKindOf<ui::CollectionReusableView>(name))
        what = "a list cell, not a screen";
    else if (r.isKindOf<ui::View>(name))
        what = "a view, not a screen";
    else
        what = "not a screen";
    return core::format("%@ is %@ (roamlight --list shows the screens --open takes)", name, what);
}

}  // namespace runner
