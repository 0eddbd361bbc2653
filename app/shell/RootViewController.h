#pragma once
// The phone's root screen: the only screen of the window's navigation
// controller at launch. It holds the five tab screens (featured,
// destinations, the trip editor, me, deals; made once, by class name
// through the class registry, a titled placeholder for a class not
// registered yet) and switches between them with its OstraCustomTabbar.
// The tabs that need a signed-in user ask for sign-in instead; the trip
// editor is never a tab: it is presented full screen in its own navigation
// controller. It shows the unread badge over "me" and the new-content mark
// of the destinations tab, opens a notification by id, and runs its
// first-run overlay tutorial once.
//
// Other screens' contracts, by class registry key: the sign-in screen
// ("OstraUserLoginController") takes "loginOnRootBlock" and "loginBlock"
// (std::function<void()>, run after a successful sign-in); the trip editor
// ("RLPhoneTripEditViewController") takes "trip"; the profile
// ("RLUserViewController") takes and gives "userInfo".
//
// The navigation bar shows on the featured and deals tabs only.
//
// Main loop only. Made by initWithDefaultView (nib "RootViewController").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/OstraCustomTabbar.h"
#include "app/shell/OstraViewControllerBase.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RootViewController : public OstraViewControllerBase, public OstraCustomTabbarDelegate {
public:
    static constexpr const char* kNibName = "RootViewController";
    static constexpr int kNotFound = -1;
    static constexpr int kTabCount = 5;
    // The tab screens' classes, by index.
    static const std::vector<std::string>& tabClassNames();
    // Request tag of jumpToNotification.
    static constexpr int kNotificationTag = 31;

    static std::shared_ptr<RootViewController> initWithDefaultView();
    static void registerNib();
    std::string className() const override { return "RootViewController"; }

    // ---- Nib outlets ----
    std::shared_ptr<OstraCustomTabbar> bar;
    std::shared_ptr<ui::View> badget, badget2;
    std::shared_ptr<ui::Label> badgetCount, badgetCount2;
    std::shared_ptr<ui::View> tutorialView;
    std::shared_ptr<ui::ImageView> destinationUpdateImageView;

    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    std::shared_ptr<ui::ViewController> currentController;
    // The index last asked for by setSelectedIndex.
    int sIndex = 0;

    // ---- Tabs ----
    void buttonOfIndexSelected(int index) override { setSelectedIndex(index); }
    bool shouldSelectIndex(int index) override;
    // The current-trip editor over the tabs (a new empty trip when there is
    // none); asks for a sign-in first, and waits for the offer of the
    // server's unfinished trip when one is pending.
    void showCurrentTrip() override;
    void setSelectedIndex(int index);
    // Puts a tab screen on view (the base's two-argument form pushes).
    void switchToController(const std::shared_ptr<ui::ViewController>& controller);
    using OstraViewControllerBase::switchToController;
    // The root view's bounds less the bar's height at the bottom.
    ui::Rect contentFrame();
    // The index of the first tab screen of that class, or kNotFound.
    int indexOfController(const std::string& className) const;
    void updateNavigationBar(bool animated);
    void updateNavigationItem();
    // The tab on view changed its item (the deals tab's back button).
    void childNavigationItemDidChange(const ui::ViewController& child) override;
    void configViewBar();
    void createViewControllers();
    void loadViewControllers() {}
    void restoreLastViewController();
    void setInitialViewController();

    // ---- Badge, mark, notifications ----
    // <= 0 hides both badges; 1..9 the small one; 10 and more the wide one
    // ("..." from 100 on).
    void showBadgetWithCount(int count);
    void jumpToNotification(uint64_t notificationId);
    void showDestinationUpdate();
    void hideDestinationUpdate();
    bool isShowingDestinationUpdate() const;
    void checkDestinationUpdate();

    // ---- The overlay tutorial ----
    void startTutorial();
    void displayTutorial();
    void createTutorialView();
    void displayTutorialView();
    void removeTutorialView();
    void onTutorialConfirm();

    // ---- Platform and base steps ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                      std::shared_ptr<OstraResponse> response) override;
    void cancelCallback(std::shared_ptr<OstraRequest> request) override;
    void unload_and_dealoc() override;

private:
    void openNotification(const Json& dict);
    std::shared_ptr<ui::ViewController> tabScreen(int index) const;
};
