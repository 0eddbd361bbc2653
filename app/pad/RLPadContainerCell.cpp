/*
 * Fills table rows made of several tiles from one list of values. A row hands each tile its value,
 * and a tapped tile climbs back to its row to find the controller that opens the detail.
 */
#include "app/pad/RLPadContainerCell.h"

#include "app/category/UIView+Hierarchy.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The view holds the recognizer, so a strong capture would form a cycle.
void RLPadContainerCellCoverView::awakeFromNib() {
    std::weak_ptr<RLPadContainerCellCoverView> weak = sharedAs<RLPadContainerCellCoverView>();
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->onCover();
    }));
}

std::shared_ptr<RLPadContainerCell> RLPadContainerCellCoverView::cell() {
    return Hierarchy::ancestorView<RLPadContainerCell>(sharedAs<ui::View>());
}

std::shared_ptr<ui::ViewController> RLPadContainerCellCoverView::rowController() {
    auto row = cell();
    return row ? row->viewController() : nullptr;
}

// Outside a row, or in a row without a controller, a tap does nothing.
void RLPadContainerCellCoverView::onCover() {
    if (auto controller = rowController()) controller->performSegueWithIdentifier(kDetailSegue, data);
}

// Data of another type counts as an empty list.
std::vector<ui::Value> RLPadContainerCell::items() const {
    auto values = data.get<std::vector<ui::Value>>();
    return values ? *values : std::vector<ui::Value>{};
}

std::shared_ptr<RLPadContainerCellCoverView> RLPadContainerCell::tileAt(int position) {
    return std::dynamic_pointer_cast<RLPadContainerCellCoverView>(viewWithTag(kTileTagBase + position));
}

// With 3 places and 2 values, tiles 0 and 1 are filled and 2 is hidden. Reused rows need both
// steps.
void RLPadContainerCell::updateUI() {
    const auto values = items();
    int i = 0;
    for (; i < dataCount() && i < static_cast<int>(values.size()); ++i) {
        auto tile = tileAt(i);
        if (!tile) continue;
        tile->setHidden(false);
        tile->data = values[static_cast<size_t>(i)];
        tile->updateUI();
    }
    for (; i < dataCount(); ++i)
        if (auto tile = tileAt(i)) tile->setHidden(true);
    RLTableViewCell::updateUI();
}

namespace pad {

std::shared_ptr<RLTableViewCell> dequeueFilledRow(ui::TableView& table, const std::string& identifier,
                                                  const std::shared_ptr<ui::ViewController>& controller,
                                                  ui::Value data) {
    auto cell = std::dynamic_pointer_cast<RLTableViewCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) return nullptr;
    // Controller and data go in before updateUI, which may read them.
    cell->setViewController(controller);
    cell->data = std::move(data);
    cell->updateUI();
    return cell;
}

}  // namespace pad
