/*
 * Builds a four-page tutorial in code and keeps a page control in step with it. registerNib
 * supplies the view tree and, when the owner is this screen, fills sv and pageControl and connects
 * both buttons. viewDidLoad relies on those outlets to size the scroll content and to become the
 * scroll delegate. After that, a finished swipe goes through followScroll to the page control.
 */
#include "app/shell/OstraTutorialController.h"

#include <cmath>

#include "app/category/UIView+shadow.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Storyboard.h"

void OstraTutorialController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        double w = 320, h = 568;
        auto view = ui::View::create(ui::Rect(0, 0, w, h));
        auto scroll = ui::ScrollView::create(ui::Rect(0, 0, w, h));
        scroll->pagingEnabled = true;
        scroll->showsHorizontalScrollIndicator = false;
        for (int p = 0; p < kPageCount; ++p) {
            auto card = ui::ImageView::withImage(ui::imageNamed(core::format("tutorial_item_%d_0", p)));
            card->tag = 100 + p;
            // Page p starts at x = p * 320, so the card of page 1 sits at x 360. It is 240 wide,
            // and 240 * 110 / 150 gives a height of 176.
            card->setFrame(ui::Rect(p * w + 40, 150, w - 80, (w - 80) * 110 / 150));
            auto title = ui::Label::create(ui::Rect(p * w + 20, 70, w - 40, 56));
            title->numberOfLines = 2;
            title->setFont(gfx::Font::boldSystemFontOfSize(20));
            title->textColor = ui::Color::white();
            title->textAlignment = gfx::TextAlignment::Center;
            title->setText(core::localized(core::format("TUTORIAL_TITLE_%d", p)));
            scroll->addSubview(title);
            scroll->addSubview(card);
        }
        auto pages = ui::PageControl::create(ui::Rect(0, h - 90, w, 20));
        auto skip = ui::Button::create(ui::Rect(w - 80, 24, 64, 30));
        skip->setTitle(core::localized("TUTORIAL_SKIP"));
        skip->accessibilityLabel = core::localized("TUTORIAL_SKIP");
        // Sits on the last page, index 3: 960 + 160 - 70 = 1090, which centres the 140 width on
        // that page. As part of the scroll content it moves with the page.
        auto start = ui::Button::create(ui::Rect(3 * w + w / 2 - 70, h - 60, 140, 40));
        start->setTitle(core::localized("TUTORIAL_START"));
        start->accessibilityLabel = core::localized("TUTORIAL_START");
        start->layer()->cornerRadius = 20;
        start->layer()->borderWidth = 1;
        start->layer()->borderColor = ui::Color::white();
        scroll->addSubview(start);
        // The page control and the skip button are added after the scroll view, so they lie above
        // it and stay put while the pages move.
        view->addSubview(scroll);
        view->addSubview(pages);
        view->addSubview(skip);
        if (auto screen = nibOwner<OstraTutorialController>(owner)) {
            screen->sv = scroll;
            screen->pageControl = pages;
            skip->addTarget(screen, &OstraTutorialController::skip, ui::ControlEventTouchUpInside);
            start->addTarget(screen, &OstraTutorialController::start, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraTutorialController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // Full screen: no bar, the app's teal behind the pages.
    showNavigationBar = false;
    // The base's viewDidLoad has just set a cream background and showNavigationBar = true, so both
    // overrides must follow that call.
    view()->setBackgroundColor(gfx::RGB(74, 189, 204));
    view()->layer()->zPosition = 999;
    double width = sv->bounds().width();
    sv->setContentSize(ui::Size(width * kPageCount, sv->bounds().height()));
    sv->setDelegate(sharedAs<OstraTutorialController>());
    pageControl->setNumberOfPages(kPageCount);
    // These are the card tags set in registerNib. The bounds are fixed numbers, so a change of
    // kPageCount must be carried over here and to the start button's x.
    for (int tag = 100; tag <= 103; ++tag)
        if (auto v = sv->viewWithTag(tag)) Shadow::round(v, 5);
}

void OstraTutorialController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
}

void OstraTutorialController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    ui::Application::sharedApplication()->setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
}

void OstraTutorialController::followScroll() {
    double width = sv->bounds().width();
    // Guards the division. Offset 640 at width 320 gives page 2, counted from 0.
    if (width <= 0) return;
    pageControl->setCurrentPage(static_cast<int>(std::floor(sv->contentOffset().x / width)));
}

void OstraTutorialController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    (void)scrollView;
    followScroll();
}

void OstraTutorialController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    // A drag that still glides is left to scrollViewDidEndDecelerating, since its offset is not
    // final yet.
    if (!willDecelerate) followScroll();
}

void OstraTutorialController::skip() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

void OstraTutorialController::start() {
    modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    auto presenter = presentingViewController();
    if (!presenter) presenter = parentViewController();
    if (presenter) presenter->dismissViewControllerAnimated(true);
}
