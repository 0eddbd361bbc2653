// The trip editor: making it, its life cycle, the refresh, the sync
// service's reports, the inline name editor, the pull on the cover and the
// one-time tutorial. The table is in +Table.cpp, the trip actions in
// +Actions.cpp, the view tree in +View.cpp.
#include "app/trip/RLPhoneTripEditViewController.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Rotation.h"
#include "app/itinerary/OstraGetFlightInfoAPICall.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncNoticeDialog.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/model/TripDates.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/AppNotifications.h"
#include "app/shell/RLTutorialManager.h"
#include "app/trip/OstraLocationService.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/OstraWaypointEditingCell.h"
#include "app/widgets/KeyboardInset.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/geo/Annotation.h"
#include "platform/geo/Overlay.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

void registerPhoneTripEditNib();  // +View.cpp

namespace {

// One flag for the whole process, not for each editor, and atomic so that it can be read and
// written from different threads. initWithCustom clears it whenever a new editor is set up.
std::atomic<bool> gImportFlag{false};

// Half-transparent black, which darkens the blurred cover under the white name and date.
const gfx::RGBA kBlurTint{0, 0, 0, 0.5};

// Returns a new picture and leaves the given one unchanged. modelDidLoad remembers in
// blurredCoverKey_ which cover was blurred last, so that this work is not repeated at each
// refresh.
std::shared_ptr<const gfx::Image> blurredCover(const gfx::Image& image) {
    return std::make_shared<const gfx::Image>(image.blurred(RLPhoneTripEditViewController::kBlurRadius, kBlurTint,
                                                            RLPhoneTripEditViewController::kBlurSaturation));
}

// A cheap fingerprint of a picture, so the same local cover is not blurred
// again at every refresh.
uint64_t fingerprint(const gfx::Image& image) {
    // The size goes into the starting value, width in the upper 32 bits and height in the lower,
    // so pictures with equal samples but different sizes start from different values.
    uint64_t hash = 1469598103934665603ull ^ (static_cast<uint64_t>(image.pixelWidth()) << 32) ^
                    static_cast<uint64_t>(image.pixelHeight());
    const auto& bytes = image.rgba();
    // Samples about 4096 bytes whatever the size: 1,000,000 bytes give a step of 244 and 4099
    // samples. The lower limit of 1 matters below 4096 bytes, where the division gives 0 and the
    // loop would never advance.
    const size_t step = std::max<size_t>(1, bytes.size() / 4096);
    for (size_t i = 0; i < bytes.size(); i += step) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace

// ---- Making ----

RLPhoneTripEditViewController::~RLPhoneTripEditViewController() {
    // The closures hold the editor weakly, so a late tick could do no harm to it, but the
    // repeating timer would go on ticking for nothing.
    if (tutorialTimer) tutorialTimer->invalidate();
    if (tutorialStartTimer) tutorialStartTimer->invalidate();
}

std::shared_ptr<RLPhoneTripEditViewController> RLPhoneTripEditViewController::self() {
    return sharedAs<RLPhoneTripEditViewController>();
}

// The setup runs after the nib is loaded. The storyboard scene is registered with this same
// function, so both ways through create give an editor that has had initWithCustom.
std::shared_ptr<RLPhoneTripEditViewController> RLPhoneTripEditViewController::initWithDefaultView() {
    auto editor = initWithNibName<RLPhoneTripEditViewController>(kClassName);
    editor->initWithCustom();
    return editor;
}

// Prefers the storyboard scene. If the scene is missing or of another type the cast gives null,
// and the editor is made directly from the nib.
std::shared_ptr<RLPhoneTripEditViewController> RLPhoneTripEditViewController::create() {
    auto scene = ui::Storyboard::define(kStoryboardName)->instantiateViewControllerWithIdentifier(kClassName);
    if (auto editor = std::dynamic_pointer_cast<RLPhoneTripEditViewController>(scene)) return editor;
    return initWithDefaultView();
}

// Must run before the first refresh: modelDidLoad uses smartObj_ without testing it for null. The
// trip may still be null afterwards, when the model has none yet.
void RLPhoneTripEditViewController::initWithCustom() {
    smartObj_ = std::make_shared<OstraTripSmartDays>();
    rows_.clear();
    setOstraTitle(core::localized("TRIP_EDIT"));
    trackButtonClickedTag = kTrackNone;
    loadTargetTrip();
    setImportFlag(false);
}

// The nib comes first because the scene's builder needs it. The key "trip" declared at the end is
// the one that setValueForUndefinedKey accepts.
void RLPhoneTripEditViewController::registerClasses() {
    registerPhoneTripEditNib();
    ui::Storyboard::define(kStoryboardName)->registerScene(kClassName, [] { return initWithDefaultView(); });
    ui::ClassRegistry::shared()
        .registerClass<RLPhoneTripEditViewController, OstraViewControllerBase>(kClassName, [] { return create(); })
        .undefinedKey<std::shared_ptr<OstraTrip>>("trip");
}

// Returns false for another key, and for a value that holds no trip; the current trip is then left
// as it was.
bool RLPhoneTripEditViewController::setValueForUndefinedKey(const std::string& key, const ui::Value& value) {
    if (key != "trip") return false;
    auto given = value.object<OstraTrip>();
    if (!given) return false;
    setTrip(std::move(given));
    return true;
}

// Hands out a reference to one shared factory, so assigning to it changes what later editors get.
// An editor that already has its flow keeps it, since addingFlow stores the first one made.
RLPhoneTripEditViewController::AddingFlowFactory& RLPhoneTripEditViewController::addingFlowFactory() {
    static AddingFlowFactory factory = [](const std::shared_ptr<RLPhoneTripEditViewController>& editor) {
        return std::static_pointer_cast<RLPhoneTripEditAdding>(
            RLPhoneTripEditAddingFlow::create(std::static_pointer_cast<RLPhoneTripEditAddingHost>(editor)));
    };
    return factory;
}

// Made at first use and then reused. The result is null while the factory is empty or returns
// nothing; a null is not remembered, so the next call tries again.
std::shared_ptr<RLPhoneTripEditAdding> RLPhoneTripEditViewController::addingFlow() {
    if (!addingFlow_) addingFlow_ = makeAddingFlow();
    return addingFlow_;
}

std::shared_ptr<RLPhoneTripEditAdding> RLPhoneTripEditViewController::makeAddingFlow() {
    return addingFlowFactory() ? addingFlowFactory()(self()) : nullptr;
}

// True while either source reports an import. Clearing the flag with setImportFlag(false)
// therefore does not hide an import that the adding flow is still running.
bool RLPhoneTripEditViewController::importFlag() {
    return gImportFlag.load() || RLPhoneTripEditAddingFlow::importRunning();
}
void RLPhoneTripEditViewController::setImportFlag(bool running) { gImportFlag.store(running); }

// ---- The trip ----

bool RLPhoneTripEditViewController::isModelLoaded() { return trip_ != nullptr; }

// With a model present its current trip replaces trip_, even when that is null. Without a model
// trip_ keeps its value.
void RLPhoneTripEditViewController::loadTargetTrip() {
    if (auto model = OstraModel::existingInstance()) trip_ = model->currentTripInfo();
}

// Keeps the order of the trip's points and drops track points and null entries. The result shares
// the waypoints with the trip, so changing one changes the trip's.
std::vector<std::shared_ptr<OstraWaypoint>> RLPhoneTripEditViewController::waypointsOnly() const {
    std::vector<std::shared_ptr<OstraWaypoint>> result;
    if (!trip_) return result;
    for (const auto& point : trip_->points)
        if (point && !point->isTrackpoint()) result.push_back(point);
    return result;
}

// The list for the map, empty when there is no trip, no point or no point with a valid coordinate.
// One located point is enough for the full list, so points without a position can be in it too.
std::vector<std::shared_ptr<OstraWaypoint>> RLPhoneTripEditViewController::mapPoints() {
    std::vector<std::shared_ptr<OstraWaypoint>> shown;
    if (!trip_ || trip_->points.empty()) return shown;
    // Clears the mark on the trip's own points, so that one set earlier does not outlast this
    // refresh.
    for (const auto& point : trip_->points)
        if (point) point->isStartPoint = false;
    const bool located = std::any_of(trip_->points.begin(), trip_->points.end(), [](const auto& point) {
        return point && geo::CoordinateIsValid(point->coordinate());
    });
    if (!located) return shown;
    // A track point as first located point gets a text start point of its
    // own; the trip's points stay as they are.
    if (auto start = OstraTrip::startPointForTrack(trip_->points, *trip_)) shown.push_back(std::move(start));
    // The extra start point, if there is one, was pushed before this and so stays first in the
    // list.
    shown.insert(shown.end(), trip_->points.begin(), trip_->points.end());
    return shown;
}

// The full refresh, run after most changes reported to the editor. It may come at any moment and
// many times over, so each part sets its state anew from the trip, and typed text, finished blurs
// and the scroll request are guarded against repetition.
void RLPhoneTripEditViewController::modelDidLoad() {
    RL_ASSERT_MAIN_THREAD();
    // The overlays stay while the trip is being ended on the server.
    if (!trip_ || !trip_->completingInServer) OstraViewControllerBase::modelDidLoad();
    loadTargetTrip();
    // The trip is taken even when there is no view yet; the parts on screen wait for a later call.
    if (!trip_ || !isViewLoaded() || !tripNameLabel) return;

    // Name, its edit button, the change-cover button.
    const std::string name = trip_->name().value_or(OstraTrip::defaultName());
    // While the name is being typed a refresh from the sync service must not replace the user's
    // text.
    if (!tripNameTextField->isEditing()) {
        tripNameTextField->setText(name);
        tripNameLabel->setText(name);
    }
    // Has to follow the label's new text, since the pencil's place is measured from it.
    adjustTripNameEditBtnFrame();
    configCoverButton();

    // The owner's avatar.
    std::optional<std::string> avatar;
    if (trip_->userInfo && trip_->userInfo->avatar_m) avatar = trip_->userInfo->avatar_m->absoluteString();
    ImageCache::setImageWithUrlFromImageCache(avatarImageView, avatar, nullptr);

    // The cover and its blurred copy.
    auto placeholder = NoCache::imageNamedWithoutCache("trip_edit_cover_default.png");
    // The cover is chosen in this order: the one with an address, then the trip's local picture,
    // then the default picture without a blurred copy.
    if (trip_->coverUrl) {
        const std::string url = trip_->coverUrl->absoluteString();
        std::weak_ptr<RLPhoneTripEditViewController> weak = self();
        ZQNetworking::setImageWithURL(imgCoverView, url, placeholder,
                                      [weak, url](const auto&, const auto&, ZQNetworking::ImagePtr image) {
                                          auto self = weak.lock();
                                          // The load may finish after the editor is gone or bring
                                          // no picture; in both cases the views are left as they
                                          // are.
                                          if (!self || !image) return;
                                          self->imgCoverView->setImage(image);
                                          // The prefix keeps addresses and local fingerprints
                                          // apart in the one key field. The same address at the
                                          // next refresh matches here and skips the blur.
                                          const std::string key = "url:" + url;
                                          if (self->blurredCoverKey_ == key) return;
                                          self->imgBlurCoverView->setImage(blurredCover(*image));
                                          self->blurredCoverKey_ = key;
                                      });
    } else if (auto cover = trip_->coverImage()) {
        imgCoverView->setImage(std::make_shared<const gfx::Image>(*cover));
        const std::string key = "local:" + std::to_string(fingerprint(*cover));
        // During an import the blur is skipped and the key is not stored. The first refresh after
        // the import therefore still finds a different key and blurs the cover then.
        if (!importFlag() && blurredCoverKey_ != key) {
            imgBlurCoverView->setImage(blurredCover(*cover));
            blurredCoverKey_ = key;
        }
    } else {
        imgCoverView->setImage(placeholder);
        imgBlurCoverView->setImage(nullptr);
        // The blurred picture was just removed, so its key must go too. If it stayed, a return to
        // the same cover would match it and leave the blurred view empty.
        blurredCoverKey_.clear();
    }

    updateStartDate();

    // The days.
    if (!trip_->points.empty() || !trip_->tips.empty())
        smartObj_->fillPoints(trip_->points, trip_->tips, true, trip_->storedStartDate(), trip_->startDateTimeZone);
    else
        smartObj_->clear();

    // The map.
    if (map) {
        map->setOwner(std::static_pointer_cast<OstraMapDelegate>(self()));
        // The old pins go before the new list is shown; otherwise each refresh would add the
        // trip's pins once more.
        map->removeAllWaypoints();
        auto shown = mapPoints();
        if (!shown.empty()) map->showWaypoints(std::make_shared<const IOstraMap::WaypointList>(std::move(shown)));
        // Comes after the waypoints, because it takes its area from the pins and lines that are on
        // the map by then.
        fitMap();
    }

    // The table.
    table->setTableHeaderView(headerView);
    // The rows are rebuilt before the reload, which makes the table ask its data source again.
    rebuildRows();
    table->reloadData();

    // The item another screen asked to show, once.
    if (auto model = OstraModel::existingInstance(); model && model->currentTripModel) {
        if (auto item = model->currentTripModel->currentEditItem()) {
            // Done after the reload, so that the index path fits the rows the table now has.
            scrollTo(indexForWaypoint(item));
            // The request is used up even if the item has no row here. If it stayed, each later
            // refresh would pull the list back to it.
            model->currentTripModel->setCurrentEditItem(nullptr);
        }
    }

    // The tutorial pages above everything.
    for (const auto& page : {tutorialView0, tutorialView1, tutorialView2})
        if (page) page->layer()->zPosition = 5;
}

void RLPhoneTripEditViewController::updateStartDate() {
    if (!tripStartDateLabel || !trip_) return;
    tripStartDateLabel->setText(TripDates::startText(*trip_, "yyyy.MM.dd"));
    tripStartDateLabel->setFont(Gotham::gothamBookWithSize(12, false));
}

void RLPhoneTripEditViewController::adjustTripNameEditBtnFrame() {
    if (!tripNameLabel || !tripNameEditBtn) return;
    const ui::Rect label = tripNameLabel->frame();
    // Without a font the text counts as 0 wide, which puts the pencil just right of the label's
    // middle.
    const double textWidth = tripNameLabel->font() ? gfx::TextMeasurer::currentShared()->lineWidth(
                                                         tripNameLabel->text(), *tripNameLabel->font())
                                                   : 0;
    // The label centres its text: the button follows the text's right end.
    const double shown = std::min(textWidth, label.width());
    // For a label at 40, 240 wide, with a text of 100: 40 + (240 + 100) / 2 + 5 = 215. A text
    // wider than the label counts as 240, so the pencil stops at 285.
    const double x = label.x() + (label.width() + shown) / 2 + 5;
    const ui::Rect frame = tripNameEditBtn->frame();
    tripNameEditBtn->setFrame({x, frame.y(), frame.width(), frame.height()});
}

void RLPhoneTripEditViewController::configCoverButton() {
    if (!btnChangeCover || !trip_) return;
    const auto photos = std::count_if(trip_->points.begin(), trip_->points.end(), [](const auto& point) {
        return point && point->type() == OstraWaypointType::Photo;
    });
    // One photo keeps the button hidden, two show it. Points of other types and null entries do
    // not count.
    btnChangeCover->setHidden(photos < 2);
}

// ---- Sync-service presenter ----

void RLPhoneTripEditViewController::waypoint(std::shared_ptr<OstraWaypoint> waypoint, double uploadInProgress) {
    // Passes the progress straight to the cell and does not reload the row, as reports can come in
    // quick succession. A waypoint without a row, or a row without a cell on screen, drops the
    // report.
    RL_ASSERT_MAIN_THREAD();
    auto index = indexForWaypoint(waypoint);
    if (!index || !table) return;
    auto cell = std::dynamic_pointer_cast<OstraWaypointEditingCell>(table->cellForRowAtIndexPath(*index));
    if (cell) cell->setUploadProgress(static_cast<float>(uploadInProgress));
}

void RLPhoneTripEditViewController::waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) {
    RL_ASSERT_MAIN_THREAD();
    auto index = indexForWaypoint(waypoint);
    if (!index || !table) return;
    // Once the trip has an end date, the list follows the upload: a waypoint with nothing left to
    // send is scrolled into view. During a running trip the list stays where the user left it.
    if (waypoint && !waypoint->needSyncToServer() && trip_ && trip_->endDate)
        table->scrollToRowAtIndexPath(*index, ui::TableViewScrollPosition::None, true);
    table->reloadRowsAtIndexPaths({*index}, ui::TableViewRowAnimation::Fade);
}

void RLPhoneTripEditViewController::tipStatusChanged(std::shared_ptr<RLReview> tip) {
    RL_ASSERT_MAIN_THREAD();
    auto index = indexForRLReview(tip);
    if (!index || !table) return;
    // The same rule as for waypoints: the list follows finished tips once the trip has ended.
    if (tip && !tip->needSyncToServer() && trip_ && trip_->endDate)
        table->scrollToRowAtIndexPath(*index, ui::TableViewScrollPosition::None, true);
    table->reloadRowsAtIndexPaths({*index}, ui::TableViewRowAnimation::Fade);
}

void RLPhoneTripEditViewController::updateView() {
    RL_ASSERT_MAIN_THREAD();
    if (syncButton) {
        auto spinning = syncButton->imageView();
        if (OstraSyncService::sharedInstance()->status() != OstraSyncStatus::Idle) {
            // This is called repeatedly during a sync; the test keeps a turning icon from being
            // started afresh each time.
            if (!Rotation::isRotating(spinning)) Rotation::startRotate(spinning);
        } else {
            Rotation::stopRotate(spinning);
        }
    }
    modelDidLoad();
}

void RLPhoneTripEditViewController::syncNotice(const OstraSyncNotice& notice) {
    RL_ASSERT_MAIN_THREAD();
    // The closure is also handed to the dialog, which may outlast the editor, so it holds the
    // editor weakly and checks that the view is loaded.
    std::weak_ptr<RLPhoneTripEditViewController> weak = self();
    auto showTrip = [weak] {
        auto me = weak.lock();
        if (me && me->isViewLoaded()) me->modelDidLoad();  // the name and the rows as they are now
    };
    // The waypoint already shows the server's copy, or left the trip.
    showTrip();
    OstraSyncNoticeDialog::show(notice, showTrip);
}

void RLPhoneTripEditViewController::tripStatusChanged() {
    RL_ASSERT_MAIN_THREAD();
    // Reads the trip held so far, before loadTargetTrip may replace it. While it is being ended,
    // modelDidLoad also skips the base class's part, so the progress overlay shown here stays.
    if (trip_ && trip_->completingInServer)
        showWVProgressHUD();
    else
        hideWVProgressHUD();
    loadTargetTrip();
    modelDidLoad();
}

// ---- Name editing ----

void RLPhoneTripEditViewController::doEditTripName() {
    RL_ASSERT_MAIN_THREAD();
    if (!trip_ || !tripNameTextField) return;
    // Label and pencil give way to the field and its background; textFieldShouldReturn swaps them
    // back.
    tripNameLabel->setHidden(true);
    tripNameEditBtn->setHidden(true);
    tripNameTextField->setHidden(false);
    tripNameEditBg->setHidden(false);
    // A default name appears as grey hint text over an empty field, so the user need not delete
    // it. Leaving the field empty renames nothing, because textFieldShouldReturn skips an empty
    // name.
    if (trip_->isDefaultName()) {
        tripNameTextField->setText("");
        tripNameTextField->placeholder = trip_->name().value_or(OstraTrip::defaultName());
    } else {
        tripNameTextField->setText(trip_->name().value_or(""));
    }
    tripNameTextField->becomeFirstResponder();
    const ui::Rect date = tripStartDateLabel->frame();
    // Counted from the stored resting place and not from the current frame, so a second call does
    // not move the label further.
    tripStartDateLabel->setFrame({date.x(), tripStartDateLabelY + 4, date.width(), date.height()});
}

void RLPhoneTripEditViewController::textFieldDidBeginEditing(ui::TextField& field) {
    if (&field != tripNameTextField.get()) return;
    // The recognizer is on only while the name is edited, since it looks at taps anywhere in the
    // view and would get in the way otherwise.
    if (dismissKeyboardRecognizer) dismissKeyboardRecognizer->enabled = true;
    if (editTtitleButton) editTtitleButton->setHidden(true);
}

// Returns the key of an error text, or nothing if the name will do. Length counts UTF-16 units, so
// a single emoji outside the basic plane counts 2 and passes. An empty name passes too: to the
// caller it means no change.
std::optional<std::string> RLPhoneTripEditViewController::validateTripName(const std::string& trimmed) {
    const size_t length = core::utf16Length(trimmed);
    if (length == 1) return std::string("ERROR_TRIP_NAME_SHORT");
    if (length > kNameMaxLength) return std::string("ERROR_TRIP_NAME_LONG");
    return std::nullopt;
}

// The common end of name editing, reached from the return key, from dismissKeyboard and from
// textFieldDidEndEditing. False means the name was refused, and the field stays open with its
// text.
bool RLPhoneTripEditViewController::textFieldShouldReturn(ui::TextField& field) {
    RL_ASSERT_MAIN_THREAD();
    if (&field != tripNameTextField.get() || !trip_) return true;
    const std::string name = core::trimWhitespace(field.text());
    if (auto error = validateTripName(name)) {
        showAlert("", core::localized(*error));
        return false;
    }
    // The same name again is no rename: nothing to send.
    if (!name.empty() && name != trip_->name().value_or("")) {
        tripNameLabel->setText(name);
        trip_->rename(name);
        adjustTripNameEditBtnFrame();
        // Comes after the rename, so that a check started now already sees the new name.
        OstraSyncService::sharedInstance()->timeToCheck();
    }
    tripNameLabel->setHidden(false);
    tripNameEditBtn->setHidden(false);
    if (editTtitleButton) editTtitleButton->setHidden(false);
    // The field must be hidden before endEditing below. That call can lead to
    // textFieldDidEndEditing, which returns at once for a hidden field and would otherwise run
    // this method again.
    tripNameTextField->setHidden(true);
    tripNameEditBg->setHidden(true);
    if (auto v = view()) v->endEditing(true);
    const ui::Rect date = tripStartDateLabel->frame();
    tripStartDateLabel->setFrame({date.x(), tripStartDateLabelY, date.width(), date.height()});
    if (dismissKeyboardRecognizer) dismissKeyboardRecognizer->enabled = false;
    return true;
}

// Covers the endings that did not go through textFieldShouldReturn, when the keyboard leaves while
// the field is still visible.
void RLPhoneTripEditViewController::textFieldDidEndEditing(ui::TextField& field) {
    RL_ASSERT_MAIN_THREAD();
    // Return and a tap beside the name hide the field before the keyboard goes.
    if (&field != tripNameTextField.get() || field.isHidden() || !trip_) return;
    // The keyboard is already going, so a refused name is replaced by the old one. The call below
    // then closes the field without an alert.
    if (validateTripName(core::trimWhitespace(field.text()))) field.setText(trip_->name().value_or(""));
    (void)textFieldShouldReturn(field);
}

void RLPhoneTripEditViewController::dismissKeyboard() {
    // The keyboard goes only if the name is accepted; after a refusal it stays, so the user can
    // correct the text.
    if (tripNameTextField && textFieldShouldReturn(*tripNameTextField)) tripNameTextField->resignFirstResponder();
}

bool RLPhoneTripEditViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                                        const ui::Touch& touch) {
    if (&recognizer != dismissKeyboardRecognizer.get()) return true;
    auto touched = touch.view.lock();
    // The touch may land on a view inside the field, so its parents are searched as well. A tap in
    // the field must move the cursor and not end the editing.
    for (auto v = touched; v; v = v->superview())
        if (v == tripNameTextField) return false;
    auto button = std::dynamic_pointer_cast<ui::Button>(touched);
    if (!button) return true;
    // On systems before 6.0 the touch is passed on without the handling of buttons below.
    if (core::Device::compareSystemVersion("6.0") < 0) return true;
    // The keyboard goes first; the button takes taps again half a second later.
    button->setEnabled(false);
    // The timer must not keep the button alive; if the button is gone within the half second there
    // is nothing left to enable.
    std::weak_ptr<ui::Button> weakButton = button;
    (void)core::Timer::scheduled(0.5, false, [weakButton](core::Timer&) {
        if (auto b = weakButton.lock()) b->setEnabled(true);
    });
    dismissKeyboard();
    return true;
}

