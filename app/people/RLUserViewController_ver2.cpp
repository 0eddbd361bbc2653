/*
 * Builds a user's profile page in code and runs it: a header with cover and avatar, a banner above
 * a drawer of counts, and a map of pins. registerClass has to run first, because its builder makes
 * the views and hands them to the page's fields, which viewDidLoad then styles and fills.
 * loadModel starts two loads, and once both results are present modelDidLoad refreshes header,
 * counters and map. userInfo is the state these steps share, and isOwnPage decides between the
 * owner's buttons and a visitor's. Taps push further screens or go to RLProfileActions, which
 * reports back through a context of callbacks.
 */
#include "app/people/RLUserViewController_ver2.h"

#include <cmath>

#include "app/category/RLMileageText.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/category/MKMapView+GLogo.h"
#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/feed/RLAddFriendDialog.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/OstraPassportInfo.h"
#include "app/people/PeopleListSupport.h"
#include "app/people/RLAchievementShare.h"
#include "app/people/RLAchievementsViewController.h"
#include "app/people/RLProfileActions.h"
#include "app/people/RLUserViewButtons.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/RLPhotoTaker.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"

namespace {

// Starting sizes for the view tree. The header (150) and banner (64) are stacked at the top, so
// the map begins at y = 214 and gets the remaining 504 - 214 = 290 points. A change to either
// height moves the map with it.
constexpr double kVer2Width = 320;
constexpr double kVer2Height = 504;
constexpr double kVer2HeaderHeight = 150;
constexpr double kVer2CoverHeight = 210;
constexpr double kVer2AvatarSide = 96;
constexpr double kVer2BannerHeight = 64;
constexpr double kVer2DrawerHeight = 72;
const gfx::Color kVer2Blue = gfx::RGB(74, 189, 204);
const gfx::Color kVer2BlueDark = gfx::RGB(46, 157, 171);

// The label goes only to accessibility, so a button made here shows no text until a title or an
// image is set.
std::shared_ptr<ui::Button> ver2Button(const ui::Rect& frame, const std::string& label) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->accessibilityLabel = label;
    return button;
}

std::shared_ptr<ui::Button> ver2ImageButton(const ui::Rect& frame, const std::string& label, const char* image) {
    auto button = ver2Button(frame, label);
    button->setImage(ui::imageNamed(std::string(image) + ".png"), ui::ControlStateNormal);
    button->setImage(ui::imageNamed(std::string(image) + "_hl.png"), ui::ControlStateHighlighted);
    return button;
}

// Signed in means that a model instance exists and has a current user. With no model yet the
// answer is false, so the actions that ask here show the login prompt instead.
bool ver2SignedIn() {
    auto model = OstraModel::existingInstance();
    return model && model->currentUserInfo();
}

}  // namespace

// ---- Making ----

