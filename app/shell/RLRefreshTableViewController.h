#pragma once
// A table screen with the pull-to-refresh header above its first row.
// Pulling runs the ordinary cycle: refreshHeaderLoadData marks the screen
// reloading and calls loadData (which then shows no loading indicator);
// the subclass's request ends in updateUI or updateUIWithError, and both
// end in refreshHeaderDidLoadData, which clears the reloading mark and lets
// the header spring back.
//
// The last refresh date is kept per screen class: in the user defaults
// under refreshHeaderLastUpdatedKey (the class name), shared by every
// instance of the class. It is stored only when a load succeeded (updateUI
// after loadData, or after a next page of a paged list); the start-up
// updateUI, before any data, and a failed load leave the stored date alone. With nothing stored the header shows
// the current time (not written).
//
// Subclasses that override scrollViewDidScroll or scrollViewDidEndDragging
// call the base, or pulling stops working.
//
// Main thread only.
#include "app/shell/RLPullToRefresh.h"

class RLRefreshTableViewController : public RLPullToRefresh<RLTableViewController> {
public:
    static constexpr const char* kClassName = "RLRefreshTableViewController";
    std::string className() const override { return kClassName; }
};
