/*
 * Builds the password form, asks the server which kind of account it is for, checks what was typed
 * and posts the change. The server's answer goes into a process-wide flag, which updateUI turns
 * into the state of the old-password field and which the Save and forgot-password handlers read.
 * loadView has to run before viewDidLoad, which uses the fields and the button without null
 * checks. Replies hold the screen weakly, so one that arrives after the screen is gone still
 * updates the flag or shows its toast but skips the screen.
 */
#include "app/account/RLSettingsPasswordViewController.h"

#include "app/account/AccountForm.h"
#include "app/account/AccountScreenNames.h"
#include "app/account/SettingsSupport.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ScreenOpening.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"
#include "platform/core/ResettableValue.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "app/widgets/OstraViewFactory.h"

namespace {

// Starts as false, so an account counts as having a password until a reply says otherwise. The
// object is allocated once and not deleted, so it stays usable for code that runs during process
// exit.
core::ResettableValue<bool>& noUsablePasswordFlag() {
    static auto& flag = *new core::ResettableValue<bool>(false);
    return flag;
}

void passwordToast(const std::string& text) {
    if (!text.empty()) ui::Toast::show(text, ui::ToastPosition::Center, 2000);
}

}  // namespace

bool RLSettingsPasswordViewController::noUsablePassword() { return noUsablePasswordFlag().get(); }

void RLSettingsPasswordViewController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const double w = bounds.width();
    auto root = ui::View::create({0, 0, w, bounds.height() - 64});
    root->setBackgroundColor(gfx::Color::fromBytes(240, 238, 232));
    oldPass = account::makeSettingsField(20, w, "USER_SETTING_OLD_PASSWORD");
    // These two get no text here; viewDidLoad sets their placeholders.
    userNewPassword = account::makeSettingsField(72, w, "");
    againPass = account::makeSettingsField(117, w, "");
    // Each field starts masked. updateUI unmasks the old one when it shows a user name instead of
    // a password.
    for (const auto& field : {oldPass, userNewPassword, againPass}) {
        field->secureTextEntry = true;
        root->addSubview(field);
    }
    errorLabel = ui::Label::create({15, 166, w - 30, 20});
    errorLabel->setFont(gfx::Font::systemFontOfSize(12));
    errorLabel->textColor = gfx::Color::fromBytes(196, 50, 78);
    root->addSubview(errorLabel);
    // The button ends at w - 175 + 160 = w - 15, the same right edge as the error label, and its
    // title is right-aligned to meet that edge.
    forgotButton = ui::Button::create({w - 175, 190, 160, 30});
    forgotButton->setTitle(core::localized("USER_SETTING_FORGOT_PASSWORD"));
    forgotButton->setTitleColor(gfx::Color::fromBytes(74, 189, 204));
    forgotButton->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    forgotButton->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
    root->addSubview(forgotButton);
    // Above the view until showErrorMessage slides it in.
    tipView = ui::View::create({0, -44, w, 44});
    tipView->setBackgroundColor(gfx::Color::fromBytes(196, 50, 78).withAlpha(0.9));
    root->addSubview(tipView);
    setView(root);
}

void RLSettingsPasswordViewController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto self = sharedAs<RLSettingsPasswordViewController>();
    setTitle(core::localized("USER_SETTING_EDIT_PASSWORD"));
    // The bar button belongs to this screen's navigation item, so a strong pointer in its handler
    // would make a cycle that keeps the screen alive.
    std::weak_ptr<RLSettingsPasswordViewController> weak = self;
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle(core::localized("SAVE"), ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->onSaveBtn();
        }));
    auto back = OstraViewFactory::backButton();
    back->addTarget(self, &RLSettingsPasswordViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
    userNewPassword->placeholder = core::localized("USER_SETTING_NEW_PASSWORD");
    againPass->placeholder = core::localized("USER_SETTING_AGAIN_PASSWORD");
    // As delegate the screen applies the length limit and closes the keyboard on Return, for the
    // three fields alike.
    for (const auto& field : {oldPass, userNewPassword, againPass}) field->setDelegate(self);
    forgotButton->addTarget(self, &RLSettingsPasswordViewController::onForgotBtn, ui::ControlEventTouchUpInside);
    // Comes last because the reply ends in updateUI, which works on the fields prepared above.
    changeUserLoginType();
}

void RLSettingsPasswordViewController::configUI() { RLViewController::configUI(); }

// Shows the old field as the flag says.
void RLSettingsPasswordViewController::updateUI() {
    RLViewController::updateUI();
    // The field does not exist until loadView has run, so an earlier update has nothing to change.
    if (!oldPass) return;
    if (noUsablePassword()) {
        auto user = OstraModel::sharedInstance()->currentUserInfo();
        oldPass->setEnabled(false);
        oldPass->setText(user ? user->userName : std::string());
        oldPass->secureTextEntry = false;
    } else {
        // The text is left alone here, so a password typed before the server's reply arrives is
        // not lost.
        oldPass->setEnabled(true);
        oldPass->secureTextEntry = true;
    }
}

