/*
 * Builds the settings screen in code from a table of rows and runs what each row does when
 * touched. loadView creates the views and keeps pointers to the few that change later, viewDidLoad
 * adds the bar buttons and starts the cache measurement, and updateUI refreshes avatar, name and
 * badges on each appearance. Row actions mostly push another screen or hand over to a helper in
 * the account namespace. Measuring and clearing the cache are asynchronous and share the cache row
 * and the clearing_ flag, which decides whether a late size may still be written. registerClass
 * has to run before the screens and segues can be found by name.
 */
#include "app/account/RLSettingsViewController.h"

#include "app/account/AccountScreenNames.h"
#include "app/account/OstraAboutUs.h"
#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/OstraSNSSettingViewController.h"
#include "app/account/OstraUploadAvatar.h"
#include "app/account/RLSettingsPasswordViewController.h"
#include "app/account/RLSettingsUsernameViewController.h"
#include "app/account/SettingsSupport.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "app/shell/OstraServices.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Both the height of a row and the step between rows in loadView, so changing it moves every row
// below the first one.
constexpr double kSettingsRowHeight = 44;
const gfx::Color kSettingsRowText = gfx::Color::fromBytes(92, 92, 92);

using SettingsAction = void (RLSettingsViewController::*)();

// One line of the table in loadView. The action is also the row's identity: loadView compares it
// to find the order centre and cache rows.
struct SettingsRowEntry {
    const char* titleKey;
    SettingsAction action;
    bool settingsButton;  // an RLSettingsButton with its info text and badge
};

// A white row: the title on the left, the accessory on the right.
std::shared_ptr<RLCompositeButton> makeSettingsRow(const SettingsRowEntry& entry, double y, double width) {
    // Two pointers to one object: row serves the parts common to both kinds, while settings stays
    // null for a plain row and so decides below whether the info text and badge are added.
    std::shared_ptr<RLCompositeButton> row;
    std::shared_ptr<RLSettingsButton> settings;
    if (entry.settingsButton) {
        settings = RLSettingsButton::create({0, y, width, kSettingsRowHeight});
        row = settings;
    } else {
        row = RLCompositeButton::create({0, y, width, kSettingsRowHeight});
    }
    row->setBackgroundColor(gfx::Color::white());
    row->highlightedBackgroundColor = gfx::Color::fromBytes(74, 189, 204).withAlpha(0.2);
    // The title runs from 15 to width - 135, exactly where the info label of a settings button
    // begins, so a long title cannot run under the info text. On a 320-point screen that is 15 to
    // 185.
    auto title = ui::Label::create({15, 0, width - 150, kSettingsRowHeight});
    title->setText(core::localized(entry.titleKey));
    title->setFont(Gotham::defaultWithSize(15));
    title->textColor = kSettingsRowText;
    row->addSubview(title);
    auto accessory = ui::ImageView::create({width - 29, 4, 29, 36});
    accessory->setImage(ui::imageNamed("accessory.png"));
    accessory->setContentMode(ui::ContentMode::Center);
    row->addSubview(accessory);
    if (settings) {
        auto info = ui::Label::create({width - 135, 0, 100, kSettingsRowHeight});
        info->textAlignment = ui::TextAlignment::Right;
        info->setFont(Gotham::defaultWithSize(13));
        info->textColor = gfx::Color::fromBytes(153, 153, 153);
        row->addSubview(info);
        // The button's infoLabel and imgNewBadge are weak, which is why their readers lock them.
        // Being a subview of the row is what keeps the label and the badge alive after this
        // function returns.
        settings->infoLabel = info;
        // The badge sits 6 points after the visible text, not after the label's frame. With width
        // 320 and a title 60 points wide, its x is 15 + 60 + 6 = 81; a title wider than 170 is cut
        // to the label's width and puts it at 191.
        const double titleWidth = std::min(width - 150, title->sizeThatFits({width, kSettingsRowHeight}).width);
        auto badge = ui::ImageView::create({15 + titleWidth + 6, 12, 20, 20});
        badge->setImage(ui::imageNamed(Gotham::chineseInterface() ? "root_tabbar_new" : "root_tabbar_new_en"));
        badge->setContentMode(ui::ContentMode::Center);
        row->addSubview(badge);
        settings->imgNewBadge = badge;
    }
    // Hairline under the row.
    auto line = ui::View::create({15, kSettingsRowHeight - 0.5, width - 15, 0.5});
    line->setBackgroundColor(gfx::Color::colorWithWhite(0.85));
    row->addSubview(line);
    return row;
}

}  // namespace

