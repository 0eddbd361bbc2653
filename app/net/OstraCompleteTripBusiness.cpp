/*
 * Ends a trip for a screen and, separately, builds the map query for a list of waypoints.
 * completeTrip() stores the trip and delegate, completeTripWithImage() posts them, and the request
 * hooks funnel the outcome into report(). A success may first bring up the mileage prompt, whose
 * onClick closure owns this object until the dismissal clears it. stringForWaypoints() uses no
 * request state; it relies on the local polyline and marker helpers and on the process-wide icon
 * host.
 */
#include "app/net/OstraCompleteTripBusiness.h"

#include <cmath>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/Strings.h"
#include "platform/media/PhotoLibrary.h"

namespace {

// The icon paths are appended with their own leading slash, so a host is given without a trailing
// one.
constexpr const char* kDefaultIconHost = "http://media.roamlight.com";

// Created on first use and never freed, so it stays usable while other statics are destroyed at
// exit.
core::ResettableValue<std::string>& iconHostSetting() {
    static auto& setting = *new core::ResettableValue<std::string>(kDefaultIconHost);
    return setting;
}

// One signed value of the encoded-polyline format.
void encodeValue(long long value, std::string& out) {
    // Moves the sign into the lowest bit so that small steps of either sign stay short: 1 becomes
    // 2, -1 becomes 1. The shift is done on the unsigned type, where it is defined for negative
    // input too.
    unsigned long long v = value < 0 ? ~(static_cast<unsigned long long>(value) << 1)
                                     : static_cast<unsigned long long>(value) << 1;
    // Five bits at a time, lowest group first; 0x20 says that more follow and 63 moves the result
    // into printable characters. For the value 100, v is 200: the low group 8 gives 40 + 63 = 103,
    // "g", and the remaining 6 gives 69, "E".
    while (v >= 0x20) {
        out.push_back(static_cast<char>((0x20 | (v & 0x1f)) + 63));
        v >>= 5;
    }
    // The last group is below 0x20 and so carries no continuation bit. A zero step skips the loop
    // and is written as "?".
    out.push_back(static_cast<char>(v + 63));
}

// The published encoded-polyline algorithm, except that each coordinate
// times 100000 is rounded down.
std::string encodedPolyline(const std::vector<geo::Coordinate>& coordinates) {
    std::string out;
    // Starting from zero makes the first pair absolute; each later pair is a step from the point
    // before.
    long long lastLat = 0, lastLng = 0;
    for (const auto& c : coordinates) {
        // Floor also goes down for negative values: -100001.1 becomes -100002, where a plain cast
        // would give -100001.
        long long lat = static_cast<long long>(std::floor(c.latitude * 100000));
        long long lng = static_cast<long long>(std::floor(c.longitude * 100000));
        encodeValue(lat - lastLat, out);
        encodeValue(lng - lastLng, out);
        // Keeps the rounded integers, not the coordinates, so rounding errors do not add up along
        // the path.
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

std::string markers(const std::string& icon, const std::vector<std::string>& places) {
    // Without places the whole group is left out, icon included.
    if (places.empty()) return "";
    return core::format("markers=shadow:false|icon:%@|%@", icon, core::join(places, "|"));
}

}  // namespace

void OstraCompleteTripBusiness::setMarkerIconHost(std::string host) { iconHostSetting().set(std::move(host)); }
std::string OstraCompleteTripBusiness::markerIconHost() { return iconHostSetting().get(); }

// The delegate is held weakly, so its owner must keep it alive to hear the outcome.
void OstraCompleteTripBusiness::setDelegate(const std::shared_ptr<OstraCompleteTripBusinessDelegate>& delegate) {
    delegate_ = delegate;
    rememberDelegate(delegate);
}

void OstraCompleteTripBusiness::completeTrip(std::shared_ptr<OstraTrip> trip,
                                             std::shared_ptr<OstraCompleteTripBusinessDelegate> delegate) {
    handlingTrip = std::move(trip);
    setDelegate(delegate);
    completeTripWithImage(std::nullopt);
}

// Reads handlingTrip, so that has to be set first; without a trip it posts the id 0 and the
// present time.
void OstraCompleteTripBusiness::completeTripWithImage(std::optional<gfx::Image> image) {
    auto request = requestWithPath("trips/end/");
    request->titleForErrorMsg = core::localized("ERROR_END_TRIP_FAIL");
    core::Date end = handlingTrip && handlingTrip->endDate ? *handlingTrip->endDate : core::Date::now();
    request->setPostValue(end.timeIntervalSince1970(), "time");
    request->setPostValue(handlingTrip ? handlingTrip->travelId : uint64_t(0), "id");
    if (image) {
        // The empty callback ignores the album's result: the upload goes ahead whether or not the
        // photo could be saved.
        media::PhotoLibrary::create()->writeImageToSavedPhotosAlbum(*image, image->orientation(),
                                                                    [](auto, auto) {});
        request->attachImage(*image, "photo");
    }
    startRequest();
}

std::string OstraCompleteTripBusiness::stringForWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints) {
    std::vector<std::string> photos, texts;
    std::vector<geo::Coordinate> path;
    for (const auto& w : waypoints) {
        // A null waypoint gets neither a marker nor a point on the path.
        if (!w) continue;
        const auto& c = w->coordinate();
        std::string place = core::format("%.4f,%.4f", c.latitude, c.longitude);
        // A waypoint with both photo and text gets the photo marker only; one with neither still
        // counts for the path.
        if (w->hasPhoto())
            photos.push_back(place);
        else if (w->hasText())
            texts.push_back(place);
        path.push_back(c);
    }
    // Must come before front() is used, which is undefined on an empty vector.
    if (path.empty()) return "";
    // The path starts with the first waypoint, then every waypoint in order.
    path.insert(path.begin(), path.front());
    std::string host = markerIconHost();
    std::string query = core::format(
        "markers=shadow:false|icon:%@|%.4f,%.4f&%@&%@&path=color:0x0695f8ff|weight:4|enc:%@", host + "/images/s.png",
        path.front().latitude, path.front().longitude, markers(host + "/images/p.png", photos),
        markers(host + "/images/t.png", texts), encodedPolyline(path));
    return core::percentEscapePath(query);
}

void OstraCompleteTripBusiness::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                   std::shared_ptr<OstraJsonResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // This trip only decides on the prompt and words it; handlingTrip is not changed here.
    auto trip = OstraTrip::travelInfoFromDict(answer);
    bool phone = core::Device::idiom() != core::Idiom::Pad;
    if (phone && trip && trip->mileage > 0) {
        bool chinese = OstraModel::sharedInstance()->chinese;
        std::string name = trip->name().value_or("");
        std::string text = chinese ? core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", name, trip->mileage)
                                   : core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", trip->mileage, name);
        auto self = std::static_pointer_cast<OstraCompleteTripBusiness>(shared_from_this());
        auto alert = ui::AlertView::create(std::nullopt, text, std::static_pointer_cast<ui::AlertViewDelegate>(self),
                                           core::localized("LATER"), {core::localized("SHARE_NOW")});
        // The alert holds the request, never the other way round: its delegate is weak.
        alert->onClick = [self](ui::AlertView&, int) {};
        prompt_ = alert;
        alert->show();
    }
    // Does not wait for the prompt: the delegate hears of the success while the alert may still be
    // up.
    report(OstraRequestOutcome::Succeeded);
}

