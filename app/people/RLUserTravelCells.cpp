/*
 * Builds and fills three kinds of table row: a trip with its cover, a trip count in a rounded
 * badge, and a hint for an empty or failed trip list. Each create makes the views at fixed frames
 * for a 320 wide row and keeps constraints whose constants updateUI later changes. Those constants
 * also serve as stored sizes from which frames are worked out, in layoutUI for the trip row and in
 * updateUI itself for the other two. So the properties have to be set first, then updateUI called.
 */
#include "app/people/RLUserTravelCells.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/TripDates.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/widgets/RLNumberFormatter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kTravelRowWidth = 320;
// Other frames are derived from this one: its right edge is at 310 and its bottom at 167.
const ui::Rect kTravelCoverFrame{10, 8, 300, 159};

// Fixes one attribute of a view to a number, with no second view involved. The constraint is
// returned so that the caller can change its constant later.
std::shared_ptr<ui::LayoutConstraint> travelConstant(const std::shared_ptr<ui::View>& view, ui::LayoutAttribute attribute,
                                                     double constant) {
    auto constraint = ui::LayoutConstraint::constraintWithItem(view, attribute, ui::LayoutRelation::Equal, nullptr,
                                                               ui::LayoutAttribute::NotAnAttribute, 1, constant);
    view->addConstraint(constraint);
    return constraint;
}

std::shared_ptr<ui::Label> travelLabel(const ui::Rect& frame, gfx::FontPtr font, gfx::Color color) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = color;
    return label;
}

}  // namespace

// ---- A trip ----

std::shared_ptr<RLUserTravelCell> RLUserTravelCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLUserTravelCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setFrame(ui::Rect(0, 0, kTravelRowWidth, 175));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::RGB(251, 247, 237));
    cell->tripCoverImageView = ui::ImageView::create(kTravelCoverFrame);
    // Aspect fill can draw past the frame, so the cover also has to clip.
    cell->tripCoverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    cell->tripCoverImageView->setClipsToBounds(true);
    // The texts stay readable over a bright cover.
    cell->tripCoverMaskView = ui::View::create(
        ui::Rect(kTravelCoverFrame.x(), kTravelCoverFrame.maxY() - 80, kTravelCoverFrame.width(), 80));
    cell->tripCoverMaskView->setBackgroundColor(gfx::Color(0, 0, 0, 0.35));
    cell->iconImage = ui::ImageView::create(ui::Rect(kTravelCoverFrame.maxX() - 44, kTravelCoverFrame.y(), 39, 39));
    // At the full text width the name runs from 20 to 280 and would pass under the mark, which
    // starts at 266. The narrower width of 220 ends at 240, clear of it.
    cell->tripnameLabel = travelLabel(ui::Rect(20, 100, kTextWidth, 20), gfx::Font::boldSystemFontOfSize(16),
                                      gfx::Color::white());
    cell->tripnameLabel->numberOfLines = 2;
    cell->tripnameLabel->lineBreakMode = gfx::LineBreakMode::WordWrap;
    cell->dateLabel = travelLabel(ui::Rect(20, 124, kTextWidth, 16), gfx::Font::systemFontOfSize(11),
                                  gfx::RGB(235, 235, 235));
    cell->infoLabel = travelLabel(ui::Rect(20, 142, kTextWidth, 16), gfx::Font::systemFontOfSize(11),
                                  gfx::RGB(235, 235, 235));
    cell->synacBtn = ui::Button::create(ui::Rect(kTravelCoverFrame.maxX() - 40, 120, 32, 32));
    cell->synacPauseBtn = ui::Button::create(ui::Rect(kTravelCoverFrame.maxX() - 40, 120, 32, 32));
    // The order is the stacking order: the cover lies at the bottom, the dark mask over it, and
    // the mark, texts and buttons on top.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
             cell->tripCoverImageView, cell->tripCoverMaskView, cell->iconImage, cell->tripnameLabel, cell->dateLabel,
             cell->infoLabel, cell->synacBtn, cell->synacPauseBtn})
        content->addSubview(view);
    // The starting constants match the frames above. From here on updateUI writes them and
    // layoutUI reads them.
    cell->labelNameConstraint = travelConstant(cell->tripnameLabel, ui::LayoutAttribute::Height, 20);
    cell->infoConstraintWidth = travelConstant(cell->dateLabel, ui::LayoutAttribute::Width, kTextWidth);
    return cell;
}

