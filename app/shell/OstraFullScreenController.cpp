/*
 * Lays one borrowed view edge to edge under a floating back button. The nib loader builds a black
 * page and wires the button to its owner; viewDidLoad then chooses what fills the page and places
 * it below the button. After that the four appearance callbacks pass the hosted controller
 * matching begin and end calls, so a transition opened in a will-callback is closed in the
 * did-callback.
 */
#include "app/shell/OstraFullScreenController.h"

#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraFullScreenController> OstraFullScreenController::initWithDefaultView() {
    return initWithNibName<OstraFullScreenController>(kNibName);
}

void OstraFullScreenController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        auto view = ui::View::create(ui::Screen::mainScreen().bounds());
        view->setBackgroundColor(gfx::Color::black());
        auto back = OstraViewFactory::backButton();
        auto frame = back->frame();
        back->setFrame(ui::Rect(10, 26, frame.width(), frame.height()));
        // The white arrow is made for dark photos; over a pale map it would
        // vanish, so a dim disc sits under it (centred on the arrow's image).
        auto disc = ui::View::create(ui::Rect(-8, 7, 30, 30));
        disc->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
        // Half of the 30-point side turns the square into a circle. Its centre lies at (-8 + 15, 7
        // + 15) = (7, 22) in the button's coordinates.
        disc->setCornerRadius(15);
        // The disc is decoration inside the button; with interaction off it does not take the
        // touches meant for the button.
        disc->userInteractionEnabled = false;
        back->insertSubview(disc, 0);
        view->addSubview(back);
        if (auto screen = nibOwner<OstraFullScreenController>(owner)) {
            screen->backButton = back;
            back->addTarget(screen, &OstraFullScreenController::vBack, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraFullScreenController::setController(const std::shared_ptr<ui::ViewController>& controller) {
    if (controller == controller_) return;
    // Asking isViewLoaded first keeps view() from loading a view just to remove it.
    if (controller_ && controller_->isViewLoaded()) controller_->view()->removeFromSuperview();
    controller_ = controller;
}

void OstraFullScreenController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    // The hosted controller wins over fullsizeView; calling view() here makes its view load now if
    // it has not yet.
    auto hosted = controller_ ? controller_->view() : fullsizeView;
    if (!hosted) {
        // Opened with nothing to show (by name without a key): it says so.
        core::logWarning("OstraFullScreenController",
                         "opened without a screen to show; the key tripId shows that trip's map");
        hosted = emptyNote();
    }
    // A hosted controller that does not implement OstraFullScreenHosted casts to nullptr, and the
    // button stays as it is.
    if (auto own = std::dynamic_pointer_cast<OstraFullScreenHosted>(controller_); own && backButton)
        backButton->setHidden(own->hasOwnBackButton());
    auto container = view();
    // insertSubviewBelow needs the button as a sibling, so a button placed elsewhere, or none,
    // means a plain add.
    if (backButton && backButton->superview() == container)
        container->insertSubviewBelow(hosted, backButton);
    else
        container->addSubview(hosted);
    hosted->setFrame(ui::Rect(0, 0, container->frame().width(), container->frame().height()));
}

std::shared_ptr<ui::View> OstraFullScreenController::emptyNote() {
    const ui::Rect bounds = view()->bounds();
    auto note = ui::View::create(bounds);
    note->setBackgroundColor(gfx::RGB(251, 247, 237));
    // On a 320 x 568 page this gives x 20, y 254, 280 wide and 60 high, so the middle is at 284,
    // half the height.
    auto text = ui::Label::create({20, bounds.height() / 2 - 30, bounds.width() - 40, 60});
    // Flexible margins above and below keep the text at mid-height when viewDidLoad gives the note
    // its final frame.
    text->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                             ui::ViewAutoresizingFlexibleBottomMargin;
    text->setFont(gfx::Font::systemFontOfSize(14));
    text->textColor = gfx::RGB(140, 140, 140);
    text->textAlignment = gfx::TextAlignment::Center;
    text->numberOfLines = 2;
    text->setText(core::localized("FULL_SCREEN_EMPTY"));
    note->addSubview(text);
    return note;
}

void OstraFullScreenController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
    // The hosted controller is no child: its appearance is passed on by
    // hand, through the transition calls so that it counts as shown.
    if (controller_) controller_->beginAppearanceTransition(true, animated);
}

void OstraFullScreenController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    if (controller_) controller_->endAppearanceTransition();
}

void OstraFullScreenController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    if (core::Device::compareSystemVersion("7.0") < 0)
        ui::Application::sharedApplication()->setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    if (controller_) controller_->beginAppearanceTransition(false, animated);
}

void OstraFullScreenController::viewDidDisappear(bool animated) {
    OstraViewControllerBase::viewDidDisappear(animated);
    if (controller_) controller_->endAppearanceTransition();
}

void OstraFullScreenController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The superview holds the button too, so dropping the outlet alone would leave it on screen.
    if (backButton) backButton->removeFromSuperview();
    backButton.reset();
}
