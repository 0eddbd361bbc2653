#pragma once
// A trip's list of points (OstraTrip::points and trackpoints): a
// std::vector<std::shared_ptr<OstraWaypoint>> to its users, that keeps the
// points readers add as compact rows (OstraTrackRow) until someone asks for
// the point itself. A trip of 50,000 track points then holds about 196 bytes
// a point (its row, its serial, its slot and its chunk's spare room) instead
// of 336 (the object, its block and its slot).
//
// Any access that hands out an element, or a reference to one, makes that
// point an object first and keeps it: operator[], at, front and back make one
// point; iterators, the conversion to the vector, comparison and copying
// make them all (and free the rows). An object, once made, stays the one the
// list answers, as a vector's element would. Walks that need only values
// read them without making objects: isRow, row, objectAt, keyAt and the
// value readers (dateAt, coordinateAt, ...).
//
// Copies share the objects as copies of the vector do (a copy makes every
// point an object first, so both lists answer the same ones).
//
// Threads: as the points themselves: one thread owns the list. Reading it
// may make objects, so even readers do not share it across threads.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "app/model/OstraTrackRow.h"
#include "platform/core/CompactOptionalDate.h"

class OstraSyncModel;
class OstraWaypoint;

class OstraPointList {
public:
    using value_type = std::shared_ptr<OstraWaypoint>;
    using Objects = std::vector<value_type>;
    using size_type = size_t;
    using iterator = Objects::iterator;
    using const_iterator = Objects::const_iterator;
    using reference = value_type&;
    using const_reference = const value_type&;

    OstraPointList() = default;
    OstraPointList(Objects objects) : objects_(std::move(objects)) {}
    OstraPointList(std::initializer_list<value_type> objects) : objects_(objects) {}
    template <typename It>
    OstraPointList(It first, It last) : objects_(first, last) {}
    OstraPointList(const OstraPointList& other) : objects_(other.objects()) {}
    // A list moved from is empty and can be used again.
    OstraPointList(OstraPointList&& other) noexcept;
    OstraPointList& operator=(const OstraPointList& other);
    OstraPointList& operator=(OstraPointList&& other) noexcept;
    OstraPointList& operator=(Objects objects);
    OstraPointList& operator=(std::initializer_list<value_type> objects) { return *this = Objects(objects); }
    ~OstraPointList();

    // --- As the vector ----------------------------------------------------------
    // Every point as an object (rows are made objects and freed).
    Objects& objects();
    const Objects& objects() const;
    operator Objects&() { return objects(); }
    operator const Objects&() const { return objects(); }

    size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    size_t capacity() const { return objects_.capacity(); }
    value_type& operator[](size_t i) { return make(i); }
    const value_type& operator[](size_t i) const { return make(i); }
    value_type& at(size_t i);
    const value_type& at(size_t i) const;
    value_type& front() { return make(0); }
    const value_type& front() const { return make(0); }
    value_type& back() { return make(size() - 1); }
    const value_type& back() const { return make(size() - 1); }

