// The second profile layout's panel: drags of the panel, the header and the
// map, the snap on release, the animations between the resting states, the
// taps, and the two tutorial pages.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "app/category/MKMapView+GLogo.h"
#include "app/category/UIView+shadow.h"
#include "app/people/RLUserViewButtons.h"
#include "app/people/RLUserViewController_ver2.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLTutorialManager.h"
#include "platform/core/Format.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"

namespace {

constexpr double kVer2TutorialHandOffset = 64;
constexpr double kVer2TutorialGrowth = 108;
// These tags tie the code to subviews found with viewWithTag. If the views carry other numbers,
// the lookups find nothing, and the hand is not moved or the indicator not animated, without any
// error.
constexpr int kVer2TutorialHandTag = 100;
constexpr int kVer2TutorialIndicatorTag = 101;
// The map hint's distance from the top of the map that shows.
constexpr double kVer2MapHintMargin = 20;
// A drag handled again after a cut or a nudge; a bound keeps a rounding
// loop from going on.
constexpr int kVer2MaxRepeats = 16;

// Frames are moved by fractions and nudges, so positions are compared within kEqual rather than
// exactly. The zones of the drag code use the same tolerance, which keeps "at a limit" and
// "between limits" from overlapping.
bool ver2Equal(double a, double b) { return std::fabs(a - b) <= RLUserViewController_ver2::kEqual; }

// 1 - |x - rest| / |limit - rest|, or 0 (no stretch) in a range of no size.
double ver2Band(double x, double rest, double limit) {
    // With rest 0 and limit -60, x = -30 gives 1 - 30/60 = 0.5. Callers multiply the finger's step
    // by this, so the pull gets stiffer the further the view is from its rest.
    const double range = std::fabs(limit - rest);
    if (range <= RLUserViewController_ver2::kEqual) return 0;
    return 1 - std::fabs(x - rest) / range;
}

ui::Rect ver2WithY(ui::Rect frame, double y) {
    frame.origin.y = y;
    return frame;
}

// A negative height is cut to 0, so a header pushed past nothing stays empty.
ui::Rect ver2WithHeight(ui::Rect frame, double height) {
    frame.size.height = std::max(0.0, height);
    return frame;
}

}  // namespace

// ---- Rules ----

bool RLUserViewController_ver2::snapsUp(double x, double up, double down, double velocity) {
    const double mid = (up + down) / 2;
    if (velocity < 0 && (velocity < -kSnapVelocity || x < mid - kEqual)) return true;
    return velocity > 0 && velocity <= kSnapVelocity && x <= mid + kEqual;
}

double RLUserViewController_ver2::animationDuration(double distance, double velocity) {
    const double d = std::fabs(distance);
    // The time is ten times the distance over the speed: 100 points at a velocity of 2000 take
    // 0.5. Velocity 0 cannot be divided by and stands for a slow fixed pace, where the same 100
    // points ask for 1000 before the cap cuts them.
    const double duration = velocity == 0 ? d / 0.1 : d / (std::fabs(velocity) / 10);
    return std::min(duration, kMaxAnimation);
}

// ---- Positions ----

void RLUserViewController_ver2::viewDidLayoutSubviews() {
    OstraViewControllerBasePhoto::viewDidLayoutSubviews();
    // The limits are measured from the frames of the untouched layout, so this must happen once. A
    // later layout pass could find the panel dragged or the map full and would take that for the
    // resting position. layoutViews sets kBannerTopY, which closes this gate.
    if (kBannerTopY == kUnset) layoutViews();
}

