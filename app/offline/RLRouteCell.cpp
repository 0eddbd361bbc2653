/*
 * Shows one route as a card with cover, texts and a status badge, and follows its download while
 * the cell holds it. setRoute takes the cell off the store's receivers for the old route, adds it
 * for the new one, then fills the texts and the badge; prepareForReuse lets the route go again.
 * The badge and its tap both go by the status in the store. layoutText places the texts and runs
 * again on layout, since the room on the right shrinks while the delete button shows. Cells are
 * made with create, as build needs the shared pointer.
 */
#include "app/offline/RLRouteCell.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIView+Rotation.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RouteDownloadControls.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kRouteCardX = 15, kRouteCardY = 15, kRouteCardWidth = 290, kRouteCardHeight = 91;
constexpr double kRouteBadgeSide = 26, kRouteBadgeTouchMargin = 30;
// The offline name starts 18 further right, for the 14-point flag and a gap of 4, and is 18
// narrower (142 against 160), so both names end at x = 263 in the card.
constexpr double kRouteTextX = 103, kRouteOfflineNameX = 121;
constexpr double kRouteNameWidth = 160, kRouteOfflineNameWidth = 142, kRouteNameHeight = 25;
// The subtitle's width, one line of it, and the shadow line under the texts.
constexpr double kRouteSubtitleWidth = 177, kRouteSubtitleLine = 15, kRouteTextBottom = 66;
// Room between the card's texts and the delete button while it shows.
constexpr double kRouteDeleteGap = 6;
// What shows where the cover is missing: the card's own sand colour.
const auto kRouteNoCoverColor = gfx::Color::fromBytes(229, 222, 205);
const auto kRouteSubtitleColor = gfx::Color::fromBytes(120, 120, 120);

std::shared_ptr<RLOfflineRouteManager> rowStore() { return RLOfflineRouteManager::sharedOfflineRouteManager(); }

}  // namespace

RLRouteCell::RLRouteCell(const std::string& reuseIdentifier)
    : OstraSwipeCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

RLRouteCell::~RLRouteCell() = default;

std::shared_ptr<RLRouteCell> RLRouteCell::create() { return create(kReuseIdentifier); }

std::shared_ptr<RLRouteCell> RLRouteCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RLRouteCell>(reuseIdentifier);
    cell->build();
    return cell;
}