std::shared_ptr<RLSettingsViewController> RLSettingsViewController::create() {
    return RLViewController::create<RLSettingsViewController>();
}

void RLSettingsViewController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const double w = bounds.width();
    auto root = ui::View::create({0, 0, w, bounds.height() - 64});
    root->setBackgroundColor(gfx::Color::fromBytes(240, 238, 232));
    scrollView = ui::ScrollView::create(root->bounds());
    scrollView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    root->addSubview(scrollView);
    auto self = sharedAs<RLSettingsViewController>();
    const unsigned up = ui::ControlEventTouchUpInside;

    // Header: avatar and name.
    userInfoButton = RLCompositeButton::create({0, 12, w, 76});
    userInfoButton->setBackgroundColor(gfx::Color::white());
    avatarView = ui::ImageView::create({15, 10, 56, 56});
    avatarView->setContentMode(ui::ContentMode::ScaleAspectFill);
    Shadow::round(avatarView);
    userInfoButton->addSubview(avatarView);
    userNameLabel = ui::Label::create({84, 0, w - 124, 76});
    userNameLabel->setFont(Gotham::defaultBoldWithSize(17));
    userNameLabel->textColor = kSettingsRowText;
    userInfoButton->addSubview(userNameLabel);
    auto accessory = ui::ImageView::create({w - 29, 20, 29, 36});
    accessory->setImage(ui::imageNamed("accessory.png"));
    accessory->setContentMode(ui::ContentMode::Center);
    userInfoButton->addSubview(accessory);
    userInfoButton->addTarget(self, &RLSettingsViewController::doChangeAvatar, up);
    scrollView->addSubview(userInfoButton);
    rows.push_back(userInfoButton);

    // Groups and rows appear in the order written here. The last value must stay true for
    // doOrderCenter and doClearCache, because the loop below casts exactly those two rows to
    // RLSettingsButton.
    const std::vector<std::vector<SettingsRowEntry>> groups = {
        {{"USER_SETTING_EDIT_PASSWORD", &RLSettingsViewController::doChangePDW, false},
         {"USER_SETTING_EDIT_USERNAME", &RLSettingsViewController::doChangeUserName, false},
         {"PROFILE_PUSH_SETTING", &RLSettingsViewController::doPushSetting, false},
         {"PROFILE_LINK_SNS", &RLSettingsViewController::doSnsSetting, false}},
        {{"PROFILE_PUSH_ORDERCENTER", &RLSettingsViewController::doOrderCenter, true},
         {"PROFILE_CLEAR_CACHE", &RLSettingsViewController::doClearCache, true}},
        {{"PROFILE_FEATURE_LIST", &RLSettingsViewController::doFeatureList, false},
         {"PROFILE_ABOUT_US", &RLSettingsViewController::doAboutUs, false},
         {"PROFILE_RATE_APP", &RLSettingsViewController::doLikeUs, false},
         {"PROFILE_FEEDBACK", &RLSettingsViewController::doFeedback, false},
         {"PROFILE_CHECK_UPDATE", &RLSettingsViewController::doCheckUpdate, false}},
    };
    // The header ends at 12 + 76 = 88, and 12 more points of gap give 100. The groups then start
    // at 100, at 100 + 4 * 44 + 12 = 288 and at 288 + 2 * 44 + 12 = 388.
    double y = 100;
    for (const auto& group : groups) {
        for (const auto& entry : group) {
            auto row = makeSettingsRow(entry, y, w);
            row->addTarget(self, entry.action, up);
            scrollView->addSubview(row);
            rows.push_back(row);
            // The cast is unchecked. It holds because makeSettingsRow made an RLSettingsButton for
            // this entry, whose settingsButton value is true; the same goes for the cache row
            // below.
            if (entry.action == &RLSettingsViewController::doOrderCenter)
                orderCenterButton = std::static_pointer_cast<RLSettingsButton>(row);
            if (entry.action == &RLSettingsViewController::doClearCache)
                cacheButton = std::static_pointer_cast<RLSettingsButton>(row);
            y += kSettingsRowHeight;
        }
        y += 12;
    }
    // y is now past the last group and its gap, 388 + 5 * 44 + 12 = 620 with the present table, so
    // the content keeps 12 points below the last row and grows with the table.
    scrollView->setContentSize({w, y});
    indicator = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
    indicator->setFrame({w - 60, 12, 20, 20});
    indicator->setHidesWhenStopped(true);
    indicator->setHidden(true);
    // Needs the loop above to have met the doClearCache entry: cacheButton is used here without a
    // null check, unlike in the methods that can run before the view is loaded.
    cacheButton->addSubview(indicator);
    setView(root);
}

void RLSettingsViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLSettingsViewController>();
    auto back = OstraViewFactory::backButton();
    back->addTarget(self, &RLSettingsViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    // Wide enough that the title, shifted right by its inset, still ends on
    // the screen (the bar right-aligns the button).
    auto logout = ui::Button::create({0, 0, 96, 44});
    logout->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
    // White on the teal bar, as the bar's other words.
    logout->setTitleColor(gfx::Color::white());
    logout->setTitleColor(gfx::RGB(22, 131, 145), ui::ControlStateHighlighted);
    logout->setTitle(core::localized("PROFILE_LOGOUT"), ui::ControlStateNormal);
    logout->setTitle(core::localized("PROFILE_LOGOUT"), ui::ControlStateHighlighted);
    // Opposite insets of equal size move the title without changing its room: 18 and -18 shift it
    // right by 18 and leave 96 points. The last pair, 10 and -18, also widens the room to 96 - 10
    // + 18 = 104 points.
    if (core::Device::compareSystemVersion("7.0") < 0)
        logout->titleEdgeInsets = {0, 6, 0, -6};
    else if (OstraModel::sharedInstance()->chinese)
        logout->titleEdgeInsets = {0, 18, 0, -18};
    else
        logout->titleEdgeInsets = {0, 10, 0, -18};
    logout->addTarget(self, &RLSettingsViewController::doLogout, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(logout));
    setTitle(core::localized("PROFILE_SETTINGS_TITLE"));
    // Started here and not in viewDidAppear, so coming back from a pushed screen does not measure
    // again or overwrite the text left by a clear.
    calculateCacheSize();
}

// Refreshing on every appearance is what shows a changed user name after the editor is popped, and
// what removes the order centre's badge after that page was visited.
void RLSettingsViewController::viewDidAppear(bool animated) {
    RLViewController::viewDidAppear(animated);
    updateUI();
}

// Tolerates missing views, since the outlets stay null until loadView has run. Avatar and name
// come from different objects: the avatar from the userInfo handed over, the name from the
// signed-in user, so a null userInfo costs only the picture.
void RLSettingsViewController::updateUI() {
    hideLoadingIndicator();
    if (avatarView) {
        // Stays empty when there is no user or no large avatar, and the call below then has just
        // the placeholder to show.
        std::optional<std::string> url;
        if (userInfo && userInfo->avatar_l) url = userInfo->avatar_l->absoluteString();
        ImageCache::setImageOrPlaceholder(avatarView, url, ui::imageNamed("avatar_placeholder"));
        Shadow::setBorderColor(avatarView, gfx::Color::fromBytes(220, 217, 208).withAlpha(0.8), 3);
    }
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    if (userNameLabel) userNameLabel->setText(me ? me->userName : std::string());
    if (orderCenterButton)
        if (auto badge = orderCenterButton->imgNewBadge.lock()) badge->setHidden(!shouldShowNewBadgeWithName(kOrderCenterRow));
    // Only the order centre is ever new.
    if (cacheButton)
        if (auto badge = cacheButton->imgNewBadge.lock()) badge->setHidden(true);
}

