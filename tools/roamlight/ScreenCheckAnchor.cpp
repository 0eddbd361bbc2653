// The check's rule for boxes a tap opens: anchor; and the record of which
// tap opened each box.
#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A box closer than this to its window's edge looks stuck to it.
constexpr double kBoxMargin = 5;
// An arrow's tip this far outside the control still touches it (a rounding).
constexpr double kTipSlack = 3;
// A box over less than this of a text (each way) leaves it readable.
constexpr double kHideSlack = 2;

// The shown boxes that point at a rectangle: popovers, and action sheets
// shown from a rectangle (the tablet's).
struct ShownBox {
    std::shared_ptr<ui::View> box;
    std::shared_ptr<ui::View> arrow;  // nullptr: none
    std::string what;
};

std::vector<ShownBox> shownBoxes() {
    std::vector<ShownBox> out;
    for (const auto& popover : ui::PopoverController::visiblePopovers())
        if (auto box = popover->boxView()) out.push_back({box, popover->arrowView(), "the popover"});
    for (const auto& sheet : ui::ActionSheet::visibleSheets())
        if (sheet->isShownFromRect() && sheet->view()) out.push_back({sheet->view(), sheet->arrowView(), "the sheet"});
    return out;
}

// The tip of an arrow beside its box: the middle of its side away from it.
gfx::Point tipOf(const gfx::Rect& arrow, const gfx::Rect& box) {
    if (arrow.maxY() <= box.minY() + 0.5) return {arrow.midX(), arrow.minY()};
    if (arrow.minY() >= box.maxY() - 0.5) return {arrow.midX(), arrow.maxY()};
    if (arrow.maxX() <= box.minX() + 0.5) return {arrow.minX(), arrow.midY()};
    return {arrow.maxX(), arrow.midY()};
}

bool overlapsMuch(const gfx::Rect& a, const gfx::Rect& b) {
    const gfx::Rect both = a.intersection(b);
    return both.width() > kHideSlack && both.height() > kHideSlack;
}

