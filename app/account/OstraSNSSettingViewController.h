#pragma once
// Which social networks (Sina Weibo, Tencent Weibo, QQ) are linked to the
// signed-in account, with a switch each. Every appearance shows the stored
// state (the user's snsSetting) at once, then reads "accounts/check_sync/".
// Flipping a linked network's switch unlinks it (POST
// "accounts/remove_sync/" with "type" 0, 2 or 4); the answer is the new link
// state, and the current trip's share flag for that network follows it.
// Flipping an unlinked one links it: through the network's app when it can
// sign on (Sina Weibo, Tencent Weibo), else through the binding pages
// (OstraOAuthController; QQ always); a cancelled or failed sign-on puts
// the switch back.
//
// Bad answers (not an object, failed) keep the stored state and put the
// switches back to it: a failed unlink leaves the network linked, and the
// switch shows it (the request stack's alert says why).
//
// Main loop only. Made by initWithDefaultView (nib "OstraSNSSettingView").
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

class OstraSNSSettingViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "OstraSNSSettingViewController";
    static constexpr const char* kNibName = "OstraSNSSettingView";

    static std::shared_ptr<OstraSNSSettingViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::Switch> sinaSwitch, tencentSwitdh, qqSwitch;
    std::shared_ptr<ui::Label> sina, tencent, qqLabel;

    void updateUI();
    void loadDataSNS();
    void switchChangedForSina();
    void switchChangedForTencent();
    void switchChangedForQQ();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void unload_and_dealoc() override;

    // "type" of the unlink request: sina 0, tencent 2, qq 4.
    static int unlinkTypeOf(const std::string& network);

private:
    void switchChanged(const std::string& network);
    void unlink(const std::string& network);
    void link(const std::string& network);
};
