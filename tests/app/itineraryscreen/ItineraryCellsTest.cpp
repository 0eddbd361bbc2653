// The itinerary's day cell and flight cell, drawn alone: heights, sub-rows,
// separators, tiles, labels and the states of the flight button.
#include <gtest/gtest.h>

#include "app/itinerary/RLAirport.h"
#include "app/itineraryscreen/OstraFlyCell.h"
#include "app/itineraryscreen/OstraJourneyCell.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraJourneyDay.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraWaypoint.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/itineraryscreen/ItineraryStage.h"

namespace itinerarytest {
namespace {

// Builds day cells, flight cells and digit boards from short JSON answers or plain texts, without
// a table or a screen, and checks the views they produce. The day-cell tests go through
// renderedCell(), which sizes a cell, fills it and calls render(); the flight tests hand a flight
// to showFlyInfo() or a text to a board. The results are read back by walking the subviews with
// findAll() and comparing frames, texts and accessibility labels. A cell that is to be tapped is
// first put on the stage's root view with showOnRoot(), and a CellListener set as its delegate
// records what comes back.
std::shared_ptr<OstraPOI> poi(uint64_t id, const std::string& name, bool verified = false) {
    return std::dynamic_pointer_cast<OstraPOI>(OstraPOI::poiFromDict(poiJson(id, name, verified)));
}

// The fee is a text, so "0" and "180" are both strings here. The ids 9 (stay) and 70 (hotel) are
// fixed, and hotelJson() marks the hotel as verified by default, which is what gives its row an
// arrow in the tap test.
std::shared_ptr<OstraSleepInfo> stay(const std::string& hotel, const std::string& fee, const Json& currency) {
    return OstraSleepInfo::sleepFromDict(stayJson(9, hotelJson(70, hotel), fee, currency));
}

// Records what the cells hand over.
struct CellListener : OstraJourneyCellDelegate, OstraFlyCellDelegate {
    // Names in the order of the calls. A null item is kept as "(nothing)", so a test can tell a
    // call without an item from no call at all.
    std::vector<std::string> jumps;
    int toggles = 0, added = 0, stopovers = 0;
    // Handed out for whichever item is asked about; null, the starting value, means that no item
    // has a related waypoint.
    std::shared_ptr<OstraWaypoint> related;
    void journeyCellExpandToggled(OstraJourneyCell&) override { ++toggles; }
    void jumpToForDay(const std::shared_ptr<OstraPlace>& item, const std::shared_ptr<OstraJourneyDay>&) override {
        jumps.push_back(item ? item->name : "(nothing)");
    }
    std::shared_ptr<OstraWaypoint> relatedWaypointWithPOI(const std::shared_ptr<OstraPOI>&,
                                                          const std::shared_ptr<OstraJourneyDay>&) override {
        return related;
    }
    void addFlightInfo(const std::shared_ptr<OstraFlyInfo>&) override { ++added; }
    void chooseFlightStopover(const std::shared_ptr<OstraFlyInfo>&) override { ++stopovers; }
};

using JourneyCellTest = ItineraryStage;

// Sets the cell's fields and then calls render() once, so a test that later changes the delegate's
// answer has to call render() again to see the effect. The frame's height comes from
// heightForPlace() with the same lists and the same expand flag as the cell gets.
std::shared_ptr<OstraJourneyCell> renderedCell(std::vector<std::shared_ptr<OstraPOI>> pois,
                                               std::vector<std::shared_ptr<OstraSleepInfo>> sleeps, bool expand,
                                               const std::shared_ptr<CellListener>& listener = nullptr) {
    auto cell = OstraJourneyCell::create("placecell");
    // The height has to be worked out here, while pois and sleeps still hold their items: both are
    // moved into the cell further down and must not be read after that.
    cell->setFrame({0, 0, 320, OstraJourneyCell::heightForPlace(nullptr, pois, sleeps, expand)});
    cell->day = std::make_shared<OstraJourneyDay>();
    cell->place = OstraPlace::placeFromDict(cityJson(3, "Luzern"));
    cell->poiList = std::move(pois);
    cell->sleepList = std::move(sleeps);
    cell->expand = expand;
    if (listener) cell->delegate = listener;
    cell->render();
    return cell;
}

// Picks out the separators by their exact grey, so a changed colour gives an empty list rather
// than wrong frames. They come in subview order, parents before children, and the callers rely on
// that being top to bottom. Each frame is in the coordinates of its direct parent.
std::vector<ui::Rect> separatorFrames(const std::shared_ptr<OstraJourneyCell>& cell) {
    std::vector<ui::Rect> frames;
    for (const auto& v : findAll<ui::View>(cell->contentView(), [](const ui::View& view) {
             return view.backgroundColor() == gfx::RGB(231, 231, 231);
         }))
        frames.push_back(v->frame());
    return frames;
}

// An expanded cell is the collapsed 59 plus 45 for each sub-row. The sub-rows start at y 44, so
// three of them begin at 44, 89 and 134. A thin line lies 44 below the start of its row; the
// closing rounded one lies 43 below it and is 2 thick.
TEST_F(JourneyCellTest, HeightsAndHeaderFollowTheItemsAndTheExpandState) {
    // No items: 62, no expand button, the white arrow.
    auto empty = renderedCell({}, {}, true);
    // Without items the expand flag makes no difference to the height.
    EXPECT_EQ(62, OstraJourneyCell::heightForPlace(nullptr, {}, {}, true));
    EXPECT_EQ(62, OstraJourneyCell::heightForPlace(nullptr, {}, {}, false));
    EXPECT_EQ(1u, findAll<ui::ImageView>(empty, [](const ui::ImageView& v) { return v.accessibilityLabel == "accessory_white"; }).size());
    EXPECT_TRUE(findAll<ui::Button>(empty, [](const ui::Button& b) { return b.accessibilityLabel == "expand" || b.accessibilityLabel == "collapse"; }).empty());

    // Collapsed with items: 59, the down button and the shadow, no sub-rows.
    auto collapsed = renderedCell({poi(1, "Kapellbrücke")}, {}, false);
    EXPECT_EQ(59, OstraJourneyCell::heightForPlace(nullptr, {poi(1, "a")}, {}, false));
    EXPECT_EQ(1u, findAll<ui::Button>(collapsed, [](const ui::Button& b) { return b.accessibilityLabel == "expand"; }).size());
    auto shadows = findAll<ui::ImageView>(collapsed, [](const ui::ImageView& v) { return v.accessibilityLabel == "journey_cell_shadow"; });
    ASSERT_EQ(1u, shadows.size());
    EXPECT_EQ(43, shadows[0]->frame().origin.x);
    // The shadow starts at y 44, where the first sub-row would begin if the cell were expanded.
    EXPECT_EQ(44, shadows[0]->frame().origin.y);
    EXPECT_TRUE(findAll<ui::Label>(collapsed, [](const ui::Label& l) { return l.text() == "Kapellbrücke"; }).empty());

    // Two points of interest and a stay: 45 x 3 + 59; thin, thin, then the rounded 2-point line.
    auto expanded = renderedCell({poi(1, "Kapellbrücke"), poi(2, "Lion Monument")}, {stay("Hotel Central", "180", "CHF")}, true);
    EXPECT_EQ(194, OstraJourneyCell::heightForPlace(nullptr, expanded->poiList, expanded->sleepList, true));
    const auto rules = separatorFrames(expanded);
    ASSERT_EQ(3u, rules.size());
    // Rows at 44 and 89 put the thin lines at 88 and 133, and the row at 134 closes with its line
    // at 177. The second point of interest still has a thin line because a stay follows it.
    EXPECT_EQ(ui::Rect(55, 44 + 44, 230, 1), rules[0]);
    EXPECT_EQ(ui::Rect(55, 89 + 44, 230, 1), rules[1]);
    EXPECT_EQ(ui::Rect(43, 134 + 43, 259, 2), rules[2]);
    auto lion = findAll<ui::Label>(expanded, [](const ui::Label& l) { return l.text() == "Lion Monument"; });
    ASSERT_EQ(1u, lion.size());
    // A name without a price line sits 12 below the start of its row, here 89 + 12 = 101.
    EXPECT_EQ(89 + 12, lion[0]->frame().origin.y);
    // The stay with a price: its name higher, the price line under it.
    auto hotel = findAll<ui::Label>(expanded, [](const ui::Label& l) { return l.text() == "Hotel Central"; });
    ASSERT_EQ(1u, hotel.size());
    EXPECT_EQ(134 + 5, hotel[0]->frame().origin.y);
    EXPECT_EQ(1u, findAll<ui::Label>(expanded, [](const ui::Label& l) { return l.text() == "CHF"; }).size());

    // Points of interest only: the last one gets the rounded line.
    auto poisOnly = renderedCell({poi(1, "a"), poi(2, "b")}, {}, true);
    const auto onlyRules = separatorFrames(poisOnly);
    ASSERT_EQ(2u, onlyRules.size());
    // The second row, starting at 89, is now the last one, so its rounded line is at 89 + 43 =
    // 132.
    EXPECT_EQ(ui::Rect(43, 89 + 43, 259, 2), onlyRules[1]);
    ui::renderToPng(expanded, pngPath("journey_cell.png")).ignore();  // for a look only
}

// The stay is the cell's only item, so its row starts at 44 and a centred name is at 56. With a
// price line under it the name would be at 44 + 5 = 49.
TEST_F(JourneyCellTest, AStayWithoutAShownCurrencyCentresItsName) {
    // "<null>", an empty text, no currency and a price of "0" all show the name alone, at y + 12.
    for (const auto& [fee, currency] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"180", "<null>"}, {"180", ""}, {"180", std::nullopt}, {"0", "CHF"}}) {
        // Built with "CHF" and then overwritten on the model, so the four currencies do not depend
        // on how the answer is parsed. The fee does go through the JSON.
        auto shown = stay("Hotel Central", fee, "CHF");
        shown->setCurrency(currency);
        auto cell = renderedCell({}, {shown}, true);
        auto name = findAll<ui::Label>(cell, [](const ui::Label& l) { return l.text() == "Hotel Central"; });
        ASSERT_EQ(1u, name.size()) << fee << " " << currency.value_or("(none)");
        EXPECT_EQ(44 + 12, name[0]->frame().origin.y) << fee << " " << currency.value_or("(none)");
        EXPECT_TRUE(findAll<ui::Label>(cell, [](const ui::Label& l) { return l.text() == "180"; }).empty());
    }
}