// What the tapped view belongs to as a row: the nearest view holding it
// that takes taps itself (a tile, a selectable row), else the view itself.
int rowOf(const Scene& scene, int control) {
    for (int k = scene.nodes()[static_cast<size_t>(control)].parent; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (takesTaps(scene, k)) return k;
    return control;
}

// The control a tap on `view` meant: it, or the nearest view holding it
// that takes taps.
int controlOf(const Scene& scene, const std::shared_ptr<ui::View>& view) {
    for (int k = view ? scene.indexOf(view.get()) : -1; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (takesTaps(scene, k)) return k;
    return view ? scene.indexOf(view.get()) : -1;
}

// The innermost control at a point of the screen, leaving out the boxes
// and what catches taps over the whole window under them.
int controlAt(const Scene& scene, gfx::Point point, int boxNode) {
    const auto& nodes = scene.nodes();
    const auto& window = nodes[static_cast<size_t>(boxNode)].window;
    for (int k = static_cast<int>(nodes.size()) - 1; k >= 0; --k) {
        const auto& node = nodes[static_cast<size_t>(k)];
        if (node.window != window || !node.rect.contains(point) || !takesTaps(scene, k)) continue;
        if (scene.isWithin(k, boxNode) || catchesWholeWindow(node.window, node.view)) continue;
        bool inBox = false;
        for (const auto& box : shownBoxes())
            if (int b = scene.indexOf(box.box.get()); b >= 0 && scene.isWithin(k, b)) inBox = true;
        if (!inBox) return k;
    }
    return -1;
}

// The view showing a list's row now (nullptr when it is out of view).
std::shared_ptr<ui::View> cellShowing(const std::shared_ptr<ui::View>& list, int section, int row) {
    const ui::IndexPath path = ui::IndexPath::forRow(row, section);
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(list)) return table->cellForRowAtIndexPath(path);
    if (auto grid = std::dynamic_pointer_cast<ui::CollectionView>(list)) return grid->cellForItemAtIndexPath(path);
    return nullptr;
}

// The innermost control of the row's view at a point, else the row's view.
int controlInRow(const Scene& scene, int cell, gfx::Point point) {
    const auto& nodes = scene.nodes();
    for (int k = nodes[static_cast<size_t>(cell)].end - 1; k > cell; --k)
        if (nodes[static_cast<size_t>(k)].rect.contains(point) && takesTaps(scene, k)) return k;
    return cell;
}

void checkMargin(const Scene& scene, int boxNode, const ShownBox& box, std::vector<CheckFinding>& findings) {
    const auto& node = scene.nodes()[static_cast<size_t>(boxNode)];
    const gfx::Rect window = node.window->frame(), r = node.rect;
    const std::pair<double, const char*> sides[] = {{r.minX() - window.minX(), "left"},
                                                    {window.maxX() - r.maxX(), "right"},
                                                    {r.minY() - window.minY(), "top"},
                                                    {window.maxY() - r.maxY(), "bottom"}};
    for (const auto& [gap, side] : sides) {
        if (gap >= kBoxMargin) continue;
        findings.push_back(findingAbout(
            CheckRule::Anchor, box.box,
            core::format("%@ lies %g pt from the window's %@ edge (a box keeps %g pt at least)", box.what,
                         std::round(std::max(0.0, gap) * 10) / 10, side, kBoxMargin)));
        return;
    }
}

void checkPointing(const Scene& scene, int boxNode, const ShownBox& box, const TapMark& tap,
                   std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    // In a list, the control at the tap's place in the row tapped, wherever
    // the list moved that row and whichever view shows it now (a list read
    // again hands its views to other rows); elsewhere the view tapped, or,
    // when it went, the control at the tap's place now.
    int original = -1;
    auto list = tap.list.lock();
    if (list && tap.row >= 0) {
        auto cell = cellShowing(list, tap.section, tap.row);
        const int cellNode = cell ? scene.indexOf(cell.get()) : -1;
        if (cellNode < 0) return;  // the row scrolled out of view
        original = controlInRow(scene, cellNode, nodes[static_cast<size_t>(cellNode)].rect.origin + tap.inRow);
    } else {
        original = controlOf(scene, tap.view.lock());
    }
    const int atPoint = list ? -1 : controlAt(scene, tap.point, boxNode);
    int control = original >= 0 ? original : atPoint;
    if (control < 0) return;
    const gfx::Rect boxRect = nodes[static_cast<size_t>(boxNode)].rect;
    const int arrowNode = box.arrow ? scene.indexOf(box.arrow.get()) : -1;
    auto slack = [](const gfx::Rect& r) { return r.inset({-kTipSlack, -kTipSlack, -kTipSlack, -kTipSlack}); };
    if (arrowNode >= 0 && atPoint >= 0 && atPoint != control) {
        const gfx::Point tip = tipOf(nodes[static_cast<size_t>(arrowNode)].rect, boxRect);
        if (!slack(nodes[static_cast<size_t>(control)].rect).contains(tip) &&
            slack(nodes[static_cast<size_t>(atPoint)].rect).contains(tip))
            control = atPoint;
    }
    const auto& tapped = nodes[static_cast<size_t>(control)];
    auto add = [&](const std::string& problem, int other) {
        auto finding = findingAbout(CheckRule::Anchor, box.box, problem);
        if (other >= 0) setOther(finding, nodes[static_cast<size_t>(other)].view);
        findings.push_back(std::move(finding));
    };
    const bool arrowShows = arrowNode >= 0 && nodes[static_cast<size_t>(arrowNode)].shown.width() > 1 &&
                            nodes[static_cast<size_t>(arrowNode)].shown.height() > 1;
    // Over the raised keyboard a box leaves its anchor on purpose.
    if (!ui::Keyboard::shared().isVisible()) {
        if (!arrowShows) {
            add(core::format("%@ opened by a tap on %@ has no arrow pointing at it", box.what,
                             describeView(tapped.view)),
                control);
            return;
        }
        const gfx::Point tip = tipOf(nodes[static_cast<size_t>(arrowNode)].rect, boxRect);
        if (!slack(tapped.rect).contains(tip)) {
            // Name what it points at instead, when something takes taps there.
            int pointed = -1;
            for (size_t k = 0; k < nodes.size(); ++k)
                if (nodes[k].window == tapped.window && takesTaps(scene, static_cast<int>(k)) &&
                    slack(nodes[k].rect).contains(tip) &&
                    !scene.isWithin(static_cast<int>(k), boxNode) && rectArea(nodes[k].rect) < rectArea(boxRect))
                    pointed = static_cast<int>(k);
            add(core::format("%@'s arrow points at (%g, %g)%@, not into %@ that was tapped", box.what,
                             std::round(tip.x), std::round(tip.y),
                             pointed >= 0 ? " (" + describeView(nodes[static_cast<size_t>(pointed)].view) + ")"
                                          : std::string(),
                             describeView(tapped.view)),
                control);
            return;
        }
    }
    if (overlapsMuch(boxRect, tapped.rect)) {
        add(core::format("%@ covers %@ that was tapped", box.what, describeView(tapped.view)), control);
        return;
    }
    // The row's words say what was tapped (whose tile, which place).
    const int row = rowOf(scene, control);
    for (int k = row; k < nodes[static_cast<size_t>(row)].end; ++k) {
        const auto& node = nodes[static_cast<size_t>(k)];
        if (node.shown.isEmpty() || shownText(node.view).empty() || !overlapsMuch(boxRect, node.shown)) continue;
        add(core::format("%@ hides %@ of the row of %@ that was tapped", box.what, describeView(node.view),
                         describeView(tapped.view)),
            k);
        return;
    }
}

}  // namespace

