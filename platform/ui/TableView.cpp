/*
 * Measures a data source's sections and rows into stored tops and heights, then keeps cells just
 * for the rows that meet the visible bounds. Setters that make the measurements stale set
 * needsReload_; the next layout or geometry query runs reloadData, which asks the counts, rebuilds
 * the sections, clamps the offset and fills the screen. Scrolling skips the measuring and goes
 * straight to updateVisibleCells, which recycles rows that left before it asks for new ones. While
 * that pass runs, updatingCells_ is set, so calls made from data source or delegate callbacks
 * don't start a second pass or a reload under it.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
// Shares headerPool_ and headerFactories_ with the app's identifiers, so a factory registered
// under this name would also make the title views.
const char* const kTitlePool = "#title";
const Color kPlainHeaderGrey = gfx::RGB(247, 247, 247);
const Color kGroupedBackground = gfx::RGB(239, 239, 244);
const Color kGroupedTitleGrey = gfx::RGB(109, 109, 114);
}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    bool plain = style == TableViewStyle::Plain;
    // Starting values only: a plain table uses 22 just for sections with a title or view, while a
    // grouped table gives its 10 to bare sections too.
    sectionHeaderHeight_ = plain ? 22 : 10;
    sectionFooterHeight_ = plain ? 22 : 10;
    setBackgroundColor(plain ? Color::white() : kGroupedBackground);
    alwaysBounceVertical = true;
}

TableView::~TableView() = default;

// Callers don't stop after a report; they go on with a clamped count, a zero height, a plain cell
// or nullptr.
void TableView::report(int code, const std::string& message) {
    core::logWarning("ui", "TableView: " + message);
    reports_.emplace_back("ui.TableView", code, message);
}

// ---- Data source, delegate and look ----

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // The load waits for the next layout or query, so setting the data source, delegate and
    // heights in a row measures the table once.
    needsReload_ = true;
    setNeedsLayout();
}

// nullptr when the delegate is gone or is a plain scroll view delegate, so the result needs a
// check at each use.
std::shared_ptr<TableViewDelegate> TableView::tableDelegate() const {
    return std::dynamic_pointer_cast<TableViewDelegate>(delegate());
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    ScrollView::setDelegate(delegate);
    // Heights and section views come from the delegate, so those measured with the previous one no
    // longer hold.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setLayoutHeight(double& field, double height) {
    // Infinity becomes 0 as well: heights are summed down the table, and one infinite height would
    // push everything below it to infinity.
    field = std::isfinite(height) && height >= 0 ? height : 0;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) { setLayoutHeight(rowHeight_, height); }
void TableView::setSectionHeaderHeight(double height) { setLayoutHeight(sectionHeaderHeight_, height); }
void TableView::setSectionFooterHeight(double height) { setLayoutHeight(sectionFooterHeight_, height); }

void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
    // The header held already, set again: the rows take its new height.
    if (tableHeaderView_ != view) {
        if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
        tableHeaderView_ = view;
        if (view) addSubview(view);
    }
    // Before a load there is nothing to move; rebuildGeometry reads the header's height itself.
    if (needsReload_) return setNeedsLayout();
    // The sections move by the difference; the offset stays where it was.
    double old = sections_.empty() ? 0 : sections_.front().top;
    double now = view ? std::max(0.0, view->frame().sanitized().height()) : 0;
    double dy = now - old;
    // Going from a header of 50 to one of 80 adds 30 to each section's top. Row tops are kept
    // relative to their section, so they need no change and no height is asked again.
    for (auto& s : sections_) s.top += dy;
    for (auto& [ip, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(ip));
    setContentSize({bounds().width(), contentHeight()});
    relayoutTableViews();
    // The rows moved under an unchanged offset, so some may have left the screen and others
    // entered it.
    updateVisibleCells();
}

void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
    if (tableFooterView_ == view) return;
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = view;
    if (view) addSubview(view);
    if (needsReload_) return setNeedsLayout();
    // The footer view lies below the last section, so no row moves; just the content height and
    // the footer's own frame change.
    setContentSize({bounds().width(), contentHeight()});
    relayoutTableViews();
}

void TableView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    // Index 0 keeps it behind the rows; updateVisibleCells then inserts cells at index 1 for as
    // long as this view is in the table.
    if (view) insertSubview(view, 0);
    relayoutTableViews();
}

// ---- Cells by reuse identifier ----

void TableView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    // An empty factory removes the registration, after which makeCell looks for a storyboard
    // prototype under that identifier.
    if (factory)
        factories_[reuseIdentifier] = std::move(factory);
    else
        factories_.erase(reuseIdentifier);
}

void TableView::registerClassNamed(const std::string& className, const std::string& reuseIdentifier) {
    // The name is captured by value and looked up when a cell is made, so the class need not be in
    // the registry yet at this point.
    registerCellFactory(reuseIdentifier, [className](const std::string&) {
        return ClassRegistry::shared().make<TableViewCell>(className);
    });
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    registerCellFactory(reuseIdentifier,
                        [nibName](const std::string&) { return Nib::loadObject<TableViewCell>(nibName); });
}

// Makes a new cell without touching the pools. A registered factory decides alone: if it returns
// nullptr, the storyboard prototypes are not tried.
std::shared_ptr<TableViewCell> TableView::makeCell(const std::string& id) {
    std::shared_ptr<TableViewCell> cell;
    if (auto f = factories_.find(id); f != factories_.end()) {
        cell = f->second(id);
    } else {
        // Prototype cells of the storyboard scene of a controller up the chain.
        for (auto r = nextResponder(); r && !cell; r = r->nextResponder()) {
            // The walk goes outward from the table, so the nearest controller whose scene has the
            // prototype wins; one without a storyboard or without this prototype is passed over.
            auto vc = std::dynamic_pointer_cast<ViewController>(r);
            if (!vc || !vc->storyboard()) continue;
            cell = std::dynamic_pointer_cast<TableViewCell>(
                vc->storyboard()->makePrototypeCell(vc->sceneIdentifier(), id));
        }
    }
    // A cell without an identifier would be dropped by recycle instead of going back to a pool.
    if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(id);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& id) {
    auto& pool = pool_[id];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        // The cell's entry in poolOrder_ stays behind; without a matching number in pooledAt_,
        // trimPools sees that it is out of date. Erasing here also keeps pooledAt_, which is keyed
        // by raw pointer, from outliving the cell.
        pooledAt_.erase(cell.get());
        cell->prepareForReuse();
        return cell;
    }
    return makeCell(id);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& id, const IndexPath&) {
    if (auto cell = dequeueReusableCellWithIdentifier(id)) return cell;
    report(kListErrorUnknownReuseIdentifier,
           "unable to dequeue a cell with identifier '" + id +
               "': no class, nib or prototype is registered for it; a plain cell is used");
    return TableViewCell::create(TableViewCellStyle::Default, id);
}

// Built with makeCell rather than dequeued, so measuring never takes a cell from the pool. A
// failure is not remembered, and a registration made later is found on the next call.
std::shared_ptr<TableViewCell> TableView::sizingCellForReuseIdentifier(const std::string& id) {
    if (auto it = sizingCells_.find(id); it != sizingCells_.end()) return it->second;
    auto cell = makeCell(id);
    if (!cell) {
        report(kListErrorUnknownReuseIdentifier,
               "no sizing cell for identifier '" + id + "': nothing is registered for it");
        return nullptr;
    }
    // configureCell never sees this cell, so its table is set here. The link is weak because the
    // table owns the cell.
    cell->table_ = weakAs<TableView>();
    sizingCells_[id] = cell;
    return cell;
}

void TableView::registerHeaderFooterFactory(const std::string& id, HeaderFooterFactory factory) {
    if (factory)
        headerFactories_[id] = std::move(factory);
    else
        headerFactories_.erase(id);
}

// Views come back to this pool when rebuildGeometry replaces the sections, not when their section
// scrolls off. An unknown identifier gives nullptr without a report; titleView relies on that to
// make its own view.
std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& id) {
    auto& pool = headerPool_[id];
    if (!pool.empty()) {
        auto v = pool.back();
        pool.pop_back();
        v->prepareForReuse();
        return v;
    }
    auto f = headerFactories_.find(id);
    if (f == headerFactories_.end()) return nullptr;
    auto v = f->second(id);
    if (v && v->reuseIdentifier().empty()) v->setReuseIdentifier(id);
    return v;
}

// ---- Loading ----

void TableView::loadIfNeeded() {
    // During a cell pass the reload is held back, and a query from a callback is answered from the
    // geometry in use.
    if (needsReload_ && !updatingCells_) reloadData();
}

void TableView::reloadData() {
    RL_ASSERT_MAIN_THREAD();
    if (updatingCells_) {
        needsReload_ = true;  // asked from a cell or delegate call: after it
        return;
    }
    // Cleared before any callback runs: a data source that asks for numberOfSections while it is
    // being counted would otherwise start the load again.
    needsReload_ = false;
    // Fresh counts already include whatever a waiting batch would have changed.
    pending_ = {};
    // Recycling comes before the counts are asked, so didEndDisplayingCell hears the old index
    // paths and the cells are in their pools when the new rows dequeue.
    recycleAllCells();
    selected_.clear();
    rebuildGeometry(askCounts());
    // The content may have become shorter; the offset is corrected first so that cells are asked
    // for the rows that will really show.
    clampOffset();
    updateVisibleCells();
}

std::vector<int> TableView::askCounts() {
    auto ds = dataSource();
    if (!ds) return {};
    int n = ds->numberOfSectionsInTableView(*this);
    if (n < 0 || n > kListMaxSections) {
        report(kListErrorBadCount,
               "the data source answered " + std::to_string(n) + " sections; " +
                   (n < 0 ? "none are shown" : "only " + std::to_string(kListMaxSections) + " are shown"));
        // A negative count must not reach the vector below, where the conversion to an unsigned
        // size would turn it into a huge one.
        n = n < 0 ? 0 : kListMaxSections;
    }
    std::vector<int> counts(n);
    for (int s = 0; s < n; ++s) {
        int rows = ds->numberOfRowsInSection(*this, s);
        if (rows < 0 || rows > kListMaxRowsPerSection) {
            report(kListErrorBadCount,
                   "the data source answered " + std::to_string(rows) + " rows in section " + std::to_string(s) + "; " +
                       (rows < 0 ? "none are shown" : "only " + std::to_string(kListMaxRowsPerSection) + " are shown"));
            rows = rows < 0 ? 0 : kListMaxRowsPerSection;
        }
        counts[s] = rows;
    }
    return counts;
}

// No answer gives the fallback, a finite height of 0 or more is taken as it is, and anything else
// becomes 0. A row of -1 marks a header or footer, which is then named by what.
double TableView::safeHeight(std::optional<double> h, double fallback, const char* what, int section, int row) {
    if (!h) return fallback;
    if (std::isfinite(*h) && *h >= 0) return *h;
    if (!badHeightReported_) {
        badHeightReported_ = true;  // once per load: a bad delegate would flood the list
        std::string where = row >= 0 ? "row " + std::to_string(row) + " in section " + std::to_string(section)
                                     : std::string(what) + " of section " + std::to_string(section);
        report(kListErrorBadSize,
               "the delegate answered the height " + std::to_string(*h) + " for " + where + "; 0 is used");
    }
    return 0;
}

// Headers and footers draw from the same pool, so text, font and colours are set on each use; a
// reused view may have been the other kind before.
std::shared_ptr<View> TableView::titleView(const std::string& title, bool header) {
    auto v = dequeueReusableHeaderFooterViewWithIdentifier(kTitlePool);
    if (!v) v = TableViewHeaderFooterView::create(kTitlePool);
    auto label = v->textLabel();
    label->setText(title);
    if (style_ == TableViewStyle::Plain) {
        v->contentView()->setBackgroundColor(kPlainHeaderGrey);
        label->setFont(gfx::Font::boldSystemFontOfSize(header ? 14 : 12));
        label->textColor = Color::black();
    } else {
        v->contentView()->setBackgroundColor(std::nullopt);
        label->setFont(gfx::Font::systemFontOfSize(14));
        label->textColor = kGroupedTitleGrey;
    }
    return v;
}

// shownSectionViews_ holds indexes into sections_, so this has to run while sections_ is still the
// vector they were taken from.
void TableView::removeSectionViews() {
    for (int s : shownSectionViews_) {
        if (s >= int(sections_.size())) continue;
        for (auto* v : {&sections_[s].headerView, &sections_[s].footerView})
            if (*v) (*v)->removeFromSuperview();
    }
    shownSectionViews_.clear();
}

void TableView::rebuildGeometry(const std::vector<int>& counts) {
    removeSectionViews();
    // The old views go into the pool before new ones are asked for, so titleView and a delegate
    // that dequeues can reuse them. Views of other types, or without an identifier, are let go
    // with the old sections.
    for (auto& sec : sections_)
        for (auto* v : {&sec.headerView, &sec.footerView})
            if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(*v);
                hf && !hf->reuseIdentifier().empty())
                headerPool_[hf->reuseIdentifier()].push_back(hf);
    badHeightReported_ = false;
    auto ds = dataSource();
    auto d = tableDelegate();
    bool grouped = style_ == TableViewStyle::Grouped;
    // Built aside and moved in at the end: a callback that queries the table meanwhile sees the
    // complete old geometry, not a half-filled one.
    std::vector<Section> sections(counts.size());
    double y = tableHeaderView_ ? std::max(0.0, tableHeaderView_->frame().sanitized().height()) : 0;
    for (int s = 0; s < int(counts.size()); ++s) {
        Section& sec = sections[s];
        sec.top = y;
        if (ds) {
            sec.headerTitle = ds->titleForHeaderInSection(*this, s);
            sec.footerTitle = ds->titleForFooterInSection(*this, s);
        }
        if (d) {
            sec.headerView = d->viewForHeaderInSection(*this, s);
            sec.footerView = d->viewForFooterInSection(*this, s);
        }
        // A view from the delegate wins over the title; the title is still stored and still counts
        // for the grouped minimum below.
        if (!sec.headerView && sec.headerTitle) sec.headerView = titleView(*sec.headerTitle, true);
        if (!sec.footerView && sec.footerTitle) sec.footerView = titleView(*sec.footerTitle, false);
        double headerDefault = sec.headerView || grouped ? sectionHeaderHeight_ : 0;
        double footerDefault = sec.footerView || grouped ? sectionFooterHeight_ : 0;
        // With the initial heights, a titled grouped header gets max(10, 38) = 38 and an untitled
        // one 10; in a plain table it is 22 with a title or view and 0 without.
        if (grouped && sec.headerTitle) headerDefault = std::max(headerDefault, kGroupedTitleHeaderHeight);
        if (grouped && sec.footerTitle) footerDefault = std::max(footerDefault, kGroupedTitleHeaderHeight);
        // The delegate's answer replaces the default outright, even when it is below the grouped
        // minimum.
        sec.headerHeight =
            safeHeight(d ? d->heightForHeaderInSection(*this, s) : std::nullopt, headerDefault, "the header", s, -1);
        sec.footerHeight =
            safeHeight(d ? d->heightForFooterInSection(*this, s) : std::nullopt, footerDefault, "the footer", s, -1);
        // One entry more than there are rows: heights 44 and 60 give 0, 44, 104. A row's height is
        // the difference to the next entry, and an empty section still has the 0 that bottom()
        // reads.
        sec.rowTops.resize(size_t(counts[s]) + 1);
        double acc = 0;
        for (int r = 0; r < counts[s]; ++r) {
            sec.rowTops[r] = acc;
            acc += safeHeight(d ? d->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt, rowHeight_, "row", s, r);
        }
        sec.rowTops[counts[s]] = acc;
        // bottom() adds up the header, rows and footer, so all three must be filled in before the
        // next section can start here.
        y = sec.bottom();
    }
    sections_ = std::move(sections);
    // contentHeight reads sections_, so the new sections have to be in place first.
    setContentSize({bounds().width(), contentHeight()});
    relayoutTableViews();
}

// The last section's bottom already includes the table header, since the first section starts
// below it; with no sections the header is counted directly.
double TableView::contentHeight() const {
    double y = sections_.empty()
                   ? (tableHeaderView_ ? std::max(0.0, tableHeaderView_->frame().sanitized().height()) : 0)
                   : sections_.back().bottom();
    if (tableFooterView_) y += std::max(0.0, tableFooterView_->frame().sanitized().height());
    return y;
}

void TableView::relayoutTableViews() {
    double w = bounds().width();
    // The origin of bounds is the scroll offset, so this frame keeps the background still on
    // screen while the rows move.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (tableHeaderView_) {
        double h = std::max(0.0, tableHeaderView_->frame().sanitized().height());
        tableHeaderView_->setFrame({0, 0, w, h});
    }
    if (tableFooterView_) {
        double h = std::max(0.0, tableFooterView_->frame().sanitized().height());
        tableFooterView_->setFrame({0, contentHeight() - h, w, h});
    }
}

void TableView::clampOffset() {
    Point off = contentOffset();
    Point hi = maximumContentOffset();
    // Only an offset past the end is pulled back; one above the top of the content is left alone.
    if (off.y > hi.y) setContentOffset({off.x, hi.y});
}

// ---- Cells on screen ----

std::pair<int, int> TableView::sectionsBetween(double y0, double y1) const {
    // Gives the half-open range of sections that overlap y0 to y1. The binary searches need the
    // sections in order, each starting where the last ended. With sections at 0-100, 100-250 and
    // 250-300, asking for 100 to 250 gives {1, 2}, just the middle one: touching an edge is not
    // overlapping.
    auto first =
        std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.bottom() <= y0; });
    auto last = std::partition_point(first, sections_.end(), [&](const Section& s) { return s.top < y1; });
    return {int(first - sections_.begin()), int(last - sections_.begin())};
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    loadIfNeeded();
    std::vector<IndexPath> out;
    if (!rect.isFinite()) return out;
    Rect r = rect.standardized();
    double y0 = r.minY(), y1 = r.maxY();
    if (!(y1 > y0)) return out;
    auto [from, to] = sectionsBetween(y0, y1);
    for (int s = from; s < to; ++s) {
        const Section& sec = sections_[s];
        const auto& tops = sec.rowTops;
        double base = sec.rowsTop();
        // With row tops 0, 44, 88, 132 and a range of 50 to 88, both searches land on index 2, so
        // lo and hi are 1: the row starting exactly at 88 is out. A range wholly inside the header
        // gives hi = -1, and one wholly inside the footer gives lo past hi, so neither yields
        // rows.
        int lo = int(std::upper_bound(tops.begin(), tops.end(), y0 - base) - tops.begin()) - 1;
        int hi = int(std::lower_bound(tops.begin(), tops.end(), y1 - base) - tops.begin()) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, sec.rows() - 1);
        for (int row = lo; row <= hi; ++row) out.push_back({s, row});
    }
    return out;
}

std::shared_ptr<TableViewCell> TableView::cellFromDataSource(const IndexPath& ip) {
    auto ds = dataSource();
    auto cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
    if (!cell) {
        report(kListErrorMissingCell, "the data source gave no cell for row " + std::to_string(ip.row) +
                                          " in section " + std::to_string(ip.section) + "; an empty cell is shown");
        return TableViewCell::create();
    }
    // One cell can't stand in two places; accepting it again would pull it away from the row that
    // shows it. Cells are entered in visible_ one by one, so a repeat within the same pass is
    // caught too.
    for (auto& [other, shown] : visible_)
        if (shown == cell) {
            report(kListErrorMissingCell, "the data source gave the cell of row " + std::to_string(other.row) +
                                              " in section " + std::to_string(other.section) + " again for row " +
                                              std::to_string(ip.row) + "; an empty cell is shown");
            return TableViewCell::create();
        }
    return cell;
}

void TableView::configureCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    cell->table_ = weakAs<TableView>();
    cell->setHighlighted(false);
    // Selection is kept by index path, not in the cell, so a row that scrolls away and back shows
    // it again on whichever cell it gets.
    cell->setSelected(selected_.count(ip) > 0);
    if (editing_) {
        auto d = tableDelegate();
        auto ds = dataSource();
        bool editable = ds && ds->canEditRowAtIndexPath(*this, ip);
        // The data source's refusal comes first; for an editable row the delegate picks the style,
        // and without a delegate it is Delete.
        cell->editingStyle = editable
                                 ? (d ? d->editingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete)
                                 : TableViewCellEditingStyle::None;
        cell->shouldIndentWhileEditing = d ? d->shouldIndentWhileEditingRowAtIndexPath(*this, ip) : true;
    }
    cell->setEditing(editing_);
    if (separatorInset) cell->separatorInset = *separatorInset;
    cell->setSeparator(separatorStyle != TableViewCellSeparatorStyle::None, separatorColor);
}

// The caller takes the cell out of visible_ first, because the delegate is called from here and
// may query the table.
void TableView::recycle(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
    if (swipedCell_.lock() == cell) {
        // Its row went (deleted, reloaded, scrolled away): the button with it.
        swipedCell_.reset();
        cell->hideDeleteConfirmation();
        cell->setEditing(editing_);
        if (auto d = tableDelegate()) d->didEndEditingRowAtIndexPath(*this, std::nullopt);
    }
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    if (auto d = tableDelegate()) d->didEndDisplayingCell(*this, cell, ip);
    // Without an identifier no dequeue could find the cell, so it is let go, but only after the
    // delegate has heard that it left.
    if (cell->reuseIdentifier().empty()) return;
    pool_[cell->reuseIdentifier()].push_back(cell);
    // The same number goes into both records; an entry of poolOrder_ is current just while the two
    // agree.
    pooledAt_[cell.get()] = ++poolSerial_;
    poolOrder_.emplace_back(poolSerial_, cell);
    trimPools();
}

void TableView::trimPools() {
    // If at most 10 rows have shown at once the limit is 20, and a 21st pooled cell pushes out the
    // oldest; with 5 rows the minimum of 16 applies.
    const size_t limit = std::max(kMinPooledCells, 2 * mostVisible_);
    while (pooledAt_.size() > limit && !poolOrder_.empty()) {
        auto [serial, weak] = poolOrder_.front();
        poolOrder_.pop_front();
        auto cell = weak.lock();
        auto at = cell ? pooledAt_.find(cell.get()) : pooledAt_.end();
        // A cell pooled as number 3, dequeued and pooled again as 9 has two entries; the one with
        // 3 is skipped, so the cell's age counts from its latest return.
        if (at == pooledAt_.end() || at->second != serial) continue;  // dequeued since
        pooledAt_.erase(at);
        auto& pool = pool_[cell->reuseIdentifier()];
        pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
        if (pool.empty()) pool_.erase(cell->reuseIdentifier());
    }
    // Entries of cells dequeued since are dropped once they outnumber the pooled ones.
    if (poolOrder_.size() > 2 * limit + 64)
        std::erase_if(poolOrder_, [&](const auto& entry) {
            auto cell = entry.second.lock();
            auto at = cell ? pooledAt_.find(cell.get()) : pooledAt_.end();
            return at == pooledAt_.end() || at->second != entry.first;
        });
}

void TableView::recycleAllCells() {
    // The map is moved out first, so delegate calls made by recycle find no visible cells and
    // can't disturb the loop.
    auto shown = std::move(visible_);
    visible_.clear();
    for (auto& [ip, cell] : shown) recycle(ip, cell);
    removeSectionViews();
}

void TableView::updateVisibleCells() {
    if (updatingCells_) return;
    // reloadData clears the flag and calls back into this method, so the pass still happens, on
    // fresh geometry.
    if (needsReload_) return reloadData();
    auto self = sharedAs<TableView>();  // a delegate may let go of us
    updatingCells_ = true;
    Rect vis = bounds();
    auto wantedList =
        vis.size.height > 0 && vis.size.width > 0 ? indexPathsForRowsInRect(vis) : std::vector<IndexPath>{};
    std::set<IndexPath> wanted(wantedList.begin(), wantedList.end());
    // Rows that left are recycled before new ones are asked for, so their cells can serve the rows
    // coming in during the same scroll.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Copied, because the erase destroys the entry they would refer to.
        auto [ip, cell] = *it;
        it = visible_.erase(it);
        recycle(ip, cell);
    }
    // Cells go in at the bottom of the subviews, just above the background view when there is one,
    // so they stay under the section headers.
    size_t below = backgroundView_ && backgroundView_->superview() == self ? 1 : 0;
    for (auto& ip : wantedList) {
        if (visible_.count(ip)) continue;
        auto cell = cellFromDataSource(ip);
        configureCell(cell, ip);
        cell->setFrame(rectForRowAtIndexPath(ip));
        // Entered before willDisplayCell, so a delegate that calls cellForRowAtIndexPath from
        // there gets this cell.
        visible_[ip] = cell;
        insertSubview(cell, below);
        if (auto d = tableDelegate()) d->willDisplayCell(*this, cell, ip);
    }
    // Cells that stayed need new frames too when the width or the geometry changed since they were
    // placed.
    for (auto& [ip, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(ip));
    mostVisible_ = std::max(mostVisible_, visible_.size());
    layoutSectionViews();
    updatingCells_ = false;
    // Runs a reload that a callback asked for during the pass. updatingCells_ has to be false by
    // now, or reloadData would merely set the flag again.
    if (needsReload_) reloadData();
}

void TableView::layoutSectionViews() {
    Rect vis = bounds();
    double w = vis.width();
    std::set<int> now;
    if (vis.size.height > 0) {
        auto [from, to] = sectionsBetween(vis.minY(), vis.maxY());
        for (int s = from; s < to; ++s) now.insert(s);
    }
    // Sections that scrolled off lose their views from the screen but keep them in sections_,
    // ready to be added again.
    for (int s : shownSectionViews_)
        if (!now.count(s) && s < int(sections_.size()))
            for (auto* v : {&sections_[s].headerView, &sections_[s].footerView})
                if (*v) (*v)->removeFromSuperview();
    auto self = sharedAs<View>();
    double visibleTop = vis.minY() + contentInset().top;
    std::set<int> shown;
    for (int s : now) {
        Section& sec = sections_[s];
        bool added = false;
        if (sec.headerView && sec.headerHeight > 0) {
            // For a plain section from 100 to 400 with a header of 22: at a visible top of 50 the
            // header rests at 100, at 200 it floats at 200, and at 390 it is held at 378, so the
            // section's end carries it off.
            double y = sec.top;
            if (style_ == TableViewStyle::Plain)  // floats until the section's end pushes it up
                y = std::max(y, std::min(visibleTop, sec.bottom() - sec.headerHeight));
            sec.headerView->setFrame({0, y, w, sec.headerHeight});
            // Added only when not there yet, so scrolling just moves the frame and leaves the
            // order of the subviews alone.
            if (sec.headerView->superview() != self) addSubview(sec.headerView);
            added = true;
        }
        if (sec.footerView && sec.footerHeight > 0) {
            sec.footerView->setFrame({0, sec.bottom() - sec.footerHeight, w, sec.footerHeight});
            if (sec.footerView->superview() != self) addSubview(sec.footerView);
            added = true;
        }
        if (added) shown.insert(s);
    }
    shownSectionViews_ = std::move(shown);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    // Takes in a waiting reload first. When called from inside a cell pass this returns at once,
    // and the answer covers the cells placed so far.
    updateVisibleCells();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) {
    updateVisibleCells();
    for (auto& [ip, shown] : visible_)
        if (shown == cell) return ip;
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    updateVisibleCells();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    updateVisibleCells();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    updateVisibleCells();
    // Being in the shown set also proves that the index is valid for sections_, so negative or too
    // large sections end here.
    if (!shownSectionViews_.count(section)) return nullptr;
    auto& v = sections_[section].headerView;
    // The section may be in the set for its footer alone, so the header itself is checked for
    // being in the table.
    return v && v->superview().get() == this ? v : nullptr;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
    updateVisibleCells();
    if (!shownSectionViews_.count(section)) return nullptr;
    auto& v = sections_[section].footerView;
    return v && v->superview().get() == this ? v : nullptr;
}

// ---- Geometry ----

int TableView::numberOfSections() {
    loadIfNeeded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    loadIfNeeded();
    return section >= 0 && section < int(sections_.size()) ? sections_[section].rows() : 0;
}

// Checks against the geometry as it is and does not load, so callers load first.
bool TableView::validRow(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[ip.section].rows();
}

Rect TableView::rectForSection(int section) {
    loadIfNeeded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[section];
    return {0, s.top, bounds().width(), s.bottom() - s.top};
}

Rect TableView::rectForHeaderInSection(int section) {
    loadIfNeeded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[section];
    return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    loadIfNeeded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[section];
    return {0, s.bottom() - s.footerHeight, bounds().width(), s.footerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    loadIfNeeded();
    if (!validRow(ip)) return {};
    const Section& s = sections_[ip.section];
    double top = s.rowTops[ip.row];
    // With row tops 0, 44, 104, row 1 starts 44 below the section's header and is 104 - 44 = 60
    // high.
    return {0, s.rowsTop() + top, bounds().width(), s.rowTops[ip.row + 1] - top};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    loadIfNeeded();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    // The next larger double makes the thinnest possible range, so a single point can use the
    // range search. A point exactly on a border belongs to the section below it.
    auto [from, to] = sectionsBetween(p.y, std::nextafter(p.y, 1e300));
    for (int s = from; s < to; ++s) {
        const Section& sec = sections_[s];
        double y = p.y - sec.rowsTop();
        // The point lies in the section's header or footer, which is no row. Its x is not compared
        // with the table's width.
        if (y < 0 || y >= sec.rowTops.back()) continue;
        // A row of height 0 can't be hit: with tops 0, 0, 44 a point at 0 gives index 2 - 1 = 1,
        // the row that has a height.
        int row = int(std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y) - sec.rowTops.begin()) - 1;
        if (row >= 0 && row < sec.rows()) return IndexPath{s, row};
    }
    return std::nullopt;
}

// ---- Layout ----

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    loadIfNeeded();
    // Needed even when nothing was reloaded, as the bounds may have changed since the last pass;
    // right after a reload it finds the rows in place.
    updateVisibleCells();
    relayoutTableViews();
}

void TableView::contentOffsetDidChange() {
    // A table not loaded yet leaves the loading to layout instead of calling the data source in
    // the middle of an offset change.
    if (needsReload_) return setNeedsLayout();
    updateVisibleCells();
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void TableView::boundsSizeChanged(Size oldSize) {
    ScrollView::boundsSizeChanged(oldSize);
    if (needsReload_) return;
    // Row heights are not asked again for a new width: tops and heights stay, and the row and
    // section frames take their width from bounds when they are set. A taller table may show more
    // rows, hence the cell pass at the end.
    setContentSize({bounds().width(), contentHeight()});
    relayoutTableViews();
    updateVisibleCells();
}

}  // namespace ui
