/*
 * Lays out the browser's title, centres it in the navigation bar and sets up the stack that holds
 * both. The title view fills its superview and splits its width between two labels or gives it all
 * to the first. The bar runs the base layout, picks a picture by its height and then corrects the
 * title's frame. The navigation controller supplies that bar through a factory given to its base
 * class, and can override the bar's top after each layout.
 */
#include "app/photo/GVTitleView.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kTitleFontSize = 20;

std::shared_ptr<ui::Label> titleLabel() {
    auto label = ui::Label::create();
    label->setFont(Gotham::gothamBookWithSize(kTitleFontSize, true));
    label->textColor = ui::Color::white();
    label->setBackgroundColor(ui::Color::clear());
    label->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // A trip's or a place's name between the bar's buttons: a long one ends in "…".
    label->fit = ui::LabelFit::MayShortenContent;
    return label;
}

}  // namespace

// ---- Title ----

std::shared_ptr<GVTitleView> GVTitleView::initWithFrame(const ui::Rect& frame) {
    auto title = std::make_shared<GVTitleView>(frame);
    // The constructor makes the labels, but they join only here, once a shared_ptr owns the view;
    // a title built by the constructor alone has labels without a parent.
    title->addSubview(title->mainLabel_);
    title->addSubview(title->subLabel_);
    return title;
}

GVTitleView::GVTitleView(const ui::Rect& frame) : ui::View(frame) {
    autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                       ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin |
                       ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    autoresizesSubviews = true;
    mainLabel_ = titleLabel();
    // Both labels cover the whole view only until layoutSubviews gives them their real frames.
    mainLabel_->setFrame(bounds());
    subLabel_ = titleLabel();
    subLabel_->setFrame(bounds());
}

void GVTitleView::setSingleLabelMode(bool single) {
    if (single == singleLabelMode_) return;
    singleLabelMode_ = single;
    setNeedsLayout();
}

void GVTitleView::didMoveToSuperview() {
    // On removal there is no superview, and the last frame stays.
    if (auto s = superview()) setFrame(s->bounds());
}

void GVTitleView::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    const double lh = mainLabel_->font()->lineHeight();
    const double y = (h - lh) / 2 + kBaselineShift;
    if (singleLabelMode_) {
        mainLabel_->setFrame({0, y, w, lh});
        mainLabel_->textAlignment = gfx::TextAlignment::Center;
        // An empty frame takes the second label off the screen while its text is kept for the
        // two-label mode.
        subLabel_->setFrame({});
        return;
    }
    // With w = 210, h = 44 and lh = 24, half is 100 and y is 10 + 3 = 13: the first label spans 0
    // to 100, the second 110 to 210.
    const double half = (w - kGap) / 2;
    mainLabel_->setFrame({0, y, half, lh});
    mainLabel_->textAlignment = gfx::TextAlignment::Right;
    subLabel_->setFrame({w - half, y, half, lh});
    subLabel_->textAlignment = gfx::TextAlignment::Left;
}

// ---- Bar ----

void GVNavigationBar::setBackgroundImage(ui::ImagePtr image, ui::BarMetrics metrics) {
    images_[metrics] = std::move(image);
    setNeedsLayout();
}

ui::ImagePtr GVNavigationBar::backgroundImage(ui::BarMetrics metrics) const {
    auto it = images_.find(metrics);
    return it == images_.end() ? nullptr : it->second;
}

void GVNavigationBar::layoutSubviews() {
    ui::NavigationBar::layoutSubviews();
    if (!images_.empty()) {
        const auto metrics = bounds().height() < kHeight ? ui::BarMetrics::LandscapePhone : ui::BarMetrics::Default;
        auto image = backgroundImage(metrics);
        // A bar without a landscape picture, or with a null one stored, falls back to the default
        // picture.
        if (!image) image = backgroundImage(ui::BarMetrics::Default);
        // The base bar gets the picture only when it differs from the one it has, so repeated
        // layouts do not set it again.
        if (image != backgroundImage()) ui::NavigationBar::setBackgroundImage(image);
    }
    const double middle = bounds().width() / 2;
    for (const auto& subview : subviews()) {
        if (!std::dynamic_pointer_cast<GVTitleView>(subview)) continue;
        ui::Rect f = subview->frame();
        const double d = middle - f.midX();
        // Moving the left edge by 2d moves the middle by d and leaves the right edge alone. In a
        // bar 320 wide, a title at x = 60, width 180 has its middle at 150, so d = 10 and it
        // becomes x = 80, width 160, still ending at 240. Once centred, d is 0 and another pass
        // changes nothing.
        f.origin.x += 2 * d;
        f.size.width -= 2 * d;
        subview->setFrame(f);
    }
}

// ---- Navigation controller ----

GVNavigationController::GVNavigationController()
    : ui::NavigationController([] { return std::static_pointer_cast<ui::NavigationBar>(GVNavigationBar::create()); }) {}

std::shared_ptr<GVNavigationController> GVNavigationController::initWithRootViewController(
    const std::shared_ptr<ui::ViewController>& root) {
    RL_ASSERT_MAIN_THREAD();
    auto nav = std::make_shared<GVNavigationController>();
    if (root) nav->pushViewController(root, false);
    // Stays empty when there is no model or no visible screen; the event is recorded all the same.
    std::string visible;
    if (auto model = OstraModel::existingInstance())
        if (auto screen = model->visibleViewController()) visible = shell::classNameOf(screen);
    outside::Analytics::event("相册模式打开", visible);
    return nav;
}

void GVNavigationController::viewDidLayoutSubviews() {
    ui::NavigationController::viewDidLayoutSubviews();
    if (!navigationBarTop) return;
    auto bar = navigationBar();
    ui::Rect f = bar->frame();
    // Only the top is replaced, after the base class has set the frame; x, width and height stay
    // as it left them.
    f.origin.y = *navigationBarTop;
    bar->setFrame(f);
}

ui::InterfaceOrientation GVNavigationController::preferredInterfaceOrientationForPresentation() const {
    if (auto top = topViewController()) return top->preferredInterfaceOrientationForPresentation();
    return ui::NavigationController::preferredInterfaceOrientationForPresentation();
}
