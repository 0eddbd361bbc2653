#pragma once
// The segue that embeds its destination as a child of its source (panel
// contents, tab contents, embedded pages). It does not place the child's
// view: the source's prepareForSegue does (the tablet strategy for panel
// contents, the tab frame for tabs, the user-page holder for its page).
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/Storyboard.h"

class RLPadEmbedSegue : public ui::StoryboardSegue {
public:
    using ui::StoryboardSegue::StoryboardSegue;
    core::Status perform() override;

    // A custom segue definition that makes an RLPadEmbedSegue to
    // `destination`, giving it `title` unless that is empty (side-panel
    // contents are titled with their segue's identifier).
    static ui::SegueDefinition definition(const std::string& destination, const std::string& title = "");
};
