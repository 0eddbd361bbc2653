/*
 * Checks a batch of section and row changes against the counts before and after it, and turns it
 * into a map from old positions to new ones. planListUpdate runs the section step first, because
 * the row step reads its sets and its section map. The first inconsistency ends the work with an
 * error and no map. Deletions, reloads and move sources are given in old indexes, insertions and
 * move destinations in new ones. ListUpdateMap then answers lookups by old position.
 */
#include "platform/ui/ListUpdate.h"

#include <algorithm>
#include <set>
#include <string>

namespace ui {

bool ListUpdate::empty() const {
    return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() && movedSections.empty() &&
           deletedRows.empty() && insertedRows.empty() && reloadedRows.empty() && movedRows.empty();
}

// Joins the lists without adjusting indexes or dropping repeats, so both updates must describe the
// same before and after. Repeated deletions, insertions or moves are rejected later, by the
// planner.
void ListUpdate::append(const ListUpdate& o) {
    auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    add(deletedSections, o.deletedSections);
    add(insertedSections, o.insertedSections);
    add(reloadedSections, o.reloadedSections);
    add(movedSections, o.movedSections);
    add(deletedRows, o.deletedRows);
    add(insertedRows, o.insertedRows);
    add(reloadedRows, o.reloadedRows);
    add(movedRows, o.movedRows);
}

// Gives nullopt for a position out of range, for a deleted row, and for any row of a deleted or
// reloaded section, since those keep the initial -1 entry.
std::optional<IndexPath> ListUpdateMap::newIndexPath(const IndexPath& old) const {
    if (old.section < 0 || old.section >= int(rowMap_.size())) return std::nullopt;
    const auto& rows = rowMap_[old.section];
    if (old.row < 0 || old.row >= int(rows.size()) || rows[old.row].section < 0) return std::nullopt;
    return rows[old.row];
}

// True only for a surviving row that was reloaded by itself. Rows of a reloaded section answer
// false here and have no new index path either.
bool ListUpdateMap::isReloaded(const IndexPath& old) const {
    if (old.section < 0 || old.section >= int(rowFresh_.size())) return false;
    const auto& rows = rowFresh_[old.section];
    return old.row >= 0 && old.row < int(rows.size()) && rows[old.row];
}

// A reloaded section still has a new index, although its rows have none; only deleted sections and
// indexes out of range give nullopt.
std::optional<int> ListUpdateMap::newSection(int oldSection) const {
    if (oldSection < 0 || oldSection >= int(sectionMap_.size()) || sectionMap_[oldSection] < 0) return std::nullopt;
    return sectionMap_[oldSection];
}

namespace {

core::Error invalid(const std::string& what) {
    return core::Error("ui.List", kListErrorInconsistentUpdate, "Invalid update: " + what);
}

std::string path(const IndexPath& p) {
    return "row " + std::to_string(p.row) + " in section " + std::to_string(p.section);
}

}  // namespace

// Does the work of planListUpdate in the order the checks depend on.
struct ListUpdatePlanner {
    // Keeps references to the counts and the update, so they must outlive the planner.
    ListUpdatePlanner(const std::vector<int>& o, const std::vector<int>& n, const ListUpdate& up, std::string r)
        : oldCounts(o), newCounts(n), u(up), rows(std::move(r)) {}
    const std::vector<int>& oldCounts;
    const std::vector<int>& newCounts;
    const ListUpdate& u;
    std::string rows;
    // Members are initialised in the order they are declared, so the counts have to stay above
    // these two lines.
    int nOld = int(oldCounts.size());
    int nNew = int(newCounts.size());
    // The first three sets hold old indexes and the last two new ones. `takenS` joins insertions
    // and move destinations: the new places that untouched sections may not use.
    std::set<int> deletedS, reloadedS, movedFromS, insertedS, takenS;
    ListUpdateMap map;

