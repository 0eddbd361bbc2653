#pragma once
// The flow layout of the tablet's picture grids (albums, photos, the
// binder's photos). Every line keeps the columns of a full line: the flow
// layout spreads a line's spare room between its items, so a short line (a
// grid of three albums, a last row of two photos) would stand its items far
// apart across the whole width. Vertical scrolling, items of one size per
// section. Main thread only.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/CollectionViewFlowLayout.h"

class RLPadGridLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<RLPadGridLayout> create() { return std::make_shared<RLPadGridLayout>(); }
    void prepareLayout() override;
};

inline void RLPadGridLayout::prepareLayout() {
    ui::CollectionViewFlowLayout::prepareLayout();
    auto view = collectionView();
    if (!view) return;
    const double width = view->bounds().width();
    for (int section = 0; section < view->numberOfSections(); ++section) {
        const int count = view->numberOfItemsInSection(section);
        auto first = layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, section));
        if (count < 1 || !first) continue;
        ui::EdgeInsets insets = sectionInset();
        double spacing = minimumInteritemSpacing();
        if (auto delegate = flowDelegate()) {
            insets = delegate->insetForSectionAtIndex(*view, *this, section).value_or(insets);
            spacing = delegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, section).value_or(spacing);
        }
        const double item = first->frame.width();
        const double room = width - insets.left - insets.right;
        if (item <= 0 || room <= 0) continue;
        // The columns of a full line, spread as the flow layout spreads one.
        const int columns = std::max(1, static_cast<int>(std::floor((room + spacing) / (item + spacing))));
        const double gap = columns > 1 ? (room - columns * item) / (columns - 1) : 0;
        int column = 0;
        double lineY = first->frame.y();
        for (int i = 0; i < count; ++i) {
            auto attributes = layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, section));
            if (!attributes) continue;
            if (attributes->frame.y() != lineY) {
                lineY = attributes->frame.y();
                column = 0;
            }
            attributes->frame.origin.x = insets.left + column * (item + gap);
            ++column;
        }
    }
}

