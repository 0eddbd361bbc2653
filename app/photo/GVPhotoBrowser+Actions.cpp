// What the photo browser does with the shown photo: like, comment, share,
// view its trip, save it from a long press; and copying, e-mailing and
// sending it to WeChat, which no control starts.
#include <algorithm>
#include <cmath>

#include "app/category/NSString+WeiXin.h"
#include "app/category/UIImage+Resize.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVPhotoBrowserHUD.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/graphics/Image.h"
#include "platform/http/ImageDownloader.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Toast.h"

namespace {

// Serves as the log tag and also as the domain of the "no image" errors made below.
constexpr const char* kBrowserActionsLog = "GVPhotoBrowser";
constexpr double kWeChatThumbnailSide = 80;

// A screen of a class other parts of the app provide, made by name with its
// keys; while that class is not registered yet a placeholder titled `title`
// stands in, so the action still leads somewhere.
std::shared_ptr<ui::ViewController> screenNamed(const std::string& name, const ScreenByName::Keys& keys,
                                                const std::string& title) {
    return RLPlaceholderViewController::screenOrPlaceholder(name, keys, title, kBrowserActionsLog);
}

// Gives an empty string when the model does not exist yet or shows no screen. It asks for the
// existing instance, so logging an event does not create the model.
std::string visibleScreenName() {
    auto model = OstraModel::existingInstance();
    auto visible = model ? model->visibleViewController() : nullptr;
    return visible ? shell::classNameOf(visible) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Toolbar actions

std::shared_ptr<OstraWaypoint> GVPhotoBrowser::beginToolbarAction(bool needsUser) {
    // Common gate of the toolbar actions; a null result means the caller must stop. The order
    // matters: a page that is still a loading placeholder ends it with no side effect, then a
    // running slideshow is paused, and only then is sign-in checked. A user who gets the login
    // prompt therefore also finds the slideshow paused.
    if (isLoadingMorePageAtIndex(currentPageIndex_)) return nullptr;
    if (autoplaying_) pauseButtonPressed();
    if (needsUser && !OstraModel::hasSignedInUser()) {
        showLoginPrompt();
        return nullptr;
    }
    return currentWaypoint();
}

void GVPhotoBrowser::likeButtonClicked() {
    RL_ASSERT_MAIN_THREAD();
    auto waypoint = beginToolbarAction(true);
    if (!waypoint) return;
    auto photo = photoAtIndex(currentPageIndex_);
    if (!photo || !photo->underlyingImage()) return;
    // A trip kept only on the device has nothing to like on the server.
    if (localPreviewMode) return;
    // One request object is made on the first like and reused for later ones, with the browser as
    // its delegate.
    if (!likeWaypointBR_) {
        likeWaypointBR_ = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
        likeWaypointBR_->setDelegate(
            std::static_pointer_cast<OstraLikeWaypointBusinessRequestDelegate>(sharedAs<GVPhotoBrowser>()));
    }
    // The button is a toggle: a waypoint already recommended is sent false, another is sent true.
    likeWaypointBR_->likeWayponit(waypoint, !waypoint->isRecommended());
}

void GVPhotoBrowser::likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest>,
                                                         bool succeed) {
    if (!succeed) {
        ui::Toast::show(core::localized("ERROR_NETWORK_FAIL"));
        return;
    }
    // The answer arrives later, when the user may have paged on. The toolbar is therefore filled
    // from the waypoint shown now, not from the one the request was made for, so its count and
    // state match the visible page.
    auto waypoint = currentWaypoint();
    if (!waypoint || !likeView_) return;
    likeView_->setLikeCount(waypoint->likeCount());
    likeView_->setIsRecommended(waypoint->isRecommended());
    likeView_->updateLayout();
}

void GVPhotoBrowser::commentButtonClicked() {
    RL_ASSERT_MAIN_THREAD();
    auto waypoint = beginToolbarAction(false);
    // Reading comments needs no sign-in, hence the false above. A waypoint with remoteId 0 or one
    // in a local preview opens nothing, though a running slideshow has already been paused by
    // then.
    if (!waypoint || waypoint->remoteId == 0 || localPreviewMode) return;
    auto comments = screenNamed("OstraCommentsViewController",
                                {{"showCommentsAtBegining", ui::Value(true)}, {"waypoint", ui::Value(waypoint)}},
                                core::localized("PHOTO_COMMENTS_TITLE"));
    if (!comments) return;
    // A screen that knows how to present itself modally does so; another, including the
    // placeholder, is wrapped in a navigation controller first.
    if (auto modal = std::dynamic_pointer_cast<RLModalPresentable>(comments))
        modal->presentModalByViewController(sharedAs<ui::ViewController>());
    else
        presentViewController(RLNavigationController::create(comments), true);
}

void GVPhotoBrowser::shareButtonClicked() {
    RL_ASSERT_MAIN_THREAD();
    auto waypoint = beginToolbarAction(true);
    if (!waypoint) return;
    dismissActionsSheet();
    auto sheet = screenNamed("RLShareCustomUIActionSheetViewController", {{"sharedWaypoint", ui::Value(waypoint)}},
                             core::localized("SHARE_TO"));
    if (!sheet) return;
    // The placeholder is an ordinary screen and not a sheet, so it is presented modally in its own
    // navigation stack instead of being laid over the browser.
    if (std::dynamic_pointer_cast<RLPlaceholderViewController>(sheet)) {
        presentViewController(RLNavigationController::create(sheet), true);
        return;
    }
    // Shown in the browser's stack, as a child sliding up from the bottom.
    std::shared_ptr<ui::ViewController> host = navigationController();
    // The navigation controller is preferred as host; a browser shown without one hosts the sheet
    // itself.
    if (!host) host = sharedAs<ui::ViewController>();
    if (auto slideUp = std::dynamic_pointer_cast<RLCustomUIActionSheetViewController>(sheet)) {
        slideUp->showInViewController(host);
        return;
    }
    // Fallback for a screen that is not one of the slide-up sheets. The containment steps keep
    // their order: the child is added first, its view is sized to the host and inserted, and
    // didMoveToParentViewController closes the sequence.
    host->addChildViewController(sheet);
    sheet->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(sheet->view());
    sheet->didMoveToParentViewController(host);
}

void GVPhotoBrowser::shareTripViewControllerFinishedShare(ui::ViewController&, bool success,
                                                          unsigned shareTargetCount) {
    if (!success) {
        ui::Toast::show(core::localized("ERROR_NETWORK_FAIL"));
        return;
    }
    if (auto waypoint = currentWaypoint()) {
        // Each target counts as one share: a waypoint with 5 shares sent to 2 targets shows 7. The
        // sum is made locally, without asking the server again.
        waypoint->setSharedCount(waypoint->sharedCount() + static_cast<int>(shareTargetCount));
        if (shareView_) shareView_->setShareCount(waypoint->sharedCount());
    }
    ui::Toast::show(core::localized("SHARE_SUCCEED"));
}

void GVPhotoBrowser::viewTripButtonPressed() {
    RL_ASSERT_MAIN_THREAD();
    // Recorded before the waypoint check, so a press is counted even when no trip can be opened.
    outside::Analytics::event("相册模式打开行程", visibleScreenName());
    auto waypoint = currentWaypoint();
    if (!waypoint) return;
    // Back when the browser shows again with its controls.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The trip screen gets both the trip's id and the waypoint to scroll to. The trip's name
    // titles the placeholder if one is needed, with a general text when the trip has no name.
    auto trip = screenNamed("OstraTripViewController",
                            {{"waypointScrollTo", ui::Value(waypoint)}, {"tripId", ui::Value(waypoint->travelId)}},
                            waypoint->travelName.value_or(core::localized("VIEW_TRIP")));
    if (!trip) return;
    auto stack = RLNavigationController::create(trip);
    stack->navigationBar()->translucent = false;
    presentViewController(stack, true);
}

// ---------------------------------------------------------------------------
// Long press and saving

void GVPhotoBrowser::handleLongPress() {
    RL_ASSERT_MAIN_THREAD();
    // Saving needs the image but not a waypoint or a signed-in user, so this makes its own checks
    // instead of going through beginToolbarAction. The slideshow is paused only once it is certain
    // that the sheet will be shown.
    if (isLoadingMorePageAtIndex(currentPageIndex_)) return;
    auto photo = photoAtIndex(currentPageIndex_);
    if (!photo || !photo->underlyingImage()) return;
    if (autoplaying_) pauseButtonPressed();
    dismissActionsSheet();
    actionsSheet_ = ui::ActionSheet::create(
        std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(sharedAs<GVPhotoBrowser>()),
        core::localized("CANCEL"), std::nullopt, {core::localized("SAVE_PHOTO")});
    // The tag is how actionSheetDidDismissWithButtonIndex recognises this sheet; without it the
    // choice would be ignored.
    actionsSheet_->tag = kLongPressSheetTag;
    actionsSheet_->showInView(view());
}

void GVPhotoBrowser::dismissActionsSheet() {
    if (!actionsSheet_) return;
    // The local copy keeps the sheet alive during the call: dismissing may reach the delegate
    // method below, which clears actionsSheet_ and could otherwise release the sheet while it is
    // still running. Passing the cancel index makes sure that no photo is saved.
    auto sheet = actionsSheet_;
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, true);
    actionsSheet_ = nullptr;
}

