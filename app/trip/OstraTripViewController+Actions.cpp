// What the user does on the trip page: like (or, as the owner, edit), the
// owner's profile, comments, share, itinerary, offline download, the
// banner, the owner's sheet (settings, edit, end, remove) and its prompts,
// and the analytics of the page.
#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Rotation.h"
#include "app/feed/OstraTripCommentsViewController.h"
#include "app/feed/RLBanner.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraBusinessRequest.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTabBarController.h"
#include "app/shell/ShellSupport.h"
#include "app/trip/OstraTripViewController.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"

namespace {

// Shared by liking and unliking; the label passed with it tells the two apart.
constexpr const char* kLikeEvent = "喜欢旅程";

// The removal the services hub makes, for as long as there is no hub: it
// tells the trip pages listening for the trip's id how it went.
class RemoveTripRequest : public OstraBusinessRequest {
public:
    // Set before start: it is sent as the trip to delete and later becomes the filter key of the
    // result notification.
    uint64_t tripId = 0;

    void start() {
        auto request = requestWithPath("trips/delete/");
        request->setPostValue(tripId, "id");
        request->titleForErrorMsg = core::localized("ERROR_REMOVE_TRIP_FAIL");
        startRequest();
    }

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest>, std::shared_ptr<OstraJsonResponse>) override {
        post(V_REMOVE_TRAVEL_SUCCEED);
    }
    void failWithRequest(std::shared_ptr<OstraJsonRequest>) override { failed(); }
    // A cancelled request counts as a failure, so a page waiting for the result still takes its
    // progress display down.
    void cancelWithRequest(std::shared_ptr<OstraJsonRequest>) override { failed(); }

private:
    void failed() {
        ui::Toast::show(core::localized("ERROR_REMOVE_TRIP_FAIL"));
        post(V_REMOVE_TRAVEL_FAILED);
    }
    void post(const char* name) const {
        // Carries the id under the key the pages filter on, so a page showing another trip does
        // not react.
        core::NotificationCenter::defaultCenter()->post(name, nullptr, core::UserInfo{{"filterkey", tripId}});
    }
};

}  // namespace

// A screen of another folder by class name with its keys, pushed; a class
// that is not registered yet opens its placeholder under the title the
// screen will have.
static void openScreen(OstraTripViewController& page, const std::string& className, const ScreenByName::Keys& keys,
                       const std::string& title) {
    auto screen = RLPlaceholderViewController::screenOrPlaceholder(className, keys, title,
                                                                   OstraTripViewController::kClassName);
    // Nothing is pushed when no screen could be made.
    if (screen) page.switchToController(screen, true);
}

// The comment screen's title: "Trip Comments", "旅程评论".

// ---- The like button ----

void OstraTripViewController::doClickBookmarkButton() {
    RL_ASSERT_MAIN_THREAD();
    if (!OstraModel::hasSignedInUser()) {
        auto login = OstraModel::sharedInstance()->showLoginPrompt();
        if (!login) return;
        // Held weakly, so a sign-in screen that outlives the page does not keep it alive; the
        // block then does nothing.
        std::weak_ptr<OstraTripViewController> weak = self();
        std::function<void()> again = [weak] {
            if (auto page = weak.lock()) page->doClickBookmarkButton();
        };
        // If the screen does not take the block, this is only logged: signing in still works, but
        // the user has to tap like again.
        core::logIfFailed(ui::setValueForKey(login, "loginBlock", ui::Value(std::move(again))), kClassName,
                          "the sign-in screen takes no block to like afterwards");
        return;
    }
    // Comes before the owner check and the like state, since both read trip_.
    if (!isModelLoaded()) return;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    // On the owner's own trip this button opens the editor instead of liking.
    if (trip_->userInfo && user->userId == trip_->userInfo->userId) {
        onEditTrip();
        return;
    }
    // Runs until one of the four result methods below stops it, so each of them has to do so, on
    // failure too.
    processIndicator->startAnimating();
    if (trip_->isRecommended())
        cancelBookmark();
    else
        bookmark();
}

