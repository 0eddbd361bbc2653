/*
 * Extends the flow layout in two ways: a supplementary view it has no attributes for gets an empty
 * strip, and grid lines can be snapped to shared columns. The snapping runs at the end of
 * prepareLayout and rewrites the item frames that the inherited pass has just computed.
 */
#include "app/widgets/RLCollectionViewFlowLayout.h"

#include <vector>

#include "platform/ui/CollectionView.h"

ui::LayoutAttributesPtr RLCollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const ui::IndexPath& indexPath) {
    if (auto inherited = ui::CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, indexPath))
        return inherited;
    auto attributes = ui::CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    const ui::Size content = collectionViewContentSize();
    attributes->frame = scrollDirection() == ui::CollectionViewScrollDirection::Vertical
                            ? ui::Rect(0, 0, content.width, 0)
                            : ui::Rect(0, 0, 0, content.height);
    return attributes;
}

void RLCollectionViewFlowLayout::prepareLayout() {
    // Has to come first, since the alignment reads and changes the frames this call produces.
    ui::CollectionViewFlowLayout::prepareLayout();
    if (alignsColumns) RLAlignGridColumns(*this);
}

void RLAlignGridColumns(ui::CollectionViewFlowLayout& layout) {
    auto view = layout.collectionView();
    if (!view || layout.scrollDirection() != ui::CollectionViewScrollDirection::Vertical) return;
    for (int section = 0; section < view->numberOfSections(); ++section) {
        std::vector<ui::LayoutAttributesPtr> items;
        for (int item = 0; item < view->numberOfItemsInSection(section); ++item)
            if (auto attributes = layout.layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, section)))
                items.push_back(attributes);
        if (items.size() < 2) continue;
        const double width = items.front()->frame.width();
        bool sameWidth = true;
        for (const auto& item : items) sameWidth = sameWidth && item->frame.width() == width;
        // Items of mixed widths have no common columns, so such a section keeps its inherited
        // positions.
        if (!sameWidth) continue;
        // The columns are the leading items that share the first item's y. Five items at y 0, 0,
        // 0, 110, 110 give 3; a section with a single line gives the item count, and the loop
        // below does nothing.
        size_t columns = 1;
        while (columns < items.size() && items[columns]->frame.y() == items.front()->frame.y()) ++columns;
        for (size_t i = columns; i < items.size(); ++i) {
            // A reference into the attributes, so the assignment changes them in place. Only x
            // changes: with 3 columns, item 3 takes the x of item 0 and item 4 that of item 1.
            auto& frame = items[i]->frame;
            frame = ui::Rect(items[i % columns]->frame.x(), frame.y(), frame.width(), frame.height());
        }
    }
}