void GVPhotoBrowser::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) {
    if (sheet.tag != kLongPressSheetTag) return;
    // Compared by identity, because an older sheet may finish dismissing after a newer one has
    // been stored, and that newer one must stay.
    if (actionsSheet_.get() == &sheet) actionsSheet_ = nullptr;
    if (index != sheet.cancelButtonIndex && index == sheet.firstOtherButtonIndex()) savePhoto();
}

void GVPhotoBrowser::savePhoto() {
    auto photo = photoAtIndex(currentPageIndex_);
    if (!photo || !photo->underlyingImage()) return;
    // The write is deferred and the photo held weakly, so the image is looked up again when the
    // work runs. If the photo has been released or unloaded by then, nothing is saved and no toast
    // appears.
    std::weak_ptr<GVPhotoProtocol> weakPhoto = photo;
    performAfterDelay(0, [weakPhoto](GVPhotoBrowser&) {
        auto p = weakPhoto.lock();
        auto image = p ? p->underlyingImage() : nullptr;
        if (!image) return;
        auto library = media::PhotoLibrary::create();
        // The completion captures the library to keep it alive until the write has ended, since no
        // other reference outlives this block. The image's orientation is passed along with it.
        library->writeImageToSavedPhotosAlbum(
            *image, image->orientation(), [library](std::optional<core::Url>, std::optional<core::Error> error) {
                if (error) core::logWarning(kBrowserActionsLog, "the album refused the photo: " + error->description());
                ui::Toast::show(core::localized(error ? "PHOTO_SAVED_FAILED" : "PHOTO_SAVED_SUCCESS"));
            });
    });
}

