#pragma once
// What the paged list bases share (RLLoadMoreTableViewController.h tells how
// a paged list is written): the paging footer, the three questions, and the
// footer ended and shown again after every page. `Base` is the list base it
// stands on; its own scroll handling (a refresh header) runs first.
//
// Main thread only.
#include <memory>

#include "app/widgets/RLPaginator.h"
#include "platform/core/ThreadCheck.h"

template <class Base>
class RLPagedList : public Base, public RLPaginatorDelegate {
public:
    ~RLPagedList() override {
        if (paginator) paginator->delegate.reset();
    }

    std::shared_ptr<RLPaginator> paginator;

    virtual bool hasMoreData() { return false; }
    virtual void loadMoreData() { this->loadData(); }
    // Ends the footer's loading and shows it while another page exists.
    virtual void updateUIPaginator() {
        RL_ASSERT_MAIN_THREAD();
        if (!paginator) return;
        paginator->endLoading();
        paginator->setHasMorePage(hasMoreData());
    }
    void updateUI() override {
        Base::updateUI();
        updateUIPaginator();
    }
    void updateUIWithError(const core::Error* error, const std::string& message) override {
        Base::updateUIWithError(error, message);
        updateUIPaginator();
    }
    // The full-screen indicator only for a list without further pages.
    bool shouldShowLoadingIndicator() override { return Base::shouldShowLoadingIndicator() && !hasMoreData(); }
    void paginatorLoadData() {
        // On a pull-to-refresh list a page that arrives updates the last
        // refresh time like a reload does.
        if constexpr (requires(Base & base) { base.noteLoadStarted(); }) this->noteLoadStarted();
        loadMoreData();
    }
    void paginatorDidLoadData() {
        if (paginator) paginator->endLoading();
    }
    void paginatorTriggeredLoadNext() override { paginatorLoadData(); }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override {
        Base::scrollViewDidScroll(scrollView);
        if (paginator) paginator->didScroll(scrollView);
    }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override {
        Base::scrollViewDidEndDragging(scrollView, willDecelerate);
        if (paginator) paginator->didEndDragging(scrollView);
    }

protected:
    // The footer a table scene would hold, when the scene gave none.
    void makeTableFooter(const std::shared_ptr<ui::TableView>& table) {
        if (paginator) return;
        paginator = RLPaginator::create();
        if (!paginator) return;
        if (table) paginator->setFrame({0, 0, table->frame().width(), paginator->frame().height()});
        paginator->tableView = table;
        paginator->delegate = std::static_pointer_cast<RLPaginatorDelegate>(this->template sharedAs<RLPagedList>());
    }
};
