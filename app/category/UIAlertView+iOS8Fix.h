#pragma once
// Alert texts on systems from 8.0 on, where an alert's message runs into
// its title and an untitled alert shows its message small: a titled alert's
// message starts on a new line, and an untitled alert shows its message as
// title. Installed for every alert (ui::AlertView::setInitializerHook).
#include "platform/ui/AlertView.h"

namespace iOS8Fix {

// Installs swizzled_initWithTitle as the alert initializer's rewrite when
// the system version is 8.0 or later; on earlier systems nothing changes.
// The app runs it at launch; a process reset removes it.
void load();

// Title and message: the message becomes "\n" + message. Title without a
// message: no message. No title (or an empty one): the message becomes
// the title and the message goes. All other-button titles are kept.
void swizzled_initWithTitle(ui::AlertView::Texts& texts);

}  // namespace iOS8Fix
