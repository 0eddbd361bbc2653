/*
 * Runs the editing screen of a trip that is stored on the server. The trip comes in either whole
 * or as a bare id, whose empty shell readTrip fills; until tripRead_ is Arrived the adding
 * buttons, the table's sections and modelDidLoad stay shut. The hotel and flight lists are asked
 * for apart from the trip, so the answers may come in either order, and isModelLoaded waits for
 * all three. Photos picked in the adding flow come back here: one opens the waypoint editor,
 * several go to a photo batch that reports through its delegate calls. Ending, removing and
 * renaming send a request and finish in the callbacks near the end.
 */
#include "app/trip/OstraRemoteTripEditingViewController.h"

#include <algorithm>

#include "app/category/UIImage+NoCache.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/map/OstraGMap.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraServicesHooks.h"
#include "app/net/OstraUpdateTripOperationAPICall.h"
#include "app/net/RLInterfaceManager.h"
#include "app/model/RLReview.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/RLLocalPreviewMapController.h"
#include "app/trip/RLTripEditSettingsViewController.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace {

// The phone editor's adding flow whose photo routes end in the uploaded
// trip's editor: its sheet is tagged 14, one photo opens the remote
// waypoint editor and many go to the photo batch.
class RemoteAddingFlow : public RLPhoneTripEditAddingFlow {
public:
    // The editor goes to the base as its host and is also kept here under its full type, because
    // the photo routes below call methods of the remote editor.
    explicit RemoteAddingFlow(const std::shared_ptr<OstraRemoteTripEditingViewController>& editor)
        : RLPhoneTripEditAddingFlow(std::static_pointer_cast<RLPhoneTripEditAddingHost>(editor)), editor_(editor) {}
    int photoSheetTag() const override { return OstraRemoteTripEditingViewController::kSheetPhoto; }
    void singlePhotoTakenAndRefined(const gfx::Image& image) override {
        if (auto editor = editor_.lock()) editor->singlePhotoTakenAndRefined(image);
    }
    void singlePhotoChosenAndRefined(const gfx::Image& image) override {
        if (auto editor = editor_.lock()) editor->singlePhotoChosenAndRefined(image);
    }
    void addMultiplePhotosAdding() override {
        if (auto editor = editor_.lock()) editor->addMultiplePhotosAdding();
    }

private:
    // Weak because the editor makes this flow and reaches it through addingFlow(); a strong
    // pointer back could keep both alive. Once the editor is gone the three photo routes do
    // nothing.
    std::weak_ptr<OstraRemoteTripEditingViewController> editor_;
};

}  // namespace

// ---- Making ----

std::shared_ptr<OstraRemoteTripEditingViewController> OstraRemoteTripEditingViewController::initWithDefaultView() {
    // Loads the layout under the base editor's class name, so this screen shares the phone
    // editor's views and differs in code alone. viewDidLoad then hides the parts an uploaded trip
    // has no use for.
    auto editor = initWithNibName<OstraRemoteTripEditingViewController>(RLPhoneTripEditViewController::kClassName);
    editor->initWithCustom();
    return editor;
}

std::shared_ptr<OstraRemoteTripEditingViewController> OstraRemoteTripEditingViewController::create() {
    // The storyboard scene comes first; a scene that is missing or of another type makes the cast
    // give null, and the editor is then built directly.
    auto scene = ui::Storyboard::define(kStoryboardName)->instantiateViewControllerWithIdentifier(kClassName);
    if (auto editor = std::dynamic_pointer_cast<OstraRemoteTripEditingViewController>(scene)) return editor;
    return initWithDefaultView();
}

void OstraRemoteTripEditingViewController::registerClasses() {
    // The scene's maker has to be initWithDefaultView. With create() here, instantiating the scene
    // would ask the storyboard for the same scene again and never end.
    ui::Storyboard::define(kStoryboardName)->registerScene(kClassName, [] { return initWithDefaultView(); });
    ui::ClassRegistry::shared()
        .registerClass<OstraRemoteTripEditingViewController, OstraViewControllerBase>(kClassName,
                                                                                       [] { return create(); })
        .undefinedKey<uint64_t>("tripId")
        .undefinedKey<std::shared_ptr<OstraTrip>>("editTrip")
        .undefinedKey<std::shared_ptr<OstraTrip>>("trip");
}

