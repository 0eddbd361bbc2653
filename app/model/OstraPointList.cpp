/*
 * Keeps an ordered list of points whose slots hold either an object, possibly null, or a compact
 * row that becomes an object on demand. objects_ and rows_ run in parallel: rows_ is empty or as
 * long as objects_, serial 0 marks a slot that is no row, and rowCount_ tells when the last row is
 * gone and rows_ can be dropped. Object access goes through make, even on a const list, while
 * dateAt and its siblings, the search and the sort read rows as they are. Rows keeps its elements
 * in chunks and builds and destroys them by hand.
 */
#include "app/model/OstraPointList.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "app/model/OstraWaypoint.h"

OstraPointList::~OstraPointList() = default;

OstraPointList::OstraPointList(OstraPointList&& other) noexcept
    : objects_(std::move(other.objects_)), rows_(std::move(other.rows_)), rowCount_(std::exchange(other.rowCount_, 0)) {
    other.objects_.clear();
}

OstraPointList& OstraPointList::operator=(OstraPointList&& other) noexcept {
    if (this != &other) {
        objects_ = std::move(other.objects_);
        rows_ = std::move(other.rows_);
        rowCount_ = std::exchange(other.rowCount_, 0);
        other.objects_.clear();
    }
    return *this;
}

// Copying first turns the rows of other into objects, and both lists then share those points.
// copyKeepingRows is the way to copy without that.
OstraPointList& OstraPointList::operator=(const OstraPointList& other) {
    if (this != &other) *this = other.objects();
    return *this;
}

OstraPointList& OstraPointList::operator=(Objects objects) {
    objects_ = std::move(objects);
    dropRows();
    return *this;
}

// The caller may resize or reorder the returned vector freely: by then no rows are left that could
// fall out of step with it.
OstraPointList::Objects& OstraPointList::objects() {
    return const_cast<Objects&>(std::as_const(*this).objects());
}

const OstraPointList::Objects& OstraPointList::objects() const {
    if (rowCount_ != 0)
        for (size_t i = 0; i < objects_.size(); ++i) (void)make(i);
    dropRows();
    return objects_;
}

// Writes even though it is const, so two threads reading the same list need the same care as two
// writers. The object is built before the row is emptied, and the count goes down last because
// dropRows frees the storage that the lines before it still use.
OstraPointList::value_type& OstraPointList::make(size_t i) const {
    if (isRow(i)) {
        objects_[i] = std::make_shared<OstraWaypoint>(rows_[i]);
        rows_[i] = OstraTrackRow();  // drops its shared texts
        rows_.setSerial(i, 0);
        if (--rowCount_ == 0) dropRows();
    }
    return objects_[i];
}

void OstraPointList::dropRows() const noexcept {
    rowCount_ = 0;
    rows_.clear();
}

// Only slot i becomes an object; its neighbours stay rows.
OstraPointList::value_type& OstraPointList::at(size_t i) {
    if (i >= size()) throw std::out_of_range("OstraPointList::at");
    return make(i);
}

const OstraPointList::value_type& OstraPointList::at(size_t i) const {
    if (i >= size()) throw std::out_of_range("OstraPointList::at");
    return make(i);
}

void OstraPointList::push_back(value_type point) {
    objects_.push_back(std::move(point));
    // A blank with serial 0 keeps both arrays equally long. A list without rows needs none.
    if (!rows_.empty()) rows_.push_back(OstraTrackRow(), 0);
}

void OstraPointList::pop_back() {
    if (!rows_.empty()) {
        if (isRow(rows_.size() - 1)) --rowCount_;
        rows_.resize(rows_.size() - 1);
        if (rowCount_ == 0) dropRows();
    }
    objects_.pop_back();
}

void OstraPointList::clear() noexcept {
    objects_.clear();
    dropRows();
}

// Only the object array is reserved, as rows grow chunk by chunk without moving the ones already
// stored.
void OstraPointList::reserve(size_t count) {
    objects_.reserve(count);
}

