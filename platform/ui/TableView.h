#pragma once
// A table: a vertical list of sections of rows in a scroll view, plain
// (section headers float at the top while their section shows) or grouped.
//
// Data: the data source (kept weakly) gives the sections, rows, cells and
// header and footer titles; the delegate (the scroll view's delegate, also
// weak) gives heights, header and footer views and hears selection. The
// table asks for counts and every row's height when it loads (on first use,
// reloadData, or a batch update) and keeps them; it asks for a cell only
// when its row comes on screen. Only visible rows have cells: a row that
// leaves the screen gives its cell back to the reuse pool of its
// identifier, and the data source's dequeue takes it from there (after
// prepareForReuse). The pools together keep at most kMinPooledCells or twice
// the most rows the table has shown at once, whichever is more: past that the
// cell that went into a pool first goes (with what it shows), so rows of
// identifiers that are never dequeued again are not kept for the table's
// life. cellForRowAtIndexPath of an off-screen row is nullptr.
//
// Heights: the delegate's answer, else rowHeight; section headers and
// footers get the delegate's answer, else sectionHeaderHeight /
// sectionFooterHeight when there is a title or a view (always in the
// grouped style, where a title needs at least kGroupedTitleHeaderHeight),
// else 0. The table header and footer views keep their own
// heights; swapping one keeps the content offset.
//
// Batch updates (beginUpdates / endUpdates, or one insert, delete, move or
// reload on its own) ask the data source for the counts once, check them
// against the change (see ListUpdate.h), keep the cells of rows that
// survive (moved to their new index paths) and ask cells only for new rows
// on screen. A data source whose counts disagree with the batch, a missing
// cell, a bad count or height are reported (reports(), and on stderr) and
// the table reloads or uses a safe value instead; nothing throws. A nil
// data source is an empty table.
//
// Selection: a tap on a row (touches that end where they began) asks
// will-select, selects and tells did-select (deselecting the previous row
// unless multiple selection is on; tapping a selected row with multiple
// selection deselects it). Selecting in code tells the delegate nothing.
//
// Swipe to delete (TableViewSwipe.cpp): a finger that moves left across a
// row the data source can delete (respondsToCommitEditingStyle,
// canEditRowAtIndexPath, the delegate's Delete style, the table not in
// editing mode) opens the row's Delete button at its right end, the row's
// content moved aside; a finger that moves up or down first scrolls. A tap
// on the button commits the delete once; any other touch on the table only
// closes the button, and so do setEditing, the row's cell leaving (a reload,
// a delete, scrolled away) and another row's swipe. The delegate hears
// will-begin and did-end editing of the row around it.
//
// Main thread only.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class GestureRecognizer;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// Accepted for the app's calls; changes apply at once.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
    // nullopt: no title.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual bool canMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // Swipe-to-delete exists only for a data source that answers true here.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& indexPath) {
        (void)style, (void)indexPath;
    }
    virtual void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) { (void)from, (void)to; }
};

// Optional methods; nullopt heights mean "not answered".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) {
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int section) {
        (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // nullopt refuses the selection; another path selects that row instead.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) { return p; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& p) { return p; }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Around a row's swiped-open Delete button; nullopt when the row has gone.
    virtual void willBeginEditingRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, const std::optional<IndexPath>&) {}
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath& from,
                                                               const IndexPath& proposed) {
        (void)from;
        return proposed;
    }
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kGroupedTitleHeaderHeight = 38;
    static constexpr size_t kMinPooledCells = 16;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain) {
        return std::make_shared<TableView>(frame, style);
    }
    std::string className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    // ---- Data source and delegate (weak) ----
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    // The scroll view's delegate when it is a table delegate.
    std::shared_ptr<TableViewDelegate> tableDelegate() const;
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // ---- Look ----
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor = gfx::RGB(200, 199, 204);
    // Given to each cell that shows (nullopt: the cell keeps its own).
    std::optional<EdgeInsets> separatorInset;
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    // The rows start below the header's height as it is when set; setting
    // the header held already again takes its new height.
    void setTableHeaderView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<View>& view);
    // Fills the visible area behind the rows.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);

    // ---- Cells by reuse identifier ----
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    // A later registration of the same identifier replaces the earlier one.
    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [](const std::string& id) -> std::shared_ptr<TableViewCell> {
            if constexpr (std::is_constructible_v<T, TableViewCellStyle, std::string>)
                return std::make_shared<T>(TableViewCellStyle::Default, id);
            else
                return std::make_shared<T>();
        });
    }
    // A class of the class registry, by name.
    void registerClassNamed(const std::string& className, const std::string& reuseIdentifier);
    // The nib's first top-level object.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    // A cell from the pool, else a new one from the registration (or the
    // storyboard prototype of the scene this table's controller came from),
    // else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
    // Never nullptr: an unknown identifier is reported and gives a plain cell.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                     const IndexPath& indexPath);
    // The one sizing cell of the identifier for this table (made from the
    // registration on first use, never shown); nullptr when unknown.
    std::shared_ptr<TableViewCell> sizingCellForReuseIdentifier(const std::string& reuseIdentifier);

    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string&)>;
    void registerHeaderFooterFactory(const std::string& reuseIdentifier, HeaderFooterFactory factory);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& reuseIdentifier);

    // ---- Loading and batch updates ----
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    void reloadSections(const std::vector<int>& sections,
                        TableViewRowAnimation animation = TableViewRowAnimation::None);
    // Updates between begin and end (nested pairs count) are checked and
    // applied together at the outermost end.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation = TableViewRowAnimation::None);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>& sections,
                        TableViewRowAnimation animation = TableViewRowAnimation::None);
    void deleteSections(const std::vector<int>& sections,
                        TableViewRowAnimation animation = TableViewRowAnimation::None);
    void moveSection(int from, int to);

    // ---- Geometry (content coordinates) ----
    int numberOfSections();
    int numberOfRowsInSection(int section);
    // Empty rectangles for positions outside the table.
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

    // ---- Cells on screen ----
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell);
    // In row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header or footer view of a section on screen, else nullptr.
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);

    // ---- Selection ----
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;
    std::optional<IndexPath> indexPathForSelectedRow();
    std::vector<IndexPath> indexPathsForSelectedRows();
    // In code: nothing is asked or told. nullopt deselects everything.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                              TableViewScrollPosition scrollPosition = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // ---- Scrolling ----
    // A position outside the table is reported and ignored.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRowAtScrollPosition(TableViewScrollPosition position, bool animated);

    // ---- Editing ----
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // Whether a swipe opens the row's Delete button (see above).
    bool canSwipeToDeleteRow(const IndexPath& indexPath);
    // What a tap on a row's Delete button does: asks the data source to
    // commit the delete when it can. Returns whether it was asked.
    bool swipeToDeleteRow(const IndexPath& indexPath);
    // The row whose Delete button shows, if any.
    std::optional<IndexPath> indexPathForSwipedRow();
    // Closes the open Delete button, if any.
    void endSwipeToDelete();
    // What dragging a row's reorder control does (editing only): the data
    // source moves the row and the table follows. Returns whether it moved.
    bool moveRowByUser(const IndexPath& from, const IndexPath& to);

    // ---- Problems ----
    // Everything reported since the table was made (oldest first).
    const std::vector<core::Error>& reports() const { return reports_; }

    // ---- Overrides ----
    void layoutSubviews() override;
    void contentOffsetDidChange() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event* event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event* event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event* event) override;
    void prepareGestureRecognizers() override;