// Two keys bring in a trip. "tripId" has just a number, so a shell is made and read from the
// server; "editTrip" hands over a trip object that counts as arrived at once, without a read.
// Other keys go to the base class. False means the value was refused and the current trip is
// unchanged.
bool OstraRemoteTripEditingViewController::setValueForUndefinedKey(const std::string& key, const ui::Value& value) {
    if (key == "tripId") {
        // Has to come before the dereference below: for this key no refusal means that the value
        // holds a uint64_t other than 0.
        if (refusalForUndefinedKey(key, value)) return false;
        auto shell = std::make_shared<OstraTrip>();
        shell->travelId = *value.get<uint64_t>();
        shell->setIsCreatedInServer(true);
        shell->shouldUpload = true;
        // The shell must be the editor's trip before readTrip runs, which takes its trip from
        // trip() and returns at once when there is none.
        setTrip(std::move(shell));
        readTrip();
        return true;
    }
    if (key != "editTrip") return RLPhoneTripEditViewController::setValueForUndefinedKey(key, value);
    auto edited = value.object<OstraTrip>();
    if (!edited) return false;
    setTrip(std::move(edited));
    tripRead_ = TripRead::Arrived;
    // Before the view is loaded there are no controls to switch; viewDidLoad makes the same call
    // later and picks up the state set here.
    if (isViewLoaded()) showTripControls();
    return true;
}

// Starts reading the current trip and marks it Reading, also when an earlier read had failed. Both
// callbacks hold the editor weakly and compare trip objects, so an answer for a trip that has
// since been replaced changes nothing.
void OstraRemoteTripEditingViewController::readTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto shell = trip();
    if (!shell) return;
    tripRead_ = TripRead::Reading;
    if (isViewLoaded()) showTripControls();
    std::weak_ptr<OstraRemoteTripEditingViewController> weak = remoteSelf();
    OstraTrip::loadTripWaypoints(
        shell,
        [weak](std::shared_ptr<OstraTrip> read) {
            auto editor = weak.lock();
            // Compares the object and not the id: a second shell made for the same id is a
            // different trip here, and the answer to the first one is dropped.
            if (editor && read == editor->trip()) editor->tripDidArrive();
        },
        [weak, shell](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto editor = weak.lock();
            if (!editor || shell != editor->trip()) return;
            core::logWarning(kClassName, core::format("trip %llu could not be read: %@", shell->travelId,
                                                      error ? error->message : message.value_or("")));
            // The server's prompt says what went wrong; without one the
            // editor's own text says the trip could not be read.
            const bool prompt = message && !message->empty() && *message != RLInterfaceManager::failureText();
            editor->tripReadFailed(prompt ? message : std::nullopt);
        });
}

void OstraRemoteTripEditingViewController::tripDidArrive() {
    // Set before anything else because showTripControls, isModelLoaded and modelDidLoad all test
    // this state.
    tripRead_ = TripRead::Arrived;
    // The name a failed rename returns to, unless one is under way.
    if (!apiCall) previousTripName = trip()->name();
    if (!isViewLoaded()) return;
    showTripControls();
    // Else the lists are still on their way, under the overlay.
    if (isModelLoaded()) modelDidLoad();
}

void OstraRemoteTripEditingViewController::tripReadFailed(const std::optional<std::string>& prompt) {
    // A stored answer that arrived first stands.
    if (tripRead_ != TripRead::Reading) return;
    // Failed is also the mark for a retry: the next loadModel sees it and reads the trip again.
    // The toast below appears even when the view is not loaded yet, whereas the overlay is touched
    // only on a loaded view.
    tripRead_ = TripRead::Failed;
    if (isViewLoaded()) hideWVProgressHUD();
    ui::Toast::show(prompt.value_or(core::localized("ERROR_NETWORK_FAIL_1")), ui::ToastPosition::Center,
                    ui::Toast::kDefaultDurationMs);
}

// Brings the controls in line with tripRead_, so it has to be called after each change of that
// state. The buttons vanish until the trip arrives; the map cover stays visible and merely stops
// taking touches. Controls the layout does not provide are skipped.
void OstraRemoteTripEditingViewController::showTripControls() {
    const bool arrived = tripRead_ == TripRead::Arrived;
    for (const auto& button : {addTextBtn, addPhotoBtn, settingsButton})
        if (button) button->setHidden(!arrived);
    if (mapCoverButton) mapCoverButton->userInteractionEnabled = arrived;
}

