/*
 * Runs a paged tutorial in which each page's two pictures swing into place one after the other.
 * loadView builds the pages, configUIDynamics gathers their pictures, rest frames and barriers
 * into dynamicItems, and phase 0 releases the first picture when a page comes to rest. Its contact
 * with the barrier comes back through collisionBehaviorBeganContact, which snaps it to its rest
 * frame and starts phase 1 for the second. Scrolling the foreground drives the background and the
 * page control. Until dynamicItems is filled, the phases return without doing anything.
 */
#include "app/shell/RLTutorialViewController.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"

// ---- The pendulum ----

std::shared_ptr<RLTutorialPendulumBehavior> RLTutorialPendulumBehavior::make(
    const std::shared_ptr<ui::View>& item, ui::Point anchor, const std::shared_ptr<ui::View>& barrier,
    const std::string& barrierIdentifier, double magnitude, ui::Size gravity,
    const std::shared_ptr<ui::CollisionBehaviorDelegate>& delegate) {
    // One composite per picture: a rope to the anchor, a single push to start the swing, a line
    // that ends it, a steady push and the picture's own properties. The item, anchor and barrier
    // must share the coordinates of the animator's reference view.
    auto pendulum = std::make_shared<RLTutorialPendulumBehavior>();
    pendulum->addChildBehavior(std::make_shared<ui::AttachmentBehavior>(item, anchor));

    // Across the rope, so the picture swings.
    auto push = std::make_shared<ui::PushBehavior>(std::vector<std::shared_ptr<ui::View>>{item},
                                                   ui::PushBehaviorMode::Instantaneous);
    ui::Point c = item->center();
    // A picture hanging straight below the anchor has an x difference of 0 and a positive y
    // difference, so the angle is 0, along the x axis and across the rope. A negative magnitude
    // pushes the other way.
    push->setAngle(std::atan2(c.x - anchor.x, c.y - anchor.y), magnitude);
    push->active = true;
    pendulum->addChildBehavior(push);

    auto collision = std::make_shared<ui::CollisionBehavior>(std::vector<std::shared_ptr<ui::View>>{item});
    ui::Rect b = barrier->frame();
    // The boundary is the line along the barrier view's top edge, not its whole frame. Its
    // identifier is how the contact callback learns the page and the picture.
    collision->addBoundary(barrierIdentifier, ui::Point(b.x(), b.y()), ui::Point(b.maxX(), b.y()));
    collision->translatesReferenceBoundsIntoBoundary = true;
    collision->setCollisionDelegate(delegate);
    pendulum->addChildBehavior(collision);

    auto steady = std::make_shared<ui::PushBehavior>(std::vector<std::shared_ptr<ui::View>>{item},
                                                     ui::PushBehaviorMode::Continuous);
    steady->setPushDirection(gravity);
    pendulum->addChildBehavior(steady);

    auto properties = std::make_shared<ui::DynamicItemBehavior>(std::vector<std::shared_ptr<ui::View>>{item});
    properties->allowsRotation = false;
    properties->elasticity = 0;
    properties->resistance = 0.5;
    properties->density = 1;
    pendulum->addChildBehavior(properties);
    return pendulum;
}

// ---- The scene ----

namespace {

constexpr double kPlaneZ = 4;
constexpr double kBalloonZ = 5;

// Where the two pictures of each page rest (page coordinates).
struct PageLayout {
    // The x values fit a page 320 points wide: 146 + 150 = 296 leaves the same 24 points on the
    // right as on the left, and 85 + 150 / 2 = 160 is the middle.
    ui::Rect first;
    ui::Rect second;
};
// Rows go by page index. A missing row is silently default-initialized, so add one here and in
// kGravity whenever kPageCount grows.
const PageLayout kLayouts[RLTutorialViewController::kPageCount] = {
    {{24, 250, 150, 110}, {146, 330, 150, 110}},
    {{146, 250, 150, 110}, {24, 336, 150, 110}},
    {{24, 256, 150, 110}, {146, 300, 150, 110}},
    {{85, 236, 150, 110}, {85, 320, 150, 110}},
};

// The steady push of each page's two pictures.
const ui::Size kGravity[RLTutorialViewController::kPageCount][2] = {
    {{0, -0.1}, {-0.1, 0}},
    {{0, -0.1}, {0.05, -0.02}},
    {{0, -0.1}, {-0.05, -0.1}},
    {{0, -0.4}, {0, 0.05}},
};

std::shared_ptr<ui::Label> pageLabel(const ui::Rect& frame, gfx::FontPtr font, const std::string& text) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->textColor = gfx::RGB(38, 110, 122);
    label->textAlignment = gfx::TextAlignment::Center;
    label->numberOfLines = 0;
    label->setText(text);
    return label;
}

