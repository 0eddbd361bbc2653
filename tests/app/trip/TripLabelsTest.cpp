// The trip page's labels: the count badge of a kind of place, the flags and
// cities line, and the place pill of the rows.
#include <gtest/gtest.h>

#include "app/category/UIFont+Gotham.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/net/OstraAPIBase.h"
#include "app/trip/RLTripViewPOILabel.h"
#include "app/trip/RLTripViewPlaceLabel.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"

namespace {

// Setting an API host that has no server behind it lets the flag views be built while no real host
// is asked for pictures.
class TripLabels : public ::testing::Test {
protected:
    // The flags' loader belongs to the model, which watches the API host.
    TripLabels() { setOstraAPIBase(rltest::kNoServer); }
    rltest::TempHome home;
};

TEST_F(TripLabels, TheCountBadgeShowsTheCountAndTheKindsName) {
    struct Case {
        int count;
        int type;
        const char* key;
        const char* icon;
    };
    // The name is singular for 0 and 1 and plural from 2 on, as the three hotel rows show, while
    // the shop rows keep one key for 0 and 7. Flights come under type 9999.
    const Case cases[] = {
        {0, 10, "POI_HOTEL", "hotel_count_icon.png"},
        {1, 10, "POI_HOTEL", "hotel_count_icon.png"},
        {2, 10, "POI_HOTELS", "hotel_count_icon.png"},
        {0, 6, "POI_MALL", "shop_count_icon.png"},
        {7, 6, "POI_MALL", "shop_count_icon.png"},
        {2, 5, "POI_RESTARAUNTS", "food_count_icon.png"},
        {1, 11, "POI_ATTRACTION", "attraction_count_icon.png"},
        {3, 9999, "POI_FLIGHTS", "flight_count_icon.png"},
    };
    for (const auto& c : cases) {
        auto label = RLTripViewPOILabel::create({27, 35, 10, 10});
        EXPECT_EQ(label->frame(), ui::Rect(27, 35, 123, 27)) << "the origin stays, the size is the badge's";
        EXPECT_FALSE(label->userInteractionEnabled);
        EXPECT_EQ(label->icon()->frame(), ui::Rect(0, 0, 27, 27));
        label->setPOICount(c.count, c.type);
        EXPECT_EQ(RLTripViewPOILabel::nameKey(c.count, c.type), c.key) << c.count << " of " << c.type;
        EXPECT_EQ(RLTripViewPOILabel::iconName(c.type), c.icon);
        // Shows that the icon name leads to a picture that can be loaded, and not just to the
        // expected string.
        EXPECT_TRUE(label->icon()->image()) << c.icon;
        const auto& items = label->row()->items;
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->text, std::to_string(c.count));
        EXPECT_EQ(items[1]->text, core::localized(c.key));
        // Not Chinese: the count above the name, from x 35.
        EXPECT_DOUBLE_EQ(label->row()->frame().x(), 35);
    }
}

// Each country gets an address of its own on the host that does not answer, so the tests judge the
// flags by their views and frames and not by loaded pictures.
std::vector<std::shared_ptr<OstraPlace>> countries(int n) {
    std::vector<std::shared_ptr<OstraPlace>> list;
    for (int i = 0; i < n; ++i) {
        auto country = std::make_shared<OstraPlace>();
        country->iconUrl = core::Url::fromString(std::string(rltest::kNoServer) + "/flag" + std::to_string(i) + ".png");
        list.push_back(country);
    }
    return list;
}

