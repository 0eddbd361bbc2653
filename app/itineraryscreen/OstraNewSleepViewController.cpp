/*
 * Lets the user enter or change one hotel stay of a trip: hotel, check-in and check-out day, price
 * and currency. viewDidLoad prepares editingSleep as the working stay, and the hotel search and
 * the date sheet write into it, while the price stays in its input field until storeFormIntoCopy
 * reads it. done() validates, stores through the trip's sleep pool and then lets returnToAsker
 * hand the stored stay to the screen waiting below. The original stay is passed to the pool on OK
 * or on deletion, so leaving through vBack stores nothing. A stay the server knows is deleted
 * there first and leaves the pool after the answer.
 */
#include "app/itineraryscreen/OstraNewSleepViewController.h"

#include "app/category/NSDate+RLDate.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/Currencies.h"
#include "app/itineraryscreen/EditorParts.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLSleepPool.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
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

// Marks the delete request, so that succeedCallback can tell its answer from that of another
// request.
constexpr int kSleepDeleteTag = 21;

// Captions start without text. The tag is how viewDidLoad finds them again to set font and
// localized wording.
std::shared_ptr<ui::Label> sleepCaption(const ui::Rect& frame, int tag) {
    auto label = ui::Label::create(frame);
    label->tag = tag;
    label->setBackgroundColor(gfx::Color::clear());
    label->textColor = journey::kNameGrey;
    return label;
}

// Compares class names as text, so renaming either search screen needs a change here.
// returnToAsker uses the result to go past the search, vBack to stop at it.
bool sleepIsSearchScreen(const ui::ViewController& screen) {
    const std::string name = screen.className();
    return name == "OstraSearchPOIViewController" || name == "RLSearchPOIViewController";
}

// The hotel search by name, set to hotels and prefilled with the trip's.
std::shared_ptr<ui::ViewController> sleepHotelSearch(const std::shared_ptr<OstraTrip>& trip) {
    // The values travel under key names, and 10 is the same type code doChooseHotel passes when a
    // hotel is modified.
    return RLPlaceholderViewController::screenOrPlaceholder(
        "OstraSearchPOIViewController", {{"prefillExistingHotelsFrom", ui::Value(trip)}, {"poiType", ui::Value(10)}},
        core::localized("CHOOSE_HOTEL"), "OstraNewSleepViewController");
}

}  // namespace

std::shared_ptr<OstraNewSleepViewController> OstraNewSleepViewController::initWithDefaultView() {
    return initWithNibName<OstraNewSleepViewController>(kNibName);
}

