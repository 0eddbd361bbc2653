// The waypoint editor's hotel row and the stay behind it: a hotel the photo
// binder gave a moment (a place, no stay) opens a stay at it from the row,
// and every moment at that hotel that night shares the one stay.
#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/OstraPriceInputView.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/category/NSDate+RLDate.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

constexpr uint64_t kHotelId = 70;
// 2023-11-14 14:00 UTC: the afternoon the moments were taken.
const core::Date kAfternoon(1699970400.0);

std::shared_ptr<OstraPOI> binderHotel(uint64_t id = kHotelId, const std::string& name = "Hotel Central Luzern") {
    return OstraPOI::poiFromDict({{"type", 5},
                                  {"id", id},
                                  {"name", name},
                                  {"category", 10},
                                  {"location", {{"lat", 47.0502}, {"lng", 8.3093}}}});
}

class WaypointEditorStayTest : public WaypointEditorTest {
protected:
    WaypointEditorStayTest() { itineraryscreen::registerItineraryScreens(); }

    // A moment at the hotel, as the binder leaves it: the place, no stay.
    std::shared_ptr<OstraWaypoint> momentAtHotel(const std::string& note, core::Date when) {
        auto w = storedText(note);
        w->date = when;
        w->setCoordinate({47.0502, 8.3093});
        w->setPoi(binderHotel());
        addToTrip(w);
        return w;
    }
    // A stay of the trip at `hotel` from `checkin` for `nights`.
    std::shared_ptr<OstraSleepInfo> stay(uint64_t hotel, core::Date checkin, int nights, const std::string& price) {
        auto made = trip->sleepPool()->createSleep(OstraHotelInfo::hotelFromPOI(binderHotel(hotel, "Hotel " + price)),
                                                   checkin, checkin.dateByAddingTimeInterval(86400.0 * nights),
                                                   std::string("CHF"), price);
        EXPECT_TRUE(made);
        return made;
    }
    // A finger on the place row; the stay editor it opened.
    std::shared_ptr<OstraNewSleepViewController> tapPlaceRow() {
        window->layoutIfNeeded();
        auto card = editor->poiView && !editor->poiView->subviews().empty()
                        ? std::dynamic_pointer_cast<ui::Button>(editor->poiView->subviews().front())
                        : nullptr;
        EXPECT_TRUE(card && ui::sim::tap(card)) << "the place row takes the finger";
        rltest::advance(1);
        rltest::drain();
        return std::dynamic_pointer_cast<OstraNewSleepViewController>(nav->topViewController());
    }
};

// The row of a hotel without a stay opens a new stay at it from the moment's
// day; once its price is given the moment is linked to it, and the next
// moment at that hotel that evening opens the same stay: one stay, one row.
TEST_F(WaypointEditorStayTest, ABinderHotelsRowOpensItsStayAndTheHotelStaysOneStay) {
    auto first = momentAtHotel("Checked in", kAfternoon);
    auto second = momentAtHotel("The balcony", kAfternoon.dateByAddingTimeInterval(600));
    open(first);
    auto stayEditor = tapPlaceRow();
    ASSERT_TRUE(stayEditor) << "the row opens the stay";
    EXPECT_EQ(stayEditor->className(), "OstraEditWaypointSleepViewController");
    EXPECT_FALSE(stayEditor->originalSleep) << "a new stay";
    EXPECT_EQ(stayEditor->hotelNameLabel->text(), "Hotel Central Luzern");
    ASSERT_TRUE(stayEditor->checkinDate->date());
    EXPECT_TRUE(OstraSleepInfo::sameDay(*stayEditor->checkinDate->date(), kAfternoon));
    EXPECT_TRUE(OstraSleepInfo::sameDay(*stayEditor->checkoutDate->date(), RLDate::tomorrow(kAfternoon)));
    stayEditor->priceInput->countLabel->setText("210");
    stayEditor->priceInput->setUnit("CHF");
    ASSERT_TRUE(tapOk(stayEditor));
    rltest::advance(1);
    rltest::drain();
    ASSERT_TRUE(editorShown()) << "back in the moment's editor";
    ASSERT_EQ(trip->sleeps.size(), 1u);
    const auto saved = trip->sleeps.front();
    EXPECT_EQ(saved->price, std::string("210"));
    EXPECT_EQ(saved->hotel->id, kHotelId);
    EXPECT_EQ(editor->_waypointLinkSleepId, static_cast<int64_t>(saved->localTrackId));
    EXPECT_EQ(editor->poiName->text(), "Hotel Central Luzern");
    ASSERT_TRUE(tapDone());
    rltest::drain();
    EXPECT_EQ(first->linkedSleepIdentifier, saved->localTrackId);

    // The other moment there that evening: the same stay, its price shown.
    open(second);
    auto again = tapPlaceRow();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->originalSleep, saved);
    EXPECT_DOUBLE_EQ(core::doubleValue(again->priceInput->price()), 210.0);
    ASSERT_TRUE(tapOk(again));
    rltest::advance(1);
    rltest::drain();
    ASSERT_TRUE(tapDone());
    rltest::drain();
    EXPECT_EQ(trip->sleeps.size(), 1u) << "one stay for the hotel";
    EXPECT_EQ(second->linkedSleepIdentifier, saved->localTrackId);
}

// Which stay a hotel's row opens: the stay at that hotel for the moment's
// night, else a new one.
TEST_F(WaypointEditorStayTest, TheRowOpensTheStayAtThatHotelForThatNight) {
    struct Case {
        const char* what;
        uint64_t hotel;
        double checkinHoursBefore;
        int nights;
        bool opensIt;
    };
    const Case cases[] = {
        {"checked in that day", kHotelId, 2, 1, true},
        {"the second of two nights", kHotelId, 24, 2, true},
        {"checked out that morning", kHotelId, 24, 1, false},
        {"another hotel that night", 71, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trip->sleeps.clear();
        trip->points.clear();
        auto existing = stay(c.hotel, kAfternoon.dateByAddingTimeInterval(-3600 * c.checkinHoursBefore), c.nights, "180");
        auto moment = momentAtHotel("At the hotel", kAfternoon);
        open(moment);
        auto opened = tapPlaceRow();
        ASSERT_TRUE(opened);
        if (c.opensIt) {
            EXPECT_EQ(opened->originalSleep, existing);
        } else {
            EXPECT_FALSE(opened->originalSleep);
            EXPECT_EQ(opened->hotelNameLabel->text(), "Hotel Central Luzern");
        }
    }
}

}  // namespace
