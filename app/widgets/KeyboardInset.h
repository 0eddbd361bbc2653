#pragma once
// Lists whose last rows stay reachable above the on-screen keyboard.
//
// While the keyboard is up, a kept list's bottom inset (content and scroll
// indicator) grows by the part of the list the keyboard covers, measured
// from the list's place in its window, so a finger can still scroll its last
// row into view. When the keyboard goes the inset comes back to what the
// screen set, and an offset left past the end settles back to the end. What
// the screen itself puts in the inset stays its own: only the keyboard's part
// is added and taken away. A list outside any window is covered by nothing.
//
// Main loop only.
#include <functional>
#include <memory>

namespace ui {
class ScrollView;
}

namespace KeyboardInset {

// Told the keyboard's part of the list (0 when it covers none) after each
// fit, for what a screen does besides the inset. It is kept as long as the
// list: capture the screen weakly.
using Fitted = std::function<void(double covered)>;

// Fits `list` at each keyboard move from now on, as long as the list lives.
// Keeping a list again only replaces `fitted`.
void keepLastRowAboveKeyboard(const std::shared_ptr<ui::ScrollView>& list, Fitted fitted = {});

// Fits a kept list now, against the keyboard as it stands: for a list that
// has just come on screen (or moved) while the keyboard was already up.
// Does nothing for a list that is not kept.
void fitNow(const std::shared_ptr<ui::ScrollView>& list);

}  // namespace KeyboardInset
