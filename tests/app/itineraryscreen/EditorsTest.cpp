// The flight and stay editors: numbers, what an edit keeps, removal on the
// device and on the server, the naming sheet, the stay pool's rules and the
// way back to the screen that asked.
#include <gtest/gtest.h>

#include "app/category/NSDate+RLDate.h"
#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/OstraNewFlyViewController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/map/RoamlightLocationManager.h"
#include "app/itineraryscreen/RLFlightInputDialog.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/shell/RLContext.h"
#include "app/itinerary/OstraNewFlysHotelAPICall.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"

namespace itinerarytest {
namespace {

using Reply = rltest::ApiFixture::Reply;

TEST(FlightNumbers, TheDevicesRuleAndTheRemoteRule) {
    struct Case {
        const char* number;
        bool local, remote;
    };
    // The two rules overlap but neither contains the other. "MU5" passes on the device and is
    // refused for the server, while "1A2B3C" and "CA 123" go the other way. Seven digits after the
    // letters pass both rules and eight fail both.
    for (const auto& c : std::vector<Case>{{"CA1234", true, true},
                                           {"ca1234", true, true},
                                           {"3U8888", true, true},
                                           {"MU5", true, false},
                                           {"CA12345678", false, false},
                                           {"CA1234567", true, true},
                                           {"1A2B3C", false, true},
                                           {"CA 123", false, true},
                                           {"CA-123", false, true},
                                           {"AB", false, false}}) {
        EXPECT_EQ(c.local, OstraNewFlyViewController::isValidLocalFlightNumber(c.number)) << c.number;
        EXPECT_EQ(c.remote, OstraNewFlyViewController::isValidRemoteFlightNumber(c.number)) << c.number;
    }
}

// Signs in and prepares trip 42, which is not the current trip until a test calls makeCurrent().
// That choice steers the editors: in these tests, edits to the current trip are stored on the
// device, and a stay for another trip is sent at once.
class EditorStage : public ItineraryStage {
protected:
    void SetUp() override {
        ItineraryStage::SetUp();
        signIn(7);
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 42;
        // With this flag set, OK stores straight away. The naming test clears it to make the
        // naming sheet appear.
        trip->shouldUpload = true;
    }
    void makeCurrent() { OstraModel::sharedInstance()->setCurrentTripInfo(trip); }
    // A flight on the server with its route worked out.
    std::shared_ptr<OstraFlyInfo> sentFlight() {
        // The flight gets id 5 and is already added to the trip's list when this returns, so a
        // caller that wants another list assigns the whole vector.
        Json f = flightJson(5, "LX189", {{"departure_airport", airportJson(1, "PVG", "Shanghai")},
                                         {"arrival_airport", airportJson(2, "ZRH", "Zürich")}});
        auto fly = OstraFlyInfo::flyFromDict(f);
        trip->flies.push_back(fly);
        return fly;
    }
    template <class T>
    std::shared_ptr<T> openFly(const std::shared_ptr<OstraFlyInfo>& original) {
        // Trip and flight are set before the push, so they are in place when the editor comes on
        // screen. A null original means a new flight.
        auto editor = T::initWithDefaultView();
        editor->targetTrip = trip;
        editor->originalFly = original;
        push(editor);
        return editor;
    }
    void answerAlert(const std::string& title) {
        // The newest alert is the one answered. A failed ASSERT leaves this helper but not the
        // calling test, which goes on with its next line.
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        alerts.back()->tapButtonWithTitle(title);
        settle();
    }
    std::shared_ptr<OstraTrip> trip;
};

using FlightEditorTest = EditorStage;

TEST_F(FlightEditorTest, ABadNumberIsRefusedAndNothingIsStored) {
    makeCurrent();
    auto editor = openFly<OstraNewFlyViewController>(nullptr);
    // Two letters and eight digits, one digit more than the device's rule accepts.
    editor->flightNoField->setText("CA12345678");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    settle();
    ASSERT_EQ(1u, ui::AlertView::visibleAlerts().size());
    EXPECT_EQ(core::localized("INVALID_FLGITH_ERROR"), ui::AlertView::visibleAlerts()[0]->message.value_or(""));
    EXPECT_TRUE(trip->flies.empty());
    EXPECT_EQ(editor, nav->topViewController());
}

TEST_F(FlightEditorTest, ADateEditKeepsTheRouteANumberEditDropsIt) {
    makeCurrent();
    auto fly = sentFlight();
    // Cleared beforehand, so that the check after the date edit can tell whether the edit asked
    // for a new fetch.
    fly->needFetchDetailFromServer = false;
    auto editor = openFly<OstraNewFlyViewController>(fly);
    const core::Date later = RLDate::tomorrow(*fly->departureDate);
    editor->datePicker->picker->setDate(later);
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    settle();
    ASSERT_EQ(1u, trip->flies.size());
    auto edited = trip->flies[0];
    // An edit puts another object in the list instead of changing the original, and the count
    // stays at one. Pointers taken before the edit therefore show the old flight.
    EXPECT_NE(fly, edited);
    EXPECT_EQ("PVG", edited->flightInfo->departureAirport->iata);
    EXPECT_FALSE(edited->needFetchDetailFromServer);
    EXPECT_EQ(later, *edited->departureDate);
    EXPECT_EQ(root, nav->topViewController());

    // The second edit starts from the replacement, since the first flight is no longer in the
    // list.
    auto again = openFly<OstraNewFlyViewController>(edited);
    again->flightNoField->setText("LX188");
    ASSERT_TRUE(rltest::tapBarButton(again, rltest::BarSide::Right));
    settle();
    ASSERT_EQ(1u, trip->flies.size());
    EXPECT_EQ("LX188", trip->flies[0]->flightInfo->flightNo);
    // The route belonged to LX189. With LX188 the airport object is still there but empty, and the
    // flight is marked to have its details fetched again.
    EXPECT_TRUE(trip->flies[0]->flightInfo->departureAirport->iata.empty());
    EXPECT_TRUE(trip->flies[0]->needFetchDetailFromServer);
}

TEST_F(FlightEditorTest, RemovingAFlightTheServerDoesNotHaveSendsNothing) {
    // Never sent, and sent but changed since: the device's list only.
    auto unsent = std::make_shared<OstraFlyInfo>();
    unsent->flightInfo->flightNo = "CA1234";
    auto changed = sentFlight();
    // A minute ahead of now puts the change after the flight was read from the server's data.
    changed->lastModified = core::Date::now().dateByAddingTimeInterval(60);
    // sentFlight() has already added its flight, so the list is assigned as a whole to hold both
    // flights once.
    trip->flies = {unsent, changed};
    for (const auto& fly : {unsent, changed}) {
        auto editor = openFly<OstraNewFlyViewController>(fly);
        // Deleting asks first: the flight goes when the alert is confirmed.
        editor->deleteFly();
        answerAlert(core::localized("CONFIRM"));
        EXPECT_EQ(root, nav->topViewController());
    }
    EXPECT_TRUE(trip->flies.empty());
    // Counted over both removals and all paths, so a request of another kind would fail the test
    // too.
    EXPECT_EQ(0u, api.requestCount());
}

TEST_F(FlightEditorTest, RemovingASentFlightWaitsForTheServer) {
    auto fly = sentFlight();
    // The first attempt meets a server error, and the second, from the same editor, succeeds. This
    // shows that a failure leaves the editor usable.
    api.on("DELETE", "/flights/5/", Reply::withStatus(500, "{}"));
    auto editor = openFly<OstraNewFlyViewController>(fly);
    editor->deleteFly();
    answerAlert(core::localized("CONFIRM"));
    // The request count alone could be reached while the reply is still under way. Waiting for the
    // accessor's transport list to empty as well makes sure the failure has arrived before the
    // list is checked.
    ASSERT_TRUE(rltest::runUntil([&] { return editor->accessor() && editor->accessor()->transportRequests().empty() &&
                                              api.requestCount("/flights/5/") == 1; }));
    settle();
    EXPECT_EQ(1u, trip->flies.size()) << "a failed removal keeps the flight";
    EXPECT_EQ(editor, nav->topViewController());

    api.on("DELETE", "/flights/5/", Reply::json({{"ok", true}}));
    editor->deleteFly();
    answerAlert(core::localized("CONFIRM"));
    // The flight leaves the list after the successful reply, and the trip is then marked as
    // changed on the server.
    ASSERT_TRUE(rltest::runUntil([&] { return trip->flies.empty(); }));
    EXPECT_TRUE(trip->changedInServer);
}

TEST_F(FlightEditorTest, AnUnnamedCurrentTripIsNamedFirst) {
    makeCurrent();
    // This makes the trip count as unnamed, so OK has to ask for a name before it stores the
    // flight.
    trip->shouldUpload = false;
    auto editor = openFly<OstraNewFlyViewController>(nullptr);
    editor->flightNoField->setText("CA1234");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    settle();
    // The sheet is the first child of the presented controller. If nothing is presented, the cast
    // gets null and the ASSERT below reports it.
    auto sheet = std::dynamic_pointer_cast<RLTripEditCreateViewController>(nav->presentedViewController()
                                                                                ? nav->presentedViewController()->childViewControllers().front()
                                                                                : nullptr);
    ASSERT_TRUE(sheet) << "the naming sheet opens";
    EXPECT_TRUE(trip->flies.empty());
    // Cancelled: nothing stored, the editor stays.
    editor->mgrPopupCancel();
    EXPECT_TRUE(trip->flies.empty());
    nav->dismissViewControllerAnimated(false);
    settle();
    // Confirmed: stored, and the trip may upload.
    editor->mgrPopupOK();
    settle();
    EXPECT_TRUE(trip->shouldUpload);
    ASSERT_EQ(1u, trip->flies.size());
    EXPECT_EQ("CA1234", trip->flies[0]->flightInfo->flightNo);
    rltest::advance(0.5);
}

TEST_F(FlightEditorTest, TheRemoteEditorChangesTheListOnlyOnceTheServerTookIt) {
    api.on("POST", "/trips/42/flights/", Reply::withStatus(500, "{}"));
    auto editor = openFly<RLRemoteFlyViewController>(nullptr);
    // "MU5" would pass the device's rule, so a refusal here shows that this editor applies the
    // remote one.
    editor->flightNoField->setText("MU5");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    settle();
    EXPECT_EQ(1u, ui::AlertView::visibleAlerts().size()) << "three characters are too few for the server";
    // The alert is closed before the next attempt, so it does not cover the editor.
    ui::AlertView::visibleAlerts()[0]->tapButtonAtIndex(0);
    editor->flightNoField->setText("MU5137");
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    // A count of exactly one also proves that the refused "MU5" sent nothing. Waiting for
    // isWorking to clear means the error reply has been handled before the list is checked.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/42/flights/") == 1 && !editor->call->isWorking; }));
    settle();
    EXPECT_TRUE(trip->flies.empty());
    EXPECT_EQ(editor, nav->topViewController());

    api.on("POST", "/trips/42/flights/", Reply::json({{"id", 77}}));
    // Nothing is typed again: the editor kept its number after the failure, and the same OK button
    // sends it once more.
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    ASSERT_TRUE(rltest::runUntil([&] { return !trip->flies.empty(); }));
    settle();
    // The id comes from the reply, which holds nothing else. The flight's details are therefore
    // still to be fetched.
    EXPECT_EQ(77u, trip->flies[0]->remoteId);
    EXPECT_TRUE(trip->flies[0]->needFetchDetailFromServer);
    // Both attempts went to this path, so the last request is the one that succeeded.
    EXPECT_EQ("MU5137", api.requestsTo("/trips/42/flights/").back().formValue("flight").value_or(""));
    EXPECT_EQ(root, nav->topViewController());
}

// ---- Stays ----

class StayEditorTest : public EditorStage {
protected:
    std::shared_ptr<OstraHotelInfo> hotel(uint64_t id, const std::string& name) {
        return OstraHotelInfo::hotelFromDict(hotelJson(id, name));
    }
    template <class T>
    std::shared_ptr<T> openStay(const std::shared_ptr<OstraSleepInfo>& original) {
        // Works as openFly() does: trip and stay are set before the push, and a null original
        // opens the editor for a new stay.
        auto editor = T::initWithDefaultView();
        editor->targetTrip = trip;
        editor->originalSleep = original;
        push(editor);
        return editor;
    }
    // A stay at `name`, created through the editor with this price and unit.
    std::shared_ptr<OstraNewSleepViewController> create(uint64_t id, const std::string& name, const std::string& price,
                                                        const std::string& unit) {
        auto editor = openStay<OstraNewSleepViewController>(nullptr);
        // The hotel is handed over through the search's delegate call, which skips the search
        // screen. The days are left as the editor proposes them, so two calls with the same id
        // describe equal stays.
        editor->didSelectPOI(hotel(id, name));
        editor->priceInput->countLabel->setText(price);
        editor->priceInput->setUnit(unit);
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
        settle();
        return editor;
    }
};

TEST_F(StayEditorTest, PickedDaysKeepTheCheckOutAfterTheCheckIn) {
    auto editor = openStay<OstraNewSleepViewController>(nullptr);
    const core::Date in = editor->editingSleep->checkinDate();
    // A check-in past the check-out moves the check-out to the day after, shown at once.
    ASSERT_TRUE(ui::sim::tap(editor->checkinDate));
    ASSERT_TRUE(editor->datePicker && editor->datePicker->superview());
    const core::Date later = in.dateByAddingTimeInterval(5 * 86400);
    // With the check-in on day D, picking D+5 pushes the check-out to D+6. Both the edited stay
    // and the date field on screen must follow.
    editor->datePickerViewPickDate(*editor->datePicker, later);
    EXPECT_TRUE(OstraSleepInfo::sameDay(RLDate::tomorrow(later), editor->editingSleep->checkoutDate()));
    EXPECT_TRUE(OstraSleepInfo::sameDay(RLDate::tomorrow(later), *editor->checkoutDate->date()));
    // A check-out on the check-in day moves the check-in to the day before.
    ASSERT_TRUE(ui::sim::tap(editor->checkoutDate));
    // The check-in is D+5 by now, so a check-out on D+5 would leave no night. The check-out wins
    // and the check-in moves back to D+4.
    editor->datePickerViewPickDate(*editor->datePicker, later);
    EXPECT_TRUE(OstraSleepInfo::sameDay(later.dateByAddingTimeInterval(-86400), editor->editingSleep->checkinDate()));
    EXPECT_TRUE(OstraSleepInfo::sameDay(later.dateByAddingTimeInterval(-86400), *editor->checkinDate->date()));
}

TEST_F(StayEditorTest, EqualStaysMergeAndTheCurrencyCarriesOver) {
    makeCurrent();
    create(70, "Hotel Central", "180", "CHF");
    ASSERT_EQ(1u, trip->sleeps.size());
    // Storing a stay also records its currency on the trip, where the next new stay picks it up.
    EXPECT_EQ("CHF", trip->defaultCurrency.value_or(""));
    // No hotel: refused.
    auto empty = openStay<OstraNewSleepViewController>(nullptr);
    ASSERT_TRUE(rltest::tapBarButton(empty, rltest::BarSide::Right));
    EXPECT_EQ(1u, ui::AlertView::visibleAlerts().size());
    ui::AlertView::visibleAlerts()[0]->tapButtonAtIndex(0);
    // The refused editor is still open, so the test returns to the root itself before opening
    // another.
    nav->popToRootViewControllerAnimated(false);
    settle();
    // The second stay starts with the first one's currency.
    auto second = openStay<OstraNewSleepViewController>(nullptr);
    EXPECT_EQ("CHF", second->priceInput->unit());
    nav->popToRootViewControllerAnimated(false);
    settle();
    // The same hotel on the same nights: one stay, with the new price.
    create(70, "Hotel Central", "200", "EUR");
    ASSERT_EQ(1u, trip->sleeps.size());
    // The count stays at one because the second stay merges into the first, and the later price of
    // 200 replaces 180.
    EXPECT_EQ("200", trip->sleeps[0]->price.value_or(""));
    // A price of "0" opens with no currency.
    trip->sleeps[0]->price = "0";
    auto free = openStay<OstraNewSleepViewController>(trip->sleeps[0]);
    EXPECT_EQ("", free->priceInput->unit());
    // A zero price is shown as an empty field, not as "0".
    EXPECT_EQ("", free->priceInput->price());
}

// A hotel chosen for a new stay brings the money of its country, unless a
// price was typed already (its currency is the user's then).
TEST_F(StayEditorTest, AHotelChosenForANewStayBringsTheMoneyOfItsCountry) {
    Json ryokan = hotelJson(80, "Ryokan Yachiyo");
    // The country is what the expected currency depends on: JP leads to JPY in the empty-price
    // round.
    ryokan["country"] = {{"type", 1}, {"id", "JP"}};
    api.on("GET", "/place/pois/", Reply::json({{"items", {ryokan}}, {"more", false}}));
    trip->defaultCurrency = "CHF";
    for (const std::string typed : {"", "90"}) {
        SCOPED_TRACE("price typed: " + typed);
        auto editor = openStay<OstraNewSleepViewController>(nullptr);
        ASSERT_EQ(editor->priceInput->unit(), "CHF") << "the trip's last currency before any hotel";
        if (!typed.empty()) {
            // The price is entered by tap and inserted text, as a user would do it, and not by
            // setting the label's text.
            ASSERT_TRUE(ui::sim::tap(editor->priceInput->countLabel));
            ASSERT_TRUE(editor->priceInput->countLabel->insertText(typed));
        }
        std::shared_ptr<ui::View> hotelBox;
        // The hotel box is found by its accessibility label. The callback returns false once it
        // has been found.
        editor->view()->visit([&](const std::shared_ptr<ui::View>& v) {
            if (v->accessibilityLabel == "hotel") hotelBox = v;
            return !hotelBox;
        });
        ASSERT_TRUE(hotelBox);
        ASSERT_TRUE(ui::sim::tap(hotelBox));
        settle();
        auto sheets = ui::ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_TRUE(sheets[0]->tapButtonWithTitle(core::localized("CHOOSE_HOTEL")));
        settle();
        auto search = std::dynamic_pointer_cast<OstraSearchPOIViewController>(nav->topViewController());
        ASSERT_TRUE(search);
        // The device has no position: the search goes on without one.
        search->locationManagerUpdateFailed(*RoamlightLocationManager::sharedInstance());
        // The row can be tapped only after the reply has filled the result.
        ASSERT_TRUE(rltest::runUntil([&] { return search->result().has_value(); }));
        settle();
        ASSERT_TRUE(rltest::tapRow(search->table, {0, 0}));
        settle();
        ASSERT_EQ(nav->topViewController(), editor);
        EXPECT_EQ(editor->hotelNameLabel->text(), "Ryokan Yachiyo");
        // The trip's CHF is what both rounds start from. With no price it gives way to JPY. With
        // "90" typed it stays, since changing the unit would turn 90 francs into 90 yen.
        EXPECT_EQ(editor->priceInput->unit(), typed.empty() ? "JPY" : "CHF");
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(StayEditorTest, RemovalDeletesWhatTheServerHasAndNothingElse) {
    api.on("DELETE", "/trips/hotels/31/", Reply::json({{"ok", true}}));
    struct Case {
        const char* name;
        uint64_t remoteId;
        bool sent, changedSince;
        bool request;
    };
    // The remote id alone decides whether a request goes out. A stay with id 31 is deleted on the
    // server even if it changed after the sync, unlike a flight, and one with id 0 sends nothing
    // even if it has a sync date.
    for (const auto& c : std::vector<Case>{{"never sent", 0, false, false, false},
                                           {"sent, unchanged", 31, true, false, true},
                                           {"sent, then changed", 31, true, true, true},
                                           {"marked sent without an id", 0, true, false, false}}) {
        // Requests of the previous row are dropped, so the counts below belong to this row.
        api.clearRequests();
        auto stay = std::make_shared<OstraSleepInfo>();
        stay->hotel = hotel(70, "Hotel Central");
        stay->remoteId = c.remoteId;
        // The sync lies a minute back, so a change dated now is clearly later than it.
        if (c.sent) stay->syncDate = core::Date::now().dateByAddingTimeInterval(-60);
        if (c.changedSince) stay->lastModified = core::Date::now();
        trip->sleeps = {stay};
        auto editor = openStay<OstraNewSleepViewController>(stay);
        editor->deleteSleep();
        answerAlert(core::localized("CONFIRM"));
        // The wait covers both paths, as the list empties at once or after the server's reply.
        ASSERT_TRUE(rltest::runUntil([&] { return trip->sleeps.empty(); })) << c.name;
        EXPECT_EQ(c.request ? 1u : 0u, api.requestCount("/trips/hotels/31/")) << c.name;
        // An id of 0 must not end up in the address of a request.
        EXPECT_EQ(0u, api.requestCount("/trips/hotels/0/")) << c.name;
        settle();
        EXPECT_EQ(root, nav->topViewController()) << c.name;
    }
}

TEST_F(StayEditorTest, AHotelFromAWaypointsSearchIsLinkedBackToTheWaypointEditor) {
    // The search (by name, a placeholder) over the waypoint editor's stand-in.
    struct Linker : ui::ViewController, OstraSearchPOIDelegate {
        std::shared_ptr<OstraSleepInfo> linked;
        void didSelectPOI(const std::shared_ptr<OstraPOI>&) override {}
        void didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) override { linked = sleep; }
    };
    struct Search : ui::ViewController {
        std::string className() const override { return "RLSearchPOIViewController"; }
    };
    auto asker = std::make_shared<Linker>();
    auto search = std::make_shared<Search>();
    // The order matters: the asker lies under the search, and the editor is pushed on top of both.
    // Going back must therefore pass over the search to reach the asker.
    nav->setViewControllers({root, asker, search}, false);
    settle();
    // Ended long ago: the waypoint's date is the check-in.
    trip->setStartDate(core::Date(1401696000));
    trip->endDate = core::Date(1401696000 + 7 * 86400);
    // Two days after the trip's start, so a check-in taken from the trip would be told apart from
    // one taken from the waypoint.
    const core::Date waypointDay(1401696000 + 2 * 86400);
    auto opener = RLRemoteSleepViewController::initWithDefaultView();
    opener->targetTrip = trip;
    opener->poi = OstraPOI::poiFromDict(hotelJson(70, "Hotel Central"));
    opener->context = RLContext::create();
    // The date travels in the context under 0. The new stay then runs from the trip's start plus
    // two days to the start plus three.
    opener->context->setObejct(ui::Value(waypointDay), 0);
    auto editor = opener->checkInHotel(0);
    settle();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, nav->topViewController());
    EXPECT_TRUE(OstraSleepInfo::sameDay(waypointDay, editor->editingSleep->checkinDate()));
    EXPECT_TRUE(OstraSleepInfo::sameDay(RLDate::tomorrow(waypointDay), editor->editingSleep->checkoutDate()));
    // Without a date the trip decides: an ended trip's start, one night only.
    opener->context = RLContext::create();
    auto fromTrip = opener->checkInHotel(0);
    settle();
    EXPECT_TRUE(OstraSleepInfo::sameDay(core::Date(1401696000), fromTrip->editingSleep->checkinDate()));
    EXPECT_TRUE(OstraSleepInfo::sameDay(core::Date(1401696000 + 86400), fromTrip->editingSleep->checkoutDate()));
    // Removes the second editor, so that the first is on top again when its OK button is tapped.
    nav->popViewControllerAnimated(false);
    settle();

    // OK sends the stay at once (not the current trip), then links and goes back.
    api.on("POST", "/trips/42/hotels/", Reply::json({{"id", 31}}));
    ASSERT_TRUE(rltest::tapBarButton(editor, rltest::BarSide::Right));
    // The link is made after the server's reply, so the linked stay already carries id 31.
    ASSERT_TRUE(rltest::runUntil([&] { return asker->linked != nullptr; }));
    settle();
    EXPECT_EQ(asker, nav->topViewController());
    EXPECT_EQ(31u, asker->linked->remoteId);
    // The second editor was left without OK, so its stay is not in the trip.
    ASSERT_EQ(1u, trip->sleeps.size());
}

}  // namespace
}  // namespace itinerarytest

