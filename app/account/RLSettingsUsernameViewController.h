#pragma once
// Changing the signed-in user's name (pushed from the settings screen by
// the segue "RLPushSegueUsername"): the current name, a field for the new
// one (at most 15 UTF-16 units). Save refuses an empty name
// (USER_SETTING_MISS_NEWUSERNAME) and the current one
// (USER_SETTING_TWO_NAME_SAME) without a request; otherwise PUT
// "accounts/username/" with "username" on the older stack's process-wide
// accessor. Success changes the signed-in user's name in memory, toasts and
// pops; a refusal toasts the server's prompt.
//
// The scene "RLSettingsUsernameViewController" of "RLUserStoryboard",
// built in code. Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLViewController.h"
#include "platform/ui/TextField.h"

class OstraHTTPAccessor;
namespace ui {
class Label;
}

class RLSettingsUsernameViewController : public RLViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLSettingsUsernameViewController";
    static constexpr size_t kMaxLength = 15;

    static std::string storyboardName() { return "RLUserStoryboard"; }
    std::string className() const override { return kClassName; }

    // The accessor the name change runs on, replaced by every load.
    static std::shared_ptr<OstraHTTPAccessor> requestExecutor();

    std::shared_ptr<ui::TextField> userNewName;
    std::shared_ptr<ui::Label> userName;

    void onSaveBtn();

    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool shouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                       const std::string& replacement) override;
};