// ---- Scrolling ----

void RLPhoneTripEditViewController::applyCoverConstraints() {
    if (!coverVIew) return;
    const ui::Rect frame = coverVIew->frame();
    // Top and height come from the two constraint fields, x and width from the present frame, so
    // the fields must be set before the call.
    coverVIew->setFrame({frame.x(), coverViewYConstraint, frame.width(), coverViewHeightConstraint});
}

void RLPhoneTripEditViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (y < 0) {
        // Top and height change by the same amount, which pins the lower edge: at y = -50 the
        // cover starts at -50 and is 268 high, so it still ends at 218 while the space above is
        // filled.
        coverViewHeightConstraint = kCoverHeight - y;
        coverViewYConstraint = y;
        applyCoverConstraints();
    } else if (coverViewYConstraint != 0) {
        // Puts the cover back once after a pull. With the top at 0 again, later scroll steps skip
        // this branch and set no frame.
        coverViewHeightConstraint = kCoverHeight;
        coverViewYConstraint = 0;
        applyCoverConstraints();
    }
    if (bgToolbar) {
        // At y = 154 the cover's lower edge meets the toolbar's (218 - 154 = 64). From there the
        // background fades in over 64 points: 0.5 at 186 and 1 at 218.
        if (y >= kCoverHeight)
            bgToolbar->setAlpha(1);
        else if (y <= 0)
            bgToolbar->setAlpha(0);
        else if (y > 154)
            bgToolbar->setAlpha((y - 154) / 64);
    }
    // Fully blurred down to y = -20, half at -60 and sharp from -100 on. The clamp is needed
    // because the formula gives 1.25 at rest.
    if (imgBlurCoverView) imgBlurCoverView->setAlpha(std::clamp(1 + (y + 20) / 80, 0.0, 1.0));
    // The cover's texts fade out as they near the toolbar and are gone once
    // under it, so the trip's name and date are never drawn through the
    // toolbar's texts. (The avatar rests too close under the toolbar to fade.)
    // The clear button over the name goes with it: no finger finds a name
    // that is not there.
    const std::shared_ptr<ui::View> coverItems[] = {tripNameLabel, tripNameEditBtn, editTtitleButton,
                                                    tripStartDateLabel, btnChangeCover};
    for (const auto& item : coverItems) {
        if (!item) continue;
        // The distance from the toolbar's lower edge to the item's top. The name at 136 has 136 -
        // 0 - 64 = 72 at rest, so it is gone once y reaches 72.
        const double belowToolbar = item->frame().y() - y - kToolbarHeight;
        item->setAlpha(std::clamp(belowToolbar / kCoverItemFade, 0.0, 1.0));
    }
}

