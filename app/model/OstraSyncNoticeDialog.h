#pragma once
// How a trip editor tells a sync notice (OstraSyncNotice.h), on the phone
// and the tablet alike: an alert saying what happened in the user's words,
// with the choices the notice offers.
//  - EditReplaced: "Copy my words" puts the text this device had written
//    on the pasteboard (a toast says so), when there is such a text;
//  - WaypointGone: "Keep as a new moment" keeps its text as a new moment
//    (OstraSyncService::keepGoneWaypointText), "Let it go" does not;
//  - TripRemoved: "Keep as a new trip" or "Let it go" (the sync service's
//    keepRemovedTripAsNew and letRemovedTripGo); with nothing unsent only
//    "Got it", which lets it go;
//  - ItemSkipped and NameReplaced: "Got it".
// Main loop only.
#include <functional>
#include <string>

#include "app/model/OstraSyncNotice.h"

namespace OstraSyncNoticeDialog {

// The alert's title and message, in the interface's language.
std::string title(const OstraSyncNotice& notice);
std::string message(const OstraSyncNotice& notice);
// What the notice's item is called in a message ("“<text>”", "a photo", "a flight", ...).
std::string itemName(const OstraSyncNotice& notice);

// Shows the alert; `changed` runs after a choice changed the current trip
// (a moment or a trip kept), so the editor shows it.
void show(const OstraSyncNotice& notice, std::function<void()> changed);

}  // namespace OstraSyncNoticeDialog