// Turns the first layout into the limits that all drags and snaps use. The frames are read before
// the ones below are changed, so keep the measuring ahead of the setFrame calls. For a header at 0
// of height 200, a banner of 60 and a cover of 260, the panel rests at 200, may be pulled up to
// -60 and stretched down to 260.
void RLUserViewController_ver2::layoutViews() {
    const double banner = infoBannerView->frame().height();
    const ui::Rect root = view()->bounds();
    kBannerTopY = avatarLayoutView->frame().y();
    kBannerBottomY = infoLayoutView->frame().y();
    kInfoTopY = kBannerTopY - banner;
    kInfoBottomY = kBannerBottomY + (coverView->frame().height() - avatarLayoutView->frame().height());
    // Drawer positions are in the panel's own coordinates. Closed, the drawer's lower edge meets
    // the panel's lower edge; open, it starts right under the banner. With a panel of 60, a drawer
    // of 150 and a banner of 60, that is -90 and 60.
    kDrawerTopY = infoLayoutView->frame().height() - infoDrawerView->frame().height();
    kDrawerBottomY = banner;
    kAvatarHeight = avatarLayoutView->frame().height();
    kAvatarHeightMin = avatarContainerView->frame().height();
    kAvatarHeightMax = coverView->frame().height();
    shouldContinueScrollingInfo = true;
    // The drawer has to lie behind the banner, because it slides out from under it and would
    // otherwise cover it while closed.
    infoLayoutView->insertSubviewBelow(infoDrawerView, infoBannerView);
    infoDrawerView->setFrame(ver2WithY(infoDrawerView->frame(), kDrawerTopY));
    avatarLayoutView->setFrame(ver2WithHeight(avatarLayoutView->frame(), kBannerBottomY - kBannerTopY));
    // The map area starts under the banner of the resting panel.
    const double mapY = kBannerBottomY + banner;
    mapLayoutView->setFrame(ui::Rect(0, mapY, root.width(), root.height() - mapY));
    // The map is as large as the area that shows it (and follows it when the map
    // takes the screen): none of it, and none of its pins, lies clipped away.
    mapView->setFrame(mapLayoutView->bounds());
    mapCoverView->setFrame(mapLayoutView->bounds());
    placeMapLogo();
    measured_ = true;
}

// The three state checks read the frames and not a stored state, so they hold after a drag as well
// as after a snap. In the middle of a movement all of them can be false, and the tap handlers then
// do nothing.
bool RLUserViewController_ver2::isNormalState() const {
    return ver2Equal(infoLayoutView->frame().y(), kBannerBottomY) && ver2Equal(infoDrawerView->frame().y(), kDrawerTopY);
}

bool RLUserViewController_ver2::isDrawerOpenState() const {
    return ver2Equal(infoLayoutView->frame().y(), kBannerBottomY) &&
           ver2Equal(infoDrawerView->frame().y(), kDrawerBottomY);
}

bool RLUserViewController_ver2::isMapFullState() const {
    return ver2Equal(infoLayoutView->frame().y(), kBannerTopY) && ver2Equal(infoDrawerView->frame().y(), kDrawerTopY);
}

// Moves the seam between header, panel and map in one step. With d = -30 the header shrinks from
// 200 to 170, the panel goes from 200 to 170, and the map area starts 30 higher and is 30 taller,
// so its lower edge stays put. Changing one of these frames alone would open a gap or an overlap.
void RLUserViewController_ver2::moveHeader(double d) {
    avatarLayoutView->setFrame(ver2WithHeight(avatarLayoutView->frame(), avatarLayoutView->frame().height() + d));
    infoLayoutView->setFrame(ver2WithY(infoLayoutView->frame(), infoLayoutView->frame().y() + d));
    ui::Rect map = mapLayoutView->frame();
    mapLayoutView->setFrame(ui::Rect(map.x(), map.y() + d, map.width(), std::max(0.0, map.height() - d)));
    placeMapLogo();
}

void RLUserViewController_ver2::placeMapLogo() {
    auto logo = GLogo::googleLogo(*mapView);
    if (!logo) return;
    ui::Rect frame = logo->frame();
    // This is 20 above the lower edge of the visible area when the map is centred in it. A map of
    // 700 in an area of 500 shows down to 600, and the formula gives 350 + 250 - 20 = 580. It
    // depends on the area's height, so it is called again whenever that height changes.
    frame.origin.y = mapView->frame().height() / 2 + mapLayoutView->frame().height() / 2 - 20;
    logo->setFrame(frame);
}

void RLUserViewController_ver2::setMapInteractive(bool on) {
    mapView->zoomEnabled = on;
    mapView->scrollEnabled = on;
}

