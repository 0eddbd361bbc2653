#pragma once
// The flight editors: a flight is its number and its departure day; the
// server works out the rest later. Both work on a copy.
//
//   OstraNewFlyViewController   the current trip's flights: OK changes the
//                               trip's list on the device and asks the sync
//                               service to check; before the trip is named,
//                               OK opens the naming sheet first
//   RLRemoteFlyViewController   an uploaded trip's flights: sent at once, the
//                               list changed only once the server took it
//
// Flight numbers: the device's rule is letters and digits in at most two
// runs of lower-case, upper-case and digits, 3 to 9 characters; the remote
// rule only 4 to 9 characters. A new number drops the airports worked out
// for the old one. Removing a flight the server has (sent and unchanged)
// sends DELETE "flights/<id>/" and waits; any other leaves the device only.
//
// Keys by name: "targetTrip", "originalFly", "tripId" (remote: a trip of
// that id). Main thread only.
#include <memory>
#include <string>

#include "app/net/OstraAPICallDelegate.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/ui/TextField.h"

class OstraFlyInfo;
class OstraNewFlysHotelAPICall;
class OstraTrip;
namespace ui {
class Button;
class Label;
}  // namespace ui

class OstraNewFlyViewController : public OstraViewControllerBase,
                                  public OstraDatePickerViewDelegate,
                                  public RLTripEditCreateViewControllerDelegate,
                                  public ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "OstraNewFlyView";

    static std::shared_ptr<OstraNewFlyViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return "OstraNewFlyViewController"; }

    // The device's rule and the remote rule.
    static bool isValidLocalFlightNumber(const std::string& number);
    static bool isValidRemoteFlightNumber(const std::string& number);
    virtual bool isValidFlightNumber(const std::string& number) const { return isValidLocalFlightNumber(number); }

    std::shared_ptr<OstraTrip> targetTrip;
    std::shared_ptr<OstraFlyInfo> originalFly;
    std::shared_ptr<OstraFlyInfo> editingFly;

    // ---- Outlets ----
    std::shared_ptr<ui::TextField> flightNoField;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<OstraDatePickerViewBase> datePicker;
    std::shared_ptr<ui::Button> removeButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void changeDate();
    void datePickerViewPickDate(OstraDatePickerViewBase& sheet, core::Date date) override;
    // The zone list is not offered here: a zone changes nothing.
    void datePickerViewPickTimezone(OstraDatePickerViewBase& sheet, const core::TimeZone& zone) override;
    virtual void done();
    void deleteFly();
    void flightDeleted();
    void mgrPopupOK() override;
    void mgrPopupCancel() override {}
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    bool isCurrentTrip() const;

protected:
    // The field's number and the sheet's day into the copy, changed now.
    void storeIntoCopy();
    // A new number: a new status record with only the number and the day.
    void dropDetailsIfNumberChanged();
    // The copy replaces the original in the trip's list, sorted by day.
    void putCopyIntoTrip();
    core::Date pickedDate() const;
    // The typed number passes this editor's rule; else an alert says so.
    bool acceptsTypedNumber();
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

class RLRemoteFlyViewController : public OstraNewFlyViewController, public OstraAPICallDelegate {
public:
    static std::shared_ptr<RLRemoteFlyViewController> initWithDefaultView();
    std::string className() const override { return "RLRemoteFlyViewController"; }
    ~RLRemoteFlyViewController() override;
    bool isValidFlightNumber(const std::string& number) const override { return isValidRemoteFlightNumber(number); }
    void done() override;
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;

    std::shared_ptr<OstraNewFlysHotelAPICall> call;
};