TEST_F(TripLabels, ThePlaceLineShowsFourFlagsAtMostThenTheCities) {
    auto line = RLTripViewPlaceLabel::create({26, 75, 268, 27});
    EXPECT_FALSE(line->userInteractionEnabled);
    line->setCountries(countries(6), {"Kyoto", "Nara"});
    std::vector<ui::Rect> flags;
    // The omission mark is left out by identity so that it cannot be counted as a flag. When there
    // is none the comparison is with null and excludes nothing.
    for (const auto& view : line->subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(view) && view != line->omission()) flags.push_back(view->frame());
    ASSERT_EQ(flags.size(), 4u);
    // Flags stand 32 apart from x 1, so at 1, 33, 65 and 97, and each is 25 wide, which leaves 7
    // between neighbours.
    for (size_t k = 0; k < flags.size(); ++k) EXPECT_EQ(flags[k], ui::Rect(32.0 * k + 1, 1, 25, 25)) << k;
    ASSERT_TRUE(line->citiesLabel());
    // The cities begin after the four flags at 32 * 4 + 5 = 133 and take the rest of the line, 268
    // - 133 = 135. Countries beyond the fourth take no room.
    EXPECT_EQ(line->citiesLabel()->frame(), ui::Rect(32 * 4 + 5, 0, 268 - (32 * 4 + 5), 27));
    EXPECT_EQ(line->citiesLabel()->text(), "Kyoto \u2022 Nara");
    EXPECT_FALSE(line->omission()) << "the line fits";

    // Again: the old views go; no countries start the cities at 5.
    line->setCountries({}, {"Kyoto"});
    // Only the cities label is left, so the flags of the earlier call were really removed and not
    // just covered.
    EXPECT_EQ(line->subviews().size(), 1u);
    EXPECT_DOUBLE_EQ(line->citiesLabel()->frame().x(), 5);

    // No cities: the flags alone.
    line->setCountries(countries(2), {});
    EXPECT_FALSE(line->citiesLabel());
    // Each flag consists of two views, so two countries make four; a cities label left over would
    // make it five.
    EXPECT_EQ(line->subviews().size(), 4u) << "two rings and two flags";
}

TEST_F(TripLabels, ALineTooLongForTheRoomEndsWithTheOmissionMark) {
    auto line = RLTripViewPlaceLabel::create({26, 75, 268, 27});
    // Twelve names with their separators are wider than the room left beside one flag.
    std::vector<std::string> cities(12, "Kyoto");
    line->setCountries(countries(1), cities);
    ASSERT_TRUE(line->omission());
    const auto mark = line->omission()->frame();
    EXPECT_GT(mark.width(), 0);
    // The mark's right edge lies at 267, one short of the line's width of 268, whatever the width
    // of the mark.
    EXPECT_DOUBLE_EQ(mark.x(), 267 - mark.width());
    EXPECT_DOUBLE_EQ(mark.y(), 6);
}

TEST_F(TripLabels, ThePlacePillFitsItsRowAndShowsAFeeInItsColumn) {
    auto poi = std::make_shared<OstraPOI>();
    poi->name = "Fushimi Inari Taisha";
    poi->type = 11;
    // Only the origin counts here; the pill works out its size from what it shows.
    auto pill = RLLocationLabel::create({100, 50, 0, 0});
    pill->showPOI(poi, 200);
    EXPECT_DOUBLE_EQ(pill->frame().x(), 100);
    // The pill is 10 wider than the row of icon and name inside it. The limit of 200 passed in
    // holds for the whole pill, with that margin included.
    EXPECT_DOUBLE_EQ(pill->frame().width(), pill->row()->frame().width() + 10);
    EXPECT_DOUBLE_EQ(pill->frame().height(), 22);
    EXPECT_LE(pill->frame().width(), 200) << "the name gives way";
    ASSERT_EQ(pill->row()->items.size(), 2u);
    EXPECT_EQ(pill->row()->items[1]->text, "Fushimi Inari Taisha");

    // With its fee: the tag, and the two small texts right-aligned in a
    // column as wide as the wider of them.
    poi->fee = "1200";
    poi->currency = "JPY";
    pill->showPOI(poi, "1200", "JPY", 250);
    std::vector<std::shared_ptr<ui::Label>> texts;
    for (const auto& view : pill->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label);
    // The order matters below: the currency comes first and the amount second.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text(), "JPY");
    EXPECT_EQ(texts[1]->text(), "1200");
    // The two texts have different sizes, 8 for the currency and 10 for the amount, so each is
    // measured in its own font and the wider one sets the column.
    const double column =
        std::max(gfx::TextMeasurer::current().lineWidth("JPY", *Gotham::gothamBookWithSize(8, false)),
                 gfx::TextMeasurer::current().lineWidth("1200", *Gotham::gothamBookWithSize(10, false)));
    EXPECT_NEAR(texts[0]->frame().width(), column, 0.01);
    // The column is set back by 10 from the right edge and moved by 2.5: in a pill 120 wide with a
    // column of 30 it would start at 120 - 10 - 30 + 2.5 = 82.5.
    EXPECT_NEAR(texts[1]->frame().x(), pill->frame().width() - 10 - column + 2.5, 0.01);

    // Again with an address: the pin and the text, the old column gone.
    pill->showAddress("Higashiyama, Kyoto", 250);
    // The address is an item of the row and not a label of its own, so a label found here would be
    // left over from the fee column.
    for (const auto& view : pill->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<ui::Label>(view));
    EXPECT_EQ(pill->row()->items.back()->text, "Higashiyama, Kyoto");
}

}  // namespace
