/*
 * Keeps one hotel stay's days, price and currency, and converts them to and from the archive and
 * the server's JSON. Each date setter restores a valid pair by moving the other date, so when two
 * dates clash the one set last wins. The hotel carries its own copy of the stay's price and
 * currency, filled in on unarchiving and in sleepFromDict; setCurrency does not touch it.
 */
#include "app/model/OstraSleepInfo.h"

#include "app/category/NSDate+RLDate.h"
#include "app/category/NSNumber+idValue.h"
#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLSleepPool.h"
#include "platform/core/Calendar.h"

RL_ARCHIVABLE_CLASS(OstraSleepInfo);

namespace {

// A missing or non-text value gives no day, and the caller then leaves the stay's dates alone.
std::optional<core::Date> dayFromText(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return DateFormat::dateWithDateFormat(value->get_ref<const std::string&>(), "yyyy-MM-dd");
}

}  // namespace

// The check-out is worked out from checkinDate_, so that member must stay declared before
// checkoutDate_.
OstraSleepInfo::OstraSleepInfo() : checkinDate_(core::Date::now()), checkoutDate_(RLDate::tomorrow(checkinDate_)) {}

OstraSleepInfo::OstraSleepInfo(core::KeyedUnarchiver& coder) : OstraSyncModel(coder) {
    hotel = coder.decodeObjectOfClass<OstraHotelInfo>("hotel");
    // Archives without days get today's stay rather than 1970.
    checkinDate_ = coder.decodeDateForKey("checkindate").value_or(core::Date::now());
    // Falls back on the check-in decoded just before: one on the 10th without a check-out gives
    // the 11th.
    checkoutDate_ = coder.decodeDateForKey("checkoutdate").value_or(RLDate::tomorrow(checkinDate_));
    price = coder.decodeOptionalStringForKey("price");
    currency_ = coder.decodeOptionalStringForKey("currency");
    // The hotel does not archive the user's price: it is the stay's.
    if (hotel) {
        hotel->userFee = price;
        // Uses currency(), not the stored field, so price must be decoded first: with the price
        // "0" the hotel gets no currency.
        hotel->userCurrency = currency();
    }
}

std::shared_ptr<OstraSleepInfo> OstraSleepInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraSleepInfo>(coder);
}

void OstraSleepInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    OstraSyncModel::encodeWithCoder(coder);
    coder.encodeObject(hotel, "hotel");
    coder.encodeDate(checkinDate_, "checkindate");
    coder.encodeDate(checkoutDate_, "checkoutdate");
    coder.encodeString(price, "price");
    // Archives the stored currency and not the answer of currency(), so a stay priced "0" does not
    // lose it by being saved.
    coder.encodeString(currency_, "currency");
}

std::shared_ptr<OstraSleepInfo> OstraSleepInfo::sleepFromDict(const Json& dict) {
    auto sleep = std::make_shared<OstraSleepInfo>();
    sleep->hotel = OstraHotelInfo::hotelFromDict(core::field(dict, "hotel"));
    sleep->price = RLModelValues::priceTextFromValue(core::field(dict, "fee"));
    // Without a currency in the answer the default "CNY" stays.
    if (auto currency = RLModelValues::textFromValue(core::field(dict, "currency"))) sleep->currency_ = currency;
    sleep->remoteId = idValue::idValue(core::field(dict, "id"));
    sleep->syncDate = core::Date::now();
    if (sleep->hotel) {
        sleep->hotel->userFee = sleep->price;
        sleep->hotel->userCurrency = sleep->currency();
    }
    // Check-out first, as the stay pool does: of an invalid pair the check-in
    // stays.
    if (auto checkout = dayFromText(core::field(dict, "check_out_date"))) sleep->setCheckoutDate(*checkout);
    // With a check-out on the 8th and a check-in on the 10th, the first call stores the 8th, then
    // this one stores the 10th and pushes the check-out to the 11th.
    if (auto checkin = dayFromText(core::field(dict, "check_in_date"))) sleep->setCheckinDate(*checkin);
    return sleep;
}

std::shared_ptr<OstraSyncModel> OstraSleepInfo::newInstance() const { return std::make_shared<OstraSleepInfo>(); }

std::shared_ptr<OstraSyncModel> OstraSleepInfo::copy() const {
    // The cast is not checked: the base's copy must be an OstraSleepInfo, the type newInstance
    // makes.
    auto sleep = std::static_pointer_cast<OstraSleepInfo>(OstraSyncModel::copy());
    if (hotel) sleep->hotel = std::static_pointer_cast<OstraHotelInfo>(hotel->copy());
    // The dates are copied straight into the fields, as a setter could move the other date halfway
    // through.
    sleep->checkinDate_ = checkinDate_;
    sleep->checkoutDate_ = checkoutDate_;
    sleep->price = price;
    sleep->currency_ = currency_;
    return sleep;
}

void OstraSleepInfo::setCheckinDate(core::Date date) {
    checkinDate_ = date;
    // For a stay from the 10th to the 12th, a check-in on the 15th moves the check-out to the
    // 16th; one on the 11th leaves it.
    if (!isCheckInOutDatesValid()) checkoutDate_ = RLDate::tomorrow(date);
}

void OstraSleepInfo::setCheckoutDate(core::Date date) {
    checkoutDate_ = date;
    // For the same stay, a check-out on the 8th moves the check-in to the 7th.
    if (!isCheckInOutDatesValid()) checkinDate_ = RLDate::yesterday(date);
}

bool OstraSleepInfo::isCheckInOutDatesValid() const { return checkoutDate_ >= RLDate::tomorrow(checkinDate_); }

std::optional<std::string> OstraSleepInfo::currency() const {
    // Only the exact text "0" hides the currency; a stay without a price still reports it.
    if (price && *price == "0") return std::nullopt;
    return currency_;
}

int OstraSleepInfo::compareDateWith(const OstraSyncModel& other) const {
    const auto* sleep = dynamic_cast<const OstraSleepInfo*>(&other);
    if (!sleep) return OstraSyncModel::compareDateWith(other);
    // Only check-ins count: stays that begin at the same moment are equal whatever their
    // check-out.
    if (checkinDate_ == sleep->checkinDate_) return 0;
    return checkinDate_ < sleep->checkinDate_ ? -1 : 1;
}

bool OstraSleepInfo::sameDay(core::Date a, core::Date b) {
    // The era is included because year numbers repeat from one era to another.
    constexpr unsigned units = core::CalendarUnitEra | core::CalendarUnitYear | core::CalendarUnitMonth |
                               core::CalendarUnitDay;
    auto calendar = core::Calendar::currentCalendar();
    return calendar.components(units, a) == calendar.components(units, b);
}

bool OstraSleepInfo::sameSleep(const OstraSleepInfo& another) const {
    if (!hotel || !another.hotel) return false;
    // Id 0 means "not on the server yet", not one particular hotel.
    if (hotel->id == 0 || hotel->id != another.hotel->id) return false;
    // Compared by day because a stay's dates can carry a time, such as the moment it was created.
    return sameDay(checkinDate_, another.checkinDate_) && sameDay(checkoutDate_, another.checkoutDate_);
}

void OstraSleepInfo::calculateDataWithTrip(RLSleepPoolTrip& trip) {
    std::optional<core::Date> start;
    // Without an end date, or without a start date, the check-in falls back to now.
    if (trip.endDateOfTrip()) start = trip.startDateOfTrip();
    setCheckinDate(start.value_or(core::Date::now()));
}
