#include "app/people/ProfileClasses.h"

#include "app/feed/RLAddFriendDialog.h"
#include "app/people/RLHotUserViewController.h"
#include "app/people/RLUserAddViewController.h"
#include "app/people/RLUserAddWeiboViewController.h"
#include "app/people/RLUserViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ClassRegistry.h"

void registerProfileClasses() {
    RL_ASSERT_MAIN_THREAD();
    shell::registerShellClasses();
    RLUserViewController::registerScene();
    RLAddFriendDialog::registerNib();
    ui::ClassRegistry::shared().registerClass<RLAddFriendDialog, RLBaseDialog>(
        RLAddFriendDialog::kClassName, [] { return RLAddFriendDialog::create(); });
    RLHotUserViewController::registerNib();
    shell::registerOlderScreen<RLHotUserViewController>(RLHotUserViewController::kClassName)
        .key("type", &RLHotUserViewController::setType)
        .key("followingTypes", &RLHotUserViewController::setFollowingTypes);
    RLUserAddViewController::registerNib();
    shell::registerOlderScreen<RLUserAddViewController>(RLUserAddViewController::kClassName)
        .property("showWeixinActionSheet", &RLUserAddViewController::showWeixinActionSheet);
    RLUserAddWeiboViewController::registerNib();
    shell::registerOlderScreen<RLUserAddWeiboSinaViewController>(RLUserAddWeiboSinaViewController::kClassName);
    shell::registerOlderScreen<RLUserAddWeiboTencentViewController>(RLUserAddWeiboTencentViewController::kClassName);
}
