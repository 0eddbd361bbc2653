#pragma once
// Changing the signed-in user's password (pushed from the settings screen by
// the segue "RLPushSegueUsernamePassword"). Each load asks GET
// "accounts/change_password/" whether the account has a password of its own
// ("has_usable_password"); an account made by a social sign-in has none:
// its old-password field is then disabled and shows the user name, which
// is what is sent as "old_password". The flag is one for the whole process
// and keeps its value until an answer with a boolean changes it.
//
// Save checks, in order: the old password (only with a usable password),
// the new one, the repeat, their equality; the first failure shows its
// text under the fields and as a toast, and nothing is sent. Otherwise POST
// "accounts/change_password/" with "old_password", "new_password" and
// "new_password_confirm"; success toasts and pops, failure toasts the
// server's prompt (or USER_SETTING_EDIT_PASS_ERROR). Each field takes at
// most 40 UTF-16 units.
//
// The scene "RLSettingsPasswordViewController" of "RLUserStoryboard", built
// in code. Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLViewController.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class RLSettingsPasswordViewController : public RLViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLSettingsPasswordViewController";
    static constexpr size_t kMaxLength = 40;

    static std::string storyboardName() { return "RLUserStoryboard"; }
    std::string className() const override { return kClassName; }

    // The process-wide flag: the account has no password of its own.
    static bool noUsablePassword();

    std::shared_ptr<ui::View> tipView;
    std::shared_ptr<ui::TextField> oldPass, userNewPassword, againPass;
    std::shared_ptr<ui::Label> errorLabel;
    std::shared_ptr<ui::Button> forgotButton;

    void changeUserLoginType();
    void onSaveBtn();
    void onForgotBtn();
    // Slides the tip banner in and out (no step of this screen calls it).
    void showErrorMessage();

    void loadView() override;
    void viewDidLoad() override;
    void configUI() override;
    void updateUI() override;
    void loadData() override {}

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                       const std::string& replacement) override;

private:
    void showValidationError(const std::string& key);
};