// ---- Map ----

void RLPhoneTripEditViewController::startLocateUser() {
    if (!map) return;
    // The running spinner also records that a position is awaited: updateMapFailed acts only while
    // it turns. It is therefore started before the map is asked.
    if (mapProgress) mapProgress->startAnimating();
    if (mapStatusLabel) mapStatusLabel->setHidden(true);
    map->showUserLocation(true);
}

void RLPhoneTripEditViewController::updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) {
    // A fix has come: the map no longer waits, whatever the fix's kind.
    if (mapProgress) mapProgress->stopAnimating();
    if (mapStatusLabel) mapStatusLabel->setHidden(true);
    // Without a map or a location the waiting has still ended above; the map section just stays as
    // it is.
    if (!map || !userLocation) return;
    fitMap();
}

// Chooses the visible area from the track lines and pins on the map, widened by the device's
// position if that is known. It reads the map and not the trip, so the waypoints must have been
// put there first.
void RLPhoneTripEditViewController::fitMap() {
    if (!map || !map->realMapView()) return;
    auto& view = *map->realMapView();
    geo::MapRect shown = geo::kMapRectNull;
    // The first rectangle replaces the null one and later ones extend it. A null result afterwards
    // means that nothing was found.
    auto add = [&shown](const geo::MapRect& r) {
        if (!geo::MapRectIsNull(r)) shown = geo::MapRectIsNull(shown) ? r : geo::MapRectUnion(shown, r);
    };
    for (const auto& overlay : view.overlays())
        if (std::dynamic_pointer_cast<geo::Polyline>(overlay)) add(overlay->boundingMapRect());
    // The device's own pin is skipped here. If it counted, a trip without any pin would never
    // reach the branch that centres on the device.
    for (const auto& pin : view.annotations())
        if (pin && !std::dynamic_pointer_cast<geo::UserLocation>(pin) && geo::CoordinateIsValid(pin->coordinate()))
            add(geo::MapRectForPoint(geo::MapPointForCoordinate(pin->coordinate())));
    auto device = map->userLocation();
    const bool located = device && device->gotLocation();
    if (geo::MapRectIsNull(shown)) {
        // No pin yet: where the device is.
        if (located) map->moveToCenter(device->coordinate(), static_cast<int>(kMapSpan));
        return;
    }
    if (located) add(geo::MapRectForPoint(geo::MapPointForCoordinate(device->coordinate())));
    // A pin or two close together still show their streets around them.
    const double latitude = geo::CoordinateForMapPoint(shown.center()).latitude;
    // The least width is given in metres, while map rectangles use map points. The number of
    // points to a metre grows with the latitude, so it is taken at the area's centre.
    const double least = kMapSpan * geo::MapPointsPerMeterAtLatitude(latitude);
    // A negative inset widens: a width of 200 with a least of 1000 gives -400 on each side and so
    // 1000. The height is left alone.
    if (shown.size.width < least) shown = geo::MapRectInset(shown, (shown.size.width - least) / 2, 0);
    view.setVisibleMapRect(shown, kMapPinPadding, false);
}

