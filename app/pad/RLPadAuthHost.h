#pragma once
// A tablet screen that can host the sign-in panel: the root tab frame, the
// user-page holder and the full-screen web page (the trip page will too).
// Embedded pages ask their parent, and the sign-in screens the parent of
// their navigation controller, through the two helpers, which do nothing
// for a controller that is no host. Main thread only.
#include <memory>

#include "platform/ui/ViewController.h"

class RLPadAuthHost {
public:
    virtual ~RLPadAuthHost() = default;
    // Opens the sign-in panel ("RLLeftPanel.EmbedSegueAuth").
    virtual void showAuthView() = 0;
    // Closes the panel.
    virtual void hideAuthView() = 0;
};

namespace pad {

// Whether `controller` hosts the sign-in panel (then it was asked).
inline bool showAuthViewOn(const std::shared_ptr<ui::ViewController>& controller) {
    auto host = std::dynamic_pointer_cast<RLPadAuthHost>(controller);
    if (host) host->showAuthView();
    return host != nullptr;
}
inline bool hideAuthViewOn(const std::shared_ptr<ui::ViewController>& controller) {
    auto host = std::dynamic_pointer_cast<RLPadAuthHost>(controller);
    if (host) host->hideAuthView();
    return host != nullptr;
}

}  // namespace pad
