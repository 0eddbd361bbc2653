#pragma once
// Every navigation controller of the app rotates as its top screen wants:
// it answers shouldAutorotate and the supported orientations with what the
// last controller of its stack answers, so the screen bases' portrait rule
// decides. Image pickers keep refusing to rotate (their own answer wins).
//
// Installed once (RLNavigationController installs it when it is made).
// Main thread only.
#include "platform/ui/NavigationController.h"

namespace iOS6OrientationFix {

void install();
// The top controller's answers (the platform's defaults for an empty stack).
bool shouldAutorotate(const ui::NavigationController& navigationController);
unsigned supportedInterfaceOrientations(const ui::NavigationController& navigationController);

}  // namespace iOS6OrientationFix
