#pragma once
// The app's standard navigation-bar buttons and a few styled buttons and
// captions, so every screen shows the same pictures, sizes and touch areas.
// Callers wrap the buttons in bar button items and add their own targets.
//
// Each bar button is a custom button at origin (0, 0) with its picture for
// the normal and highlighted states, moved sideways by a shift chosen by the
// system version (newer systems place bar views closer to the edge). A
// picture missing from the bundle leaves that state without one.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

class OstraViewFactory {
public:
    static std::shared_ptr<ui::Button> okButton();
    static std::shared_ptr<ui::Button> shareButton();
    static std::shared_ptr<ui::Button> shareButton2();
    static std::shared_ptr<ui::Button> tripButton();
    static std::shared_ptr<ui::Button> addButton();
    static std::shared_ptr<ui::Button> mapButton();
    static std::shared_ptr<ui::Button> homeButton();
    static std::shared_ptr<ui::Button> cancelButton();
    static std::shared_ptr<ui::Button> backButton();
    static std::shared_ptr<ui::Button> nextButton();
    static std::shared_ptr<ui::Button> navigationbarArchiveButton();
    static std::shared_ptr<ui::Button> routeInfoButton();
    static std::shared_ptr<ui::Button> routeMapButton();
    static std::shared_ptr<ui::Button> trashButton();
    static std::shared_ptr<ui::Button> sortButton();
    // Place types 1 (country), 2 (province) and 3 (city); nullptr otherwise.
    static std::shared_ptr<ui::Button> parentPlaceButtonWithParentType(int parentType);

    static std::shared_ptr<ui::Button> greenButtonWithTitle(const std::string& title);
    static std::shared_ptr<ui::Button> bigGreenButtonWithTitle(const std::string& title);
    static std::shared_ptr<ui::Button> removeButtonWithTitle(const std::string& title);
    // Styles an existing button as a remove button; its width follows the title.
    static void setRemoveButton(const std::shared_ptr<ui::Button>& button, const std::string& title);
    // A small grey caption on a stretchable pill, as wide as its text + 22.
    static std::shared_ptr<ui::View> tripviewLocationLabel(const std::string& text);
    // The pictures stacked top down, each scaled to 290 points wide. Missing
    // pictures and pictures without width or height are left out; nothing
    // left gives nullptr.
    static ui::ImagePtr imageContaints(const std::vector<ui::ImagePtr>& images);
};
