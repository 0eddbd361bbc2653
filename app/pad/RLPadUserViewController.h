#pragma once
// The tablet user page: a header (avatar, name, follow counts, relation or
// inbox buttons), a map of the user's places with passport stamps and
// mileage, three count buttons (favourite trips, liked photos, wished
// places) and the user's trips below (RLPadUserTripsViewController). Every
// button opens one detail pane ("RLDetailPanel.EmbedSegueUser...") in the
// page's own side panel; the same button again closes it.
//
// Two settings: the own tab of the tablet root (made without a user, it
// adopts the signed-in user and follows sign-in, sign-out and avatar
// changes), and the page a holder (RLPadUserPageViewController) pushes,
// which hands it a user before its view loads.
//
// A pane request (setUser with a pane, setNotification) is kept in
// directAccessInfo until the next updateUIDirectAccess, which opens it
// (unless its pane is null or "<null>") and clears it.
//
// The user and the first page of trips are read again whenever the page
// shows again or its tab is touched again (the account may have changed on
// another device), the page showing what it has until they answer; one that
// failed (the service away) is asked again so.
//
// The inbox, private-message and relation actions need a signed-in user;
// without one the host's sign-in panel opens (RLPadAuthHost).
//
// Main loop only. Made from its scene (pad::makeScreen).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/RLViewController.h"
#include "platform/core/Json.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Button.h"

namespace core {
struct Notification;
}
namespace ui {
class ImageView;
class Label;
}
class OstraNotificationInfo;
class OstraUserInfo;
class RLPadUserTripsViewController;

// Posted by the tablet trip editor when it changed a trip of the signed-in user.
inline constexpr const char* VNOTIFICATION_LOCAL_TRIP_UPDATED = "VNOTIFICATION_LOCAL_TRIP_UPDATED";

namespace paduser {
inline constexpr const char* kSegueUserTrips = "RLPadEmbedSegueUserTrips";
inline constexpr const char* kPaneFollowing = "RLDetailPanel.EmbedSegueUserFollowing";
inline constexpr const char* kPaneFollower = "RLDetailPanel.EmbedSegueUserFollower";
inline constexpr const char* kPaneFav = "RLDetailPanel.EmbedSegueUserFav";
inline constexpr const char* kPaneLike = "RLDetailPanel.EmbedSegueUserLike";
inline constexpr const char* kPaneWish = "RLDetailPanel.EmbedSegueUserWish";
inline constexpr const char* kPaneAchievements = "RLDetailPanel.EmbedSegueUserAchievements";
inline constexpr const char* kPaneInvite = "RLDetailPanel.EmbedSegueUserInvite";
inline constexpr const char* kPaneInbox = "RLDetailPanel.EmbedSegueUserInbox";
inline constexpr const char* kPanePM = "RLDetailPanel.EmbedSegueUserPM";
inline constexpr const char* kPaneWeb = "RLDetailPanel.EmbedSegueUserWeb";
// Every pane the page opens, in the order above.
const std::vector<const char*>& allPanes();
// Whether the pane needs a signed-in user.
bool paneNeedsSignIn(const std::string& identifier);
// The map pins of a user's "places" items: each a list [longitude, latitude]
// of numbers; anything else (short lists, texts, nulls) is skipped.
std::vector<geo::Coordinate> pinCoordinates(const Json* items);
// Shows one plain pin per coordinate and fits them (no deeper than level
// 14), or the whole world without pins; the map's old annotations go.
void showPins(geo::MapView& map, const std::vector<geo::Coordinate>& pins);
// The reused "flag_pin" view of a plain pin.
std::shared_ptr<geo::AnnotationView> flagPinView(geo::MapView& map, const geo::AnnotationPtr& annotation);
}  // namespace paduser

// The unread-count badge: the title (unread count) centred on a stretchable
// pill that hugs it.
class RLPadUserInboxButton : public ui::Button {
public:
    explicit RLPadUserInboxButton(const ui::Rect& frame);
    static std::shared_ptr<RLPadUserInboxButton> create(const ui::Rect& frame);
    std::string className() const override { return "RLPadUserInboxButton"; }
    void awakeFromNib();
    // Lays the button out again at once.
    void setBadgeTitle(const std::string& title);
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
};

