/*
 * Adds separator decorations to what the stock flow layout computes. A pass starts in
 * prepareLayout, which empties the cache. The query for a rect then asks the delegate for a
 * section and fetches that section's separators one by one from
 * layoutAttributesForDecorationViewOfKind, which derives them from the products' own item
 * attributes and keeps them under a text key. create() registers the factory for the separator
 * views.
 */
#include "app/feed/RLFeaturedCollectionViewLayout.h"

#include "platform/core/Format.h"

RLFeaturedSectionMetrics RLFeaturedSectionMetrics::forType(int type) {
    switch (type) {
        case 1: return {0, {0, 0, 0, 0}, 10};
        case 2: return {56, {0, 10, 0, 10}, 10};
        case 3: return {64, {0, 10, 0, 10}, 6};
        case 4: return {64, {0, 10, 0, 10}, 21};
        // An unlisted type takes the struct's member defaults: header 64, side insets 10, line
        // spacing 10.
        default: return {};
    }
}

std::shared_ptr<RLFeaturedProductSeparator> RLFeaturedProductSeparator::create() {
    auto separator = std::make_shared<RLFeaturedProductSeparator>(ui::Rect(0, 0, 300, 1));
    separator->setBackgroundColor(gfx::RGB(251, 247, 237));
    auto line = ui::View::create(separator->bounds());
    line->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    line->setBackgroundColor(gfx::RGB(201, 201, 201));
    separator->addSubview(line);
    return separator;
}

std::shared_ptr<RLFeaturedCollectionViewLayout> RLFeaturedCollectionViewLayout::create() {
    auto layout = std::make_shared<RLFeaturedCollectionViewLayout>();
    layout->setMinimumInteritemSpacing(6);
    layout->registerDecorationFactory(RLFeaturedProductSeparator::kind(), [] { return RLFeaturedProductSeparator::create(); });
    return layout;
}

std::string RLFeaturedCollectionViewLayout::keyWithKind(const std::string& kind, const ui::IndexPath& indexPath) {
    return core::format("%@_%ld-%ld", kind, static_cast<long>(indexPath.section), static_cast<long>(indexPath.item()));
}

void RLFeaturedCollectionViewLayout::prepareLayout() {
    ui::CollectionViewFlowLayout::prepareLayout();
    // Cached frames are derived from item frames, which a new pass may move, so they must not
    // outlive it.
    decorationAttributes_.clear();
}

std::vector<ui::LayoutAttributesPtr> RLFeaturedCollectionViewLayout::layoutAttributesForElementsInRect(
    const ui::Rect& rect) {
    auto attributes = ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (attributes.empty()) return attributes;
    auto view = collectionView();
    auto delegate = view ? std::dynamic_pointer_cast<RLFeaturedLayoutDelegate>(view->delegate()) : nullptr;
    if (!delegate) return attributes;
    const std::string kind = RLFeaturedProductSeparator::kind();
    const int section = delegate->sectionForDecorationViewOfKind(*view, *this, kind);
    if (section == RLFeaturedLayoutDelegate::kNoSection || section < 0 || section >= view->numberOfSections())
        return attributes;
    const int count = view->numberOfItemsInSection(section);
    // The last product gets no line: 3 items give separators for items 0 and 1, and a section of 1
    // or 0 gives none.
    for (int item = 0; item + 1 < count; ++item) {
        auto separator = layoutAttributesForDecorationViewOfKind(kind, ui::IndexPath::forItem(item, section));
        // The whole section is walked because a separator lies below its product and can be inside
        // the rect when the product is not.
        if (separator && separator->frame.intersects(rect)) attributes.push_back(separator);
    }
    return attributes;
}

ui::LayoutAttributesPtr RLFeaturedCollectionViewLayout::layoutAttributesForDecorationViewOfKind(
    const std::string& kind, const ui::IndexPath& indexPath) {
    const std::string key = keyWithKind(kind, indexPath);
    if (auto it = decorationAttributes_.find(key); it != decorationAttributes_.end()) return it->second;
    auto item = layoutAttributesForItemAtIndexPath(indexPath);
    // Nothing is cached here, so a later query tries again.
    if (!item) return nullptr;
    auto separator = ui::CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKind(kind, indexPath);
    // A product at y 100 with height 80 gets its line at y 190. In a 21-point line gap, as forType
    // gives type 4, that leaves 10 points on either side.
    separator->frame = ui::Rect(item->frame.minX(), item->frame.maxY() + 10, item->frame.width(), 1);
    separator->zIndex = 1;
    decorationAttributes_[key] = separator;
    return separator;
}
