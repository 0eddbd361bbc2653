// The trip page's photo browser (the photos of the trip's days, opened at
// the tapped photo) and its WeChat share.
#include <algorithm>

#include "app/category/NSString+Ostra.h"
#include "app/category/NSString+WeiXin.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/TripDates.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVTripPhotoBrowserSource.h"
#include "app/photo/OstraPhotoView.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Image.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"

namespace {

// The browser's data over the page's photo list; titles and captions as
// the browser gives them for any trip. Closing scrolls the page to the
// photo shown last.
class TripPagePhotoSource : public GVTripPhotoBrowserSource {
public:
    std::weak_ptr<OstraTripViewController> page;

    void photoBrowserWillDismissWithPhotoAtIndex(GVPhotoBrowser& browser, unsigned index) override {
        const auto& list = photos();
        if (auto owner = page.lock(); owner && index < list.size())
            owner->scrollWaypointToVisible(list[index]->waypoint);
        GVTripPhotoBrowserSource::photoBrowserWillDismissWithPhotoAtIndex(browser, index);
    }
};

}  // namespace

// ---- Photo browser ----

void OstraTripViewController::photoGalleryStart(const core::Notification& notification) {
    auto view = notification.object.as<OstraPhotoView>();
    if (!view) return;
    showPhotoGalleryWithInitialWaypoint(view->waypoint);
}

void OstraTripViewController::showPhotoGalleryWithInitialWaypoint(const std::shared_ptr<OstraWaypoint>& tapped) {
    RL_ASSERT_MAIN_THREAD();
    // Held apart: the rows the rest of the trip brings may give the tapped
    // row's view (whose waypoint this may be) another waypoint.
    const auto waypoint = tapped;
    finishReadingDays();  // the browser pages through every photo of the trip
    if (!waypoint || !smartDaysObj_) return;
    const auto withPhoto = smartDaysObj_->waypointsWithPhoto();
    if (std::find(withPhoto.begin(), withPhoto.end(), waypoint) == withPhoto.end()) return;
    prepareDataForPhotoGallery();
    // The browser's list leaves out waypoints with neither a picture nor its
    // URL: the index is looked up there, or another photo would show.
    auto it = std::find_if(photos_.begin(), photos_.end(),
                           [&](const std::shared_ptr<RLPhoto>& photo) { return photo->waypoint == waypoint; });
    if (it == photos_.end()) return;
    showPhotoGalleryWithInitialIndex(static_cast<unsigned>(it - photos_.begin()));
}

void OstraTripViewController::prepareDataForPhotoGallery() {
    finishReadingDays();
    photos_.clear();
    if (!smartDaysObj_) return;
    smartDaysObj_->enumerateWaypointsWithPhotoUsingBlock(
        [this](const std::shared_ptr<OstraDay>& day, const std::shared_ptr<OstraWaypoint>& waypoint) {
            if (auto photo = GVTripPhotoBrowserSource::photoOfWaypoint(waypoint, day))
                photos_.push_back(std::move(photo));
        });
    std::stable_sort(photos_.begin(), photos_.end(),
                     [](const auto& a, const auto& b) { return a->compareDateWith(*b) < 0; });
}

void OstraTripViewController::showPhotoGalleryWithInitialIndex(unsigned index) { presentPhotoGallery(index, false); }

void OstraTripViewController::presentPhotoGallery(unsigned index, bool localPreviewMode) {
    RL_ASSERT_MAIN_THREAD();
    auto source = std::make_shared<TripPagePhotoSource>();
    source->page = self();
    source->setPhotos(photos_);
    // The browser holds its delegate weakly: the page keeps it.
    photoSource_ = source;
    auto browser = GVPhotoBrowser::initWithDelegate(source);
    source->browser = browser;
    browser->localPreviewMode = localPreviewMode;
    photoBrowser_ = browser;
    browser->setInitialPageIndex(index);
    auto stack = GVNavigationController::initWithRootViewController(browser);
    stack->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    presentViewController(stack, true);
}

// ---- WeChat ----

std::string OstraTripViewController::weixinDescription() {
    if (!trip_) return "";
    const std::string start = TripDates::startText(*trip_, "yyyy.MM.dd");
    std::string description =
        Ostra::tripSummary(start, trip_->daysShown(), trip_->cities);
    // Counted as the platform's text counts (UTF-16 units); the cut never
    // splits a character.
    if (core::utf16Length(description) > kWeixinDescriptionLimit)
        description = core::utf16Prefix(description, kWeixinDescriptionLimit - 1);
    return description;
}

void OstraTripViewController::sendViaWeixin(const std::optional<gfx::Image>& thumbnail) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    if (!outside::WXApi::isWXAppInstalled() || !outside::WXApi::isWXAppSupportApi()) {
        ui::AlertView::create(std::nullopt, core::localized("NO_WEIXIN_INSTALLED"), nullptr, core::localized("GOT_IT"))
            ->show();
        return;
    }
    outside::SendMessageToWXReq request;
    request.bText = false;
    request.message.title = trip_->name().value_or("");
    request.message.description = weixinDescription();
    if (thumbnail)
        if (auto png = thumbnail->pngData()) request.message.thumbData = std::move(*png);
    const std::string page = core::format("%@/trips/%llu/", ostraWebBase(), static_cast<unsigned long long>(tripId_));
    request.message.mediaObject = outside::WXWebpageObject{WeiXin::stringByAppendingWeiXinQuery(page)};
    const bool chat = weixinScene == 0;
    request.scene = chat ? outside::WXSceneSession : outside::WXSceneTimeline;
    if (!outside::WXApi::sendReq(request)) core::logWarning(kClassName, "WeChat did not take the trip");
    if (auto& report = OstraServicesHooks::shared().reportShareToWeixin) report(tripId_, chat);
    trackEvent("分享旅程", chat ? "微信好友" : "微信时间轴", Json::object());
}