void RLRouteCell::build() {
    // A second call would add all the views again.
    if (built_) return;
    built_ = true;
    setBackgroundColor(gfx::Color::clear());
    auto content = contentView();
    cardView = ui::View::create({kRouteCardX, kRouteCardY, kRouteCardWidth, kRouteCardHeight});
    cardView->setBackgroundColor(gfx::Color::colorWithWhite(1));
    content->addSubview(cardView);

    coverImageView = ui::ImageView::create({0, 0, kRouteCardHeight, kRouteCardHeight});
    coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView->setClipsToBounds(true);
    coverImageView->setBackgroundColor(kRouteNoCoverColor);
    cardView->addSubview(coverImageView);

    routeIconView = ui::ImageView::create({kRouteTextX, 11, 14, 14});
    routeIconView->setImage(ui::imageNamed("route_cell_flag"));
    routeIconView->setHidden(true);
    cardView->addSubview(routeIconView);

    nameLabel = ui::Label::create({kRouteTextX, 6, 160, 25});
    nameLabel->setFont(gfx::Font::boldSystemFontOfSize(18));
    nameLabel->textColor = nameColor();
    // A name too long for one line takes two (layoutText); only a longer one ends in an ellipsis.
    nameLabel->numberOfLines = 2;
    nameLabel->fit = ui::LabelFit::MayShortenContent;
    cardView->addSubview(nameLabel);

    subtitleLabel = ui::Label::create({kRouteTextX, 31, kRouteSubtitleWidth, 32});
    subtitleLabel->setFont(gfx::Font::systemFontOfSize(12));
    subtitleLabel->textColor = kRouteSubtitleColor;
    subtitleLabel->numberOfLines = 2;
    // Under a name of two lines the subtitle has one: a long one ends in an ellipsis there.
    subtitleLabel->fit = ui::LabelFit::MayShortenContent;
    cardView->addSubview(subtitleLabel);

    shadowView = ui::ImageView::create({kRouteTextX, kRouteTextBottom, kRouteSubtitleWidth, 1});
    shadowView->setImage(ui::imageNamed("route_shadow_line"));
    cardView->addSubview(shadowView);

    downloadIconView = ui::ImageView::create({kRouteTextX, 72, 12, 12});
    downloadIconView->setImage(ui::imageNamed("route_download_flag"));
    cardView->addSubview(downloadIconView);
    downloadCountLabel = ui::Label::create({kRouteTextX + 16, 69, 160, 18});
    downloadCountLabel->setFont(gfx::Font::systemFontOfSize(12));
    downloadCountLabel->textColor = kRouteSubtitleColor;
    cardView->addSubview(downloadCountLabel);

    // The badge sits on the card's left edge, its touch area 30 points
    // larger on every side.
    const double badgeX = kRouteCardX - kRouteBadgeSide / 2, badgeY = kRouteCardY + (kRouteCardHeight - kRouteBadgeSide) / 2;
    statusImageView = ui::ImageView::create({badgeX, badgeY, kRouteBadgeSide, kRouteBadgeSide});
    statusImageView->setHidden(true);
    content->addSubview(statusImageView);
    // With the constants above the badge is at (2, 47.5) and the button at (-28, 17.5) with a side
    // of 86. Both are in the content view and not in the card, because they reach beyond the
    // card's left edge at 15.
    statusButton = ui::Button::create({badgeX - kRouteBadgeTouchMargin, badgeY - kRouteBadgeTouchMargin,
                                       kRouteBadgeSide + 2 * kRouteBadgeTouchMargin,
                                       kRouteBadgeSide + 2 * kRouteBadgeTouchMargin});
    statusButton->accessibilityLabel = "status";
    statusButton->setHidden(true);
    auto self = std::static_pointer_cast<RLRouteCell>(shared_from_this());
    statusButton->addTarget(self, &RLRouteCell::statusButtonAction, ui::ControlEventTouchUpInside);
    content->addSubview(statusButton);

    // The button is only made here and added to no view, which is why textRight checks for a
    // superview before it measures. The insets leave 20 by 20 of its 50 by 50 points for the
    // picture.
    deleteButton = ui::Button::create({0, 0, 50, 50});
    deleteButton->setImage(ui::imageNamed("delete.png"));
    deleteButton->imageEdgeInsets = {15, 15, 15, 15};
    deleteButton->accessibilityLabel = "delete";
    deleteButton->addTarget(self, &RLRouteCell::remove, ui::ControlEventTouchUpInside);
    setAccessoryView(ui::ImageView::create({0, 0, 9, 14}));
    std::static_pointer_cast<ui::ImageView>(accessoryView())->setImage(ui::imageNamed("accessory.png"));
}

ui::Color RLRouteCell::deleteButtonCoverColor() const { return gfx::Color::clear(); }

// Has to run while route_ is still the old route, since the store is told which route the cell
// leaves. The rotation stops as well, so a reused cell does not go on turning for a route it no
// longer shows.
void RLRouteCell::leaveRoute() {
    if (statusImageView) Rotation::stopRotate(statusImageView);
    if (route_) rowStore()->removeProgressView(std::static_pointer_cast<RLRouteCell>(shared_from_this()), route_);
}

void RLRouteCell::setRoute(const std::shared_ptr<OstraPlaceRoute>& route) {
    // The same object again changes nothing, which keeps the cell registered and saves loading the
    // cover anew.
    if (route == route_) return;
    leaveRoute();
    route_ = route;
    if (!route_) return;
    // The cell is registered before the first drawing, then shows the state the store has now;
    // later changes reach it as a receiver.
    rowStore()->addProgressView(std::static_pointer_cast<RLRouteCell>(shared_from_this()), route_);
    updateUI();
    updateStatus();
    const auto status = rowStore()->downloadStatusOfRoute(*route_);
    // Only a complete download is checked for an update; one that is running, stopped or already
    // updating is left alone.
    if (status == RLRouteStatus::Finished || status == RLRouteStatus::Settled) rowStore()->checkUpdateOfRoute(route_);
}

void RLRouteCell::setOfflineMode(bool offlineMode) {
    offlineMode_ = offlineMode;
    // Without a route there is nothing to draw yet; setRoute calls updateUI, which then uses the
    // stored mode.
    if (route_) updateUI();
}