// Hills along the bottom of the wide background.
std::shared_ptr<ui::ShapeLayer> hills(double width, double height) {
    auto layer = ui::ShapeLayer::layer();
    layer->setFrame(ui::Rect(0, 0, width, height));
    gfx::Path path;
    double base = height - 130;
    path.moveTo(ui::Point(0, height));
    path.lineTo(ui::Point(0, base));
    // One curve per 160 points with both control points at the same height, so each hill is
    // symmetric and rises three quarters of the way to top. At x = 0 top is 60 above base and the
    // hill 45. The last hill starts at or before the right edge and ends past it, so no gap is
    // left there.
    for (double x = 0; x <= width; x += 160) {
        double top = base - 60 + 30 * std::sin(x / 97);
        path.curveTo(ui::Point(x + 40, top), ui::Point(x + 120, top), ui::Point(x + 160, base));
    }
    path.lineTo(ui::Point(width, height));
    path.close();
    layer->path = path;
    layer->fillColor = gfx::RGB(160, 214, 150);
    return layer;
}

}  // namespace

void RLTutorialViewController::loadView() {
    ui::Rect screen = ui::Screen::mainScreen().bounds();
    double w = screen.width(), h = screen.height();
    auto root = ui::View::create(ui::Rect(0, 0, w, h));
    root->setBackgroundColor(gfx::RGB(190, 231, 240));

    // The background moves at two thirds of the pages' speed.
    double backgroundWidth = w + w * (kPageCount - 1) / 1.5;
    backgroundScrollView = ui::ScrollView::create(ui::Rect(0, 0, w, h));
    backgroundScrollView->userInteractionEnabled = false;
    backgroundScrollView->setContentSize(ui::Size(backgroundWidth, h));
    backgroundItemsView = ui::View::create(ui::Rect(0, 0, backgroundWidth, h));
    auto sky = ui::GradientLayer::layer();
    sky->setFrame(ui::Rect(0, 0, backgroundWidth, h));
    sky->colors = {gfx::RGB(150, 214, 232), gfx::RGB(236, 247, 240)};
    backgroundItemsView->layer()->addSublayer(sky);
    backgroundItemsView->layer()->addSublayer(hills(backgroundWidth, h));
    backgroundScrollView->addSubview(backgroundItemsView);
    root->addSubview(backgroundScrollView);

    planeView = ui::ImageView::withImage(ui::imageNamed("tutorial_plane"));
    planeView->setFrame(ui::Rect(-64, 44, 64, 26));
    trainView = ui::ImageView::withImage(ui::imageNamed("tutorial_train"));
    trainView->setFrame(ui::Rect(backgroundWidth, h - 96, 170, 34));
    balloonView = ui::ImageView::withImage(ui::imageNamed("tutorial_balloon"));
    balloonView->setFrame(ui::Rect(w * 0.12, 330, 40, 58));
    backgroundItemsView->addSubview(trainView);
    backgroundItemsView->addSubview(planeView);
    backgroundItemsView->addSubview(balloonView);

    foregroundScrollView = ui::ScrollView::create(ui::Rect(0, 0, w, h));
    foregroundScrollView->pagingEnabled = true;
    foregroundScrollView->showsHorizontalScrollIndicator = false;
    foregroundScrollView->setContentSize(ui::Size(w * kPageCount, h));
    // configUIDynamics walks these pages in the order they are added, so p here must match the
    // index in kLayouts, kGravity and dynamicItems.
    for (int p = 0; p < kPageCount; ++p) {
        auto page = ui::View::create(ui::Rect(p * w, 0, w, h));
        // A title on one line: a long one is drawn smaller rather than cut.
        auto title = pageLabel(ui::Rect(16, 64, w - 32, 30), gfx::Font::boldSystemFontOfSize(21),
                               core::localized(core::format("TUTORIAL_TITLE_%d", p)));
        title->numberOfLines = 1;
        title->adjustsFontSizeToFitWidth = true;
        title->minimumScaleFactor = 0.7;
        page->addSubview(title);
        page->addSubview(pageLabel(ui::Rect(30, 100, w - 60, 44), gfx::Font::systemFontOfSize(14),
                                   core::localized(core::format("TUTORIAL_TEXT_%d", p))));
        // Where the invisible rope hangs from: not drawn (a drawn dot reads as a page dot).
        auto hook = ui::View::create(ui::Rect(w / 2 - 5, 160, 10, 10));
        hook->tag = kCenterTag;
        hook->userInteractionEnabled = false;
        page->addSubview(hook);
        const PageLayout& layout = kLayouts[p];
        for (int n = 0; n < 2; ++n) {
            auto item = ui::ImageView::withImage(ui::imageNamed(core::format("tutorial_item_%d_%d", p, n)));
            item->setFrame(n == 0 ? layout.first : layout.second);
            item->tag = n == 0 ? kFirstItemTag : kSecondItemTag;
            item->setHidden(true);
            page->addSubview(item);
        }
        if (p == kPageCount - 1) {
            startButton = ui::Button::create(ui::Rect(w / 2 - 70, h - 84, 140, 40));
            startButton->setBackgroundColor(gfx::RGB(74, 189, 204));
            startButton->layer()->cornerRadius = 20;
            startButton->setTitle(core::localized("TUTORIAL_START"));
            startButton->setTitleColor(ui::Color::white());
            startButton->accessibilityLabel = core::localized("TUTORIAL_START");
            page->addSubview(startButton);
        }
        foregroundScrollView->addSubview(page);
    }
    root->addSubview(foregroundScrollView);

    pageControl = ui::PageControl::create(ui::Rect(0, h - 36, w, 24));
    pageControl->setNumberOfPages(kPageCount);
    pageControl->pageIndicatorTintColor = gfx::RGB(180, 222, 228);
    pageControl->currentPageIndicatorTintColor = gfx::RGB(38, 110, 122);
    root->addSubview(pageControl);
    setView(root);
}

void RLTutorialViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    planeView->layer()->zPosition = kPlaneZ;
    balloonView->layer()->zPosition = kBalloonZ;
    foregroundScrollView->setDelegate(sharedAs<RLTutorialViewController>());
    if (startButton)
        startButton->addTarget(sharedAs<RLTutorialViewController>(), &RLTutorialViewController::start,
                               ui::ControlEventTouchUpInside);
    pageControl->addTarget(sharedAs<RLTutorialViewController>(), &RLTutorialViewController::pageControlChanged,
                           ui::ControlEventValueChanged);
    std::weak_ptr<RLTutorialViewController> weak = sharedAs<RLTutorialViewController>();
    core::dispatchAfter(1.0, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->makeBalloonFlying();
        self->makePlaneFlying();
        self->makeTrainMoving();
    });
}

void RLTutorialViewController::configUI() {
    RLViewController::configUI();
    configUIDynamics();
}

void RLTutorialViewController::configUIDynamics() {
    dynamicItems.clear();
    int p = 0;
    for (const auto& page : foregroundScrollView->subviews()) {
        if (p >= kPageCount) break;
        PageDynamics d;
        d.referenceView = page;
        d.centerView = page->viewWithTag(kCenterTag);
        d.items = {page->viewWithTag(kFirstItemTag), page->viewWithTag(kSecondItemTag)};
        // A subview without the hook and both pictures is not a page. It is skipped without
        // advancing p, so p stays equal to the index of the next entry in dynamicItems.
        if (!d.centerView || !d.items[0] || !d.items[1]) continue;
        d.restFrames = {d.items[0]->frame(), d.items[1]->frame()};
        ui::Rect first = d.restFrames[0], second = d.restFrames[1];
        d.barriers[0] = ui::View::create(ui::Rect(first.x(), first.y(), first.width(), 1));
        // The second barrier lies along the bottom of the rest frame, for page 0 at 330 + 110 =
        // 440, but on page 2 along the top, at 300.
        double secondY = p == 2 ? second.y() : second.maxY();
        d.barriers[1] = ui::View::create(ui::Rect(second.x(), secondY, second.width(), 1));
        for (const auto& barrier : d.barriers) {
            barrier->userInteractionEnabled = false;
            page->addSubview(barrier);
        }
        d.gravity = {kGravity[p][0], kGravity[p][1]};
        d.magnitude = p == 1 ? -0.4 : 0.4;
        dynamicItems.push_back(std::move(d));
        ++p;
    }
}

void RLTutorialViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    if (started_) return;
    started_ = true;
    std::weak_ptr<RLTutorialViewController> weak = sharedAs<RLTutorialViewController>();
    core::dispatchAfter(1.0, [weak] {
        if (auto self = weak.lock()) self->animateTutorialPhase0AtIndex(0);
    });
}

// Restarts a page from the beginning each time it comes to rest, also on a return visit, so it has
// to undo what an earlier run left: the second picture showing, the first at rest, and phase at 1,
// which would block phase 1.
void RLTutorialViewController::animateTutorialPhase0AtIndex(unsigned index) {
    RL_ASSERT_MAIN_THREAD();
    if (index >= dynamicItems.size()) return;
    auto& page = dynamicItems[index];
    auto first = page.items[0], second = page.items[1];
    // Below 7.0 both pictures fade in where loadView put them. No animator is made, so phase 1
    // would return at once.
    if (core::Device::compareSystemVersion("7.0") < 0) {
        for (const auto& item : page.items) {
            item->setHidden(false);
            item->setAlpha(0);
            ui::View::animate(0.8, [item] { item->setAlpha(1); });
        }
        return;
    }
    second->setHidden(true);
    ui::Rect center = page.centerView->frame();
    // The rest frame gives back the size first, since the next line uses the height. The hook ends
    // at y 170, so a 110-point picture is centred at 170 + 55 + 4 = 229, its top 4 points below
    // the hook.
    first->setFrame(page.restFrames[0]);
    first->setCenter(ui::Point(center.midX(), center.maxY() + first->frame().height() / 2 + 4));
    first->setHidden(false);
    first->setAlpha(0);
    ui::View::animate(0.7, [first] { first->setAlpha(1); });
    page.animator = ui::DynamicAnimator::create(page.referenceView);
    page.animator->contactDelay = kSwingSeconds;
    page.animator->addBehavior(RLTutorialPendulumBehavior::make(
        first, page.centerView->center(), page.barriers[0], core::format("barrier_%d_0", static_cast<int>(index)),
        page.magnitude, page.gravity[0], sharedAs<RLTutorialViewController>()));
    page.phase = 0;
}

void RLTutorialViewController::animateTutorialPhase1AtIndex(unsigned index) {
    RL_ASSERT_MAIN_THREAD();
    if (index >= dynamicItems.size()) return;
    auto& page = dynamicItems[index];
    // A further contact in the same run must not release the second picture again.
    if (page.phase == 1 || !page.animator) return;
    page.phase = 1;
    auto second = page.items[1];
    // The contact callback has just snapped the first picture to its rest frame, so the second
    // starts from there, on page 0 at (24 + 75, 250 + 55) = (99, 305).
    second->setCenter(page.items[0]->center());
    second->setHidden(false);
    second->setAlpha(1);
    // Page 1 has -0.4 for its first picture; negated again, its second gets 0.4 like the other
    // pages.
    double magnitude = index == 1 ? -page.magnitude : page.magnitude;
    page.animator->addBehavior(RLTutorialPendulumBehavior::make(
        second, page.centerView->center(), page.barriers[1], core::format("barrier_%d_1", static_cast<int>(index)),
        magnitude, page.gravity[1], sharedAs<RLTutorialViewController>()));
}

void RLTutorialViewController::collisionBehaviorBeganContact(ui::CollisionBehavior& behavior,
                                                             const std::shared_ptr<ui::View>& item,
                                                             const std::string& boundaryIdentifier, ui::Point at) {
    (void)behavior, (void)at;
    // "barrier_2_1" splits into barrier, 2 and 1: page 2, second picture. An identifier with fewer
    // parts, or with numbers out of range, is ignored.
    auto parts = core::split(boundaryIdentifier, "_");
    if (parts.size() < 3) return;
    int index = std::atoi(parts[1].c_str());
    int which = std::atoi(parts[2].c_str());
    if (index < 0 || index >= static_cast<int>(dynamicItems.size()) || which < 0 || which > 1) return;
    // The swing ends against the barrier, where the page lays the picture out.
    auto& page = dynamicItems[static_cast<size_t>(index)];
    if (item == page.items[static_cast<size_t>(which)]) item->setFrame(page.restFrames[static_cast<size_t>(which)]);
    if (which == 0) animateTutorialPhase1AtIndex(static_cast<unsigned>(index));
}

