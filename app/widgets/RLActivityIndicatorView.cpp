/*
 * Shows and removes the two shared loading indicators, yellow and black. Each look lives in its
 * own process-wide slot, is built on the first shared() call and is then moved from host to host.
 * The one-argument displayInView() picks the host's top subview as sibling and hands over to the
 * look's override, which inserts the view, sizes it to the host and, for yellow, restarts the
 * swing. Removing only detaches a view from its host, so the next display reuses the same
 * instance.
 */
#include "app/widgets/RLActivityIndicatorView.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/category/UIView+Hierarchy.h"
#include "platform/core/ResettableValue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

// One slot per look, since each T instantiates its own static. The slot is allocated and never
// deleted, so it stays valid during static destruction at exit.
template <class T>
core::ResettableValue<std::shared_ptr<T>>& sharedSlot() {
    static auto& slot = *new core::ResettableValue<std::shared_ptr<T>>(nullptr);
    return slot;
}

// Puts `indicator` into `host` just above `sibling` (on top without one).
void insertAbove(const std::shared_ptr<ui::View>& indicator, const std::shared_ptr<ui::View>& host,
                 const std::shared_ptr<ui::View>& sibling) {
    // The sibling is used only if it is another view directly inside the host. When the indicator
    // is already the host's top subview it arrives here as its own sibling, and adding it again is
    // the right fallback.
    if (sibling && sibling != indicator && sibling->superview() == host)
        host->insertSubviewAbove(indicator, sibling);
    else
        host->addSubview(indicator);
}

// The container and pieces of the yellow look (its interface file).
constexpr double kContainerWidth = 60;
constexpr double kContainerHeight = 30;
constexpr double kPieceSide = 14;

}  // namespace

// ---- RLActivityIndicatorView ----

std::shared_ptr<RLActivityIndicatorView> RLActivityIndicatorView::shared(RLActivityIndicatorStyle style) {
    // There is no default case: a number cast to the enum without a matching enumerator, such as
    // 1, leaves the switch and gets nullptr.
    switch (style) {
    case RLActivityIndicatorStyle::Default:
    case RLActivityIndicatorStyle::Yellow:
        return RLYellowActivityIndicatorView::shared();
    case RLActivityIndicatorStyle::Black:
        return RLBlackActivityIndicatorView::shared();
    }
    return nullptr;
}

std::shared_ptr<RLActivityIndicatorView> RLActivityIndicatorView::displayInView(const std::shared_ptr<ui::View>& host) {
    if (!host) return nullptr;
    // Read before the indicator is inserted; an empty host gives a null sibling, which means on
    // top.
    auto last = host->subviews().empty() ? nullptr : host->subviews().back();
    auto shown = displayInView(host, last);
    // Clears a block left over from an earlier use of the shared view. The two-argument overload
    // leaves the flag alone, so callers that want to block touches set it after this call or use
    // that overload.
    blockInteraction = false;
    return shown;
}

std::shared_ptr<RLActivityIndicatorView> RLActivityIndicatorView::displayInView(const std::shared_ptr<ui::View>&,
                                                                                const std::shared_ptr<ui::View>&) {
    return nullptr;
}

// Static, and hidden by the looks' own remove(): called on the base it clears both, called on a
// look only that one.
void RLActivityIndicatorView::remove() {
    RLYellowActivityIndicatorView::remove();
    RLBlackActivityIndicatorView::remove();
}

std::shared_ptr<RLActivityIndicatorView> RLActivityIndicatorView::showCover(bool cover) {
    setBackgroundColor(cover ? gfx::Color::white().withAlpha(0.8) : gfx::Color::clear());
    return sharedAs<RLActivityIndicatorView>();
}

// ---- RLYellowActivityIndicatorView ----

std::shared_ptr<RLYellowActivityIndicatorView> RLYellowActivityIndicatorView::shared() {
    auto& slot = sharedSlot<RLYellowActivityIndicatorView>();
    if (auto existing = slot.get()) return existing;
    auto made = std::make_shared<RLYellowActivityIndicatorView>();
    // The pieces are attached after make_shared, once the view has an owner, and the slot is
    // filled only when the view is complete.
    made->loadFromInterface();
    slot.set(made);
    return made;
}

void RLYellowActivityIndicatorView::loadFromInterface() {
    auto container = ui::View::create({0, 0, kContainerWidth, kContainerHeight});
    // The swinging pieces are to look at: a tap on them goes to the page under
    // them, unless the indicator itself blocks the screen.
    container->userInteractionEnabled = false;
    auto left = ui::ImageView::withImage(ui::imageNamed("yellow_activity_indicator_left"));
    auto right = ui::ImageView::withImage(ui::imageNamed("yellow_activity_indicator_right"));
    for (const auto& piece : {left, right}) {
        piece->setFrame({0, 0, kPieceSide, kPieceSide});
        container->addSubview(piece);
    }
    addSubview(container);
    // Weak references are enough because the view tree owns the container and the container owns
    // its pieces. Code that uses them locks them first and does nothing if they are gone.
    containerView = container;
    leftIndicator = left;
    rightIndicator = right;
}

