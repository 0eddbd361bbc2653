/*
 * Writes the app's bar styling into the platform's shared appearance objects, which bars read when
 * they are made. setup() takes one of two paths by system version for the general look, then
 * overrides part of it for bars inside the image pickers. A last step restyles bar buttons on
 * tablets before 7.0.
 */
#include "app/category/UINavigationBar+RLUI.h"

#include "platform/core/ThreadCheck.h"
#include "platform/core/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"

namespace RLUI {

// setup() goes through these names on both version paths, so a class added here gets the picker
// look everywhere.
std::vector<std::string> imagePickerClassNames() { return {"ImagePickerController", "PIKImagePickerController"}; }

void setup() {
    RL_ASSERT_MAIN_THREAD();
    const gfx::Color shadowColor = gfx::RGB(46, 157, 171);
    const gfx::Size shadowOffset{0, -1};
    // A negative comparison means that the running system is older than 7.0.
    const bool before7 = core::Device::compareSystemVersion("7.0") < 0;

    auto& bar = ui::NavigationBar::appearance();
    ui::TextAttributes title;
    title.font = gfx::Font::systemFontOfSize(18);
    title.textColor = gfx::Color::white();
    if (before7) {
        bar.barStyle = ui::BarStyle::Black;
        title.shadowColor = shadowColor;
        title.shadowOffset = shadowOffset;
        // Assigned only after the shadow fields are filled in; the 7.0 path assigns the same title
        // without them.
        bar.titleTextAttributes = title;
        bar.backgroundImage = ui::imageNamed("navbar_blank");
    } else {
        bar.backgroundImage = ui::imageNamed("navbar_blank64");
        bar.barTintColor = gfx::RGB(74, 189, 204);
        bar.tintColor = gfx::Color::white();
        bar.titleTextAttributes = title;
    }

    // The pickers keep the system's own look, in black.
    for (const auto& picker : imagePickerClassNames()) {
        // Settings for a container are separate from the app-wide ones, so what is written here
        // leaves other bars alone.
        auto& inPicker = ui::NavigationBar::appearanceWhenContainedIn(picker);
        inPicker.barStyle = ui::BarStyle::Black;
        if (before7) {
            // The app-wide title shadow and picture stay out of the picker.
            inPicker.titleTextAttributes = ui::TextAttributes{};
            continue;
        }
        inPicker.tintColor = gfx::Color::white();
        ui::TextAttributes white;
        white.textColor = gfx::Color::white();
        // Button titles carry their own attributes, apart from the bar's tint, so white is set for
        // them as well.
        ui::BarButtonItem::appearanceWhenContainedIn(picker).titleAttributes[ui::BarItemStateNormal] = white;
    }

    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad && before7) {
        auto& item = ui::BarButtonItem::appearance();
        // A 1 x 1 picture takes the place of the system's button background in the normal state.
        item.backgroundImages[ui::BarItemStateNormal] = std::make_shared<const gfx::Image>(1, 1);
        ui::TextAttributes plain;
        plain.font = gfx::Font::systemFontOfSize(18);
        plain.shadowOffset = {0, 0};
        item.titleAttributes[ui::BarItemStateNormal] = plain;
        // The highlighted state gets the same attributes, so font and shadow do not change while a
        // button is pressed.
        item.titleAttributes[ui::BarItemStateHighlighted] = plain;
    }
}

}  // namespace RLUI
