/*
 * Runs a screen whose switches take their resting positions from the current user in OstraModel
 * and keep no link state of their own. A flip goes through switchChanged to unlink or link. A
 * server answer passes through takeLinkState into the user's snsSetting, and updateUI then copies
 * that state back to the switches. The same network names, "sina", "tencent" and "qq", steer each
 * of these steps and have to agree between them. Callbacks hold the screen weakly, so one that
 * comes late does nothing once the screen is gone.
 */
#include "app/account/OstraSNSSettingViewController.h"

#include "app/account/OstraOAuthController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraSNSSettingViewController> OstraSNSSettingViewController::initWithDefaultView() {
    return initWithNibName<OstraSNSSettingViewController>(kNibName);
}

void OstraSNSSettingViewController::registerNib() {
    // Only registers a builder under kNibName; the views are made when the builder is called with
    // an owner. If the owner is no screen of this class, the rows are still built but stay
    // unwired.
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width();
        auto view = ui::View::create({0, 0, w, bounds.height() - 64});
        auto screen = nibOwner<OstraSNSSettingViewController>(owner);
        using Row = std::pair<std::shared_ptr<ui::Switch>*, std::shared_ptr<ui::Label>*>;
        // Each row holds pointers to the screen's own fields, so the loop below can fill them in.
        // Without a screen they stay null, which is why they are followed only inside the screen
        // check.
        std::array<Row, 3> rows{};
        if (screen)
            rows = {Row{&screen->sinaSwitch, &screen->sina}, Row{&screen->tencentSwitdh, &screen->tencent},
                    Row{&screen->qqSwitch, &screen->qqLabel}};
        using Action = void (OstraSNSSettingViewController::*)();
        // Must stand in the same order as the rows above, because one index picks from both: 1
        // gives tencentSwitdh and switchChangedForTencent.
        const Action actions[] = {&OstraSNSSettingViewController::switchChangedForSina,
                                  &OstraSNSSettingViewController::switchChangedForTencent,
                                  &OstraSNSSettingViewController::switchChangedForQQ};
        for (size_t i = 0; i < rows.size(); ++i) {
            // The rows start at y 10, 56 and 102 and are 44 high, which leaves a gap of 2 between
            // them. On a width of 320 the label spans x 15 to 245 and the switch starts at 254.
            auto row = ui::View::create({0, 10 + static_cast<double>(i) * 46, w, 44});
            row->setBackgroundColor(gfx::Color::white());
            auto label = ui::Label::create({15, 0, w - 90, 44});
            label->textColor = gfx::Color::fromBytes(92, 92, 92);
            auto control = ui::Switch::create({w - 66, 6, 51, 31});
            row->addSubview(label);
            row->addSubview(control);
            view->addSubview(row);
            if (screen) {
                *rows[i].first = control;
                *rows[i].second = label;
                control->addTarget(screen, actions[i], ui::ControlEventValueChanged);
            }
        }
        return {ui::Value(view)};
    });
}

void OstraSNSSettingViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("PROFILE_LINK_SNS"));
    const bool chinese = OstraModel::sharedInstance()->chinese;
    const std::pair<std::shared_ptr<ui::Label>, const char*> captions[] = {
        {sina, "SINA_CONNECT_TITLE"}, {tencent, "TENCENT_CONNECT_TITLE"}, {qqLabel, "QQ_CONNECT_TITLE"}};
    for (const auto& [label, key] : captions) {
        // The labels are null when the builder had no screen to fill.
        if (!label) continue;
        // Only the non-Chinese captions get size 16; the Chinese ones keep the font the label was
        // created with.
        if (!chinese) label->setFont(gfx::Font::systemFontOfSize(16));
        label->setText(core::localized(key));
    }
}

void OstraSNSSettingViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    updateUI();
    loadDataSNS();
}

// Puts the switches back to the stored state, whatever the user flipped them to. With nobody
// signed in they all go off.
void OstraSNSSettingViewController::updateUI() {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    const std::pair<std::shared_ptr<ui::Switch>, const char*> switches[] = {
        {sinaSwitch, "sina"}, {tencentSwitdh, "tencent"}, {qqSwitch, "qq"}};
    for (const auto& [control, network] : switches)
        if (control) control->setOn(user && user->connectedTo(network), false);
}

namespace {

// The answer as the new link state of the signed-in user; false (nothing
// changed) for anything but an object.
bool takeLinkState(const std::shared_ptr<OstraJsonResponse>& response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // The user is read when the answer arrives, not when the request was sent, so a sign-out in
    // between also ends here.
    if (!answer || !answer->is_object() || !user) return false;
    // Replaces the whole setting instead of merging, so nothing of the earlier state survives an
    // accepted answer.
    user->snsSetting = *answer;
    return true;
}

}  // namespace

