#pragma once
// The older settings list of the profile page: avatar, order centre, push
// switches, social links, clear cache, featured apps, about, rating,
// feedback and signing out, as the newer settings screen does them, without
// its cache size, new badge, password, user-name and update rows, and
// without emptying the image-view cache when clearing.
//
// Main loop only. Made by initWithDefaultView (nib "OstraMinePageMoreView").
#include <array>
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

class OstraMinePageMoreController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "OstraMinePageMoreController";
    static constexpr const char* kNibName = "OstraMinePageMoreView";
    static constexpr double kEnglishRowDrop = 3;

    static std::shared_ptr<OstraMinePageMoreController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Label> accountSetting, changeAvatar, pushSetting, snsSetting, clearCache, featureList, aboutUs,
        likeUs, feedback;
    std::shared_ptr<ui::Button> logoutButton;
    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<ui::View> content;
    std::shared_ptr<ui::Label> orderLabel;

    // The nine row labels in layout order.
    std::array<std::shared_ptr<ui::Label>, 9> rowLabels() const;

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

    void viewDidLoad() override;
    void unload_and_dealoc() override;
};
