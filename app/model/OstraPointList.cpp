#include "app/model/OstraPointList.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "app/model/OstraWaypoint.h"

OstraPointList::~OstraPointList() = default;

OstraPointList& OstraPointList::operator=(const OstraPointList& other) {
    if (this != &other) *this = other.objects();
    return *this;
}

OstraPointList& OstraPointList::operator=(Objects objects) {
    objects_ = std::move(objects);
    dropRows();
    return *this;
}

OstraPointList::Objects& OstraPointList::objects() {
    return const_cast<Objects&>(std::as_const(*this).objects());
}

const OstraPointList::Objects& OstraPointList::objects() const {
    if (rowCount_ != 0)
        for (size_t i = 0; i < objects_.size(); ++i) (void)make(i);
    dropRows();
    return objects_;
}

OstraPointList::value_type& OstraPointList::make(size_t i) const {
    if (rowCount_ != 0 && rows_[i].has(OstraTrackRow::Held)) {
        objects_[i] = std::make_shared<OstraWaypoint>(rows_[i]);
        rows_[i] = OstraTrackRow();  // drops its shared texts
        if (--rowCount_ == 0) dropRows();
    }
    return objects_[i];
}

void OstraPointList::dropRows() const noexcept {
    rowCount_ = 0;
    std::vector<OstraTrackRow>().swap(rows_);
}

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
    if (!rows_.empty()) rows_.emplace_back();
}

void OstraPointList::pop_back() {
    if (!rows_.empty()) {
        if (rows_.back().has(OstraTrackRow::Held)) --rowCount_;
        rows_.pop_back();
        if (rowCount_ == 0) dropRows();
    }
    objects_.pop_back();
}

void OstraPointList::clear() noexcept {
    objects_.clear();
    dropRows();
}

void OstraPointList::reserve(size_t count) {
    objects_.reserve(count);
    if (!rows_.empty()) rows_.reserve(count);
}

void OstraPointList::shrink_to_fit() {
    objects_.shrink_to_fit();
    rows_.shrink_to_fit();
}

void OstraPointList::resize(size_t count) {
    if (!rows_.empty()) {
        for (size_t i = count; i < rows_.size(); ++i)
            if (rows_[i].has(OstraTrackRow::Held)) --rowCount_;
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
    const auto index = size_t(position - objects_.cbegin());
    if (!rows_.empty()) rows_.insert(rows_.begin() + std::ptrdiff_t(index), OstraTrackRow());
    return objects_.insert(objects_.begin() + std::ptrdiff_t(index), std::move(point));
}

OstraPointList::iterator OstraPointList::erase(const_iterator position) { return erase(position, position + 1); }

OstraPointList::iterator OstraPointList::erase(const_iterator first, const_iterator last) {
    const auto from = first - objects_.cbegin(), to = last - objects_.cbegin();
    if (!rows_.empty()) {
        for (auto i = from; i < to; ++i)
            if (rows_[size_t(i)].has(OstraTrackRow::Held)) --rowCount_;
        rows_.erase(rows_.begin() + from, rows_.begin() + to);
    }
    auto next = objects_.erase(objects_.begin() + from, objects_.begin() + to);
    if (!rows_.empty() && rowCount_ == 0) {
        const auto at = next - objects_.begin();
        dropRows();
        next = objects_.begin() + at;
    }
    return next;
}

void OstraPointList::pushCompact(value_type point) {
    std::optional<OstraTrackRow> row;
    if (point && point.use_count() == 1) row = point->trackRow();
    if (!row) {
        push_back(std::move(point));
        return;
    }
    if (rows_.empty()) rows_.resize(objects_.size());
    if (rows_.capacity() < objects_.capacity()) rows_.reserve(objects_.capacity());
    row->set(OstraTrackRow::Held, true);
    rows_.push_back(std::move(*row));
    objects_.emplace_back();
    ++rowCount_;
}

core::CompactOptionalDate OstraPointList::dateAt(size_t i) const {
    if (isRow(i)) return rows_[i].date;
    return objects_[i] ? objects_[i]->date : core::CompactOptionalDate();
}

uint64_t OstraPointList::remoteIdAt(size_t i) const {
    if (isRow(i)) return rows_[i].remoteId;
    return objects_[i] ? objects_[i]->remoteId : 0;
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
        if (point.get() == &item) return i;
        if (!found && point->isSameItem(item)) found = i;
    }
    return found;
}

void OstraPointList::appendFrom(const OstraPointList& other, size_t i) {
    if (!other.isRow(i)) {
        push_back(other.objects_[i]);
        return;
    }
    if (rows_.empty()) rows_.resize(objects_.size());
    rows_.push_back(other.rows_[i]);
    objects_.emplace_back();
    ++rowCount_;
}

void OstraPointList::stableSortByDate() {
    if (rowCount_ == 0) {
        std::stable_sort(objects_.begin(), objects_.end(), [](const value_type& a, const value_type& b) {
            if (!a || !b) return !a && b;
            return a->date < b->date;
        });
        return;
    }
    std::vector<size_t> order(size());
    std::iota(order.begin(), order.end(), size_t(0));
    auto isNull = [this](size_t i) { return !isRow(i) && !objects_[i]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (isNull(a) || isNull(b)) return isNull(a) && !isNull(b);
        return dateAt(a) < dateAt(b);
    });
    Objects objects;
    std::vector<OstraTrackRow> rows;
    objects.reserve(objects_.capacity());
    rows.reserve(rows_.capacity());
    for (size_t i : order) {
        objects.push_back(std::move(objects_[i]));
        rows.push_back(std::move(rows_[i]));
    }
    objects_ = std::move(objects);
    rows_ = std::move(rows);
}
