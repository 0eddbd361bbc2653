/*
 * Shows one text at a time, either in a window of its own or through an installed presenter, and
 * hides it on request or when a timer on the main run loop fires. showText records the text and
 * restarts the timer before choosing the output, so the state and the timeout work alike for both.
 */
#include "platform/ui/StatusBarTextWindow.h"

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/SystemChrome.h"

namespace ui {

StatusBarTextWindow& StatusBarTextWindow::shared() {
    static StatusBarTextWindow* s = [] {
        auto* p = new StatusBarTextWindow();
        core::registerResetHook([p] {
            // Hidden first, since the assignment below drops the window. The object itself stays
            // at its address, so references from shared() remain good.
            if (p->window_) p->window_->hide();
            *p = StatusBarTextWindow();
        });
        return p;
    }();
    return *s;
}

void StatusBarTextWindow::setPresenter(Presenter presenter) {
    presenter_ = std::move(presenter);
    if (presenter_ && window_) window_->hide();
}

void StatusBarTextWindow::showText(const std::string& text, double seconds) {
    text_ = text;
    showing_ = true;
    // A timer left from the previous text would hide the new one too early.
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    if (seconds > 0) {
        timer_ = core::RunLoop::main().postAfter(seconds, [] {
            auto& s = StatusBarTextWindow::shared();
            // Cleared first so that hide() does not try to cancel the timer that is just firing.
            s.timer_ = 0;
            s.hide();
        });
    }
    if (presenter_) {
        // Calling a copy keeps the function alive even if it replaces the presenter while running.
        auto keep = presenter_;
        keep(text);
        return;
    }
    Rect screen = Screen::mainScreen().bounds();
    if (!window_) {
        window_ = Window::create(Rect(0, 0, screen.width(), 20));
        window_->windowLevel = WindowLevelStatusBar + 1;
        window_->setBackgroundColor(Color::black());
    }
    window_->setFrame(Rect(0, 0, screen.width(), 20));
    // Walks a copy of the list, because removing a view changes the window's own.
    for (auto v : std::vector<std::shared_ptr<View>>(window_->subviews())) v->removeFromSuperview();
    auto label = ChromeLabel::create(text, gfx::Font::boldSystemFontOfSize(12), Color::white());
    label->setFrame(window_->bounds());
    window_->addSubview(label);
    window_->show();
}

void StatusBarTextWindow::hide() {
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    showing_ = false;
    text_.clear();
    if (window_) window_->hide();
    if (presenter_) {
        auto keep = presenter_;
        keep(std::nullopt);
    }
}

}  // namespace ui
