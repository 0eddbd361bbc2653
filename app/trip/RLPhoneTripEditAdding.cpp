/*
 * Takes the user's texts and photos from button press to waypoint in the trip being edited. A
 * single photo passes from the camera or the picker through the photo editor into a waypoint
 * editor, while two or more wait in `selectedAssets` as the guards call one another and finally
 * start the background import. The flow is the delegate of the screens it opens, so control
 * returns through their callbacks, and closures that may run late hold it weakly. The import's
 * worker thread shares with the main loop only an atomic cancel flag, the background task id and
 * the waypoints it hands over.
 */
#include "app/trip/RLPhoneTripEditAdding.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "app/category/UIImage+EditedImage.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWaypointTripCopy.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kAddingLog = "RLPhoneTripEditAdding";

// One counter for the whole process, not one per flow. It goes up on the main loop before an
// import is queued and down in that import's closing block, so a cancelled import still counts as
// running until that block has run.
std::atomic<int>& runningImports() {
    static std::atomic<int> count{0};
    return count;
}

// Runs `task` on the main loop and waits for it, giving up once `cancel` is
// set (the main loop may be waiting for this very queue then).
bool runOnMainAndWait(std::function<void()> task, const std::shared_ptr<std::atomic<bool>>& cancel) {
    // The promise is shared because the waiter may give up first; the queued task can then still
    // run later and must find a live promise to fulfil.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    core::dispatchMain([task = std::move(task), done] {
        task();
        done->set_value();
    });
    // Waits in slices of 20 ms, so a cancel is noticed about that soon even if the main loop never
    // gets to the task.
    while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        // False means only that the waiting stopped. The task stays queued and may still run, so
        // it must own what it captures and check the cancel flag itself.
        if (cancel->load()) return false;
    }
    return true;
}

}  // namespace

// Does nothing when the host has no screen at the moment; the other two defaults below behave the
// same way.
void RLPhoneTripEditAddingHost::addingShowOverlay(const std::string& text) {
    if (auto c = addingViewController()) c->showWVProgressHUDWithText(text);
}

void RLPhoneTripEditAddingHost::addingHideOverlay() {
    if (auto c = addingViewController()) c->hideWVProgressHUD();
}

void RLPhoneTripEditAddingHost::addingReload() {
    if (auto c = addingViewController()) c->modelDidLoad();
}

RLPhoneTripEditAddingFlow::RLPhoneTripEditAddingFlow(std::weak_ptr<RLPhoneTripEditAddingHost> host)
    : host_(std::move(host)) {}

// Only raises the flag and does not wait for the worker. That is enough because the worker holds
// the flow weakly and owns everything else it uses.
RLPhoneTripEditAddingFlow::~RLPhoneTripEditAddingFlow() { cancelImport(); }

// The flow must be owned by a shared_ptr, since most routes call shared_from_this() to register as
// delegate or to build weak callbacks. An instance on the stack would throw there.
std::shared_ptr<RLPhoneTripEditAddingFlow> RLPhoneTripEditAddingFlow::create(
    const std::shared_ptr<RLPhoneTripEditAddingHost>& host) {
    return std::make_shared<RLPhoneTripEditAddingFlow>(host);
}

