/*
 * Asks the screen first when return is pressed; the trimmed text counts only if no search begins.
 * isActive changes before the screen is told, so its callback already reads the new value.
 */
#include "app/widgets/RLSearchDisplayController.h"

#include "app/category/NSString+Ostra.h"
#include "platform/core/ThreadCheck.h"

void RLSearchDisplayController::setSearchField(const std::shared_ptr<ui::TextField>& field) {
    searchField_ = field;
    // shared_from_this needs a shared owner, which create() provides.
    if (field) field->setDelegate(shared_from_this());
}

bool RLSearchDisplayController::shouldEndSearch() const {
    return !searchField_ || Ostra::stringBytrimmingWhiteSpaces(searchField_->text()).empty();
}

bool RLSearchDisplayController::textFieldShouldReturn(ui::TextField& textField) {
    RL_ASSERT_MAIN_THREAD();
    (void)textField;
    auto screen = searchContentsController.lock();
    if (!screen) return true;
    const std::optional<bool> allowed = screen->searchDisplayControllerShouldBeginSearch(*this);
    // An allowed search begins even with an empty field, since this test never looks at the text.
    if (allowed.value_or(true) && screen->respondsToDidBeginSearch()) {
        isActive = true;
        if (searchField_) searchField_->resignFirstResponder();
        screen->searchDisplayControllerDidBeginSearch(*this);
    } else if (shouldEndSearch() && screen->respondsToDidEndSearch()) {
        isActive = false;
        if (searchField_) searchField_->resignFirstResponder();
        screen->searchDisplayControllerDidEndSearch(*this);
    }
    return true;
}
