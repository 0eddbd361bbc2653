// The trip editor's actions: the tracking switch and its modes, the geotag
// hint, the naming sheet's answers, upload now, the settings sheet, ending
// and removing the trip, closing the editor, and the add buttons that hand
// over to the adding flow.
#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraModel.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/RLTutorialManager.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/trip/RLTripEditSettingsViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Buttons are numbered in the order of the keys, and the cancel button is added last, so two keys
// give indices 0 and 1 with cancel at 2. The click handler works by these numbers, so reordering
// the keys changes what a tap does. A destructiveIndex of -1 marks no button as destructive.
std::shared_ptr<ui::ActionSheet> sheetWith(const std::shared_ptr<ui::ActionSheetDelegate>& delegate, int tag,
                                           const std::vector<std::string>& keys, int destructiveIndex) {
    auto sheet = ui::ActionSheet::create(std::nullopt, delegate, std::nullopt, std::nullopt);
    for (const auto& key : keys) sheet->addButtonWithTitle(core::localized(key));
    sheet->cancelButtonIndex = sheet->addButtonWithTitle(core::localized("CANCEL"));
    sheet->destructiveButtonIndex = destructiveIndex;
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    sheet->tag = tag;
    return sheet;
}

// CONFIRM is the first button after cancel, which is the one alertViewClickedButtonAtIndex acts
// on. The tag tells that handler which question was answered.
std::shared_ptr<ui::AlertView> confirmAlert(const std::shared_ptr<ui::AlertViewDelegate>& delegate, int tag,
                                            const std::string& messageKey) {
    auto alert = ui::AlertView::create(std::nullopt, core::localized(messageKey), delegate, core::localized("CANCEL"),
                                       {core::localized("CONFIRM")});
    alert->tag = tag;
    return alert;
}

}  // namespace

// ---- Tracking ----

void RLPhoneTripEditViewController::updateMapTrackBtnUI() {
    // Before a model exists the wider widths are used, the same as for a language other than
    // Chinese.
    auto model = OstraModel::existingInstance();
    const bool chinese = model && model->chinese;
    trackOffBtnWidthConstraint = chinese ? 63 : 118;
    trackOnBtnWidthConstraint = chinese ? 39 : 67;
    fitTrackButtons();
}

void RLPhoneTripEditViewController::fitTrackButtons() {
    // The widths of the language, grown to the title where it would be cut,
    // never wider than the switch that holds them.
    const double room = trackButton ? trackButton->bounds().width() : kTrackSwitchWidth;
    for (auto [button, width] :
         {std::pair{trackOffBtn, trackOffBtnWidthConstraint}, std::pair{trackOnBtn, trackOnBtnWidthConstraint}}) {
        if (!button) continue;
        // Rounded up so that a fraction of a point can't cut the title. With a language width of
        // 63 and a title needing 70.2, the button becomes 71 wide. If the switch had room for only
        // 65, it would become 65.
        const double needed = std::ceil(button->sizeThatFits({0, 0}).width);
        const ui::Rect frame = button->frame();
        button->setFrame({frame.x(), frame.y(), std::min(room, std::max(width, needed)), frame.height()});
    }
}

// The mode is read back from the recorder's filter and not from the last tap, so the title is also
// right when tracking was started elsewhere. A filter above kWalkFilter counts as car mode. The
// title is set before fitTrackButtons because the width depends on it.
void RLPhoneTripEditViewController::trackIsOn() {
    if (!trackOffBtn || !trackOnBtn) return;
    trackOffBtn->setHidden(true);
    trackOnBtn->setHidden(false);
    const bool car = OstraLocationService::sharedInstance()->filter() > kWalkFilter;
    trackOnBtn->setTitle(core::localized(car ? "TRACK_CAR_MODE" : "TRACK_WALK_MODE"));
    fitTrackButtons();
}

void RLPhoneTripEditViewController::trackIsOff() {
    if (!trackOffBtn || !trackOnBtn) return;
    trackOffBtn->setHidden(false);
    trackOnBtn->setHidden(true);
}