// Looked up afresh on each call and never stored, so a closed editor yields null and callers
// simply stop.
std::shared_ptr<OstraViewControllerBase> RLPhoneTripEditAddingFlow::controller() const {
    auto h = host();
    return h ? h->addingViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> RLPhoneTripEditAddingFlow::properController() const {
    auto c = controller();
    if (!c) return nullptr;
    if (auto nav = c->navigationController()) return nav;
    return c;
}

// Without a navigation controller the editor is presented modally instead. A null editor is
// ignored, which lets callers pass on the result of a registry lookup unchecked.
void RLPhoneTripEditAddingFlow::pushEditor(const std::shared_ptr<ui::ViewController>& editor, bool animated) {
    auto c = controller();
    if (!c || !editor) return;
    if (auto nav = c->navigationController())
        nav->pushViewController(editor, animated);
    else
        c->presentViewController(editor, animated);
}

// ---- Texts and the photo sheet ------------------------------------------------------

void RLPhoneTripEditAddingFlow::doAddPost() {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    if (!h) return;
    h->addingTrackEvent(1, Json::object());
    auto editor = OstraWaypointEditingViewController::initWithDefaultView();
    editor->setFastMode(true);
    editor->useUserLocation = true;
    editor->editWaypoint(OstraWaypoint::prepareNewWaypoint(), OstraModel::sharedInstance()->currentTripInfo());
    pushEditor(editor, true);
}

void RLPhoneTripEditAddingFlow::doAddPhoto() {
    RL_ASSERT_MAIN_THREAD();
    auto c = controller();
    if (!c) return;
    // The order of the two titles is the contract with actionSheetClickedButtonAtIndex: position 0
    // takes a photo, position 1 opens the library.
    auto sheet = ui::ActionSheet::create(std::nullopt, shared_from_this(), core::localized("CANCEL"), std::nullopt,
                                         {core::localized("TAKE_PHOTO"), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")});
    sheet->tag = photoSheetTag();
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    if (!sheet->showInView(c->view())) {
        core::logWarning(kAddingLog, "the photo sheet has no window to show in");
        return;
    }
    // Remembered only once it is on screen, and only weakly, so dismissSheets finds nothing to
    // close after the sheet is gone.
    photoSheet_ = sheet;
}

void RLPhoneTripEditAddingFlow::dismissSheets() {
    // The sheet is closed with its cancel index, which the click handler ignores, so closing the
    // editor cannot start a photo route.
    if (auto sheet = photoSheet_.lock(); sheet && sheet->isVisible())
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    photoSheet_.reset();
}

void RLPhoneTripEditAddingFlow::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    if (sheet.tag != photoSheetTag() || index == sheet.cancelButtonIndex) return;
    // Turns the sheet's index into a position among the titles. If the first other button has
    // index 1, a tap on index 2 gives 1 and opens the library.
    const int button = index - sheet.firstOtherButtonIndex();
    if (button == 0)
        takePhoto();
    else if (button == 1)
        choosePhotos();
}

void RLPhoneTripEditAddingFlow::onChoosePhotos() {
    RL_ASSERT_MAIN_THREAD();
    // Tracked here and not in choosePhotos, so event 2 counts the add-photo button only; the same
    // choice made from the photo sheet sends no event.
    if (auto h = host()) h->addingTrackEvent(2, Json::object());
    choosePhotos();
}

void RLPhoneTripEditAddingFlow::choosePhotos() {
    RL_ASSERT_MAIN_THREAD();
    auto c = controller();
    auto h = host();
    if (!c || !h) return;
    // The library is created on first need and kept until finalizeAddingPhotos drops it, whereas
    // the picker is new on each call.
    if (!assetsLibrary) assetsLibrary = media::PhotoLibrary::create();
    pikImagePicker = PIKImagePickerController::createWithLibrary(assetsLibrary);
    pikImagePicker->trip = h->addingTrip();
    pikImagePicker->setDelegate(shared_from_this());
    c->presentViewController(pikImagePicker, true);
}

// ---- The camera ----------------------------------------------------------------------

void RLPhoneTripEditAddingFlow::takePhoto() {
    RL_ASSERT_MAIN_THREAD();
    // Sent before the camera check, so event 11 is also recorded on a device without a camera.
    if (auto h = host()) h->addingTrackEvent(11, Json::object());
    // A full-size photo is on its way: make room first.
    XJImageCache::sharedImageCache()->clearMemory();
    ZQNetworking::clearCachedImages();
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
        RLAlertView::showWithTitle(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"),
                                   core::localized("GOT_IT"), {}, nullptr, nullptr);
        return;
    }
    uiImagePickerController = ui::ImagePickerController::create();
    uiImagePickerController->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    uiImagePickerController->setDelegate(shared_from_this());
    // Over the multi-photo picker when it shows, else over the editor.
    std::shared_ptr<ui::ViewController> presenter;
    // A picker object may exist without being on screen, so its presenter is checked too.
    // Presenting over the visible picker lets a cancelled photo editor fall back to what was there
    // before.
    if (pikImagePicker && pikImagePicker->presentingViewController())
        presenter = pikImagePicker;
    else
        presenter = controller();
    if (presenter) presenter->presentViewController(uiImagePickerController, true);
}

void RLPhoneTripEditAddingFlow::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                              const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    (void)picker;
    ui::Application::sharedApplication()->setStatusBarHidden(false);
    // The version edited in the camera screen wins; the original is used only when there is none.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    // Stored now because the photo editor hands back only an image. cameraWaypoint reads this
    // value after the user accepts the photo.
    metadata = info.mediaMetadata;
    if (!image) return;
    photoEditor_ = outside::PhotoEditor::create(*image, kStartingTool);
    photoEditor_->delegate = shared_from_this();
    // Records the photo's origin for photoEditorFinishedWithImage, which serves both routes. The
    // library route sets it to false, so neither inherits the other's value.
    photoEditorOverCamera_ = true;
    photoEditor_->present();
}