// The steps depend on each other: the mark decides the text width, and the width decides how high
// the name becomes. Moving the name's measurement ahead of the mark would use the previous row's
// width.
void RLUserTravelCell::updateUI() {
    RL_ASSERT_MAIN_THREAD();
    // 1. The mark: "best" wins over "hot".
    iconImage->setHidden(true);
    if (trip && trip->isHotTrip) {
        iconImage->setHidden(false);
        iconImage->setImage(ui::imageNamed("trip_list_hot_icon_cn.png"));
    }
    // Runs after the hot check and overwrites its picture, so a trip that is both shows the best
    // mark.
    if (trip && trip->isFeaturedTrip) {
        iconImage->setHidden(false);
        iconImage->setImage(ui::imageNamed("trip_list_best_icon_cn.png"));
    }
    // 2.
    infoConstraintWidth->setConstant(iconImage->isHidden() ? kTextWidth : kTextWidthWithMark);
    // 3. The name, at most 40 high.
    const std::string name = trip ? trip->name().value_or("") : std::string();
    tripnameLabel->setText(name);
    // Measured with the label's own font, line breaking and current width, so the result fits what
    // the label will draw.
    const double needed =
        gfx::TextMeasurer::currentShared()
            ->sizeOfText(name, *tripnameLabel->font(), gfx::Size(infoConstraintWidth->constant(), 0), tripnameLabel->lineBreakMode)
            .height;
    // Rounded up so that no part of a line is cut off, then capped: 38.2 becomes 39, while 57.3
    // becomes 40.
    labelNameConstraint->setConstant(std::min(kNameMaxHeight, std::ceil(needed)));
    // The name is already empty here. The other two texts are cleared as well, so that a reused
    // cell doesn't show those of an earlier trip.
    if (!trip) {
        dateLabel->setText("");
        infoLabel->setText("");
        RLTableViewCell::updateUI();
        return;
    }
    // 4. "date   days   views".
    const std::string date = TripDates::rowStartText(*trip);
    const std::string days = Ostra::pluralStringForNumber(static_cast<uint64_t>(trip->daysShown()),
                                                          core::localized("N_DAYS_TRIP_PLURAL"));
    // Gets the count and its abbreviated text, unlike the likes, comments and bookmarks below,
    // which pass the number alone.
    const std::string views = Ostra::localizedCount("N_VIEWS_PLURAL", trip->viewTripCount,
                                                    RLNumberFormatter::abbreviationStringWithNumber(trip->viewTripCount));
    dateLabel->setText(core::format("%@   %@   %@", date, days, views));
    // 5. The cover; the loaded picture goes to this row's cover only.
    auto placeholder = ui::imageNamed("trip_list_cell_bg");
    if (trip->coverUrl) {
        // The picture may arrive after the cell is gone, so the callback holds it weakly and then
        // does nothing.
        std::weak_ptr<RLUserTravelCell> weak = sharedAs<RLUserTravelCell>();
        ZQNetworking::setImageWithURL(tripCoverImageView, trip->coverUrl->absoluteString(), placeholder,
                                      [weak](const auto&, const auto&, ZQNetworking::ImagePtr picture) {
                                          if (auto self = weak.lock()) self->tripCoverImageView->setImage(picture);
                                      });
    } else {
        // A reused cell may still be waiting for an earlier trip's cover. That request is
        // cancelled first, or its picture could replace the placeholder.
        ZQNetworking::cancelImageRequestOperation(tripCoverImageView);
        tripCoverImageView->setImage(placeholder);
    }
    // 6.
    infoLabel->setText(core::format("%@  /  %@  /  %@", Ostra::localizedCount("N_LIKES_PLURAL", trip->likeTripCount),
                                    Ostra::localizedCount("TRIP_N_COMMENTS_PLURAL", trip->commentTripCount),
                                    Ostra::localizedCount("N_BOOKMARKS_PLURAL", trip->recommenCount())));
    // 7.
    synacBtn->setHidden(true);
    synacPauseBtn->setHidden(true);
    RLTableViewCell::updateUI();
}

// Stacks the texts upwards from the bottom of the cover, so a taller name grows up and leaves the
// lines below in place. It relies on the constants that updateUI has set.
void RLUserTravelCell::layoutUI() {
    const double width = infoConstraintWidth->constant();
    const double nameHeight = labelNameConstraint->constant();
    // 167 - 8 = 159. The info line then covers 143 to 159 and the date 125 to 141. A name 20 high
    // starts at 101 and one 40 high at 81; both end at 121.
    const double bottom = kTravelCoverFrame.maxY() - 8;
    infoLabel->setFrame(ui::Rect(20, bottom - 16, width, 16));
    dateLabel->setFrame(ui::Rect(20, bottom - 34, width, 16));
    tripnameLabel->setFrame(ui::Rect(20, bottom - 38 - nameHeight, width, nameHeight));
}

// ---- The count row ----

std::shared_ptr<RLUserTravelHeaderCell> RLUserTravelHeaderCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLUserTravelHeaderCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setFrame(ui::Rect(0, 0, kTravelRowWidth, 48));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->contentView()->setBackgroundColor(gfx::RGB(251, 247, 237));
    cell->tripCountInfoView = ui::View::create(ui::Rect(10, 10, 60, 30));
    cell->tripCountInfoView->setBackgroundColor(gfx::RGB(77, 201, 213));
    // Half the badge's height of 30, for round ends.
    cell->tripCountInfoView->layer()->cornerRadius = 15;
    auto caption = travelLabel(ui::Rect(12, 0, 40, 30), gfx::Font::systemFontOfSize(12), gfx::Color::white());
    caption->setText(core::localized("PROFILE_TRIP_COUNT"));
    cell->tripCountLab = travelLabel(ui::Rect(0, 0, 30, 30), Gotham::gothamBookWithSize(13), gfx::Color::white());
    cell->tripCountLab->textAlignment = gfx::TextAlignment::Right;
    cell->tripCountInfoView->addSubview(caption);
    cell->tripCountInfoView->addSubview(cell->tripCountLab);
    cell->contentView()->addSubview(cell->tripCountInfoView);
    // A starting width only; updateUI replaces it once the number is known.
    cell->tripCountInfoViewWidthConstraint = travelConstant(cell->tripCountInfoView, ui::LayoutAttribute::Width, 60);
    return cell;
}

