/*
 * Shows a sheet with a date picker and a time zone wheel in the same place, one visible at a time.
 * registerNib builds the sheet, wires its buttons and calls awakeFromNib, which sets titles, reads
 * the zones and connects the wheel. The middle buttons switch wheels, and OK reports a date or a
 * zone according to which is visible. The zone table is shared by all sheets, and a sheet's choice
 * is an index into it. OK leaves the sheet up; Cancel fades it out.
 */
#include "app/itineraryscreen/OstraDatePickerView.h"

#include "app/category/UIButton+Localization.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kSheetWidth = 320;
constexpr double kSheetHeight = 568;
// The wheels fill the sheet's bottom, 352 + 216 = 568, and the 44-high button bar sits directly
// above them from 308.
constexpr double kWheelTop = 352;
constexpr double kWheelHeight = 216;

// Created at first use and never deleted, so a reference to the table stays valid while the
// process runs. References to its entries do not survive reloadZoneTable.
std::vector<OstraDatePickerView::ZoneEntry>& datePickerZones() {
    static auto* zones = new std::vector<OstraDatePickerView::ZoneEntry>();
    return *zones;
}

std::shared_ptr<ui::Button> datePickerBarButton(const ui::Rect& frame) {
    auto button = ui::Button::create(frame);
    button->setTitleColor(gfx::RGB(74, 189, 204));
    button->setTitleColor(gfx::RGB(180, 180, 180), ui::ControlStateDisabled);
    return button;
}

}  // namespace

OstraDatePickerView::OstraDatePickerView(const ui::Rect& frame) : OstraDatePickerViewBase(frame) {}

const std::vector<OstraDatePickerView::ZoneEntry>& OstraDatePickerView::zoneTable() { return datePickerZones(); }

void OstraDatePickerView::reloadZoneTable() {
    auto& zones = datePickerZones();
    // Cleared before anything can fail, so a missing or unreadable list leaves an empty table and
    // not the former one.
    zones.clear();
    auto path = core::Bundle::pathForResource("timezone", "plist");
    if (!path) {
        core::logWarning("OstraDatePickerView", "the bundle has no timezone.plist");
        return;
    }
    auto read = core::PropertyList::propertyListWithContentsOfFile(*path);
    if (!read.ok()) {
        core::logWarning("OstraDatePickerView", "timezone.plist cannot be read: " + read.error().message);
        return;
    }
    const Json& root = read.value();
    // The key is checked before it is indexed, because root is const and a missing entry cannot be
    // added to it.
    const Json* list = root.is_object() && root.contains("timezones") ? &root["timezones"] : nullptr;
    if (!list || !list->is_array()) return;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        // A missing value and one that is not a string both read as "", so an entry without an
        // offset or places still gets a row.
        auto text = [&](const char* key) {
            auto found = entry.find(key);
            return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        // A row the wheel could not name a zone for is left out.
        if (text("tz_name").empty()) continue;
        zones.push_back({text("tz_name"), text("tz_ofst"), text("places")});
    }
}

