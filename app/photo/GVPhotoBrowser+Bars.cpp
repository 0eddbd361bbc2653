// The photo browser's bars, title, toolbar counters, showing and hiding of
// the controls, and the slideshow.
#include <algorithm>
#include <cmath>

#include "app/model/OstraWaypoint.h"
#include "app/photo/GVCaptionViews.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/photo/GVZoomingScrollView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Bar heights in points for the two orientations. frameForToolbarAtOrientation repeats 44 and 32
// as plain numbers, so a change here has to be made there too, or the background pictures no
// longer match the toolbar.
constexpr double kPortraitBarHeight = 44;
constexpr double kLandscapeBarHeight = 32;
constexpr double kBarAlpha = 0.7;

// True on systems older than 7.0. Those get smaller button insets and no toolbar tint, and their
// status bar follows the controls in setControlsVisible instead of staying hidden.
bool beforeSeven() { return core::Device::compareSystemVersion("7.0") < 0; }

// A black picture at alpha 0.7, drawn anew.
ui::ImagePtr barImage(double width, double height) {
    // The size arrives in points and the picture is made in pixels, rounded to the nearest: 320 by
    // 44 at scale 2 gives 640 by 88. A scale that is not positive counts as 1, and neither side
    // falls below one pixel.
    const double scale = ui::Screen::mainScreen().scale() > 0 ? ui::Screen::mainScreen().scale() : 1;
    auto image = std::make_shared<gfx::Image>(gfx::Image::fromColor(
        gfx::RGBA{0, 0, 0, kBarAlpha}, std::max(1, int(width * scale + 0.5)), std::max(1, int(height * scale + 0.5))));
    // With the scale set, the picture measures its original size in points again.
    image->setScale(scale);
    return image;
}

// A custom button of `size` with the two pictures, its image moved by
// (left, right) insets, pressing `action` on touch-up inside; `label` names
// the picture.
std::shared_ptr<ui::BarButtonItem> imageButtonItem(ui::Size size, const std::string& name, const char* label,
                                                   double left, double right, std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, size.width, size.height});
    button->setImage(ui::imageNamed(name + ".png"), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(name + "_hl.png"), ui::ControlStateHighlighted);
    // The callers pass insets of equal size and opposite sign, which shift the picture without
    // resizing it: left -11.5 and right 11.5 move it 11.5 points to the left.
    button->imageEdgeInsets = {0, left, 0, right};
    button->accessibilityIdentifier = name;
    button->accessibilityLabel = label;
    // The button keeps its own copy of the action, so a caller that stores the item captures the
    // browser weakly.
    button->addAction([action](const std::shared_ptr<ui::Control>&, const ui::Event*) { action(); },
                      ui::ControlEventTouchUpInside);
    return ui::BarButtonItem::withCustomView(button);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bars

ui::ImagePtr GVPhotoBrowser::portraitBarBgImage() {
    // The shorter side of the screen is the portrait width whichever way the bounds are reported,
    // so the picture may be made in either orientation.
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    return barImage(std::min(screen.width(), screen.height()), kPortraitBarHeight);
}

// Takes the longer side as the width: a 320 by 480 screen gives a picture of 480 by 32 points.
ui::ImagePtr GVPhotoBrowser::landscapeBarBgImage() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    return barImage(std::max(screen.width(), screen.height()), kLandscapeBarHeight);
}

// The look of a navigation bar that is not a GVNavigationBar, as it was before styleNavigationBar
// changed it. It exists only between that call and restoreBorrowedNavigationBar.
struct GVPhotoBrowser::BarLook {
    ui::BarStyle style;
    bool translucent;
    bool clips;
    ui::ImagePtr background;
};

// Runs once from viewDidLoad. The right side holds one item: the trip button in multiTripMode,
// otherwise the play button, which later changes places with pause.
void GVPhotoBrowser::setupNavigationBar() {
    styleNavigationBar();
    auto item = navigationItem();
    item->setTitleView(titleView());
    item->setLeftBarButtonItem(backButtonItem());
    item->setRightBarButtonItem(multiTripMode ? viewTripButtonItem() : playButtonItem());
}

