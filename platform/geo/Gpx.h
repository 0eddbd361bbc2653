#pragma once
// GPX tracks: reading a GPX 1.0/1.1 file into its points, and replaying
// them as location fixes on the main loop's clock.
//
// The reader takes the track points of every track and segment in file
// order (the route points when there is no track); waypoints are not a
// path and are ignored. It is strict: malformed XML, a document type
// declaration, a root that is not <gpx>, a point without a valid lat/lon,
// an unreadable number or time, times going backwards, or no points at all
// give an error naming the line, never a partial track.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/Location.h"

namespace geo {

inline constexpr const char* kGpxErrorDomain = "GpxErrorDomain";
enum GpxErrorCode : int {
    kGpxErrorUnreadable = 1,  // file missing, unreadable or too large
    kGpxErrorMalformed = 2,   // not well-formed XML
    kGpxErrorNotGpx = 3,      // well-formed, but not a GPX document
    kGpxErrorBadPoint = 4,    // a point with a missing or invalid value
    kGpxErrorNoPoints = 5,
};

struct GpxPoint {
    Coordinate coordinate;
    std::optional<double> elevation;  // metres
    std::optional<core::Date> time;
    std::optional<double> speed;   // m/s (GPX 1.0)
    std::optional<double> course;  // degrees (GPX 1.0)
};

struct GpxTrack {
    std::string name;  // the first track's (or route's) name, else the metadata's
    std::vector<GpxPoint> points;

    static core::Result<GpxTrack> parse(std::string_view text);
    static core::Result<GpxTrack> load(const std::filesystem::path& path);
};

struct GpxReplayOptions {
    double startDelay = 0;            // seconds before the first point
    double rate = 1;                  // 2 plays twice as fast; <= 0 is taken as 1
    double interval = 1;              // seconds between points when one of them has no time
    double horizontalAccuracy = 5;    // metres, given to every fix
};

// One replay: point i is pushed to the LocationSource at startDelay plus its
// time after the first point (divided by the rate), as a fix dated at that
// moment. Elevation becomes the altitude; speed and course come from the
// file or, when both points have times, from the step from the previous
// point. Main thread only.
class GpxReplay : public std::enable_shared_from_this<GpxReplay> {
public:
    GpxReplay(GpxTrack track, GpxReplayOptions options);
    ~GpxReplay();

    // Schedules the first point. Called by LocationSource::replayTrack.
    void start(std::function<void(const Location&)> push);
    // No further point is pushed; `finished` does not run.
    void cancel();
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }
    size_t deliveredCount() const { return next_; }
    const GpxTrack& track() const { return track_; }
    // Seconds after start at which each point is pushed.
    const std::vector<double>& schedule() const { return offsets_; }
    // The fix pushed for point i (timestamp `at`).
    Location locationForPoint(size_t i, core::Date at) const;
    // Runs once after the last point was pushed.
    std::function<void()> finished;

private:
    void scheduleNext(double delay);
    void pushNext();

    GpxTrack track_;
    GpxReplayOptions options_;
    std::vector<double> offsets_;
    std::function<void(const Location&)> push_;
    size_t next_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
    core::RunLoop::TaskId pending_ = 0;
};

}  // namespace geo
