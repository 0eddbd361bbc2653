#include "app/widgets/RLCollectionViewFlowLayout.h"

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
