#pragma once
// Other apps answer (sign-in, share, payment) by opening a URL of one of this
// app's schemes, as on the phone. The shell installs the opener that hands
// such a URL to the application delegate (ui::Application::deliverOpenURL);
// the stand-ins deliver through it, always on the main loop, a turn later.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Url.h"

namespace outside {

class UrlCallbacks {
public:
    using Opener = std::function<bool(const core::Url& url, const std::string& sourceApplication)>;

    static void setOpener(Opener opener);
    // Posts the URL to the opener; without an opener it waits in pending()
    // until one is set.
    static void deliver(const core::Url& url, const std::string& sourceApplication);
    // Every URL handed to an opener, in order (tests).
    static std::vector<core::Url> delivered();
    static std::vector<core::Url> pending();
};

}  // namespace outside
