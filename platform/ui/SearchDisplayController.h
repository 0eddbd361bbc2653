#pragma once
// Searching a screen's content with a search bar: while active, the bar
// shows its Cancel button and its field is the first responder, the
// screen's navigation bar is hidden, and a dimming cover lies over the
// screen below the bar; once text is typed, a results table (with the data
// source and delegate given here) replaces the cover and reloads on every
// change the delegate allows. Cancel clears the text and ends the search;
// a tap on the cover ends it too; the Search key only lowers the keyboard.
//
// The controller attaches itself to the bar (which keeps it weakly); the
// screen keeps the controller. The results table and the cover are added
// to the screen controller's view. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class SearchDisplayController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    virtual void didLoadSearchResultsTableView(SearchDisplayController&, const std::shared_ptr<TableView>&) {}
    virtual void willShowSearchResultsTableView(SearchDisplayController&, const std::shared_ptr<TableView>&) {}
    virtual void willHideSearchResultsTableView(SearchDisplayController&, const std::shared_ptr<TableView>&) {}
    // Whether the results table reloads for this text.
    virtual bool shouldReloadTableForSearchString(SearchDisplayController&, const std::string& text) {
        (void)text;
        return true;
    }
};

class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController> {
public:
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar, std::shared_ptr<ViewController> contents);
    // Attaches the controller to the bar.
    static std::shared_ptr<SearchDisplayController> create(const std::shared_ptr<SearchBar>& searchBar,
                                                           const std::shared_ptr<ViewController>& contents);
    ~SearchDisplayController();

    std::shared_ptr<SearchBar> searchBar() const { return bar_; }
    std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }
    std::weak_ptr<SearchDisplayDelegate> delegate;
    // Applied to the results table (now and when it is made).
    void setSearchResultsDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    void setSearchResultsDelegate(const std::shared_ptr<TableViewDelegate>& delegate);
    // Made on first use.
    std::shared_ptr<TableView> searchResultsTableView();
    // Whether the results table is in the screen now.
    bool isShowingResults() const;
    // The dimming cover while it shows, else nullptr.
    std::shared_ptr<View> dimmingView() const { return dimming_ && dimming_->superview() ? dimming_ : nullptr; }

    bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);

    // Told by the search bar (before its delegate).
    void searchBarDidBeginEditing();
    void searchBarTextDidChange(const std::string& text);
    void searchBarSearchButtonClicked();
    void searchBarCancelButtonClicked();

private:
    std::shared_ptr<View> host() const;
    Rect areaBelowBar() const;
    void showResults(bool show);

    std::shared_ptr<SearchBar> bar_;
    std::weak_ptr<ViewController> contents_;
    std::weak_ptr<TableViewDataSource> resultsDataSource_;
    std::weak_ptr<TableViewDelegate> resultsDelegate_;
    std::shared_ptr<TableView> results_;
    std::shared_ptr<View> dimming_;
    bool active_ = false;
    bool changing_ = false;
    bool hidNavigationBar_ = false;
};

}  // namespace ui
