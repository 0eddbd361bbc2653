/*
 * Shows one route's download state in the bar and turns a tap into the next step for that state.
 * The stored status decides both: updateStatus picks the ring or the button title from it, and
 * actionButtonClicked reads it afresh to start, pause, resume or open the map. Sizes and progress
 * arrive apart from the status, through setReceivedSize and setProgress. setRoute must come first,
 * as without a route updateStatus and the tap do nothing. The ring is a view of its own that draws
 * the fraction it was last given.
 */
#include "app/offline/RLRouteActionBarView.h"

#include <cmath>
#include <numbers>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteMapViewController.h"
#include "app/offline/RouteDownloadControls.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kRouteBarRingX = 94, kRouteBarRingY = 11, kRouteBarRingSide = 26;
constexpr double kRouteBarLabelX = 126, kRouteBarLabelY = 15;

std::shared_ptr<RLOfflineRouteManager> barStore() { return RLOfflineRouteManager::sharedOfflineRouteManager(); }

}  // namespace

// The unit is 1,000,000 bytes, not 1,048,576: 1,500,000 of 5,240,000 bytes gives "1.5/5.2M".
std::string routeSizeText(int64_t received, int64_t total) {
    return core::format("%.1f/%.1fM", double(received) / 1000000.0, double(total) / 1000000.0);
}

// ---- Ring ----------------------------------------------------------------------

void RLRouteProgressRing::setProgress(double progress) {
    // The finite check comes first because clamp would let a NaN through to the arc's end angle.
    progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    setNeedsDisplay();
}

void RLRouteProgressRing::drawRect(gfx::Canvas& canvas, const ui::Rect&) {
    const auto b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    // A stroke lies half on each side of its path, so the arc runs half a stroke inside the edge.
    // For the bar's ring of side 26 the radius is 13, the stroke 2.6 and the arc's radius 11.7,
    // which puts the outer edge exactly at 13.
    const double width = radius * thickness;
    const gfx::Point center{b.width() / 2, b.height() / 2};
    canvas.setLineWidth(width);
    gfx::Path track;
    track.addArc(center, radius - width / 2, 0, 2 * std::numbers::pi, true);
    canvas.strokePath(track, trackColor);
    if (progress_ <= 0) return;
    gfx::Path done;
    // Angle 0 points to the right, so a quarter turn back starts at the top; a progress of 0.25
    // then ends at angle 0.
    const double top = -std::numbers::pi / 2;
    done.addArc(center, radius - width / 2, top, top + 2 * std::numbers::pi * progress_, true);
    canvas.strokePath(done, progressColor);
}

// ---- Bar ----------------------------------------------------------------------------

RLRouteActionBarView::RLRouteActionBarView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RLRouteActionBarView> RLRouteActionBarView::create(const ui::Rect& frame) {
    auto bar = std::make_shared<RLRouteActionBarView>(frame);
    // build runs after make_shared because the button's target needs shared_from_this, which does
    // not work inside the constructor.
    bar->build();
    return bar;
}

void RLRouteActionBarView::build() {
    const auto b = bounds();
    bgButton = ui::Button::create({0, 0, b.width(), b.height()});
    bgButton->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // The bar's teal shows where its background picture is not in the bundle yet.
    bgButton->setBackgroundColor(gfx::Color::fromBytes(46, 157, 171));
    bgButton->setBackgroundImage(ui::imageNamed("route_action_bar_bg"));
    bgButton->setBackgroundImage(ui::imageNamed("route_action_bar_bg_hl"), ui::ControlStateHighlighted);
    bgButton->titleLabel()->setFont(Gotham::defaultWithSize(18));
    bgButton->setTitleColor(gfx::Color::colorWithWhite(1));
    bgButton->setTitleColor(gfx::Color::fromBytes(46, 157, 171), ui::ControlStateHighlighted);
    bgButton->addTarget(std::static_pointer_cast<RLRouteActionBarView>(shared_from_this()),
                        &RLRouteActionBarView::actionButtonClicked, ui::ControlEventTouchUpInside);
    addSubview(bgButton);

    leftProgressView = std::make_shared<RLRouteProgressRing>(
        ui::Rect{kRouteBarRingX, kRouteBarRingY, kRouteBarRingSide, kRouteBarRingSide});
    // The ring and its symbol lie over bgButton and leave the touches to it, so the whole bar acts
    // as one button.
    leftProgressView->userInteractionEnabled = false;
    leftProgressView->setBackgroundColor(gfx::Color::clear());
    addSubview(leftProgressView);

    statusImageView = ui::ImageView::create({2.5, 2.5, 21, 21});
    statusImageView->userInteractionEnabled = false;
    leftProgressView->addSubview(statusImageView);

    rightTitleLabel = ui::Label::create({kRouteBarLabelX, kRouteBarLabelY, b.width() - kRouteBarLabelX, 23});
    rightTitleLabel->textAlignment = ui::TextAlignment::Left;
    rightTitleLabel->setFont(Gotham::gothamBookWithSize(18, false));
    rightTitleLabel->textColor = gfx::Color::colorWithWhite(1);
    rightTitleLabel->setBackgroundColor(gfx::Color::clear());
    addSubview(rightTitleLabel);
}

