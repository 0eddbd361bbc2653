/*
 * Runs the sheet on which a trip gets its name, privacy, share and Wi-Fi settings, and writes them
 * back in one step. viewDidLoad copies `trip` into editedTrip; the choice controls work on that
 * copy and the updateUI methods paint them from it, while a typed name lives in the text field
 * alone. onCreate validates the name, moves the copy's values into `trip`, posts a notification
 * and leaves through onBack. The close button goes straight to onBack and skips those writes. The
 * trip must be set before the view loads, because the copy is made only then.
 */
#include "app/trip/RLTripEditCreateViewController.h"

#include <array>

#include "app/category/UIFont+Gotham.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kSheetText = ui::Color::white();
// Margin, row and margin add up to 320 points (20 + 280 + 20); rows keep this width on wider
// screens instead of stretching.
constexpr double kMargin = 20, kRowWidth = 280;
constexpr double kFieldHeight = 44, kCaptionHeight = 24, kChoiceHeight = 40, kShareSize = 40, kSwitchHeight = 31;
// kConfirmBottom runs from the foot of the screen to the button's top edge, so 90 - 44 leaves 46
// points free beneath it.
constexpr double kConfirmHeight = 44, kConfirmBottom = 90;
constexpr const char* kAnalyticsEvent = "创建旅程页点击";

std::shared_ptr<ui::Label> caption(const std::string& text, double size = 13) {
    auto l = ui::Label::create({kMargin, 0, kRowWidth, kCaptionHeight});
    l->setBackgroundColor(ui::Color::clear());
    l->setText(text);
    l->setFont(Gotham::gothamBookWithSize(size, true));
    l->textColor = kSheetText;
    return l;
}

// The tag is the privacy value the button stands for: onPrivacy stores it unconverted, so it must
// stay within 0 to 2.
std::shared_ptr<ui::Button> choice(int tag, const std::string& key) {
    auto b = ui::Button::create({0, 0, 88, kChoiceHeight});
    b->tag = tag;
    b->setBackgroundColor(ui::Color::colorWithWhite(1, 0.2));
    b->setCornerRadius(4);
    b->setTitle(core::localized(key));
    b->setTitleColor(kSheetText);
    b->setBackgroundImage(ui::imageNamed("trip_settings_choice_on"), ui::ControlStateSelected);
    b->titleLabel()->setFont(Gotham::gothamBookWithSize(12, true));
    return b;
}

// Changes the origin only. The size given at creation survives, so layoutRows can run again with
// other gaps.
void moveTo(const std::shared_ptr<ui::View>& v, double x, double y) {
    auto f = v->frame();
    v->setFrame({x, y, f.width(), f.height()});
}

}  // namespace

std::shared_ptr<RLTripEditCreateViewController> RLTripEditCreateViewController::create() {
    return RLViewController::create<RLTripEditCreateViewController>();
}

void RLTripEditCreateViewController::registerScene() {
    auto storyboard = ui::Storyboard::define(storyboardName());
    storyboard->registerScene(kClassName, [] { return std::make_shared<RLTripEditCreateViewController>(); });
}

void RLTripEditCreateViewController::registerClass() {
    registerScene();
    // The order in which a caller passes the keys matters: "showInController" loads the view, and
    // the working copy is taken then, so a "trip" delivered afterwards would leave the copy with
    // the earlier trip's values.
    ui::ClassRegistry::shared()
        .registerClass<RLTripEditCreateViewController, RLViewController>(
            kClassName,
            [] {
                // The current trip unless "trip" says otherwise.
                auto sheet = create();
                if (sheet) sheet->setTrip(OstraModel::sharedInstance()->currentTripInfo());
                return sheet;
            })
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](RLTripEditCreateViewController& sheet, std::shared_ptr<OstraTrip> t) { sheet.setTrip(t); })
        .receive<std::shared_ptr<RLTripEditCreateViewControllerDelegate>>(
            "delegate", [](RLTripEditCreateViewController& sheet,
                           std::shared_ptr<RLTripEditCreateViewControllerDelegate> d) { sheet.parentVC = d; })
        // Openers of other folders show the sheet over themselves by name.
        .receive<std::shared_ptr<ui::ViewController>>(
            "showInController",
            [](RLTripEditCreateViewController& sheet, std::shared_ptr<ui::ViewController> c) { sheet.showInController(c); });
}

