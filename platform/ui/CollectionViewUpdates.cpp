// The collection view's batch updates, selection, scrolling to items and touches.
#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace ui {

// ---- Batch updates ----

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    loadIfNeeded();
    // Holds a reference so that the view outlives the callbacks, which may drop the last outside
    // one.
    auto self = sharedAs<CollectionView>();
    // Batches nest: edits of inner calls gather in pending_, and only the outermost call, which
    // brings the depth back to 0, applies them together.
    ++batchDepth_;
    if (updates) updates();
    if (--batchDepth_ == 0) {
        // pending_ is emptied before the update is applied, so a batch started from a callback
        // during applyUpdate begins with no old edits.
        ListUpdate update = std::move(pending_);
        pending_ = {};
        applyUpdate(update);
    }
    // An empty animation serves as the timer that delivers the completion.
    if (completion)
        View::animate(
            kUpdateDuration, [] {}, std::move(completion));
}

// Inside a batch the edit is only recorded; outside one it is applied at once as an update of its
// own. In that second case the data source must already hold the changed data, because applyUpdate
// asks for the new counts straight away.
void CollectionView::queueUpdate(const std::function<void(ListUpdate&)>& add) {
    if (batchDepth_ > 0) {
        add(pending_);
        return;
    }
    ListUpdate update;
    add(update);
    applyUpdate(update);
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
    queueUpdate([&](ListUpdate& u) { u.insertedRows.insert(u.insertedRows.end(), ips.begin(), ips.end()); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
    queueUpdate([&](ListUpdate& u) { u.deletedRows.insert(u.deletedRows.end(), ips.begin(), ips.end()); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
    queueUpdate([&](ListUpdate& u) { u.reloadedRows.insert(u.reloadedRows.end(), ips.begin(), ips.end()); });
}

void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) {
    queueUpdate([&](ListUpdate& u) { u.movedRows.emplace_back(from, to); });
}

void CollectionView::insertSections(const std::vector<int>& sections) {
    queueUpdate(
        [&](ListUpdate& u) { u.insertedSections.insert(u.insertedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::deleteSections(const std::vector<int>& sections) {
    queueUpdate(
        [&](ListUpdate& u) { u.deletedSections.insert(u.deletedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
    queueUpdate(
        [&](ListUpdate& u) { u.reloadedSections.insert(u.reloadedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::moveSection(int from, int to) {
    queueUpdate([&](ListUpdate& u) { u.movedSections.emplace_back(from, to); });
}

// Takes the view from the old counts to the data source's new ones. The plan made from the edits
// maps old index paths to new ones; shown cells and the selection are carried over through it,
// then the layout is prepared afresh for the new counts.
void CollectionView::applyUpdate(const ListUpdate& update) {
    // With a reload already due, the edits add nothing, since the reload reads everything again.
    // During a running update the reload is only flagged, not started, so the update in progress
    // is not re-entered.
    if (needsReload_ || updating_) {
        needsReload_ = true;
        if (!updating_) reloadData();
        return;
    }
    auto self = sharedAs<CollectionView>();
    std::vector<int> newCounts = askCounts();
    // counts_ still holds the counts from before the change. The plan fails when the edits do not
    // lead from those to newCounts, for example one insertion reported while a section grew from 5
    // items to 7.
    auto plan = planListUpdate(counts_, newCounts, update, "items");
    if (!plan) {
        report(kListErrorInconsistentUpdate, plan.error().message + "; the collection view reloads its data");
        // Without a plan no old path can be matched to a new one, so every view and the whole
        // selection are dropped before the new counts are taken over.
        recycleAll();
        selected_.clear();
        counts_ = std::move(newCounts);
        if (layout_) layout_->valid_ = false;
        updateVisibleViews();
        return;
    }
    // Cells of surviving items move with them; headers and decorations are made again.
    std::map<ElementKey, Shown> kept;
    // The map is taken out whole and rebuilt, because changing keys in place could collide: after
    // an insertion at row 0, the cell of row 2 takes the key of row 3 while the old row 3 still
    // holds it.
    auto shown = std::move(shown_);
    shown_.clear();
    for (auto& [key, s] : shown) {
        auto moved = key.category == CollectionElementCategory::Cell ? plan->newIndexPath(key.indexPath) : std::nullopt;
        if (moved && !plan->isReloaded(key.indexPath))
            kept[{key.category, key.kind, *moved}] = s;
        else
            recycle(key, s.view);
    }
    // Selection follows the items to their new paths; deleted and reloaded items lose it. A
    // separate set keeps old and new paths from mixing during the loop.
    std::set<IndexPath> selection;
    for (auto& ip : selected_)
        if (auto moved = plan->newIndexPath(ip); moved && !plan->isReloaded(ip)) selection.insert(*moved);
    selected_ = std::move(selection);
    counts_ = std::move(newCounts);
    shown_ = std::move(kept);
    // Brings the kept cells in line with the new selection set.
    for (auto& [key, s] : shown_)
        if (auto cell = asCell(s.view)) cell->setSelected(selected_.count(key.indexPath) > 0);
    if (layout_) layout_->valid_ = false;
    updateVisibleViews();
    // The content may have shrunk. An offset past the new maximum is pulled back, so 900 with a
    // maximum of 600 becomes 600; an axis within its limit keeps its offset.
    Point hi = maximumContentOffset();
    Point off = contentOffset();
    if (off.x > hi.x || off.y > hi.y) setContentOffset({std::min(off.x, hi.x), std::min(off.y, hi.y)});
}

// ---- Selection ----

void CollectionView::setItemSelected(const IndexPath& ip, bool selected) {
    if (selected)
        selected_.insert(ip);
    else
        selected_.erase(ip);
    // An item without a shown cell changes only in the set.
    if (auto it = shown_.find({CollectionElementCategory::Cell, "", ip}); it != shown_.end())
        if (auto cell = asCell(it->second.view)) cell->setSelected(selected);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() {
    loadIfNeeded();
    // The set is sorted, so the paths come in index path order, not in the order they were
    // selected.
    return {selected_.begin(), selected_.end()};
}

// Selection from code: the delegate is neither asked nor told, unlike in userTap. No index path
// means clearing the whole selection.
void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> ip, bool animated, unsigned position) {
    loadIfNeeded();
    if (!ip) {
        // Loops over a copy, because setItemSelected erases from selected_ and would invalidate
        // the iterator.
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end())) setItemSelected(p, false);
        return;
    }
    if (!validItem(*ip)) {
        report(kListErrorBadIndexPath, "cannot select item " + std::to_string(ip->row) + " in section " +
                                           std::to_string(ip->section) + ": it is not in the collection");
        return;
    }
    if (!allowsMultipleSelection)
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (p != *ip) setItemSelected(p, false);
    setItemSelected(*ip, true);
    // Position none means no scrolling here, whereas scrollToItemAtIndexPath takes it as a request
    // for the least movement, so the call must be skipped.
    if (position != CollectionViewScrollPositionNone) scrollToItemAtIndexPath(*ip, position, animated);
}

// The animation flag is ignored and the delegate is not told. A path that is not selected leaves
// the set as it is.
void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool) {
    loadIfNeeded();
    setItemSelected(ip, false);
}

// The delegate may veto each step before anything changes and is told after the change. With
// multiple selection a tap on a selected item deselects it; with single selection such a tap keeps
// it selected and reports didSelect again.
void CollectionView::userTap(const IndexPath& ip) {
    auto self = sharedAs<CollectionView>();
    auto d = collectionDelegate();
    if (allowsMultipleSelection && selected_.count(ip)) {
        if (d && !d->shouldDeselectItemAtIndexPath(*this, ip)) return;
        setItemSelected(ip, false);
        if (d) d->didDeselectItemAtIndexPath(*this, ip);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip)) return;
    if (!allowsMultipleSelection)
        for (auto p : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            // The tapped item is not reported as deselected just before it is selected.
            if (p == ip) continue;
            setItemSelected(p, false);
            if (d) d->didDeselectItemAtIndexPath(*this, p);
        }
    if (!validItem(ip)) return;  // a deselect call may have changed the collection
    setItemSelected(ip, true);
    if (d) d->didSelectItemAtIndexPath(*this, ip);
}

// ---- Scrolling ----

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, unsigned position, bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(ip);
    if (!a || !a->frame.isFinite()) {
        report(kListErrorBadIndexPath, "cannot scroll to item " + std::to_string(ip.row) + " in section " +
                                           std::to_string(ip.section) + ": it is not in the collection");
        return;
    }
    // Gives a frame with negative width or height ordered edges, which the arithmetic below relies
    // on.
    Rect f = a->frame.standardized();
    Point off = contentOffset();
    Size b = bounds().size;
    EdgeInsets in = contentInset();
    double visibleW = b.width - in.left - in.right, visibleH = b.height - in.top - in.bottom;
    // Starts from the current offset, so an axis without a position flag stays where it is.
    Point target = off;
    // If several vertical flags are set, top wins over centred and centred over bottom. Centring
    // uses the area inside the insets: with height 500, insets 20 and 30 and an item centred at
    // 1050, the offset is 1050 - 20 - 225 = 805.
    if (position & CollectionViewScrollPositionTop)
        target.y = f.minY() - in.top;
    else if (position & CollectionViewScrollPositionCenteredVertically)
        target.y = f.midY() - in.top - visibleH / 2;
    else if (position & CollectionViewScrollPositionBottom)
        target.y = f.maxY() - b.height + in.bottom;
    if (position & CollectionViewScrollPositionLeft)
        target.x = f.minX() - in.left;
    else if (position & CollectionViewScrollPositionCenteredHorizontally)
        target.x = f.midX() - in.left - visibleW / 2;
    else if (position & CollectionViewScrollPositionRight)
        target.x = f.maxX() - b.width + in.right;
    // In the helper, `size` is the far visible edge measured from the offset, already less the far
    // inset.
    if (position == CollectionViewScrollPositionNone) {
        // The least movement that shows the item.
        auto axis = [](double o, double inLo, double size, double lo, double hi) {
            // The near edge is hidden, so it is brought just inside the near inset.
            if (lo < o + inLo) return lo - inLo;
            // The far edge is hidden. An item from 480 to 560 in a view of 500 without insets
            // moves the offset from 0 to 60. The min keeps the start of an oversized item in view:
            // one from 100 to 900 stops at 100, not 400.
            if (hi > o + size) return std::min(lo - inLo, hi - size);
            return o;
        };
        target = {axis(off.x, in.left, b.width - in.right, f.minX(), f.maxX()),
                  axis(off.y, in.top, b.height - in.bottom, f.minY(), f.maxY())};
    }
    // An item near the end of the content may not reach the wanted position. If the clamped target
    // equals the current offset, no scroll is started.
    target = clampedOffset(target);
    if (!(target == off)) setContentOffset(target, animated);
}

// ---- Touches ----

std::optional<IndexPath> CollectionView::itemAtTouch(const Touch& touch) {
    return indexPathForItemAtPoint(touch.locationInView(sharedAs<View>()));
}

void CollectionView::touchesBegan(const std::vector<Touch>& touches, const Event*) {
    touchedItem_.reset();
    if (touches.empty() || isDragging() || !allowsSelection) return;
    auto ip = itemAtTouch(touches.front());
    if (!ip) return;
    // Remembered before the delegate is asked about highlighting, so refusing the highlight does
    // not stop the tap from selecting.
    touchedItem_ = ip;
    // Window coordinates stay comparable even if the content scrolls under the finger.
    touchStart_ = touches.front().windowLocation;
    auto d = collectionDelegate();
    if (d && !d->shouldHighlightItemAtIndexPath(*this, *ip)) return;
    if (auto cell = cellForItemAtIndexPath(*ip)) cell->setHighlighted(true);
}

void CollectionView::touchesMoved(const std::vector<Touch>& touches, const Event*) {
    if (!touchedItem_ || touches.empty()) return;
    Point p = touches.front().windowLocation;
    // A move of exactly 10, such as 6 across and 8 down, still counts as a tap.
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) <= 10) return;
    if (auto cell = cellForItemAtIndexPath(*touchedItem_)) cell->setHighlighted(false);
    touchedItem_.reset();  // a drag, not a tap
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches, const Event*) {
    if (!touchedItem_ || touches.empty()) return;
    auto ip = *touchedItem_;
    // Cleared before userTap, so delegate calls made from there find no touch in progress.
    touchedItem_.reset();
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setHighlighted(false);
    // Lifting the finger over another item, or over none, selects nothing.
    if (itemAtTouch(touches.front()) == ip) userTap(ip);
}

void CollectionView::touchesCancelled(const std::vector<Touch>&, const Event*) {
    if (touchedItem_)
        if (auto cell = cellForItemAtIndexPath(*touchedItem_)) cell->setHighlighted(false);
    touchedItem_.reset();
}

}  // namespace ui
