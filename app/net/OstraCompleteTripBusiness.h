#pragma once
// Ends a trip from a screen (POST "trips/end/" with "time", its end date or
// now, "id", and an optional photo, first saved to the album). On success,
// on the phone, a trip answer with mileage above 0 brings up the prompt to
// share the new mileage; the prompt keeps the request alive while it is up
// (until it is answered or dismissed; an alert dropped unanswered takes the
// request with it). The delegate, then the finish block, hear the outcome (false
// after failure and cancel).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraBusinessRequest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"

class OstraCompleteTripBusiness;
class OstraTrip;
class OstraWaypoint;

class OstraCompleteTripBusinessDelegate {
public:
    virtual ~OstraCompleteTripBusinessDelegate() = default;
    virtual void completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness> request, bool succeed) = 0;
};

class OstraCompleteTripBusiness : public OstraBusinessRequest, public ui::AlertViewDelegate {
public:
    using FinishBlock = std::function<void(bool succeed)>;

    // Sets the trip and the delegate, then ends the trip without a photo.
    void completeTrip(std::shared_ptr<OstraTrip> trip, std::shared_ptr<OstraCompleteTripBusinessDelegate> delegate);
    void completeTripWithImage(std::optional<gfx::Image> image);
    // The static-map query of a path: start marker, photo and text markers,
    // and the encoded polyline of the waypoints, percent-escaped.
    static std::string stringForWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints);
    // Where the marker icons (images/s.png, p.png, t.png) live. Configuration.
    static void setMarkerIconHost(std::string host);
    static std::string markerIconHost();

    std::shared_ptr<OstraCompleteTripBusinessDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<OstraCompleteTripBusinessDelegate>& delegate);

    std::shared_ptr<OstraTrip> handlingTrip;
    FinishBlock finishBlock;
    // Kept alive by its mileage prompt.
    bool holdingSelf() const;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failWithRequest(std::shared_ptr<OstraJsonRequest> request) override;
    void cancelWithRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    void report(OstraRequestOutcome outcome);
    std::weak_ptr<OstraCompleteTripBusinessDelegate> delegate_;
    std::weak_ptr<ui::AlertView> prompt_;
};