int OstraRemoteTripEditingViewController::numberOfSectionsInTableView(ui::TableView& table) {
    // No sections while the trip is a shell, a read is under way or has failed, so the table asks
    // for no rows of a trip whose points are not known.
    if (tripRead_ != TripRead::Arrived) return 0;
    return RLPhoneTripEditViewController::numberOfSectionsInTableView(table);
}

// Answers why a value cannot be taken, or nullopt when it can. For "tripId" a value of another
// type and the number 0 get different texts, while 7 passes; for "editTrip" an empty trip pointer
// is refused like a wrong type.
std::optional<std::string> OstraRemoteTripEditingViewController::refusalForUndefinedKey(const std::string& key,
                                                                                        const ui::Value& value) const {
    if (key == "tripId") {
        const auto id = value.get<uint64_t>();
        if (!id) return "tripId takes an uploaded trip's number";
        if (*id == 0) return "no uploaded trip has the id 0";
        return std::nullopt;
    }
    if (key == "editTrip" && !value.object<OstraTrip>()) return "editTrip takes a trip";
    return RLPhoneTripEditViewController::refusalForUndefinedKey(key, value);
}

OstraRemoteTripEditingViewController::~OstraRemoteTripEditingViewController() {
    // Cuts the report of a rename still under way, so that its answer does not reach an editor
    // being destroyed. This line does not cancel the request itself.
    if (apiCall) apiCall->delegate.reset();
}

std::shared_ptr<OstraRemoteTripEditingViewController> OstraRemoteTripEditingViewController::remoteSelf() {
    return sharedAs<OstraRemoteTripEditingViewController>();
}

void OstraRemoteTripEditingViewController::editTrip(std::shared_ptr<OstraTrip> trip) {
    setTrip(std::move(trip));
    showInNavigationStackAnimated(true);
}

// ---- Loading ----

void OstraRemoteTripEditingViewController::viewDidLoad() {
    RLPhoneTripEditViewController::viewDidLoad();
    if (tripNameEditBg) tripNameEditBg->setHidden(true);
    // An uploaded trip records no track: no switch that does nothing. Nor is
    // it uploaded by the sync service: "upload now" would start the current
    // trip's upload, so it goes too, and the other buttons close the gap.
    if (trackButton) trackButton->setHidden(true);
    if (syncButton) {
        // The width of the gap the sync button leaves. With settings at x 280 and sync at x 220
        // the step is 60, and both adding buttons move 60 to the right; without a settings button
        // the step is 0 and they stay where they are.
        const double step = settingsButton ? settingsButton->frame().x() - syncButton->frame().x() : 0;
        syncButton->setHidden(true);
        for (const auto& button : {addTextBtn, addPhotoBtn})
            if (button) button->setFrame(button->frame().offsetBy(step, 0));
    }
    // Pushed, not presented: back is an arrow, not a close cross.
    if (backButton) backButton->setImage(NoCache::imageNamedWithoutCache(kBackImage));
    showTripControls();
    // Gives apiCallFailed a name to return to from the start; tripDidArrive sets it again once the
    // server's name is known.
    if (trip()) previousTripName = trip()->name();
}

void OstraRemoteTripEditingViewController::vBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool OstraRemoteTripEditingViewController::isModelLoaded() {
    // Both lists are optionals: unset means not answered yet, while an empty list counts as
    // loaded. A trip without flights or hotels therefore still becomes ready.
    return tripRead_ == TripRead::Arrived && flights.has_value() && sleeps.has_value();
}

// Asks for both lists and, after a failed read, for the trip as well. A read that is still running
// is left alone, so calling this again does not start a second one.
void OstraRemoteTripEditingViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip()) return;
    showWVProgressHUD();
    if (tripRead_ == TripRead::Failed) readTrip();
    const std::string id = std::to_string(trip()->travelId);
    auto hotels = requestWithUrl(ostraAPIBase() + "/trips/" + id + "/hotels/");
    // The tag is what tells the two answers apart in succeedCallback; both arrive there as the
    // same kind of response.
    hotels->tag = kTagHotels;
    hotels->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(hotels);
    auto flightsRequest = requestWithUrl(ostraAPIBase() + "/trips/" + id + "/flights/");
    flightsRequest->tag = kTagFlights;
    flightsRequest->titleForErrorMsg.reset();
    startAsyncRequest(flightsRequest);
}