void RLPhoneTripEditViewController::updateMapFailed() {
    // A failure counts only while a position is still awaited. After a fix has stopped the
    // spinner, a later failure leaves the map without the message.
    if (!mapProgress || !mapProgress->isAnimating()) return;
    mapProgress->stopAnimating();
    if (mapStatusLabel) mapStatusLabel->setHidden(false);
}

// ---- Tutorial ----

void RLPhoneTripEditViewController::startTutorial() {
    RL_ASSERT_MAIN_THREAD();
    // Compares the exact type, so an editor derived from this class does not run the tutorial.
    if (typeid(*this) != typeid(RLPhoneTripEditViewController)) return;
    auto manager = RLTutorialManager::shared();
    auto me = self();
    if (!hasTutorialPageLeft()) {
        // Nothing left to teach here: the app state need not hold back its
        // questions for this screen's tutorial.
        endTutorial();
        return;
    }
    // The index in this list is the page number. While the list is empty the range checks in the
    // display and answer methods turn every page away.
    tutorialViews = {tutorialView0, tutorialView1, tutorialView2};
    tutorialPlaying = true;
    if (tutorialTimer) tutorialTimer->invalidate();
    std::weak_ptr<RLPhoneTripEditViewController> weak = me;
    // It repeats because a page can appear only when nothing covers the editor. Each tick tries
    // again, until no page is left or the screen goes away.
    tutorialTimer = core::Timer::scheduled(kTutorialTick, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->displayTutorial();
    });
}

