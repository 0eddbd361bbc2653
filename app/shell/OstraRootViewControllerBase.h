#pragma once
// An older screen that reads and writes the title of the window's first
// screen (the first controller of the root navigation controller, which the
// app delegate gives the app state). No screen derives from it today.
// Without a root navigation controller the title reads empty, writes go
// nowhere and the navigation item is nullptr.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class NavigationItem;
}

class OstraRootViewControllerBase : public OstraViewControllerBase {
public:
    std::string className() const override { return "OstraRootViewControllerBase"; }

    // Asked afresh on every call.
    std::string navigationTitle() const;
    void setNavigationTitle(const std::string& title);
    std::shared_ptr<ui::NavigationItem> vNavigationItem() const;

private:
    static std::shared_ptr<ui::ViewController> rootScreen();
};