// Fills the list that the request's tag names. An answer that is not a JSON object is treated as
// an empty one, so the list is set to empty and counts as loaded; single items that are no objects
// or that cannot be parsed are left out.
void OstraRemoteTripEditingViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                           std::shared_ptr<OstraResponse> response) {
    RLPhoneTripEditViewController::succeedCallback(request, response);
    if (!request || !trip()) return;
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    // A named local because dict may refer to it until the end of the method.
    const Json empty = Json::object();
    const Json& dict = answer && answer->is_object() ? *answer : empty;
    if (request->tag == kTagFlights) {
        std::vector<std::shared_ptr<OstraFlyInfo>> list;
        for (const Json& item : core::arrayValue(dict, "items"))
            if (item.is_object())
                if (auto fly = OstraFlyInfo::flyFromDict(item)) list.push_back(std::move(fly));
        // The trip gets its copy first, since the next line moves the list away and leaves nothing
        // dependable to copy. The hotel branch keeps the same order.
        trip()->flies = list;
        flights = std::move(list);
    } else if (request->tag == kTagHotels) {
        std::vector<std::shared_ptr<OstraSleepInfo>> list;
        for (const Json& item : core::arrayValue(dict, "items"))
            if (item.is_object())
                if (auto sleep = OstraSleepInfo::sleepFromDict(item)) list.push_back(std::move(sleep));
        trip()->sleeps = list;
        sleeps = std::move(list);
    }
}

void OstraRemoteTripEditingViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                                        std::shared_ptr<OstraResponse> response) {
    // The list stays unset: both are asked again at the next appearance.
    RLPhoneTripEditViewController::failCallback(request, error, response);
    // The request base took the overlay away; the trip is still coming.
    if (tripRead_ == TripRead::Reading && isViewLoaded()) showWVProgressHUD();
}

void OstraRemoteTripEditingViewController::modelDidLoad() {
    // Nothing of a trip that is not there (a refresh by notification too).
    if (tripRead_ != TripRead::Arrived) return;
    RLPhoneTripEditViewController::modelDidLoad();
    auto edited = trip();
    if (!edited) return;
    // There is no break, so the last cover point with a medium image wins: if points 2 and 5 are
    // both marked and have one, the trip takes the image of point 5. If none qualifies, coverUrl
    // stays as it was.
    for (const auto& point : edited->points)
        if (point && point->cover && point->image_m) edited->coverUrl = *point->image_m;
    if (auto latest = edited->latestWaypoint(); latest && map)
        map->moveToCenter(latest->coordinate(), static_cast<int>(kMapSpan));
}

// ---- Adding and opening ----

void OstraRemoteTripEditingViewController::doAddPost() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip()) return;
    // Made here rather than by name: the registry's key loads a waypoint into
    // a fresh editing state, which would drop these two settings.
    auto editor = OstraRemoteWaypointEditingViewController::initWithDefaultView();
    editor->fastMode = true;
    editor->useUserLocation = true;
    editor->editWaypoint(OstraRemoteWaypointEditingViewController::newTextPost(*trip()), trip());
    switchToController(editor, true);
}

void OstraRemoteTripEditingViewController::doAddPhoto() {
    // The adding flow's sheet, tagged as this screen's (RemoteAddingFlow).
    if (auto flow = addingFlow()) flow->doAddPhoto();
}

// Puts this screen's own flow in place of the phone editor's. photoFlow relies on that type when
// it casts addingFlow() back.
std::shared_ptr<RLPhoneTripEditAdding> OstraRemoteTripEditingViewController::makeAddingFlow() {
    return std::make_shared<RemoteAddingFlow>(remoteSelf());
}

// Null when there is no flow or when it is not a phone adding flow, so each caller tests the
// result before using it.
std::shared_ptr<RLPhoneTripEditAddingFlow> OstraRemoteTripEditingViewController::photoFlow() {
    return std::dynamic_pointer_cast<RLPhoneTripEditAddingFlow>(addingFlow());
}

void OstraRemoteTripEditingViewController::add() {
    if (auto flow = photoFlow()) flow->choosePhotos();
}

