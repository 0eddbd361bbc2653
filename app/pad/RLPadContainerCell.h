#pragma once
// Tile rows of the tablet's grids: a table row holding a fixed number of
// tiles side by side. The row's `data` is an array (ui::Value of a vector of
// items, at most dataCount() long); the tile for position i is the row's
// subview tagged 100 + i. updateUI shows and fills the first tiles that have
// an item, hides the rest up to dataCount(), and ignores items beyond it.
//
// A tile (RLPadContainerCellCoverView) turns a tap into the segue
// "RLPadSegueCoverToDetail" on its row's controller, with its item as the
// sender; a row without a controller makes the tap do nothing. Subclasses
// fill their views from `data` in updateUI and open their own targets.
//
// A list cuts its items into rows of dataCount() in order: row r holds the
// items from r * dataCount() on, and only the last row may be short
// (rowItems).
//
// Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLTableViewCell.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class TableView;
}
class RLPadContainerCell;

class RLPadContainerCellCoverView : public ui::View {
public:
    static constexpr const char* kDetailSegue = "RLPadSegueCoverToDetail";
    explicit RLPadContainerCellCoverView(const ui::Rect& frame) : ui::View(frame) {}
    std::string className() const override { return "RLPadContainerCellCoverView"; }

    ui::Value data;
    std::weak_ptr<ui::ImageView> coverImageView;
    std::weak_ptr<ui::View> coverContainerView;

    // The tap recogniser that calls onCover (subclasses call the base first).
    virtual void awakeFromNib();
    virtual void onCover();
    // The enclosing row.
    std::shared_ptr<RLPadContainerCell> cell();
    // The row's list controller, or nullptr.
    std::shared_ptr<ui::ViewController> rowController();
    virtual void updateUI() { layoutUI(); }
    virtual void layoutUI() {}
};

class RLPadContainerCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadContainerCell";
    static constexpr int kTileTagBase = 100;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    // Tiles per row; the base holds none.
    virtual int dataCount() const { return 0; }
    // The items of this row (empty when `data` is no array of them).
    std::vector<ui::Value> items() const;
    void setItems(std::vector<ui::Value> values) { data = ui::Value(std::move(values)); }
    std::shared_ptr<RLPadContainerCellCoverView> tileAt(int position);
    void updateUI() override;

    // Row r of `all` cut into rows of `perRow`.
    template <class T>
    static std::vector<ui::Value> rowItems(const std::vector<T>& all, size_t row, size_t perRow) {
        std::vector<ui::Value> items;
        for (size_t i = row * perRow; perRow > 0 && i < all.size() && i < (row + 1) * perRow; ++i)
            items.emplace_back(all[i]);
        return items;
    }
    // The number of rows `count` items make.
    static size_t rowCount(size_t count, size_t perRow) { return perRow == 0 ? 0 : (count + perRow - 1) / perRow; }
};

namespace pad {
// A row of `table` dequeued by `identifier` for `controller`, given `data`
// (a tile row's items, or the one item of a large tile) and filled; nullptr
// when the table has no such row.
std::shared_ptr<RLTableViewCell> dequeueFilledRow(ui::TableView& table, const std::string& identifier,
                                                  const std::shared_ptr<ui::ViewController>& controller,
                                                  ui::Value data);
}  // namespace pad
