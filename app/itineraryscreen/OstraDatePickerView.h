#pragma once
// The date, time and time-zone sheet (nib "OstraDatePickerView"): a date
// picker and a wheel of the zones of the bundle's "timezone" property list
// ("timezones": entries of "tz_name", "tz_ofst" and "places"), with date,
// time and zone buttons, cancel and OK. OK hands the delegate the picker's
// date, or the zone of the chosen row, and leaves the sheet to the delegate
// to remove; cancel fades it out and tells nobody.
//
// The zone table is shared by every sheet of the process and read again
// whenever a sheet is loaded from its nib; a missing or broken file, or
// entries that are not what they should be, leave those rows out (an empty
// wheel at worst). OK on a row past the table's end, or on a name the
// platform does not know, sends nothing. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/ui/PickerView.h"

namespace ui {
class Button;
class PickerView;
}  // namespace ui

class OstraDatePickerView : public OstraDatePickerViewBase,
                            public ui::PickerViewDataSource,
                            public ui::PickerViewDelegate {
public:
    static constexpr const char* kNibName = "OstraDatePickerView";
    static constexpr double kFadeSeconds = 0.25;

    struct ZoneEntry {
        std::string name;    // "tz_name"
        std::string offset;  // "tz_ofst", shown as it is
        std::string places;  // "places", shown as it is
    };

    explicit OstraDatePickerView(const ui::Rect& frame);
    std::string className() const override { return "OstraDatePickerView"; }
    // Registers the nib; its loader builds the sheet and runs awakeFromNib.
    static void registerNib();

    // The zone table as last read.
    static const std::vector<ZoneEntry>& zoneTable();
    // Reads "timezone.plist" of the bundle into the shared table.
    static void reloadZoneTable();

    // Titles the buttons, reads the zone table, places the wheel.
    void awakeFromNib();
    // Transparent, the host's full size, then faded in.
    void showInView(const std::shared_ptr<ui::View>& host);
    void doClickCancel();
    void doClickOK();
    void doClickDateBtn();
    void doClickTimeBtn();
    void doClickTimeZoneBtn() override;
    void setSelectTimeZoneName(const std::string& name) override { selectTimeZoneName = name; }

    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::optional<double> rowHeightForComponent(ui::PickerView& picker, int component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& picker, int row, int component,
                                         const std::shared_ptr<ui::View>& reusing) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;
    // "tz_ofst", two blanks, "places".
    static std::string rowText(const ZoneEntry& entry);

    std::shared_ptr<ui::PickerView> zoneWheel;
    std::shared_ptr<ui::Button> dateBtn, timeBtn, okBtn, cancelBtn;
    int selectTimeZone = 0;
    std::string selectTimeZoneName;
};