// One button both stops and starts. Stopping happens at once, while starting first asks for the
// mode and goes on in actionSheetClickedButtonAtIndex.
void RLPhoneTripEditViewController::doSwitchTrackStatus() {
    RL_ASSERT_MAIN_THREAD();
    auto recorder = OstraLocationService::sharedInstance();
    if (recorder->isTracking()) {
        recorder->stopTrack();
        return;
    }
    showActionSheetWith(sheetWith(std::static_pointer_cast<ui::ActionSheetDelegate>(self()), kSheetTrackMode,
                                  {"WALK_MODE", "CAR_MODE"}, -1));
}

// Modes other than walk and car are ignored, so callers may pass kTrackNone when no mode is
// waiting. Filter and accuracy are set before startTrack, so that recording begins with the values
// of the chosen mode.
void RLPhoneTripEditViewController::startTracking(int mode) {
    if (mode != kTrackWalk && mode != kTrackCar) return;
    auto recorder = OstraLocationService::sharedInstance();
    recorder->setFilter(mode == kTrackWalk ? kWalkFilter : kCarFilter);
    recorder->setAccurancy(mode == kTrackWalk ? kWalkAccuracy : kCarAccuracy);
    recorder->startTrack();
}

// A chosen mode takes one of three ways. If the geotag hint is due, it is shown and geoDismiss
// goes on from there. If the trip may already upload, tracking starts now. Otherwise the naming
// sheet comes first and mgrPopupOK starts the tracking. In the two delayed cases the mode waits in
// trackButtonClickedTag.
void RLPhoneTripEditViewController::onTrackButtonChosen(int mode) {
    auto model = OstraModel::sharedInstance();
    if (model->showGeoTagReminder() && geoview) {
        RLTutorialManager::shared()->displayTutorialView(geoview, nullptr);
        trackButtonClickedTag = mode;
    } else if (trip() && trip()->shouldUpload) {
        startTracking(mode);
        trackEvent(mode == kTrackWalk ? 8 : 9);
    } else {
        trackButtonClickedTag = mode;
        showCreateSheet();
    }
}

// Only flips the check mark. The choice is stored when the hint is closed, in geoDismiss, so it
// can be changed back until then.
void RLPhoneTripEditViewController::geoSkip() {
    if (geoSkipButton) geoSkipButton->setSelected(!geoSkipButton->isSelected());
}

void RLPhoneTripEditViewController::geoDismiss() {
    RL_ASSERT_MAIN_THREAD();
    if (geoSkipButton && geoSkipButton->isSelected()) OstraModel::sharedInstance()->skipGeoTagReminderForever();
    if (geoview) RLTutorialManager::shared()->dismissTutorialView(geoview);
    if (!trip() || !trip()->shouldUpload) {
        // The mode waits for the sheet's answer.
        showCreateSheet();
        return;
    }
    // The mode is cleared once used, so that a later answer to the naming sheet can't start
    // tracking with it again.
    startTracking(trackButtonClickedTag);
    trackButtonClickedTag = kTrackNone;
}

// The sheet is made by class name and receives the trip and this controller as its delegate. One
// of the expected type shows itself inside this controller, any other screen is presented modally,
// and if none could be made nothing appears.
void RLPhoneTripEditViewController::showCreateSheet() {
    auto sheet = ScreenByName::make(
        kCreateSheetClass,
        {{"trip", ui::Value(trip())},
         {"delegate", ui::Value(std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(self()))}},
        kClassName);
    if (auto named = std::dynamic_pointer_cast<RLTripEditCreateViewController>(sheet))
        named->showInController(self());
    else if (sheet)
        presentViewController(sheet, true);
}

// The naming sheet was confirmed. The trip is marked for upload before the sync check is
// requested, and photos held back by the adding flow are added next. Tracking comes last and
// starts only if a mode was waiting: when the sheet was opened for photos the tag is kTrackNone
// and startTracking returns at once.
void RLPhoneTripEditViewController::mgrPopupOK() {
    RL_ASSERT_MAIN_THREAD();
    if (trip()) trip()->shouldUpload = true;
    OstraSyncService::sharedInstance()->timeToCheck();
    if (auto flow = addingFlow(); flow && flow->hasWaitingPhotos()) flow->addMultiplePhotosAdding();
    startTracking(trackButtonClickedTag);
    trackButtonClickedTag = kTrackNone;
}

