/*
 * Drives a pull-to-refresh header from scroll events that its owner passes on. Dragging switches
 * between Normal and Pulling, letting go beyond the trigger offset tells the delegate and enters
 * Loading, and the owner's finished call leads back to Normal. setState shows each state and
 * records it, while the scroll view's top inset is changed separately to hold the header open. The
 * delegate is held weakly and supplies both the loading flag and the date.
 */
#include "app/widgets/PULRefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/category/UIFont+Gotham.h"
#include "app/widgets/WidgetStyle.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NamedImages.h"

namespace {

// A NaN or infinite value becomes 0, so a bad scroll offset reads as a list at rest.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

std::shared_ptr<PULRefreshTableHeaderView> PULRefreshTableHeaderView::create(const ui::Rect& frame,
                                                                             const std::string& arrowImageName,
                                                                             const ui::Color& textColor) {
    (void)textColor;
    auto header = std::make_shared<PULRefreshTableHeaderView>(frame);
    // Creates the labels, arrow and spinner that the other methods rely on, so it has to come
    // before any of them.
    header->setup(arrowImageName);
    return header;
}

std::shared_ptr<PULRefreshTableHeaderView> PULRefreshTableHeaderView::create(const ui::Rect& frame) {
    return create(frame, "grayArrow.png", RLWidgetStyle::textGrey());
}

void PULRefreshTableHeaderView::setup(const std::string& arrowImageName) {
    const double h = frame().size.height;
    const double width = frame().size.width;
    autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    setBackgroundColor(std::nullopt);

    // The parts are placed up from the bottom edge, the side that a pull uncovers first: in a
    // header 60 high this line starts at 39.5 and the status line at 22.5.
    lastUpdatedLabel_ = ui::Label::create({0, h - 20.5, width, 20});
    lastUpdatedLabel_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    lastUpdatedLabel_->setFont(Gotham::gothamBookWithSize(11, false));
    lastUpdatedLabel_->textColor = gfx::RGB(153, 153, 153);
    lastUpdatedLabel_->setBackgroundColor(std::nullopt);
    lastUpdatedLabel_->textAlignment = ui::TextAlignment::Center;
    addSubview(lastUpdatedLabel_);

    statusLabel_ = ui::Label::create({0, h - 37.5, width, 20});
    statusLabel_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    statusLabel_->setFont(gfx::Font::systemFontOfSize(14));
    statusLabel_->textColor = RLWidgetStyle::textGrey();
    statusLabel_->setBackgroundColor(std::nullopt);
    statusLabel_->textAlignment = ui::TextAlignment::Center;
    addSubview(statusLabel_);

    arrowImage_ = ui::Layer::layer();
    arrowImage_->name = "arrow";
    arrowImage_->setFrame({Gotham::chineseInterface() ? 100.0 : 80.0, h - 32.5, 14, 10});
    arrowImage_->contentsGravity = ui::ContentsGravity::ResizeAspect;
    arrowImage_->contents = ui::imageNamed(arrowImageName);
    arrowImage_->contentsScale = core::Device::screenScale();
    layer()->addSublayer(arrowImage_);

    activityView_ = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    activityView_->setFrame({100, h - 35, 12, 12});
    addSubview(activityView_);

    // Comes last because it touches all the parts above. No delegate is set yet during create, so
    // the date line starts blank; call refreshLastUpdatedDate once there is one.
    setState(PULRefreshState::Normal);
}

// Places arrow and spinner for the current width; setup gives them no flexible width as it does
// the labels. A width of 320 puts them at 100 in the Chinese interface and at 83 otherwise.
void PULRefreshTableHeaderView::layoutUI() {
    const ui::Size size = bounds().size;
    const double d = Gotham::chineseInterface() ? 60 : 77;
    const double x = finiteOrZero(size.width / 2 - d);
    arrowImage_->setFrame({x, size.height - 32.5, 14, 10});
    activityView_->setFrame({x, size.height - 35, 12, 12});
}

bool PULRefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate.lock();
    // Without a delegate the answer is false, so the header can still change state.
    return d && d->pulRefreshTableHeaderDataSourceIsLoading(*this);
}

void PULRefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate.lock();
    if (!d || !d->respondsToLastUpdated()) {
        // An empty line also means that nothing is stored when a load finishes.
        lastUpdatedLabel_->setText("");
        return;
    }
    std::string text;
    if (auto date = d->pulRefreshTableHeaderDataSourceLastUpdated(*this)) {
        core::DateFormatter formatter("yy-MM-dd HH:mm");
        text = core::format(core::localized("LABEL_VALUE_FORMAT"), core::localized("LAST_UPDATE_TIME"),
                            formatter.stringFromDate(*date));
    } else {
        text = core::localized("NOT_UPDATE");
    }
    lastUpdatedLabel_->setText(text);
}

