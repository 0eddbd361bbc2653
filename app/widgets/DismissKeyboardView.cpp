/*
 * Watches taps inside the container and ends the typing of its tagged text view when one lands
 * elsewhere.
 */
#include "app/widgets/DismissKeyboardView.h"

#include "app/widgets/TapWatcher.h"

void DismissKeyboardView::awakeFromNib() {
    // A repeated call must not add a second watcher.
    if (watcher_.lock()) return;
    std::weak_ptr<DismissKeyboardView> weak = sharedAs<DismissKeyboardView>();
    auto watcher = TapWatcher::create([weak](const std::shared_ptr<ui::View>& touched) {
        if (auto self = weak.lock()) self->tapLanded(touched);
    });
    watcher_ = watcher;
    addGestureRecognizer(watcher);
}

std::shared_ptr<ui::View> DismissKeyboardView::editingTextView() {
    auto text = viewWithTag(textViewTag);
    // Tags can match the container itself, which is not a text view to resign.
    if (!text || text.get() == this || !text->isFirstResponder()) return nullptr;
    return text;
}

void DismissKeyboardView::onTapGesture() {
    if (auto text = editingTextView()) text->resignFirstResponder();
}

void DismissKeyboardView::tapLanded(const std::shared_ptr<ui::View>& touched) {
    auto text = editingTextView();
    if (!text) return;
    // Climbs from the touched view, so parts nested inside the text view count as the text view.
    for (auto v = touched; v; v = v->superview())
        if (v == text) return;
    text->resignFirstResponder();
}
