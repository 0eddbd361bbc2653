#pragma once
// A storyboard segue that pushes without animation. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Storyboard.h"

// Pushes the destination on its source's navigation controller, unanimated.
class RLPushNoAnimationSegue : public ui::StoryboardSegue {
public:
    using ui::StoryboardSegue::StoryboardSegue;
    core::Status perform() override;
    // A Custom segue definition that makes this segue.
    static ui::SegueDefinition definition(const std::string& destination);
};
