#pragma once
// The push of a page that a link or an opened push brings, as the tablet
// root performs it: onto the stack in front of whatever the root's stack
// presents (the trip editor in its own stack, a picker over it), so the
// page shows at once and back returns to what was there; with nothing
// presented, onto the root's own stack. A presented screen that is no stack
// (nor in one) takes no push: the page goes on the root's stack, logged.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Storyboard.h"

namespace ui {
class NavigationController;
}

class RLPadFrontPushSegue : public ui::StoryboardSegue {
public:
    using ui::StoryboardSegue::StoryboardSegue;
    core::Status perform() override;

    // A custom segue definition that makes an RLPadFrontPushSegue to `destination`.
    static ui::SegueDefinition definition(const std::string& destination);
    // The stack a page pushed for `source` shows in (see above); nullptr
    // when `source` is in no stack.
    static std::shared_ptr<ui::NavigationController> frontStack(const std::shared_ptr<ui::ViewController>& source);
};
