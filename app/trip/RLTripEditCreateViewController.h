#pragma once
// The sheet in which the user names the current trip and, before its first
// upload, chooses who may see it, whether new waypoints are shared to Sina
// Weibo and Tencent Weibo and whether it uploads over Wi-Fi only. Opened
// over the trip editor, the waypoint editor and the itinerary editors when
// the trip is not yet confirmed for upload; the opener (parentVC) hears
// mgrPopupOK after a confirmation and mgrPopupCancel otherwise, always once
// the dismissal has finished, and then confirms the trip itself.
//
// The choices are made on a working copy (editedTrip); `trip` changes only
// on confirmation: the copy's Wi-Fi, privacy and share switches, the typed
// name, dirty, then V_NEW_ITEM_ADDED on the system centre. An invalid name
// (empty, 1 character, 51 or more) is toasted and the sheet stays.
//
// The scene "RLTripEditCreateViewController" of "RLPhoneTripEditStoryboard",
// built in code over a still blurred picture (radius 15) of the opener. Made
// by name it names the current trip, and takes the keys "trip" (OstraTrip)
// and "delegate" (RLTripEditCreateViewControllerDelegate), then
// "showInController" (the opener it shows over). Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLViewController.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/ui/TextField.h"

class OstraTrip;
namespace ui {
class BlurView;
class Button;
class Label;
class Switch;
}  // namespace ui

class RLTripEditCreateViewController : public RLViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLTripEditCreateViewController";
    static constexpr double kBlurRadius = 15;
    // The sender of onBack that means "confirmed".
    static constexpr const char* kDone = "done";
    // The share buttons' tags: the share service's network numbers.
    static constexpr int kSinaTag = 0, kTencentTag = 2;
    // The four vertical gaps of the scene, and what they become on a screen
    // 500 points high or less.
    static constexpr double kTallGaps[4] = {90, 50, 48, 40};
    static constexpr double kShortGaps[4] = {55, 38, 36, 30};

    static std::string storyboardName() { return "RLPhoneTripEditStoryboard"; }
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLTripEditCreateViewController> create();
    static void registerScene();
    // The scene and the class with its keys (again: replaces a stand-in).
    static void registerClass();

    // Before the view loads.
    void setTrip(std::shared_ptr<OstraTrip> value) { trip = std::move(value); }
    // Takes `controller` as parentVC (when it answers the delegate protocol),
    // loads the view, blurs the controller's navigation controller's view
    // (else its own) under the sheet and has it present the sheet in a new
    // navigation controller with an opaque bar, animated.
    void showInController(const std::shared_ptr<ui::ViewController>& controller);

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraTrip> editedTrip;
    std::weak_ptr<RLTripEditCreateViewControllerDelegate> parentVC;

    // Outlets.
    std::weak_ptr<ui::BlurView> translucentView;
    std::shared_ptr<ui::TextField> tripNameField;
    std::shared_ptr<ui::Label> privacyTitle;
    std::shared_ptr<ui::Button> publicButton, friendsButton, privateButton;
    std::shared_ptr<ui::Button> sinaButton, tencentButton;
    std::shared_ptr<ui::Switch> wifiSwitch;
    std::shared_ptr<ui::Button> confirmButton, closeButton;
    double vConstraint1 = kTallGaps[0], vConstraint2 = kTallGaps[1], vConstraint3 = kTallGaps[2],
           vConstraint4 = kTallGaps[3];

    // The privacy names by value (0 public, 1 friends, 2 private), looked up
    // once per process.
    static const std::string& privacyName(int privacy);
    // Shows the key's text as a toast and answers false when the name (already
    // trimmed) is invalid.
    bool validateTripName(const std::optional<std::string>& text);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configUI() override;
    void loadData() override {}
    void updateUI() override;
    void updateUIName();
    void updateUIPrivacy();
    void updateUIShare();
    void updateUIWifi();
    // Lays the rows out from the four gaps.
    void layoutRows();

    void onPrivacy(const std::shared_ptr<ui::Button>& sender);
    void onShare(const std::shared_ptr<ui::Button>& sender);
    void onWifiChanged();
    void onCreate();
    // Dismisses the sheet; once that has finished, parentVC hears
    // mgrPopupOK when `sender` is "done", else mgrPopupCancel.
    void onBack(const std::string& sender);
    void onBack() override { onBack(std::string()); }
    void dismissKeyboard() override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void trackEvent(int event, const ui::Value& data) override;
    using RLViewController::trackEvent;

private:
    bool closing_ = false;
};
