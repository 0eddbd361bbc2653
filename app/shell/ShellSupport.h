#pragma once
// Small helpers both screen bases share: the class name a screen reports
// under, and the page and crash-reporter record of a screen appearing or
// disappearing.
//
// Main thread only.
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

namespace shell {

// The name the class registry knows the screen's class by, else its
// className() (a screen class that was never registered).
std::string classNameOf(const ui::ViewController& controller);
std::string classNameOf(const std::shared_ptr<ui::ViewController>& controller);

enum class ScreenEvent { Appeared, Disappeared };
enum class PageReport { Skip, Report };
// Appeared: crash key "current_view_controller" and the analytics page
// begins. Disappeared: crash key "last_view_controller" and the page ends.
// Both crash keys are written whatever `page` says.
void recordScreen(const std::string& className, ScreenEvent event, PageReport page);

// The phone root screen (the first screen of the app state's root
// navigation controller) or one of its tab screens: these leave the
// navigation bar to the root screen.
bool isRootScreenOrItsTab(const ui::ViewController& controller);

// The tab or page that already shows `controller` was chosen again: its
// viewDidShown, on either screen base (other controllers hear nothing).
void tellViewDidShown(const std::shared_ptr<ui::ViewController>& controller);

}  // namespace shell