// Follows one cell through several stages, so their order matters: the arrows, two valid taps, two
// taps after the lists were emptied, then the collapse button.
TEST_F(JourneyCellTest, TapsGoToTheDelegateAndStaleIndicesNameNothing) {
    auto listener = std::make_shared<CellListener>();
    auto unverified = poi(1, "Kapellbrücke", false);
    auto cell = renderedCell({unverified}, {stay("Hotel Central", "180", "CHF")}, true, listener);
    showOnRoot(cell);
    // An unverified item without a related waypoint has no arrow; with one it has.
    EXPECT_TRUE(findAll<ui::ImageView>(cell, [](const ui::ImageView& v) { return v.accessibilityLabel == "accessory_s"; }).size() == 1);
    // The one arrow so far belongs to the stay, whose hotel is verified. Drawing again asks the
    // delegate anew, and the point of interest gains the second arrow.
    listener->related = std::make_shared<OstraWaypoint>();
    cell->render();
    EXPECT_EQ(2u, findAll<ui::ImageView>(cell, [](const ui::ImageView& v) { return v.accessibilityLabel == "accessory_s"; }).size());

    // The width of 259 tells the row buttons from the collapse button. They are collected after
    // the second render(), so they are the ones now shown, the point of interest first and the
    // stay second.
    auto buttons = findAll<ui::Button>(cell, [](const ui::Button& b) { return b.frame().size.width == 259; });
    ASSERT_EQ(2u, buttons.size());
    ASSERT_TRUE(ui::sim::tap(buttons[0]));
    ASSERT_TRUE(ui::sim::tap(buttons[1]));
    EXPECT_EQ((std::vector<std::string>{"Kapellbrücke", "Hotel Central"}), listener->jumps);
    // The lists shrank under shown rows: an old tag names nothing and nothing happens.
    cell->sleepList.clear();
    cell->poiList.clear();
    // There is no render() after the clearing, so the shown buttons keep their old tags. Of these
    // two taps one reaches the delegate with a null item and the other makes no call, hence the
    // single new entry below.
    ASSERT_TRUE(ui::sim::tap(buttons[1]));
    ASSERT_TRUE(ui::sim::tap(buttons[0]));
    EXPECT_EQ((std::vector<std::string>{"Kapellbrücke", "Hotel Central", "(nothing)"}), listener->jumps);

    // Returns null when the cell has no collapse button, as when it is drawn collapsed or has no
    // items.
    auto toggleOf = [](const std::shared_ptr<OstraJourneyCell>& c) {
        auto found = findAll<ui::Button>(c, [](const ui::Button& b) { return b.accessibilityLabel == "collapse"; });
        return found.empty() ? nullptr : found.front();
    };
    ASSERT_TRUE(ui::sim::tap(toggleOf(cell)));
    EXPECT_FALSE(cell->expand);
    EXPECT_EQ(1, listener->toggles);
    // Without a delegate nothing changes.
    auto alone = renderedCell({unverified}, {}, true);
    showOnRoot(alone);
    ASSERT_TRUE(ui::sim::tap(toggleOf(alone)));
    EXPECT_TRUE(alone->expand);
}

