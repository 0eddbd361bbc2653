/*
 * Runs a search session on a screen, with setActive() as the one switch that begins and ends it.
 * Beginning hides the navigation bar, shows Cancel, lays a dimming cover below the search bar and
 * focuses the field; ending undoes this. The bar's events drive it: editing begins a session,
 * typed text shows or hides the results table, and Cancel ends it. The controller must be owned by
 * a shared_ptr, because switching calls shared_from_this().
 */
#include "platform/ui/SearchDisplayController.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

namespace ui {

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 std::shared_ptr<ViewController> contents)
    : bar_(std::move(searchBar)), contents_(contents) {}

// Attaching happens here and not in the constructor, since the bar's weak pointer needs an owned
// controller.
std::shared_ptr<SearchDisplayController> SearchDisplayController::create(
    const std::shared_ptr<SearchBar>& searchBar, const std::shared_ptr<ViewController>& contents) {
    auto dc = std::make_shared<SearchDisplayController>(searchBar, contents);
    if (searchBar) searchBar->displayController_ = dc;
    return dc;
}

// Both views were added to the screen's view, so they are taken out here rather than left behind.
SearchDisplayController::~SearchDisplayController() {
    if (dimming_) dimming_->removeFromSuperview();
    if (results_) results_->removeFromSuperview();
}

void SearchDisplayController::setSearchResultsDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    resultsDataSource_ = dataSource;
    if (results_) results_->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    resultsDelegate_ = d;
    if (results_) results_->setDelegate(d);
}

// results_ is set before the delegate is told, so a delegate that asks for the table again gets
// this one.
std::shared_ptr<TableView> SearchDisplayController::searchResultsTableView() {
    if (!results_) {
        results_ = TableView::create(areaBelowBar());
        results_->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
        results_->setDataSource(resultsDataSource_.lock());
        results_->setDelegate(resultsDelegate_.lock());
        if (auto d = delegate.lock()) d->didLoadSearchResultsTableView(*this, results_);
    }
    return results_;
}

bool SearchDisplayController::isShowingResults() const { return results_ && results_->superview(); }

std::shared_ptr<View> SearchDisplayController::host() const {
    auto contents = searchContentsController();
    return contents ? contents->view() : nullptr;
}

// The part of the screen's view below the bar: with a view 320 by 568 and the bar at y 0 to 44,
// the result is {0, 44, 320, 524}. A bar in another window is ignored and the whole view counts.
// The result is empty when the screen is gone.
Rect SearchDisplayController::areaBelowBar() const {
    auto h = host();
    if (!h) return {};
    Rect b = h->bounds();
    double top = b.minY();
    if (bar_ && bar_->window() == h->window()) top = std::max(top, bar_->convertRectToView(bar_->bounds(), h).maxY());
    return {b.minX(), top, b.width(), std::max(0.0, b.maxY() - top)};
}

void SearchDisplayController::setActive(bool active, bool animated) {
    // changing_ turns away nested calls. Focusing the field, for example, reports the start of
    // editing, which calls setActive() again. It stays set through the did-begin and did-end
    // calls, so a switch made from inside them is ignored as well.
    if (active == active_ || changing_ || !bar_) return;
    auto self = shared_from_this();
    changing_ = true;
    auto d = delegate.lock();
    auto contents = searchContentsController();
    auto nav = contents ? contents->navigationController() : nullptr;
    if (active) {
        if (d) d->searchDisplayControllerWillBeginSearch(*this);
        active_ = true;
        if (nav && !nav->isNavigationBarHidden()) {
            nav->setNavigationBarHidden(true, animated);
            // Remembered so that ending does not reveal a navigation bar that was already hidden
            // before the search.
            hidNavigationBar_ = true;
        }
        bar_->setShowsCancelButton(true, animated);
        if (auto h = host()) {
            if (!dimming_) {
                dimming_ = View::create();
                dimming_->setBackgroundColor(Color::black().withAlpha(0.4));
                // The cover belongs to the controller, so a strong capture here would be a cycle.
                auto tap = std::make_shared<TapGestureRecognizer>([weak = weak_from_this()](GestureRecognizer&) {
                    if (auto dc = weak.lock()) dc->setActive(false, true);
                });
                dimming_->addGestureRecognizer(tap);
            }
            bar_->layoutIfNeeded();
            dimming_->setFrame(areaBelowBar());
            h->addSubview(dimming_);
        }
        if (!bar_->searchField()->isFirstResponder()) bar_->searchField()->becomeFirstResponder();
        // Text left in the bar shows results at once. The table is added after the cover and so
        // lies over it.
        if (!bar_->text().empty()) showResults(true);
        // Looked up again, because the delegate may have been replaced during the switch.
        if (auto d2 = delegate.lock()) d2->searchDisplayControllerDidBeginSearch(*this);
    } else {
        if (d) d->searchDisplayControllerWillEndSearch(*this);
        showResults(false);
        if (dimming_) dimming_->removeFromSuperview();
        bar_->setShowsCancelButton(false, animated);
        bar_->searchField()->resignFirstResponder();
        if (nav && hidNavigationBar_) nav->setNavigationBarHidden(false, animated);
        hidNavigationBar_ = false;
        active_ = false;
        if (auto d2 = delegate.lock()) d2->searchDisplayControllerDidEndSearch(*this);
    }
    changing_ = false;
}

void SearchDisplayController::showResults(bool show) {
    // Also keeps a hide request from making a table that was never needed.
    if (show == isShowingResults()) return;
    auto table = searchResultsTableView();
    auto d = delegate.lock();
    if (show) {
        auto h = host();
        if (!h) return;
        if (d) d->willShowSearchResultsTableView(*this, table);
        // Set on every showing, as the bar may have moved since the last one.
        table->setFrame(areaBelowBar());
        h->addSubview(table);
    } else {
        if (d) d->willHideSearchResultsTableView(*this, table);
        table->removeFromSuperview();
    }
}

void SearchDisplayController::searchBarDidBeginEditing() { setActive(true, true); }

void SearchDisplayController::searchBarTextDidChange(const std::string& text) {
    if (!active_) return;
    auto self = shared_from_this();
    // Empty text takes the table away, which uncovers the dimming view, and skips the reload.
    // Other text shows the table first and then reloads it, unless the delegate declines.
    showResults(!text.empty());
    if (text.empty()) return;
    auto d = delegate.lock();
    if (!d || d->shouldReloadTableForSearchString(*this, text)) searchResultsTableView()->reloadData();
}

// Only gives up focus; the session and its results stay.
void SearchDisplayController::searchBarSearchButtonClicked() { bar_->searchField()->resignFirstResponder(); }

void SearchDisplayController::searchBarCancelButtonClicked() {
    auto self = shared_from_this();
    // Setting the text in code sends no change event, so the table is taken away by setActive()
    // below.
    bar_->setText("");
    setActive(false, true);
}

}  // namespace ui
