#pragma once
// The heavy account (heavy.json), seeded only when asked for (the stand-in's
// --heavy, `make run HEAVY=1`): a traveller of many years to try the app at
// scale. It holds `trips` trips with a few photos each (the seed pictures as
// they are, so one picture serves many trips), one big trip of `moments`
// waypoints of which `photos` have a photo and `track_points` track points,
// `commented_trip_comments` comments on its newest small trip, `people`
// users who follow it and whom it follows, and `notifications` in its inbox.
// Made after everything else, so no id of the default seed moves; run once
// per data folder (the meta key kHeavySeededMeta), in one transaction.
#include <filesystem>

#include "platform/core/Error.h"

namespace standin {

struct Service;

inline constexpr const char* kHeavySeededMeta = "heavy_seeded";

core::Status seedHeavyAccount(Service& service, const std::filesystem::path& seedDir,
                              const std::filesystem::path& photoDir);

}  // namespace standin
