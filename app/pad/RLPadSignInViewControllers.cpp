/*
 * Builds the account screens of the side panel in code and carries the user from typed fields or a
 * social network to a signed-in session. The form screens share a base whose submit button and
 * return key normally lead to onSubmitForm, which calls the screen's submitForm only when no field
 * is empty. Request callbacks hold their screen weakly, so an answer for a screen that is gone
 * leaves the interface alone. In each form's loadView, addChrome comes before the fields and
 * buttons, because it sets the width they are measured from. Closing goes through
 * closeAuthPanelOf, which finds the host above the navigation controller.
 */
#include "app/pad/RLPadSignInViewControllers.h"

#include "app/account/AccountForm.h"
#include "app/account/OstraLogic.h"
#include "app/account/OstraSignIn.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraRequest.h"
#include "app/net/OstraResponse.h"
#include "app/net/RLAuthService.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadAuthHost.h"
#include "app/shell/OstraServices.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Font.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

namespace {

constexpr double kPadAuthFormMargin = 24;
constexpr double kPadAuthFieldHeight = 40;
const gfx::Color kPadAuthNoticeInk = gfx::Color::fromBytes(196, 52, 43);
// Changes an existing viewport tag only. A page without one is left as it is, since the script
// adds none.
constexpr const char* kOAuthViewportScript =
    "var viewport = document.querySelector('meta[name=viewport]');"
    "if (viewport) viewport.setAttribute('content', 'width=320px; initial-scale=1.0; maximum-scale=1.0; "
    "user-scalable=0;');";

// Reads the root's current bounds, so it is right only after fitToPanel has run. A root 320 wide
// gives 320 - 2 * 24 = 272.
double formWidth(const std::shared_ptr<ui::View>& root) { return root->bounds().width() - 2 * kPadAuthFormMargin; }

// These screens live in the side panel: laid out at its width, following it.
void fitToPanel(const std::shared_ptr<ui::View>& root) {
    // Only the width is replaced and the height is kept. This has to happen before subviews are
    // placed, as their frames are worked out from the root's width.
    root->setFrame(ui::Rect(0, 0, padlayout::kLeftPanelWidth, root->bounds().height()));
    root->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
}

std::shared_ptr<ui::Button> textButton(const std::string& title, const ui::Rect& frame, bool filled) {
    auto button = ui::Button::create(frame);
    button->setTitle(title);
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(16));
    if (filled) {
        button->setBackgroundColor(padlayout::kAccent);
        button->setTitleColor(gfx::Color::white());
    } else {
        button->setTitleColor(padlayout::kAccent);
    }
    return button;
}

// The pointer handed to updateUIWithError refers to the caller's optional and holds only while
// this call runs. A missing message becomes an empty string, and a screen that is gone shows
// nothing.
void failWithToast(const std::weak_ptr<RLViewController>& weak, const std::optional<std::string>& message,
                   const std::optional<core::Error>& error) {
    if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
}

}  // namespace

namespace pad {

// A missing screen, navigation controller or parent turns into a null host, which is passed on, so
// hideAuthViewOn decides the result in those cases too.
bool closeAuthPanelOf(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = screen ? screen->navigationController() : nullptr;
    auto host = nav ? nav->parentViewController() : nullptr;
    return hideAuthViewOn(host);
}

}  // namespace pad

// ---- Form base ----

std::string RLPadAuthFormViewController::storyboardName() { return pad::kMainStoryboard; }

// A field whose weak pointer has expired is skipped, so it counts neither as empty here nor as
// filled in filledFieldCount. The text is not trimmed: a single space counts as filled.
std::shared_ptr<ui::TextField> RLPadAuthFormViewController::textFieldShouldBecomeFirstResponder() const {
    for (const auto& field : orderedFields())
        if (field && field->text().empty()) return field;
    return nullptr;
}

int RLPadAuthFormViewController::filledFieldCount() const {
    int count = 0;
    for (const auto& field : orderedFields())
        if (field && !field->text().empty()) ++count;
    return count;
}

// With a user name typed and the password empty, return drops the focus from the name and
// onSubmitForm moves it to the password. With both filled, the same key sends the form.
bool RLPadAuthFormViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.text().empty()) return false;
    field.resignFirstResponder();
    onSubmitForm();
    return true;
}

void RLPadAuthFormViewController::onSubmitForm() {
    if (auto empty = textFieldShouldBecomeFirstResponder()) {
        empty->becomeFirstResponder();
        return;
    }
    submitForm();
}

