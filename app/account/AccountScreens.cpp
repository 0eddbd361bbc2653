#include "app/account/AccountScreens.h"

#include "app/account/OstraUserLoginController.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/account/RLLoginBarController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Log.h"

namespace account {

namespace {

// A login block as the caller hands it: taking the user, or nothing.
std::optional<OstraUserLoginController::LoginBlock> loginBlockFrom(const ui::Value& value) {
    if (value.isNil()) return OstraUserLoginController::LoginBlock();
    if (auto block = value.get<OstraUserLoginController::LoginBlock>()) return block;
    if (auto plain = value.get<std::function<void()>>()) {
        auto run = *plain;
        if (!run) return OstraUserLoginController::LoginBlock();
        return OstraUserLoginController::LoginBlock([run](const std::shared_ptr<OstraUserInfo>&) { run(); });
    }
    return std::nullopt;
}

}  // namespace

void registerAccountScreens() {
    OstraUserLoginController::registerNib();
    shell::registerOlderScreen<OstraUserLoginController>(OstraUserLoginController::kClassName)
        .anyValue("loginBlock",
                  [](OstraUserLoginController& screen, const ui::Value& value) {
                      if (auto block = loginBlockFrom(value))
                          screen.loginBlock = std::move(*block);
                      else
                          core::logWarning("OstraUserLoginController", "loginBlock of type " + value.typeName());
                  })
        .property("loginOnRootBlock", &OstraUserLoginController::loginOnRootBlock);

    OstraUserRegisterViewController::registerNib();
    shell::registerOlderScreen<OstraUserRegisterViewController>(OstraUserRegisterViewController::kClassName)
        .anyValue("loginBlock", [](OstraUserRegisterViewController& screen, const ui::Value& value) {
            if (auto block = loginBlockFrom(value))
                screen.loginBlock = std::move(*block);
            else
                core::logWarning("OstraUserRegisterViewController", "loginBlock of type " + value.typeName());
        });

    RLLoginBarController::registerNib();
    shell::registerOlderScreen<RLLoginBarController>(RLLoginBarController::kClassName);
}

}  // namespace account
