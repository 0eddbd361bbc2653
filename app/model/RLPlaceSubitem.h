#pragma once
// One sub-list of a place page: the place's cities, its route maps, or its
// points of interest of one kind. The place model makes them from a place
// page answer and owns them; each refers back to its place without owning
// it. This is the part the place model fills; the paged loading of the
// list's entries belongs to the destination pages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLModelBase.h"

class OstraPlace;

class RLPlaceSubitem : public RLModelBase {
public:
    // An empty sub-list: not loaded, cursor 0.
    RLPlaceSubitem() = default;

    std::shared_ptr<OstraPlace> place() const { return place_.lock(); }
    void setPlace(const std::shared_ptr<OstraPlace>& place) { place_ = place; }

    // There is a next page (the cursor is above 0).
    bool hasMore() const { return nextStart > 0; }
    // Forgets what was loaded: not loaded, cursor 0.
    void clearList() {
        loaded = false;
        nextStart = 0;
    }

    std::string name;  // localised list title
    std::string description;  // summary text of the place page
    int count = 0;  // number of entries the place page announced
    int nextStart = 0;  // paging cursor sent as the start
    bool loaded = false;
    // The entries loaded so far, in order (a route list's are route maps).
    std::vector<std::shared_ptr<OstraPlace>> list;

private:
    std::weak_ptr<OstraPlace> place_;
};