void OstraPointList::shrink_to_fit() {
    objects_.shrink_to_fit();
}

void OstraPointList::resize(size_t count) {
    if (!rows_.empty()) {
        // The rows about to be cut off are counted out first, while their serials can still be
        // read. When the list grows, this loop does nothing and the new slots are null objects.
        for (size_t i = count; i < rows_.size(); ++i)
            if (isRow(i)) --rowCount_;
        rows_.resize(count);
        if (rowCount_ == 0) dropRows();
    }
    objects_.resize(count);
}

void OstraPointList::swap(OstraPointList& other) noexcept {
    objects_.swap(other.objects_);
    rows_.swap(other.rows_);
    std::swap(rowCount_, other.rowCount_);
}

OstraPointList::iterator OstraPointList::insert(const_iterator position, value_type point) {
    // The position is kept as an index because the insertion may invalidate iterators.
    const auto index = position - objects_.cbegin();
    insertAt(size_t(index), std::move(point));
    return objects_.begin() + index;
}

OstraPointList::iterator OstraPointList::erase(const_iterator position) { return erase(position, position + 1); }

OstraPointList::iterator OstraPointList::erase(const_iterator first, const_iterator last) {
    const auto from = first - objects_.cbegin();
    eraseAt(size_t(from), size_t(last - first));
    return objects_.begin() + from;
}

void OstraPointList::insertAt(size_t index, value_type point) {
    const auto at = std::ptrdiff_t(index);
    if (!rows_.empty()) rows_.insert(index, OstraTrackRow(), 0);
    objects_.insert(objects_.begin() + at, std::move(point));
}

void OstraPointList::eraseAt(size_t index, size_t count) {
    const auto from = std::ptrdiff_t(index), to = std::ptrdiff_t(index + count);
    if (!rows_.empty()) {
        // Must run before the erase, which overwrites these serials with those of the rows that
        // follow.
        for (auto i = from; i < to; ++i)
            if (isRow(size_t(i))) --rowCount_;
        rows_.erase(index, index + count);
        if (rowCount_ == 0) dropRows();
    }
    objects_.erase(objects_.begin() + from, objects_.begin() + to);
}

namespace {
// Rows are taken in on any thread (a points file is read off the main loop).
std::atomic<uint64_t> lastSerial{0};

// fetch_add returns the old value, so the first serial is 1 and 0 stays free for slots that are no
// rows. Relaxed order is enough, since the numbers only have to differ.
uint64_t newSerial() { return lastSerial.fetch_add(1, std::memory_order_relaxed) + 1; }

std::optional<OstraTrackRow> rowOf(const OstraPointList::value_type& point) {
    // A point someone else holds stays that object.
    if (!point || point.use_count() != 1) return std::nullopt;
    return point->trackRow();
}
}  // namespace

// Move the point in: a copy kept by the caller raises its use count to 2, and the point is then
// stored as an object instead of a row.
void OstraPointList::pushCompact(value_type point) {
    objects_.emplace_back();
    if (!rows_.empty()) rows_.push_back(OstraTrackRow(), 0);
    setCompact(objects_.size() - 1, std::move(point));
}

void OstraPointList::pushRow(OstraTrackRow row) { pushRowWithSerial(std::move(row), newSerial()); }

void OstraPointList::pushRowWithSerial(OstraTrackRow row, uint64_t serial) {
    // The first row of a list brings in blanks for the objects before it. With 3 objects, rows_
    // gets 3 blanks and then this row as its fourth element; resizing after the emplace_back below
    // would give one too many.
    if (rows_.empty()) rows_.resize(objects_.size());
    rows_.push_back(std::move(row), serial);
    objects_.emplace_back();
    ++rowCount_;
}

