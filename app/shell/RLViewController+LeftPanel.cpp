// The tablet's left side panel, available on every newer screen (see the
// header's "Tablet left panel").
#include <algorithm>

#include "app/category/UIView+shadow.h"
#include "app/shell/RLViewController.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace {

constexpr double kLeftPanelSlideSeconds = 0.25;
constexpr double kLeftPanelCornerRadius = 6;

// Follows the platform's order for removing a child: announce the move, take the view out, then
// drop the parent link. The isViewLoaded test keeps view() from loading a view merely to remove
// it.
void detachPanelContent(const std::shared_ptr<ui::ViewController>& content) {
    if (!content) return;
    content->willMoveToParentViewController(nullptr);
    if (content->isViewLoaded()) content->view()->removeFromSuperview();
    content->removeFromParentViewController();
}

}  // namespace

bool RLViewController::isLeftPanelSegueIdentifier(const std::string& identifier) {
    // rfind with position 0 can match only at the start, so this is a prefix test: "RLLeftPanel.X"
    // passes, "My.RLLeftPanel.X" does not.
    return identifier.rfind("RLLeftPanel.", 0) == 0 || identifier.rfind("RLDetailPanel.", 0) == 0;
}

void RLViewController::toggleLeftPanel(const std::string& identifier) {
    if (!isLeftPanelShown())
        showLeftPanel(identifier);
    else if (isContentViewControllerWithID(identifier))
        hideLeftPanel();
    else
        switchLeftPanel(identifier);
}

void RLViewController::showLeftPanel(const std::string& identifier, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    // While the panel slides out, its frame is already the hidden one but its content is still
    // installed, so the second test ignores a call for that same content.
    if (isLeftPanelShown() || isContentViewControllerWithID(identifier)) return;
    leftPanelWillShow();
    // Comes before the slide because configLeftPanelContentViewController adds the content's view
    // only while the panel is not shown.
    addLeftPanelContentViewController(identifier);
    showLeftPanelViewAnimated(animated);
    // Just below the panel, so the panel (and what lies above it) stays tappable.
    int index = -1;
    // When the cover goes into this same view, taking the container's index pushes the container
    // one up: a panel at 2 moves to 3 and the cover gets 2. The index stays -1, meaning on top, if
    // the container is missing or not a direct subview.
    if (auto container = leftPanelEmbedView.lock(); container && container->superview().get() == view().get()) {
        const auto& subviews = view()->subviews();
        auto it = std::find(subviews.begin(), subviews.end(), container);
        if (it != subviews.end()) index = static_cast<int>(it - subviews.begin());
    }
    showCoverView(true, index);
}

void RLViewController::hideLeftPanel(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    if (!isLeftPanelShown()) return;
    std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
    hideLeftPanelViewAnimated(animated, [weak] {
        auto self = weak.lock();
        // Opened again while sliding out: its new content stays.
        if (!self || self->isLeftPanelShown()) return;
        self->removeLeftPanelContentViewController();
        // Switching leaves replaced contents as children so that they can be reused, so closing
        // has to clear these too.
        self->removeAllLeftPanelContentViewController();
        self->leftPanelDidHide();
    });
    hideCoverView();
}

void RLViewController::switchLeftPanel(const std::string& identifier) {
    if (isLeftPanelShown() && !isContentViewControllerWithID(identifier))
        switchLeftPanelContentViewController(identifier);
}

bool RLViewController::isLeftPanelShown() const {
    auto container = leftPanelEmbedView.lock();
    ui::Rect frame = container ? container->frame() : ui::Rect{};
    // There is no separate flag: the panel counts as shown only while its frame equals the shown
    // one exactly. Code that moves or resizes the container must keep leftPanelShownFrame in step.
    return frame == leftPanelShownFrame;
}

