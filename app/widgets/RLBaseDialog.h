#pragma once
// The base of the in-screen modal dialogs: a view covering its host with a
// smaller panel (`dialogView`) inside. Every dialog class builds its view
// tree in the nib named after it (T::kClassName) and is made with
// create<T>(); it is shown over a host view, found again with dialogInView
// (by its tag, kDialogTag), dismissed, and tells its owner through onShown
// and onDismiss once the 0.3 s cross-dissolve has ended.
//
// While the dialog exists (shown or not) it follows the keyboard: the panel
// is centred in the part of the dialog the keyboard leaves free, and centred
// in the whole dialog again when the keyboard goes. Observers are the
// dialog's own and die with it.
//
// Subclasses override initialize() (calling the base first: it gives the
// tag and the keyboard handling; running it again changes nothing),
// showInView and didShown. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

class RLBaseDialog : public ui::View {
public:
    static constexpr int kDialogTag = 10000;
    static constexpr double kTransitionDuration = 0.3;
    static constexpr double kKeyboardAnimationDuration = 0.25;

    using ui::View::View;
    ~RLBaseDialog() override;
    std::string className() const override { return "RLBaseDialog"; }

    // The first object of the nib named T::kClassName, initialised, above
    // its siblings (z-position 5); nullptr when the nib gives no T.
    template <class T>
    static std::shared_ptr<T> create() {
        auto dialog = ui::Nib::loadObject<T>(T::kClassName);
        if (!dialog) return nullptr;
        dialog->initialize();
        dialog->layer()->zPosition = 5;
        return dialog;
    }
    // Interface files call it once the tree is built.
    virtual void awakeFromNib() { initialize(); }
    virtual void initialize();

    std::shared_ptr<ui::View> dialogView;
    std::function<void()> onShown;
    std::function<void()> onDismiss;

    // The dialog shown in `host`, or nullptr.
    static std::shared_ptr<RLBaseDialog> dialogInView(const std::shared_ptr<ui::View>& host);
    // Fills the host and fades in; didShown when the fade ends.
    virtual void showInView(const std::shared_ptr<ui::View>& host);
    // Fades out of its host; didDismiss when the fade ends.
    void dismiss();
    virtual void didShown();
    void didDismiss();

    void registerForKeyboardNotifications();
    void unregisterForKeyboardNotifications();
    void keyboardWillShow(const core::Notification& notification);
    void keyboardWillHide(const core::Notification& notification);

private:
    void movePanelTo(double y);
};
