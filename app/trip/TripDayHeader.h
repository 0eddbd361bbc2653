#pragma once
// The header of one day section of the trip lists (the trip page, the
// current-trip editor): 320 x 34 with the section picture
// "tripview_section_header.png" and, at 40, 0, 200 x 15, the localised
// "TripDateHeader" with the day's number and date ("DateFormatShort" in the
// current year, else "DateFormatLong"; in the day's own dateZone, else in
// `tripZone`, the trip's). Main loop only.
#include <memory>

#include "platform/core/TimeZone.h"
#include "platform/ui/View.h"

class OstraDay;

namespace TripDayHeader {

inline constexpr double kHeight = 34;

std::shared_ptr<ui::View> make(const OstraDay& day, const ui::Color& background, const core::TimeZone& tripZone);

}  // namespace TripDayHeader