// The map block: pins of the user's places, passport stamps in a row at the
// top right, the mileage at the top left.
class RLPadUserMapContainerView : public ui::View, public geo::MapViewDelegate {
public:
    explicit RLPadUserMapContainerView(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLPadUserMapContainerView> create(const ui::Rect& frame);
    std::string className() const override { return "RLPadUserMapContainerView"; }

    static constexpr int kPassportTagBase = 100;
    static constexpr int kPassportSlots = 6;

    std::shared_ptr<OstraUserInfo> user;
    std::weak_ptr<geo::MapView> mapView;
    std::weak_ptr<ui::Button> mileageButton;
    std::weak_ptr<ui::View> passportContainerView;
    // The passport container's subviews tagged above 99, in subview order.
    std::vector<std::shared_ptr<ui::ImageView>> passportImageViews;

    void awakeFromNib();
    void setUser(const std::shared_ptr<OstraUserInfo>& value);
    void updateUI();
    void updateUIMap();
    void updateUIPassport();
    void updateUIMileage();
    // The number of stamps the last updateUIPassport showed.
    size_t shownPassports() const { return shownPassports_; }

    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& map,
                                                                  const geo::AnnotationPtr& annotation) override;

private:
    size_t shownPassports_ = 0;
};

class RLPadUserViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLPadUserViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();
    // How far the relation button's pictures draw their mark from the left.
    static constexpr double kRelationMarkWidth = 20;

    std::shared_ptr<OstraUserInfo> user;
    // A pending pane request: "content_id" (a pane's identifier, or nil)
    // and "data" (what the pane gets, or nil).
    struct DirectAccess {
        ui::Value contentId;
        ui::Value data;
    };
    std::optional<DirectAccess> directAccessInfo;
    std::weak_ptr<RLPadUserTripsViewController> tripsViewController;

    std::weak_ptr<ui::View> tripsEmbedView, loadingContainerView, userContainerView, infoContainerView;
    std::weak_ptr<RLPadUserMapContainerView> mapContainerView;
    std::weak_ptr<ui::ImageView> avatarImageView;
    std::weak_ptr<ui::Label> usernameLabel;
    std::weak_ptr<ui::Button> followingCountButton, followersCountButton, messageButton, relationButton;
    std::weak_ptr<RLPadUserInboxButton> inboxUnreadButton;
    std::weak_ptr<ui::Button> inboxEmptyButton, inviteButton, favCountButton, likeCountButton, wishCountButton;
    std::weak_ptr<ui::Button> backButton;

    void setUser(const std::shared_ptr<OstraUserInfo>& value) { user = value; }
    // `pane` empty for none.
    void setUser(const std::shared_ptr<OstraUserInfo>& value, const ui::Value& pane, const ui::Value& data);
    void setNotification(const std::shared_ptr<OstraNotificationInfo>& notification);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidShown() override;
    void viewDidLayoutSubviews() override;
    void configUI() override;
    void loadData() override;
    // The loading cover and spinner only until the page has shown its user.
    bool shouldShowLoadingIndicator() override { return !shown_; }
    void updateUI() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void onDismissCoverView() override { hideLeftPanel(); }

    void updateUIAvatar();
    void updateUICounts();
    void updateUIOwnButtons();
    void updateUIRelation();
    void updateUIDirectAccess();

    // Opens (or closes, or switches to) the pane; the sign-in panel instead
    // for a pane that needs a signed-in user while nobody is.
    void onDetails(const std::string& identifier);
    void onRelation();
    void onBackToHolder();

    void didSignIn(const core::Notification& notification);
    void didSignOut(const core::Notification& notification);
    void avatarDidChange(const core::Notification& notification);
    void unreadCountDidChanged(const core::Notification& notification);
    void followCountDidChanged(const core::Notification& notification);
    void tripsDidChange(const core::Notification& notification);

private:
    bool isOwnPage() const;
    // The user and the trips, read again.
    void readAgain();
    // The page shows an answer for its user.
    bool shown_ = false;
    // Asks the host (the parent, or the root above a tab) for the sign-in panel.
    void showAuthView();
    bool observesAccount_ = false;
};
