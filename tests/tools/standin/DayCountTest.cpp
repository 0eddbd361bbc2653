// One trip, one day count on both devices: a trip begun in Zürich whose
// texts were written at a place there (GMT+1) or without a place (kept in
// the device's UTC), across a local midnight, reads as many days on the
// phone's trip page, on the tablet's and in the stand-in's lists as the
// stand-in's page lists.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/AccountScreens.h"
#include "app/category/NSString+Ostra.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/photo/PhotoClasses.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"

namespace standintest {
namespace daycount {

struct Moment {
    int day, hour, minute;  // December 2026, on the wall clock of `zone`
    const char* zone;
    int offsetHours;  // the zone's in December
    bool atPlace;     // written at a place in Lucerne, else without a place
};
struct Case {
    const char* what;
    std::vector<Moment> moments;  // after the trip's first text, Dec 7 10:00 in Zürich at a place
    int days;
};

const Moment kFirst{7, 10, 0, "Europe/Zurich", 1, true};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"at a place at 23:30 in Zürich", {{16, 23, 30, "Europe/Zurich", 1, true}}, 10},
        {"at a place at 00:10 in Zürich", {{17, 0, 10, "Europe/Zurich", 1, true}}, 11},
        {"without a place at 23:30 UTC, 00:30 in Zürich", {{16, 23, 30, "UTC", 0, false}}, 10},
        {"without a place at 00:10 UTC", {{17, 0, 10, "UTC", 0, false}}, 11},
        {"at a place at 23:30 in Zürich, then without a place at 23:10 UTC, 00:10 in Zürich",
         {{16, 23, 30, "Europe/Zurich", 1, true}, {16, 23, 10, "UTC", 0, false}},
         10},
        {"without a place at 22:50 UTC, then at a place at 00:05 in Zürich, earlier in UTC",
         {{16, 22, 50, "UTC", 0, false}, {17, 0, 5, "Europe/Zurich", 1, true}},
         11},
    };
    return all;
}

double instant(const Moment& m) {
    // 2026-12-01 00:00 UTC, then the wall clock less the zone's offset.
    return 1796083200.0 + (m.day - 1) * 86400.0 + m.hour * 3600.0 + m.minute * 60.0 - m.offsetHours * 3600.0;
}

class StandInDayCount : public ::testing::Test {
protected:
    void TearDown() override {
        core::waitGlobalIdle();
        rltest::drain();
        forgetAppPointing();
        core::setPreferredLanguages({"en"});
    }
    // The case's trip written on the stand-in as the phone would upload it;
    // checks the stand-in counts its days once, as its page lists them.
    uint64_t writeTrip(const Case& c) {
        Client phone(api.baseUrl());
        EXPECT_EQ(phone.signIn(demoUser().name, demoUser().password).statusCode, 200);
        const uint64_t trip = core::idValue(
            jsonOf(phone.post("trips/create/", {{"name", "Lucerne, late texts"},
                                                {"time", std::to_string(static_cast<long long>(instant(kFirst)))},
                                                {"timezone", kFirst.zone}})),
            "id");
        EXPECT_NE(trip, 0u);
        std::vector<Moment> moments = {kFirst};
        moments.insert(moments.end(), c.moments.begin(), c.moments.end());
        for (const Moment& m : moments) {
            Pairs form = {{"text", "A note"},
                          {"time", std::to_string(static_cast<long long>(instant(m)))},
                          {"timezone", m.zone}};
            if (m.atPlace) form.insert(form.end(), {{"lat", "47.0502"}, {"lon", "8.3093"}});
            const auto added = phone.post("trips/" + std::to_string(trip) + "/add_waypoint/", form);
            EXPECT_EQ(added.statusCode, 200) << std::string(added.body.begin(), added.body.end());
        }
        const Json page = jsonOf(phone.get("trips/" + std::to_string(trip) + "/waypoints/"));
        const Json& days = core::arrayValue(page, "days");
        EXPECT_EQ(core::intValue(page, "day_count"), c.days);
        EXPECT_FALSE(days.empty());
        if (!days.empty()) {
            EXPECT_EQ(core::intValue(days.back(), "day"), c.days) << "as many days as listed";
        }
        // Held here: a range over a part of a temporary outlives the temporary.
        const Json listedTrips = jsonOf(phone.get("users/1/trips/?count=100"));
        for (const Json& listed : core::arrayValue(listedTrips, "trips")) {
            if (core::idValue(listed, "id") == trip) {
                EXPECT_EQ(core::intValue(listed, "day_count"), c.days);
            }
        }
        return trip;
    }
    static std::string daysText(int days) {
        return Ostra::pluralStringForNumber(static_cast<uint64_t>(days), core::localized("N_DAYS_PLURAL"));
    }
    std::shared_ptr<ui::Window> window(bool pad) {
        pointAppAt(api);
        if (pad)
            ui::Screen::mainScreen().usePad();
        else
            ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        shell::registerShellClasses();
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        return window;
    }

    rltest::TempHome home;
    StandIn api;
};

TEST_F(StandInDayCount, ThePhonesTripPageCountsTheDaysTheStandInLists) {
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        auto shown = window(false);
        registerPhotoClasses();
        registerTripClasses();
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.what) + " " + language);
            const uint64_t trip = writeTrip(c);
            auto page = OstraTripViewController::initWithDefaultView();
            page->setTripId(trip);
            auto nav = RLNavigationController::create(page);
            shown->setRootViewController(nav);
            OstraModel::sharedInstance()->rootNavigationController = nav;
            ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }, 20, "the trip page"));
            rltest::drain();
            shown->layoutIfNeeded();
            const std::string date = page->dateLabel->text();
            EXPECT_NE(date.find(" " + daysText(c.days)), std::string::npos) << date;
        }
    }
}

TEST_F(StandInDayCount, TheTabletsTripPageCountsTheDaysTheStandInLists) {
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        auto shown = window(true);
        account::registerAccountScreens();
        pad::registerPadClasses();
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.what) + " " + language);
            const uint64_t id = writeTrip(c);
            auto page = pad::makeScreen<RLPadTripViewController>();
            ASSERT_TRUE(page);
            auto trip = std::make_shared<OstraTrip>();
            trip->travelId = id;
            page->setTrip(trip);
            auto nav = RLNavigationController::create(page);
            shown->setRootViewController(nav);
            OstraModel::sharedInstance()->rootNavigationController = nav;
            ASSERT_TRUE(rltest::runUntil([&] { return page->trip->userInfo != nullptr && page->header; }, 20,
                                         "the trip page"));
            rltest::drain();
            shown->layoutIfNeeded();
            EXPECT_EQ(page->header->tripDurationLabel->text(), daysText(c.days));
        }
    }
}

}  // namespace daycount
}  // namespace standintest
