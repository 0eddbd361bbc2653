#pragma once
// The itinerary screens reached by class name (the trip page, the waypoint
// editor, the searches, the runner's --open), their nibs and the date sheet,
// with the keys their openers set:
//   OstraTripJourneyViewController        "trip" (OstraTrip) or "tripId"
//   OstraNewFlyViewController,
//   RLRemoteFlyViewController             "targetTrip", "originalFly", "tripId"
//   OstraNewSleepViewController,
//   RLRemoteSleepViewController,
//   OstraEditWaypointSleepViewController  "targetTrip", "originalSleep", "poi", "tripId",
//                                         "checkInDate"
//   OstraSearchPOIViewController,
//   RLSearchPOIViewController             see OstraSearchPOIViewController.h
//   OstraNewPOIViewController             see its header
//   OstraLocationPickController           see its header
//   RLImagePOIBinderViewController        "imagePicker", "assets" (the multi-photo picker's)
//   RLImagePOIPickerViewController        "locations", "trip"
// A screen given only "tripId" works on a trip of that id (no current-trip
// sheet). Registering again replaces the factories. Main thread only.
namespace itineraryscreen {

void registerItineraryScreens();

}  // namespace itineraryscreen
