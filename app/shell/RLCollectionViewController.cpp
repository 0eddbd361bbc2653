/*
 * Ties one collection view to the life of a screen: found or created in loadView, wired in
 * viewDidLoad, unwired in the destructor. The view is held weakly, so each step locks it first and
 * does nothing if it is gone.
 */
#include "app/shell/RLCollectionViewController.h"

#include "platform/ui/CollectionViewFlowLayout.h"

RLCollectionViewController::~RLCollectionViewController() {
    if (auto c = collection()) {
        c->setDataSource(nullptr);
        c->setDelegate(nullptr);
    }
}

void RLCollectionViewController::loadView() {
    RLViewController::loadView();
    // A subclass that has set its own view before calling this keeps it, and no second one is
    // added.
    if (collection()) return;
    auto root = view();
    auto c = ui::CollectionView::create(root->bounds(), std::make_shared<ui::CollectionViewFlowLayout>());
    c->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(c);
    // The weak member does not keep the view alive; being a subview of the root does.
    collectionView = c;
}

void RLCollectionViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    if (auto c = collection()) {
        c->setDelegate(sharedAs<RLCollectionViewController>());
        c->setDataSource(sharedAs<RLCollectionViewController>());
    }
}

void RLCollectionViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    if (auto c = collection()) {
        for (const auto& selected : c->indexPathsForSelectedItems()) c->deselectItemAtIndexPath(selected, true);
    }
}

void RLCollectionViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    if (auto c = collection()) c->flashScrollIndicators();
}

int RLCollectionViewController::numberOfItemsInSection(ui::CollectionView& view, int section) {
    (void)view, (void)section;
    // Zero items means no cell is needed; a subclass that raises the count must also supply cells,
    // since the default below returns null.
    return 0;
}

std::shared_ptr<ui::CollectionViewCell> RLCollectionViewController::cellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
    (void)view, (void)indexPath;
    return nullptr;
}
