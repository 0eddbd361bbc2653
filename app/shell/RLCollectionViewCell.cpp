/*
 * Turns nib names into collection view cells by three routes: a factory registered with the view,
 * a process-wide cache of cells used for measuring, and direct creation with a nib as fallback.
 * The class name serves as both nib name and reuse identifier, so registration must come before a
 * dequeue under that name can give the nib's cell. The header's templates call these functions and
 * cast the result to the wanted type.
 */
#include "app/shell/RLCollectionViewCell.h"

#include <map>

#include "platform/core/ThreadCheck.h"
#include "platform/core/Reset.h"
#include "platform/ui/Storyboard.h"

namespace {

std::map<std::string, std::shared_ptr<ui::CollectionViewCell>>& sizingCells() {
    static std::map<std::string, std::shared_ptr<ui::CollectionViewCell>> cells;
    static bool hooked = [] {
        // Registered once, on first use; a reset empties the map, so later requests dequeue new
        // sizing cells.
        core::registerResetHook([] { sizingCells().clear(); });
        return true;
    }();
    (void)hooked;
    return cells;
}

// A nib's first top-level object that is a cell (a nib may hold helper views too).
std::shared_ptr<ui::CollectionViewCell> firstCellOfNib(const std::string& name) {
    for (const auto& object : ui::Nib::loadNibNamed(name))
        if (auto cell = object.object<ui::CollectionViewCell>()) return cell;
    return nullptr;
}

}  // namespace

void RLCollectionViewCell::awakeFromNib() {
    contentView()->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

void RLCollectionViewCell::registerNibNamed(const std::shared_ptr<ui::CollectionView>& collectionView,
                                            const std::string& className) {
    if (!collectionView) return;
    collectionView->registerCellFactory(className, [className]() -> std::shared_ptr<ui::CollectionReusableView> {
        auto cell = firstCellOfNib(className);
        // Only cells of this family have this hook; another cell type from the nib is returned as
        // loaded.
        if (auto own = std::dynamic_pointer_cast<RLCollectionViewCell>(cell)) own->awakeFromNib();
        return cell;
    });
}

std::shared_ptr<ui::CollectionViewCell> RLCollectionViewCell::sizingCellFor(
    const std::shared_ptr<ui::CollectionView>& collectionView, const std::string& reuseIdentifier,
    const ui::IndexPath& indexPath) {
    RL_ASSERT_MAIN_THREAD();
    auto& cells = sizingCells();
    // On a hit the view and index path are ignored, so even a null view gets the cached cell. A
    // failed dequeue is not stored and is tried again next time.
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
        // A cell outside this family fails the cast and falls through to the nib.
        if (auto own = std::dynamic_pointer_cast<RLCollectionViewCell>(dequeued)) return own;
    }
    auto objects = ui::Nib::loadNibNamed(identifier);
    if (objects.empty()) return nullptr;
    auto cell = objects.back().object<RLCollectionViewCell>();
    if (cell) cell->setBackgroundColor(gfx::Color::clear());
    return cell;
}
