/*
 * Shows columns of rows around a central band, asking the data source for counts and the delegate
 * for sizes, views and titles. Setting either one only marks the data stale; the next query or
 * layout reloads it through loadIfNeeded(). Selecting a row changes the component's selected index
 * and requests layout, where showRows() builds just the rows near the band. A tap goes through
 * spinToRow(), which also tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr int kPickerRowsAround = 3;  // rows drawn above and below the band
constexpr double kComponentGap = 5;
// Missing, infinite, NaN, zero and negative sizes all take the fallback, so a row height from the
// delegate can't make the division in touchesEnded() a division by zero.
double usableOr(std::optional<double> v, double fallback) { return v && std::isfinite(*v) && *v > 0 ? *v : fallback; }
}  // namespace

PickerView::PickerView() : PickerView(Rect{0, 0, 320, kHeight}) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate) {
    delegate_ = delegate;
    needsReload_ = true;
    setNeedsLayout();
}

void PickerView::loadIfNeeded() {
    if (needsReload_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
    // Cleared before the callbacks below: they receive this picker, and a query from inside them
    // would otherwise start the reload again.
    needsReload_ = false;
    auto ds = dataSource();
    int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    // The shown lists are the record of which row views were added, so the views must leave the
    // hierarchy before assign() discards the lists.
    for (auto& c : components_)
        for (auto& [row, v] : c.shown) v->removeFromSuperview();
    // Selections survive a reload by component index; loadComponent() then clamps each to the new
    // row count.
    std::vector<int> kept;
    for (auto& c : components_) kept.push_back(c.selected);
    components_.assign(n, Component{});
    for (int i = 0; i < n; ++i) {
        if (i < int(kept.size())) components_[i].selected = kept[i];
        loadComponent(i);
    }
    setNeedsLayout();
}

void PickerView::reloadComponent(int index) {
    loadIfNeeded();
    if (index < 0 || index >= int(components_.size())) return;
    for (auto& [row, v] : components_[index].shown) v->removeFromSuperview();
    components_[index].shown.clear();
    loadComponent(index);
    setNeedsLayout();
}

void PickerView::loadComponent(int index) {
    auto ds = dataSource();
    auto d = delegate();
    Component& c = components_[index];
    c.rows = ds ? std::max(0, ds->numberOfRowsInComponent(*this, index)) : 0;
    c.rowHeight = usableOr(d ? d->rowHeightForComponent(*this, index) : std::nullopt, kRowHeight);
    c.width = usableOr(d ? d->widthForComponent(*this, index) : std::nullopt, 0);  // 0: a share of the rest
    // -1 marks a component without rows. If rows arrive at a later reload, the clamp turns it into
    // row 0.
    c.selected = c.rows == 0 ? -1 : std::clamp(c.selected, 0, c.rows - 1);
}

int PickerView::numberOfComponents() {
    loadIfNeeded();
    return int(components_.size());
}

int PickerView::numberOfRowsInComponent(int component) {
    loadIfNeeded();
    return component >= 0 && component < int(components_.size()) ? components_[component].rows : 0;
}

// Gives the left edge of each component. Those with width 0 split what the fixed widths and gaps
// leave over. In a 320 wide view with widths 100, 0 and 0, the gaps take 10, each share is (320 -
// 100 - 10) / 2 = 105, and the lefts are 0, 105 and 215. With fixed widths only, the spare room is
// halved to centre the group.
std::vector<double> PickerView::componentLefts() {
    double w = bounds().width();
    double fixed = 0;
    int flexible = 0;
    for (auto& c : components_) c.width > 0 ? fixed += c.width : ++flexible;
    double gaps = kComponentGap * std::max(0, int(components_.size()) - 1);
    double share = flexible ? std::max(0.0, (w - fixed - gaps) / flexible) : 0;
    double total = fixed + share * flexible + gaps;
    std::vector<double> lefts;
    double x = std::max(0.0, (w - total) / 2);  // centred, as the wheels are
    for (auto& c : components_) {
        lefts.push_back(x);
        x += (c.width > 0 ? c.width : share) + kComponentGap;
    }
    return lefts;
}

Size PickerView::rowSizeForComponent(int component) {
    loadIfNeeded();
    if (component < 0 || component >= int(components_.size())) return {};
    auto lefts = componentLefts();
    // The last component has no right neighbour, so its right edge mirrors the left margin of the
    // centred group.
    double right =
        component + 1 < int(lefts.size()) ? lefts[component + 1] - kComponentGap : bounds().width() - lefts.front();
    const Component& c = components_[component];
    return {c.width > 0 ? c.width : right - lefts[component], c.rowHeight};
}

int PickerView::selectedRowInComponent(int component) {
    loadIfNeeded();
    return component >= 0 && component < int(components_.size()) ? components_[component].selected : -1;
}

void PickerView::selectRow(int row, int component, bool) {
    loadIfNeeded();
    if (component < 0 || component >= int(components_.size())) return;
    Component& c = components_[component];
    if (c.rows == 0) return;
    c.selected = std::clamp(row, 0, c.rows - 1);
    setNeedsLayout();
}

// Selects like a user's spin: unlike selectRow(), it reports to the delegate, passing the clamped
// row rather than the requested one.
bool PickerView::spinToRow(int row, int component) {
    loadIfNeeded();
    if (component < 0 || component >= int(components_.size()) || components_[component].rows == 0) return false;
    selectRow(row, component);
    // Holds a reference to the picker during the callback, which may drop the last one held
    // elsewhere.
    auto self = sharedAs<PickerView>();
    if (auto d = delegate()) d->didSelectRow(*this, components_[component].selected, component);
    return true;
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) {
    loadIfNeeded();
    // Pending layout runs first, since shown is only brought in line with the selection by
    // showRows().
    layoutIfNeeded();
    if (component < 0 || component >= int(components_.size())) return nullptr;
    for (auto& [r, v] : components_[component].shown)
        if (r == row) return v;
    return nullptr;
}

void PickerView::showRows(int index) {
    Component& c = components_[index];
    auto d = delegate();
    auto lefts = componentLefts();
    Size rowSize = rowSizeForComponent(index);
    double mid = bounds().height() / 2;
    std::vector<std::pair<int, std::shared_ptr<View>>> old = std::move(c.shown);
    c.shown.clear();
    if (c.selected < 0) {
        for (auto& [r, v] : old) v->removeFromSuperview();
        return;
    }
    // The window is cut at both ends: with row 1 of 10 selected, rows 0 to 4 are built.
    for (int row = std::max(0, c.selected - kPickerRowsAround); row <= std::min(c.rows - 1, c.selected + kPickerRowsAround);
         ++row) {
        std::shared_ptr<View> reusing;
        // A view is offered for reuse only to the row it already showed. Taking it out of old
        // keeps it from the removal at the end.
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it->first == row) {
                reusing = it->second;
                old.erase(it);
                break;
            }
        std::shared_ptr<View> view = d ? d->viewForRow(*this, row, index, reusing) : nullptr;
        if (!view) {
            // Without a delegate view, the row's earlier label is restyled, as its font and colour
            // depend on whether it is selected now. A custom view fails the cast and a new label
            // is made.
            auto label = std::dynamic_pointer_cast<Label>(reusing);
            if (!label) label = Label::create();
            label->setText(d ? d->titleForRow(*this, row, index).value_or("") : "");
            label->setFont(gfx::Font::systemFontOfSize(row == c.selected ? 21 : 18));
            label->textAlignment = gfx::TextAlignment::Center;
            label->textColor = row == c.selected ? Color::black() : gfx::RGB(160, 160, 160);
            view = label;
        }
        // The delegate may ignore the offered view; it is no longer in old, so it has to be
        // removed here.
        if (reusing && reusing != view) reusing->removeFromSuperview();
        // The selected row is centred and the others follow by their distance from it: with mid
        // 100 and height 40, it sits at 80 and the next row at 120.
        double y = mid - rowSize.height / 2 + (row - c.selected) * rowSize.height;
        view->setFrame({lefts[index], y, rowSize.width, rowSize.height});
        if (view->superview().get() != this) addSubview(view);
        c.shown.emplace_back(row, view);
    }
    for (auto& [r, v] : old) v->removeFromSuperview();
}

void PickerView::layoutSubviews() {
    loadIfNeeded();
    for (int i = 0; i < int(components_.size()); ++i) showRows(i);
}

void PickerView::drawRect(gfx::Canvas& canvas, const Rect& rect) {
    (void)rect;
    if (!showsSelectionIndicator || components_.empty()) return;
    // The band spans the whole width but takes its height from the first component.
    double h = components_.front().rowHeight;
    double mid = bounds().height() / 2;
    Color line = gfx::RGB(200, 199, 204);
    canvas.fillRect({0, mid - h / 2, bounds().width(), 0.5}, line);
    canvas.fillRect({0, mid + h / 2 - 0.5, bounds().width(), 0.5}, line);
}

void PickerView::touchesEnded(const std::vector<Touch>& touches, const Event*) {
    if (touches.empty()) return;
    Point p = touches.front().locationInView(sharedAs<View>());
    auto lefts = componentLefts();
    // Searching from the right, the first left edge at or before the touch wins, so a touch in a
    // gap belongs to the component on its left. A touch before the first component selects
    // nothing.
    for (int i = int(lefts.size()) - 1; i >= 0; --i) {
        if (p.x < lefts[i]) continue;
        const Component& c = components_[i];
        if (c.selected < 0) return;
        // Rounds the distance from the middle to whole rows: 90 below it with height 40 is 2.25,
        // so 2 rows on. Within half a row the result is 0 and the delegate isn't called.
        int steps = int(std::lround((p.y - bounds().height() / 2) / c.rowHeight));
        if (steps != 0) spinToRow(c.selected + steps, i);
        return;
    }
}

}  // namespace ui