// Registers a builder that makes the views in code when the nib is loaded. The content is 320 wide
// with margins of 15: the two date columns span 15 to 155 and 165 to 305, which leaves a gap of 10
// between them.
void OstraNewSleepViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        auto view = ui::View::create({0, 0, bounds.size.width, bounds.size.height - 64});
        auto content = ui::View::create({0, 0, 320, 270});
        content->addSubview(sleepCaption({15, 12, 290, 22}, 101));
        // The button carries no title. The hotel name is a separate label added after it, so it is
        // drawn on top of the white box, 12 points in from its left edge (27 - 15).
        auto hotelBox = ui::Button::create({15, 38, 290, 44});
        hotelBox->setBackgroundColor(gfx::Color::white());
        hotelBox->accessibilityLabel = "hotel";
        content->addSubview(hotelBox);
        auto hotelName = journey::nameLabel({27, 50, 266, 20}, "", 16);
        content->addSubview(hotelName);
        content->addSubview(sleepCaption({15, 96, 140, 20}, 102));
        content->addSubview(sleepCaption({165, 96, 140, 20}, 103));
        auto checkin = OstraSleepDateView::create({15, 120, 140, 44});
        auto checkout = OstraSleepDateView::create({165, 120, 140, 44});
        content->addSubview(checkin);
        content->addSubview(checkout);
        content->addSubview(sleepCaption({15, 180, 290, 22}, 104));
        auto price = OstraPriceInputView::create({15, 206, 290, 44});
        content->addSubview(price);
        view->addSubview(content);
        // Outlets, delegates and the tap target are connected only when the owner is this screen.
        // The other methods therefore check their outlets for null before using them.
        if (auto screen = nibOwner<OstraNewSleepViewController>(owner)) {
            screen->contentView = content;
            screen->hotelNameLabel = hotelName;
            screen->checkinDate = checkin;
            screen->checkoutDate = checkout;
            screen->priceInput = price;
            checkin->delegate = screen;
            checkout->delegate = screen;
            price->delegate = screen;
            hotelBox->addTarget(screen, &OstraNewSleepViewController::doChooseHotel, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

// Compares the objects themselves, not trip ids: a second object for the same trip does not count
// as current. Without a target trip or a current trip the answer is false.
bool OstraNewSleepViewController::isCurrentTrip() const {
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    return targetTrip && current && current == targetTrip;
}

// Picks the stay to edit, then fills the form from it. A stay already in editingSleep is kept;
// otherwise an original stay wins over a given point, and a blank stay is the last resort. The
// point path needs the point, a check-in date and the trip together.
void OstraNewSleepViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("CHECK_IN_TITLE"));
    if (!editingSleep) {
        if (!originalSleep && poi && checkInDate && targetTrip) {
            editingSleep = newStayAt(poi, *targetTrip, checkInDate);
        } else if (originalSleep) {
            // Editing a copy keeps the original unchanged until done() passes the new values to
            // the pool.
            editingSleep = std::dynamic_pointer_cast<OstraSleepInfo>(originalSleep->copy());
        } else {
            // A blank stay starts with the trip's default currency, if there is one, and an empty
            // hotel whose missing name makes done() refuse it until a hotel is chosen.
            editingSleep = std::make_shared<OstraSleepInfo>();
            editingSleep->hotel = std::make_shared<OstraHotelInfo>();
            if (targetTrip && targetTrip->defaultCurrency) editingSleep->setCurrency(targetTrip->defaultCurrency);
        }
    }
    // The label below reads the hotel's name without a check, so a stay that came without a hotel
    // gets an empty one here.
    if (!editingSleep->hotel) editingSleep->hotel = std::make_shared<OstraHotelInfo>();
    if (hotelNameLabel) {
        hotelNameLabel->setFont(Gotham::defaultWithSize(16));
        hotelNameLabel->setText(editingSleep->hotel->name);
    }
    auto sheets = ui::Nib::loadNibNamed("OstraDatePickerView", ui::Value(shared_from_this()));
    // If the nib yields no sheet, datePicker stays null and a tap on a date does nothing.
    if (!sheets.empty()) datePicker = sheets.front().object<OstraDatePickerViewBase>();
    if (datePicker) {
        if (datePicker->picker) datePicker->picker->setDatePickerMode(ui::DatePickerMode::Date);
        datePicker->delegate = selfAs<OstraNewSleepViewController>();
    }
    showDates();
    auto ok = OstraViewFactory::okButton();
    ok->accessibilityLabel = "OK";
    ok->addTarget(selfAs<OstraNewSleepViewController>(), &OstraNewSleepViewController::done,
                  ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    if (priceInput) {
        // A missing currency is shown as an empty unit, and storeFormIntoCopy turns an empty unit
        // back into no currency.
        priceInput->setCount(core::doubleValue(editingSleep->price.value_or("")));
        priceInput->setUnit(editingSleep->currency().value_or(""));
    }
    // Only an existing stay can be removed, so a new one gets no button.
    if (originalSleep) {
        removeButton = OstraViewFactory::removeButtonWithTitle(core::localized("REMOVE_SLEEP"));
        const ui::Size size = removeButton->frame().size;
        const double screenHeight = ui::Screen::mainScreen().bounds().size.height;
        // The 64 is what registerNib also takes off the view's height, so the button ends 70 above
        // the view's bottom. On a screen 568 high with a button of 44, y is 390 and the button
        // ends at 434 in a view of 504.
        removeButton->setFrame({15, screenHeight - size.height - 70 - 64, size.width, size.height});
        removeButton->addTarget(selfAs<OstraNewSleepViewController>(), &OstraNewSleepViewController::deleteSleep,
                                ui::ControlEventTouchUpInside);
        view()->addSubview(removeButton);
    }
    if (contentView) {
        // These tags must match the ones given to sleepCaption in registerNib. A tag without a
        // label is skipped, and its caption would stay blank.
        const std::pair<int, const char*> captions[] = {
            {101, "HOTEL_NAME_LABEL"}, {102, "HOTEL_CHECK_IN_DATE_LABEL"},
            {103, "HOTEL_CHECK_OUT_DATE_LABEL"}, {104, "HOTEL_PRICE_LABEL"}};
        for (const auto& [tag, key] : captions) {
            auto label = std::dynamic_pointer_cast<ui::Label>(contentView->viewWithTag(tag));
            if (!label) continue;
            const bool bold = tag == 101 || tag == 104;
            label->setFont(bold ? Gotham::defaultBoldWithSize(16) : Gotham::defaultWithSize(14));
            label->setText(core::localized(key));
        }
    }
}

// Gives both date views the time zone of the hotel's coordinate along with their dates. The zone
// decides the day: 23:30 UTC on 1 May is already 2 May at UTC+2. So this runs again after a change
// of hotel as well as after a change of date.
void OstraNewSleepViewController::showDates() {
    if (!editingSleep) return;
    const core::TimeZone zone =
        Location::timeZoneFromLocation(editingSleep->hotel ? editingSleep->hotel->coord : geo::kCoordinateInvalid);
    for (const auto& [view, date] : {std::pair{checkinDate, editingSleep->checkinDate()},
                                     std::pair{checkoutDate, editingSleep->checkoutDate()}}) {
        if (!view) continue;
        view->timeZone = zone;
        view->setDate(date);
    }
}

// A verified hotel can only be swapped for another, so the search opens at once. For one that is
// not verified the user chooses between searching and changing its details.
void OstraNewSleepViewController::doChooseHotel() {
    RL_ASSERT_MAIN_THREAD();
    if (editingSleep && editingSleep->hotel && editingSleep->hotel->verified) {
        switchToController(sleepHotelSearch(targetTrip), true);
        return;
    }
    // The sheet's handler holds the screen weakly, so an open sheet does not keep it alive, and a
    // choice made after it is gone is ignored.
    std::weak_ptr<OstraNewSleepViewController> weak = selfAs<OstraNewSleepViewController>();
    RLActionSheet::showWithTitle(
        std::nullopt, view(), core::localized("CANCEL"), std::nullopt,
        {core::localized("CHOOSE_HOTEL"), core::localized("MODIFY_HOTEL")}, [weak](int index, RLActionSheet&) {
            auto screen = weak.lock();
            if (!screen) return;
            if (index == 0) {
                screen->switchToController(sleepHotelSearch(screen->targetTrip), true);
            } else if (index == 1) {
                // The hotel is read when the choice is made, not when the sheet opened, so the
                // form gets the one the stay holds at that moment.
                auto hotel = screen->editingSleep ? screen->editingSleep->hotel : nullptr;
                screen->switchToController(
                    RLPlaceholderViewController::screenOrPlaceholder(
                        "OstraNewPOIViewController",
                        {{"trip", ui::Value(screen->targetTrip)}, {"poiType", ui::Value(10)},
                         {"originalPoi", ui::Value(std::static_pointer_cast<OstraPOI>(hotel))}},
                        core::localized("MODIFY_HOTEL"), "OstraNewSleepViewController"),
                    true);
            }
        },
        nullptr);
}

// Receives the hotel from the search or the point form. It replaces the stay's hotel object
// instead of writing into the old one, then shows the dates again because the new place may lie in
// another time zone.
void OstraNewSleepViewController::didSelectPOI(const std::shared_ptr<OstraPOI>& picked) {
    if (!picked || !editingSleep) return;
    editingSleep->hotel = OstraHotelInfo::hotelFromPOI(picked);
    if (hotelNameLabel) hotelNameLabel->setText(editingSleep->hotel->name);
    // A new stay without a price yet takes the money of the hotel's country.
    if (!originalSleep && priceInput && priceInput->price().empty())
        if (auto money = Currencies::ofPlace(*picked)) {
            // Both places need the currency: storeFormIntoCopy later overwrites the stay's
            // currency with the unit in the input, so setting the stay alone would be lost.
            editingSleep->setCurrency(money);
            priceInput->setUnit(*money);
        }
    showDates();
}

// Remembers which date was tapped, because the sheet's answer does not say so, then fades the
// shared sheet in over the whole view. The picker uses the same hotel time zone as showDates, so
// both name the same day. A view without a date starts the picker at today.
void OstraNewSleepViewController::OstraSleepDateViewClicked(OstraSleepDateView& tapped) {
    if (!datePicker || !editingSleep) return;
    slelectDateView_ = std::static_pointer_cast<OstraSleepDateView>(tapped.shared_from_this());
    if (datePicker->picker) {
        datePicker->picker->setTimeZone(Location::timeZoneFromLocation(
            editingSleep->hotel ? editingSleep->hotel->coord : geo::kCoordinateInvalid));
        datePicker->picker->setDatePickerMode(ui::DatePickerMode::Date);
        datePicker->picker->setDate(tapped.date().value_or(core::Date::now()));
        datePicker->picker->setHidden(false);
    }
    if (datePicker->timezonePickerView) datePicker->timezonePickerView->setHidden(true);
    auto host = view();
    datePicker->setAlpha(0);
    datePicker->setFrame({0, 0, host->bounds().width(), host->bounds().height()});
    host->addSubview(datePicker);
    auto sheet = datePicker;
    ui::View::animate(0.25, [sheet] { sheet->setAlpha(1); });
}

void OstraNewSleepViewController::datePickerViewPickDate(OstraDatePickerViewBase& sheet, core::Date date) {
    if (!editingSleep) return;
    // Whatever is not the check-in view counts as check-out.
    if (slelectDateView_.lock() == checkinDate)
        editingSleep->setCheckinDate(date);
    else
        editingSleep->setCheckoutDate(date);
    // A moved partner day shows at once.
    showDates();
    // The animation blocks own the sheet, which keeps it alive until it has faded out and been
    // removed from its parent.
    auto shown = std::static_pointer_cast<ui::View>(sheet.shared_from_this());
    ui::View::animate(0.25, [shown] { shown->setAlpha(0); }, [shown](bool) { shown->removeFromSuperview(); });
}

// The zone picked is ignored and the sheet just closes, since the hotel's location decides the
// zone.
void OstraNewSleepViewController::datePickerViewPickTimezone(OstraDatePickerViewBase& sheet, const core::TimeZone&) {
    auto shown = std::static_pointer_cast<ui::View>(sheet.shared_from_this());
    ui::View::animate(0.25, [shown] { shown->setAlpha(0); }, [shown](bool) { shown->removeFromSuperview(); });
}

// Nothing to do while typing: storeFormIntoCopy reads price and unit from the input when the stay
// is stored.
void OstraNewSleepViewController::priceViewDidSetPrice(float, const std::string&) {}

// Moves the form's values into editingSleep and returns false, after an alert, when the hotel has
// no name. An empty unit becomes no currency, and a date view without a date leaves the stay's own
// date as it was.
bool OstraNewSleepViewController::storeFormIntoCopy() {
    if (!editingSleep || !editingSleep->hotel || editingSleep->hotel->name.empty()) {
        showAlert("", core::localized("HOTEL_ALERT_SELECT_HOTEL"));
        return false;
    }
    if (priceInput) {
        editingSleep->price = priceInput->price();
        const std::string unit = priceInput->unit();
        editingSleep->setCurrency(unit.empty() ? std::nullopt : std::optional<std::string>(unit));
    }
    if (checkinDate && checkinDate->date()) editingSleep->setCheckinDate(*checkinDate->date());
    if (checkoutDate && checkoutDate->date()) editingSleep->setCheckoutDate(*checkoutDate->date());
    editingSleep->lastModified = core::Date::now();
    return true;
}

// Runs on OK and again from mgrPopupOK. The order matters: validate, settle whether the trip is
// uploaded, note the new hotel, fill the copy, store it, and only then leave the screen.
void OstraNewSleepViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !editingSleep) return;
    // Tested here as well as in storeFormIntoCopy, because the upload sheet and setLatestAddedPOI
    // below come before that call and must not run for a stay without a hotel.
    if (!editingSleep->hotel || editingSleep->hotel->name.empty()) {
        showAlert("", core::localized("HOTEL_ALERT_SELECT_HOTEL"));
        return;
    }
    // A current trip not yet marked for upload first gets the trip sheet. Nothing is stored and
    // the form stays open with its entries until mgrPopupOK calls done() again.
    if (!targetTrip->shouldUpload && isCurrentTrip()) {
        auto sheet = RLTripEditCreateViewController::create();
        if (!sheet) return;
        sheet->setTrip(targetTrip);
        sheet->showInController(selfAs<ui::ViewController>());
        view()->endEditing(true);
        return;
    }
    // A new stay compares against 0, so a hotel with an id counts as newly added. With hotel 42 in
    // the original, choosing 57 notes it on the trip, while changing just the dates does not.
    const uint64_t originalHotel = originalSleep && originalSleep->hotel ? originalSleep->hotel->id : 0;
    if (editingSleep->hotel->id != originalHotel) targetTrip->setLatestAddedPOI(editingSleep->hotel);
    if (!storeFormIntoCopy()) return;
    storeThroughPool(originalSleep != nullptr);
    returnToAsker(true);
}

