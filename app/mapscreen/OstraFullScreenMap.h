#pragma once
// The full-screen trip map: a callout trip map with the trip owner's avatar
// that plays the trip back, under a toolbar of play/pause, previous, next,
// street map, satellite map, capture-and-share and back.
//
// Toolbar: the six buttons other than back start invisible and fade in (1 s)
// when the start pin's view joins the map (while `playable`). Play toggles
// playback (at the end of a route of two or more points it replays from the
// start); a tap on the map pauses. Previous and next step between photos and
// texts; each accepts touches only where there is a point to go to. The map
// type buttons switch street and satellite and ignore touches while playing.
//
// A route on its way (the opener says so with setRouteState): a play tapped
// meanwhile is kept, a spinner turning on the dimmed play button, and acted
// on when the route comes; a second tap drops it, as does a route that
// comes with nothing to play.
//
// Idle timer: disabled (the device stays awake) while playing; allowed again
// 20 s after playback stops, unless it plays again by then, and at once when
// the screen goes.
//
// Capture: a signed-out user gets the sign-in prompt. Otherwise the map is
// drawn (with its logo in its normal place, 30 points above the bottom;
// afterwards 75 points above), the camera shutter sounds (system sound
// 1108), a white flash comes and goes (0.25 s each way) and an action sheet
// offers the microblogs and e-mail. The microblogs open the share screen
// "OstraShareScreenViewController" by name (keys "screenshot", "tripName",
// "tripId"; logged and skipped while it is not registered); e-mail goes to
// the services hub's shareImage with the trip's web address.
//
// How it is opened: the trip page makes it with initWithDefaultView, sets
// avatarURL (the owner's medium avatar), waypoints, tripInfo and
// showEndpoint (NO for a trip without an end date), puts it into an
// OstraFullScreenController and shows that (fullScreenContainer does all
// of it). Its back button pops the screen, or the container it is shown in,
// whose own back button stays hidden. Pushed on its own it hides the status
// bar while it shows, as the container does.
//
// Made by name (the runner) with the key "tripId", it loads that trip
// itself: the trip answer for its name, owner's avatar and end date, then
// its track for the points (GET "trips/<id>/waypoints/?gallery_mode=1",
// then "trips/<id>/trackpoints/"); a failed load leaves the map empty.
//
// Main thread only. Delayed steps (the idle timer's) die with the screen.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/map/OstraCustomAnnotationMap.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {
class ActivityIndicator;
class Button;
}  // namespace ui
class OstraAvatarAnnotation;
class OstraCustomAnnotationMapWithCallout;
class OstraTrip;
class OstraWaypoint;

class OstraFullScreenMap : public OstraViewControllerBase,
                           public OstraFullScreenHosted,
                           public ui::GestureRecognizerDelegate,
                           public OstraCustomAnnotationMapDelegate,
                           public ui::ActionSheetDelegate {
public:
    using WaypointList = std::vector<std::shared_ptr<OstraWaypoint>>;
    static constexpr const char* kNibName = "OstraFullScreenMap";
    // Seconds after a stop before the idle timer is allowed again.
    static constexpr double kIdleTimerDelay = 20;
    static constexpr double kToolbarFadeIn = 1.0;
    static constexpr double kFlashDuration = 0.25;
    static constexpr const char* kPlaybackEvent = "旅程轨迹播放";
    static constexpr int kTripRequestTag = 1;
    static constexpr int kTrackRequestTag = 2;

    static std::shared_ptr<OstraFullScreenMap> initWithDefaultView();
    // The nib's loader: the map over the whole view and the toolbar.
    static void registerNib();
    // A new map screen for `trip`, inside a new full-screen container (not
    // shown yet): what the trip page shows when its header map is tapped.
    static std::shared_ptr<OstraFullScreenController> fullScreenContainer(const std::shared_ptr<OstraTrip>& trip,
                                                                          std::shared_ptr<const WaypointList> waypoints,
                                                                          std::optional<core::Url> avatarURL,
                                                                          bool showEndpoint);
    OstraFullScreenMap();
    ~OstraFullScreenMap() override;
    std::string className() const override { return "OstraFullScreenMap"; }

    // ---- Outlets ----
    std::shared_ptr<OstraCustomAnnotationMapWithCallout> map;
    std::shared_ptr<ui::Button> playButton, nextButton, previousButton, streetButton, satelliteButton;
    std::shared_ptr<ui::Button> captureButton;
    // The same button as captureButton.
    std::shared_ptr<ui::Button> captureButon;
    std::shared_ptr<ui::Button> backButton;

    // ---- Set by the opener ----
    std::optional<core::Url> avatarURL;
    std::shared_ptr<const WaypointList> waypoints;
    std::shared_ptr<OstraTrip> tripInfo;
    bool showEndpoint = true;
    bool playable = true;
    // A trip to load when the screen appears (0: none; the opener hands the points).
    uint64_t tripIdToLoad = 0;

    // Whether the points are still on their way.
    enum class RouteState { Ready, Loading };
    void setRouteState(RouteState state);
    RouteState routeState() const { return routeState_; }
    // A play tapped while the route was on its way, not acted on yet.
    bool isPlayPending() const { return playPending_; }
    const std::shared_ptr<ui::ActivityIndicator>& playSpinner() const { return playSpinner_; }

    // ---- State ----
    std::shared_ptr<OstraAvatarAnnotation> avatarAnnotation;
    bool playing = false;
    // The last capture (scale 1).
    std::shared_ptr<const gfx::Image> screenshot;

    // ---- Steps a subclass may replace ----
    virtual void configActionButtons();
    virtual void configMap();
    virtual void updateUI();
    virtual void renderToolbar();
    // Image names by state key ("play", "pause") for the play button; empty for others.
    virtual std::map<std::string, std::string> imageNameForButton(const std::shared_ptr<ui::Button>& button);
    virtual void useStreet();
    virtual void useSatellite();

    // The toolbar's back is the screen's way back: in the container it is the only one.
    bool hasOwnBackButton() const override { return backButton != nullptr; }

    // ---- Actions ----
    void play();
    void next();
    void previous();
    void back();
    void share();
    void userTapDetected();
    void enableIdleTimer();

    // ---- Map delegate ----
    void avatarDidStop() override;
    void avatarArrived() override;
    void startPointIsReady() override;

    // ---- Gesture delegate: every touch, always, together with the map's gestures ----
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return true; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) override { return true; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override {
        return true;
    }

    // ---- Action sheet ----
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    // ---- Screen steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void unload_and_dealoc() override;
    bool isModelLoaded() override;
    void loadModel() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;

    // The text of the sheet's first button ("Sina/Tencent Weibo").
    static std::string microblogLabel();

private:
    void showPlayImage(const char* key);
    void setTypeButtonsEnabled(bool enabled);
    void enableIdleTimerLater();
    void showShareSheet();
    [[nodiscard]] bool canPlay() const;
    void setPlayPending(bool pending);

    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::vector<core::RunLoop::TaskId> delayed_;
    bool tripLoaded_ = false;
    RouteState routeState_ = RouteState::Ready;
    bool playPending_ = false;
    std::shared_ptr<ui::ActivityIndicator> playSpinner_;
};
