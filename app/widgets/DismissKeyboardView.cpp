#include "app/widgets/DismissKeyboardView.h"

#include <typeinfo>

#include "platform/ui/Button.h"

void DismissKeyboardView::awakeFromNib() {
    std::weak_ptr<DismissKeyboardView> weak = sharedAs<DismissKeyboardView>();
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->onTapGesture();
    });
    tap->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<DismissKeyboardView>());
    addGestureRecognizer(tap);
}

std::shared_ptr<ui::View> DismissKeyboardView::editingTextView() {
    auto text = viewWithTag(textViewTag);
    if (!text || text.get() == this || !text->isFirstResponder()) return nullptr;
    return text;
}

void DismissKeyboardView::onTapGesture() {
    if (auto text = editingTextView()) text->resignFirstResponder();
}

std::shared_ptr<ui::View> DismissKeyboardView::hitTest(ui::Point point, const ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    // Exactly the plain button class: subclasses are the app's own buttons.
    if (hit && typeid(*hit) == typeid(ui::Button) && editingTextView()) return sharedAs<ui::View>();
    return hit;
}

bool DismissKeyboardView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    return !std::dynamic_pointer_cast<ui::Control>(touch.view.lock());
}
