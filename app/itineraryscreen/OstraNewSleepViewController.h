#pragma once
// The hotel stay editors: a hotel, a check-in and a check-out day and a
// price with its currency, edited on a copy and stored through the trip's
// stay pool on OK (which merges a stay equal to another and keeps the
// trip's default currency).
//
//   OstraNewSleepViewController         the current trip's stays; the sync
//                                       service uploads them later
//   RLRemoteSleepViewController         an uploaded trip's stays, sent at once;
//                                       also checkInHotel, the way a search
//                                       opens an editor for a picked hotel
//   OstraEditWaypointSleepViewController the stay a waypoint is linked to
//
// OK goes back to the screen that asked: a point-of-interest search (the
// screen below it hears didLinkTo), the waypoint editor (didLinkTo), or the
// photo place picker (the screen below it hears didSelectPOI with the stay's
// local id on the hotel); else one screen back. Removing a stay the server
// has (a server id) sends DELETE "trips/hotels/<id>/" and waits; one it
// never had leaves the device's list only.
//
// Keys by name: "targetTrip", "originalSleep", "poi", "tripId" (an uploaded
// trip of that id, only its id: a new stay), "checkInDate" (with "poi" and
// no "originalSleep": a new stay at that hotel, one night from that day).
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/itineraryscreen/OstraPriceInputView.h"
#include "app/itineraryscreen/OstraSleepDateView.h"
#include "app/net/OstraAPICallDelegate.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"
#include "platform/core/Date.h"

class OstraHotelInfo;
class OstraNewFlysHotelAPICall;
class OstraPOI;
class OstraSleepInfo;
class OstraTrip;
namespace ui {
class Button;
class Label;
}  // namespace ui

class OstraNewSleepViewController : public OstraViewControllerBase,
                                    public OstraSleepDateViewDelegate,
                                    public OstraSearchPOIDelegate,
                                    public OstraDatePickerViewDelegate,
                                    public OstraPriceInputViewDelegate,
                                    public RLTripEditCreateViewControllerDelegate {
public:
    static constexpr const char* kNibName = "OstraNewSleepViewController";
    static constexpr int kHotelSheetTag = 1;

    static std::shared_ptr<OstraNewSleepViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return "OstraNewSleepViewController"; }

    std::shared_ptr<OstraTrip> targetTrip;
    std::shared_ptr<OstraSleepInfo> originalSleep;
    std::shared_ptr<OstraSleepInfo> editingSleep;
    std::shared_ptr<OstraPOI> poi;
    // A new stay at `poi` starts this day (see newStayAt).
    std::optional<core::Date> checkInDate;

    // A new stay at the hotel `poi`: one night from `checkin`, else from the
    // trip's start (ended) or today; in the money of the hotel's country,
    // else the trip's last.
    static std::shared_ptr<OstraSleepInfo> newStayAt(const std::shared_ptr<OstraPOI>& poi, OstraTrip& trip,
                                                     std::optional<core::Date> checkin);

    // ---- Outlets ----
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<OstraSleepDateView> checkinDate, checkoutDate;
    std::shared_ptr<ui::Label> hotelNameLabel;
    std::shared_ptr<OstraPriceInputView> priceInput;
    std::shared_ptr<OstraDatePickerViewBase> datePicker;
    std::shared_ptr<ui::Button> removeButton;

    void viewDidLoad() override;
    void doChooseHotel();
    void OstraSleepDateViewClicked(OstraSleepDateView& view) override;
    void datePickerViewPickDate(OstraDatePickerViewBase& sheet, core::Date date) override;
    // The zone list is not offered here: a zone changes nothing.
    void datePickerViewPickTimezone(OstraDatePickerViewBase& sheet, const core::TimeZone& zone) override;
    void priceViewDidSetPrice(float price, const std::string& unit) override;
    std::shared_ptr<ui::View> priceInputHostView() override { return view(); }
    void didSelectPOI(const std::shared_ptr<OstraPOI>& poi) override;
    void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) override { (void)sleep; }
    virtual void done();
    void deleteSleep();
    void hotelDeleted();
    void vBack() override;
    void mgrPopupOK() override;
    void mgrPopupCancel() override {}
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;

    // The date views show the stay's days again.
    void showDates();
    // The working copy's hotel, price, currency and days from the form.
    bool storeFormIntoCopy();
    // The trip is the app's current trip.
    bool isCurrentTrip() const;

protected:
    enum class Asker { Search, WaypointEditor, PhotoPicker, None };
    // Goes back to the screen that asked (see above); the photo place picker
    // counts unless `withPhotoPicker` is false.
    void returnToAsker(bool withPhotoPicker);
    // The form's stay through the trip's pool: an edit of the original, or a
    // new stay (which may merge); the pool's stay becomes editingSleep.
    void storeThroughPool(bool editOriginal);
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::weak_ptr<OstraSleepDateView> slelectDateView_;
};

class RLRemoteSleepViewController : public OstraNewSleepViewController, public OstraAPICallDelegate {
public:
    static std::shared_ptr<RLRemoteSleepViewController> initWithDefaultView();
    std::string className() const override { return "RLRemoteSleepViewController"; }
    ~RLRemoteSleepViewController() override;

    void done() override;
    void apiCallSucceed(std::shared_ptr<OstraAPICall> call) override;
    void apiCallFailed(std::shared_ptr<OstraAPICall> call, int errorCode) override;
    // Builds the real editor for `poi` on `targetTrip` (the current trip's
    // editor for the current trip) and pushes it: check-in the date the
    // context holds under `dateKey`, else from the trip; check-out a day
    // after check-in. The editor pushed, or nullptr.
    std::shared_ptr<OstraNewSleepViewController> checkInHotel(int dateKey);

    std::shared_ptr<OstraNewFlysHotelAPICall> call;
};

class OstraEditWaypointSleepViewController : public OstraNewSleepViewController {
public:
    static std::shared_ptr<OstraEditWaypointSleepViewController> initWithDefaultView();
    std::string className() const override { return "OstraEditWaypointSleepViewController"; }
    void done() override;
};