void RLPhoneTripEditAddingFlow::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    RL_ASSERT_MAIN_THREAD();
    (void)picker;
    ui::Application::sharedApplication()->setStatusBarHidden(false);
    // The dismissal starts at the editor's own controller and not at the camera, so a picker
    // underneath goes as well. That is why both references are dropped here.
    if (auto proper = properController()) proper->dismissViewControllerAnimated(true);
    uiImagePickerController.reset();
    pikImagePicker.reset();
}

// ---- The photo editor -----------------------------------------------------------------

void RLPhoneTripEditAddingFlow::photoEditorFinishedWithImage(outside::PhotoEditor& editor, const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    editor.dismiss();
    const bool fromCamera = photoEditorOverCamera_;
    photoEditor_.reset();
    std::weak_ptr<RLPhoneTripEditAddingFlow> weak = shared_from_this();
    // The work that must wait until the camera or picker is gone, because it pushes a new screen
    // on the editor's stack. Both picker references are released before that push.
    auto next = [weak, fromCamera, image] {
        auto self = weak.lock();
        if (!self) return;
        self->uiImagePickerController.reset();
        self->pikImagePicker.reset();
        if (fromCamera)
            self->singlePhotoTakenAndRefined(image);
        else
            self->singlePhotoChosenAndRefined(image);
    };
    auto proper = properController();
    // `next` runs either as the completion of the dismissal or directly, when nothing is presented
    // or the dismissal returns false. Without the direct call the accepted photo would be lost in
    // those cases.
    if (!proper || !proper->presentedViewController() || !proper->dismissViewControllerAnimated(false, next)) next();
}

void RLPhoneTripEditAddingFlow::photoEditorCanceled(outside::PhotoEditor& editor) {
    RL_ASSERT_MAIN_THREAD();
    // Back to the camera or to the picker, which are still shown.
    editor.dismiss();
    photoEditor_.reset();
}

void RLPhoneTripEditAddingFlow::singlePhotoTakenAndRefined(const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    if (!h) return;
    // Event 10 is sent once the photo has been accepted in the photo editor, so cancelled shots
    // are not counted.
    h->addingTrackEvent(10, cameraPhotoParameters(image));
    auto editor = OstraWaypointEditingViewController::initWithDefaultView();
    editor->useUserLocation = true;
    editor->needSavePhotoToAlbum = true;
    editor->editWaypoint(cameraWaypoint(image), h->addingTrip());
    pushEditor(editor, false);
}

std::shared_ptr<OstraWaypoint> RLPhoneTripEditAddingFlow::cameraWaypoint(const gfx::Image& image) const {
    auto waypoint = OstraWaypoint::prepareNewWaypoint();
    waypoint->setType(OstraWaypointType::Photo);
    waypoint->photoMetadata = metadata;
    waypoint->setImage(image);
    // The camera name is taken only when the metadata has a "Model" text in its "{TIFF}" section;
    // otherwise the waypoint keeps the name it was prepared with.
    const Json* model = core::field(core::objectValue(metadata, "{TIFF}"), "Model");
    if (model && model->is_string()) waypoint->setCameraName(model->get<std::string>());
    waypoint->imageUpdate = true;
    return waypoint;
}

Json RLPhoneTripEditAddingFlow::cameraPhotoParameters(const gfx::Image& image) {
    // The size is written width first. The date is the moment of this call, not the time stored in
    // the photo's metadata.
    return Json{{"image_size", core::format("{%@, %@}", image.width(), image.height())},
                {"image_date", core::format("%@", core::Date::now().description())}};
}