// The panel's height follows the drawer, so its lower edge stays at the drawer's lower edge. This
// is the reverse of how kDrawerTopY was measured: setting the closed position gives the panel its
// original height back. Moving the drawer's frame directly would skip this and leave the map hint
// behind.
void RLUserViewController_ver2::setDrawerY(double y) {
    infoDrawerView->setFrame(ver2WithY(infoDrawerView->frame(), y));
    infoLayoutView->setFrame(ver2WithHeight(infoLayoutView->frame(), y + infoDrawerView->frame().height()));
    placeMapHint();
}

void RLUserViewController_ver2::placeMapHint() {
    // Under the drawer where it hangs over the map, so the counts never cover it.
    const ui::Rect drawer = infoDrawerView->convertRectToView(infoDrawerView->bounds(), mapLayoutView);
    // A drawer that ends above the map area has a negative lower edge here and counts as 0, which
    // puts the hint at 20. One that hangs 90 into the map puts it at 110.
    const double top = std::max(0.0, drawer.maxY()) + kVer2MapHintMargin;
    const ui::Rect frame = tutorialView1->frame();
    tutorialView1->setFrame(ui::Rect((mapLayoutView->bounds().width() - frame.width()) / 2, top, frame.width(), frame.height()));
}

void RLUserViewController_ver2::setBannerShadow(bool on) {
    if (on)
        Shadow::addDropShadow(infoBannerView);
    else
        Shadow::removeDropShadow(infoBannerView);
}

// Shared by the snaps. A new animation starts from where a running one has got to, and touches
// still work meanwhile, so the panel can be caught in flight. The finished flag is dropped, so a
// completion is called without learning whether its animation ran to the end.
void RLUserViewController_ver2::animate(double distance, double velocity, std::function<void()> frames,
                                        std::function<void()> completion) {
    lastAnimationDuration = animationDuration(distance, velocity);
    ui::View::animate(lastAnimationDuration, 0,
                      ui::AnimationOptionCurveEaseOut | ui::AnimationOptionBeginFromCurrentState |
                          ui::AnimationOptionAllowUserInteraction,
                      frames, [completion](bool) {
                          if (completion) completion();
                      });
}

// ---- Gestures ----

void RLUserViewController_ver2::setupGestures() {
    // The recognizers belong to views this controller holds. A strong capture would make a cycle
    // and keep the controller alive, so the handlers lock a weak pointer and do nothing once it is
    // gone.
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    auto pan = [weak](bool avatar) {
        auto recognizer = std::make_shared<ui::PanGestureRecognizer>([weak, avatar](ui::GestureRecognizer& r) {
            auto self = weak.lock();
            if (!self) return;
            if (avatar)
                self->handlePanAvatar(r);
            else
                self->handlePanInfo(r);
        });
        recognizer->minimumNumberOfTouches = 1;
        recognizer->maximumNumberOfTouches = 1;
        return recognizer;
    };
    // The order matters, since the lines below pick by index. The panel, the map area and the map
    // cover share handlePanInfo, and the header alone uses handlePanAvatar. A recognizer is tied
    // to one view, hence three separate ones for the same handler.
    std::vector<std::shared_ptr<ui::PanGestureRecognizer>> pans = {pan(false), pan(true), pan(false), pan(false)};
    infoLayoutView->addGestureRecognizer(pans[0]);
    avatarLayoutView->addGestureRecognizer(pans[1]);
    mapLayoutView->addGestureRecognizer(pans[2]);
    mapCoverView->addGestureRecognizer(pans[3]);
    // The double tap has no handler on purpose: it exists so that the single tap can wait for it
    // to fail. Without it, a double tap on the map would also switch between the resting and the
    // full map.
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->numberOfTapsRequired = 2;
    auto tapMap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapMap();
    });
    tapMap->requireGestureRecognizerToFail(doubleTap);
    mapLayoutView->addGestureRecognizer(tapMap);
    mapLayoutView->addGestureRecognizer(doubleTap);
    mapCoverView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapMapCover();
    }));
    // A tap on one of the banner's buttons is the button's, not the drawer's.
    infoBannerView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapInfo();
    }));
    tutorialView0->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapTutorial();
    }));
    tutorialView0->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handlePanTutorial(r);
    }));
    // A back swipe of the stack goes first.
    if (auto nav = navigationController()) {
        auto pop = nav->interactivePopGestureRecognizer();
        auto own = std::dynamic_pointer_cast<RLNavigationController>(nav);
        for (const auto& recognizer : pans) {
            // The stack may have the standard recognizer, its own one, both or none. A pan has to
            // wait for whichever exists, or a sideways swipe could start moving the panel.
            if (pop) recognizer->requireGestureRecognizerToFail(pop);
            if (own && own->interactivePopGR) recognizer->requireGestureRecognizerToFail(own->interactivePopGR);
        }
    }
}

