#pragma once
// A text field's placeholder set by translation key (the
// "localizedPlaceholder" attribute of interface files).
#include <string>

#include "platform/ui/TextField.h"

namespace Localization {

// The placeholder becomes the default table's text for `key` (the key
// itself when the table lacks it).
void setLocalizedPlaceholder(ui::TextField& field, const std::string& key);

}  // namespace Localization