void RLPadAuthFormViewController::onDismiss() { pad::closeAuthPanelOf(sharedAs<RLViewController>()); }

// The root view owns the field once it is added, and the screens keep only weak pointers to the
// result. Setting the delegate is what brings the return key and the start of editing back to this
// screen. The placeholder also serves as the accessibility label, so both follow the same
// localized text.
std::shared_ptr<ui::TextField> RLPadAuthFormViewController::addField(const std::string& placeholderKey, double y,
                                                                     bool secure) {
    auto root = view();
    auto field = ui::TextField::create(ui::Rect(kPadAuthFormMargin, y, formWidth(root), kPadAuthFieldHeight));
    field->placeholder = core::localized(placeholderKey);
    field->accessibilityLabel = field->placeholder;
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->secureTextEntry = secure;
    field->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    field->setDelegate(sharedAs<RLPadAuthFormViewController>());
    root->addSubview(field);
    return field;
}

// The action is typed as a member of the form base, so a subclass's own handler cannot be passed.
// onSubmitForm still reaches the subclass through the virtual submitForm. Buttons with handlers of
// a subclass are built with textButton instead.
std::shared_ptr<ui::Button> RLPadAuthFormViewController::addButton(const std::string& titleKey, double y,
                                                                   void (RLPadAuthFormViewController::*action)()) {
    auto root = view();
    auto button = textButton(core::localized(titleKey), ui::Rect(kPadAuthFormMargin, y, formWidth(root), 44), true);
    button->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    button->addTarget(sharedAs<RLPadAuthFormViewController>(), action, ui::ControlEventTouchUpInside);
    root->addSubview(button);
    return button;
}

// Call this first in a form's loadView, after the base call: fitToPanel changes the root's width,
// and addField and addButton read that width once, when they set their frames.
void RLPadAuthFormViewController::addChrome(const std::string& titleKey, double socialY) {
    auto root = view();
    fitToPanel(root);
    root->setBackgroundColor(padlayout::kPanelBackground);
    auto title = ui::Label::create(ui::Rect(kPadAuthFormMargin, 28, formWidth(root), 36));
    title->setFont(gfx::Font::boldSystemFontOfSize(22));
    title->setText(core::localized(titleKey));
    root->addSubview(title);

    // Drawn dark on the panel's light background.
    auto close = padlayout::addPanelCloseButton(root);
    // onDismiss is virtual, so a subclass that overrides it is also reached through this member
    // pointer.
    close->addTarget(sharedAs<RLPadAuthFormViewController>(), &RLPadAuthFormViewController::onDismiss,
                     ui::ControlEventTouchUpInside);

    // Zero or less means no social row. The new-name screen passes 0.
    if (socialY <= 0) return;
    auto note = ui::Label::create(ui::Rect(kPadAuthFormMargin, socialY, formWidth(root), 20));
    note->setFont(gfx::Font::systemFontOfSize(13));
    note->textColor = gfx::Color::gray();
    note->setText(core::localized("PAD_SIGN_IN_WITH"));
    root->addSubview(note);
    struct Social {
        const char* label;
        const char* image;
        void (RLPadAuthFormViewController::*action)();
    };
    const Social networks[] = {
        {"Sina Weibo", "account_login_sina", &RLPadAuthFormViewController::onSina},
        {"Tencent Weibo", "account_login_tencent", &RLPadAuthFormViewController::onTencent},
        {"QQ", "account_login_qq", &RLPadAuthFormViewController::onQQ},
    };
    // Three equal columns: a form 272 wide gives steps of about 90.7, so the buttons start near x
    // = 24, 114.7 and 205.3. The divisor and the loop bound both repeat the table's size and must
    // change with it.
    const double step = formWidth(root) / 3;
    for (size_t i = 0; i < 3; ++i) {
        auto button = ui::Button::create(ui::Rect(kPadAuthFormMargin + step * static_cast<double>(i), socialY + 28, step, 56));
        button->accessibilityLabel = networks[i].label;
        button->setImage(ui::imageNamed(networks[i].image));
        button->addTarget(sharedAs<RLPadAuthFormViewController>(), networks[i].action, ui::ControlEventTouchUpInside);
        root->addSubview(button);
    }
}

