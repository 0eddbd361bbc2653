#pragma once
// The rows of the profile page's trips table: a trip (RLUserTravelCell), the
// trip count over the list (RLUserTravelHeaderCell) and the hint shown when
// the user has no trips (RLUserTravelTipCell). The page sets the properties,
// then calls updateUI. Made in code as the scene's prototypes would be
// (create(reuseIdentifier)). Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class OstraTrip;

class RLUserTravelCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLUserTravelCell";
    static constexpr double kNameMaxHeight = 40;
    static constexpr double kTextWidth = 260;
    static constexpr double kTextWidthWithMark = 220;

    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserTravelCell> create(const std::string& reuseIdentifier);

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<ui::ImageView> tripCoverImageView;
    std::shared_ptr<ui::View> tripCoverMaskView;
    std::shared_ptr<ui::Label> tripnameLabel, dateLabel, infoLabel;
    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::LayoutConstraint> labelNameConstraint, infoConstraintWidth;
    std::shared_ptr<ui::Button> synacBtn, synacPauseBtn;

    // Mark, name, "date   days   views", cover and "likes / comments /
    // bookmarks" from the trip; the sync buttons stay hidden.
    void updateUI() override;
    void layoutUI() override;
};

class RLUserTravelHeaderCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLUserTravelHeaderCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserTravelHeaderCell> create(const std::string& reuseIdentifier);

    int tripCounts = 0;
    std::shared_ptr<ui::Label> tripCountLab;
    std::shared_ptr<ui::View> tripCountInfoView;
    std::shared_ptr<ui::LayoutConstraint> tripCountInfoViewWidthConstraint;

    // "%d" in Gotham Book 13; the info view is the text's width + 60 wide.
    void updateUI() override;
};

class RLUserTravelTipCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLUserTravelTipCell";
    // Screens this high or lower get the short layout.
    static constexpr double kShortScreenHeight = 500;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLUserTravelTipCell> create(const std::string& reuseIdentifier);

    bool isSelf = false;
    // The trips could not be loaded: said so, with no picture of an empty journal.
    bool loadFailed = false;
    std::shared_ptr<ui::Label> tipLabel;
    std::shared_ptr<ui::ImageView> image, image1;
    std::shared_ptr<ui::LayoutConstraint> image1Constraint;

    // The own or the other user's hint; on a short screen one picture only.
    void updateUI() override;
};
