#pragma once
// The runner's window: the screen the app draws, at the largest of 2x, 1.5x
// and 1x that fits the display, redrawn while something changes. A click
// is a tap, a drag pans (a scroll view under the finger follows it), typed
// keys go to the field that has the keyboard (Backspace deletes, Return
// presses return), T prints the view tree, Q or closing the window quits.
//
// Main thread only: it runs the app's main loop until the window closes.
#include "platform/core/Error.h"

namespace runner {

class Session;

// Runs until the window is closed or the session finishes. An error when
// no window can be opened (no display).
core::Status runWindow(Session& session);

}  // namespace runner
