#include "app/people/RLUserViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSString+Ostra.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImageView+CornerShadow.h"
#include "app/feed/RLAddFriendDialog.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/RLInterfaceManager.h"
#include "app/model/RLUserExperience.h"
#include "app/model/RLUserLevel.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/graphics/TextMeasurer.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kProfileWidth = 320;
constexpr double kProfileEntryTop = 239;
constexpr double kProfileEntryHeight = 50;
constexpr double kProfileAvatarSide = 74;
constexpr double kProfileCoverTop = 84;
const gfx::Color kProfileAccent = gfx::RGB(77, 201, 213);

std::shared_ptr<ui::Button> profileButton(const ui::Rect& frame, const std::string& label) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->accessibilityLabel = label;
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    return button;
}

// A picture button of the toolbar's right group, `place` places from the
// right edge; its pressed picture is the name with "_hl".
constexpr double kProfileToolbarButton = 52;
std::shared_ptr<ui::Button> profileToolbarButton(int place, const std::string& label, const char* picture) {
    auto button = profileButton(ui::Rect(kProfileWidth - place * kProfileToolbarButton, 20, kProfileToolbarButton, 44),
                                label);
    if (picture) {
        button->setImage(ui::imageNamed(picture), ui::ControlStateNormal);
        button->setImage(ui::imageNamed(std::string(picture) + "_hl"), ui::ControlStateHighlighted);
    }
    return button;
}

// An entry button under the header: its title over a thin separator.
std::shared_ptr<ui::Button> profileEntryButton(const std::string& key) {
    auto button = profileButton(ui::Rect(0, kProfileEntryTop, 80, kProfileEntryHeight), core::localized(key));
    button->setTitle(core::localized(key), ui::ControlStateNormal);
    button->setTitleColor(gfx::RGB(80, 80, 80), ui::ControlStateNormal);
    // Four to a row: the longest word fits 80 points clear of the button's
    // sides, a little smaller where it must ("Achievements").
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
    button->contentEdgeInsets = {0, 6, 0, 6};
    button->titleLabel()->adjustsFontSizeToFitWidth = true;
    button->titleLabel()->minimumScaleFactor = 0.8;
    button->setBackgroundColor(gfx::RGB(251, 247, 237));
    button->setClipsToBounds(true);
    return button;
}

std::shared_ptr<ui::LayoutConstraint> profileConstant(const std::shared_ptr<ui::View>& view, ui::LayoutAttribute attribute,
                                                      double constant) {
    auto constraint = ui::LayoutConstraint::constraintWithItem(view, attribute, ui::LayoutRelation::Equal, nullptr,
                                                               ui::LayoutAttribute::NotAnAttribute, 1, constant);
    view->addConstraint(constraint);
    return constraint;
}

}  // namespace

// ---- Badge ----

std::shared_ptr<RLProfileMsgBadgeView> RLProfileMsgBadgeView::create() {
    auto badge = std::make_shared<RLProfileMsgBadgeView>(ui::Rect(0, 0, kSide, kSide));
    badge->setBackgroundColor(gfx::RGB(230, 70, 60));
    badge->layer()->cornerRadius = kSide / 2;
    // It marks the message button; a tap on it is the button's.
    badge->userInteractionEnabled = false;
    badge->countLabel = ui::Label::create(badge->bounds());
    badge->countLabel->setFont(gfx::Font::boldSystemFontOfSize(11));
    badge->countLabel->textColor = gfx::Color::white();
    badge->countLabel->textAlignment = gfx::TextAlignment::Center;
    badge->addSubview(badge->countLabel);
    badge->setCount(0);
    return badge;
}

void RLProfileMsgBadgeView::setCount(int count) {
    count_ = count;
    if (!countLabel) return;
    countLabel->setText(core::format("%d", std::max(0, count)));
    // A round mark for one or two digits; more digits widen it to a pill so
    // the whole count shows (the page places it by its width).
    const double text = std::ceil(gfx::TextMeasurer::current().lineWidth(countLabel->text(), *countLabel->font()));
    const ui::Rect was = frame();
    setFrame({was.x(), was.y(), std::max(kSide, text + 8), kSide});
    countLabel->setFrame(bounds());
}

