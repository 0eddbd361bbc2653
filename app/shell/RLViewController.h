#pragma once
// The base of every newer screen (the list and grid bases, the newer phone
// screens, every tablet screen). Each screen class declares its class name
// as `static constexpr const char* kClassName` and returns it from
// className(). A screen is made from its scene: create()
// instantiates the scene named after the class (its storyboard identifier)
// from the storyboard storyboardName() names, and the caller hands it its
// data and pushes or presents it.
//
// The view is laid out below the navigation bar, also under a translucent one.
//
// Start-up, once per loaded view: viewDidLoad takes its device strategy and
// queues one task on the main loop that runs configUI, updateUI and
// loadData, in this order, after the current turn of the loop (never inside
// viewDidLoad). The task keeps the screen alive until it has run.
//   configUI   builds the views (the strategy's set-up first: overrides call
//              the base); a screen that wants keyboard handling calls
//              registerKeyboard here.
//   updateUI   hides the loading indicator; fills the views from the data.
//              Called again whenever there is new data.
//   loadData   shows the loading indicator when shouldShowLoadingIndicator;
//              starts the requests, whose success calls updateUI and whose
//              failure calls updateUIWithError.
//
// Every appearance: the bar is shown or hidden as prefersNavigationBarHidden
// says (the strategy: shown on the phone, hidden on the tablet; the phone
// root screen's tabs leave it to the root screen), keyboard
// handling is registered again when the screen once asked for it;
// viewDidAppear ends the navigation controller's push guard and records the
// crash key "current_view_controller" and the analytics page; disappearing
// unregisters the keyboard and ends the page ("last_view_controller").
//
// Keyboard (opt-in): registerKeyboard observes will-show, did-show and
// will-hide and adds a tap recogniser (dismissGR) to the view that is
// enabled only while the keyboard is up for a field of this screen's own
// view (not a sheet's or a popover's over it); a tap then calls
// dismissKeyboard unless shouldDismissKeyboard refuses the touch.
//
// Messages: toasts (3000 ms at the default position), alerts with "GOT_IT",
// a dimming cover over the screen (and over the bar while it shows).
//
// Photos (RLViewController+Photo.cpp): takePhoto and choosePhoto present
// the pickers; every photo ends in didPickPhoto with its date, place (China
// offset datum) and metadata.
//
// Lifetime: made with std::make_shared (by create() through the class
// registry). The strategy never keeps the screen alive. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

namespace core {
struct Notification;
}
namespace media {
class Asset;
}
namespace ui {
class PopoverController;
class TapGestureRecognizer;
}  // namespace ui
class RLActivityIndicatorView;

class RLViewControllerDeviceStrategy;