// ---------------------------------------------------------------------------
// Progress overlay, copy and e-mail

std::shared_ptr<GVPhotoBrowserHUD> GVPhotoBrowser::progressHUD() {
    // Made on first use and then kept, so the settings below are applied once. The checkmark is
    // prepared here but only shows when the mode is switched to CustomView.
    if (!progressHUD_) {
        progressHUD_ = GVPhotoBrowserHUD::initWithView(view());
        progressHUD_->minSize = 120;
        progressHUD_->minShowTime = 1.0;
        auto check = ui::ImageView::withImage(ui::imageNamed("GVPhotoBrowser.bundle/images/Checkmark.png"));
        check->sizeToFit();
        progressHUD_->customView = check;
    }
    return progressHUD_;
}

// Starts a blocking wait: the navigation bar stops taking touches until hideProgressHUD or
// showProgressHUDCompleteMessage turns it on again. Each path that begins here must end in one of
// those two, or the bar stays dead.
void GVPhotoBrowser::showProgressHUDWithMessage(const std::string& message) {
    auto hud = progressHUD();
    hud->setLabelText(message);
    hud->mode = GVPhotoBrowserHUD::Mode::Indeterminate;
    hud->show(true);
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = false;
}

void GVPhotoBrowser::hideProgressHUD(bool animated) {
    progressHUD()->hide(animated);
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = true;
}

void GVPhotoBrowser::showProgressHUDCompleteMessage(const std::optional<std::string>& message) {
    auto hud = progressHUD();
    // With a message the overlay turns into the checkmark and goes away after 1.5 seconds; without
    // one it hides at once. The navigation bar works again immediately in both cases, even while
    // the checkmark is still visible.
    if (message) {
        if (!hud->isShown()) hud->show(true);
        hud->setLabelText(*message);
        hud->mode = GVPhotoBrowserHUD::Mode::CustomView;
        hud->setNeedsLayout();
        hud->hide(true, 1.5);
    } else {
        hud->hide(true);
    }
    if (auto nav = navigationController()) nav->navigationBar()->userInteractionEnabled = true;
}