// ---- Making ----

void RLUserViewController::registerScene() {
    auto& registry = ui::ClassRegistry::shared();
    // Another class under the name (a test's stand-in) gives way to the page.
    if (!registry.isKindOf<RLUserViewController>(kClassName)) {
        registry.unregisterClass(kClassName);
        registry
            .registerClass<RLUserViewController, RLViewController>(kClassName,
                                                                  [] { return RLUserViewController::create(); })
            .property("userInfo", &RLUserViewController::userInfo)
            .anyValue("data", [](RLUserViewController& page, const ui::Value& value) { page.setData(value); })
            .receive<uint64_t>("userId", [](RLUserViewController& page, uint64_t id) {
                auto user = std::make_shared<OstraUserInfo>();
                user->userId = id;
                page.userInfo = std::move(user);
            });
    }
    static const bool done = [] {
        auto storyboard = ui::Storyboard::define(storyboardName());
        storyboard->registerScene(kClassName, [] { return std::make_shared<RLUserViewController>(); });
        // The destinations are screens of their own folders, made by class
        // name; until one is registered the page opens its placeholder.
        storyboard->registerSceneClass("RLSettingsViewController", "RLSettingsViewController");
        storyboard->registerSceneClass("RLUserReviewListViewController", "RLUserReviewListViewController");
        storyboard->registerSceneClass("RLUserLikesTabViewController", "RLUserLikesTabViewController");
        storyboard->registerSceneClass("RLUserAchievementViewController", "RLUserAchievementViewController");
        storyboard->registerSegue(kClassName, "RLSegueSettings", ui::SegueDefinition(ui::SegueKind::Push, "RLSettingsViewController"));
        storyboard->registerSegue(kClassName, "RLPushSegueUserToReviews",
                                  ui::SegueDefinition(ui::SegueKind::Push, "RLUserReviewListViewController"));
        storyboard->registerSegue(kClassName, "RLSegueLike",
                                  ui::SegueDefinition(ui::SegueKind::Push, "RLUserLikesTabViewController"));
        storyboard->registerSegue(kClassName, "RLModalSegueAchievement",
                                  ui::SegueDefinition(ui::SegueKind::ModalInNavigation, "RLUserAchievementViewController"));
        RLAddFriendDialog::registerNib();
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLUserViewController> RLUserViewController::create() {
    return std::dynamic_pointer_cast<RLUserViewController>(createScene(storyboardName(), kClassName));
}

std::shared_ptr<RLUserViewController> RLUserViewController::showUserWithId(
    uint64_t userId, const std::shared_ptr<ui::ViewController>& from) {
    auto nav = from ? from->navigationController() : nullptr;
    auto page = create();
    if (!nav || !page) return nullptr;
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = userId;
    page->userInfo = std::move(user);
    if (!nav->pushViewController(page, true)) return nullptr;
    return page;
}

void RLUserViewController::setData(const ui::Value& value) {
    data = value;
    if (auto user = value.object<OstraUserInfo>()) userInfo = std::move(user);
}

bool RLUserViewController::isModelLoaded() const { return userInfo && userInfo->loaded; }

bool RLUserViewController::isOwnPage() const { return userInfo && userInfo->isSelf(); }

// ---- The scene ----

void RLUserViewController::loadView() {
    auto root = ui::View::create(ui::Rect(0, 0, kProfileWidth, 568));
    root->setBackgroundColor(gfx::RGB(251, 247, 237));
    auto self = sharedAs<RLUserViewController>();

    // The header is the table's header view, so it scrolls with the trips.
    headerView = ui::View::create(ui::Rect(0, 0, kProfileWidth, kHeaderHeight));
    headerView->setClipsToBounds(false);
    coverVIew = ui::View::create(ui::Rect(0, 0, kProfileWidth, kHeaderHeight));
    coverVIew->setClipsToBounds(true);
    coverVIew->setBackgroundColor(gfx::RGB(60, 70, 80));
    imgCoverView = ui::ImageView::create(coverVIew->bounds());
    imgCoverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgCoverView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    imgBlurCoverView = ui::ImageView::create(coverVIew->bounds());
    imgBlurCoverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgBlurCoverView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    coverVIew->addSubview(imgCoverView);
    coverVIew->addSubview(imgBlurCoverView);
    headerView->addSubview(coverVIew);
    coverViewYConstraint = profileConstant(coverVIew, ui::LayoutAttribute::Top, 0);
    coverViewHeightConstraint = profileConstant(coverVIew, ui::LayoutAttribute::Height, kHeaderHeight);

    // A tap on the cover (own page) changes it; the button lies under the
    // avatar and the counts, and its centre below the avatar stays free.
    btnCover = profileButton(ui::Rect(0, kProfileCoverTop, kProfileWidth, kProfileEntryTop - kProfileCoverTop), "cover");
    headerView->addSubview(btnCover);

    imgAvatar = ui::ImageView::create(
        ui::Rect((kProfileWidth - kProfileAvatarSide) / 2, 78, kProfileAvatarSide, kProfileAvatarSide));
    imgAvatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    headerView->addSubview(imgAvatar);
    btnAvatar = profileButton(imgAvatar->frame(), "avatar");
    headerView->addSubview(btnAvatar);
    verifyView = ui::View::create(ui::Rect(imgAvatar->frame().maxX() - 18, imgAvatar->frame().maxY() - 18, 18, 18));
    verifyView->setBackgroundColor(gfx::RGB(255, 190, 40));
    verifyView->layer()->cornerRadius = 9;
    verifyView->accessibilityLabel = "verified";
    verifyView->setHidden(true);
    headerView->addSubview(verifyView);

    btnTitle = profileButton(ui::Rect(60, 160, 200, 20), "title");
    btnTitle->userInteractionEnabled = false;
    headerView->addSubview(btnTitle);
    titleViewTopConstraint = profileConstant(btnTitle, ui::LayoutAttribute::Top, 0);

    btnFollowing = profileButton(ui::Rect(40, 192, 120, 36), "followings");
    btnFollowers = profileButton(ui::Rect(160, 192, 120, 36), "followers");
    headerView->addSubview(btnFollowing);
    headerView->addSubview(btnFollowers);

    // The entries' band: three entries of another user's page leave a
    // little of the width, which shows the band, not the cover.
    auto entryBand = ui::View::create(ui::Rect(0, kProfileEntryTop, kProfileWidth, kProfileEntryHeight));
    entryBand->setBackgroundColor(gfx::RGB(251, 247, 237));
    entryBand->userInteractionEnabled = false;
    headerView->addSubview(entryBand);
    btnAchievements = profileEntryButton("PROFILE_ACHIEVEMENTS");
    btnReviews = profileEntryButton("PROFILE_REVIEWS");
    btnLike = profileEntryButton("PROFILE_LIKES");
    btnOffline = profileEntryButton("PROFILE_OFFLINE");
    for (const auto& button : {btnAchievements, btnReviews, btnLike, btnOffline}) headerView->addSubview(button);
    btnAchievementsWidthConstraint = profileConstant(btnAchievements, ui::LayoutAttribute::Width, kOwnEntryWidth);
    btnReviewsWidthConstraint = profileConstant(btnReviews, ui::LayoutAttribute::Width, kOwnEntryWidth);
    btnLikeWidthConstraint = profileConstant(btnLike, ui::LayoutAttribute::Width, kOwnEntryWidth);
    btnOfflineWidthConstraint = profileConstant(btnOffline, ui::LayoutAttribute::Width, kOwnEntryWidth);

    table = ui::TableView::create(root->bounds());
    table->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(gfx::RGB(251, 247, 237));
    table->setTableHeaderView(headerView);
    table->setDataSource(self);
    table->setDelegate(self);
    root->addSubview(table);

    // The toolbar stays on top; its background fades in as the header goes.
    bgToolbar = ui::View::create(ui::Rect(0, 0, kProfileWidth, kToolbarHeight));
    bgToolbar->setBackgroundColor(kProfileAccent);
    bgToolbar->setAlpha(0);
    bgToolbar->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    root->addSubview(bgToolbar);
    // Between the back button and the message button.
    lblUserName = ui::Label::create(ui::Rect(48, 20, kProfileWidth - 3 * kProfileToolbarButton - 48, 44));
    lblUserName->setFont(gfx::Font::boldSystemFontOfSize(17));
    lblUserName->textColor = gfx::Color::white();
    lblUserName->textAlignment = gfx::TextAlignment::Center;
    // A long name gets smaller before it is cut.
    lblUserName->adjustsFontSizeToFitWidth = true;
    lblUserName->minimumScaleFactor = 0.65;
    root->addSubview(lblUserName);
    btnBack = profileButton(ui::Rect(0, 20, 44, 44), "back");
    btnBack->setImage(ui::imageNamed("navbar_back"), ui::ControlStateNormal);
    btnBack->setImage(ui::imageNamed("navbar_back_hl"), ui::ControlStateHighlighted);
    root->addSubview(btnBack);
    btnMessage = profileToolbarButton(3, "messages", "profile_message");
    root->addSubview(btnMessage);
    btnSearch = profileToolbarButton(2, "find friends", "profile_find_friends");
    root->addSubview(btnSearch);
    btnRelation = profileToolbarButton(2, "relation", nullptr);
    btnRelation->setHidden(true);
    // Until a relation says otherwise (and for a reader signed out) it offers
    // to follow.
    setRelationLook("profile_follow", "profile_follow_hl.png", "FOLLOW");
    root->addSubview(btnRelation);
    btnSetting = profileToolbarButton(1, "settings", "profile_settings");
    root->addSubview(btnSetting);
    btnShare = profileButton(ui::Rect(), "share");
    btnShare->setHidden(true);
    root->addSubview(btnShare);
    messageBadgeView = RLProfileMsgBadgeView::create();
    messageBadgeView->setHidden(true);

    // The scene's friending dialog: shown over the page after a follow.
    friendingDialog = RLAddFriendDialog::create();

    const std::pair<std::shared_ptr<ui::Button>, void (RLUserViewController::*)()> actions[] = {
        {btnBack, &RLUserViewController::onBack},          {btnSearch, &RLUserViewController::onSearch},
        {btnMessage, &RLUserViewController::onMessage},    {btnFollowing, &RLUserViewController::onFollowing},
        {btnFollowers, &RLUserViewController::onFollowers}, {btnRelation, &RLUserViewController::onRelation},
        {btnSetting, &RLUserViewController::onSetting},    {btnReviews, &RLUserViewController::onReviews},
        {btnLike, &RLUserViewController::onLike},          {btnOffline, &RLUserViewController::onOffline},
        {btnShare, &RLUserViewController::onShare},        {btnAvatar, &RLUserViewController::onAvatar},
        {btnCover, &RLUserViewController::onChangeCover},  {btnAchievements, &RLUserViewController::onAchievements},
    };
    for (const auto& [button, action] : actions) button->addTarget(self, action, ui::ControlEventTouchUpInside);
    setView(root);
    layoutHeader();
}

void RLUserViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    travelList.clear();
    view()->layer()->zPosition = 5;
    configNavButton();
    // The ring only frames the picture: the avatar button under it takes the tap.
    if (auto ring = CornerShadow::setRoundedBorder(imgAvatar, 3, gfx::Color(1, 1, 1, 0.5)))
        ring->userInteractionEnabled = false;
    if (core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0) {
        bgToolbar->setBackgroundColor(gfx::Color(0.301961, 0.788235, 0.835294, 1));
        titleViewTopConstraint->setConstant(-20);
        layoutHeader();
    }
}

void RLUserViewController::configNavButton() {
    auto nav = navigationController();
    bool rootTab = false;
    if (nav && !nav->viewControllers().empty())
        rootTab = ui::ClassRegistry::shared().classNameOf(nav->viewControllers().back()) == "RootViewController";
    // Shown as the root's tab, the page has nothing to go back to.
    if (btnBack) btnBack->setHidden(rootTab || !nav);
}

void RLUserViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    // The page draws its own toolbar; as the root's tab the root decides.
    if (auto nav = navigationController(); nav && !shell::isRootScreenOrItsTab(*this))
        nav->setNavigationBarHidden(true, animated);
}

void RLUserViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    configNavButton();
    loadModel();
    auto hub = OstraNotificationCenter::sharedInstance();
    auto self = sharedAs<RLUserViewController>();
    std::weak_ptr<RLUserViewController> weak = self;
    auto reload = [weak](const core::Notification&) {
        if (auto page = weak.lock()) page->loadModel();
    };
    hub->addListener(self, V_NOTIFICATION_AVATAR_CHANGED, reload);
    hub->addListener(self, V_NOTIFICATION_COVER_CHANGED, reload);
    configActionButtons();
}

void RLUserViewController::viewDidDisappear(bool animated) {
    RLViewController::viewDidDisappear(animated);
    // The hub would keep the page alive; it listens again when it comes back.
    OstraNotificationCenter::sharedInstance()->removeListener(static_cast<const void*>(this));
}

void RLUserViewController::configActionButtons() {
    const bool own = isOwnPage();
    if (own) {
        std::weak_ptr<RLUserViewController> weak = sharedAs<RLUserViewController>();
        OstraNotificationCenter::sharedInstance()->addListener(
            sharedAs<RLUserViewController>(), VNOTIFICATION_UNREAD_COUNT_CHANGED, [weak](const core::Notification&) {
                if (auto page = weak.lock()) page->updateAvatarLeftBtn();
            });
    }
    const double width = own ? kOwnEntryWidth : kOtherEntryWidth;
    btnAchievementsWidthConstraint->setConstant(width);
    btnReviewsWidthConstraint->setConstant(width);
    btnLikeWidthConstraint->setConstant(width);
    btnOfflineWidthConstraint->setConstant(own ? kOwnEntryWidth : 0);
    for (const auto& button : {btnAchievements, btnReviews, btnLike}) button->setHidden(false);
    // Another user's page has no offline entry: a zero-wide button left showing would still be a control.
    btnOffline->setHidden(!own);
    layoutHeader();
}

