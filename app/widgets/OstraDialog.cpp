/*
 * Holds itself through `self_`; the click moves that reference to a local, so ok() or cancel()
 * runs on a live object.
 */
#include "app/widgets/OstraDialog.h"

void OstraDialog::init() { self_ = shared_from_this(); }

void OstraDialog::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    auto keep = std::move(self_);  // released when this call ends
    if (index == alert.firstOtherButtonIndex())
        ok();
    else if (index == alert.cancelButtonIndex)
        cancel();
}
