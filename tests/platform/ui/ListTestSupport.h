/*
 * Keeps the rows in nested vectors that a test can edit directly, and answers the table from them
 * and from optional callbacks. Cells come from the table's reuse queue under the identifier "row",
 * so the table must be able to supply one before it loads rows. Counters and the call log let a
 * test check how often the table asked and in which order it reported events. After an edit or a
 * scroll, cellsMatchData compares what the table shows with the same vectors.
 */
#pragma once
// A table data source and delegate over rows of texts, for the list tests:
// it counts what the table asks and logs the delegate calls it hears.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/TableView.h"

namespace listtest {

// A cell that counts how many were ever made.
class CountingCell : public ui::TableViewCell {
public:
    CountingCell(ui::TableViewCellStyle style, std::string id) : TableViewCell(style, std::move(id)) { ++made; }
    // Shared by the whole test program and not reset here, so a test must reset it or compare it
    // with an earlier reading.
    static inline int made = 0;
    int reuses = 0;
    void prepareForReuse() override { ++reuses; }
};

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Indexed by section, then row. Changing it does not tell the table, which has to be reloaded
    // or updated separately.
    std::vector<std::vector<std::string>> data;
    int sectionAsks = 0;
    int countAsks = 0;
    int cellAsks = 0;
    std::vector<std::string> calls;  // delegate calls, "select 0.3"
    // A callback left unset answers with no value, as does one that returns none, and the decision
    // stays with the table.
    std::function<std::optional<double>(const ui::IndexPath&)> height;
    std::function<std::optional<std::string>(int)> headerTitle;
    std::function<std::shared_ptr<ui::View>(int)> headerView;
    std::function<std::optional<double>(int)> headerHeight;
    // Reported to the table as whether commits are handled at all, apart from what a commit then
    // does.
    bool commits = false;
    // A commit takes the row out of the data and the table.
    bool removesOnCommit = false;
    std::function<ui::TableViewCellEditingStyle(const ui::IndexPath&)> editingStyle;
    std::function<std::optional<std::string>(const ui::IndexPath&)> deleteTitle;
    // Selecting this row is turned down, though the attempt is still logged.
    std::optional<ui::IndexPath> refuseSelect;

    static std::vector<std::string> numbered(int n, const std::string& prefix = "r") {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
    static std::string at(const ui::IndexPath& p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

    int numberOfSectionsInTableView(ui::TableView&) override {
        ++sectionAsks;
        return int(data.size());
    }
    int numberOfRowsInSection(ui::TableView&, int s) override {
        ++countAsks;
        // A section beyond the data has no rows instead of being read out of range.
        return s < int(data.size()) ? int(data[s].size()) : 0;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
        ++cellAsks;
        // The cell may have shown another row before, so its text is set each time. The result is
        // used without a null check.
        auto cell = t.dequeueReusableCellWithIdentifier("row", p);
        cell->textLabel()->setText(data[p.section][p.row]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int s) override {
        return headerTitle ? headerTitle(s) : std::nullopt;
    }
    bool respondsToCommitEditingStyle() const override { return commits; }
    void commitEditingStyle(ui::TableView& t, ui::TableViewCellEditingStyle, const ui::IndexPath& p) override {
        calls.push_back("commit " + at(p));
        if (!removesOnCommit) return;
        // The data changes before the table is told, so that a row count the table asks for during
        // the deletion already lacks the row.
        data[p.section].erase(data[p.section].begin() + p.row);
        t.deleteRowsAtIndexPaths({p});
    }
    void moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override {
        // The text is copied out first, because erasing destroys it. The target counts rows after
        // the removal: moving row 0 of a, b, c to row 2 leaves b, c and inserts at 2, giving b, c,
        // a.
        auto text = data[from.section][from.row];
        data[from.section].erase(data[from.section].begin() + from.row);
        data[to.section].insert(data[to.section].begin() + to.row, text);
        calls.push_back("move " + at(from) + " " + at(to));
    }
    bool canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }

    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        return height ? height(p) : std::nullopt;
    }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int s) override {
        return headerHeight ? headerHeight(s) : std::nullopt;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int s) override {
        return headerView ? headerView(s) : nullptr;
    }
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        // Logged before the refusal, so a refused row leaves "will-select" with no "select" after
        // it.
        calls.push_back("will-select " + at(p));
        if (refuseSelect && *refuseSelect == p) return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        calls.push_back("select " + at(p));
    }
    std::optional<ui::IndexPath> willDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        calls.push_back("will-deselect " + at(p));
        return p;
    }
    void didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        calls.push_back("deselect " + at(p));
    }
    void accessoryButtonTappedForRowWithIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        calls.push_back("accessory " + at(p));
    }
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        return editingStyle ? editingStyle(p) : ui::TableViewCellEditingStyle::Delete;
    }
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& p) override {
        return deleteTitle ? deleteTitle(p) : std::nullopt;
    }
    void willBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        calls.push_back("begin " + at(p));
    }
    void didEndEditingRowAtIndexPath(ui::TableView&, const std::optional<ui::IndexPath>& p) override {
        // The path is absent when the edited row no longer exists, for instance after it was
        // deleted.
        calls.push_back("end " + (p ? at(*p) : std::string("gone")));
    }
};

// Every shown cell's text is the data's text at the cell's index path.
inline ::testing::AssertionResult cellsMatchData(ui::TableView& table, const Rows& rows) {
    // Only the shown cells are checked and the first mismatch ends the search. A table that shows
    // no cells passes, so a test that needs some must check for them itself.
    for (auto& cell : table.visibleCells()) {
        auto ip = table.indexPathForCell(cell);
        if (!ip) return ::testing::AssertionFailure() << "a shown cell has no index path";
        // This must come before the lookup below, which would read past the vectors if the table
        // still showed a removed row.
        if (ip->section >= int(rows.data.size()) || ip->row >= int(rows.data[ip->section].size()))
            return ::testing::AssertionFailure() << "cell at " << *ip << " is outside the data";
        const auto& want = rows.data[ip->section][ip->row];
        if (cell->textLabel()->text() != want)
            return ::testing::AssertionFailure() << "cell at " << *ip << " shows '" << cell->textLabel()->text()
                                                 << "', the data has '" << want << "'";
        // A cell with the right text can still be left at its old position after rows move, so the
        // frame is compared too.
        if (cell->frame() != table.rectForRowAtIndexPath(*ip))
            return ::testing::AssertionFailure() << "cell at " << *ip << " is at " << cell->frame();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace listtest
