#pragma once
// A label's text set by translation key (interface files carry the key as
// the "localizedText" attribute).
#include <string>

#include "platform/ui/Label.h"

namespace Localization {

// The text becomes the default table's text for `key` (the key itself
// when the table lacks it).
void setLocalizedText(ui::Label& label, const std::string& key);

}  // namespace Localization
