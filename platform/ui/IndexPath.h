#pragma once
// A position in a list: a section and a row (tables) or item (collections),
// which are the same number. Ordered by section, then row.
#include <compare>
#include <ostream>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    static IndexPath forItem(int item, int section) { return {section, item}; }
    int item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const IndexPath& p) {
    return o << "[" << p.section << ", " << p.row << "]";
}

}  // namespace ui