class RLViewController : public ui::ViewController,
                         public ui::ImagePickerControllerDelegate,
                         public ui::GestureRecognizerDelegate,
                         public ui::AlertViewDelegate {
public:
    static constexpr const char* kClassName = "RLViewController";
    // The error alert's fixed texts.
    static constexpr const char* kErrorAlertTitle = "ERROR_ALERT_TITLE";  // keys
    static constexpr const char* kErrorAlertButton = "OK";
    static constexpr int kToastMilliseconds = 3000;
    static constexpr int kCoverTagBase = 13000;

    RLViewController();
    ~RLViewController() override;
    std::string className() const override { return kClassName; }

    // ---- Making ----
    static std::string storyboardName() { return "MainStoryboard"; }
    // The scene T::kClassName of T::storyboardName(); nullptr (with the
    // storyboard's report) when there is none or it is not a T.
    template <class T>
    static std::shared_ptr<T> create() {
        return std::dynamic_pointer_cast<T>(createScene(T::storyboardName(), T::kClassName));
    }
    static std::shared_ptr<RLViewController> createScene(const std::string& storyboardName,
                                                         const std::string& className);

    // ---- Fields ----
    std::shared_ptr<RLViewControllerDeviceStrategy> deviceStrategy;
    std::shared_ptr<ui::TapGestureRecognizer> dismissGR;
    // Handed over by the opener; the screen that defines the exit runs it.
    std::function<void(const ui::Value& result)> exitAction;
    int indicatorStyle = 0;
    // A picker a subclass keeps while it is shown (the base leaves it alone).
    std::shared_ptr<ui::ImagePickerController> imagePickerController;
    // The popover of choosePhoto.
    std::shared_ptr<ui::PopoverController> imagePickerPopoverController;
    // The tablet left panel's (used only by the tablet shell).
    std::weak_ptr<ui::View> leftPanelEmbedView;
    std::weak_ptr<ui::ViewController> leftPanelContentViewController;
    ui::Rect leftPanelShownFrame;
    ui::Rect leftPanelHiddenFrame;

    // ---- Hooks (in the order the base runs them) ----
    virtual void configUI();
    virtual void updateUI();
    virtual void loadData();
    virtual bool shouldShowLoadingIndicator() { return true; }
    // Hides the indicator, then showError.
    virtual void updateUIWithError(const core::Error* error, const std::string& message);
    // Pops, animated.
    virtual void onBack();
    virtual void onDone() {}
    virtual void onHome() {}
    virtual void keyboardWillShow(const core::Notification& notification) { (void)notification; }
    virtual void keyboardDidShow(const core::Notification& notification) { (void)notification; }
    virtual void keyboardWillHide(const core::Notification& notification) { (void)notification; }
    // The dismiss recogniser's tap; subclasses resign their first responder.
    virtual void dismissKeyboard() {}
    virtual bool shouldDismissKeyboard(const ui::Touch& touch) {
        (void)touch;
        return true;
    }
    // The tab or page that already shows this screen was chosen again.
    virtual void viewDidShown() {}
    // Subclasses map their own event numbers to analytics events.
    virtual void trackEvent(int event, const ui::Value& data) { (void)event, (void)data; }
    // After an alert of showAlertTitle(title, message, cancel, other).
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override { (void)alert, (void)index; }
    // A photo was taken or picked (values as in RLViewController+Photo.cpp).
    // The base dismisses the photo popover: overrides call it; a camera
    // picker is the subclass's to dismiss.
    virtual void didPickPhoto(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location,
                              bool fromExif, const std::optional<Json>& metadata);
    virtual void leftPanelWillShow() {}
    virtual void leftPanelDidHide() {}

    // ---- Tablet left panel (RLViewController+LeftPanel.cpp) ----
    // leftPanelEmbedView is the panel's container, laid out at its hidden
    // place; its contents are embedded by segues whose identifier begins
    // "RLLeftPanel." or "RLDetailPanel.", and a content's title is that
    // identifier. The panel is shown when the container's frame equals
    // leftPanelShownFrame (so a screen without a container counts as
    // shown and never opens one). Slides take 0.25 s; the dimming cover lies
    // just below the container. Closing drops every panel content once the
    // slide has ended, unless the panel was opened again meanwhile.
    static bool isLeftPanelSegueIdentifier(const std::string& identifier);
    void toggleLeftPanel(const std::string& identifier);
    void showLeftPanel(const std::string& identifier, bool animated = true);
    void hideLeftPanel(bool animated = true);
    void switchLeftPanel(const std::string& identifier);
    bool isLeftPanelShown() const;
    // Records the hidden frame (the container's) and the shown one (moved
    // right by its width); the tablet strategy calls it from configUI.
    void configLeftPanelView();
    void showLeftPanelViewAnimated(bool animated);
    void hideLeftPanelViewAnimated(bool animated, std::function<void()> completion);
    // Sizes and rounds a new content, adds its view while the panel is
    // hidden, and makes it the current content (tablet strategy, on a panel segue).
    void configLeftPanelContentViewController(const std::shared_ptr<ui::ViewController>& content);
    bool isContentViewControllerWithID(const std::string& identifier) const;
    void addLeftPanelContentViewController(const std::string& identifier);
    void removeLeftPanelContentViewController();
    void removeAllLeftPanelContentViewController();
    void switchLeftPanelContentViewController(const std::string& identifier);

    // ---- Messages and overlays ----
    // The shared loading indicator (style 2) on top of the view.
    std::shared_ptr<RLActivityIndicatorView> showLoadingIndicator();
    // The shared indicators, wherever they are shown.
    void hideLoadingIndicator();
    // Toasts the message, or when it is empty and there is an error the
    // localised network text (an error's own text is never shown); nothing
    // when both are empty.
    void showError(const core::Error* error, const std::string& message);
    // 3000 ms at the default position; nothing for an empty text.
    void showToastWithMessage(const std::string& message);
    // The app's alert with one "GOT_IT" button.
    void showAlertTitle(const std::string& title, const std::string& message);
    // "错误" / the message / "确定"; the error is not used.
    void showAlertWithError(const core::Error* error, const std::string& message);
    // A system alert with this screen as its delegate.
    std::shared_ptr<ui::AlertView> showAlertTitle(const std::string& title, const std::string& message,
                                                  const std::string& cancelTitle,
                                                  const std::optional<std::string>& otherTitle);
    // The dimming cover: black, fading to 0.4 in 0.25 s, tagged 13000 +
    // (this screen's serial number modulo 13000, so live screens never share
    // a tag); over the navigation controller's
    // view (bar included) while the bar shows, else over the screen's view;
    // on top (index -1) or at `index`. A tap dismisses it when asked.
    void showCoverView(bool dismissOnTap, int index);
    void showCoverView(bool dismissOnTap) { showCoverView(dismissOnTap, -1); }
    void showCoverView() { showCoverView(true); }
    // Fades the cover shown last out (0.25 s) and removes it, wherever it
    // was put.
    void hideCoverView();
    // A tap on a cover shown with dismissOnTap; panel hosts close their panel.
    virtual void onDismissCoverView() { hideCoverView(); }
    // The cover shown and not yet hidden.
    std::shared_ptr<ui::View> coverView() const { return coverView_; }
    int coverViewTag() const;

    // ---- Navigation ----
    void configUINavBack();
    void configUINavHome();
    void configUINavDone();
    // The controllers above and below this one in its navigation stack.
    std::shared_ptr<ui::ViewController> nextViewController() const;
    std::shared_ptr<ui::ViewController> backViewController() const;
    std::shared_ptr<ui::ViewController> childViewControllerWithTitle(const std::string& title) const;
    std::shared_ptr<ui::ViewController> childViewControllerWithTitlePrefix(const std::string& prefix) const;
    bool prefersNavigationBarHidden();
    unsigned supportedInterfaceOrientations() const override;
    // The strategy routes it (tablet left-panel segues); overrides call the base.
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    // ---- Keyboard ----
    void registerKeyboard();
    void deregisterKeyboard();
    // registerKeyboard when the screen asked for it once (dismissGR exists).
    void reRegisterKeyboard();
    void registerKeyboardNotifications();
    void unregisterKeyboardNotifications();
    void registerKeyboardDismissGR();
    // Removes dismissGR from the view and keeps it.
    void unregisterKeyboardDismissGR();
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    // ---- Analytics ----
    void trackEvent(const std::string& event, const std::string& label, const Json& info);
    void setGlobalKV(const std::string& key, const std::string& value);

    // ---- Photos ----
    // The camera picker, modal and animated; without a camera an alert
    // ("ALERT_DEFAULT_TITLE" / "ERROR_NO_CAMERA").
    void takePhoto();
    // The library picker in a popover from `rect` of the view, arrow left.
    void choosePhoto(const ui::Rect& rect);
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    // Whether the asset's metadata has an "{Exif}" "DateTimeOriginal".
    static bool isEXIFAsset(const media::Asset& asset);

    // ---- Platform steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    void didReceiveMemoryWarning() override;

    // Whether the start-up steps have run for the loaded view.
    bool hasStarted() const { return started_; }

private:
    void _keyboardDidShow(const core::Notification& notification);
    void _keyboardWillHide(const core::Notification& notification);

    std::shared_ptr<ui::View> coverView_;
    int serial_ = 0;
    bool started_ = false;
    bool keyboardObserved_ = false;
};
