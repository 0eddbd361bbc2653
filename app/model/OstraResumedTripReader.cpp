/*
 * Builds a trip from a downloaded JSON answer as a state machine: each readSlice call does one
 * piece of the current step, leaves its place in list_ and item_, and returns whether to call
 * again. start() drives it by posting one call at a time to the main loop, readWhole() by a plain
 * loop. The order of the steps matters: the trip's fields, days, flights, hotels and rows are read
 * first, then the rows are merged into the points, the points are sorted, and the cover and stays
 * are linked to the result. Steps share item_, so one that used it sets it back to 0 before
 * handing on. finish() drops the working state and reports the outcome.
 */
#include "app/model/OstraResumedTripReader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedText.h"
#include "platform/core/ThreadCheck.h"

struct OstraResumedTripReader::Progress {
    // Set while a day's waypoints are being read, so a slice may end in the middle of a day; empty
    // between days.
    std::optional<OstraTripDay> day;
    core::SharedText tripName;  // one buffer for every row
    // The merge: the remote ids of the points so far (a track point of one
    // of them is the same point), then the points' order by date, sorted a
    // run at a time and merged pass by pass, then applied into `sorted`.
    std::unordered_set<uint64_t> known;
    // Both hold indices into trip_->points, not points, so the points must keep their places from
    // the end of MergeRows until SortApply has copied them. `merged` receives one merge pass and
    // then changes places with `order`.
    std::vector<uint32_t> order, merged;
    // The length of the runs that are already sorted; it doubles with each pass.
    size_t width = 0;
    OstraPointList sorted;
};

namespace {

// The array under `outer` > `inner` of an object, or nullptr.
template <typename J>
J* arrayIn(J& object, const char* outer, const char* inner) {
    // J is Json or const Json: the Rows step needs a pointer it can write through, the other
    // callers only read.
    if (!object.is_object()) return nullptr;
    auto found = object.find(outer);
    if (found == object.end() || !found->is_object()) return nullptr;
    auto list = found->find(inner);
    return list != found->end() && list->is_array() ? &*list : nullptr;
}

// The end of a slice of at most `size` from `from` in a list of `count`.
size_t sliceEnd(size_t from, size_t size, size_t count) { return count - from <= size ? count : from + size; }

// A sorted run's length before the runs are merged.
constexpr size_t kSortRun = 1024;

// The order OstraPointList::stableSortByDate gives: a null element first,
// then by date (no date first).
struct EarlierPoint {
    const OstraPointList& points;
    // A row counts as present by itself; only an element that is no row is looked up as an object.
    bool isNull(uint32_t i) const { return !points.isRow(i) && !points.objectAt(i); }
    // Two null elements compare as equal and a null comes before anything else. This keeps the
    // strict weak ordering that std::stable_sort and std::merge require, and no date is asked of a
    // null element.
    bool operator()(uint32_t a, uint32_t b) const {
        if (isNull(a) || isNull(b)) return isNull(a) && !isNull(b);
        return points.dateAt(a) < points.dateAt(b);
    }
};

}  // namespace

OstraResumedTripReader::OstraResumedTripReader(Json answer, Done done, SliceSizes sizes)
    : answer_(std::move(answer)), done_(std::move(done)), sizes_(sizes), progress_(std::make_shared<Progress>()) {
    // With a size of 0 a slice would read nothing and still ask for another, so the reading would
    // never end.
    if (sizes_.waypoints == 0) sizes_.waypoints = 1;
    if (sizes_.rows == 0) sizes_.rows = 1;
}

std::shared_ptr<OstraResumedTripReader> OstraResumedTripReader::start(Json answer, Done done) {
    return start(std::move(answer), std::move(done), SliceSizes{});
}

std::shared_ptr<OstraResumedTripReader> OstraResumedTripReader::start(Json answer, Done done, SliceSizes sizes) {
    RL_ASSERT_MAIN_THREAD();
    // The reader must be owned by a shared_ptr before scheduleNext, which calls shared_from_this.
    // The constructor is private, so std::make_shared cannot be used.
    std::shared_ptr<OstraResumedTripReader> reader(
        new OstraResumedTripReader(std::move(answer), std::move(done), sizes));
    reader->scheduleNext();
    return reader;
}

std::shared_ptr<OstraTrip> OstraResumedTripReader::readWhole(Json answer) {
    // This reader lives on the stack, which works because readSlice itself never calls
    // shared_from_this. With SIZE_MAX as the slice size a list is read in one call, though each
    // step, and each merge pass, still takes a call of its own. With no `done`, the result is
    // picked up from trip_, which is null after a refusal.
    OstraResumedTripReader reader(std::move(answer), nullptr, SliceSizes{SIZE_MAX, SIZE_MAX});
    while (reader.readSlice()) {
    }
    return reader.trip_;
}

