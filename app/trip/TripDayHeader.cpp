/*
 * Builds the header view of one day section: dateFormatKey picks the date format, make turns it
 * into the day's title and lays the label over the section picture.
 */
#include "app/trip/TripDayHeader.h"

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraDay.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace TripDayHeader {

const char* dateFormatKey(core::Date day, std::optional<core::Date> tripStart) {
    // An unknown start counts as the same year, so only the day's own year decides. For a trip
    // begun last December, a day in this January is in the current year but not in the start's,
    // and gets the long format.
    const bool sameYearAsStart = !tripStart || RLDate::isSameYear(day, *tripStart);
    return RLDate::isCurrentYear(day) && sameYearAsStart ? "DateFormatShort" : "DateFormatLong";
}

std::shared_ptr<ui::View> make(const OstraDay& day, const ui::Color& background, const core::TimeZone& tripZone,
                               std::optional<core::Date> tripStart) {
    auto header = ui::View::create({0, 0, 320, kHeight});
    header->setBackgroundColor(background);
    auto image = ui::ImageView::create(header->bounds());
    image->setImage(NoCache::imageNamedWithoutCache("tripview_section_header.png"));
    header->addSubview(image);
    // Stays empty for a day without a date; the title then carries the day number alone.
    std::string date;
    if (day.date) {
        const std::string format = core::localized(dateFormatKey(*day.date, tripStart));
        date = DateFormat::stringWithDateFormat(*day.date, format, day.dateZone.value_or(tripZone));
    }
    const std::string text = core::localizedFormat("TripDateHeader", day.dayIndex, date);
    auto label = ui::Label::create({40, 0, 200, 15});
    label->textAlignment = ui::TextAlignment::Left;
    // The font is chosen from the finished title, so the text has to be composed first.
    label->setFont(Gotham::gothamBoldWithSize(14, text));
    label->textColor = ui::Color::fromBytes(168, 145, 94);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(text);
    header->addSubview(label);
    return header;
}

}  // namespace TripDayHeader
