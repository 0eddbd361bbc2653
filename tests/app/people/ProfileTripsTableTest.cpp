// The profile page's trips table: sections and heights by trip count, the
// footer that hides below a long list, rows reused down a long list with
// their own covers, the trip row's mark and texts, the count row, the
// no-trips hint on tall and short screens, and what a tap on a trip opens.
#include "app/people/RLUserTravelCells.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "platform/http/ImageRequestOperation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"
#include "tests/app/people/ProfileTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace profiletest {
namespace {

using ProfileTripsTable = ProfileTest;

// Adds up the row rectangles alone, so section headers, insets and the table's own frame do not
// enter the sum.
double totalHeight(ui::TableView& table) {
    double total = 0;
    for (int section = 0; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
            total += table.rectForRowAtIndexPath(ui::IndexPath::forRow(row, section)).height();
    return total;
}

TEST_F(ProfileTripsTable, SectionsAndHeightsFollowTheTripCount) {
    {
        auto page = openUser(2, {{"user_info", userJson(2, "Mika")}, {"trips", Json::array()}});
        ASSERT_TRUE(page);
        auto& table = *page->table;
        EXPECT_EQ(table.numberOfSections(), 1);
        EXPECT_EQ(table.numberOfRowsInSection(0), 1);
        // With no trips the single hint row makes up the whole height.
        EXPECT_DOUBLE_EQ(totalHeight(table), 230);
        auto hint = std::dynamic_pointer_cast<RLUserTravelTipCell>(
            table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(hint) << "the hint row, and no footer";
        EXPECT_EQ(hint->tipLabel->text(), core::localized("NO_TRIPS_FRIENDS"));
        // The first page is taken off before the same user is opened again, this time with three
        // trips in the answer.
        pop();
    }
    auto page = openUser(2, {{"user_info", userJson(2, "Mika")}, {"trips", tripsJson(3)}});
    ASSERT_TRUE(page);
    auto& table = *page->table;
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    // Three trips and the footer row after them.
    EXPECT_EQ(table.numberOfRowsInSection(1), 4);
    // The count row is 48 high, a trip 175 and the footer 75, so three trips give 48 + 525 + 75 =
    // 648.
    EXPECT_DOUBLE_EQ(totalHeight(table), 48 + 3 * 175 + 75);
    auto count = std::dynamic_pointer_cast<RLUserTravelHeaderCell>(
        table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->tripCountLab->text(), "3");
    EXPECT_GT(count->tripCountInfoViewWidthConstraint->constant(), 60);
    // A list shorter than its table keeps its inset and ends in the clear row.
    table.setFrame(ui::Rect(0, 0, 320, 1200));
    // The rows add up to 648 in a table now 1200 high. The reload makes the table choose its
    // footer again for the new height.
    table.reloadData();
    table.layoutIfNeeded();
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(3, 1), ui::TableViewScrollPosition::Bottom, false);
    table.layoutIfNeeded();
    auto footer = table.cellForRowAtIndexPath(ui::IndexPath::forRow(3, 1));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->reuseIdentifier(), "cellFooterNil");
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 0);
}

TEST_F(ProfileTripsTable, ATallListHidesItsFooterBelowTheEnd) {
    auto page = openUser(2, {{"user_info", userJson(2, "Mika")}, {"trips", tripsJson(8)}});
    ASSERT_TRUE(page);
    auto& table = *page->table;
    // Eight trips take rows 0 to 7, so row 8 is the footer.
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(8, 1), ui::TableViewScrollPosition::Bottom, false);
    table.layoutIfNeeded();
    auto footer = table.cellForRowAtIndexPath(ui::IndexPath::forRow(8, 1));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->reuseIdentifier(), "RLUserTravelFooterCell");
    // The negative inset equals the footer's height of 75, so the list comes to rest with its last
    // trip at the lower edge and the footer just beyond it.
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, -75);
}

