/*
 * Lays out a grid whose full lines reach from the left inset to the right one, by spreading the
 * spare width between the columns. prepareLayout walks the sections from top to bottom and stores
 * their measures in `sections_`; the attribute queries compute frames from those alone, so they
 * are right only after it has run for the present data. When grid() is false, the public methods
 * hand over to the flow layout.
 */
#include "app/pad/RLPadGridLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// What the flow layout takes for a size or spacing it cannot use.
double gridUsable(double value) { return std::isfinite(value) && value >= 0 ? value : 0; }
ui::Size gridUsable(ui::Size size) { return {gridUsable(size.width), gridUsable(size.height)}; }

}  // namespace

// Clears the old measures first, so without a collection view the queries find no sections. `pos`
// is the running bottom edge: each section starts where the one before it ended, and the last
// value becomes the content height.
void RLPadGridLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = {};
    if (!grid()) return ui::CollectionViewFlowLayout::prepareLayout();
    auto view = collectionView();
    if (!view) return;
    auto delegate = flowDelegate();
    width_ = std::max(0.0, view->bounds().width());
    double pos = 0;
    const int count = view->numberOfSections();
    sections_.resize(static_cast<size_t>(std::max(0, count)));
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[static_cast<size_t>(s)];
        sec.start = pos;
        sec.count = view->numberOfItemsInSection(s);
        std::optional<ui::Size> header, footer;
        if (delegate) header = delegate->referenceSizeForHeaderInSection(*view, *this, s);
        sec.header = gridUsable(header.value_or(headerReferenceSize())).height;
        pos += sec.header;
        // An empty section takes up its header and footer only; its insets are not added.
        if (sec.count > 0) {
            ui::EdgeInsets insets = sectionInset();
            double spacing = minimumInteritemSpacing(), lineSpacing = minimumLineSpacing();
            std::optional<ui::Size> item;
            if (delegate) {
                insets = delegate->insetForSectionAtIndex(*view, *this, s).value_or(insets);
                spacing = delegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, s).value_or(spacing);
                lineSpacing = delegate->minimumLineSpacingForSectionAtIndex(*view, *this, s).value_or(lineSpacing);
                // The first item's size stands for the whole section; sizes the delegate would
                // give for other items are not asked for.
                item = delegate->sizeForItemAtIndexPath(*view, *this, ui::IndexPath::forItem(0, s));
            }
            sec.item = gridUsable(item.value_or(itemSize()));
            spacing = gridUsable(spacing);
            sec.lineGap = gridUsable(lineSpacing);
            const double room = width_ - insets.left - insets.right;
            // As many items as the flow layout puts on a full line.
            int columns = 1;
            // With a room of 748, items 240 wide and a spacing of 10, (748 - 240) / 250 is 2.03,
            // so there are 1 + 2 = 3 columns. The tiny addend keeps an exact fit from losing a
            // column to rounding. Items and spacing of no width would divide by zero, so they all
            // go on one line instead.
            if (sec.item.width + spacing > 0 && room >= sec.item.width)
                columns += static_cast<int>(std::floor((room - sec.item.width + 1e-9) / (sec.item.width + spacing)));
            else if (sec.item.width + spacing <= 0)
                columns = sec.count;
            sec.columns = std::max(1, columns);
            // In the same example the gap is (748 - 720) / 2 = 14, so the spacing asked for acts
            // as a minimum. A short last line uses the same gap and stays aligned with the columns
            // above.
            sec.gap = sec.columns > 1 ? (room - sec.columns * sec.item.width) / (sec.columns - 1) : 0;
            sec.left = insets.left;
            // Rounds up: 7 items in 3 columns make (7 + 2) / 3 = 3 lines.
            sec.lines = (sec.count + sec.columns - 1) / sec.columns;
            pos += insets.top;
            sec.itemsTop = pos;
            pos += sec.lines * sec.item.height + (sec.lines - 1) * sec.lineGap + insets.bottom;
        }
        if (delegate) footer = delegate->referenceSizeForFooterInSection(*view, *this, s);
        sec.footer = gridUsable(footer.value_or(footerReferenceSize())).height;
        pos += sec.footer;
        sec.end = pos;
    }
    contentSize_ = {width_, pos};
}

