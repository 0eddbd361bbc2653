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

std::shared_ptr<Toast> Toast::show(const std::string& text, ToastPosition position, int durationMs) {
    RL_ASSERT_MAIN_THREAD();
    if (text.empty()) return nullptr;
    if (durationMs < 0) durationMs = kDefaultDurationMs;
    auto& s = toastState();
    // A newer message takes the place of one still showing there: two drawn
    // over each other could be read as neither.
    for (const auto& earlier : std::vector<std::shared_ptr<Toast>>(s.visible))
        if (earlier->position_ == position) earlier->hide();
    auto toast = std::make_shared<Toast>(text, position, durationMs);
    if (!s.window) {
        s.window = Window::create();
        s.window->windowLevel = kToastWindowLevel;
        s.window->userInteractionEnabled = false;
    }
    Rect screen = Screen::mainScreen().bounds();
    s.window->setFrame(screen);
    auto font = gfx::Font::systemFontOfSize(15);
    double maxWidth = screen.width() - 60;
    Size t = gfx::TextMeasurer::current().sizeOfText(text, *font, {maxWidth, 0}, gfx::LineBreakMode::WordWrap);
    double w = std::ceil(t.width) + 24, h = std::ceil(t.height) + 16;
    double y = position == ToastPosition::Top      ? 64
               : position == ToastPosition::Bottom ? screen.height() - 80 - h
                                                   : (screen.height() - h) / 2;
    auto box = View::create(Rect((screen.width() - w) / 2, y, w, h));
    box->setBackgroundColor(Color::black().withAlpha(0.8));
    box->setCornerRadius(6);
    box->userInteractionEnabled = false;
    auto label = ChromeLabel::create(text, font, Color::white());
    label->numberOfLines = 0;
    label->setFrame(Rect(12, 8, w - 24, h - 16));
    box->addSubview(label);
    toast->view_ = box;
    toast->visible_ = true;
    s.window->addSubview(box);
    s.window->show();
    s.history.push_back(toast);
    s.visible.push_back(toast);
    std::weak_ptr<Toast> weak = toast;
    toast->timer_ = core::RunLoop::main().postAfter(durationMs / 1000.0, [weak] {
        if (auto t = weak.lock()) t->hide();
    });
    return toast;
}

void Toast::hide() {
    if (!visible_) return;
    auto self = shared_from_this();
    visible_ = false;
    if (timer_) core::RunLoop::main().cancel(timer_), timer_ = 0;
    if (view_) view_->removeFromSuperview();
    auto& s = toastState();
    s.visible.erase(std::remove(s.visible.begin(), s.visible.end(), self), s.visible.end());
    if (s.visible.empty() && s.window) s.window->hide();
}

std::vector<std::shared_ptr<Toast>> Toast::visibleToasts() { return toastState().visible; }

const std::vector<std::shared_ptr<Toast>>& Toast::history() { return toastState().history; }

}  // namespace ui
