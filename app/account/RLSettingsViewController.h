#pragma once
// The signed-in user's settings on the phone, pushed from the own profile
// page (segue "RLSegueSettings", which hands over `userInfo`): avatar,
// password and user name, push switches, social links, the order centre,
// the cache (its size, and clearing it), featured apps, about, rating,
// feedback, the version check and signing out.
//
// The order centre's row shows a new badge until it has been opened once;
// the visited rows are kept in the user defaults under
// "kSettingsButtonNewBadge" (a dictionary name -> name), across launches.
// The cache size is measured once per screen, on the global queue; once a
// clear began, a measurement that ends later is dropped, and after the clear
// the size reads empty until the screen is opened again.
//
// The scene "RLSettingsViewController" of "RLUserStoryboard", built in
// code, with the segues "RLPushSegueUsernamePassword" and
// "RLPushSegueUsername". Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLViewController.h"

class OstraUserInfo;
class RLCompositeButton;
class RLSettingsButton;
namespace ui {
class ActivityIndicator;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class RLSettingsViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLSettingsViewController";
    static constexpr const char* kNewBadgeKey = "kSettingsButtonNewBadge";
    static constexpr const char* kOrderCenterRow = "kSettingsButtonOrderCenter";
    static constexpr const char* kAnalyticsTap = "按钮点击-设置页面";

    static std::string storyboardName() { return "RLUserStoryboard"; }
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLSettingsViewController> create();
    // The scene, its two segues and the class by name (key "userInfo").
    static void registerClass();

    // The profile's user: only its large avatar is shown.
    std::shared_ptr<OstraUserInfo> userInfo;

    // Outlets.
    std::shared_ptr<RLCompositeButton> userInfoButton;
    std::shared_ptr<RLSettingsButton> orderCenterButton;
    std::shared_ptr<RLSettingsButton> cacheButton;
    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Label> userNameLabel;
    std::shared_ptr<ui::ActivityIndicator> indicator;
    std::shared_ptr<ui::ScrollView> scrollView;
    // Every row button, in screen order (header first).
    std::vector<std::shared_ptr<RLCompositeButton>> rows;

    // Row actions.
    void doChangeAvatar();
    void doPushSetting();
    void doOrderCenter();
    void doSnsSetting();
    void doClearCache();
    void doFeatureList();
    void doAboutUs();
    void doLikeUs();
    void doFeedback();
    void doLogout();
    void doChangePDW();
    void doChangeUserName();
    void doCheckUpdate();

    // The new-badge store.
    static bool shouldShowNewBadgeWithName(const std::string& name);
    static void tappedButton(const std::string& name);

    void showIndicator();
    void hideIndicator();
    void calculateCacheSize();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void updateUI() override;
    void loadData() override {}

private:
    void push(const std::shared_ptr<ui::ViewController>& screen);
    void openEditor(const std::string& segue, const char* className);
    bool clearing_ = false;
};