void RLUserViewController_ver2::handlePanInfo(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan || kBannerTopY == kUnset) return;
    const double dy = pan->translationInView(view()).y;
    const double velocity = pan->velocityInView(view()).y;
    // Resetting the translation makes dy the step since the last event rather than the whole drag.
    // The scrolling methods add it to the current frames, so a running total would be counted
    // again and again.
    pan->setTranslation(ui::Point(0, 0), view());
    const auto state = pan->state();
    if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled) {
        // The last step is applied before the snap, so the release is judged from the finger's
        // final place. The flag picks both the scrolling and the ending method, so it is set back
        // to true for the next drag after both have run.
        if (dy != 0) {
            if (shouldContinueScrollingInfo)
                scrollingInfoWithTranslation(dy, velocity);
            else
                scrollingAvatarWithTranslation(dy, velocity);
        }
        if (shouldContinueScrollingInfo)
            endScrollingInfoWithVelocity(velocity);
        else
            endScrollingAvatarWithVelocity(velocity);
        shouldContinueScrollingInfo = true;
        startScrollingTutorialWithTranslation(dy, velocity);
        return;
    }
    if (shouldContinueScrollingInfo)
        scrollingInfoWithTranslation(dy, velocity);
    else
        scrollingAvatarWithTranslation(dy, velocity);
}

void RLUserViewController_ver2::handlePanAvatar(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan || kBannerTopY == kUnset) return;
    const double dy = pan->translationInView(view()).y;
    const double velocity = pan->velocityInView(view()).y;
    pan->setTranslation(ui::Point(0, 0), view());
    if (dy != 0) scrollingAvatarWithTranslation(dy, velocity);
    const auto state = pan->state();
    if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled)
        endScrollingAvatarWithVelocity(velocity);
}

// Drags the header by its height, with rubber bands on both sides of the rest: towards
// kAvatarHeightMin when pushed up and towards kAvatarHeightMax when pulled down. With a rest of
// 200 and a minimum of 100, a height of 150 halves the step before kAvatarBand is applied.
// moveHeader then carries the panel and the map along.
void RLUserViewController_ver2::scrollingAvatarWithTranslation(double dy, double velocity) {
    (void)velocity;
    const double a = avatarLayoutView->frame().height(), rest = kAvatarHeight;
    double next = a;
    if (a < rest - kEqual || (ver2Equal(a, rest) && dy < 0)) {
        next = std::max(a + dy * kAvatarBand * ver2Band(a, rest, kAvatarHeightMin), kAvatarHeightMin);
        // Coming back from the shrunk side stops at the rest instead of running on into the
        // stretch. Setting the flag hands the following steps of a panel drag back to
        // scrollingInfoWithTranslation.
        if (next > rest) {
            next = rest;
            shouldContinueScrollingInfo = true;
        }
    } else if (a > rest + kEqual || (ver2Equal(a, rest) && dy > 0)) {
        // std::clamp needs its lower bound not to exceed the upper one. The std::max keeps that
        // true when the cover is no taller than the resting header.
        next = std::clamp(a + dy * kStretchBand * ver2Band(a, rest, kAvatarHeightMax), rest,
                          std::max(rest, kAvatarHeightMax));
    }
    moveHeader(next - a);
}

