#include "app/shell/RLViewControllerDeviceStrategy.h"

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

std::shared_ptr<RLViewControllerDeviceStrategy> RLViewControllerDeviceStrategyFactory::deviceStrategyWithViewController(
    const std::shared_ptr<RLViewController>& viewController) {
    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
        return RLViewControllerPadStrategy::createWithViewController(viewController);
    return RLViewControllerPhoneStrategy::createWithViewController(viewController);
}