// Called when the view loads and again on each appearance, because leaving the screen gives a
// borrowed bar its old look back. The old look is taken before the first change, and an already
// filled borrowedBar_ is kept; otherwise the second call would save the black look as the
// original.
void GVPhotoBrowser::styleNavigationBar() {
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    auto gvBar = std::dynamic_pointer_cast<GVNavigationBar>(bar);
    // A stack of the app's (the runner pushes screens) gets its bar back on leaving.
    if (!gvBar && !borrowedBar_)
        borrowedBar_ = std::make_shared<BarLook>(
            BarLook{bar->barStyle, bar->translucent, bar->clipsToBounds(), bar->backgroundImage()});
    bar->barStyle = ui::BarStyle::Black;
    bar->translucent = true;
    bar->setClipsToBounds(true);
    // A GVNavigationBar takes one picture for each bar metric. Another bar gets a single picture,
    // picked by the orientation at the time of this call.
    if (gvBar) {
        gvBar->setBackgroundImage(portraitBarBgImage(), ui::BarMetrics::Default);
        gvBar->setBackgroundImage(landscapeBarBgImage(), ui::BarMetrics::LandscapePhone);
    } else {
        bar->setBackgroundImage(isLandscape() ? landscapeBarBgImage() : portraitBarBgImage());
    }
}

// Undoes styleNavigationBar and does nothing if no look was saved. Clearing borrowedBar_ at the
// end lets the next appearance save the bar's look afresh.
void GVPhotoBrowser::restoreBorrowedNavigationBar() {
    auto nav = navigationController();
    if (!nav || !borrowedBar_) return;
    auto bar = nav->navigationBar();
    bar->barStyle = borrowedBar_->style;
    bar->translucent = borrowedBar_->translucent;
    bar->setClipsToBounds(borrowedBar_->clips);
    bar->setBackgroundImage(borrowedBar_->background);
    borrowedBar_.reset();
}

// Made on first use and then kept, so the view placed in the navigation item is the same one
// updateNavigationTitle writes to.
std::shared_ptr<GVTitleView> GVPhotoBrowser::titleView() {
    if (!titleView_) titleView_ = GVTitleView::initWithFrame({0, 0, 320, kPortraitBarHeight});
    return titleView_;
}

std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::backButtonItem() {
    if (!backButtonItem_) {
        // The browser keeps the item and the item's button keeps the action. A strong pointer in
        // the action would close a circle and the browser would never be freed.
        std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
        const double inset = beforeSeven() ? 0.5 : 11.5;
        backButtonItem_ = imageButtonItem({39, 36}, "gallery_back", "back", -inset, inset, [weak] {
            if (auto self = weak.lock()) self->closeBrowser();
        });
    }
    return backButtonItem_;
}

std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::playButtonItem() {
    if (!playButtonItem_) {
        std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
        // Positive left and negative right move the picture towards the right edge, the mirror of
        // the back button. pauseButtonItem uses the same size and insets, so the picture stays in
        // place when the two are swapped.
        const double inset = beforeSeven() ? 3 : 13.5;
        playButtonItem_ = imageButtonItem({50, 36}, "gallery_play", "play", inset, -inset, [weak] {
            if (auto self = weak.lock()) self->playButtonPressed();
        });
    }
    return playButtonItem_;
}

std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::pauseButtonItem() {
    if (!pauseButtonItem_) {
        std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
        const double inset = beforeSeven() ? 3 : 13.5;
        pauseButtonItem_ = imageButtonItem({50, 36}, "gallery_pause", "pause", inset, -inset, [weak] {
            if (auto self = weak.lock()) self->pauseButtonPressed();
        });
    }
    return pauseButtonItem_;
}

// Builds a wide container with the visible button inside it. Both run the same action, so a tap on
// the 21 points left of the visible button also opens the trip.
std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::viewTripButtonItem() {
    if (!viewTripButtonItem_) {
        std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
        auto press = [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto self = weak.lock()) self->viewTripButtonPressed();
        };
        auto container = ui::Button::buttonWithType(ui::ButtonType::Custom);
        container->setFrame({0, 0, 82, 29});
        container->accessibilityIdentifier = "gallery_viewtrip_container";
        container->addAction(press, ui::ControlEventTouchUpInside);
        auto background = ui::imageNamed("gallery_viewtrip.png");
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // Without the picture the button falls back to 61 by 29, which fills the container
        // exactly: 21 + 61 = 82.
        const ui::Size size = background ? ui::Size{background->width(), background->height()} : ui::Size{61, 29};
        button->setFrame({21, 0, size.width, size.height});
        button->setBackgroundImage(background, ui::ControlStateNormal);
        button->setBackgroundImage(ui::imageNamed("gallery_viewtrip_hl.png"), ui::ControlStateHighlighted);
        const std::string title = core::localized("VIEW_TRIP");
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitle(title, ui::ControlStateHighlighted);
        button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
        button->accessibilityIdentifier = "gallery_viewtrip";
        button->addAction(press, ui::ControlEventTouchUpInside);
        container->addSubview(button);
        viewTripButtonItem_ = ui::BarButtonItem::withCustomView(container);
    }
    return viewTripButtonItem_;
}

