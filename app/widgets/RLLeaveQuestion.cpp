/*
 * Shows the leave question as an alert, with its cancel button wired to discarding and its other
 * button to saving.
 */
#include "app/widgets/RLLeaveQuestion.h"

#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"

namespace leavequestion {

void askSaveOrDiscard(const char* questionKey, std::function<void()> onDiscard, std::function<void()> onSave) {
    RLAlertView::showWithTitle(
        std::nullopt, core::localized(questionKey), core::localized("GIVEUP"), {core::localized("SAVE")},
        [onSave](int, int) {
            // Calling an empty std::function would throw, so either callback may be left out.
            if (onSave) onSave();
        },
        [onDiscard] {
            if (onDiscard) onDiscard();
        });
}

}  // namespace leavequestion