// ---- Flight cell ----

using FlyCellTest = ItineraryStage;

// With no statuses the answer has no flight_statuses entry at all, which is how these tests make a
// flight without a known route.
std::shared_ptr<OstraFlyInfo> flight(const std::string& number, const Json& statuses = nullptr) {
    return OstraFlyInfo::flyFromDict(flightJson(5, number, statuses));
}

// Made to be passed as a flight's statuses. The departure gets airport id 1 and the arrival id 2,
// which the stopover lists below repeat at their two ends. An empty IATA text makes an airport
// known by its city alone. The departure has a local time, 23:55; the arrival has none.
Json route(const std::string& fromIata, const std::string& fromCity, const std::string& toIata, const std::string& toCity) {
    return {{"departure_airport", airportJson(1, fromIata, fromCity)},
            {"arrival_airport", airportJson(2, toIata, toCity)},
            {"departure_date", {{"date_local", "2014-06-01 23:55:00"}}}};
}

// The labels come in the order of the characters, which the test relies on when it indexes into
// them.
std::vector<std::shared_ptr<ui::Label>> tileLabels(const std::shared_ptr<OstraDigitBoard>& board) {
    return findAll<ui::Label>(board);
}

// One board is given four texts in turn, so each showString() must also clear away the tiles of
// the text before it: the label counts go from 6 to 3, 3 and 0.
TEST_F(FlyCellTest, TheBoardShowsSixWholeCharactersCentredOnItsOldCentre) {
    auto board = OstraDigitBoard::create({112, 12, 180, 37});
    // Nine characters go in and the first six are kept, "LX1234", so the last label reads "4".
    board->showString("LX1234567");
    const auto labels = tileLabels(board);
    ASSERT_EQ(6u, labels.size());
    EXPECT_EQ("4", labels.back()->text());
    // The board is made 180 wide at x 112, so its centre is 202. Its width then follows the number
    // of tiles, and the centre is what must stay.
    const double centre = 112 + 180 / 2.0;
    EXPECT_DOUBLE_EQ(centre, board->frame().origin.x + board->frame().size.width / 2);

    // A "W" gets a double-wide label pulled back by 13.5; the tiles keep their steps.
    board->showString("AWB");
    const auto wide = tileLabels(board);
    ASSERT_EQ(3u, wide.size());
    const auto tiles = findAll<ui::ImageView>(board);
    ASSERT_EQ(3u, tiles.size());
    const double tileW = tiles[0]->frame().size.width;
    // The W is at index 1. Its tile stays in place and only its label moves and widens; the next
    // tile still follows after the usual gap of 2.
    EXPECT_DOUBLE_EQ(tiles[1]->frame().origin.x - 13.5, wide[1]->frame().origin.x);
    EXPECT_DOUBLE_EQ(2 * tileW, wide[1]->frame().size.width);
    EXPECT_DOUBLE_EQ(tiles[1]->frame().origin.x + tileW + 2, tiles[2]->frame().origin.x);

    // Characters beyond the basic plane are never split.
    board->showString("A\xF0\x9F\x98\x80" "B");
    // The middle character takes four UTF-8 bytes, so six bytes make three labels. The literal is
    // cut before the B because B is a hex digit and would otherwise be read as part of the last
    // escape.
    const auto whole = tileLabels(board);
    ASSERT_EQ(3u, whole.size());
    EXPECT_EQ("\xF0\x9F\x98\x80", whole[1]->text());

    // Empty: no tiles, zero size, at the centre it had.
    const double before = board->frame().origin.x + board->frame().size.width / 2;
    board->showString("");
    EXPECT_TRUE(board->subviews().empty());
    EXPECT_EQ(0, board->frame().size.width);
    EXPECT_EQ(0, board->frame().size.height);
    // At zero width the origin is itself the centre, so it is compared with the centre measured
    // before the text was cleared.
    EXPECT_DOUBLE_EQ(before, board->frame().origin.x);
}