void RLSettingsPasswordViewController::changeUserLoginType() {
    std::weak_ptr<RLSettingsPasswordViewController> weak = sharedAs<RLSettingsPasswordViewController>();
    RLInterfaceManager::shared()->get(
        "accounts/change_password/", Json::object(),
        [weak](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            // Without a boolean the flag stays as it was.
            auto it = json.is_object() ? json.find("has_usable_password") : json.end();
            // The flag is the negation of the answer: "has_usable_password" false sets it to true.
            // It is set before the screen is looked up, so the answer is kept even if the user has
            // already left.
            if (json.is_object() && it != json.end() && it->is_boolean()) noUsablePasswordFlag().set(!it->get<bool>());
            if (auto screen = weak.lock()) screen->updateUI();
        },
        [](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            // A failure leaves the flag and the fields as they were, and without a message it
            // passes silently.
            if (message) passwordToast(core::localized(*message));
        });
}

void RLSettingsPasswordViewController::showValidationError(const std::string& key) {
    const std::string text = core::localized(key);
    if (errorLabel) errorLabel->setText(text);
    passwordToast(text);
}

// The checks run from the top field down and stop at the first failure, so one message is shown at
// a time. The strength of the new password is looked at only once both entries match.
void RLSettingsPasswordViewController::onSaveBtn() {
    if (!OstraModel::sharedInstance()->currentUserInfo()) return;
    // Without a usable password the old field is disabled and filled by updateUI, so asking the
    // user to fill it in would make no sense.
    const bool usable = !noUsablePassword();
    if (usable && oldPass->text().empty()) return showValidationError("USER_SETTING_MISS_OLDPASS");
    if (userNewPassword->text().empty()) return showValidationError("USER_SETTING_MISS_NEWPASS");
    if (againPass->text().empty()) return showValidationError("USER_SETTING_MISS_AGAINPASS");
    if (userNewPassword->text() != againPass->text()) return showValidationError("USER_SETTING_TWO_PASS_NO_SAME");
    // The helper yields a text key when the password cannot be used and nothing when it can, so an
    // empty result lets the request go out.
    if (auto problem = account::unusablePasswordKey(userNewPassword->text())) return showValidationError(*problem);
    std::weak_ptr<RLSettingsPasswordViewController> weak = sharedAs<RLSettingsPasswordViewController>();
    RLInterfaceManager::shared()->post(
        "accounts/change_password/",
        Json{{"old_password", oldPass->text()},
             {"new_password", userNewPassword->text()},
             {"new_password_confirm", againPass->text()}},
        [weak](const std::shared_ptr<RLJSONRequestOperation>&, Json&) {
            // The toast does not depend on the screen, so the user learns of the change even after
            // leaving; only the step back needs the screen alive.
            passwordToast(core::localized("USER_SETTING_EDIT_PASS_OK"));
            if (auto screen = weak.lock()) screen->onBack();
        },
        [](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            // The server's message is passed through the localization lookup like a key, and the
            // fixed key takes its place when there is no message.
            passwordToast(core::localized(message.value_or("USER_SETTING_EDIT_PASS_ERROR")));
        });
}

void RLSettingsPasswordViewController::onForgotBtn() {
    // An account without a password of its own has none to reset, so the tap is ignored.
    if (noUsablePassword()) return;
    auto browser = shell::makeScreen(kWebScreenName, {{"url", ui::Value(ostraWebBase() + "/accounts/reset_password/")}});
    if (!browser) return;
    auto nav = RLNavigationController::create(browser);
    nav->navigationBar()->translucent = false;
    if (auto visible = OstraModel::sharedInstance()->visibleViewController())
        (void)visible->presentViewController(nav, true);
    // Recorded only when the browser screen could be made; the early returns above skip it.
    outside::Analytics::event("找回密码");
}

// The banner is 44 high, so a centre of -22 puts it just above the top edge and 22 brings it fully
// into view. Position and alpha are set first so that each run starts from the same state.
void RLSettingsPasswordViewController::showErrorMessage() {
    if (!tipView) return;
    ui::Point center = tipView->center();
    center.x = view()->center().x;
    center.y = -22;
    tipView->setCenter(center);
    tipView->setAlpha(1);
    // The animation blocks hold the banner itself and not the screen, so the chain can finish
    // after the screen is released.
    auto tip = tipView;
    ui::Animation::animate(
        1.0, [tip] { tip->setCenter({tip->center().x, 22}); },
        [tip](bool) {
            // The slight fade from 1 to 0.9 serves as the waiting time: its completion starts the
            // slide out, after which alpha returns to 1.
            ui::Animation::animate(
                3.0, [tip] { tip->setAlpha(0.9); },
                [tip](bool) {
                    ui::Animation::animate(
                        1.0, [tip] { tip->setCenter({tip->center().x, -22}); }, [tip](bool) { tip->setAlpha(1); });
                });
        });
}

// Return only puts the keyboard away; it does not save.
bool RLSettingsPasswordViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Measures the text as it would be after the edit, so replacing or deleting still works in a full
// field. With 40 units present, swapping 3 for 3 gives 40 and passes, while adding one gives 41
// and is refused. A character outside the basic plane, such as most emoji, counts as two.
bool RLSettingsPasswordViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                     const std::string& replacement) {
    return ui::utf16Length(ui::replacingCharacters(field.text(), range, replacement)) <= kMaxLength;
}
