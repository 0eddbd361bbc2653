/*
 * Shows place pins on a clustering map, taken from the creator's lists when the view loads or from
 * a server answer later. An answer flows from JSON rows to waypoints, then to annotations that
 * replace what the map holds. One callout annotation and one callout view serve each pin in turn:
 * selecting a pin moves the annotation there and adds it to the map, the map asks this delegate
 * for its view, and the callback for added views starts the pop-up. Whether the callout is shown
 * is not stored but read from the map's annotations. The callout objects exist only after
 * viewDidLoad has run with a map.
 */
#include "app/mapscreen/OstraMapShowViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/category/MKMapView+GLogo.h"
#include "app/category/UIFont+Gotham.h"
#include "app/map/OstraCalloutAnnotationView.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/Location.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kMapShowLog = "OstraMapShowViewController";
constexpr double kMapShowBarHeight = 64;
constexpr double kGreenBarHeight = 4;
// Around a cluster's members when a tap zooms in on them.
constexpr double kClusterPadding = 40;

// A whole number >= 0 that fits 64 bits.
std::optional<uint64_t> idAt(const Json& row, size_t i) {
    // The index is not checked here, so the caller must know that the row is long enough;
    // waypointOfRow tests the size first.
    const Json& v = row[i];
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    // Unsigned values also count as integers, so they have to be taken by the test above: read as
    // int64_t, an id of 2^63 or more would come out negative and be refused.
    if (v.is_number_integer()) return v.get<int64_t>() >= 0 ? std::optional<uint64_t>(v.get<int64_t>()) : std::nullopt;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound is 2^64, the first double too large for uint64_t, and casting a value outside
        // the range is undefined. NaN fails the comparisons. So 12.0 gives 12, while 12.5 and -1.0
        // give nothing.
        if (d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d) return static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> numberAt(const Json& array, size_t i) {
    // Unlike idAt this checks the index, so a position with fewer than four numbers is refused and
    // not read past its end.
    if (i >= array.size() || !array[i].is_number()) return std::nullopt;
    const double d = array[i].get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// One row of the answer as a waypoint; nullptr for a row of the wrong shape.
std::shared_ptr<OstraWaypoint> waypointOfRow(const Json& row) {
    // Must come before the indexing below, which has no checks of its own. Elements after the
    // fifth are ignored.
    if (!row.is_array() || row.size() < 5) return nullptr;
    auto id = idAt(row, 0), trip = idAt(row, 1);
    const Json &photo = row[2], &text = row[3], &where = row[4];
    if (!id || !trip || !(photo.is_null() || photo.is_string()) || !(text.is_null() || text.is_string()) ||
        !where.is_array())
        return nullptr;
    // The row puts longitude first, while the coordinates built below take latitude first: [24.9,
    // 60.2, 24.8, 60.1] gives the coordinate {60.2, 24.9} and the real coordinate {60.1, 24.8}.
    auto lng = numberAt(where, 0), lat = numberAt(where, 1), realLng = numberAt(where, 2), realLat = numberAt(where, 3);
    if (!lng || !lat || !realLng || !realLat) return nullptr;

    auto w = std::make_shared<OstraWaypoint>();
    w->remoteId = *id;
    w->travelId = *trip;
    const std::string address = photo.is_string() ? photo.get<std::string>() : std::string();
    // An empty string counts as no photo, just like null, and makes a text waypoint. Both types
    // set here are ones that showCalloutFor accepts.
    if (!address.empty()) {
        w->image_s = core::Url::fromString(address);
        w->setType(OstraWaypointType::Photo);
    } else {
        w->setType(OstraWaypointType::Text);
    }
    w->note = text.is_string() ? text.get<std::string>() : std::string();
    w->setCoordinateOnly({*lat, *lng});
    w->setRealCoordinate({*realLat, *realLng});
    return w;
}

}  // namespace

// ---- Making ------------------------------------------------------------------------

std::shared_ptr<OstraMapShowViewController> OstraMapShowViewController::initWithDefaultView() {
    return initWithNibName<OstraMapShowViewController>(kNibName);
}

std::shared_ptr<OstraMapShowViewController> OstraMapShowViewController::initForSignedInUser() {
    auto screen = initWithDefaultView();
    // The user is taken when the screen is made, not when the fetch runs. If there is none,
    // fetchPoints logs a warning and sends nothing.
    screen->userInfo = OstraModel::sharedInstance()->currentUserInfo();
    screen->fetchPointsWhenShown = true;
    return screen;
}

void OstraMapShowViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        // The height leaves out the bar: a screen 568 high gives a view of 504.
        const double w = bounds.width(), h = bounds.height() - kMapShowBarHeight;
        auto view = ui::View::create({0, 0, w, h});
        auto map = geo::ClusteringMapView::create({0, 0, w, h});
        map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto bar = ui::View::create({0, 0, w, kGreenBarHeight});
        bar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
        view->addSubview(map);
        // Added after the map, so the strip is drawn over the map's top edge.
        view->addSubview(bar);
        if (auto screen = nibOwner<OstraMapShowViewController>(owner)) {
            screen->map = map;
            screen->greenbar = bar;
        }
        return {ui::Value(view)};
    });
}

void OstraMapShowViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Without the map outlet the callout objects are not made either, which is why the other
    // methods test the map before they use them.
    if (!map) return;
    // Set before any pin is added, so that the map asks this object for the views of the first
    // pins too.
    map->delegate = std::static_pointer_cast<geo::MapViewDelegate>(sharedAs<OstraMapShowViewController>());
    // The two lists are not merged: the whole-world pins are used only when the creator gave no
    // annotations.
    map->addAnnotations(annotations.empty() ? wholeWorldPins : annotations);
    // The fit has only the map to go by, so it follows the adding of the pins.
    GLogo::zoomToFitAnimated(*map, false);
    calloutAnnotation_ = std::make_shared<OstraCalloutAnnotation>();
    calloutAnnotationView_ = OstraCalloutAnnotationView::initWithAnnotation(calloutAnnotation_, kCalloutIdentifier);
    // The callout stands over its pin, never inside a cluster.
    map->setAnnotationsToIgnore({calloutAnnotation_});
    if (greenbar) greenbar->setBackgroundColor(gfx::RGB(74, 189, 204));
}

void OstraMapShowViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // This runs again whenever the user comes back, for example from the trip page. The flag is
    // set before the fetch, so a first fetch that fails is not repeated from here.
    if (fetchPointsWhenShown && !fetchedOnce_) {
        fetchedOnce_ = true;
        fetchPoints();
    }
}

// ---- Places ------------------------------------------------------------------------

void OstraMapShowViewController::fetchPoints() {
    RL_ASSERT_MAIN_THREAD();
    // A late answer for an earlier region would otherwise replace the pins of this one. The
    // cancelling happens even when the check below then stops the new fetch.
    if (accessor()) accessor()->cancelAllRequests();
    if (!map || !userInfo) {
        core::logWarning(kMapShowLog, "no map or no user whose places to fetch");
        return;
    }
    const geo::CoordinateRegion region = map->region();
    const geo::Coordinate centre = region.center;
    // Measures the whole latitude span northward, which is twice the way from the centre to the
    // top edge: a span of 0.1 degrees gives a radius of about 11 km, with the edge about 5.5 km
    // away.
    const double radius = geo::distanceBetween(centre, {centre.latitude + region.span.latitudeDelta, centre.longitude});
    auto request = requestWithUrl(ostraAPIBase() + "/" +
                                  core::format("users/%@/places/?point=%@,%@&radius=%@&detail=1", userInfo->userId,
                                               centre.longitude, centre.latitude, radius));
    // succeedCallback knows the places answer by this tag and ignores requests with another one.
    request->tag = kPlacesRequestTag;
    startAsyncRequest(request);
}

std::vector<std::shared_ptr<OstraMapAnnotationBase>> OstraMapShowViewController::annotationsWithPlaces(
    const Json& answer) {
    std::vector<std::shared_ptr<OstraMapAnnotationBase>> out;
    const Json* items = answer.is_object() ? core::field(answer, "items") : nullptr;
    if (!items || !items->is_array()) return out;
    out.reserve(items->size());
    for (const Json& row : *items)
        if (auto w = waypointOfRow(row)) out.push_back(OstraMapAnnotationBase::initWithTravelItem(std::move(w)));
    return out;
}

void OstraMapShowViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                 std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kPlacesRequestTag || !map) return;
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (!answer) return;  // no JSON at all: as a failure, nothing changes
    auto pins = annotationsWithPlaces(*answer);

    // Both values are read before the pins are removed, because the callout is among the map's
    // annotations and goes with them; asked afterwards, isCalloutShown would say no.
    const bool calloutWasShown = isCalloutShown();
    auto shownWaypoint = calloutAnnotation_->selectedWaypoint();
    map->removeAnnotations(map->annotations());
    annotations.assign(pins.begin(), pins.end());
    map->addAnnotations(annotations);
    if (!calloutWasShown || !shownWaypoint) return;
    // The refresh made new pin objects, so the old pin cannot be found by pointer and the waypoint
    // id is compared instead.
    auto same = std::find_if(pins.begin(), pins.end(), [&](const auto& pin) {
        return pin->waypoint() && pin->waypoint()->remoteId == shownWaypoint->remoteId;
    });
    if (same == pins.end()) {
        // The callout is already off the map; this lets go of the selected pin, which is gone as
        // well.
        calloutAnnotation_->setSelectedAnnotation(nullptr);
        return;
    }
    calloutAnnotation_->setSelectedAnnotation(*same);
    // The place may have moved since the last answer. Pin and position are set before the callout
    // is added again, as adding it brings up its view.
    calloutAnnotation_->setCoordinate((*same)->coordinate());
    map->addAnnotation(calloutAnnotation_);
}

// ---- Views -------------------------------------------------------------------------

const char* OstraMapShowViewController::clusterImageName(size_t count) {
    // Tested from the largest down, so the first match decides: 5 gives picture 1, 6 to 9 picture
    // 2, 10 to 19 picture 3, 20 to 39 picture 4.
    if (count >= 40) return "pin_cluster_5.png";
    if (count >= 20) return "pin_cluster_4.png";
    if (count >= 10) return "pin_cluster_3.png";
    if (count >= 6) return "pin_cluster_2.png";
    return "pin_cluster_1.png";
}

std::shared_ptr<geo::AnnotationView> OstraMapShowViewController::annotationViewWithOCAnnotation(
    const std::shared_ptr<geo::ClusterAnnotation>& cluster) {
    // A recycled view still carries the picture and count of its former cluster, so both are set
    // again below whichever way the view was obtained.
    auto view = map->dequeueReusableAnnotationView(kClusterIdentifier);
    if (view)
        view->setAnnotation(cluster);
    else
        view = geo::AnnotationView::create(cluster, kClusterIdentifier);
    view->setImage(ui::imageNamed(clusterImageName(cluster->count())));
    // Found by its tag, the label of a recycled view is used again; adding a new one each time
    // would stack counts on top of each other.
    auto label = std::dynamic_pointer_cast<ui::Label>(view->viewWithTag(kClusterLabelTag));
    if (!label) {
        label = ui::Label::create(view->bounds());
        label->tag = kClusterLabelTag;
        label->setBackgroundColor(gfx::Color::clear());
        label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                  ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
        label->setFont(Gotham::gothamBoldWithSize(10));
        label->textAlignment = gfx::TextAlignment::Center;
        label->textColor = gfx::Color::white();
        view->addSubview(label);
    }
    // Taken from the bounds after the picture is set, so that the label follows a view whose size
    // has changed.
    label->setFrame(view->bounds());
    label->setText(std::to_string(cluster->count()));
    return view;
}