void OstraTripViewController::bookmark() {
    auto request = requestWithUrl(ostraAPIBase() + "/recommendations/add/");
    // The tag keeps this request apart from the one cancelBookmark sends, as the page starts both
    // in the same way.
    request->tag = kTagBookmark;
    request->setPostValue(tripId_, "id");
    request->setPostValue(0, "type");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
    showWVProgressHUD();
}

void OstraTripViewController::cancelBookmark() {
    showWVProgressHUD();
    auto request = requestWithUrl(ostraAPIBase() + "/recommendations/delete/");
    request->tag = kTagCancelBookmark;
    request->setPostValue(tripId_, "id");
    request->setPostValue(0, "type");
    request->titleForErrorMsg = core::localized("ERROR_BOOKMARK_TRIP_FAIL");
    startAsyncRequest(request);
}

void OstraTripViewController::bookmarkSucceed() {
    // The progress displays go before the trip is checked, so they do not stay up when there is no
    // trip.
    hideWVProgressHUD();
    processIndicator->stopAnimating();
    if (!trip_) return;
    // Has to come before setIsRecommended: it reads the old state, so the user's own like count is
    // told only of a real change from not liked to liked.
    if (!trip_->isRecommended()) OstraUserInfo::ownTripLikeChanged(true, trip_);
    trip_->setIsRecommended(true);
    trip_->setRecommenCount(trip_->recommenCount() + 1);
    tripbarBookmarkBtn->setSelected(true);
    ui::Toast::show(core::localized("INFO_BOOKMARK"));
    auto& store = RLOfflineTripSlot::shared();
    // Saved after the flag and the count are set, so the offline copy carries the new like.
    if (store.isOfflineOfTrip(trip_)) store.saveModelDictOfTrip(trip_);
    trackEvent(kLikeEvent, "喜欢", Json::object());
}

void OstraTripViewController::bookmarkFailed() {
    hideWVProgressHUD();
    processIndicator->stopAnimating();
    // Puts back the same picture that a successful unlike sets, as the trip is still not liked.
    bookmarkButton->setBackgroundImage(NoCache::imageNamedWithoutCache("tripview_bookmark.png"));
}

void OstraTripViewController::cancelBookmarkSucceed() {
    hideWVProgressHUD();
    processIndicator->stopAnimating();
    bookmarkButton->setBackgroundImage(NoCache::imageNamedWithoutCache("tripview_bookmark.png"));
    if (!trip_) return;
    // As in bookmarkSucceed, the old state is read before it is overwritten, so an unlike is
    // reported only if the trip was liked.
    if (trip_->isRecommended()) OstraUserInfo::ownTripLikeChanged(false, trip_);
    trip_->setIsRecommended(false);
    trip_->setRecommenCount(trip_->recommenCount() - 1);
    tripbarBookmarkBtn->setSelected(false);
    ui::Toast::show(core::localized("INFO_CANCEL_BOOKMARK"));
    auto& store = RLOfflineTripSlot::shared();
    if (store.isOfflineOfTrip(trip_)) store.saveModelDictOfTrip(trip_);
    trackEvent(kLikeEvent, "取消", Json::object());
}

// The trip stays liked, so its flag, count and button are left as they were.
void OstraTripViewController::cancelBookmarkFailed() {
    hideWVProgressHUD();
    processIndicator->stopAnimating();
}

// ---- Other buttons ----

void OstraTripViewController::doClickAvatar() {
    RL_ASSERT_MAIN_THREAD();
    // Without an owner there is no profile to open and no name for the title.
    if (!trip_ || !trip_->userInfo) return;
    openScreen(*this, "RLUserViewController", {{"userInfo", ui::Value(trip_->userInfo)}}, trip_->userInfo->userName);
}

void OstraTripViewController::doClickReply() {
    RL_ASSERT_MAIN_THREAD();
    if (!isModelLoaded()) return;
    openScreen(*this, "OstraTripCommentsViewController", {{"trip", ui::Value(trip_)}}, OstraTripCommentsViewController::title());
}