const std::string& RLTripEditCreateViewController::privacyName(int privacy) {
    // Filled on the first call and kept for the life of the process, which also makes the returned
    // reference safe to hold.
    static const std::array<std::string, 3> names = {core::localized("TRIP_EDIT_PRIVACY_PUBLIC"),
                                                     core::localized("TRIP_EDIT_PRIVACY_FRIEND"),
                                                     core::localized("TRIP_EDIT_PRIVACY_PRIVATE")};
    // A value outside 0 to 2 would index past the array, so it falls back to the public name: both
    // -1 and 3 give names[0].
    return names[privacy >= 0 && privacy < 3 ? privacy : 0];
}

// The scene: the blurred opener dimmed, a close button, the name field, the
// privacy title and choices, the share switches, the Wi-Fi row and the
// confirmation at the foot.
void RLTripEditCreateViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto root = ui::View::create({0, 0, screen.width(), screen.height()});
    root->setBackgroundColor(ui::Color::clear());
    auto blur = ui::BlurView::create(root->bounds());
    root->addSubview(blur);
    // Held weakly, since the root view owns the blur; users of the member lock it first and skip
    // the work when it is gone.
    translucentView = blur;
    auto dim = ui::View::create(root->bounds());
    dim->setBackgroundColor(ui::Color::colorWithWhite(0, 0.45));
    root->addSubview(dim);
    auto self = sharedAs<RLTripEditCreateViewController>();
    const unsigned up = ui::ControlEventTouchUpInside;

    closeButton = ui::Button::create({270, 10, 40, 40});
    closeButton->setImage(ui::imageNamed("trip_edit_poi_remove.png"));
    closeButton->accessibilityLabel = core::localized("CANCEL");
    // The controller owns the button and the button keeps the action, so a strong capture here
    // would make a cycle that keeps both alive. The lambda also supplies the string argument that
    // picks the cancelling path of onBack.
    std::weak_ptr<RLTripEditCreateViewController> weak = self;
    closeButton->addAction(
        [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto s = weak.lock()) s->onBack(std::string());
        },
        up);
    root->addSubview(closeButton);

    tripNameField = ui::TextField::create({kMargin, 0, kRowWidth, kFieldHeight});
    tripNameField->setFont(Gotham::gothamBookWithSize(20, true));
    tripNameField->textColor = kSheetText;
    tripNameField->setBackgroundColor(ui::Color::colorWithWhite(1, 0.15));
    tripNameField->setCornerRadius(4);
    tripNameField->setDelegate(self);
    root->addSubview(tripNameField);

    // Left blank because updateUIPrivacy writes the text, which includes the name of the current
    // choice.
    privacyTitle = caption("");
    root->addSubview(privacyTitle);
    // Tags 0, 1 and 2 match the comparisons in updateUIPrivacy; changing one side alone would
    // store one privacy and highlight another.
    publicButton = choice(0, "TRIP_EDIT_PRIVACY_PUBLIC");
    friendsButton = choice(1, "TRIP_EDIT_PRIVACY_FRIEND");
    privateButton = choice(2, "TRIP_EDIT_PRIVACY_PRIVATE");
    for (const auto& b : {publicButton, friendsButton, privateButton}) {
        b->addTarget(self, &RLTripEditCreateViewController::onPrivacy, up);
        root->addSubview(b);
    }

    auto shareCaption = caption(core::localized("TRIP_SETTINGS_SHARE"));
    // No member keeps this caption, so layoutRows finds it again by tag 31, and the Wi-Fi caption
    // by 32. The numbers stay clear of the button tags 0 to 2, which viewWithTag could otherwise
    // return.
    shareCaption->tag = 31;
    root->addSubview(shareCaption);
    sinaButton = ui::Button::create({0, 0, kShareSize, kShareSize});
    sinaButton->tag = kSinaTag;
    sinaButton->setImage(ui::imageNamed("trip_edit_share_sina.png"));
    sinaButton->setImage(ui::imageNamed("trip_edit_share_sina_on.png"), ui::ControlStateSelected);
    sinaButton->accessibilityLabel = "share to Sina Weibo";
    tencentButton = ui::Button::create({0, 0, kShareSize, kShareSize});
    tencentButton->tag = kTencentTag;
    tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent.png"));
    tencentButton->setImage(ui::imageNamed("trip_edit_share_tencent_on.png"), ui::ControlStateSelected);
    tencentButton->accessibilityLabel = "share to Tencent Weibo";
    for (const auto& b : {sinaButton, tencentButton}) {
        b->addTarget(self, &RLTripEditCreateViewController::onShare, up);
        root->addSubview(b);
    }

    auto wifiCaption = caption(core::localized("TRIP_SETTINGS_WIFI"));
    wifiCaption->tag = 32;
    wifiCaption->setFrame({kMargin, 0, 200, kSwitchHeight});
    root->addSubview(wifiCaption);
    wifiSwitch = ui::Switch::create({kMargin + kRowWidth - 51, 0, 51, kSwitchHeight});
    wifiSwitch->addTarget(self, &RLTripEditCreateViewController::onWifiChanged, ui::ControlEventValueChanged);
    root->addSubview(wifiSwitch);

    confirmButton = ui::Button::create({kMargin, screen.height() - kConfirmBottom, kRowWidth, kConfirmHeight});
    confirmButton->setBackgroundColor(ui::Color::fromBytes(74, 189, 204));
    confirmButton->setCornerRadius(kConfirmHeight / 2);
    confirmButton->setTitle(core::localized("TRIP_CREATE_CONFIRM"));
    confirmButton->setTitleColor(ui::Color::white());
    confirmButton->addTarget(self, &RLTripEditCreateViewController::onCreate, up);
    root->addSubview(confirmButton);
    setView(root);
    // Must follow setView, because layoutRows reaches the root through view(). The gaps still have
    // their tall defaults at this point; configUI picks the final ones and lays out again.
    layoutRows();
}

