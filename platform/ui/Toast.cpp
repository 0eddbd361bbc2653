/*
 * Shows short messages in boxes on one shared window. show() and showWhenFree() both build the
 * toast through make() and end up in display(), which starts a timer; the timer and hide() lead to
 * takeAway(), which can bring up the next waiting toast. The lists in toastState() tie these steps
 * together: a queued toast sits in waiting until its place is free, a shown one is in visible and
 * history, and it stays in history after it has gone.
 */
#include "platform/ui/Toast.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Between the status bar and alerts.
constexpr double kToastWindowLevel = WindowLevelStatusBar + 500;

struct ToastState {
    std::vector<std::shared_ptr<Toast>> history;
    std::vector<std::shared_ptr<Toast>> visible;
    // showWhenFree's toasts, in the order they came.
    std::vector<std::shared_ptr<Toast>> waiting;
    std::shared_ptr<Window> window;
};

ToastState& toastState() {
    static ToastState* s = [] {
        auto* p = new ToastState();
        core::registerResetHook([p] {
            if (p->window) p->window->hide();
            *p = ToastState();
        });
        return p;
    }();
    return *s;
}

}  // namespace

std::shared_ptr<Toast> Toast::make(const std::string& text, ToastPosition position, int durationMs) {
    if (text.empty()) return nullptr;
    // Only a negative duration falls back to the default: -1 becomes 2000, while 0 stays 0.
    if (durationMs < 0) durationMs = kDefaultDurationMs;
    return std::make_shared<Toast>(text, position, durationMs);
}

std::shared_ptr<Toast> Toast::show(const std::string& text, ToastPosition position, int durationMs) {
    RL_ASSERT_MAIN_THREAD();
    auto toast = make(text, position, durationMs);
    if (!toast) return nullptr;
    auto& s = toastState();
    // A newer message takes the place of one still showing there: two drawn
    // over each other could be read as neither.
    // What waits for the place waits on, behind this one.
    for (const auto& earlier : std::vector<std::shared_ptr<Toast>>(s.visible))
        if (earlier->position_ == position) earlier->takeAway(false);
    // The loop above walks a copy because takeAway() erases from s.visible. It passes false so
    // that no waiting toast slips into the place just before this one is displayed.
    toast->display();
    return toast;
}

std::shared_ptr<Toast> Toast::showWhenFree(const std::string& text, ToastPosition position, int durationMs) {
    RL_ASSERT_MAIN_THREAD();
    auto toast = make(text, position, durationMs);
    if (!toast) return nullptr;
    auto& s = toastState();
    toast->waiting_ = true;
    s.waiting.push_back(toast);
    // The toast is queued first even when the place is free, so an earlier one waiting for the
    // same position goes first.
    showNextWaiting(position);
    return toast;
}

void Toast::showNextWaiting(ToastPosition position) {
    auto& s = toastState();
    for (const auto& shown : s.visible)
        if (shown->position_ == position) return;
    auto next = std::find_if(s.waiting.begin(), s.waiting.end(),
                             [position](const auto& toast) { return toast->position_ == position; });
    if (next == s.waiting.end()) return;
    // Copied out before erase(), which invalidates the iterator and drops the queue's reference.
    auto toast = *next;
    s.waiting.erase(next);
    toast->waiting_ = false;
    toast->display();
}

void Toast::display() {
    auto& s = toastState();
    if (!s.window) {
        s.window = Window::create();
        s.window->windowLevel = kToastWindowLevel;
        s.window->userInteractionEnabled = false;
    }
    Rect screen = Screen::mainScreen().bounds();
    s.window->setFrame(screen);
    auto font = gfx::Font::systemFontOfSize(15);
    double maxWidth = screen.width() - 60;
    Size t = gfx::TextMeasurer::current().sizeOfText(text_, *font, {maxWidth, 0}, gfx::LineBreakMode::WordWrap);
    // The text size is rounded up and padded by 12 at the sides and 8 above and below. On a 320 by
    // 568 screen, text of 100.2 by 17.9 gives a box of 125 by 34, with y at 454 for Bottom and 267
    // for Center.
    double w = std::ceil(t.width) + 24, h = std::ceil(t.height) + 16;
    double y = position_ == ToastPosition::Top      ? 64
               : position_ == ToastPosition::Bottom ? screen.height() - 80 - h
                                                    : (screen.height() - h) / 2;
    auto box = View::create(Rect((screen.width() - w) / 2, y, w, h));
    box->setBackgroundColor(Color::black().withAlpha(0.8));
    box->setCornerRadius(6);
    box->userInteractionEnabled = false;
    auto label = ChromeLabel::create(text_, font, Color::white());
    label->numberOfLines = 0;
    label->setFrame(Rect(12, 8, w - 24, h - 16));
    box->addSubview(label);
    view_ = box;
    visible_ = true;
    s.window->addSubview(box);
    s.window->show();
    auto self = shared_from_this();
    s.history.push_back(self);
    s.visible.push_back(self);
    std::weak_ptr<Toast> weak = self;
    // The weak pointer keeps the timer from prolonging the toast's life; after a reset it may find
    // nothing to hide.
    timer_ = core::RunLoop::main().postAfter(durationMs_ / 1000.0, [weak] {
        if (auto t = weak.lock()) t->hide();
    });
}

void Toast::hide() { takeAway(true); }

void Toast::takeAway(bool thenNext) {
    // Erasing from the lists may release the last other reference, so this one keeps the toast
    // alive.
    auto self = shared_from_this();
    auto& s = toastState();
    if (waiting_) {
        // Never shown: it leaves the queue.
        waiting_ = false;
        s.waiting.erase(std::remove(s.waiting.begin(), s.waiting.end(), self), s.waiting.end());
        return;
    }
    if (!visible_) return;
    visible_ = false;
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    if (view_) view_->removeFromSuperview();
    s.visible.erase(std::remove(s.visible.begin(), s.visible.end(), self), s.visible.end());
    if (thenNext) showNextWaiting(position_);
    // Checked after showNextWaiting(), so the shared window stays up when another toast has just
    // taken the place.
    if (s.visible.empty() && s.window) s.window->hide();
}

std::vector<std::shared_ptr<Toast>> Toast::visibleToasts() { return toastState().visible; }

const std::vector<std::shared_ptr<Toast>>& Toast::history() { return toastState().history; }

}  // namespace ui
