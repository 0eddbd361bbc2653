// The localized-text setters of labels, text fields and buttons.
#include "app/category/UIButton+Localization.h"
#include "app/category/UILabel+Localization.h"
#include "app/category/UITextField+Localization.h"
#include "platform/core/Bundle.h"

namespace Localization {

void setLocalizedText(ui::Label& label, const std::string& key) { label.setText(core::localized(key)); }

void setLocalizedPlaceholder(ui::TextField& field, const std::string& key) {
    field.placeholder = core::localized(key);
    // The placeholder is assigned as a member, so the redraw is requested explicitly.
    field.setNeedsDisplay();
}

void setLocalizedTitle(ui::Button& button, const std::string& key) {
    button.setTitle(core::localized(key), ui::ControlStateNormal);
}

void setTitle(ui::Button& button, const std::string& key) { setLocalizedTitle(button, key); }

void load() {
    // Lets the button class localize a title attribute without depending on this code. Run it
    // before building buttons that rely on the attribute, since titles applied earlier do not pass
    // through the hook.
    ui::Button::titleAttributeHook = [](ui::Button& button, const std::string& key) { setTitle(button, key); };
}

}  // namespace Localization
