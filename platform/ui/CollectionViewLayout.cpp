/*
 * Builds the attribute objects a layout hands out, tracks whether the layout is valid, and makes
 * decoration views by kind. Supplementary and decoration attributes start as cell attributes and
 * then get their category and kind. Class and nib registrations are wrapped into factories and
 * share one table with plain factories, so the last registration for a kind wins whichever way it
 * was made.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Storyboard.h"

namespace ui {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
    const IndexPath& p) {
    auto a = std::make_shared<CollectionViewLayoutAttributes>();
    a->indexPath = p;
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                           const IndexPath& p) {
    auto a = layoutAttributesForCellWithIndexPath(p);
    a->category_ = CollectionElementCategory::SupplementaryView;
    a->kind_ = kind;
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKind(
    const std::string& kind, const IndexPath& p) {
    auto a = layoutAttributesForCellWithIndexPath(p);
    a->category_ = CollectionElementCategory::DecorationView;
    a->kind_ = kind;
    return a;
}

// Copies the base class only; a subclass with fields of its own must override this or they are
// lost in the copy.
std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::copy() const {
    return std::make_shared<CollectionViewLayoutAttributes>(*this);
}

CollectionViewLayout::~CollectionViewLayout() = default;

// Prepares nothing itself: it clears the flag and asks the view, if there is one, for a layout
// pass.
void CollectionViewLayout::invalidateLayout() {
    valid_ = false;
    if (auto v = collectionView()) v->setNeedsLayout();
}

// An empty factory removes the kind's registration.
void CollectionViewLayout::registerDecorationFactory(const std::string& kind, DecorationFactory factory) {
    if (factory)
        decorations_[kind] = std::move(factory);
    else
        decorations_.erase(kind);
}

// The name is captured by value and looked up each time a view is made, not at registration.
void CollectionViewLayout::registerClassForDecorationViewOfKind(const std::string& className, const std::string& kind) {
    registerDecorationFactory(kind,
                              [className] { return ClassRegistry::shared().make<CollectionReusableView>(className); });
}

void CollectionViewLayout::registerNibForDecorationViewOfKind(const std::string& nibName, const std::string& kind) {
    registerDecorationFactory(kind, [nibName] { return Nib::loadObject<CollectionReusableView>(nibName); });
}

std::shared_ptr<CollectionReusableView> CollectionViewLayout::makeDecorationView(const std::string& kind) const {
    auto it = decorations_.find(kind);
    return it == decorations_.end() ? nullptr : it->second();
}

}  // namespace ui
