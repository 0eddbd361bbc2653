#pragma once
// The destination folder's screens, registered by name: the destination tab
// ("RLDestinationViewController" in "RLDestinationStoryboard") and the rank
// overlay ("RLDestinationRankViewController"; keys "data", "showNavbar") and the
// destination search ("RLDestinationSearchViewController"; key "search"),
// the places of a home section ("RLDestinationPlacesViewController"; keys
// "placesTitle", "placesIdentifier") and the cities of a place
// ("RLDestinationCitysViewController"; keys "citiesTitle", "parentPlace"),
// the trips of a place ("RLPhoneDestinationTripViewController"; "place",
// "data", "placeKey"), the place's tab container and its around, trips and
// feed tabs ("RLDestinationPlaceExploreViewController",
// "RLPhoneDestinationAroundViewController",
// "RLDestinationPlaceExploreTripViewController",
// "RLDestinationPlaceExploreFeedViewController"; "place"), the feed around
// a position ("RLPhoneDestinationNearbyFeedViewController"; "coord" or
// "latitude" and "longitude"), the near-me screen
// ("RLPhoneDestinationNearbyViewController") and the place page
// ("RLDestinationPlaceViewController"; keys "place", "data", and
// "placeType" then "placeId" for a runner).
// Idempotent (registrations outlive test resets). Main loop only.

void registerDestinationClasses();
