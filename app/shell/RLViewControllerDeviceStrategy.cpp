/*
 * Picks the strategy that fits the device and does the tablet's share of the work. On a tablet,
 * the screen's configUI and its panel segues come through here and go straight back to the
 * screen's own left-panel methods. Each call locks the weak pointer to the screen first and does
 * nothing once the screen is gone.
 */
#include "app/shell/RLViewControllerDeviceStrategy.h"

#include "app/shell/RLViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<RLViewControllerDeviceStrategy> RLViewControllerPhoneStrategy::createWithViewController(
    const std::shared_ptr<RLViewController>& viewController) {
    auto strategy = std::make_shared<RLViewControllerPhoneStrategy>();
    strategy->viewController = viewController;
    return strategy;
}

std::shared_ptr<RLViewControllerDeviceStrategy> RLViewControllerPadStrategy::createWithViewController(
    const std::shared_ptr<RLViewController>& viewController) {
    auto strategy = std::make_shared<RLViewControllerPadStrategy>();
    strategy->viewController = viewController;
    return strategy;
}

void RLViewControllerPadStrategy::configUI() {
    // The container must still lie at its hidden place when this runs, because its current frame
    // is recorded as the hidden one.
    if (auto controller = viewController.lock()) controller->configLeftPanelView();
}

void RLViewControllerPadStrategy::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                  const ui::Value& sender) {
    (void)sender;
    // A null segue or one with another identifier passes untouched.
    if (!segue || !RLViewController::isLeftPanelSegueIdentifier(segue->identifier())) return;
    if (auto controller = viewController.lock())
        controller->configLeftPanelContentViewController(segue->destinationViewController());
}

std::shared_ptr<RLViewControllerDeviceStrategy> RLViewControllerDeviceStrategyFactory::deviceStrategyWithViewController(
    const std::shared_ptr<RLViewController>& viewController) {
    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
        return RLViewControllerPadStrategy::createWithViewController(viewController);
    return RLViewControllerPhoneStrategy::createWithViewController(viewController);
}
