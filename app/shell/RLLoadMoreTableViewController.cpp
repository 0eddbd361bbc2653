/*
 * Both classes keep one order: the inherited loadView runs first, so a paginator it has set is
 * kept, and the footer's visibility is settled after the inherited viewDidLoad.
 */
#include "app/shell/RLLoadMoreTableViewController.h"

void RLLoadMoreTableViewController::loadView() {
    RLPagedList::loadView();
    makeTableFooter(table());
}

void RLLoadMoreTableViewController::viewDidLoad() {
    RLPagedList::viewDidLoad();
    updateUIPaginator();
}

void RLRefreshLoadMoreTableViewController::loadView() {
    RLPagedList::loadView();
    makeTableFooter(table());
}

void RLRefreshLoadMoreTableViewController::viewDidLoad() {
    RLPagedList::viewDidLoad();
    updateUIPaginator();
}