void RLTripEditCreateViewController::layoutRows() {
    auto root = view();
    if (!root) return;
    // y walks down the sheet, each step adding a row's height and the gap after it. With the tall
    // gaps the name lands at 90, the privacy title at 90 + 44 + 50 = 184, the choices at 216, the
    // share caption at 304, its buttons at 336 and the Wi-Fi row at 416. With the short gaps the
    // same rows land at 55, 137, 169, 245, 277 and 347.
    double y = vConstraint1;
    moveTo(tripNameField, kMargin, y);
    y += kFieldHeight + vConstraint2;
    moveTo(privacyTitle, kMargin, y);
    y += kCaptionHeight + 8;
    moveTo(publicButton, kMargin, y);
    // Steps of 96 leave 8 points between buttons 88 wide, and the third ends at 192 + 88 = 280,
    // flush with the row.
    moveTo(friendsButton, kMargin + 96, y);
    moveTo(privateButton, kMargin + 192, y);
    y += kChoiceHeight + vConstraint3;
    if (auto shareCaption = root->viewWithTag(31)) moveTo(shareCaption, kMargin, y);
    y += kCaptionHeight + 8;
    moveTo(sinaButton, kMargin, y);
    moveTo(tencentButton, kMargin + 56, y);
    y += kShareSize + vConstraint4;
    if (auto wifiCaption = root->viewWithTag(32)) moveTo(wifiCaption, kMargin, y);
    // Placed from the switch's actual width, so its right edge stays at 300 whatever size the
    // control has.
    moveTo(wifiSwitch, kMargin + kRowWidth - wifiSwitch->frame().width(), y);
}

void RLTripEditCreateViewController::showInController(const std::shared_ptr<ui::ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller) return;
    // Replaces a delegate set earlier, and becomes null when the controller does not implement the
    // protocol; onBack then dismisses without telling anyone.
    parentVC = std::dynamic_pointer_cast<RLTripEditCreateViewControllerDelegate>(controller);
    (void)view();  // loads it
    // The picture is taken before the sheet is presented, so it shows the opener without the
    // sheet. Loading the view first is what fills translucentView.
    if (auto blur = translucentView.lock()) {
        auto nav = controller->navigationController();
        blur->underlyingView = nav ? nav->view() : controller->view();
        blur->updateSnapshot();
    }
    auto nav = RLNavigationController::create(sharedAs<RLTripEditCreateViewController>());
    if (auto bar = nav->navigationBar()) bar->translucent = false;
    controller->presentViewController(nav, true);
}

void RLTripEditCreateViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    // Created even without a trip, so the controls have somewhere to keep their state; onCreate
    // then has no trip to write it to.
    editedTrip = std::make_shared<OstraTrip>();
    if (trip) editedTrip->setWithTrip(*trip);
}

void RLTripEditCreateViewController::viewWillAppear(bool animated) {
    RLViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void RLTripEditCreateViewController::configUI() {
    RLViewController::configUI();
    registerKeyboard();
    if (auto blur = translucentView.lock()) {
        blur->blurRadius = kBlurRadius;
        // Made by name and presented bare, the sheet blurs whatever it covers.
        if (!blur->snapshot()) blur->updateSnapshot();
    }
    // A screen 480 points high takes the short gaps: the Wi-Fi row ends at 347 + 31 = 378, above
    // the confirm button at 480 - 90 = 390. With the tall gaps the row would start at 416 and run
    // into the button.
    const double* gaps = ui::Screen::mainScreen().bounds().height() <= 500 ? kShortGaps : kTallGaps;
    vConstraint1 = gaps[0];
    vConstraint2 = gaps[1];
    vConstraint3 = gaps[2];
    vConstraint4 = gaps[3];
    // loadView placed the rows with the default gaps, so they have to move once the real ones are
    // known.
    layoutRows();
    auto spacer = ui::View::create({0, 0, 10, 10});
    spacer->setBackgroundColor(ui::Color::clear());
    tripNameField->setLeftView(spacer);
    tripNameField->leftViewMode = ui::TextFieldViewMode::Always;
    // A long name scrolls with the caret clear of the field's right edge too.
    tripNameField->setRightView(ui::View::create({0, 0, 10, 10}));
    tripNameField->rightViewMode = ui::TextFieldViewMode::Always;
    tripNameField->tintColor = ui::Color::white();
}

void RLTripEditCreateViewController::updateUI() {
    updateUIName();
    updateUIPrivacy();
    updateUIShare();
    updateUIWifi();
    RLViewController::updateUI();
}

// Reads `trip` rather than the copy, since the name is not edited there. Calling it again
// overwrites whatever the user has typed. A default name appears only as the placeholder, leaving
// the field empty for a name of the user's own.
void RLTripEditCreateViewController::updateUIName() {
    if (!trip) return;
    if (trip->isDefaultName()) {
        tripNameField->setText("");
        tripNameField->placeholder = trip->name().value_or("");
        tripNameField->placeholderColor = ui::Color::colorWithWhite(1, 0.5);
    } else {
        tripNameField->setText(trip->name().value_or(""));
    }
}

void RLTripEditCreateViewController::updateUIPrivacy() {
    // Without a working copy the row shows public, the same fallback as privacyName.
    const int privacy = editedTrip ? editedTrip->privacy : 0;
    publicButton->setSelected(privacy == 0);
    friendsButton->setSelected(privacy == 1);
    privateButton->setSelected(privacy == 2);
    privacyTitle->setText(core::localized("PRIVACY") + " - " + privacyName(privacy));
}

void RLTripEditCreateViewController::updateUIShare() {
    sinaButton->setSelected(editedTrip && editedTrip->connectToSina());
    tencentButton->setSelected(editedTrip && editedTrip->connectToTencent());
}

void RLTripEditCreateViewController::updateUIWifi() { wifiSwitch->setOn(editedTrip && editedTrip->wifiOnly); }

void RLTripEditCreateViewController::onPrivacy(const std::shared_ptr<ui::Button>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!sender || !editedTrip) return;
    // Changes the copy alone; `trip` keeps its old privacy until onCreate.
    editedTrip->privacy = sender->tag;
    // Shifts the tags 0 to 2 to events 1 to 3, the first three labels in trackEvent.
    trackEvent(sender->tag + 1, ui::Value());
    updateUIPrivacy();
}

void RLTripEditCreateViewController::onShare(const std::shared_ptr<ui::Button>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!sender) return;
    trackEvent(sender->tag == kTencentTag ? 5 : 4, ui::Value());
    // Receives the copy, not `trip`, so that a share choice waits for the confirmation like the
    // others.
    waypointEditing::linkShareButton(sharedAs<RLTripEditCreateViewController>(), sender, editedTrip);
}