void RLPhoneTripEditAddingFlow::singlePhotoChosenAndRefined(const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    // Relies on the asset that the picker callback left in the list. On the single-photo route it
    // is the only entry, so back() is that photo.
    if (!h || selectedAssets.empty()) return;
    auto editor = OstraWaypointEditingViewController::initWithDefaultView();
    editor->needSavePhotoToAlbum = false;
    pushEditor(editor, true);
    std::weak_ptr<RLPhoneTripEditAddingFlow> weak = shared_from_this();
    // The asset must stay in the list until the editor has been given it; this callback then
    // empties the list and releases the library. It does nothing if the flow is already gone.
    editor->setWaypointWithAsset(selectedAssets.back(), image, h->addingTrip(), [weak] {
        if (auto self = weak.lock()) self->finalizeAddingPhotos();
    });
}

// ---- Picked photos ---------------------------------------------------------------------

void RLPhoneTripEditAddingFlow::pikImagePickerController(PIKImagePickerController& picker, const PIKAssetList& info) {
    RL_ASSERT_MAIN_THREAD();
    // Each pick replaces the last one. Null entries and assets with an empty address are dropped
    // here, so the counts below are of usable photos: three picked with one dropped is a two-photo
    // import.
    selectedAssets.clear();
    for (const auto& asset : info)
        if (asset && !asset->defaultRepresentation().url().absoluteString().empty()) selectedAssets.push_back(asset);

    // Decided after the filtering, so two picked photos of which one was dropped also take the
    // single-photo route through the photo editor.
    if (selectedAssets.size() == 1) {
        // The photo as edited in the library (its edits unreadable: as taken).
        const auto representation = selectedAssets.front()->defaultRepresentation();
        // A placeholder error that one of the two branches below replaces.
        core::Result<gfx::Image> full = core::Error(kAddingLog, 1, "no picture");
        if (auto edited = EditedImage::fullEditedImage(representation))
            full = std::move(*edited);
        else
            full = representation.fullResolutionImage();
        if (!full.ok()) {
            core::logWarning(kAddingLog, "the picked photo cannot be read: " + full.error().message);
            // Empties the list as well, so hasWaitingPhotos does not report a photo that could not
            // be opened.
            finalizeAddingPhotos();
            if (auto proper = properController()) proper->dismissViewControllerAnimated(true);
            pikImagePicker.reset();
            return;
        }
        // The pixels are turned upright before editing. The picker stays up beneath the photo
        // editor, so cancelling there returns to it.
        photoEditor_ = outside::PhotoEditor::create(full->rotatedToUp(), kStartingTool);
        photoEditor_->delegate = shared_from_this();
        photoEditorOverCamera_ = false;
        photoEditor_->present();
        return;
    }
    (void)picker.popToRootViewControllerAnimated(false);
    // Reached with no usable photo or with at least two. With none, the picker just closes and
    // nothing is imported.
    const bool several = selectedAssets.size() >= 2;
    std::weak_ptr<RLPhoneTripEditAddingFlow> weak = shared_from_this();
    auto proper = properController();
    auto after = [weak, several] {
        auto self = weak.lock();
        if (!self) return;
        self->pikImagePicker.reset();
        if (several) self->addMultiplePhotos();
    };
    // As with a single photo, the follow-up runs even if there is nothing to dismiss. The guards
    // come after the dismissal because they show an alert or a sheet of their own.
    if (!proper || !proper->dismissViewControllerAnimated(true, after)) after();
}

void RLPhoneTripEditAddingFlow::pikImagePickerControllerDidCancel(PIKImagePickerController& picker) {
    RL_ASSERT_MAIN_THREAD();
    (void)picker;
    if (auto proper = properController()) proper->dismissViewControllerAnimated(true);
    pikImagePicker.reset();
}

// ---- Many photos ------------------------------------------------------------------------

void RLPhoneTripEditAddingFlow::addMultiplePhotos() { addMultiplePhotosSharingGuard(); }

