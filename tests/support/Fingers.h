#pragma once
// A finger on a list's row or a grid's item, as a user gives it: the list
// scrolls the row into view, then a tap at the row's centre goes through the
// window's hit testing to whatever lies there. The result fails (naming the
// row) when the row has no cell on screen or another view takes the tap, so a
// covered or off-screen row is a test failure rather than a silent select.
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/RunLoopHelpers.h"

namespace rltest {

[[nodiscard]] inline ::testing::AssertionResult tapRow(
    const std::shared_ptr<ui::TableView>& table, const ui::IndexPath& path,
    ui::TableViewScrollPosition position = ui::TableViewScrollPosition::Middle) {
    if (!table) return ::testing::AssertionFailure() << "no table";
    table->scrollToRowAtIndexPath(path, position, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(path);
    if (!cell)
        return ::testing::AssertionFailure() << "row " << path.row << " of section " << path.section << " has no cell on screen";
    if (!ui::sim::tap(cell))
        return ::testing::AssertionFailure() << "row " << path.row << " of section " << path.section
                                             << ": another view takes the tap at its centre";
    drain();
    return ::testing::AssertionSuccess();
}

[[nodiscard]] inline ::testing::AssertionResult tapItem(
    const std::shared_ptr<ui::CollectionView>& grid, const ui::IndexPath& path,
    ui::CollectionViewScrollPosition position = ui::CollectionViewScrollPositionCenteredVertically) {
    if (!grid) return ::testing::AssertionFailure() << "no grid";
    grid->scrollToItemAtIndexPath(path, position, false);
    grid->layoutIfNeeded();
    auto cell = grid->cellForItemAtIndexPath(path);
    if (!cell)
        return ::testing::AssertionFailure() << "item " << path.row << " of section " << path.section << " has no cell on screen";
    if (!ui::sim::tap(cell))
        return ::testing::AssertionFailure() << "item " << path.row << " of section " << path.section
                                             << ": another view takes the tap at its centre";
    drain();
    return ::testing::AssertionSuccess();
}

// A finger moving left across a row, as one opens its Delete button: fails
// when the row has no cell on screen or no Delete button opened.
[[nodiscard]] inline ::testing::AssertionResult swipeRowOpen(const std::shared_ptr<ui::TableView>& table,
                                                             const ui::IndexPath& path) {
    if (!table) return ::testing::AssertionFailure() << "no table";
    table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(path);
    if (!cell)
        return ::testing::AssertionFailure()
               << "row " << path.row << " of section " << path.section << " has no cell on screen";
    if (!ui::sim::swipe(cell, ui::SwipeDirectionLeft))
        return ::testing::AssertionFailure() << "row " << path.row << " of section " << path.section
                                             << ": another view takes the finger at its centre";
    drain();
    if (table->indexPathForSwipedRow() != path || !cell->deleteConfirmationButton())
        return ::testing::AssertionFailure()
               << "row " << path.row << " of section " << path.section << " opened no Delete button";
    return ::testing::AssertionSuccess();
}

// A swipe that opens the row's Delete button, then a tap on the button.
[[nodiscard]] inline ::testing::AssertionResult deleteRowByFinger(const std::shared_ptr<ui::TableView>& table,
                                                                  const ui::IndexPath& path) {
    if (auto opened = swipeRowOpen(table, path); !opened) return opened;
    auto button = table->cellForRowAtIndexPath(path)->deleteConfirmationButton();
    if (!ui::sim::tap(button))
        return ::testing::AssertionFailure() << "another view takes the tap on the Delete button";
    drain();
    return ::testing::AssertionSuccess();
}

enum class BarSide { Left, Right };

// A finger on the button a screen puts at one side of its navigation bar
// (its back, OK or cancel): its own view, else the view the bar shows for
// the item, else (left, no item) the bar's back button. Fails when the side
// shows none or another view takes the tap.
[[nodiscard]] inline ::testing::AssertionResult tapBarButton(const std::shared_ptr<ui::ViewController>& screen,
                                                             BarSide side) {
    if (!screen) return ::testing::AssertionFailure() << "no screen";
    auto item = side == BarSide::Left ? screen->navigationItem()->leftBarButtonItem()
                                      : screen->navigationItem()->rightBarButtonItem();
    auto stack = screen->navigationController();
    auto bar = stack ? stack->navigationBar() : nullptr;
    std::shared_ptr<ui::View> button = item && item->customView ? item->customView
                                       : item && bar             ? bar->viewForItem(item)
                                       : !item && bar && side == BarSide::Left ? std::shared_ptr<ui::View>(bar->backButtonView())
                                                                               : nullptr;
    const char* name = side == BarSide::Left ? "left" : "right";
    if (!button) return ::testing::AssertionFailure() << "no button shows at the " << name << " of the bar";
    if (!ui::sim::tap(button))
        return ::testing::AssertionFailure() << "another view takes the tap on the " << name << " bar button";
    drain();
    return ::testing::AssertionSuccess();
}

}  // namespace rltest