void RLUserViewController_ver2::endScrollingAvatarWithVelocity(double velocity) {
    (void)velocity;
    // A header drag never opens the map: from either side it returns to the rest. expandMap is
    // used because the panel and the map area were moved along and must go back too.
    if (!ver2Equal(avatarLayoutView->frame().height(), kAvatarHeight)) expandMap(false, 0);
}

// Walks the drag through zones, chosen anew in each pass from the panel's y (p) and the drawer's y
// (q). A zone takes what it can of dy and leaves the rest to the next pass. With the top at 0 and
// the rest at 200, dy = -250 from the rest moves the panel to 0 and leaves about -50 for the band
// above the top. At a limit a small nudge moves into the neighbouring zone; it must exceed kEqual,
// or the same limit would match again.
void RLUserViewController_ver2::scrollingInfoWithTranslation(double dy, double velocity) {
    (void)velocity;  // the release decides by velocity, a movement does not
    for (int repeat = 0; repeat < kVer2MaxRepeats && dy != 0; ++repeat) {
        const double p = infoLayoutView->frame().y(), q = infoDrawerView->frame().y();
        const double direction = dy < 0 ? -1 : 1;
        if (p < kBannerTopY - kEqual) {
            // Above the top: the panel and the map area follow a rubber band.
            const double next =
                std::clamp(p + dy * kInfoTopBand * ver2Band(p, kBannerTopY, kInfoTopY), kInfoTopY, kBannerTopY);
            const double d = next - p;
            infoLayoutView->setFrame(ver2WithY(infoLayoutView->frame(), next));
            ui::Rect map = mapLayoutView->frame();
            mapLayoutView->setFrame(ui::Rect(map.x(), map.y() + d, map.width(), std::max(0.0, map.height() - d)));
            placeMapLogo();
            // The band uses up the whole step, so nothing is carried into another zone.
            return;
        }
        if (ver2Equal(p, kBannerTopY)) {
            // Nudged off the top, the same movement is handled again.
            if (direction < 0) {
                infoLayoutView->setFrame(ver2WithY(infoLayoutView->frame(), p - kNudge));
                ui::Rect map = mapLayoutView->frame();
                mapLayoutView->setFrame(ui::Rect(map.x(), map.y() - kNudge, map.width(), map.height() + kNudge));
            } else {
                // Downwards, the header has to start growing again from its height of 0, so all
                // the frames move. The upward nudge leaves the header alone, as it has no height
                // left to give.
                moveHeader(kNudge);
            }
            continue;
        }
        if (p < kBannerBottomY - kEqual) {
            const double next = std::clamp(p + dy, kBannerTopY, kBannerBottomY);
            moveHeader(next - p);
            // Between the top and the rest the panel follows the finger one to one. Only the part
            // that was really moved is taken off dy; the remainder goes on into the zone beyond.
            dy -= next - p;
            if (std::fabs(dy) <= kEqual) return;
            continue;
        }
        if (ver2Equal(p, kBannerBottomY) && ver2Equal(q, kDrawerTopY)) {
            updateMap();
            mapCoverView->setAlpha(0);
            mapCoverView->setHidden(true);
            setMapInteractive(false);
            setBannerShadow(false);
            // At the rest, up leads to the map and down to the drawer. An upward step with the
            // flag off ends here: this drag has just closed the drawer, and its next steps go to
            // the header's rubber band instead of opening the map.
            if (dy < 0 && shouldContinueScrollingInfo) {
                moveHeader(-kNudge);
                continue;
            }
            if (dy > 0) {
                shouldContinueScrollingInfo = true;
                setBannerShadow(true);
                setDrawerY(q + kNudge);
                continue;
            }
            return;
        }
        if (ver2Equal(p, kBannerBottomY) && q > kDrawerTopY + kEqual && q < kDrawerBottomY - kEqual) {
            const double next = std::clamp(q + dy, kDrawerTopY, kDrawerBottomY);
            setDrawerY(next);
            const double range = kDrawerBottomY - kDrawerTopY;
            mapCoverView->setHidden(false);
            // The cover darkens with the share of the way the drawer has travelled. Between -90
            // and 60, a drawer at -15 is halfway, which gives 0.5 * 75 / 150 = 0.25. It is shown
            // first, since it is hidden while the drawer is closed.
            mapCoverView->setAlpha(range > kEqual ? 0.5 * (next - kDrawerTopY) / range : 0);
            const double rest = dy - (next - q);
            if (std::fabs(rest) <= kEqual) return;
            // Pushed up past closed: the rest of the drag moves the header.
            if (q + dy <= kDrawerTopY) shouldContinueScrollingInfo = false;
            dy = rest;
            continue;
        }
        if (ver2Equal(p, kBannerBottomY) && ver2Equal(q, kDrawerBottomY)) {
            if (dy < 0) {
                setDrawerY(q - kNudge);
            } else {
                // Pulling an open drawer further down moves the panel and stretches the header but
                // leaves the map area where it is. The band below and the release animation touch
                // the same two frames, so keep the three in step.
                infoLayoutView->setFrame(ver2WithY(infoLayoutView->frame(), p + kNudge));
                avatarLayoutView->setFrame(
                    ver2WithHeight(avatarLayoutView->frame(), avatarLayoutView->frame().height() + kNudge));
            }
            continue;
        }
        if (p > kBannerBottomY + kEqual) {
            // Below the rest: the header stretches like a rubber band.
            const double next = std::clamp(p + dy * kStretchBand * ver2Band(p, kBannerBottomY, kInfoBottomY),
                                           kBannerBottomY, std::max(kBannerBottomY, kInfoBottomY));
            infoLayoutView->setFrame(ver2WithY(infoLayoutView->frame(), next));
            avatarLayoutView->setFrame(
                ver2WithHeight(avatarLayoutView->frame(), avatarLayoutView->frame().height() + (next - p)));
            return;
        }
        return;
    }
}

