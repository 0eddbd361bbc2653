/*
 * Builds a button holding a label and an arrow, reports taps on it and turns the arrow to show an
 * open or closed state. A tap changes nothing here: onTitleViewClicked just calls the delegate,
 * and the arrow moves when setSelected is called. The shadow helpers write the arrow's layer and
 * do nothing until loadView has made the arrow.
 */
#include "app/shell/RLTitleViewController.h"

#include <cmath>

#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Window.h"

void RLTitleViewController::loadView() {
    auto button = ui::Button::create(ui::Rect(0, 0, 160, 44));
    titleLabel = ui::Label::create(ui::Rect(0, 0, 136, 44));
    titleLabel->setFont(gfx::Font::boldSystemFontOfSize(18));
    titleLabel->textColor = ui::Color::white();
    titleLabel->textAlignment = gfx::TextAlignment::Center;
    titleImageView = ui::ImageView::withImage(ui::imageNamed("navbar_title_arrow"));
    // The arrow starts 2 points right of the label (0 to 136) and is centred in the 44-point
    // button: 17 + 10 / 2 = 22.
    titleImageView->setFrame(ui::Rect(138, 17, 14, 10));
    button->addSubview(titleLabel);
    button->addSubview(titleImageView);
    setView(button);
}

void RLTitleViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view()))
        button->addTarget(sharedAs<RLTitleViewController>(), &RLTitleViewController::onTitleViewClicked,
                          ui::ControlEventTouchUpInside);
    addUpperShadow();
}

void RLTitleViewController::onTitleViewClicked(const std::shared_ptr<ui::Control>& sender) {
    (void)sender;
    if (auto delegate = delegate_.lock()) delegate->didClickedTitleView(*this);
}

void RLTitleViewController::setSelected(bool selected) {
    RL_ASSERT_MAIN_THREAD();
    selected_ = selected;
    // Called for its side effect: it builds the view on first use, so the arrow captured below is
    // not null when the block turns it.
    view();
    removeShadow();
    auto arrow = titleImageView;
    auto self = sharedAs<RLTitleViewController>();
    ui::View::animate(kFlipSeconds, [self, arrow, selected] {
        if (selected) {
            self->addDropShadow();
            arrow->setTransform(ui::AffineTransform::rotation(M_PI));
        } else {
            self->addUpperShadow();
            arrow->setTransform(ui::AffineTransform::identity());
        }
    });
}

// A negative offset puts the shadow above the arrow, a positive one below; with radius 0 it is a
// sharp edge rather than a blur.
void RLTitleViewController::setArrowShadow(double offsetY) {
    if (!titleImageView) return;
    auto layer = titleImageView->layer();
    layer->shadowColor = gfx::RGB(46, 157, 171);
    layer->shadowOpacity = 1;
    layer->shadowRadius = 0;
    layer->shadowOffset = ui::Size(0, offsetY);
    layer->shouldRasterize = true;
    layer->rasterizationScale = ui::Screen::mainScreen().scale();
}

void RLTitleViewController::addUpperShadow() { setArrowShadow(-1); }
void RLTitleViewController::addDropShadow() { setArrowShadow(1); }

void RLTitleViewController::removeShadow() {
    if (!titleImageView) return;
    auto layer = titleImageView->layer();
    layer->shadowColor = std::nullopt;
    layer->shadowOpacity = 0;
    layer->shadowRadius = 0;
    layer->shadowOffset = ui::Size(0, 0);
    layer->shadowPath = std::nullopt;
    layer->shouldRasterize = false;
}
