#pragma once
// Registers the trip screens by class name (and their nibs and scenes), so
// the runner and other screens can make them: the trip page
// ("OstraTripViewController", keys "tripId" and "waypointScrollTo") with its
// row classes, the preview page of a trip on the device
// ("RLLocalTripViewController", key "trip", or "tripId" of an uploaded trip;
// without either the current trip),
// the trip's preview maps ("RLLocalPreviewNewMapControllerViewController",
// "RLRemotePreviewNewMapController", "RLLocalPreviewMapController",
// "RLRemotePreviewMapController", key "trip" or "tripId"), the waypoint editor ("OstraWaypointEditingViewController";
// key "editWaypointWithTrip", an OstraWaypointEditing value; without it, a
// new text of the current trip), the trip settings sheet
// ("RLTripEditSettingsViewController"), the trip-naming sheet
// ("RLTripEditCreateViewController"; keys "trip" and "delegate"), the
// waypoint row of the trip editor ("OstraWaypointEditingCell"), the
// current-trip editor ("RLPhoneTripEditViewController", key "trip") with its
// tip row ("RLWaypointEditingReviewCell") and the trip overview row
// ("RLPhoneTripEditOverviewTableViewCell"). Idempotent. Main loop only.
void registerTripClasses();
