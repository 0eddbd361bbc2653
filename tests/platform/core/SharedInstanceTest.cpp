/*
 * Checks the holder of one shared object: the first request builds it, later ones get the same
 * object, and resetProcessState() forgets it. The holder and counters outlive a test, so both
 * tests begin and end with a reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/SharedInstance.h"

namespace {

struct Service;
core::SharedInstance<Service>& holder() {
    static core::SharedInstance<Service> instance;
    return instance;
}

int builds = 0;
bool askedWhileDying = false;

struct Service {
    bool asksOnDestruction = false;
    ~Service() {
        // A destructor reaching for the shared instance must not deadlock.
        if (asksOnDestruction) askedWhileDying = holder().get([] { return std::make_shared<Service>(); }) != nullptr;
    }
};

std::shared_ptr<Service> makeService() {
    ++builds;
    return std::make_shared<Service>();
}

TEST(SharedInstanceTest, MakeIfNoneRefusesASecondInstance) {
    core::resetProcessState();
    builds = 0;
    auto first = holder().makeIfNone(makeService);
    ASSERT_TRUE(first);
    EXPECT_FALSE(holder().makeIfNone(makeService));
    EXPECT_EQ(holder().get(makeService), first);
    // The refused makeIfNone() must not have run the factory.
    EXPECT_EQ(builds, 1);
    core::resetProcessState();
    EXPECT_NE(holder().get(makeService), first) << "a reset forgets the instance";
    EXPECT_EQ(builds, 2);
    core::resetProcessState();
}

TEST(SharedInstanceTest, TheForgottenInstanceIsDestroyedOutsideTheLock) {
    core::resetProcessState();
    askedWhileDying = false;
    // Only this instance asks on destruction. The one its destructor builds has the flag off, so
    // the last reset ends the chain.
    holder().get(makeService)->asksOnDestruction = true;
    core::resetProcessState();
    EXPECT_TRUE(askedWhileDying);
    core::resetProcessState();
}

}  // namespace
