/*
 * Keeps one process-wide table of hooks for linking a share network. The default connect answers
 * at once for a user already linked and otherwise builds the sign-in screen, leaving it to the
 * caller to show.
 */
#include "app/model/OstraEditorLinks.h"

#include <mutex>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Reset.h"

namespace waypointEditing {

ShareLinkHooks ShareLinkHooks::defaults() {
    ShareLinkHooks hooks;
    hooks.connect = [](int network, OAuth oauth, std::function<void()> success, std::function<void()>) {
        const std::string name = network == 0 ? "sina" : "tencent";
        auto user = OstraModel::sharedInstance()->currentUserInfo();
        if (user && user->connectedTo(name)) {
            if (success) success();
            return;
        }
        auto signIn = ScreenByName::make("OstraOAuthController", {{"snsName", ui::Value(name)}}, "ShareLinkHooks");
        if (signIn && oauth) oauth(signIn);
    };
    return hooks;
}

ShareLinkHooks& ShareLinkHooks::shared() {
    static ShareLinkHooks hooks = defaults();
    static std::once_flag registered;
    // The reset hook assigns into the same static object, so references handed out earlier stay
    // valid; the once flag keeps later calls from registering it again.
    std::call_once(registered, [] { core::registerResetHook([] { hooks = defaults(); }); });
    return hooks;
}

}  // namespace waypointEditing