std::shared_ptr<geo::AnnotationView> OstraMapShowViewController::mapViewViewForAnnotation(
    geo::MapView&, const geo::AnnotationPtr& annotation) {
    // Compared by identity and before the other cases, since the callout has its one lasting view
    // and must not get a pin's.
    if (annotation == calloutAnnotation_) {
        // Lifted above the pin, as on the trip maps.
        calloutAnnotationView_->setCenterOffset({2, -95});
        return calloutAnnotationView_;
    }
    if (auto cluster = std::dynamic_pointer_cast<geo::ClusterAnnotation>(annotation))
        return annotationViewWithOCAnnotation(cluster);
    // Returning no view leaves the user's own position to the map's standard marker.
    if (std::dynamic_pointer_cast<geo::UserLocation>(annotation)) return nullptr;
    auto view = map->dequeueReusableAnnotationView(kPinIdentifier);
    if (view)
        view->setAnnotation(annotation);
    else
        view = geo::AnnotationView::create(annotation, kPinIdentifier);
    // The picture comes before the offset, which is worked out from the view's bounds: a view 40
    // high moves up by 20, so its bottom edge lies on the coordinate.
    view->setImage(ui::imageNamed("map_simplepin.png"));
    // The pin's tip marks the place.
    view->setCenterOffset({0, -view->bounds().height() / 2});
    return view;
}

void OstraMapShowViewController::mapViewDidAddAnnotationViews(
    geo::MapView&, const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    // The pop-up waits until the map has added the callout view; batches holding only pins or
    // clusters do nothing here.
    if (std::find(views.begin(), views.end(), calloutAnnotationView_) != views.end()) popupCalloutAnnotationView();
}

void OstraMapShowViewController::mapViewDidSelectAnnotationView(geo::MapView&,
                                                                const std::shared_ptr<geo::AnnotationView>& view) {
    RL_ASSERT_MAIN_THREAD();
    const auto annotation = view->annotation();
    if (annotation == calloutAnnotation_) {
        calloutSelected();
        // Tappable again when the user comes back.
        map->deselectAnnotation(calloutAnnotation_, false);
        return;
    }
    if (auto cluster = std::dynamic_pointer_cast<geo::ClusterAnnotation>(annotation)) {
        // The null rectangle is the neutral start of a union, so the box grows from the members
        // alone and not from the map's origin.
        geo::MapRect box = geo::kMapRectNull;
        for (const auto& member : cluster->members())
            box = geo::MapRectUnion(box, geo::MapRectForPoint(geo::MapPointForCoordinate(member->coordinate())));
        // Left selected, the cluster would not report a second tap.
        map->deselectAnnotation(cluster, false);
        map->setVisibleMapRect(box, {kClusterPadding, kClusterPadding, kClusterPadding, kClusterPadding}, true);
        return;
    }
    showCalloutFor(annotation);
}

void OstraMapShowViewController::showCalloutFor(const geo::AnnotationPtr& pin) {
    // Anything but a place pin, such as the user's position, ends up with no waypoint, so
    // selecting it only closes an open callout.
    auto place = std::dynamic_pointer_cast<OstraMapAnnotationBase>(pin);
    auto waypoint = place ? place->waypoint() : nullptr;
    // Taken off before it is moved, so that adding it again counts as a new annotation and the
    // pop-up runs for the next pin too.
    if (isCalloutShown()) map->removeAnnotation(calloutAnnotation_);
    if (!waypoint) return;
    const auto type = waypoint->type();
    // The former selection stays set on this way out, so a selected waypoint alone does not mean
    // that the callout is visible.
    if (type != OstraWaypointType::Photo && type != OstraWaypointType::Text) return;
    calloutAnnotation_->setCoordinate(pin->coordinate());
    calloutAnnotation_->setSelectedAnnotation(pin);
    map->addAnnotation(calloutAnnotation_);
}

bool OstraMapShowViewController::isCalloutShown() const {
    if (!map || !calloutAnnotation_) return false;
    // Searches all the annotations on each call, so the answer also holds after the map was
    // emptied by a refresh.
    const auto all = map->annotations();
    return std::find(all.begin(), all.end(), calloutAnnotation_) != all.end();
}

void OstraMapShowViewController::popupCalloutAnnotationView() {
    if (calloutAnnotationView_) calloutAnnotationView_->popupCallout();
}

void OstraMapShowViewController::calloutSelected() {
    RL_ASSERT_MAIN_THREAD();
    // The selection can outlast the callout, so a call without a visible callout must not open a
    // page.
    if (!isCalloutShown()) return;
    if (auto page = OstraCustomAnnotationMapWithCallout::tripPageAtWaypoint(calloutAnnotation_->selectedWaypoint()))
        switchToController(page, true);
}
