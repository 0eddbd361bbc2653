/*
 * Shows one tip as a fixed-height row in the trip editor's list. create builds the parts and then
 * calls awakeFromNib to style them, and updateUI fills them for each tip the row shows. Since the
 * height never changes, the text is limited in lines instead of the card growing. The upload mark
 * is worked out afresh from the tip's state on every update.
 */
#include "app/trip/RLWaypointEditingReviewCell.h"

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Rotation.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/RLReview.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
// The card of the waypoint rows, so tips line up with them.
constexpr double kCardX = 15, kCardWidth = 290, kCardHeight = 116;
}  // namespace

RLWaypointEditingReviewCell::RLWaypointEditingReviewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<RLWaypointEditingReviewCell> RLWaypointEditingReviewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLWaypointEditingReviewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    // Has to come after build, since it styles the contentLabel made there.
    cell->awakeFromNib();
    return cell;
}

void RLWaypointEditingReviewCell::build() {
    setFrame({0, 0, 320, kHeight});
    setBackgroundColor(ui::Color::fromBytes(251, 247, 237));
    auto content = contentView();
    auto card = ui::View::create({kCardX, 0, kCardWidth, kCardHeight});
    card->setBackgroundColor(ui::Color::white());
    content->addSubview(card);
    poiView = RLLocationLabel::create({kCardX + 10, 10, kPOIMaxWidth, 22});
    content->addSubview(poiView);
    reviewView = HXFloatRatingView::create({kCardX + 10, 38, 80, 14});
    content->addSubview(reviewView);
    contentLabel = ui::Label::create({kCardX + 10, 58, kCardWidth - 20, 54});
    contentLabel->setBackgroundColor(ui::Color::clear());
    content->addSubview(contentLabel);
    // Starts at x = 277 and ends at 297, 8 points inside the card's right edge at 305.
    syncIdentifier = ui::ImageView::create({kCardX + kCardWidth - 28, 10, 20, 20});
    content->addSubview(syncIdentifier);
    // Fills the row from the card's bottom at 116 down to 130, so it follows kHeight and
    // kCardHeight.
    bar = ui::ImageView::create({0, kCardHeight, 320, kHeight - kCardHeight});
    bar->setImage(NoCache::imageNamedWithoutCache("waypoint_cell_shadow.png"));
    bar->setContentMode(ui::ContentMode::ScaleToFill);
    content->addSubview(bar);
}

void RLWaypointEditingReviewCell::awakeFromNib() {
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    contentLabel->setFont(Gotham::gothamBookWithSize(14, true));
    contentLabel->textColor = ui::Color::fromBytes(92, 92, 92);
}

void RLWaypointEditingReviewCell::updateUI(const std::shared_ptr<RLReview>& tip) {
    // Without a tip the row keeps whatever it showed before.
    if (!tip) return;
    contentLabel->numberOfLines = kContentLines;
    contentLabel->setText(tip->text.value_or(""));
    reviewView->setRating(tip->rating);
    poiView->showPOI(tip->poi, kPOIMaxWidth);
    // Read after showPOI, which is given the tip's place and the widest width allowed.
    POILabelWidthConstraint = poiView->frame().width();
    // Stopped before the state is looked at, because the row may still be turning from an earlier
    // update; only the syncing case starts it again.
    Rotation::stopRotate(syncIdentifier);
    // Tested before needSyncToServer, so a tip that is uploading shows the turning mark even if it
    // also still counts as waiting.
    if (tip->syncing) {
        syncIdentifier->setImage(NoCache::imageNamedWithoutCache("syncing.png"));
        Rotation::startRotate(syncIdentifier);
    } else if (tip->needSyncToServer()) {
        syncIdentifier->setImage(nullptr);
    } else {
        syncIdentifier->setImage(NoCache::imageNamedWithoutCache("synced.png"));
    }
}

// Hiding the bar leaves the row 130 high, with the cell's background in its place.
void RLWaypointEditingReviewCell::updateBottombar(bool show) { bar->setHidden(!show); }
