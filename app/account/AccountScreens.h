#pragma once
// Registers the account screens (their nibs and their classes, by class
// name) so the app state's sign-in prompt, the root screen's tabs and the
// runner can make them. The app's start-up calls it once; calling again
// replaces the factories. Main thread only.
namespace account {

void registerAccountScreens();

}  // namespace account
