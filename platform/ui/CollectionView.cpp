/*
 * Shows on screen the part of a data source's items that a layout places inside the current
 * bounds, and recycles views as they leave it. A reload caches item counts from the data source,
 * then the layout is prepared and its attributes for the visible rectangle are compared with the
 * views already shown: leftovers go to reuse pools, missing ones are made. Scrolling, resizing,
 * layout passes and queries about visible views all run that same comparison, and a flag turns
 * nested calls into no-ops until the running pass ends. A reload requested during a pass is
 * remembered and run when it finishes. Bad answers from the data source or layout are reported and
 * replaced by usable values, so the pass can go on.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace ui {

// The layout's back pointer is not set here, since no shared or weak pointer to this object can be
// had during construction. prepareLayoutIfNeeded sets it on first use.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

CollectionView::~CollectionView() {
    if (layout_ && layout_->view_.lock().get() == this) layout_->view_.reset();
}

void CollectionView::report(int code, const std::string& message) {
    core::logWarning("ui", "CollectionView: " + message);
    reports_.emplace_back("ui.CollectionView", code, message);
}

std::shared_ptr<CollectionViewCell> CollectionView::asCell(const std::shared_ptr<CollectionReusableView>& view) {
    return std::dynamic_pointer_cast<CollectionViewCell>(view);
}

// ---- Layout, data source and delegate ----

void CollectionView::setCollectionViewLayout(const std::shared_ptr<CollectionViewLayout>& layout, bool) {
    // Setting the same layout again is a no-op and does not invalidate it.
    if (layout_ == layout) return;
    if (layout_ && layout_->view_.lock().get() == this) layout_->view_.reset();
    layout_ = layout;
    if (layout_) {
        // A layout serves one collection view at a time. Taking it over leaves the former owner
        // without a layout, so two views never prepare the same object against different bounds.
        if (auto old = layout_->view_.lock(); old && old.get() != this) old->layout_ = nullptr;
        layout_->view_ = weakAs<CollectionView>();
        layout_->valid_ = false;
    }
    // With a reload pending there are no current counts to lay out, so the new layout waits for
    // that reload.
    if (!needsReload_) updateVisibleViews();
}

// Nothing is asked of the data source here. The load happens at the next layout pass or at the
// first query that needs counts or views, whichever comes first.
void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

// Null when no delegate is set or when the scroll view's delegate does not implement the
// collection interface, so callers test the result before each call.
std::shared_ptr<CollectionViewDelegate> CollectionView::collectionDelegate() const {
    return std::dynamic_pointer_cast<CollectionViewDelegate>(delegate());
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    ScrollView::setDelegate(delegate);
    if (layout_) layout_->invalidateLayout();  // a flow layout asks the delegate for sizes
}

void CollectionView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        // Index 0 puts it behind everything else. Its frame is the bounds, whose origin moves with
        // the content offset, so scrolling and layout set the frame again to keep it still on
        // screen.
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

// ---- Views by reuse identifier ----

void CollectionView::registerCellFactory(const std::string& id, ViewFactory factory) {
    if (factory)
        cellFactories_[id] = std::move(factory);
    else
        cellFactories_.erase(id);
}

void CollectionView::registerClassNamed(const std::string& className, const std::string& id) {
    // The name is captured by value because the factory runs later, at dequeue time. A name that
    // yields no object shows up then, not at registration.
    registerCellFactory(id, [className] { return ClassRegistry::shared().make<CollectionReusableView>(className); });
}

void CollectionView::registerNib(const std::string& nibName, const std::string& id) {
    registerCellFactory(id, [nibName] { return Nib::loadObject<CollectionReusableView>(nibName); });
}

void CollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& id, ViewFactory factory) {
    if (factory)
        supplementaryFactories_[{kind, id}] = std::move(factory);
    else
        supplementaryFactories_.erase({kind, id});
}

void CollectionView::registerNibForSupplementaryView(const std::string& nibName, const std::string& kind,
                                                     const std::string& id) {
    registerSupplementaryFactory(kind, id, [nibName] { return Nib::loadObject<CollectionReusableView>(nibName); });
}

// Tries three sources in order: a pooled cell, the registered factory, then a storyboard
// prototype. A plain cell stands in when all fail, so the result is usable even for an unknown
// identifier.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                           const IndexPath&) {
    // The three kinds of view share one pool map with different keys: cells use an empty kind plus
    // identifier, supplementary views kind plus identifier, decoration views kind plus an empty
    // identifier. recycle must file views under the same keys.
    auto& pool = pool_[{"", id}];
    if (!pool.empty()) {
        auto cell = asCell(pool.back());
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<CollectionViewCell> cell;
    if (auto f = cellFactories_.find(id); f != cellFactories_.end()) {
        cell = asCell(f->second());
        if (!cell)
            report(kListErrorMissingCell, "the registration for '" + id + "' made no cell; a plain cell is used");
    } else {
        // Walks up the responder chain and stops at the first view controller whose storyboard
        // yields a prototype for the identifier. Controllers without a storyboard, or without that
        // prototype, are passed over.
        for (auto r = nextResponder(); r && !cell; r = r->nextResponder()) {
            auto vc = std::dynamic_pointer_cast<ViewController>(r);
            if (vc && vc->storyboard())
                cell = std::dynamic_pointer_cast<CollectionViewCell>(
                    vc->storyboard()->makePrototypeCell(vc->sceneIdentifier(), id));
        }
        if (!cell)
            report(kListErrorUnknownReuseIdentifier,
                   "unable to dequeue a cell with identifier '" + id +
                       "': no class, nib or prototype is registered for it; a plain cell is used");
    }
    if (!cell) cell = CollectionViewCell::create();
    // recycle files a cell under its own identifier and drops one that has none, so without this a
    // cell from a bare factory would never be reused.
    if (cell->reuseIdentifier().empty()) cell->setReuseIdentifier(id);
    return cell;
}

// Works like the cell version, but without the storyboard step. The factory result is taken as it
// is, since any reusable view will do here.
std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                               const std::string& id,
                                                                                               const IndexPath&) {
    auto& pool = pool_[{kind, id}];
    if (!pool.empty()) {
        auto v = pool.back();
        pool.pop_back();
        v->prepareForReuse();
        return v;
    }
    std::shared_ptr<CollectionReusableView> v;
    if (auto f = supplementaryFactories_.find({kind, id}); f != supplementaryFactories_.end()) v = f->second();
    if (!v) {
        report(kListErrorUnknownReuseIdentifier, "unable to dequeue a view of kind '" + kind + "' with identifier '" +
                                                     id + "': nothing is registered for it; a plain view is used");
        v = CollectionReusableView::create();
    }
    if (v->reuseIdentifier().empty()) v->setReuseIdentifier(id);
    return v;
}

// Keeps one cell per identifier for measuring, apart from the reuse pools, so measuring never
// takes a cell meant for display. Unlike dequeuing it returns null when no cell can be made, and
// the failure is not cached, so a later call tries again.
std::shared_ptr<CollectionViewCell> CollectionView::sizingCellForReuseIdentifier(const std::string& id) {
    if (auto it = sizingCells_.find(id); it != sizingCells_.end()) return it->second;
    auto f = cellFactories_.find(id);
    auto cell = f == cellFactories_.end() ? nullptr : asCell(f->second());
    if (!cell) {
        report(kListErrorUnknownReuseIdentifier,
               "no sizing cell for identifier '" + id + "': nothing is registered for it");
        return nullptr;
    }
    cell->setReuseIdentifier(id);
    sizingCells_[id] = cell;
    return cell;
}

// ---- Loading ----

void CollectionView::loadIfNeeded() {
    if (needsReload_ && !updating_) reloadData();
}

void CollectionView::reloadData() {
    RL_ASSERT_MAIN_THREAD();
    // A running pass is walking the shown views, so the reload is put off. updateVisibleViews
    // checks the flag at its end and reloads then.
    if (updating_) {
        needsReload_ = true;
        return;
    }
    // Cleared before any callback: a data source that asks this view for its counts while
    // answering would otherwise start another reload through loadIfNeeded.
    needsReload_ = false;
    pending_ = {};
    recycleAll();
    // Index paths may name other items after a reload, so the selection is dropped. This comes
    // before the views are made because makeView reads it to set each cell's selected state.
    selected_.clear();
    counts_ = askCounts();
    if (layout_) layout_->valid_ = false;
    updateVisibleViews();
}

// Out-of-range answers are clamped, not rejected: -3 items become 0, and a count above the limit
// becomes the limit. No data source means no sections. The cached counts keep their old values
// until this returns.
std::vector<int> CollectionView::askCounts() {
    auto ds = dataSource();
    if (!ds) return {};
    int n = ds->numberOfSectionsInCollectionView(*this);
    if (n < 0 || n > kListMaxSections) {
        report(kListErrorBadCount, "the data source answered " + std::to_string(n) + " sections");
        n = n < 0 ? 0 : kListMaxSections;
    }
    std::vector<int> counts(n);
    for (int s = 0; s < n; ++s) {
        int items = ds->numberOfItemsInSection(*this, s);
        if (items < 0 || items > kListMaxRowsPerSection) {
            report(kListErrorBadCount,
                   "the data source answered " + std::to_string(items) + " items in section " + std::to_string(s));
            items = items < 0 ? 0 : kListMaxRowsPerSection;
        }
        counts[s] = items;
    }
    return counts;
}

// Brings the layout and the content size up to date, and does nothing more while the layout is
// still valid. Without a layout the content size becomes zero.
void CollectionView::prepareLayoutIfNeeded() {
    if (!layout_) {
        setContentSize({});
        return;
    }
    if (layout_->view_.lock().get() != this) layout_->view_ = weakAs<CollectionView>();
    if (layout_->valid_) return;
    layout_->valid_ = true;  // before preparing: a layout that invalidates itself there does not loop
    layout_->prepareLayout();
    Size s = layout_->collectionViewContentSize();
    if (!std::isfinite(s.width) || !std::isfinite(s.height) || s.width < 0 || s.height < 0) {
        report(kListErrorBadSize, "the layout answered an unusable content size; 0 is used where it is not a size");
        // Each side is repaired separately: a width of 320 with a NaN height gives 320 by 0, and
        // -5 by 100 gives 0 by 100.
        s = {std::isfinite(s.width) ? std::max(0.0, s.width) : 0,
             std::isfinite(s.height) ? std::max(0.0, s.height) : 0};
    }
    setContentSize(s);
}

int CollectionView::numberOfSections() {
    loadIfNeeded();
    return int(counts_.size());
}

// A section outside the cached range counts as having 0 items.
int CollectionView::numberOfItemsInSection(int section) {
    loadIfNeeded();
    return section >= 0 && section < int(counts_.size()) ? counts_[section] : 0;
}

// Checks against the cached counts without loading, so callers make sure first that the counts are
// current. With counts {3, 0}, row 2 of section 0 is valid, while row 3 and every row of section 1
// are not.
bool CollectionView::validItem(const IndexPath& p) const {
    return p.section >= 0 && p.section < int(counts_.size()) && p.row >= 0 && p.row < counts_[p.section];
}

// ---- Views on screen ----

std::shared_ptr<CollectionReusableView> CollectionView::makeView(const ElementKey& key) {
    auto ds = dataSource();
    switch (key.category) {
    case CollectionElementCategory::Cell: {
        auto cell = ds ? ds->cellForItemAtIndexPath(*this, key.indexPath) : nullptr;
        bool shownElsewhere = false;
        // One view cannot stand in two places. If the data source returns a cell that is already
        // shown for another item, an empty cell is used here and the first item keeps its cell.
        for (auto& [k, s] : shown_) shownElsewhere = shownElsewhere || (cell && s.view == cell);
        if (!cell || shownElsewhere) {
            report(kListErrorMissingCell,
                   std::string(cell ? "the data source gave a shown cell again" : "the data source gave no cell") +
                       " for item " + std::to_string(key.indexPath.row) + " in section " +
                       std::to_string(key.indexPath.section) + "; an empty cell is shown");
            return CollectionViewCell::create();
        }
        // A reused cell may still carry the state of its former item, so both flags are set
        // afresh.
        cell->setSelected(selected_.count(key.indexPath) > 0);
        cell->setHighlighted(false);
        return cell;
    }
    case CollectionElementCategory::SupplementaryView: {
        auto v = ds ? ds->viewForSupplementaryElementOfKind(*this, key.kind, key.indexPath) : nullptr;
        if (!v)
            report(kListErrorMissingCell, "the data source gave no view of kind '" + key.kind + "' for section " +
                                              std::to_string(key.indexPath.section) + "; nothing is shown there");
        return v;
    }
    case CollectionElementCategory::DecorationView: {
        auto& pool = pool_[{key.kind, ""}];
        if (!pool.empty()) {
            auto v = pool.back();
            pool.pop_back();
            v->prepareForReuse();
            return v;
        }
        auto v = layout_ ? layout_->makeDecorationView(key.kind) : nullptr;
        if (!v) {
            report(kListErrorUnknownReuseIdentifier,
                   "no decoration view is registered for the kind '" + key.kind + "'");
            return nullptr;
        }
        // Decoration views are ornament only, so they do not take touches meant for the cells or
        // the collection view.
        v->userInteractionEnabled = false;
        return v;
    }
    }
    return nullptr;
}

void CollectionView::apply(const std::shared_ptr<CollectionReusableView>& view,
                           const CollectionViewLayoutAttributes& a) {
    // The layout's frame describes the untransformed rectangle. Resetting the transform first
    // keeps an old one from distorting the frame, and the new transform then acts on top of it.
    view->setTransform(AffineTransform{});
    view->setFrame(a.frame);
    view->setTransform(a.transform);
    view->setAlpha(a.alpha);
    view->setHidden(a.hidden);
    view->layer()->zPosition = a.zIndex;
    view->applyLayoutAttributes(a);
}

// Takes a view off screen and files it for reuse. The delegate is told before the view enters the
// pool, so a dequeue made inside that callback cannot hand out the same view. Cells and
// supplementary views without an identifier are not kept, and decoration views are not announced
// to the delegate.
void CollectionView::recycle(const ElementKey& key, const std::shared_ptr<CollectionReusableView>& view) {
    view->removeFromSuperview();
    auto d = collectionDelegate();
    if (key.category == CollectionElementCategory::Cell) {
        auto cell = asCell(view);
        if (cell) cell->setHighlighted(false);
        if (d && cell) d->didEndDisplayingCell(*this, cell, key.indexPath);
        if (!view->reuseIdentifier().empty()) pool_[{"", view->reuseIdentifier()}].push_back(view);
    } else if (key.category == CollectionElementCategory::SupplementaryView) {
        if (d) d->didEndDisplayingSupplementaryView(*this, view, key.kind, key.indexPath);
        if (!view->reuseIdentifier().empty()) pool_[{key.kind, view->reuseIdentifier()}].push_back(view);
    } else {
        pool_[{key.kind, ""}].push_back(view);
    }
}

void CollectionView::recycleAll() {
    // The map is moved out first because recycle calls the delegate, which may query this view.
    // Such a call then sees no shown views and cannot disturb the loop. The clear is needed since
    // a moved-from map has no guaranteed content.
    auto shown = std::move(shown_);
    shown_.clear();
    for (auto& [key, s] : shown) recycle(key, s.view);
}

// Matches the views on screen to the layout's attributes for the current bounds. Leaving views are
// recycled before new ones are made, so a cell scrolled off the top can be dequeued for the row
// coming in at the bottom within the same pass.
void CollectionView::updateVisibleViews() {
    if (updating_) return;
    if (needsReload_) return reloadData();
    auto self = sharedAs<CollectionView>();  // a delegate may let go of us
    updating_ = true;
    prepareLayoutIfNeeded();
    std::map<ElementKey, LayoutAttributesPtr> wanted;
    Rect vis = bounds();
    // With empty bounds or no layout nothing is wanted, so the next loop recycles everything
    // shown.
    if (layout_ && vis.size.width > 0 && vis.size.height > 0) {
        for (auto& a : layout_->layoutAttributesForElementsInRect(vis)) {
            if (!a) continue;
            // A layout may still describe items the data source no longer has. With 3 items in
            // section 0, attributes for row 3 are skipped, so the data source is not asked for a
            // cell that does not exist.
            if (a->representedElementCategory() == CollectionElementCategory::Cell && !validItem(a->indexPath))
                continue;
            if (!a->frame.isFinite()) continue;
            // If the layout returns the same element twice, the later attributes win and one view
            // is made.
            wanted[{a->representedElementCategory(), a->representedElementKind(), a->indexPath}] = a;
        }
    }
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto key = it->first;
        auto view = it->second.view;
        // The entry is erased before recycle runs the delegate callback, so queries made there no
        // longer find the leaving view.
        it = shown_.erase(it);
        recycle(key, view);
    }
    // Decoration views go in just above the background view, or at the very back when there is
    // none, so they lie behind the cells and supplementary views added at the end.
    size_t decorationsAt = backgroundView_ && backgroundView_->superview() == self ? 1 : 0;
    for (auto& [key, a] : wanted) {
        if (auto it = shown_.find(key); it != shown_.end()) {
            it->second.attributes = a;
            continue;
        }
        auto view = makeView(key);
        // Nothing is recorded for a missing view, so it is requested again in each later pass that
        // still wants it.
        if (!view) continue;
        shown_[key] = {view, a};
        if (key.category == CollectionElementCategory::DecorationView)
            insertSubview(view, decorationsAt);
        else
            addSubview(view);
        // Applied before the delegate call so that willDisplayCell finds the cell already placed
        // and sized.
        apply(view, *a);
        if (key.category == CollectionElementCategory::Cell)
            if (auto d = collectionDelegate()) d->willDisplayCell(*this, asCell(view), key.indexPath);
    }
    // Kept views get their new attributes here. New ones are set a second time, so a frame,
    // transform, alpha or hidden state changed in willDisplayCell is overwritten.
    for (auto& [key, s] : shown_) apply(s.view, *s.attributes);
    updating_ = false;
    if (needsReload_) reloadData();
}

// Answers from the layout, so it works for items off screen too, and makes no views. Null for an
// item outside the counts.
LayoutAttributesPtr CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip) {
    loadIfNeeded();
    prepareLayoutIfNeeded();
    if (!layout_ || !validItem(ip)) return nullptr;
    return layout_->layoutAttributesForItemAtIndexPath(ip);
}

LayoutAttributesPtr CollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                  const IndexPath& ip) {
    loadIfNeeded();
    prepareLayoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForSupplementaryViewOfKind(kind, ip) : nullptr;
}

// Asks the layout instead of the views on screen, so the point, in content coordinates, may lie
// outside the visible part.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    loadIfNeeded();
    prepareLayoutIfNeeded();
    if (!layout_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    std::optional<IndexPath> best;
    int bestZ = 0;
    // The layout is queried with a 1 by 1 square around the point: (10, 20) gives the rectangle
    // from (9.5, 19.5) to (10.5, 20.5). That can touch neighbouring items, so the exact contains
    // test below decides.
    for (auto& a : layout_->layoutAttributesForElementsInRect({p.x - 0.5, p.y - 0.5, 1, 1})) {
        if (!a || a->representedElementCategory() != CollectionElementCategory::Cell || a->hidden) continue;
        if (!a->frame.contains(p) || !validItem(a->indexPath)) continue;
        // The highest zIndex wins, and on a tie the later one in the layout's order does.
        if (!best || a->zIndex >= bestZ) best = a->indexPath, bestZ = a->zIndex;
    }
    return best;
}

// Brings the views up to date first, then looks among those shown, so an item off screen gives
// null. Called from within a running pass, it sees the views placed so far. The lookups below work
// the same way.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
    updateVisibleViews();
    auto it = shown_.find({CollectionElementCategory::Cell, "", ip});
    return it == shown_.end() ? nullptr : asCell(it->second.view);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell) {
    updateVisibleViews();
    for (auto& [key, s] : shown_)
        if (key.category == CollectionElementCategory::Cell && s.view == cell) return key.indexPath;
    return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    updateVisibleViews();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [key, s] : shown_)
        if (key.category == CollectionElementCategory::Cell) out.push_back(asCell(s.view));
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    updateVisibleViews();
    std::vector<IndexPath> out;
    for (auto& [key, s] : shown_)
        if (key.category == CollectionElementCategory::Cell) out.push_back(key.indexPath);
    return out;
}

std::shared_ptr<CollectionReusableView> CollectionView::visibleSupplementaryViewOfKind(const std::string& kind,
                                                                                       const IndexPath& ip) {
    updateVisibleViews();
    auto it = shown_.find({CollectionElementCategory::SupplementaryView, kind, ip});
    return it == shown_.end() ? nullptr : it->second.view;
}

std::shared_ptr<CollectionReusableView> CollectionView::visibleDecorationViewOfKind(const std::string& kind,
                                                                                    const IndexPath& ip) {
    updateVisibleViews();
    auto it = shown_.find({CollectionElementCategory::DecorationView, kind, ip});
    return it == shown_.end() ? nullptr : it->second.view;
}

// ---- Layout ----

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    loadIfNeeded();
    updateVisibleViews();
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void CollectionView::contentOffsetDidChange() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    // A pending reload is left to the next layout pass instead of running in the middle of a
    // scroll step.
    if (needsReload_) return setNeedsLayout();
    // The layout decides whether scrolling alone invalidates it. If not, the prepared layout is
    // kept and just the set of visible views changes.
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->valid_ = false;
    updateVisibleViews();
}

void CollectionView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    // A size change invalidates the layout without asking it, unlike a change of offset.
    if (layout_) layout_->valid_ = false;
    if (!needsReload_) updateVisibleViews();
}

// Lets the layout choose where a scroll comes to rest. Without one the proposed target stands.
Point CollectionView::adjustedTargetContentOffset(Point target, Point velocity) {
    return layout_ ? layout_->targetContentOffsetForProposedContentOffset(target, velocity) : target;
}

}  // namespace ui