void RLPhoneTripEditAddingFlow::addMultiplePhotosSharingGuard() {
    RL_ASSERT_MAIN_THREAD();
    // Reset for each batch, so a refusal given for an earlier batch does not carry over when no
    // question is asked this time.
    sharingNow = true;
    auto h = host();
    auto trip = h ? h->addingTrip() : nullptr;
    // The question is skipped for a trip connected to neither service. A missing trip also goes
    // on, and the settings guard stops there.
    if (!trip || (!trip->connectToSina() && !trip->connectToTencent())) {
        addMultiplePhotosSettingsGuard();
        return;
    }
    std::weak_ptr<RLPhoneTripEditAddingFlow> weak = shared_from_this();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("MULTIPLE_PHOTO_SHARING_MESSAGE"),
        core::localized("MULTIPLE_PHOTO_SHARING_CANCEL"), {core::localized("MULTIPLE_PHOTO_SHARING_CONFIRM")},
        [weak](int, int) {
            if (auto self = weak.lock()) {
                self->sharingNow = true;
                self->addMultiplePhotosSettingsGuard();
            }
        },
        [weak] {
            // The second callback is the cancel button. Refusing to share does not stop the
            // import; it only clears the share switches of the new waypoints.
            if (auto self = weak.lock()) {
                self->sharingNow = false;
                self->addMultiplePhotosSettingsGuard();
            }
        });
}

void RLPhoneTripEditAddingFlow::addMultiplePhotosSettingsGuard() {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    auto trip = h ? h->addingTrip() : nullptr;
    if (!trip) return;
    // A trip already confirmed for upload skips the naming sheet. Otherwise the photos stay in
    // `selectedAssets` until mgrPopupOK or mgrPopupCancel answers.
    if (trip->shouldUpload) {
        addMultiplePhotosAdding();
        return;
    }
    auto sheet = std::dynamic_pointer_cast<RLTripEditCreateViewController>(
        ScreenByName::make(RLTripEditCreateViewController::kClassName, {{"trip", ui::Value(trip)}}, kAddingLog));
    auto c = controller();
    // Without a sheet no answer could ever arrive, so the waiting photos are dropped instead of
    // being left in the list.
    if (!sheet || !c) {
        finalizeAddingPhotos();
        return;
    }
    sheet->showInController(c);
    // The photos' sheet answers here, not to the editor, so an answer never
    // starts tracking the editor may still have waiting.
    sheet->parentVC = std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(shared_from_this());
}

void RLPhoneTripEditAddingFlow::mgrPopupOK() {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    // Once set, later batches for this trip pass the settings guard without asking again.
    if (auto trip = h ? h->addingTrip() : nullptr) trip->shouldUpload = true;
    OstraSyncService::sharedInstance()->timeToCheck();
    // The confirmation and the sync check above take effect even when no photos are waiting; only
    // the import depends on them.
    if (hasWaitingPhotos()) addMultiplePhotosAdding();
}

void RLPhoneTripEditAddingFlow::mgrPopupCancel() {
    RL_ASSERT_MAIN_THREAD();
    finalizeAddingPhotos();
}

bool RLPhoneTripEditAddingFlow::importRunning() { return runningImports().load() > 0; }

void RLPhoneTripEditAddingFlow::cancelImport() {
    // The flag is raised and never lowered again: each import gets its own. The worker sees it
    // between photos or while waiting for the main loop, so a photo being read is still finished.
    if (importCancel_) importCancel_->store(true);
}