// Gives a new item on each call, since the toolbar needs six of them at different places.
std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::flexSpaceBarItem() {
    return ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace);
}

// Also new on each call: a view can have only one superview, and the toolbar shows two separators.
std::shared_ptr<ui::BarButtonItem> GVPhotoBrowser::seperatorBarItem() {
    auto separator = ui::ImageView::withImage(ui::imageNamed("gallery_seperator.png"));
    separator->sizeToFit();
    return ui::BarButtonItem::withCustomView(separator);
}

// Needs the loaded view and has to run before the first reloadData, because updateToolbarItemsInfo
// returns early while likeView_ is null and the counters would stay unset.
void GVPhotoBrowser::setupToolbar() {
    toolbar_ = std::make_shared<GVToolbar>(frameForToolbarAtOrientation());
    toolbar_->setClipsToBounds(true);
    toolbar_->barStyle = ui::BarStyle::Black;
    if (!beforeSeven()) toolbar_->tintColor = ui::Color::white();
    toolbar_->translucent = true;
    toolbar_->setBackgroundImage(portraitBarBgImage(), ui::BarPosition::Any, ui::BarMetrics::Default);
    toolbar_->setBackgroundImage(landscapeBarBgImage(), ui::BarPosition::Any, ui::BarMetrics::LandscapePhone);
    // The mask keeps the bar at the bottom while the view changes size; viewDidLayoutSubviews then
    // sets the exact frame for the orientation.
    toolbar_->autoresizingMask =
        ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight | ui::ViewAutoresizingFlexibleTopMargin;

    auto self = sharedAs<GVPhotoBrowser>();
    likeView_ = OstraLikeView::create();
    likeView_->delegate = std::static_pointer_cast<OstraLikeViewDelegate>(self);
    commentView_ = OstraCommentView::create();
    commentView_->delegate = std::static_pointer_cast<OstraCommentViewDelegate>(self);
    shareView_ = OstraShareView::create();
    shareView_->delegate = std::static_pointer_cast<OstraShareViewDelegate>(self);
    likeButton_ = ui::BarButtonItem::withCustomView(likeView_);
    commentButton_ = ui::BarButtonItem::withCustomView(commentView_);
    shareButton_ = ui::BarButtonItem::withCustomView(shareView_);
    // Each counter has a flexible space on both sides and a separator stands between neighbours,
    // so the free width spreads evenly. updateToolbarItemsInfo finds the separators again by
    // looking for custom views that are not one of the three counters.
    toolbar_->setItems({flexSpaceBarItem(), likeButton_, flexSpaceBarItem(), seperatorBarItem(), flexSpaceBarItem(),
                        commentButton_, flexSpaceBarItem(), seperatorBarItem(), flexSpaceBarItem(), shareButton_,
                        flexSpaceBarItem()});
    view()->addSubview(toolbar_);
}

// Swaps play and pause during the slideshow. Inside a navigation stack the bar is also rebuilt at
// once, so that it takes up the new item.
void GVPhotoBrowser::setBarButtonRight(const std::shared_ptr<ui::BarButtonItem>& item) {
    navigationItem()->setRightBarButtonItem(item);
    if (auto nav = navigationController()) nav->navigationBar()->rebuild();
}

// ---------------------------------------------------------------------------
// Title and counters

void GVPhotoBrowser::updateNavigationTitle() {
    auto title = titleView();
    auto d = delegate();
    const unsigned index = currentPageIndex_;
    // The loading page is checked first, since it lies behind the delegate's last photo and the
    // delegate has no titles for it.
    if (isLoadingMorePageAtIndex(index)) {
        title->setSingleLabelMode(true);
        title->mainLabel()->setText(core::localized("LOADING"));
        return;
    }
    if (d) {
        if (auto single = d->photoBrowserSingleTitleForPhotoAtIndex(*this, index)) {
            title->setSingleLabelMode(true);
            title->mainLabel()->setText(*single);
            return;
        }
        auto first = d->photoBrowserFirstTitleForPhotoAtIndex(*this, index);
        auto second = d->photoBrowserSecondTitleForPhotoAtIndex(*this, index);
        // Two lines are shown only when the delegate gives both titles. With just one of them the
        // title goes blank, as it does without a delegate.
        if (first && second) {
            title->setSingleLabelMode(false);
            title->mainLabel()->setText(*first);
            title->subLabel()->setText(*second);
            return;
        }
    }
    title->setSingleLabelMode(true);
    // The label is overwritten rather than left alone, so the title of the page shown before does
    // not remain.
    title->mainLabel()->setText(" ");
}

