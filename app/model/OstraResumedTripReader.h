#pragma once
// Reads the answer of a resumed trip's download (the signed-in user's
// unfinished trip, taken from the server after sign-in: OstraModel+Resume)
// into a trip, as OstraTrip::syncedTripFromJson does, a slice at a time.
//
// The answer's text was parsed off the main loop (the request stack's parse
// queue). The trip is built on the main loop, where its readers may run,
// but never more than one slice per turn: a slice reads at most
// SliceSizes::waypoints waypoints (or flights, or stays) or
// SliceSizes::rows track-point rows or points (merging the rows into the
// points, sorting them by date a run or a merge of runs at a time, linking
// the cover and the stays), and the next slice is posted behind
// whatever else the main loop has to do, so the screen keeps answering
// while a long trip is read. The answer is bounded before anything is read:
// one holding more points than a trip holds (OstraTrip::kMaxPoints) is
// refused whole. The rows are freed as they are read, so the answer and the
// trip are not held twice at the peak.
//
// Main loop only. The reader keeps itself alive until it has finished or
// is cancelled; `done` runs once, on the main loop, except after cancel().
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/core/Json.h"

class OstraTrip;

class OstraResumedTripReader : public std::enable_shared_from_this<OstraResumedTripReader> {
public:
    enum class Outcome {
        Read,     // the trip, with its photo download about to start
        NoTrip,   // the answer holds no trip dictionary
        TooLong,  // the answer holds more points than a trip holds
    };
    using Done = std::function<void(Outcome outcome, std::shared_ptr<OstraTrip> trip)>;
    // What one slice reads at most.
    struct SliceSizes {
        size_t waypoints = 500;
        size_t rows = 5000;
    };

    // Starts reading `answer` on a later turn of the main loop.
    static std::shared_ptr<OstraResumedTripReader> start(Json answer, Done done);
    static std::shared_ptr<OstraResumedTripReader> start(Json answer, Done done, SliceSizes sizes);
    // Reads `answer` whole at once (syncedTripFromJson): the trip, or
    // nullptr for NoTrip and TooLong.
    static std::shared_ptr<OstraTrip> readWhole(Json answer);

    // No further slice runs and `done` is not called.
    void cancel();
    bool finished() const { return step_ == Step::Finished; }
    // Slices read so far; each ran in its own turn of the main loop.
    size_t slicesRead() const { return slicesRead_; }

    // The points (day waypoints and track-point rows) an answer holds, as
    // the bound counts them.
    static size_t pointsOf(const Json& answer);

private:
    enum class Step {
        Check, Trip, Days, Flights, Hotels, Rows,
        MergeKnown, MergeRows, SortRuns, SortMerges, SortApply, Cover, Stays, Links, Finished
    };

    OstraResumedTripReader(Json answer, Done done, SliceSizes sizes);
    // Reads one slice; false once there is nothing left to read.
    bool readSlice();
    void scheduleNext();
    void finish(Outcome outcome);

    Json answer_;
    Json days_;  // the trip dictionary's "days", taken out while they are read
    Done done_;
    SliceSizes sizes_;
    Step step_ = Step::Check;
    std::shared_ptr<OstraTrip> trip_;
    size_t list_ = 0, item_ = 0;  // where the reading of a list stands
    size_t slicesRead_ = 0;
    bool cancelled_ = false;
    // The day being read (its waypoints come over several slices), the
    // trip's name that its rows share, and the merge's and sort's state.
    struct Progress;
    std::shared_ptr<Progress> progress_;
};
