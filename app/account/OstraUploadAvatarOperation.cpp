#include "app/account/OstraUploadAvatarOperation.h"

#include <cmath>

#include "app/category/UIImage+Resize.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraUploadAvatarOperation> OstraUploadAvatarOperation::sharedInstance() {
    static std::shared_ptr<OstraUploadAvatarOperation> shared;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        core::registerResetHook([] { shared.reset(); });
    }
    if (!shared) shared = std::make_shared<OstraUploadAvatarOperation>();
    return shared;
}

gfx::Size OstraUploadAvatarOperation::scaledSize(gfx::Size size, bool pad) {
    if (!pad || size.width <= 0 || size.height <= 0) return {kAvatarSide, kAvatarSide};
    const double factor = kAvatarSide / std::min(size.width, size.height);
    return {std::round(size.width * factor), std::round(size.height * factor)};
}

gfx::Image OstraUploadAvatarOperation::scaledAvatar(const gfx::Image& image, bool pad) {
    return Resize::resizedImage(image, scaledSize({image.width(), image.height()}, pad), gfx::Interpolation::High);
}

void OstraUploadAvatarOperation::uploadAvatar(const gfx::Image& image) {
    if (working_) {
        waiting_ = image;
        return;
    }
    start(image);
}

void OstraUploadAvatarOperation::start(const gfx::Image& image) {
    working_ = true;
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/upload_avatar/"));
    request->delegate = weak_from_this();
    request->titleForErrorMsg = core::localized("UPLOADING_AVATAR");
    request->attachImage(scaledAvatar(image, core::Device::isPad()), "avatar");
    running_ = request;
    if (!accessor_) accessor_ = std::make_shared<OstraHTTPAccessor>();
    accessor_->startAsyncRequest(request);
    ui::StatusBarTextWindow::shared().showText(core::localized("UPLOADING_AVATAR"));
}

void OstraUploadAvatarOperation::cancelWork() {
    waiting_.reset();
    if (auto request = running_) request->cancel();
}

void OstraUploadAvatarOperation::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                                   std::shared_ptr<OstraResponse> response) {
    if (request != running_) return;
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (auto user = OstraModel::sharedInstance()->currentUserInfo(); user && answer) {
        user->avatar_m = RLModelValues::urlFromValue(core::field(*answer, "avatar_m"));
        user->avatar_s = RLModelValues::urlFromValue(core::field(*answer, "avatar_s"));
        user->avatar_l = RLModelValues::urlFromValue(core::field(*answer, "avatar_l"));
    }
    OstraNetHooks::shared().showToast(core::localized("INFO_UPLOAD_AVATAR"), 2000);
    finishRunning();
    core::NotificationCenter::defaultCenter()->post(V_NOTIFICATION_AVATAR_CHANGED, nullptr);
    startWaiting();
}

void OstraUploadAvatarOperation::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                std::shared_ptr<OstraResponse>) {
    if (request != running_) return;
    OstraNetHooks::shared().showToast(core::localized("ERROR_UPLOAD_AVATAR_FAIL"), 2000);
    finishRunning();
    if (!waiting_) core::NotificationCenter::defaultCenter()->post(V_NOTIFICATION_AVATAR_UPLOAD_FAILED, nullptr);
    startWaiting();
}

void OstraUploadAvatarOperation::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    if (request != running_) return;
    finishRunning();
    startWaiting();
}

void OstraUploadAvatarOperation::finishRunning() {
    running_.reset();
    working_ = false;
    ui::StatusBarTextWindow::shared().hide();
    if (auto window = ui::Application::sharedApplication()->keyWindow()) OstraProgressHUD::hideProgresssHUD(window);
}

void OstraUploadAvatarOperation::startWaiting() {
    if (!waiting_ || working_) return;
    gfx::Image next = std::move(*waiting_);
    waiting_.reset();
    start(next);
}
