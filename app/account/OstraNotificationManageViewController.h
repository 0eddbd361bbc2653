#pragma once
// The nine push switches of the signed-in user. Each appearance without a
// loaded answer reads GET "accounts/push_notifications/" (never cached);
// the switches then show the answer (a key missing or null is on, as the
// service sends a kind the user never switched off; false is off) and
// flipping one writes that one key through the services hub, which toasts
// when the write fails. Filling the switches from the answer writes
// nothing, and the loaded answer is not changed by the user's flips: a
// second appearance of the same screen puts the switches back to it.
//
// An answer that is not an object keeps nothing (the switches stay as they
// were); a failed read leaves them too.
//
// Main loop only. Made by initWithDefaultView (nib "OstraNotificationManageView").
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/Json.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

class OstraNotificationManageViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "OstraNotificationManageViewController";
    static constexpr const char* kNibName = "OstraNotificationManageView";
    static constexpr int kKinds = 9;
    // By switch tag: the key of the API and the caption's key.
    static const std::array<const char*, kKinds> kKeys;
    static const std::array<const char*, kKinds> kCaptionKeys;

    static std::shared_ptr<OstraNotificationManageViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    // The last answer; nullopt until one arrived.
    std::optional<Json> notificationSetting;

    std::shared_ptr<ui::Switch> featured, pm, comment, like, friend_, bookmark, tripstart, tripupdate, tripend;
    std::shared_ptr<ui::Label> featuredLabel, pmLabel, commentLabel, likeLabel, friendLabel, bookmarkLabel,
        tripstartLabel, tripupdateLabel, tripendLabel;

    bool isSwitchWithTagOn(int tag) const;
    void changeSwitchWithTag(int tag, bool isOn);
    void switchValueChanged(const std::shared_ptr<ui::Switch>& control);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool isModelLoaded() override { return notificationSetting.has_value(); }
    void loadModel() override;
    void modelDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void unload_and_dealoc() override;

    // The nine switches in fill order (featured, pm, comment, like, friend,
    // bookmark, tripstart, tripupdate, tripend).
    std::array<std::shared_ptr<ui::Switch>, kKinds> switches() const;
};
