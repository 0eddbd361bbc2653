/*
 * Enters the account screens in the class registry, so that they can be made by class name and
 * given properties by key. A screen that loads its view from a nib registers that nib just before
 * its class. Most classes go through shell::registerOlderScreen; the OAuth pair goes to the
 * registry directly with its own factories. Sign-in blocks arrive as untyped values, and
 * loginBlockFrom turns them into the one type the screens store.
 */
#include "app/account/AccountScreens.h"

#include "app/account/OstraAboutUs.h"
#include "app/account/OstraMinePageMoreController.h"
#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/OstraOAuthController.h"
#include "app/account/OstraSNSSettingViewController.h"
#include "app/account/RLSettingsViewController.h"
#include "app/account/OstraOauthLoginViewController.h"
#include "app/account/OstraUploadAvatar.h"
#include "app/account/OstraUserLoginController.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/account/RLLoginBarController.h"
#include "app/account/RLUpdateNameViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Log.h"

namespace account {

namespace {

// A login block as the caller hands it: taking the user, or nothing.
std::optional<OstraUserLoginController::LoginBlock> loginBlockFrom(const ui::Value& value) {
    // Nil gives an optional that holds an empty block, which clears the screen's block. That
    // differs from nullopt at the end, which means the value has an unusable type.
    if (value.isNil()) return OstraUserLoginController::LoginBlock();
    if (auto block = value.get<OstraUserLoginController::LoginBlock>()) return block;
    if (auto plain = value.get<std::function<void()>>()) {
        auto run = *plain;
        // An empty function must not be wrapped: the wrapper itself would count as set, pass a
        // caller's test for an empty block and then throw when run.
        if (!run) return OstraUserLoginController::LoginBlock();
        // The wrapper drops the user, so a caller that only wants to know that sign-in happened
        // can pass a function without parameters. It holds its own copy of that function.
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
                      // The test is on the optional, not on the block inside it, so an empty block
                      // is still assigned. A value of another type leaves the screen's present
                      // block in place and is logged.
                      if (auto block = loginBlockFrom(value))
                          screen.loginBlock = std::move(*block);
                      else
                          core::logWarning("OstraUserLoginController", "loginBlock of type " + value.typeName());
                  })
        .property("loginOnRootBlock", &OstraUserLoginController::loginOnRootBlock);

    OstraUserRegisterViewController::registerNib();
    shell::registerOlderScreen<OstraUserRegisterViewController>(OstraUserRegisterViewController::kClassName)
        .anyValue("loginBlock", [](OstraUserRegisterViewController& screen, const ui::Value& value) {
            // Same rules as for the sign-in screen: nil clears the block, a wrong type changes
            // nothing.
            if (auto block = loginBlockFrom(value))
                screen.loginBlock = std::move(*block);
            else
                core::logWarning("OstraUserRegisterViewController", "loginBlock of type " + value.typeName());
        });

    OstraUploadAvatar::registerNib();
    shell::registerOlderScreen<OstraUploadAvatar>(OstraUploadAvatar::kClassName);

    OstraOAuthController::registerNib();
    auto& registry = ui::ClassRegistry::shared();
    // This class names its base class and its factory explicitly. The four keys below are the
    // names by which a caller sets these members, so renaming one breaks callers that use the
    // text.
    registry
        .registerClass<OstraOAuthController, OstraViewControllerBase>(
            OstraOAuthController::kClassName, [] { return OstraOAuthController::initWithDefaultView(); })
        .property("snsName", &OstraOAuthController::snsName)
        .property("showHotUsers", &OstraOAuthController::showHotUsers)
        .property("loggedInAction", &OstraOAuthController::loggedInAction)
        .property("cancelledAction", &OstraOAuthController::cancelledAction);
    // Names OstraOAuthController as its base, so it comes after that class, and supplies its own
    // factory so that the derived screen is the one made.
    registry.registerClass<OstraOauthLoginViewController, OstraOAuthController>(
        OstraOauthLoginViewController::kClassName, [] { return OstraOauthLoginViewController::initWithDefaultView(); });

    RLUpdateNameViewController::registerNib();
    // The text field is offered for reading only: a caller can get at the field to work on it but
    // has no setter to replace it.
    shell::registerOlderScreen<RLUpdateNameViewController>(RLUpdateNameViewController::kClassName)
        .getter<std::shared_ptr<ui::TextField>>("name",
                                                [](const RLUpdateNameViewController& screen) { return screen.name; });

    RLLoginBarController::registerNib();
    shell::registerOlderScreen<RLLoginBarController>(RLLoginBarController::kClassName);

    // The settings screens.
    RLSettingsViewController::registerClass();
    OstraNotificationManageViewController::registerNib();
    shell::registerOlderScreen<OstraNotificationManageViewController>(OstraNotificationManageViewController::kClassName);
    OstraSNSSettingViewController::registerNib();
    shell::registerOlderScreen<OstraSNSSettingViewController>(OstraSNSSettingViewController::kClassName);
    OstraMinePageMoreController::registerNib();
    shell::registerOlderScreen<OstraMinePageMoreController>(OstraMinePageMoreController::kClassName);
    OstraAboutUs::registerNib();
    shell::registerOlderScreen<OstraAboutUs>(OstraAboutUs::kClassName);
    // This class is declared in OstraAboutUs.h, together with the about screen.
    OstraFeatureTravelAppViewController::registerNib();
    shell::registerOlderScreen<OstraFeatureTravelAppViewController>(OstraFeatureTravelAppViewController::kClassName);
}

}  // namespace account