// Decides both whether the tutorial starts and, after a tick, whether its timer may stop.
bool RLPhoneTripEditViewController::hasTutorialPageLeft() {
    auto manager = RLTutorialManager::shared();
    auto me = self();
    for (int page = 0; page < kTutorialPages; ++page)
        if (manager->shouldDisplayPage(page, me, true)) return true;
    return false;
}

// Tells the manager that the tutorial is over but leaves the timers alone; stopTutorial is the
// counterpart that ends the timers and leaves the playing state alone.
void RLPhoneTripEditViewController::endTutorial() {
    tutorialPlaying = false;
    RLTutorialManager::shared()->setIsPlaying(false);
}

void RLPhoneTripEditViewController::stopTutorial() {
    if (tutorialStartTimer) tutorialStartTimer->invalidate();
    tutorialStartTimer.reset();
    if (tutorialTimer) tutorialTimer->invalidate();
    tutorialTimer.reset();
}

// Counts the geotag hint as well, and any overlay window the manager has, so a page does not come
// on top of another.
bool RLPhoneTripEditViewController::tutorialPageOnScreen() const {
    for (const auto& page : {tutorialView0, tutorialView1, tutorialView2, geoview})
        if (page && page->superview()) return true;
    return RLTutorialManager::shared()->hasOverlayWindow();
}

