/*
 * Builds the sign-up screen and takes a new user from typed fields to a signed-in account with an
 * optional avatar. Leaving a field starts its check, while the register button posts the account,
 * signs in with the same name and password, and then lays the avatar step over the form. The
 * answers come back through the two request callbacks, where the request's tag picks the step to
 * continue. An account that was made but not yet signed in is kept in signedUp_, so another press
 * repeats just the sign-in. The model's sign-in steps and loginBlock wait until the avatar step is
 * left through ok.
 */
#include "app/account/OstraUserRegisterViewController.h"

#include "app/account/AccountForm.h"
#include "app/account/AvatarPicking.h"
#include "app/account/DecorateFormField.h"
#include "app/account/OstraLogic.h"
#include "app/account/OstraSignIn.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/account/OstraUserLoginController.h"
#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+shadow.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

gfx::Color registerRgb(int r, int g, int b) { return gfx::Color::fromBytes(r, g, b); }

// What a live check escapes in the typed text.
constexpr const char* kCheckReserved = "!*'();:@&=+$,/?%#[] ";

}  // namespace

std::shared_ptr<OstraUserRegisterViewController> OstraUserRegisterViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraUserRegisterViewController>(kNibName);
    // The high z position draws this view's layer over its sibling layers, whatever order they
    // were added in.
    screen->view()->layer()->zPosition = 999;
    return screen;
}

// The observer is made in viewDidLoad, so a screen whose view never loaded has none to remove.
OstraUserRegisterViewController::~OstraUserRegisterViewController() {
    if (avatarFailureObserver_) core::NotificationCenter::defaultCenter()->removeObserver(avatarFailureObserver_);
}

// Registers a builder that makes the views in code each time the nib is asked for. The form is
// laid out in fixed points for a 320 point wide screen, while the background, scroll view and
// avatar step take the screen's size.
void OstraUserRegisterViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height();
        auto view = ui::View::create({0, 0, w, h});
        auto bg = ui::ImageView::create({0, 0, w, h});
        bg->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        bg->setContentMode(ui::ContentMode::ScaleAspectFill);
        auto sv = ui::ScrollView::create({0, 0, w, h});
        sv->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        // This button lies under the fields and over the background, so a tap that misses the
        // other controls lands on it and closes the keyboard. It must be added before them, or it
        // would take their taps.
        auto closer = ui::Button::create({0, 0, w, h});
        auto back = ui::Button::create({8, 24, 44, 44});
        auto email = ui::TextField::create({41, 180, 253, 40});
        auto name = ui::TextField::create({41, 236, 253, 40});
        auto password = ui::TextField::create({41, 292, 253, 40});
        // Marks and spinners sit at the right end of their field's plate.
        auto markFor = [](double y) { return ui::ImageView::create({266, y + 10, 20, 20}); };
        // A mark spans x 266 to 286, inside a field that spans 41 to 294, and is centred in its
        // height: the email field at 180 is 40 high, so its mark runs from 190 to 210.
        auto emailMark = markFor(180), nameMark = markFor(236), passwordMark = markFor(292);
        auto spinnerFor = [](double y) {
            auto spinner = ui::ActivityIndicator::withStyle(ui::ActivityIndicatorStyle::Gray);
            spinner->setFrame({266, y + 10, 20, 20});
            spinner->setHidesWhenStopped(true);
            return spinner;
        };
        // The spinners share the frames of the marks, so a mark is cleared when editing starts,
        // before a check can spin in the same place.
        auto emailSpinner = spinnerFor(180), nameSpinner = spinnerFor(236);
        auto reg = ui::Button::create({26, 352, 268, 44});
        // Automatic capitals and corrections would change an e-mail or a name as typed. The Next
        // key matches textFieldShouldReturn, which moves on to the following field.
        for (const auto& field : {email, name}) {
            field->autocapitalizationType = ui::TextAutocapitalizationType::None;
            field->autocorrectionType = ui::TextAutocorrectionType::No;
            field->returnKeyType = ui::ReturnKeyType::Next;
        }
        email->keyboardType = ui::KeyboardType::EmailAddress;
        password->secureTextEntry = true;
        password->returnKeyType = ui::ReturnKeyType::Join;
        // The avatar step, added over the form after the sign-in.
        auto step = ui::View::create({0, 0, w, h});
        // The step gets its children here but no superview. isAtAvatarStep reads exactly that, so
        // adding it to the view at this point would make the screen count as signed in from the
        // start.
        step->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto title = ui::Label::create({0, 120, w, 30});
        auto photo = ui::ImageView::create({w / 2 - 60, 170, 120, 120});
        auto upload = ui::Button::create({60, 310, w - 120, 40});
        auto done = ui::Button::create({26, 380, w - 52, 44});
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>{title, photo, upload, done})
            step->addSubview(sub);
        back->accessibilityLabel = "close";
        view->addSubview(sv);
        // The background and its logo ride with the form: lifted over the
        // keyboard, the whole column shows with the logo above it.
        for (const auto& sub :
             std::vector<std::shared_ptr<ui::View>>{bg, closer, back, email, name, password, emailMark, nameMark,
                                                    passwordMark, emailSpinner, nameSpinner, reg})
            sv->addSubview(sub);
        // Outlets and button actions are joined only when the owner is this screen; another owner
        // still gets the bare view.
        if (auto screen = nibOwner<OstraUserRegisterViewController>(owner)) {
            using C = OstraUserRegisterViewController;
            screen->sv = sv;
            screen->bgView = bg;
            screen->backBtn = back;
            screen->register_email = email;
            screen->register_username = name;
            screen->register_password = password;
            screen->email_verify = emailMark;
            screen->username_verify = nameMark;
            screen->password_verify = passwordMark;
            screen->emailActivity = emailSpinner;
            screen->usernameActivity = nameSpinner;
            screen->registerBtn = reg;
            screen->avatar_view = step;
            screen->avatar_title = title;
            screen->avatar_photo = photo;
            screen->avatar_upload = upload;
            screen->okBtn = done;
            const unsigned up = ui::ControlEventTouchUpInside;
            closer->addTarget(screen, &C::doCloseKeyboard, up);
            back->addTarget(screen, &C::backBtnClicked, up);
            reg->addTarget(screen, &C::doRegister, up);
            upload->addTarget(screen, &C::uploadPhoto, up);
            done->addTarget(screen, &C::ok, up);
        }
        return {ui::Value(view)};
    });
}