// state_ is assigned at the very end, because the Normal case needs the previous state to decide
// whether the arrow turns back.
void PULRefreshTableHeaderView::setState(PULRefreshState state) {
    switch (state) {
    case PULRefreshState::Pulling:
        statusLabel_->setText(core::localized("DRAG_REFRESH"));
        statusLabel_->textColor = RLWidgetStyle::promptColor();
        ui::Transaction::begin();
        ui::Transaction::setAnimationDuration(0.18);
        arrowImage_->transform = ui::AffineTransform::rotation(std::numbers::pi);
        ui::Transaction::commit();
        break;
    case PULRefreshState::Normal:
        // Coming from Pulling the arrow turns back visibly.
        if (state_ == PULRefreshState::Pulling) {
            ui::Transaction::begin();
            ui::Transaction::setAnimationDuration(0.18);
            arrowImage_->transform = {};
            ui::Transaction::commit();
        }
        statusLabel_->setText(core::localized("PULL_REFRESH"));
        statusLabel_->textColor = RLWidgetStyle::textGrey();
        activityView_->stopAnimating();
        // Loading hides the arrow but leaves its rotation, so here it is put upright at once, with
        // the layer's own animations off.
        ui::Transaction::begin();
        ui::Transaction::setDisableActions(true);
        arrowImage_->hidden = false;
        arrowImage_->transform = {};
        ui::Transaction::commit();
        // Each return to Normal asks the delegate for the date again.
        refreshLastUpdatedDate();
        break;
    case PULRefreshState::Loading:
        statusLabel_->setText(core::localized("LOADING"));
        statusLabel_->textColor = RLWidgetStyle::textGrey();
        activityView_->startAnimating();
        ui::Transaction::begin();
        ui::Transaction::setDisableActions(true);
        arrowImage_->hidden = true;
        ui::Transaction::commit();
        break;
    }
    state_ = state;
}

void PULRefreshTableHeaderView::pulRefreshScrollViewDidScroll(ui::ScrollView& scrollView) {
    const double offset = finiteOrZero(scrollView.contentOffset().y);
    ui::EdgeInsets inset = scrollView.contentInset();
    if (state_ == PULRefreshState::Loading) {
        // While loading, the inset follows the list: scrolled down past the top it is 0, pulled
        // down it grows with the pull, up to kLoadingInset. The bottom inset is kept; left and
        // right become 0.
        const double top = std::min(std::max(-offset, 0.0), kLoadingInset);
        scrollView.setContentInset({top, 0, inset.bottom, 0});
        return;
    }
    // Movement without a finger, such as a bounce, never arms or disarms the header.
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    // Both tests are strict, so an offset of exactly -kTriggerOffset changes nothing in either
    // direction.
    if (state_ == PULRefreshState::Pulling && offset > -kTriggerOffset && offset < 0 && !loading) {
        setState(PULRefreshState::Normal);
    } else if (state_ == PULRefreshState::Normal && offset < -kTriggerOffset && !loading) {
        setState(PULRefreshState::Pulling);
    }
    if (scrollView.contentInset().top != 0) scrollView.setContentInset({0, 0, inset.bottom, 0});
}

void PULRefreshTableHeaderView::pulRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
    const double offset = finiteOrZero(scrollView.contentOffset().y);
    // Decided by the offset at release and not by state_; here exactly -kTriggerOffset does count.
    // A release during a running load is ignored.
    if (offset > -kTriggerOffset || delegateIsLoading()) return;
    // The delegate is told before Loading is set, so the load should report its end after this
    // method has returned.
    if (auto d = delegate.lock()) d->pulRefreshTableHeaderDidTriggerRefresh(*this);
    setState(PULRefreshState::Loading);
    // The scroll view must be owned by a shared_ptr. The animation holds it weakly and does
    // nothing if it has gone.
    std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this());
    ui::View::animate(0.2, [weak] {
        if (auto s = weak.lock()) s->setContentInset({kLoadingInset, 0, s->contentInset().bottom, 0});
    });
}

void PULRefreshTableHeaderView::pulRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView,
                                                                                 RLRefreshResult result) {
    std::weak_ptr<ui::ScrollView> weak = std::static_pointer_cast<ui::ScrollView>(scrollView.shared_from_this());
    ui::View::animate(0.3, [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->setContentInset({0, 0, s->contentInset().bottom, 0});
        // The room the header kept closes: a list resting in it springs
        // back to its top (unless a finger holds it).
        if (!s->isDragging() && s->contentOffset().y < 0) s->setContentOffset({s->contentOffset().x, 0}, true);
    });
    // Renews the date line before it is saved below, so the delegate must already know the new
    // date when this method is called.
    setState(PULRefreshState::Normal);
    // Writing (with its flush to disk) happens once per successful load,
    // never merely because a header showed its line.
    if (result == RLRefreshResult::Loaded && lastUpdatedLabel_->text() != "") {
        auto defaults = core::UserDefaults::standardUserDefaults();
        // What is stored is the line as displayed, localized words included, not a date value.
        defaults->setObject(lastUpdatedLabel_->text(), kPULRefreshLastRefreshKey);
        defaults->synchronizeOrLog();
    }
}

// Starts a refresh without a drag: neither the offset nor the delegate's loading flag is checked,
// and the inset is left as it is.
void PULRefreshTableHeaderView::manualTrigger() {
    setState(PULRefreshState::Loading);
    if (auto d = delegate.lock()) d->pulRefreshTableHeaderDidTriggerRefresh(*this);
    // Set again because the delegate's work may have changed the state; the header ends in Loading
    // either way.
    setState(PULRefreshState::Loading);
    ui::View::animate(0.2, [] {});
}
