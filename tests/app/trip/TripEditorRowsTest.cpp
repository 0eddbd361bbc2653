// The trip editor's rows: the tip row (text, rating, place pill, upload
// mark, bottom bar) and the trip overview row (counts, mileage, places).
#include "app/category/UIImage+NoCache.h"
#include "app/category/UIView+Rotation.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPlace.h"
#include "app/trip/RLPhoneTripEditOverviewTableViewCell.h"
#include "app/trip/RLTripViewPOILabel.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "app/trip/RLWaypointEditingReviewCell.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/trip/PhoneTripEditorSupport.h"

namespace {

using namespace tripedit;

class TripEditorRows : public ::testing::Test {
protected:
    rltest::TempHome home;
    TripEditorRows() { ui::Screen::mainScreen().usePhone(true); }

    // The same picture as the bundle file (read afresh each time).
    static bool shows(const std::shared_ptr<ui::ImageView>& view, const char* file) {
        auto expected = NoCache::imageNamedWithoutCache(file);
        auto shown = view->image();
        // Pixels are compared because each reading makes a new image object. If either picture is
        // missing the result is false, so an absent file cannot pass as a match, and the width is
        // checked since equal bytes could still be laid out differently.
        return expected && shown && shown->pixelWidth() == expected->pixelWidth() && shown->rgba() == expected->rgba();
    }
};

TEST_F(TripEditorRows, ATipShowsItsUploadStateAsTheMark) {
    struct Case {
        const char* what;
        bool syncing;
        bool uploaded;  // a sync date at the last change
        const char* mark;  // nullptr: none
        bool turning;
    };
    // Syncing outweighs an earlier upload: the last case has a matching sync date and still shows
    // the turning mark.
    const Case cases[] = {
        {"uploading", true, false, "syncing.png", true},
        {"waiting", false, false, nullptr, false},
        {"uploaded", false, true, "synced.png", false},
        {"uploading again after an edit", true, true, "syncing.png", true},
    };
    // One cell takes the cases in turn, as a reused table row would. The waiting tip follows a
    // turning one, so it also proves that the old mark and its rotation are removed.
    auto cell = RLWaypointEditingReviewCell::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = tripedit::tip(10);
        t->syncing = c.syncing;
        t->lastModified = core::Date(1700000000);
        // The sync date equals the last change, and that is enough to count as uploaded; it need
        // not be later.
        if (c.uploaded) t->syncDate = core::Date(1700000000);
        cell->updateUI(t);
        if (c.mark)
            EXPECT_TRUE(shows(cell->syncIdentifier, c.mark));
        else
            EXPECT_FALSE(cell->syncIdentifier->image());
        EXPECT_EQ(Rotation::isRotating(cell->syncIdentifier), c.turning);
    }
}

TEST_F(TripEditorRows, ATipRowIs130HighWithItsTextRatingAndAPillOfAtMost125) {
    auto cell = RLWaypointEditingReviewCell::create();
    EXPECT_EQ(RLWaypointEditingReviewCell::heightWithDate(tripedit::tip(1)), 130);
    // The height reported for the table and that of a newly made cell have to agree, or rows would
    // be cut or leave gaps.
    EXPECT_EQ(cell->frame().height(), 130);
    EXPECT_TRUE(cell->clipsToBounds());
    EXPECT_EQ(cell->contentLabel->font()->pointSize(), 14);
    // Far more than three lines can hold. The label keeps the full text, and only its line limit
    // shortens what is seen.
    const std::string longText(400, 'w');
    auto t = tripedit::tip(10, longText,
                           tripedit::restaurant(5, "The Very Long Name Of A Noodle House By The Old Harbour Gate"));
    t->rating = 3.5f;
    cell->updateUI(t);
    EXPECT_EQ(cell->contentLabel->text(), longText);
    EXPECT_EQ(cell->contentLabel->numberOfLines, 3);
    EXPECT_FLOAT_EQ(cell->reviewView->rating(), 3.5f);
    EXPECT_LE(cell->poiView->frame().width(), 125);
    // The lower bound guards against a pill that meets the limit of 125 merely by having
    // collapsed.
    EXPECT_GT(cell->poiView->frame().width(), 60);
    // The constraint has to be renewed at each update; left at an earlier width it would no longer
    // match the pill once the name changes.
    EXPECT_EQ(cell->POILabelWidthConstraint, cell->poiView->frame().width());
    // A short name: a narrower pill, and the constraint follows.
    cell->updateUI(tripedit::tip(10, "ok", tripedit::restaurant(6, "Inn")));
    EXPECT_LT(cell->poiView->frame().width(), 125);
    EXPECT_EQ(cell->POILabelWidthConstraint, cell->poiView->frame().width());
    // No place: the constraint still follows the pill.
    cell->updateUI(tripedit::tip(10, "ok", nullptr));
    EXPECT_EQ(cell->POILabelWidthConstraint, cell->poiView->frame().width());
    // The bar.
    cell->updateBottombar(false);
    EXPECT_TRUE(cell->bar->isHidden());
    cell->updateBottombar(true);
    EXPECT_FALSE(cell->bar->isHidden());
}