// Styles the outlets, then fixes the layout, then starts listening for failed uploads. Each outlet
// is tested before use, so a nib lacking one still loads.
void OstraUserRegisterViewController::viewDidLoad() {
    OstraViewControllerBasePhoto::viewDidLoad();
    showNavigationBar = false;
    auto self = sharedAs<OstraUserRegisterViewController>();
    const gfx::Color teal = registerRgb(74, 189, 204);
    view()->setBackgroundColor(teal);
    // The height chooses the background: 568 is above 500 and takes the -568h picture, 480 takes
    // the other. It also sets the scroll view's content height below.
    const double screenHeight = ui::Screen::mainScreen().bounds().height();
    if (bgView)
        bgView->setImage(
            NoCache::imageNamedWithoutCache(screenHeight > 500 ? "account_login-568h@2x.png" : "account_login@2x.png"));
    struct Field {
        std::shared_ptr<ui::TextField> field;
        const char* key;
    };
    for (const Field& f : {Field{register_email, "EMAILBOX"}, Field{register_username, "REGISTER_USERNAME"},
                           Field{register_password, "REGISTER_PASSWORD"}}) {
        if (!f.field) continue;
        f.field->placeholder = core::localized(f.key);
        f.field->setFont(Gotham::gothamBookWithSize(14, false));
        Shadow::addBottomBorder(f.field);
        DecorateFormField(f.field);
        // As the delegate of all three fields, the screen learns when one is entered, left or
        // returned from, which drives the marks, the live checks and the lifting of the form.
        f.field->setDelegate(self);
    }
    if (sv) {
        // The form stays still until a field is edited; textFieldDidBeginEditing turns scrolling
        // on.
        sv->scrollEnabled = false;
        sv->setDelegate(self);
        sv->showsVerticalScrollIndicator = false;
        // The content is 120 points taller than the screen, for example 688 on a 568 point screen,
        // which leaves room to move the form up.
        sv->setContentSize({320, screenHeight + 120});
    }
    if (registerBtn) {
        registerBtn->setTitleColor(registerRgb(46, 157, 171));
        registerBtn->setTitleColor(registerRgb(22, 131, 145), ui::ControlStateHighlighted);
        registerBtn->titleLabel()->setFont(Gotham::defaultWithSize(20));
        Localization::setLocalizedTitle(*registerBtn, "REGISTER");
        registerBtn->setBackgroundColor(gfx::Color::white());
    }
    if (backBtn) backBtn->setImage(ui::imageNamed("account_close.png"));
    // The step is laid over the form, so it needs a solid colour of its own to hide what is
    // beneath.
    if (avatar_view) avatar_view->setBackgroundColor(teal);
    if (avatar_photo) {
        avatar_photo->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar_photo->setBackgroundColor(registerRgb(92, 92, 92).withAlpha(0.3));
        Shadow::round(avatar_photo);
    }
    if (avatar_upload) {
        Localization::setLocalizedTitle(*avatar_upload, "UPLOAD_AVATAR");
        avatar_upload->setTitleColor(gfx::Color::white());
        avatar_upload->titleLabel()->setFont(Gotham::defaultWithSize(18));
        Shadow::setBorderColor(avatar_upload, gfx::Color::white(), 1);
    }
    if (okBtn) {
        Localization::setLocalizedTitle(*okBtn, "DONE");
        okBtn->setTitleColor(registerRgb(46, 157, 171));
        okBtn->titleLabel()->setFont(Gotham::defaultWithSize(20));
        okBtn->setBackgroundColor(gfx::Color::white());
    }
    if (avatar_title) {
        avatar_title->setFont(Gotham::defaultBoldWithSize(20));
        avatar_title->textColor = gfx::Color::white();
        avatar_title->setBackgroundColor(gfx::Color::clear());
        avatar_title->textAlignment = ui::TextAlignment::Center;
        avatar_title->setText(core::localized("UPLOAD_AVATAR"));
    }
    if (sv) account::lowerFormOnTallScreen(*sv, backBtn);
    // The background fills the screen, lowered form or not.
    if (bgView) bgView->setFrame(view()->bounds());
    // Read after the form has been lowered, since that call is handed the button and may move it.
    // scrollViewDidScroll works out the button's place from this value.
    if (backBtn) backButtonTop_ = backBtn->frame().y();
    // The notification center keeps the block. A strong pointer in it would keep the screen alive,
    // and the destructor that removes the observer would never run.
    std::weak_ptr<OstraUserRegisterViewController> weak = self;
    avatarFailureObserver_ = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_NOTIFICATION_AVATAR_UPLOAD_FAILED, nullptr, [weak](const core::Notification&) {
            if (auto screen = weak.lock()) screen->avatarUploadFailed();
        });
}

