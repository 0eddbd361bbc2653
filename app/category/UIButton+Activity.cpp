/*
 * Swaps a button's content for a spinner and later takes the spinner away. Both functions find
 * their helper views by tag among the button's own subviews, so no state is kept outside the
 * button.
 */
#include "app/category/UIButton+Activity.h"

#include <vector>

#include "platform/ui/ActivityIndicator.h"

namespace Activity {

void showActivity(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::White);
    spinner->tag = kActivityIndicatorTag;
    // Centred by halving the spare room: a 20 by 20 spinner in a 100 by 40 button starts at (40,
    // 10).
    const ui::Size size = button->frame().size;
    const ui::Size own = spinner->frame().size;
    spinner->setFrame({(size.width - own.width) / 2, (size.height - own.height) / 2, own.width, own.height});
    button->addSubview(spinner);
    spinner->startAnimating();

    auto placeholder = ui::Button::buttonWithType(ui::ButtonType::Custom);
    placeholder->tag = kPlaceholderTag;
    placeholder->setHidden(true);
    placeholder->userInteractionEnabled = false;
    // These copies must be taken before the button is stripped below.
    placeholder->setBackgroundColor(button->backgroundColor());
    placeholder->setTitle(button->titleForState(ui::ControlStateNormal), ui::ControlStateNormal);
    placeholder->setImage(button->imageForState(ui::ControlStateNormal), ui::ControlStateNormal);
    placeholder->setImage(button->imageForState(ui::ControlStateHighlighted), ui::ControlStateHighlighted);
    button->addSubview(placeholder);

    button->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    button->setTitle(std::nullopt, ui::ControlStateNormal);
    button->setImage(nullptr, ui::ControlStateNormal);
    button->setImage(nullptr, ui::ControlStateHighlighted);
    button->setBackgroundImage(nullptr, ui::ControlStateNormal);
}

void hideActivity(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    // Held as a separate list, because removing a view changes the button's children during the
    // loop.
    const std::vector<std::shared_ptr<ui::View>> subviews = button->subviews();
    for (const auto& v : subviews) {
        // Tag and type must both match, so an unrelated view with the same tag stays.
        if (v->tag == kActivityIndicatorTag && std::dynamic_pointer_cast<ui::ActivityIndicator>(v)) {
            v->removeFromSuperview();
        } else if (v->tag == kPlaceholderTag && std::dynamic_pointer_cast<ui::Button>(v)) {
            // Runs only when a placeholder is found, so a button without one keeps its background.
            button->setBackgroundColor(gfx::Color::clear());
            v->removeFromSuperview();
        }
    }
}

}  // namespace Activity
