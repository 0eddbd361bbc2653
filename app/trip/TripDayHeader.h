#pragma once
// The header of one day section of the trip lists (the trip page, the
// current-trip editor): 320 x 34 with the section picture
// "tripview_section_header.png" and, at 40, 0, 200 x 15, the localised
// "TripDateHeader" with the day's number and date (see dateFormatKey; in the
// day's own dateZone, else in `tripZone`, the trip's). Main loop only.
#include <memory>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/View.h"

class OstraDay;

namespace TripDayHeader {

inline constexpr double kHeight = 34;

// The format of a day's date in a trip that started at `tripStart`:
// "DateFormatShort" (no year) for a day of the current year in a trip that
// started in that year too, else "DateFormatLong", so no day of a trip
// across a new year drops its year beside one that shows it.
[[nodiscard]] const char* dateFormatKey(core::Date day, std::optional<core::Date> tripStart);

std::shared_ptr<ui::View> make(const OstraDay& day, const ui::Color& background, const core::TimeZone& tripZone,
                               std::optional<core::Date> tripStart);

}  // namespace TripDayHeader
