#pragma once
// The rows of a place's sub-list menu (table cells built in code):
//
// RLDestinationPlaceSubitemCell (49 high): one sub-list, its name on a
// button with the icon of its kind (none for "all" and experiences); the
// button's content starts 90 points from the left outside the Chinese
// interface. setAsHighlightedItem marks the sub-list shown now.
// RLDestinationPlaceGotoCell (47 high): "DESTINATION_FILTER_GOTO" followed
// by the name of the place's parent, arrow and text centred together
// (a long name is cut to the row's width less the arrow and the gap).
//
// Both pass a highlight to their controls. Main loop only.
#include <memory>
#include <string>

#include "app/model/RLPlaceSubitem.h"
#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class OstraPlace;

class RLDestinationPlaceSubitemCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceSubitemCell";
    // The left space the row's layout gives the button's content.
    static constexpr double kChineseLeftSpace = 120;
    static constexpr double kLeftSpace = 90;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceSubitemCell> create();
    static double height() { return 49; }
    // The normal and highlighted icon of a kind; nullptr names for none.
    static std::pair<const char*, const char*> iconsForKind(RLPlaceSubitemKind kind);

    std::shared_ptr<RLPlaceSubitem> subitem;
    std::shared_ptr<ui::Button> btnItem;
    std::shared_ptr<ui::ImageView> hightLightIcon;
    std::shared_ptr<ui::LayoutConstraint> leftSpaceContrainst;

    void setSubitem(const std::shared_ptr<RLPlaceSubitem>& item);
    void setAsHighlightedItem();
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;
};

class RLDestinationPlaceGotoCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPlaceGotoCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPlaceGotoCell> create();
    static double height() { return 47; }

    std::shared_ptr<OstraPlace> place;
    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::ImageView> gotoIcon;
    std::shared_ptr<ui::Label> gotoLabel;

    void setPlace(const std::shared_ptr<OstraPlace>& value);
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;

private:
    double gap_ = 6;  // between the arrow and the text
};