void OstraSNSSettingViewController::loadDataSNS() {
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), "accounts/check_sync/"));
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    // The success block may run after the screen has closed; a strong pointer here would keep the
    // screen alive until the request ends.
    std::weak_ptr<OstraSNSSettingViewController> weak = sharedAs<OstraSNSSettingViewController>();
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        (void)takeLinkState(response);  // a bad answer keeps the stored state
        self->updateUI();
    });
    startAsyncRequest(request);
}

// Sina gets its 0 from the last line, and so would a name not listed here. A further network
// therefore needs a branch of its own.
int OstraSNSSettingViewController::unlinkTypeOf(const std::string& network) {
    if (network == "tencent") return 2;
    if (network == "qq") return 4;
    return 0;
}

void OstraSNSSettingViewController::switchChangedForSina() { switchChanged("sina"); }
void OstraSNSSettingViewController::switchChangedForTencent() { switchChanged("tencent"); }
void OstraSNSSettingViewController::switchChangedForQQ() { switchChanged("qq"); }

// The stored state decides, not the position of the switch. With "sina" linked, a flip leads to
// unlink, and a second flip before the answer arrives does so again.
void OstraSNSSettingViewController::switchChanged(const std::string& network) {
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (user && user->connectedTo(network))
        unlink(network);
    else
        link(network);
}

void OstraSNSSettingViewController::unlink(const std::string& network) {
    showWVProgressHUD();
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), "accounts/remove_sync/"));
    request->titleForErrorMsg = core::localized("ERROR_DELINK_SNS_FAIL");
    request->setPostValue(unlinkTypeOf(network), "type");
    std::weak_ptr<OstraSNSSettingViewController> weak = sharedAs<OstraSNSSettingViewController>();
    // The network name is captured by value, because the reference parameter may no longer be
    // valid when the answer comes.
    request->setSucceedBlock([weak, network](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        self->hideWVProgressHUD();
        if (takeLinkState(response)) {
            auto user = OstraModel::sharedInstance()->currentUserInfo();
            // Read back from the state just stored rather than assumed to be false: if the server
            // still reports the network as linked, the trip's flag stays on.
            const bool linked = user && user->connectedTo(network);
            if (auto trip = OstraModel::sharedInstance()->currentTripInfo()) {
                if (network == "sina") trip->setConnectToSina(linked);
                if (network == "tencent") trip->setConnectToTencent(linked);
                if (network == "qq") trip->setConnectToQQ(linked);
            }
            outside::Analytics::event("SNS解绑", network);
        }
        // Runs for a refused answer too, so the flipped switch returns to the state that still
        // holds.
        self->updateUI();
    });
    // The network stays linked: the switch shows it again.
    request->setFailedBlock([weak](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (auto self = weak.lock()) self->updateUI();
    });
    startAsyncRequest(request);
}

void OstraSNSSettingViewController::link(const std::string& network) {
    auto hub = OstraServices::sharedInstance();
    std::weak_ptr<OstraSNSSettingViewController> weak = sharedAs<OstraSNSSettingViewController>();
    // One block serves both outcomes, since updateUI reads the stored state and needs no word on
    // how the sign-on ended.
    auto refresh = [weak] {
        if (auto self = weak.lock()) self->updateUI();
    };
    // "qq" matches neither half, so it goes on to the binding pages whatever is installed.
    const bool viaApp = (network == "sina" && hub->sinaweibo()->isInstalled()) ||
                        (network == "tencent" && outside::TencentWeiboEngine::isSSOSupported());
    if (viaApp) {
        // Both actions are set before logIn starts, so they are in place for an outcome however
        // soon it comes.
        hub->setLoggedInAction(refresh);
        hub->setCancelledAction(refresh);
        // viaApp holds only for "sina" or "tencent", so the else branch can only mean Tencent.
        if (network == "sina")
            hub->sinaweibo()->logIn();
        else
            hub->tcweibo()->logIn();
        return;
    }
    OstraOAuthController::initWithDefaultView()->showLinkingToSNS(network);
}

void OstraSNSSettingViewController::unload_and_dealoc() {
    // Loops over the addresses of the fields; looping over copies of the pointers would leave the
    // screen's own references in place.
    for (auto* control : {&sinaSwitch, &tencentSwitdh, &qqSwitch}) control->reset();
    for (auto* label : {&sina, &tencent, &qqLabel}) label->reset();
    OstraViewControllerBase::unload_and_dealoc();
}