TEST_F(TripEditorRows, TheOverviewCountsKindsAndCentresTheMileage) {
    auto cell = RLPhoneTripEditOverviewTableViewCell::create();
    auto trip = std::make_shared<OstraTrip>();
    // The five counts all differ, so two labels that were mixed up would show the wrong number.
    trip->flightsCount = 2;
    trip->hotelsCount = 1;
    trip->attractionsCount = 7;
    trip->shopCount = 0;
    trip->resturantsCount = 3;
    trip->mileage = 0;
    // Fills the cell at once. Later changes to the same trip object show only after updateUI(), as
    // the mileage further down does.
    cell->setTrip(trip);
    struct Row {
        std::shared_ptr<RLTripViewPOILabel> label;
        RLTripPOIKind kind;
    };
    for (const Row& r :
         {Row{cell->labelWithFlight, RLTripPOIKind::Flight}, Row{cell->labelWithHotel, RLTripPOIKind::Hotel},
          Row{cell->labelWithAttraction, RLTripPOIKind::Attraction}, Row{cell->labelWithShop, RLTripPOIKind::Shop},
          Row{cell->labelWithFood, RLTripPOIKind::Restaurant}}) {
        // A label made on its own gives the expected texts, so this test checks that each count
        // reaches the right kind and leaves the wording to the label's own tests.
        auto expected = RLTripViewPOILabel::create();
        const int count = r.kind == RLTripPOIKind::Flight       ? 2
                          : r.kind == RLTripPOIKind::Hotel      ? 1
                          : r.kind == RLTripPOIKind::Attraction ? 7
                          : r.kind == RLTripPOIKind::Shop       ? 0
                                                                : 3;
        expected->setPOICount(count, static_cast<int>(r.kind));
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(r.label->row()->items.size(), expected->row()->items.size()) << static_cast<int>(r.kind);
        for (size_t i = 0; i < expected->row()->items.size(); ++i)
            EXPECT_EQ(r.label->row()->items[i]->text, expected->row()->items[i]->text) << static_cast<int>(r.kind);
    }
    // Mileage 0 shows "0" then "km", centred in 320 at y 100.
    const auto& items = cell->mileageLabel->items;
    // The three items are an icon, the number and the unit, in that order.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->image);
    EXPECT_EQ(items[0]->margin, (gfx::Point{8, 2}));
    EXPECT_EQ(items[1]->text, "0");
    EXPECT_EQ(items[1]->margin, (gfx::Point{2, -2}));
    EXPECT_EQ(items[2]->text, "km");
    const ui::Rect mileage = cell->mileageLabel->frame();
    EXPECT_EQ(mileage.y(), 100);
    EXPECT_EQ(mileage.height(), 20);
    // Twice the left margin plus the width gives 320 only when both margins are equal: a width of
    // 80 would need x 120.
    EXPECT_DOUBLE_EQ(mileage.x() * 2 + mileage.width(), 320);
    // Filled again: the items are replaced, not added.
    trip->mileage = 1234;
    cell->updateUI();
    ASSERT_EQ(cell->mileageLabel->items.size(), 3u);
    // Four digits are written without a separator.
    EXPECT_EQ(cell->mileageLabel->items[1]->text, "1234");
}

TEST_F(TripEditorRows, PlacesShowOnlyWhenTheTripHasSome) {
    auto cell = RLPhoneTripEditOverviewTableViewCell::create();
    auto trip = std::make_shared<OstraTrip>();
    cell->setTrip(trip);
    // With no cities the label is not filled, so its inner label does not exist yet.
    EXPECT_FALSE(cell->labelWithPlace->citiesLabel()) << "untouched";
    trip->cities = {"Lucerne", "Bern"};
    cell->updateUI();
    ASSERT_TRUE(cell->labelWithPlace->citiesLabel());
    // Searched and not compared whole, since the line holds the other city as well.
    EXPECT_NE(cell->labelWithPlace->citiesLabel()->text().find("Lucerne"), std::string::npos);
    // Places gone again: the label keeps what it showed.
    trip->cities.clear();
    cell->updateUI();
    ASSERT_TRUE(cell->labelWithPlace->citiesLabel());
    EXPECT_NE(cell->labelWithPlace->citiesLabel()->text().find("Lucerne"), std::string::npos);
}

}  // namespace
