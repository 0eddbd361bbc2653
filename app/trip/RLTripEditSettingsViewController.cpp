/*
 * Shows the settings of an existing trip and applies each change to that trip directly, with no
 * working copy and no confirm step. loadView builds every row, then configUI cuts the sheet down
 * to what the trip allows: all rows, privacy without sharing and Wi-Fi, or just a message when
 * there is no trip. The updateUI methods paint the controls from the trip. A privacy tap goes
 * through OstraTrip::updateTrip and is painted when that answers, the Wi-Fi switch writes its
 * field at once, and removal asks first. The trip has to be set before configUI runs, since the
 * layout is chosen there.
 */
#include "app/trip/RLTripEditSettingsViewController.h"

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraServicesHooks.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// The decimal point matters: 92 / 255 in integers is 0, which would make the text black instead of
// a grey of about 0.36.
const ui::Color kSettingsDarkText = ui::Color::colorWithWhite(92.0 / 255);
const ui::Color kAccent = ui::Color::fromBytes(74, 189, 204);

std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const std::string& key, double size = 13) {
    auto l = ui::Label::create(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setText(core::localized(key));
    l->setFont(Gotham::gothamBookWithSize(size, true));
    l->textColor = kSettingsDarkText;
    return l;
}

// `tag` is the privacy value that onPrivacy sends on, and `frame` is relative to the row that
// holds the button, not to the screen.
std::shared_ptr<ui::Button> choice(const ui::Rect& frame, int tag, const std::string& key, const std::string& image) {
    auto b = ui::Button::create(frame);
    b->tag = tag;
    b->setBackgroundColor(ui::Color::colorWithWhite(0.94));
    b->setCornerRadius(4);
    b->setTitle(core::localized(key));
    b->setTitleColor(kSettingsDarkText);
    // The selected state swaps the background picture as well, so the title changes to white along
    // with it.
    b->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    b->setBackgroundImage(ui::imageNamed("trip_settings_choice_on"), ui::ControlStateSelected);
    if (!image.empty()) b->setImage(ui::imageNamed(image));
    b->titleLabel()->setFont(Gotham::gothamBookWithSize(12, true));
    return b;
}

}  // namespace

std::shared_ptr<RLTripEditSettingsViewController> RLTripEditSettingsViewController::create() {
    return RLViewController::create<RLTripEditSettingsViewController>();
}

void RLTripEditSettingsViewController::registerScene() {
    auto storyboard = ui::Storyboard::define(storyboardName());
    storyboard->registerScene(kClassName, [] { return std::make_shared<RLTripEditSettingsViewController>(); });
}

// The scene: a blur view over the whole sheet, the title, the privacy row,
// the share row, the Wi-Fi row and the remove button, with a close button.
void RLTripEditSettingsViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height()});
    root->setBackgroundColor(ui::Color::clear());
    auto blur = ui::BlurView::create(root->bounds());
    // A pale veil over the picture, so the sheet's dark texts read over
    // any screen, a dark cover photo included.
    blur->tintColor = ui::Color::white().withAlpha(kVeilAlpha);
    root->addSubview(blur);
    // A weak reference, as the root view owns the blur. It is set here, so it can be used only
    // after the view has loaded.
    translucentView = blur;
    auto self = sharedAs<RLTripEditSettingsViewController>();
    const unsigned up = ui::ControlEventTouchUpInside;

    auto close = ui::Button::create({270, 24, 40, 40});
    close->setImage(ui::imageNamed("trip_edit_poi_remove.png"));
    close->addTarget(self, &RLTripEditSettingsViewController::onBack, up);
    root->addSubview(close);
    titleLabel = caption({20, kTitleTop, 280, 30}, "TRIP_SETTINGS_TITLE", 20);
    titleLabel->textAlignment = ui::TextAlignment::Center;
    root->addSubview(titleLabel);

    // Each group sits in a container of its own, so configUI can hide or move a caption and its
    // controls together. The rows start at 100, 196 and 292; the first two are 80 high, which
    // leaves 16 points between groups.
    privacyRow_ = ui::View::create({20, 100, 280, 80});
    privacyRow_->addSubview(caption({0, 0, 280, 24}, "TRIP_SETTINGS_PRIVACY"));
    publicButton = choice({0, 32, 88, 40}, 0, "TRIP_EDIT_PRIVACY_PHOTO", "");
    friendsButton = choice({96, 32, 88, 40}, 1, "TRIP_EDIT_PRIVACY_FRIEND", "");
    privateButton = choice({192, 32, 88, 40}, 2, "TRIP_EDIT_PRIVACY_PRIVATE", "");
    for (const auto& b : {publicButton, friendsButton, privateButton}) {
        b->addTarget(self, &RLTripEditSettingsViewController::onPrivacy, up);
        privacyRow_->addSubview(b);
    }
    root->addSubview(privacyRow_);

    shareContainerView = ui::View::create({20, 196, 280, 80});
    shareContainerView->addSubview(caption({0, 0, 280, 24}, "TRIP_SETTINGS_SHARE"));
    sinaButton = ui::Button::create({0, 32, 40, 40});
    // The tags tell the two networks apart for linkShareButton, which receives only the button and
    // the trip.
    sinaButton->tag = kSinaTag;
    sinaButton->setImage(ui::imageNamed("trip_edit_share_sina.png"));
    sinaButton->setImage(ui::imageNamed("trip_edit_share_sina_on.png"), ui::ControlStateSelected);
    sinaButton->accessibilityLabel = "share to Sina Weibo";
    tencentButton = ui::Button::create({56, 32, 40, 40});
    tencentButton->tag = kTencentTag;
    tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent.png"));
    tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent_on.png"), ui::ControlStateSelected);
    tencentButton->accessibilityLabel = "share to Tencent Weibo";
    for (const auto& b : {sinaButton, tencentButton}) {
        b->addTarget(self, &RLTripEditSettingsViewController::onShare, up);
        shareContainerView->addSubview(b);
    }
    root->addSubview(shareContainerView);

    syncContainerView = ui::View::create({20, 292, 280, 40});
    syncContainerView->addSubview(caption({0, 8, 200, 24}, "TRIP_SETTINGS_WIFI"));
    // 229 + 51 = 280 sets the switch flush with the container's right edge.
    wifiSwitch = ui::Switch::create({229, 4, 51, 31});
    wifiSwitch->addTarget(self, &RLTripEditSettingsViewController::onWifiChanged, ui::ControlEventValueChanged);
    syncContainerView->addSubview(wifiSwitch);
    root->addSubview(syncContainerView);

    // The button starts 90 points above the foot of the screen: at 390 on a screen 480 high, clear
    // of the Wi-Fi row, which ends at 292 + 40 = 332.
    removeButton = ui::Button::create({20, screen.height() - 90, 280, 44});
    removeButton->setBackgroundColor(ui::Color::fromBytes(196, 50, 78));
    removeButton->setCornerRadius(22);
    removeButton->setTitle(core::localized("TRIP_SETTINGS_REMOVE"));
    removeButton->setTitleColor(ui::Color::white());
    removeButton->addTarget(self, &RLTripEditSettingsViewController::onRemove, up);
    root->addSubview(removeButton);
    setView(root);
}

