/*
 * Sends one avatar at a time and holds at most one more in waiting_. uploadAvatar either starts at
 * once or fills that slot, and success, failure and cancel all meet in finishRunning, which
 * schedules startWaiting when the slot is full. The slot must be emptied before a cancel or a new
 * start, or an outdated picture would follow.
 */
#include "app/account/OstraUploadAvatarOperation.h"

#include <cmath>
#include <utility>

#include "app/category/UIImage+Resize.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Window.h"

gfx::Size OstraUploadAvatarOperation::scaledSize(gfx::Size size, bool pad) {
    // A side of zero or less also takes the fixed square, which keeps the division below from
    // dividing by zero.
    if (!pad || size.width <= 0 || size.height <= 0) return {kAvatarSide, kAvatarSide};
    // The shorter side becomes 120 and the other follows: 1000 x 1500 gives a factor of 0.12 and a
    // size of 120 x 180.
    const double factor = kAvatarSide / std::min(size.width, size.height);
    return {std::round(size.width * factor), std::round(size.height * factor)};
}

gfx::Image OstraUploadAvatarOperation::scaledAvatar(const gfx::Image& image, bool pad) {
    return Resize::resizedImage(image, scaledSize({image.width(), image.height()}, pad), gfx::Interpolation::High);
}

void OstraUploadAvatarOperation::uploadAvatar(const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    if (isWorking()) {
        waiting_ = image;
        return;
    }
    waiting_.reset();  // an older pick must not follow this one
    start(image);
}

void OstraUploadAvatarOperation::start(const gfx::Image& image) {
    // Called on the base class by name, because this class overrides doWork to do nothing.
    OstraOperationBase::doWork();
    auto request = preparedRequestWithUrl(ostraAPIURL("accounts/upload_avatar/"));
    request->titleForErrorMsg = core::localized("UPLOADING_AVATAR");
    request->attachImage(scaledAvatar(image, core::Device::isPad()), "avatar");
    startRequest(request);
    ui::StatusBarTextWindow::shared().showText(core::localized("UPLOADING_AVATAR"));
}

void OstraUploadAvatarOperation::cancelWork() {
    RL_ASSERT_MAIN_THREAD();
    // Emptied before the base class cancels: the cancel ends in finishRunning, which would
    // otherwise schedule the waiting picture.
    waiting_.reset();
    OstraOperationBase::cancelWork();
}

void OstraUploadAvatarOperation::succeedCallback(const std::shared_ptr<OstraRequest>&,
                                                 const std::shared_ptr<OstraResponse>& response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // The user may have signed out during the upload; the toast and the notification still follow.
    if (auto user = OstraModel::sharedInstance()->currentUserInfo(); user && answer) {
        // An address the answer does not give keeps the one the user has, as
        // the cover upload does: a picture the server took is never unset.
        for (auto [key, field] :
             {std::pair{"avatar_m", &OstraUserInfo::avatar_m}, std::pair{"avatar_s", &OstraUserInfo::avatar_s},
              std::pair{"avatar_l", &OstraUserInfo::avatar_l}}) {
            if (auto url = RLModelValues::urlFromValue(core::field(*answer, key))) (*user).*field = std::move(url);
        }
    }
    OstraNetHooks::shared().showToast(core::localized("INFO_UPLOAD_AVATAR"), 2000);
    finishRunning();
    core::NotificationCenter::defaultCenter()->post(V_NOTIFICATION_AVATAR_CHANGED, nullptr);
}

void OstraUploadAvatarOperation::failCallback(const std::shared_ptr<OstraRequest>&, const core::Error*,
                                              const std::shared_ptr<OstraResponse>&) {
    OstraNetHooks::shared().showToast(core::localized("ERROR_UPLOAD_AVATAR_FAIL"), 2000);
    finishRunning();
    // With a newer pick waiting, the screen already shows that picture and it is about to be sent,
    // so going back to the stored avatar would be wrong.
    if (!waiting_) core::NotificationCenter::defaultCenter()->post(V_NOTIFICATION_AVATAR_UPLOAD_FAILED, nullptr);
}

void OstraUploadAvatarOperation::cancelCallback(const std::shared_ptr<OstraRequest>&) { finishRunning(); }

void OstraUploadAvatarOperation::finishRunning() {
    ui::StatusBarTextWindow::shared().hide();
    if (auto window = ui::Application::sharedApplication()->keyWindow()) OstraProgressHUD::hideProgresssHUD(window);
    if (!waiting_) return;
    // After the ended upload has been fully heard.
    std::weak_ptr<OstraUploadAvatarOperation> weak =
        std::static_pointer_cast<OstraUploadAvatarOperation>(shared_from_this());
    core::dispatchMain([weak] {
        if (auto self = weak.lock()) self->startWaiting();
    });
}

void OstraUploadAvatarOperation::startWaiting() {
    // Checked again because a turn of the loop has passed: cancelWork may have emptied the slot,
    // or a new upload may have started.
    if (!waiting_ || isWorking()) return;
    gfx::Image next = std::move(*waiting_);
    // Emptied before the start, so the end of this upload does not send the same picture again.
    waiting_.reset();
    start(next);
}
