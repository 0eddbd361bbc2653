#pragma once
// Leaving an editor with what the user typed and did not save: the screen
// says so (RLLeaveQuestion), the back swipes then run its own back action
// instead of popping it (RLNavigationController), and the back action asks
// the editors' question (askSaveOrDiscard). Main loop only.
#include <functional>

class RLLeaveQuestion {
public:
    virtual ~RLLeaveQuestion() = default;
    // Leaving now would lose something the user typed or chose.
    [[nodiscard]] virtual bool hasUnsavedInput() const = 0;
    // The back action: asks, then leaves or stays.
    virtual void leaveAsking() = 0;
};

namespace leavequestion {

// The editors' question, without title: the text of `questionKey` (what
// would be lost, in the editor's words: "SAVE_SETTING_OR_NOT" for settings,
// "REVIEW_LEAVE_PROMPT" for a review) with "GIVEUP" (the cancel button, runs
// onDiscard) and "SAVE" (runs onSave).
void askSaveOrDiscard(const char* questionKey, std::function<void()> onDiscard, std::function<void()> onSave);

}  // namespace leavequestion
