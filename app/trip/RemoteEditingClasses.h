#pragma once
// Registers by class name (with their nibs) the screens that change a trip
// already on the server and the small editors they share with the current
// trip: the waypoint text editor ("OstraEditingTextViewController", keys
// "originalText" and "doneBlock"), the cover chooser
// ("OstraTripCoverViewController", keys "delegate" and "trip") and the
// uploaded-trip settings ("OstraRemoteTripManagementViewController", key
// "editTrip") and the waypoint editor that uploads at once
// ("OstraRemoteWaypointEditingViewController", key "editWaypointWithTrip",
// an OstraWaypointEditing value). The three uploaded-trip screens also take
// "tripId" (a server id: the trip is read from the server), so the runner
// can open them with --set tripId=N. Idempotent; called by
// registerTripClasses(). Main loop only.
void registerRemoteEditingClasses();
