/*
 * Makes the profile screens and their dialogs available by name. Some classes bring a registration
 * that covers everything, while for others the nib is registered here first and the class with its
 * keys right after. Both halves are needed for those: the nib supplies the view, the class entry
 * the way to create the screen and set its keys.
 */
#include "app/people/ProfileClasses.h"

#include "app/feed/RLAddFriendDialog.h"
#include "app/people/RLHotUserViewController.h"
#include "app/people/RLUserAddViewController.h"
#include "app/people/RLUserAddWeiboViewController.h"
#include "app/people/RLAchievementsViewController.h"
#include "app/people/RLUserAchievementViewController.h"
#include "app/people/RLUserViewController_ver2.h"
#include "app/people/RLUserViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ClassRegistry.h"

void registerProfileClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    RLUserViewController::registerScene();
    RLUserAchievementViewController::registerClass();
    RLAchievementsViewController::registerClass();
    RLUserViewController_ver2::registerClass();
    RLAddFriendDialog::registerNib();
    // The second template argument names the base class, and the lambda makes the instance, so
    // opening by name goes through the same create() as code does.
    ui::ClassRegistry::shared().registerClass<RLAddFriendDialog, RLBaseDialog>(
        RLAddFriendDialog::kClassName, [] { return RLAddFriendDialog::create(); });
    RLHotUserViewController::registerNib();
    // By name it is made as the featured tab makes it (create: the recommended
    // travellers); the sign-on guide hands its own step type.
    ui::ClassRegistry::shared()
        .registerClass<RLHotUserViewController, OstraViewControllerBase>(
            RLHotUserViewController::kClassName, [] { return RLHotUserViewController::create(); })
        .key("type", &RLHotUserViewController::setType)
        .key("followingTypes", &RLHotUserViewController::setFollowingTypes);
    RLUserAddViewController::registerNib();
    shell::registerOlderScreen<RLUserAddViewController>(RLUserAddViewController::kClassName)
        .property("showWeixinActionSheet", &RLUserAddViewController::showWeixinActionSheet);
    // One nib registration serves the two screen classes registered below;
    // RLUserAddWeiboViewController itself gets no name here.
    RLUserAddWeiboViewController::registerNib();
    shell::registerOlderScreen<RLUserAddWeiboSinaViewController>(RLUserAddWeiboSinaViewController::kClassName);
    shell::registerOlderScreen<RLUserAddWeiboTencentViewController>(RLUserAddWeiboTencentViewController::kClassName);
}