void RLUserViewController_ver2::registerClass() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // repeated calls register nothing twice. The returned true exists only to give that static a
    // value.
    static const bool done = [] {
        // The builder is stored under kNibName and run with an owner when the nib is loaded, so
        // each page gets views of its own. Nothing may be kept in the builder between runs.
        ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
            auto root = ui::View::create(ui::Rect(0, 0, kVer2Width, kVer2Height));
            root->setBackgroundColor(gfx::RGB(251, 247, 237));
            root->setClipsToBounds(true);
            auto map = std::make_shared<RLCenterLayoutView>(
                ui::Rect(0, kVer2HeaderHeight + kVer2BannerHeight, kVer2Width, kVer2Height - kVer2HeaderHeight - kVer2BannerHeight));
            map->setClipsToBounds(true);
            auto mapView = geo::MapView::create(map->bounds());
            mapView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
            auto cover = ui::View::create(map->bounds());
            cover->setBackgroundColor(gfx::Color::black());
            cover->setAlpha(0);
            // The cover lies over the map but starts both hidden and fully transparent. Code that
            // darkens the map has to undo both settings; changing the alpha alone shows nothing.
            cover->setHidden(true);
            cover->accessibilityLabel = "map cover";
            map->addSubview(mapView);
            map->addSubview(cover);
            root->addSubview(map);

            auto header = std::make_shared<RLCenterLayoutView>(ui::Rect(0, 0, kVer2Width, kVer2HeaderHeight));
            header->setClipsToBounds(true);
            // The picture is 210 high inside a header of 150 that clips, so its lowest 60 points
            // stay out of sight until the header grows.
            auto coverImage = ui::ImageView::create(ui::Rect(0, 0, kVer2Width, kVer2CoverHeight));
            coverImage->setContentMode(ui::ContentMode::ScaleAspectFill);
            coverImage->setBackgroundColor(gfx::RGB(60, 70, 80));
            coverImage->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
            header->addSubview(coverImage);
            // Added right after the picture and as large as the header, so it lies below the
            // avatar and the small buttons that are added later. Adding it last would put it over
            // them and take their taps.
            auto coverBtn = ver2Button(header->bounds(), "cover");
            coverBtn->autoresizingMask = ui::ViewAutoresizingFlexibleHeight | ui::ViewAutoresizingFlexibleWidth;
            header->addSubview(coverBtn);
            // Centred in the header: x = (320 - 96) / 2 = 112 and y = (150 - 96) / 2 = 27. The
            // flexible top and bottom margins keep it in the vertical middle when the header's
            // height changes.
            auto avatarBox = ui::View::create(
                ui::Rect((kVer2Width - kVer2AvatarSide) / 2, (kVer2HeaderHeight - kVer2AvatarSide) / 2, kVer2AvatarSide,
                         kVer2AvatarSide));
            avatarBox->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
            auto avatar = ui::ImageView::create(avatarBox->bounds());
            avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
            avatar->setBackgroundColor(gfx::RGB(200, 200, 200));
            avatarBox->addSubview(avatar);
            auto avatarBtn = ver2Button(avatarBox->bounds(), "avatar");
            avatarBox->addSubview(avatarBtn);
            header->addSubview(avatarBox);
            // Two places for four buttons: notifications and message share the left one, relation
            // and invite the right one. updateAvatarLeftBtn and updateAvatarRightBtn choose which
            // of them is visible, so each new state has to hide the other button of its pair.
            auto left = ui::Rect(16, 53, 64, 44), right = ui::Rect(kVer2Width - 80, 53, 64, 44);
            auto notifications = RLUserViewNotificationButton::create(left);
            notifications->accessibilityLabel = "notifications";
            auto pm = ver2ImageButton(left, "message", "userinfo_pm");
            auto relation = ver2ImageButton(right, "relation", "userinfo_follow");
            auto invite = ver2ImageButton(right, "invite", "userinfo_invite");
            pm->setTitle(core::localized("PROFILE_MESSAGES"), ui::ControlStateNormal);
            invite->setTitle(core::localized("USERINFO_ADD_FRIENDS_TITLE"), ui::ControlStateNormal);
            for (const auto& button : {pm, relation, invite}) {
                button->setBackgroundColor(gfx::Color(0, 0, 0, 0.35));
                button->layer()->cornerRadius = 6;
                button->titleLabel()->setFont(gfx::Font::systemFontOfSize(12));
                button->titleLabel()->adjustsFontSizeToFitWidth = true;
                button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
            }
            for (const auto& v : std::vector<std::shared_ptr<ui::View>>{notifications, pm, relation, invite}) {
                v->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
                header->addSubview(v);
            }
            auto back = ver2ImageButton(ui::Rect(4, 4, 44, 36), "back", "navbar_back");
            auto share = ver2ImageButton(ui::Rect(kVer2Width - 48, 4, 44, 36), "share", "navbar_share");
            header->addSubview(back);
            header->addSubview(share);
            root->addSubview(header);

            // Clipping stays off because the drawer is 72 high and the panel only 64. With
            // clipping on, the drawer's part below the banner would be cut away.
            auto panel = std::make_shared<RLUserView>(ui::Rect(0, kVer2HeaderHeight, kVer2Width, kVer2BannerHeight));
            panel->setClipsToBounds(false);
            auto drawer = ui::View::create(ui::Rect(0, 0, kVer2Width, kVer2DrawerHeight));
            // The tag marks this view for RLUserView, which defines the constant; a drawer without
            // it could not be found by that tag.
            drawer->tag = RLUserView::kOverhangTag;
            drawer->setBackgroundColor(gfx::RGB(245, 243, 236));
            // The order of this list is a contract: captions below uses the same order, and the
            // page's fields take countButtons by index, 0 for bookmarks up to 4 for followers.
            // Reordering one list means reordering the others.
            const char* const counts[] = {"bookmarks", "likes", "wishes", "followings", "followers"};
            std::vector<std::shared_ptr<ui::Button>> countButtons;
            const char* const captions[] = {"BOOKMARK_LIST", "PROFILE_LIKES", "USER_ACHIEVEMENT_WISHES",
                                            "PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW", "PAD_USER_DETAILS_FOLLOW_TILE_FOLLOWER"};
            for (int i = 0; i < 5; ++i) {
                // Five columns of 64 points fill the width of 320 exactly; the last one starts at
                // 4 * 64 = 256. A sixth count would need narrower columns here and in the
                // captions.
                auto button = ver2Button(ui::Rect(i * 64.0, 4, 64, 41), counts[i]);
                button->titleLabel()->numberOfLines = 1;
                drawer->addSubview(button);
                countButtons.push_back(button);
                // Clear of the screen's edges and of each other; a caption too long for
                // its column ("Favourite trips") takes a second line rather than shrinking.
                auto caption = ui::Label::create(ui::Rect(i * 64.0 + 4, 45, 56, 25));
                caption->setText(core::localized(captions[i]));
                caption->setFont(gfx::Font::systemFontOfSize(10));
                caption->textColor = gfx::RGB(130, 130, 130);
                caption->textAlignment = ui::TextAlignment::Center;
                caption->numberOfLines = 2;
                drawer->addSubview(caption);
            }
            auto banner = ui::View::create(ui::Rect(0, 0, kVer2Width, kVer2BannerHeight));
            banner->setBackgroundColor(gfx::Color::white());
            auto trips = RLUserViewTripButton::create(ui::Rect(18, 13, 72, 37));
            trips->accessibilityLabel = "trips";
            auto mileages = RLUserViewMileagesButton::create(ui::Rect(120, 18, 80, 28));
            mileages->accessibilityLabel = "mileage";
            // Each backing square is 36 wide with a 30-point flag set 3 points inside it, which
            // leaves an even rim. updateUI also reads the left square's x as the right-hand limit
            // for the mileage text.
            auto leftBg = ui::View::create(ui::Rect(234, 14, 36, 36));
            auto rightBg = ui::View::create(ui::Rect(274, 14, 36, 36));
            for (const auto& bg : {leftBg, rightBg}) bg->setBackgroundColor(gfx::RGB(236, 236, 236));
            auto leftFlag = ui::ImageView::create(ui::Rect(237, 17, 30, 30));
            auto rightFlag = ui::ImageView::create(ui::Rect(277, 17, 30, 30));
            for (const auto& flag : {leftFlag, rightFlag}) flag->setContentMode(ui::ContentMode::ScaleAspectFill);
            // Named for what it opens: the flags are the passport's stamps.
            auto flags = ver2Button(ui::Rect(230, 10, 84, 44), core::localized("USER_ACHIEVEMENT_PASSPORTS"));
            for (const auto& v : std::vector<std::shared_ptr<ui::View>>{trips, mileages, leftBg, rightBg, leftFlag,
                                                                      rightFlag, flags})
                banner->addSubview(v);
            // The drawer goes in before the banner and therefore lies under it. In the other order
            // a closed drawer would cover the trips, mileage and flags.
            panel->addSubview(drawer);
            panel->addSubview(banner);
            root->addSubview(panel);

            // The first tutorial page covers the window; its hand (tag 100)
            // follows the drawer. The second shows over the map.
            auto tutorial0 = ui::View::create(root->bounds());
            tutorial0->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
            auto hand = ui::ImageView::create(ui::Rect((kVer2Width - 60) / 2, 0, 60, 60));
            hand->tag = 100;
            auto indicator0 = ui::ImageView::create(hand->bounds());
            // Both tutorial pages carry an image view with tag 101, one inside the hand and one
            // directly in the second page, so the same lookup by tag works for either.
            indicator0->tag = 101;
            hand->addSubview(indicator0);
            auto hint0 = ui::Label::create(ui::Rect(20, 70, kVer2Width - 40, 40));
            hint0->setText(core::localized("USERINFO_TUTORIAL_DRAWER"));
            hint0->textColor = gfx::Color::white();
            hint0->textAlignment = ui::TextAlignment::Center;
            hint0->numberOfLines = 2;
            hand->setClipsToBounds(false);
            hand->addSubview(hint0);
            // This frame replaces the one given at creation, as the hint now sits inside the hand.
            // The hand's x is (320 - 60) / 2 = 130, so a local x of -130 + 20 = -110 puts the text
            // at 20 on the page, 280 wide. The hand must not clip, or only a 60-point strip would
            // be left.
            hint0->setFrame(ui::Rect(-(kVer2Width - 60) / 2 + 20, 64, kVer2Width - 40, 40));
            tutorial0->addSubview(hand);
            auto tutorial1 = ui::ImageView::create(ui::Rect(0, 0, 200, 80));
            tutorial1->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
            tutorial1->layer()->cornerRadius = 8;
            auto indicator1 = ui::ImageView::create(ui::Rect(8, 10, 60, 60));
            indicator1->tag = 101;
            tutorial1->addSubview(indicator1);
            auto hint1 = ui::Label::create(ui::Rect(72, 10, 120, 60));
            hint1->setText(core::localized("USERINFO_TUTORIAL_MAP"));
            hint1->textColor = gfx::Color::white();
            hint1->numberOfLines = 3;
            hint1->setFont(gfx::Font::systemFontOfSize(12));
            tutorial1->addSubview(hint1);

            // The fields and targets are set only when the owner is a page of this class. Any
            // other owner still gets the finished view tree, but with nothing connected to its
            // buttons.
            if (auto page = nibOwner<RLUserViewController_ver2>(owner)) {
                page->mapLayoutView = map;
                page->mapView = mapView;
                page->mapCoverView = cover;
                page->avatarLayoutView = header;
                page->coverView = coverImage;
                page->coverBtn = coverBtn;
                page->avatarContainerView = avatarBox;
                page->avatarView = avatar;
                page->avatarBtn = avatarBtn;
                page->notificationBtn = notifications;
                page->pmBtn = pm;
                page->relationBtn = relation;
                page->inviteBtn = invite;
                page->backBtn = back;
                page->shareBtn = share;
                page->infoLayoutView = panel;
                page->infoDrawerView = drawer;
                page->infoBannerView = banner;
                page->bookmarksBtn = countButtons[0];
                page->likesBtn = countButtons[1];
                page->wishesBtn = countButtons[2];
                page->followingsBtn = countButtons[3];
                page->fansBtn = countButtons[4];
                page->tripsBtn = trips;
                page->mileagesBtn = mileages;
                page->leftFlagBg = leftBg;
                page->rightFlagBg = rightBg;
                page->leftFlag = leftFlag;
                page->rightFlag = rightFlag;
                page->flagsBtn = flags;
                page->tutorialView0 = tutorial0;
                page->tutorialView1 = tutorial1;
                page->friendingDialog = RLAddFriendDialog::create();
                using Action = void (RLUserViewController_ver2::*)();
                // The table keeps each button next to its method; all fire when the finger lifts
                // inside the button. A new button needs a row here as well as a field above. The
                // mileage button is left out because it has press and release handlers of its own.
                const std::pair<std::shared_ptr<ui::Button>, Action> actions[] = {
                    {avatarBtn, &RLUserViewController_ver2::clickAvatar},
                    {coverBtn, &RLUserViewController_ver2::clickCover},
                    {trips, &RLUserViewController_ver2::clickTrips},
                    {flags, &RLUserViewController_ver2::clickFlags},
                    {countButtons[0], &RLUserViewController_ver2::clickBookmarks},
                    {countButtons[1], &RLUserViewController_ver2::clickLikes},
                    {countButtons[2], &RLUserViewController_ver2::clickWishes},
                    {countButtons[3], &RLUserViewController_ver2::clickFollowings},
                    {countButtons[4], &RLUserViewController_ver2::clickFans},
                    {notifications, &RLUserViewController_ver2::clickNotifications},
                    {invite, &RLUserViewController_ver2::clickInvite},
                    {relation, &RLUserViewController_ver2::clickRelation},
                    {pm, &RLUserViewController_ver2::clickPrivateMessage},
                    {share, &RLUserViewController_ver2::share},
                    {back, &RLUserViewController_ver2::back},
                };
                for (const auto& [button, action] : actions)
                    button->addTarget(page, action, ui::ControlEventTouchUpInside);
                // Pressing the mileage button changes only its look; no screen is opened from it
                // here.
                mileages->addTarget(page, &RLUserViewController_ver2::highlightMileageBtn, ui::ControlEventTouchDown);
                mileages->addTarget(page, &RLUserViewController_ver2::cancelHighlightMileageBtn,
                                    ui::ControlEventTouchUpInside);
                mileages->addTarget(page, &RLUserViewController_ver2::cancelHighlightMileageBtn,
                                    ui::ControlEventTouchCancel);
            }
            return {ui::Value(root)};
        });
        RLAddFriendDialog::registerNib();
        // Lets other code open this page by class name and pass values by key. A caller can give
        // the whole user as "userInfo" or just a number as "userId", which is looked up and then
        // stored in the same field, so the one applied last wins.
        shell::registerOlderScreen<RLUserViewController_ver2>(kClassName)
            .property("userInfo", &RLUserViewController_ver2::userInfo)
            .receive<uint64_t>("userId", [](RLUserViewController_ver2& page, uint64_t id) {
                page.userInfo = PeopleList::userWithId(id);
            });
        return true;
    }();
    (void)done;
}

