#pragma once
// A text shown over the status bar (upload and download progress): a
// window at the status bar's level covering its 20 points, until hidden or,
// when given, until its time on the loop's clock has passed.
//
// An app that draws its own status-bar text (with a spinner, say) installs
// a presenter: the text then goes to it, and the built-in window stays
// hidden.
//
// Main thread only; reset between tests.
#include <functional>
#include <memory>
#include <optional>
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

    // Hears every text shown (nullopt: hidden) instead of the built-in
    // window; nullptr puts the built-in window back.
    using Presenter = std::function<void(const std::optional<std::string>& text)>;
    void setPresenter(Presenter presenter);

private:
    StatusBarTextWindow() = default;
    bool showing_ = false;
    std::string text_;
    std::shared_ptr<Window> window_;
    uint64_t timer_ = 0;
    Presenter presenter_;
};

}  // namespace ui