void GVPhotoBrowser::copyPhoto() {
    RL_ASSERT_MAIN_THREAD();
    auto photo = photoAtIndex(currentPageIndex_);
    if (!photo || !photo->underlyingImage()) return;
    showProgressHUDWithMessage(core::format("%@…", core::localized("Copying")));
    // Encoding to PNG waits for a separate turn so that the overlay can be drawn before the main
    // loop is busy. The photo is held strongly here, but its image may have been unloaded
    // meanwhile; that case becomes a "no image" error and takes the same path as a failed
    // encoding.
    performAfterDelay(0, [photo](GVPhotoBrowser& self) {
        auto image = photo->underlyingImage();
        auto png = image ? image->pngData() : core::Result<core::Data>(core::Error(kBrowserActionsLog, 1, "no image"));
        if (!png) {
            core::logWarning(kBrowserActionsLog, "the photo could not be copied: " + png.error().description());
            self.hideProgressHUD(true);
            return;
        }
        ui::Pasteboard::generalPasteboard()->setData(std::move(*png), ui::kPasteboardTypePng);
        self.showProgressHUDCompleteMessage(core::localized("Copied"));
    });
}

void GVPhotoBrowser::emailPhoto() {
    RL_ASSERT_MAIN_THREAD();
    auto photo = photoAtIndex(currentPageIndex_);
    if (!photo || !photo->underlyingImage()) return;
    showProgressHUDWithMessage(core::format("%@…", core::localized("Preparing")));
    // Same pattern as copyPhoto: overlay first, encoding on a later turn. Both outcomes hide the
    // overlay without animation.
    performAfterDelay(0, [photo](GVPhotoBrowser& self) {
        auto image = photo->underlyingImage();
        auto png = image ? image->pngData() : core::Result<core::Data>(core::Error(kBrowserActionsLog, 1, "no image"));
        if (!png) {
            core::logWarning(kBrowserActionsLog, "the photo could not be attached: " + png.error().description());
            self.hideProgressHUD(false);
            return;
        }
        auto composer = outside::MailComposer::create();
        composer->mailComposeDelegate =
            std::static_pointer_cast<outside::MailComposeDelegate>(self.sharedAs<GVPhotoBrowser>());
        composer->setSubject(core::localized("Photo"));
        composer->addAttachmentData(std::move(*png), "png", "Photo.png");
        composer->present();
        // Held until mailComposeControllerDidFinish lets go of it.
        self.mailComposer_ = composer;
        self.hideProgressHUD(false);
    });
}

void GVPhotoBrowser::mailComposeControllerDidFinish(outside::MailComposer& composer, outside::MailComposeResult result,
                                                    const std::optional<core::Error>&) {
    // Only a failure is reported to the user; any other result just closes the composer.
    if (result == outside::MailComposeResult::Failed) {
        ui::AlertView::create(core::localized("Email"), core::localized("Email failed to send. Please try again."),
                              nullptr, core::localized("Dismiss"))
            ->show();
    }
    // Dismissed before the member is cleared, because that member may be the last owner of the
    // composer this reference points to. The identity check leaves a different composer in place.
    composer.dismiss();
    if (mailComposer_.get() == &composer) mailComposer_ = nullptr;
}

// ---------------------------------------------------------------------------
// WeChat

std::string GVPhotoBrowser::wayPointWebLink(const OstraWaypoint& waypoint) {
    // For trip 12 and waypoint 34 the path is /trips/12/#wp34 under the web base, so the page
    // opens at the waypoint. The casts give %llu the exact argument type it expects.
    const std::string link =
        core::format("%@/trips/%llu/#wp%llu", ostraWebBase(), static_cast<unsigned long long>(waypoint.travelId),
                     static_cast<unsigned long long>(waypoint.remoteId));
    return WeiXin::stringByAppendingWeiXinQuery(link);
}

