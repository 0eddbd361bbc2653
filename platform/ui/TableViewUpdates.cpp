// The table's batch updates, selection, scrolling to rows, editing and touches.
#include <algorithm>
#include <cmath>

#include "platform/ui/TableView.h"

namespace ui {

// ---- Batch updates ----

void TableView::beginUpdates() {
    // Loads before any change is queued, so that sections_ holds the counts applyUpdate later
    // takes as the old ones.
    loadIfNeeded();
    ++updateDepth_;
}

void TableView::endUpdates() {
    if (updateDepth_ == 0) {
        report(kListErrorInconsistentUpdate, "endUpdates without beginUpdates is ignored");
        return;
    }
    // Batches nest: with a depth of 2 the first endUpdates only leaves 1, and the outermost call
    // applies everything at once.
    if (--updateDepth_ > 0) return;
    // pending_ is emptied before the data source is asked for anything, so a batch begun from one
    // of those calls starts with no leftover changes.
    ListUpdate update = std::move(pending_);
    pending_ = {};
    applyUpdate(update);
}

void TableView::queueUpdate(const std::function<void(ListUpdate&)>& add) {
    // Inside a batch the change is only collected. Outside one it is applied at once as an update
    // of its own, so the data source must already give the new counts when an insert or delete is
    // called.
    if (updateDepth_ > 0) {
        add(pending_);
        return;
    }
    ListUpdate update;
    add(update);
    applyUpdate(update);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    queueUpdate([&](ListUpdate& u) { u.insertedRows.insert(u.insertedRows.end(), ips.begin(), ips.end()); });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    queueUpdate([&](ListUpdate& u) { u.deletedRows.insert(u.deletedRows.end(), ips.begin(), ips.end()); });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    queueUpdate([&](ListUpdate& u) { u.reloadedRows.insert(u.reloadedRows.end(), ips.begin(), ips.end()); });
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    queueUpdate([&](ListUpdate& u) { u.movedRows.emplace_back(from, to); });
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    queueUpdate(
        [&](ListUpdate& u) { u.insertedSections.insert(u.insertedSections.end(), sections.begin(), sections.end()); });
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    queueUpdate(
        [&](ListUpdate& u) { u.deletedSections.insert(u.deletedSections.end(), sections.begin(), sections.end()); });
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    queueUpdate(
        [&](ListUpdate& u) { u.reloadedSections.insert(u.reloadedSections.end(), sections.begin(), sections.end()); });
}

void TableView::moveSection(int from, int to) {
    queueUpdate([&](ListUpdate& u) { u.movedSections.emplace_back(from, to); });
}

// Compares the old counts with the data source's new ones and the queued changes, then carries
// visible cells and the selection to their new index paths. With 4 rows and row 1 deleted the data
// source must now report 3; row 0 keeps its cell, the cells of rows 2 and 3 become rows 1 and 2,
// and the cell of row 1 is recycled.
void TableView::applyUpdate(const ListUpdate& update) {
    if (needsReload_ || updatingCells_) {
        // Never loaded (or asked from inside a cell call): nothing to keep.
        needsReload_ = true;
        // A full reload takes the place of the queued changes. During a cell call only the flag is
        // raised, so the cells being worked on are not replaced midway.
        if (!updatingCells_) reloadData();
        return;
    }
    // Holds the table alive while the data source runs app code that might drop the last other
    // reference.
    auto self = sharedAs<TableView>();
    // Copied out first, because rebuildGeometry replaces the layout these counts come from.
    std::vector<int> oldCounts;
    oldCounts.reserve(sections_.size());
    for (auto& s : sections_) oldCounts.push_back(s.rows());
    std::vector<int> newCounts = askCounts();
    auto plan = planListUpdate(oldCounts, newCounts, update, "rows");
    if (!plan) {
        report(kListErrorInconsistentUpdate, plan.error().message + "; the table reloads its data");
        // Without a plan no old row can be matched to a new one, so all cells and the selection
        // are dropped and the layout is built from the new counts alone.
        recycleAllCells();
        selected_.clear();
        rebuildGeometry(newCounts);
        clampOffset();
        updateVisibleCells();
        return;
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    auto shown = std::move(visible_);
    // A moved-from map has no guaranteed content, so it is cleared before further use.
    visible_.clear();
    for (auto& [ip, cell] : shown) {
        auto moved = plan->newIndexPath(ip);
        // A deleted row has no new index path and a reloaded one needs a fresh cell, so both give
        // their cells back.
        if (moved && !plan->isReloaded(ip))
            kept[*moved] = cell;
        else
            recycle(ip, cell);
    }
    // The selection follows its rows by the same rule as the cells: deleted and reloaded rows lose
    // it.
    std::set<IndexPath> selection;
    for (auto& ip : selected_)
        if (auto moved = plan->newIndexPath(ip); moved && !plan->isReloaded(ip)) selection.insert(*moved);
    selected_ = std::move(selection);
    rebuildGeometry(newCounts);
    visible_ = std::move(kept);
    for (auto& [ip, cell] : visible_) cell->setSelected(selected_.count(ip) > 0);
    // Shorter content can leave the offset past its end, so it is clamped before the visible rows
    // are worked out from it.
    clampOffset();
    updateVisibleCells();
}

// ---- Selection ----

bool TableView::selectionAllowed() const { return editing_ ? allowsSelectionDuringEditing : allowsSelection; }

bool TableView::multipleSelection() const {
    return editing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
}

// Changes the set and the cell on show together and tells the delegate nothing. For a row with no
// visible cell only the set changes.
void TableView::setCellSelected(const IndexPath& ip, bool selected) {
    if (selected)
        selected_.insert(ip);
    else
        selected_.erase(ip);
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(selected);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() {
    loadIfNeeded();
    if (selected_.empty()) return std::nullopt;
    // The set is ordered, so with several rows selected this is the first by index path, not the
    // latest one chosen.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() {
    loadIfNeeded();
    return {selected_.begin(), selected_.end()};
}

// Selection by the program: the delegate is not asked or told, unlike in userSelect. nullopt
// clears the whole selection.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
    loadIfNeeded();
    if (!ip) {
        // Walks a copy, since setCellSelected erases from selected_ and would invalidate the
        // iterator.
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end())) setCellSelected(p, false);
        return;
    }
    if (!validRow(*ip)) {
        report(kListErrorBadIndexPath, "cannot select row " + std::to_string(ip->row) + " in section " +
                                           std::to_string(ip->section) + ": it is not in the table");
        return;
    }
    if (!multipleSelection())
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (p != *ip) setCellSelected(p, false);
    setCellSelected(*ip, true);
    // None means no scrolling here, whereas scrollToRowAtIndexPath takes it as the least scroll
    // that shows the row.
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool) {
    loadIfNeeded();
    setCellSelected(ip, false);
}