// The handlers sit on the shared services object, so they capture the screen weakly and do not
// keep it alive. They must be in place before logIn is called, or the network's answer would find
// no handler from this screen.
void RLPadAuthFormViewController::prepareAppSignOn() {
    auto hub = OstraServices::sharedInstance();
    std::weak_ptr<RLPadAuthFormViewController> weak = sharedAs<RLPadAuthFormViewController>();
    hub->setLoggedInAction([weak] {
        if (auto self = weak.lock()) self->socialSignInDone();
        // Posted even when the screen is gone, because the sign-in itself still took place and
        // other listeners need to know.
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_DID_SIGNIN);
    });
    hub->setChangeNameAction([weak] {
        // The segue name comes from the sign-in class, but this also runs from the sign-up screen,
        // which has the same social buttons.
        if (auto self = weak.lock()) self->performSegueWithIdentifier(RLPadSignInViewController::kChangeNameSegue, ui::Value(self));
    });
    hub->showHotUserAfterConnect = false;
}

void RLPadAuthFormViewController::pushWebSignIn(const std::string& network) {
    auto screen = RLPadOAuthLoginViewController::initWithDefaultView();
    // The network name is set before the push, so it is already there when the page appears.
    // snsName is also what the sign-in event reports.
    screen->setSnsName(network);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void RLPadAuthFormViewController::onSina() {
    (void)view()->endEditing(true);
    auto hub = OstraServices::sharedInstance();
    // Without the installed app the web page takes over, and the shared handlers are left
    // untouched, since the web screen deals with its own answer.
    if (!hub->sinaweibo()->isInstalled()) return pushWebSignIn("sina");
    prepareAppSignOn();
    hub->sinaweibo()->logIn();
}

void RLPadAuthFormViewController::onTencent() {
    (void)view()->endEditing(true);
    // Here the engine class is asked about single sign-on support rather than whether an app is
    // installed. The rest follows the same order as onSina: handlers first, then logIn.
    if (!outside::TencentWeiboEngine::isSSOSupported()) return pushWebSignIn("tencent");
    prepareAppSignOn();
    OstraServices::sharedInstance()->tcweibo()->logIn();
}

void RLPadAuthFormViewController::onQQ() {
    (void)view()->endEditing(true);
    pushWebSignIn("qq");
}

// ---- Sign-in ----

void RLPadSignInViewController::loadView() {
    RLPadAuthFormViewController::loadView();
    // The social row's note starts at 420 and its buttons at 448, well below the sign-up button,
    // which ends at 262 + 44 = 306.
    addChrome("PAD_SIGN_IN_TITLE", 420);
    usernameTextField = addField("PAD_FIELD_USERNAME", 96, false);
    passwordTextField = addField("PAD_FIELD_PASSWORD", 146, true);
    addButton("SIGN_IN", 206, &RLPadAuthFormViewController::onSubmitForm);
    auto root = view();
    // The unfilled look marks this as the second choice. Its handler belongs to this class, so
    // addButton could not take it.
    auto signUp = textButton(core::localized("SIGN_UP"), ui::Rect(kPadAuthFormMargin, 262, formWidth(root), 44), false);
    signUp->addTarget(sharedAs<RLPadSignInViewController>(), &RLPadSignInViewController::onSignUp,
                      ui::ControlEventTouchUpInside);
    root->addSubview(signUp);
}

// The order decides which empty field gets the focus first. Entries can be null once the views are
// gone, and the base's loops check for that.
std::vector<std::shared_ptr<ui::TextField>> RLPadSignInViewController::orderedFields() const {
    return {usernameTextField.lock(), passwordTextField.lock()};
}

// The count includes the field being edited and is taken only when editing begins, so typing does
// not change the key until a field is entered again.
void RLPadSignInViewController::textFieldDidBeginEditing(ui::TextField& field) {
    field.returnKeyType = filledFieldCount() >= 1 ? ui::ReturnKeyType::Done : ui::ReturnKeyType::Next;
}

void RLPadSignInViewController::onSignUp() { performSegueWithIdentifier(kSignUpSegue, ui::Value(sharedAs<RLViewController>())); }

// Expects the empty check in onSubmitForm to have run, as this method sends whatever the fields
// hold. A vanished field is sent as an empty string.
void RLPadSignInViewController::signIn() {
    showLoadingIndicator();
    auto name = usernameTextField.lock();
    auto password = passwordTextField.lock();
    std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
    OstraUserInfo::signIn(
        Json{{"username", name ? name->text() : ""}, {"password", password ? password->text() : ""}},
        [weak](std::shared_ptr<OstraUserInfo>) {
            auto self = std::dynamic_pointer_cast<RLPadSignInViewController>(weak.lock());
            if (!self) return;
            // The screen is updated while it is still in the panel, since didSignIn then closes
            // that panel.
            self->updateUI();
            self->didSignIn();
        },
        [weak](const auto& message, const auto& error) { failWithToast(weak, message, error); });
}

// ---- Sign-up ----

void RLPadSignUpViewController::loadView() {
    RLPadAuthFormViewController::loadView();
    // The third field takes one more 50-point step, so what follows sits 50 lower than on the
    // sign-in screen: the button at 256 instead of 206, the social row at 470 instead of 420.
    addChrome("PAD_SIGN_UP_TITLE", 470);
    usernameTextField = addField("PAD_FIELD_USERNAME", 96, false);
    // A new password says what it needs, as the phone's does.
    passwordTextField = addField("PAD_FIELD_NEW_PASSWORD", 146, true);
    emailTextField = addField("PAD_FIELD_EMAIL", 196, false);
    addButton("SIGN_UP", 256, &RLPadAuthFormViewController::onSubmitForm);
    auto root = view();
    auto back = textButton(core::localized("PAD_BACK_TO_SIGN_IN"), ui::Rect(kPadAuthFormMargin, 312, formWidth(root), 44), false);
    back->accessibilityLabel = "back";
    back->addTarget(sharedAs<RLPadSignUpViewController>(), &RLPadSignUpViewController::onBack,
                    ui::ControlEventTouchUpInside);
    root->addSubview(back);
    // Under the form, above the social buttons: what keeps the form from going.
    auto notice = ui::Label::create(ui::Rect(kPadAuthFormMargin, 364, formWidth(root), 40));
    notice->setFont(gfx::Font::systemFontOfSize(14));
    notice->textColor = kPadAuthNoticeInk;
    notice->numberOfLines = 2;
    notice->lineBreakMode = gfx::LineBreakMode::WordWrap;
    notice->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    notice->accessibilityIdentifier = "signUpNotice";
    // Starts hidden. signUp shows it when a password is refused and hides it again once one passes
    // both checks.
    notice->setHidden(true);
    root->addSubview(notice);
    noticeLabel = notice;
}

std::vector<std::shared_ptr<ui::TextField>> RLPadSignUpViewController::orderedFields() const {
    return {usernameTextField.lock(), passwordTextField.lock(), emailTextField.lock()};
}

// Two of the three fields must hold text for Join. With only the user name typed, entering the
// password field still shows Next.
void RLPadSignUpViewController::textFieldDidBeginEditing(ui::TextField& field) {
    field.returnKeyType = filledFieldCount() >= 2 ? ui::ReturnKeyType::Join : ui::ReturnKeyType::Next;
}

// Runs after onSubmitForm has found no empty field. The password then passes two local checks,
// length first, and either refusal returns before the loading indicator appears and before a
// request is made.
void RLPadSignUpViewController::signUp() {
    auto text = [](const std::weak_ptr<ui::TextField>& f) {
        auto field = f.lock();
        return field ? field->text() : std::string();
    };
    auto notice = noticeLabel.lock();
    // Too short a password makes no account: the form says so, and the field takes the focus.
    if (!account::isLongEnoughPassword(text(passwordTextField))) {
        if (notice) {
            notice->setText(core::localized("PAD_PASSWORD_TOO_SHORT"));
            notice->setHidden(false);
        }
        if (auto field = passwordTextField.lock()) field->becomeFirstResponder();
        return;
    }
    // The result is the key of the text to show, not the text itself. No key means the password
    // can be used.
    if (auto problem = account::unusablePasswordKey(text(passwordTextField))) {
        if (notice) {
            notice->setText(core::localized(*problem));
            notice->setHidden(false);
        }
        if (auto field = passwordTextField.lock()) field->becomeFirstResponder();
        return;
    }
    // Clears what an earlier refused attempt left, so an old complaint does not stand beside a
    // request that is under way.
    if (notice) notice->setHidden(true);
    showLoadingIndicator();
    std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
    OstraUserInfo::signUp(
        Json{{"email", text(emailTextField)}, {"username", text(usernameTextField)}, {"password", text(passwordTextField)}},
        [weak](std::shared_ptr<OstraUserInfo>) {
            auto self = std::dynamic_pointer_cast<RLPadSignUpViewController>(weak.lock());
            if (!self) return;
            self->updateUI();
            self->didSignUp();
        },
        [weak](const auto& message, const auto& error) { failWithToast(weak, message, error); });
}

// Unlike signing in, this does not close the panel. The avatar screen follows and closes it from
// there.
void RLPadSignUpViewController::didSignUp() {
    performSegueWithIdentifier(kAvatarSegue, ui::Value(sharedAs<RLViewController>()));
}

void RLPadSignUpViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Avatar ----

std::string RLPadSignUpAvatarViewController::storyboardName() { return pad::kMainStoryboard; }

// This screen is not a form and does not call addChrome, so it fits the root and adds its title
// itself. It has no corner close button: the "later" button is the way out, which is why it
// carries the "close" accessibility label.
void RLPadSignUpAvatarViewController::loadView() {
    RLViewController::loadView();
    auto root = view();
    fitToPanel(root);
    root->setBackgroundColor(padlayout::kPanelBackground);
    const double width = root->bounds().width();
    auto title = ui::Label::create(ui::Rect(kPadAuthFormMargin, 28, width - 2 * kPadAuthFormMargin, 36));
    title->setFont(gfx::Font::boldSystemFontOfSize(22));
    title->setText(core::localized("PAD_AVATAR_TITLE"));
    root->addSubview(title);
    // Centred by hand: a root 320 wide puts the 120-point picture at x = (320 - 120) / 2 = 100.
    auto avatar = ui::ImageView::create(ui::Rect((width - 120) / 2, 100, 120, 120));
    avatar->setImage(ui::imageNamed("avatar_placeholder"));
    root->addSubview(avatar);
    avatarImageView = avatar;
    auto choose = textButton(core::localized("PAD_CHOOSE_PHOTO"), ui::Rect(kPadAuthFormMargin, 250, width - 2 * kPadAuthFormMargin, 44), true);
    choose->addTarget(sharedAs<RLPadSignUpAvatarViewController>(), &RLPadSignUpAvatarViewController::onChoosePhoto,
                      ui::ControlEventTouchUpInside);
    root->addSubview(choose);
    choosePhotoButton = choose;
    auto later = textButton(core::localized("PAD_AVATAR_LATER"), ui::Rect(kPadAuthFormMargin, 306, width - 2 * kPadAuthFormMargin, 44), false);
    later->accessibilityLabel = "close";
    later->addTarget(sharedAs<RLPadSignUpAvatarViewController>(), &RLPadSignUpAvatarViewController::onDismiss,
                     ui::ControlEventTouchUpInside);
    root->addSubview(later);
    finishButton = later;
}

void RLPadSignUpAvatarViewController::onChoosePhoto() {
    // The button is a direct subview of the root, so its frame is already in the root's
    // coordinates.
    if (auto button = choosePhotoButton.lock()) choosePhoto(button->frame());
}

void RLPadSignUpAvatarViewController::didPickPhoto(ui::ImagePtr image, std::optional<core::Date> date,
                                                   geo::Coordinate location, bool fromExif,
                                                   const std::optional<Json>& metadata) {
    RLViewController::didPickPhoto(image, date, location, fromExif, metadata);
    // The base has seen the pick by now, even without an image. With no image there is nothing to
    // upload, and the picture and the button keep their state.
    if (!image) return;
    // The upload operation may be absent, in which case the picture is still shown. The screen
    // does not check here how the upload went.
    if (const auto& upload = OstraLogic::sharedInstance()->uploadAvatarOp()) upload->uploadAvatar(*image);
    if (auto avatar = avatarImageView.lock()) avatar->setImage(image);
    // With a picture chosen the step is done, not put off.
    if (auto finish = finishButton.lock()) {
        finish->setTitle(core::localized("DONE"));
        // The "close" label from loadView no longer fits a button titled as done, so it is
        // cleared.
        finish->accessibilityLabel.clear();
    }
    outside::Analytics::event("更新个人头像", "相册", Json{{"view_controller", className()}});
}

void RLPadSignUpAvatarViewController::onDismiss() { pad::closeAuthPanelOf(sharedAs<RLViewController>()); }

// ---- New user name ----

void RLPadSignUpChangeUsernameViewController::loadView() {
    RLPadAuthFormViewController::loadView();
    addChrome("PAD_CHANGE_NAME_TITLE", 0);
    usernameTextField = addField("PAD_FIELD_USERNAME", 96, false);
    auto submit = addButton("PAD_CHANGE_NAME_SUBMIT", 156,
                            &RLPadAuthFormViewController::onSubmitForm);
    (void)submit;
}

std::vector<std::shared_ptr<ui::TextField>> RLPadSignUpChangeUsernameViewController::orderedFields() const {
    return {usernameTextField.lock()};
}

// Goes through the return-key path, so an empty name is caught there and only takes the focus.
void RLPadSignUpChangeUsernameViewController::onSubmit() {
    if (auto field = usernameTextField.lock()) textFieldShouldReturn(*field);
}

// Replaces the base's handling: an empty field is given the focus explicitly, and a filled one
// goes straight to submitting. With a single field there is no other one to look for, so
// onSubmitForm is not needed.
bool RLPadSignUpChangeUsernameViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.text().empty()) {
        field.becomeFirstResponder();
        return false;
    }
    field.resignFirstResponder();
    submitting();
    return true;
}