// Scrolling a long list of trips with covers reuses a few rows: each row on
// screen shows its own trip's cover, and the rows (with the pictures they
// hold) do not pile up behind the list.
TEST_F(ProfileTripsTable, ALongListReusesItsRowsEachShowingItsOwnCover) {
    // At 175 a row, 120 trips make a list of about 21,000 points, far more than any screen shows
    // at once.
    constexpr int kTrips = 120;
    Json trips = tripsJson(kTrips);
    // The three pictures are 40, 41 and 42 pixels wide, so the width alone tells which cover a row
    // is showing.
    for (int i = 0; i < 3; ++i)
        api.on("GET", "/media/cover" + std::to_string(i) + ".jpg",
               Reply::text(rltest::sampleJpeg(40 + i, 30), "image/jpeg"));
    // The cover follows from the trip's id: trip 4 gives 4 % 3 = 1, hence cover1 and a width of
    // 41. The check in the scroll loop does the same sum.
    for (auto& trip : trips)
        trip["cover_image"] = api.url("/media/cover" + std::to_string(core::idValue(trip, "id") % 3) + ".jpg");
    auto page = openUser(2, {{"user_info", userJson(2, "Mika")}, {"trips", trips}});
    ASSERT_TRUE(page);
    auto& table = *page->table;
    // Rows are told apart by address and held weakly, so the test does not itself keep alive a row
    // that the table has let go.
    std::map<const ui::TableViewCell*, std::weak_ptr<ui::TableViewCell>> rows;
    // Each step moves by one table height, so a row left over from the step before has to be
    // filled with another trip.
    for (double y = 0; y < table.contentSize().height; y += table.bounds().height()) {
        table.setContentOffset({0, y});
        table.layoutIfNeeded();
        // Covers arrive through the shared request queue. Once it is empty, the drain lets
        // finished pictures reach their views; checking sooner could find a row without its cover.
        ASSERT_TRUE(rltest::runUntil(
            [] { return ZQNetworking::zq_sharedImageRequestOperationQueue()->operationCount() == 0; }));
        rltest::drain();
        for (const auto& cell : table.visibleCells()) {
            auto row = std::dynamic_pointer_cast<RLUserTravelCell>(cell);
            // The count row and the footer are of other classes and have no cover to check.
            if (!row) continue;
            rows[row.get()] = row;
            auto cover = row->tripCoverImageView->image();
            ASSERT_TRUE(cover);
            EXPECT_EQ(cover->pixelWidth(), 40 + static_cast<int>(row->trip->travelId % 3)) << row->trip->travelId;
        }
    }
    EXPECT_LE(rows.size(), 8u) << "a screen's rows and a few more, however long the list";
}