void OstraRemoteTripEditingViewController::singlePhotoTakenAndRefined(const gfx::Image& image) {
    RL_ASSERT_MAIN_THREAD();
    auto flow = photoFlow();
    auto edited = trip();
    if (!flow || !edited) return;
    trackEvent("创建足迹图片", "拍照", RLPhoneTripEditAddingFlow::cameraPhotoParameters(image));
    auto waypoint = flow->cameraWaypoint(image);
    auto editor = OstraRemoteWaypointEditingViewController::initWithDefaultView();
    // A fresh camera shot is to be saved to the album; addPickedPhoto sets this to false because
    // its picture comes from a picked asset.
    editor->needSavePhotoToAlbum = true;
    editor->useUserLocation = true;
    switchToController(editor, true);
    editor->addWayPointToTrip(edited, waypoint, nullptr);
}

void OstraRemoteTripEditingViewController::singlePhotoChosenAndRefined(const gfx::Image& image) {
    addPickedPhoto(image);
}

void OstraRemoteTripEditingViewController::addSinglePhoto() { addPickedPhoto(std::nullopt); }

// Shared end of the two single-photo routes: a refined image when the user edited the picture,
// nullopt when the asset is used as it is.
void OstraRemoteTripEditingViewController::addPickedPhoto(std::optional<gfx::Image> refinedImage) {
    RL_ASSERT_MAIN_THREAD();
    auto flow = photoFlow();
    auto edited = trip();
    // The check for an empty selection also protects back() below, which is undefined on an empty
    // vector.
    if (!flow || !edited || flow->selectedAssets.empty()) return;
    edited->changedInServer = true;
    auto editor = OstraRemoteWaypointEditingViewController::initWithDefaultView();
    editor->needSavePhotoToAlbum = false;
    switchToController(editor, true);
    std::weak_ptr<OstraRemoteTripEditingViewController> weak = remoteSelf();
    // Uses the last selected asset. The completion holds the editor weakly, so closing this screen
    // while the asset is being prepared just drops the final step.
    editor->setWaypointWithAsset(flow->selectedAssets.back(), std::move(refinedImage), edited, [weak] {
        if (auto self = weak.lock()) self->finalizeAddingPhotos();
    });
}

// Either extends the batch that is running or starts a new one. Extending needs the same trip
// object, because a batch posts all its photos to the one trip it was made with.
void OstraRemoteTripEditingViewController::addMultiplePhotosAdding() {
    RL_ASSERT_MAIN_THREAD();
    auto flow = photoFlow();
    auto edited = trip();
    if (!flow || !edited || flow->selectedAssets.empty()) return;
    if (photoBatch && photoBatch->isRunning() && photoBatch->trip == edited) {
        // The batch reads its count again before each photo: these go last.
        photoBatch->selectedAssets.insert(photoBatch->selectedAssets.end(), flow->selectedAssets.begin(),
                                          flow->selectedAssets.end());
        // Shows the larger total at once instead of at the next accepted photo: with 3 of 5
        // accepted and 2 more picked the overlay changes to "3/7".
        showWVProgressHUDWithText(core::format("%d/%d", photoBatch->uploadedImagesCount(),
                                               static_cast<int>(photoBatch->selectedAssets.size())));
        return;
    }
    // Ends the old batch silently, so that its late answers do not hide or overwrite the new
    // batch's overlay.
    if (photoBatch) photoBatch->stop();
    photoBatch =
        OstraRemotePhotoBatch::create(edited, std::static_pointer_cast<OstraRemotePhotoBatchDelegate>(remoteSelf()));
    // The batch gets its own copy of the selection. Both fields must be set before the start
    // below, which does nothing when there are no photos.
    photoBatch->selectedAssets = flow->selectedAssets;
    photoBatch->sharingNow = flow->sharingNow;
    photoBatch->addMultiplePhotosAdding();
}

void OstraRemoteTripEditingViewController::showWVProgressHUDWithText(const std::string& text) {
    if (!isViewLoaded()) return;
    // Each call brings up a new overlay, so the one showing the previous count is removed first.
    OstraProgressHUD::hideProgresssHUD(view());
    // Only a sign of progress: the list and the toolbar stay usable under it.
    if (auto hud = OstraProgressHUD::showProgressHUD(view(), std::optional<std::string>(text)))
        hud->userInteractionEnabled = false;
}