void RLRouteCell::setShowDownloadCount(bool show) {
    showDownloadCount_ = show;
    if (route_) updateUI();
}

void RLRouteCell::prepareForReuse() {
    OstraSwipeCell::prepareForReuse();
    leaveRoute();
    // Clearing the route also makes setRoute do its full work when the reused cell gets the same
    // route again.
    route_ = nullptr;
}

void RLRouteCell::updateUI() {
    if (!route_) return;
    // A request still running for the previous route could otherwise put its cover into this cell
    // later.
    ZQNetworking::cancelImageRequestOperation(coverImageView);
    coverImageView->setImage(ui::imageNamed("route_nocover"));
    if (route_->coverUrl) ZQNetworking::setImageWithURL(coverImageView, route_->coverUrl->absoluteString(),
                                                         ui::imageNamed("route_nocover"));
    nameLabel->setText(route_->name);
    subtitleLabel->setText(route_->subtitle.empty() ? core::localized("ROUTE_NO_SUBTITLE") : route_->subtitle);
    routeIconView->setHidden(!offlineMode_);
    layoutText();
    downloadIconView->setHidden(!showDownloadCount_);
    downloadCountLabel->setHidden(!showDownloadCount_);
    if (showDownloadCount_) downloadCountLabel->setText(Ostra::localizedCount("N_DOWNLOADS_PLURAL", route_->downloads_count));
    // In offline mode the badge always shows, elsewhere only for a route the store knows.
    // updateStatus ends with the same rule, and the two must stay alike.
    const bool badge = offlineMode_ || rowStore()->downloadStatusOfRoute(*route_) != RLRouteStatus::None;
    statusImageView->setHidden(!badge);
    statusButton->setHidden(!badge);
}

// Gives the right limit of the texts in card coordinates: 103 + 177 = 280, or less while the
// delete button covers part of the card. The button has another parent, so its bounds are
// converted first; with its left edge at 240 the texts end at 234. A button that is hidden, not in
// a view or outside the card takes no room.
double RLRouteCell::textRight() const {
    const double full = kRouteTextX + kRouteSubtitleWidth;
    if (!inEditing() || !deleteButton || !deleteButton->superview() || deleteButton->isHidden()) return full;
    const ui::Rect button = deleteButton->convertRectToView(deleteButton->bounds(), cardView);
    if (!button.intersects(cardView->bounds())) return full;
    return std::min(full, button.minX() - kRouteDeleteGap);
}

void RLRouteCell::layoutSubviews() {
    OstraSwipeCell::layoutSubviews();
    // The delete button's place is known once the accessory is laid out.
    if (route_) layoutText();
}

void RLRouteCell::didEnterEdit() {
    OstraSwipeCell::didEnterEdit();
    // textRight depends on the edit state, so the texts need a new layout even when the cell keeps
    // its size.
    setNeedsLayout();
}

void RLRouteCell::didExitEdit() {
    OstraSwipeCell::didExitEdit();
    setNeedsLayout();
}

void RLRouteCell::layoutText() {
    const double right = textRight();
    const double x = offlineMode_ ? kRouteOfflineNameX : kRouteTextX;
    // With the full limit of 280 the fixed widths win: 160, or 142 offline. With the limit at 234
    // the room left wins: 131, or 113 offline.
    const double width = std::min(offlineMode_ ? kRouteOfflineNameWidth : kRouteNameWidth, right - x);
    const double subtitleWidth = right - kRouteTextX;
    shadowView->setFrame({kRouteTextX, kRouteTextBottom, subtitleWidth, 1});
    ui::Rect count = downloadCountLabel->frame();
    // The label starts at 119, so a limit of 280 leaves 161 and is cut to 160, while 234 leaves
    // 115. The lower bound keeps the width from going negative.
    count.size.width = std::clamp(right - count.x(), 0.0, 160.0);
    downloadCountLabel->setFrame(count);
    // The height is measured at the width just found, so a name that fits one line normally may
    // take two in edit mode.
    const double twoLines = std::ceil(nameLabel->sizeThatFits({width, kRouteTextBottom}).height);
    if (twoLines <= kRouteNameHeight) {
        // One line: the name where it always sat (4 lower in English), the subtitle's two lines under it.
        const double nameShift = OstraModel::sharedInstance()->chinese ? 0 : 4;
        nameLabel->setFrame({x, 6 + nameShift, width, kRouteNameHeight});
        // Set back to two because an earlier layout with a long name may have left it at one.
        subtitleLabel->numberOfLines = 2;
        subtitleLabel->setFrame({kRouteTextX, 31, subtitleWidth, 32});
        return;
    }
    // Two lines of name from the card's top; the subtitle keeps the one line left above the shadow.
    const double top = 4;
    // The name may take at most 66 - 4 - 15 = 47, so one subtitle line always remains. A measured
    // height of 43 puts the subtitle at 47 with 19 points; a height of 50 is cut to 47 and puts it
    // at 51 with 15.
    const double subtitleTop = top + std::min(twoLines, kRouteTextBottom - top - kRouteSubtitleLine);
    nameLabel->setFrame({x, top, width, subtitleTop - top});
    subtitleLabel->numberOfLines = 1;
    subtitleLabel->setFrame({kRouteTextX, subtitleTop, subtitleWidth, kRouteTextBottom - subtitleTop});
}

