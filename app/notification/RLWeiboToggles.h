#pragma once
// The Sina Weibo and Tencent Weibo toggles of the phone's share composers
// and the OK button they enable: which networks are chosen, how the choice
// follows the signed-in user's link settings, linking a network when its
// toggle is turned on, and the "share_to" texts made from the choice.
// Main loop only; the buttons belong to the screen's view tree.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"

#include "platform/core/Json.h"

namespace ui {
class Button;
class TextView;
class ViewController;
}  // namespace ui
class OstraViewControllerBase;

class RLWeiboToggles {
public:
    enum class Network { Sina, Tencent };
    // What a native sign-on started by a toggle reports back.
    enum class SignOnAnswer { FollowLink, Ignore };

    std::shared_ptr<ui::Button> sinaButton;
    std::shared_ptr<ui::Button> tencentButton;
    std::shared_ptr<ui::Button> okButton;

    // A picture toggle of the network, named after it ("Sina Weibo", "Tencent Weibo").
    static std::shared_ptr<ui::Button> makeToggle(Network network, const ui::Rect& frame);
    static const char* linkName(Network network);  // "sina", "tencent"
    static const char* label(Network network);     // "新浪微博", "腾讯微博"

    std::shared_ptr<ui::Button> button(Network network) const;
    bool isSelected(Network network) const;
    // Each toggle selected exactly when the user is linked to its network.
    void selectLinked();
    // A toggle stays selected only while its network is linked.
    void keepLinked();
    // OK is enabled when at least one toggle is selected.
    void updateOk();
    unsigned selectedCount() const;
    // "sina" or "" then "tencent" or "", joined by "," (the comma always there).
    std::string shareToPair() const;
    // The selected names only, joined by ",".
    std::string shareToSelected() const;
    // The analytics labels of the selected networks, Sina first.
    std::vector<std::string> selectedLabels() const;

    // Makes the standard OK button, the right bar button of `screen`,
    // running `send` (the screen is not kept).
    void installOkButton(ui::ViewController& screen, std::function<void()> send);
    // The composers' editor: default font at 14, grey text.
    static void styleEditor(ui::TextView& editor);
    // A link-settings answer ("accounts/check_sync/") becomes the signed-in
    // user's settings; anything but a dictionary changes nothing.
    static void storeLinkSettings(const Json* answer);

    // Flips the toggle; when it is now on and the network is not linked,
    // links it: native sign-on when the network's app can (with
    // FollowLink the toggle then follows the stored link and `changed`
    // runs), else the web sign-in pushed over `screen`. Then updates OK.
    void toggle(Network network, OstraViewControllerBase& screen, SignOnAnswer answer,
                std::function<void()> changed = {});
};
