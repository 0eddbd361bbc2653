#pragma once
// One hotel stay of a trip's itinerary: a sync item uploaded by the sync
// service, holding the hotel, the check-in and check-out days and the price.
// The two days always form a valid pair: check-out at least one calendar
// day after check-in (current calendar).
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraSyncModel.h"
#include "platform/core/Json.h"

class OstraHotelInfo;
class RLSleepPoolTrip;

class OstraSleepInfo : public OstraSyncModel {
public:
    // Check-in now, check-out one calendar day later, currency "CNY".
    OstraSleepInfo();
    // The sync keys, then "hotel", "checkindate", "checkoutdate", "price",
    // "currency". The hotel gets the stay's price and currency back as the
    // user's price.
    explicit OstraSleepInfo(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraSleepInfo> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A stay object: "hotel", "fee" (the price), "currency", "id" (server
    // id), "check_in_date" and "check_out_date" ("yyyy-MM-dd", device zone).
    // The hotel's user price and currency are the stay's. Uploaded as read:
    // the sync date is now.
    static std::shared_ptr<OstraSleepInfo> sleepFromDict(const Json& dict);

    // The sync fields, a copy of the hotel, both days, price and currency.
    std::shared_ptr<OstraSyncModel> copy() const override;

    const core::Date& checkinDate() const { return checkinDate_; }
    const core::Date& checkoutDate() const { return checkoutDate_; }
    // Stores the day; when the pair is then invalid, check-out moves to one
    // day after it.
    void setCheckinDate(core::Date date);
    // Stores the day; when the pair is then invalid, check-in moves to one
    // day before it.
    void setCheckoutDate(core::Date date);
    bool isCheckInOutDatesValid() const;

    // None when the price is the text "0".
    std::optional<std::string> currency() const;
    void setCurrency(std::optional<std::string> currency) { currency_ = std::move(currency); }

    // Against another stay: by check-in (-1 earlier, 0 same, 1 later). Other
    // items compare by `date`.
    int compareDateWith(const OstraSyncModel& other) const override;
    uint64_t identifier() const { return remoteId; }
    // Same era, year, month and day in the current calendar.
    static bool sameDay(core::Date a, core::Date b);
    // The same hotel (same server id) on the same nights. Hotels not on the
    // server (id 0) are never the same hotel, so such stays never merge.
    bool sameSleep(const OstraSleepInfo& another) const;
    // A new stay's check-in: the trip's start when the trip has ended, else
    // now.
    void calculateDataWithTrip(RLSleepPoolTrip& trip);

    std::shared_ptr<OstraHotelInfo> hotel;
    std::optional<std::string> price;

protected:
    std::shared_ptr<OstraSyncModel> newInstance() const override;

private:
    core::Date checkinDate_;
    core::Date checkoutDate_;
    std::optional<std::string> currency_ = std::string("CNY");
};