// Registration comes first because loading by kNibName needs the builder to be in place. Callers
// can use this without having called registerClass themselves.
std::shared_ptr<RLUserViewController_ver2> RLUserViewController_ver2::initWithDefaultView() {
    registerClass();
    return initWithNibName<RLUserViewController_ver2>(kNibName);
}

// The user is set before the page is shown, because viewDidLoad already reads userInfo for the
// title, the counters and the choice of buttons.
std::shared_ptr<RLUserViewController_ver2> RLUserViewController_ver2::showUserWithId(uint64_t userId) {
    auto page = initWithDefaultView();
    page->userInfo = PeopleList::userWithId(userId);
    page->showInNavigationStackAnimated(true);
    return page;
}

// A page without a user counts as someone else's, so the owner's actions stay closed until
// userInfo is set.
bool RLUserViewController_ver2::isOwnPage() const { return userInfo && userInfo->isSelf(); }

// ---- Set-up ----

void RLUserViewController_ver2::viewDidLoad() {
    OstraViewControllerBasePhoto::viewDidLoad();
    auto self = sharedAs<RLUserViewController_ver2>();
    auto settings = ver2ImageButton(ui::Rect(0, 0, 65, 44), "settings", "navbar_settings");
    settings->addTarget(self, &RLUserViewController_ver2::more, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(settings));
    navigationItem()->setTitle(userInfo ? userInfo->userName : std::string());
    navigationItem()->setTitleView(nullptr);
    // An empty custom view on the left, together with the hidden back button, leaves that side of
    // the navigation bar blank. The page has a back button of its own in the header, handled by
    // back().
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(ui::View::create()));
    navigationItem()->setHidesBackButton(true);
    view()->layer()->zPosition = 5;
    infoLayoutView->layer()->zPosition = 5;
    // Layers are stacked by number: page and info panel at 5, the friend dialog at 6 above them,
    // and the tutorials at 100 above everything else set here. The dialog's view may not exist
    // yet, hence the test.
    if (friendingDialog && friendingDialog->dialogView) friendingDialog->dialogView->layer()->zPosition = 6;
    tutorialView0->layer()->zPosition = 100;
    tutorialView1->layer()->zPosition = 100;
    // With no remembered region, the first updateMap has to place the pins and work out the view
    // itself.
    kMapRegion.reset();
    // The followers' count is the one allowed to shrink, down to size 6, so that a long number
    // still fits its column of 64 points.
    fansBtn->titleLabel()->adjustsFontSizeToFitWidth = true;
    fansBtn->titleLabel()->minimumFontSize = 6;
    kBannerTopY = kUnset;
    isInfoDrawerExpanded = false;
    mapView->delegate = self;
    updateUI();
    updateInfoButtons();
    for (const auto& round : std::vector<std::shared_ptr<ui::View>>{avatarView, leftFlag, rightFlag, leftFlagBg, rightFlagBg})
        Shadow::round(round);
    setupGestures();
    updateAvatarLeftBtn();
    updateAvatarRightBtn();
}

