/*
 * Builds, fills, lays out and measures a table row showing one review. The nib's builder creates
 * the views and the constraint that ties the like count to the edit mark. updateUI reads `data`
 * through row() and sets the texts, the visibility and that constraint's constant, and layoutUI
 * then computes frames from the text and the constant. heightWithData runs the same filling on a
 * sizing cell, so a row's height comes from the content it will show.
 */
#include "app/people/RLUserReviewCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+Ostra.h"
#include "app/model/OstraPOI.h"
#include "app/people/RLUserReviewListViewController.h"
#include "app/model/RLReview.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"

namespace {
constexpr double kReviewCellWidth = 320;
constexpr double kReviewCellMargin = 15;
constexpr double kReviewTextTop = 58;
constexpr double kReviewBottomGap = 12;
constexpr double kReviewEditSide = 14;
}  // namespace

void RLUserReviewCell::registerNib() {
    // Both create() and other callers may come here, so a nib already known is left as it is.
    if (ui::Nib::exists(kClassName)) return;
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLUserReviewCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, kReviewCellWidth, 110});
        auto content = cell->contentView();
        // The width between the margins: 320 - 2 * 15 = 290.
        const double width = kReviewCellWidth - 2 * kReviewCellMargin;

        cell->btnPOI = ui::Button::create({kReviewCellMargin, 10, width, 24});
        content->addSubview(cell->btnPOI);
        cell->lblReviewName = ui::Label::create({0, 0, width, 24});
        cell->lblReviewName->setFont(gfx::Font::boldSystemFontOfSize(15));
        cell->lblReviewName->textColor = gfx::RGB(74, 189, 204);
        // The label lies inside the button, so its frame starts at 0, 0 in the button's own
        // coordinates.
        cell->btnPOI->addSubview(cell->lblReviewName);

        cell->imvRating = HXFloatRatingView::create({kReviewCellMargin, 38, 80, 14});
        cell->imvRating->setEmptySelectedImage(ui::imageNamed("dest_review_star"));
        cell->imvRating->setFullSelectedImage(ui::imageNamed("dest_review_star_hl"));
        cell->imvRating->setFloatRatings(true);
        content->addSubview(cell->imvRating);

        cell->lblReview = ui::Label::create({kReviewCellMargin, kReviewTextTop, width, 18});
        cell->lblReview->setFont(gfx::Font::systemFontOfSize(14));
        cell->lblReview->textColor = gfx::RGB(92, 92, 92);
        // Zero sets no limit on the lines, which lets the row grow with the text.
        cell->lblReview->numberOfLines = 0;
        cell->lblReview->lineBreakMode = ui::LineBreakMode::WordWrap;
        content->addSubview(cell->lblReview);

        cell->lblDatetime = ui::Label::create({kReviewCellMargin, 84, 150, 15});
        cell->lblDatetime->setFont(gfx::Font::systemFontOfSize(11));
        cell->lblDatetime->textColor = gfx::RGB(153, 153, 153);
        content->addSubview(cell->lblDatetime);

        cell->ImvEdit = std::make_shared<ui::ImageView>(ui::imageNamed("user_review_edit"));
        cell->ImvEdit->setFrame({kReviewCellWidth - kReviewCellMargin - kReviewEditSide, 84, kReviewEditSide,
                                 kReviewEditSide});
        content->addSubview(cell->ImvEdit);

        cell->lblCount = ui::Label::create({160, 84, 100, 15});
        cell->lblCount->setFont(gfx::Font::systemFontOfSize(11));
        cell->lblCount->textColor = gfx::RGB(153, 153, 153);
        cell->lblCount->textAlignment = ui::TextAlignment::Right;
        content->addSubview(cell->lblCount);
        // The count's right edge, this far left of the edit mark.
        cell->likeCountConstraint = ui::LayoutConstraint::constraintWithItem(
            cell->ImvEdit, ui::LayoutAttribute::Leading, ui::LayoutRelation::Equal, cell->lblCount,
            ui::LayoutAttribute::Trailing, 1, kCountGapWithEdit);
        content->addConstraint(cell->likeCountConstraint);
        // Ties the content's bottom to 12 below the date, so the content's height follows wherever
        // the date ends up.
        content->addConstraint(ui::LayoutConstraint::constraintWithItem(
            content, ui::LayoutAttribute::Bottom, ui::LayoutRelation::Equal, cell->lblDatetime,
            ui::LayoutAttribute::Bottom, 1, kReviewBottomGap));

        cell->bottomSeparatorLine = ui::View::create({0, 109, kReviewCellWidth, 1});
        cell->bottomSeparatorLine->setBackgroundColor(gfx::RGB(224, 220, 210));
        content->addSubview(cell->bottomSeparatorLine);
        // The cell is put together in code, so its awake step is called here, once the views
        // exist.
        cell->awakeFromNib();
        return {ui::Value(cell)};
    });
}