void RLYellowActivityIndicatorView::layoutSubviews() {
    auto container = containerView.lock();
    if (!container) return;
    const ui::Rect b = bounds();
    const ui::Size size = container->frame().size;
    // Rounding keeps the container on whole points: in a host 375 wide, (375 - 60) / 2 = 157.5
    // becomes 158.
    container->setFrame({std::round((b.width() - size.width) / 2), std::round((b.height() - size.height) / 2),
                         size.width, size.height});
}

std::shared_ptr<RLActivityIndicatorView> RLYellowActivityIndicatorView::displayInView(
    const std::shared_ptr<ui::View>& host, const std::shared_ptr<ui::View>& sibling) {
    if (!host) return nullptr;
    auto self = sharedAs<RLYellowActivityIndicatorView>();
    insertAbove(self, host, sibling);
    ui::Rect frame = host->bounds();
    auto controller = Hierarchy::ancestorViewController(host);
    auto navigation = controller ? controller->navigationController() : nullptr;
    // A 320 x 568 host with a hidden bar gives a frame starting at y 64 and 440 high. Without a
    // navigation controller the full bounds are kept.
    if (navigation && navigation->isNavigationBarHidden()) frame = frame.insetBy(0, 64);
    setFrame(frame);
    layoutIfNeeded();
    startAnimating();
    return self;
}

void RLYellowActivityIndicatorView::remove() {
    if (auto indicator = sharedSlot<RLYellowActivityIndicatorView>().get()) indicator->removeFromSuperview();
}

void RLYellowActivityIndicatorView::startAnimating() {
    auto container = containerView.lock();
    auto left = leftIndicator.lock();
    auto right = rightIndicator.lock();
    if (!container || !left || !right) return;
    const ui::Size c = container->bounds().size;
    // With the 60 x 30 container and 14-point pieces, left starts at (0, 16) and right at (46, 0).
    // A swing of 20 takes them to x 20 and x 26; they overlap sideways there but not vertically,
    // so they never touch.
    left->setFrame({0, c.height - left->frame().height(), left->frame().width(), left->frame().height()});
    right->setFrame({c.width - right->frame().width(), 0, right->frame().width(), right->frame().height()});
    // Old swings are dropped first so that a repeated display restarts both pieces together.
    stopAnimating();
    // The swing is drawn by the animation; the pieces' frames stay at their ends.
    auto swing = [](const std::shared_ptr<ui::View>& piece, double by) {
        auto a = ui::BasicAnimation::animationWithKeyPath("position.x");
        a->byValue = by;
        // This is one direction only; with autoreverses a full there-and-back takes 3 s.
        a->duration = kSwingDuration;
        a->repeatCount = HUGE_VAL;
        a->autoreverses = true;
        ui::Animation::addAnimation(piece->layer(), a, "swing");
    };
    swing(left, kSwing);
    swing(right, -kSwing);
}

void RLYellowActivityIndicatorView::stopAnimating() {
    ui::Animation::removeAllAnimations(layer());
    if (auto left = leftIndicator.lock()) ui::Animation::removeAllAnimations(left->layer());
    if (auto right = rightIndicator.lock()) ui::Animation::removeAllAnimations(right->layer());
}

// ---- RLBlackActivityIndicatorView ----

std::shared_ptr<RLBlackActivityIndicatorView> RLBlackActivityIndicatorView::shared() {
    auto& slot = sharedSlot<RLBlackActivityIndicatorView>();
    if (auto existing = slot.get()) return existing;
    auto made = std::make_shared<RLBlackActivityIndicatorView>();
    std::vector<gfx::ImageFrame> frames;
    // Frames are numbered from 0 without gaps: the first missing image ends the loop, so later
    // numbers would be ignored.
    for (int i = 0;; ++i) {
        auto image = ui::imageNamed(kFramePrefix + std::to_string(i));
        if (!image) break;
        frames.push_back({*image, 0});
    }
    // Durations can be set only once the count is known; 12 frames would get 0.25 s each. With no
    // frames the loop body never runs, so nothing is divided by zero, and a plain image view is
    // used.
    for (auto& f : frames) f.duration = kCycle / static_cast<double>(frames.size());
    auto imageView = frames.empty()
                         ? ui::ImageView::create()
                         : ui::ImageView::withImage(std::make_shared<gfx::Image>(gfx::Image::animated(frames)));
    made->addSubview(imageView);
    imageView->setCenter(made->center());
    made->animatedImageView = imageView;
    slot.set(made);
    return made;
}

std::shared_ptr<RLActivityIndicatorView> RLBlackActivityIndicatorView::displayInView(
    const std::shared_ptr<ui::View>& host, const std::shared_ptr<ui::View>& sibling) {
    if (!host) return nullptr;
    auto self = sharedAs<RLBlackActivityIndicatorView>();
    insertAbove(self, host, sibling);
    setFrame(host->bounds());
    // The picture is centred again on each display because the frame follows the new host.
    if (auto imageView = animatedImageView.lock()) imageView->setCenter(center());
    return self;
}

void RLBlackActivityIndicatorView::remove() {
    // Reads the slot directly instead of calling shared(), so removing an indicator that was never
    // shown does not build it.
    if (auto indicator = sharedSlot<RLBlackActivityIndicatorView>().get()) indicator->removeFromSuperview();
}
