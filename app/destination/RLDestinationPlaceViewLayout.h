#pragma once
// The place page's flow layout. Sizes, spacings and insets come from the
// page as the flow layout's delegate; this layout adds:
//   - grid sections (items of one width) keep a short last row on the
//     columns of the first (RLAlignGridColumns);
//   - a content height of at least the screen height + 1, so the page can
//     always be pulled down (stretching the cover, opening the photo wall);
//   - thin separators between the tool buttons of the section the
//     collection view's delegate names (RLDestinationPlaceLayoutDelegate):
//     horizontal ones (64 x 1) under the first row's buttons, at (item's
//     minX + 5, maxY + 3), and vertical ones (1 x 66) after every button
//     but the last of the section and those ending a row of four (items 3
//     and 7), at (item's maxX + 2, minY + 11). Only existing items get one.
// Separator attributes are made once per layout pass and index path, z
// index 1. Without such a delegate, or when it answers kNoSection, there
// are none.
//
// Main loop only.
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "app/shell/RLCollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class RLDestinationPlaceLayoutDelegate {
public:
    static constexpr int kNoSection = INT_MAX;
    virtual ~RLDestinationPlaceLayoutDelegate() = default;
    virtual int sectionForDecorationViewOfKind(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                               const std::string& kind) = 0;
};

// Background (251, 247, 237) with a line of (240, 236, 225) over its bounds.
class RLDestinationButtonSeparatorHorizontal : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLDestinationButtonSeparatorHorizontal";
    static std::string kind() { return "RLDestinationButtonSeparatorHorizontalKind"; }
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationButtonSeparatorHorizontal> create();

protected:
    void addLine();
};

class RLDestinationButtonSeparatorVertical : public RLDestinationButtonSeparatorHorizontal {
public:
    static constexpr const char* kClassName = "RLDestinationButtonSeparatorVertical";
    static std::string kind() { return "RLDestinationButtonSeparatorVerticalKind"; }
    using RLDestinationButtonSeparatorHorizontal::RLDestinationButtonSeparatorHorizontal;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationButtonSeparatorVertical> create();
};

class RLDestinationPlaceViewLayout : public ui::CollectionViewFlowLayout {
public:
    // The layout with both separator kinds registered.
    static std::shared_ptr<RLDestinationPlaceViewLayout> create();

    void prepareLayout() override;
    ui::Size collectionViewContentSize() override;
    std::vector<ui::LayoutAttributesPtr> layoutAttributesForElementsInRect(const ui::Rect& rect) override;
    // nullptr for an item the section does not have.
    ui::LayoutAttributesPtr layoutAttributesForDecorationViewOfKind(const std::string& kind,
                                                                    const ui::IndexPath& indexPath) override;
    // "<kind>_<section>_<item>".
    static std::string keyWithKind(const std::string& kind, const ui::IndexPath& indexPath);
    size_t cachedSeparators() const { return decorationAttributes_.size(); }

private:
    std::map<std::string, ui::LayoutAttributesPtr> decorationAttributes_;
};
