#pragma once
// Older-base screens (OstraViewControllerBase) that are scenes of
// "RLDestinationStoryboard": made through the storyboard, so they know it
// and their segues, whether the class registry, the runner or a segue makes
// them. Main loop only.
#include <functional>
#include <memory>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"

namespace destination {

inline constexpr const char* kStoryboardName = "RLDestinationStoryboard";

// How a T is made for its scene (set by registerOlderScene).
template <class T>
std::function<std::shared_ptr<T>()>& sceneMaker() {
    static std::function<std::shared_ptr<T>()> make;
    return make;
}

// The scene T::kClassName, made by the storyboard. Should the scene have
// been registered as made by class name (which leads back here), the inner
// call makes the screen itself, so the storyboard still owns the result.
template <class T>
std::shared_ptr<T> makeScene() {
    static bool inside = false;  // main loop only
    if (inside) return sceneMaker<T>() ? sceneMaker<T>()() : nullptr;
    inside = true;
    auto made = ui::Storyboard::define(kStoryboardName)->instantiateViewControllerWithIdentifier(T::kClassName);
    inside = false;
    return std::dynamic_pointer_cast<T>(made);
}

// Registers the scene (made by `make`, default: a new T with its context)
// and the class by name, made as that scene.
template <class T>
ui::ClassRegistry::Builder<T> registerOlderScene(std::function<std::shared_ptr<T>()> make = nullptr) {
    if (!make)
        make = [] {
            auto screen = std::make_shared<T>();
            screen->prepareSetting();
            return screen;
        };
    sceneMaker<T>() = make;
    ui::Storyboard::define(kStoryboardName)->registerScene(T::kClassName, [make] { return make(); });
    return ui::ClassRegistry::shared().registerClass<T, OstraViewControllerBase>(T::kClassName,
                                                                                [] { return makeScene<T>(); });
}

// registerOlderScene afresh: whatever a test or an earlier registration put
// under the name goes first, so the class is always this one.
template <class T>
ui::ClassRegistry::Builder<T> registerOwnScene(std::function<std::shared_ptr<T>()> make = nullptr) {
    ui::ClassRegistry::shared().unregisterClass(T::kClassName);
    return registerOlderScene<T>(std::move(make));
}

// A scene of another screen class, made by the class registry, unless the
// scene is registered already.
inline void registerSceneOfClass(const char* className) {
    auto storyboard = ui::Storyboard::define(kStoryboardName);
    if (!storyboard->hasScene(className)) storyboard->registerSceneClass(className, className);
}

}  // namespace destination