// One override serves two bases: the view controller's own method and the pure virtual of the same
// name in the photo batch's delegate.
void OstraRemoteTripEditingViewController::hideWVProgressHUD() { OstraViewControllerBase::hideWVProgressHUD(); }

void OstraRemoteTripEditingViewController::scrollDayListToEnd() {
    if (!table) return;
    const int sections = table->numberOfSections();
    if (sections <= 0) return;
    const int rows = table->numberOfRowsInSection(sections - 1);
    // An empty last section has no row to scroll to; rows - 1 would be -1. With 3 sections and 4
    // rows in the last one, the target is row 3 of section 2.
    if (rows <= 0) return;
    table->scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, sections - 1), ui::TableViewScrollPosition::Bottom,
                                  true);
}

// Common end of the adding routes: a single photo set on its editor, a batch that ran through, a
// failed batch with nothing left to post, and a failed batch whose retry the user declined.
void OstraRemoteTripEditingViewController::finalizeAddingPhotos() {
    if (auto flow = addingFlow()) flow->finalizeAddingPhotos();
}

void OstraRemoteTripEditingViewController::photosSkipped(int count) {
    ui::Toast::show(core::localizedFormat("PHOTOS_SKIPPED_UNREADABLE", count), ui::ToastPosition::Center,
                    ui::Toast::kDefaultDurationMs);
}

void OstraRemoteTripEditingViewController::photosNotPosted(size_t count, int skipped) {
    RL_ASSERT_MAIN_THREAD();
    // With nothing left to send again there is nothing to ask, so the adding ends as it does after
    // a full batch.
    if (count == 0) {
        finalizeAddingPhotos();
        return;
    }
    std::string message = core::localizedFormat("PHOTOS_NOT_POSTED", static_cast<int>(count));
    if (skipped > 0) message += "\n" + core::localizedFormat("PHOTOS_SKIPPED_UNREADABLE", skipped);
    // The alert keeps this batch alive, so the pointer comparison in the retry handler cannot
    // mistake a newer batch at a reused address for it.
    auto batch = photoBatch;
    std::weak_ptr<OstraRemoteTripEditingViewController> weak = remoteSelf();
    // RETRY sends them again; CANCEL lets them go, as the user chose.
    RLAlertView::showWithTitle(
        std::nullopt, message, core::localized("CANCEL"), {core::localized("RETRY")},
        [weak, batch](int, int) {
            auto self = weak.lock();
            // If photos were picked while the alert was open, another batch may have taken this
            // one's place; RETRY then does nothing and leaves the new batch alone.
            if (!self || !batch || self->photoBatch != batch) return;
            batch->retryRemaining();
        },
        [weak] {
            if (auto self = weak.lock()) self->finalizeAddingPhotos();
        });
}

void OstraRemoteTripEditingViewController::doClickMap() {
    RL_ASSERT_MAIN_THREAD();
    auto edited = trip();
    if (!edited) return;
    auto preview = RLRemotePreviewMapController::initWithDefaultView();
    preview->setTrip(edited);
    auto container = OstraFullScreenController::initWithDefaultView();
    container->setController(preview);
    switchToController(container, true);
}

// Finds the tapped item by position: the section is the day, the row is the place among that day's
// waypoints and tips. Waypoints open in the remote editor; tips are left to the base class.
void OstraRemoteTripEditingViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
    if (!hasDays() || !smartObj()) return;
    const auto& days = smartObj()->daysContainsTipsAndWaypoints();
    // Both indexes are checked against the current days, not against the table's own counts, since
    // the model may have changed after the table was last drawn.
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= days.size()) return;
    // Kept in a local because item below refers into it until the editor has been made.
    const auto rows = days[static_cast<size_t>(indexPath.section)]->waypointsAndTips();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return;
    const auto& item = rows[static_cast<size_t>(indexPath.row)];
    if (const auto* waypoint = std::get_if<std::shared_ptr<OstraWaypoint>>(&item)) {
        // The photo flag stays: the server has the picture already.
        ScreenByName::Keys keys{{"editWaypointWithTrip", ui::Value(OstraWaypointEditing{*waypoint, trip()})}};
        auto editor = ScreenByName::make(kRemoteWaypointEditorClass, keys, kClassName);
        if (editor) switchToController(editor, true);
    } else {
        RLPhoneTripEditViewController::didSelectRowAtIndexPath(table, indexPath);
    }
}

// ---- Actions ----

