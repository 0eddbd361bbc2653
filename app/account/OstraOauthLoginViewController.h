#pragma once
// Signing in with a social network through the service's web pages: the
// network's sign-in page for this device ("accounts/oauth2_<net>/login/?id="
// the app state's uuid) shows in the web view; at "/statuses/success/" the
// screen asks "accounts/oauth2_<net>/login/status/?id=<uuid>&checksum=<c>"
// with c = lower-hex MD5 of the uuid followed by the salt the server shares.
// A status answer with "need_change_name" closes the screens and shows the
// app's name view (nothing is stored until a new name is committed);
// otherwise the answer's "user" is signed in (user, model steps, session
// cookie) and the screens close: this one's stack and the sign-in screen
// under it. "/statuses/failure/" and Back only close this screen; no blocks
// run. A failed status request hides the overlay and keeps the page.
//
// Main loop only. Made by initWithDefaultView and setSnsName, shown as the
// root of its own navigation controller.
#include <memory>
#include <string>

#include "app/account/OstraOAuthController.h"

class OstraOauthLoginViewController : public OstraOAuthController {
public:
    static constexpr const char* kClassName = "OstraOauthLoginViewController";
    static constexpr int kStatusTag = 0;
    // Shared with the server, which checks the checksum with it.
    static constexpr const char* kChecksumSalt = "k7Rq!%+m9Tz4-Hb";

    static std::shared_ptr<OstraOauthLoginViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }

    // The sign-in page and the status call of a network for a device id
    // (nullopt for other networks).
    static std::optional<std::string> signInPath(const std::string& network, const std::string& uuid);
    static std::optional<std::string> statusPath(const std::string& network, const std::string& uuid);
    static std::string checksum(const std::string& uuid);

    // Closes this screen's stack, and the screen that presented it when
    // that one was itself presented (the sign-in screen).
    void popAllAuthControllers();
    void vBack() override;

    void viewDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

protected:
    void reachedSuccess() override;
    void reachedFailure() override { vBack(); }
};
