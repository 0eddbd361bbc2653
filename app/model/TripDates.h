#pragma once
// The one rule for the dates a trip shows, on every screen that shows it:
// its page's header, its preview and editors, the day headers, the rows of
// every trip list (profile, featured, search, offline, the tablet's grids
// and pages) and the texts of its shares. They read in one zone, the trip's
// (OstraTrip::datesTimeZone), so a trip's start is the same day everywhere,
// whatever the device's zone: a start of 08:30 in Tokyo is that day in
// Tokyo, also on a device in Zürich.
//
// A start that is a check-in or a departure day is a calendar day, read (and
// sent) at midnight in the device's zone: it shows in that zone, where it is
// still the same day. Main loop only (the shared date formatters).
#include <string>

class OstraTrip;
namespace core {
class Date;
class TimeZone;
}  // namespace core

namespace TripDates {

// Calendar days from `from` to `to` as wall clocks read them, each in its
// own zone: 23:30 and 00:10 the next day are one day apart, 00:10 and 23:30
// the same day none. A moment's day number is its date where it was written
// counted from the trip's first moment's date where that was written, so one
// date has one day number on every screen (the trip's page, its editors, its
// itinerary by date) and the service counts the same way.
[[nodiscard]] int daysBetween(core::Date from, const core::TimeZone& fromZone, core::Date to,
                              const core::TimeZone& toZone);

// How the pages and rows write a trip's start.
constexpr const char* kStartFormat = "yyyy.MM.dd";

// startDate (which may move the trip's start zone) in `format`.
std::string startText(OstraTrip& trip, const std::string& format = kStartFormat);

// The start as a list row shows it: empty for a trip that tells no start
// (no stored start and no points: a row never shows today's date for a
// trip that said nothing), else startText.
std::string rowStartText(OstraTrip& trip);

}  // namespace TripDates
