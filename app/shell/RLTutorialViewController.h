#pragma once
// The full-screen first-run tutorial (phone): four pages over a wide
// background that moves at two thirds of their speed (a plane flying, a
// train leaving, a balloon rising and sinking). On each page two pictures
// swing in on invisible ropes: the first when the page comes to rest, the
// second once the first has touched its barrier. The launch presents it
// once per installation; its start button closes it. Page dots at the
// bottom show the page on view (a tap on them turns a page).
//
// The physics is recorded, not simulated (platform/ui/Dynamics.h): each
// rope is an RLTutorialPendulumBehavior in the page's animator, the contact
// with the barrier is reported after kSwingSeconds, and a picture that
// touched its barrier rests where the page lays it out. The ambient
// movements are recorded on their layers (keys "balloonFlying",
// "planeFlying"); the train's one-way trip is a view animation.
//
// Main loop only. Made by create() (scene "RLTutorialViewController" of
// "MainStoryboard").
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLViewController.h"
#include "platform/ui/Dynamics.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class Button;
class ImageView;
class PageControl;
}  // namespace ui

// A picture hanging from a point: a rope, a push across the rope, a barrier
// it stops at (plus the reference view's edges), a steady push (the page's
// gravity) and no rotation, elasticity 0, resistance 0.5, density 1 — the
// five child behaviours, in that order.
class RLTutorialPendulumBehavior : public ui::DynamicBehavior {
public:
    // initWithItem:suspendedFromPoint:stoppedAtBarrier:barrierIdentifier:magnitude:gravity:delegate:
    static std::shared_ptr<RLTutorialPendulumBehavior> make(
        const std::shared_ptr<ui::View>& item, ui::Point suspendedFromPoint, const std::shared_ptr<ui::View>& barrier,
        const std::string& barrierIdentifier, double magnitude, ui::Size gravity,
        const std::shared_ptr<ui::CollisionBehaviorDelegate>& delegate);
    std::string kind() const override { return "RLTutorialPendulumBehavior"; }
};

class RLTutorialViewController : public RLViewController,
                                 public ui::ScrollViewDelegate,
                                 public ui::CollisionBehaviorDelegate {
public:
    static constexpr const char* kClassName = "RLTutorialViewController";
    static constexpr int kPageCount = 4;
    static constexpr int kCenterTag = 999;
    static constexpr int kFirstItemTag = 1000;
    static constexpr int kSecondItemTag = 1001;
    // Seconds a released picture swings before it touches its barrier.
    static constexpr double kSwingSeconds = 1.0;
    static std::shared_ptr<RLTutorialViewController> create() {
        return RLViewController::create<RLTutorialViewController>();
    }
    std::string className() const override { return kClassName; }

    // Outlets.
    std::shared_ptr<ui::ImageView> planeView, trainView, balloonView;
    std::shared_ptr<ui::ScrollView> backgroundScrollView, foregroundScrollView;
    std::shared_ptr<ui::View> backgroundItemsView;
    std::shared_ptr<ui::Button> startButton;
    std::shared_ptr<ui::PageControl> pageControl;

    // One per page, in the order of the foreground's pages.
    struct PageDynamics {
        std::shared_ptr<ui::View> referenceView;
        std::shared_ptr<ui::View> centerView;
        std::array<std::shared_ptr<ui::View>, 2> items;
        std::array<std::shared_ptr<ui::View>, 2> barriers;
        std::array<ui::Size, 2> gravity;
        double magnitude = 0.4;
        std::shared_ptr<ui::DynamicAnimator> animator;
        int phase = -1;
        // Where each picture rests (its place in the page's layout).
        std::array<ui::Rect, 2> restFrames;
    };
    std::vector<PageDynamics> dynamicItems;

    void configUI() override;
    void configUIDynamics();
    void animateTutorialPhase0AtIndex(unsigned index);
    void animateTutorialPhase1AtIndex(unsigned index);
    void makeBalloonFlying();
    void makePlaneFlying();
    void makeTrainMoving();
    // The start button: closes the tutorial with a cross-dissolve.
    void start();
    // The page the foreground rests on.
    int currentPage() const;

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void collisionBehaviorBeganContact(ui::CollisionBehavior& behavior, const std::shared_ptr<ui::View>& item,
                                       const std::string& boundaryIdentifier, ui::Point at) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    // Nothing to load: no indicator.
    bool shouldShowLoadingIndicator() override { return false; }

private:
    void pageCameToRest(ui::ScrollView& scrollView);
    // The page dots asked for another page.
    void pageControlChanged();
    bool started_ = false;
};
