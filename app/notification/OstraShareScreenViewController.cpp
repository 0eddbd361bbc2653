/*
 * Builds the screen's views in code, fills them when the view loads, and runs two requests whose
 * answers reach the same callbacks. The request's tag tells them apart: the link check updates the
 * toggles, the share post ends the screen. The OK button and the Return key both lead to send(),
 * which stops early when nobody is signed in or no network is chosen. From there the progress HUD
 * stays over the card until the post's success or failure callback hides it.
 */
#include "app/notification/OstraShareScreenViewController.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/account/OstraOauthLoginViewController.h"
#include "app/photo/OstraWindowPhoto.h"
#include "app/photo/UIImage+Save.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

void OstraShareScreenViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const double w = ui::Screen::mainScreen().bounds().width();
        auto view = ui::View::create({0, 0, w, 400});
        auto card = ui::View::create({0, 0, w, 200});
        card->setBackgroundColor(gfx::Color::white());
        auto image = ui::ImageView::create({10, 10, 90, 130});
        image->userInteractionEnabled = true;
        // The text fills what the picture leaves: on a screen 320 wide it runs from 110 to 310,
        // with a margin of 10 on the right.
        auto text = ui::TextView::create({110, 10, w - 120, 130});
        auto sina = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Sina, {10, 150, 40, 40});
        auto tencent = RLWeiboToggles::makeToggle(RLWeiboToggles::Network::Tencent, {60, 150, 40, 40});
        // The button has the picture's frame and is added after it, so it lies on top and takes
        // the taps meant for the picture.
        auto imageTap = ui::Button::create(image->frame());
        imageTap->accessibilityLabel = "screenshot";
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{image, imageTap, text, sina, tencent})
            card->addSubview(sub);
        view->addSubview(card);
        // Fields and button actions are connected only when the owner is this screen; the view
        // tree is returned in either case.
        if (auto screen = nibOwner<OstraShareScreenViewController>(owner)) {
            screen->imageView = image;
            screen->textView = text;
            screen->progressBg = card;
            screen->toggles.sinaButton = sina;
            screen->toggles.tencentButton = tencent;
            const unsigned up = ui::ControlEventTouchUpInside;
            sina->addTarget(screen, &OstraShareScreenViewController::doSinaButton, up);
            tencent->addTarget(screen, &OstraShareScreenViewController::doTencentButton, up);
            imageTap->addTarget(screen, &OstraShareScreenViewController::clickImage, up);
        }
        return {ui::Value(view)};
    });
}

gfx::Image OstraShareScreenViewController::uploadedPhoto(const gfx::Image& screenshot) {
    // An image with no width goes back unchanged, since the width is the divisor below.
    if (screenshot.empty() || screenshot.width() <= 0) return screenshot;
    // The constant is a double, so the ratio keeps its fraction until lround: 750 x 1334 gives
    // 569.17 and is sent as 320 x 569. A narrower image is enlarged: 160 x 100 becomes 320 x 200.
    const double height = kPhotoWidth * screenshot.height() / screenshot.width();
    return screenshot.scaledTo(static_cast<int>(kPhotoWidth), static_cast<int>(std::lround(height)),
                               gfx::Interpolation::Medium);
}

void OstraShareScreenViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (imageView) {
        imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        imageView->setImage(screenshot);
    }
    if (textView) {
        RLWeiboToggles::styleEditor(*textView);
        textView->setTextViewDelegate(sharedAs<OstraShareScreenViewController>());
        textView->setText(core::localizedFormat(kDefaultText, tripName));
    }
    // The button's action holds the screen weakly, so it doesn't keep the screen alive and does
    // nothing once the screen is gone.
    std::weak_ptr<OstraShareScreenViewController> weak = sharedAs<OstraShareScreenViewController>();
    toggles.installOkButton(*this, [weak] {
        if (auto self = weak.lock()) self->send();
    });
    setOstraTitle(core::localized("SHARE"));
    toggles.updateOk();
}

void OstraShareScreenViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (textView) textView->becomeFirstResponder();
    // The toggles start from the settings already held, without waiting for the answer. The flag
    // is cleared below whatever the request brings, so later appearances only run keepLinked().
    if (firstLoad_) {
        toggles.selectLinked();
        auto request = requestWithUrl(ostraAPIBase() + "/accounts/check_sync/");
        request->tag = kTagLinks;
        request->networkErrorMessage = std::nullopt;
        startAsyncRequest(request);
    } else {
        toggles.keepLinked();
    }
    firstLoad_ = false;
    toggles.updateOk();
}

void OstraShareScreenViewController::clickImage() {
    RL_ASSERT_MAIN_THREAD();
    // Ends editing first, so that the keyboard is not left up when the picture opens.
    view()->endEditing(true);
    if (imageView && imageView->image()) OstraWindowPhoto::showImageView(imageView);
}

void OstraShareScreenViewController::doSinaButton() {
    toggles.toggle(RLWeiboToggles::Network::Sina, *this, RLWeiboToggles::SignOnAnswer::Ignore);
}

void OstraShareScreenViewController::doTencentButton() {
    toggles.toggle(RLWeiboToggles::Network::Tencent, *this, RLWeiboToggles::SignOnAnswer::Ignore);
}

void OstraShareScreenViewController::send() {
    RL_ASSERT_MAIN_THREAD();
    // The sign-in check comes before the selection check: a signed-out user is led to the login
    // screen even with no network chosen, and nothing is saved or sent.
    if (!OstraModel::hasSignedInUser()) {
        switchToController(OstraOauthLoginViewController::initWithDefaultView(), true);
        return;
    }
    if (toggles.selectedCount() == 0) return;
    if (progressBg) OstraProgressHUD::showProgressHUD(progressBg, core::localized("SHARING"));
    // The album gets the screenshot at its full size; only the uploaded copy goes through
    // uploadedPhoto().
    if (screenshot) Save::saveToAlbum(*screenshot);
    auto request = requestWithUrl(ostraAPIBase() + "/accounts/share_to_sns/");
    request->tag = kTagShare;
    if (screenshot) request->attachImage(uploadedPhoto(*screenshot), "photo");
    request->setPostValue(textView ? textView->text() : std::string(), "text");
    request->setPostValue(tripId, "trip_id");
    request->setPostValue(toggles.shareToSelected(), "share_to");
    startAsyncRequest(request);
}

// Return serves as the send key. Only a change that is exactly one newline counts, so pasted text
// with a line break inside it is accepted as usual. Returning false keeps the newline out of the
// text that send() reads.
bool OstraShareScreenViewController::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const std::string& text) {
    if (text != "\n") return true;
    send();
    return false;
}

void OstraShareScreenViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                     std::shared_ptr<OstraResponse> response) {
    auto keep = sharedAs<OstraShareScreenViewController>();  // the pop may drop the last owner
    // Must return before the code below, or the answer to the link check would show the success
    // toast and close the screen.
    if (request->tag == kTagLinks) {
        RLWeiboToggles::storeLinkSettings(response ? response->responseDictionary() : nullptr);
        toggles.keepLinked();
        return;
    }
    ui::Toast::show(core::localized("SHARE_SUCCEED"), ui::ToastPosition::Center, 2000);
    if (progressBg) OstraProgressHUD::hideProgresssHUD(progressBg);
    // The chosen labels are copied while the toggles are still in place, then reported one event
    // each after the pop.
    const auto labels = toggles.selectedLabels();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    for (const auto& label : labels) trackEvent("旅程轨迹截屏分享", label, Json::object());
}

void OstraShareScreenViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                  std::shared_ptr<OstraResponse>) {
    if (request->tag != kTagShare) return;  // a failed link check changes nothing
    if (progressBg) OstraProgressHUD::hideProgresssHUD(progressBg);
    ui::Toast::show(core::localized("ERROR_SHARE_FAILED"), ui::ToastPosition::Center, 2000);
}

void OstraShareScreenViewController::cancelCallback(std::shared_ptr<OstraRequest>) {}
