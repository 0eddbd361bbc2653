#pragma once
// The layout of the tablet's picture grids (albums, photos, the binder's
// photos): the flow layout's lines, headers, footers and insets, with items
// of one size per section (the first item's). Every line keeps the columns
// of a full line: the flow layout spreads a line's spare room between its
// items, so a short line (a grid of three albums, a last row of two photos)
// would stand its items far apart across the whole width.
//
// Scrolling vertically, a section is worked out from its count alone and an
// item's place from its index, so preparing the layout costs the same for
// 5,000 photos as for 50, and only the elements asked for are made: a move
// in a large album (the binder binds one photo) lays out what shows. A
// horizontal grid is the flow layout's as it is.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

class RLPadGridLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<RLPadGridLayout> create() { return std::make_shared<RLPadGridLayout>(); }

    void prepareLayout() override;
    ui::Size collectionViewContentSize() override;
    std::vector<ui::LayoutAttributesPtr> layoutAttributesForElementsInRect(const ui::Rect& rect) override;
    ui::LayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ui::IndexPath& indexPath) override;
    ui::LayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                       const ui::IndexPath& indexPath) override;

private:
    // One section, top to bottom: header, top inset, lines, bottom inset, footer.
    struct Section {
        double start = 0, end = 0;
        double header = 0, footer = 0;  // heights; 0: none
        double itemsTop = 0;            // the first line's top
        int count = 0, columns = 1, lines = 0;
        double left = 0, gap = 0, lineGap = 0;
        ui::Size item;
    };
    bool grid() const { return scrollDirection() == ui::CollectionViewScrollDirection::Vertical; }
    ui::LayoutAttributesPtr itemAttributes(int section, int item) const;
    ui::LayoutAttributesPtr headerAttributes(int section) const;
    ui::LayoutAttributesPtr footerAttributes(int section) const;
    ui::LayoutAttributesPtr bandAttributes(const char* kind, int section, double top, double height) const;

    std::vector<Section> sections_;
    ui::Size contentSize_;
    double width_ = 0;
};