void OstraResumedTripReader::cancel() {
    RL_ASSERT_MAIN_THREAD();
    // A turn already posted still runs, but it sees this flag and stops without posting another.
    // Clearing done_ lets go of what the callback holds at once, not when that last turn comes.
    cancelled_ = true;
    done_ = nullptr;
}

// Counts array elements as they stand, before the merge drops repeated ids: days of 300 and 200
// waypoints with 4000 rows give 4500, even if some rows repeat a waypoint.
size_t OstraResumedTripReader::pointsOf(const Json& answer) {
    size_t points = 0;
    const Json* trip = answer.is_object() ? core::field(answer, "waypoints") : nullptr;
    if (trip && trip->is_object())
        for (const Json& day : core::arrayValue(*trip, "days"))
            if (day.is_object()) points += core::arrayValue(day, "waypoints").size();
    if (const Json* rows = arrayIn(answer, "trackpoints", "trackpoints")) points += rows->size();
    return points;
}

void OstraResumedTripReader::scheduleNext() {
    // Behind whatever the main loop has to do meanwhile.
    core::dispatchMain([self = shared_from_this()] {
        // Tested when the turn runs, not when it is posted, as cancel() may come in between.
        if (self->cancelled_) return;
        // The next turn is posted only after this slice has ended, so one turn at most is waiting.
        // The posted closure owns the reader; when nothing more is posted, that reference goes.
        if (self->readSlice()) self->scheduleNext();
    });
}

