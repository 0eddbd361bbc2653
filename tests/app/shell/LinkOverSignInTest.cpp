// With the app wired as it runs, a link arriving while the sign-in (or the
// sign-up over it) is up: the linked page comes in front of it in a stack
// of its own, and its back returns to the sign-in, still up and unanswered.
#include <gtest/gtest.h>

#include "app/account/OstraUserLoginController.h"
#include "app/account/OstraUserRegisterViewController.h"
#include "app/model/OstraModel.h"
#include "app/people/RLUserViewController.h"
#include "app/shell/AppWiring.h"
#include "app/shell/RLViewControllerRouter.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Fingers.h"

namespace shelltest {
namespace {

class LinkOverSignIn : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell::wireApp();
    }
    static std::shared_ptr<ui::ViewController> visible() { return OstraModel::sharedInstance()->visibleViewController(); }
    // `screen` is what the user sees, its move in or out of view ended.
    static bool settledInFront(const std::shared_ptr<ui::ViewController>& screen) {
        return visible() == screen && !screen->isBeingPresented() && !screen->presentedViewController();
    }
    // Waits on the loop's clock for the moves to end and `done` to hold.
    static ::testing::AssertionResult clockUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 100; ++step) {
            rltest::drain();
            if (done()) return ::testing::AssertionSuccess();
            rltest::advance(0.1);
        }
        return ::testing::AssertionFailure() << "not within ten seconds of the loop's clock";
    }
};

// The sign-in as a tab or a like asks for it; the sign-up as its button
// brings it. A link to a trip or a profile then comes in front, and the
// page's own back leads back to the screen it came over.
TEST_F(LinkOverSignIn, TheLinkedPageComesInFrontAndBackReturnsToTheSignIn) {
    enum class Up { SignIn, SignUp };
    enum class Page { Trip, Profile };
    struct Case {
        const char* name;
        Up up;
        Page page;
        const char* url;
        const char* screen;
    } cases[] = {
        {"a trip over the sign-in", Up::SignIn, Page::Trip, "roamlight://browsetrip?tripid=110014", "OstraTripViewController"},
        {"a profile over the sign-in", Up::SignIn, Page::Profile, "roamlight://userinfo?userid=20", "RLUserViewController"},
        {"a trip over the sign-up", Up::SignUp, Page::Trip, "roamlight://browsetrip?tripid=110014", "OstraTripViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto login = std::dynamic_pointer_cast<OstraUserLoginController>(OstraModel::sharedInstance()->showLoginPrompt());
        ASSERT_TRUE(login);
        ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
        std::shared_ptr<ui::ViewController> under = login;
        if (c.up == Up::SignUp) {
            ASSERT_TRUE(ui::sim::tap(login->registerBtn));
            ASSERT_TRUE(clockUntil([&] { return std::dynamic_pointer_cast<OstraUserRegisterViewController>(visible()) != nullptr; }));
            under = visible();
            ASSERT_TRUE(clockUntil([&] { return settledInFront(under); }));
        }

        ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, c.url));
        ASSERT_TRUE(clockUntil([&] { return visible() != under; })) << "the page opened behind";
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(visible());
        ASSERT_TRUE(stack) << "the page is in no stack of its own";
        ASSERT_TRUE(clockUntil([&] { return settledInFront(stack); }));
        EXPECT_EQ(stack->presentingViewController(), under);
        ASSERT_EQ(stack->viewControllers().size(), 1u);
        auto page = stack->topViewController();
        EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(page), c.screen);
        EXPECT_TRUE(page->view()->window());
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "a page went on the stack under the sign-in";

        // The page's own back button, by a finger.
        if (c.page == Page::Trip) {
            ASSERT_TRUE(rltest::tapBarButton(page, rltest::BarSide::Left));
        } else {
            auto profile = std::dynamic_pointer_cast<RLUserViewController>(page);
            ASSERT_TRUE(profile && profile->btnBack);
            EXPECT_FALSE(profile->btnBack->isHidden());
            ASSERT_TRUE(ui::sim::tap(profile->btnBack));
        }
        ASSERT_TRUE(clockUntil([&] { return settledInFront(under); })) << "back left the sign-in behind";
        EXPECT_TRUE(under->view()->window());

        // Their own close buttons still close them, one after the other.
        if (auto signUp = std::dynamic_pointer_cast<OstraUserRegisterViewController>(under)) {
            ASSERT_TRUE(ui::sim::tap(signUp->backBtn));
            ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
        }
        ASSERT_TRUE(ui::sim::tap(login->backBtn));
        ASSERT_TRUE(clockUntil([&] { return settledInFront(root); }));
    }
}

}  // namespace
}  // namespace shelltest