// Settles the panel after a drag, using the same zones as the movement. Between two limits snapsUp
// picks the side; exactly at a limit nothing has to move, so the map's switches and the cover are
// just brought in line with that state.
void RLUserViewController_ver2::endScrollingInfoWithVelocity(double velocity) {
    const double p = infoLayoutView->frame().y(), q = infoDrawerView->frame().y();
    if (p < kBannerTopY - kEqual) {
        expandMap(true, velocity);
    } else if (ver2Equal(p, kBannerTopY)) {
        setMapInteractive(true);
    } else if (p < kBannerBottomY - kEqual) {
        expandMap(snapsUp(p, kBannerTopY, kBannerBottomY, velocity), velocity);
    } else if (isNormalState()) {
        updateMap();
        setMapInteractive(false);
        mapCoverView->setAlpha(0);
        mapCoverView->setHidden(true);
    } else if (ver2Equal(p, kBannerBottomY) && q > kDrawerTopY + kEqual && q < kDrawerBottomY - kEqual) {
        // For the drawer, up means closed, hence the negation: where snapsUp is true, the drawer
        // is not expanded.
        expandInfoDrawer(!snapsUp(q, kDrawerTopY, kDrawerBottomY, velocity), velocity);
    } else if (isDrawerOpenState()) {
        mapCoverView->setHidden(false);
        mapCoverView->setAlpha(0.5);
    } else if (p > kBannerBottomY + kEqual) {
        auto self = sharedAs<RLUserViewController_ver2>();
        animate(p - kBannerBottomY, 0, [self] {
            self->infoLayoutView->setFrame(ver2WithY(self->infoLayoutView->frame(), self->kBannerBottomY));
            self->avatarLayoutView->setFrame(ver2WithHeight(self->avatarLayoutView->frame(), self->kAvatarHeight));
        });
    }
}

