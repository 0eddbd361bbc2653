#pragma once
// The trip pages' classes by name: the trip page ("OstraTripViewController",
// keys "tripId" and "waypointScrollTo") with its nib, and its row classes.
// Registering again replaces the factories. Main thread only.
void registerTripClasses();
