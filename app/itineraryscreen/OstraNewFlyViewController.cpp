/*
 * Lets the user type a flight number and pick a day, then puts the result into a trip's flight
 * list. viewDidLoad works out the copy to edit and fills the form from it. Saving has a fixed
 * order: storeIntoCopy, then dropDetailsIfNumberChanged, which reads what was just stored, then
 * putCopyIntoTrip. The second editor sends the copy after the first of these steps and does the
 * rest when the call succeeds. Both ways of removing a flight end in flightDeleted.
 */
#include "app/itineraryscreen/OstraNewFlyViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+RLPosition.h"
#include "app/itinerary/OstraNewFlysHotelAPICall.h"
#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/EditorParts.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

// Marks the request that deleteFly starts, so that succeedCallback can tell its answer from
// others.
constexpr int kFlyDeleteTag = 31;

// The day in the full style of the device's language, in `zone`.
std::string flyDayText(core::Date date, const std::optional<core::TimeZone>& zone) {
    core::DateFormatter formatter;
    formatter.setDateStyle(core::DateFormatter::Style::Full);
    formatter.setTimeZone(zone);
    return formatter.stringFromDate(date);
}

// Empty when the flight, its status record or its departure airport is missing; viewDidLoad then
// leaves the picker's own zone alone.
std::optional<core::TimeZone> flyDepartureZone(const OstraFlyInfo* fly) {
    if (!fly || !fly->flightInfo || !fly->flightInfo->departureAirport) return std::nullopt;
    return fly->flightInfo->departureAirport->timeZone;
}

}  // namespace

// ---- Flight numbers ----

bool OstraNewFlyViewController::isValidLocalFlightNumber(const std::string& number) {
    if (number.size() < 3 || number.size() > 9) return false;
    // Runs in the order lower, upper, digits, lower, upper, digits, each may be empty.
    enum { kLower, kUpper, kDigit };
    // The position in this list moves forward only, so one pass is enough. "CA123" uses run 1 for
    // the letters and run 2 for the digits and passes. "1A2B" uses runs 2, 4 and 5, and the B
    // finds no run left.
    static const int runs[] = {kLower, kUpper, kDigit, kLower, kUpper, kDigit};
    size_t at = 0;
    for (char c : number) {
        int kind;
        if (c >= 'a' && c <= 'z') kind = kLower;
        else if (c >= 'A' && c <= 'Z') kind = kUpper;
        else if (c >= '0' && c <= '9') kind = kDigit;
        else return false;
        while (at < std::size(runs) && runs[at] != kind) ++at;
        if (at == std::size(runs)) return false;
    }
    return true;
}

// Looks at the length in bytes alone: "AB-123" passes here but fails the device's rule on the
// hyphen, while "AB1" passes there and is too short here.
bool OstraNewFlyViewController::isValidRemoteFlightNumber(const std::string& number) {
    return number.size() >= 4 && number.size() <= 9;
}

// ---- Screen ----

std::shared_ptr<OstraNewFlyViewController> OstraNewFlyViewController::initWithDefaultView() {
    return initWithNibName<OstraNewFlyViewController>(kNibName);
}

