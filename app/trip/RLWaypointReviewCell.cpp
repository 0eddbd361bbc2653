/*
 * Builds, measures and fills the table row that shows one tip. The factory given to registerNib
 * makes the subviews for a row 90 high and ties the place button to onPOIClick, and awakeFromNib
 * styles the views that exist by then. The tip in `data` is read afresh by updateUI for the
 * content, by layoutUI for the frames and by onPOIClick for the place to open. layoutUI takes its
 * height from heightWithDate, so whoever sizes the row has to use that function too, or the card
 * and the strip miss the row's lower edge.
 */
#include "app/trip/RLWaypointReviewCell.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/RLReview.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Shared by the nib and layoutUI, so that laying a row out changes the height of its text label
// but not its top.
constexpr double kTextTop = 44;

// Used both to measure (heightWithDate) and to draw (awakeFromNib). If the two fonts differed, the
// row height would no longer match the text.
gfx::FontPtr reviewContentFont() { return Gotham::gothamBookWithSize(14, Gotham::chineseInterface()); }

// The tip's text breaks between any two characters and is measured the way
// it is drawn, so no line is ever cut off the row.
constexpr gfx::LineBreakMode kContentBreak = gfx::LineBreakMode::CharWrap;

}  // namespace

void RLWaypointReviewCell::registerNib() {
    ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
        auto cell = std::make_shared<RLWaypointReviewCell>(ui::TableViewCellStyle::Default, kClassName);
        cell->setFrame({0, 0, 320, 90});
        auto content = cell->contentView();
        cell->card = ui::View::create({15, 0, 290, 90 - kBarHeight});
        cell->card->setBackgroundColor(gfx::Color::white());
        content->addSubview(cell->card);
        cell->poiImageView = ui::ImageView::create({25, 14, 16, 18});
        cell->poiImageView->setContentMode(ui::ContentMode::Center);
        content->addSubview(cell->poiImageView);
        cell->poiLabelView = ui::Label::create({45, 12, 150, 22});
        cell->poiLabelView->textColor = gfx::RGB(74, 189, 204);
        cell->poiLabelView->setFont(Gotham::defaultWithSize(13));
        cell->poiLabelView->lineBreakMode = gfx::LineBreakMode::TruncateTail;
        content->addSubview(cell->poiLabelView);
        // Added after the icon and the name so that it lies over both: it spans x 15 to 205, while
        // they end at 41 and 195.
        cell->poiBtn = ui::Button::create({15, 6, 190, 34});
        cell->poiBtn->accessibilityLabel = "tip place";
        content->addSubview(cell->poiBtn);
        cell->reviewView = HXFloatRatingView::create({205, 15, 85, 15});
        cell->reviewView->setEmptySelectedImage(NoCache::imageNamedWithoutCache("dest_review_star.png"));
        cell->reviewView->setFullSelectedImage(NoCache::imageNamedWithoutCache("dest_review_star_hl.png"));
        cell->reviewView->userInteractionEnabled = false;
        content->addSubview(cell->reviewView);
        cell->contentLabel = ui::Label::create({41, kTextTop, kTextWidth, 20});
        cell->contentLabel->numberOfLines = 0;
        cell->contentLabel->lineBreakMode = kContentBreak;
        content->addSubview(cell->contentLabel);
        cell->bar = ui::ImageView::create({0, 90 - kBarHeight, 320, kBarHeight});
        cell->bar->setImage(NoCache::imageNamedWithoutCache("waypoint_cell_shadow.png"));
        content->addSubview(cell->bar);
        // The cell holds the button and the button holds this action, so a strong capture would
        // form a cycle and the cell would never be freed.
        std::weak_ptr<RLWaypointReviewCell> weak = cell;
        cell->poiBtn->addAction(
            [weak](auto&&...) {
                if (auto self = weak.lock()) self->onPOIClick();
            },
            ui::ControlEventTouchUpInside);
        return {ui::Value(cell)};
    });
    ui::ClassRegistry::shared().registerClass<RLWaypointReviewCell, ui::TableViewCell>(kClassName);
}

double RLWaypointReviewCell::heightWithDate(const std::shared_ptr<RLReview>& tip) {
    const std::string text = tip && tip->text ? *tip->text : "";
    // A missing tip, a missing text and an empty text all give the bare row.
    if (text.empty()) return 90;
    // Every line whole, the last one too: a label drops a line it has no
    // full line height for.
    return 90 + std::ceil(gfx::TextMeasurer::current()
                              .sizeOfText(text, *reviewContentFont(), {kTextWidth, 0}, kContentBreak)
                              .height);
}

void RLWaypointReviewCell::awakeFromNib() {
    RLTableViewCell::awakeFromNib();
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(gfx::Color::clear());
    contentLabel->setBackgroundColor(gfx::Color::clear());
    contentLabel->setFont(reviewContentFont());
    contentLabel->textColor = gfx::RGB(153, 153, 153);
}

void RLWaypointReviewCell::updateUI() {
    auto tip = data.object<RLReview>();
    // Absent values are written as well, as 0, an empty string or a null picture; otherwise a
    // reused row would go on showing parts of its previous tip.
    reviewView->setRating(tip ? tip->rating : 0);
    auto poi = tip ? tip->poi : nullptr;
    poiLabelView->setText(poi ? poi->name : "");
    auto icon = poi ? poi->smallIconImage() : std::nullopt;
    poiImageView->setImage(icon ? NoCache::imageNamedWithoutCache(*icon) : nullptr);
    contentLabel->setText(tip && tip->text ? *tip->text : "");
    RLTableViewCell::updateUI();
}

void RLWaypointReviewCell::layoutUI() {
    // For a text 50.2 high the row is 90 + 51 = 141: the label runs from 44 to 95, the card ends
    // at 123 and the strip fills 123 to 141. Without text the label's height is 0.
    const double height = heightWithDate(data.object<RLReview>());
    auto text = contentLabel->frame();
    contentLabel->setFrame({text.origin.x, kTextTop, kTextWidth, height - 90});
    card->setFrame({15, 0, 290, height - kBarHeight});
    bar->setFrame({0, height - kBarHeight, 320, kBarHeight});
}

void RLWaypointReviewCell::updateBottombar(bool show) { bar->setHidden(!show); }

void RLWaypointReviewCell::onPOIClick() {
    // Logged ahead of the checks, so a tap on a row without a place is counted too.
    outside::Analytics::event("旅程预览页点击", "点评中的POI", Json::object());
    auto tip = data.object<RLReview>();
    if (!tip || !tip->poi) return;
    auto screen = ScreenByName::make("RLDestinationPOIViewController", {{"poi", ui::Value(tip->poi)}}, kClassName);
    if (!screen) return;
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    auto nav = visible ? visible->navigationController() : nullptr;
    if (nav) nav->pushViewController(screen, true);
}