TEST_F(ProfileTripsTable, TheTripRowShowsItsMarkAndTexts) {
    struct Case {
        const char* name;
        bool hot, featured;
        const char* mark;  // nullptr: hidden
        double width;
    };
    // Featured wins over hot when a trip is both. Either mark takes 40 from the width of the
    // texts, 260 down to 220.
    const Case cases[] = {
        {"plain", false, false, nullptr, 260},
        {"hot", true, false, "hot", 220},
        {"featured", false, true, "best", 220},
        {"hot and featured", true, true, "best", 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is built without a table or page, so updateUI gets all it shows from the trip
        // set on it.
        auto cell = RLUserTravelCell::create("RLUserTravelCell_1");
        cell->trip = OstraTrip::travelInfoFromDict(tripJson(1, c.hot, c.featured));
        cell->updateUI();
        EXPECT_EQ(cell->iconImage->isHidden(), c.mark == nullptr);
        if (c.mark) {
            EXPECT_EQ(cell->iconImage->image(), ui::imageNamed(std::string("trip_list_") + c.mark + "_icon_cn.png"));
        }
        EXPECT_DOUBLE_EQ(cell->infoConstraintWidth->constant(), c.width);
        EXPECT_TRUE(cell->synacBtn->isHidden());
        EXPECT_TRUE(cell->synacPauseBtn->isHidden());
    }
    auto cell = RLUserTravelCell::create("RLUserTravelCell_1");
    cell->trip = OstraTrip::travelInfoFromDict(tripJson(1));
    cell->trip->setName(std::string(400, 'n'));
    cell->updateUI();
    EXPECT_DOUBLE_EQ(cell->labelNameConstraint->constant(), 40) << "a long name is cut to 40 high";
    EXPECT_EQ(cell->infoLabel->text(), "5 likes  /  6 comments  /  4 favourites");
    // The trip's dates are 2 and 5 June 2014 at noon UTC, so the day keeps a single digit in every
    // time zone and the text can be matched up to its leading zero.
    EXPECT_NE(cell->dateLabel->text().find("2014.06.0"), std::string::npos) << cell->dateLabel->text();
}

TEST_F(ProfileTripsTable, TheHintRowFitsShortScreens) {
    struct Case {
        bool tall;
        bool self;
        bool imageHidden;
        std::optional<bool> image1Hidden;  // nullopt: as built
        double image1Constraint;
        const char* text;
    };
    // `image` depends only on whose page it is, hidden for others on both screens. `image1` and
    // its constraint change only on the short screen: hidden at -45 on one's own page, shown at 40
    // on another's.
    const Case cases[] = {
        {true, true, false, std::nullopt, 55, "NO_TRIPS_SELF"},
        {true, false, true, std::nullopt, 55, "NO_TRIPS_FRIENDS"},
        {false, true, false, true, -45, "NO_TRIPS_SELF"},
        {false, false, true, false, 40, "NO_TRIPS_FRIENDS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tall ? "568" : "480") + (c.self ? " own" : " other"));
        // The screen is switched before the row is created, so that building it and updateUI see
        // the same height.
        ui::Screen::mainScreen().usePhone(c.tall);
        auto cell = RLUserTravelTipCell::create(RLUserTravelTipCell::kClassName);
        // Read before updateUI, because on a tall screen the update is expected to leave this view
        // as it was built.
        const bool builtHidden = cell->image1->isHidden();
        cell->isSelf = c.self;
        cell->updateUI();
        EXPECT_EQ(cell->tipLabel->text(), core::localized(c.text));
        EXPECT_EQ(cell->image->isHidden(), c.imageHidden);
        EXPECT_EQ(cell->image1->isHidden(), c.image1Hidden.value_or(builtHidden));
        EXPECT_DOUBLE_EQ(cell->image1Constraint->constant(), c.image1Constraint);
    }
    // The main screen is shared by the whole process, so the default phone is put back for later
    // tests.
    ui::Screen::mainScreen().usePhone();
}

// Trips that could not be loaded are not said to be none: the row says they
// could not be loaded, without the empty journal's picture.
TEST_F(ProfileTripsTable, TripsThatCouldNotBeLoadedAreNotCalledNone) {
    serve(2, {{"prompt", "Try later"}}, 500);
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 2;
    // The usual wait is skipped; the page's own failure flag is the signal this test waits for.
    auto page = open(user, false);
    ASSERT_TRUE(page);
    ASSERT_TRUE(rltest::runUntil([&] { return page->travelsLoadFailed; }, 10, "the failed answer"));
    rltest::drain();
    auto hint = std::dynamic_pointer_cast<RLUserTravelTipCell>(page->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->tipLabel->text(), core::localized("TRIPS_NOT_LOADED"));
    EXPECT_TRUE(hint->image->isHidden());
    EXPECT_TRUE(hint->image1->isHidden());
    // Compares the label with the height its text needs at that width. The limit of 1e6 stands for
    // no limit, so a text that is cut off fails here.
    EXPECT_GE(hint->tipLabel->frame().height(), hint->tipLabel->sizeThatFits({hint->tipLabel->frame().width(), 1e6}).height)
        << "whole";
    // Loaded once the service answers: the hint of an empty list is the ordinary one again.
    auto again = RLUserTravelTipCell::create(RLUserTravelTipCell::kClassName);
    // The same row is updated twice, as happens on reuse: the failed state hides `image1`, and the
    // second updateUI has to undo that rather than rely on how the row was built.
    again->loadFailed = true;
    again->updateUI();
    again->loadFailed = false;
    again->updateUI();
    EXPECT_EQ(again->tipLabel->text(), core::localized("NO_TRIPS_FRIENDS"));
    EXPECT_FALSE(again->image1->isHidden()) << "the picture back in a reused row";
}

TEST_F(ProfileTripsTable, ATapOnATripOpensItsPageAndOtherRowsOpenNothing) {
    auto page = openUser(2, {{"user_info", userJson(2, "Mika")}, {"trips", tripsJson(3)}});
    ASSERT_TRUE(page);
    // The count row and then the footer, which is row 3 because the trips take rows 0 to 2.
    ASSERT_TRUE(rltest::tapRow(page->table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(rltest::tapRow(page->table, ui::IndexPath::forRow(3, 1)));
    // settledTop lets time pass first, so a screen pushed late by either tap would be seen here.
    EXPECT_EQ(settledTop(), page);
    ASSERT_TRUE(rltest::tapRow(page->table, ui::IndexPath::forRow(1, 1)));
    auto trip = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(trip);
    // Row 1 holds trip 2, so passing the row number in place of the trip's id would give 1 and
    // fail.
    EXPECT_EQ(trip->number<uint64_t>("tripId"), 2u);
}

}  // namespace
}  // namespace profiletest