// Selection by a tap. With multiple selection a tap on a selected row deselects it. Otherwise the
// delegate may refuse with nullopt or name another row, which is why the answer is checked for
// validity and used from there on.
void TableView::userSelect(const IndexPath& ip) {
    auto self = sharedAs<TableView>();
    if (multipleSelection() && selected_.count(ip)) return userDeselect(ip);
    auto d = tableDelegate();
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, ip) : ip;
    if (!target || !validRow(*target)) return;
    if (!multipleSelection())
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (p != *target) userDeselect(p);
    if (!validRow(*target)) return;  // a deselect call may have changed the table
    setCellSelected(*target, true);
    // The delegate is fetched again because the calls before may have replaced it.
    if (auto d2 = tableDelegate()) d2->didSelectRowAtIndexPath(*this, *target);
}

// A nullopt from the delegate keeps the row selected, and didDeselect is then not sent.
void TableView::userDeselect(const IndexPath& ip) {
    auto d = tableDelegate();
    std::optional<IndexPath> target = d ? d->willDeselectRowAtIndexPath(*this, ip) : ip;
    if (!target) return;
    setCellSelected(*target, false);
    if (auto d2 = tableDelegate()) d2->didDeselectRowAtIndexPath(*this, *target);
}

// ---- Scrolling ----

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    loadIfNeeded();
    if (!validRow(ip)) {
        report(kListErrorBadIndexPath, "cannot scroll to row " + std::to_string(ip.row) + " in section " +
                                           std::to_string(ip.section) + ": it is not in the table");
        return;
    }
    Rect r = rectForRowAtIndexPath(ip);
    EdgeInsets in = contentInset();
    Point off = contentOffset();
    double viewH = bounds().height();
    double visibleH = viewH - in.top - in.bottom;
    // The content y just below the top inset. With a height of 600 and insets of 64 and 50,
    // visibleH is 486, and an offset of -64 gives a visibleTop of 0.
    double visibleTop = off.y + in.top;
    // A floating header covers the top of its section's rows.
    double cover =
        style_ == TableViewStyle::Plain && sections_[ip.section].headerView ? sections_[ip.section].headerHeight : 0;
    // Picks the edge the row is hidden behind, and leaves the offset alone when the row shows in
    // full. The top is tested first, so a row too tall to fit that starts above it is aligned by
    // its top.
    if (position == TableViewScrollPosition::None) {
        if (r.minY() < visibleTop + cover)
            position = TableViewScrollPosition::Top;
        else if (r.maxY() > visibleTop + visibleH)
            position = TableViewScrollPosition::Bottom;
        else
            return;
    }
    double y = off.y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = r.minY() - in.top - cover;
        break;
    case TableViewScrollPosition::Middle:
        y = r.midY() - in.top - visibleH / 2;
        break;
    case TableViewScrollPosition::Bottom:
        // With the same height and insets, a row ending at 924 gives 924 - 600 + 50 = 374, which
        // puts its lower edge right above the bottom inset.
        y = r.maxY() - viewH + in.bottom;
        break;
    case TableViewScrollPosition::None:
        break;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Rows near either end cannot always reach the asked position; the offset then stops at the
    // limit.
    y = std::clamp(y, lo.y, hi.y);
    if (y != off.y) setContentOffset({off.x, y}, animated);
}

