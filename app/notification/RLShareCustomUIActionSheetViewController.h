#pragma once
// The phone's share sheet: a panel sliding up over the current screen with
// one button per target (WeChat moments and chat, Sina Weibo, Tencent Weibo,
// QZone, e-mail, save the photo) for one subject: a trip, a waypoint, a web
// page's share texts, or the app itself. When more than one is set, every
// action takes the trip first, then the waypoint, the page, the app.
//
// Rules it enforces: a private trip (privacy 2) is shared nowhere (a toast,
// and the sheet stays); a friends-only trip (privacy 1) of the signed-in user
// goes to WeChat and QZone with its private link ("trips/<id>/private_url/",
// asked once without the cached answer; a failure shares the plain link), and
// by e-mail with a key link. WeChat descriptions over 1,024 characters keep
// 1,023, QZone trip summaries over 500 keep 500, never splitting a character.
// WeChat thumbnails load off the main loop. The Weibo buttons open the share
// composers; e-mail shows only for trips, save only for photo waypoints.
//
// Made by create() (or by name, keys "sharedTrip", "sharedWaypoint",
// "sharedWebPage", "sharedFriends"), shown with showInViewController. Each
// action runs once and closes the sheet; a private-link request keeps the
// sheet alive until its answer. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "app/shell/RLWebViewController.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

class OstraTrip;
class OstraWaypoint;
namespace ui {
class Button;
}

class RLShareCustomUIActionSheetViewController : public RLCustomUIActionSheetViewController,
                                                 public RLWebPageShareSheet {
public:
    static constexpr const char* kClassName = "RLShareCustomUIActionSheetViewController";
    static constexpr const char* kPrivateLinkSalt = "h3#w!Zq&m";
    static constexpr size_t kWeixinLimit = 1024;
    static constexpr size_t kWeixinCut = 1023;
    static constexpr size_t kQzoneTripLimit = 500;
    // The app's icon on the app store's image host (175 x 175).
    static constexpr const char* kAppIconURL = "http://a1.mzstatic.com/us/r30/Purple/v4/roamlight/icon-175x175.png";

    static std::shared_ptr<RLShareCustomUIActionSheetViewController> create();
    std::string className() const override { return kClassName; }

    std::shared_ptr<OstraTrip> sharedTrip;
    std::shared_ptr<OstraWaypoint> sharedWaypoint;
    Json sharedWebPage;  // null: no page
    bool sharedFriends = false;

    std::shared_ptr<ui::Button> emailBtn;
    std::shared_ptr<ui::Button> savePhotoBtn;

    void setSharedWebPage(const Json& page) override { sharedWebPage = page; }
    void showInViewController(const std::shared_ptr<ui::ViewController>& host) override {
        RLCustomUIActionSheetViewController::showInViewController(host);
    }

    // The buttons.
    void onWXTimeline();
    void onWXFriend();
    void onWeibo();
    void onTencentWeibo();
    void onQzone();
    void onEmail();
    void onSave();

    // YES unless the trip is private (then the toast shows).
    bool isTripCanBeShared();
    // The link a trip is shared with to WeChat and QZone: the private link or
    // the plain one, handed to `done` (at once, or when the answer comes).
    void tripLink(std::function<void(const std::string& link)> done);
    // The e-mail link of a trip: a key link for the signed-in user's
    // friends-only (or other non-public) trip, else the page without a
    // closing "/".
    static std::string emailLink(const OstraTrip& trip, uint64_t signedInUserId);
    // A WeChat description: over 1,024 characters it keeps 1,023.
    static std::string weixinCut(const std::string& text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void shareToWeixinScene(int scene);
    void shareTripToWeiChat(int scene, const std::string& link);
    void shareWaypointToWeiChat(int scene);
    void sharePageToWeiChat(int scene);
    void shareTripToQzoneWithUrl(const std::string& link);
    void shareTextToWeibo();
    void shareFriendsToWeibo();
    void openWeiboComposer(bool appRecommendation);
};