void RLRouteCell::updateStatus() {
    if (!route_ || !statusImageView) return;
    const auto status = rowStore()->downloadStatusOfRoute(*route_);
    // Both are reset before the switch, because the last status may have left the picture turning
    // or the button disabled.
    Rotation::stopRotate(statusImageView);
    statusButton->setEnabled(true);
    switch (status) {
        case RLRouteStatus::Downloading:
        case RLRouteStatus::Updating:
            statusImageView->setImage(ui::imageNamed("status_downloading"));
            Rotation::startRotate(statusImageView);
            break;
        // The same picture as for a running download, but standing still: here a tap starts or
        // continues the work.
        case RLRouteStatus::Stopped:
        case RLRouteStatus::UpdateReady: statusImageView->setImage(ui::imageNamed("status_downloading")); break;
        case RLRouteStatus::Finished: {
            statusImageView->setImage(ui::imageNamed("status_finished"));
            statusButton->setEnabled(false);
            std::weak_ptr<RLRouteCell> weak = std::static_pointer_cast<RLRouteCell>(shared_from_this());
            // The route is remembered along with the cell, since the cell may show another one
            // when the half second is over; then nothing is done.
            auto shown = route_;
            core::dispatchAfter(0.5, [weak, shown] {
                auto self = weak.lock();
                if (!self || self->route_ != shown) return;
                // The status may have moved on meanwhile, and Settled must not overwrite a newer
                // one.
                if (rowStore()->downloadStatusOfRoute(*shown) != RLRouteStatus::Finished) return;
                rowStore()->setDownloadStatus(RLRouteStatus::Settled, *shown);
                self->updateStatus();
            });
            break;
        }
        case RLRouteStatus::Settled:
            statusImageView->setImage(ui::imageNamed("status_already_finished"));
            statusButton->setEnabled(false);
            break;
        // None ends up here; its picture is seen only in offline mode, as the badge is hidden
        // otherwise.
        default: statusImageView->setImage(ui::imageNamed("status_online")); break;
    }
    // A route that entered the store shows its badge from now on.
    const bool badge = offlineMode_ || status != RLRouteStatus::None;
    statusImageView->setHidden(!badge);
    statusButton->setHidden(!badge);
}

void RLRouteCell::statusButtonAction() {
    if (!route_) return;
    auto self = std::static_pointer_cast<RLRouteCell>(shared_from_this());
    // The status is read at the tap and not taken from the picture shown. A stopped download and a
    // waiting update continue through different calls, and both get the cell along with the route.
    switch (rowStore()->downloadStatusOfRoute(*route_)) {
        case RLRouteStatus::Downloading:
        case RLRouteStatus::Updating: routes::pauseRouteDownload(route_); break;
        case RLRouteStatus::Stopped: routes::resumeRouteDownload(route_, self); break;
        case RLRouteStatus::UpdateReady: routes::resumeRouteUpdate(route_, self); break;
        default: break;
    }
}

void RLRouteCell::remove() {
    // The cell deletes nothing itself: it passes the tap to its delegate, and without one the tap
    // has no effect.
    if (auto d = delegate.lock()) d->tableViewCellAction(*this);
}