void RLPhoneTripEditViewController::mgrPopupCancel() {
    RL_ASSERT_MAIN_THREAD();
    if (auto flow = addingFlow()) flow->finalizeAddingPhotos();
    auto recorder = OstraLocationService::sharedInstance();
    if (recorder->isTracking()) recorder->stopTrack();
    // Forgotten, so a later confirmation of the sheet for photos starts no
    // tracking the user did not ask for.
    trackButtonClickedTag = kTrackNone;
}

// ---- Upload now ----

void RLPhoneTripEditViewController::doUpload() {
    RL_ASSERT_MAIN_THREAD();
    auto sync = OstraSyncService::sharedInstance();
    auto say = [](const std::string& text) {
        ui::Toast::show(text, ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
    };
    // The order of these cases matters. A running sync is stopped, so the same button also serves
    // as a stop button. A trip removed on the service must be settled before new uploads begin.
    // Only then do unsynced changes start a sync, and with none of these the user is told there is
    // nothing to send.
    if (sync->status() == OstraSyncStatus::Working) {
        sync->stop();
    } else if (sync->askAboutRemovedTrip()) {
        // The trip is gone from the service: the user chooses first.
    } else if (sync->hasUnsyncedChanges()) {
        // Skipped items are put back before the sync starts, and their number picks the message: 3
        // retried items give the counted text, 0 gives the plain one.
        const size_t retried = sync->retrySkipped();
        say(retried > 0 ? Ostra::localizedCount("SYNC_RETRYING_SKIPPED_PLURAL", static_cast<int64_t>(retried))
                        : core::localized("SYNC_UPLOADING_NOW"));
        sync->workmode = OstraSyncWorkMode::Manual;
        // The error dialog is enabled just for this check, which the user asked for, and turned
        // off right after. The manual work mode isn't reset here.
        sync->showNetworkErrorDialog = true;
        sync->timeToCheck();
        sync->showNetworkErrorDialog = false;
    } else {
        say(core::localized("NO_DATA_TO_SYNC"));
    }
}

// ---- Settings, end, removal ----

void RLPhoneTripEditViewController::doClickMap() {
    RL_ASSERT_MAIN_THREAD();
    auto target = trip();
    if (!target) return;
    if (auto full = ScreenByName::make("RLLocalPreviewNewMapControllerViewController", {{"trip", ui::Value(target)}},
                                       kClassName))
        switchToController(full, true);
}

// Shows the sheet in this view if the view sits directly in the window, otherwise in the window
// itself. Nothing happens before the view is loaded or while it is in no window. Only sheets that
// really appeared are remembered for dismissSheets.
void RLPhoneTripEditViewController::showActionSheetWith(const std::shared_ptr<ui::ActionSheet>& sheet) {
    if (!sheet || !isViewLoaded()) return;
    auto window = view()->window();
    bool shown = false;
    if (window && view()->superview() == window)
        shown = sheet->showInView(view());
    else if (window)
        shown = sheet->showInView(window);
    if (!shown) return;
    // The list holds weak references, so entries of sheets already gone are dropped here, or it
    // would grow with each sheet shown.
    std::erase_if(shownSheets_, [](const std::weak_ptr<ui::ActionSheet>& s) { return s.expired(); });
    shownSheets_.push_back(sheet);
}

void RLPhoneTripEditViewController::dismissSheets() {
    // Shown in the window, a sheet would stay over the screen below.
    for (const auto& weak : shownSheets_)
        if (auto sheet = weak.lock(); sheet && sheet->isVisible())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    shownSheets_.clear();
    if (addingFlow_) addingFlow_->dismissSheets();
}

// The further the trip has got, the more the sheet offers. One not yet created can only be
// previewed, one not started or already finishing adds settings and removal, and a running one can
// also be ended. END_TRIP pushes REMOVE_TRIP from index 2 to 3, so the destructive index differs
// and the click handler needs the tag to tell them apart.
void RLPhoneTripEditViewController::onSettings() {
    RL_ASSERT_MAIN_THREAD();
    auto target = trip();
    if (!target) return;
    auto delegate = std::static_pointer_cast<ui::ActionSheetDelegate>(self());
    if (!target->hasCreated())
        showActionSheetWith(sheetWith(delegate, kSheetEmpty, {"PREVIEW_TRIP"}, -1));
    else if (!target->hasStarted() || target->isFinishing())
        showActionSheetWith(sheetWith(delegate, kSheetNamed, {"PREVIEW_TRIP", "TRIP_SETTING", "REMOVE_TRIP"}, 2));
    else
        showActionSheetWith(
            sheetWith(delegate, kSheetStarted, {"PREVIEW_TRIP", "TRIP_SETTING", "END_TRIP", "REMOVE_TRIP"}, 3));
}

void RLPhoneTripEditViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    RL_ASSERT_MAIN_THREAD();
    if (index == sheet.cancelButtonIndex || index < 0) return;
    const int tag = sheet.tag;
    if (tag == kSheetTrackMode) {
        // Turns the button index into a mode: WALK_MODE at index 0 becomes 1 and CAR_MODE at index
        // 1 becomes 2. The order of the keys in doSwitchTrackStatus must therefore keep matching
        // the kTrackWalk and kTrackCar values.
        onTrackButtonChosen(index + 1);
        return;
    }
    if (tag == kSheetPhotoSource) return;  // the adding flow's own sheet
    if (tag != kSheetEmpty && tag != kSheetNamed && tag != kSheetStarted) return;
    auto target = trip();
    if (!target) return;
    auto me = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    if (index == 0) {
        if (auto preview = ScreenByName::make("RLLocalTripViewController", {{"trip", ui::Value(target)}}, kClassName))
            switchToController(preview, true);
    } else if (index == 1) {
        auto settings = RLTripEditSettingsViewController::create();
        settings->trip = target;
        settings->showInController(self());
    } else if (tag == kSheetStarted && index == 2) {
        sheet.dismissWithClickedButtonIndex(1, true);
        confirmAlert(me, kAlertEnd, "END_TRIP_PROMPT")->show();
    } else if ((tag == kSheetNamed && index == 2) || (tag == kSheetStarted && index == 3)) {
        sheet.dismissWithClickedButtonIndex(1, true);
        confirmAlert(me, kAlertRemove, "REMOVE_TRIP_PROMPT")->show();
    }
}

void RLPhoneTripEditViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    RL_ASSERT_MAIN_THREAD();
    // Only the confirming button goes further. Cancel or NO changes nothing, and an end date
    // already set by endTrip stays.
    if (index != alert.firstOtherButtonIndex()) return;
    if (alert.tag == kAlertEnd) {
        endTrip();
    } else if (alert.tag == kAlertRemove) {
        removeTrip();
    } else if (alert.tag == kAlertUploadAndFinish) {
        OstraSyncService::sharedInstance()->timeToCheck();
        trackEvent(6);
    }
}

// Sets the end date, then decides how the rest gets uploaded. With nothing pending the sync check
// runs at once. On a trip limited to Wi-Fi the user only gets a notice. Otherwise the user is
// asked, and YES requests the check through kAlertUploadAndFinish.
void RLPhoneTripEditViewController::endTrip() {
    auto target = trip();
    if (!target) return;
    // The end date stays in every case: the sync service ends the trip once
    // everything is uploaded.
    target->endDate = core::Date::now();
    // Only the current trip is written to disk here, after the end date is set so that the saved
    // copy has it.
    if (auto model = OstraModel::existingInstance(); model && target->isCurrentTrip()) model->saveTripToDisk();
    if (target->pendingSleeps().empty() && target->pendingFlies().empty() && target->pendingPoints().empty()) {
        OstraSyncService::sharedInstance()->timeToCheck();
        trackEvent(6);
    } else if (target->wifiOnly) {
        ui::AlertView::create(std::nullopt, core::localized("UPLOAD_TRIP_WHEN_WIFI_CONNECT"), nullptr,
                              core::localized("GOT_IT"))
            ->show();
    } else {
        auto alert = ui::AlertView::create(std::nullopt, core::localized("UPLOAD_AND_FINISH_TRIP"),
                                           std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                           core::localized("NO"), {core::localized("YES")});
        alert->tag = kAlertUploadAndFinish;
        alert->show();
    }
    // Runs after all three cases, without waiting for an answer to the alert.
    modelDidLoad();
}

