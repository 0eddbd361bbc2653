/*
 * Builds a tip row's views once, at fixed positions, and refills them from the tip on each
 * updateUI. create runs build before handing the cell out, and updateUI uses the views without
 * null checks, so it must not run on a cell that skipped build. Both outcomes of each choice are
 * written (cover shown or hidden, mark turning or still, badge shown or hidden), so a row updated
 * again does not keep its previous state.
 */
#include "app/place/RLTipEditCell.h"

#include <algorithm>
#include <cfloat>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+Rotation.h"
#include "app/category/UIView+shadow.h"
#include "app/model/RLReview.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

std::shared_ptr<RLTipEditCell> RLTipEditCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLTipEditCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->build();
    return cell;
}

void RLTipEditCell::build() {
    // The shadow strip starts at y 92, so clipping hides it in a row 91 high and shows 14 of its
    // 15 points in one 106 high.
    setClipsToBounds(true);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto view = contentView();
    auto top = ui::ImageView::create({15, 0, 290, 3});
    top->setImage(ui::imageNamed("tipcell_bg_top"));
    top->setBackgroundColor(gfx::Color::clear());
    view->addSubview(top);
    auto panel = ui::View::create({15, 3, 290, 89});
    panel->setBackgroundColor(gfx::Color::white());
    view->addSubview(panel);
    content = OstraLabel::create({kContentX, kContentY, kContentWidth, kContentHeight});
    content->setBackgroundColor(gfx::Color::clear());
    content->setFont(Gotham::gothamBookWithSize(14, true));
    content->setTextColor(gfx::RGB(92, 92, 92));
    view->addSubview(content);
    timeLabel = OstraImageLabel::create<OstraTimeLabel>({25, 67, 150, 15});
    timeLabel->removeButton();
    view->addSubview(timeLabel);
    // Added after the text so that it draws on top; updateUI moves it into place before showing
    // it.
    contentCover = ui::ImageView::create({0, 0, kCoverWidth, kCoverHeight});
    contentCover->setImage(ui::imageNamed("omission.png"));
    contentCover->setHidden(true);
    view->addSubview(contentCover);
    syncIdentifier = ui::ImageView::create({5, 36, 20, 20});
    syncIdentifier->setBackgroundColor(gfx::Color::clear());
    view->addSubview(syncIdentifier);
    tagButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    tagButton->setBackgroundColor(gfx::Color(242.0 / 255, 242.0 / 255, 242.0 / 255));
    tagButton->setTitleColor(gfx::RGB(74, 189, 204), ui::ControlStateNormal);
    tagButton->setImage(ui::imageNamed("tip_icon"), ui::ControlStateNormal);
    tagButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    tagButton->titleLabel()->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    tagButton->contentEdgeInsets = ui::EdgeInsets{0, 15, 0, 15};
    tagButton->titleEdgeInsets = ui::EdgeInsets{0, 4, 0, 0};
    tagButton->setHidden(true);
    view->addSubview(tagButton);
    auto shadow = ui::ImageView::create({0, 92, 320, 15});
    shadow->setImage(ui::imageNamed("waypoint_cell_shadow.png"));
    view->addSubview(shadow);
}

void RLTipEditCell::updateUI() {
    RLTableViewCell::updateUI();
    if (!tip) tip = data.object<RLReview>();
    const std::string text = tip && tip->text ? *tip->text : "";
    content->displayText(text, kContentWidth, kContentHeight);
    const auto font = content->label()->font();
    // Measured at the same width but without a height limit, to learn whether text is cut: 68
    // points against a box of 55 shows the cover, exactly 55 does not.
    const double needed =
        OstraLabel::sizeForText(text, font, content->label()->lineBreakMode, kContentWidth, DBL_MAX).height;
    if (needed > content->bounds().height()) {
        const auto frame = content->frame();
        // With the text frame as built (25, 10, 250, 55), x = 25 + 250 - 40 = 235 and y = 10 + 55
        // - 14 - 4 = 47.
        contentCover->setFrame({frame.x() + frame.width() - kCoverWidth, frame.y() + frame.height() - kCoverHeight - 4,
                                kCoverWidth, kCoverHeight});
        contentCover->setHidden(false);
    } else {
        contentCover->setHidden(true);
    }
    timeLabel->setText(tip && tip->date ? DateFormat::stringWithDateFormat(*tip->date, "yyyy-MM-dd HH:mm") : "");

    // Stopped whatever the new state is, so a finished upload leaves no turning mark and a running
    // one starts afresh.
    Rotation::stopRotate(syncIdentifier);
    if (tip && tip->syncing) {
        syncIdentifier->setImage(ui::imageNamed("syncing.png"));
        Rotation::startRotate(syncIdentifier);
    } else {
        syncIdentifier->setImage(tip && !tip->needSyncToServer() ? ui::imageNamed("synced.png") : nullptr);
    }

    const auto names = tip ? tip->tagsName() : std::nullopt;
    if (!names || names->empty()) {
        tagButton->setHidden(true);
        return;
    }
    tagButton->setHidden(false);
    tagButton->setTitle(core::localizedFormat("TIP_TAGS_FORMAT", *names), ui::ControlStateNormal);
    tagButton->sizeToFit();
    const auto fitted = tagButton->frame().size;
    // The right edge stays at 295 and the badge grows leftwards: a fitted width of 60 gives 90 at
    // x 205, while 100 is capped to 115 at x 180 and a long title loses its tail.
    const double width = std::min(fitted.width + 30, 115.0);
    tagButton->setFrame({295 - width, 63, width, fitted.height + 10});
    Shadow::roundLeftRight(tagButton);
}
