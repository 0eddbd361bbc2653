#pragma once
// The rows of the point-of-interest page and its review list, table cells
// built in code, and the distance text of the nearby rows. Each fills every
// view it owns from `data` in updateUI.
//
// RLDestinationBasicInfoViewLineCell (and RLDestinationBasicInfoViewCell):
// `data` a row {"type", "content"}: "<kind name>: <content>" (line breaks
// as spaces), the icon "dest_basicinfo_icon<kind>", the disclosure mark for
// kinds 1, 2, 8 and 9; kind 3 shows at least 3 lines, more when its content
// needs them (system font 13 in 243 points).
// RLDestinationPOISectionHeader: `data` a section {"title"}.
// RLDestinationPOISectionFooter: `data` a text on its button; a touch
// selects its row.
// RLDestinationReviewLineCell (and RLDestinationReviewCell): `data` an
// RLReview or an RLDestinationReviewRow: avatar, stars, text,
// date ("yyyy-MM-dd HH:mm", this device's zone), likes, verified badge,
// "by <name>" with " Lv.<n>" for a level above 0; the separator hides for
// the last row of a dictionary. The name opens the user's profile; the like
// button likes or unlikes (a failure keeps the row).
// RLDestinationPOINearbySingleCell: `data` an OstraPOI; name, cover and the
// distance (hidden unless above 0). A tap hands the point to the owner
// under "childrenPOI" and selects the row.
// RLDestinationPOINearbyDoubleCell: `data` an OstraPOI or an array
// (RLDestinationPOIPair) of one or two: the left item, and the right one
// only for a pair of two. Tapping a half hands its point to the owner and
// selects the row; the empty right half of a one-entry pair does nothing.
// RLDestinationPOIInfoViewCell: `data` an OstraPOI; name, stars, reason,
// review count ("DESTINATION_NO_REVIEWS" or "N_REVIEWS_PLURAL"). A tap
// on the stars opens the review list when there are reviews; the "write a
// review" button beside them (tag 100) calls onWriteReview, set by the page.
//
// "The owner" is the screen the cell's viewController names; a selection
// goes to the delegate of the table the cell is in, with the cell's row.
// Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class HXFloatRatingView;
class OstraPOI;
class RLReview;

// A review row of a list: the review and whether it is the list's last
// (which hides the separator).
struct RLDestinationReviewRow {
    std::shared_ptr<RLReview> reviews;
    bool isLast = false;
};

// Kilometres as a short text: below 1 km "%2.0fm" of the metres, else
// "%2.0fkm" of the kilometres, both raised to the next whole number
// (0.25 -> "250m", 1.2 -> " 2km", -1.5 -> "-1km").
std::string RLDestinationDistanceText(float km);

// The lines a basic-information row of kind 3 takes for `content`: the
// larger of 3 and the lines it needs in the system font of 13 within 243 points.
int RLDestinationBasicInfoLines(const std::string& content);

class RLDestinationBasicInfoViewLineCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationBasicInfoViewLineCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationBasicInfoViewLineCell> create();
    static double heightWithData(const ui::Value& data);

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<ui::ImageView> moreIcon;
    void updateUI() override;
    // Makes the row's views (create() calls it).
    void build();
};

class RLDestinationBasicInfoViewCell : public RLDestinationBasicInfoViewLineCell {
public:
    static constexpr const char* kClassName = "RLDestinationBasicInfoViewCell";
    using RLDestinationBasicInfoViewLineCell::RLDestinationBasicInfoViewLineCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationBasicInfoViewCell> create();
};

class RLDestinationPOISectionHeader : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOISectionHeader";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOISectionHeader> create();

    std::shared_ptr<ui::Label> titleLabel;
    void updateUI() override;
};

class RLDestinationPOISectionFooter : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOISectionFooter";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOISectionFooter> create();

    std::shared_ptr<ui::Button> actionButton;
    void updateUI() override;
};

class RLDestinationReviewLineCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationReviewLineCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationReviewLineCell> create();
    // The comment's measured height plus the row's fixed parts.
    static double heightWithData(const ui::Value& data);

    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<HXFloatRatingView> ratingView;
    std::shared_ptr<ui::Label> commentLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::ImageView> verifiedBadge;
    std::shared_ptr<ui::Label> userLabel;
    std::shared_ptr<ui::ImageView> separatorView;
    // The review of `data` (itself, or its "reviews").
    std::shared_ptr<RLReview> review() const;
    void updateUI() override;
    void updateUIHeight() override;
    void onUser();
    void onLike();
    // Makes the row's views (create() calls it).
    void build();
};

class RLDestinationReviewCell : public RLDestinationReviewLineCell {
public:
    static constexpr const char* kClassName = "RLDestinationReviewCell";
    using RLDestinationReviewLineCell::RLDestinationReviewLineCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationReviewCell> create();
};

// One side of a nearby row: name, cover and distance button.
struct RLDestinationNearbySide {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::ImageView> cover;
    std::shared_ptr<ui::Label> name;
    std::shared_ptr<ui::Button> distance;
};

class RLDestinationPOINearbySingleCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOINearbySingleCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOINearbySingleCell> create();

    RLDestinationNearbySide side;
    void updateUI() override;
    void onPOICellView();
};

class RLDestinationPOINearbyDoubleCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOINearbyDoubleCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOINearbyDoubleCell> create();

    RLDestinationNearbySide left, right;
    std::shared_ptr<OstraPOI> leftItem() const;
    // Only for a pair of two points of interest.
    std::shared_ptr<OstraPOI> rightItem() const;
    void updateUI() override;
    void onPOILeftView();
    void onPOIRightView();
};

class RLDestinationPOIInfoViewCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLDestinationPOIInfoViewCell";
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLDestinationPOIInfoViewCell> create();

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<HXFloatRatingView> ratingView;
    std::shared_ptr<ui::Label> reasonLabel;
    std::shared_ptr<ui::Label> reviewCountLabel;
    std::shared_ptr<ui::ImageView> reviewAccessory;
    // "Write a review", tag kWriteReviewTag; its tap goes to onWriteReview with the tag.
    static constexpr int kWriteReviewTag = 100;
    // Below the last line shown (the reason, else the stars' line): the row's height follows.
    static constexpr double kInfoRowBottomMargin = 6;
    std::shared_ptr<ui::Button> writeReviewButton;
    std::function<void(int tag)> onWriteReview;
    void updateUI() override;
    void tapRatingViewRecognizerHandler();
};

// Every cell above, registered on a table by class name.
void registerPOICells(const std::shared_ptr<ui::TableView>& table);