// For an owner a flight without a route is RouteMissing, unless its details are still to be
// fetched, and a flight with stops is Stopovers. A viewer gets Plain for the same flights. The
// button is hidden in exactly the Plain state.
TEST_F(FlyCellTest, StatesFollowTheOwnerAndTheFlightsDetails) {
    auto listener = std::make_shared<CellListener>();
    struct Case {
        const char* name;
        bool editable;
        std::shared_ptr<OstraFlyInfo> fly;
        OstraFlyCell::State state;
    };
    auto unknown = flight("RL404");
    auto pending = flight("RL404");
    // The same flight as unknown, but with its details still to come: the missing route is not yet
    // final, so the owner is not asked for it.
    pending->needFetchDetailFromServer = true;
    Json stopRoute = route("ZRH", "Zürich", "PEK", "Beijing");
    // The list holds the whole path, departure and arrival included, so three airports mean one
    // stop, Istanbul.
    stopRoute["stopovers"] = {{"airports", {airportJson(1, "ZRH", "Zürich"), airportJson(3, "IST", "Istanbul"),
                                            airportJson(2, "PEK", "Beijing")}}};
    auto stops = flight("TK1912", stopRoute);
    auto plain = flight("LX189", route("PVG", "Shanghai", "ZRH", "Zürich"));
    const std::vector<Case> cases = {
        {"owner, no route", true, unknown, OstraFlyCell::State::RouteMissing},
        {"viewer, no route", false, unknown, OstraFlyCell::State::Plain},
        {"owner, pending, no stops", true, pending, OstraFlyCell::State::Plain},
        {"owner, stopovers", true, stops, OstraFlyCell::State::Stopovers},
        {"viewer, stopovers", false, stops, OstraFlyCell::State::Plain},
        {"owner, plain route", true, plain, OstraFlyCell::State::Plain},
    };
    for (const auto& c : cases) {
        auto cell = OstraFlyCell::create("flycell");
        cell->editable = c.editable;
        cell->delegate = listener;
        cell->showFlyInfo(c.fly);
        EXPECT_EQ(c.state, cell->state()) << c.name;
        EXPECT_EQ(c.state == OstraFlyCell::State::Plain, cell->completeInformationBtn->isHidden()) << c.name;
        if (c.state == OstraFlyCell::State::RouteMissing) {
            const auto f = cell->completeInformationBtn->frame();
            // 202 is also the centre of the board in the test above (112 + 180 / 2). The departure
            // code and the date are hidden while the button stands there.
            EXPECT_DOUBLE_EQ(202, f.origin.x + f.size.width / 2) << c.name;
            EXPECT_TRUE(cell->departureCodeLabel->isHidden());
            EXPECT_TRUE(cell->dateLabel->isHidden());
        }
        if (c.state == OstraFlyCell::State::Stopovers) {
            const auto code = cell->arrivalCodeLabel->frame();
            // The arrival label's width follows its text, so the button's place is measured from
            // the label's actual right edge and not from a fixed x.
            EXPECT_DOUBLE_EQ(code.maxX() + 7.5, cell->completeInformationBtn->frame().origin.x);
        }
    }
    // The button reports by the flight's details (a row is 111 points high).
    auto cell = OstraFlyCell::create("flycell");
    // showOnRoot() keeps a view's size and moves it to y 100, so the size has to be set first.
    // Neither this cell nor the next sets editable, so both taps rest on the value a new cell
    // starts with.
    cell->setFrame({0, 0, 320, 111});
    cell->delegate = listener;
    cell->showFlyInfo(unknown);
    showOnRoot(cell);
    ASSERT_TRUE(ui::sim::tap(cell->completeInformationBtn));
    // The second cell goes to the same spot, so the first is taken away to leave one cell under
    // the finger.
    cell->removeFromSuperview();
    auto other = OstraFlyCell::create("flycell");
    other->setFrame({0, 0, 320, 111});
    other->delegate = listener;
    other->showFlyInfo(stops);
    showOnRoot(other);
    ASSERT_TRUE(ui::sim::tap(other->completeInformationBtn));
    // Nothing was tapped in the loop above, so each count comes from one tap: the flight without a
    // route asks for its details, the one with a stop asks for a choice of stopover.
    EXPECT_EQ(1, listener->added);
    EXPECT_EQ(1, listener->stopovers);
}