// The pool gets the single values, not the copy, so a new form field has to be added to both
// calls. An edit finds its stay by the original's localTrackId.
void OstraNewSleepViewController::storeThroughPool(bool editOriginal) {
    auto pool = targetTrip->sleepPool();
    auto stored = editOriginal && originalSleep
                      ? pool->editSleep(originalSleep->localTrackId, editingSleep->hotel, editingSleep->checkinDate(),
                                        editingSleep->checkoutDate(), editingSleep->currency(), editingSleep->price)
                      : pool->createSleep(editingSleep->hotel, editingSleep->checkinDate(),
                                          editingSleep->checkoutDate(), editingSleep->currency(), editingSleep->price);
    // From here on editingSleep is the pool's object, so returnToAsker links the asker to the
    // stored stay and its localTrackId rather than to the working copy.
    if (stored) editingSleep = stored;
}

// Walks down the stack from just below this screen and stops at the nearest search, photo picker
// or waypoint editor. An editor gets the stay directly; for the other two the screen beneath them
// is the receiver. With trip, editor, search and this screen stacked, the search matches first,
// the editor under it gets didLinkTo, and the stack is popped to the editor.
void OstraNewSleepViewController::returnToAsker(bool withPhotoPicker) {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto me = shared_from_this();
    auto at = std::find(stack.begin(), stack.end(), me);
    const bool current = isCurrentTrip();
    if (at != stack.end()) {
        // The reversed iterator starts at the element before this screen, so the screen never
        // matches itself.
        for (auto it = std::make_reverse_iterator(at); it != stack.rend(); ++it) {
            const auto& screen = *it;
            const bool search = sleepIsSearchScreen(*screen);
            const bool picker = withPhotoPicker && screen->className() == "RLImagePOIPickerViewController";
            auto editor = std::dynamic_pointer_cast<OstraWaypointEditingViewController>(screen);
            if (!search && !picker && !editor) continue;
            std::shared_ptr<ui::ViewController> target = screen;
            if (editor) {
                // A search or picker at the very bottom has nothing beneath it, and then the
                // target remains that screen itself.
                editor->didLinkTo(editingSleep);
            } else if (std::next(it) != stack.rend()) {
                target = *std::next(it);
                if (auto asker = std::dynamic_pointer_cast<OstraSearchPOIDelegate>(target)) {
                    if (search) {
                        asker->didLinkTo(editingSleep);
                    } else if (poi) {
                        // The photo picker's asker wants a point, not a stay, so the stay's local
                        // id is attached to the point before it is handed over.
                        poi->setlinkSleepID(editingSleep ? std::optional<uint64_t>(editingSleep->localTrackId)
                                                         : std::nullopt);
                        asker->didSelectPOI(poi);
                    }
                }
            }
            // The result is delivered before the pop, so the receiving screen already has the stay
            // when it comes back into view.
            nav->popToViewController(target, true);
            OstraSyncService::sharedInstance()->timeToCheck();
            return;
        }
    }
    // With no such screen below, the form just closes one step, and a sync is requested only for
    // the current trip.
    nav->popViewControllerAnimated(true);
    if (current) OstraSyncService::sharedInstance()->timeToCheck();
}