    // Checks the section changes, then fills the section map. The deletion and reload sets must be
    // complete before moves are checked against them.
    std::optional<core::Error> sections() {
        auto inOld = [&](int s) { return s >= 0 && s < nOld; };
        auto inNew = [&](int s) { return s >= 0 && s < nNew; };
        for (int s : u.deletedSections) {
            if (!inOld(s))
                return invalid("attempt to delete section " + std::to_string(s) + ", but there are only " +
                               std::to_string(nOld) + " sections before the update");
            if (!deletedS.insert(s).second) return invalid("section " + std::to_string(s) + " is deleted twice");
        }
        for (int s : u.reloadedSections) {
            if (!inOld(s))
                return invalid("attempt to reload section " + std::to_string(s) + ", but there are only " +
                               std::to_string(nOld) + " sections before the update");
            if (deletedS.count(s))
                return invalid("attempt to delete and reload the same section (" + std::to_string(s) + ")");
            // Reloading a section twice is harmless: the set keeps one entry and no error is
            // raised.
            reloadedS.insert(s);
        }
        for (auto [from, to] : u.movedSections) {
            if (!inOld(from) || !inNew(to))
                return invalid("attempt to move section " + std::to_string(from) + " to section " + std::to_string(to) +
                               ", which is outside the sections");
            if (deletedS.count(from) || reloadedS.count(from))
                return invalid("attempt to move section " + std::to_string(from) +
                               ", which is being deleted or reloaded");
            // A section may leave once and a destination may be filled once. Insertions are tested
            // against the same destinations below.
            if (!movedFromS.insert(from).second || !takenS.insert(to).second)
                return invalid("section " + std::to_string(from) + " takes part in two moves");
        }
        for (int s : u.insertedSections) {
            if (!inNew(s))
                return invalid("attempt to insert section " + std::to_string(s) + ", but there are only " +
                               std::to_string(nNew) + " sections after the update");
            if (!takenS.insert(s).second)
                return invalid("section " + std::to_string(s) + " is inserted twice or is a move's destination");
            insertedS.insert(s);
        }
        // Moves and reloads leave the total unchanged, so only insertions and deletions count: 3
        // sections with 1 deleted and 2 inserted must become 4.
        int expected = nOld - int(deletedS.size()) + int(insertedS.size());
        if (nNew != expected)
            return invalid(
                "invalid number of sections. The number of sections contained after the update (" +
                std::to_string(nNew) + ") must be equal to the number of sections contained before the update (" +
                std::to_string(nOld) + "), plus or minus the number of sections inserted or deleted (" +
                std::to_string(insertedS.size()) + " inserted, " + std::to_string(deletedS.size()) + " deleted)");
        map.sectionMap_.assign(nOld, -1);
        for (auto [from, to] : u.movedSections) map.sectionMap_[from] = to;
        // Sections not named in a deletion or move keep their order and fill the free places. With
        // 3 sections, deleting 0 and inserting at 2 sends 1 to 0 and 2 to 1. The count check above
        // guarantees enough free places, so `next` stays below the new count.
        int next = 0;
        for (int s = 0; s < nOld; ++s) {
            if (deletedS.count(s) || movedFromS.count(s)) continue;
            while (takenS.count(next)) ++next;
            map.sectionMap_[s] = next++;
        }
        return std::nullopt;
    }

