#pragma once
// One dialog at a time. The questions the app asks of its own accord (a
// stamp earned by an upload in the background, the rating and sign-up
// prompts) come only while nothing else is up: no alert, action sheet,
// popover, one-time hint, slide-up sheet or in-screen dialog; otherwise they
// wait until nothing is, looked for every half second on the loop's clock,
// in the order they were asked.
//
// A screen that a link or an opened push brings opens at once, in front of
// whatever is up: the keyboard goes, the sheets, action sheets and popovers
// shown for the screen it covers close, and the alerts and hints up (things
// the user must answer) are set aside unanswered. They belong to the screen
// they were asked over and come back, once and in front, when that screen
// is what the user sees again; they go when that screen goes.
//
// A process reset drops whatever waits. Main loop only.
#include <functional>

namespace DialogTurn {

inline constexpr double kLookInterval = 0.5;

// Whether an alert, an action sheet, a popover, a hint overlay, a slide-up
// sheet or an in-screen dialog is on screen now.
[[nodiscard]] bool dialogOnScreen();
// What a question waiting for its turn does when a link opens a screen
// meanwhile: comes all the same (a stamp, a prompt about the app), or is
// dropped (a sheet about the trip the user saw, which does not belong over
// another page).
enum class Asked { Anyway, UnlessALinkOpens };
// Where a question may come: over any screen, or only over the app's own
// screens (never over a web page the user reads, where it would seem the
// page's own).
enum class Over { AnyScreen, AppScreens };
// Runs `ask` at once when no dialog is on screen, else once none is (and
// every question asked before it has come, but for one that waits for an
// app screen while a web page is in front).
void askWhenClear(std::function<void()> ask, Asked asked = Asked::Anyway, Over over = Over::AnyScreen);

// Whether an alert or a hint overlay (something the user must answer) is up.
[[nodiscard]] bool questionOnScreen();
// The keyboard down; slide-up sheets, action sheets (as cancelled) and
// popovers closed at once, a popover's delegate told as when a finger
// beside it closes it.
void closeWhatCoversTheScreen();
// Sets the questions on screen aside for the screen the user sees, runs
// closeWhatCoversTheScreen, then `open`.
void openInFront(std::function<void()> open);
// Whether questions a link set aside wait for their screen to come back.
[[nodiscard]] bool questionsSetAside();

}  // namespace DialogTurn