// Each time the screen shows, also after something presented over it closes, the keyboard is down
// and the form is back in place.
void OstraUserRegisterViewController::viewWillAppear(bool animated) {
    OstraViewControllerBasePhoto::viewWillAppear(animated);
    doCloseKeyboard();
}

// ---- Form ----

void OstraUserRegisterViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // The old mark judged a text that may now change, so it goes along with its spinner. A new
    // verdict comes when editing ends.
    if (&field == register_email.get()) {
        setMark(email_verify, nullptr);
        if (emailActivity) emailActivity->stopAnimating();
    } else if (&field == register_username.get()) {
        setMark(username_verify, nullptr);
        if (usernameActivity) usernameActivity->stopAnimating();
    } else if (&field == register_password.get()) {
        setMark(password_verify, nullptr);
    }
    if (!sv) return;
    sv->scrollEnabled = true;
    // The field and the whole sign-up button above the keyboard; the logo
    // rises with the fields, which may go up to the status bar.
    if (!registerBtn || !register_email) return;
    const double statusBar = ui::Application::sharedApplication()->statusBarFrame().maxY();
    // The computed offset is applied with animation. The movement reaches scrollViewDidScroll,
    // which keeps the close button in place meanwhile.
    sv->setContentOffset({0, account::liftOverKeyboard(*sv, field, *registerBtn, *register_email, statusBar,
                                                       account::kKeyboardGap)},
                         true);
}

