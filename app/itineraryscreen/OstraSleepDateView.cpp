/*
 * Builds the box's subviews once, then rewrites its three labels each time a date is set. Creation
 * goes through create(), because setDate writes to labels that exist only after prepare() has run.
 * A tap lands on a button covering the box and ends in click(), which passes the view to the
 * delegate if that still exists.
 */
#include "app/itineraryscreen/OstraSleepDateView.h"

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/JourneyParts.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

std::shared_ptr<ui::Label> sleepDateLabel(const ui::Rect& frame, gfx::FontPtr font) {
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->textAlignment = gfx::TextAlignment::Center;
    label->textColor = journey::kNameGrey;
    label->setFont(std::move(font));
    return label;
}

}  // namespace

OstraSleepDateView::OstraSleepDateView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<OstraSleepDateView> OstraSleepDateView::create(const ui::Rect& frame) {
    auto view = std::make_shared<OstraSleepDateView>(frame);
    // Kept out of the constructor: prepare() calls shared_from_this(), which needs a shared_ptr
    // already owning the view.
    view->prepare();
    return view;
}

void OstraSleepDateView::prepare() {
    setBackgroundColor(gfx::Color::clear());
    auto background = ui::ImageView::create({0, 0, 140, 44});
    background->setImage(ui::imageNamed("input_box_s.png"));
    background->setContentMode(ui::ContentMode::Left);
    background->setClipsToBounds(true);
    addSubview(background);
    auto iconImage = ui::imageNamed("date_icon.png");
    // A missing image gives a zero-sized icon instead of a null dereference.
    auto icon = ui::ImageView::create({9, 10, iconImage ? iconImage->width() : 0, iconImage ? iconImage->height() : 0});
    icon->setImage(iconImage);
    addSubview(icon);
    const bool chinese = Gotham::chineseInterface();
    weekdayLabel = sleepDateLabel({43, 3, 40, 21}, Gotham::gothamBookWithSize(14, false));
    monthLabel = sleepDateLabel({43, 18, 40, 21}, Gotham::gothamBookWithSize(chinese ? 14 : 16, false));
    dayLabel = sleepDateLabel({73, 3, 60, 34}, Gotham::gothamBoldWithSize(32, false));
    addSubview(weekdayLabel);
    addSubview(monthLabel);
    addSubview(dayLabel);
    // Added last so that it lies above the labels and takes taps anywhere in the box.
    auto button = ui::Button::create({0, 0, 140, 44});
    button->addTarget(std::static_pointer_cast<OstraSleepDateView>(shared_from_this()), &OstraSleepDateView::click,
                      ui::ControlEventTouchUpInside);
    addSubview(button);
}

void OstraSleepDateView::setDate(core::Date value) {
    date_ = value;
    // Read on each call, so set timeZone before the date; changing it later leaves the labels as
    // they were. 20:00 UTC on 1 May shows "02" in UTC+8 but "01" in UTC.
    const core::TimeZone zone = timeZone.value_or(core::TimeZone::localTimeZone());
    weekdayLabel->setText(DateFormat::stringWithDateFormat(value, "eee", zone));
    monthLabel->setText(DateFormat::stringWithDateFormat(value, Gotham::chineseInterface() ? "MM月" : "MMM", zone));
    dayLabel->setText(DateFormat::stringWithDateFormat(value, "dd", zone));
}

void OstraSleepDateView::click() {
    if (auto owner = delegate.lock()) owner->OstraSleepDateViewClicked(*this);
}
