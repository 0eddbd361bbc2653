#include "app/shell/ShellHooks.h"

#include <mutex>

#include "app/shell/RLViewControllerRouter.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/outside/WeChat.h"

ShellHooks ShellHooks::defaults() {
    ShellHooks hooks;
    hooks.routerOpenURL = [](const std::string& url) {
        return RLViewControllerRouter::applicationOpenURL(nullptr, url);
    };
    hooks.routerHandleNotification = [](const Json& payload) {
        RLViewControllerRouter::applicationHandleNotification(nullptr, payload);
    };
    hooks.openWebPage = [](const std::string& url) { core::logWarning("shell", "no browser opens " + url + " yet"); };
    hooks.payResponse = [](const outside::PayResp&) {
        core::logWarning("shell", "no payment is waiting for WeChat's answer");
    };
    hooks.beginTransaction = [](const std::string& orderId, const std::string& method, std::function<void()>,
                                std::function<void()>) {
        core::logWarning("shell", "no payment service pays order " + orderId + " (" + method + ") yet");
    };
    return hooks;
}

ShellHooks& ShellHooks::shared() {
    static ShellHooks hooks = defaults();
    static std::once_flag registered;
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
    return hooks;
}