// Both directions set absolute frames instead of shifting the current ones, so small errors left
// by nudges and cut heights do not outlive a snap. Expanded, the header has no height and the map
// fills the view from under the banner down. The captured shared pointer keeps the controller
// alive while the animation holds its blocks.
void RLUserViewController_ver2::expandMap(bool expand, double velocity) {
    auto self = sharedAs<RLUserViewController_ver2>();
    const double p = infoLayoutView->frame().y();
    const double banner = infoBannerView->frame().height();
    if (expand) {
        setMapInteractive(true);
        animate(p - kBannerTopY, velocity, [self, banner] {
            self->infoLayoutView->setFrame(ver2WithY(self->infoLayoutView->frame(), self->kBannerTopY));
            self->avatarLayoutView->setFrame(ver2WithHeight(self->avatarLayoutView->frame(), 0));
            const double y = self->kBannerTopY + banner;
            self->mapLayoutView->setFrame(
                ui::Rect(0, y, self->mapLayoutView->frame().width(), self->view()->bounds().height() - y));
            self->placeMapLogo();
        });
        return;
    }
    // Scrolling and zooming go off before the panel moves, while updateMap waits for the
    // completion, when the map area has its resting size.
    setMapInteractive(false);
    animate(
        p - kBannerBottomY, velocity,
        [self, banner] {
            self->infoLayoutView->setFrame(ver2WithY(self->infoLayoutView->frame(), self->kBannerBottomY));
            self->avatarLayoutView->setFrame(ver2WithHeight(self->avatarLayoutView->frame(), self->kAvatarHeight));
            const double y = self->kBannerBottomY + banner;
            self->mapLayoutView->setFrame(
                ui::Rect(0, y, self->mapLayoutView->frame().width(), self->view()->bounds().height() - y));
            self->placeMapLogo();
        },
        [self] { self->updateMap(); });
}

void RLUserViewController_ver2::expandInfoDrawer(bool expand, double velocity) {
    auto self = sharedAs<RLUserViewController_ver2>();
    const double q = infoDrawerView->frame().y();
    if (expand) {
        isInfoDrawerExpanded = true;
        // The cover must be visible before its alpha is animated, or the darkening would not be
        // seen. Closing does the reverse: the fade runs first, and the hiding and the removal of
        // the shadow wait for the completion.
        mapCoverView->setHidden(false);
        setBannerShadow(true);
        animate(q - kDrawerBottomY, velocity, [self] {
            self->setDrawerY(self->kDrawerBottomY);
            self->mapCoverView->setAlpha(0.5);
        });
        return;
    }
    isInfoDrawerExpanded = false;
    animate(
        q - kDrawerTopY, velocity,
        [self] {
            self->setDrawerY(self->kDrawerTopY);
            self->mapCoverView->setAlpha(0);
        },
        [self] {
            self->setBannerShadow(false);
            self->mapCoverView->setHidden(true);
            self->updateMap();
        });
}

// ---- Taps ----

void RLUserViewController_ver2::handleTapInfo() {
    if (kBannerTopY == kUnset) return;
    if (isNormalState()) {
        expandInfoDrawer(true, 0);
        // A tap that opens the drawer counts as having learned the gesture, just like a drag. The
        // call confirms the hints only if the frames read as open.
        startScrollingTutorialWithTranslation(0, 0);
    } else if (isDrawerOpenState()) {
        expandInfoDrawer(false, 0);
    }
}

void RLUserViewController_ver2::handleTapMap() {
    if (kBannerTopY == kUnset) return;
    if (isNormalState())
        expandMap(true, 0);
    else if (isMapFullState())
        expandMap(false, 0);
}

void RLUserViewController_ver2::handleTapMapCover() { expandInfoDrawer(false, 0); }

// ---- Tutorial ----

void RLUserViewController_ver2::startTutorial() {
    // Only this very class teaches the gesture (not a subclass).
    if (typeid(*this) != typeid(RLUserViewController_ver2)) return;
    displayTutorial();
}

void RLUserViewController_ver2::displayTutorial() {
    // The second page is tried here only when the first is not due. When the first is shown, its
    // confirmation brings up the second.
    if (!displayTutorial(0)) displayTutorial(1);
}