void OstraPointList::setCompact(size_t i, value_type point) {
    auto row = rowOf(point);
    // Read before the serial changes below, so that rowCount_ moves only when the slot changes
    // kind: object to row adds 1, row to object takes 1 away, and row to row leaves it.
    const bool wasRow = isRow(i);
    if (!row) {
        objects_[i] = std::move(point);
        if (wasRow) {
            rows_[i] = OstraTrackRow();
            rows_.setSerial(i, 0);
            if (--rowCount_ == 0) dropRows();
        }
        return;
    }
    if (rows_.empty()) rows_.resize(objects_.size());
    objects_[i].reset();
    rows_[i] = std::move(*row);
    rows_.setSerial(i, newSerial());
    if (!wasRow) ++rowCount_;
}

// Reads a row directly, without making an object of it; a null point gives an empty date. The
// other readers below follow the same pattern with their own empty values.
core::CompactOptionalDate OstraPointList::dateAt(size_t i) const {
    if (isRow(i)) return rows_[i].date;
    return objects_[i] ? objects_[i]->date : core::CompactOptionalDate();
}

uint64_t OstraPointList::remoteIdAt(size_t i) const {
    if (isRow(i)) return rows_[i].remoteId;
    return objects_[i] ? objects_[i]->remoteId : 0;
}

geo::Coordinate OstraPointList::coordinateAt(size_t i) const {
    if (isRow(i)) return rows_[i].coordinate;
    return objects_[i] ? objects_[i]->coordinate() : kOstraInvalidCoordinate;
}

core::CompactOptionalTimeZone OstraPointList::timezoneAt(size_t i) const {
    if (isRow(i)) return rows_[i].timezone;
    return objects_[i] ? objects_[i]->timezone : core::CompactOptionalTimeZone();
}

std::optional<OstraWaypointType> OstraPointList::typeAt(size_t i) const {
    if (isRow(i)) return OstraWaypoint::type(rows_[i]);
    if (!objects_[i]) return std::nullopt;
    return objects_[i]->type();
}

bool OstraPointList::isLocatedAt(size_t i) const {
    return (isRow(i) || objects_[i]) && geo::CoordinateIsValid(coordinateAt(i));
}

// Needs the list in the order stableSortByDate gives, and returns the index after the last point
// not later than date. Null points count as not later. For dates 10, 20, 20, 30 and date 20,
// middle is 2 (low becomes 3), then 3 (high becomes 3), and the result is 3.
size_t OstraPointList::upperBoundByDate(core::CompactOptionalDate date) const {
    size_t low = 0, high = size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const bool later = (isRow(middle) || objects_[middle]) && date < dateAt(middle);
        if (later)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

std::optional<size_t> OstraPointList::indexOfSameItem(const OstraSyncModel& item) const {
    std::optional<size_t> found;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (isRow(i)) {
            const auto& row = rows_[i];
            if (!found && OstraSyncModel::sameIds(row.localTrackId, row.localStamp, item.localTrackId, item.localStamp))
                found = i;
            continue;
        }
        const auto& point = objects_[i];
        if (!point) continue;
        // The very same object wins at once, even over an earlier match by ids. Without it the
        // first match is returned.
        if (point.get() == &item) return i;
        if (!found && point->isSameItem(item)) found = i;
    }
    return found;
}

// A copied row keeps its serial, where pushRow would give it a new one; an object is shared, not
// cloned.
void OstraPointList::appendFrom(const OstraPointList& other, size_t i) {
    if (other.isRow(i))
        pushRowWithSerial(other.rows_[i], other.rows_.serial(i));
    else
        push_back(other.objects_[i]);
}

OstraPointList OstraPointList::copyKeepingRows() const {
    OstraPointList copy;
    copy.reserve(size());
    for (size_t i = 0; i < size(); ++i) copy.appendFrom(*this, i);
    return copy;
}

