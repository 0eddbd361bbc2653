#pragma once
// A flow layout that never leaves a supplementary view without attributes:
// where the flow layout has none (a header or footer of no size), it
// answers a zero-high (or zero-wide) one at the origin. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/CollectionViewFlowLayout.h"

class RLCollectionViewFlowLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<RLCollectionViewFlowLayout> create() {
        return std::make_shared<RLCollectionViewFlowLayout>();
    }
    // A grid: the items of every line keep to the columns of the section's first line
    // (RLAlignGridColumns). Off unless set.
    bool alignsColumns = false;
    void prepareLayout() override;
    // The inherited answer, else attributes of size (content width, 0)
    // when scrolling vertically or (0, content height) horizontally.
    ui::LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                       const ui::IndexPath& indexPath) override;
};

// In every section whose items are all as wide as each other (vertical scrolling), moves
// the items of the lines after the first onto the first line's columns: the flow layout
// spreads a short last line across the width (or centres a lone item), which breaks a grid.
// Call after the flow layout's prepareLayout.
void RLAlignGridColumns(ui::CollectionViewFlowLayout& layout);