    // Checks the row changes, then fills the row maps. It needs sections() to have succeeded, as
    // it depends on the finished section map.
    std::optional<core::Error> rowsAndMapping() {
        // The section map reversed; -1 is left for inserted sections, which have no old
        // counterpart.
        std::vector<int> newToOld(nNew, -1);
        for (int s = 0; s < nOld; ++s)
            if (map.sectionMap_[s] >= 0) newToOld[map.sectionMap_[s]] = s;
        auto oldRowOk = [&](const IndexPath& p) {
            return p.section >= 0 && p.section < nOld && p.row >= 0 && p.row < oldCounts[p.section];
        };
        auto newRowOk = [&](const IndexPath& p) {
            return p.section >= 0 && p.section < nNew && p.row >= 0 && p.row < newCounts[p.section];
        };
        // A section whose rows are counted row by row: it existed and is not reloaded.
        auto plainOld = [&](int s) { return !deletedS.count(s) && !reloadedS.count(s); };
        // Indexes without a range check, so callers test the row with newRowOk first or loop below
        // the new count.
        auto plainNew = [&](int t) { return newToOld[t] >= 0 && !reloadedS.count(newToOld[t]); };

        // The first three sets hold old index paths; `taken` holds new ones, from both moves and
        // insertions.
        std::set<IndexPath> gone, reloaded, movedFrom, taken;
        // Departures are counted by old section and arrivals by new section, because a section's
        // own index may change in the same update.
        std::vector<int> deleted(nOld), movedOut(nOld), inserted(nNew), movedIn(nNew);
        for (auto& p : u.deletedRows) {
            if (!oldRowOk(p))
                return invalid("attempt to delete " + path(p) + ", which does not exist before the update");
            // Deleting a row of a deleted or reloaded section is an error, whereas reloading one
            // there is merely skipped below.
            if (!plainOld(p.section))
                return invalid("attempt to delete " + path(p) + ", whose section is being deleted or reloaded");
            if (!gone.insert(p).second) return invalid(path(p) + " is deleted twice");
            ++deleted[p.section];
        }
        for (auto& p : u.reloadedRows) {
            if (!oldRowOk(p))
                return invalid("attempt to reload " + path(p) + ", which does not exist before the update");
            if (!plainOld(p.section)) continue;  // its section is made again anyway
            if (gone.count(p)) return invalid("attempt to delete and reload the same index path (" + path(p) + ")");
            reloaded.insert(p);
        }
        for (auto& [from, to] : u.movedRows) {
            if (!oldRowOk(from))
                return invalid("attempt to move " + path(from) + ", which does not exist before the update");
            if (!newRowOk(to))
                return invalid("attempt to move " + path(from) + " to " + path(to) +
                               ", which does not exist after the update");
            if (!plainOld(from.section) || !plainNew(to.section))
                return invalid("attempt to move " + path(from) + " to " + path(to) +
                               " across a section that is inserted, deleted or reloaded");
            // Relies on the deletions and reloads having been collected already, so this loop has
            // to stay after those two.
            if (gone.count(from) || reloaded.count(from))
                return invalid("attempt to move " + path(from) + ", which is being deleted or reloaded");
            if (!movedFrom.insert(from).second || !taken.insert(to).second)
                return invalid(path(from) + " takes part in two moves");
            ++movedOut[from.section];
            ++movedIn[to.section];
        }
        for (auto& p : u.insertedRows) {
            if (!newRowOk(p))
                return invalid("attempt to insert " + path(p) + ", but there are only " +
                               std::to_string(p.section >= 0 && p.section < nNew ? newCounts[p.section] : 0) + " " +
                               rows + " in section " + std::to_string(p.section) + " after the update");
            if (!plainNew(p.section)) continue;  // an inserted or reloaded section brings its own rows
            if (!taken.insert(p).second) return invalid(path(p) + " is inserted twice or is a move's destination");
            ++inserted[p.section];
        }
        for (int t = 0; t < nNew; ++t) {
            if (!plainNew(t)) continue;
            int s = newToOld[t];
            // Old figures are indexed by `s` and new ones by `t`. A section of 5 rows with 2
            // deleted, 1 moved out, 1 inserted and none moved in must end with 3.
            int expected = oldCounts[s] - deleted[s] - movedOut[s] + inserted[t] + movedIn[t];
            if (newCounts[t] != expected)
                return invalid("invalid number of " + rows + " in section " + std::to_string(t) + ". The number of " +
                               rows + " contained in an existing section after the update (" +
                               std::to_string(newCounts[t]) + ") must be equal to the number of " + rows +
                               " contained in that section before the update (" + std::to_string(oldCounts[s]) +
                               "), plus or minus the number of " + rows + " inserted or deleted from that section (" +
                               std::to_string(inserted[t]) + " inserted, " + std::to_string(deleted[s]) +
                               " deleted) and plus or minus the number of " + rows +
                               " moved into or out of that section (" + std::to_string(movedIn[t]) + " moved in, " +
                               std::to_string(movedOut[s]) + " moved out)");
        }

        map.rowMap_.resize(nOld);
        map.rowFresh_.resize(nOld);
        for (int s = 0; s < nOld; ++s) {
            // Every row starts as gone. Rows that are deleted, or whose section is deleted or
            // reloaded, are never written again and keep this value.
            map.rowMap_[s].assign(oldCounts[s], IndexPath{-1, -1});
            map.rowFresh_[s].assign(oldCounts[s], false);
        }
        // Moved rows get their explicit destination; the loop below skips them and places only the
        // rows that stay.
        for (auto& [from, to] : u.movedRows) map.rowMap_[from.section][from.row] = to;
        for (int s = 0; s < nOld; ++s) {
            int t = map.sectionMap_[s];
            if (t < 0 || !plainOld(s)) continue;
            // Starts at the first taken place of the new section. This and the walk below depend
            // on index paths being ordered by section, then row.
            auto next = taken.lower_bound(IndexPath{t, 0});
            int slot = 0;
            for (int r = 0; r < oldCounts[s]; ++r) {
                IndexPath p{s, r};
                if (gone.count(p) || movedFrom.count(p)) continue;
                while (next != taken.end() && next->section == t && next->row == slot) ++slot, ++next;
                // Staying rows keep their order and take the next free slot. With 4 rows, deleting
                // row 1 and inserting at 0 sends row 0 to 1, row 2 to 2 and row 3 to 3.
                map.rowMap_[s][r] = IndexPath{t, slot++};
                if (reloaded.count(p)) map.rowFresh_[s][r] = true;
            }
        }
        return std::nullopt;
    }
};

// An empty update is checked too: it succeeds only when the counts agree, and then maps each row
// to itself. `rows` is the noun used in the messages, with "rows" standing in for nullptr.
core::Result<ListUpdateMap> planListUpdate(const std::vector<int>& oldCounts, const std::vector<int>& newCounts,
                                           const ListUpdate& update, const char* rows) {
    ListUpdatePlanner p(oldCounts, newCounts, update, rows ? rows : "rows");
    if (auto e = p.sections()) return *e;
    if (auto e = p.rowsAndMapping()) return *e;
    // The map is a member of the local planner, so without the move it would be copied on return.
    return std::move(p.map);
}

}  // namespace ui
