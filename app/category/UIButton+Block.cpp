#include "app/category/UIButton+Block.h"

#include "app/category/AttachedValues.h"

namespace Block {

namespace {

struct Attached {
    ActionBlock block;
    unsigned events = 0;  // events for which callActionBlock is already an action
};

AttachedValues<Attached>& table() {
    static AttachedValues<Attached> t;
    return t;
}

}  // namespace

void handleControlEvent(const std::shared_ptr<ui::Button>& button, unsigned events, ActionBlock block) {
    if (!button) return;
    Attached* attached = table().get(button.get());
    unsigned already = attached ? attached->events : 0;
    table().set(button, Attached{std::move(block), already | events});
    // Like adding the same target and action twice: no event fires it twice.
    unsigned added = events & ~already;
    if (added == 0) return;
    std::weak_ptr<ui::Button> weak = button;
    button->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto b = weak.lock()) callActionBlock(b);
        },
        added);
}

void callActionBlock(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    Attached* attached = table().get(button.get());
    if (!attached || !attached->block) return;
    ActionBlock block = attached->block;  // the block may replace itself
    block();
}

}  // namespace Block