void RLUserViewController::layoutHeader() {
    if (!coverVIew) return;
    coverVIew->setFrame(ui::Rect(0, coverViewYConstraint->constant(), kProfileWidth, coverViewHeightConstraint->constant()));
    double x = 0;
    const std::pair<std::shared_ptr<ui::Button>, std::shared_ptr<ui::LayoutConstraint>> entries[] = {
        {btnAchievements, btnAchievementsWidthConstraint},
        {btnReviews, btnReviewsWidthConstraint},
        {btnLike, btnLikeWidthConstraint},
        {btnOffline, btnOfflineWidthConstraint}};
    for (const auto& [button, width] : entries) {
        button->setFrame(ui::Rect(x, kProfileEntryTop, width->constant(), kProfileEntryHeight));
        x += width->constant();
    }
    ui::Rect title = btnTitle->frame();
    btnTitle->setFrame(ui::Rect((kProfileWidth - title.width()) / 2, 160 + titleViewTopConstraint->constant(),
                                title.width(), title.height()));
}

// ---- Loading ----

void RLUserViewController::loadModel() {
    RL_ASSERT_MAIN_THREAD();
    if (isOwnPage()) {
        auto& services = OstraModelServices::shared();
        if (services.checkNotificationAndSNSConnection) services.checkNotificationAndSNSConnection();
    }
    if (!userInfo) return;
    std::weak_ptr<RLUserViewController> weak = sharedAs<RLUserViewController>();
    auto user = userInfo;
    RLInterfaceManager::shared()->get(
        core::format("users/%@/v2/", std::to_string(user->userId)), Json::object(), false,
        [weak, user](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto self = weak.lock();
            if (!self) return;
            takeAnswer(json, *user, self->travelList);
            self->travelsLoadFailed = false;
            self->modelDidLoad();
            if (self->table) self->table->reloadData();
            user->tripsCount = static_cast<int>(self->travelList.size());
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            self->travelsLoadFailed = true;
            if (self->table) self->table->reloadData();
            self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

void RLUserViewController::takeAnswer(const Json& json, OstraUserInfo& user,
                                      std::vector<std::shared_ptr<OstraTrip>>& trips) {
    if (const Json* info = json.is_object() ? core::field(json, "user_info") : nullptr; info && info->is_object()) {
        user.fillAttrsWithDict(*info);
        user.loaded = true;
    }
    trips.clear();
    if (const Json* list = json.is_object() ? core::field(json, "trips") : nullptr; list && list->is_array())
        for (const auto& trip : *list)
            if (trip.is_object())
                if (auto made = OstraTrip::travelInfoFromDict(trip)) trips.push_back(std::move(made));
}

void RLUserViewController::modelDidLoad() {
    hideLoadingIndicator();
    updateUI();
    updateAvatarLeftBtn();
    updateAvatarRightBtn();
}

std::shared_ptr<RLActivityIndicatorView> RLUserViewController::showBlockingIndicator() {
    auto indicator = showLoadingIndicator();
    if (indicator) indicator->blockInteraction = true;
    return indicator;
}

// ---- Header ----

gfx::AttributedText RLUserViewController::makeString(const std::string& label, int count) {
    gfx::AttributedText text;
    text.push_back({core::format("%@ ", label), gfx::Font::systemFontOfSize(12), gfx::Color::white(), 1.5});
    text.push_back({core::format("%d", count), Gotham::gothamBookWithSize(19), gfx::Color::white(), std::nullopt});
    return text;
}

gfx::AttributedText RLUserViewController::makeArchievementString(const std::string& title, int level) {
    gfx::AttributedText text;
    text.push_back({title, gfx::Font::systemFontOfSize(11), gfx::Color::white(), std::nullopt});
    text.push_back({core::format(" %@ %d", core::localized(title.empty() ? "USER_ACHIEVEMENT_LEVEL" : "LEVEL_ABBREVIATION"), level), Gotham::gothamBookWithSize(12),
                    gfx::Color::white(), std::nullopt});
    return text;
}

void RLUserViewController::updateUI() {
    RLViewController::updateUI();
    if (!btnFollowing) return;
    auto user = userInfo;
    const int following = user ? user->followingCount : 0, fans = user ? user->fanCount : 0;
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
        btnFollowing->setAttributedTitle(makeString(core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW"), following),
                                         state);
        btnFollowers->setAttributedTitle(makeString(Ostra::localizedCount("FOLLOWERS_CAPTION_PLURAL", fans), fans),
                                         state);
    }
    if (user && user->avatar_l)
        ZQNetworking::setImageWithURL(imgAvatar, user->avatar_l->absoluteString(), ui::imageNamed("avatar_placeholder"));
    else {
        ZQNetworking::cancelImageRequestOperation(imgAvatar);
        imgAvatar->setImage(ui::imageNamed("avatar_placeholder"));
    }
    loadCover(user);
    configTitle();
    // The title line: a verified title, else the level's name, with the level.
    std::optional<std::string> title;
    int level = 0;
    if (user) {
        auto levelInfo = user->experience ? user->experience->levelInfo : nullptr;
        if (!user->verifiedTitle.empty())
            title = user->verifiedTitle;
        else if (levelInfo)
            title = levelInfo->levelName;
        if (levelInfo) level = levelInfo->levelValue;
    }
    if (title && level != 0) {
        btnTitle->setTitle(std::nullopt, ui::ControlStateNormal);
        btnTitle->setAttributedTitle(makeArchievementString(*title, level), ui::ControlStateNormal);
        btnTitle->sizeToFit();
    } else {
        btnTitle->setAttributedTitle(std::nullopt, ui::ControlStateNormal);
        btnTitle->setTitle(std::string(), ui::ControlStateNormal);
    }
    layoutHeader();
    verifyView->setHidden(!(user && user->isVerified()));
    verifyView->layer()->zPosition = 100;
}

void RLUserViewController::loadCover(const std::shared_ptr<OstraUserInfo>& user) {
    auto placeholder = ui::imageNamed("profile_default_bgimage");
    if (!user || !user->cover) {
        ZQNetworking::cancelImageRequestOperation(imgCoverView);
        imgCoverView->setImage(placeholder);
        return;
    }
    std::weak_ptr<ui::ImageView> cover = imgCoverView, blur = imgBlurCoverView;
    ZQNetworking::setImageWithURL(imgCoverView, user->cover->absoluteString(), placeholder,
                                  [cover, blur](const auto&, const auto&, ZQNetworking::ImagePtr image) {
                                      auto coverView = cover.lock();
                                      if (!coverView || !image) return;
                                      coverView->setImage(image);
                                      if (auto blurView = blur.lock())
                                          blurView->setImage(std::make_shared<const gfx::Image>(
                                              image->blurred(8, gfx::RGBA{0, 0, 0, 0.5}, 1.8)));
                                  });
}

void RLUserViewController::configTitle() {
    if (!lblUserName || !userInfo) return;
    if (!table || table->contentOffset().y < kHeaderHeight) lblUserName->setText(userInfo->userName);
}

void RLUserViewController::updateAvatarLeftBtn() {
    if (!messageBadgeView || !btnMessage) return;
    auto model = OstraModel::existingInstance();
    const unsigned unread = model ? model->notification_count() : 0;
    if (!isOwnPage() || unread == 0) {
        messageBadgeView->setHidden(true);
        return;
    }
    messageBadgeView->setHidden(false);
    messageBadgeView->setCount(static_cast<int>(std::min<unsigned>(unread, INT32_MAX)));
    const ui::Rect badge = messageBadgeView->bounds();
    const ui::Rect placed(btnMessage->bounds().width() - badge.width() - kBadgeInset, kBadgeInset, badge.width(),
                          badge.height());
    messageBadgeView->setFrame(placed);
    if (!messageBadgeView->superview()) btnMessage->addSubview(messageBadgeView);
}

void RLUserViewController::updateAvatarRightBtn() {
    if (!btnRelation || !btnSearch) return;
    if (isOwnPage()) {
        btnSearch->setHidden(false);
        btnRelation->setHidden(true);
        return;
    }
    btnSearch->setHidden(true);
    btnRelation->setHidden(false);
    const char* normal = nullptr;
    const char* highlighted = nullptr;
    const char* title = nullptr;
    switch (userInfo ? userInfo->relation() : -1) {
        case 0:
        case 1: normal = "profile_follow", highlighted = "profile_follow_hl.png", title = "FOLLOW"; break;
        case 2: normal = "profile_following", highlighted = "profile_following_hl.png", title = "FOLLOWING"; break;
        case 4: normal = "profile_friend", highlighted = "profile_friend_hl.png", title = "PROFILE_FRIEND"; break;
        default: return;  // other values leave the button as it was
    }
    setRelationLook(normal, highlighted, title);
}

void RLUserViewController::setRelationLook(const char* normal, const char* highlighted, const char* title) {
    auto picture = ui::imageNamed(normal);
    btnRelation->setImage(picture, ui::ControlStateNormal);
    btnRelation->setImage(ui::imageNamed(highlighted), ui::ControlStateHighlighted);
    // The picture says it; its words stand in only for a bundle without it.
    if (picture)
        btnRelation->setTitle(std::nullopt, ui::ControlStateNormal);
    else
        btnRelation->setTitle(core::localized(title), ui::ControlStateNormal);
    btnRelation->accessibilityLabel = normal;
}

// ---- Scrolling ----

void RLUserViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    updateCoverView(y);
    updateToolbarBackgroundViewOffsets(y);
    imgBlurCoverView->setAlpha(y / kBlurFadeDistance + 1);
}

void RLUserViewController::updateCoverView(double y) {
    if (y >= 0) return;
    coverViewHeightConstraint->setConstant(kHeaderHeight - y);
    coverViewYConstraint->setConstant(y);
    layoutHeader();
}

void RLUserViewController::updateToolbarBackgroundViewOffsets(double y) {
    const std::string name = userInfo ? userInfo->userName : std::string();
    if (y >= kHeaderHeight) {
        bgToolbar->setAlpha(1);
        lblUserName->setText(core::localized("TRIP"));
    } else if (y > kToolbarFadeStart) {
        if (lblUserName->text() != name) lblUserName->setText(name);
        bgToolbar->setAlpha((y - kToolbarFadeStart) / (kHeaderHeight - kToolbarFadeStart));
    } else if (y <= 0) {
        bgToolbar->setAlpha(0);
        lblUserName->setText(name);
    }
}
