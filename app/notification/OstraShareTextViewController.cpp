/*
 * Builds the composer's views in code, fills the editor from defaultText, and sends one form whose
 * fields depend on shareType. Both toggle buttons go through doToggle(), which wants a signed-in
 * user first; OK and Return both go through send(). send() adds the result of extraFields() to the
 * common fields and shows the progress HUD, which each of the three request callbacks takes down.
 * Only success closes the screen, and it then picks the analytics event by shareType as well.
 */
#include "app/notification/OstraShareTextViewController.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Indexed by shareType 0 to 4, so the order must match those values; kind 5 has its own event in
// succeedCallback().
const char* const kShareTextEvents[] = {"分享旅行成就", "分享旅行地图", "分享旅程", "分享新增护照", "推荐APP"};

}  // namespace

void OstraShareTextViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const double w = ui::Screen::mainScreen().bounds().width();
        auto view = ui::View::create({0, 0, w, 400});
        auto card = ui::View::create({0, 0, w, 200});
        card->setBackgroundColor(gfx::Color::white());
        auto text = ui::TextView::create({10, 10, w - 20, 130});
        auto sina = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Sina, {10, 150, 40, 40});
        auto tencent = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Tencent, {60, 150, 40, 40});
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{text, sina, tencent}) card->addSubview(sub);
        view->addSubview(card);
        // An owner of another type still gets the views, but no fields or actions are connected.
        if (auto screen = nibOwner<OstraShareTextViewController>(owner)) {
            screen->textView = text;
            screen->progressBg = card;
            screen->toggles.sinaButton = sina;
            screen->toggles.tencentButton = tencent;
            const unsigned up = ui::ControlEventTouchUpInside;
            sina->addTarget(screen, &OstraShareTextViewController::doSinaButton, up);
            tencent->addTarget(screen, &OstraShareTextViewController::doTencentButton, up);
        }
        return {ui::Value(view)};
    });
}

void OstraShareTextViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("SHARE"));
    if (textView) {
        RLWeiboToggles::styleEditor(*textView);
        textView->setTextViewDelegate(sharedAs<OstraShareTextViewController>());
        // The text is copied in here, so defaultText has to be set before the view loads; a later
        // change does not reach the editor.
        textView->setText(defaultText);
    }
    std::weak_ptr<OstraShareTextViewController> weak = sharedAs<OstraShareTextViewController>();
    toggles.installOkButton(*this, [weak] {
        if (auto self = weak.lock()) self->send();
    });
    if (textView) textView->becomeFirstResponder();
}

void OstraShareTextViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    // selectLinked() runs once, at the first appearance. Later ones, such as a return from another
    // screen, run keepLinked() instead.
    if (firstLoad_) {
        toggles.selectLinked();
        firstLoad_ = false;
    } else {
        toggles.keepLinked();
    }
}

void OstraShareTextViewController::doSinaButton() { doToggle(RLWeiboToggles::Network::Sina); }
void OstraShareTextViewController::doTencentButton() { doToggle(RLWeiboToggles::Network::Tencent); }

// Signed out, the toggle keeps its state and only the login prompt appears. Otherwise toggle() is
// handed a callback that refreshes the OK button and holds the screen weakly, in case it has
// closed by the time the callback runs.
void OstraShareTextViewController::doToggle(RLWeiboToggles::Network network) {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::hasSignedInUser()) {
        showLoginPrompt();
        return;
    }
    std::weak_ptr<OstraShareTextViewController> weak = sharedAs<OstraShareTextViewController>();
    toggles.toggle(network, *this, RLWeiboToggles::SignOnAnswer::FollowLink, [weak] {
        if (auto self = weak.lock()) self->toggles.updateOk();
    });
}

// Builds an object whose keys are the form's field names, which send() walks through. Kinds 0 and
// 1, and any unknown kind, give an empty object and so add nothing.
Json OstraShareTextViewController::extraFields() const {
    auto text = [this](const char* key) { return core::stringValue(shareData, key); };
    switch (shareType) {
    case 2:
        // The id is passed on as the JSON value it is, number or string, not through text(). The
        // key is tested first because reading an absent key of a const object has no default to
        // give; the field is then an empty string.
        return {{"trip_id", shareData.is_object() && shareData.contains("trip_id") ? shareData["trip_id"] : Json("")}};
    case 3:
        return {{"code", text("code")}};
    case 4:
        return {{"title", core::localized("SHARE_APP_TITLE")}};
    case 5:
        return {{"photo", text("sns_image")},
                {"image", text("qq_image")},
                {"title", text("qq_title")},
                {"summary", text("qq_summary")}};
    default:
        return Json::object();
    }
}

void OstraShareTextViewController::send() {
    RL_ASSERT_MAIN_THREAD();
    // Return reaches this method as well as the OK button, so the empty selection has to be caught
    // here.
    if (toggles.selectedCount() == 0) return;
    if (progressBg) OstraProgressHUD::showProgressHUD(progressBg);
    // The slash is added here, so postUrl is expected without a leading one: "a/b" gives the base
    // followed by "/a/b".
    auto request = requestWithUrl(ostraAPIBase() + "/" + postUrl);
    request->networkErrorMessage = "ERROR_NETWORK_FAIL";
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->tag = kTagShare;
    request->setPostValue(toggles.shareToPair(), "share_to");
    request->setPostValue(textView ? textView->text() : defaultText, "text");
    // Held in a named variable because items() only refers to the object: looping over
    // extraFields().items() directly could leave the loop reading a destroyed temporary.
    const Json extras = extraFields();
    for (const auto& [key, value] : extras.items()) request->setPostValue(value, key);
    startAsyncRequest(request);
}

// A lone newline sends the form and is kept out of the text; a longer insertion that contains one
// goes in unchanged.
bool OstraShareTextViewController::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& text) {
    if (text != "\n") return true;
    send();
    return false;
}

void OstraShareTextViewController::succeedCallback(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse>) {
    auto keep = sharedAs<OstraShareTextViewController>();  // the pop may drop the last owner
    if (progressBg) OstraProgressHUD::hideProgresssHUD(progressBg);
    // The labels are read before the pop: nothing of the screen is needed afterwards.
    const auto labels = toggles.selectedLabels();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    ui::Toast::show(core::localized("SHARE_SUCCEED"), ui::ToastPosition::Center, 2000);
    for (const auto& label : labels) {
        // For a campaign the title is the event's label and the network goes into its properties;
        // for the other kinds the network itself is the label.
        if (shareType == 5) {
            trackEvent("网页专题分享", core::stringValue(shareData, "campaign_title"),
                       Json{{"分享渠道", label}, {"分享来源", "iPhone"}});
        } else if (shareType >= 0 && shareType <= 4) {
            // The range test above keeps the index inside the five entries; a shareType outside 0
            // to 5 records no event.
            trackEvent(kShareTextEvents[shareType], label, Json::object());
        }
    }
}

// The error is not read here, as send() already gave the request its message and alert title.
// Taking the HUD down leaves the composer ready for another try.
void OstraShareTextViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                std::shared_ptr<OstraResponse>) {
    if (progressBg) OstraProgressHUD::hideProgresssHUD(progressBg);
}

void OstraShareTextViewController::cancelCallback(std::shared_ptr<OstraRequest>) {
    if (progressBg) OstraProgressHUD::hideProgresssHUD(progressBg);
}
