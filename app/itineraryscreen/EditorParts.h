#pragma once
// What the flight and stay editors share (defined with the rows' parts). Main loop only.
#include <string>

class OstraViewControllerBase;

namespace itineraryscreen {

// DELETE of `path` (after the API base) on the screen's own request executor,
// tagged, under the progress indicator; the screen's callbacks hear the end.
void startRemoval(OstraViewControllerBase& screen, const std::string& path, int tag);

}  // namespace itineraryscreen
