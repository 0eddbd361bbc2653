#pragma once
// A container that ends the typing of its text view (the subview with tag
// textViewTag) when a finger taps anywhere else inside it. The tap is not
// taken from what it lands on: a button, a switch or a row under the finger
// answers it as ever, and the typing ends right after, so one tap on a
// button while typing both closes the keyboard and presses the button. A
// tap on the text view itself, a drag and a pinch leave the typing alone.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class TapWatcher;

class DismissKeyboardView : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<DismissKeyboardView> create(const ui::Rect& frame = {}) {
        return std::make_shared<DismissKeyboardView>(frame);
    }
    std::string className() const override { return "DismissKeyboardView"; }

    int textViewTag = 0;

    // Adds the watcher of taps (call once the view is built).
    void awakeFromNib();
    // The tagged text view resigns when it is the first responder.
    void onTapGesture();
    // A tap that reached `touched` has been answered: unless that is the
    // text view or inside it, the typing ends.
    void tapLanded(const std::shared_ptr<ui::View>& touched);

private:
    // The tagged subview when it is the first responder.
    std::shared_ptr<ui::View> editingTextView();
    std::weak_ptr<TapWatcher> watcher_;
};
