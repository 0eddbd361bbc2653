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
    // The inherited answer, else attributes of size (content width, 0)
    // when scrolling vertically or (0, content height) horizontally.
    ui::LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                       const ui::IndexPath& indexPath) override;
};