void BoxOpeners::noteTap(gfx::Point point, const std::shared_ptr<ui::View>& taker) {
    // Boxes the previous tap opened are its, whether or not a check looked.
    update();
    TapMark mark{point, taker};
    // The row holding the view tapped, and its list.
    std::shared_ptr<ui::View> cell;
    for (auto v = taker; v; v = v->superview()) {
        const bool isCell = std::dynamic_pointer_cast<ui::TableViewCell>(v) ||
                            std::dynamic_pointer_cast<ui::CollectionViewCell>(v);
        if (!cell && isCell) {
            cell = v;
            continue;
        }
        if (!cell) continue;
        std::optional<ui::IndexPath> path;
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(v))
            path = table->indexPathForCell(std::static_pointer_cast<ui::TableViewCell>(cell));
        else if (auto grid = std::dynamic_pointer_cast<ui::CollectionView>(v))
            path = grid->indexPathForCell(std::static_pointer_cast<ui::CollectionViewCell>(cell));
        else
            continue;
        if (path) {
            gfx::Point origin = cell->convertPointToView({0, 0}, nullptr);
            if (auto window = cell->window()) origin = origin + window->frame().origin;
            mark.list = v;
            mark.section = path->section;
            mark.row = path->row;
            mark.inRow = point - origin;
        }
        break;
    }
    last_ = std::move(mark);
    tapped_ = true;
}

void BoxOpeners::update() {
    std::map<const ui::View*, Opened> now;
    for (const auto& shown : shownBoxes()) {
        const ui::View* key = shown.box.get();
        if (auto it = opened_.find(key); it != opened_.end() && it->second.box.lock() == shown.box) {
            now.emplace(key, it->second);
            continue;
        }
        now.emplace(key, Opened{shown.box, tapped_ ? last_ : std::nullopt});
    }
    opened_ = std::move(now);
    tapped_ = false;
}

const TapMark* BoxOpeners::openerOf(const ui::View* box) const {
    auto it = opened_.find(box);
    return it != opened_.end() && it->second.by ? &*it->second.by : nullptr;
}

void checkAnchors(const Scene& scene, const BoxOpeners& openers, std::vector<CheckFinding>& findings) {
    for (const auto& box : shownBoxes()) {
        const int node = scene.indexOf(box.box.get());
        if (node < 0 || scene.nodes()[static_cast<size_t>(node)].shown.isEmpty()) continue;
        const size_t before = findings.size();
        checkMargin(scene, node, box, findings);
        if (findings.size() != before) continue;
        if (const TapMark* tap = openers.openerOf(box.box.get())) checkPointing(scene, node, box, *tap, findings);
    }
}

}  // namespace runner