std::shared_ptr<RLUserReviewCell> RLUserReviewCell::create() {
    registerNib();
    return ui::Nib::loadObject<RLUserReviewCell>(kClassName);
}

void RLUserReviewCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::white());
}

RLUserReviewRow RLUserReviewCell::row() const {
    // A full row is taken as it is. Otherwise `data` is read as a bare review, which leaves isLast
    // false and indexRow 0.
    if (auto given = data.get<RLUserReviewRow>()) return *given;
    RLUserReviewRow read;
    read.review = data.object<RLReview>();
    return read;
}

bool RLUserReviewCell::onOwnList() const {
    // A cell whose controller is not a review list counts as not being on the own list. layoutUI
    // takes the row's bottom from the date, so this answer moves the like count but not the bottom
    // edge.
    auto list = std::dynamic_pointer_cast<RLUserReviewListViewController>(viewController());
    return list && list->isOwnList();
}

void RLUserReviewCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    const auto shown = row();
    const auto& review = shown.review;
    // Cells are reused, so every field is written even when its value is missing; otherwise a row
    // without a place, text or date would show those of the row before.
    lblReviewName->setText(review && review->poi ? review->poi->name : "");
    imvRating->setRating(review ? review->rating : 0);
    lblReview->setText(review ? review->text.value_or("") : "");
    lblDatetime->setText(review && review->date ? DateFormat::stringWithDateFormat(*review->date, kDateFormat) : "");
    lblCount->setText(Ostra::localizedCount("N_LIKES_PLURAL", review ? review->likedCount : 0));
    btnPOI->tag = shown.indexRow;
    const bool own = onOwnList();
    ImvEdit->setHidden(!own);
    // On a row 320 wide the edit mark starts at 320 - 15 - 14 = 291. With the mark shown the count
    // ends at 291 - 6 = 285; with it hidden, the constant -14 moves the end to 305, the right
    // margin, filling the mark's place.
    likeCountConstraint->setConstant(own ? kCountGapWithEdit : kCountGapWithoutEdit);
    bottomSeparatorLine->setHidden(!shown.isLast);
    RLTableViewCell::updateUI();
}

// Depends on the text and the constraint's constant that updateUI sets, so those must be in place
// first.
void RLUserReviewCell::layoutUI() {
    const double width = contentView()->bounds().width() > 0 ? contentView()->bounds().width() : kReviewCellWidth;
    const double textWidth = width - 2 * kReviewCellMargin;
    // An empty text takes no height at all. Other heights are rounded up so that a fraction of a
    // point does not cut the last line.
    const double textHeight =
        lblReview->text().empty() ? 0 : std::ceil(lblReview->sizeThatFits({textWidth, 10000}).height);
    lblReview->setFrame({kReviewCellMargin, kReviewTextTop, textWidth, textHeight});
    // The gap of 8 applies only below a text. A text 18 high puts the date line at 58 + 18 + 8 =
    // 84, while an empty one puts it at 58.
    const double lineY = lblReview->frame().maxY() + (textHeight > 0 ? 8 : 0);
    lblDatetime->setFrame({kReviewCellMargin, lineY, 150, 15});
    ImvEdit->setFrame({width - kReviewCellMargin - kReviewEditSide, lineY, kReviewEditSide, kReviewEditSide});
    const double countRight = ImvEdit->frame().x() - likeCountConstraint->constant();
    // The frame is placed by its right edge and the text is right-aligned, so a longer count grows
    // to the left.
    lblCount->setFrame({countRight - 120, lineY, 120, 15});
    // With the date line at 84 the bottom is 84 + 15 + 12 = 111, and the separator takes the last
    // point, from 110.
    const double bottom = lblDatetime->frame().maxY() + kReviewBottomGap;
    bottomSeparatorLine->setFrame({0, bottom - 1, width, 1});
}

double RLUserReviewCell::heightWithData(const ui::Value& data, const std::shared_ptr<ui::TableView>& tableView) {
    RL_ASSERT_MAIN_THREAD();
    auto cell = sizingCellForTableView<RLUserReviewCell>(tableView);
    // Without a sizing cell there is nothing to measure, and the row gets a height of 1.
    if (!cell) return 1;
    cell->data = data;
    cell->updateUIHeight();
    // The text wraps by width, so the table's own width is used; 320 stands in while the table has
    // none.
    const double width = tableView && tableView->bounds().width() > 0 ? tableView->bounds().width() : kReviewCellWidth;
    const double height = cell->fittingHeightForWidth(width) + 1;
    // The sizing cell serves later measurements too, so it is emptied and does not go on holding
    // this row's data.
    cell->data = ui::Value();
    return height;
}