void RLPhoneTripEditViewController::displayTutorial() {
    // One page at a time, and only over an editor nothing else covers: a
    // page never comes over a sheet, an alert, a picker or another hint.
    if (tutorialPageOnScreen() || !isTopMost()) return;
    if (tutorialNextPage) {
        // The page an answer asked for comes first.
        const int next = *tutorialNextPage;
        // The request is cleared before the attempt. If the page may not be shown, the usual order
        // below applies and the request is not tried again.
        tutorialNextPage.reset();
        if (displayTutorialPage(next)) return;
    }
    // Page 0 goes first. When it is not shown, a started trip tries page 2 and then page 1, while
    // a trip not yet started goes straight to page 1.
    if (!displayTutorialPage(0)) {
        const bool started = trip_ && trip_->hasStarted();
        bool pageTwoShown = false;
        if (started) pageTwoShown = displayTutorialPage(2);
        if (!started || !pageTwoShown) displayTutorialPage(1);
    }
    if (!hasTutorialPageLeft()) stopTutorial();
}

// Checks the window, the application, child and presented controllers, the navigation stack, and
// sheets and alerts in turn. Editing the name counts as covered too, as a page would lie over the
// keyboard's field.
bool RLPhoneTripEditViewController::isTopMost() {
    if (!isViewLoaded() || !view()->window()) return false;
    auto app = ui::Application::sharedApplication();
    if (app->applicationState() != ui::ApplicationState::Active) return false;
    if (auto key = app->keyWindow(); key && key->windowLevel > ui::WindowLevelNormal) return false;
    if (!childViewControllers().empty() || presentedViewController()) return false;
    if (auto nav = navigationController(); nav && (nav->presentedViewController() || nav->topViewController() != self()))
        return false;
    if (!ui::ActionSheet::visibleSheets().empty() || !ui::AlertView::visibleAlerts().empty()) return false;
    return !(tripNameTextField && tripNameTextField->isEditing());
}

