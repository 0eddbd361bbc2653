#pragma once
// Registers the trip screens by class name (and their nibs), so the runner
// and other screens can make them: the trip page ("OstraTripViewController",
// keys "tripId" and "waypointScrollTo") with its row classes, and the
// waypoint editor ("OstraWaypointEditingViewController"; key
// "editWaypointWithTrip", an OstraWaypointEditing value; without it, a new
// text of the current trip). Idempotent. Main loop only.
void registerTripClasses();