// Does not check for an empty name itself. Both ways in do so first: onSubmitForm for the button
// and textFieldShouldReturn for the key.
void RLPadSignUpChangeUsernameViewController::submitting() {
    showLoadingIndicator();
    auto field = usernameTextField.lock();
    std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
    OstraUserInfo::changeUsername(
        Json{{"username", field ? field->text() : ""}},
        [weak](std::shared_ptr<OstraUserInfo>) {
            auto self = std::dynamic_pointer_cast<RLPadSignUpChangeUsernameViewController>(weak.lock());
            if (!self) return;
            self->updateUI();
            // Closes the whole panel instead of popping back, as the name was the last step of the
            // social sign-in.
            self->onDismiss();
        },
        [weak](const auto& message, const auto& error) { failWithToast(weak, message, error); });
}

// ---- Social web sign-in ----

std::shared_ptr<RLPadOAuthLoginViewController> RLPadOAuthLoginViewController::initWithDefaultView() {
    return initWithNibName<RLPadOAuthLoginViewController>(kNibName);
}

void RLPadOAuthLoginViewController::viewDidLoad() {
    OstraOauthLoginViewController::viewDidLoad();
    // Set after the base call, so this value stands whatever the base's viewDidLoad puts there.
    showHotUsers = false;
}

// Names OstraOAuthController explicitly, so a version in OstraOauthLoginViewController would be
// passed over.
void RLPadOAuthLoginViewController::vBack() { OstraOAuthController::vBack(); }

