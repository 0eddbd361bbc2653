/*
 * Keeps the places in one map for the whole process, keyed by the asset's address and guarded by
 * gMutex. setPOI writes entries and sweeps out those of freed assets, while POI only reads and
 * checks that the entry belongs to this very object. A reset hook empties the map.
 */
#include "app/itinerary/ALAsset+POI.h"

#include <mutex>
#include <unordered_map>

#include "platform/core/Reset.h"
#include "platform/media/Asset.h"

namespace POI {

namespace {

// Associations by asset object. The weak reference tells a live asset from
// a new one that happens to reuse a freed one's address.
struct Association {
    std::weak_ptr<const media::Asset> asset;
    std::shared_ptr<OstraPOI> poi;
};

std::mutex gMutex;
std::unordered_map<const media::Asset*, Association> gAssociations;

// The constant is there for its initialiser, which registers the hook during static
// initialisation.
const bool gAssetPOIResetRegistered = [] {
    core::registerResetHook([] {
        std::lock_guard lock(gMutex);
        gAssociations.clear();
    });
    return true;
}();

// The caller must already hold gMutex, which is not recursive and so cannot be locked again here.
void dropExpiredLocked() {
    for (auto it = gAssociations.begin(); it != gAssociations.end();) {
        it = it->second.asset.expired() ? gAssociations.erase(it) : std::next(it);
    }
}

}  // namespace

std::shared_ptr<OstraPOI> POI(const media::Asset& asset) {
    std::lock_guard lock(gMutex);
    auto it = gAssociations.find(&asset);
    if (it == gAssociations.end()) return nullptr;
    auto owner = it->second.asset.lock();
    // For a freed asset lock gives null, which never equals &asset, so an old entry at a reused
    // address reads as no place.
    if (owner.get() != &asset) return nullptr;
    return it->second.poi;
}

void setPOI(const media::Asset& asset, std::shared_ptr<OstraPOI> poi) {
    std::lock_guard lock(gMutex);
    dropExpiredLocked();
    if (!poi) {
        gAssociations.erase(&asset);
        return;
    }
    // The asset must be owned by a shared_ptr; otherwise the weak reference is empty and POI finds
    // no place for it.
    gAssociations[&asset] = Association{asset.weak_from_this(), std::move(poi)};
}

}  // namespace POI
