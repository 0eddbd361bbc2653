#pragma once
// What the waypoint editor hears back from the screens it opens but does not
// own: the trip-naming sheet, the date and time-zone sheet, the location
// picker, the point-of-interest search and its hotel-stay link. The editor
// makes those screens by class name through the class registry and hands
// itself over under the key "delegate" (an object of the protocol below);
// a class that is not registered opens nothing and is logged.
//
// Keys the editor sets, by class:
//   "RLTripEditCreateViewController"  "trip" (OstraTrip), "delegate"
//   "OstraLocationPickController"     "poi" (OstraPOI or nil), "coordinate"
//                                     or "defaultCoordinate" (geo::Coordinate),
//                                     "alwaysShowPin", "shouldFollowUserLocation"
//                                     (bool), "delegate"
//   "RLSearchPOIViewController"       "type" (int, the category of the
//                                     button tapped), "trip", "targetTrip" (OstraTrip),
//                                     "centerCoord" (geo::Coordinate),
//                                     "waypointDate" (core::Date), "delegate"
//   "OstraEditWaypointSleepViewController"  "targetTrip", "originalSleep"
//   "OstraEditingTextViewController"  "originalText" (std::string), "doneBlock"
//                                     (std::function<void(std::string)>)
//   "OstraOAuthController"            "snsName" ("sina" or "tencent")
// The date sheet is the nib "OstraDatePickerView": its first object, when it
// is an OstraDatePickerViewBase, becomes the editor's date sheet.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraEditorLinks.h"
#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"
#include "platform/geo/Coordinate.h"
#include "platform/ui/View.h"

class OstraPOI;
class OstraSleepInfo;
namespace ui {
class Button;
class DatePicker;
}  // namespace ui

class OstraDatePickerViewBase;

// The date and time-zone sheet's answers.
class OstraDatePickerViewDelegate {
public:
    virtual ~OstraDatePickerViewDelegate() = default;
    virtual void datePickerViewPickDate(OstraDatePickerViewBase& view, core::Date date) = 0;
    virtual void datePickerViewPickTimezone(OstraDatePickerViewBase& view, const core::TimeZone& zone) = 0;
};

// The sheet with a date picker and a time-zone list, built by the nib
// "OstraDatePickerView".
class OstraDatePickerViewBase : public ui::View {
public:
    explicit OstraDatePickerViewBase(const ui::Rect& frame) : ui::View(frame) {}
    std::shared_ptr<ui::DatePicker> picker;
    std::shared_ptr<ui::Button> timeZoneBtn;
    std::shared_ptr<ui::View> timezonePickerView;
    std::weak_ptr<OstraDatePickerViewDelegate> delegate;
    // Marks the zone of this name as chosen in the list.
    virtual void setSelectTimeZoneName(const std::string& name) = 0;
    // Opens the time-zone list.
    virtual void doClickTimeZoneBtn() = 0;
};

// The location picker's answers.
class OstraLocationPickerDelegate {
public:
    virtual ~OstraLocationPickerDelegate() = default;
    virtual void locationPickerGetCoordinate(geo::Coordinate coordinate) = 0;
    virtual void locationPickerRemoveCoordiateWithPOI() = 0;
};