bool RLUserViewController_ver2::displayTutorial(int page) {
    auto manager = RLTutorialManager::shared();
    auto self = sharedAs<RLUserViewController_ver2>();
    if (!manager->shouldDisplayPage(page, self)) return false;
    manager->setIsPlaying(true);
    std::shared_ptr<ui::View> overlay = page == 0 ? tutorialView0 : std::static_pointer_cast<ui::View>(tutorialView1);
    if (page == 0) {
        const ui::Rect bounds = view()->bounds();
        tutorialView0->setFrame(ui::Rect(bounds.x(), bounds.y(), bounds.width(), bounds.height() + kVer2TutorialGrowth));
        if (auto hand = tutorialView0->viewWithTag(kVer2TutorialHandTag))
            hand->setFrame(ver2WithY(hand->frame(), infoLayoutView->frame().y() + kVer2TutorialHandOffset));
    } else {
        placeMapHint();
    }
    if (auto indicator = std::dynamic_pointer_cast<ui::ImageView>(overlay->viewWithTag(kVer2TutorialIndicatorTag))) {
        // Cleared first, so that showing the page again does not append the pictures a second
        // time. Pictures that cannot be loaded are skipped; if all 13 are there, they share the
        // 1.5 seconds.
        indicator->animationImages.clear();
        for (int i = 0; i <= 12; ++i)
            if (auto image = ui::imageNamed(core::format("userinfo_tutorial_indicator_%d.png", i)))
                indicator->animationImages.push_back(image);
        indicator->animationDuration = 1.5;
        indicator->animationRepeatCount = 0;
        // The finger shows the move while the page is up (its box is empty otherwise).
        indicator->startAnimating();
    }
    // An overlay that is already up is not added twice. The first page goes through the manager
    // and the second straight into the map area, and onTutorialConfirm has to remove each by the
    // matching way.
    if (!overlay->superview()) {
        if (page == 0)
            manager->displayTutorialView(overlay, nullptr);
        else
            mapLayoutView->addSubview(overlay);
    }
    return true;
}

void RLUserViewController_ver2::handleTapTutorial() { handleTapInfo(); }

void RLUserViewController_ver2::handlePanTutorial(ui::GestureRecognizer& recognizer) {
    // The panel is moved first, because the hand's place is worked out from the new frames. The
    // hand follows the panel and the drawer's travel: with the panel at 200 and the drawer moved
    // from -90 to -15, it sits at 200 + 75 + 64 = 339.
    handlePanInfo(recognizer);
    auto hand = tutorialView0->viewWithTag(kVer2TutorialHandTag);
    if (!hand) return;
    const double y =
        infoLayoutView->frame().y() + (infoDrawerView->frame().y() - kDrawerTopY) + kVer2TutorialHandOffset;
    const auto state = recognizer.state();
    if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled) {
        animate(hand->frame().y() - y, 0, [hand, y] { hand->setFrame(ver2WithY(hand->frame(), y)); });
        return;
    }
    hand->setFrame(ver2WithY(hand->frame(), y));
}

void RLUserViewController_ver2::startScrollingTutorialWithTranslation(double dy, double velocity) {
    (void)dy, (void)velocity;
    if (!isDrawerOpenState()) return;
    // The second page is confirmed before the first. Confirming the first may put up the second,
    // and in the reverse order that new hint would be taken down in the same call, before the user
    // could see it.
    onTutorialConfirm(tutorialView1);
    onTutorialConfirm(tutorialView0);
}

void RLUserViewController_ver2::onTutorialConfirm(const std::shared_ptr<ui::View>& overlay) {
    // An overlay that is not on screen is ignored, so the calls after each drag or tap do not
    // report a page as displayed again.
    if (!overlay || !overlay->superview()) return;
    auto manager = RLTutorialManager::shared();
    auto self = sharedAs<RLUserViewController_ver2>();
    if (auto indicator = std::dynamic_pointer_cast<ui::ImageView>(overlay->viewWithTag(kVer2TutorialIndicatorTag)))
        indicator->stopAnimating();
    if (overlay == tutorialView0)
        manager->dismissTutorialView(overlay);
    else
        overlay->removeFromSuperview();
    if (overlay == tutorialView0) {
        manager->pageDisplayed(0, self);
        displayTutorial(1);
    } else {
        manager->pageDisplayed(1, self);
    }
    manager->setIsPlaying(false);
}