ui::Size RLPadGridLayout::collectionViewContentSize() {
    return grid() ? contentSize_ : ui::CollectionViewFlowLayout::collectionViewContentSize();
}

ui::LayoutAttributesPtr RLPadGridLayout::itemAttributes(int section, int item) const {
    const Section& sec = sections_[static_cast<size_t>(section)];
    const int line = item / sec.columns, column = item % sec.columns;
    auto attributes = ui::CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({section, item});
    attributes->frame = ui::Rect(sec.left + column * (sec.item.width + sec.gap),
                                 sec.itemsTop + line * (sec.item.height + sec.lineGap), sec.item.width, sec.item.height);
    return attributes;
}

ui::LayoutAttributesPtr RLPadGridLayout::headerAttributes(int section) const {
    const Section& sec = sections_[static_cast<size_t>(section)];
    return bandAttributes(ui::CollectionElementKindSectionHeader, section, sec.start, sec.header);
}

ui::LayoutAttributesPtr RLPadGridLayout::footerAttributes(int section) const {
    const Section& sec = sections_[static_cast<size_t>(section)];
    return bandAttributes(ui::CollectionElementKindSectionFooter, section, sec.end - sec.footer, sec.footer);
}

// A header or footer: the grid's whole width from `top`, none when it has no height.
ui::LayoutAttributesPtr RLPadGridLayout::bandAttributes(const char* kind, int section, double top,
                                                        double height) const {
    if (!(height > 0)) return nullptr;
    auto attributes = ui::CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(kind, {section, 0});
    attributes->frame = ui::Rect(0, top, width_, height);
    return attributes;
}

std::vector<ui::LayoutAttributesPtr> RLPadGridLayout::layoutAttributesForElementsInRect(const ui::Rect& r) {
    if (!grid()) return ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(r);
    std::vector<ui::LayoutAttributesPtr> out;
    if (!r.isFinite()) return out;
    const ui::Rect rect = r.standardized();
    const double lo = rect.minY(), hi = rect.maxY();
    // Drops the null that a header or footer without height yields, and items of a visible line
    // that lie beside the rect.
    auto keep = [&](ui::LayoutAttributesPtr attributes) {
        if (attributes && attributes->frame.intersects(rect)) out.push_back(std::move(attributes));
    };
    // The binary search relies on section ends that do not decrease. A section ending exactly at
    // the rect's top is skipped.
    auto first = std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.end <= lo; });
    for (auto it = first; it != sections_.end() && it->start < hi; ++it) {
        const int s = static_cast<int>(it - sections_.begin());
        keep(headerAttributes(s));
        if (it->count > 0) {
            const double pitch = it->item.height + it->lineGap;
            int line = pitch > 0 ? static_cast<int>(std::floor((lo - it->itemsTop) / pitch)) : 0;
            line = std::clamp(line, 0, it->lines - 1);
            for (; line < it->lines && it->itemsTop + line * pitch < hi; ++line) {
                const int end = std::min(it->count, (line + 1) * it->columns);
                for (int i = line * it->columns; i < end; ++i) keep(itemAttributes(s, i));
            }
        }
        keep(footerAttributes(s));
    }
    return out;
}

ui::LayoutAttributesPtr RLPadGridLayout::layoutAttributesForItemAtIndexPath(const ui::IndexPath& p) {
    if (!grid()) return ui::CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(p);
    if (p.section < 0 || p.section >= static_cast<int>(sections_.size())) return nullptr;
    // A count of 0 refuses every row, which keeps empty sections away from the division in
    // itemAttributes.
    if (p.row < 0 || p.row >= sections_[static_cast<size_t>(p.section)].count) return nullptr;
    return itemAttributes(p.section, p.row);
}

ui::LayoutAttributesPtr RLPadGridLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                    const ui::IndexPath& p) {
    if (!grid()) return ui::CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, p);
    // A section has one header and one footer, both at row 0, so other rows get nothing.
    if (p.section < 0 || p.section >= static_cast<int>(sections_.size()) || p.row != 0) return nullptr;
    if (kind == ui::CollectionElementKindSectionHeader) return headerAttributes(p.section);
    if (kind == ui::CollectionElementKindSectionFooter) return footerAttributes(p.section);
    return nullptr;
}