void OstraTripViewController::doClickShare() {
    RL_ASSERT_MAIN_THREAD();
    // The sheet is handed the trip itself, so the reading of its days is finished first.
    finishReadingDays();
    if (!isModelLoaded()) return;
    if (!OstraModel::hasSignedInUser()) {
        // Unlike the like button, sharing is not resumed after sign-in; the user taps again.
        OstraModel::sharedInstance()->showLoginPrompt();
        return;
    }
    // The share sheet shows itself over the page.
    const std::string sheet = "RLShareCustomUIActionSheetViewController";
    // The placeholder is an ordinary page and is pushed; the real sheet is shown over the page, so
    // the two cases part here.
    if (!ui::ClassRegistry::shared().isRegistered(sheet)) {
        openScreen(*this, sheet, {}, core::localized("SHARE_TO"));
        return;
    }
    auto screen = ScreenByName::make(sheet, {{"sharedTrip", ui::Value(trip_)}}, kClassName);
    // A registered screen that is not a slide-up sheet is presented modally instead; when none
    // could be made, nothing happens.
    auto slideUp = std::dynamic_pointer_cast<RLCustomUIActionSheetViewController>(screen);
    if (!slideUp) {
        if (screen) presentViewController(screen, true);
        return;
    }
    // The sheet slides up over the page's stack.
    std::shared_ptr<ui::ViewController> host = navigationController();
    // Falls back to the page itself when it is not inside a navigation controller.
    slideUp->showInViewController(host ? host : sharedAs<ui::ViewController>());
}

void OstraTripViewController::doClickJourney() {
    RL_ASSERT_MAIN_THREAD();
    finishReadingDays();  // the itinerary reads the page's days
    trackEvent("旅程预览页点击", "查看线路日程", Json::object());
    openScreen(*this, "OstraTripJourneyViewController", {{"trip", ui::Value(trip_)}},
               core::localized("TRIP_ITINERARY_PAGE_TITLE"));
}

void OstraTripViewController::onEditTrip() {
    RL_ASSERT_MAIN_THREAD();
    // The editor receives the same trip object, so its days are read to the end before it opens.
    finishReadingDays();
    if (!trip_) return;
    openScreen(*this, "OstraRemoteTripEditingViewController", {{"editTrip", ui::Value(trip_)}},
               core::localized("TRIP_EDIT"));
}

// ---- Offline download ----

void OstraTripViewController::doClickOffline() {
    RL_ASSERT_MAIN_THREAD();
    finishReadingDays();
    if (!trip_) return;
    auto& store = RLOfflineTripSlot::shared();
    const auto status = store.downloadStatusOfTrip(trip_);
    // Shared by a first download and a resumed one; the cases below differ only in what they set
    // beforehand.
    auto start = [&] {
        store.setLastOfflineDownloadEntity(trip_);
        // Enters the trip with counts of zero before the status bar is refreshed, so the shared
        // progress already includes it.
        store.addProgressCount(0, 0, trip_);
        store.updateAcculativeProgressOnStatusBar();
        // Registered before the download starts, so the page does not miss the first progress.
        registerAsProgressView();
        store.startDownloadTrip(trip_);
        trackEvent("离线下载开始", "旅程", Json::object());
    };
    switch (status) {
    case RLTripDownloadStatus::None:
        // Set only for a new download; a resumed one keeps the date and entry type from its first
        // start.
        store.setDownloadDate(core::Date::now(), trip_);
        store.setCurrentDownloadEntryType(0, trip_);
        start();
        break;
    case RLTripDownloadStatus::Stopped:
        start();
        break;
    case RLTripDownloadStatus::Downloading:
        // Stopped first, then its counts are taken out, so the refreshed status bar no longer
        // includes this trip. Its status decides on the next tap whether it is resumed.
        store.stopDownloadTrip(trip_);
        store.setLastOfflineDownloadEntity(trip_);
        store.removeProgressAndTotalCountOfTrip(trip_);
        store.updateAcculativeProgressOnStatusBar();
        trackEvent("离线下载暂停", "旅程", Json::object());
        break;
    // Nothing is left to download, and updateOfflineButton hides the button in these two states.
    case RLTripDownloadStatus::Finished:
    case RLTripDownloadStatus::Settled:
        break;
    }
}

