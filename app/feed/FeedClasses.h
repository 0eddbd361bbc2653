#pragma once
// The feed folder's screens and rows, registered by name: the feed list
// base's nib and the feed rows' nibs, the travel-products tab
// ("RLFeedVacationViewController") and the featured trips list
// ("RLFeaturedTripsViewController" in "RLFeaturedStoryboard"). Once per
// process (registrations outlive test resets). Main loop only.

void registerFeedClasses();
