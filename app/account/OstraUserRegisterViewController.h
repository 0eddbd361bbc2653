#pragma once
// The sign-up screen: e-mail, user name and password, checked while the
// user types, then the sign-up, one automatic password sign-in with the
// same name and password, and a last step that offers an avatar.
//
// Live checks run when a field ends editing: an e-mail or user name that
// is not empty is asked about (GET "accounts/check_email/?email=" or
// "accounts/check_username/?username=", the text escaped, tags 1 and 2; a
// check of the same tag still running is cancelled first) and marked
// "correct.png" or, with the server's prompt as a top toast, "wrong.png".
// A password of 6 or more characters is marked "correct.png", a shorter
// one "wrong.png". Editing a field again clears its mark and stops its
// spinner. While a field is edited the form, its background and logo with
// it, rises until the field and the whole sign-up button are above the
// keyboard; the close button keeps its place on the screen.
//
// Register: an empty field shows REGISTER_NOT_INPUT_ALL_FIELDS and sends
// nothing; so does a password shorter than the field asks for, with the
// field's own words (REGISTER_PASSWORD). Otherwise POST "accounts/signup/" (tag 0), and on its success
// POST "accounts/login/" (tag 3). A failure of either shows the request's
// alert and keeps the form as typed. Once the account exists, Register
// tries only the sign-in again (with the name and password that signed
// up), never a second sign-up.
//
// After the sign-in the user and the "sessionid" cookie are stored
// (OstraSignIn.h) and the avatar step covers the form; a photo picked there
// is uploaded by OstraUploadAvatarOperation and shown at once (the empty
// picture comes back when the upload fails). `ok` (or Back during that
// step) closes this screen at once and the sign-in screen under it
// animated, then runs the model's sign-in steps, loginBlock with the user,
// and the recommended-users guide when the model asks for it.
//
// Main loop only. Made by initWithDefaultView (nib "OstraUserRegisterView").
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/photo/OstraViewControllerBasePhoto.h"
#include "app/shell/SignInScreen.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace ui {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
}  // namespace ui
class OstraUserInfo;

class OstraUserRegisterViewController : public OstraViewControllerBasePhoto,
                                        public SignInScreen,
                                        public ui::TextFieldDelegate,
                                        public ui::ScrollViewDelegate {
public:
    static constexpr const char* kClassName = "OstraUserRegisterViewController";
    static constexpr const char* kNibName = "OstraUserRegisterView";
    enum Tag : int { kSignUpTag = 0, kCheckEmailTag = 1, kCheckUsernameTag = 2, kSignInTag = 3 };
    static constexpr const char* kCorrectImage = "correct.png";
    static constexpr const char* kWrongImage = "wrong.png";

    using LoginBlock = std::function<void(const std::shared_ptr<OstraUserInfo>& user)>;

    static std::shared_ptr<OstraUserRegisterViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }
    ~OstraUserRegisterViewController() override;

    // ---- Outlets ----
    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<ui::TextField> register_email, register_username, register_password;
    std::shared_ptr<ui::ImageView> email_verify, username_verify, password_verify;
    std::shared_ptr<ui::ActivityIndicator> emailActivity, usernameActivity;
    std::shared_ptr<ui::Button> backBtn, registerBtn;
    std::shared_ptr<ui::ImageView> bgView;
    std::shared_ptr<ui::View> avatar_view;
    std::shared_ptr<ui::ImageView> avatar_photo;
    std::shared_ptr<ui::Button> avatar_upload, okBtn;
    std::shared_ptr<ui::Label> avatar_title;

    LoginBlock loginBlock;

    // ---- Actions ----
    void doRegister();
    void doCloseKeyboard();
    void backBtnClicked();
    void uploadPhoto();
    void ok();
    void verifyEmail();
    void verifyUsername();
    void verifyPassword();
    // The avatar step covers the form.
    void loginDone();
    bool isAtAvatarStep() const;

    // ---- Platform steps and callbacks ----
    void viewDidLoad() override;
    // Back from a page over it: the keyboard down, the form laid back, the
    // typed texts kept.
    void viewWillAppear(bool animated) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void photo_taken(ui::ImagePtr photo, std::optional<core::Date> date, geo::Coordinate location, bool fromExif,
                     const std::optional<Json>& metadata) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    struct Credentials {
        std::string username, password;
    };
    // A live check of `text` at `path` with `tag`, its spinner running.
    void startCheck(const std::string& text, const char* path, const char* key, int tag,
                    const std::shared_ptr<ui::ActivityIndicator>& activity);
    void signIn(const Credentials& credentials);
    void setMark(const std::shared_ptr<ui::ImageView>& mark, const char* image);
    // The picked avatar did not reach the server: the empty picture again.
    void avatarUploadFailed();

    // Where the close button sits on the screen while the form scrolls.
    double backButtonTop_ = 0;
    // The account that the server created; set by a successful sign-up.
    std::optional<Credentials> signedUp_;
    core::ObserverToken avatarFailureObserver_;
};
