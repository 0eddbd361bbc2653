/*
 * Builds and runs a settings page of nine rows and a sign-out button. The nib creates each row as
 * a button with a label inside, stores the label in an outlet and connects the button to its
 * action; viewDidLoad then supplies texts, fonts and arrows and puts the content into the scroll
 * view. The actions mostly open another screen or hand over to the account helpers. Row order is
 * kept in three lists that must agree: the nib's table, rowLabels and the text keys in
 * viewDidLoad.
 */
#include "app/account/OstraMinePageMoreController.h"

#include "app/account/AccountScreenNames.h"
#include "app/account/OstraAboutUs.h"
#include "app/account/OstraNotificationManageViewController.h"
#include "app/account/OstraSNSSettingViewController.h"
#include "app/account/OstraUploadAvatar.h"
#include "app/account/SettingsSupport.h"
#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

const gfx::Color kMorePageText = gfx::Color::fromBytes(92, 92, 92);

}  // namespace

std::shared_ptr<OstraMinePageMoreController> OstraMinePageMoreController::initWithDefaultView() {
    return initWithNibName<OstraMinePageMoreController>(kNibName);
}

std::array<std::shared_ptr<ui::Label>, 9> OstraMinePageMoreController::rowLabels() const {
    // The order here is that of the rows on the page, and viewDidLoad pairs it by index with its
    // text keys. The array holds copies of the pointers, so it serves for changing the labels but
    // not for resetting the outlets.
    return {changeAvatar, orderLabel, pushSetting, snsSetting, clearCache, featureList, aboutUs, likeUs, feedback};
}