std::string GVPhotoBrowser::weChatDescription(const OstraWaypoint& waypoint) {
    // A missing note and an empty one are treated alike: the web site's host name takes their
    // place, or nothing if the base address cannot be parsed.
    std::string description = waypoint.note.value_or("");
    if (description.empty()) {
        auto web = core::Url::fromString(ostraWebBase());
        description = web ? web->host() : std::string();
    }
    // Cut at a character boundary: half of a surrogate pair is not text.
    if (core::utf16Length(description) > kWeChatDescriptionLimit)
        description = core::utf16Prefix(description, kWeChatDescriptionLimit - 1);
    return description;
}

void GVPhotoBrowser::downloadWayPointImage() {
    RL_ASSERT_MAIN_THREAD();
    // A new request replaces one still running, so that two downloads do not both end in a
    // message.
    if (currentImageOperation_) currentImageOperation_->cancel();
    currentImageOperation_ = nullptr;
    auto waypoint = currentWaypoint();
    if (!waypoint) return;
    showLoadingIndicator();
    const std::string url = waypoint->image_m ? waypoint->image_m->absoluteString() : std::string();
    std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
    // The completion holds the waypoint strongly but the browser weakly: the message describes the
    // photo chosen at the start even if the user pages on, and a closed browser sends nothing.
    auto operation = XJImageCache::downloader()->download(
        url, http::ImageDownloadNoOptions, nullptr,
        [weak, waypoint](http::ImagePtr image, const std::optional<core::Error>&, http::ImageCacheType) {
            // Moved to a later turn of the main loop, so a memory hit is also handled after this
            // method has returned. A missing image ends the wait with a network alert, whatever
            // the error was.
            core::dispatchMain([weak, waypoint, image] {
                auto self = weak.lock();
                if (!self) return;
                self->currentImageOperation_ = nullptr;
                if (!image) {
                    self->hideLoadingIndicator();
                    self->showAlert("", core::localized("ERROR_NETWORK_FAIL"));
                    return;
                }
                self->sendToWeChat(image, waypoint);
            });
        });
    if (!operation->isFinished()) currentImageOperation_ = std::move(operation);
}

void GVPhotoBrowser::sendToWeChat(const std::shared_ptr<const gfx::Image>& image,
                                  const std::shared_ptr<OstraWaypoint>& waypoint) {
    // Done first, so that neither the early return for a missing WeChat nor the normal path leaves
    // the indicator on screen.
    hideLoadingIndicator();
    // Aspect fill of 80 x 80 points: the shorter side becomes 80.
    const double ratio = std::max(kWeChatThumbnailSide / std::max(1.0, image->width()),
                                  kWeChatThumbnailSide / std::max(1.0, image->height()));
    const gfx::Image thumb = Resize::resizedImage(
        *image, {std::round(image->width() * ratio), std::round(image->height() * ratio)}, gfx::Interpolation::Low);
    // Both are required: an installed WeChat too old for the API gets the same alert as none at
    // all.
    if (!outside::WXApi::isWXAppInstalled() || !outside::WXApi::isWXAppSupportApi()) {
        showAlert("", core::localized("NO_WEIXIN_INSTALLED"));
        return;
    }
    outside::SendMessageToWXReq request;
    // The request carries a media message instead of plain text. Its object is the link to the
    // waypoint's web page, so the photo itself travels only as the thumbnail.
    request.bText = false;
    request.message.title = waypoint->travelName.value_or("");
    request.message.description = weChatDescription(*waypoint);
    // A thumbnail that cannot be encoded is left out and the link is still sent.
    if (auto png = thumb.pngData()) request.message.thumbData = std::move(*png);
    request.message.mediaObject = outside::WXWebpageObject{wayPointWebLink(*waypoint)};
    request.scene = wxMessageType;
    if (!outside::WXApi::sendReq(request)) core::logWarning(kBrowserActionsLog, "WeChat did not take the photo");
    // One flag drives both reports, so they agree on the destination: WXSceneSession counts as a
    // chat and any other scene as the timeline. The hook is optional and is skipped when nothing
    // has been installed.
    const bool session = wxMessageType == outside::WXSceneSession;
    if (auto& report = OstraServicesHooks::shared().reportShareToWeixin) report(waypoint->travelId, session);
    trackEvent("分享足迹", session ? "微信好友" : "微信时间轴", Json::object());
}
