#pragma once
// The trip's waypoints and route on a map of the whole screen, with the
// user's own position and the GPS track switch: a start button and, while
// the track recorder runs, a track panel with a stop button and a walk/car
// switch. Before a track starts the geotag hint shows until the user turns
// it off. The current trip must be named (the create sheet, opened by class
// name) before its first track.
//
// Track mode: one value for every screen of the class, car after every
// load; the switch changes it, and a screen that opens while the recorder
// runs takes it from the recorder's filter (above 50 m car, else walk), so
// the panel, the next switch and the next start agree with what is drawn.
//   walk: filter 50 m, accuracy 10 m    car: filter 300 m, accuracy 100 m
//
// The map opens on the trip's region (its route) once it has points; the
// first own position then centres it 500 m around the user.
//
// RLRemotePreviewNewMapController is the same screen for an uploaded trip:
// no own-position marker, centred 500 m around the trip's latest waypoint.
//
// Opening: initWithDefaultView, setTrip (none: the app's current trip),
// push. By class name the key "trip" (an OstraTrip), or "tripId" (an
// uploaded trip, read first). Main loop only.
#include <cstdint>
#include <memory>

#include "app/map/IOstraMap.h"
#include "app/shell/OstraViewControllerBase.h"
#include "app/trip/OstraWaypointEditingPickers.h"

class OstraGMap;
class OstraTrip;
namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui

class RLLocalPreviewNewMapControllerViewController : public OstraViewControllerBase,
                                                     public OstraMapDelegate,
                                                     public RLTripEditCreateViewControllerDelegate {
public:
    static constexpr const char* kClassName = "RLLocalPreviewNewMapControllerViewController";
    enum class TrackMode : int { Car = 0, Walk = 1 };
    struct ModeSettings {
        int32_t filter;
        int32_t accuracy;
    };
    static constexpr ModeSettings kWalk{50, 10};
    static constexpr ModeSettings kCar{300, 100};
    // Span of the map around a position it centres on, in metres.
    static constexpr int kSpan = 500;
    static constexpr double kSlide = 0.5;
    // Where the stop slides the start button back to.
    static constexpr double kStartX = 37;

    static std::shared_ptr<RLLocalPreviewNewMapControllerViewController> initWithDefaultView();
    // Registers the nibs and both classes with their key.
    static void registerClasses();
    std::string className() const override { return kClassName; }

    // The class-wide mode.
    static TrackMode trackMode();
    static ModeSettings settingsFor(TrackMode mode) { return mode == TrackMode::Walk ? kWalk : kCar; }

    void setTrip(std::shared_ptr<OstraTrip> trip) { trip_ = std::move(trip); }
    // Reads the uploaded trip with this id (GET "trips/<id>/waypoints/"),
    // then shows it; a failure leaves the map as it is.
    void showUploadedTripWithId(uint64_t tripId);
    // The trip read by showUploadedTripWithId arrived (the map shows it).
    virtual void uploadedTripDidLoad();
    // The trip that was set, else the app's current trip.
    std::shared_ptr<OstraTrip> trip() const;

    void updateMap();
    void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) override;
    void onStart();
    void onStop();
    void onSwitch();
    void geoSkip();
    void geoDismiss();
    void startTrack();
    void mgrPopupOK() override;
    void mgrPopupCancel() override;
    void onBack();
    // The mode buttons' pictures and the marker behind the drawn one.
    void drawMode(TrackMode mode);
    void newItemAdded(const core::Notification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- Outlets ----
    std::shared_ptr<OstraGMap> map;
    std::shared_ptr<ui::View> geoView;
    std::shared_ptr<ui::Button> geoSkipButton;
    std::shared_ptr<ui::Button> geoCloseButton;
    std::shared_ptr<ui::Button> startBtn;
    std::shared_ptr<ui::View> trackView;
    std::shared_ptr<ui::Button> stopBtn;
    std::shared_ptr<ui::ImageView> selectWhiteBg;
    std::shared_ptr<ui::Button> carBtn;
    std::shared_ptr<ui::Button> walkBtn;
    std::shared_ptr<ui::Button> backBtn;

protected:
    static void registerNib(const std::string& nibName);
    static void setTrackMode(TrackMode mode);
    // Slides the panel in and then starts the recorder.
    void slideInTrackPanel();

private:
    std::shared_ptr<RLLocalPreviewNewMapControllerViewController> self();
    std::shared_ptr<OstraTrip> trip_;
    // The map opened on the trip's region once.
    bool mapOpened_ = false;
};

class RLRemotePreviewNewMapController : public RLLocalPreviewNewMapControllerViewController {
public:
    static constexpr const char* kClassName = "RLRemotePreviewNewMapController";
    static std::shared_ptr<RLRemotePreviewNewMapController> initWithDefaultView();
    std::string className() const override { return kClassName; }
    void viewDidLoad() override;
    void uploadedTripDidLoad() override;

private:
    void centreOnLatestWaypoint();
};