// Runs whenever a field loses focus: through the Next key, a tap on another field, or
// doCloseKeyboard. The e-mail and the name are checked by the server, the password on the spot.
void OstraUserRegisterViewController::textFieldDidEndEditing(ui::TextField& field) {
    if (&field == register_email.get())
        verifyEmail();
    else if (&field == register_username.get())
        verifyUsername();
    else
        verifyPassword();
}

// Moving the focus ends editing in the field being left, so the Next key also starts that field's
// check. The password's key acts as the register button.
bool OstraUserRegisterViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == register_email.get()) {
        if (register_username) register_username->becomeFirstResponder();
    } else if (&field == register_username.get()) {
        if (register_password) register_password->becomeFirstResponder();
    } else if (&field == register_password.get()) {
        doRegister();
    }
    return true;
}

void OstraUserRegisterViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    account::keepFormFromPullingDown(scrollView);
    // The close button keeps its place on the screen, however far the form rises.
    if (backBtn && &scrollView == sv.get()) {
        // The button is inside the scroll view and would rise with the form. With a top of 24 and
        // an offset of 90 it is set to 114 in the content, which shows at 24 on the screen. Adding
        // to the stored top, not to the current frame, keeps repeated calls from piling up.
        const auto f = backBtn->frame();
        backBtn->setFrame({f.x(), backButtonTop_ + scrollView.contentOffset().y, f.width(), f.height()});
    }
}

// Ending the editing calls textFieldDidEndEditing for the active field, so closing the keyboard
// can start a live check.
void OstraUserRegisterViewController::doCloseKeyboard() {
    view()->endEditing(true);
    if (sv) account::scrollFormBack(*sv);
}

// A null image name clears the mark, as when editing starts or the password is empty.
void OstraUserRegisterViewController::setMark(const std::shared_ptr<ui::ImageView>& mark, const char* image) {
    if (mark) mark->setImage(image ? NoCache::imageNamedWithoutCache(image) : nullptr);
}

// ---- Live checks ----

void OstraUserRegisterViewController::startCheck(const std::string& text, const char* path, const char* key, int tag,
                                                 const std::shared_ptr<ui::ActivityIndicator>& activity) {
    // An empty field sends nothing and keeps the blank mark it got when editing began.
    if (text.empty()) return;
    if (activity) activity->startAnimating();
    // Drops the field's earlier check, so an answer about an old text does not mark the new one.
    // It has to come before the new request starts, because both carry the same tag. The e-mail
    // and the name have different tags and can be checked side by side.
    if (accessor()) accessor()->cancelRequestByTag(tag);
    // Escaping keeps typed characters from being read as part of the query: the name "a&b c" is
    // sent as "username=a%26b%20c", where a bare "&" would end the value after "a".
    auto request =
        requestWithUrl(ostraAPIBase() + "/" + path + "?" + key + "=" + core::percentEscape(text, kCheckReserved));
    request->tag = tag;
    startAsyncRequest(request);
}

// The answer arrives under kCheckEmailTag: succeedCallback sets the correct mark, failCallback the
// wrong one. A missing field counts as empty. verifyUsername works the same way under its own tag.
void OstraUserRegisterViewController::verifyEmail() {
    startCheck(register_email ? register_email->text() : "", "accounts/check_email/", "email", kCheckEmailTag,
               emailActivity);
}

void OstraUserRegisterViewController::verifyUsername() {
    startCheck(register_username ? register_username->text() : "", "accounts/check_username/", "username",
               kCheckUsernameTag, usernameActivity);
}

// Needs no request, so the mark is set at once: none for an empty text, otherwise correct or wrong
// by length.
void OstraUserRegisterViewController::verifyPassword() {
    const std::string text = register_password ? register_password->text() : std::string();
    setMark(password_verify, text.empty()                          ? nullptr
                             : account::isLongEnoughPassword(text) ? kCorrectImage
                                                                   : kWrongImage);
}

// ---- Sign-up and the sign-in after it ----

