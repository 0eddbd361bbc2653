#pragma once
// The dates a trip shows (the trip page's header, the editors' start date,
// the day headers) in one zone, the trip's (OstraTrip::datesTimeZone), so the
// start and day 1 of one trip never read as different days.
//
// A start that is a check-in or a departure day is a calendar day, read (and
// sent) at midnight in the device's zone: it shows in that zone, where it is
// still the same day. Main loop only (the shared date formatters).
#include <string>

class OstraTrip;

namespace TripDates {

// startDate (which may move the trip's start zone) in `format`.
std::string startText(OstraTrip& trip, const std::string& format);

}  // namespace TripDates