bool RLPhoneTripEditViewController::displayTutorialPage(int page) {
    if (page < 0 || page >= static_cast<int>(tutorialViews.size())) return false;
    auto manager = RLTutorialManager::shared();
    if (!manager->shouldDisplayPage(page, self(), true) || !isTopMost()) return false;
    const auto& pageView = tutorialViews[static_cast<size_t>(page)];
    if (!pageView) return false;
    // Runs the first time a page is shown. The tag becomes 0 afterwards, so a later search finds
    // no bubble and the image is not made stretchable twice.
    if (auto bubble = std::dynamic_pointer_cast<ui::ImageView>(pageView->viewWithTag(10))) {
        if (auto image = bubble->image())
            bubble->setImage(std::make_shared<const gfx::Image>(image->stretchableWithCaps(0, 150)));
        bubble->tag = 0;
    }
    const ui::Rect bounds = view()->bounds();
    pageView->setFrame({bounds.x(), bounds.y(), bounds.width(), bounds.height() + 64});
    // A page that already has a parent is not handed over again, yet the result is still true,
    // since the page is on screen.
    if (!pageView->superview()) manager->displayTutorialView(pageView, nullptr);
    return true;
}

void RLPhoneTripEditViewController::onTutorialConfirm(int page) {
    if (page < 0 || page >= static_cast<int>(tutorialViews.size())) return;
    auto manager = RLTutorialManager::shared();
    // The page is removed and recorded before the action, because the action may open another
    // screen or leave this one.
    manager->dismissTutorialView(tutorialViews[static_cast<size_t>(page)]);
    manager->pageDisplayed(page, self());
    if (page == 0) {
        doAddPhoto();
    } else if (page == 1) {
        // Page 1 leads back out of the editor, so the tutorial is declared over before leaving.
        endTutorial();
        vBack();
    } else if (page == 2) {
        onSettings();
    }
}

void RLPhoneTripEditViewController::onTutorialCancel(int page) {
    if (page < 0 || page >= static_cast<int>(tutorialViews.size())) return;
    auto manager = RLTutorialManager::shared();
    manager->dismissTutorialView(tutorialViews[static_cast<size_t>(page)]);
    // A cancelled page is recorded just like a confirmed one. Cancelling page 2 has no further
    // effect.
    manager->pageDisplayed(page, self());
    // Page 1 follows once page 0 has gone (the next tick shows it).
    if (page == 0) tutorialNextPage = 1;
    else if (page == 1) endTutorial();
}

// ---- Analytics ----

void RLPhoneTripEditViewController::trackEvent(int code, const Json& data) {
    struct Event {
        const char* name;
        const char* label;
    };
    // The order is the contract: code n reads entry n - 1, so code 6 reads the sixth entry, which
    // has an empty label. A new entry belongs at the end, together with a higher limit in the
    // check below.
    static const Event kEvents[] = {
        {"添加旅程／旅程编辑页入口点击", "写文字"},
        {"添加旅程／旅程编辑页入口点击", "传照片"},
        {"添加旅程／旅程编辑页入口点击", "写点评"},
        {"添加点评所有入口- 点击", "旅程编辑- 本地"},
        {"添加点评所有入口- 点击", "旅程编辑 -线上"},
        {"结束旅程", ""},
        {"删除旅程", ""},
        {"轨迹", "步行"},
        {"轨迹", "乘车"},
        {"创建足迹图片", "拍照"},
        {"选择相册页点击", "拍照按钮（右上方）"},
    };
    if (code < 1 || code > 11) return;
    const Event& event = kEvents[code - 1];
    // Only codes 10 and 11 pass their data on; the others send an empty object whatever the caller
    // gave.
    trackEvent(event.name, event.label, code == 10 || code == 11 ? data : Json::object());
}

// ---- Platform steps ----

