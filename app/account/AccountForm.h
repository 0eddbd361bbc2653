#pragma once
// What the sign-in and sign-up forms share: their scroll view's rules, the
// tall screen's lower form, and the password sign-in request. Main loop only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ScrollView;
class View;
}  // namespace ui
class OstraJsonRequest;
class OstraViewControllerBase;

namespace account {

// Both forms lie over the same background: its logo text ends this far down
// the form, and a lifted form keeps its fields below it.
inline constexpr double kLogoTextBottom = 160;
// A lifted form's button sits this far above the keyboard.
inline constexpr double kKeyboardGap = 8;
// The shortest password a new account takes, in characters (UTF-16 units);
// the sign-up fields say so (REGISTER_PASSWORD), and so does the service.
inline constexpr size_t kMinPasswordLength = 6;

[[nodiscard]] bool isLongEnoughPassword(const std::string& password);
// What makes a password unusable whatever its length, as the key of the text
// that says so: a control character (a pasted tab or line break could never
// be typed again) or no character that shows (six zero-width spaces look
// like nothing). nullopt when there is neither; the service refuses both.
[[nodiscard]] std::optional<std::string> unusablePasswordKey(const std::string& password);

// The form cannot be pulled down: an offset at or above the top goes back
// to (0, 0) at once.
void keepFormFromPullingDown(ui::ScrollView& form);
// The keyboard went: no scrolling, back to the top (animated).
void scrollFormBack(ui::ScrollView& form);
// On a screen taller than 500 points every control of the form but
// `except` (the back button) sits 5 points lower.
void lowerFormOnTallScreen(ui::ScrollView& form, const std::shared_ptr<ui::View>& except);
// The offset that lifts the form just enough while `edited` has the
// keyboard: the field, and `lowest` (the form's button) when it can, `gap`
// points above the keyboard, without lifting `highest` (the first field)
// over `ceiling` (the bottom of the background's logo text) unless the
// edited field needs it. Frames in the form's content, `ceiling` in the
// form's own frame; never below 0.
double liftOverKeyboard(const ui::ScrollView& form, const ui::View& edited, const ui::View& lowest,
                        const ui::View& highest, double ceiling, double gap);
// POST "accounts/login/" with "username" and "password" as typed, the
// screen as delegate, error title ERROR_LOGIN_FAIL, tagged `tag`; started.
std::shared_ptr<OstraJsonRequest> startPasswordSignIn(OstraViewControllerBase& screen, const std::string& username,
                                                      const std::string& password, int tag);

}  // namespace account
