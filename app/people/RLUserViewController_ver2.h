#pragma once
// The second, map-centred layout of a profile page: a header (cover and
// avatar), a panel whose banner holds the counters (trips, mileage, two
// passport flags, bookmarks, likes, wishes, followings, followers) and the
// relation buttons, a drawer behind the banner, and below them a map with a
// pin for every place the user has been. It shows the same user and offers
// the same relation, block, avatar and cover actions as the profile page
// (RLProfileActions.h). Nothing in the app opens it; it is reached by name
// (showUserWithId, the runner's --open with "userId").
//
// Loading, at every appearance: GET "users/<id>/" and "users/<id>/places/"
// on the older stack (OstraUserInfo's loadModelWithBlock and
// loadMapPinListWithBlock). The page counts as loaded once the user is
// loaded and the pins ([longitude, latitude] pairs) are there; a pin that is
// not two numbers is skipped. A failed first load hides the progress
// overlay and shows the error (the own page's full-view overlay would
// otherwise block it); a later failure leaves the page as it is.
//
// Panel (RLUserViewController_ver2+Panel.cpp): one-finger drags stretch the
// header, open the drawer over the map or give the screen to the map; on
// release it snaps to a resting state (normal, drawer open, map full) with
// an ease-out animation of at most 0.2 s. Two tutorial pages teach it once
// (RLTutorialManager), for this class exactly; the map's page stands near
// the top of the map that shows, under the drawer when that is open. The map
// view fills its area, at rest and when it takes the screen. Each passport
// slot without a flag shows the empty stamp.
//
// Made with initWithDefaultView (nib "RLUserViewController_ver2"); by name
// with "userInfo" or "userId". Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/photo/OstraViewControllerBasePhoto.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapView.h"

namespace ui {
class Button;
class ImageView;
class GestureRecognizer;
class PanGestureRecognizer;
}  // namespace ui
class OstraUserInfo;
class RLAddFriendDialog;
class RLCenterLayoutView;
class RLPhotoTaker;
class RLUserViewMileagesButton;
class RLUserViewNotificationButton;
class RLUserViewTripButton;
struct RLProfileActionContext;

class RLUserViewController_ver2 : public OstraViewControllerBasePhoto, public geo::MapViewDelegate {
public:
    static constexpr const char* kClassName = "RLUserViewController_ver2";
    static constexpr const char* kNibName = "RLUserViewController_ver2";
    // Rubber bands and snapping.
    static constexpr double kAvatarBand = 0.6;
    static constexpr double kInfoTopBand = 0.7;
    static constexpr double kStretchBand = 0.85;
    static constexpr double kSnapVelocity = 400;
    static constexpr double kMaxAnimation = 0.2;
    static constexpr double kEqual = 0.001;
    static constexpr double kNudge = 0.1;
    std::string className() const override { return kClassName; }
    static void registerClass();
    static std::shared_ptr<RLUserViewController_ver2> initWithDefaultView();
    // A page for a user holding only `userId`, on the stack the user sees.
    static std::shared_ptr<RLUserViewController_ver2> showUserWithId(uint64_t userId);

    // ---- Data ----
    std::shared_ptr<OstraUserInfo> userInfo;
    std::shared_ptr<RLPhotoTaker> photoTaker;
    bool isOwnPage() const;

    // ---- Views (the nib's outlets) ----
    std::shared_ptr<RLAddFriendDialog> friendingDialog;
    std::shared_ptr<RLCenterLayoutView> avatarLayoutView, mapLayoutView;
    std::shared_ptr<ui::View> infoLayoutView, infoBannerView, infoDrawerView;
    std::shared_ptr<ui::View> avatarContainerView;
    std::shared_ptr<ui::ImageView> coverView, avatarView;
    std::shared_ptr<ui::View> leftFlagBg, rightFlagBg;
    std::shared_ptr<ui::ImageView> leftFlag, rightFlag;
    std::shared_ptr<geo::MapView> mapView;
    std::shared_ptr<ui::View> mapCoverView;
    std::shared_ptr<RLUserViewTripButton> tripsBtn;
    std::shared_ptr<RLUserViewMileagesButton> mileagesBtn;
    std::shared_ptr<RLUserViewNotificationButton> notificationBtn;
    std::shared_ptr<ui::Button> bookmarksBtn, likesBtn, wishesBtn, followingsBtn, fansBtn, pmBtn, relationBtn,
        inviteBtn, flagsBtn, avatarBtn, coverBtn, shareBtn, backBtn;
    std::shared_ptr<ui::View> tutorialView0;
    std::shared_ptr<ui::ImageView> tutorialView1;
    // The last region shown; none asks for a new one.
    std::optional<geo::CoordinateRegion> kMapRegion;

