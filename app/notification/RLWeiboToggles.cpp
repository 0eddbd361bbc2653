/*
 * Keeps the choice of networks in the buttons themselves: a network is chosen when its button is
 * selected, and no second copy exists. selectLinked, keepLinked and toggle change that flag and
 * then call updateOk, while the count, the share texts and the labels are worked out from it on
 * demand. Turning on an unlinked network also starts a native sign-on or a web sign-in, whose
 * result arrives later.
 */
#include "app/notification/RLWeiboToggles.h"

#include "app/account/OstraOAuthController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/category/UIFont+Gotham.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/Button.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace {

// With no signed-in user nothing counts as linked, so selectLinked and keepLinked then turn both
// toggles off.
bool weiboTogglesLinkedTo(const char* name) {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    return user && user->connectedTo(name);
}

}  // namespace

std::shared_ptr<ui::Button> RLWeiboToggles::makeToggle(Network network, const ui::Rect& frame) {
    auto button = ui::Button::create(frame);
    const bool sina = network == Network::Sina;
    button->setImage(ui::imageNamed(sina ? "trip_edit_share_sina" : "trip_edit_share_tencent"));
    button->setImage(ui::imageNamed(sina ? "trip_edit_share_sina_on" : "trip_edit_share_tencent_on"),
                     ui::ControlStateSelected);
    button->accessibilityLabel = sina ? "Sina Weibo" : "Tencent Weibo";
    return button;
}

const char* RLWeiboToggles::linkName(Network network) { return network == Network::Sina ? "sina" : "tencent"; }

const char* RLWeiboToggles::label(Network network) { return network == Network::Sina ? "新浪微博" : "腾讯微博"; }

std::shared_ptr<ui::Button> RLWeiboToggles::button(Network network) const {
    return network == Network::Sina ? sinaButton : tencentButton;
}

// A missing button counts as not selected, so the count and the texts also work for a screen with
// one toggle.
bool RLWeiboToggles::isSelected(Network network) const {
    auto b = button(network);
    return b && b->isSelected();
}

// Overwrites the user's choice: a linked network that had been switched off comes back on.
void RLWeiboToggles::selectLinked() {
    for (auto network : {Network::Sina, Network::Tencent})
        if (auto b = button(network)) b->setSelected(weiboTogglesLinkedTo(linkName(network)));
    updateOk();
}

// Can turn a toggle off but not on: with Sina off but linked and Tencent on but unlinked, both end
// up off.
void RLWeiboToggles::keepLinked() {
    for (auto network : {Network::Sina, Network::Tencent})
        if (auto b = button(network)) b->setSelected(b->isSelected() && weiboTogglesLinkedTo(linkName(network)));
    updateOk();
}

// Does nothing until installOkButton has made the button, which is why that method ends with this
// call.
void RLWeiboToggles::updateOk() {
    if (okButton) okButton->setEnabled(selectedCount() > 0);
}

unsigned RLWeiboToggles::selectedCount() const {
    return (isSelected(Network::Sina) ? 1u : 0u) + (isSelected(Network::Tencent) ? 1u : 0u);
}

// Tencent alone gives ",tencent", and no selection gives ",".
std::string RLWeiboToggles::shareToPair() const {
    return std::string(isSelected(Network::Sina) ? "sina" : "") + "," +
           (isSelected(Network::Tencent) ? "tencent" : "");
}

std::string RLWeiboToggles::shareToSelected() const {
    std::string joined;
    for (auto network : {Network::Sina, Network::Tencent}) {
        if (!isSelected(network)) continue;
        // The comma waits for a first name, so Tencent alone gives "tencent" and both give
        // "sina,tencent".
        if (!joined.empty()) joined += ",";
        joined += linkName(network);
    }
    return joined;
}

std::vector<std::string> RLWeiboToggles::selectedLabels() const {
    std::vector<std::string> labels;
    for (auto network : {Network::Sina, Network::Tencent})
        if (isSelected(network)) labels.push_back(label(network));
    return labels;
}

void RLWeiboToggles::installOkButton(ui::ViewController& screen, std::function<void()> send) {
    okButton = OstraViewFactory::okButton();
    okButton->accessibilityLabel = "OK";
    okButton->addAction([send](auto&&...) { send(); }, ui::ControlEventTouchUpInside);
    screen.navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(okButton));
    updateOk();
}

void RLWeiboToggles::styleEditor(ui::TextView& editor) {
    editor.setFont(Gotham::defaultWithSize(14));
    editor.textColor = gfx::RGB(92, 92, 92);
}

void RLWeiboToggles::storeLinkSettings(const Json* answer) {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (answer && answer->is_object() && user) user->snsSetting = *answer;
}

void RLWeiboToggles::toggle(Network network, OstraViewControllerBase& screen, SignOnAnswer answer,
                            std::function<void()> changed) {
    auto b = button(network);
    if (!b) return;
    // Flipped before the checks below, which therefore see the new state: turning a toggle off
    // skips the sign-in.
    b->setSelected(!b->isSelected());
    const char* name = linkName(network);
    if (b->isSelected() && !weiboTogglesLinkedTo(name)) {
        auto hub = OstraServices::sharedInstance();
        const bool appSignOn = network == Network::Sina ? hub->sinaweibo()->isInstalled()
                                                        : outside::TencentWeiboEngine::isSSOSupported();
        if (appSignOn) {
            if (answer == SignOnAnswer::FollowLink) {
                // The handlers can run after this call has returned, so they hold the button
                // weakly; `name` points to a string literal and stays valid.
                std::weak_ptr<ui::Button> weak = b;
                auto follow = [weak, name, changed] {
                    if (auto toggleButton = weak.lock()) toggleButton->setSelected(weiboTogglesLinkedTo(name));
                    if (changed) changed();
                };
                // One handler serves success and cancellation because it reads the stored link,
                // not the outcome: a cancelled sign-on leaves the network unlinked and the toggle
                // goes off again. Both are set before logIn so that an early answer finds them.
                hub->setLoggedInAction(follow);
                hub->setCancelledAction(follow);
            }
            hub->showHotUserAfterConnect = false;
            if (network == Network::Sina)
                hub->sinaweibo()->logIn();
            else
                hub->tcweibo()->logIn();
        } else {
            auto signIn = OstraOAuthController::initWithDefaultView();
            signIn->showHotUsers = false;
            signIn->setSnsName(name);
            screen.switchToController(signIn, true);
        }
    }
    // Does not wait for a sign-in's answer: a toggle just turned on already counts.
    updateOk();
}
