#pragma once
// A button's normal-state title set by translation key: "localizedTitle"
// and, for every button of the app, the one-argument title setter
// (ui::Button::setTitleAttribute, the "title" key of interface files).
#include <string>

#include "platform/ui/Button.h"

namespace Localization {

// The normal state's title becomes the default table's text for `key`
// (the key itself when the table lacks it).
void setLocalizedTitle(ui::Button& button, const std::string& key);
// The same; what the one-argument setter does once load() ran.
void setTitle(ui::Button& button, const std::string& key);

// Makes the one-argument title setter of every button translate its text
// (ui::Button::titleAttributeHook). The app runs it at launch; a process
// reset removes it.
void load();

}  // namespace Localization
