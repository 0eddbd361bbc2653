/*
 * Lays out one tip as a card whose height follows its text. create builds the subviews with
 * provisional frames, then updateUI fills them from the tip and places each part below the text
 * from the bottom edge of the one above. heightWithTip works out the row height without a cell, so
 * its font, width and paddings have to be kept in step with that layout.
 */
#include "app/trip/RLTripTipCell.h"

#include <cfloat>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/RLReview.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kTextWidth = 270;

// Used both by the content label and by the measuring in heightWithTip; a change to only one of
// them would make rows too tall or too short for their text.
gfx::FontPtr contentFont() { return Gotham::gothamBookWithSize(14, Gotham::chineseInterface()); }

}  // namespace

RLTripTipCell::RLTripTipCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : RLTableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<RLTripTipCell> RLTripTipCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLTripTipCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->initWithStyle();
    return cell;
}

// Runs from create, not from the constructor, which leaves the subview pointers null; updateUI and
// hasTimeLine need them set.
void RLTripTipCell::initWithStyle() {
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    auto view = contentView();
    top = ui::ImageView::create({15, 0, 290, 3});
    top->setImage(ui::imageNamed("tipcell_bg_top"));
    view->addSubview(top);
    bg = ui::View::create({15, 3, 290, 89});
    bg->setBackgroundColor(gfx::Color::white());
    view->addSubview(bg);
    content = OstraLabel::create({25, 10, kTextWidth, 0});
    content->setBackgroundColor(gfx::Color::clear());
    content->setFont(contentFont());
    content->setTextColor(gfx::RGB(92, 92, 92));
    view->addSubview(content);
    timeLabel = OstraImageLabel::create<OstraTimeLabel>({25, 67, 150, 15});
    timeLabel->removeButton();
    view->addSubview(timeLabel);
    shadow = ui::ImageView::create({0, 92, 320, 18});
    shadow->setImage(NoCache::imageNamedWithoutCache("waypoint_cell_shadow.png"));
    view->addSubview(shadow);
    bottomBar = ui::View::create({15, 89, 290, 3});
    bottomBar->setBackgroundColor(gfx::RGB(231, 231, 231));
    view->addSubview(bottomBar);
}

double RLTripTipCell::heightWithTip(const std::shared_ptr<RLReview>& tip) {
    const std::string text = tip && tip->text ? *tip->text : "";
    const double h =
        text.empty()
            ? 0
            : OstraLabel::sizeForText(text, contentFont(), gfx::LineBreakMode::WordWrap, kTextWidth, DBL_MAX).height;
    // A tip without text, or no tip, gives 74; a text 34 high gives 108.
    return h + 10 + 15 + 15 + 16 + 18;
}

void RLTripTipCell::updateUI() {
    if (!tip) tip = data.object<RLReview>();
    content->displayText(tip && tip->text ? *tip->text : "", kTextWidth, DBL_MAX);
    std::string when;
    if (tip && tip->date) when = DateFormat::stringWithDateFormat(*tip->date, "yyyy-MM-dd HH:mm");
    timeLabel->setText(when);
    timeLabel->setFrame({25, content->frame().maxY() + 15, 150, 15});
    auto card = bg->frame();
    // The card's y is taken off to turn a bottom edge into a height. With a text 34 high the text
    // ends at 44, the time at 74 and the card at 87, so the card is 84 high.
    bg->setFrame({card.origin.x, card.origin.y, card.size.width, timeLabel->frame().maxY() + 13 - card.origin.y});
    bottomBar->setFrame({15, bg->frame().maxY() - 3, 290, 3});
    shadow->setFrame({0, bg->frame().maxY(), 320, 18});
    RLTableViewCell::updateUI();
}

// Hides the strip only; heightWithTip counts its 18 points either way.
void RLTripTipCell::hasTimeLine(bool show) { shadow->setHidden(!show); }
