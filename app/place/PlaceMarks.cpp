/*
 * Shows two messages about the user's place marks and keeps no state: an alert with a single
 * button, and a toast worded from a localised format and the place's name.
 */
#include "app/place/PlaceMarks.h"

#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"

namespace PlaceMarks {

void showCannotCancelBeenHere() {
    auto alert = ui::AlertView::create(std::nullopt, core::localized("CANNOT_CANCEL_BEEN_HERE"), nullptr,
                                       core::localized("CANCEL"));
    alert->show();
}

void toast(const char* key, const std::string& placeName) {
    ui::Toast::show(core::localized(core::localizedFormat(key, placeName)), ui::ToastPosition::Center, 2000);
}

}  // namespace PlaceMarks
