#pragma once
// A storyboard segue that presents its destination modally, animated, and
// runs `completion` (set in prepareForSegue, may be empty) once the
// presentation has ended. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Storyboard.h"

class RLModalCompletionSegue : public ui::StoryboardSegue {
public:
    using ui::StoryboardSegue::StoryboardSegue;
    // Refused presentations come back as an error.
    core::Status perform() override;
};
