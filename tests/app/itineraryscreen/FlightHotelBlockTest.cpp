// The trip editor's flights and hotels block: panel heights, inactive stays,
// the sync marks and the delegate calls of its rows and buttons.
#include <gtest/gtest.h>

#include "app/category/UIView+Rotation.h"
#include "app/itineraryscreen/OstraLocalTripEditFlightHotelView.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"

namespace itinerarytest {
namespace {

// Builds the block that lists flights and hotels, and checks its layout and the calls it makes.
// Helpers make flights and stays from JSON in a chosen sync state; a test hands them over with
// setFlights and setHotels, and viewUpdate must follow before frames, marks or buttons are read.
// The listener writes each delegate call as one string, with the flight number or hotel name, so a
// single vector comparison checks which call came, for which item and in what order.
struct BlockListener : OstraLocalTriopEditFlightHotelViewDelegate {
    std::vector<std::string> calls;
    void addNewFly() override { calls.push_back("addNewFly"); }
    void addNewHotel() override { calls.push_back("addNewHotel"); }
    void editFly(const std::shared_ptr<OstraFlyInfo>& f) override { calls.push_back("editFly " + f->flightInfo->flightNo); }
    void editHotel(const std::shared_ptr<OstraSleepInfo>& s) override { calls.push_back("editHotel " + s->hotel->name); }
    void selectRoutes(const std::shared_ptr<OstraFlyInfo>& f) override { calls.push_back("selectRoutes " + f->flightInfo->flightNo); }
    void addRoutes(const std::shared_ptr<OstraFlyInfo>& f) override { calls.push_back("addRoutes " + f->flightInfo->flightNo); }
};

// A flight as synced (0), waiting (1) or being sent (2).
std::shared_ptr<OstraFlyInfo> blockFlight(const std::string& number, int state, const Json& statuses = nullptr) {
    // The states build on each other: 1 dates the last change a minute ahead of now, so the flight
    // counts as changed, and 2 adds the syncing flag to that same change. State 0 leaves the
    // flight as flyFromDict made it.
    auto fly = OstraFlyInfo::flyFromDict(flightJson(5, number, statuses));
    if (state >= 1) fly->lastModified = core::Date::now().dateByAddingTimeInterval(60);
    if (state == 2) fly->syncing = true;
    return fly;
}

std::shared_ptr<OstraSleepInfo> blockStay(const std::string& name, bool active = true) {
    auto stay = OstraSleepInfo::sleepFromDict(stayJson(9, hotelJson(70, name)));
    // Set after parsing, so the argument decides whatever the JSON gave. An inactive stay is still
    // handed to the block, which has to leave it out itself.
    stay->isActive = active;
    return stay;
}

using FlightHotelBlockTest = ItineraryStage;

TEST_F(FlightHotelBlockTest, HeightsAndSyncMarksFollowTheLists) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<OstraFlyInfo>> flights;
        std::vector<std::shared_ptr<OstraSleepInfo>> stays;
        double height;
        const char* flightMark;  // "" for none
    };
    // Heights add up as flights part + 9 + hotels part. An empty part takes 44, a filled one 44
    // per row plus 27: nothing at all gives 44 + 9 + 44 = 97, two flights 115 + 9 + 44 = 168, one
    // visible stay 44 + 9 + 71 = 124. For the mark, one syncing flight outweighs a waiting one,
    // while waiting flights alone show none.
    const std::vector<Case> cases = {
        {"empty", {}, {}, 97, ""},
        {"three synced flights", {blockFlight("A1", 0), blockFlight("B2", 0), blockFlight("C3", 0)}, {}, 159 + 9 + 44,
         "synced"},
        {"one syncing, one waiting", {blockFlight("A1", 2), blockFlight("B2", 1)}, {}, 44 * 2 + 27 + 9 + 44, "syncing"},
        {"all waiting, none syncing", {blockFlight("A1", 1), blockFlight("B2", 1)}, {}, 44 * 2 + 27 + 9 + 44, ""},
        {"an inactive stay is not listed", {}, {blockStay("Gone", false), blockStay("Hotel Central")}, 44 + 9 + 71, ""},
    };
    for (const auto& c : cases) {
        // A new block for each case, so no rows or marks carry over from the case before.
        auto block = OstraLocalTripEditFlightHotelView::create();
        block->setFlights(c.flights);
        block->setHotels(c.stays);
        block->viewUpdate();
        EXPECT_EQ(c.height, block->height()) << c.name;
        EXPECT_EQ(ui::Rect(0, 0, 320, c.height), block->frame()) << c.name;
        const std::string mark = c.flightMark;
        EXPECT_EQ(mark.empty(), block->flightSyncMark == nullptr) << c.name;
        if (!mark.empty()) {
            EXPECT_EQ(mark, block->flightSyncMark->accessibilityLabel) << c.name;
            // Only the syncing mark turns; the synced one has to stand still.
            EXPECT_EQ(mark == "syncing", Rotation::isRotating(block->flightSyncMark)) << c.name;
        }
        if (c.flights.empty() && c.stays.empty()) {
            EXPECT_EQ(nullptr, block->hotelSyncMark) << c.name;
        }
    }
    auto shown = OstraLocalTripEditFlightHotelView::create();
    shown->setFlights({blockFlight("LX189", 0), blockFlight("RL404", 1)});
    shown->setHotels({blockStay("Hotel Central")});
    shown->viewUpdate();
    // The result is dropped, so a picture that can't be written does not fail the test.
    ui::renderToPng(shown, pngPath("flight_hotel_block.png")).ignore();  // for a look only
}

