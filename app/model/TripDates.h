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

namespace TripDates {

// How the pages and rows write a trip's start.
constexpr const char* kStartFormat = "yyyy.MM.dd";

// startDate (which may move the trip's start zone) in `format`.
std::string startText(OstraTrip& trip, const std::string& format = kStartFormat);

// The start as a list row shows it: empty for a trip that tells no start
// (no stored start and no points: a row never shows today's date for a
// trip that said nothing), else startText.
std::string rowStartText(OstraTrip& trip);

}  // namespace TripDates