// Goes back to the nearest search screen below, skipping screens in between, so another hotel can
// be picked. Without one it pops a single screen.
void OstraNewSleepViewController::vBack() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), shared_from_this());
    if (at != stack.end())
        for (auto it = std::make_reverse_iterator(at); it != stack.rend(); ++it)
            if (sleepIsSearchScreen(**it)) {
                nav->popToViewController(*it, true);
                return;
            }
    nav->popViewControllerAnimated(true);
}

// The flag must be set before done(), which would otherwise open the trip sheet again for the
// current trip. The delayed sync check captures nothing of the screen, so it still works after
// done() has closed it.
void OstraNewSleepViewController::mgrPopupOK() {
    RL_ASSERT_MAIN_THREAD();
    if (targetTrip) targetTrip->shouldUpload = true;
    done();
    core::dispatchAfter(0.5, [] { OstraSyncService::sharedInstance()->timeToCheck(); });
}

// Asks first, then takes one of two ways by the server id: 0 removes the stay on the device at
// once, while 57, for example, sends a removal for "trips/hotels/57/" and waits for
// succeedCallback.
void OstraNewSleepViewController::deleteSleep() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraNewSleepViewController> weak = selfAs<OstraNewSleepViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("DELETE_HOTEL_MESSAGE"), core::localized("CANCEL"), {core::localized("CONFIRM")},
        [weak](int, int) {
            auto screen = weak.lock();
            if (!screen || !screen->originalSleep) return;
            auto stay = screen->originalSleep;
            // A stay being sent now: the command under way goes first.
            if (stay->syncing) OstraSyncService::sharedInstance()->stop();
            // Whatever the server has (a server id) is deleted there, also after later
            // changes on the device; a stay it never had goes from the device only.
            if (stay->remoteId == 0) {
                screen->hotelDeleted();
                return;
            }
            itineraryscreen::startRemoval(
                *screen, core::format("trips/hotels/%llu/", static_cast<unsigned long long>(stay->remoteId)),
                kSleepDeleteTag);
        },
        nullptr);
}

void OstraNewSleepViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                  std::shared_ptr<OstraResponse>) {
    if (request && request->tag == kSleepDeleteTag) hotelDeleted();
}

// The shared end of both ways of deleting. It takes the stay out of the trip's pool before closing
// the form; for a stay with a server id it runs only once the removal has succeeded.
void OstraNewSleepViewController::hotelDeleted() {
    if (!targetTrip) return;
    targetTrip->changedInServer = true;
    if (originalSleep) targetTrip->sleepPool()->removeSleep(originalSleep);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
