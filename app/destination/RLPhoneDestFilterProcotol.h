#pragma once
// The sort interface of the point-of-interest pages a tab screen holds:
// each page keeps its own sort key ("default": by popularity, "distance")
// and reloads from the first page when it changes. Main loop only.
#include <string>

class RLPhoneDestFilterProcotol {
public:
    virtual ~RLPhoneDestFilterProcotol() = default;
    // The page's key; "default" when it has none.
    virtual std::string sortStr() const = 0;
    // "default" sorts by popularity, any other key by distance.
    virtual void setSortStr(const std::string& key) {
        if (key == "default")
            sortByPopular();
        else
            sortByDistance();
    }
    virtual void sortByDistance() {}
    virtual void sortByPopular() {}
    // Reloads from the first page with the current key.
    virtual void sort() {}
};