bool OstraRemoteTripEditingViewController::shouldShowRemoveButton() {
    // True while the trip still has pending points, flights or sleeps. onSettings uses it too, to
    // leave out the entry that ends the trip.
    auto edited = trip();
    return edited &&
           (!edited->pendingPoints().empty() || !edited->pendingFlies().empty() || !edited->pendingSleeps().empty());
}

void OstraRemoteTripEditingViewController::onSettings() {
    RL_ASSERT_MAIN_THREAD();
    auto edited = trip();
    if (!edited) return;
    // The trip cannot be ended when it has an end date, still has pending items or is already
    // finishing.
    const bool noEnd = edited->endDate || shouldShowRemoveButton() || edited->isFinishing();
    std::vector<std::string> keys = {"PREVIEW_TRIP", "TRIP_SETTING"};
    if (!noEnd) keys.push_back("END_TRIP");
    keys.push_back("REMOVE_TRIP");
    auto sheet = ui::ActionSheet::create(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(remoteSelf()),
                                         std::nullopt, std::nullopt);
    for (const auto& key : keys) sheet->addButtonWithTitle(core::localized(key));
    // The remove entry is the last key, so its index follows the layout: 3 with the end entry
    // (preview 0, settings 1, end 2, remove 3, cancel 4) and 2 without it. The cancel button is
    // added afterwards and does not shift it.
    sheet->destructiveButtonIndex = static_cast<int>(keys.size()) - 1;
    sheet->cancelButtonIndex = sheet->addButtonWithTitle(core::localized("CANCEL"));
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    // Records which layout was shown, because index 2 means "end" in one and "remove" in the
    // other. The trip's state could change while the sheet is open, so the click handler reads the
    // tag and does not work it out again.
    sheet->tag = noEnd ? kSheetNamed : kSheetStarted;
    showActionSheetWith(sheet);
}

void OstraRemoteTripEditingViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    RL_ASSERT_MAIN_THREAD();
    if (index < 0 || index == sheet.cancelButtonIndex) return;
    // Other sheets may report to this delegate too; without this test their indexes would be taken
    // for trip actions.
    if (sheet.tag != kSheetStarted && sheet.tag != kSheetNamed) return;
    auto edited = trip();
    if (!edited) return;
    if (index == 0) {
        if (auto preview = ScreenByName::make("RLLocalTripViewController", {{"trip", ui::Value(edited)}}, kClassName))
            switchToController(preview, true);
    } else if (index == 1) {
        auto settings = RLTripEditSettingsViewController::create();
        settings->trip = edited;
        settings->isRemote = true;
        settings->showInController(remoteSelf());
    } else if (index == 2 && sheet.tag == kSheetStarted) {
        promptEnd(sheet);
    } else if ((index == 2 && sheet.tag == kSheetNamed) || (index == 3 && sheet.tag == kSheetStarted)) {
        promptRemove(sheet);
    }
}

void OstraRemoteTripEditingViewController::promptEnd(ui::ActionSheet& sheet) {
    sheet.dismissWithClickedButtonIndex(1, true);
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("END_TRIP_PROMPT"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(remoteSelf()),
                                       core::localized("CANCEL"), {core::localized("FINISH")});
    // Both prompts answer in alertViewClickedButtonAtIndex, where this tag selects ending over
    // removing.
    alert->tag = kAlertEndTrip;
    alert->show();
}

void OstraRemoteTripEditingViewController::promptRemove(ui::ActionSheet& sheet) {
    sheet.dismissWithClickedButtonIndex(1, true);
    auto alert = ui::AlertView::create(std::nullopt, core::localized("REMOVE_TRIP_PROMPT"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(remoteSelf()),
                                       core::localized("CANCEL"), {core::localized("CONFIRM")});
    alert->tag = kAlertRemoveTrip;
    alert->show();
}

void OstraRemoteTripEditingViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    RL_ASSERT_MAIN_THREAD();
    // Only the confirming button acts; cancel and any other way of closing the alert leave the
    // trip as it is.
    if (index != alert.firstOtherButtonIndex()) return;
    if (alert.tag == kAlertRemoveTrip) {
        auto& hooks = OstraServicesHooks::shared();
        // Tested before the overlay goes up: without a remove hook no removal would start, and so
        // none would finish and hide it in currentTripRemoved.
        if (!hooks.removeTrip || !trip()) return;
        showWVProgressHUD();
        hooks.removeTrip(trip());
    } else if (alert.tag == kAlertEndTrip) {
        endTrip();
    }
}

