#pragma once
// The place (point of interest) the photo-to-place binding chose for a
// library photo, carried on the asset object itself until the waypoint is
// made. It lives only on that object in memory: another asset object for
// the same photo carries none, and nothing is stored. Thread-safe.
#include <memory>

class OstraPOI;

namespace media {
class Asset;
}

namespace POI {

// The place set on this asset object; nullptr when none was set.
std::shared_ptr<OstraPOI> POI(const media::Asset& asset);
// Sets the place; nullptr removes it. The place is kept while the asset lives.
void setPOI(const media::Asset& asset, std::shared_ptr<OstraPOI> poi);

}  // namespace POI
