#pragma once
// What the tablet storyboards' files share (PadStoryboards.cpp, the main and
// trip-edit storyboards, the class registrations); not for other callers.
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace padboard {

// The screen `className` once its class is registered, else a placeholder
// titled with the localised `titleKey`.
ui::Storyboard::SceneFactory sceneOrPlaceholder(const std::string& className, const std::string& titleKey);

// The screen registered under `className` (a stand-in in tests), else T
// itself: T's own registry factory comes back here for the scene.
template <class T>
ui::Storyboard::SceneFactory sceneOrOwn(const std::string& className) {
    return [className]() -> std::shared_ptr<ui::ViewController> {
        static bool making = false;
        auto& registry = ui::ClassRegistry::shared();
        if (!making && registry.isRegistered(className) && registry.hasFactory(className)) {
            making = true;
            auto made = registry.make<ui::ViewController>(className);
            making = false;
            if (made) return made;
        }
        return std::make_shared<T>();
    };
}

template <class T>
void addScene(ui::Storyboard& board) {
    board.registerScene(T::kClassName, [] { return std::make_shared<T>(); });
}

// "MainStoryboard~iPad" (PadMainStoryboard.cpp).
void defineMainStoryboard();
// "TripEditStoryboard~iPad" (PadTripEditStoryboard.cpp).
void defineTripEditStoryboard();
// Every tablet class by name (PadScreenRegistry.cpp).
void registerScreens();

}  // namespace padboard
