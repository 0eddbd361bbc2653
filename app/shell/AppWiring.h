#pragma once
// The one place where the app's parts are wired together. The launch
// (OstraAppDelegate::initializeLibraries) calls wireApp first; a test that
// wants the app as it runs calls it too (a process reset undoes it, as a
// relaunch would).
//
// It fills, once per process:
//   the app-wide replacements of the categories (button titles, image view
//   sizes, the 8.0 alert texts, the 6.x rotation rule);
//   the class registry: the shell's bases and screens, the photo views;
//   the app state's slots that reach the root screen and the tutorials;
//   the push service's and the other apps' ways into the app delegate;
//   the splash ad's web link (the in-app browser) and the waypoint editor's
//   social sign-on (the services hub's clients);
//   the services hub's slots (OstraServicesHooks, OstraModelServices).
//
// Main loop only.

namespace shell {

void wireApp();
// The classes of the launch: the root screen with its nib, the tutorial
// scene, the placeholder, the paged container and its parts.
void registerLaunchClasses();

}  // namespace shell
