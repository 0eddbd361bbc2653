#pragma once
// What the app state's source files share; not part of its contract.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/FileStamp.h"
#include "platform/core/Files.h"
#include "platform/core/UserDefaults.h"

namespace modeldetail {

inline std::shared_ptr<core::UserDefaults> defaults() { return core::UserDefaults::standardUserDefaults(); }

// What saveTripToDisk last left in app.data and trips.json, so that a save
// writing the same bytes again (most sync steps) neither reads nor decodes
// app.data: the files' stamps, the user whose entry is the current trip, that
// trip archived on its own and its point count (trips.json lists it). Main loop.
struct SavedTrips {
    core::fs::path archive;
    core::FileStamp archiveStamp, infoStamp;
    uint64_t userId = 0;
    std::string currentTrip;  // empty: no current trip
    size_t pointCount = 0;
};
std::optional<SavedTrips>& savedTrips();

// The user signed out: nothing is offered to them, whoever waited goes on.
void resumeOfferUserLeft();

}  // namespace modeldetail