void RLTripEditSettingsViewController::showInController(const std::shared_ptr<ui::ViewController>& presenting) {
    RL_ASSERT_MAIN_THREAD();
    if (!presenting) return;
    (void)view();  // loads it
    // Needs the loaded view for translucentView, and runs before the presentation so that the
    // picture does not include the sheet. Setting underlyingView here also keeps viewWillAppear
    // from choosing a screen itself.
    if (auto blur = translucentView.lock()) {
        blur->underlyingView = presenting->view();
        blur->updateSnapshot();
    }
    // The sheet becomes the root of a new navigation controller, which is why onBack looks for
    // that controller's presenter first.
    auto nav = RLNavigationController::create(sharedAs<RLTripEditSettingsViewController>());
    if (auto bar = nav->navigationBar()) bar->translucent = false;
    presenting->presentViewController(nav, true);
}

void RLTripEditSettingsViewController::configUI() {
    RLViewController::configUI();
    if (auto blur = translucentView.lock()) blur->blurRadius = kBlurRadius;
    // Only the title, the close button and the message remain. The early return also protects the
    // code below, which reads the trip without checking it.
    if (!trip) {
        // Made by name with no current trip: nothing to set, and it says so.
        privacyRow_->setHidden(true);
        shareContainerView->setHidden(true);
        syncContainerView->setHidden(true);
        removeButton->setHidden(true);
        const auto bounds = view()->bounds();
        // Positioned from the title's lower edge, so the message follows if the title is moved,
        // and kept 20 points from either side at any screen width.
        noTripLabel = ui::Label::create({20, titleLabel->frame().maxY() + 20, bounds.width() - 40, 60});
        noTripLabel->numberOfLines = 3;
        noTripLabel->textAlignment = gfx::TextAlignment::Center;
        noTripLabel->setFont(gfx::Font::systemFontOfSize(15));
        noTripLabel->textColor = gfx::RGB(102, 102, 102);
        noTripLabel->setText(core::localized("TRIP_SETTINGS_NO_TRIP"));
        view()->addSubview(noTripLabel);
        return;
    }
    // Either condition is enough: a trip that is not local, or a sheet marked isRemote even though
    // its trip is local. Sharing and Wi-Fi are offered only for a local trip on a sheet without
    // that mark.
    const bool privacyOnly = !trip->isLocal() || isRemote;
    if (privacyOnly) {
        titleLabelTopConstraint = kTitleTopPrivacyOnly;
        auto f = titleLabel->frame();
        // Only the vertical position changes. The privacy row then follows 40 points below the
        // title's top, which leaves 10 points under a title 30 high.
        titleLabel->setFrame({f.x(), titleLabelTopConstraint, f.width(), f.height()});
        auto p = privacyRow_->frame();
        privacyRow_->setFrame({p.x(), titleLabelTopConstraint + 40, p.width(), p.height()});
        shareContainerView->setHidden(true);
        syncContainerView->setHidden(true);
    }
}

