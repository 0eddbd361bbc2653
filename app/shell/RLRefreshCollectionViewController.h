#pragma once
// A grid screen with the pull-to-refresh header above its first item: the
// twin of RLRefreshTableViewController (see there). Pulling marks the
// screen reloading and calls loadData (which then shows no loading
// indicator); the subclass's request ends in updateUI or updateUIWithError,
// both of which let the header spring back. The last refresh date is kept
// per screen class, only when a load brought data.
//
// Subclasses that override the scroll callbacks call the base. Main thread only.
#include "app/shell/RLPullToRefresh.h"

class RLRefreshCollectionViewController : public RLPullToRefresh<RLCollectionViewController> {
public:
    static constexpr const char* kClassName = "RLRefreshCollectionViewController";
    std::string className() const override { return kClassName; }
};