void RLViewController::configLeftPanelView() {
    auto container = leftPanelEmbedView.lock();
    // Takes the present frame as the hidden one, so it must run while the panel is out of view. A
    // container at x -320 with width 320 gets a shown x of 0; run again while shown, it would
    // record 0 as hidden and 320 as shown.
    leftPanelHiddenFrame = container ? container->frame() : ui::Rect{};
    leftPanelShownFrame = leftPanelHiddenFrame;
    leftPanelShownFrame.origin.x += leftPanelHiddenFrame.width();
}

void RLViewController::showLeftPanelViewAnimated(bool animated) {
    auto container = leftPanelEmbedView.lock();
    if (!container) return;
    container->layer()->cornerRadius = kLeftPanelCornerRadius;
    // Set on every show because hiding puts the layer's shadowOpacity to 0.
    Shadow::setShadow(container, gfx::Color::black(), 0.4, kLeftPanelCornerRadius, {0, 0}, {0, 0}, false);
    const ui::Rect shown = leftPanelShownFrame;
    ui::View::animate(animated ? kLeftPanelSlideSeconds : 0, 0, ui::AnimationOptionBeginFromCurrentState,
                      [container, shown] { container->setFrame(shown); });
}

void RLViewController::hideLeftPanelViewAnimated(bool animated, std::function<void()> completion) {
    auto container = leftPanelEmbedView.lock();
    if (!container) {
        // Without a container there is nothing to slide, but the completion still runs, before
        // this call returns.
        if (completion) completion();
        return;
    }
    container->layer()->shadowOpacity = 0;
    const ui::Rect hidden = leftPanelHiddenFrame;
    ui::View::animate(
        animated ? kLeftPanelSlideSeconds : 0, 0, ui::AnimationOptionBeginFromCurrentState,
        [container, hidden] { container->setFrame(hidden); },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
}

void RLViewController::configLeftPanelContentViewController(const std::shared_ptr<ui::ViewController>& content) {
    if (!content) return;
    auto container = leftPanelEmbedView.lock();
    auto contentView = content->view();
    if (container) contentView->setFrame(container->bounds());
    Shadow::setRoundedRight(contentView, kLeftPanelCornerRadius);
    // In a panel already on view the content is not added here;
    // switchLeftPanelContentViewController brings it in through its transition.
    if (container && !isLeftPanelShown()) container->addSubview(contentView);
    leftPanelContentViewController = content;
}

bool RLViewController::isContentViewControllerWithID(const std::string& identifier) const {
    auto content = leftPanelContentViewController.lock();
    // A content is recognised by its title, so a panel scene's title must equal its segue
    // identifier.
    return content && content->title() == identifier;
}

void RLViewController::addLeftPanelContentViewController(const std::string& identifier) {
    performSegueWithIdentifier(identifier, ui::Value(sharedAs<RLViewController>()));
}

void RLViewController::removeLeftPanelContentViewController() {
    detachPanelContent(leftPanelContentViewController.lock());
    leftPanelContentViewController.reset();
}

void RLViewController::removeAllLeftPanelContentViewController() {
    // Works on a copy, because detaching a child changes the controller's own list during the
    // loop.
    auto children = childViewControllers();
    for (const auto& child : children)
        if (isLeftPanelSegueIdentifier(child->title())) detachPanelContent(child);
    leftPanelContentViewController.reset();
}

void RLViewController::switchLeftPanelContentViewController(const std::string& identifier) {
    // Read before the segue runs, since the segue may replace the current content.
    auto old = leftPanelContentViewController.lock();
    auto next = childViewControllerWithTitle(identifier);
    if (!next) {
        addLeftPanelContentViewController(identifier);
        next = leftPanelContentViewController.lock();
        // The same controller as before means that the segue installed nothing new, and a
        // transition from a controller to itself is avoided.
        if (next && next.get() == old.get()) next.reset();
    }
    leftPanelContentViewController = next;
    if (old && next)
        transitionFromViewController(
            old, next, kLeftPanelSlideSeconds,
            ui::AnimationOptionTransitionCrossDissolve | ui::AnimationOptionBeginFromCurrentState, [] {});
}
