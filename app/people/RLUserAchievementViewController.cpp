/*
 * Shows a user's achievements as one scrolling page: avatar, name, map, statistics and passport
 * stamps are all stacked in the header view of a table, over a blurred cover picture. loadView
 * builds the views, configUI sets what depends on the user alone, and updateUI hands user and
 * achievements to the four parts and lays the header out again. loadData fetches the achievements
 * and calls updateUI when they arrive, so updateUI has to work with and without them. The buttons
 * and the first three statistics tiles lead to other screens through the navigation controller.
 */
#include "app/people/RLUserAchievementViewController.h"

#include "app/category/UIImageView+CornerShadow.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/PeopleListSupport.h"
#include "app/people/RLAchievementShare.h"
#include "app/people/RLUserAchievementViews.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kAchievementWidth = 320;
// The band under the status bar that holds back and share: the page scrolls
// below it, never under the clock or the buttons.
constexpr double kTopBand = 64;

// With an image name, the highlighted picture is the same name plus "_hl": "navbar_back" also
// needs "navbar_back_hl". A null name gives a button without pictures, whose title is set later in
// viewDidLoad.
std::shared_ptr<ui::Button> achievementButton(const ui::Rect& frame, const std::string& label, const char* image) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->accessibilityLabel = label;
    if (image) {
        button->setImage(ui::imageNamed(image), ui::ControlStateNormal);
        button->setImage(ui::imageNamed(std::string(image) + "_hl"), ui::ControlStateHighlighted);
    }
    return button;
}

}  // namespace

void RLUserAchievementViewController::registerClass() {
    // The static makes the registration run once, however often this is called.
    static const bool done = [] {
        shell::registerNewerScreen<RLUserAchievementViewController>(kClassName)
            .property("user", &RLUserAchievementViewController::user)
            .receive<uint64_t>("userId", [](RLUserAchievementViewController& self, uint64_t id) {
                self.user = PeopleList::userWithId(id);
            });
        return true;
    }();
    (void)done;
}

// ---- The scene ----

void RLUserAchievementViewController::loadView() {
    auto root = ui::View::create(ui::Rect(0, 0, kAchievementWidth, 568));
    root->setBackgroundColor(gfx::RGB(40, 46, 54));
    backgroundCoverView = ui::ImageView::create(root->bounds());
    backgroundCoverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    backgroundCoverView->setClipsToBounds(true);
    backgroundCoverView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(backgroundCoverView);

    // The table starts at 64 and is 568 - 64 = 504 high at first; the flexible mask then lets it
    // follow the real screen size while the band keeps its height.
    rootScrollTableView =
        ui::TableView::create(ui::Rect(0, kTopBand, kAchievementWidth, root->bounds().height() - kTopBand));
    rootScrollTableView->setBackgroundColor(gfx::Color::clear());
    rootScrollTableView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(rootScrollTableView);

    // The height of 1190 is provisional. It is cut to the bottom of the stamps once the parts
    // below have been placed, and updateUI corrects it again later.
    auto header = ui::View::create(ui::Rect(0, 0, kAchievementWidth, 1190));
    header->setClipsToBounds(false);
    avatarImageView = ui::ImageView::create(ui::Rect((kAchievementWidth - 80) / 2, 8, 80, 80));
    avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    header->addSubview(avatarImageView);
    nameContainerView = RLUserAchievementNameView::create(ui::Rect(0, 96, kAchievementWidth, 46));
    header->addSubview(nameContainerView);
    mapContainerView = RLUserAchievementMapView::create(ui::Rect(0, 148, kAchievementWidth, 160));
    header->addSubview(mapContainerView);
    // Both buttons lie over the bottom of the map, which spans 148 to 308, while they span 284 to
    // 304. They are added after the map so that they are drawn above it and get the touches. The
    // right one starts at 320 - 72 = 248 and ends at 312, which mirrors the left margin of 8.
    beenButton = achievementButton(ui::Rect(8, 284, 64, 20), "been", nullptr);
    wishesButton = achievementButton(ui::Rect(kAchievementWidth - 72, 284, 64, 20), "wishes", nullptr);
    for (const auto& button : {beenButton, wishesButton}) {
        button->setBackgroundColor(gfx::Color(0, 0, 0, 0.35));
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::systemFontOfSize(11));
        header->addSubview(button);
    }
    statsContainerView = RLUserAchievementStatsView::create(kAchievementWidth);
    // The statistics view chooses its own height in create, so only its position is set here, and
    // the stamps are placed from its bottom edge.
    statsContainerView->setFrame(ui::Rect(0, 316, kAchievementWidth, statsContainerView->frame().height()));
    header->addSubview(statsContainerView);
    passportContainerView = RLUserAchievementPassportView::create(
        ui::Rect(0, statsContainerView->frame().maxY() + 8, kAchievementWidth, 96 + RLUserAchievementPassportView::kRowHeight));
    header->addSubview(passportContainerView);
    header->setFrame(ui::Rect(0, 0, kAchievementWidth, passportContainerView->frame().maxY()));
    rootScrollTableView->setTableHeaderView(header);

    // Children of the root, not of the header, so they stay in place while the page scrolls. From
    // 20 to 64 they fill the band above the table.
    backButton = achievementButton(ui::Rect(0, 20, 44, 44), "back", "navbar_back");
    shareButton = achievementButton(ui::Rect(kAchievementWidth - 44, 20, 44, 44), "share", "navbar_share");
    root->addSubview(backButton);
    root->addSubview(shareButton);

    auto self = sharedAs<RLUserAchievementViewController>();
    backButton->addTarget(self, &RLUserAchievementViewController::onBack, ui::ControlEventTouchUpInside);
    shareButton->addTarget(self, &RLUserAchievementViewController::onShare, ui::ControlEventTouchUpInside);
    wishesButton->addTarget(self, &RLUserAchievementViewController::onWish, ui::ControlEventTouchUpInside);
    // The title, level and points tiles open their links.
    using TileAction = void (RLUserAchievementViewController::*)(const std::shared_ptr<RLUserAchievementStatView>&);
    // Indexed by tile type, so the order must match the types tileOfType takes: 0 title, 1 level,
    // 2 points.
    const TileAction tileActions[] = {&RLUserAchievementViewController::onVerified,
                                      &RLUserAchievementViewController::onLevel,
                                      &RLUserAchievementViewController::onPoints};
    std::weak_ptr<RLUserAchievementViewController> weak = self;
    for (int type = 0; type < 3; ++type) {
        auto tile = statsContainerView->tileOfType(type);
        if (!tile) continue;
        // The tile owns its recognizer and the recognizer owns the block, so a strong pointer to
        // the tile would keep it alive for good. The same goes for the screen, which holds the
        // tiles. The action is copied into the block because the array ends with loadView.
        std::weak_ptr<RLUserAchievementStatView> weakTile = tile;
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [weak, weakTile, action = tileActions[type]](ui::GestureRecognizer&) {
                auto screen = weak.lock();
                if (screen && weakTile.lock()) ((*screen).*action)(weakTile.lock());
            }));
    }
    setView(root);
}

void RLUserAchievementViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    const bool chinese = core::prefersChinese();
    for (const auto& [button, key] : {std::pair{beenButton, "USER_ACHIEVEMENT_BEEN"},
                                      std::pair{wishesButton, "USER_ACHIEVEMENT_WISHES"}}) {
        button->setTitle(core::localized(key), ui::ControlStateNormal);
        // Titles in other languages drop from the 11 points set in loadView to 8, within the same
        // 64-point wide frame.
        if (!chinese) button->titleLabel()->setFont(gfx::Font::systemFontOfSize(8));
    }
}

void RLUserAchievementViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    // The page draws its own back and share buttons. The bar is hidden at each appearance, so that
    // it also goes away after returning from a pushed screen that shows it.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

// ---- Cycle ----

void RLUserAchievementViewController::configUI() {
    RLViewController::configUI();
    // Sharing is offered only on the signed-in user's own page; without a user the button is
    // hidden too.
    shareButton->setHidden(!(user && user->isSelf()));
    if (auto ring = CornerShadow::setRoundedBorder(avatarImageView, 3, gfx::Color(1, 1, 1, 0.5)))
        ring->accessibilityLabel = "avatar";
    // Without a cover the background image view stays empty and the root's dark colour shows.
    if (!user || !user->cover) return;
    std::weak_ptr<ui::ImageView> cover = backgroundCoverView;
    ZQNetworking::setImageWithURL(backgroundCoverView, user->cover->absoluteString(), nullptr,
                                  [cover](const auto&, const auto&, ZQNetworking::ImagePtr image) {
                                      auto view = cover.lock();
                                      if (!view || !image) return;
                                      // The loaded picture is const and may be shared, so a
                                      // blurred and darkened copy is made and shown in its place.
                                      // A failed load or a view that is gone changes nothing.
                                      view->setImage(std::make_shared<const gfx::Image>(
                                          image->blurred(8, gfx::RGBA{0, 0, 0, 0.6}, 1)));
                                  });
}

