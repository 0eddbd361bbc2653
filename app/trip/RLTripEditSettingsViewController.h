#pragma once
// The phone sheet with one trip's settings, over a blurred picture of the
// screen that opens it: who may see the trip (public, friends, private),
// whether new waypoints are shared to Sina Weibo and Tencent Weibo, whether
// the trip uploads over Wi-Fi only, and removing the trip. For a trip that
// is not the current one, or one opened by the editor of an uploaded trip
// (isRemote), only privacy and removal show, the title lower (120 points).
//
// Every change is written into the trip at once: privacy optimistically (a
// refusal puts the old choice back and toasts), share links after the
// link succeeds, Wi-Fi at once. Removal asks, then hands the trip to the
// services hub and does not wait; the trip editors hear the outcome and
// call currentTripRemoved.
//
// The picture under the sheet is pale (a white veil over the blur) and the
// status bar dark while it shows. Opened otherwise than by showInController
// (pushed by name), the blur shows the screen below it.
//
// The scene "RLTripEditSettingsViewController" of "RLPhoneTripEditStoryboard",
// built in code. By name it shows the current trip's settings (keys "trip"
// and "isRemote" set others). Main loop only.
#include <memory>

#include "app/shell/RLViewController.h"

class OstraTrip;
namespace ui {
class BlurView;
class Button;
class Label;
class Switch;
}  // namespace ui

class RLTripEditSettingsViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLTripEditSettingsViewController";
    static constexpr double kBlurRadius = 15;
    static constexpr double kVeilAlpha = 0.6;
    static constexpr double kTitleTop = 60, kTitleTopPrivacyOnly = 120;
    // The share buttons' tags: the share service's network numbers.
    static constexpr int kSinaTag = 0, kTencentTag = 2;

    static std::string storyboardName() { return "RLPhoneTripEditStoryboard"; }
    std::string className() const override { return kClassName; }
    // The scene of the storyboard (registered by registerTripClasses).
    static std::shared_ptr<RLTripEditSettingsViewController> create();
    static void registerScene();

    // Loads the view, blurs `presenting`'s view under it and has
    // `presenting` present the sheet in a new navigation controller (opaque
    // bar), animated.
    void showInController(const std::shared_ptr<ui::ViewController>& presenting);

    std::shared_ptr<OstraTrip> trip;
    bool isRemote = false;

    // Outlets.
    std::weak_ptr<ui::BlurView> translucentView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> publicButton, friendsButton, privateButton;
    std::shared_ptr<ui::Button> sinaButton, tencentButton;
    std::shared_ptr<ui::Switch> wifiSwitch;
    std::shared_ptr<ui::View> shareContainerView, syncContainerView;
    std::shared_ptr<ui::Button> removeButton;
    // Shown alone under the title when there is no trip to set (made by
    // name with no current trip); null otherwise.
    std::shared_ptr<ui::Label> noTripLabel;
    // The title's distance from the top.
    double titleLabelTopConstraint = kTitleTop;

    void configUI() override;
    void updateUI() override;
    void updateUIPrivacy();
    void updateUIShare();
    void updateUIWifi();
    void loadData() override {}
    void viewWillAppear(bool animated) override;
    void loadView() override;

    void onBack() override;
    void onPrivacy(const std::shared_ptr<ui::Button>& sender);
    void onShare(const std::shared_ptr<ui::Button>& sender);
    void onWifiChanged();
    void onRemove();
    void currentTripRemoved() { onBack(); }

private:
    // The screen this sheet shows over: the one below it in its stack, else
    // the one that presented it.
    std::shared_ptr<ui::ViewController> screenBelow() const;
    std::shared_ptr<ui::View> privacyRow_;
};
