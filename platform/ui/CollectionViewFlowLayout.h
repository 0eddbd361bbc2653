#pragma once
// The flow layout: items in lines across the view (rows when scrolling
// vertically, columns when scrolling horizontally), each section with its
// insets, a header before it and a footer after it.
//
// A line takes items while they fit the width (height) inside the section
// insets with at least the inter-item spacing between them; the spare room
// of a line is spread between its items (a line of one item is centred)
// and each item is centred across the line's depth. Lines are at least the
// line spacing apart. A section without items takes no insets. Values come
// from the delegate when it is a CollectionViewDelegateFlowLayout and
// answers, else from the layout's properties; a negative, NaN or infinite
// size or spacing is reported to the view and taken as 0.
//
// Subclass it to add decoration views or move elements: override
// prepareLayout (call this one first) and the attribute queries.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Optional answers per item or section; nullopt means "use the layout's".
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                      int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                           int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
};

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create() { return std::make_shared<CollectionViewFlowLayout>(); }

    // Setting any of these invalidates the layout.
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);
    // Only the height (vertical) or width (horizontal) counts.
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size size);
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection direction);

    void prepareLayout() override;
    Size collectionViewContentSize() override { return contentSize_; }
    std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) override;
    LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) override;
    LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                   const IndexPath& indexPath) override;

protected:
    // The view's delegate when it answers flow layout questions.
    std::shared_ptr<CollectionViewDelegateFlowLayout> flowDelegate() const;

private:
    struct Line {
        double start = 0, end = 0;  // along the scroll direction
        int first = 0, last = 0;  // items
    };
    struct Section {
        double start = 0, end = 0;  // along the scroll direction, header to footer
        LayoutAttributesPtr header, footer;
        std::vector<LayoutAttributesPtr> items;
        std::vector<Line> lines;
    };
    void setValue(double& field, double value);
    double usable(std::optional<double> value, double fallback, const char* what);
    Size usable(std::optional<Size> value, Size fallback, const char* what);

    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_;
    Size footerSize_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    std::vector<Section> sections_;
    Size contentSize_;
    bool reported_ = false;
};

using CollectionViewFlowLayoutPtr = std::shared_ptr<CollectionViewFlowLayout>;

}  // namespace ui
