#pragma once
// The tablet's two storyboards, built in code: "MainStoryboard~iPad" (the
// root tab frame, its tabs, the side-panel contents, the web pages, the
// sign-in screens, the user-page holder and the follow lists) and
// "TripEditStoryboard~iPad" (the trip editor, the new-trip panel and the
// editor's photo flow, RLPadImagePicker.h).
// The children the tab bar makes for the local-trip and settings tabs are
// titled RLPlaceholderViewControllers that never show: the root takes
// those tabs' taps (the new trip or its editor, the sign-out sheet). The hot-trips grid, the trip page and its comment screens make
// the class registered under their name (a stand-in in tests), else their own.
//
// Segues: "RLPadPushSegue..." push onto the outer stack, "RLLeftPanel." and
// "RLDetailPanel." embed a side-panel content whose title is the segue's
// identifier, "RLTabBarEmbedSegue_%d" and "RLPadEmbedSegueUser" embed
// children (RLPadEmbedSegue). A segue is defined per source scene, so a
// screen performs them only when it was made from its scene: make tablet
// screens with pad::makeScreen (the class registry's factories do).
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Storyboard.h"

namespace ui {
class ViewController;
}

namespace pad {

inline constexpr const char* kMainStoryboard = "MainStoryboard~iPad";
inline constexpr const char* kTripEditStoryboard = "TripEditStoryboard~iPad";

inline constexpr const char* kSegueAuth = "RLLeftPanel.EmbedSegueAuth";
inline constexpr const char* kSegueTripShare = "RLLeftPanel.EmbedSegueTripShare";
inline constexpr const char* kSegueWaypointShare = "RLPadPopoverSegueWaypointShare";
inline constexpr const char* kSegueToTrip = "RLPadPushSegueToTrip";
inline constexpr const char* kSegueToUser = "RLPadPushSegueToUser";
inline constexpr const char* kSegueToWeb = "RLPadPushSegueToWeb";
inline constexpr const char* kSegueToPM = "RLPadPushSegueToPM";
inline constexpr const char* kSegueEmbedUser = "RLPadEmbedSegueUser";
inline constexpr const char* kSeguePushPrefix = "RLPadPushSegue";
inline constexpr const char* kTabEmbedSegueFormat = "RLTabBarEmbedSegue_%d";
// The user tab's content title.
inline constexpr const char* kUserTabTitle = "RLPadTab.User";

// Scenes of screens other work builds.
inline constexpr const char* kTripPageScene = "RLPadTripViewController";
inline constexpr const char* kUserPageScene = "RLPadUserViewController";
inline constexpr const char* kShareSelectScene = "RLPadShareSelectViewController";
// The share panel of a web page and of a trip page, the waypoint share popover.
inline constexpr const char* kShareNavigationScene = "RLPadShareNavigationController";
inline constexpr const char* kTripShareNavigationScene = "RLPadTripShareNavigationController";
inline constexpr const char* kWaypointShareNavigationScene = "RLPadWaypointShareNavigationController";
inline constexpr const char* kTripEditScene = "RLPadTripEditViewController";
inline constexpr const char* kTripCreateScene = "RLPadTripCreateViewController";
inline constexpr const char* kHotTripsScene = "RLPadTripsViewController";

// "RLTabBarEmbedSegue_<index>".
std::string tabEmbedSegue(int index);

// Registers every tablet class by name and defines both storyboards (again
// after a process reset is harmless: definitions are replaced).
void registerPadClasses();

// The scene `identifier` of the main tablet storyboard (nullptr, with the
// storyboard's report, when unknown).
std::shared_ptr<ui::ViewController> makeScreen(const std::string& identifier);
template <class T>
std::shared_ptr<T> makeScreen() {
    return std::dynamic_pointer_cast<T>(makeScreen(T::kClassName));
}

// Hands `value` to `screen` under `key` through the class registry; a
// placeholder of a screen not built yet takes nothing, and a refusal is
// logged.
void handOver(const std::shared_ptr<ui::ViewController>& screen, const std::string& key, const ui::Value& value);

// Whether `screen` lives in a side panel (the share screens): the runner's
// --open places it there instead of pushing it.
bool opensInLeftPanel(const ui::ViewController& screen);
// Shows `screen` as the first screen of a panel stack in the side panel of
// `host`, or of the tablet root when `host` has no panel (the panel shown
// before is closed first); false when neither has one.
bool openInLeftPanel(const std::shared_ptr<ui::ViewController>& host, const std::shared_ptr<ui::ViewController>& screen);

// The destination's first screen when it is a navigation controller, else
// the destination itself.
std::shared_ptr<ui::ViewController> topOf(const std::shared_ptr<ui::ViewController>& destination);

}  // namespace pad
