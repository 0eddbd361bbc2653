/*
 * Scales a picture and sends it as the signed-in user's cover, one upload at a time.
 * uploadNewCover starts the operation through the base class, builds the request and hands it
 * over; the outcome comes back through one of the three callbacks. Each callback takes down the
 * status-bar text put up at the start and ends in hideProgress, while only success touches the
 * user model and notifies observers.
 */
#include "app/account/OstraNewcoverOperation.h"

#include <cmath>

#include "app/category/UIImage+Resize.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Window.h"

// The longer side becomes 640 and the other keeps the ratio, rounded to a whole number: 3000 x
// 2000 gives 640 x 427, and 2000 x 3000 gives 427 x 640. Smaller pictures are enlarged, so 320 x
// 240 becomes 640 x 480.
gfx::Size OstraNewcoverOperation::slicedSize(gfx::Size size) {
    if (size.width <= 0 || size.height <= 0) return {0, 0};
    if (size.height > size.width) return {std::round(kCoverLongSide * size.width / size.height), kCoverLongSide};
    return {kCoverLongSide, std::round(kCoverLongSide * size.height / size.width)};
}

gfx::Image OstraNewcoverOperation::slicedImage(const gfx::Image& image) {
    return Resize::resizedImage(image, slicedSize({image.width(), image.height()}), gfx::Interpolation::High);
}

void OstraNewcoverOperation::uploadNewCover(const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    if (isWorking()) return;
    // Named with its class because this class overrides doWork with an empty body; a plain call
    // would do nothing.
    OstraOperationBase::doWork();
    auto request = preparedRequestWithUrl(ostraAPIURL("accounts/upload_usercover/"));
    request->attachImage(slicedImage(image), "cover");
    startRequest(request);
    ui::StatusBarTextWindow::shared().showText(core::localized("UPLOADING_USER_COVER"));
}

void OstraNewcoverOperation::succeedCallback(const std::shared_ptr<OstraRequest>&,
                                             const std::shared_ptr<OstraResponse>& response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    auto url = answer ? RLModelValues::urlFromValue(core::field(*answer, "url")) : std::nullopt;
    // The user may be gone by the time the upload ends, so both are checked. The cover is set
    // before the notification below is posted, so observers read the result.
    if (auto user = OstraModel::sharedInstance()->currentUserInfo(); user && url) user->cover = url;
    OstraNetHooks::shared().showToast(core::localized("INFO_UPLOAD_USER_COVER"), 2000);
    ui::StatusBarTextWindow::shared().hide();
    core::NotificationCenter::defaultCenter()->post(V_NOTIFICATION_COVER_CHANGED, nullptr);
    hideProgress();
}

void OstraNewcoverOperation::failCallback(const std::shared_ptr<OstraRequest>&, const core::Error*,
                                          const std::shared_ptr<OstraResponse>&) {
    OstraNetHooks::shared().showToast(core::localized("ERROR_UPLOAD_USER_COVER_FAIL"), 2000);
    ui::StatusBarTextWindow::shared().hide();
    hideProgress();
}

void OstraNewcoverOperation::cancelCallback(const std::shared_ptr<OstraRequest>&) {
    ui::StatusBarTextWindow::shared().hide();
    hideProgress();
}

void OstraNewcoverOperation::hideProgress() {
    if (auto window = ui::Application::sharedApplication()->keyWindow()) OstraProgressHUD::hideProgresssHUD(window);
}