void OstraTripViewController::updateOfflineButton() {
    // Either view may be absent, and the button and its status icon are only changed together.
    if (!downloadButton || !statusImageView) return;
    if (!trip_) {
        downloadButton->setHidden(true);
        statusImageView->setHidden(true);
        return;
    }
    const auto status = RLOfflineTripSlot::shared().downloadStatusOfTrip(trip_);
    // The icon turns while downloading, stands still when stopped and is hidden otherwise. The
    // button is hidden once the download is done. Each state but downloading also stops the
    // rotation, so none is left over from an earlier state.
    switch (status) {
    case RLTripDownloadStatus::Finished:
    case RLTripDownloadStatus::Settled:
        downloadButton->setHidden(true);
        statusImageView->setHidden(true);
        Rotation::stopRotate(statusImageView);
        break;
    case RLTripDownloadStatus::Downloading:
        downloadButton->setHidden(false);
        statusImageView->setHidden(false);
        Rotation::startRotate(statusImageView);
        break;
    case RLTripDownloadStatus::Stopped:
        downloadButton->setHidden(false);
        statusImageView->setHidden(false);
        Rotation::stopRotate(statusImageView);
        break;
    default:
        downloadButton->setHidden(false);
        statusImageView->setHidden(true);
        Rotation::stopRotate(statusImageView);
        break;
    }
}

// ---- Banner ----

void OstraTripViewController::onBannerClick() {
    if (!banner_) return;
    // A banner without an address opens the web screen with an empty one.
    std::string link = banner_->bannerURL ? banner_->bannerURL->absoluteString() : "";
    openScreen(*this, "RLWebViewController", {{"url", ui::Value(link)}}, trip_ ? trip_->name().value_or("") : "");
    // The label is the id directly followed by the name: trip 42 named "Kyoto" gives "42Kyoto".
    trackEvent("点击旅程广告", std::to_string(tripId_) + (trip_ ? trip_->name().value_or("") : ""), Json::object());
}

void OstraTripViewController::onBannerClose() {
    // With the banner gone, onBannerClick does nothing.
    banner_.reset();
    if (bannerView) {
        bannerView->removeFromSuperview();
        bannerView.reset();
        // The inset goes back to zero together with the view, so the list starts at the top again.
        table->setContentInset({});
    }
    trackEvent("关闭旅程广告", std::to_string(tripId_) + (trip_ ? trip_->name().value_or("") : ""), Json::object());
}

// ---- The owner's sheet ----

bool OstraTripViewController::shouldShowRemoveButton() {
    if (!trip_) return false;
    // True while points, flies or sleeps are pending. showActionSheet uses it to leave out the end
    // button; the remove button is offered either way.
    return !trip_->pendingPoints().empty() || !trip_->pendingFlies().empty() || !trip_->pendingSleeps().empty();
}

void OstraTripViewController::showActionSheet() {
    RL_ASSERT_MAIN_THREAD();
    finishReadingDays();  // what the sheet offers depends on the trip's points
    if (!trip_) return;
    // Ending is offered only for a trip with no end date and nothing pending.
    const bool withoutEnd = trip_->endDate.has_value() || shouldShowRemoveButton();
    // The order is a contract with actionSheetClickedButtonAtIndex, which goes by position: 0
    // settings, 1 edit, 2 end. A new entry has to be handled there too.
    std::vector<std::string> others{core::localized("TRIP_SETTING"), core::localized("TRIP_EDITTING")};
    if (!withoutEnd) others.push_back(core::localized("END_TRIP"));
    auto sheet = ui::ActionSheet::create(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                         core::localized("CANCEL"), core::localized("REMOVE_TRIP"), others);
    // Tells the click handler whether a third button exists.
    sheet->tag = withoutEnd ? kSheetWithoutEnd : kSheetWithEnd;
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view());
}

void OstraTripViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    if (!trip_) return;
    if (index == sheet.destructiveButtonIndex) {
        promptRemove();
        return;
    }
    if (index == sheet.cancelButtonIndex) return;
    // Counted from the first of the other buttons, so the result does not depend on where the
    // sheet puts cancel and remove. With the first of them at index 1, index 3 gives 2, the end
    // button.
    const int other = index - sheet.firstOtherButtonIndex();
    if (other == 0) {
        // The settings may change the route: both maps take it afresh.
        allPointsCache_.reset();
        openScreen(*this, "OstraRemoteTripManagementViewController", {{"editTrip", ui::Value(trip_)}},
                   core::localized("TRIP_SETTING"));
    } else if (other == 1) {
        onEditTrip();
    } else if (other == 2 && sheet.tag == kSheetWithEnd) {
        // The current trip may be a different object with the same id, so its own pending points
        // are checked, not those of trip_. With some pending, it is ended without a further
        // prompt.
        auto current = isCurrentTrip() ? OstraModel::sharedInstance()->currentTripInfo() : nullptr;
        if (current && !current->pendingPoints().empty()) {
            // The uploader ends it after its points.
            endCurrentTrip();
            return;
        }
        promptEnd();
    }
}

void OstraTripViewController::promptRemove() {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("REMOVE_TRIP_PROMPT"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                       core::localized("CANCEL"), {core::localized("CONFIRM")});
    // Both prompts report to the same handler, which uses this tag to tell removing from ending.
    alert->tag = kAlertRemove;
    alert->show();
}

void OstraTripViewController::promptEnd() {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("END_TRIP_PROMPT"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                       core::localized("CANCEL"), {core::localized("FINISH")});
    alert->tag = kAlertEnd;
    alert->show();
}

void OstraTripViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Any button but the confirming one, cancel included, leaves the trip untouched.
    if (index != alert.firstOtherButtonIndex()) return;
    if (alert.tag == kAlertRemove) remove();
    if (alert.tag == kAlertEnd) endTrip();
}

// ---- Removing ----

void OstraTripViewController::remove() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    // Stays up until tripRemovedSucceed or tripRemovedFailed hides it, so each path below has to
    // end in one of the two notifications.
    showWVProgressHUD();
    // Comes before the removal starts, since one path below posts its result within this call and
    // a later listener would miss it.
    listenForRemoval();
    auto& hub = OstraServicesHooks::shared();
    if (hub.removeTrip) {
        hub.removeTrip(trip_);
    } else if (!trip_->isCreatedInServer()) {
        // The server does not know this trip, so there is nothing to request: success is posted
        // directly and the page closes the same way as after a real removal.
        core::NotificationCenter::defaultCenter()->post(V_REMOVE_TRAVEL_SUCCEED, nullptr,
                                                        core::UserInfo{{"filterkey", trip_->travelId}});
    } else {
        auto request = OstraBusinessRequest::create<RemoveTripRequest>();
        request->tripId = trip_->travelId;
        request->start();
    }
}

void OstraTripViewController::listenForRemoval() {
    auto hub = OstraNotificationCenter::sharedInstance();
    // Limits both listeners to this trip's id, so the removal of another trip does not close this
    // page.
    const OstraFilterKey filter(trip_->travelId);
    hub->addListener(self(), V_REMOVE_TRAVEL_SUCCEED, &OstraTripViewController::tripRemovedSucceed, filter);
    hub->addListener(self(), V_REMOVE_TRAVEL_FAILED, &OstraTripViewController::tripRemovedFailed, filter);
}

void OstraTripViewController::stopListeningForRemoval() {
    auto hub = OstraNotificationCenter::sharedInstance();
    hub->removeListener(static_cast<const void*>(this), V_REMOVE_TRAVEL_SUCCEED);
    hub->removeListener(static_cast<const void*>(this), V_REMOVE_TRAVEL_FAILED);
}

