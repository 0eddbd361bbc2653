/*
 * Feeds a collection view from a plain table of texts and checks what it shows against that table.
 * A test fills the data, registers TextCell under "item" and sets one Items object as both data
 * source and delegate; the view then pulls counts, sizes and cells from it. The data must be
 * changed before the view is told of an update, because the answers are read from it at the moment
 * of asking. Afterwards itemsMatchData goes the other way, from the shown cells back to the data.
 */
#pragma once
// A collection data source and flow delegate over items of texts, for the
// collection tests: it counts what the view asks and logs what it hears.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"

namespace listtest {

// The static counter covers all instances, subclasses included, and goes on from test to test
// until one sets it to 0.
class TextCell : public ui::CollectionViewCell {
public:
    TextCell() {
        ++made;
        contentView()->addSubview(label);
    }
    std::shared_ptr<ui::Label> label = ui::Label::create();
    static inline int made = 0;
};

class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<std::vector<std::string>> data;
    int countAsks = 0;
    int cellAsks = 0;
    std::vector<std::string> calls;
    // While this is empty, no item has a size of its own and the layout's item size applies.
    std::function<std::optional<ui::Size>(const ui::IndexPath&)> size;
    bool headers = false;
    // The one item whose selection is turned down; when empty, all are accepted.
    std::optional<ui::IndexPath> refuse;

    static std::string at(const ui::IndexPath& p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

    int numberOfSectionsInCollectionView(ui::CollectionView&) override { return int(data.size()); }
    // A section past the end of the data has no items, and the question still counts.
    int numberOfItemsInSection(ui::CollectionView&, int s) override {
        ++countAsks;
        return s < int(data.size()) ? int(data[s].size()) : 0;
    }
    // A dequeued cell may have shown another item before, so the text is set each time. If the
    // registration yields something other than a TextCell the answer is null, but the request has
    // been counted.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& v,
                                                                   const ui::IndexPath& p) override {
        ++cellAsks;
        auto cell = std::dynamic_pointer_cast<TextCell>(v.dequeueReusableCellWithReuseIdentifier("item", p));
        if (!cell) return nullptr;
        cell->label->setText(data[p.section][p.row]);
        return cell;
    }
    // The identifier is "header" whatever the kind, so asking for a footer fails unless "header"
    // is registered for that kind as well.
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& v,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& p) override {
        return headers ? v.dequeueReusableSupplementaryViewOfKind(kind, "header", p) : nullptr;
    }
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                   const ui::IndexPath& p) override {
        return size ? size(p) : std::nullopt;
    }
    // Logged before the decision, so a refused tap leaves a "should-select" entry with no "select"
    // after it.
    bool shouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
        calls.push_back("should-select " + at(p));
        return !(refuse && *refuse == p);
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
        calls.push_back("select " + at(p));
    }
    void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& p) override {
        calls.push_back("deselect " + at(p));
    }
};

// Every shown cell shows the data's text at its index path, at its layout frame.
inline ::testing::AssertionResult itemsMatchData(ui::CollectionView& view, const Items& items) {
    // Checks just the cells on screen, so a view that shows none passes; tests that need cells
    // have to count them separately. The bounds are tested before the text is read, since a stale
    // cell may point past the end of the data.
    for (auto& cell : view.visibleCells()) {
        auto ip = view.indexPathForCell(cell);
        auto text = std::dynamic_pointer_cast<TextCell>(cell);
        if (!ip || !text)
            return ::testing::AssertionFailure() << "a shown cell has no index path or is not a text cell";
        if (ip->section >= int(items.data.size()) || ip->row >= int(items.data[ip->section].size()))
            return ::testing::AssertionFailure() << "cell at " << *ip << " is outside the data";
        if (text->label->text() != items.data[ip->section][ip->row])
            return ::testing::AssertionFailure() << "cell at " << *ip << " shows '" << text->label->text() << "'";
        if (cell->frame() != view.layoutAttributesForItemAtIndexPath(*ip)->frame)
            return ::testing::AssertionFailure() << "cell at " << *ip << " is at " << cell->frame();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace listtest
