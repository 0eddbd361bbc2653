#include "app/shell/RLCollectionViewCell.h"

#include <map>

#include "platform/core/Reset.h"
#include "platform/ui/Storyboard.h"

namespace {

std::map<std::string, std::shared_ptr<ui::CollectionViewCell>>& sizingCells() {
    static std::map<std::string, std::shared_ptr<ui::CollectionViewCell>> cells;
    static bool hooked = [] {
        core::registerResetHook([] { sizingCells().clear(); });
        return true;
    }();
    (void)hooked;
    return cells;
}

}  // namespace

void RLCollectionViewCell::awakeFromNib() {
    contentView()->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

void RLCollectionViewCell::registerNibNamed(const std::shared_ptr<ui::CollectionView>& collectionView,
                                            const std::string& className) {
    if (!collectionView) return;
    collectionView->registerCellFactory(className, [className]() -> std::shared_ptr<ui::CollectionReusableView> {
        auto cell = ui::Nib::loadObject<ui::CollectionViewCell>(className);
        if (auto own = std::dynamic_pointer_cast<RLCollectionViewCell>(cell)) own->awakeFromNib();
        return cell;
    });
}

std::shared_ptr<ui::CollectionViewCell> RLCollectionViewCell::sizingCellFor(
    const std::shared_ptr<ui::CollectionView>& collectionView, const std::string& reuseIdentifier,
    const ui::IndexPath& indexPath) {
    auto& cells = sizingCells();
    if (auto it = cells.find(reuseIdentifier); it != cells.end()) return it->second;
    if (!collectionView) return nullptr;
    auto cell = collectionView->dequeueReusableCellWithReuseIdentifier(reuseIdentifier, indexPath);
    if (cell) cells[reuseIdentifier] = cell;
    return cell;
}

std::shared_ptr<RLCollectionViewCell> RLCollectionViewCell::createNamed(
    const std::shared_ptr<ui::CollectionView>& collectionView, const std::string& identifier,
    const ui::IndexPath& indexPath) {
    if (collectionView) {
        // The platform answers an unknown identifier with its plain cell.
        auto dequeued = collectionView->dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
        if (auto own = std::dynamic_pointer_cast<RLCollectionViewCell>(dequeued)) return own;
    }
    auto objects = ui::Nib::loadNibNamed(identifier);
    if (objects.empty()) return nullptr;
    auto cell = objects.back().object<RLCollectionViewCell>();
    if (cell) cell->setBackgroundColor(gfx::Color::clear());
    return cell;
}