    // ---- Panel positions (measured at the first layout) ----
    static constexpr float kUnset = 3.402823466e+38F;
    double kBannerTopY = kUnset, kBannerBottomY = 0, kInfoTopY = 0, kInfoBottomY = 0;
    double kDrawerTopY = 0, kDrawerBottomY = 0;
    double kAvatarHeight = 0, kAvatarHeightMin = 0, kAvatarHeightMax = 0;
    bool shouldContinueScrollingInfo = true;
    bool isInfoDrawerExpanded = false;
    // The duration of the last panel animation (0 before any).
    double lastAnimationDuration = 0;

    // ---- Cycle ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool isModelLoaded() override;
    void loadModel() override;
    void modelDidLoad() override;
    void updateUI();
    void updateInfoButtons();
    void updatePassport();
    void updateAvatarLeftBtn();
    void updateAvatarRightBtn();
    void updateMap();
    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& map,
                                                                  const geo::AnnotationPtr& annotation) override;

    // ---- Actions ----
    void clickAvatar();
    void clickCover();
    void clickTrips();
    void highlightMileageBtn();
    void cancelHighlightMileageBtn();
    void clickFlags();
    void clickBookmarks();
    void clickLikes();
    void clickWishes();
    void clickFollowings();
    void clickFans();
    void clickNotifications();
    void clickInvite();
    void clickRelation();
    void clickPrivateMessage();
    void more();
    void share();
    void back();
    void makeFriend();
    void unfollow();

    // ---- Panel (RLUserViewController_ver2+Panel.cpp) ----
    // Snap rule: true (up) or false (down) for `x` between `up` and `down`.
    static bool snapsUp(double x, double up, double down, double velocity);
    // min(|d| / (|v| / 10), 0.2); |d| / 0.1 for v = 0, capped the same.
    static double animationDuration(double distance, double velocity);
    void layoutViews();
    void handlePanInfo(ui::GestureRecognizer& recognizer);
    void handlePanAvatar(ui::GestureRecognizer& recognizer);
    void handleTapInfo();
    void handleTapMap();
    void handleTapMapCover();
    void handleTapTutorial();
    void handlePanTutorial(ui::GestureRecognizer& recognizer);
    void scrollingInfoWithTranslation(double dy, double velocity);
    void endScrollingInfoWithVelocity(double velocity);
    void scrollingAvatarWithTranslation(double dy, double velocity);
    void endScrollingAvatarWithVelocity(double velocity);
    void expandMap(bool expand, double velocity);
    void expandInfoDrawer(bool expand, double velocity);
    void startTutorial();
    void displayTutorial();
    bool displayTutorial(int page);
    void onTutorialConfirm(const std::shared_ptr<ui::View>& view);
    void startScrollingTutorialWithTranslation(double dy, double velocity);
    // Resting states.
    bool isNormalState() const;
    bool isDrawerOpenState() const;
    bool isMapFullState() const;

protected:
    void unload_and_dealoc() override;

private:
    RLProfileActionContext actionContext();
    void setupGestures();
    void offerFriendship();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void shareMileage();
    // Header height + d, panel and map area moved by d.
    void moveHeader(double d);
    void placeMapLogo();
    // The map's tutorial page near the top of the map that shows.
    void placeMapHint();
    void setMapInteractive(bool on);
    void setDrawerY(double y);
    void setBannerShadow(bool on);
    void animate(double distance, double velocity, std::function<void()> frames,
                 std::function<void()> completion = nullptr);
    bool loadFailedShown_ = false;
    bool measured_ = false;
};
