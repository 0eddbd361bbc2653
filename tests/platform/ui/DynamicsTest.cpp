// Recorded physics: behaviours kept with their parameters and children,
// contacts told when asked or after the animator's delay, never twice for a
// behaviour that left.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/Dynamics.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Keeps the boundary id and point of each contact in the order told; the behaviour and the item
// are dropped.
struct Contacts : ui::CollisionBehaviorDelegate {
    std::vector<std::pair<std::string, ui::Point>> seen;
    void collisionBehaviorBeganContact(ui::CollisionBehavior&, const std::shared_ptr<ui::View>&, const std::string& id,
                                       ui::Point at) override {
        seen.emplace_back(id, at);
    }
};

class Dynamics : public ::testing::Test {
protected:
    // Builds a behaviour for the fixture's item with one boundary. The behaviours made here share
    // one recorder, so contacts from several of them land in a single list in the order they were
    // told.
    std::shared_ptr<ui::CollisionBehavior> collision(const std::string& id, ui::Point from, ui::Point to) {
        auto c = std::make_shared<ui::CollisionBehavior>(std::vector<std::shared_ptr<ui::View>>{item});
        c->addBoundary(id, from, to);
        c->setCollisionDelegate(contacts);
        return c;
    }
    rltest::TempHome home;
    std::shared_ptr<ui::View> reference = ui::View::create(ui::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::View> item = ui::View::create(ui::Rect(100, 100, 40, 40));
    std::shared_ptr<Contacts> contacts = std::make_shared<Contacts>();
};

TEST_F(Dynamics, BehavioursAreKeptWithTheirParametersAndChildren) {
    auto animator = ui::DynamicAnimator::create(reference);
    auto parent = std::make_shared<ui::DynamicBehavior>();
    auto rope = std::make_shared<ui::AttachmentBehavior>(item, ui::Point(120, 40));
    // The item's centre is (100 + 20, 100 + 20) = (120, 120) and the anchor is (120, 40), so the
    // initial length is the distance between them, 80.
    EXPECT_DOUBLE_EQ(rope->length, 80);
    auto push = std::make_shared<ui::PushBehavior>(std::vector<std::shared_ptr<ui::View>>{item},
                                                   ui::PushBehaviorMode::Continuous);
    push->setPushDirection(ui::Size(0, -0.5));
    // The vector (0, -0.5) is split into its length, 0.5, and its angle; y grows downwards, so
    // straight up is -90 degrees.
    EXPECT_DOUBLE_EQ(push->magnitude, 0.5);
    EXPECT_DOUBLE_EQ(push->angle, -M_PI / 2);
    EXPECT_NEAR(push->pushDirection().height, -0.5, 1e-12);
    parent->addChildBehavior(rope);
    parent->addChildBehavior(push);
    parent->addChildBehavior(rope);  // once only
    animator->addBehavior(parent);
    animator->addBehavior(parent);
    EXPECT_EQ(animator->behaviors().size(), 1u);
    // The parent comes first, then its children in the order they were added, with the rope listed
    // once despite the second add.
    EXPECT_EQ(animator->allBehaviors(), (std::vector<std::shared_ptr<ui::DynamicBehavior>>{parent, rope, push}));
    EXPECT_EQ(rope->dynamicAnimator(), animator);
    EXPECT_EQ(item->frame(), ui::Rect(100, 100, 40, 40));  // nothing moves
    animator->removeBehavior(parent);
    EXPECT_TRUE(animator->allBehaviors().empty());
    // Removing the parent also detaches its children, so the rope no longer names an animator.
    EXPECT_FALSE(rope->dynamicAnimator());
}

TEST_F(Dynamics, ContactsAreToldForTheirItemAndBoundary) {
    auto animator = ui::DynamicAnimator::create(reference);
    auto parent = std::make_shared<ui::DynamicBehavior>();
    parent->addChildBehavior(collision("floor", ui::Point(0, 300), ui::Point(200, 300)));
    animator->addBehavior(parent);
    // The result is the number of contacts told, so 0 below means nothing matched.
    EXPECT_EQ(animator->simulateContact(item, "floor"), 1);
    ASSERT_EQ(contacts->seen.size(), 1u);
    EXPECT_EQ(contacts->seen[0].first, "floor");
    // The reported point is the middle of the boundary from (0, 300) to (200, 300), not the spot
    // below the item, whose centre is at x = 120.
    EXPECT_EQ(contacts->seen[0].second, ui::Point(100, 300));
    // Both the boundary id and the item must match: an unknown id and a view outside the behaviour
    // each give 0.
    EXPECT_EQ(animator->simulateContact(item, "ceiling"), 0);
    EXPECT_EQ(animator->simulateContact(reference, "floor"), 0);
    rltest::advance(10);  // no delay set: nothing by itself
    EXPECT_EQ(contacts->seen.size(), 1u);
}

TEST_F(Dynamics, WithADelayEachBoundaryReportsOnceByItself) {
    auto animator = ui::DynamicAnimator::create(reference);
    animator->contactDelay = 1.5;
    auto c = collision("a", ui::Point(0, 0), ui::Point(10, 0));
    // Two boundaries on one behaviour are expected to give two contacts, in the order they were
    // added.
    c->addBoundary("b", ui::Point(0, 5), ui::Point(10, 5));
    animator->addBehavior(c);
    auto gone = collision("c", ui::Point(0, 9), ui::Point(10, 9));
    animator->addBehavior(gone);
    animator->removeBehavior(gone);  // left before its time: tells nothing
    // 1.4 s stays short of the 1.5 s delay; the 0.2 s that follow bring the total to 1.6 s and
    // cross it.
    rltest::advance(1.4);
    EXPECT_TRUE(contacts->seen.empty());
    rltest::advance(0.2);
    ASSERT_EQ(contacts->seen.size(), 2u);
    EXPECT_EQ(contacts->seen[0].first, "a");
    EXPECT_EQ(contacts->seen[1].first, "b");
    // Several more delays pass, which shows that a contact is not repeated.
    rltest::advance(5);
    EXPECT_EQ(contacts->seen.size(), 2u);
    // An animator that goes takes its timers along.
    auto later = ui::DynamicAnimator::create(reference);
    later->contactDelay = 1;
    later->addBehavior(collision("d", ui::Point(0, 0), ui::Point(1, 0)));
    // This drops the test's only reference before the 1 s delay is over. The count must stay at
    // the two contacts from the first animator, although 2 s pass.
    later.reset();
    rltest::advance(2);
    EXPECT_EQ(contacts->seen.size(), 2u);
}

}  // namespace