// A cell reused from a flight without a route shows the stopover picture
// inside its small button, as a fresh cell does.
TEST_F(FlyCellTest, AReusedCellKeepsTheStopoverPictureInItsButton) {
    // Both cells end on the same flight, but only the reused one passes through RouteMissing
    // first, so any layout that state left in the button shows as a difference between the two.
    Json stopRoute = route("ZRH", "Zürich", "PEK", "Beijing");
    stopRoute["stopovers"] = {{"airports", {airportJson(1, "ZRH", "Zürich"), airportJson(3, "IST", "Istanbul"),
                                            airportJson(2, "PEK", "Beijing")}}};
    auto fresh = OstraFlyCell::create("flycell");
    fresh->editable = true;
    fresh->showFlyInfo(flight("TK1912", stopRoute));
    auto reused = OstraFlyCell::create("flycell");
    reused->editable = true;
    reused->showFlyInfo(flight("RL404"));
    ASSERT_EQ(reused->state(), OstraFlyCell::State::RouteMissing);
    reused->showFlyInfo(flight("TK1912", stopRoute));
    ASSERT_EQ(reused->state(), OstraFlyCell::State::Stopovers);
    for (const auto& c : {fresh, reused}) {
        auto button = c->completeInformationBtn;
        button->layoutIfNeeded();
        ASSERT_TRUE(button->imageView() && button->imageView()->image());
        const auto picture = button->imageView()->frame();
        // An empty picture could pass the containment check that follows, so its width is checked
        // first. The picture lies inside the button when cutting it to the button's bounds leaves
        // it unchanged.
        EXPECT_GT(picture.width(), 0);
        EXPECT_TRUE(button->bounds().intersection(picture) == picture) << "the picture leaves its button";
    }
    EXPECT_EQ(reused->completeInformationBtn->imageView()->frame(), fresh->completeInformationBtn->imageView()->frame());
}