// Builds the form in code under kNibName, by which both editors load it, so this has to run first.
// The captions get no text here; viewDidLoad finds them by the tags 101 and 102.
void OstraNewFlyViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        auto view = ui::View::create({0, 0, bounds.size.width, bounds.size.height - 64});
        auto numberCaption = ui::Label::create({15, 15, 290, 22});
        numberCaption->tag = 101;
        auto numberBox = journey::filled({15, 42, 290, 44}, gfx::Color::white());
        auto field = ui::TextField::create({27, 54, 266, 22});
        field->accessibilityLabel = "flight number";
        auto dateCaption = ui::Label::create({15, 100, 290, 22});
        dateCaption->tag = 102;
        auto dateBox = ui::Button::create({15, 127, 290, 44});
        dateBox->setBackgroundColor(gfx::Color::white());
        dateBox->accessibilityLabel = "departure day";
        auto date = ui::Label::create({27, 139, 266, 22});
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{numberCaption, numberBox, field, dateCaption,
                                                                    dateBox, date})
            view->addSubview(v);
        if (auto screen = nibOwner<OstraNewFlyViewController>(owner)) {
            screen->flightNoField = field;
            screen->dateLabel = date;
            dateBox->addTarget(screen, &OstraNewFlyViewController::changeDate, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

// Matches the same object, or two objects with the same travelId. An id of 0 is left out, since
// two different trips that both have 0 would otherwise count as one.
bool OstraNewFlyViewController::isCurrentTrip() const {
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    if (!targetTrip || !current) return false;
    return current == targetTrip || (targetTrip->travelId != 0 && current->travelId == targetTrip->travelId);
}

void OstraNewFlyViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // A copy that is already there is kept, so loading the view again does not start over from the
    // original.
    if (!editingFly) {
        if (originalFly) {
            setOstraTitle(core::localized("EDIT_FLIGHT"));
            // The original stays untouched in the trip's list while the form is open;
            // putCopyIntoTrip later finds it there by pointer.
            editingFly = std::dynamic_pointer_cast<OstraFlyInfo>(originalFly->copy());
        } else {
            setOstraTitle(core::localized("ADD_FLIGHT"));
            editingFly = std::make_shared<OstraFlyInfo>();
            editingFly->flightInfo = std::make_shared<OstraFlightInfo>();
            editingFly->departureDate = core::Date::now();
        }
    } else {
        setOstraTitle(core::localized(originalFly ? "EDIT_FLIGHT" : "ADD_FLIGHT"));
    }
    // storeIntoCopy and dropDetailsIfNumberChanged use the record without a check, so a copy that
    // has none gets an empty one here.
    if (!editingFly->flightInfo) editingFly->flightInfo = std::make_shared<OstraFlightInfo>();
    const auto zone = flyDepartureZone(editingFly.get());
    const core::Date day = editingFly->departureDate.value_or(core::Date::now());
    auto sheets = ui::Nib::loadNibNamed("OstraDatePickerView", ui::Value(shared_from_this()));
    if (!sheets.empty()) datePicker = sheets.front().object<OstraDatePickerViewBase>();
    if (datePicker) {
        if (datePicker->picker) {
            datePicker->picker->setDatePickerMode(ui::DatePickerMode::Date);
            if (zone) datePicker->picker->setTimeZone(zone);
            // pickedDate reads the picker even when the sheet was never opened, so this start
            // value is the day that OK stores if the user leaves it alone.
            datePicker->picker->setDate(day);
        }
        datePicker->delegate = selfAs<OstraNewFlyViewController>();
    }
    if (dateLabel) {
        dateLabel->setFont(Gotham::gothamBookWithSize(16, false));
        dateLabel->textColor = journey::kNameGrey;
        dateLabel->setText(flyDayText(day, zone));
    }
    if (flightNoField) {
        flightNoField->setFont(Gotham::gothamBookWithSize(16, false));
        flightNoField->textColor = journey::kNameGrey;
        flightNoField->setText(editingFly->flightInfo->flightNo);
        flightNoField->keyboardType = ui::KeyboardType::ASCIICapable;
        flightNoField->setDelegate(selfAs<OstraNewFlyViewController>());
    }
    auto ok = OstraViewFactory::okButton();
    ok->accessibilityLabel = "OK";
    ok->addTarget(selfAs<OstraNewFlyViewController>(), &OstraNewFlyViewController::done, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    if (originalFly) {
        removeButton = OstraViewFactory::removeButtonWithTitle(core::localized("REMOVE_FLIGHT"));
        const ui::Size size = removeButton->frame().size;
        const double height = ui::Screen::mainScreen().bounds().size.height;
        // Measured up from the bottom of the screen: with a height of 568 and a button 44 high, y
        // is 568 - 20 - 44 - 44 - 30 = 430.
        removeButton->setFrame({15, height - 20 - 44 - size.height - 30, size.width, size.height});
        removeButton->addTarget(selfAs<OstraNewFlyViewController>(), &OstraNewFlyViewController::deleteFly,
                                ui::ControlEventTouchUpInside);
        view()->addSubview(removeButton);
    }
    for (const auto& [tag, key] : {std::pair{101, "FLIGHT_NO_LABEL"}, std::pair{102, "FLIGHT_DATE_LABEL"}}) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(tag))) {
            label->setFont(Gotham::defaultWithSize(16));
            label->textColor = journey::kNameGrey;
            label->setText(core::localized(key));
        }
    }
}

void OstraNewFlyViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (!originalFly && flightNoField) flightNoField->becomeFirstResponder();
}

// Fades the sheet in over the whole form, after closing the keyboard that could cover it. The
// sheet object is reused, so its alpha goes back to 0 before each showing.
void OstraNewFlyViewController::changeDate() {
    auto host = view();
    host->endEditing(true);
    if (!datePicker) return;
    if (datePicker->timezonePickerView) datePicker->timezonePickerView->setHidden(true);
    if (datePicker->picker) datePicker->picker->setHidden(false);
    datePicker->setAlpha(0);
    datePicker->setFrame({0, 0, host->bounds().width(), host->bounds().height()});
    host->addSubview(datePicker);
    auto sheet = datePicker;
    ui::View::animate(0.25, [sheet] { sheet->setAlpha(1); });
}