// A living alert is not enough: the dismissal empties onClick, and from then on the alert no
// longer owns this object.
bool OstraCompleteTripBusiness::holdingSelf() const {
    auto alert = prompt_.lock();
    return alert && alert->onClick;
}

void OstraCompleteTripBusiness::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index == alert.firstOtherButtonIndex())
        if (auto& share = OstraServicesHooks::shared().shareNewMilageWithTrip) share(handlingTrip);
}

void OstraCompleteTripBusiness::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    // Answered or dismissed from code: the alert lets go. Its dismissal
    // holds this delegate until it returns.
    alert.onClick = nullptr;
}

void OstraCompleteTripBusiness::failWithRequest(std::shared_ptr<OstraJsonRequest>) {
    report(OstraRequestOutcome::Failed);
}
void OstraCompleteTripBusiness::cancelWithRequest(std::shared_ptr<OstraJsonRequest>) {
    report(OstraRequestOutcome::Failed);
}

// The local self keeps the object alive through both calls. Without it, a delegate that drops the
// last reference would destroy finishBlock before it is tested.
void OstraCompleteTripBusiness::report(OstraRequestOutcome outcome) {
    const bool succeed = outcome == OstraRequestOutcome::Succeeded;
    auto self = std::static_pointer_cast<OstraCompleteTripBusiness>(shared_from_this());
    if (auto d = delegate_.lock()) d->completeTripRequestFinished(self, succeed);
    if (finishBlock) finishBlock(succeed);
}
