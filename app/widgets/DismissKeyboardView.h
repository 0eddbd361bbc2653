#pragma once
// A container that closes the keyboard of its text view (the subview with
// tag textViewTag) on a tap. While that text view edits, a tap on a plain
// button inside only closes the keyboard; button subclasses and other
// controls still get their taps (and the keyboard stays). Main thread only.
#include <memory>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

class DismissKeyboardView : public ui::View, public ui::GestureRecognizerDelegate {
public:
    using ui::View::View;
    static std::shared_ptr<DismissKeyboardView> create(const ui::Rect& frame = {}) {
        return std::make_shared<DismissKeyboardView>(frame);
    }
    std::string className() const override { return "DismissKeyboardView"; }

    int textViewTag = 0;

    // Adds the tap recogniser (call once the view is built).
    void awakeFromNib();
    // The tagged text view resigns when it is the first responder.
    void onTapGesture();
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
    // A tap that lands on a control is the control's, not the keyboard's
    // (the platform gives controls' own taps precedence).
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

private:
    // The tagged subview when it is the first responder.
    std::shared_ptr<ui::View> editingTextView();
};