// Changes just the label; the chosen day stays in the picker until pickedDate reads it on OK. The
// blocks share ownership of the sheet, which keeps it alive until the fade has ended and it is off
// the view.
void OstraNewFlyViewController::datePickerViewPickDate(OstraDatePickerViewBase& sheet, core::Date date) {
    if (dateLabel) dateLabel->setText(flyDayText(date, flyDepartureZone(editingFly.get())));
    auto shown = std::static_pointer_cast<ui::View>(sheet.shared_from_this());
    ui::View::animate(0.25, [shown] { shown->setAlpha(0); }, [shown](bool) { shown->removeFromSuperview(); });
}

void OstraNewFlyViewController::datePickerViewPickTimezone(OstraDatePickerViewBase& sheet, const core::TimeZone&) {
    auto shown = std::static_pointer_cast<ui::View>(sheet.shared_from_this());
    ui::View::animate(0.25, [shown] { shown->setAlpha(0); }, [shown](bool) { shown->removeFromSuperview(); });
}

// The picker comes first, then the copy's own day, then now, so there is a value even when the
// sheet could not be loaded.
core::Date OstraNewFlyViewController::pickedDate() const {
    if (datePicker && datePicker->picker) return datePicker->picker->date();
    return editingFly && editingFly->departureDate ? *editingFly->departureDate : core::Date::now();
}

// Needs editingFly and its flightInfo. The day goes into both the record and the flight, so that
// the two agree.
void OstraNewFlyViewController::storeIntoCopy() {
    const core::Date day = pickedDate();
    editingFly->flightInfo->flightNo = flightNoField ? flightNoField->text() : editingFly->flightInfo->flightNo;
    editingFly->flightInfo->departureDate = day;
    editingFly->departureDate = day;
    editingFly->lastModified = core::Date::now();
}

// Must run after storeIntoCopy, whose number and day it reads. A flight without an original counts
// as changed. From "CA123" to "CA124" the whole record is replaced and the flag asks for new
// details; a new day alone leaves the record in place.
void OstraNewFlyViewController::dropDetailsIfNumberChanged() {
    const std::string number = editingFly->flightInfo->flightNo;
    const bool changed = !originalFly || !originalFly->flightInfo || originalFly->flightInfo->flightNo != number;
    if (!changed) return;
    auto fresh = std::make_shared<OstraFlightInfo>();
    fresh->flightNo = number;
    fresh->departureDate = editingFly->departureDate;
    editingFly->flightInfo = fresh;
    editingFly->needFetchDetailFromServer = true;
}

// The original is taken out by pointer and the copy added at the end before sorting. The sort is
// stable, so a copy that compares equal to other flights comes after them.
void OstraNewFlyViewController::putCopyIntoTrip() {
    auto& flies = targetTrip->flies;
    if (originalFly) flies.erase(std::remove(flies.begin(), flies.end(), originalFly), flies.end());
    flies.push_back(editingFly);
    std::stable_sort(flies.begin(), flies.end(),
                     [](const auto& a, const auto& b) { return a && b && a->compareDateWith(*b) < 0; });
}

// The rule is a virtual call, so each editor applies its own one through this method. A missing
// field counts as empty text, which both rules refuse.
bool OstraNewFlyViewController::acceptsTypedNumber() {
    if (isValidFlightNumber(flightNoField ? flightNoField->text() : "")) return true;
    showAlert("", core::localized("INVALID_FLGITH_ERROR"));
    return false;
}

// A bad number is refused before the naming sheet can come up. For a current trip without
// shouldUpload the sheet opens and nothing is stored yet; mgrPopupOK then calls this method a
// second time.
void OstraNewFlyViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !editingFly || !acceptsTypedNumber()) return;
    const std::string number = flightNoField ? flightNoField->text() : "";
    if (!targetTrip->shouldUpload && isCurrentTrip()) {
        auto sheet = RLTripEditCreateViewController::create();
        if (!sheet) return;
        sheet->setTrip(targetTrip);
        sheet->showInController(selfAs<ui::ViewController>());
        view()->endEditing(true);
        return;
    }
    storeIntoCopy();
    const bool changed = !originalFly || !originalFly->flightInfo || originalFly->flightInfo->flightNo != number;
    if (changed) editingFly->needUpdateDepartureArrivalInformation = false;
    dropDetailsIfNumberChanged();
    putCopyIntoTrip();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    if (isCurrentTrip()) OstraSyncService::sharedInstance()->timeToCheck();
}