// The badge grows with the number: 60 is kept for the caption and the margins, and the text's
// width is added to it.
void RLUserTravelHeaderCell::updateUI() {
    const std::string text = core::format("%d", tripCounts);
    tripCountLab->setText(text);
    auto font = Gotham::gothamBookWithSize(13);
    tripCountLab->setFont(font);
    // Measured in the same font the label was just given, and rounded up so that the last digit
    // isn't cut off.
    const double width = std::ceil(gfx::TextMeasurer::currentShared()->lineWidth(text, *font));
    tripCountInfoViewWidthConstraint->setConstant(width + 60);
    const ui::Rect info = tripCountInfoView->frame();
    // The width goes into the frame as well as the constraint, so the two agree at once.
    tripCountInfoView->setFrame(ui::Rect(info.x(), info.y(), width + 60, info.height()));
    // The x position always comes to 48, with 12 left free on the right. For a text 15 wide the
    // badge is 75 and the label runs from 48 to 63.
    tripCountLab->setFrame(ui::Rect(width + 60 - 12 - width, 0, width, info.height()));
    RLTableViewCell::updateUI();
}

// ---- The no-trips hint ----

std::shared_ptr<RLUserTravelTipCell> RLUserTravelTipCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLUserTravelTipCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setFrame(ui::Rect(0, 0, kTravelRowWidth, 230));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->contentView()->setBackgroundColor(gfx::RGB(251, 247, 237));
    cell->tipLabel = travelLabel(ui::Rect(30, 20, kTravelRowWidth - 60, 60), gfx::Font::systemFontOfSize(14),
                                 gfx::RGB(120, 120, 120));
    // Zero means no limit on the number of lines, so a long translation can wrap.
    cell->tipLabel->numberOfLines = 0;
    cell->tipLabel->textAlignment = gfx::TextAlignment::Center;
    cell->image = ui::ImageView::withImage(ui::imageNamed("trip_edit_cover_default"));
    // 110 on each side of a 100 wide picture centres it in the 320 wide row.
    cell->image->setFrame(ui::Rect(110, 90, 100, 70));
    cell->image->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Another user's page: a journal with a pin, not an empty frame.
    cell->image1 = ui::ImageView::withImage(ui::imageNamed("destination_place_trip_empty"));
    cell->image1->setFrame(ui::Rect(110, 55 + 90, 100, 70));
    cell->image1->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->tipLabel);
    cell->contentView()->addSubview(cell->image);
    cell->contentView()->addSubview(cell->image1);
    // The constant is an offset from y 90, the top of the first picture, not from the top of the
    // row. With 55 the second picture starts at 145.
    cell->image1Constraint = travelConstant(cell->image1, ui::LayoutAttribute::Top, 55);
    return cell;
}

void RLUserTravelTipCell::updateUI() {
    // A failed load goes before everything else, whoever the user is. Both pictures are hidden,
    // and each branch below sets both again, so a cell reused after a failure recovers.
    if (loadFailed) {
        tipLabel->setText(core::localized("TRIPS_NOT_LOADED"));
        image->setHidden(true);
        image1->setHidden(true);
        return;
    }
    tipLabel->setText(core::localized(isSelf ? "NO_TRIPS_SELF" : "NO_TRIPS_FRIENDS"));
    // The limit itself counts as short: a height of 500 takes one of the branches below, 501 this
    // one. On a tall screen the own page shows both pictures and another user's page only the
    // second.
    if (ui::Screen::mainScreen().bounds().height() > kShortScreenHeight) {
        image1Constraint->setConstant(55);
        image->setHidden(!isSelf);
        image1->setHidden(false);
    } else if (isSelf) {
        image1->setHidden(true);
        image->setHidden(false);
        // The second picture is hidden in this case, so the offset moves nothing that can be seen.
        image1Constraint->setConstant(-45);
    } else {
        image1->setHidden(false);
        image->setHidden(true);
        // Another user's page on a short screen: the second picture moves up by 15 from its
        // tall-screen place, from y 145 to 130.
        image1Constraint->setConstant(40);
    }
    const ui::Rect frame = image1->frame();
    // Carries the chosen offset into the frame: 55 gives y 145, 40 gives 130 and -45 gives 45. It
    // has to come after the branches that set the constant.
    image1->setFrame(ui::Rect(frame.x(), 90 + image1Constraint->constant(), frame.width(), frame.height()));
    RLTableViewCell::updateUI();
}
