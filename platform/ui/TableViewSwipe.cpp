// Swipe to delete: the table's own recogniser, the row's Delete button and its commit.
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/TableView.h"

namespace ui {

// Sees every touch on the table. With no Delete button open it recognises a
// finger that moves left across a row that can be deleted, and fails as soon
// as the finger goes up, down or right (the scroll takes those); with one
// open it recognises any touch that does not land on the button, which then
// only closes it.
class TableViewDeleteSwipe final : public GestureRecognizer {
public:
    // How far a finger moves before its direction counts.
    static constexpr double kSlop = 10;
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TableViewDeleteSwipeGestureRecognizer"; }
    // The row the finger came down on (nullopt: a touch that closes).
    std::optional<IndexPath> row() const { return row_; }

    void touchesBegan(const std::vector<Touch>& touches) override {
        const bool first = touches_.empty();
        GestureRecognizer::touchesBegan(touches);
        if (state() != GestureRecognizerState::Possible) return;
        auto table = std::dynamic_pointer_cast<TableView>(view());
        if (!first || !table || touches_.size() != 1) {
            setState(GestureRecognizerState::Failed);
            return;
        }
        const Touch& touch = touches_.front();
        start_ = touch.windowLocation;
        if (auto open = table->swipedCell_.lock()) {
            // The button's own, also once it is inert after its tap.
            const auto& button = open->deleteConfirmationButton();
            const bool onButton =
                button && button->bounds().contains(button->convertPointFromView(touch.windowLocation, nullptr));
            setState(onButton ? GestureRecognizerState::Failed : GestureRecognizerStateRecognized);
            return;
        }
        row_ = table->rowAtTouch(touch);
        if (!row_ || table->isDragging() || !table->canSwipeToDeleteRow(*row_))
            setState(GestureRecognizerState::Failed);
    }
    void touchesMoved(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesMoved(touches);
        if (state() != GestureRecognizerState::Possible || touches_.empty()) return;
        const Point p = touches_.front().windowLocation;
        const double dx = p.x - start_.x, dy = p.y - start_.y;
        if (std::hypot(dx, dy) < kSlop) return;
        const bool left = dx < 0 && std::fabs(dx) > std::fabs(dy);
        setState(left ? GestureRecognizerStateRecognized : GestureRecognizerState::Failed);
    }
    void touchesEnded(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesEnded(touches);
        if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
    }
    void reset() override {
        GestureRecognizer::reset();
        row_.reset();
    }

private:
    Point start_;
    std::optional<IndexPath> row_;
};

void TableView::prepareGestureRecognizers() {
    ScrollView::prepareGestureRecognizers();
    if (deleteSwipe_) return;
    std::weak_ptr<TableView> weak = weakAs<TableView>();
    deleteSwipe_ = std::make_shared<TableViewDeleteSwipe>([weak](GestureRecognizer& g) {
        auto self = weak.lock();
        if (self && g.state() == GestureRecognizerStateRecognized)
            self->deleteSwipeRecognized(static_cast<TableViewDeleteSwipe&>(g).row());
    });
    addGestureRecognizer(deleteSwipe_);
}

bool TableView::canSwipeToDeleteRow(const IndexPath& ip) {
    loadIfNeeded();
    auto ds = dataSource();
    if (editing_ || !ds || !validRow(ip) || !ds->respondsToCommitEditingStyle() ||
        !ds->canEditRowAtIndexPath(*this, ip))
        return false;
    auto d = tableDelegate();
    return !d || d->editingStyleForRowAtIndexPath(*this, ip) == TableViewCellEditingStyle::Delete;
}

bool TableView::swipeToDeleteRow(const IndexPath& ip) {
    // Asked while the row's own button shows, whatever the table's mode.
    auto ds = dataSource();
    if (!ds || !canSwipeToDeleteRow(ip)) return false;
    auto self = sharedAs<TableView>();
    ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

std::optional<IndexPath> TableView::indexPathForSwipedRow() {
    auto cell = swipedCell_.lock();
    return cell ? indexPathForCell(cell) : std::nullopt;
}

void TableView::deleteSwipeRecognized(std::optional<IndexPath> row) {
    if (!row) return endSwipeToDelete();
    openSwipedRow(*row);
}

void TableView::openSwipedRow(const IndexPath& ip) {
    auto self = sharedAs<TableView>();
    endSwipeToDelete();
    auto cell = cellForRowAtIndexPath(ip);
    if (!cell || !canSwipeToDeleteRow(ip)) return;
    auto d = tableDelegate();
    if (d) d->willBeginEditingRowAtIndexPath(*this, ip);
    std::string title = systemText(SystemText::Delete);
    if (d)
        if (auto own = d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip); own && !own->empty())
            title = *own;
    swipedCell_ = cell;
    std::weak_ptr<TableView> weak = self;
    std::weak_ptr<TableViewCell> weakCell = cell;
    cell->showDeleteConfirmation(title, [weak, weakCell] {
        auto table = weak.lock();
        auto shown = weakCell.lock();
        if (table && shown) table->commitSwipedRow(shown);
    });
    cell->setEditing(true);
}

void TableView::commitSwipedRow(const std::shared_ptr<TableViewCell>& cell) {
    if (swipedCell_.lock() != cell) return;
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    // One tap, one delete: the button stays, inert, until the row goes or
    // the data source closes it (setEditing(false) after a failure).
    if (const auto& button = cell->deleteConfirmationButton()) button->userInteractionEnabled = false;
    (void)swipeToDeleteRow(*ip);
}

void TableView::endSwipeToDelete() {
    auto cell = swipedCell_.lock();
    swipedCell_.reset();
    if (!cell) return;
    auto self = sharedAs<TableView>();
    auto ip = indexPathForCell(cell);
    cell->hideDeleteConfirmation();
    cell->setEditing(editing_);
    if (auto d = tableDelegate()) d->didEndEditingRowAtIndexPath(*this, ip);
}

}  // namespace ui
