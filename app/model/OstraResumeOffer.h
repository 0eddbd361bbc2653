#pragma once
// The offer of the server's unfinished trip made after a sign-in, as a screen
// about to start a new current trip (the trip tab) waits for it: the user
// asked for their trip now, so the trip on the server is offered before an
// empty one starts.
//
// Main loop only.
#include <functional>

enum class OstraResumeOutcome {
    None,        // nothing was offered: no trip, the check failed, the user left
    Declined,    // "never" or "not now"
    Downloading  // "download": the trip tab shows the download's progress
};

// A check is on its way, or its trip waits to be offered (or is being asked about).
[[nodiscard]] bool ostraResumeOfferPending();
// `then` runs once the offer is settled: at once when nothing is pending.
// A trip waiting to be offered is asked about at the model's next tick
// (within a second), even while a tutorial plays or the recommended users
// are shown.
void ostraWhenResumeOfferSettled(std::function<void(OstraResumeOutcome)> then);
// For a tap that would start a new trip: while an offer is pending, `again`
// runs once it is settled, unless the user chose the download (which
// answers the tap by itself, the tab showing its progress), and true is
// returned. False, and `again` never runs, when nothing is pending.
[[nodiscard]] bool ostraTryAgainAfterResumeOffer(std::function<void()> again);
