#pragma once
// The profile page of one user: the signed-in user's own page (the root
// screen's fourth tab, or any page whose user is the signed-in user) or any
// other user's page. A header (cover with a blurred copy that fades on a
// pull-down, avatar, title with level, verified mark, following and
// followers counts), four entry buttons (achievements, reviews, likes,
// offline), its own toolbar (back, messages with the unread badge, find
// friends or the relation button, settings) and the table of the user's
// trips (RLUserViewController+Table.cpp, rows in RLUserTravelCells.h).
//
// Loading: every appearance (and every avatar or cover change of the
// signed-in user) asks GET "users/<id>/v2/" afresh (no cache step). The
// answer's "user_info" fills the shown user and its "trips" replace the
// list; a "user_info" that is not an object leaves the user as held, and
// "trips" that are not a list (or elements that are not objects) give no
// trips, so a bad answer shows the header from what is held and an empty
// table. A page without a user sends nothing. A failure keeps header and
// list and shows the error.
//
// Actions (RLUserViewController+Actions.cpp): follow, unfollow, befriend,
// unfriend, block and unblock another user through OstraUserInfo's
// requests (a failure changes nothing), the friending dialog after a follow
// (RLAddFriendDialog), the avatar and cover change of the own page through
// RLPhotoTaker and OstraLogic's uploads, and the screens it opens by name or
// segue (a titled placeholder while one is not registered).
//
// A scene of "RLUserStoryboard" made by create(); its view tree is built in
// code (the scene). Keys of the class registry: "userInfo" (OstraUserInfo),
// "data" (any object; a user becomes userInfo) and "userId" (a user holding
// only that id, as showUserWithId makes it). Main loop only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/RLViewController.h"
#include "platform/core/Date.h"
#include "platform/geo/Coordinate.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui
class OstraTrip;
class OstraUserInfo;
class RLAddFriendDialog;
class RLPhotoTaker;
struct RLProfileActionContext;

// The unread badge on the message button: "%d" of the count, a negative
// count shown as 0.
class RLProfileMsgBadgeView : public ui::View {
public:
    static constexpr const char* kClassName = "RLProfileMsgBadgeView";
    static constexpr double kSide = 18;
    using ui::View::View;
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLProfileMsgBadgeView> create();

    std::shared_ptr<ui::Label> countLabel;
    int count() const { return count_; }
    void setCount(int count);

private:
    int count_ = 0;
};

