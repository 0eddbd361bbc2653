/*
 * Registers the editing screens by class name together with setters for named values, so a caller
 * can make a screen from its name and hand it a trip, a waypoint or a callback. Screens that
 * accept a bare trip id go through uploadedTrip, which starts a load and passes the filled trip to
 * a callback. Those callbacks may run late and more than once, so each holds its screen weakly and
 * decides for itself what a second answer may change.
 */
#include "app/trip/RemoteEditingClasses.h"

#include <functional>
#include <memory>
#include <string>

#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraEditingTextViewController.h"
#include "app/trip/OstraRemoteTripManagementViewController.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/trip/OstraTripCoverViewController.h"
#include "platform/ui/ClassRegistry.h"

namespace {

// A trip of the server by its id, filled by its waypoints' answer (which may
// come twice: stored, then fresh); for screens opened by id from the runner.
std::shared_ptr<OstraTrip> uploadedTrip(uint64_t tripId, std::function<void(std::shared_ptr<OstraTrip>)> loaded) {
    // The trip is returned at once, before its points are there; `loaded` receives it when they
    // arrive. It is marked as existing on the server before the load starts.
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = tripId;
    trip->setIsCreatedInServer(true);
    trip->shouldUpload = true;
    // With id 0 nothing is requested and `loaded` never runs, so the caller keeps an empty trip.
    if (tripId != 0) OstraTrip::loadTripWaypoints(trip, std::move(loaded), nullptr);
    return trip;
}

}  // namespace

void registerRemoteEditingClasses() {
    OstraEditingTextViewController::registerNib();
    using TextEditor = OstraEditingTextViewController;
    shell::registerOlderScreen<TextEditor>(TextEditor::kClassName)
        .receive<std::string>("originalText", [](TextEditor& s, std::string text) { s.setOriginalText(text); })
        .receive<std::function<void(std::string)>>(
            "doneBlock", [](TextEditor& s, std::function<void(std::string)> done) { s.setDoneAction(done); });

    OstraSelectPhotoViewController::registerNib();
    using Cover = OstraTripCoverViewController;
    shell::registerOlderScreen<Cover>(Cover::kClassName)
        .receive<std::shared_ptr<OstraTripCoverViewControllerDelegate>>(
            "delegate", [](Cover& s, std::shared_ptr<OstraTripCoverViewControllerDelegate> d) { s.delegate = d; })
        .receive<std::shared_ptr<OstraTrip>>("trip",
                                             [](Cover& s, std::shared_ptr<OstraTrip> trip) {
                                                 // A null trip is ignored, because its points are
                                                 // read here.
                                                 if (trip) s.prepareWithWaypoints(trip->points, trip);
                                             })
        .receive<uint64_t>("tripId", [](Cover& s, uint64_t tripId) {
            // The answer can come after the screen is closed; a weak reference lets the screen go
            // and turns the late answer into a no-op.
            std::weak_ptr<Cover> weak = s.sharedAs<Cover>();
            (void)uploadedTrip(tripId, [weak](std::shared_ptr<OstraTrip> trip) {
                if (auto screen = weak.lock()) screen->prepareWithWaypoints(trip->points, trip);
            });
        });

    OstraRemoteTripManagementViewController::registerNib();
    using Settings = OstraRemoteTripManagementViewController;
    shell::registerOlderScreen<Settings>(Settings::kClassName)
        .receive<std::shared_ptr<OstraTrip>>("editTrip",
                                             [](Settings& s, std::shared_ptr<OstraTrip> trip) { s.setTrip(trip); })
        .receive<uint64_t>("tripId", [](Settings& s, uint64_t tripId) {
            // Here the trip reaches the screen only through the callback, so `trip` stays unset
            // until the first answer, and that is what tells the first answer from a later one.
            std::weak_ptr<Settings> weak = s.sharedAs<Settings>();
            (void)uploadedTrip(tripId, [weak](std::shared_ptr<OstraTrip> trip) {
                // The first answer fills the form; a later one leaves what the user typed.
                if (auto screen = weak.lock(); screen && !screen->trip) screen->setTrip(trip);
            });
        });

    // The editor's nib is the waypoint editor's (registered by registerTripClasses).
    using RemoteEditor = OstraRemoteWaypointEditingViewController;
    ui::ClassRegistry::shared()
        .registerClass<RemoteEditor, OstraViewControllerBase>(RemoteEditor::kClassName,
                                                              [] { return RemoteEditor::initWithDefaultView(); })
        .receive<OstraWaypointEditing>("editWaypointWithTrip",
                                       [](RemoteEditor& editor, OstraWaypointEditing value) {
                                           // Whatever the editor had open is cleared before the
                                           // given waypoint goes in, so no state of the earlier
                                           // one carries over.
                                           editor.resetEditingState();
                                           editor.editWaypoint(value.waypoint, value.trip);
                                       })
        .receive<uint64_t>("tripId", [](RemoteEditor& editor, uint64_t tripId) {
            // A new text post of that trip, as the trip's editor opens one; its
            // points arrive for the sorting on success.
            editor.resetEditingState();
            // Set after the reset, so that it cannot undo them, and before editWaypoint opens the
            // post.
            editor.fastMode = true;
            editor.useUserLocation = true;
            // Shared with the callback below, which dates this same object again, so the editor
            // and the callback work on one post.
            auto post = OstraWaypoint::prepareNewWaypoint();
            std::weak_ptr<RemoteEditor> weak = editor.sharedAs<RemoteEditor>();
            // Dated again once the trip's points are here (an ended trip's post joins its last day).
            editor.editWaypoint(post, uploadedTrip(tripId, [weak, post](std::shared_ptr<OstraTrip> trip) {
                auto screen = weak.lock();
                // A date already changed in the editor wins over the computed one. Without such a
                // change, a second answer dates the post once more from the fresher points.
                if (!screen || !trip || screen->waypointDateChanged) return;
                RemoteEditor::datePost(*post, *trip);
                // The editor keeps its own copy of date and zone, so both are brought in line with
                // the post after datePost has changed it.
                screen->waypointDate = *post->date;
                screen->_waypointTimeZone = post->timezone;
                // Before the view is loaded there is nothing to redraw, and the new values are
                // already stored in the editor.
                if (screen->isViewLoaded()) screen->render();
            }));
        });
}
