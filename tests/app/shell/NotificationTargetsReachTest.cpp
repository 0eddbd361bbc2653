// With the app wired as it runs, a notification row opens its target's own
// screen, never the placeholder that stands in for a class nothing registers.
#include <gtest/gtest.h>

#include "app/notification/NotificationTargets.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/AppWiring.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace shelltest {
namespace {

// Sends sample notifications down the whole path from dictionary to open screen: parse, look up
// the target's class name, open it over the trips list, then ask the class registry what is on
// top. The app's real wiring runs after the shell's own set-up, so the names resolve as they do in
// the running app.
class NotificationTargetsReach : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell::wireApp();
    }
};

TEST_F(NotificationTargetsReach, EachKindOfRowOpensItsRealScreen) {
    const Json sender = {{"id", 52}, {"username", "Ana"}};
    const Json trip = {{"id", 5}, {"name", "Lakes"}};
    const Json waypoint = {{"id", 11}, {"trip_id", 5}, {"text", "Shore"}};
    struct Case {
        const char* what;
        Json dict;
        const char* screen;
    };
    // The type alone does not decide: type 1 appears twice and leads to a different comments
    // screen depending on whether a waypoint or a trip comes with it.
    const Case cases[] = {
        {"a new follower", {{"type", 7}, {"from_user", sender}}, "RLUserViewController"},
        {"a trip update", {{"type", 3}, {"trip", trip}}, "OstraTripViewController"},
        {"a like of a waypoint", {{"type", 4}, {"waypoint", waypoint}}, "OstraRootCommentsViewController"},
        {"a comment on a waypoint", {{"type", 1}, {"waypoint", waypoint}, {"comment", {{"id", 8}}}},
         "OstraRootCommentsViewController"},
        {"a comment on a trip", {{"type", 1}, {"trip", trip}, {"comment", {{"id", 8}}}},
         "OstraTripCommentsViewController"},
        {"a trip comment's reply", {{"type", 18}, {"trip", trip}}, "OstraTripCommentsViewController"},
        {"a private message", {{"type", 16}, {"from_user", sender}}, "OstraUserFeedViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases are const, so the id is added to a copy.
        Json dict = c.dict;
        dict["id"] = 900;
        auto notification = OstraNotificationInfo::notificationFromDict(dict);
        ASSERT_TRUE(notification);
        // Checked before opening, so a wrong mapping fails here and a class that is not registered
        // fails further down.
        ASSERT_EQ(NotificationTargets::targetClassName(*notification), std::optional<std::string>(c.screen));
        auto list = pushTrips();
        const auto opened = NotificationTargets::open(*notification, list);
        EXPECT_NE(opened, NotificationTargets::Opened::Placeholder);
        EXPECT_NE(opened, NotificationTargets::Opened::Nothing);
        rltest::drain();
        auto top = nav->topViewController();
        ASSERT_NE(top, list) << "something was pushed";
        EXPECT_FALSE(std::dynamic_pointer_cast<RLPlaceholderViewController>(top));
        EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(top), c.screen);
        rltest::advance(1);  // the push's move ends before the stack goes back
        // Every round starts again from the root, so the screen found on top is always the one
        // this round opened.
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

}  // namespace
}  // namespace shelltest
