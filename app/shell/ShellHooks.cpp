/*
 * Fills a table of replaceable function slots with default actions and keeps one copy of it for
 * the process. Callers go through shared() and the slot, so replacing a slot changes where their
 * calls end up. A process reset puts the defaults back.
 */
#include "app/shell/ShellHooks.h"

#include <mutex>

#include "app/account/RLTransaction.h"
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
    hooks.payResponse = [](const outside::PayResp& response) { RLTransactionManager::shared()->payResponse(response); };
    hooks.beginTransaction = [](const std::string& orderId, const std::string& method, std::function<void()> onSuccess,
                                std::function<void()> onCancelled) {
        RLTransactionManager::shared()->beginTransaction(
            RLTransaction(orderId, method),
            [onSuccess](const std::string&) {
                // An empty std::function throws when called, so a caller may leave out either
                // block.
                if (onSuccess) onSuccess();
            },
            [onCancelled](const std::string&, const core::Error&) {
                if (onCancelled) onCancelled();
            });
    };
    return hooks;
}

ShellHooks& ShellHooks::shared() {
    static ShellHooks hooks = defaults();
    static std::once_flag registered;
    // The reset assigns into the same object: references taken earlier stay valid, but slots
    // installed since are lost.
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
    return hooks;
}
