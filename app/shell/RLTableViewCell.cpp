/*
 * Builds list cells from nibs and keeps one sizing cell per reuse identifier. registerNibNamed
 * gives the table a factory that loads the nib, sets the identifier and wakes the cell;
 * sizingCellFor dequeues a cell from the table and holds on to it for measuring. setViewController
 * passes the screen down the content view's tree by class-registry key.
 */
#include "app/shell/RLTableViewCell.h"

#include <map>

#include "platform/core/ThreadCheck.h"
#include "platform/core/Reset.h"
#include "platform/ui/Storyboard.h"

namespace {

std::map<std::string, std::shared_ptr<ui::TableViewCell>>& tableSizingCells() {
    static std::map<std::string, std::shared_ptr<ui::TableViewCell>> cells;
    // The static initialiser registers the hook once, on first use; a reset then empties the
    // cache, so sizing cells are dequeued afresh.
    static bool hooked = [] {
        core::registerResetHook([] { tableSizingCells().clear(); });
        return true;
    }();
    (void)hooked;
    return cells;
}

// Depth first: every view that takes the key gets the controller; the walk
// goes on into every view's own subviews either way.
void handDown(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::ViewController>& controller) {
    auto& registry = ui::ClassRegistry::shared();
    for (const auto& sub : view->subviews()) {
        if (registry.respondsToKey(sub, "viewController"))
            // The key was just found; a refusal is kept in the registry's reports.
            registry.setValueForKey(sub, "viewController", ui::Value(controller)).ignore();
        handDown(sub, controller);
    }
}

// A nib's first top-level object that is a cell (a nib may hold helper views too).
std::shared_ptr<ui::TableViewCell> firstTableCellOfNib(const std::string& name) {
    for (const auto& object : ui::Nib::loadNibNamed(name))
        if (auto cell = object.object<ui::TableViewCell>()) return cell;
    return nullptr;
}

}  // namespace

void RLTableViewCell::awakeFromNib() {
    // Only this base method sets the flag, so an override has to call it, or a cell its nib
    // already woke would be woken again by the factory.
    awoken_ = true;
    contentView()->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

void RLTableViewCell::updateUI() { layoutUI(); }

void RLTableViewCell::setViewController(const std::weak_ptr<ui::ViewController>& controller) {
    OstraSwipeCell::setViewController(controller);
    // Reaches only the views present now; an expired controller is handed down as null.
    handDown(contentView(), controller.lock());
}

void RLTableViewCell::registerNibNamed(const std::shared_ptr<ui::TableView>& tableView, const std::string& className) {
    if (!tableView) return;
    tableView->registerCellFactory(className, [className](const std::string& id) -> std::shared_ptr<ui::TableViewCell> {
        auto cell = firstTableCellOfNib(className);
        if (!cell) return nullptr;
        cell->setReuseIdentifier(id);
        if (auto own = std::dynamic_pointer_cast<RLTableViewCell>(cell); own && !own->hasAwoken()) own->awakeFromNib();
        return cell;
    });
}

// A cached cell is returned whichever table asks, even a null one. A failed dequeue is not stored,
// so the next call tries again. Callers share the cell and whatever data the last one left in it.
std::shared_ptr<ui::TableViewCell> RLTableViewCell::sizingCellFor(const std::shared_ptr<ui::TableView>& tableView,
                                                                  const std::string& reuseIdentifier) {
    RL_ASSERT_MAIN_THREAD();
    auto& cells = tableSizingCells();
    if (auto it = cells.find(reuseIdentifier); it != cells.end()) return it->second;
    if (!tableView) return nullptr;
    auto cell = tableView->dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (cell) cells[reuseIdentifier] = cell;
    return cell;
}