void OstraDatePickerView::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto sheet = std::make_shared<OstraDatePickerView>(ui::Rect(0, 0, kSheetWidth, kSheetHeight));
        sheet->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
        // Bar and wheels keep their distance to the bottom edge when showInView resizes the sheet:
        // in a host 667 high, the bar moves from 308 to 407.
        const unsigned bottom = ui::ViewAutoresizingFlexibleTopMargin;
        auto bar = ui::View::create({0, kWheelTop - 44, kSheetWidth, 44});
        bar->setBackgroundColor(gfx::RGB(247, 247, 247));
        bar->autoresizingMask = bottom;
        // Five buttons across 320 points with gaps of 2: the first ends at 60, the next starts at
        // 62, and the last ends at the right edge.
        sheet->cancelBtn = datePickerBarButton({0, 0, 60, 44});
        sheet->dateBtn = datePickerBarButton({62, 0, 62, 44});
        sheet->timeBtn = datePickerBarButton({126, 0, 62, 44});
        sheet->timeZoneBtn = datePickerBarButton({190, 0, 70, 44});
        sheet->okBtn = datePickerBarButton({262, 0, 58, 44});
        for (const auto& button : {sheet->cancelBtn, sheet->dateBtn, sheet->timeBtn, sheet->timeZoneBtn, sheet->okBtn})
            bar->addSubview(button);
        sheet->addSubview(bar);
        sheet->picker = ui::DatePicker::create({0, kWheelTop, kSheetWidth, kWheelHeight});
        sheet->picker->autoresizingMask = bottom;
        sheet->addSubview(sheet->picker);
        sheet->zoneWheel = ui::PickerView::create({0, kWheelTop, kSheetWidth, kWheelHeight});
        sheet->zoneWheel->setBackgroundColor(gfx::Color::white());
        sheet->zoneWheel->autoresizingMask = bottom;
        // The zone wheel covers the same area as the picker, so it starts hidden and OK reports a
        // date until the zone button is pressed.
        sheet->zoneWheel->setHidden(true);
        // A second pointer to the same wheel, not another view.
        sheet->timezonePickerView = sheet->zoneWheel;
        sheet->addSubview(sheet->zoneWheel);
        // shared_from_this works only once a shared_ptr owns the sheet, which is why the targets
        // are set here and not in the constructor.
        auto me = std::static_pointer_cast<OstraDatePickerView>(sheet->shared_from_this());
        sheet->cancelBtn->addTarget(me, &OstraDatePickerView::doClickCancel, ui::ControlEventTouchUpInside);
        sheet->okBtn->addTarget(me, &OstraDatePickerView::doClickOK, ui::ControlEventTouchUpInside);
        sheet->dateBtn->addTarget(me, &OstraDatePickerView::doClickDateBtn, ui::ControlEventTouchUpInside);
        sheet->timeBtn->addTarget(me, &OstraDatePickerView::doClickTimeBtn, ui::ControlEventTouchUpInside);
        sheet->timeZoneBtn->addTarget(me, &OstraDatePickerView::doClickTimeZoneBtn, ui::ControlEventTouchUpInside);
        // Comes last because awakeFromNib uses the buttons, the picker and the wheel without
        // checking them for null.
        sheet->awakeFromNib();
        return {ui::Value(sheet)};
    });
}

void OstraDatePickerView::awakeFromNib() {
    Localization::setTitle(*dateBtn, "CHANGE_DATE");
    Localization::setTitle(*timeBtn, "CHANGE_TIME");
    Localization::setTitle(*timeZoneBtn, "CHANGE_TIMEZONE");
    Localization::setTitle(*cancelBtn, "CANCEL");
    Localization::setTitle(*okBtn, "OK");
    // The table is read before the wheel reloads, so the wheel counts the new rows. Each new sheet
    // reads it again for all sheets.
    reloadZoneTable();
    auto me = std::static_pointer_cast<OstraDatePickerView>(shared_from_this());
    zoneWheel->setFrame({0, kWheelTop, kSheetWidth, kWheelHeight});
    zoneWheel->setDataSource(me);
    zoneWheel->setDelegate(me);
    zoneWheel->reloadAllComponents();
    // A numeric comparison puts "10.0" above "7.0"; as plain text it would come below.
    if (core::compareNumeric(core::Device::systemVersion(), "7.0") >= 0)
        picker->setBackgroundColor(gfx::Color::white());
}

void OstraDatePickerView::showInView(const std::shared_ptr<ui::View>& host) {
    if (!host) return;
    // Made transparent before it joins the host, so the sheet does not flash up ahead of the fade.
    setAlpha(0);
    setFrame({0, 0, host->bounds().width(), host->bounds().height()});
    auto me = std::static_pointer_cast<ui::View>(shared_from_this());
    host->addSubview(me);
    ui::View::animate(kFadeSeconds, [me] { me->setAlpha(1); });
}

