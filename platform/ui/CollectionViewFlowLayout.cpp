/*
 * Places items in lines that fill up across the scroll direction and stack along it, section after
 * section, between optional headers and footers. prepareLayout does the work: it takes counts from
 * the view and sizes from the delegate, or from the stored properties where the delegate gives
 * none, and keeps finished attributes with the extents of lines and sections in sections_. The
 * query methods only read that result, so they reflect the last pass. Setters invalidate the
 * layout, so that a new value takes effect through another pass.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
bool usableNumber(double v) { return std::isfinite(v) && v >= 0; }
}  // namespace

void CollectionViewFlowLayout::setValue(double& field, double value) {
    field = usableNumber(value) ? value : 0;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = {usableNumber(size.width) ? size.width : 0, usableNumber(size.height) ? size.height : 0};
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) { setValue(lineSpacing_, spacing); }
void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) { setValue(interitemSpacing_, spacing); }
void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset) {
    // Negative insets are kept, unlike negative sizes and spacings; only values that are not
    // finite become 0.
    auto f = [](double v) { return std::isfinite(v) ? v : 0; };
    sectionInset_ = {f(inset.top), f(inset.left), f(inset.bottom), f(inset.right)};
    invalidateLayout();
}
void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerSize_ = {usableNumber(size.width) ? size.width : 0, usableNumber(size.height) ? size.height : 0};
    invalidateLayout();
}
void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerSize_ = {usableNumber(size.width) ? size.width : 0, usableNumber(size.height) ? size.height : 0};
    invalidateLayout();
}
void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}

std::shared_ptr<CollectionViewDelegateFlowLayout> CollectionViewFlowLayout::flowDelegate() const {
    auto view = collectionView();
    // The cast gives nullptr for a delegate that is not a flow layout delegate, and the stored
    // properties then apply.
    return view ? std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->delegate()) : nullptr;
}

double CollectionViewFlowLayout::usable(std::optional<double> value, double fallback, const char* what) {
    if (!value) return fallback;
    if (usableNumber(*value)) return *value;
    if (!reported_) {
        reported_ = true;  // once per pass: a bad delegate would flood the reports
        if (auto view = collectionView())
            view->report(kListErrorBadSize,
                         std::string("the flow layout delegate answered an unusable ") + what + "; 0 is used");
    }
    return 0;
}

Size CollectionViewFlowLayout::usable(std::optional<Size> value, Size fallback, const char* what) {
    // The fallback replaces a missing answer only. Each bad dimension becomes 0 on its own: a
    // width of -5 with a height of 40 gives 0 by 40.
    if (!value) return fallback;
    return {usable(value->width, 0, what), usable(value->height, 0, what)};
}

void CollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = {};
    reported_ = false;
    auto view = collectionView();
    if (!view) return;
    auto d = flowDelegate();
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    Size bounds = view->bounds().size;
    double across = std::max(0.0, vertical ? bounds.width : bounds.height);
    // Rectangles from (along, across) coordinates.
    auto rect = [&](double along, double acrossPos, double alongLen, double acrossLen) {
        // All placement below works in along and across coordinates; only this swap, and the picks
        // of width or height, know the direction.
        return vertical ? Rect(acrossPos, along, acrossLen, alongLen) : Rect(along, acrossPos, alongLen, acrossLen);
    };
    double pos = 0;
    int sectionCount = view->numberOfSections();
    sections_.resize(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section& sec = sections_[s];
        sec.start = pos;
        int count = view->numberOfItemsInSection(s);
        // A header or footer across the view, as long as its reference size says.
        auto supplementary = [&](const char* kind, Size ref) -> LayoutAttributesPtr {
            // Only the length along the scroll direction counts, as the view spans the full width
            // across. Zero length makes no view and leaves pos unchanged; otherwise pos moves past
            // it, so header, items and footer must be placed in that order.
            double len = vertical ? ref.height : ref.width;
            if (!(len > 0)) return nullptr;
            auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(kind, {s, 0});
            a->frame = rect(pos, 0, len, across);
            pos += len;
            return a;
        };
        sec.header = supplementary(
            CollectionElementKindSectionHeader,
            usable(d ? d->referenceSizeForHeaderInSection(*view, *this, s) : std::nullopt, headerSize_, "header size"));
        // An empty section gets no insets or spacing, just its header and footer.
        if (count > 0) {
            EdgeInsets in = sectionInset_;
            if (d)
                if (auto answer = d->insetForSectionAtIndex(*view, *this, s)) in = *answer;
            double startInset = vertical ? in.top : in.left, endInset = vertical ? in.bottom : in.right;
            double lo = vertical ? in.left : in.top, hi = vertical ? in.right : in.bottom;
            double lineGap = usable(d ? d->minimumLineSpacingForSectionAtIndex(*view, *this, s) : std::nullopt,
                                    lineSpacing_, "line spacing");
            double itemGap = usable(d ? d->minimumInteritemSpacingForSectionAtIndex(*view, *this, s) : std::nullopt,
                                    interitemSpacing_, "spacing");
            double available = across - lo - hi;
            pos += startInset;
            sec.items.resize(count);
            std::vector<Size> sizes(count);
            // Sizes are collected first because breaking lines looks one item ahead.
            for (int i = 0; i < count; ++i)
                sizes[i] =
                    usable(d ? d->sizeForItemAtIndexPath(*view, *this, {s, i}) : std::nullopt, itemSize_, "item size");
            auto alongOf = [&](Size z) { return vertical ? z.height : z.width; };
            auto acrossOf = [&](Size z) { return vertical ? z.width : z.height; };
            int first = 0;
            while (first < count) {
                int last = first;
                double used = acrossOf(sizes[first]);
                // Takes items while they fit with the minimum gap. With 320 available, items 100
                // wide and a gap of 10, the line grows 100, 210, 320 and a fourth would need 430.
                // The tiny tolerance keeps rounding from pushing out an item that fits exactly.
                // The first item is taken unchecked, so an oversized one still gets a line and the
                // outer loop advances.
                while (last + 1 < count && used + itemGap + acrossOf(sizes[last + 1]) <= available + 1e-9)
                    used += itemGap + acrossOf(sizes[++last]);
                double depth = 0, sum = 0;
                for (int i = first; i <= last; ++i)
                    depth = std::max(depth, alongOf(sizes[i])), sum += acrossOf(sizes[i]);
                int n = last - first + 1;
                // Leftover space widens the gaps so the line reaches both edges: three items of
                // 100 in 320 end up 10 apart even if the minimum is 5. The last line is spread
                // too, so two such items there are 120 apart.
                double gap = n > 1 ? (available - sum) / (n - 1) : 0;
                // A lone item is centred, starting 110 after lo for 100 in 320, unless it is too
                // wide; then it starts at lo rather than before it.
                double x = n > 1 || acrossOf(sizes[first]) > available ? lo : lo + (available - sum) / 2;
                for (int i = first; i <= last; ++i) {
                    auto a = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({s, i});
                    // Items shorter than the line's depth are centred in it: 40 in a line of 60
                    // starts 10 further along.
                    a->frame = rect(pos + (depth - alongOf(sizes[i])) / 2, x, alongOf(sizes[i]), acrossOf(sizes[i]));
                    x += acrossOf(sizes[i]) + gap;
                    sec.items[i] = a;
                }
                sec.lines.push_back({pos, pos + depth, first, last});
                pos += depth;
                first = last + 1;
                // The line gap goes between lines only, not after the last one, where the end
                // inset follows.
                if (first < count) pos += lineGap;
            }
            pos += endInset;
        }
        sec.footer = supplementary(
            CollectionElementKindSectionFooter,
            usable(d ? d->referenceSizeForFooterInSection(*view, *this, s) : std::nullopt, footerSize_, "footer size"));
        sec.end = pos;
    }
    contentSize_ = vertical ? Size{across, pos} : Size{pos, across};
}

std::vector<LayoutAttributesPtr> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& r) {
    std::vector<LayoutAttributesPtr> out;
    if (!r.isFinite()) return out;
    Rect rect = r.standardized();
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    double lo = vertical ? rect.minY() : rect.minX(), hi = vertical ? rect.maxY() : rect.maxX();
    // Binary search skips sections that end at or before the rectangle, relying on ends that do
    // not decrease from one section to the next.
    auto firstSection =
        std::partition_point(sections_.begin(), sections_.end(), [&](const Section& s) { return s.end <= lo; });
    for (auto it = firstSection; it != sections_.end() && it->start < hi; ++it) {
        if (it->header && it->header->frame.intersects(rect)) out.push_back(it->header);
        // Lines are searched the same way, so a long section costs little more than its visible
        // lines. The per-item test is still needed, since an item may be shorter than its line or
        // lie outside the rectangle across.
        auto line =
            std::partition_point(it->lines.begin(), it->lines.end(), [&](const Line& l) { return l.end <= lo; });
        for (; line != it->lines.end() && line->start < hi; ++line)
            for (int i = line->first; i <= line->last; ++i)
                if (it->items[i]->frame.intersects(rect)) out.push_back(it->items[i]);
        if (it->footer && it->footer->frame.intersects(rect)) out.push_back(it->footer);
    }
    return out;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
    if (p.section < 0 || p.section >= int(sections_.size())) return nullptr;
    const auto& items = sections_[p.section].items;
    return p.row >= 0 && p.row < int(items.size()) ? items[p.row] : nullptr;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                         const IndexPath& p) {
    // Headers and footers are stored under row 0 of their section, so other rows have none. The
    // result is also nullptr where the reference length was zero.
    if (p.section < 0 || p.section >= int(sections_.size()) || p.row != 0) return nullptr;
    if (kind == CollectionElementKindSectionHeader) return sections_[p.section].header;
    if (kind == CollectionElementKindSectionFooter) return sections_[p.section].footer;
    return nullptr;
}

}  // namespace ui
