#pragma once
// Batch updates of tables and collections: what the app said changed
// (deleted, inserted, reloaded and moved sections and rows) checked against
// the counts before and after, and the mapping from old positions to new
// ones that the lists use to keep their shown cells and selection.
//
// Positions follow the platform's rules: deletions, reloads and move
// sources are old positions; insertions and move destinations are new ones.
// A reloaded row keeps its place but gets a fresh cell. A batch the counts
// do not add up to comes back as an error (never an exception); the lists
// report it and reload everything.
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/IndexPath.h"

namespace ui {

// Error codes of the lists (table and collection views).
enum ListErrorCode {
    kListErrorInconsistentUpdate = 1,  // a batch the data source's counts do not match
    kListErrorBadIndexPath = 2,  // a position outside the list
    kListErrorBadSize = 3,  // a negative, NaN or infinite height or size
    kListErrorMissingCell = 4,  // the data source gave no cell
    kListErrorBadCount = 5,  // a negative or absurd section or row count
    kListErrorUnknownReuseIdentifier = 6,
};

// Rows (or items) per section above this are taken as this many and reported.
inline constexpr int kListMaxRowsPerSection = 1'000'000;
inline constexpr int kListMaxSections = 100'000;

struct ListUpdate {
    std::vector<int> deletedSections;
    std::vector<int> insertedSections;
    std::vector<int> reloadedSections;
    std::vector<std::pair<int, int>> movedSections;  // old -> new
    std::vector<IndexPath> deletedRows;
    std::vector<IndexPath> insertedRows;
    std::vector<IndexPath> reloadedRows;
    std::vector<std::pair<IndexPath, IndexPath>> movedRows;  // old -> new

    bool empty() const;
    // Appends another batch's operations (nested updates gather into one).
    void append(const ListUpdate& other);
};

class ListUpdateMap {
public:
    // Where an old row is now; nullopt when it was deleted.
    std::optional<IndexPath> newIndexPath(const IndexPath& old) const;
    // Whether the row's cell must be made again (reloaded, or its section was).
    bool isReloaded(const IndexPath& old) const;
    // Where an old section is now; nullopt when it was deleted.
    std::optional<int> newSection(int oldSection) const;

private:
    friend struct ListUpdatePlanner;
    std::vector<int> sectionMap_;  // old section -> new, -1 deleted
    std::vector<std::vector<IndexPath>> rowMap_;  // per old section: old row -> new, section -1 deleted
    std::vector<std::vector<bool>> rowFresh_;  // per old section: reloaded rows
};

// Checks `update` against the section sizes before (`oldCounts`) and after
// (`newCounts`) and maps old positions to new ones. The error's message says
// what does not add up, in the platform's words; `rows` names the
// elements in it ("rows" or "items").
core::Result<ListUpdateMap> planListUpdate(const std::vector<int>& oldCounts, const std::vector<int>& newCounts,
                                           const ListUpdate& update, const char* rows = "rows");

}  // namespace ui
