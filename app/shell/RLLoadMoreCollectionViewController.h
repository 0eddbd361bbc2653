#pragma once
// A paged grid: its own paging footer (RLPaginator), made in configUI,
// floats under the last item inside extra bottom inset while further pages
// exist. The concrete grid answers hasMoreData, loadMoreData and loadData
// as the table bases' lists do (RLLoadMoreTableViewController.h), and calls
// updateUI or updateUIWithError after each page.
//
// configUI makes the footer and does not run the inherited set-up.
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include <memory>

#include "app/shell/RLCollectionViewController.h"
#include "app/widgets/RLPaginator.h"

class RLLoadMoreCollectionViewController : public RLCollectionViewController, public RLPaginatorDelegate {
public:
    static constexpr const char* kClassName = "RLLoadMoreCollectionViewController";
    ~RLLoadMoreCollectionViewController() override;
    std::string className() const override { return kClassName; }

    std::shared_ptr<RLPaginator> paginator;

    void configUI() override;
    void configUIPaginator();
    virtual bool hasMoreData() { return false; }
    virtual void loadMoreData() { loadData(); }
    void updateUIPaginator();
    void updateUI() override;
    void updateUIWithError(const core::Error* error, const std::string& message) override;
    bool shouldShowLoadingIndicator() override { return !hasMoreData(); }
    void paginatorLoadData() { loadMoreData(); }
    void paginatorDidLoadData();
    void paginatorTriggeredLoadNext() override { paginatorLoadData(); }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
};
