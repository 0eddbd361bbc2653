#pragma once
// A paged grid: its own paging footer (RLPaginator), made in configUI,
// floats under the last item inside extra bottom inset while further pages
// exist. The concrete grid answers hasMoreData, loadMoreData and loadData
// as the table bases' lists do (RLLoadMoreTableViewController.h), and calls
// updateUI or updateUIWithError after each page.
//
// configUI makes the footer and does not run the inherited set-up.
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include "app/shell/RLCollectionViewController.h"
#include "app/shell/RLPagedList.h"

class RLLoadMoreCollectionViewController : public RLPagedList<RLCollectionViewController> {
public:
    static constexpr const char* kClassName = "RLLoadMoreCollectionViewController";
    std::string className() const override { return kClassName; }

    void configUI() override { configUIPaginator(); }
    void configUIPaginator();
    // Also puts the footer back under the last item (on the next loop turn).
    void updateUIPaginator() override;
};