void OstraNewFlyViewController::mgrPopupOK() {
    RL_ASSERT_MAIN_THREAD();
    // Set before done() runs, or done() would open the naming sheet again for the current trip.
    if (targetTrip) targetTrip->shouldUpload = true;
    done();
    // This check is asked for even if done() refused the number. The block holds nothing of the
    // screen, which may have been popped by then.
    core::dispatchAfter(0.5, [] { OstraSyncService::sharedInstance()->timeToCheck(); });
}

void OstraNewFlyViewController::deleteFly() {
    RL_ASSERT_MAIN_THREAD();
    // The alert may outlive the screen, so its handler holds a weak pointer and does nothing once
    // the screen is gone.
    std::weak_ptr<OstraNewFlyViewController> weak = selfAs<OstraNewFlyViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("DELETE_FLIGHT_MESSAGE"), core::localized("CANCEL"), {core::localized("CONFIRM")},
        [weak](int, int) {
            auto screen = weak.lock();
            if (!screen || !screen->originalFly) return;
            auto fly = screen->originalFly;
            if (fly->needSyncToServer() || fly->remoteId == 0) {
                // Not on the server as it is: the device's list only.
                if (fly->syncing) OstraSyncService::sharedInstance()->stop();
                screen->flightDeleted();
                return;
            }
            // A flight with remoteId 42 asks for "flights/42/". The list stays as it is until
            // succeedCallback sees kFlyDeleteTag, so a failed request removes nothing.
            itineraryscreen::startRemoval(*screen, core::format("flights/%llu/", static_cast<unsigned long long>(fly->remoteId)),
                                          kFlyDeleteTag);
        },
        nullptr);
}

void OstraNewFlyViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                std::shared_ptr<OstraResponse>) {
    if (request && request->tag == kFlyDeleteTag) flightDeleted();
}

void OstraNewFlyViewController::flightDeleted() {
    if (!targetTrip) return;
    targetTrip->changedInServer = true;
    auto& flies = targetTrip->flies;
    flies.erase(std::remove(flies.begin(), flies.end(), originalFly), flies.end());
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool OstraNewFlyViewController::textFieldShouldReturn(ui::TextField&) {
    view()->endEditing(true);
    return true;
}

// The shift of -2 is the opposite of the 2 in textFieldDidEndEditing; change both together, or the
// field drifts with each edit.
void OstraNewFlyViewController::textFieldDidBeginEditing(ui::TextField& field) {
    RLPosition::adjustFrameY(std::static_pointer_cast<ui::View>(field.shared_from_this()), -2);
}

void OstraNewFlyViewController::textFieldDidEndEditing(ui::TextField& field) {
    RLPosition::adjustFrameY(std::static_pointer_cast<ui::View>(field.shared_from_this()), 2);
}

// ---- Uploaded trip ----

std::shared_ptr<RLRemoteFlyViewController> RLRemoteFlyViewController::initWithDefaultView() {
    return initWithNibName<RLRemoteFlyViewController>(kNibName);
}

// A call may still be running when the screen goes; without a delegate it has nobody to report to.
RLRemoteFlyViewController::~RLRemoteFlyViewController() {
    if (call) call->delegate.reset();
}

void RLRemoteFlyViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !editingFly || !acceptsTypedNumber()) return;
    storeIntoCopy();
    targetTrip->changedInServer = true;
    // An earlier call is cut off before a new one starts. Its delegate goes first, so that
    // cancelling cannot report back to this screen.
    if (call) {
        call->delegate.reset();
        call->cancel();
    }
    call = OstraAPICall::create<OstraNewFlysHotelAPICall>();
    call->trip = targetTrip;
    call->fly = editingFly;
    call->delegate = selfAs<RLRemoteFlyViewController>();
    showWVProgressHUD();
    call->call();
}

// storeIntoCopy ran before sending and is not repeated, so the number and day put into the list
// are those that were sent, even if the field was changed meanwhile.
void RLRemoteFlyViewController::apiCallSucceed(std::shared_ptr<OstraAPICall>) {
    hideWVProgressHUD();
    dropDetailsIfNumberChanged();
    putCopyIntoTrip();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    if (isCurrentTrip()) OstraSyncService::sharedInstance()->timeToCheck();
}

// The trip's list and the open form stay as they are, so OK can be pressed again; done() then
// stores the fields anew.
void RLRemoteFlyViewController::apiCallFailed(std::shared_ptr<OstraAPICall>, int) { hideWVProgressHUD(); }