// Runs at each appearance, not just the first. Data that has already been loaded is fetched again,
// so counts are fresh after coming back from another screen; if the first load is not complete, no
// new one is started here.
void RLUserViewController_ver2::viewDidAppear(bool animated) {
    OstraViewControllerBasePhoto::viewDidAppear(animated);
    startTutorial();
    if (isModelLoaded()) loadModel();
    auto self = sharedAs<RLUserViewController_ver2>();
    std::weak_ptr<RLUserViewController_ver2> weak = self;
    auto hub = OstraNotificationCenter::sharedInstance();
    // The listeners hold the page weakly. A strong capture would let the notification hub keep a
    // closed page alive, while this way a late notification finds nothing and does nothing.
    auto reload = [weak](const core::Notification&) {
        if (auto page = weak.lock()) page->loadModel();
    };
    hub->addListener(self, V_NOTIFICATION_AVATAR_CHANGED, reload);
    hub->addListener(self, V_NOTIFICATION_COVER_CHANGED, reload);
    if (isOwnPage())
        hub->addListener(self, VNOTIFICATION_UNREAD_COUNT_CHANGED, [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->updateAvatarLeftBtn();
        });
    else if (!isInfoDrawerExpanded)
        handleTapInfo();
}

// ---- Loading ----

bool RLUserViewController_ver2::isModelLoaded() { return userInfo && userInfo->loaded && userInfo->mapPinList; }

