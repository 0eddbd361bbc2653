/*
 * Gives the grid a paginator with this controller as its delegate, then settles it: loading ends
 * and the footer is laid out before hasMoreData decides whether it shows.
 */
#include "app/shell/RLLoadMoreCollectionViewController.h"

void RLLoadMoreCollectionViewController::configUIPaginator() {
    paginator = RLPaginator::create();
    if (!paginator) return;
    paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(sharedAs<RLLoadMoreCollectionViewController>());
    paginator->collectionView = collection();
    updateUIPaginator();
}

void RLLoadMoreCollectionViewController::updateUIPaginator() {
    if (!paginator) return;
    paginator->endLoading();
    paginator->layoutUI();
    paginator->setHasMorePage(hasMoreData());
}
