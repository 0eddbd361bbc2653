#pragma once
// A block as a button's action: one block per button (a new one replaces the
// old one), run for every event it was registered for.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"

namespace Block {

using ActionBlock = std::function<void()>;

// Stores `block` with the button and makes callActionBlock the button's
// action for `events` (bits of ui::ControlEvent). Events registered by an
// earlier call stay registered and run the new block.
void handleControlEvent(const std::shared_ptr<ui::Button>& button, unsigned events, ActionBlock block);
// Runs the button's stored block, when it has one.
void callActionBlock(const std::shared_ptr<ui::Button>& button);

}  // namespace Block
