#include "app/trip/RemoteEditingClasses.h"

#include <functional>
#include <memory>
#include <string>

#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/model/OstraTrip.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraEditingTextViewController.h"
#include "app/trip/OstraRemoteTripManagementViewController.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/trip/OstraTripCoverViewController.h"
#include "platform/ui/ClassRegistry.h"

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
        .receive<std::shared_ptr<OstraTrip>>("trip", [](Cover& s, std::shared_ptr<OstraTrip> trip) {
            if (trip) s.prepareWithWaypoints(trip->points, trip);
        });

    OstraRemoteTripManagementViewController::registerNib();
    using Settings = OstraRemoteTripManagementViewController;
    shell::registerOlderScreen<Settings>(Settings::kClassName)
        .receive<std::shared_ptr<OstraTrip>>("editTrip",
                                             [](Settings& s, std::shared_ptr<OstraTrip> trip) { s.setTrip(trip); });

    // The editor's nib is the waypoint editor's (registered by registerTripClasses).
    using RemoteEditor = OstraRemoteWaypointEditingViewController;
    ui::ClassRegistry::shared()
        .registerClass<RemoteEditor, OstraViewControllerBase>(RemoteEditor::kClassName,
                                                              [] { return RemoteEditor::initWithDefaultView(); })
        .receive<OstraWaypointEditing>("editWaypointWithTrip", [](RemoteEditor& editor, OstraWaypointEditing value) {
            editor.resetEditingState();
            editor.editWaypoint(value.waypoint, value.trip);
        });
}
