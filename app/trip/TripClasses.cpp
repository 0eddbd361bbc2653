/*
 * Makes the trip pages, their rows and the waypoint editor available by class name. A call first
 * runs the registrations that may be repeated, then stops if the waypoint editor is already known;
 * the rest is therefore done once. The factories run when something is made by name, not at
 * registration, so those that use the current trip look it up at that moment.
 */
#include "app/trip/TripClasses.h"

#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraRemoteTripEditingViewController.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/OstraWaypointEditingCell.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/RLLocalPreviewMapController.h"
#include "app/trip/RLLocalPreviewNewMapControllerViewController.h"
#include "app/trip/RLLocalTripViewController.h"
#include "app/trip/RLPhoneTripEditOverviewTableViewCell.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/trip/RLTripEditSettingsViewController.h"
#include "app/trip/RLTripTipCell.h"
#include "app/trip/RLWaypointEditingReviewCell.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "app/trip/RemoteEditingClasses.h"
#include "platform/ui/ClassRegistry.h"

void registerTripClasses() {
    auto& registry = ui::ClassRegistry::shared();
    // This runs before the waypoint editor's nib is registered further down, although the remote
    // editor uses that nib. The order works because the remote editor is built only when its
    // factory is called, so no screen may be made by name until this whole function has returned.
    registerRemoteEditingClasses();
    // Registering the page again replaces its factories.
    OstraTripViewController::registerNib();
    RLLocalTripViewController::registerNib();
    RLLocalPreviewNewMapControllerViewController::registerClasses();
    RLLocalPreviewMapController::registerClasses();
    RLWaypointReviewCell::registerNib();
    registry.registerClass<OstraWaypointCell, ui::TableViewCell>(
        "OstraWaypointCell", [] { return OstraWaypointCell::create("waypointcell"); });
    registry.registerClass<RLTripTipCell, ui::TableViewCell>(
        "RLTripTipCell", [] { return RLTripTipCell::create(RLTripTipCell::kClassName); });

    RLTripEditCreateViewController::registerClass();
    // The current-trip editor and its rows.
    RLPhoneTripEditViewController::registerClasses();
    OstraRemoteTripEditingViewController::registerClasses();
    registry.registerClass<RLWaypointEditingReviewCell, ui::TableViewCell>(
        RLWaypointEditingReviewCell::kIdentifier, [] { return RLWaypointEditingReviewCell::create(); });
    registry.registerClass<RLPhoneTripEditOverviewTableViewCell, ui::TableViewCell>(
        RLPhoneTripEditOverviewTableViewCell::kClassName,
        [] { return RLPhoneTripEditOverviewTableViewCell::create(); });

    // The name tested is the one registered last in this function, so finding it means the block
    // below has already run to its end. A registration added after this line is skipped on
    // repeated calls; one added above it is repeated and must tolerate that. Keep the waypoint
    // editor last, or the test no longer stands for the whole block.
    if (registry.isRegistered("OstraWaypointEditingViewController")) return;
    OstraWaypointEditingViewController::registerNib();
    RLTripEditSettingsViewController::registerScene();
    registry.registerClass<OstraWaypointEditingCell, ui::TableViewCell>(
        "OstraWaypointEditingCell", [] { return OstraWaypointEditingCell::create("OstraWaypointEditingCell"); });
    // By name the current trip's settings, as the current-trip editor opens them.
    registry
        .registerClass<RLTripEditSettingsViewController, RLViewController>(
            RLTripEditSettingsViewController::kClassName,
            [] {
                // Each sheet starts with the trip that is current when it is made. A caller who
                // wants another one sets the "trip" property afterwards, which replaces this
                // value.
                auto settings = RLTripEditSettingsViewController::create();
                settings->trip = OstraModel::sharedInstance()->currentTripInfo();
                return settings;
            })
        .property("trip", &RLTripEditSettingsViewController::trip)
        .property("isRemote", &RLTripEditSettingsViewController::isRemote);
    // Made by name, the editor opens a new text of the current trip, as the
    // current-trip editor's "add text" does; the key opens a given waypoint.
    registry
        .registerClass<OstraWaypointEditingViewController, OstraViewControllerBase>(
            "OstraWaypointEditingViewController",
            [] {
                auto editor = OstraWaypointEditingViewController::initWithDefaultView();
                // Both flags are set before editWaypoint, so they are in place when the new post
                // is opened.
                editor->fastMode = true;
                editor->useUserLocation = true;
                // The factory has no arguments and cannot know whether a waypoint will follow, so
                // it opens a new text at once.
                editor->editWaypoint(OstraWaypoint::prepareNewWaypoint(),
                                     OstraModel::sharedInstance()->currentTripInfo());
                return editor;
            })
        .receive<OstraWaypointEditing>("editWaypointWithTrip",
                                       [](OstraWaypointEditingViewController& editor, OstraWaypointEditing value) {
                                           // By now the factory has opened a new text in this
                                           // editor. It is reset first, so that the given waypoint
                                           // replaces that text instead of being opened on top of
                                           // its state.
                                           editor.resetEditingState();
                                           editor.editWaypoint(value.waypoint, value.trip);
                                       });
}
