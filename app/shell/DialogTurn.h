#pragma once
// One dialog at a time for the questions the app asks of its own accord (a
// stamp earned by an upload in the background): such a question comes only
// while no alert, action sheet or one-time hint is on screen, and otherwise
// waits until none is, looked for every half second on the loop's clock.
// Questions that wait come in the order they were asked. A process reset
// drops them. Main loop only.
#include <functional>

namespace DialogTurn {

inline constexpr double kLookInterval = 0.5;

// Whether an alert, an action sheet or a hint overlay is on screen now.
[[nodiscard]] bool dialogOnScreen();
// Runs `ask` at once when no dialog is on screen, else once none is (and
// every question asked before it has come).
void askWhenClear(std::function<void()> ask);

}  // namespace DialogTurn
