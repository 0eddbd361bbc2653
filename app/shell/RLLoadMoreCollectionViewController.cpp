#include "app/shell/RLLoadMoreCollectionViewController.h"

#include "platform/core/ThreadCheck.h"

RLLoadMoreCollectionViewController::~RLLoadMoreCollectionViewController() {
    if (paginator) paginator->delegate.reset();
}

void RLLoadMoreCollectionViewController::configUI() { configUIPaginator(); }

void RLLoadMoreCollectionViewController::configUIPaginator() {
    paginator = RLPaginator::create();
    if (!paginator) return;
    paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(sharedAs<RLLoadMoreCollectionViewController>());
    paginator->collectionView = collection();
    updateUIPaginator();
}

void RLLoadMoreCollectionViewController::updateUIPaginator() {
    RL_ASSERT_MAIN_THREAD();
    if (!paginator) return;
    paginator->endLoading();
    paginator->layoutUI();
    paginator->setHasMorePage(hasMoreData());
}

void RLLoadMoreCollectionViewController::updateUI() {
    RLCollectionViewController::updateUI();
    updateUIPaginator();
}

void RLLoadMoreCollectionViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    RLCollectionViewController::updateUIWithError(error, message);
    updateUIPaginator();
}

void RLLoadMoreCollectionViewController::paginatorDidLoadData() {
    if (paginator) paginator->endLoading();
}

void RLLoadMoreCollectionViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (paginator) paginator->didScroll(scrollView);
}

void RLLoadMoreCollectionViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)willDecelerate;
    if (paginator) paginator->didEndDragging(scrollView);
}
