// The place rows: distance and count texts, the description line, the
// type icons of a reused row, and the been-here and want-to-go buttons
// against the fixture server.
#include "app/place/OstraWishCell.h"
#include "app/place/RLPOITabListViewCell.h"
#include "app/model/RLReview.h"
#include "app/widgets/HXFloatRatingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/app/place/PlaceTestSupport.h"

namespace placetest {
namespace {

// The list a POI row sits in: its sort key, and whether it was asked to
// show the sign-in.
class RowOwnerList : public FakeScreen<75>, public RLPOITabListOwner {
public:
    std::string sort = "hot";
    int prompts = 0;
    std::string sortStr() const override { return sort; }
    void showLoginPrompt() override { ++prompts; }
};

class PlaceRows : public PlaceScreenTest {
protected:
    // The row on its list's screen in the window, so its buttons take a finger.
    void showOnScreen(const std::shared_ptr<RowOwnerList>& list, const std::shared_ptr<RLPOITabListViewCell>& row) {
        push(list);
        row->setFrame(ui::Rect(0, 64, 320, RLPOITabListViewCell::kHeight));
        list->view()->addSubview(row);
        window->layoutIfNeeded();
    }
    std::shared_ptr<OstraPlace> poi(int category, const std::string& name = "Kornhauskeller") {
        Json json = poiJson(12, name, category);
        json["visited_count"] = 3;
        json["wish_to_go_count"] = 1;
        return place(json);
    }
    static std::string plainTitle(const std::shared_ptr<ui::Button>& button) {
        auto title = button->attributedTitleForState(ui::ControlStateNormal);
        return title ? gfx::plainText(*title) : "";
    }
};

TEST_F(PlaceRows, DistancesAreCeilingsAtLeastTwoPositionsWide) {
    struct Case {
        double km;
        const char* poi;
        const char* wish;
    };
    const Case cases[] = {
        {0.0004, " 1M", "0.0004"}, {0.25, "250M", "0.2"}, {1.0, " 1KM", "1.0"},
        {2.1, " 3KM", "2.1"},     {12.34, "13KM", "12.3"}, {0.34, "340M", "0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.km);
        EXPECT_EQ(RLPOIDistanceString(c.km), c.poi);
        EXPECT_EQ(OstraWishCell::distanceStringFromCGFloat(c.km), c.wish);
    }
}

TEST_F(PlaceRows, VisitCountsShortenByLanguage) {
    struct Case {
        int count;
        bool chinese;
        const char* text;
    };
    const Case cases[] = {
        {12345, false, "12k"}, {12345, true, "12345"}, {9999, false, "9999"},
        {100000, true, "10万"}, {99999, true, "99999"}, {10000, false, "10k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(RLPOITabListViewCell::visitedCountText(c.count, c.chinese), c.text);
    }
}

TEST_F(PlaceRows, TheDescriptionLineTakesTheFirstTextThereIs) {
    const std::string sixty(60, 'x');
    struct Case {
        const char* what;
        std::string recommendation, review, description;
        std::string shown;
    };
    const Case cases[] = {
        {"the recommendation first", "Best rösti", "Loved it", "A cellar", "Best rösti"},
        {"then the first review", "", "Loved it", "A cellar", "Loved it"},
        {"61 characters: the first 60", "", "", sixty + "y", sixty},
        {"two line breaks: the second kept", "", "", "one\ntwo\nthree", "one two\nthree"},
        {"a character is never split", "", "", std::string(59, 'x') + "😀z", std::string(59, 'x')},
        {"nothing", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto shown = poi(5);
        shown->recommendReason = c.recommendation;
        if (!c.review.empty()) {
            auto review = std::make_shared<RLReview>();
            review->text = c.review;
            shown->reviews = {review};
        }
        shown->descriptionStr = c.description;
        EXPECT_EQ(RLPOITabListViewCell::descriptionOf(*shown), c.shown);
    }
}

TEST_F(PlaceRows, TheBeenHereTitleShowsTheCountOrTheEmptyTextAndTheDistanceWhenSortedSo) {
    auto list = std::make_shared<RowOwnerList>();
    auto row = RLPOITabListViewCell::create();
    row->setViewController(list);
    auto shown = poi(5);
    shown->visitedCount = 0;
    row->setPlace(shown);
    EXPECT_EQ(plainTitle(row->btnBeen), core::localized("POI_LABEL_EMPTY"));
    EXPECT_FALSE(row->ratingView->isHidden()) << "a point of interest shows its rating";
    EXPECT_EQ(row->ratingCount->text(), core::localized("DESTINATION_NO_REVIEWS"));

    shown->visitedCount = 12345;
    shown->distanceInKM = 0.25;
    list->sort = "distance";
    row->setPlace(shown);
    const std::string distance = core::localizedFormat("DESTINATION_PLACE_POI_DISTANCE", "250M");
    EXPECT_EQ(plainTitle(row->btnBeen), distance + " / 12k " + core::localized("DEST_BEEN_HERE"));
    auto highlighted = row->btnBeen->attributedTitleForState(ui::ControlStateHighlighted);
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(gfx::plainText(*highlighted), plainTitle(row->btnBeen));
    ASSERT_EQ(highlighted->size(), 3u);
    EXPECT_EQ(highlighted->at(1).baselineOffset, 1.0) << "the separator sits 1 higher";

    auto city = place(cityJson(7, "Zürich"));
    row->setPlace(city);
    EXPECT_TRUE(row->ratingView->isHidden()) << "other places show no rating";
    EXPECT_TRUE(row->imgMark->isHidden());
}

TEST_F(PlaceRows, AReusedWishRowShowsTheIconOfItsNewPlaceEvenOfAnUnknownType) {
    auto row = OstraWishCell::create("row");
    struct Case {
        std::shared_ptr<OstraPlace> place;
        const char* icon;
        const char* cover;
    };
    const Case cases[] = {
        {place(countryJson("CH", "Switzerland")), "place_country.png", "city_nocover"},
        {place(cityJson(7, "Zürich")), "place_city.png", "city_nocover"},
        {poi(5), "place_Restaurant.png", "food_nocover"},
        {poi(10), "place_Hotel.png", "hotel_nocover"},
        // Categories the table does not know: the unknown look, not the last row's.
        {poi(8), "place_unknown.png", "attraction_nocover"},
        {poi(1000), "place_unknown.png", "attraction_nocover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        row->setPlace(poi(5));  // the row shows a restaurant before
        row->setPlace(c.place);
        const auto look = OstraWishCell::lookOf(*c.place);
        EXPECT_STREQ(look.icon, c.icon);
        EXPECT_STREQ(look.cover, c.cover);
        EXPECT_EQ(row->placeIcon->frame().size, (ui::Size{look.iconWidth, look.iconHeight}));
        EXPECT_EQ(row->nameLabel->frame().x(), 118 + look.nameOffset);
        EXPECT_EQ(row->coverImageView->image(), ui::imageNamed(c.cover));
        EXPECT_EQ(row->nameLabel->text(), c.place->name);
    }
}

TEST_F(PlaceRows, TheWishRowsSecondLineAndCounts) {
    auto row = OstraWishCell::create("row");
    Json json = poiJson(12, "Kornhauskeller");
    json["city"] = cityJson(7, "Zürich");
    json["visited_count"] = 25;
    json["wish_to_go_count"] = 3;
    auto shown = place(json);
    row->setPlace(shown);
    EXPECT_EQ(row->parentPlaceNameLabel->text(), "Zürich");
    EXPECT_EQ(row->goneLabel->text(), "25");
    EXPECT_EQ(row->wishLabel->text(), "3");
    // The heart follows the been-here count: 11 after its text, the wish count 4 after the heart.
    EXPECT_GT(row->grayHeart->frame().x(), row->goneLabel->frame().x() + 11);
    EXPECT_EQ(row->wishLabel->frame().x(), row->grayHeart->frame().maxX() + 4);
    row->setPlace(shown, "Zürich·Switzerland");
    EXPECT_EQ(row->parentPlaceNameLabel->text(), "Zürich·Switzerland");

    auto nearby = OstraWishCell::create("nearby");
    nearby->setShowDistanceOnly(true);
    nearby->setShowPlaceIcon(false);
    shown->distanceInKM = 2.5;
    nearby->setPlace(shown);
    EXPECT_EQ(nearby->parentPlaceNameLabel->text(), core::localizedFormat("DEST_DISTANCE_%@km", "2.5"));
    EXPECT_FALSE(nearby->placeIcon->image());
    EXPECT_EQ(nearby->nameLabel->frame().x(), 117.5);
    shown->distanceInKM = 0;
    nearby->setPlace(shown);
    EXPECT_EQ(nearby->parentPlaceNameLabel->text(), "") << "no distance, no second line";

    core::setPreferredLanguages({"zh-Hans"});
    OstraModel::sharedInstance()->chinese = true;
    auto chinese = OstraWishCell::create("zh");
    chinese->setPlace(shown);
    EXPECT_EQ(chinese->goneLabel->text(), "去过(25)");
    EXPECT_EQ(chinese->wishLabel->text(), "想去(3)");
    EXPECT_EQ(chinese->nameLabel->frame().y(), 19) << "the Chinese lines sit 4 higher";
    EXPECT_EQ(row->nameLabel->frame().y(), 23);
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

TEST_F(PlaceRows, MarksGoToTheServerAndAFailureChangesNothing) {
    signIn(1);
    auto list = std::make_shared<RowOwnerList>();
    auto row = RLPOITabListViewCell::create();
    row->setViewController(list);
    row->controller = list;
    auto shown = poi(5);
    row->setPlace(shown);
    showOnScreen(list, row);
    api.on("POST", "/tinysites/v2/sites/5/12/wish_to_go/add/", Reply::json({{"ok", true}}));
    api.on("POST", "/tinysites/v2/sites/5/12/have_been_to/", Reply::json({{"error_code", 500}}, 500));

    auto answered = countAnswers("/tinysites/");
    ASSERT_TRUE(ui::sim::tap(row->btnWish));
    ASSERT_TRUE(rltest::runUntil([&] { return shown->inMyWishList; }, 10, "the wish"));
    settle();
    EXPECT_TRUE(row->btnWish->isSelected());
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localizedFormat("ADDED_TO_WISHLIST", "Kornhauskeller"));

    const int visits = shown->visitedCount;
    ASSERT_TRUE(ui::sim::tap(row->btnBeen));
    letAnswersArrive(answered, 2, shown->accessor());
    EXPECT_FALSE(shown->beenHere);
    EXPECT_EQ(shown->visitedCount, visits);
    EXPECT_EQ(plainTitle(row->btnBeen), "3 " + core::localized("DEST_BEEN_HERE"));

    // A visit the user's own waypoints prove is not taken back, and nothing is asked.
    shown->beenHere = true;
    shown->hasWaypointHere = true;
    api.clearRequests();
    ASSERT_TRUE(ui::sim::tap(row->btnBeen));
    rltest::drain();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("CANNOT_CANCEL_BEEN_HERE"));
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(PlaceRows, SignedOutTheButtonsAskTheListForASignIn) {
    auto list = std::make_shared<RowOwnerList>();
    auto row = RLPOITabListViewCell::create();
    row->controller = list;
    row->setPlace(poi(5));
    showOnScreen(list, row);
    ASSERT_TRUE(ui::sim::tap(row->btnWish));
    ASSERT_TRUE(ui::sim::tap(row->btnBeen));
    rltest::drain();
    EXPECT_EQ(list->prompts, 2);
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(PlaceRows, RowsRegisteredByNameTakeTheirPlace) {
    auto row = ui::ClassRegistry::shared().make<RLPOITabListViewCell>(RLPOITabListViewCell::kClassName);
    ASSERT_TRUE(row);
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(row, "place", ui::Value(poi(5, "Zunfthaus"))).ok());
    EXPECT_EQ(row->lblTitle->text(), "Zunfthaus");
}

}  // namespace
}  // namespace placetest