// ---- New badge ----

bool RLSettingsViewController::shouldShowNewBadgeWithName(const std::string& name) {
    // Only the presence of the key counts; the stored value is never read. With nothing stored yet
    // the result is not an object, which counts as not visited, so the badge shows.
    Json visited = core::UserDefaults::standardUserDefaults()->dictionaryForKey(kNewBadgeKey);
    return !visited.is_object() || !visited.contains(name);
}

// Reads the whole dictionary, adds the name and writes the whole dictionary back, because
// setObject replaces what is stored under the key. Starting from an empty object would bring back
// the badges of rows visited earlier. A second tap on the same row stores the same content again.
void RLSettingsViewController::tappedButton(const std::string& name) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    Json visited = defaults->dictionaryForKey(kNewBadgeKey);
    if (!visited.is_object()) visited = Json::object();
    if (!visited.contains(name)) visited[name] = name;
    defaults->setObject(visited, kNewBadgeKey);
    defaults->synchronizeOrLog();
}

// ---- Cache ----

void RLSettingsViewController::showIndicator() {
    // The indicator is created hidden, so it has to be unhidden as well as started.
    if (indicator) {
        indicator->setHidden(false);
        indicator->startAnimating();
    }
    if (cacheButton)
        if (auto info = cacheButton->infoLabel.lock()) {
            info->setHidden(false);
            info->setText(core::localized("PROFILE_CALCULATING"));
        }
}

// Leaves the info text alone: whoever ends the wait must replace the "calculating" text, as the
// measurement does with the size and the clear with an empty text.
void RLSettingsViewController::hideIndicator() {
    if (!indicator) return;
    indicator->stopAnimating();
    indicator->setHidden(true);
}

// The callback holds the screen, so it stays valid even if it is popped before the size arrives.
// When the size is dropped, the indicator needs no hiding here, because doClearCache hid it on
// setting clearing_.
void RLSettingsViewController::calculateCacheSize() {
    showIndicator();
    auto self = sharedAs<RLSettingsViewController>();
    account::calculateCacheSize([self](uint64_t bytes) {
        // A size measured before a clear would show what is gone.
        if (self->clearing_) return;
        if (self->cacheButton)
            if (auto info = self->cacheButton->infoLabel.lock()) info->setText(account::fileSizeString(bytes));
        self->hideIndicator();
    });
}

// Everything happens inside the block given to askToClearCache. Until that block runs, clearing_
// is untouched and a running measurement may still deliver its size.
void RLSettingsViewController::doClearCache() {
    auto self = sharedAs<RLSettingsViewController>();
    account::askToClearCache([self] {
        // Set before the clearing starts, so a measurement that ends in the meantime is already
        // refused. Nothing sets it back to false: it lasts as long as this screen object.
        self->clearing_ = true;
        // The row's own indicator gives way to the screen-wide one. It must be stopped here, since
        // the measurement that would have stopped it now returns early.
        self->hideIndicator();
        self->showLoadingIndicator();
        account::clearCaches(account::ClearImageViewCache::Yes, [self] {
            // Runs when the clearing has finished. The empty text below replaces either the old
            // size or a "calculating" text whose measurement was dropped.
            self->hideLoadingIndicator();
            ui::Toast::show(core::localized("CLEAR_CACHE_SUCCESS"), ui::ToastPosition::Center, 2000);
            if (self->cacheButton)
                if (auto info = self->cacheButton->infoLabel.lock()) info->setText("");
            outside::Analytics::event("清除缓存");
        });
    });
}

// ---- Rows ----

void RLSettingsViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Lets callers pass the result of a factory directly: a null screen, or a settings screen
    // outside a navigation controller, results in no push.
    if (!screen) return;
    if (auto nav = navigationController()) (void)nav->pushViewController(screen, true);  // a push while moving is dropped
}

