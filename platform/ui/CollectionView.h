#pragma once
// A collection: items in sections placed by a layout object (a flow layout
// or an app's own), in a scroll view.
//
// Data: the data source (weak) gives the sections, items, cells and
// supplementary views (section headers and footers, by kind); the delegate
// (the scroll view's delegate, weak) hears highlighting, selection and
// display; a flow layout also asks it for sizes (CollectionViewFlowLayout.h).
// Counts are asked when the view loads (on first use, reloadData or a batch
// update) and kept; the layout reads them through numberOfSections and
// numberOfItemsInSection. Only elements in the visible rectangle have
// views: cells and supplementary views leaving it go back to the reuse
// pool of their identifier, decoration views to the pool of their kind.
//
// Batch updates (performBatchUpdates, or one insert, delete, move or reload
// on its own) ask for the counts once, check them against the change
// (ListUpdate.h), keep the views of surviving items at their new index
// paths, ask only for new items on screen, and run the completion once the
// loop's clock has advanced by the update's duration. A data source whose
// counts disagree, a missing cell, a bad count or an unknown identifier is
// reported (reports(), and on stderr) and answered safely (a reload, a plain
// cell); nothing throws. A nil data source or layout shows nothing.
//
// Selection: a tap on an item asks should-highlight and should-select,
// selects and tells did-select; with multiple selection a tap on a selected
// item deselects it, otherwise the previous item is deselected (with
// did-deselect). Selecting in code tells the delegate nothing.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& view, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                       const IndexPath& indexPath) = 0;
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&,
                                                                                      const std::string& kind,
                                                                                      const IndexPath& indexPath) {
        (void)kind, (void)indexPath;
        return nullptr;
    }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual bool shouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void willDisplayCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingSupplementaryView(CollectionView&, const std::shared_ptr<CollectionReusableView>&,
                                                   const std::string& kind, const IndexPath&) {
        (void)kind;
    }
};

class CollectionView : public ScrollView {
public:
    // How long a batch update's animation takes on the loop's clock.
    static constexpr double kUpdateDuration = 0.3;

    explicit CollectionView(const Rect& frame = {}, std::shared_ptr<CollectionViewLayout> layout = nullptr);
    ~CollectionView() override;
    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) {
        return std::make_shared<CollectionView>(frame, std::move(layout));
    }
    std::string className() const override { return "CollectionView"; }

    // ---- Layout, data source and delegate ----
    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    // A layout serves one view at a time; it is taken from its old view.
    void setCollectionViewLayout(const std::shared_ptr<CollectionViewLayout>& layout, bool animated = false);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const;
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);
    // Fills the visible area behind the items.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);

    // ---- Views by reuse identifier ----
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    // Cells; a later registration of an identifier replaces the earlier one.
    void registerCellFactory(const std::string& reuseIdentifier, ViewFactory factory);
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [] { return std::make_shared<T>(); });
    }
    void registerClassNamed(const std::string& className, const std::string& reuseIdentifier);
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    // Supplementary views of a kind.
    void registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier, ViewFactory factory);
    template <class T>
    void registerClassForSupplementaryView(const std::string& kind, const std::string& reuseIdentifier) {
        registerSupplementaryFactory(kind, reuseIdentifier, [] { return std::make_shared<T>(); });
    }
    void registerNibForSupplementaryView(const std::string& nibName, const std::string& kind,
                                         const std::string& reuseIdentifier);
    // Never nullptr: an unknown identifier (or a registration that makes
    // no cell) is reported and gives a plain cell / view.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                   const std::string& reuseIdentifier,
                                                                                   const IndexPath& indexPath);
    // The one sizing cell of the identifier for this view (never shown);
    // nullptr when nothing is registered for it.
    std::shared_ptr<CollectionViewCell> sizingCellForReuseIdentifier(const std::string& reuseIdentifier);

    // ---- Loading and batch updates ----
    void reloadData();
    void reloadSections(const std::vector<int>& sections);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    // The changes made in `updates` are checked and applied together; the
    // completion gets true once the update's animation time has passed.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void moveSection(int from, int to);

    // ---- What is where ----
    int numberOfSections();
    int numberOfItemsInSection(int section);
    LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    LayoutAttributesPtr layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                      const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell);
    // nullptr for an item off screen.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    // In index path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The supplementary view of that kind and index path on screen, else nullptr.
    std::shared_ptr<CollectionReusableView> visibleSupplementaryViewOfKind(const std::string& kind,
                                                                           const IndexPath& indexPath);
    // Decoration views on screen, by kind and index path.
    std::shared_ptr<CollectionReusableView> visibleDecorationViewOfKind(const std::string& kind,
                                                                        const IndexPath& indexPath);

    // ---- Selection ----
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems();
    // In code: the delegate is not told. Scrolls when a position is given.
    void selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    // ---- Scrolling ----
    // A position outside the collection is reported and ignored.
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    // Everything reported since the view was made (oldest first).
    const std::vector<core::Error>& reports() const { return reports_; }
    // Layouts report the bad answers they get here (ListErrorCode codes).
    void report(int code, const std::string& message);

    void layoutSubviews() override;
    void contentOffsetDidChange() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event* event) override;
    void touchesMoved(const std::vector<Touch>& touches, const Event* event) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;
    void touchesCancelled(const std::vector<Touch>& touches, const Event* event) override;

protected:
    void boundsSizeChanged(Size oldSize) override;
    // Drags come to rest where the layout says.
    Point adjustedTargetContentOffset(Point target, Point velocity) override;

private:
    // Which element a view on screen stands for.
    struct ElementKey {
        CollectionElementCategory category;
        std::string kind;
        IndexPath indexPath;
        auto operator<=>(const ElementKey&) const = default;
    };
    struct Shown {
        std::shared_ptr<CollectionReusableView> view;
        LayoutAttributesPtr attributes;
    };

    void loadIfNeeded();
    std::vector<int> askCounts();
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    void recycle(const ElementKey& key, const std::shared_ptr<CollectionReusableView>& view);
    void recycleAll();
    std::shared_ptr<CollectionReusableView> makeView(const ElementKey& key);
    void apply(const std::shared_ptr<CollectionReusableView>& view, const CollectionViewLayoutAttributes& attributes);
    void applyUpdate(const ListUpdate& update);
    void queueUpdate(const std::function<void(ListUpdate&)>& add);
    bool validItem(const IndexPath& indexPath) const;
    void setItemSelected(const IndexPath& indexPath, bool selected);
    void userTap(const IndexPath& indexPath);
    std::optional<IndexPath> itemAtTouch(const Touch& touch);
    static std::shared_ptr<CollectionViewCell> asCell(const std::shared_ptr<CollectionReusableView>& view);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::shared_ptr<View> backgroundView_;
    std::map<std::string, ViewFactory> cellFactories_;
    std::map<std::pair<std::string, std::string>, ViewFactory> supplementaryFactories_;
    // Pools by (kind, identifier); cells use the empty kind, decorations the empty identifier.
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>> pool_;
    std::map<std::string, std::shared_ptr<CollectionViewCell>> sizingCells_;
    std::vector<int> counts_;
    std::map<ElementKey, Shown> shown_;
    std::set<IndexPath> selected_;
    bool needsReload_ = true;
    bool updating_ = false;
    int batchDepth_ = 0;
    ListUpdate pending_;
    std::optional<IndexPath> touchedItem_;
    Point touchStart_;
    std::vector<core::Error> reports_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
