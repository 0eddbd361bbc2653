#pragma once
// What the app delegate hands to parts that are built elsewhere: the router
// of the app's own links and push payloads, the in-app browser, and the
// payments of the account screens. The router's slots call the router, the
// payments' the one RLTransactionManager; the browser's default logs and
// does nothing until shell::wireApp() installs it. Tests install recorders.
// Main loop only; reset with the process state.
#include <functional>
#include <string>

#include "platform/core/Json.h"

namespace outside {
struct PayResp;
}

struct ShellHooks {
    // A "roamlight://..." link another app (or a page) opened; true when handled.
    std::function<bool(const std::string& url)> routerOpenURL;
    // A push payload (a push that started the app, or one that arrived while it runs).
    std::function<void(const Json& payload)> routerHandleNotification;
    // Opens a web page (http or https) in a new in-app browser pushed on the
    // stack the user sees (the splash ad's link). Wired by shell::wireApp().
    std::function<void(const std::string& url)> openWebPage;
    // WeChat's answer to a payment: to the latest payment's channel.
    std::function<void(const outside::PayResp& response)> payResponse;
    // Pays an order a page asked for (order id, payment method); exactly one
    // of the blocks runs when the payment ends (neither for a method
    // without a channel, or a payment abandoned in WeChat).
    std::function<void(const std::string& orderId, const std::string& method, std::function<void()> onSuccess,
                       std::function<void()> onCancelled)>
        beginTransaction;

    static ShellHooks& shared();
    static ShellHooks defaults();
};
