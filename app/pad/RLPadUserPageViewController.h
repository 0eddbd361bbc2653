#pragma once
// The full-screen holder a user page is pushed in (outer stack): it embeds
// the tablet user page ("RLPadEmbedSegueUser") in userEmbedView, hands it
// `user`, and hosts its own sign-in panel. Made from its scene
// (pad::makeScreen). Main thread only.
#include <memory>

#include "app/pad/RLPadAuthHost.h"
#include "app/shell/RLViewController.h"

class OstraNotificationInfo;
class OstraUserInfo;

class RLPadUserPageViewController : public RLViewController, public RLPadAuthHost {
public:
    static constexpr const char* kClassName = "RLPadUserPageViewController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::shared_ptr<OstraUserInfo> user;
    std::weak_ptr<ui::View> userEmbedView;

    void setUser(const std::shared_ptr<OstraUserInfo>& value) { user = value; }
    // The notification's user, or its sender when it names no user.
    void setNotification(const std::shared_ptr<OstraNotificationInfo>& notification);

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;
    void onBack() override;
    void showAuthView() override;
    void hideAuthView() override;
    void onDismissCoverView() override { hideAuthView(); }
};
