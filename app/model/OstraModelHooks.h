#pragma once
// What the model classes need from the app state (OstraModel): the
// signed-in user, the Chinese-interface flag and the current trip's local
// id. The app state wires these slots when it is built; until then the
// defaults below keep the models usable on their own (and in tests).
// Slots are called on the main loop. Reset with the process state.
#include <cstdint>
#include <functional>
#include <memory>

class OstraUserInfo;

struct OstraModelHooks {
    // The signed-in user, or nullptr. Default: the value last given to
    // setCurrentUserInfo.
    std::function<std::shared_ptr<OstraUserInfo>()> currentUserInfo;
    // The app state's setCurrentUserInfo. Default: remembers the user for
    // the default currentUserInfo.
    std::function<void(std::shared_ptr<OstraUserInfo>)> setCurrentUserInfo;
    // The app state's `chinese` flag. Default: the app state's own rule, the
    // first preferred language is "zh-Hans" (traditional Chinese is not).
    std::function<bool()> chinese;
    // The current trip's local id; 0 without a current trip.
    std::function<uint64_t()> currentTripLocalId;
    // The signed-in user liked (true) or unliked a photo: their liked-photo
    // count moves. Default: OstraUserInfo::ownPhotoLikeChanged (for callers
    // below the model, which cannot name the user class).
    std::function<void(bool liked)> ownPhotoLikeChanged;

    // The slots in use (process-wide).
    static OstraModelHooks& shared();
    static OstraModelHooks defaults();
};