void RLTripEditCreateViewController::onWifiChanged() {
    if (editedTrip) editedTrip->wifiOnly = wifiSwitch->isOn();
}

bool RLTripEditCreateViewController::validateTripName(const std::optional<std::string>& text) {
    std::string message;
    // The check supplies the reason for a refusal in `message`, which is what the toast shows.
    if (OstraTrip::isTripNameValid(text, &message)) return true;
    showToastWithMessage(message);
    return false;
}

void RLTripEditCreateViewController::onCreate() {
    RL_ASSERT_MAIN_THREAD();
    // A second tap while the sheet is being dismissed would otherwise write the trip and post the
    // notification again.
    if (closing_) return;
    // Trimmed before the check, so a name of spaces alone counts as empty, and the trimmed text is
    // also what rename stores.
    const std::string name = core::trimWhitespace(tripNameField->text());
    if (!validateTripName(name)) return;
    if (trip && editedTrip) {
        trip->wifiOnly = editedTrip->wifiOnly;
        trip->privacy = editedTrip->privacy;
        trip->setConnectToSina(editedTrip->connectToSina());
        trip->setConnectToTencent(editedTrip->connectToTencent());
        trip->rename(name);
    }
    // Posted after the writes, so an observer that reads the trip finds the new name and settings.
    core::NotificationCenter::defaultCenter()->post(V_NEW_ITEM_ADDED);
    onBack(kDone);
}

void RLTripEditCreateViewController::onBack(const std::string& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (closing_) return;
    // Whatever presented the sheet (its own navigation controller, or the sheet alone).
    std::shared_ptr<ui::ViewController> presented = sharedAs<RLTripEditCreateViewController>();
    // When the navigation controller was itself presented, it is the one whose presenter must do
    // the dismissing; otherwise the sheet's own presenter is asked.
    if (auto nav = navigationController(); nav && nav->presentingViewController()) presented = nav;
    auto presenting = presented->presentingViewController();
    const bool confirmed = sender == kDone;
    // The closure holds the delegate weakly and the outcome by value, so it needs nothing from the
    // sheet when the dismissal ends, and an opener that has gone by then is skipped.
    std::weak_ptr<RLTripEditCreateViewControllerDelegate> parent = parentVC;
    auto tell = [parent, confirmed] {
        auto delegate = parent.lock();
        if (!delegate) return;
        if (confirmed)
            delegate->mgrPopupOK();
        else
            delegate->mgrPopupCancel();
    };
    // With no presenter there is no dismissal to wait for, so the delegate hears at once.
    if (!presenting) {
        tell();
        return;
    }
    closing_ = true;
    tripNameField->resignFirstResponder();
    // A false result means the dismissal did not start. closing_ has to be cleared before the
    // retry, or the guard at the top would swallow it. The retry comes 0.4 seconds later with the
    // same sender, so a confirmation stays one, and it is dropped if the sheet is gone.
    if (!presenting->dismissViewControllerAnimated(true, tell)) {
        // A transition is still running: try once it has.
        closing_ = false;
        std::weak_ptr<RLTripEditCreateViewController> weak = sharedAs<RLTripEditCreateViewController>();
        core::dispatchAfter(0.4, [weak, sender] {
            if (auto self = weak.lock()) self->onBack(sender);
        });
    }
}

// Shares the Return key's path, so both ways of ending the typing behave alike.
void RLTripEditCreateViewController::dismissKeyboard() { textFieldShouldReturn(*tripNameField); }

bool RLTripEditCreateViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void RLTripEditCreateViewController::trackEvent(int event, const ui::Value& data) {
    (void)data;
    static const char* const labels[] = {"公开旅程", "仅好友可见", "仅自己可见", "新浪分享", "腾讯分享"};
    // Events count from 1 and labels from 0: the friends button has tag 1, sends event 2 and reads
    // labels[1]. Events outside 1 to 5 are dropped before they can index past the table.
    if (event < 1 || event > 5) return;
    trackEvent(kAnalyticsEvent, labels[event - 1], Json::object());
}