void OstraPointList::stableSortByDate() {
    if (rowCount_ == 0) {
        std::stable_sort(objects_.begin(), objects_.end(), [](const value_type& a, const value_type& b) {
            // Null points sort before all others, here and in the index sort below.
            if (!a || !b) return !a && b;
            return a->date < b->date;
        });
        return;
    }
    // With rows present, two arrays have to be reordered alike, so indexes are sorted first and no
    // row becomes an object.
    std::vector<size_t> order(size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto isNull = [this](size_t i) { return !isRow(i) && !objects_[i]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (isNull(a) || isNull(b)) return isNull(a) && !isNull(b);
        return dateAt(a) < dateAt(b);
    });
    // Point k takes the place of point order[k], cycle by cycle, in place.
    std::vector<bool> placed(order.size());
    // For dates 30, 10, 20 the order is 1, 2, 0. Point 0 is set aside, slot 0 takes point 1, slot
    // 1 takes point 2, and slot 2, whose source is the start, takes the saved point. placed keeps
    // a finished cycle from being turned again.
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        value_type object = std::move(objects_[start]);
        OstraTrackRow row = std::move(rows_[start]);
        const uint64_t serial = rows_.serial(start);
        for (size_t k = start;;) {
            placed[k] = true;
            const size_t from = order[k];
            if (from == start) {
                objects_[k] = std::move(object);
                rows_[k] = std::move(row);
                rows_.setSerial(k, serial);
                break;
            }
            objects_[k] = std::move(objects_[from]);
            rows_.move(k, from);
            k = from;
        }
    }
}

// --- Rows -------------------------------------------------------------------------

void OstraPointList::Rows::fitChunks(size_t count) {
    // Rounds up, so kChunk + 1 rows need 2 chunks. Shrinking frees the chunks at the end, so their
    // rows must be destroyed before this is called.
    const size_t had = chunks_.size(), chunks = (count + kChunk - 1) / kChunk;
    chunks_.resize(chunks);
    for (size_t c = had; c < chunks; ++c) chunks_[c].reset(new Chunk);  // not zeroed: rows are built in place
}

void OstraPointList::Rows::resize(size_t count) {
    for (size_t i = count; i < size_; ++i) slot(i)->~OstraTrackRow();
    const size_t had = size_;
    // Lowered before the storage goes, so size_ never counts destroyed rows.
    size_ = std::min(size_, count);
    fitChunks(count);
    for (size_t i = had; i < count; ++i) {
        new (slot(i)) OstraTrackRow();
        setSerial(i, 0);
    }
    size_ = count;
}

void OstraPointList::Rows::push_back(OstraTrackRow row, uint64_t serial) {
    fitChunks(size_ + 1);
    new (slot(size_)) OstraTrackRow(std::move(row));
    setSerial(size_, serial);
    ++size_;
}

void OstraPointList::Rows::insert(size_t index, OstraTrackRow row, uint64_t serial) {
    resize(size_ + 1);
    // Runs from the back so that no row is overwritten before it has moved: inserting at 1 into A,
    // B, C moves C to 3, then B to 2.
    for (size_t i = size_ - 1; i > index; --i) move(i, i - 1);
    (*this)[index] = std::move(row);
    setSerial(index, serial);
}

void OstraPointList::Rows::erase(size_t from, size_t to) {
    const size_t count = to - from;
    // Runs from the front, the reverse of insert: erasing 1 to 3 from A, B, C, D, E moves D to 1
    // and E to 2, and the resize destroys the two left over.
    for (size_t i = from; i + count < size_; ++i) move(i, i + count);
    resize(size_ - count);
}

void OstraPointList::Rows::move(size_t to, size_t from) {
    (*this)[to] = std::move((*this)[from]);
    setSerial(to, serial(from));
}

void OstraPointList::Rows::clear() noexcept {
    // Freeing a chunk does not destroy the rows built in it, so that happens here first.
    for (size_t i = 0; i < size_; ++i) slot(i)->~OstraTrackRow();
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
}

void OstraPointList::Rows::swap(Rows& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(size_, other.size_);
}
