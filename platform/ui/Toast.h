#pragma once
// A short text over everything (on a window above the status bar) that
// goes away by itself after its duration on the loop's clock (2000 ms
// unless given). It takes no touches. Every toast shown is recorded so a
// test can check what the user was told.
//
// One toast shows at a position: show() takes the place of one showing
// there; showWhenFree() waits until the place is free, so a side note
// (a photo saved on the way) never hides a message the user must read.
//
// Main thread only; reset between tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class ToastPosition { Top, Center, Bottom };

class Toast : public std::enable_shared_from_this<Toast> {
public:
    static constexpr int kDefaultDurationMs = 2000;

    // Shows a toast now. An empty text shows nothing (and is not recorded).
    static std::shared_ptr<Toast> show(const std::string& text, ToastPosition position = ToastPosition::Center,
                                       int durationMs = kDefaultDurationMs);
    // Shows a toast once no toast shows at its position (at once when none
    // does), for its whole duration; until then it is waiting (not
    // visible, not yet in the history). Later toasts of this kind wait
    // behind it. An empty text shows nothing.
    static std::shared_ptr<Toast> showWhenFree(const std::string& text,
                                               ToastPosition position = ToastPosition::Center,
                                               int durationMs = kDefaultDurationMs);

    const std::string& text() const { return text_; }
    ToastPosition position() const { return position_; }
    int durationMs() const { return durationMs_; }
    bool isVisible() const { return visible_; }
    // Hides it before its time.
    void hide();
    std::shared_ptr<View> view() const { return view_; }
    // Waiting for its place (showWhenFree).
    bool isWaiting() const { return waiting_; }

    static std::vector<std::shared_ptr<Toast>> visibleToasts();
    // Every toast shown since the last reset, in order.
    static const std::vector<std::shared_ptr<Toast>>& history();

    Toast(std::string text, ToastPosition position, int durationMs)
        : text_(std::move(text)), position_(position), durationMs_(durationMs) {}

private:
    static std::shared_ptr<Toast> make(const std::string& text, ToastPosition position, int durationMs);
    // Puts it on screen now and starts its time.
    void display();
    // Off the screen (or out of the queue); `thenNext` lets the first
    // toast waiting for the place show.
    void takeAway(bool thenNext);
    // The first waiting toast of `position`, once nothing shows there.
    static void showNextWaiting(ToastPosition position);

    std::string text_;
    ToastPosition position_;
    int durationMs_;
    bool visible_ = false;
    bool waiting_ = false;
    uint64_t timer_ = 0;
    std::shared_ptr<View> view_;
};

}  // namespace ui
