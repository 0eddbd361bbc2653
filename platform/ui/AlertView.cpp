/*
 * Builds, stacks and answers alerts that share one window over a dimmed background. Showing an
 * alert puts it on the visible list, brings the window up and draws its box; a tap or a dismissal
 * from code ends in dismiss(), which tells the delegate, takes the alert off the list and lets the
 * next newest one through. The lists, the window, the initializer hook and the automatic answer
 * live in one shared state, cleared by a reset hook. refreshWindow() has to follow each change of
 * the visible list, since it decides which box is seen.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kWidth = 270;
constexpr double kButtonHeight = 44;
// What a button's title keeps from each side of its box.
constexpr double kButtonInset = 12;

struct AlertState {
    AlertView::InitializerHook hook;
    std::function<std::optional<int>(AlertView&)> autoAnswer;
    // Holds a reference to each shown alert until the reset, so an alert outlives its dismissal
    // here.
    std::vector<std::shared_ptr<AlertView>> shown;    // history
    std::vector<std::shared_ptr<AlertView>> visible;  // on screen, oldest first
    std::shared_ptr<Window> window;
    std::shared_ptr<View> dim;
};

// Built on first use and kept behind a pointer that is not deleted. A reset replaces the contents
// in place, so the pointer held by the reset hook stays good.
AlertState& alertState() {
    static AlertState* s = [] {
        auto* p = new AlertState();
        core::registerResetHook([p] {
            // Hidden first, because the assignment after it drops this state's reference to the
            // window.
            if (p->window) p->window->hide();
            *p = AlertState();
        });
        return p;
    }();
    return *s;
}

// Brings the window in line with the visible list: hidden when the list is empty, otherwise
// created if needed and shown with just the last alert's box unhidden. The window is kept between
// alerts.
void refreshWindow() {
    auto& s = alertState();
    if (s.visible.empty()) {
        if (s.window) s.window->hide();
        return;
    }
    if (!s.window) {
        s.window = Window::create();
        s.window->windowLevel = WindowLevelAlert;
        s.dim = View::create(s.window->bounds());
        s.dim->setBackgroundColor(Color::black().withAlpha(0.4));
        s.dim->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
        s.window->addSubview(s.dim);
    }
    // Set on each refresh, so a reused window follows a change of the screen's bounds.
    s.window->setFrame(Screen::mainScreen().bounds());
    // Only the newest alert shows; the others wait under it.
    for (auto& a : s.visible)
        if (a->view()) a->view()->setHidden(a != s.visible.back());
    s.window->show();
}

double textHeight(const std::string& text, const gfx::FontPtr& font, double width) {
    // Zero tells build() to leave the label and its gap out.
    if (text.empty()) return 0;
    return std::ceil(gfx::TextMeasurer::current().sizeOfText(text, *font, {width, 0}, gfx::LineBreakMode::WordWrap).height);
}

}  // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title, std::optional<std::string> message,
                                             const std::shared_ptr<AlertViewDelegate>& delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
    auto a = std::make_shared<AlertView>();
    a->initWithTitle(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                     std::move(otherButtonTitles));
    return a;
}

void AlertView::initWithTitle(std::optional<std::string> title, std::optional<std::string> message,
                              const std::shared_ptr<AlertViewDelegate>& delegate,
                              std::optional<std::string> cancelButtonTitle,
                              std::vector<std::string> otherButtonTitles) {
    Texts t{std::move(title), std::move(message), std::move(cancelButtonTitle), std::move(otherButtonTitles)};
    // The hook sees the texts before they are stored or turned into buttons, so it can also add or
    // drop buttons.
    if (alertState().hook) alertState().hook(t);
    this->title = t.title;
    this->message = t.message;
    this->delegate = delegate;
    // Added before the others, so on a new alert the cancel button gets index 0. Without a cancel
    // title cancelButtonIndex stays as it was, -1 by default.
    if (t.cancelButtonTitle) cancelButtonIndex = addButtonWithTitle(*t.cancelButtonTitle);
    for (auto& o : t.otherButtonTitles) addButtonWithTitle(o);
}

void AlertView::setInitializerHook(InitializerHook hook) { alertState().hook = std::move(hook); }

int AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    // A visible alert is redrawn at once, or its box would lack the new button.
    if (visible_) build();
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[static_cast<size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex) return i;
    return -1;
}

// Replaces the whole box with one made from the current texts, style and buttons, centered on the
// screen. It measures first, because the height must be known to place the box, then lays the
// parts out downwards with y. Changes to the public fields appear only at the next build.
void AlertView::build() {
    auto& s = alertState();
    if (box_) box_->removeFromSuperview();
    Rect screen = Screen::mainScreen().bounds();
    auto titleFont = gfx::Font::boldSystemFontOfSize(17);
    auto messageFont = gfx::Font::systemFontOfSize(13);
    double inner = kWidth - 32;
    double th = textHeight(title.value_or(""), titleFont, inner);
    double mh = textHeight(message.value_or(""), messageFont, inner);
    int inputs = alertViewStyle == AlertViewStyle::Default ? 0 : (alertViewStyle == AlertViewStyle::LoginAndPasswordInput ? 2 : 1);
    // Grows the list but does not shrink it, so text already entered survives a rebuild.
    if (static_cast<int>(inputTexts.size()) < inputs) inputTexts.resize(static_cast<size_t>(inputs));
    // Two buttons share a row only when each title fits its half on one line.
    bool sideBySide = numberOfButtons() == 2;
    for (int i = 0; sideBySide && i < numberOfButtons(); ++i) {
        auto font = i == cancelButtonIndex ? gfx::Font::boldSystemFontOfSize(17) : gfx::Font::systemFontOfSize(17);
        const double width = gfx::TextMeasurer::current()
                                 .sizeOfText(buttons_[static_cast<size_t>(i)], *font, {0, 0}, gfx::LineBreakMode::Clip)
                                 .width;
        // Half the box is 135 wide and loses 12 on each side, so a title may be at most 111 wide.
        // One wider title ends the loop and stacks both buttons.
        sideBySide = width <= kWidth / 2 - 2 * kButtonInset;
    }
    int rows = sideBySide ? 1 : numberOfButtons();
    // Must add up to the same steps y takes below. A title 21 high with no message, no inputs and
    // two buttons in a row gives 20 + 21 + 20 + 44 = 105.
    double height = 20 + th + (th > 0 && mh > 0 ? 4 : 0) + mh + inputs * 30 + 20 + rows * kButtonHeight;
    box_ = View::create(Rect(screen.midX() - kWidth / 2, screen.midY() - height / 2, kWidth, height));
    box_->setBackgroundColor(Color::colorWithWhite(0.97));
    box_->setCornerRadius(7);
    box_->setClipsToBounds(true);
    double y = 20;
    if (th > 0) {
        auto l = ChromeLabel::create(*title, titleFont, Color::black());
        l->numberOfLines = 0;
        l->setFrame(Rect(16, y, inner, th));
        box_->addSubview(l);
        y += th + (mh > 0 ? 4 : 0);
    }
    if (mh > 0) {
        auto l = ChromeLabel::create(*message, messageFont, Color::black());
        l->numberOfLines = 0;
        l->setFrame(Rect(16, y, inner, mh));
        box_->addSubview(l);
        y += mh;
    }
    for (int i = 0; i < inputs; ++i) {
        auto field = ChromeLabel::create(inputTexts[static_cast<size_t>(i)], messageFont, Color::black(),
                                         gfx::TextAlignment::Left);
        field->setFrame(Rect(16, y + 6 + i * 30, inner, 24));
        field->setBackgroundColor(Color::white());
        box_->addSubview(field);
    }
    y += inputs * 30 + 20;
    // The alert owns the box and the button views, and the buttons carry these closures; a strong
    // reference here would form a cycle.
    std::weak_ptr<AlertView> weak = shared_from_this();
    buttonViews_.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        bool cancel = i == cancelButtonIndex;
        auto font = cancel ? gfx::Font::boldSystemFontOfSize(17) : gfx::Font::systemFontOfSize(17);
        auto b = ChromeButton::create(buttons_[static_cast<size_t>(i)], font, Color::systemBlue(), [weak, i] {
            if (auto a = weak.lock()) a->tapButtonAtIndex(i);
        });
        // In a row, button 1 starts at x = 135; stacked, it starts 44 below button 0.
        Rect f = sideBySide ? Rect(i * kWidth / 2, y, kWidth / 2, kButtonHeight) : Rect(0, y + i * kButtonHeight, kWidth, kButtonHeight);
        b->setFrame(f);
        box_->addSubview(b);
        buttonViews_.push_back(b);
        auto line = View::create(Rect(f.x(), f.y(), f.width(), 0.5));
        line->setBackgroundColor(Color::black().withAlpha(0.2));
        box_->addSubview(line);
    }
    // Needs the window to exist already, which is why callers run refreshWindow() before build().
    if (visible_ && s.window) s.window->addSubview(box_);
}

void AlertView::show() {
    RL_ASSERT_MAIN_THREAD();
    if (visible_) return;
    auto& s = alertState();
    auto self = shared_from_this();
    // Comes before the alert is marked visible, so the delegate still sees isVisible() as false
    // and can change texts or buttons before the box is built.
    if (auto d = delegate.lock()) d->willPresentAlertView(*this);
    visible_ = true;
    s.shown.push_back(self);
    s.visible.push_back(self);
    // The first call makes sure there is a window for build() to attach to; the second applies the
    // hidden states again, now including the new box.
    refreshWindow();
    build();
    refreshWindow();
    if (auto d = delegate.lock()) d->didPresentAlertView(*this);
    if (s.autoAnswer) {
        if (auto index = s.autoAnswer(*this)) {
            std::weak_ptr<AlertView> weak = self;
            int i = *index;
            // Posted rather than tapped here, so show() returns before the answer arrives. If the
            // alert was dismissed meanwhile, or the index is out of range, tapButtonAtIndex
            // ignores it.
            core::RunLoop::main().post([weak, i] {
                if (auto a = weak.lock()) a->tapButtonAtIndex(i);
            });
        }
    }
}

bool AlertView::tapButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    dismiss(index, true);
    return true;
}

bool AlertView::tapButtonWithTitle(const std::string& t) {
    auto it = std::find(buttons_.begin(), buttons_.end(), t);
    if (it == buttons_.end()) return false;
    return tapButtonAtIndex(static_cast<int>(it - buttons_.begin()));
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    (void)animated;
    if (!visible_) return;
    dismiss(index, false);
}

// Leaves the visible list like a dismissal but makes no callbacks. That list's reference goes too,
// and the next older alert, if there is one, comes to the front.
void AlertView::setAside() {
    RL_ASSERT_MAIN_THREAD();
    if (!visible_) return;
    auto self = shared_from_this();
    visible_ = false;
    if (box_) box_->removeFromSuperview();
    auto& s = alertState();
    s.visible.erase(std::remove(s.visible.begin(), s.visible.end(), self), s.visible.end());
    refreshWindow();
}

void AlertView::bringBack() {
    RL_ASSERT_MAIN_THREAD();
    if (visible_) return;
    auto& s = alertState();
    visible_ = true;
    // Goes to the end of the list, so it returns in front of alerts shown meanwhile. It is not
    // added to the history a second time.
    s.visible.push_back(shared_from_this());
    refreshWindow();
    build();
    refreshWindow();
}

// Shared end of taps and dismissals from code; callers check that the alert is visible. Clicked,
// onClick and will-dismiss run while it is still on screen, did-dismiss after it has left the
// list, so frontAlert() then gives the next alert.
void AlertView::dismiss(int index, bool clicked) {
    auto self = shared_from_this();  // the visible list may hold the last reference
    // Locked once and held, so the same delegate gets the whole sequence even if a callback clears
    // or replaces the field.
    auto d = delegate.lock();
    if (clicked) {
        if (d) d->alertViewClickedButtonAtIndex(*this, index);
        if (onClick) onClick(*this, index);
    }
    if (d) d->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    if (box_) box_->removeFromSuperview();
    auto& s = alertState();
    s.visible.erase(std::remove(s.visible.begin(), s.visible.end(), self), s.visible.end());
    refreshWindow();
    if (d) d->alertViewDidDismissWithButtonIndex(*this, index);
}

// Returns a copy, so a caller can dismiss alerts while walking through it.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return alertState().visible; }

std::shared_ptr<AlertView> AlertView::frontAlert() {
    auto& v = alertState().visible;
    return v.empty() ? nullptr : v.back();
}

// A reference to the live list: showing another alert appends to it and may invalidate iterators.
const std::vector<std::shared_ptr<AlertView>>& AlertView::shownAlerts() { return alertState().shown; }

void AlertView::setAutoAnswer(std::function<std::optional<int>(AlertView&)> answer) {
    alertState().autoAnswer = std::move(answer);
}

}  // namespace ui