int RLTutorialViewController::currentPage() const {
    double width = foregroundScrollView->bounds().width();
    if (width <= 0) return 0;
    // Rounds to the nearest page: at width 320 an offset of 470 gives 1 and 500 gives 2. Pulled
    // past the left edge, -200 gives -1, which is why pageCameToRest checks the sign.
    return static_cast<int>(std::lround(foregroundScrollView->contentOffset().x / width));
}

void RLTutorialViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != foregroundScrollView.get()) return;
    backgroundScrollView->setContentOffset(ui::Point(scrollView.contentOffset().x / 1.5, 0));
    pageControl->setCurrentPage(currentPage());
}

void RLTutorialViewController::pageControlChanged() {
    RL_ASSERT_MAIN_THREAD();
    const double width = foregroundScrollView->bounds().width();
    foregroundScrollView->setContentOffset(ui::Point(pageControl->currentPage() * width, 0));
    // Called by hand, since an offset set in code ends neither a drag nor a deceleration.
    pageCameToRest(*foregroundScrollView);
}

void RLTutorialViewController::pageCameToRest(ui::ScrollView& scrollView) {
    if (&scrollView != foregroundScrollView.get()) return;
    int page = currentPage();
    if (page >= 0) animateTutorialPhase0AtIndex(static_cast<unsigned>(page));
}

void RLTutorialViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { pageCameToRest(scrollView); }

void RLTutorialViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    // While the scroll still glides, scrollViewDidEndDecelerating does this later; starting here
    // too would run the page twice.
    if (!willDecelerate) pageCameToRest(scrollView);
}

void RLTutorialViewController::makeBalloonFlying() {
    auto flight = ui::BasicAnimation::animationWithKeyPath("transform.translation.y");
    // Up from y 330 to 30 at the top. The translation is animated, so the frame stays as set.
    flight->byValue = -300;
    flight->duration = 8;
    flight->autoreverses = true;
    flight->repeatCount = HUGE_VAL;
    // Up to the raised frame and back within each cycle.
    flight->timingFunction = core::Device::compareSystemVersion("7.0") < 0 ? "linear" : "keyframes";
    ui::Animation::addAnimation(balloonView->layer(), flight, "balloonFlying");
}

void RLTutorialViewController::makePlaneFlying() {
    auto flight = ui::BasicAnimation::animationWithKeyPath("transform.translation.x");
    // From the plane's start at -64 the way is background plus plane, 960 + 64 = 1024 for four
    // 320-point pages. It ends just past the right edge, so the jump back to the start at each
    // repeat is out of sight.
    flight->byValue = backgroundItemsView->bounds().width() + planeView->frame().width();
    flight->duration = 10;
    flight->repeatCount = HUGE_VAL;
    ui::Animation::addAnimation(planeView->layer(), flight, "planeFlying");
}

void RLTutorialViewController::makeTrainMoving() {
    // Stops the train with its right edge at the right edge of the first screen: 960 - 320 + 170 =
    // 810 takes it from x 960 to 150, and 150 + 170 = 320. Unlike the plane's flight, this changes
    // the frame and runs once.
    double distance =
        backgroundItemsView->bounds().width() - ui::Screen::mainScreen().bounds().width() + trainView->frame().width();
    auto train = trainView;
    ui::View::animate(10, [train, distance] {
        ui::Rect f = train->frame();
        train->setFrame(ui::Rect(f.x() - distance, f.y(), f.width(), f.height()));
    });
}

void RLTutorialViewController::start() {
    modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    auto presenter = presentingViewController();
    // Shown as a child instead of presented, the screen asks its parent to dismiss; with neither,
    // nothing is dismissed.
    if (!presenter) presenter = parentViewController();
    if (presenter) presenter->dismissViewControllerAnimated(true);
}