void TableView::scrollToNearestSelectedRowAtScrollPosition(TableViewScrollPosition position, bool animated) {
    if (auto ip = indexPathForSelectedRow()) scrollToRowAtIndexPath(*ip, position, animated);
}

// ---- Editing ----

void TableView::setEditing(bool editing, bool) {
    // Either way a swiped-open row closes (a delete that failed ends so).
    endSwipeToDelete();
    if (editing_ == editing) return;
    loadIfNeeded();
    editing_ = editing;
    // Rows and selection stay as they are; visible cells are only configured again for the new
    // mode.
    for (auto& [ip, cell] : visible_) configureCell(cell, ip);
}

bool TableView::moveRowByUser(const IndexPath& from, const IndexPath& to) {
    loadIfNeeded();
    auto ds = dataSource();
    if (!editing_ || !ds || !validRow(from) || !ds->canMoveRowAtIndexPath(*this, from)) return false;
    // Where a moved row may land: its own section keeps its size, another grows by one.
    auto landing = [&](const IndexPath& p) {
        if (p.section < 0 || p.section >= int(sections_.size()) || p.row < 0) return false;
        // The moved row leaves its own section first. With 3 rows there it may land at 0 to 2,
        // while another section of 3 takes 0 to 3.
        int rows = sections_[p.section].rows() - (p.section == from.section ? 1 : 0);
        return p.row <= rows;
    };
    if (!landing(to)) return false;
    auto d = tableDelegate();
    IndexPath target = d ? d->targetIndexPathForMoveFromRowAtIndexPath(*this, from, to) : to;
    // The delegate may have named a different place, so the check runs again. A move back to the
    // start returns false before the data source hears of it.
    if (!landing(target) || target == from) return false;
    auto self = sharedAs<TableView>();
    // The data source moves its row first, because applyUpdate asks it for the counts and cells
    // after the move.
    ds->moveRowAtIndexPath(*this, from, target);
    ListUpdate update;
    update.movedRows.emplace_back(from, target);
    applyUpdate(update);
    return true;
}

// ---- Touches ----

std::optional<IndexPath> TableView::rowAtTouch(const Touch& touch) {
    return indexPathForRowAtPoint(touch.locationInView(sharedAs<View>()));
}

void TableView::touchesBegan(const std::vector<Touch>& touches, const Event*) {
    touchedRow_.reset();
    if (touches.empty() || isDragging()) return;
    auto ip = rowAtTouch(touches.front());
    if (!ip || !selectionAllowed()) return;
    touchedRow_ = ip;
    // Kept in window coordinates, which do not shift when the table scrolls under the finger.
    touchStart_ = touches.front().windowLocation;
    auto d = tableDelegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *ip)) return;
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setHighlighted(true);
}

void TableView::touchesMoved(const std::vector<Touch>& touches, const Event*) {
    if (!touchedRow_ || touches.empty()) return;
    Point p = touches.front().windowLocation;
    // A move of (6, 8) is exactly 10 long and still counts as a tap; (7, 8), about 10.6, does not.
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) <= 10) return;
    if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false);
    touchedRow_.reset();  // a drag, not a tap
}

void TableView::touchesEnded(const std::vector<Touch>& touches, const Event*) {
    if (!touchedRow_ || touches.empty()) return;
    auto ip = *touchedRow_;
    // Cleared before any delegate call, so the finished touch is no longer pending while app code
    // runs.
    touchedRow_.reset();
    auto cell = cellForRowAtIndexPath(ip);
    if (cell) cell->setHighlighted(false);
    // The finger must lift over the row it came down on, otherwise nothing is selected.
    if (rowAtTouch(touches.front()) != ip) return;
    auto self = sharedAs<TableView>();
    // The detail button's area grows by 8 on each side, so a 22 by 22 mark takes taps over 38 by
    // 38. A tap there goes to the delegate and does not select the row.
    if (cell && cell->hasDetailButton() &&
        cell->accessoryFrame().insetBy(-8, -8).contains(touches.front().locationInView(cell))) {
        if (auto d = tableDelegate()) d->accessoryButtonTappedForRowWithIndexPath(*this, ip);
        return;
    }
    userSelect(ip);
}

// Takes back the highlight and forgets the row, so no selection follows.
void TableView::touchesCancelled(const std::vector<Touch>&, const Event*) {
    if (touchedRow_)
        if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false);
    touchedRow_.reset();
}

}  // namespace ui
