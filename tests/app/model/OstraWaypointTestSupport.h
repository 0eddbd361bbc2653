#pragma once
// The waypoint tests' fixture: system and default zones in Shanghai over a
// temporary app home, and a trip as the waypoint sees it.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraWaypoint.h"
#include "platform/graphics/Image.h"
#include "tests/support/TempHome.h"

namespace waypointtest {

class Waypoint : public ::testing::Test {
protected:
    void SetUp() override {
        core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    }
    static core::Date at(const char* text) {
        return DateFormat::dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss").value_or(core::Date());
    }
    static std::shared_ptr<OstraWaypoint> read(const Json& dict) { return OstraWaypoint::waypointFromDict(dict); }
    static gfx::Image picture(int w, int h, gfx::RGBA color = {0.2, 0.4, 0.6, 1}) {
        return gfx::Image::fromColor(color, w, h);
    }
    rltest::TempHome home_;
};

// A trip as the waypoint sees it.
class FakeTrip : public OstraWaypointTrip {
public:
    bool connectToSina() const override { return sina; }
    bool connectToTencent() const override { return tencent; }
    std::vector<std::shared_ptr<OstraWaypoint>> waypointPoints() const override { return points; }
    std::vector<std::shared_ptr<OstraSleepInfo>> waypointSleeps() const override { return sleeps; }
    bool sina = true, tencent = false;
    std::vector<std::shared_ptr<OstraWaypoint>> points;
    std::vector<std::shared_ptr<OstraSleepInfo>> sleeps;
};

}  // namespace waypointtest