// The heading, nine rows of 41 points (each a label that is also the touch
// target) and the sign-out button, in a content view the scroll view takes.
void OstraMinePageMoreController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto scroll = ui::ScrollView::create({0, 0, w, h});
        view->addSubview(scroll);
        // The content view is not added to anything here; viewDidLoad puts it into the scroll
        // view. Its height of 520 has to hold all rows and the button: the rows start at 44 and
        // step by 42, so y ends at 422, and the button runs from 438 to 482.
        auto content = ui::View::create({0, 0, w, 520});
        auto heading = ui::Label::create({15, 10, w - 30, 30});
        content->addSubview(heading);
        // This is null when the owner is of another class; the views are then still built, but
        // without outlets or actions.
        auto screen = nibOwner<OstraMinePageMoreController>(owner);
        using Action = void (OstraMinePageMoreController::*)();
        // Each entry pairs an outlet with the method its row runs. A new row needs an entry here,
        // a place in rowLabels with its array size, and a text key at the same index.
        const std::pair<std::shared_ptr<ui::Label> OstraMinePageMoreController::*, Action> rows[] = {
            {&OstraMinePageMoreController::changeAvatar, &OstraMinePageMoreController::doChangeAvatar},
            {&OstraMinePageMoreController::orderLabel, &OstraMinePageMoreController::doOrderCenter},
            {&OstraMinePageMoreController::pushSetting, &OstraMinePageMoreController::doPushSetting},
            {&OstraMinePageMoreController::snsSetting, &OstraMinePageMoreController::doSnsSetting},
            {&OstraMinePageMoreController::clearCache, &OstraMinePageMoreController::doClearCache},
            {&OstraMinePageMoreController::featureList, &OstraMinePageMoreController::doFeatureList},
            {&OstraMinePageMoreController::aboutUs, &OstraMinePageMoreController::doAboutUs},
            {&OstraMinePageMoreController::likeUs, &OstraMinePageMoreController::doLikeUs},
            {&OstraMinePageMoreController::feedback, &OstraMinePageMoreController::doFeedback}};
        double y = 44;
        for (const auto& [outlet, action] : rows) {
            auto cell = ui::Button::create({10, y, w - 20, 41});
            cell->setBackgroundColor(gfx::Color::white());
            auto label = ui::Label::create({10, 0, w - 40, 41});
            // The label covers most of its button, so it must not take touches itself; they go to
            // the button, which carries the action.
            label->userInteractionEnabled = false;
            cell->addSubview(label);
            content->addSubview(cell);
            if (screen) {
                (*screen).*outlet = label;
                cell->addTarget(screen, action, ui::ControlEventTouchUpInside);
            }
            // Rows are 41 points high, so a step of 42 leaves a one-point gap between them.
            y += 42;
        }
        auto logout = ui::Button::create({10, y + 16, w - 20, 44});
        logout->setBackgroundColor(gfx::Color::fromBytes(196, 50, 78));
        content->addSubview(logout);
        if (screen) {
            screen->accountSetting = heading;
            screen->logoutButton = logout;
            screen->sv = scroll;
            screen->content = content;
            logout->addTarget(screen, &OstraMinePageMoreController::doLogout, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraMinePageMoreController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    setOstraTitle(core::localized("PROFILE_SETTINGS_TITLE"));
    // The language flag is read once here, so a change of it while the page is open does not
    // restyle the rows.
    const bool chinese = OstraModel::sharedInstance()->chinese;
    if (accountSetting) {
        accountSetting->setFont(Gotham::defaultBoldWithSize(18));
        accountSetting->textColor = kMorePageText;
        accountSetting->setText(core::localized("PROFILE_SETTING"));
    }
    const char* keys[] = {"PROFILE_CHANGE_AVATAR", "PROFILE_PUSH_ORDERCENTER", "PROFILE_PUSH_SETTING",
                          "PROFILE_LINK_SNS",      "PROFILE_CLEAR_CACHE",      "PROFILE_FEATURE_LIST",
                          "PROFILE_ABOUT_US",      "PROFILE_RATE_APP",         "PROFILE_FEEDBACK"};
    const auto labels = rowLabels();
    // The keys array has to have at least as many entries as there are labels, since both are read
    // with the same index. For example, index 2 is pushSetting with PROFILE_PUSH_SETTING.
    for (size_t i = 0; i < labels.size(); ++i) {
        const auto& label = labels[i];
        if (!label) continue;
        // Chinese texts are set at 18 points and the others at 14; the heading and the sign-out
        // button use 18 in both cases.
        label->setFont(Gotham::defaultBoldWithSize(chinese ? 18 : 14));
        label->textColor = kMorePageText;
        label->setText(core::localized(keys[i]));
    }
    if (logoutButton) {
        logoutButton->titleLabel()->setFont(Gotham::defaultBoldWithSize(18));
        logoutButton->setTitleColor(gfx::Color::white());
        logoutButton->setTitle(core::localized("PROFILE_LOGOUT"));
    }
    for (const auto& label : labels) {
        if (!label) continue;
        // The arrow's place is fixed in the label's coordinates and does not depend on the
        // screen's width.
        auto accessory = ui::ImageView::create({245, 4, 29, 33});
        accessory->setImage(ui::imageNamed("accessory.png"));
        accessory->setContentMode(ui::ContentMode::Center);
        label->addSubview(accessory);
        if (!chinese) {
            ui::Rect frame = label->frame();
            // This moves the label inside its row while the button stays put. The arrow is a
            // subview of the label, so it moves along, and the touch area is unchanged.
            frame.origin.y += kEnglishRowDrop;
            label->setFrame(frame);
        }
    }
    if (sv && content) {
        // The scroll view takes its range from the content's frame. On a 480-point screen the view
        // is 416 high and the content 520, so the page scrolls by 104 points and the sign-out
        // button can be reached.
        sv->setContentSize(content->frame().size);
        sv->addSubview(content);
    }
}

void OstraMinePageMoreController::doChangeAvatar() { OstraUploadAvatar::initWithDefaultView()->showInNavigationStackAnimated(true); }

void OstraMinePageMoreController::doPushSetting() {
    // This row pushes onto the page's own navigation controller, so without one a tap does
    // nothing.
    if (auto nav = navigationController())
        (void)nav->pushViewController(OstraNotificationManageViewController::initWithDefaultView(), true);
}

// The web screen is made by its registered name and receives the address under the key "url", so
// this page does not depend on its class.
void OstraMinePageMoreController::doOrderCenter() {
    (void)shell::showOnVisibleStack(shell::makeScreen(kWebScreenName, {{"url", ui::Value(account::ordersURL())}}));
}

void OstraMinePageMoreController::doSnsSetting() {
    OstraSNSSettingViewController::initWithDefaultView()->showInNavigationStackAnimated(true);
}

void OstraMinePageMoreController::doFeatureList() {
    OstraFeatureTravelAppViewController::initWithDefaultView()->showInNavigationStackAnimated(true);
}

void OstraMinePageMoreController::doAboutUs() { OstraAboutUs::initWithDefaultView()->showInNavigationStackAnimated(true); }

// This row and the next two leave the whole task to shared account helpers and keep nothing of it
// on this page.
void OstraMinePageMoreController::doLikeUs() { account::rateTheApp(); }

void OstraMinePageMoreController::doFeedback() { account::openFeedback(); }

void OstraMinePageMoreController::doLogout() { account::askToSignOut(); }

void OstraMinePageMoreController::doClearCache() {
    auto self = sharedAs<OstraMinePageMoreController>();
    // Both blocks hold the screen strongly on purpose: it stays alive until clearing ends, so the
    // overlay shown in the first block can be hidden in the second. Nothing is shown or cleared
    // before the first block runs.
    account::askToClearCache([self] {
        self->showWVProgressHUD();
        account::clearCaches(account::ClearImageViewCache::No, [self] {
            // The overlay goes before the toast appears, and the event is recorded only at this
            // point, after clearing has ended.
            self->hideWVProgressHUD();
            ui::Toast::show(core::localized("CLEAR_CACHE_SUCCESS"), ui::ToastPosition::Center, 2000);
            outside::Analytics::event("清除缓存");
        });
    });
}

void OstraMinePageMoreController::unload_and_dealoc() {
    OstraViewControllerBase::unload_and_dealoc();
    // The list holds the addresses of the outlets, so reset acts on the members themselves and not
    // on copies, as it would with rowLabels. It covers the heading and the nine rows; a new label
    // outlet has to be added here too.
    for (auto* label : {&accountSetting, &changeAvatar, &pushSetting, &snsSetting, &clearCache, &featureList,
                        &aboutUs, &likeUs, &feedback, &orderLabel})
        label->reset();
    logoutButton.reset();
    sv.reset();
    content.reset();
}