void RLPhoneTripEditViewController::registerListeners() {
    auto hub = OstraNotificationCenter::sharedInstance();
    auto me = self();
    using E = RLPhoneTripEditViewController;
    auto on = [&](const char* name, void (E::*handler)()) {
        std::weak_ptr<E> weak = me;
        // The listener outlives this helper, so it copies the weak pointer and the handler instead
        // of using the captured references. Being weak, it does not keep the editor alive through
        // the hub.
        hub->addListener(std::static_pointer_cast<void>(me), name, [weak, handler](const core::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    on(V_TRACK_ON, &E::trackIsOn);
    on(V_TRACK_OFF, &E::trackIsOff);
    // A new item and arriving flight details need no handler of their own; both cause the full
    // refresh.
    on(V_NEW_ITEM_ADDED, &E::modelDidLoad);
    on(V_COMPLETE_TRIP, &E::currentTripCompleted);
    on(V_REMOVE_TRAVEL_SUCCEED, &E::currentTripRemoved);
    on(V_REMOVE_TRAVEL_FAILED, &E::currentTripRemoveFailed);
    on(VNOTIFICATION_FLIGHT_INFO_AVAILABLE, &E::modelDidLoad);
    on(V_StatusBar_Tapped_Notification, &E::statusBarClicked);
}

void RLPhoneTripEditViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto me = self();
    updateMapTrackBtnUI();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->separatorColor = ui::Color::clear();
    table->setBackgroundColor(ui::Color::clear());
    auto inset = table->contentInset();
    inset.bottom = 20;
    table->setContentInset(inset);
    // While the trip's name is typed the last rows still scroll above the keyboard.
    KeyboardInset::keepLastRowAboveKeyboard(table);
    showNavigationBar = false;
    updateStartDate();
    // Half the width makes the 60 point square a circle, and the clipping below is what cuts the
    // picture to it.
    avatarImageView->setCornerRadius(avatarImageView->frame().width() / 2);
    avatarImageView->setClipsToBounds(true);
    if (map && map->locateBtn()) map->locateBtn()->setHidden(true);
    sharingNow = true;
    // The fixed edges reach to the middle of the image, so it is the middle that stretches and the
    // border keeps its shape over the whole map strip.
    if (auto cover = NoCache::imageNamedWithoutCache("map_cover.png")) {
        auto stretched =
            cover->stretchableWithCaps(static_cast<int>(cover->width() / 2), static_cast<int>(cover->height() / 2));
        mapCoverButton->setBackgroundImage(std::make_shared<const gfx::Image>(std::move(stretched)));
    }
    mapCoverButton->addTarget(me, &RLPhoneTripEditViewController::doClickMap, ui::ControlEventTouchUpInside);
    tripNameTextField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    std::weak_ptr<RLPhoneTripEditViewController> weak = me;
    // The editor owns the recognizer, so the closure refers back to it weakly.
    dismissKeyboardRecognizer = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->dismissKeyboard();
    });
    dismissKeyboardRecognizer->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(me);
    // Off until textFieldDidBeginEditing turns it on; textFieldShouldReturn turns it off again.
    dismissKeyboardRecognizer->enabled = false;
    view()->addGestureRecognizer(dismissKeyboardRecognizer);
    auto nameTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->doEditTripName();
    });
    tripNameLabel->addGestureRecognizer(nameTap);
    setOstraTitle(core::localized("TRIP_EDIT"));
    if (core::Device::compareSystemVersion("7") < 0) bgToolbar->setBackgroundColor(ui::Color::fromBytes(77, 201, 213));
    // Matches the table at rest, where scrollViewDidScroll also gives 0; without it the bar would
    // cover the picture until the first scroll.
    bgToolbar->setAlpha(0);
}

void RLPhoneTripEditViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    registerListeners();
    ui::Application::sharedApplication()->setStatusBarHidden(
        false, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
}

void RLPhoneTripEditViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // Taken at every appearance (an editor shown over this one takes it
    // meanwhile) and given up only while still held.
    OstraSyncService::sharedInstance()->presentViewController =
        std::static_pointer_cast<OstraSyncServicePresentViewController>(self());
    // Has to follow the assignment above: notices that waited are meant for the presenter, and
    // this editor has just become it.
    OstraSyncService::sharedInstance()->deliverWaitingNotices();
    startLocateUser();
    // Recording may have been switched elsewhere while this screen was away, so the switch is set
    // from the service at each appearance.
    if (OstraLocationService::sharedInstance()->isTracking())
        trackIsOn();
    else
        trackIsOff();
    // A second appearance before the delay has run out replaces the waiting timer, so the tutorial
    // is started once.
    if (tutorialStartTimer) tutorialStartTimer->invalidate();
    std::weak_ptr<RLPhoneTripEditViewController> weak = self();
    tutorialStartTimer = core::Timer::scheduled(kTutorialDelay, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->startTutorial();
    });
}

void RLPhoneTripEditViewController::viewWillDisappear(bool animated) {
    // Neither the delayed start nor the ticks may go on behind another screen; viewDidAppear sets
    // up a new start.
    stopTutorial();
    OstraViewControllerBase::viewWillDisappear(animated);
}

void RLPhoneTripEditViewController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    // Ends the map's own locating while the editor is off screen; viewDidAppear asks for the
    // position again.
    if (map) map->stopCustomLocate();
}

// The service's pointer is locked first, so an expired presenter compares as null. The cast brings
// this object to the same base type, whose address can differ from that of the whole object when
// there are several bases.
bool RLPhoneTripEditViewController::isSyncPresenter() const {
    return OstraSyncService::sharedInstance()->presentViewController.lock().get() ==
           static_cast<const OstraSyncServicePresentViewController*>(this);
}

void RLPhoneTripEditViewController::unload_and_dealoc() {
    // Another editor may have taken the role since, and clearing it without the check would cut
    // that one off from the sync reports.
    if (isSyncPresenter()) OstraSyncService::sharedInstance()->presentViewController.reset();
    stopTutorial();
    // The map is detached and the timers are stopped before the base class takes the screen down,
    // so neither calls into it afterwards.
    if (map) map->setOwner(nullptr);
    OstraViewControllerBase::unload_and_dealoc();
}
