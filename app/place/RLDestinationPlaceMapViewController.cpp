/*
 * Asks the service where one place lies and frames the map by the answer. loadModel sends the
 * request, succeedCallback keeps what readLocation accepts in coordinate and coordinateSpan, and
 * the base screen then handles the answer. adjustMapZoom turns the two fields into the map's
 * region. The coordinate starts out invalid and is replaced only by a usable answer, which is how
 * the drawing step knows whether there is anything to frame.
 */
#include "app/place/RLDestinationPlaceMapViewController.h"

#include <cmath>

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/place/PlaceListSupport.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Takes a JSON number or a string that is a number to its last character: "12.5" gives 12.5, while
// "12.5km" stops after 4 of 6 characters and gives nullopt. Empty or out-of-range text makes stod
// throw, which also ends as nullopt.
std::optional<double> placeMapNumber(const Json& object, const char* key) {
    const Json* value = core::field(object, key);
    if (!value) return std::nullopt;
    double number = 0;
    if (value->is_number()) number = value->get<double>();
    else if (value->is_string()) {
        try {
            size_t used = 0;
            const std::string& text = value->get_ref<const std::string&>();
            number = std::stod(text, &used);
            if (used != text.size()) return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // stod reads "nan" and "inf" too. A NaN must stop here, because every comparison with it is
    // false and it would pass the range check in placeMapPoint.
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// A corner or the location: both numbers, in range.
std::optional<geo::Coordinate> placeMapPoint(const Json& parent, const char* key) {
    const Json* object = core::field(parent, key);
    if (!object || !object->is_object()) return std::nullopt;
    auto lat = placeMapNumber(*object, "lat");
    auto lng = placeMapNumber(*object, "lng");
    if (!lat || !lng || std::fabs(*lat) > 90 || std::fabs(*lng) > 180) return std::nullopt;
    return geo::Coordinate{*lat, *lng};
}

}  // namespace

void RLDestinationPlaceMapViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    // The name is dropped first, so a repeated call registers the class afresh.
    registry.unregisterClass(kClassName);
    if (!ui::Nib::exists(kNibName)) registerNib();
    registry.registerClass<RLDestinationPlaceMapViewController, OstraViewControllerBase>(kClassName,
                                                                                          [] { return create(); })
        .property("place", &RLDestinationPlaceMapViewController::place)
        .anyValue("poiId", [](RLDestinationPlaceMapViewController& screen, const ui::Value& value) {
            Json id;
            if (auto number = value.get<uint64_t>()) id = *number;
            else if (auto text = value.get<std::string>()) id = *text;
            else return;
            // A bare identifier carries no type, so the place is made with type 5. A value that is
            // neither a number nor text leaves the screen's place untouched.
            screen.place = PlaceLists::placeWithTypeAndId(5, id);
        });
}

std::shared_ptr<RLDestinationPlaceMapViewController> RLDestinationPlaceMapViewController::create() {
    return initWithNibName<RLDestinationPlaceMapViewController>(kNibName);
}

std::optional<std::string> RLDestinationPlaceMapViewController::locationPath(const OstraPlace& target) {
    auto key = PlaceLists::placeKey(target);
    if (!key) return std::nullopt;
    return "destination/place/" + *key + "/location/";
}

std::optional<RLDestinationPlaceMapViewController::Located> RLDestinationPlaceMapViewController::readLocation(
    const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto at = placeMapPoint(answer, "location");
    if (!at) return std::nullopt;
    Located out;
    out.coordinate = *at;
    const Json* viewport = core::field(answer, "viewport");
    if (viewport && viewport->is_object()) {
        auto northeast = placeMapPoint(*viewport, "northeast");
        auto southwest = placeMapPoint(*viewport, "southwest");
        // Both corners are needed, otherwise the span keeps its default and the location still
        // counts. Latitudes 48.9 and 48.8 give a delta of 0.1 whichever corner holds the larger
        // one.
        if (northeast && southwest)
            out.span = {std::fabs(northeast->latitude - southwest->latitude),
                        std::fabs(northeast->longitude - southwest->longitude)};
    }
    return out;
}

geo::CoordinateSpan RLDestinationPlaceMapViewController::shownSpan(const geo::CoordinateSpan& span) {
    // One small side replaces both: {0.005, 0.2} becomes {0.01, 0.01}, not {0.01, 0.2}.
    if (span.latitudeDelta < kMinimumDelta || span.longitudeDelta < kMinimumDelta) return {kMinimumDelta, kMinimumDelta};
    return span;
}

void RLDestinationPlaceMapViewController::viewDidLoad() {
    // Set before the base's viewDidLoad, so that nothing it starts can find a usable coordinate
    // yet.
    coordinate = geo::kCoordinateInvalid;
    locationAsTitle = place ? place->name : std::string();
    OstraLocationViewController::viewDidLoad();
    // Done after the base's set-up, so this title and the empty right side replace whatever it put
    // there.
    setOstraTitle(place ? place->name : std::string());
    navigationItem()->setRightBarButtonItem(nullptr);
}

void RLDestinationPlaceMapViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUD();
    auto path = place ? locationPath(*place) : std::nullopt;
    // No callback will come without a request, so this exit has to take the overlay down itself.
    if (!path) {
        core::logWarning(kClassName, "the place has no identifier to ask its location by");
        hideWVProgressHUD();
        return;
    }
    startAsyncRequest(requestWithUrl(ostraAPIBase() + "/" + *path));
}

void RLDestinationPlaceMapViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                          std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    if (auto located = readLocation(PlaceLists::answerObject(response))) {
        // Both fields are stored before the base sees the answer, so that what it draws uses the
        // new location. An unusable answer leaves them as they were and still goes to the base.
        coordinate = located->coordinate;
        coordinateSpan = located->span;
    } else {
        core::logWarning(kClassName, "the location answer holds no usable location");
    }
    OstraLocationViewController::succeedCallback(request, response);
}

void RLDestinationPlaceMapViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                                       std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    OstraLocationViewController::failCallback(request, error, response);
}

void RLDestinationPlaceMapViewController::adjustMapZoom() {
    RL_ASSERT_MAIN_THREAD();
    if (!map || !geo::CoordinateIsValid(coordinate)) return;
    // The widened span is written back to the field; running this again gives the same result.
    coordinateSpan = shownSpan(coordinateSpan);
    map->setRegion(geo::CoordinateRegion{coordinate, coordinateSpan}, false).ignore();
}