void RLUserAchievementViewController::updateUI() {
    RLViewController::updateUI();
    // The views exist only after loadView; a call before that has nothing to fill.
    if (!nameContainerView) return;
    ImageCache::setImageWithUrlFromImageCache(
        avatarImageView, user && user->avatar_l ? std::optional(user->avatar_l->absoluteString()) : std::nullopt,
        ui::imageNamed("avatar_placeholder"));
    RLUserAchievementPartView* const parts[] = {nameContainerView.get(), mapContainerView.get(),
                                                statsContainerView.get(), passportContainerView.get()};
    // All parts receive user and data before the first one redraws. The achievements may still be
    // empty here, when the page is drawn ahead of the answer.
    for (auto* part : parts) {
        part->setUser(user);
        part->setData(achievements);
    }
    for (auto* part : parts) part->updateUI();
    // The tiles grow with their names: the stamps follow them, and the list
    // takes the header's new height.
    if (auto header = rootScrollTableView->tableHeaderView()) {
        ui::Rect passport = passportContainerView->frame();
        // With a statistics view 300 high, its bottom is 316 + 300 = 616 and the stamps start at
        // 624. This has to come after the parts' updateUI, which settles that height.
        passport.origin.y = statsContainerView->frame().maxY() + 8;
        passportContainerView->setFrame(passport);
        ui::Rect whole = header->frame();
        // The header is set again only when its height has changed, as resizing the view alone
        // does not make the table take the new height.
        if (whole.height() != passport.maxY()) {
            whole.size.height = passport.maxY();
            header->setFrame(whole);
            rootScrollTableView->setTableHeaderView(header);
        }
    }
    // Integer division, so only full rows of stamps add to the bottom inset. Without a user it is
    // kInsetBase alone.
    const int rows = user ? static_cast<int>(user->passports.size()) / RLUserAchievementPassportView::kPerRow : 0;
    ui::EdgeInsets inset = rootScrollTableView->contentInset();
    inset.bottom = kInsetBase + kInsetPerRow * rows;
    rootScrollTableView->setContentInset(inset);
}

void RLUserAchievementViewController::loadData() {
    // No loading indicator: the page draws what it holds at once.
    if (!user) return;
    // The request can outlast the page. The blocks hold it weakly, so a late answer is dropped
    // instead of keeping a closed page alive.
    std::weak_ptr<RLUserAchievementViewController> weak = sharedAs<RLUserAchievementViewController>();
    OstraUserInfo::userAchievements(
        user,
        [weak](Json answer) {
            auto self = weak.lock();
            if (!self) return;
            self->achievements = std::move(answer);
            self->updateUI();
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // The error pointer refers to the block's own argument and is valid only during this
            // call; null means that no error object came with the failure. Achievements loaded
            // earlier are kept.
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}

// ---- Actions ----

void RLUserAchievementViewController::onBack() {
    auto nav = navigationController();
    // When the page sits in a navigation controller, that controller is what was presented, so its
    // presenter is asked. A presented page is dismissed as a whole; otherwise the base class goes
    // back.
    auto presenter = nav ? nav->presentingViewController() : presentingViewController();
    if (presenter) {
        presenter->dismissViewControllerAnimated(true, nullptr);
        return;
    }
    RLViewController::onBack();
}

void RLUserAchievementViewController::onShare() {
    if (user) RLAchievementShare::shareAchievements(user->userId);
}

void RLUserAchievementViewController::openTileLink(const std::shared_ptr<RLUserAchievementStatView>& tile,
                                                   const std::string& label) {
    // The tap is counted before the link is checked, so tiles without a link are recorded too.
    trackEvent(kEvent, label, Json());
    if (!tile || !tile->promptURL) return;
    auto page = RLWebViewController::initWithDefaultView();
    auto nav = navigationController();
    // A link the web page does not accept ends here, so no empty page is pushed.
    if (!page || !nav || !page->setUrl(tile->promptURL->absoluteString())) return;
    nav->pushViewController(page, true);
}

void RLUserAchievementViewController::onVerified(const std::shared_ptr<RLUserAchievementStatView>& tile) {
    // The text is the label of the tracked event and is not shown to the user; the same holds for
    // the two tiles below.
    openTileLink(tile, "申请认证");
}

void RLUserAchievementViewController::onLevel(const std::shared_ptr<RLUserAchievementStatView>& tile) {
    openTileLink(tile, "提升等级");
}

void RLUserAchievementViewController::onPoints(const std::shared_ptr<RLUserAchievementStatView>& tile) {
    openTileLink(tile, "积分");
}

void RLUserAchievementViewController::onWish() {
    trackEvent(kEvent, "全部想去", Json());
    auto nav = navigationController();
    // The wish list is opened by class name and gets the user through its "user" property, so this
    // file does not depend on its header. The localized title goes along for the placeholder.
    auto screen = shell::screenOrPlaceholder("OstraWishListViewController", {{"user", ui::Value(user)}},
                                             core::localized("USER_ACHIEVEMENT_WISHES"));
    if (nav && screen) nav->pushViewController(screen, true);
}
