/*
 * Counts calendar days between two moments and writes a trip's start as text, choosing the zone in
 * which the date is read. rowStartText filters out trips that tell no start and hands the rest to
 * startText, which asks startsOnADay whether the start is a calendar day or a moment.
 */
#include "app/model/TripDates.h"

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"

namespace TripDates {

int daysBetween(core::Date from, const core::TimeZone& fromZone, core::Date to, const core::TimeZone& toZone) {
    // Each calendar reads its instant in its zone: no offset is added by hand.
    core::Calendar calendar = core::Calendar::gregorian();
    calendar.setTimeZone(fromZone);
    const int first = calendar.ordinalityOfDayInEra(from);
    calendar.setTimeZone(toZone);
    // Both numbers count days from the same origin, so the difference holds across month and year
    // ends; it is negative when `to` falls on an earlier date.
    return calendar.ordinalityOfDayInEra(to) - first;
}

namespace {

bool startsOnADay(const OstraTrip& trip, core::Date start) {
    for (const auto& stay : trip.sleeps)
        if (stay && stay->checkinDate() == start) return true;
    for (const auto& fly : trip.flies)
        if (fly && fly->departureDate == start) return true;
    return false;
}

}  // namespace

std::string startText(OstraTrip& trip, const std::string& format) {
    // Asked before datesTimeZone, because this call may move the trip's start zone.
    const core::Date start = trip.startDate();
    core::DateFormatter formatter(format);  // in the device's zone unless set
    if (!startsOnADay(trip, start)) formatter.setTimeZone(trip.datesTimeZone());
    return formatter.stringFromDate(start);
}

std::string rowStartText(OstraTrip& trip) {
    if (!trip.storedStartDate() && trip.points.empty()) return {};
    return startText(trip);
}

}  // namespace TripDates
