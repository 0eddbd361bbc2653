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

}  // namespace shell
