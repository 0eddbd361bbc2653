#pragma once
// What a collection view shows where: layout attributes (one per cell,
// supplementary view or decoration view: index path, frame, alpha, zIndex,
// transform, hidden, kind) and the layout object that answers them.
//
// A layout is subclassed: prepareLayout runs before the collection view
// asks anything after the layout was invalidated (first use, reloadData,
// batch updates, a change of the view's size, invalidateLayout); then the
// view asks for the content size and for the attributes of the elements in
// its visible rectangle, and for single elements by index path. Decoration
// views are made from the classes registered on the layout for their kind.
//
// Main thread only. Attributes are shared objects so that a layout may
// keep them (a cache of its own) and hand them out again.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

namespace ui {

class CollectionView;
class CollectionReusableView;

// The platform's kind texts for section headers and footers.
inline constexpr const char* CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

class CollectionViewLayoutAttributes {
public:
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(const IndexPath& p);
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& p);
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
        const std::string& kind, const IndexPath& p);
    virtual ~CollectionViewLayoutAttributes() = default;
    // A copy a layout may change without touching the one it keeps.
    virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const;

    IndexPath indexPath;
    Rect frame;
    double alpha = 1;
    int zIndex = 0;
    bool hidden = false;
    AffineTransform transform;
    Point center() const { return frame.center(); }
    Size size() const { return frame.size; }

    CollectionElementCategory representedElementCategory() const { return category_; }
    // The kind of a supplementary or decoration view; empty for a cell.
    const std::string& representedElementKind() const { return kind_; }

private:
    CollectionElementCategory category_ = CollectionElementCategory::Cell;
    std::string kind_;
};

using LayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    virtual ~CollectionViewLayout();
    // The view using this layout, or nullptr.
    std::shared_ptr<CollectionView> collectionView() const { return view_.lock(); }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() { return {}; }
    virtual std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) {
        (void)rect;
        return {};
    }
    virtual LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
        (void)indexPath;
        return nullptr;
    }
    virtual LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                           const IndexPath& indexPath) {
        (void)kind, (void)indexPath;
        return nullptr;
    }
    virtual LayoutAttributesPtr layoutAttributesForDecorationViewOfKind(const std::string& kind,
                                                                        const IndexPath& indexPath) {
        (void)kind, (void)indexPath;
        return nullptr;
    }
    // Asked on every scroll; true makes the view prepare the layout again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
        (void)newBounds;
        return false;
    }
    // Where a drag that would rest at `proposed` rests instead.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed, Point velocity) {
        (void)velocity;
        return proposed;
    }
    // The view prepares the layout again before it next asks.
    void invalidateLayout();
    bool isValid() const { return valid_; }

    // Decoration views of a kind, made from a factory, a registered class
    // name or a nib's first object.
    using DecorationFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerDecorationFactory(const std::string& kind, DecorationFactory factory);
    void registerClassForDecorationViewOfKind(const std::string& className, const std::string& kind);
    void registerNibForDecorationViewOfKind(const std::string& nibName, const std::string& kind);
    // A new decoration view of the kind, or nullptr when none is registered.
    std::shared_ptr<CollectionReusableView> makeDecorationView(const std::string& kind) const;

private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> view_;
    bool valid_ = false;
    std::map<std::string, DecorationFactory> decorations_;
};

using CollectionViewLayoutPtr = std::shared_ptr<CollectionViewLayout>;

}  // namespace ui