void RLPhoneTripEditAddingFlow::addMultiplePhotosAdding() {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    auto trip = h ? h->addingTrip() : nullptr;
    // Returns before anything is started, so an empty batch shows no overlay and does not touch a
    // running import.
    if (!trip || selectedAssets.empty()) return;
    // The loop works on its own copies: the picked list may be emptied and
    // the trip changed here while it runs.
    const PIKAssetList assets = selectedAssets;
    auto tripCopy = std::make_shared<OstraWaypointTripCopy>(*trip);
    const int total = static_cast<int>(assets.size());
    const bool sharing = sharingNow;
    // A new import replaces the running one. The old loop keeps its own raised flag, so the fresh
    // flag below cannot bring it back to life.
    cancelImport();
    importCancel_ = std::make_shared<std::atomic<bool>>(false);
    auto cancel = importCancel_;

    auto app = ui::Application::sharedApplication();
    // Shared because the expiration handler is built before the id is known. Whoever ends the task
    // sets the id to invalid, which keeps the closing block from ending it a second time.
    auto task = std::make_shared<ui::BackgroundTaskIdentifier>(ui::BackgroundTaskInvalid);
    *task = app->beginBackgroundTaskWithExpirationHandler([task] {
        // Only the task ends; the import goes on.
        ui::Application::sharedApplication()->endBackgroundTask(*task);
        *task = ui::BackgroundTaskInvalid;
    });
    h->addingShowOverlay(core::format("0/%d", total));
    // Counted before the work is queued, so importRunning is already true when this method
    // returns.
    ++runningImports();

    std::weak_ptr<RLPhoneTripEditAddingFlow> weak = shared_from_this();
    core::dispatchGlobal([weak, assets, tripCopy, total, sharing, cancel, task] {
        for (int i = 0; i < total && !cancel->load(); ++i) {
            // Reading the photo is the slow part and happens on the worker thread. It gets the
            // copy of the trip, never the trip itself.
            auto waypoint = OstraWaypoint::waypointFromAsset(assets[i], tripCopy.get());
            if (!waypoint || !waypoint->image()) {
                core::logWarning(kAddingLog, "a picked photo cannot be read and is left out");
            } else {
                // Sharing can only be switched off here: a waypoint whose own switch is off stays
                // off even if the user agreed to share.
                waypoint->syncSina = waypoint->syncSina && sharing;
                waypoint->syncTencent = waypoint->syncTencent && sharing;
                waypoint->imageUpdate = true;
                // The copy grows along with the import, so the next waypointFromAsset call is
                // given the earlier photos of this batch too.
                tripCopy->add(waypoint);
            }
            const bool added = waypoint && waypoint->image();
            // Waiting for each step keeps the pick order and leaves at most one waypoint queued
            // for the main loop.
            const bool handed = runOnMainAndWait(
                [weak, waypoint, added, i, total, cancel] {
                    auto self = weak.lock();
                    // Cancelled while this step waited for the main loop.
                    if (!self || cancel->load()) return;
                    auto h = self->host();
                    if (added) {
                        auto model = OstraModel::sharedInstance();
                        model->currentTripModel->addNewPoint(waypoint, false);
                        OstraSyncService::sharedInstance()->timeToCheck();
                        if (h) h->addingScrollToWaypoint(waypoint);
                        // The store's own save of the trip, coalesced per loop turn.
                        if (model->localCache) model->localCache->saveCurrentTripWaypoints();
                    }
                    // Unreadable photos count as well, so the overlay reaches the end. With three
                    // picked and the second unreadable it shows 0/3, 1/3, 2/3, 3/3, and two
                    // waypoints are added.
                    if (h) h->addingShowOverlay(core::format("%d/%d", i + 1, total));
                },
                cancel);
            // The wait ends early only on a cancel. Leaving the loop, not the function, still
            // queues the closing block.
            if (!handed) break;
        }
        // Runs after a full, a cancelled and an orphaned import alike. It is queued behind any
        // step that was given up, and that step sees the raised flag and adds nothing.
        core::dispatchMain([weak, task] {
            auto model = OstraModel::sharedInstance();
            if (model->localCache) model->localCache->saveCurrentTripWaypoints();
            // The save, the counter and the background task are settled before the flow is looked
            // up, because they must happen even when the flow is gone.
            --runningImports();
            if (*task != ui::BackgroundTaskInvalid) {
                ui::Application::sharedApplication()->endBackgroundTask(*task);
                *task = ui::BackgroundTaskInvalid;
            }
            auto self = weak.lock();
            if (!self) return;
            self->finalizeAddingPhotos();
            if (auto h = self->host()) {
                h->addingHideOverlay();
                h->addingReload();
            }
        });
    });
}

void RLPhoneTripEditAddingFlow::finalizeAddingPhotos() {
    RL_ASSERT_MAIN_THREAD();
    // Ends a batch: with the list empty hasWaitingPhotos is false, and choosePhotos creates a new
    // library next time. A running import is unaffected, as it works on its own copy of the list.
    selectedAssets.clear();
    assetsLibrary.reset();
}

// ---- The cover ----------------------------------------------------------------------------

void RLPhoneTripEditAddingFlow::onChangeCover(const ui::Value& delegate) {
    RL_ASSERT_MAIN_THREAD();
    auto h = host();
    auto trip = h ? h->addingTrip() : nullptr;
    if (!trip) return;
    // The chooser is made by class name and receives its delegate and trip as named values. If the
    // registry returns null, pushEditor ignores it and the editor stays as it is.
    auto chooser =
        ScreenByName::make("OstraTripCoverViewController", {{"delegate", delegate}, {"trip", ui::Value(trip)}}, kAddingLog);
    pushEditor(chooser, true);
}