void RLRouteActionBarView::setRoute(const std::shared_ptr<OstraPlaceRoute>& route) {
    route_ = route;
    // A null route is kept, but the views go on showing what they showed before.
    if (!route_) return;
    int64_t received = barStore()->receivedTotalSizeOfRoute(*route_);
    // A route of unknown size (0) shows an empty ring instead of dividing by zero.
    leftProgressView->setProgress(route_->size > 0 ? double(received) / double(route_->size) : 0.0);
    rightTitleLabel->setText(routeSizeText(received, route_->size));
    updateStatus();
}

void RLRouteActionBarView::setReceivedSize(int64_t received, int64_t total) {
    rightTitleLabel->setText(routeSizeText(received, total));
    // The new text may be wider or narrower, and the ring and label are centred by its width.
    setNeedsLayout();
}

void RLRouteActionBarView::setProgress(float progress) { leftProgressView->setProgress(progress); }

void RLRouteActionBarView::layoutSubviews() {
    if (rightTitleLabel->isHidden()) return;
    // Ring and label are centred as one group. The label starts 32 after the ring's left edge: 26
    // for the ring and a gap of 6. In a bar 320 wide, a text of 88 gives w = 120 and x = 100, so
    // the ring sits at 100 and the label at 132.
    const double w = rightTitleLabel->sizeThatFits({1e6, 1e6}).width + 32;
    const double width = bounds().width();
    const double x = (width - w) / 2;
    leftProgressView->setFrame({x, kRouteBarRingY, kRouteBarRingSide, kRouteBarRingSide});
    rightTitleLabel->setFrame({x + 32, kRouteBarLabelY, width - (x + 32), 18});
}

void RLRouteActionBarView::updateStatus() {
    if (!route_) return;
    auto status = barStore()->downloadStatusOfRoute(*route_);
    bool ring = status == RLRouteStatus::Downloading || status == RLRouteStatus::Stopped ||
                status == RLRouteStatus::Finished;
    leftProgressView->setHidden(!ring);
    rightTitleLabel->setHidden(!ring);
    if (ring) {
        // While the ring shows, a tap gives no highlight.
        bgButton->setTitle(std::nullopt);
        bgButton->setBackgroundImage(ui::imageNamed("route_action_bar_bg"), ui::ControlStateHighlighted);
        if (status == RLRouteStatus::Finished) {
            leftProgressView->setProgress(1);
            statusImageView->setImage(ui::imageNamed("btn_done"));
            rightTitleLabel->setText(core::localized("DOWNLOAD_FINISHED"));
            // The delayed step holds the bar weakly, so a bar that is gone by then is not kept
            // alive for it.
            std::weak_ptr<RLRouteActionBarView> weak = std::static_pointer_cast<RLRouteActionBarView>(shared_from_this());
            core::dispatchAfter(0.5, [weak] {
                auto self = weak.lock();
                if (!self || !self->route_) return;
                // The status may have changed during the half second, so it is read again; only a
                // route still Finished moves on to Settled.
                if (barStore()->downloadStatusOfRoute(*self->route_) != RLRouteStatus::Finished) return;
                barStore()->setDownloadStatus(RLRouteStatus::Settled, *self->route_);
                self->updateStatus();
            });
        } else {
            statusImageView->setImage(
                ui::imageNamed(status == RLRouteStatus::Downloading ? "btn_pause" : "btn_start"));
            // The ring's fraction is left alone here; while downloading or stopped it comes from
            // setRoute and setProgress.
            rightTitleLabel->setText(routeSizeText(barStore()->receivedTotalSizeOfRoute(*route_), route_->size));
        }
        setNeedsLayout();
        return;
    }
    // Puts back the highlight picture that the ring state replaced with the normal one.
    bgButton->setBackgroundImage(ui::imageNamed("route_action_bar_bg_hl"), ui::ControlStateHighlighted);
    if (status == RLRouteStatus::Settled || status == RLRouteStatus::Updating ||
        status == RLRouteStatus::UpdateReady) {
        bgButton->setTitle(core::localized("VIEW_OFFLINE_MAP"));
    } else {
        bgButton->setTitle(core::localizedFormat("DOWNLOAD_OFFLINE_MAP", double(route_->size) / 1000000.0));
    }
}

void RLRouteActionBarView::actionButtonClicked() {
    if (!route_) return;
    auto store = barStore();
    auto self = std::static_pointer_cast<RLRouteActionBarView>(shared_from_this());
    switch (store->downloadStatusOfRoute(*route_)) {
        case RLRouteStatus::None:
            store->setDownloadDate(core::Date::now(), *route_);
            // The basic information came with the route: begin with the cover,
            // unless it could not be stored (the download fetches it then).
            store->setCurrentDownloadEntryType(store->saveBasicInfoDictOfRoute(*route_).ok()
                                                   ? int(RLRouteStage::Cover)
                                                   : int(RLRouteStage::BasicInfo),
                                               *route_);
            // A first download goes on exactly like a resumed one, starting from the stage just
            // stored; the date and stage therefore have to be set before this point.
            [[fallthrough]];
        case RLRouteStatus::Stopped: routes::resumeRouteDownload(route_, self); break;
        case RLRouteStatus::Downloading: routes::pauseRouteDownload(route_); break;
        // Finished is in this group, so a tap in the half second before Settled opens the map too.
        case RLRouteStatus::Finished:
        case RLRouteStatus::Settled:
        case RLRouteStatus::Updating:
        case RLRouteStatus::UpdateReady: {
            auto page = RLRouteMapViewController::init();
            page->setRoute(route_);
            page->showInNavigationStackAnimated(true);
            break;
        }
    }
}
