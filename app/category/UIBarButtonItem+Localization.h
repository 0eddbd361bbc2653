#pragma once
// Translated bar-button titles set by key (interface files carry the key).
#include <memory>
#include <string>

#include "platform/ui/BarButtonItem.h"

namespace Localization {

// The title becomes the default table's text for `key` (the key itself
// when the table lacks it).
void setLocalizedTitle(ui::BarButtonItem& item, const std::string& key);

}  // namespace Localization
