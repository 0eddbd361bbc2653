#pragma once
// The new user name a social sign-in needs when the network's name is taken
// here: the app delegate shows this view over the whole window. Committing
// posts the name to "accounts/change_username/"; its success signs the
// answer's "user" in (user, session cookie, the model's steps), fades the
// view out and runs the services hub's waiting loggedInAction (a social
// sign-on that needed the name). A refused name shows the server's prompt
// under ERROR_UPDATE_USERNAME_FAIL and keeps the view for another try;
// closing fades it out, drops that action and leaves the user signed out.
//
// Main loop only. Made by initWithDefaultView (nib "RLUpdateNameViewController");
// the app delegate makes the one instance by class name.
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
}  // namespace ui

class RLUpdateNameViewController : public OstraViewControllerBase {
public:
    static constexpr const char* kClassName = "RLUpdateNameViewController";
    static constexpr const char* kNibName = "RLUpdateNameViewController";
    static constexpr double kFadeSeconds = 0.25;

    static std::shared_ptr<RLUpdateNameViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<ui::ImageView> nameCheckImage;
    std::shared_ptr<ui::Label> updateNameLabel;
    std::shared_ptr<ui::Button> updateNameBtn;
    std::shared_ptr<ui::Button> closeBtn;

    void doCommitUpdateName();
    void doCloseUpdateNameView();

    void viewDidLoad() override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;

private:
    void hideOverlays();
    void fadeOut();
};