// The script runs after each finished load, because a network's sign-in can lead through several
// pages and each new page brings its own viewport tag.
void RLPadOAuthLoginViewController::webViewDidFinishLoad(ui::WebView& view) {
    OstraOauthLoginViewController::webViewDidFinishLoad(view);
    view.stringByEvaluatingJavaScriptFromString(kOAuthViewportScript);
}

// An answer that asks for a new name pushes that screen and leaves the panel open. Otherwise the
// answer must hold a user, who is signed in before the panel closes.
void RLPadOAuthLoginViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                    std::shared_ptr<OstraResponse> response) {
    hideWVProgressHUD();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (answer && core::boolValue(*answer, "need_change_name")) {
        if (auto storyboard = ui::Storyboard::storyboardWithName(pad::kMainStoryboard))
            if (auto screen = storyboard->instantiateViewControllerWithIdentifier(RLPadSignUpChangeUsernameViewController::kClassName))
                if (auto nav = navigationController()) nav->pushViewController(screen, true);
    } else {
        const Json* user = answer ? core::field(*answer, "user") : nullptr;
        // A missing response and a response without "user" are both turned into an error status
        // here, so they share the failure branch with a refused signedIn.
        auto status = user ? RLAuthService::shared()->signedIn(*user) : core::Status(core::Error("pad", 1, "no user"));
        if (!status) {
            core::logWarning("pad", "the status answer holds no user");
            showAlert(core::localized("ERROR_LOGIN_FAIL"), core::localized("ERROR_NETWORK_FAIL"));
            // Leaves the panel open with the page still there, and skips the sign-in event below.
            return;
        }
        // The session cookie is kept as every other sign-in keeps it.
        if (request) storeSignedInUser(OstraModel::sharedInstance()->currentUserInfo(), request->cookies);
        // Comes last, once the user and the request's cookies have been stored.
        pad::closeAuthPanelOf(sharedAs<ui::ViewController>());
    }
    // Reached after a completed sign-in and also when a new name is still to be chosen.
    outside::Analytics::event("SNS登陆", snsName, Json{{"方式", "Web"}});
}

void RLPadOAuthLoginViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                 std::shared_ptr<OstraResponse>) {
    // Only the progress display goes. The web page stays on the panel's stack, and a cancelled
    // request is handled the same way.
    hideWVProgressHUD();
}

void RLPadOAuthLoginViewController::cancelCallback(std::shared_ptr<OstraRequest>) { hideWVProgressHUD(); }
