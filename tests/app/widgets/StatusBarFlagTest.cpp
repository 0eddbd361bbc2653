// The "status bar needs hidden" flag: the app delegate's own when it keeps
// one, else a process-wide stand-in.
#include <gtest/gtest.h>

#include "app/widgets/OstraStatusBarFlag.h"
#include "platform/ui/Application.h"
#include "tests/support/TempHome.h"

namespace {

// An app delegate that keeps the flag itself. `sets` counts the writes, so a test can tell one
// forwarded call from several.
struct FlagKeepingDelegate : ui::ApplicationDelegate, OstraStatusBarFlagHolder {
    bool flag = false;
    int sets = 0;
    bool statusBarNeedsHidden() const override { return flag; }
    void setStatusBarNeedsHidden(bool hidden) override {
        flag = hidden;
        ++sets;
    }
};

TEST(StatusBarFlag, TheAppDelegateKeepsItWhenItCanElseAStandIn) {
    rltest::TempHome home;
    EXPECT_FALSE(OstraStatusBarFlag::statusBarNeedsHidden());
    OstraStatusBarFlag::setStatusBarNeedsHidden(true);
    EXPECT_TRUE(OstraStatusBarFlag::statusBarNeedsHidden());

    auto delegate = std::make_shared<FlagKeepingDelegate>();
    ui::Application::sharedApplication()->setDelegate(delegate);
    EXPECT_FALSE(OstraStatusBarFlag::statusBarNeedsHidden()) << "the delegate's flag, not the stand-in";
    OstraStatusBarFlag::setStatusBarNeedsHidden(true);
    EXPECT_TRUE(delegate->flag);
    EXPECT_EQ(delegate->sets, 1);
}

}  // namespace
