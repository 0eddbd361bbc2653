#pragma once
// The system alert: a title, a message and buttons (a cancel button first,
// then the others), shown in front of everything on the alert window. The
// user's tap (tapButtonAtIndex, from a test, the runner or a touch on the
// drawn button) tells the delegate clicked, will-dismiss and did-dismiss
// with the button's index and runs the block callback; dismissing from
// code tells only will/did-dismiss. Indices out of range are ignored.
//
// Every alert shown is recorded (shownAlerts) so a test can find and answer
// it; the runner may install an automatic answer. A shown alert keeps
// itself alive until it is dismissed.
//
// Main thread only; reset between tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/SystemChrome.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) { (void)alert, (void)index; }
    virtual void alertViewCancel(AlertView& alert) { (void)alert; }
    virtual void willPresentAlertView(AlertView& alert) { (void)alert; }
    virtual void didPresentAlertView(AlertView& alert) { (void)alert; }
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int index) { (void)alert, (void)index; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) { (void)alert, (void)index; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    // What the initializer is given (a hook may rewrite it).
    struct Texts {
        std::optional<std::string> title;
        std::optional<std::string> message;
        std::optional<std::string> cancelButtonTitle;
        std::vector<std::string> otherButtonTitles;
    };
    using InitializerHook = std::function<void(Texts& texts)>;

    AlertView() = default;
    // The platform's initializer (title, message, delegate, cancel, others).
    static std::shared_ptr<AlertView> create(std::optional<std::string> title, std::optional<std::string> message,
                                             const std::shared_ptr<AlertViewDelegate>& delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});
    // The same initializer for an alert made by a subclass (make_shared,
    // then this): the hook applies, the buttons are added.
    void initWithTitle(std::optional<std::string> title, std::optional<std::string> message,
                       const std::shared_ptr<AlertViewDelegate>& delegate, std::optional<std::string> cancelButtonTitle,
                       std::vector<std::string> otherButtonTitles = {});
    // Rewrites the initializer's texts for every alert made after it is set
    // (the app adapts alerts for newer systems this way); nullptr removes it.
    static void setInitializerHook(InitializerHook hook);

    std::optional<std::string> title;
    std::optional<std::string> message;
    std::weak_ptr<AlertViewDelegate> delegate;
    int tag = 0;
    AlertViewStyle alertViewStyle = AlertViewStyle::Default;
    // Block callback: runs after the delegate's clicked, with the index.
    std::function<void(AlertView& alert, int index)> onClick;

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    // "" for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex = -1;
    // The first button that is not the cancel button (-1 when none).
    int firstOtherButtonIndex() const;
    // Texts typed into the input fields of the input styles (login first).
    std::vector<std::string> inputTexts;

    void show();
    bool isVisible() const { return visible_; }
    // The user's tap on a button. False when not shown or out of range.
    bool tapButtonAtIndex(int index);
    // The button with that title (the first one).
    bool tapButtonWithTitle(const std::string& title);
    void dismissWithClickedButtonIndex(int index, bool animated);
    // Off the screen without an answer and without telling the delegate (a
    // screen opened in front of it); bringBack shows it again as it was. The
    // caller keeps it alive meanwhile.
    void setAside();
    void bringBack();
    // The drawn box (on the alert window while shown) and its buttons by index.
    std::shared_ptr<View> view() const { return box_; }
    const std::vector<std::shared_ptr<ChromeButton>>& buttons() const { return buttonViews_; }

    // Shown and not yet dismissed, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // The one in front (the newest shown), or nullptr.
    static std::shared_ptr<AlertView> frontAlert();
    // Every alert shown since the last reset, in order.
    static const std::vector<std::shared_ptr<AlertView>>& shownAlerts();
    // The runner's answer: called for each alert when it shows; an index
    // taps that button on the next loop turn, nullopt leaves it up.
    static void setAutoAnswer(std::function<std::optional<int>(AlertView& alert)> answer);

private:
    void build();
    void dismiss(int index, bool clicked);
    std::vector<std::string> buttons_;
    bool visible_ = false;
    std::shared_ptr<View> box_;
    std::vector<std::shared_ptr<ChromeButton>> buttonViews_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

}  // namespace ui