void OstraTripViewController::tripRemovedSucceed(const core::Notification&) {
    // Done before the pop, so a repeated success notification cannot pop a second screen.
    stopListeningForRemoval();
    hideWVProgressHUD();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The page stays open on the trip; RemoveTripRequest has already shown the error message before
// posting.
void OstraTripViewController::tripRemovedFailed(const core::Notification&) { hideWVProgressHUD(); }

// ---- Ending ----

bool OstraTripViewController::isCurrentTrip() const {
    // An id of 0 is ruled out first, since two trips that both lack an id would otherwise count as
    // the same one.
    if (!trip_ || trip_->travelId == 0) return false;
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    return current && current->travelId == trip_->travelId;
}

// The sync service returns the end date when it has one. It is copied to trip_, which may be a
// different object from the current trip. The ongoing tag is hidden in either case.
void OstraTripViewController::endCurrentTrip() {
    // Ended as its own editor ends it: what it holds and the server lacks
    // (points, flights, stays, tips) goes up first, so nothing is deleted.
    if (auto ended = OstraSyncService::sharedInstance()->endCurrentTrip(); ended && trip_) trip_->endDate = *ended;
    if (ongoingTag) ongoingTag->setHidden(true);
}

void OstraTripViewController::endTrip() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_) return;
    // The current trip is ended through the sync service, without the progress display or the
    // request below.
    if (isCurrentTrip()) {
        endCurrentTrip();
        return;
    }
    showWVProgressHUD();
    auto business = OstraBusinessRequest::create<OstraCompleteTripBusiness>();
    // The page is the delegate: the answer arrives in completeTripRequestFinished, which takes the
    // progress display down on both outcomes.
    business->completeTrip(trip_, std::static_pointer_cast<OstraCompleteTripBusinessDelegate>(self()));
}

void OstraTripViewController::completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness>, bool succeed) {
    if (succeed)
        tripEndSucceed();
    else
        tripEndFailed();
}

void OstraTripViewController::tripEndSucceed() {
    hideWVProgressHUD();
    ui::Toast::show(core::localized("INFO_TRIP_END"));
    if (!trip_) return;
    // Set before the check below, so if the trip has become the current one, the sync service's
    // date replaces this one.
    trip_->endDate = core::Date::now();
    // It became the current trip while the request ran: what it holds goes
    // up before it is replaced, never deleted here.
    if (isCurrentTrip()) endCurrentTrip();
    if (ongoingTag) ongoingTag->setHidden(true);
}

// The end date and the ongoing tag are untouched, so the trip can be ended again from the sheet.
void OstraTripViewController::tripEndFailed() { hideWVProgressHUD(); }

// ---- Analytics ----

std::shared_ptr<ui::ViewController> OstraTripViewController::selectedChildViewController(
    const std::shared_ptr<ui::ViewController>& controller) {
    // Opens one level of tabs. Any other controller, a tab bar with nothing selected, or null
    // comes back as it was given.
    if (auto tabs = std::dynamic_pointer_cast<RLTabBarController>(controller))
        if (auto selected = tabs->selectedViewController()) return selected;
    return controller;
}

void OstraTripViewController::trackEnterEvent() {
    // Stays empty when the page is in no navigation controller or has no screen below it; the
    // event is sent all the same.
    std::string label;
    if (auto nav = navigationController()) {
        const auto& stack = nav->viewControllers();
        if (stack.size() >= 2) {
            // The screen the user came from, with this page on top: in a stack of three it is
            // index 1.
            auto below = stack[stack.size() - 2];
            // Applied twice to reach the visible screen when a selected tab is itself a tab bar;
            // with fewer levels the extra call changes nothing.
            below = selectedChildViewController(selectedChildViewController(below));
            if (below) label = shell::classNameOf(below);
        }
    }
    trackEvent("阅读旅程", label, Json::object());
}
