#pragma once
// The tablet's sign-in flow, inside the side panel of whichever screen
// asked for it ("RLLeftPanel.EmbedSegueAuth" embeds an
// RLPadNavigationController whose first screen is the sign-in screen):
// sign-in, sign-up (pushed), the avatar step after a sign-up, the new user
// name after a social sign-in that needs one, and the social web sign-in.
// Every end closes the panel through the host (the parent of the panel's
// navigation controller, RLPadAuthHost). Requests go through the user
// class methods, which store the user and post VNOTIFICATION_AUTH_DID_SIGNIN.
//
// Fields: the first empty field in the form's order takes the focus before
// anything is sent; return in an empty field keeps the focus; failures toast
// the server's "prompt" (or the network text) and keep the fields as typed.
//
// Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "app/account/OstraOauthLoginViewController.h"
#include "app/shell/RLViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class ImageView;
class Label;
}

// What the sign-in screens share: their fields, the focus rule, the close
// and the social sign-in buttons.
class RLPadAuthFormViewController : public RLViewController, public ui::TextFieldDelegate {
public:
    static std::string storyboardName();

    // The fields in the order their emptiness is checked.
    virtual std::vector<std::shared_ptr<ui::TextField>> orderedFields() const = 0;
    // The first empty field, or nullptr when all hold text.
    std::shared_ptr<ui::TextField> textFieldShouldBecomeFirstResponder() const;
    // How many fields hold text.
    int filledFieldCount() const;
    // The form's action (sign in, sign up, submit).
    virtual void submitForm() = 0;
    // Runs the form: the first empty field takes the focus, else submitForm.
    void onSubmitForm();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void loadData() override {}
    bool shouldShowLoadingIndicator() override { return false; }

    // Sends hideAuthView to the panel's host.
    virtual void onDismiss();
    // Social sign-in: through the network's app when it can, else its web
    // sign-in page pushed on the panel's stack (QQ always).
    void onSina();
    void onTencent();
    void onQQ();
    // What a sign-in through a network's app does once it succeeded.
    virtual void socialSignInDone() { onDismiss(); }

protected:
    // A field of the form, under the previous one.
    std::shared_ptr<ui::TextField> addField(const std::string& placeholderKey, double y, bool secure);
    // The title, the close button and the social buttons at `socialY`.
    void addChrome(const std::string& titleKey, double socialY);
    std::shared_ptr<ui::Button> addButton(const std::string& titleKey, double y, void (RLPadAuthFormViewController::*action)());
    void pushWebSignIn(const std::string& network);
    void prepareAppSignOn();
};

class RLPadSignInViewController : public RLPadAuthFormViewController {
public:
    static constexpr const char* kClassName = "RLPadSignInViewController";
    static constexpr const char* kSignUpSegue = "RLPadSegueSignUp";
    static constexpr const char* kChangeNameSegue = "RLPadSegueSignUpChangUsername";
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::TextField> usernameTextField;
    std::weak_ptr<ui::TextField> passwordTextField;

    void loadView() override;
    std::vector<std::shared_ptr<ui::TextField>> orderedFields() const override;
    // Done when a field holds text, else Next.
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void onSignIn() { onSubmitForm(); }
    void submitForm() override { signIn(); }
    void signIn();
    void didSignIn() { onDismiss(); }
    void onSignUp();
};

class RLPadSignUpViewController : public RLPadAuthFormViewController {
public:
    static constexpr const char* kClassName = "RLPadSignUpViewController";
    static constexpr const char* kAvatarSegue = "RLPadSegueSignUpAvatar";
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::TextField> emailTextField;
    std::weak_ptr<ui::TextField> usernameTextField;
    std::weak_ptr<ui::TextField> passwordTextField;
    // Under the form: why it was not sent; hidden while there is nothing to say.
    std::weak_ptr<ui::Label> noticeLabel;

    void loadView() override;
    // User name, password, e-mail.
    std::vector<std::shared_ptr<ui::TextField>> orderedFields() const override;
    // Join when two fields hold text, else Next.
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void onSignUp() { onSubmitForm(); }
    void submitForm() override { signUp(); }
    // A password shorter than its field asks for (PAD_FIELD_NEW_PASSWORD):
    // the notice under the form says it is too short, the field takes the
    // focus and nothing is sent.
    void signUp();
    void didSignUp();
    void onBack() override;
};

class RLPadSignUpAvatarViewController : public RLViewController {
public:
    static constexpr const char* kClassName = "RLPadSignUpAvatarViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::weak_ptr<ui::ImageView> avatarImageView;
    std::weak_ptr<ui::Button> choosePhotoButton;
    // Closes the panel: "Later" until a photo is picked, then "Done".
    std::weak_ptr<ui::Button> finishButton;

    void loadView() override;
    bool shouldShowLoadingIndicator() override { return false; }
    void onChoosePhoto();
    // Uploads the photo through the process's avatar upload and shows it.
    void didPickPhoto(ui::ImagePtr image, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                      const std::optional<Json>& metadata) override;
    // The step is optional: closes the panel, signed in.
    void onDismiss();
};

class RLPadSignUpChangeUsernameViewController : public RLPadAuthFormViewController {
public:
    static constexpr const char* kClassName = "RLPadSignUpChangeUsernameViewController";
    std::string className() const override { return kClassName; }

    std::weak_ptr<ui::TextField> usernameTextField;

    void loadView() override;
    std::vector<std::shared_ptr<ui::TextField>> orderedFields() const override;
    void onSubmit();
    bool textFieldShouldReturn(ui::TextField& field) override;
    void submitForm() override { submitting(); }
    void submitting();
};

// The social web sign-in inside the panel: no recommended users afterwards,
// a page sized for the panel, and its status answer either pushes the new
// name screen or signs the user in (keeping the session cookie) and closes
// the panel.
class RLPadOAuthLoginViewController : public OstraOauthLoginViewController {
public:
    static constexpr const char* kClassName = "RLPadOAuthLoginViewController";
    std::string className() const override { return kClassName; }
    static std::shared_ptr<RLPadOAuthLoginViewController> initWithDefaultView();

    void viewDidLoad() override;
    void vBack() override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
};

namespace pad {
// The host of the panel `screen` sits in (the parent of its navigation
// controller), asked to close it; false when there is none.
bool closeAuthPanelOf(const std::shared_ptr<ui::ViewController>& screen);
}  // namespace pad
