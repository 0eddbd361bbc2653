/*
 * Checks the control that switches a map's user tracking, using a real map view and a location
 * source the tests steer by hand. A tap moves the map to its next mode, and the control, listening
 * to the map's mode and to the user's location, then changes its button face or shows a spinner.
 * State 0 stands for waiting for a fix, 2 for following with heading and 1 for the remaining
 * cases. The state changes at once but the pictures change during a pulse, so tests call settle()
 * before looking at them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/widgets/RLUserTrackingView.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/TileMapView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::UserTrackingMode;

namespace {

class UserTrackingButton : public ::testing::Test {
protected:
    // Runs after the members below are built, so the map and the control already exist here. With
    // delivery on start switched off, a fix arrives only when a test calls locate().
    UserTrackingButton() {
        device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
        device->setDeliversCurrentLocationOnStart(false);
    }

    // Writes to the map's own user location, which is the object the control listens to.
    void locate(geo::Coordinate at) { map->userLocation()->setLocation(geo::Location(at, 10, core::Date::now())); }
    // Lets both halves of the shrink-and-grow pulse run.
    void settle() { rltest::advance(0.6); }
    ui::ImagePtr face() const { return control->actionButton()->backgroundImageForState(ui::ControlStateNormal); }
    // A finger where the button shows; the control around it takes the touch.
    static bool tapOn(const std::shared_ptr<RLUserTrackingView>& view) {
        // The tap point has to be in the coordinates of the outer view. The button measures 46 by
        // 30 inside a container at (10, 10), so its centre (23, 15) becomes (33, 25).
        auto button = view->actionButton();
        return ui::sim::tap(view, button->convertRectToView(button->bounds(), view).center());
    }
    void tap() { EXPECT_TRUE(tapOn(control)); }

    rltest::TempHome home;
    // The location source is shared, so a test that depends on the compass sets it itself instead
    // of relying on what an earlier one left.
    std::shared_ptr<geo::LocationSource> device = geo::LocationSource::shared();
    std::shared_ptr<geo::TileMapView> map = geo::TileMapView::create({0, 0, 320, 480}, nullptr);
    // Declared after the map because it is built from it.
    std::shared_ptr<RLUserTrackingView> control = RLUserTrackingView::initWithMapView(map);
};

}  // namespace

TEST_F(UserTrackingButton, IsBuiltAsATapAreaHoldingButtonBackgroundAndSpinner) {
    EXPECT_EQ(control->frame(), (gfx::Rect{0, 0, 66, 50}));
    EXPECT_EQ(control->bgControl()->frame(), (gfx::Rect{0, 0, 66, 50}));
    EXPECT_EQ(control->bgContainerView()->frame(), (gfx::Rect{10, 10, 46, 30}));
    EXPECT_EQ(control->bgContainerView()->superview(), control->bgControl());
    EXPECT_EQ(control->actionButton()->frame(), (gfx::Rect{0, 0, 46, 30}));
    EXPECT_TRUE(control->backgroundImageView()->isHidden());
    EXPECT_FALSE(control->activityView()->isAnimating());
    // The middle of the 46 by 30 button area, so the spinner sits where the button was.
    EXPECT_EQ(control->activityView()->center(), (gfx::Point{23, 15}));
    EXPECT_EQ(control->state(), 1);
    EXPECT_EQ(face(), ui::imageNamed("user_tracking_none"));
    EXPECT_EQ(control->actionButton()->backgroundImageForState(ui::ControlStateHighlighted),
              ui::imageNamed("user_tracking_none_hl"));
    EXPECT_EQ(control->currentUserTrackingMode(), "none");
}

// With a compass the cycle has three steps, without one the heading step is skipped. Both cycles
// end at None, which lets the second case start where the first did.
TEST_F(UserTrackingButton, TapsCycleThroughTheModesByTheCompass) {
    // A fix is there from the start, so no tap in this test leads to the spinner.
    locate({30.25, 120.15});
    struct Case {
        bool compass;
        std::vector<UserTrackingMode> modes;
    };
    for (const Case& c :
         {Case{true, {UserTrackingMode::Follow, UserTrackingMode::FollowWithHeading, UserTrackingMode::None}},
          Case{false, {UserTrackingMode::Follow, UserTrackingMode::None}}}) {
        SCOPED_TRACE(c.compass ? "compass" : "no compass");
        device->setHeadingAvailable(c.compass);
        ASSERT_EQ(map->userTrackingMode(), UserTrackingMode::None);
        for (UserTrackingMode expected : c.modes) {
            // Cleared before each tap, so a true value afterwards can only come from that tap.
            control->setShouldAdjustZoomLevelAfterMove(false);
            // Read before the tap, which changes it. The flag is expected on every step but the
            // one that leaves FollowWithHeading: None to Follow sets it, FollowWithHeading to None
            // does not.
            const UserTrackingMode from = map->userTrackingMode();
            tap();
            settle();
            EXPECT_EQ(map->userTrackingMode(), expected);
            EXPECT_EQ(control->shouldAdjustZoomLevelAfterMove(), from != UserTrackingMode::FollowWithHeading);
            EXPECT_EQ(control->state(), expected == UserTrackingMode::FollowWithHeading ? 2 : 1);
        }
    }
    // The control around the button taps the same way.
    ASSERT_TRUE(ui::sim::tap(control->bgControl(), ui::Point{2, 2})) << "its edge, outside the button";
    // The last cycle ended at None, so one more tap leads to Follow.
    EXPECT_EQ(map->userTrackingMode(), UserTrackingMode::Follow);
}

TEST_F(UserTrackingButton, FollowingWithoutAFixShowsTheSpinnerUntilOneArrives) {
    locate({0, 0});  // exactly (0, 0) counts as no fix
    tap();
    // The state already says waiting, while the button is swapped for the spinner during the pulse
    // that settle() lets run.
    EXPECT_EQ(control->state(), 0);
    settle();
    EXPECT_TRUE(control->actionButton()->isHidden());
    EXPECT_FALSE(control->backgroundImageView()->isHidden());
    EXPECT_TRUE(control->activityView()->isAnimating());
    // The hidden button already carries the following face, so it is right when it comes back.
    EXPECT_EQ(face(), ui::imageNamed("user_tracking_following"));

    // No tap here: the new location alone, heard through the listener, ends the wait.
    locate({30.25, 120.15});
    EXPECT_EQ(control->state(), 1);
    settle();
    EXPECT_FALSE(control->actionButton()->isHidden());
    EXPECT_TRUE(control->backgroundImageView()->isHidden());
    EXPECT_FALSE(control->activityView()->isAnimating());
    // The pulse shrinks the button before it is hidden, so it has to be back at full size once it
    // shows again.
    EXPECT_EQ(control->actionButton()->transform(), gfx::AffineTransform::identity()) << "grown back";
}

TEST_F(UserTrackingButton, AModeChangedByTheMapShowsOnTheButton) {
    locate({30.25, 120.15});
    device->setHeadingAvailable(true);
    // The mode is set on the map, not through the control, so the button can learn of it only by
    // listening.
    map->setUserTrackingMode(UserTrackingMode::FollowWithHeading);
    settle();
    EXPECT_EQ(control->state(), 2);
    EXPECT_EQ(face(), ui::imageNamed("user_tracking_headfollowing"));
    EXPECT_EQ(control->currentUserTrackingMode(), "follow with heading");
    map->setUserTrackingMode(UserTrackingMode::None);  // as a drag of the map does
    settle();
    EXPECT_EQ(control->state(), 1);
    EXPECT_EQ(face(), ui::imageNamed("user_tracking_none"));
}

TEST_F(UserTrackingButton, ObservesOneMapOnceAndLetsGoOfIt) {
    EXPECT_EQ(map->userTrackingModeListenerCount(), 1u);
    EXPECT_EQ(map->userLocation()->locationListenerCount(), 1u);
    // Setting the same map again must not add a second listener, or each change would be handled
    // twice.
    control->setMapView(map);
    EXPECT_EQ(map->userTrackingModeListenerCount(), 1u);
    EXPECT_EQ(map->userLocation()->locationListenerCount(), 1u);

    auto other = geo::TileMapView::create({0, 0, 320, 480}, nullptr);
    control->setMapView(other);
    // Moving to another map removes both listeners from the old one, for the mode and for the
    // location.
    EXPECT_EQ(map->userTrackingModeListenerCount(), 0u);
    EXPECT_EQ(map->userLocation()->locationListenerCount(), 0u);
    EXPECT_EQ(other->userTrackingModeListenerCount(), 1u);

    // The fixture holds the control's last reference, so this destroys it, and its listeners have
    // to go with it.
    control.reset();
    EXPECT_EQ(other->userTrackingModeListenerCount(), 0u);
    EXPECT_EQ(other->userLocation()->locationListenerCount(), 0u);
    // A listener left behind would be called here on an object that no longer exists.
    other->setUserTrackingMode(UserTrackingMode::Follow);  // nobody left to hear it
}

TEST_F(UserTrackingButton, WithoutAMapATapOnlyRefreshes) {
    auto loose = RLUserTrackingView::initWithCoder({0, 0, 66, 50});
    EXPECT_EQ(loose->mapView(), nullptr);
    ASSERT_TRUE(tapOn(loose));
    EXPECT_EQ(loose->state(), 1);
    // The flag stays false because there is no map whose mode the tap could change.
    EXPECT_FALSE(loose->shouldAdjustZoomLevelAfterMove());
}
