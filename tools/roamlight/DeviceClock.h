#pragma once
// The device's zone and clock, set by the runner's --time-zone and --clock
// so that a script meets the same hour of the same day whenever it runs: a
// text written late in the evening, a trip begun days before.
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace runner {

// The instant (seconds since 1970) that the wall time `text`
// ("YYYY-MM-DDTHH:MM") shows in the zone `zoneName` (empty: the host's).
// An error names what is wrong: the form, a date or hour that is none, an
// unknown zone.
[[nodiscard]] core::Result<double> wallClockInstant(const std::string& text, const std::string& zoneName);
// Whether `zoneName` names a zone the zone database knows.
[[nodiscard]] bool knownTimeZone(const std::string& zoneName);

// Makes the zone the system's and starts the main loop's clock at `clock`,
// running on in real time; unset, the host's of each.
void applyDeviceClock(const std::string& zoneName, const std::optional<double>& clock);

}  // namespace runner