// Both loads share the same two callbacks. On the first visit the callback that arrives earlier
// fails the isModelLoaded test and the later one runs modelDidLoad. On a refresh, with both parts
// already there, each of them may run it, so modelDidLoad has to stand being repeated.
void RLUserViewController_ver2::loadModel() {
    if (!userInfo) return;
    auto user = userInfo;
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    auto loaded = [weak] {
        auto page = weak.lock();
        if (page && page->isModelLoaded()) page->modelDidLoad();
    };
    // Until the first load has succeeded, a failure takes the overlay away
    // and says so; the page stays usable.
    auto failed = [weak] {
        auto page = weak.lock();
        // Two loads can fail together; loadFailedShown_ lets only the first one show the message,
        // and modelDidLoad clears it after a success. When data is already on the page, a failed
        // refresh stays silent and the old values remain.
        if (!page || page->isModelLoaded() || page->loadFailedShown_) return;
        page->loadFailedShown_ = true;
        page->hideWVProgressHUD();
        page->hideLoadingIndicator();
        ui::Toast::show(core::localized("ERROR_NETWORK_FAIL"), ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
    };
    user->loadModelWithBlock(loaded, failed);
    user->loadMapPinListWithBlock(loaded, failed);
    // The hook is tested before the call because nothing may have been installed in it, and
    // calling an empty function object would throw.
    if (isOwnPage())
        if (auto& check = OstraModelServices::shared().checkNotificationAndSNSConnection) check();
}

void RLUserViewController_ver2::modelDidLoad() {
    OstraViewControllerBasePhoto::modelDidLoad();
    hideLoadingIndicator();
    loadFailedShown_ = false;
    updateUI();
    updateAvatarLeftBtn();
    updateAvatarRightBtn();
    // The title is written only when the name has changed, for instance when viewDidLoad ran with
    // a user whose name was still blank.
    if (userInfo && navigationItem()->title() != userInfo->userName) {
        navigationItem()->setTitle(userInfo->userName);
        navigationItem()->setTitleView(nullptr);
    }
    size_t pins = 0;
    if (userInfo && userInfo->mapPinList && userInfo->mapPinList->is_array()) pins = userInfo->mapPinList->size();
    // Only the number of pins is compared. 12 entries against 9 pins on the map drops the
    // remembered region, which makes updateMap place them all again; with equal numbers the pins
    // stay and the map returns to its remembered region.
    if (pins != mapView->annotations().size()) kMapRegion.reset();
    updateMap();
}

// ---- Header and counters ----

void RLUserViewController_ver2::updateUI() {
    if (!tripsBtn) return;
    auto user = userInfo;
    tripsBtn->showTripsCount(user ? user->tripsCount : 0);
    ui::Rect trips = tripsBtn->frame();
    // Up to 9 trips the button keeps its left edge at 18. From 10 on it is centred on x = 54, the
    // middle of its first frame (18 + 72 / 2), so a width of 90 gives x = 54 - 45 = 9. The frame
    // is read after showTripsCount so that a width set there is taken into account.
    trips.origin.x = tripsBtn->tripCount < 10 ? 18 : 54 - trips.width() / 2;
    tripsBtn->setFrame(trips);
    mileagesBtn->showMileages(user ? user->mileage : std::string("0"), RLMileageText::unitSuffix());
    const double width = mileagesBtn->frame().width();
    // Centred on the banner; when the trips button reaches that far, centred
    // in the room between it and the flags.
    double x = 160 - width / 2;
    // With a width of 80, x starts at 160 - 40 = 120. If the trips button ends at 130 the two
    // would overlap, so the text moves to the middle of the gap up to the flags at 234: (130 + 234
    // - 80) / 2 = 142.
    if (x < trips.maxX()) x = (trips.maxX() + leftFlagBg->frame().x() - width) / 2;
    mileagesBtn->setFrame(ui::Rect(x, 15, width, 28));
    updatePassport();
    if (!user) return;
    const std::pair<std::shared_ptr<ui::Button>, std::string> titles[] = {
        {bookmarksBtn, core::format("%d", user->recommendations)},
        {likesBtn, core::format("%d", user->likeCount)},
        {wishesBtn, core::format("%d", user->toGoCount)},
        {followingsBtn, core::format("%d", user->followingCount)},
        {fansBtn, Ostra::localizedStringOfCount(user->fanCount)},
    };
    for (const auto& [button, title] : titles) button->setTitle(title, ui::ControlStateNormal);
    // A user without a picture address passes an empty optional rather than an empty string, and
    // the test also keeps a null URL pointer from being followed.
    ImageCache::setImageWithUrlFromImageCache(
        avatarView, user->avatar_l ? std::optional(user->avatar_l->absoluteString()) : std::nullopt, nullptr);
    ImageCache::setImageWithUrlFromImageCache(
        coverView, user->cover ? std::optional(user->cover->absoluteString()) : std::nullopt, nullptr);
}

void RLUserViewController_ver2::updatePassport() {
    // The two branches give a temporary vector, a copy of the user's list or an empty one, and the
    // const reference keeps it alive to the end of the method. Changes made to it would not reach
    // userInfo.
    const auto& passports = userInfo ? userInfo->passports : std::vector<std::shared_ptr<OstraPassportInfo>>{};
    const std::shared_ptr<ui::ImageView> flags[] = {leftFlag, rightFlag};
    // A slot without a stamp (or before its flag arrives) shows the empty stamp, so
    // the button over them always shows what it opens.
    const auto placeholder = ui::imageNamed("passport_placeholder");
    for (size_t i = 0; i < 2; ++i) {
        // The slots are reused on each update, so an earlier request for the same view is
        // cancelled first and the old name cleared. Otherwise a late flag or a stale label could
        // stay on a slot that now belongs to another passport.
        ImageCache::cancelSelf(flags[i]);
        flags[i]->accessibilityLabel.clear();
        // The list can be shorter than two or hold null entries. With one passport, slot 0 gets
        // its name and flag, while slot 1 gets the placeholder and no label. A passport without an
        // icon address keeps its name but shows the placeholder too.
        const bool stamped = i < passports.size() && passports[i];
        if (stamped) flags[i]->accessibilityLabel = passports[i]->name;
        ImageCache::setImageOrPlaceholder(
            flags[i], stamped && passports[i]->iconUrl ? std::optional(passports[i]->iconUrl->absoluteString()) : std::nullopt,
            placeholder);
    }
}

void RLUserViewController_ver2::updateInfoButtons() {
    for (const auto& button : {bookmarksBtn, likesBtn, wishesBtn, followingsBtn, fansBtn}) {
        button->setTitleColor(kVer2Blue, ui::ControlStateNormal);
        button->setTitleColor(kVer2BlueDark, ui::ControlStateHighlighted);
        button->titleLabel()->setFont(Gotham::gothamBookWithSize(24));
    }
    // Their marks stand before the counts, the pair centred as the other counts
    // are (shifting the count below its mark would push it onto the caption).
    bookmarksBtn->setImage(ui::imageNamed("userinfo_bookmarks.png"), ui::ControlStateNormal);
    likesBtn->setImage(ui::imageNamed("userinfo_likes.png"), ui::ControlStateNormal);
    // All four start hidden because two of them share each place. The avatar-button updates must
    // follow, as they are what makes the right ones visible.
    for (const auto& button : std::vector<std::shared_ptr<ui::View>>{notificationBtn, inviteBtn, pmBtn, relationBtn})
        button->setHidden(true);
}

// The owner sees the notification button with the current count, or 0 without a model. Others see
// the message button unless the relation is 5. Without a user the relation is taken as -1, which
// leaves the message button visible.
void RLUserViewController_ver2::updateAvatarLeftBtn() {
    if (isOwnPage()) {
        pmBtn->setHidden(true);
        notificationBtn->setHidden(false);
        auto model = OstraModel::existingInstance();
        notificationBtn->showCount(model ? static_cast<int>(model->notification_count()) : 0);
        return;
    }
    const int relation = userInfo ? userInfo->relation() : -1;
    pmBtn->setHidden(relation == 5);
    notificationBtn->setHidden(true);
}

void RLUserViewController_ver2::updateAvatarRightBtn() {
    if (isOwnPage()) {
        inviteBtn->setHidden(false);
        relationBtn->setHidden(true);
        return;
    }
    inviteBtn->setHidden(true);
    relationBtn->setHidden(false);
    const char* image = nullptr;
    const char* title = nullptr;
    // Relations 0 and 1 look the same. At 5 both left-hand buttons are hidden here as well,
    // because after a relation change actionContext calls only this method and not
    // updateAvatarLeftBtn.
    switch (userInfo ? userInfo->relation() : -1) {
        case 0:
        case 1: image = "userinfo_follow", title = "FOLLOW"; break;
        case 2: image = "userinfo_following", title = "FOLLOWING"; break;
        case 4: image = "userinfo_friend", title = "PROFILE_FRIEND"; break;
        case 5:
            pmBtn->setHidden(true);
            notificationBtn->setHidden(true);
            break;
        default: break;
    }
    // Values without a picture, such as 3, 5 or the -1 for no user, leave the button visible with
    // the image and title it had before.
    if (!image) return;
    relationBtn->accessibilityLabel = image;
    relationBtn->setImage(ui::imageNamed(std::string(image) + ".png"), ui::ControlStateNormal);
    relationBtn->setImage(ui::imageNamed(std::string(image) + "_hl.png"), ui::ControlStateHighlighted);
    // The pictures' words, for a bundle without them.
    relationBtn->setTitle(core::localized(title), ui::ControlStateNormal);
}

// ---- Map ----

void RLUserViewController_ver2::updateMap() {
    if (kMapRegion) {
        mapView->setRegion(*kMapRegion, false).ignore();  // a region this map answered
        return;
    }
    mapView->removeAnnotations(mapView->annotations());
    std::vector<geo::AnnotationPtr> pins;
    if (userInfo && userInfo->mapPinList && userInfo->mapPinList->is_array())
        for (const auto& pin : *userInfo->mapPinList) {
            // Pin data comes in as plain JSON, so an entry that is not a pair of numbers is
            // skipped and the rest still appear. Without the test, get<double>() would throw on a
            // wrong type.
            if (!pin.is_array() || pin.size() != 2 || !pin[0].is_number() || !pin[1].is_number()) continue;
            // The pair is stored the other way round from geo::Coordinate, so the indexes are
            // swapped: [116.4, 39.9] becomes {39.9, 116.4}.
            const geo::Coordinate at{pin[1].get<double>(), pin[0].get<double>()};
            if (!geo::CoordinateIsValid(at)) continue;
            pins.push_back(std::make_shared<OstraSimpleMapAnnotation>(at));
        }
    if (!pins.empty()) {
        mapView->addAnnotations(pins);
        const double area = mapLayoutView->bounds().height();
        // The base factor 1.2 is scaled up when the map view is taller than the area that shows
        // it: 400 points of map in an area of 290 give 1.2 * 400 / 290, about 1.66. Before layout
        // the area can be 0, and then plain 1.2 avoids a division by zero.
        GLogo::zoomToLevel(*mapView, area > 0 ? 1.2 * mapView->bounds().height() / area : 1.2, false);
        GLogo::avoidBlankMapTiles(*mapView);
    } else {
        mapView->setRegion(geo::CoordinateRegion{{0, 0}, {180, 360}}, false).ignore();  // the whole world always fits
    }
    // Read back from the map rather than taken from the request, since a map may adjust a region
    // to its own shape. Setting a region it reported itself brings back the same view.
    kMapRegion = mapView->region();
}

std::shared_ptr<geo::AnnotationView> RLUserViewController_ver2::mapViewViewForAnnotation(
    geo::MapView& map, const geo::AnnotationPtr& annotation) {
    // Pin views are recycled under the key "flag_pin", which has to be the same in both calls. A
    // recycled view still belongs to its former pin, so the annotation is set again even though
    // create has already received it.
    auto view = map.dequeueReusableAnnotationView("flag_pin");
    if (!view) view = geo::AnnotationView::create(annotation, "flag_pin");
    view->setAnnotation(annotation);
    view->setImage(NoCache::imageNamedWithoutCache("map_simplepin.png"));
    return view;
}

// ---- Actions ----

void RLUserViewController_ver2::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

// Packs what RLProfileActions needs to work on this page without knowing its class. The callbacks
// hold the page strongly, so it stays alive for as long as a copy of the context does, for example
// while a request is running. Storing a context in the page itself would make a cycle.
RLProfileActionContext RLUserViewController_ver2::actionContext() {
    auto self = sharedAs<RLUserViewController_ver2>();
    RLProfileActionContext context;
    context.user = userInfo;
    context.view = view();
    context.showIndicator = [self] { self->showWVProgressHUD(); };
    context.hideIndicator = [self] { self->hideWVProgressHUD(); };
    context.relationChanged = [self] { self->updateAvatarRightBtn(); };
    context.offerFriendship = [self] { self->offerFriendship(); };
    context.alert = [self](const std::string& message) { self->showAlert("", message); };
    return context;
}

// Reached through the context's offerFriendship callback; a confirmed dialog leads on to
// makeFriend. The page owns the dialog and the dialog keeps the action, so the capture is weak: a
// strong one would keep both alive for good.
void RLUserViewController_ver2::offerFriendship() {
    if (!friendingDialog || !relationBtn) return;
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    friendingDialog->setConfirmAction([weak](RLAddFriendDialog&) {
        if (auto self = weak.lock()) self->makeFriend();
    });
    friendingDialog->showInView(view());
}

void RLUserViewController_ver2::makeFriend() { RLProfileActions::makeFriend(actionContext()); }

void RLUserViewController_ver2::unfollow() { RLProfileActions::unfollow(actionContext()); }

// A visitor gets the picture enlarged, if there is one. The owner gets the photo sheet, with a
// context of its own that carries only the photo callbacks.
void RLUserViewController_ver2::clickAvatar() {
    if (!isOwnPage()) {
        if (userInfo && userInfo->avatar_l) KKImagePopup::popupImageWithUrl(userInfo->avatar_l->absoluteString());
        return;
    }
    RLProfileActionContext context;
    context.view = view();
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    // The page takes over the photo taker, which would otherwise have no owner here once the
    // sheet's code is done with it. The next one replaces it.
    context.keepPhotoTaker = [weak](std::shared_ptr<RLPhotoTaker> taker) {
        if (auto page = weak.lock()) page->photoTaker = std::move(taker);
    };
    context.photoPicked = [weak](bool avatar, ui::ImagePtr image, bool camera) {
        auto page = weak.lock();
        if (!page) return;
        (avatar ? page->avatarView : page->coverView)->setImage(image);
        const std::string label = camera ? "拍照" : "相册";
        if (avatar)
            page->trackEvent("更新个人头像", label, Json{{"view_controller", kClassName}});
        else
            page->trackEvent("更新个人封面", label, Json());
    };
    RLProfileActions::photoSheet(context, true);
}

// Only the owner can change the cover; on other pages the tap has no effect. The false passed to
// photoSheet asks for a cover, so the callback can ignore its avatar flag.
void RLUserViewController_ver2::clickCover() {
    if (!isOwnPage()) return;
    RLProfileActionContext context;
    context.view = view();
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    context.keepPhotoTaker = [weak](std::shared_ptr<RLPhotoTaker> taker) {
        if (auto page = weak.lock()) page->photoTaker = std::move(taker);
    };
    context.photoPicked = [weak](bool, ui::ImagePtr image, bool camera) {
        auto page = weak.lock();
        if (!page) return;
        page->coverView->setImage(image);
        page->trackEvent("更新个人封面", camera ? "拍照" : "相册", Json());
    };
    RLProfileActions::photoSheet(context, false);
}

// The address needs the user's id, hence the early return. An id of 42 gives "users/42/trips/";
// the cast matches %llu on platforms where uint64_t is another type. The empty list has its own
// picture and note for the owner and for visitors.
void RLUserViewController_ver2::clickTrips() {
    if (!userInfo) return;
    pushScreen(shell::screenOrPlaceholder(
        "OstraTravelListController",
        {{"url", ui::Value(core::format("users/%llu/trips/", static_cast<unsigned long long>(userInfo->userId)))},
         {"ostraTitle", ui::Value(core::localized("TRIPS"))},
         {"noTripImageName", ui::Value(std::string(isOwnPage() ? "userinfo_notrips" : "userinfo_notrips_other"))},
         {"emptyNote", ui::Value(core::localized(isOwnPage() ? "NO_TRIPS_SELF" : "NO_TRIPS_FRIENDS"))}},
        core::localized("TRIPS")));
}

// Uses the same list screen as clickTrips and differs only in the values passed: the address ends
// in recommendations/ and the empty-list texts speak of bookmarks.
void RLUserViewController_ver2::clickBookmarks() {
    if (!userInfo) return;
    pushScreen(shell::screenOrPlaceholder(
        "OstraTravelListController",
        {{"url",
          ui::Value(core::format("users/%llu/recommendations/", static_cast<unsigned long long>(userInfo->userId)))},
         {"ostraTitle", ui::Value(core::localized("BOOKMARK_LIST"))},
         {"noTripImageName",
          ui::Value(std::string(isOwnPage() ? "userinfo_nobookmarks" : "userinfo_nobookmarks_other"))},
         {"emptyNote", ui::Value(core::localized(isOwnPage() ? "LIKED_TRIPS_EMPTY_OWN" : "LIKED_TRIPS_EMPTY"))}},
        core::localized("BOOKMARK_LIST")));
}

void RLUserViewController_ver2::highlightMileageBtn() { mileagesBtn->highlight(); }

void RLUserViewController_ver2::cancelHighlightMileageBtn() { mileagesBtn->cancelHighlight(); }

void RLUserViewController_ver2::clickFlags() {
    // The user is set before the push, so the screen has it by the time it appears.
    auto screen = RLAchievementsViewController::initWithDefaultView();
    screen->userinfo = userInfo;
    pushScreen(screen);
}

void RLUserViewController_ver2::clickLikes() {
    pushScreen(shell::screenOrPlaceholder("RLUserLikeViewController", {{"userinfo", ui::Value(userInfo)}},
                                          core::localized("PROFILE_LIKES")));
}

void RLUserViewController_ver2::clickWishes() {
    // The key here is "user", while the likes and follow lists take "userinfo". Keys are plain
    // strings matched at run time, so the compiler will not notice a mix-up.
    pushScreen(shell::screenOrPlaceholder("OstraWishListViewController", {{"user", ui::Value(userInfo)}},
                                          core::localized("USER_ACHIEVEMENT_WISHES")));
}

// Followings and followers open the same screen, told apart by "type": 1 here and 0 in clickFans.
void RLUserViewController_ver2::clickFollowings() {
    pushScreen(shell::screenOrPlaceholder("OstraUserListController",
                                          {{"userinfo", ui::Value(userInfo)}, {"type", ui::Value(1)}},
                                          core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW")));
}

void RLUserViewController_ver2::clickFans() {
    pushScreen(shell::screenOrPlaceholder("OstraUserListController",
                                          {{"userinfo", ui::Value(userInfo)}, {"type", ui::Value(0)}},
                                          core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOWER")));
}

// Any count other than 0 opens the unread list; a count of 0, or no model at all, opens the
// history. Class and title depend on the same flag so that they cannot disagree.
void RLUserViewController_ver2::clickNotifications() {
    auto model = OstraModel::existingInstance();
    const bool unread = model && model->notification_count() != 0;
    pushScreen(shell::screenOrPlaceholder(
        unread ? "RLUnreadNotificationViewController" : "RLHistoryNotificationViewController", {},
        core::localized(unread ? "PROFILE_INBOX" : "PROFILE_HISTORY")));
}

void RLUserViewController_ver2::clickInvite() {
    pushScreen(shell::screenOrPlaceholder("RLUserAddViewController", {}, core::localized("USERINFO_ADD_FRIENDS_TITLE")));
}

void RLUserViewController_ver2::clickRelation() {
    // Changing a relation needs an account, so the sign-in test comes before a context is built.
    // Signing in does not resume the tap from here; the user has to tap again.
    if (!ver2SignedIn()) {
        showLoginPrompt();
        return;
    }
    RLProfileActions::relation(actionContext());
}

void RLUserViewController_ver2::clickPrivateMessage() {
    if (!ver2SignedIn()) {
        showLoginPrompt();
        return;
    }
    // The same screen can show more than messages, so privateMessageAsDefault tells it where to
    // start. The user's name serves as the title, or an empty one when there is no user.
    pushScreen(shell::screenOrPlaceholder(
        "OstraUserFeedViewController", {{"user", ui::Value(userInfo)}, {"privateMessageAsDefault", ui::Value(true)}},
        userInfo ? userInfo->userName : std::string()));
}

// The settings button does two jobs: the owner goes to the settings screen, a visitor gets the
// block sheet for this user.
void RLUserViewController_ver2::more() {
    if (isOwnPage()) {
        pushScreen(shell::screenOrPlaceholder("OstraMinePageMoreController", {}, core::localized("PROFILE_SETTINGS")));
        return;
    }
    RLProfileActions::blockSheet(actionContext());
}

void RLUserViewController_ver2::share() {
    auto model = OstraModel::existingInstance();
    auto visible = model ? model->visibleViewController() : nullptr;
    // The sheet is placed over the view that is visible now, which may belong to another
    // controller. isViewLoaded is asked first so that the view is not created merely to host a
    // sheet; failing that, the page's own view is used.
    auto host = visible && visible->isViewLoaded() ? visible->view() : view();
    std::weak_ptr<RLUserViewController_ver2> weak = sharedAs<RLUserViewController_ver2>();
    RLActionSheet::showWithTitle(
        core::localized("SHARE_TRIP_ACHIEVEMENTS"), host, core::localized("CANCEL"), std::nullopt,
        {core::localized("SHARE_ACHIEVEMENTS"), core::localized("SHARE_MILEAGES")},
        [weak](int index, RLActionSheet& sheet) {
            auto self = weak.lock();
            if (!self) return;
            // Indexes are compared relative to the first title in the list above, so achievements
            // must stay first and mileage second. Cancel matches neither and ends the sheet
            // without sharing.
            if (index == sheet.firstOtherButtonIndex()) {
                if (self->userInfo) RLAchievementShare::shareAchievements(self->userInfo->userId);
            } else if (index == sheet.firstOtherButtonIndex() + 1) {
                self->shareMileage();
            }
        },
        nullptr);
}

// Shares the mileage of the signed-in user, not that of the page's userInfo, and does nothing when
// nobody is signed in.
void RLUserViewController_ver2::shareMileage() {
    auto model = OstraModel::existingInstance();
    auto me = model ? model->currentUserInfo() : nullptr;
    if (!me) return;
    // Mileage is kept as text and atoi reads only its leading whole number. "0", "0.8" and an
    // empty string all give 0 and bring up the notice, while "12.5" gives 12 and goes on to the
    // composer.
    if (std::atoi(me->mileage.c_str()) == 0) {
        RLAlertView::showWithTitle(std::nullopt, core::localized("SHARE_MILEAGES_ZERO_MILEAGE"),
                                   core::localized("GOT_IT"), {}, nullptr, nullptr);
        return;
    }
    RLAchievementShare::openComposer(core::format(core::localized("SHARE_MILEAGES_TEXT"), me->mileage,
                                                  RLAchievementShare::userPageLink(me->userId, false, true)),
                                     "accounts/share_to_sns/places/", 1);
}

void RLUserViewController_ver2::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Takes the map down before the base class does its own part. The view may never have been loaded,
// in which case mapView is null and only the base class runs. After this call the map is out of
// the view tree, so the page cannot be shown again as it was.
void RLUserViewController_ver2::unload_and_dealoc() {
    if (mapView) {
        mapView->setMapType(mapView->mapType() == geo::MapType::Standard ? geo::MapType::Satellite
                                                                         : geo::MapType::Standard);
        mapView->setShowsUserLocation(false);
        mapView->removeAnnotations(mapView->annotations());
        mapView->removeFromSuperview();
    }
    OstraViewControllerBasePhoto::unload_and_dealoc();
}