void OstraDatePickerView::doClickCancel() {
    auto me = std::static_pointer_cast<ui::View>(shared_from_this());
    // The sheet leaves its parent only after the fade. The blocks hold it, so it stays alive until
    // then; the delegate is not told.
    ui::View::animate(kFadeSeconds, [me] { me->setAlpha(0); }, [me](bool) { me->removeFromSuperview(); });
}

void OstraDatePickerView::doClickOK() {
    // The delegate is held weakly, so with the listener gone OK does nothing. The locked pointer
    // keeps the listener alive during the call.
    auto listener = delegate.lock();
    if (!listener) return;
    // Date and time are modes of one picker, so both are reported the same way, as the picker's
    // full date.
    if (picker && !picker->isHidden()) {
        listener->datePickerViewPickDate(*this, picker->date());
        return;
    }
    if (!zoneWheel || zoneWheel->isHidden()) return;
    const auto& zones = zoneTable();
    // The shared table may have been read again, shorter, since the row was chosen.
    if (selectTimeZone < 0 || static_cast<size_t>(selectTimeZone) >= zones.size()) return;
    // The table's names come from a file and may be unknown to the system; then the listener hears
    // nothing and the sheet stays open.
    auto zone = core::TimeZone::timeZoneWithName(zones[static_cast<size_t>(selectTimeZone)].name);
    if (!zone) {
        core::logWarning("OstraDatePickerView", "no zone named " + zones[static_cast<size_t>(selectTimeZone)].name);
        return;
    }
    listener->datePickerViewPickTimezone(*this, *zone);
}

void OstraDatePickerView::doClickDateBtn() {
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    zoneWheel->setHidden(true);
    picker->setHidden(false);
}

void OstraDatePickerView::doClickTimeBtn() {
    picker->setDatePickerMode(ui::DatePickerMode::Time);
    zoneWheel->setHidden(true);
    picker->setHidden(false);
}

void OstraDatePickerView::doClickTimeZoneBtn() {
    const auto& zones = zoneTable();
    // The wheel is turned to the zone named by selectTimeZoneName. When no entry has that name,
    // the wheel and the former index stay as they were.
    for (size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].name != selectTimeZoneName) continue;
        zoneWheel->selectRow(static_cast<int>(i), 0, false);
        // Set by hand, since turning a picker wheel from code does not report a selection as a
        // user's turn does.
        selectTimeZone = static_cast<int>(i);
        break;
    }
    zoneWheel->setHidden(false);
    picker->setHidden(true);
}

int OstraDatePickerView::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

int OstraDatePickerView::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(zoneTable().size());
}

std::optional<double> OstraDatePickerView::rowHeightForComponent(ui::PickerView&, int) { return 30.0; }

// An entry with offset "+1" and places "Paris" reads "+1  Paris". The zone's name is not shown,
// though OK looks the zone up by it.
std::string OstraDatePickerView::rowText(const ZoneEntry& entry) { return entry.offset + "  " + entry.places; }

std::shared_ptr<ui::View> OstraDatePickerView::viewForRow(ui::PickerView& wheel, int row, int component,
                                                          const std::shared_ptr<ui::View>&) {
    const auto& zones = zoneTable();
    const ui::Size size = wheel.rowSizeForComponent(component);
    auto label = ui::Label::create({0, 0, size.width, size.height});
    label->setBackgroundColor(gfx::Color::clear());
    label->textColor = gfx::Color::black();
    label->textAlignment = gfx::TextAlignment::Center;
    label->setFont(gfx::Font::systemFontOfSize(14));
    // Another sheet may have read the shared table again since this wheel counted its rows; a row
    // past the end gets a blank label.
    if (row >= 0 && static_cast<size_t>(row) < zones.size()) label->setText(rowText(zones[static_cast<size_t>(row)]));
    return label;
}

// Only the index is kept; the name is looked up when OK is pressed, against the table as it is
// then.
void OstraDatePickerView::didSelectRow(ui::PickerView&, int row, int) { selectTimeZone = row; }