// Only starts the removal, and the outcome arrives later in currentTripRemoved or
// currentTripRemoveFailed. The hook is checked before the progress display goes up, because
// without a hook neither of them would come to take it down.
void RLPhoneTripEditViewController::removeTrip() {
    auto& hooks = OstraServicesHooks::shared();
    if (!hooks.removeTrip) {
        core::logWarning(kClassName, "no services hub to remove the trip");
        return;
    }
    showWVProgressHUD();
    trackEvent(7);
    hooks.removeTrip(trip());
}

// ---- Closing ----

void RLPhoneTripEditViewController::dismissEditor() {
    // Sheets go first, since one shown in the window isn't part of this view and would outlive it.
    // The editor is then closed by whoever presented it, or by its parent controller if it wasn't
    // presented.
    dismissSheets();
    if (auto presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true);
    else if (auto parent = parentViewController())
        parent->dismissViewControllerAnimated(true);
}

void RLPhoneTripEditViewController::vBack() { dismissEditor(); }

void RLPhoneTripEditViewController::currentTripRemoved() {
    hideWVProgressHUD();
    dismissEditor();
}

// Takes down the progress display but leaves the editor open, so the user can try again.
void RLPhoneTripEditViewController::currentTripRemoveFailed() { hideWVProgressHUD(); }

void RLPhoneTripEditViewController::currentTripCompleted() {
    hideWVProgressHUD();
    dismissEditor();
}

void RLPhoneTripEditViewController::statusBarClicked() {
    if (table) table->setContentOffset({0, 0}, true);
}

// ---- Adding: the flow's ----

// The flow reports the analytics of its entries itself.
void RLPhoneTripEditViewController::doAddPost() {
    if (auto flow = addingFlow())
        flow->doAddPost();
    else
        core::logWarning(kClassName, "adding a text: no adding flow");
}

void RLPhoneTripEditViewController::doAddPhoto() {
    if (auto flow = addingFlow())
        flow->doAddPhoto();
    else
        core::logWarning(kClassName, "adding a photo: no adding flow");
}

void RLPhoneTripEditViewController::onChoosePhotos() {
    if (auto flow = addingFlow())
        flow->onChoosePhotos();
    else
        core::logWarning(kClassName, "choosing photos: no adding flow");
}

// The concrete adding flow opens the chooser if there is one, otherwise the chooser is made here
// by name. In both cases this controller is the delegate, and the choice comes back through
// tripCoverSelectedURL or tripCoverSelectedImage.
void RLPhoneTripEditViewController::onChangeCover() {
    if (!trip()) return;
    auto delegate = ui::Value(std::static_pointer_cast<OstraTripCoverViewControllerDelegate>(self()));
    if (auto flow = std::dynamic_pointer_cast<RLPhoneTripEditAddingFlow>(addingFlow())) {
        flow->onChangeCover(delegate);
        return;
    }
    ScreenByName::Keys keys{{"delegate", delegate}, {"trip", ui::Value(trip())}};
    if (auto chooser = ScreenByName::make("OstraTripCoverViewController", keys, kClassName))
        switchToController(chooser, true);
}

// Shows the default cover until the picture has loaded, and stores the address in the trip.
// Without a trip or a cover view neither is done, so picture and trip stay in step.
void RLPhoneTripEditViewController::tripCoverSelectedURL(const std::string& url) {
    if (!trip() || !imgCoverView) return;
    ZQNetworking::setImageWithURL(imgCoverView, url, NoCache::imageNamedWithoutCache("trip_edit_cover_default.png"));
    trip()->coverUrl = core::Url::fromString(url);
}

// Changes only the picture on screen. The trip's coverUrl isn't touched here.
void RLPhoneTripEditViewController::tripCoverSelectedImage(const gfx::Image& image) {
    if (imgCoverView) imgCoverView->setImage(std::make_shared<const gfx::Image>(image));
}

void RLPhoneTripEditViewController::addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    auto index = indexForWaypoint(waypoint);
    // The index comes from rows_, while the table may still show an earlier state, so a section it
    // doesn't have yet is skipped instead of scrolled to.
    if (index && table && index->section < table->numberOfSections())
        table->scrollToRowAtIndexPath(*index, ui::TableViewScrollPosition::None, true);
}
