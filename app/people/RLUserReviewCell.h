#pragma once
// One review of a user's review list: the place's name (a button that opens
// its page through the list's onTitleView), the stars, the text, the date
// ("yyyy-MM-dd HH:mm" in the device's zone) and the like count; on the
// signed-in user's own list an edit mark beside the count. The last row
// has a separator under it. Its height follows the text.
//
// `data` is the row dictionary of the list ({"reviews": the review,
// "islast", "indexRow"}) or a review itself (not the last row). The owning
// list (the row's viewController) says whose list it is.
//
// Made from the nib "RLUserReviewCell" (also the prototype of the list's
// scene). Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class HXFloatRatingView;
class RLReview;

// A row of the review list: the review shown, whether it is the last row,
// and its index (the place button's tag).
struct RLUserReviewRow {
    std::shared_ptr<RLReview> review;
    bool isLast = false;
    int indexRow = 0;
};

class RLUserReviewCell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLUserReviewCell";
    static constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm";
    static constexpr double kCountGapWithEdit = 6;
    static constexpr double kCountGapWithoutEdit = -14;

    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    // The cell its nib builds.
    static std::shared_ptr<RLUserReviewCell> create();
    static void registerNib();

    std::shared_ptr<ui::Label> lblReviewName;
    std::shared_ptr<HXFloatRatingView> imvRating;
    std::shared_ptr<ui::Label> lblReview;
    std::shared_ptr<ui::Label> lblDatetime;
    std::shared_ptr<ui::Label> lblCount;
    std::shared_ptr<ui::Button> btnPOI;
    std::shared_ptr<ui::ImageView> ImvEdit;
    std::shared_ptr<ui::LayoutConstraint> likeCountConstraint;
    std::shared_ptr<ui::View> bottomSeparatorLine;

    // What `data` holds, read as a row.
    RLUserReviewRow row() const;
    // Whether the owning list is the signed-in user's own.
    bool onOwnList() const;

    void awakeFromNib() override;
    void updateUI() override;
    void updateUIHeight() override { updateUI(); }
    void layoutUI() override;
    static double heightWithData(const ui::Value& data, const std::shared_ptr<ui::TableView>& tableView);
};
