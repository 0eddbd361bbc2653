/*
 * Builds a full-screen collection view on demand and wires the controller to it as data source and
 * delegate. loadView goes through setCollectionView, so built and replaced views are connected
 * alike.
 */
#include "platform/ui/CollectionViewController.h"

#include "platform/ui/Window.h"

namespace ui {

CollectionViewController::CollectionViewController(std::shared_ptr<CollectionViewLayout> layout)
    : layout_(layout ? std::move(layout) : CollectionViewFlowLayout::create()) {}

std::shared_ptr<CollectionView> CollectionViewController::collectionView() {
    return std::dynamic_pointer_cast<CollectionView>(view());
}

void CollectionViewController::setCollectionView(const std::shared_ptr<CollectionView>& view) {
    if (view) {
        // The new view's own layout wins; a view without one leaves layout_ as it was and is not
        // given it.
        if (view->collectionViewLayout()) layout_ = view->collectionViewLayout();
        view->setDataSource(sharedAs<CollectionViewController>());
        view->setDelegate(sharedAs<CollectionViewController>());
    }
    setView(view);
}

void CollectionViewController::loadView() {
    auto view = CollectionView::create(Screen::mainScreen().bounds(), layout_);
    view->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
    setCollectionView(view);
}

void CollectionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto view = collectionView();
    if (!view || !clearsSelectionOnViewWillAppear) return;
    // The selected paths come as a separate vector, so deselecting inside the loop cannot upset
    // the iteration.
    for (auto& ip : view->indexPathsForSelectedItems()) view->deselectItemAtIndexPath(ip, animated);
}

}  // namespace ui
