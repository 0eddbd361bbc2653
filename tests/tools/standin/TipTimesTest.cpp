// When a tip was written is one moment on every clock: the stand-in sends it
// as a wall-clock text of its own host's zone, and the app, beside it on the
// same host, reads that text in the device's zone back to the same moment,
// whatever zone the tip's place lies in.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/model/RLReview.h"
#include "platform/core/Json.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

TEST(StandInTipTimes, TheAppReadsEveryTipAtTheMomentItWasWritten) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        const auto hostZone = core::TimeZone::timeZoneWithName(zone);
        ASSERT_TRUE(hostZone);
        core::TimeZone::setSystemTimeZone(hostZone);
        core::TimeZone::setDefaultTimeZone(hostZone);
        const Json tips = core::arrayValue(jsonOf(demo.get("users/" + std::to_string(demoUser().id) + "/tips/")), "tips");
        ASSERT_FALSE(tips.empty());
        for (const auto& tip : tips) {
            const auto stored = api.server().store().item("tip", core::idValue(tip, "id"));
            ASSERT_TRUE(stored);
            SCOPED_TRACE(core::stringValue(tip, "datetime"));
            const auto review = RLReview::createWithData(tip);
            ASSERT_TRUE(review->syncDate);
            // The text holds whole seconds.
            EXPECT_EQ((*review->syncDate).timeIntervalSince1970(), std::floor(core::doubleValue(stored->doc, "datetime")));
        }
    }
    core::TimeZone::setSystemTimeZone(std::nullopt);
    core::TimeZone::setDefaultTimeZone(std::nullopt);
}

}  // namespace
}  // namespace standintest
