#pragma once
// The destination folder's screens, registered by name: the destination tab
// ("RLDestinationViewController" in "RLDestinationStoryboard") and the rank
// overlay ("RLDestinationRankViewController"; keys "data", "showNavbar").
// Idempotent (registrations outlive test resets). Main loop only.

void registerDestinationClasses();