namespace itinerarytest {
namespace {

// Both editors drawn in both languages: captions, title, the stay's days and
// price where the form puts them.
TEST_F(StayEditorTest, TheEditorsDrawTheirFormsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is set before the editors are built, because their captions are filled in
        // while they are built.
        useLanguage(language);
        auto stay = OstraSleepInfo::sleepFromDict(stayJson(31, hotelJson(70, "Hotel Central Luzern")));
        trip->sleeps = {stay};
        auto editor = openStay<OstraNewSleepViewController>(stay);
        EXPECT_EQ(core::localized("CHECK_IN_TITLE"), editor->ostraTitle());
        auto caption = std::dynamic_pointer_cast<ui::Label>(editor->contentView->viewWithTag(102));
        ASSERT_TRUE(caption);
        EXPECT_EQ(core::localized("HOTEL_CHECK_IN_DATE_LABEL"), caption->text());
        EXPECT_EQ("Hotel Central Luzern", editor->hotelNameLabel->text());
        EXPECT_EQ("180.00", editor->priceInput->price());
        EXPECT_EQ("CHF", editor->priceInput->unit());
        EXPECT_EQ("02", editor->checkinDate->dayLabel->text());
        EXPECT_EQ("03", editor->checkoutDate->dayLabel->text());
        // The two days side by side, the price under them, the remove button below all.
        EXPECT_LE(editor->checkinDate->frame().maxX(), editor->checkoutDate->frame().origin.x);
        EXPECT_LE(editor->checkoutDate->frame().maxY(), editor->priceInput->frame().origin.y);
        ASSERT_TRUE(editor->removeButton);
        EXPECT_GT(editor->removeButton->frame().origin.y, editor->contentView->frame().maxY());
        // The picture is for a person to look at. Its result is ignored, so a failed write does
        // not fail the test.
        ui::renderToPng(editor->view(), pngPath(std::string("stay_editor_") + language + ".png")).ignore();  // a look
        nav->popToRootViewControllerAnimated(false);
        settle();

        auto fly = OstraFlyInfo::flyFromDict(flightJson(5, "LX189"));
        trip->flies = {fly};
        // The remote editor is filled from an existing flight here, which gives it the edit title
        // and a remove button.
        auto flight = RLRemoteFlyViewController::initWithDefaultView();
        flight->targetTrip = trip;
        flight->originalFly = fly;
        push(flight);
        EXPECT_EQ(core::localized("EDIT_FLIGHT"), flight->ostraTitle());
        EXPECT_EQ("LX189", flight->flightNoField->text());
        EXPECT_FALSE(flight->dateLabel->text().empty());
        ASSERT_TRUE(flight->removeButton);
        EXPECT_EQ(15, flight->removeButton->frame().origin.x);
        ui::renderToPng(flight->view(), pngPath(std::string("flight_editor_") + language + ".png")).ignore();
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // Puts the language back to English after the loop has ended in Chinese.
    useLanguage("en");
}

}  // namespace
}  // namespace itinerarytest

