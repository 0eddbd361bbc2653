#pragma once
// A text shown over the status bar (upload and download progress): a
// window at the status bar's level covering its 20 points, until hidden or,
// when given, until its time on the loop's clock has passed.
//
// Main thread only; reset between tests.
#include <memory>
#include <string>

#include "platform/ui/Window.h"

namespace ui {

class StatusBarTextWindow {
public:
    static StatusBarTextWindow& shared();

    // Shows (or replaces) the text; `seconds` > 0 hides it after that long.
    void showText(const std::string& text, double seconds = 0);
    void hide();
    bool isShowing() const { return showing_; }
    const std::string& text() const { return text_; }
    std::shared_ptr<Window> window() const { return window_; }

private:
    StatusBarTextWindow() = default;
    bool showing_ = false;
    std::string text_;
    std::shared_ptr<Window> window_;
    uint64_t timer_ = 0;
};

}  // namespace ui
