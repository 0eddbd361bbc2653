#pragma once
// The phone or tablet behaviour of a newer screen (RLViewController), made
// for each screen in its viewDidLoad by the factory. A strategy belongs to
// its screen and never keeps it alive. Main thread only.
#include <memory>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewController.h"

namespace ui {
class StoryboardSegue;
}
class RLViewController;

// The phone or tablet behaviour of a newer screen.
class RLViewControllerDeviceStrategy {
public:
    virtual ~RLViewControllerDeviceStrategy() = default;
    virtual void configUI() = 0;
    virtual bool prefersNavigationBarHidden() = 0;
    virtual unsigned supportedInterfaceOrientations() = 0;
    virtual void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) = 0;
};

// The phone: nothing to set up, the bar shows, portrait only.
class RLViewControllerPhoneStrategy : public RLViewControllerDeviceStrategy {
public:
    static std::shared_ptr<RLViewControllerDeviceStrategy> createWithViewController(
        const std::shared_ptr<RLViewController>& viewController);
    std::weak_ptr<RLViewController> viewController;

    void configUI() override {}
    bool prefersNavigationBarHidden() override { return false; }
    unsigned supportedInterfaceOrientations() override { return ui::InterfaceOrientationMaskPortrait; }
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override {
        (void)segue, (void)sender;
    }
};

// The tablet: the bar hidden, landscape only, and every screen the host of
// a left side panel: configUI records the panel's frames, and a segue whose
// identifier begins "RLLeftPanel." or "RLDetailPanel." places its
// destination in the panel (RLViewController's "Tablet left panel").
class RLViewControllerPadStrategy : public RLViewControllerDeviceStrategy {
public:
    static std::shared_ptr<RLViewControllerDeviceStrategy> createWithViewController(
        const std::shared_ptr<RLViewController>& viewController);
    std::weak_ptr<RLViewController> viewController;

    void configUI() override;
    bool prefersNavigationBarHidden() override { return true; }
    unsigned supportedInterfaceOrientations() override { return ui::InterfaceOrientationMaskLandscape; }
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
};

class RLViewControllerDeviceStrategyFactory {
public:
    // The tablet strategy on a tablet, else the phone one.
    static std::shared_ptr<RLViewControllerDeviceStrategy> deviceStrategyWithViewController(
        const std::shared_ptr<RLViewController>& viewController);
};
