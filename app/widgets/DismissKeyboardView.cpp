#include "app/widgets/DismissKeyboardView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"

namespace {

// How far a finger may wander and still tap.
constexpr double kTapSlop = 10;

// Sees the touches that begin inside the container and takes none of them
// (it never recognises, so nothing under the finger loses its touch): one
// finger lifted near where it came down is a tap, told to the container.
class TypingEndWatcher : public ui::GestureRecognizer {
public:
    explicit TypingEndWatcher(std::weak_ptr<DismissKeyboardView> owner) : owner_(std::move(owner)) {
        cancelsTouchesInView = false;
    }
    std::string className() const override { return "TypingEndWatcher"; }

    void touchesBegan(const std::vector<ui::Touch>& touches) override {
        ui::GestureRecognizer::touchesBegan(touches);
        if (touches_.size() == touches.size() && !touches.empty()) {
            start_ = centroidInWindow();
            touched_ = touches.front().view;
        }
        if (touches_.size() > 1 && state() == ui::GestureRecognizerState::Possible)
            setState(ui::GestureRecognizerState::Failed);
    }
    void touchesMoved(const std::vector<ui::Touch>& touches) override {
        ui::GestureRecognizer::touchesMoved(touches);
        const ui::Point at = centroidInWindow();
        if (state() == ui::GestureRecognizerState::Possible && std::hypot(at.x - start_.x, at.y - start_.y) > kTapSlop)
            setState(ui::GestureRecognizerState::Failed);
    }
    void touchesEnded(const std::vector<ui::Touch>& touches) override {
        ui::GestureRecognizer::touchesEnded(touches);
        if (state() != ui::GestureRecognizerState::Possible) return;
        const bool allUp = std::all_of(touches.begin(), touches.end(), [](const ui::Touch& t) {
            return t.phase == ui::TouchPhase::Ended || t.phase == ui::TouchPhase::Cancelled;
        });
        if (!allUp) return;
        if (auto owner = owner_.lock()) owner->tapLanded(touched_.lock());
        setState(ui::GestureRecognizerState::Failed);
    }
    void reset() override {
        ui::GestureRecognizer::reset();
        touched_.reset();
    }

private:
    std::weak_ptr<DismissKeyboardView> owner_;
    std::weak_ptr<ui::View> touched_;
    ui::Point start_;
};

}  // namespace

void DismissKeyboardView::awakeFromNib() {
    if (watcher_.lock()) return;
    auto watcher = std::make_shared<TypingEndWatcher>(sharedAs<DismissKeyboardView>());
    watcher->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<DismissKeyboardView>());
    watcher_ = watcher;
    addGestureRecognizer(watcher);
}

std::shared_ptr<ui::View> DismissKeyboardView::editingTextView() {
    auto text = viewWithTag(textViewTag);
    if (!text || text.get() == this || !text->isFirstResponder()) return nullptr;
    return text;
}

void DismissKeyboardView::onTapGesture() {
    if (auto text = editingTextView()) text->resignFirstResponder();
}

void DismissKeyboardView::tapLanded(const std::shared_ptr<ui::View>& touched) {
    auto text = editingTextView();
    if (!text) return;
    for (auto v = touched; v; v = v->superview())
        if (v == text) return;
    // After the tap's own answer: the keyboard going moves the rows under
    // the finger, and the button must take its tap where it was.
    std::weak_ptr<DismissKeyboardView> weak = sharedAs<DismissKeyboardView>();
    core::dispatchMain([weak] {
        if (auto self = weak.lock()) self->onTapGesture();
    });
}

bool DismissKeyboardView::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer&) {
    return &recognizer == watcher_.lock().get();
}
