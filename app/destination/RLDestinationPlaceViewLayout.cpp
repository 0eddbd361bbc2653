/*
 * Lays out the place page and draws thin lines around the items of one section, as decoration
 * views. prepareLayout() settles the item frames and empties the separator cache.
 * layoutAttributesForElementsInRect() then asks the collection view's delegate for the section and
 * requests a separator for each item that should have one.
 * layoutAttributesForDecorationViewOfKind() derives the separator's frame from its item's frame
 * and caches it by kind, section and item, so a cached frame holds good until the next
 * prepareLayout().
 */
#include "app/destination/RLDestinationPlaceViewLayout.h"

#include "app/widgets/RLCollectionViewFlowLayout.h"

#include "platform/core/Format.h"
#include "platform/ui/Window.h"

// ---- Separators ----

void RLDestinationButtonSeparatorHorizontal::addLine() {
    setBackgroundColor(gfx::RGB(251, 247, 237));
    opaque = true;
    // The line takes the bounds of this moment, so the separator needs its size before addLine()
    // runs. The flexible mask then lets the line follow when the layout gives the separator its
    // frame.
    auto line = ui::View::create(bounds());
    line->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    line->setBackgroundColor(gfx::RGB(240, 236, 225));
    line->opaque = true;
    addSubview(line);
}

std::shared_ptr<RLDestinationButtonSeparatorHorizontal> RLDestinationButtonSeparatorHorizontal::create() {
    auto separator = std::make_shared<RLDestinationButtonSeparatorHorizontal>(ui::Rect(0, 0, 64, 1));
    separator->addLine();
    return separator;
}

std::shared_ptr<RLDestinationButtonSeparatorVertical> RLDestinationButtonSeparatorVertical::create() {
    auto separator = std::make_shared<RLDestinationButtonSeparatorVertical>(ui::Rect(0, 0, 1, 66));
    separator->addLine();
    return separator;
}

// ---- Layout ----

std::shared_ptr<RLDestinationPlaceViewLayout> RLDestinationPlaceViewLayout::create() {
    auto layout = std::make_shared<RLDestinationPlaceViewLayout>();
    // Decoration views are looked up by kind string, so both kinds are registered here, before the
    // layout hands out attributes that name them.
    layout->registerDecorationFactory(RLDestinationButtonSeparatorHorizontal::kind(),
                                      [] { return RLDestinationButtonSeparatorHorizontal::create(); });
    layout->registerDecorationFactory(RLDestinationButtonSeparatorVertical::kind(),
                                      [] { return RLDestinationButtonSeparatorVertical::create(); });
    return layout;
}

std::string RLDestinationPlaceViewLayout::keyWithKind(const std::string& kind, const ui::IndexPath& indexPath) {
    // The kind is part of the key because one item can own both separators: item 0 of section 2
    // gives two keys that end in "_2_0" and differ in the kind.
    return core::format("%@_%d_%d", kind, indexPath.section, indexPath.item());
}

void RLDestinationPlaceViewLayout::prepareLayout() {
    // The base pass has to come first, since the column alignment moves items it has already
    // placed.
    ui::CollectionViewFlowLayout::prepareLayout();
    // Tool buttons and place tiles are grids: a short last row keeps to the columns above.
    RLAlignGridColumns(*this);
    // Separator frames are computed from item frames, which this pass may have moved. Keeping the
    // cache would leave lines at the old places.
    decorationAttributes_.clear();
}

ui::Size RLDestinationPlaceViewLayout::collectionViewContentSize() {
    ui::Size size = ui::CollectionViewFlowLayout::collectionViewContentSize();
    // Always one point to pull: the cover stretches and the photo wall opens.
    const double screen = ui::Screen::mainScreen().bounds().height();
    // An exact fit is raised too: on a screen 667 high, content of 400 or 667 becomes 668, while
    // 900 stays 900.
    if (size.height <= screen) size.height = screen + 1;
    return size;
}

std::vector<ui::LayoutAttributesPtr> RLDestinationPlaceViewLayout::layoutAttributesForElementsInRect(
    const ui::Rect& rect) {
    auto attributes = ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    if (attributes.empty()) return attributes;
    auto view = collectionView();
    auto delegate = view ? std::dynamic_pointer_cast<RLDestinationPlaceLayoutDelegate>(view->delegate()) : nullptr;
    if (!delegate) return attributes;
    const std::string horizontal = RLDestinationButtonSeparatorHorizontal::kind();
    // The delegate is asked about the horizontal kind alone, and its answer places the vertical
    // separators as well.
    const int section = delegate->sectionForDecorationViewOfKind(*view, *this, horizontal);
    if (section == RLDestinationPlaceLayoutDelegate::kNoSection || section < 0 || section >= view->numberOfSections())
        return attributes;
    const int count = view->numberOfItemsInSection(section);
    // Adds a separator if its item exists and its frame touches the rect; one outside the rect is
    // still cached. With six items, the loops below ask for horizontal lines at 0 to 3 and
    // vertical ones at 0, 1, 2 and 4: item 3 ends a row and item 5 is the last.
    auto keep = [&](const std::string& kind, int item) {
        auto separator = layoutAttributesForDecorationViewOfKind(kind, ui::IndexPath::forItem(item, section));
        if (separator && separator->frame.intersects(rect)) attributes.push_back(separator);
    };
    // Under the first row of four; a shorter section has fewer.
    for (int item = 0; item < 4 && item < count; ++item) keep(horizontal, item);
    // Between neighbours of a row; items 3 and 7 end the first two rows.
    for (int item = 0; item + 1 < count; ++item)
        if (item != 3 && item != 7) keep(RLDestinationButtonSeparatorVertical::kind(), item);
    return attributes;
}

ui::LayoutAttributesPtr RLDestinationPlaceViewLayout::layoutAttributesForDecorationViewOfKind(
    const std::string& kind, const ui::IndexPath& indexPath) {
    const std::string key = keyWithKind(kind, indexPath);
    // A hit hands out the same shared object again, so a caller that changes it changes it for
    // later calls in this pass.
    if (auto it = decorationAttributes_.find(key); it != decorationAttributes_.end()) return it->second;
    auto item = layoutAttributesForItemAtIndexPath(indexPath);
    // A missing item is not cached, so the next request looks it up again.
    if (!item) return nullptr;
    auto separator = ui::CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKind(kind, indexPath);
    const ui::Rect frame = item->frame;
    // For an item at (15, 100) sized 70 x 80, the vertical line starts at (87, 111) and the
    // horizontal one at (20, 183).
    if (kind == RLDestinationButtonSeparatorVertical::kind())
        separator->frame = ui::Rect(frame.maxX() + 2, frame.minY() + 11, 1, 66);
    else
        separator->frame = ui::Rect(frame.minX() + 5, frame.maxY() + 3, 64, 1);
    separator->zIndex = 1;
    decorationAttributes_[key] = separator;
    return separator;
}