// No local survives between calls, so whatever a step must remember is in a member or in
// progress_. Moving to another step ends the slice too, even when little was read.
bool OstraResumedTripReader::readSlice() {
    ++slicesRead_;
    switch (step_) {
        case Step::Check: {
            const Json* trip = answer_.is_object() ? core::field(answer_, "waypoints") : nullptr;
            if (!trip || !trip->is_object()) {
                finish(Outcome::NoTrip);
                return false;
            }
            // Tested before any part of the trip is built, so a refusal leaves nothing to undo.
            // Exactly kMaxPoints is still accepted.
            if (pointsOf(answer_) > OstraTrip::kMaxPoints) {
                finish(Outcome::TooLong);
                return false;
            }
            step_ = Step::Trip;
            return true;
        }
        case Step::Trip: {
            // The trip without its days, which come a slice at a time.
            Json& dict = answer_["waypoints"];
            if (auto days = dict.find("days"); days != dict.end()) {
                // Moved out before the erase, which destroys the value along with its entry.
                days_ = std::move(*days);
                dict.erase(days);
            }
            trip_ = OstraTrip::travelInfoFromDict(dict);
            step_ = Step::Days;
            return true;
        }
        case Step::Days: {
            size_t budget = sizes_.waypoints;
            while (days_.is_array() && list_ < days_.size() && budget > 0) {
                const Json& element = days_[list_];
                if (!element.is_object()) {
                    ++list_;
                    // A skipped element uses up budget too, so a long row of them cannot stretch
                    // the slice.
                    --budget;
                    continue;
                }
                if (!progress_->day) progress_->day = OstraTrip::dayOf(element);
                const Json& items = core::arrayValue(element, "waypoints");
                for (; item_ < items.size() && budget > 0; ++item_, --budget)
                    trip_->addDayWaypoint(*progress_->day, items[item_]);
                // The budget ran out inside this day: the day and item_ stay for the next slice.
                // With 500 per slice and days of 300 and 400 waypoints, the first slice stops at
                // item 200 of the second day and the next reads the other 200.
                if (item_ < items.size()) break;
                // A day joins the trip only once it is complete, and one that received no waypoint
                // is left out.
                if (!progress_->day->waypoints.empty()) trip_->days.push_back(std::move(*progress_->day));
                progress_->day.reset();
                item_ = 0;
                ++list_;
            }
            if (days_.is_array() && list_ < days_.size()) return true;
            list_ = 0;
            step_ = Step::Flights;
            return true;
        }
        case Step::Flights:
        case Step::Hotels: {
            // One body serves both lists, flights first. A missing list gives nullptr, and the
            // step passes straight on.
            const bool flights = step_ == Step::Flights;
            const Json* items = arrayIn(answer_, flights ? "flights" : "hotels", "items");
            size_t budget = sizes_.waypoints;
            for (; items && item_ < items->size() && budget > 0; ++item_, --budget) {
                const Json& item = (*items)[item_];
                // `continue` still runs the loop's increments, so a skipped item is counted and
                // not met again.
                if (!item.is_object()) continue;
                if (flights) {
                    if (auto fly = OstraFlyInfo::flyFromDict(item)) trip_->flies.push_back(std::move(fly));
                } else if (auto stay = OstraSleepInfo::sleepFromDict(item)) {
                    trip_->sleeps.push_back(std::move(stay));
                }
            }
            if (items && item_ < items->size()) return true;
            item_ = 0;
            step_ = flights ? Step::Hotels : Step::Rows;
            return true;
        }
        case Step::Rows: {
            Json* rows = arrayIn(answer_, "trackpoints", "trackpoints");
            // True only in the step's first slice: when there are rows, each slice moves item_ on
            // by at least one.
            if (item_ == 0) {
                trip_->trackpoints.clear();
                if (rows) trip_->trackpoints.reserve(rows->size());
                progress_->tripName = trip_->name();
            }
            // With 12000 rows and 5000 per slice the ends are 5000, 10000 and 12000. sliceEnd
            // compares what is left with the size before adding, so a size of SIZE_MAX cannot
            // overflow.
            const size_t end = rows ? sliceEnd(item_, sizes_.rows, rows->size()) : 0;
            for (; item_ < end; ++item_) {
                // A row that was read is overwritten with null, not erased, so the array keeps its
                // length and item_ stays right in the next slice.
                Json& row = (*rows)[item_];
                trip_->addTrackpointRow(row, progress_->tripName);
                row = Json();  // read: its memory goes now
            }
            if (rows && item_ < rows->size()) return true;
            item_ = 0;
            step_ = Step::MergeKnown;
            return true;
        }
        // What OstraTrip::mergePoints does at once, a slice at a time.
        case Step::MergeKnown: {
            OstraPointList& points = trip_->points;
            auto present = [](const OstraPointList& list, size_t i) { return list.isRow(i) || list.objectAt(i); };
            if (item_ == 0 && !trip_->trackpoints.empty() && present(trip_->trackpoints, 0) &&
                trip_->trackpoints.remoteIdAt(0) == 0)
                trip_->trackpoints.eraseAt(0);
            const size_t end = sliceEnd(item_, sizes_.rows, points.size());
            for (; item_ < end; ++item_)
                if (present(points, item_)) progress_->known.insert(points.remoteIdAt(item_));
            if (item_ < points.size()) return true;
            item_ = 0;
            // Room for the case that no row repeats a known id, so the appends of the next step
            // need not grow the list.
            points.reserve(points.size() + trip_->trackpoints.size());
            step_ = Step::MergeRows;
            return true;
        }
        case Step::MergeRows: {
            OstraPointList& rows = trip_->trackpoints;
            const size_t end = sliceEnd(item_, sizes_.rows, rows.size());
            // insert() both tests and records the id, so a row repeating a day waypoint or an
            // earlier row is skipped and the first one stays. Points 7 and 8 with rows 8, 9 and 9
            // become 7, 8 and 9.
            for (; item_ < end; ++item_)
                if ((rows.isRow(item_) || rows.objectAt(item_)) && progress_->known.insert(rows.remoteIdAt(item_)).second)
                    trip_->points.appendFrom(rows, item_);
            if (item_ < rows.size()) return true;
            item_ = 0;
            // Swapping with an empty set gives the memory back; clear() may keep the buckets.
            std::unordered_set<uint64_t>().swap(progress_->known);
            // Sized only now that the last point has been appended: the order must name each point
            // exactly once.
            progress_->order.resize(trip_->points.size());
            std::iota(progress_->order.begin(), progress_->order.end(), uint32_t(0));
            step_ = Step::SortRuns;
            return true;
        }
        case Step::SortRuns: {
            auto& order = progress_->order;
            const EarlierPoint earlier{trip_->points};
            // Whole runs only, as many as the slice takes (one at least).
            const size_t end = sliceEnd(item_, std::max(sizes_.rows, kSortRun), order.size());
            // For 3000 points the runs are 0-1024, 1024-2048 and 2048-3000. item_ then stands at
            // 3072, past the end, which is why the test below is "less than" and not "unequal".
            for (; item_ < end; item_ += kSortRun)
                std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(item_),
                                 order.begin() + static_cast<std::ptrdiff_t>(std::min(item_ + kSortRun, order.size())),
                                 earlier);
            if (item_ < order.size()) return true;
            item_ = 0;
            progress_->width = kSortRun;
            // std::merge writes over existing elements, so the target needs its full size
            // beforehand.
            progress_->merged.resize(order.size());
            step_ = Step::SortMerges;
            return true;
        }
        case Step::SortMerges: {
            auto& order = progress_->order;
            auto& merged = progress_->merged;
            const size_t n = order.size(), width = progress_->width;
            // One run now covers everything. 3000 points need two passes, at widths 1024 and 2048,
            // and stop at 4096; a list of at most 1024 points stops here at once.
            if (width >= n) {
                item_ = 0;
                std::vector<uint32_t>().swap(merged);
                step_ = Step::SortApply;
                return true;
            }
            // Pairs of runs, merged stably (the earlier run first on a tie),
            // as many as the slice takes (one pair at least).
            const EarlierPoint earlier{trip_->points};
            const size_t end = sliceEnd(item_, std::max(sizes_.rows, 2 * width), n);
            for (; item_ < end; item_ += 2 * width) {
                // The bounds are cut off at n. A last run without a partner gets an empty second
                // range and is simply copied, which it must be, since `merged` becomes the order
                // after the pass.
                const auto first = order.begin() + static_cast<std::ptrdiff_t>(item_);
                const auto middle = order.begin() + static_cast<std::ptrdiff_t>(std::min(item_ + width, n));
                const auto last = order.begin() + static_cast<std::ptrdiff_t>(std::min(item_ + 2 * width, n));
                std::merge(first, middle, middle, last, merged.begin() + static_cast<std::ptrdiff_t>(item_), earlier);
            }
            if (item_ < n) return true;
            item_ = 0;
            // Swapped only after the whole pass: until then later slices still read the old runs
            // from `order`.
            order.swap(merged);
            progress_->width = 2 * width;
            return true;
        }
        case Step::SortApply: {
            // The points in their order, rows kept as rows.
            const auto& order = progress_->order;
            OstraPointList& sorted = progress_->sorted;
            if (item_ == 0) sorted.reserve(order.size());
            const size_t end = sliceEnd(item_, sizes_.rows, order.size());
            for (; item_ < end; ++item_) sorted.appendFrom(trip_->points, order[item_]);
            if (item_ < order.size()) return true;
            item_ = 0;
            // Replaced in one move at the end, because the indices in `order` refer to the old
            // places while the copying goes on.
            trip_->points = std::move(sorted);
            std::vector<uint32_t>().swap(progress_->order);
            step_ = Step::Cover;
            return true;
        }
        // OstraTrip::setCoverWaypoint and setHotelWaypoint, a slice at a time.
        case Step::Cover: {
            OstraPointList& points = trip_->points;
            const size_t end = sliceEnd(item_, sizes_.rows, points.size());
            // Clearing coverUrl ends the loop, so the first matching photo by date becomes the
            // cover. Without a match the URL stays set.
            for (; item_ < end && trip_->coverUrl; ++item_) {
                const auto& point = points.objectAt(item_);  // a row holds no photo
                if (point && point->hasPhoto() && point->image_m && *point->image_m == *trip_->coverUrl) {
                    // From now on the cover comes from this local photo.
                    point->cover = true;
                    trip_->coverUrl.reset();
                }
            }
            if (trip_->coverUrl && item_ < points.size()) return true;
            item_ = 0;
            step_ = Step::Stays;
            return true;
        }
        case Step::Stays: {
            OstraPointList& points = trip_->points;
            const size_t end = sliceEnd(item_, sizes_.rows, points.size());
            for (; item_ < end; ++item_) {
                const auto& point = points.objectAt(item_);  // a row links no stay
                auto linked = point ? point->sleep() : nullptr;
                if (!linked) continue;
                // A point may carry its own object for a stay that the trip also lists. It is
                // pointed at the trip's object, found by server id, so both share one; without a
                // match its link stays as it was.
                for (const auto& stay : trip_->sleeps)
                    if (stay && stay->remoteId == linked->remoteId) {
                        if (stay != linked) point->setSleep(stay);
                        break;
                    }
            }
            if (item_ < points.size()) return true;
            item_ = 0;
            step_ = Step::Links;
            return true;
        }
        case Step::Links:
            trip_->setLocalFieldsToDefaultValues();
            // The trip's copy of its dictionary holds its days again, as a
            // trip read at once keeps them.
            if (!days_.is_null() && trip_->dictionayValue && trip_->dictionayValue->is_object())
                (*trip_->dictionayValue)["days"] = std::move(days_);
            trip_->downloadAllImagesForCurrentTrip();
            finish(Outcome::Read);
            return false;
        case Step::Finished:
            return false;
    }
    return false;
}

void OstraResumedTripReader::finish(Outcome outcome) {
    // Set before the callback runs, so finished() is already true inside it.
    step_ = Step::Finished;
    answer_ = Json();
    days_ = Json();
    progress_.reset();
    if (outcome != Outcome::Read) trip_.reset();
    // Moved into a local first, so a cancel() made from within the callback cannot destroy the
    // function while it runs.
    auto done = std::move(done_);
    done_ = nullptr;
    // trip_ is passed on but also kept, as readWhole takes it from there.
    if (done && !cancelled_) done(outcome, trip_);
}