protected:
    void boundsSizeChanged(Size oldSize) override;

private:
    struct Section {
        double top = 0;  // header's top
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries, from the rows' start
        std::optional<std::string> headerTitle, footerTitle;
        std::shared_ptr<View> headerView, footerView;  // the delegate's, or made for a title
        int rows() const { return int(rowTops.size()) - 1; }
        double rowsTop() const { return top + headerHeight; }
        double bottom() const { return rowsTop() + rowTops.back() + footerHeight; }
    };

    void report(int code, const std::string& message);
    // Negative and NaN heights are taken as 0; the rows are measured again.
    void setLayoutHeight(double& field, double height);
    void loadIfNeeded();
    std::vector<int> askCounts();
    void rebuildGeometry(const std::vector<int>& counts);
    void relayoutTableViews();
    void recycleAllCells();
    void recycle(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell);
    void updateVisibleCells();
    void layoutSectionViews();
    void removeSectionViews();
    std::shared_ptr<View> titleView(const std::string& title, bool header);
    std::pair<int, int> sectionsBetween(double y0, double y1) const;
    bool selectionAllowed() const;
    bool multipleSelection() const;
    std::shared_ptr<TableViewCell> makeCell(const std::string& reuseIdentifier);
    std::shared_ptr<TableViewCell> cellFromDataSource(const IndexPath& indexPath);
    void configureCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath);
    void applyUpdate(const ListUpdate& update);
    void queueUpdate(const std::function<void(ListUpdate&)>& add);
    bool validRow(const IndexPath& indexPath) const;
    double safeHeight(std::optional<double> height, double fallback, const char* what, int section, int row);
    double contentHeight() const;
    void clampOffset();
    void userSelect(const IndexPath& indexPath);
    void userDeselect(const IndexPath& indexPath);
    void setCellSelected(const IndexPath& indexPath, bool selected);
    std::optional<IndexPath> rowAtTouch(const Touch& touch);
    friend class TableViewDeleteSwipe;
    void deleteSwipeRecognized(std::optional<IndexPath> row);
    void openSwipedRow(const IndexPath& indexPath);
    void commitSwipedRow(const std::shared_ptr<TableViewCell>& cell);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;

    std::map<std::string, CellFactory> factories_;
    std::map<std::string, HeaderFooterFactory> headerFactories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    // Pooled cells by the order they went in (a cell dequeued since has a
    // newer number, or none, in pooledAt_), and the most rows shown at once.
    std::deque<std::pair<uint64_t, std::weak_ptr<TableViewCell>>> poolOrder_;
    std::map<const TableViewCell*, uint64_t> pooledAt_;
    uint64_t poolSerial_ = 0;
    size_t mostVisible_ = 0;
    void trimPools();
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerPool_;
    std::map<std::string, std::shared_ptr<TableViewCell>> sizingCells_;

    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::set<IndexPath> selected_;
    std::set<int> shownSectionViews_;
    bool needsReload_ = true;
    bool updatingCells_ = false;
    bool badHeightReported_ = false;
    int updateDepth_ = 0;
    ListUpdate pending_;
    bool editing_ = false;
    std::optional<IndexPath> touchedRow_;
    Point touchStart_;
    std::weak_ptr<TableViewCell> swipedCell_;
    std::shared_ptr<GestureRecognizer> deleteSwipe_;
    std::vector<core::Error> reports_;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