TEST_F(FlightHotelBlockTest, EveryTapReachesTheDelegate) {
    auto listener = std::make_shared<BlockListener>();
    // Airport 3 lies between 1 and 2, which gives TK1912 a route to select. RL404 gets no
    // statuses, so its route item asks to add routes instead.
    Json stops = {{"departure_airport", airportJson(1, "ZRH", "Zürich")},
                  {"arrival_airport", airportJson(2, "PEK", "Beijing")},
                  {"stopovers", {{"airports", {airportJson(1, "ZRH", "Zürich"), airportJson(3, "IST", "Istanbul"),
                                               airportJson(2, "PEK", "Beijing")}}}}};
    auto block = OstraLocalTripEditFlightHotelView::create();
    block->delegate = listener;
    block->setFlights({blockFlight("TK1912", 0, stops), blockFlight("RL404", 0)});
    block->setHotels({blockStay("Hotel Central")});
    block->viewUpdate();
    showOnRoot(block);
    // Gathered once, after the block is on screen, and nested buttons are included. The taps below
    // rely on these same buttons staying in place.
    auto buttons = findAll<ui::Button>(block);
    // A finger at `at` in the button (its centre by default).
    auto tap = [&](const std::function<bool(const ui::Button&)>& which, std::optional<ui::Point> at = std::nullopt) {
        // Every match is tapped, in the order found, so one call can add several entries to the
        // listener. No match taps nothing, which shows up only as a missing entry in the final
        // comparison.
        for (const auto& b : buttons)
            if (which(*b)) {
                EXPECT_TRUE(ui::sim::tap(b, at)) << "another view takes the tap on " << b->frame().origin.y;
            }
    };
    // The rows (at their left end: the route items lie over their middle),
    // then the route items inside them (drawn as buttons), then the add buttons.
    tap([](const ui::Button& b) { return b.frame().size.width == 238 && b.frame().size.height == 44; }, ui::Point(6, 22));
    // Width tells the rows apart: 238 is a flight row, 240 a hotel row.
    tap([](const ui::Button& b) { return b.frame().size.width == 240; });
    // The first tappable item inside each flight row.
    for (const auto& row : buttons) {
        if (row->frame().size.width != 238 || row->frame().size.height != 44) continue;
        auto inner = findAll<ui::Button>(row);
        // The row is itself a button and comes first in its own search, so index 1 is the first
        // item inside it.
        if (inner.size() > 1) {
            EXPECT_TRUE(ui::sim::tap(inner[1])) << "another view takes the tap on a route item";
        }
    }
    // Found by the localized title, so the match holds in whichever language the test runs.
    tap([](const ui::Button& b) { return b.titleForState(ui::ControlStateNormal) == core::localized("EDIT_TRIP_ADD_FLIGHT"); });
    tap([](const ui::Button& b) { return b.titleForState(ui::ControlStateNormal) == core::localized("EDIT_TRIP_ADD_HOTEL"); });
    EXPECT_EQ((std::vector<std::string>{"editFly TK1912", "editFly RL404", "editHotel Hotel Central", "selectRoutes TK1912",
                                        "addRoutes RL404", "addNewFly", "addNewHotel"}),
              listener->calls);
    // The block remembers the flight whose routes are being selected; the later addRoutes tap on
    // RL404 must not replace it. The empty string stands in for null, so a missing flight fails
    // the comparison instead of crashing.
    EXPECT_EQ("TK1912", block->flyChoosingRoutes ? block->flyChoosingRoutes->flightInfo->flightNo : "");
}

}  // namespace
}  // namespace itinerarytest
