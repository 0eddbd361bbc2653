#pragma once
// Stands in for a screen class that is not registered (in tests that
// register only some, and the tablet's hidden tab children): its title over
// an empty screen, so an action still leads somewhere. Its title is the one the
// screen will have (callers give it), never the class name. Pushed, it has
// the app's back arrow; as the root of a
// presented navigation stack it offers a done button that closes it; in
// place of the trip editor it also ends the overlay tutorial's play, as the
// editor does when its own overlay is confirmed.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLViewController.h"
#include "app/widgets/ScreenByName.h"

namespace ui {
class Label;
}

class RLPlaceholderViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLPlaceholderViewController";
    std::string className() const override { return kClassName; }

    // The screen class this stands in for, and the title it shows.
    static std::shared_ptr<RLPlaceholderViewController> forClass(const std::string& className,
                                                                 const std::string& title);
    const std::string& standsInFor() const { return standsInFor_; }
    // The screen `className` made by name with `keys` (ScreenByName::make,
    // logging under `area`), or, while that class is not registered, a
    // placeholder for it titled `title`. nullptr only when a registered
    // class makes no screen or refuses a key.
    static std::shared_ptr<ui::ViewController> screenOrPlaceholder(const std::string& className,
                                                                   const ScreenByName::Keys& keys,
                                                                   const std::string& title, const std::string& area);

    std::shared_ptr<ui::Label> noteLabel;
    // A band in the bar's colour with the title, shown while no navigation
    // bar is (behind the status bar, as the screens' own headers are): the
    // title shows once, in the bar or in the band.
    std::shared_ptr<ui::View> headerView;

    void configUI() override;
    bool shouldShowLoadingIndicator() override { return false; }
    void viewWillAppear(bool animated) override;
    void onDone() override;

private:
    void layoutHeader();
    std::string standsInFor_;
    std::string heading_;
};