    iterator begin() { return objects().begin(); }
    iterator end() { return objects().end(); }
    const_iterator begin() const { return objects().begin(); }
    const_iterator end() const { return objects().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    auto rbegin() { return objects().rbegin(); }
    auto rend() { return objects().rend(); }
    auto rbegin() const { return objects().rbegin(); }
    auto rend() const { return objects().rend(); }

    void push_back(value_type point);
    template <typename... Args>
    value_type& emplace_back(Args&&... args) {
        push_back(value_type(std::forward<Args>(args)...));
        return objects_.back();
    }
    void pop_back();
    void clear() noexcept;
    void reserve(size_t count);
    void shrink_to_fit();
    void resize(size_t count);
    void swap(OstraPointList& other) noexcept;
    // Through iterators (every point an object first, as begin() makes them).
    iterator insert(const_iterator position, value_type point);
    template <typename It>
    iterator insert(const_iterator position, It first, It last) {
        return objects().insert(position, first, last);
    }
    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    // The same by index, keeping the other points' rows.
    void insertAt(size_t index, value_type point);
    void eraseAt(size_t index, size_t count = 1);

    friend bool operator==(const OstraPointList& a, const OstraPointList& b) { return a.objects() == b.objects(); }
    friend bool operator==(const OstraPointList& a, const Objects& b) { return a.objects() == b; }

    // --- Rows ---------------------------------------------------------------------
    // Adds the point as a row when it has one (OstraWaypoint::trackRow) and
    // nothing else holds it; otherwise as the object.
    void pushCompact(value_type point);
    // Appends a point as the row given (a new row: it gets its serial here).
    void pushRow(OstraTrackRow row);
    // Replaces the point at `i` the same way as pushCompact.
    void setCompact(size_t i, value_type point);
    // Whether the point at `i` is still a row (no object made yet).
    bool isRow(size_t i) const { return rowCount_ != 0 && rows_.serial(i) != 0; }
    // The row of a point that is one (isRow).
    const OstraTrackRow& row(size_t i) const { return rows_[i]; }
    // The point's object when it has one; nullptr for a row (or a null element).
    const value_type& objectAt(size_t i) const { return objects_[i]; }
    // Values read without making an object; a null element has no date, no
    // zone and no type, and an invalid coordinate (kOstraInvalidCoordinate).
    core::CompactOptionalDate dateAt(size_t i) const;
    uint64_t remoteIdAt(size_t i) const;
    geo::Coordinate coordinateAt(size_t i) const;
    core::CompactOptionalTimeZone timezoneAt(size_t i) const;
    // As OstraWaypoint::type() answers.
    std::optional<OstraWaypointType> typeAt(size_t i) const;
    // Whether point i is there and has a valid coordinate.
    bool isLocatedAt(size_t i) const;
    // The index of the first point dated later than `date` (where an upper
    // bound puts a point of that date in a list in date order; a point
    // without a date or a null element is never later).
    size_t upperBoundByDate(core::CompactOptionalDate date) const;
    // The index of the point that is `item` (OstraSyncModel::indexOfSameItem's
    // rule: the same object first, else the first with the same ids).
    std::optional<size_t> indexOfSameItem(const OstraSyncModel& item) const;
    // How many points are rows.
    size_t rowCount() const { return rowCount_; }
    // What names point i while the list changes around it, without making
    // its object: the object's address (keyOf), or for a row its serial made
    // odd (never an address); 0 for a null element. An address names the
    // same point only while its holder keeps the object alive. A row's serial
    // is a number no other row taken in by a list in this process has (a
    // copy of the row keeps it); a row never changes, so rows of the same
    // serial hold the same values.
    uint64_t keyAt(size_t i) const {
        if (isRow(i)) return (rows_.serial(i) << 1) | 1;
        return keyOf(objects_[i].get());
    }
    static uint64_t keyOf(const OstraWaypoint* point) { return reinterpret_cast<uintptr_t>(point); }
    // Copies point `i` of `other` to the end: a row as a row (a separate copy
    // of the point from then on), an object as the same object.
    void appendFrom(const OstraPointList& other, size_t i);
    // A copy that keeps this list's rows as rows (appendFrom of every point):
    // unlike a plain copy it makes no object, and its rows are its own.
    OstraPointList copyKeepingRows() const;
    // Sorts stably by date, as OstraSyncModel::compareDateWith orders points
    // (no date first), a null element before any point. Makes no object.
    void stableSortByDate();

private:
    value_type& make(size_t i) const;
    void dropRows() const noexcept;
    // Appends a row some list took in already, with its serial.
    void pushRowWithSerial(OstraTrackRow row, uint64_t serial);

    // Rows in chunks of a fixed size rather than one growing block: a list
    // read from a file of unknown length never copies its rows to a larger
    // block, which would hold them twice at once.
    class Rows {
    public:
        Rows() = default;
        Rows(Rows&& other) noexcept { swap(other); }
        Rows& operator=(Rows&& other) noexcept {
            clear();
            swap(other);
            return *this;
        }
        ~Rows() { clear(); }
        OstraTrackRow& operator[](size_t i) { return *slot(i); }
        const OstraTrackRow& operator[](size_t i) const { return *const_cast<Rows*>(this)->slot(i); }
        // The serial of the row at `i`; 0: no row there (its point is an object).
        uint64_t serial(size_t i) const { return chunks_[i / kChunk]->serials[i % kChunk]; }
        void setSerial(size_t i, uint64_t serial) { chunks_[i / kChunk]->serials[i % kChunk] = serial; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        // New places are empty rows of serial 0; rows past a smaller size are
        // emptied and their chunks freed.
        void resize(size_t count);
        void push_back(OstraTrackRow row, uint64_t serial);
        void insert(size_t index, OstraTrackRow row, uint64_t serial);
        void erase(size_t from, size_t to);
        // Moves the row and serial at `from` to `to` (`from` keeps an empty row).
        void move(size_t to, size_t from);
        void clear() noexcept;
        void swap(Rows& other) noexcept;

    private:
        // Room for rows, constructed only up to size(): a chunk is not filled
        // with empty rows first. The serials sit side by side, apart from the
        // rows: a walk comparing them (the store's same-order check) reads 8
        // bytes a point, not a row's cache line.
        static constexpr size_t kChunk = 256;
        struct Chunk {
            uint64_t serials[kChunk];
            alignas(OstraTrackRow) std::byte bytes[sizeof(OstraTrackRow) * kChunk];
        };
        OstraTrackRow* slot(size_t i) {
            return std::launder(reinterpret_cast<OstraTrackRow*>(chunks_[i / kChunk]->bytes)) + i % kChunk;
        }
        // Chunks for `count` rows (more are kept, fewer freed).
        void fitChunks(size_t count);
        std::vector<std::unique_ptr<Chunk>> chunks_;
        size_t size_ = 0;
    };

    // One object per point, nullptr for a point that is a row.
    mutable Objects objects_;
    // Empty, or one per point: the row of a point whose object is not made
    // yet (with its serial), else an empty value (serial 0).
    mutable Rows rows_;
    mutable size_t rowCount_ = 0;
};