TEST_F(FlyCellTest, AirportsFitTheirTextsAndUserCitiesHideTheTime) {
    // Codes and cities with IATA codes.
    auto cell = OstraFlyCell::create("flycell");
    cell->showFlyInfo(flight("LX189", route("PVG", "Shanghai", "ZRH", "Zürich")));
    EXPECT_EQ("PVG", cell->departureCodeLabel->text());
    EXPECT_EQ("Shanghai", cell->departureCityLabel->text());
    EXPECT_FALSE(cell->timeLabel->isHidden());
    // The departure pair ends 5 points before the plane.
    const double planeX = cell->grayFlightImageView->frame().origin.x;
    const auto dep = cell->departureCodeLabel->frame();
    // The right edge may lie anywhere from planeX - 5 to planeX + 5. The city label shares the
    // code's origin and width, so the two stay in one column.
    EXPECT_GE(dep.maxX(), planeX - 5);
    EXPECT_LE(dep.maxX(), planeX - 5 + 10);
    EXPECT_EQ(dep.origin.x, cell->departureCityLabel->frame().origin.x);
    EXPECT_EQ(dep.size.width, cell->departureCityLabel->frame().size.width);

    // Without IATA codes the cities go into the large labels, the small ones empty.
    auto cities = OstraFlyCell::create("flycell");
    // Only the departure lacks a code. The arrival has ZRH and still shows its city: one missing
    // code switches both ends, so a code and a city are not mixed.
    cities->showFlyInfo(flight("LX190", route("", "Shanghai", "ZRH", "Zürich")));
    EXPECT_EQ("Shanghai", cities->departureCodeLabel->text());
    EXPECT_EQ("Zürich", cities->arrivalCodeLabel->text());
    EXPECT_EQ("", cities->departureCityLabel->text());
    EXPECT_EQ("", cities->arrivalCityLabel->text());

    // A long city is held to 80 points.
    auto wide = OstraFlyCell::create("flycell");
    wide->showFlyInfo(flight("LX191", route("", "Llanfairpwllgwyngyll-on-sea", "", "Zürich")));
    EXPECT_EQ(80, wide->departureCodeLabel->frame().size.width);
    // planeX was read from the first cell, so this relies on the plane having the same x here. The
    // label starts at planeX - 85 and is 80 wide, which again ends it 5 before the plane.
    EXPECT_EQ(planeX - 5 - 80, wide->departureCodeLabel->frame().origin.x);

    // Cities the owner typed: completed by the user, no departure time.
    auto typed = OstraFlyCell::create("flycell");
    // The user's cities stand under their own key, flight_statuses_user, beside the flight and not
    // in flight_statuses, so flight() cannot build this answer. They bring no time of day, which
    // is why the time label is hidden.
    Json answer = flightJson(6, "RL404");
    answer["flight_statuses_user"] = {{"departure_city", "Luzern"}, {"arrival_city", "Bern"}};
    typed->showFlyInfo(OstraFlyInfo::flyFromDict(answer));
    EXPECT_TRUE(typed->timeLabel->isHidden());
    EXPECT_EQ("Luzern", typed->departureCodeLabel->text());
}

}  // namespace
}  // namespace itinerarytest