void RLTripEditSettingsViewController::updateUI() {
    updateUIPrivacy();
    updateUIShare();
    updateUIWifi();
    RLViewController::updateUI();
}

void RLTripEditSettingsViewController::updateUIPrivacy() {
    // Without a trip the value falls back to 0, so this can run even when configUI has hidden the
    // row.
    const int privacy = trip ? trip->privacy : 0;
    publicButton->setSelected(privacy == 0);
    friendsButton->setSelected(privacy == 1);
    privateButton->setSelected(privacy == 2);
}

void RLTripEditSettingsViewController::updateUIShare() {
    sinaButton->setSelected(trip && trip->connectToSina());
    tencentButton->setSelected(trip && trip->connectToTencent());
}

// Also off when there is no trip, so updateUI needs no check of its own before calling this.
void RLTripEditSettingsViewController::updateUIWifi() { wifiSwitch->setOn(trip && trip->wifiOnly); }

void RLTripEditSettingsViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // Opened otherwise than by showInController (by name): the blur shows
    // the screen this sheet came over.
    if (auto blur = translucentView.lock(); blur && blur->underlyingView.expired()) {
        if (auto below = screenBelow()) {
            blur->underlyingView = below->view();
            blur->updateSnapshot();
        }
    }
    // Dark texts over the pale blur: the status bar's too.
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::Default, animated);
}

// Finds the screen this sheet covers: the one beneath it in the navigation stack, else the
// presenter of the navigation controller, else its own presenter. The result can be null, and the
// caller then leaves the blur as it is.
std::shared_ptr<ui::ViewController> RLTripEditSettingsViewController::screenBelow() const {
    auto nav = navigationController();
    if (nav) {
        const auto& stack = nav->viewControllers();
        // Starts at 1 because the root has nothing beneath it, and i - 1 would wrap around at 0.
        // In a stack of A, B and this sheet the match is at 2 and B is returned; with the sheet as
        // root the loop finds nothing and the presenter is used.
        for (size_t i = 1; i < stack.size(); ++i)
            if (stack[i].get() == this) return stack[i - 1];
        if (auto presenting = nav->presentingViewController()) return presenting;
    }
    return presentingViewController();
}

void RLTripEditSettingsViewController::onBack() {
    // A presented navigation controller has to go as a whole, so its presenter is asked before the
    // sheet's own.
    if (auto nav = navigationController(); nav && nav->presentingViewController())
        nav->presentingViewController()->dismissViewControllerAnimated(true);
    else if (presentingViewController())
        presentingViewController()->dismissViewControllerAnimated(true);
}

void RLTripEditSettingsViewController::onPrivacy(const std::shared_ptr<ui::Button>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || !sender) return;
    // The answer may come after the sheet has closed. Holding it weakly lets the sheet go, and
    // both callbacks then do nothing.
    std::weak_ptr<RLTripEditSettingsViewController> weak = sharedAs<RLTripEditSettingsViewController>();
    // The tapped button is not selected here. Both outcomes repaint from trip->privacy, so the row
    // shows what the trip holds rather than what was tapped.
    OstraTrip::updateTrip(
        trip, sender->tag,
        [weak] {
            if (auto self = weak.lock()) self->updateUIPrivacy();
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Repainted before the toast, so the buttons already agree with the trip when the
            // message appears.
            self->updateUIPrivacy();
            ui::Toast::show(core::localized("ERROR_UPDATE_TRIP_PRIVACY_FAILED"), ui::ToastPosition::Center, 2000);
        });
}

void RLTripEditSettingsViewController::onShare(const std::shared_ptr<ui::Button>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!sender) return;
    // Passes the trip itself, where the creation sheet passes a working copy: there is no later
    // confirmation to carry the choice over.
    waypointEditing::linkShareButton(sharedAs<RLTripEditSettingsViewController>(), sender, trip);
}

void RLTripEditSettingsViewController::onWifiChanged() {
    // Takes effect on the trip at once; closing the sheet does not undo it.
    if (trip) trip->wifiOnly = wifiSwitch->isOn();
}

void RLTripEditSettingsViewController::onRemove() {
    RL_ASSERT_MAIN_THREAD();
    // The alert can outlive the sheet, so its callback holds the sheet weakly and looks at the
    // trip only once the user has answered.
    std::weak_ptr<RLTripEditSettingsViewController> weak = sharedAs<RLTripEditSettingsViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("REMOVE_TRIP_PROMPT"),
        [weak](int, int) {
            auto self = weak.lock();
            if (!self || !self->trip) return;
            // The removal itself belongs to whoever installed the hook; with none installed the
            // call is skipped. The strong `self` taken above keeps the sheet alive while the hook
            // runs.
            if (auto& remove = OstraServicesHooks::shared().removeTrip) remove(self->trip);
            self->trackEvent("删除旅程", "", Json::object());
        },
        [] {});
}
