#pragma once
// Screens are reached by class name: the runner (--open CLASS), routes and
// storyboards make them through the class registry. Each screen class is
// registered once, under its class name, with the factory the app makes it
// with:
//   older screens (OstraViewControllerBase): initWithDefaultView, their nib
//     registered beside them;
//   newer screens (RLViewController): a scene named after the class in its
//     storyboard (storyboardName(), "MainStoryboard" by default), so that
//     create() finds it.
// A folder with screens offers one function that registers them all; the
// app's start-up calls each. Registering again replaces the factory and
// keeps the keys. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"

class OstraViewControllerBase;
class RLViewController;

namespace shell {

// The shell's own classes: the navigation controller and bar, the full
// screen container (with its nib), the screen bases themselves (they make
// nothing: keys only) and the no-animation push segue.
void registerShellClasses();

// A screen made by class name the way the app makes it: the scene of that
// name in "MainStoryboard" when there is one, else the class registry's
// factory. nullptr (and a log line) when the class is not registered.
std::shared_ptr<ui::ViewController> makeScreen(const std::string& className);

// An older screen class, made by T::initWithDefaultView().
template <class T>
ui::ClassRegistry::Builder<T> registerOlderScreen(const std::string& className) {
    return ui::ClassRegistry::shared().registerClass<T, OstraViewControllerBase>(
        className, [] { return T::initWithDefaultView(); });
}

// A newer screen class, made by `factory` (default: std::make_shared<T>())
// and registered as the scene `className` of T::storyboardName().
template <class T>
ui::ClassRegistry::Builder<T> registerNewerScreen(const std::string& className,
                                                  std::function<std::shared_ptr<T>()> factory = nullptr) {
    auto builder = ui::ClassRegistry::shared().registerClass<T, RLViewController>(className, std::move(factory));
    ui::Storyboard::define(T::storyboardName())->registerSceneClass(className, className);
    return builder;
}

}  // namespace shell