void OstraUserRegisterViewController::doRegister() {
    // Closing the keyboard first ends the editing, so the field being left still gets its check.
    // The sign-up does not wait for the live checks or look at their marks; it makes its own tests
    // below.
    doCloseKeyboard();
    const std::string email = register_email ? register_email->text() : std::string();
    const std::string name = register_username ? register_username->text() : std::string();
    const std::string password = register_password ? register_password->text() : std::string();
    // This test comes before those on the fields, because the retry uses the stored name and
    // password, whatever the fields hold by now. Posting the sign-up again would ask for an
    // account that already exists.
    if (signedUp_) {
        // The account exists: only the sign-in is tried again.
        showWVProgressHUD0();
        signIn(*signedUp_);
        return;
    }
    // The tests run from missing text to short password to unusable password, and the first that
    // fails shows its alert and returns. All of them come before the progress display, so none
    // leaves it on the screen.
    if (email.empty() || name.empty() || password.empty()) {
        RLAlertView::showWithTitle(core::localized("ALERT_DEFAULT_TITLE"),
                                   core::localized("REGISTER_NOT_INPUT_ALL_FIELDS"), core::localized("GOT_IT"), {},
                                   nullptr, nullptr);
        return;
    }
    // The field promises 6 characters or more: a shorter password makes no account.
    if (!account::isLongEnoughPassword(password)) {
        setMark(password_verify, kWrongImage);
        RLAlertView::showWithTitle(core::localized("ALERT_DEFAULT_TITLE"), core::localized("REGISTER_PASSWORD"),
                                   core::localized("GOT_IT"), {}, nullptr, nullptr);
        return;
    }
    // The result is the text key of the problem, or nothing when the password can be used.
    if (auto problem = account::unusablePasswordKey(password)) {
        setMark(password_verify, kWrongImage);
        RLAlertView::showWithTitle(core::localized("ALERT_DEFAULT_TITLE"), core::localized(*problem),
                                   core::localized("GOT_IT"), {}, nullptr, nullptr);
        return;
    }
    // The display stays up through both requests: a successful sign-up leaves it on for the
    // sign-in that follows, and the sign-in's answer or a failure takes it down.
    showWVProgressHUD0();
    auto request = requestWithUrl(ostraAPIBase() + "/accounts/signup/");
    request->setPostValue(email, "email");
    request->setPostValue(name, "username");
    request->setPostValue(password, "password");
    request->tag = kSignUpTag;
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    startAsyncRequest(request);
}

// Used right after the sign-up and for a later retry. The answer comes to this screen's callbacks
// under kSignInTag.
void OstraUserRegisterViewController::signIn(const Credentials& credentials) {
    account::startPasswordSignIn(*this, credentials.username, credentials.password, kSignInTag);
}

void OstraUserRegisterViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                      std::shared_ptr<OstraResponse> response) {
    if (!request) return;
    switch (request->tag) {
    case kCheckEmailTag:
        // Success of the request is itself the verdict; the body of the answer is not read.
        setMark(email_verify, kCorrectImage);
        if (emailActivity) emailActivity->stopAnimating();
        return;
    case kCheckUsernameTag:
        setMark(username_verify, kCorrectImage);
        if (usernameActivity) usernameActivity->stopAnimating();
        return;
    case kSignUpTag: {
        outside::Analytics::event("注册成功");
        Credentials account{register_username ? register_username->text() : "",
                            register_password ? register_password->text() : ""};
        // Stored before the sign-in starts, so if that fails, the next press of the register
        // button goes straight to the sign-in.
        signedUp_ = account;
        signIn(account);
        return;
    }
    case kSignInTag: {
        auto user = signedInUserFromAnswer(response ? response->responseDictionary() : nullptr);
        hideWVProgressHUD();
        // A request can succeed and still carry no user. The form then stays, and signedUp_ lets
        // the register button try the sign-in again.
        if (!user) {
            core::logWarning("OstraUserRegisterViewController", "the sign-in answer is no user");
            showAlert(core::localized("ERROR_LOGIN_FAIL"), core::localized("ERROR_NETWORK_FAIL"));
            return;
        }
        // The user and the request's cookies are stored before the avatar step shows, because the
        // upload and ok both come after the sign-in. The model's userDidLogin is left to ok.
        storeSignedInUser(user, request->cookies);
        loginDone();
        return;
    }
    default:
        return;
    }
}

void OstraUserRegisterViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                   std::shared_ptr<OstraResponse> response) {
    if (!request) return;
    hideWVProgressHUD();
    // A failed sign-up or sign-in ends here with the typed texts untouched. What follows is for
    // the two live checks.
    if (request->tag != kCheckEmailTag && request->tag != kCheckUsernameTag) return;
    const bool email = request->tag == kCheckEmailTag;
    setMark(email ? email_verify : username_verify, kWrongImage);
    if (auto activity = email ? emailActivity : usernameActivity) activity->stopAnimating();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // The server's prompt serves as a key for the localized text. Without an answer or a prompt,
    // the wrong mark is the sole sign of the failure.
    const std::string prompt = answer ? core::stringValue(*answer, "prompt") : std::string();
    if (!prompt.empty()) ui::Toast::show(core::localized(prompt), ui::ToastPosition::Top, 2000);
}

// ---- The avatar step ----

void OstraUserRegisterViewController::loginDone() {
    // Ends the sign-in by covering the form instead of closing the screen. The step was built to
    // the main screen's size, so it is first fitted to the view as it is now. The caller's block
    // does not run yet.
    if (!avatar_view) return;
    avatar_view->setFrame(view()->bounds());
    view()->addSubview(avatar_view);
}

// Being in the view tree is the state itself, so there is no separate flag to keep in step with
// it.
bool OstraUserRegisterViewController::isAtAvatarStep() const {
    return avatar_view && avatar_view->superview() != nullptr;
}

void OstraUserRegisterViewController::uploadPhoto() {
    account::showAvatarSourceSheet(sharedAs<OstraUserRegisterViewController>());
}

// The photo shows at once, without waiting for the upload to finish; avatarUploadFailed takes it
// away again if the upload fails. Without a photo, the picture shown so far stays. The upload is
// run by an operation of the shared OstraLogic, not by this screen.
void OstraUserRegisterViewController::photo_taken(ui::ImagePtr photo, std::optional<core::Date> date,
                                                  geo::Coordinate location, bool fromExif,
                                                  const std::optional<Json>& metadata) {
    OstraViewControllerBasePhoto::photo_taken(photo, date, location, fromExif, metadata);
    if (!photo) return;
    OstraLogic::sharedInstance()->uploadAvatarOp()->uploadAvatar(*photo);
    if (avatar_photo) avatar_photo->setImage(photo);
}

// Leaves the plain round placeholder as it was before a photo was picked. The step stays open, so
// the user can pick again or finish without an avatar.
void OstraUserRegisterViewController::avatarUploadFailed() {
    if (avatar_photo) avatar_photo->setImage(nullptr);
}

void OstraUserRegisterViewController::ok() {
    // Keep this screen until the end: the blocks may release it.
    auto self = sharedAs<OstraUserRegisterViewController>();
    // Both links are read before anything closes, since dismissing breaks the chain. If a root
    // screen shows the sign-in screen and that shows this one, presenter is the sign-in screen and
    // below is the root. This screen then goes without animation and the sign-in screen with it.
    // When the presenter is some other screen, it stays.
    auto presenter = presentingViewController();
    auto below = presenter ? presenter->presentingViewController() : nullptr;
    if (presenter) presenter->dismissViewControllerAnimated(false);
    // The sign-in screen this one was opened from goes too.
    if (below && std::dynamic_pointer_cast<OstraUserLoginController>(presenter))
        below->dismissViewControllerAnimated(true);
    auto model = OstraModel::sharedInstance();
    // The model's sign-in steps come before the block, so the caller's continued action finds them
    // done.
    model->userDidLogin();
    // The local copy keeps the block alive while it runs, even if it clears or replaces
    // loginBlock.
    if (auto block = loginBlock) block(model->currentUserInfo());
    // Comes last, after the screens have been told to close and the caller's block has run.
    if (model->shouldShowHotUsersForOldUsers()) model->showHotusersForOldUsers();
}

void OstraUserRegisterViewController::backBtnClicked() {
    // Once signed in, leaving finishes the sign-in as the done button does.
    if (isAtAvatarStep()) {
        ok();
        return;
    }
    // Before the avatar step, this closes just this screen: the presenter stays, and neither
    // userDidLogin nor loginBlock runs.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
