#pragma once
// The featured page's flow layout: the flow layout's lines, plus a 1-point
// grey separator under every product but the last of the last product
// section (decoration kind "RLFeaturedProductSeparatorKind"): at the
// product's x and width, 10 points below it, z index 1. The collection
// view's delegate names that section (RLFeaturedLayoutDelegate); without
// such a delegate, or when it answers kNoSection, there are none.
// Separator attributes are made once per layout pass and index path.
//
// Per-section metrics (RLFeaturedSectionMetrics) are answered by the screen
// as the flow layout's delegate.
//
// Main loop only.
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "app/shell/RLCollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"

// The header height, insets and line spacing of a section by element type.
struct RLFeaturedSectionMetrics {
    double headerHeight = 64;
    ui::EdgeInsets insets{0, 10, 0, 10};
    double lineSpacing = 10;
    static RLFeaturedSectionMetrics forType(int type);
};

class RLFeaturedLayoutDelegate {
public:
    static constexpr int kNoSection = INT_MAX;
    virtual ~RLFeaturedLayoutDelegate() = default;
    virtual int sectionForDecorationViewOfKind(ui::CollectionView& view, ui::CollectionViewLayout& layout,
                                               const std::string& kind) = 0;
};

class RLFeaturedProductSeparator : public RLCollectionReusableView {
public:
    static constexpr const char* kClassName = "RLFeaturedProductSeparator";
    static std::string kind() { return "RLFeaturedProductSeparatorKind"; }
    using RLCollectionReusableView::RLCollectionReusableView;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLFeaturedProductSeparator> create();
};

class RLFeaturedCollectionViewLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<RLFeaturedCollectionViewLayout> create();

    void prepareLayout() override;
    std::vector<ui::LayoutAttributesPtr> layoutAttributesForElementsInRect(const ui::Rect& rect) override;
    ui::LayoutAttributesPtr layoutAttributesForDecorationViewOfKind(const std::string& kind,
                                                                    const ui::IndexPath& indexPath) override;
    static std::string keyWithKind(const std::string& kind, const ui::IndexPath& indexPath);
    size_t cachedSeparators() const { return decorationAttributes_.size(); }

private:
    std::map<std::string, ui::LayoutAttributesPtr> decorationAttributes_;
};
