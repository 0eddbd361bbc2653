/*
 * Refuses four edit actions by name; the base class decides the rest.
 */
#include "app/widgets/RLTextField.h"

bool RLTextField::canPerformAction(const std::string& action) const {
    if (action == "paste:" || action == "select:" || action == "selectAll:" || action == "cut:") return false;
    return ui::TextField::canPerformAction(action);
}
