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
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Keyboard.h"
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

// A trip page left for the second time while signed out asks the user to
// sign up; over the sign-in or the sign-up, where they are signing up
// already, it is not asked, neither then nor once they close it.
enum class Under { Nothing, SignIn, SignUp };
struct SignUpQuestionCase {
    const char* name;
    Under up;
    bool asked;
};
// One test each: the question counts the trip pages left since launch.
class SignUpQuestion : public LinkOverSignIn, public ::testing::WithParamInterface<SignUpQuestionCase> {};

TEST_P(SignUpQuestion, IsNotAskedOverTheSignInOrSignUp) {
    const auto& c = GetParam();
    const std::string question = core::localized("ASK_FOR_SIGN_UP");
    auto asked = [&] {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            if (alert->message.value_or("") == question) return alert;
        return std::shared_ptr<ui::AlertView>();
    };
    {
        std::shared_ptr<OstraUserLoginController> login;
        std::shared_ptr<ui::ViewController> under = root;
        if (c.up != Under::Nothing) {
            login = std::dynamic_pointer_cast<OstraUserLoginController>(OstraModel::sharedInstance()->showLoginPrompt());
            ASSERT_TRUE(login);
            ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
            under = login;
        }
        if (c.up == Under::SignUp) {
            ASSERT_TRUE(ui::sim::tap(login->registerBtn));
            ASSERT_TRUE(clockUntil([&] { return std::dynamic_pointer_cast<OstraUserRegisterViewController>(visible()) != nullptr; }));
            under = visible();
            ASSERT_TRUE(clockUntil([&] { return settledInFront(under); }));
        }
        // Two trip pages from links, each left by its back button.
        for (int left = 0; left < 2; ++left) {
            ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, "roamlight://browsetrip?tripid=110014"));
            std::shared_ptr<ui::ViewController> page;
            ASSERT_TRUE(clockUntil([&] {
                auto shown = visible();
                if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown)) shown = stack->topViewController();
                if (ui::ClassRegistry::shared().classNameOf(shown) != "OstraTripViewController") return false;
                page = shown;
                return !page->isBeingPresented() && !page->isMovingToParentViewController();
            }));
            ASSERT_TRUE(rltest::tapBarButton(page, rltest::BarSide::Left));
            ASSERT_TRUE(clockUntil([&] { return (settledInFront(under) && !nav->isTransitioning()) || asked(); }));
        }
        // Time for a question waiting its turn to come.
        for (int step = 0; step < 30 && !asked(); ++step) {
            rltest::drain();
            rltest::advance(0.1);
        }
        if (c.asked) {
            auto alert = asked();
            ASSERT_TRUE(alert) << "the question never came";
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex, false);
            rltest::drain();
            return;
        }
        EXPECT_FALSE(asked()) << "asked over the screen the user signs up on";
        EXPECT_TRUE(settledInFront(under));
        // Closed without signing up: still not asked, and one close each.
        if (auto signUp = std::dynamic_pointer_cast<OstraUserRegisterViewController>(under)) {
            ASSERT_TRUE(ui::sim::tap(signUp->backBtn));
            ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
        }
        ASSERT_TRUE(ui::sim::tap(login->backBtn));
        ASSERT_TRUE(clockUntil([&] { return settledInFront(root); }));
        for (int step = 0; step < 20; ++step) {
            rltest::drain();
            rltest::advance(0.1);
        }
        EXPECT_FALSE(asked()) << "asked once the sign-in closed";
        EXPECT_FALSE(root->presentedViewController());
    }
}

INSTANTIATE_TEST_SUITE_P(Where, SignUpQuestion,
                         ::testing::Values(SignUpQuestionCase{"AppScreens", Under::Nothing, true},
                                           SignUpQuestionCase{"SignIn", Under::SignIn, false},
                                           SignUpQuestionCase{"SignUp", Under::SignUp, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user typed on the sign-in stays when they come back to it from a
// page over it that did not sign them in, with the keyboard down and the
// form laid back; so does the sign-up's.
TEST_F(LinkOverSignIn, TheTypedNameStaysAfterAPageOverTheSignIn) {
    enum class Over { Link, ResetPassword, SignUp };
    struct Case {
        const char* name;
        Over over;
    } cases[] = {
        {"a linked trip", Over::Link},
        {"the reset-password page", Over::ResetPassword},
        {"the sign-up", Over::SignUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto login = std::dynamic_pointer_cast<OstraUserLoginController>(OstraModel::sharedInstance()->showLoginPrompt());
        ASSERT_TRUE(login);
        ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
        ASSERT_TRUE(ui::sim::tap(login->login_username));
        rltest::advance(0.5);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(login->login_username->insertText("newbie"));
        ASSERT_GT(login->sv->contentOffset().y, 0) << "the form did not rise for the keyboard";

        switch (c.over) {
        case Over::Link:
            ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, "roamlight://browsetrip?tripid=110014"));
            break;
        case Over::ResetPassword:
            ASSERT_TRUE(ui::sim::tap(login->recoverButton));
            break;
        case Over::SignUp:
            ASSERT_TRUE(ui::sim::tap(login->registerBtn));
            break;
        }
        std::shared_ptr<ui::ViewController> over;
        ASSERT_TRUE(clockUntil([&] {
            over = visible();
            return over != login && settledInFront(over);
        }));
        if (auto signUp = std::dynamic_pointer_cast<OstraUserRegisterViewController>(over)) {
            // The sign-up keeps its own typing across a link too.
            ASSERT_TRUE(ui::sim::tap(signUp->register_username));
            rltest::advance(0.5);
            ASSERT_TRUE(signUp->register_username->insertText("newbie1"));
            ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, "roamlight://browsetrip?tripid=110014"));
            std::shared_ptr<ui::NavigationController> stack;
            ASSERT_TRUE(clockUntil([&] {
                stack = std::dynamic_pointer_cast<ui::NavigationController>(visible());
                return stack && settledInFront(stack);
            }));
            ASSERT_TRUE(rltest::tapBarButton(stack->topViewController(), rltest::BarSide::Left));
            ASSERT_TRUE(clockUntil([&] { return settledInFront(signUp); }));
            EXPECT_EQ(signUp->register_username->text(), "newbie1");
            EXPECT_FALSE(ui::Keyboard::shared().isVisible());
            EXPECT_EQ(signUp->sv->contentOffset(), ui::Point(0, 0)) << "the sign-up stays lifted";
            ASSERT_TRUE(ui::sim::tap(signUp->backBtn));
        } else {
            auto stack = std::dynamic_pointer_cast<ui::NavigationController>(over);
            ASSERT_TRUE(stack);
            ASSERT_TRUE(rltest::tapBarButton(stack->topViewController(), rltest::BarSide::Left));
        }
        ASSERT_TRUE(clockUntil([&] { return settledInFront(login); }));
        EXPECT_EQ(login->login_username->text(), "newbie");
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        EXPECT_EQ(login->sv->contentOffset(), ui::Point(0, 0)) << "the form stays lifted with no keyboard";

        ASSERT_TRUE(ui::sim::tap(login->backBtn));
        ASSERT_TRUE(clockUntil([&] { return settledInFront(root); }));
    }
}

}  // namespace
}  // namespace shelltest