class RLUserViewController : public RLViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kClassName = "RLUserViewController";
    static constexpr double kHeaderHeight = 289;
    static constexpr double kToolbarFadeStart = 225;
    static constexpr double kBlurFadeDistance = 70;
    static constexpr double kBadgeInset = 7;
    static constexpr double kOwnEntryWidth = 80;
    static constexpr double kOtherEntryWidth = 106;
    static constexpr double kToolbarHeight = 64;
    // Trips table (RLUserViewController+Table.cpp).
    static constexpr double kCountRowHeight = 48;
    static constexpr double kHintRowHeight = 230;
    static constexpr double kTripRowHeight = 175;
    static constexpr double kFooterRowHeight = 75;

    // Analytics codes (trackEvent).
    enum Event : int {
        kEventAchievements = 1,
        kEventReviews = 2,
        kEventLikes = 3,
        kEventOffline = 4,
        kEventFindFriends = 5,
        kEventMessages = 6,
        kEventAvatar = 7,
        kEventFollowings = 8,
        kEventFollowers = 9,
        kEventCover = 10,
    };

    std::string className() const override { return kClassName; }
    static std::string storyboardName() { return "RLUserStoryboard"; }
    // The scene, its segues and the class with its keys (once per process).
    static void registerScene();
    static std::shared_ptr<RLUserViewController> create();
    // A page for a user holding only `userId`, pushed animated on the
    // controller's navigation controller. nullptr when nothing was pushed.
    static std::shared_ptr<RLUserViewController> showUserWithId(uint64_t userId,
                                                                 const std::shared_ptr<ui::ViewController>& from);

    // ---- Data ----
    std::shared_ptr<OstraUserInfo> userInfo;
    void setUserInfo(std::shared_ptr<OstraUserInfo> user) { userInfo = std::move(user); }
    ui::Value data;
    // Keeps the value; a user in it becomes userInfo.
    void setData(const ui::Value& value);
    // The user's trips in answer order.
    std::vector<std::shared_ptr<OstraTrip>> travelList;
    // The last ask for the user and trips failed: the empty list's row says
    // they could not be loaded, not that there are none.
    bool travelsLoadFailed = false;
    std::shared_ptr<RLPhotoTaker> photoTaker;
    bool isModelLoaded() const;
    // The shown user is the signed-in user.
    bool isOwnPage() const;

    // ---- Views (the scene's outlets) ----
    std::shared_ptr<ui::Label> lblUserName;
    std::shared_ptr<ui::ImageView> imgAvatar;
    std::shared_ptr<ui::ImageView> imgCoverView, imgBlurCoverView;
    std::shared_ptr<ui::View> coverVIew, verifyView, headerView;
    std::shared_ptr<ui::Button> btnFollowing, btnFollowers, btnTitle;
    std::shared_ptr<ui::Button> btnBack, btnMessage, btnSearch, btnRelation, btnSetting, btnShare;
    std::shared_ptr<ui::Button> btnAchievements, btnReviews, btnLike, btnOffline;
    std::shared_ptr<ui::Button> btnAvatar, btnCover;
    std::shared_ptr<RLProfileMsgBadgeView> messageBadgeView;
    std::shared_ptr<ui::View> bgToolbar;
    std::shared_ptr<RLAddFriendDialog> friendingDialog;
    std::shared_ptr<ui::LayoutConstraint> coverViewYConstraint, coverViewHeightConstraint, titleViewTopConstraint;
    std::shared_ptr<ui::LayoutConstraint> btnAchievementsWidthConstraint, btnReviewsWidthConstraint,
        btnLikeWidthConstraint, btnOfflineWidthConstraint;
    std::shared_ptr<ui::TableView> table;

    // ---- Cycle ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void loadModel();
    // Reads an answer of "users/<id>/v2/": "user_info" (an object) into
    // `user`, "trips" (a list; other elements skipped) into `trips`.
    static void takeAnswer(const Json& json, OstraUserInfo& user, std::vector<std::shared_ptr<OstraTrip>>& trips);
    void modelDidLoad();
    // The header from the user held (also before the first answer).
    void updateUI() override;
    void configNavButton();
    void configActionButtons();
    void configTitle();
    void updateAvatarLeftBtn();
    void updateAvatarRightBtn();
    // Lays the header out from its constraints' constants.
    void layoutHeader();
    // The shared indicator, swallowing touches while it shows.
    std::shared_ptr<RLActivityIndicatorView> showBlockingIndicator();

    // "label " in the system font 12 and the count in Gotham Book 19, white.
    static gfx::AttributedText makeString(const std::string& label, int count);
    // The title (system 11) and " Lv. %d" (" Level %d" for an empty title)
    // in Gotham Book 12, white.
    static gfx::AttributedText makeArchievementString(const std::string& title, int level);

    // ---- Scrolling ----
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void updateCoverView(double y);
    void updateToolbarBackgroundViewOffsets(double y);

    // ---- Actions (RLUserViewController+Actions.cpp) ----
    void onBack();
    void onSearch();
    void onMessage();
    void onFollowing();
    void onFollowers();
    void onRelation();
    void onSetting();
    void onReviews();
    void onLike();
    void onOffline();
    void onAchievements();
    void onShare() {}
    void onAvatar();
    void onChangeCover();

    // ---- The page's own picking protocol (RLUserViewController+Actions.cpp) ----
    // The page's picker is the base's imagePickerController, made on first
    // use; properController(), the screen the user sees, presents and
    // dismisses it.
    std::shared_ptr<ui::ViewController> properController();
    // The camera picker; without a camera the alert ALERT_DEFAULT_TITLE /
    // ERROR_NO_CAMERA, then photo_dotake_failed.
    void photo_dotake();
    // The photo-library picker.
    void photo_dochoose();
    void photo_dotake_failed() {}
    // Where a pick of the page's own picker arrives (values as PhotoPick.h
    // gives them): the page only dismisses the picker.
    void photo_taken(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                     const std::optional<Json>& metadata);
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;

    void makeFriend();
    void unfollow();
    // This page's callbacks for the shared relation, block and photo actions.
    RLProfileActionContext actionContext();
    void trackEvent(int event, const ui::Value& data) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    // The alert with one "GOT_IT" button (title may be empty).
    void showAlert(const std::string& title, const std::string& message);

    // ---- Table (RLUserViewController+Table.cpp) ----
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    // The change sheet of the avatar or the cover (own page).
    void showPhotoSheet(bool avatar);
    // Performs the segue, or pushes the placeholder of `screen` when the
    // destination cannot be made yet.
    void openSegue(const std::string& identifier, const ui::Value& sender, const std::string& screen,
                   const std::string& title);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void offerFriendship();
    // The relation button's pictures and words.
    void setRelationLook(const char* normal, const char* highlighted, const char* title);
    void loadCover(const std::shared_ptr<OstraUserInfo>& user);
};