void OstraRemoteTripEditingViewController::endTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto edited = trip();
    if (!edited) return;
    auto model = OstraModel::existingInstance();
    auto current = model ? model->currentTripInfo() : nullptr;
    // The test against 0 matters because trips without a server id share that value, and two
    // different ones would otherwise match.
    if (current && edited->travelId != 0 && current->travelId == edited->travelId) {
        // The app's current trip: ended as its own editor ends it, so what it
        // recorded and has not uploaded yet goes up first and nothing is deleted.
        if (auto ended = OstraSyncService::sharedInstance()->endCurrentTrip()) edited->endDate = *ended;
        return;
    }
    // From here the server ends the trip. The overlay stays until completeTripRequestFinished,
    // where both outcomes hide it.
    showWVProgressHUD();
    auto business = OstraBusinessRequest::create<OstraCompleteTripBusiness>();
    business->completeTrip(edited, std::static_pointer_cast<OstraCompleteTripBusinessDelegate>(remoteSelf()));
}

void OstraRemoteTripEditingViewController::completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness>,
                                                                       bool succeed) {
    if (succeed)
        tripEndSucceed();
    else
        tripEndFailed();
}

void OstraRemoteTripEditingViewController::tripEndSucceed() {
    hideWVProgressHUD();
    ui::Toast::show(core::localized("INFO_TRIP_END"), ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
    // Takes the device's clock, not a time from the server. With an end date set, the next
    // settings sheet no longer offers to end the trip.
    if (trip()) trip()->endDate = core::Date::now();
}

void OstraRemoteTripEditingViewController::tripEndFailed() { hideWVProgressHUD(); }

void OstraRemoteTripEditingViewController::popToListViewController() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto it = std::find(stack.begin(), stack.end(), remoteSelf());
    if (it == stack.end()) return;
    // Goes back two screens from the editor, but not past the root. In a stack of four with the
    // editor at 3 the target is 1; with the editor at 1 the result would be -1 and is raised to 0.
    const long index = std::max<long>(0, static_cast<long>(it - stack.begin()) - 2);
    nav->popToViewController(stack[static_cast<size_t>(index)], true);
}

void OstraRemoteTripEditingViewController::currentTripRemoved() {
    hideWVProgressHUD();
    popToListViewController();
}

void OstraRemoteTripEditingViewController::currentTripCompleted() {
    hideWVProgressHUD();
    popToListViewController();
}

// ---- Renaming ----

bool OstraRemoteTripEditingViewController::textFieldShouldReturn(ui::TextField& field) {
    auto edited = trip();
    if (&field != tripNameTextField.get() || !edited)
        return RLPhoneTripEditViewController::textFieldShouldReturn(field);
    // Copied before the base handler runs, because that is where the typed name is taken over. If
    // the base refuses the return key, neither the remembered name nor a running call is touched.
    const auto before = edited->name();
    if (!RLPhoneTripEditViewController::textFieldShouldReturn(field)) return false;
    previousTripName = before;
    if (apiCall) {
        // The delegate goes first so that cancelling the older rename cannot report a failure,
        // which would put an old name back over the one just typed.
        apiCall->delegate.reset();
        apiCall->cancel();
    }
    apiCall = std::make_shared<OstraUpdateTripOperationAPICall>();
    apiCall->trip = edited;
    apiCall->delegate = std::static_pointer_cast<OstraAPICallDelegate>(remoteSelf());
    apiCall->call();
    return true;
}

// Nothing to do: the trip and its label have shown the new name since before the call was sent.
void OstraRemoteTripEditingViewController::apiCallSucceed(std::shared_ptr<OstraAPICall>) {}

void OstraRemoteTripEditingViewController::apiCallFailed(std::shared_ptr<OstraAPICall>, int) {
    // Not while the user is typing a name again.
    if (!tripNameTextField || !tripNameTextField->isHidden() || !trip()) return;
    trip()->setName(previousTripName);
    // A trip that had no name gets its unset name back, while the label shows the default text in
    // its place.
    tripNameLabel->setText(previousTripName.value_or(OstraTrip::defaultName()));
    adjustTripNameEditBtnFrame();
}
