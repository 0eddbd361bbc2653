/*
 * Translates once, at the call: the title keeps that text until set again.
 */
#include "app/category/UIBarButtonItem+Localization.h"

#include "platform/core/Bundle.h"

namespace Localization {

void setLocalizedTitle(ui::BarButtonItem& item, const std::string& key) { item.title = core::localized(key); }

}  // namespace Localization