// Null on the loading page, for a photo that is not an RLPhoto and for one without a waypoint.
// photoAtIndex may ask the delegate for the photo here, so this is more than a plain lookup.
std::shared_ptr<OstraWaypoint> GVPhotoBrowser::currentWaypoint() {
    if (isLoadingMorePageAtIndex(currentPageIndex_)) return nullptr;
    auto photo = std::dynamic_pointer_cast<RLPhoto>(photoAtIndex(currentPageIndex_));
    return photo ? photo->waypoint : nullptr;
}

void GVPhotoBrowser::updateToolbarItemsInfo() {
    if (!likeView_) return;
    auto waypoint = currentWaypoint();
    // The three counters share the bar between its edges and the separators:
    // none may run past the bar's edge, however long the counts.
    if (toolbar_) {
        double separators = 0;
        for (const auto& item : toolbar_->items())
            if (item && item->customView && item != likeButton_ && item != commentButton_ && item != shareButton_)
                separators += item->customView->frame().width();
        // Each counter may take a third of what the edges and separators leave, rounded down. If
        // those take 22 of 320 points, 298 / 3 = 99.3 gives 99. A toolbar too narrow for them
        // gives 0 instead of a negative width.
        const double share = (toolbar_->bounds().width() - 2 * ui::Toolbar::kEdge - separators) / 3;
        for (auto* counter : {static_cast<OstraToolbarCounter*>(likeView_.get()),
                              static_cast<OstraToolbarCounter*>(commentView_.get()),
                              static_cast<OstraToolbarCounter*>(shareView_.get())})
            counter->setMaxWidth(std::max(0.0, std::floor(share)));
    }
    // Without a waypoint the counters go to zero, so the numbers of the previous photo do not stay
    // on the loading page.
    likeView_->setLikeCount(waypoint ? waypoint->likeCount() : 0);
    likeView_->setIsRecommended(waypoint && waypoint->isRecommended());
    likeView_->updateLayout();
    commentView_->setCommentCount(waypoint ? waypoint->replyCount() : 0);
    shareView_->setShareCount(waypoint ? waypoint->sharedCount() : 0);
    if (toolbar_) toolbar_->setNeedsLayout();
}

// ---------------------------------------------------------------------------
// Showing and hiding the controls

double GVPhotoBrowser::statusBarHeight() const {
    auto app = ui::Application::sharedApplication();
    if (app->isStatusBarHidden()) return 0;
    const ui::Rect frame = app->statusBarFrame();
    return std::min(frame.width(), frame.height());
}

void GVPhotoBrowser::placeNavigationBar(double top) {
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    ui::Rect f = bar->frame();
    f.origin.y = top;
    bar->setFrame(f);
    // The stack's own layout would bring a hidden bar back.
    if (auto gv = std::dynamic_pointer_cast<GVNavigationController>(nav)) {
        // A negative top means hidden and is remembered by the navigation controller; zero or more
        // clears it and leaves the bar to the normal layout. With a 20 point status bar and a 44
        // point bar, hiding stores -64.
        if (top < 0)
            gv->navigationBarTop = top;
        else
            gv->navigationBarTop.reset();
    }
}

void GVPhotoBrowser::setControlsVisible(bool visible, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    // Set before anything moves, because tilePages and viewDidLayoutSubviews read it to give new
    // captions and the toolbar the matching state.
    textVisible_ = visible;
    // Read before the status bar is hidden below: afterwards the height would be 0 and the
    // navigation bar would be moved up too little.
    double s = statusBarHeight();
    if (beforeSeven()) {
        ui::Application::sharedApplication()->setStatusBarHidden(
            !visible, animated ? ui::StatusBarAnimation::Fade : ui::StatusBarAnimation::None);
        // When the status bar has just been shown, the height read above was still 0, so it is
        // read again to place the navigation bar beneath it.
        if (!ui::Application::sharedApplication()->isStatusBarHidden()) s = statusBarHeight();
    }
    std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
    // Everything that moves or fades is in one closure, so that the animated and the immediate
    // path end in the same state. It holds the browser weakly and does nothing once the browser is
    // gone.
    auto changes = [weak, visible, s] {
        auto self = weak.lock();
        if (!self) return;
        auto nav = self->navigationController();
        const double barHeight = nav ? nav->navigationBar()->frame().height() : 0;
        self->placeNavigationBar(visible ? s : -(s + barHeight));
        if (self->toolbar_) {
            ui::Rect bar = self->frameForToolbarAtOrientation();
            // Hidden means pushed down by its own height, just past the view: in a view 480 high
            // the bar goes from 436 to 480.
            if (!visible) bar.origin.y += bar.height();
            self->toolbar_->setFrame(bar);
        }
        // The two captions take turns: the full one is seen with the controls, the least one
        // without them.
        for (const auto& page : self->visiblePages_) {
            if (page->fullCaptionView) page->fullCaptionView->setAlpha(visible ? 1 : 0);
            if (page->leastCaptionView) page->leastCaptionView->setAlpha(visible ? 0 : 1);
        }
    };
    if (animated)
        ui::View::animate(kControlsAnimation, 0, ui::AnimationOptionTransitionCrossDissolve, changes);
    else
        changes();
}