namespace itinerarytest {
namespace {

using FlightInputDialogTest = ItineraryStage;

TEST_F(FlightInputDialogTest, ReturnMovesBetweenTheFieldsAndTheButtonsTellTheirActions) {
    auto dialog = RLFlightInputDialog::create();
    ASSERT_TRUE(dialog);
    dialog->showInView(window);
    settle();
    EXPECT_TRUE(dialog->departureField->isFirstResponder());
    // Return in an empty field stays there.
    EXPECT_FALSE(dialog->textFieldShouldReturn(*dialog->departureField));
    EXPECT_TRUE(dialog->departureField->isFirstResponder());
    // Only the departure filled: on to the arrival.
    dialog->departureField->setText("Luzern");
    EXPECT_FALSE(dialog->textFieldShouldReturn(*dialog->departureField));
    EXPECT_TRUE(dialog->arrivalField->isFirstResponder());
    // Both filled: the keyboard goes.
    dialog->arrivalField->setText("Bern");
    EXPECT_TRUE(dialog->textFieldShouldReturn(*dialog->arrivalField));
    EXPECT_FALSE(dialog->arrivalField->isFirstResponder());

    std::vector<std::string> heard;
    // Only the confirm action is set. The cancel button must therefore close the dialog without it
    // and must not run the confirm action by mistake.
    dialog->confirmAction = [&](RLFlightInputDialog& d) { heard.push_back(d.departureField->text() + "-" + d.arrivalField->text()); };
    ASSERT_TRUE(ui::sim::tap(dialog->cancelButton));  // no cancel action: nothing
    settle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(nullptr, RLBaseDialog::dialogInView(window));
    // The same dialog is shown again and keeps its texts, which is why confirming reports
    // "Luzern-Bern" without new input.
    dialog->showInView(window);
    settle();
    ASSERT_TRUE(ui::sim::tap(dialog->confirmButton));
    settle();
    EXPECT_EQ(std::vector<std::string>{"Luzern-Bern"}, heard);
    // The dialog closes after its action has run, as it does after a cancel.
    EXPECT_EQ(nullptr, RLBaseDialog::dialogInView(window));
}

}  // namespace
}  // namespace itinerarytest
