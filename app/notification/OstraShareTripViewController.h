#pragma once
// The phone screen that shares a trip, or one waypoint, to Sina Weibo and
// Tencent Weibo through the web API ("accounts/share_to_sns/trip/" or
// ".../waypoint/"). The user edits the text, picks the networks with two
// toggles and, for a trip, up to 10 of its photos in the photo grid
// (OstraSelectSharePhotoViewController); the chosen photos show as one
// picture, joined and blurred on the app state's parse queue.
//
// The link settings are asked at every appearance ("accounts/check_sync/");
// the first answer selects the linked networks, later ones keep a toggle only
// while its network stays linked. A failed ask keeps the settings held. A
// trip share with a network and no photos asks for photos first. A waypoint
// share tells its delegate the outcome (YES and the number of networks, or NO
// and 0); a failed share keeps the screen and the text.
//
// Main loop only. Made by initWithDefaultView (nib "OstraShareTripView").
#include <memory>
#include <string>
#include <vector>

#include "app/notification/RLWeiboToggles.h"
#include "app/photo/OstraSelectPhotoViewController.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TextView.h"

class OstraShareTripViewControllerDelegate;
class OstraTrip;
class OstraWaypoint;
namespace ui {
class ImageView;
}

// What the photo grid answers: the chosen waypoints, in grid order.
class OstraSelectSharePhotoDelegate {
public:
    virtual ~OstraSelectSharePhotoDelegate() = default;
    virtual void waypointsSelected(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints) = 0;
};

// The grid of a trip's photo waypoints (10 at most chosen).
class OstraSelectSharePhotoViewController : public OstraSelectPhotoViewController {
public:
    static constexpr const char* kClassName = "OstraSelectSharePhotoViewController";
    static std::shared_ptr<OstraSelectSharePhotoViewController> initWithDefaultView();
    std::string className() const override { return kClassName; }

    std::vector<std::shared_ptr<OstraWaypoint>> pointsWithPhoto;
    std::weak_ptr<OstraSelectSharePhotoDelegate> delegate;

    // Keeps the photo waypoints in order, marks the earlier choice, pushes.
    void showWithWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                           const std::vector<std::shared_ptr<OstraWaypoint>>& selected);
    // Only marks (no push): the grid as showWithWaypoints leaves it.
    void setWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints,
                      const std::vector<std::shared_ptr<OstraWaypoint>>& selected);
    int imageCount() override { return static_cast<int>(pointsWithPhoto.size()); }
    std::vector<OstraGridPhoto> imagesOrUrlsForRow(int row) override;
    void doDone() override;
};

class OstraShareTripViewController : public OstraViewControllerBase,
                                     public ui::TextViewDelegate,
                                     public OstraSelectSharePhotoDelegate {
public:
    static constexpr const char* kClassName = "OstraShareTripViewController";
    static constexpr const char* kNibName = "OstraShareTripView";
    static constexpr const char* kTextWaypointText = "SHARE_WAYPOINT_TEXT";  // a key
    static constexpr int kTagLinks = 0;
    static constexpr int kTagShare = 1;

    static std::shared_ptr<OstraShareTripViewController> initWithDefaultView() {
        return initWithNibName<OstraShareTripViewController>(kNibName);
    }
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraWaypoint> waypoint;
    std::vector<std::shared_ptr<OstraWaypoint>> selectedWaypoints;
    bool isModal = false;
    std::weak_ptr<OstraShareTripViewControllerDelegate> delegate;

    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::ImageView> photoView;
    RLWeiboToggles toggles;

    // Trip mode, pushed.
    void showWithTrip(const std::shared_ptr<OstraTrip>& trip);
    // Waypoint mode, pushed.
    void showWithWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    // Waypoint mode, presented by `presenter` in a stack of its own.
    void presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter,
                                      const std::shared_ptr<OstraWaypoint>& waypoint);
    // The subject and its title and text, without showing the screen.
    void setTrip(const std::shared_ptr<OstraTrip>& trip);
    void setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);

    void send();
    void doSend();
    void doChangePhoto();
    void doSinaSwitchChanged();
    void doTencentSwichChanged();
    void waypointsSelected(const std::vector<std::shared_ptr<OstraWaypoint>>& waypoints) override;
    // "waypoints": the server ids of the chosen photos, 0 left out.
    std::string chosenPhotoIds() const;
    // Joins the chosen photos found in the image cache, on the parse queue.
    void renderPhoto();
    void vBack() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

private:
    void toggled(RLWeiboToggles::Network network);
    void askLinks();
    std::string text_;
    std::string title_;
    bool firstLoad_ = true;
    unsigned renderGeneration_ = 0;
};