void GVPhotoBrowser::toggleTextModel() { setControlsVisible(!textVisible_, true); }

void GVPhotoBrowser::handleSingleTap() { toggleTextModel(); }

// ---------------------------------------------------------------------------
// Slideshow

void GVPhotoBrowser::playButtonPressed() {
    RL_ASSERT_MAIN_THREAD();
    setBarButtonRight(pauseButtonItem());
    autoplaying_ = true;
    // Keeps the screen from going dark while nobody touches it; pauseButtonPressed turns this
    // back.
    ui::Application::sharedApplication()->setIdleTimerDisabled(true);
    auto photo = photoAtIndex(currentPageIndex_);
    // Without its picture the photo gets no timer yet. photoLoadingDidEnd starts it when the
    // loading ends.
    if (photo && photo->underlyingImage()) startAutoplayTimer();
    if (textVisible_) setControlsVisible(false, true);
}

// Every way of stopping the slideshow ends here: the button, paging backwards, reaching the last
// photo and leaving the screen. The controls hidden by play come back.
void GVPhotoBrowser::pauseButtonPressed() {
    RL_ASSERT_MAIN_THREAD();
    setBarButtonRight(playButtonItem());
    autoplaying_ = false;
    ui::Application::sharedApplication()->setIdleTimerDisabled(false);
    stopAutoplayTimer();
    if (!textVisible_) setControlsVisible(true, true);
}

void GVPhotoBrowser::startAutoplayTimer() {
    // Several events may start the timer for the same page. Dropping the earlier one leaves a
    // single pending step and counts the interval from the latest event.
    if (autoplayTimer_) autoplayTimer_->invalidate();
    std::weak_ptr<GVPhotoBrowser> weak = sharedAs<GVPhotoBrowser>();
    autoplayTimer_ = core::Timer::scheduled(kAutoplayInterval, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->autoplayNextPage();
    });
}

void GVPhotoBrowser::stopAutoplayTimer() {
    if (autoplayTimer_) autoplayTimer_->invalidate();
    autoplayTimer_ = nullptr;
}

void GVPhotoBrowser::autoplayNextPage() {
    // The timer has fired and is forgotten before paging, because the scroll that follows can
    // start the next one; clearing it afterwards would lose that one.
    autoplayTimer_ = nullptr;
    gotoNextPage();
}

// Called from scrollViewDidScroll once currentPageIndex_ is already the new page. Moving back
// counts as the user taking over and pauses the slideshow.
void GVPhotoBrowser::autoplayRulesForPageChange(unsigned previous, unsigned next) {
    if (!autoplaying_) return;
    if (next < previous) {
        pauseButtonPressed();
        return;
    }
    // The last index includes the loading page. Five photos with more to come give 5, so photo 4
    // still gets a timer; with no more to come it gives 4, and photo 4 ends the slideshow with a
    // message.
    const unsigned last = maxPhotoIndex();
    if (next < last) {
        auto photo = photoAtIndex(next);
        if (photo && photo->underlyingImage()) startAutoplayTimer();
        return;
    }
    if (!hasMorePhotos()) {
        ui::Toast::show(core::localized("ALREADY_AT_LAST_PHOTO"));
        pauseButtonPressed();
    }
    // Onto the loading page: it loads more, and the new photo restarts the timer.
}

void GVPhotoBrowser::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (&scrollView != pagingScrollView_.get()) return;
    flashCurrentCaption();
    // The timer begun halfway through the scroll is started anew here, so the photo gets its full
    // interval from the moment it stands still.
    if (!autoplaying_) return;
    auto photo = photoAtIndex(currentPageIndex_);
    if (photo && photo->underlyingImage()) startAutoplayTimer();
}