// The storyboard's segue; a screen made by class name alone (the runner's
// --open) has no storyboard, and pushes the scene's class itself.
void RLSettingsViewController::openEditor(const std::string& segue, const char* className) {
    // The identifier must be one that registerClass registers for this class, and className the
    // class that segue leads to, so that both branches open the same editor.
    if (storyboard())
        performSegueWithIdentifier(segue, ui::Value());
    else
        push(shell::makeScreen(className));
}

void RLSettingsViewController::doChangeAvatar() {
    outside::Analytics::event(kAnalyticsTap, "更改头像");
    push(OstraUploadAvatar::initWithDefaultView());
}

void RLSettingsViewController::doPushSetting() { push(OstraNotificationManageViewController::initWithDefaultView()); }

// The visit is stored after the push and the badge is not touched here; it disappears when this
// screen appears again and updateUI reads the store.
void RLSettingsViewController::doOrderCenter() {
    push(shell::makeScreen(kWebScreenName, {{"url", ui::Value(account::ordersURL())}}));
    tappedButton(kOrderCenterRow);
}

void RLSettingsViewController::doSnsSetting() { push(OstraSNSSettingViewController::initWithDefaultView()); }

void RLSettingsViewController::doFeatureList() { push(OstraFeatureTravelAppViewController::initWithDefaultView()); }

void RLSettingsViewController::doAboutUs() { push(OstraAboutUs::initWithDefaultView()); }

void RLSettingsViewController::doLikeUs() { account::rateTheApp(); }

void RLSettingsViewController::doFeedback() { account::openFeedback(); }

void RLSettingsViewController::doLogout() { account::askToSignOut(); }

void RLSettingsViewController::doChangePDW() {
    outside::Analytics::event(kAnalyticsTap, "更改密码");
    openEditor("RLPushSegueUsernamePassword", RLSettingsPasswordViewController::kClassName);
}

void RLSettingsViewController::doChangeUserName() {
    outside::Analytics::event(kAnalyticsTap, "更改用户名");
    openEditor("RLPushSegueUsername", RLSettingsUsernameViewController::kClassName);
}

void RLSettingsViewController::doCheckUpdate() {
    outside::Analytics::event(kAnalyticsTap, "检查更新");
    auto hub = OstraServices::sharedInstance();
    // The action is set before the check starts, so that the answer finds it. It captures nothing,
    // so the hub can keep it after this screen is gone. The toast appears only when shown is
    // false; otherwise this code adds nothing.
    hub->checkUpdateAction = [](bool shown) {
        if (!shown) ui::Toast::show(core::localized("PROFILE_NO_NEED_UPDATE"), ui::ToastPosition::Center, 2000);
    };
    hub->checkNewVersion();
}

// ---- Registration ----

void RLSettingsViewController::registerClass() {
    // Exposing userInfo as a property lets a screen made by name receive the user without its
    // creator knowing this class.
    shell::registerNewerScreen<RLSettingsViewController>(kClassName).property("userInfo",
                                                                              &RLSettingsViewController::userInfo);
    // The two editors are registered here too, since openEditor makes them by class name when
    // there is no storyboard.
    shell::registerNewerScreen<RLSettingsPasswordViewController>(RLSettingsPasswordViewController::kClassName);
    shell::registerNewerScreen<RLSettingsUsernameViewController>(RLSettingsUsernameViewController::kClassName);
    auto storyboard = ui::Storyboard::define(storyboardName());
    // Segues are keyed by the class they start from and their identifier; the identifiers here
    // have to match the ones doChangePDW and doChangeUserName pass to openEditor.
    storyboard->registerSegue(kClassName, "RLPushSegueUsernamePassword",
                              ui::SegueDefinition(ui::SegueKind::Push, RLSettingsPasswordViewController::kClassName));
    storyboard->registerSegue(kClassName, "RLPushSegueUsername",
                              ui::SegueDefinition(ui::SegueKind::Push, RLSettingsUsernameViewController::kClassName));
}
