// The place rows: distance and count texts, the description line, the
// type icons of a reused row, and, inside the list that shows them, the
// distance when sorted so and the been-here and want-to-go buttons against
// the fixture server.
#include "app/destination/RLPhoneDestPOIListTableViewController.h"
#include "app/destination/RLPhoneDestinationPOITabs.h"
#include "app/model/RLPlaceSubitem.h"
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
#include "platform/geo/LocationSource.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/app/place/PlaceTestSupport.h"
#include "tests/support/Fingers.h"

namespace placetest {
namespace {

class PlaceRows : public PlaceScreenTest {
protected:
    // The id is 12 whatever the category, with 3 visits and 1 wish. Tests that need other counts
    // set them on the place afterwards.
    std::shared_ptr<OstraPlace> poi(int category, const std::string& name = "Kornhauskeller") {
        Json json = poiJson(12, name, category);
        json["visited_count"] = 3;
        json["wish_to_go_count"] = 1;
        return place(json);
    }
    // A button without an attributed title gives an empty string, so an empty result does not tell
    // a missing title from a blank one.
    static std::string plainTitle(const std::shared_ptr<ui::Button>& button) {
        auto title = button->attributedTitleForState(ui::ControlStateNormal);
        return title ? gfx::plainText(*title) : "";
    }
};

// The rows inside the list that shows them: a city's points of interest
// ("all"), opened with the city's details as the server sends them, at a
// position in Zürich.
class PlaceRowsInTheirList : public PlaceRows {
protected:
    // The 3 and the 7 are the type and id of the city that openList() builds; they have to change
    // together.
    static constexpr const char* kAll = "/destination/place/3/7/pois/all/";
    void SetUp() override {
        PlaceRows::SetUp();
        RLPhoneDestinationPOITabListViewController::registerClass();
        geo::LocationSource::shared()->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
    }
    // A page of the list: the server adds each point's distance when it is told the position.
    static Json pointsPage() {
        // Ids run up from 12, so Kornhauskeller is 12, the id in the paths of the marking test.
        // Both points carry a distance however the list is sorted, which leaves it to the rows to
        // show or hide it. The null next_start says that no page follows.
        Json items = Json::array();
        const std::pair<const char*, double> points[] = {{"Kornhauskeller", 0.25}, {"Zytglogge", 2.1}};
        uint64_t id = 12;
        for (const auto& [name, km] : points) {
            Json point = poiJson(id++, name);
            point["visited_count"] = 12345;
            point["wish_to_go_count"] = 1;
            point["distance"] = km;
            items.push_back(point);
        }
        return {{"items", items}, {"next_start", nullptr}};
    }
    // Opens the list on its first entry and returns once both points are in. The result is null
    // when the screen could not be made by name, so callers check it first.
    std::shared_ptr<RLPhoneDestinationPOITabListViewController> openList() {
        auto zurich = OstraPlace::placeDetailFromDict(
            {{"type", 3}, {"id", 7}, {"name", "Zürich"}, {"abstract", Json::array({Json{{"type", "restaurant"}, {"count", 2}}})}});
        auto screen = std::dynamic_pointer_cast<RLPhoneDestinationPOITabListViewController>(
            shell::makeScreen(RLPhoneDestinationPOITabListViewController::kClassName,
                              {{"place", ui::Value(zurich)}, {"selectedSubItemIndex", ui::Value(0)}}));
        if (!screen) return nullptr;
        api.on("GET", kAll, Reply::json(pointsPage()));
        push(screen);
        geo::LocationSource::shared()->pushLocation(geo::Location({47.37, 8.54}, 10, core::Date::now()));
        EXPECT_TRUE(rltest::runUntil(
            [&] {
                // The page is looked up again on every turn, since the tab, its sub-item and the
                // list may not be there yet when the wait begins.
                auto page = shownPage(*screen);
                return page && page->subItem && page->subItem->list.size() == 2;
            },
            10, "the first page of points"));
        settle();
        return screen;
    }
    static std::shared_ptr<RLPhoneDestPOIListTableViewController> shownPage(const RLPhoneDestinationPOITabListViewController& screen) {
        return std::dynamic_pointer_cast<RLPhoneDestPOIListTableViewController>(screen.selectedViewController());
    }
    // Tests fetch the row again after a reload instead of keeping the pointer, because the table
    // may by then show the same point in another cell. The result is null when there is no such
    // row or it is of another class.
    static std::shared_ptr<RLPOITabListViewCell> row(const RLPhoneDestPOIListTableViewController& page, int index) {
        return std::dynamic_pointer_cast<RLPOITabListViewCell>(cellAt(*page.tableView, index));
    }
};

TEST_F(PlaceRows, DistancesAreCeilingsAtLeastTwoPositionsWide) {
    struct Case {
        double km;
        const char* poi;
        const char* wish;
    };
    // The two texts differ on purpose. The point's row rounds up to whole metres or kilometres, so
    // 0.0004 km is 0.4 m and reads 1M, and 2.1 km reads 3KM. The wish row keeps one decimal, with
    // 0.25 giving 0.2 because the exact tie goes to the even digit, but it writes 0.0004 in full
    // instead of 0.0.
    const Case cases[] = {
        {0.0004, " 1M", "0.0004"}, {0.25, "250M", "0.2"}, {1.0, " 1KM", "1.0"},
        {2.1, " 3KM", "2.1"},     {12.34, "13KM", "12.3"}, {0.34, "340M", "0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.km);
        EXPECT_EQ(RLPOIDistanceString(c.km), c.poi);
        EXPECT_EQ(OstraWishCell::distanceStringFromCGFloat(c.km), c.wish);
    }
    // The Chinese interface names its units in Chinese.
    core::setPreferredLanguages({"zh-Hans"});
    EXPECT_EQ(RLPOIDistanceString(0.25), "250米");
    EXPECT_EQ(RLPOIDistanceString(2.1), " 3公里");
    // The language outlives this test, so it is put back for the ones that expect English texts.
    // The checks above are EXPECT, not ASSERT, so this line is reached even when one of them
    // fails.
    core::setPreferredLanguages({"en"});
}

TEST_F(PlaceRows, VisitCountsShortenByLanguage) {
    struct Case {
        int count;
        bool chinese;
        const char* text;
    };
    // The limits differ by language: English shortens from 10000, and cuts instead of rounding, so
    // 12345 is 12k; Chinese stays whole up to 99999 and shortens from 100000, in units of 10000.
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
    // The emoji case shows what the limit of 60 counts. As a whole character the emoji would be
    // the 60th and fit, but it takes two UTF-16 units, 60 and 61, so it is left out entirely and
    // 59 letters remain. In the line-break case the first break becomes a space.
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

TEST_F(PlaceRows, TheBeenHereTitleShowsTheCountOrTheEmptyText) {
    auto row = RLPOITabListViewCell::create();
    auto shown = poi(5);
    shown->visitedCount = 0;
    row->setPlace(shown);
    EXPECT_EQ(plainTitle(row->btnBeen), core::localized("POI_LABEL_EMPTY"));
    EXPECT_FALSE(row->ratingView->isHidden()) << "a point of interest shows its rating";
    EXPECT_EQ(row->ratingCount->text(), core::localized("DESTINATION_NO_REVIEWS"));
    shown->visitedCount = 12345;
    shown->distanceInKM = 0.25;
    // Changing the place does not by itself redraw the row, so the same place is set again. Its
    // distance of 0.25 must stay out of the title, because this row stands outside a list sorted
    // by distance.
    row->setPlace(shown);
    EXPECT_EQ(plainTitle(row->btnBeen), "12k " + core::localized("DEST_BEEN_HERE")) << "no list sorts it by distance";

    auto city = place(cityJson(7, "Zürich"));
    // The row showed a point of interest a moment ago, so setting a city has to hide the rating
    // again and not just leave it unset.
    row->setPlace(city);
    EXPECT_TRUE(row->ratingView->isHidden()) << "other places show no rating";
    EXPECT_TRUE(row->imgMark->isHidden());
}

TEST_F(PlaceRowsInTheirList, SortedByDistanceTheRowsPutTheServersDistanceFirst) {
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto page = shownPage(*screen);
    ASSERT_TRUE(page);
    // The text after the distance, with its separator; 12345 visits read 12k.
    const std::string been = " / 12k " + core::localized("DEST_BEEN_HERE");
    auto first = row(*page, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(plainTitle(first->btnBeen), "12k " + core::localized("DEST_BEEN_HERE")) << "by popularity: no distance";

    // The drop-down's second line sorts by distance.
    ASSERT_TRUE(ui::sim::tap(screen->titleViewController->view()));
    ASSERT_TRUE(screen->menuViewController);
    ASSERT_TRUE(rltest::tapRow(screen->menuViewController->tableView, ui::IndexPath::forRow(1, 0)));
    // The first request was the one made on opening, so the second is the sorted one.
    waitForRequests(kAll, 2);
    // A request sent is not yet a page shown, so the wait goes on until the list holds both points
    // again.
    ASSERT_TRUE(rltest::runUntil([&] { return page->subItem && page->subItem->list.size() == 2; }, 10, "the sorted page"));
    settle();
    EXPECT_EQ(api.requestsTo(kAll).back().queryValue("sort"), std::optional<std::string>("distance"));
    // The distances 0.25 and 2.1 from pointsPage(). The space before the 3 belongs to the text,
    // which keeps the number two positions wide.
    const std::pair<int, const char*> cases[] = {{0, "250M"}, {1, " 3KM"}};
    for (const auto& [index, distance] : cases) {
        auto shown = row(*page, index);
        ASSERT_TRUE(shown) << index;
        EXPECT_EQ(plainTitle(shown->btnBeen), core::localizedFormat("DESTINATION_PLACE_POI_DISTANCE", distance) + been)
            << index;
        auto highlighted = shown->btnBeen->attributedTitleForState(ui::ControlStateHighlighted);
        // The title is made of three runs: the distance, the separator and the count, so index 1
        // is the separator. The highlighted title is a string of its own and is checked apart from
        // the normal one.
        ASSERT_TRUE(highlighted && highlighted->size() == 3u) << index;
        EXPECT_EQ(highlighted->at(1).baselineOffset, 1.0) << "the separator sits 1 higher";
    }
}

TEST_F(PlaceRowsInTheirList, AFarPointsDistanceAndBeenHereTextShowWholeInBothLanguages) {
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto page = shownPage(*screen);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::sim::tap(screen->titleViewController->view()));
    ASSERT_TRUE(screen->menuViewController);
    ASSERT_TRUE(rltest::tapRow(screen->menuViewController->tableView, ui::IndexPath::forRow(1, 0)));
    waitForRequests(kAll, 2);
    ASSERT_TRUE(rltest::runUntil([&] { return page->subItem && page->subItem->list.size() == 2; }, 10, "the sorted page"));
    settle();
    // A row taken from the sorted list is used, not a fresh one, because it has the list's width
    // and shows distances. The cases below put other places into this same row.
    auto shown = row(*page, 0);
    ASSERT_TRUE(shown);
    struct Case {
        const char* language;
        int visits;
        const char* text;
    };
    // The distance of 135.2 km rounds up to 136 in all four. No visits give a sentence in place of
    // a number, and 123456 visits are cut to 12 units of 10000 in Chinese.
    const Case cases[] = {
        {"en", 0, "136KM / Be the first to go"},
        {"en", 12345, "136KM / 12k been here"},
        {"zh-Hans", 0, "136公里 / 还没有人去过"},
        {"zh-Hans", 123456, "136公里 / 12万 人去过"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        core::setPreferredLanguages({c.language});
        // Language and flag are switched together: the distance test above changes the units
        // through the language alone, while the way a count is shortened hangs on a flag.
        OstraModel::sharedInstance()->chinese = std::string(c.language) != "en";
        Json far = poiJson(20, "Rheinfall", 11);
        far["visited_count"] = c.visits;
        far["distance"] = 135.2;
        shown->setPlace(place(far));
        // Frames are read below, so the row is laid out first and then the button, whose title
        // label gets its place from the button's own layout.
        shown->layoutIfNeeded();
        shown->btnBeen->layoutIfNeeded();
        EXPECT_EQ(plainTitle(shown->btnBeen), c.text);
        // On one line, inside the button and clear of the heart.
        auto title = shown->btnBeen->titleLabel();
        const ui::Rect frame = title->frame();
        // The size asked for without bounds is the full width of the text, so a title that had to
        // be cut short would come out wider than its frame.
        EXPECT_LE(title->sizeThatFits({0, 0}).width, frame.width());
        // The label's frame is in the button's coordinates, so it is held against the button's
        // bounds and not its frame.
        EXPECT_LE(frame.maxX(), shown->btnBeen->bounds().width());
        const ui::Rect button = shown->btnBeen->frame(), heart = shown->btnWish->frame();
        EXPECT_FALSE(button.intersects(heart));
        EXPECT_FALSE(shown->lblTitle->frame().intersects(heart));
        EXPECT_LE(button.maxX(), 310) << "inside the white card";
    }
    // Both settings are shared by the whole process and go back to English here, for the tests
    // that follow.
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

TEST_F(PlaceRowsInTheirList, MarksGoToTheServerAndAFailureChangesNothing) {
    signIn(1);
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto page = shownPage(*screen);
    ASSERT_TRUE(page && page->subItem && !page->subItem->list.empty());
    auto shown = page->subItem->list.front();
    // The wish is accepted and the visit refused, so one test sees both outcomes. In the path, 12
    // is the id of the first point in pointsPage().
    api.on("POST", "/tinysites/v2/sites/5/12/wish_to_go/add/", Reply::json({{"ok", true}}));
    api.on("POST", "/tinysites/v2/sites/5/12/have_been_to/", Reply::json({{"error_code", 500}}, 500));

    auto answered = countAnswers("/tinysites/");
    auto first = row(*page, 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(ui::sim::tap(first->btnWish));
    ASSERT_TRUE(rltest::runUntil([&] { return shown->inMyWishList; }, 10, "the wish"));
    settle();
    EXPECT_TRUE(row(*page, 0)->btnWish->isSelected());
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localizedFormat("ADDED_TO_WISHLIST", "Kornhauskeller"));

    // Kept before the tap, to show afterwards that the refused visit left the count as it was.
    const int visits = shown->visitedCount;
    ASSERT_TRUE(ui::sim::tap(row(*page, 0)->btnBeen));
    // Two answers in all: the accepted wish and the refused visit. Without this wait the checks
    // below could pass simply because the refusal had not arrived yet.
    letAnswersArrive(answered, 2, shown->accessor());
    EXPECT_FALSE(shown->beenHere);
    EXPECT_EQ(shown->visitedCount, visits);
    EXPECT_EQ(plainTitle(row(*page, 0)->btnBeen), "12k " + core::localized("DEST_BEEN_HERE"));

    // A visit the user's own waypoints prove is not taken back, and nothing is asked.
    shown->beenHere = true;
    shown->hasWaypointHere = true;
    // The earlier requests are cleared, so the zero below speaks for this tap alone.
    api.clearRequests();
    ASSERT_TRUE(ui::sim::tap(row(*page, 0)->btnBeen));
    rltest::drain();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("CANNOT_CANCEL_BEEN_HERE"));
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(PlaceRowsInTheirList, SignedOutEachMarkBringsTheSignInAndSendsNothing) {
    auto screen = openList();
    ASSERT_TRUE(screen);
    auto page = shownPage(*screen);
    ASSERT_TRUE(page);
    for (const char* button : {"want to go", "been here"}) {
        SCOPED_TRACE(button);
        auto first = row(*page, 0);
        ASSERT_TRUE(first);
        // Opening the list has sent requests of its own; they are cleared so that the count below
        // covers just the tap.
        api.clearRequests();
        ASSERT_TRUE(ui::sim::tap(std::string(button) == "want to go" ? first->btnWish : first->btnBeen));
        rltest::advance(1);  // the presentation ends
        rltest::drain();
        auto presented = nav->presentedViewController();
        ASSERT_TRUE(presented) << "the sign-in comes up";
        // The sign-in may come up inside a navigation controller or by itself. The name is taken
        // from the top screen in the first case and from the presented one in the second.
        auto presentedNav = std::dynamic_pointer_cast<ui::NavigationController>(presented);
        EXPECT_EQ(shell::classNameOf(presentedNav ? presentedNav->topViewController() : presented),
                  "OstraUserLoginController");
        EXPECT_EQ(api.requestCount(), 0u);
        // The sign-in is taken down and checked to be gone before the next turn; otherwise the
        // second button could pass on the screen that the first one brought up.
        nav->dismissViewControllerAnimated(false, nullptr);
        rltest::advance(1);
        rltest::drain();
        EXPECT_FALSE(nav->presentedViewController());
    }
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
        // Every case starts from the restaurant's icon and cover, so a look that setPlace failed
        // to replace would show up as the restaurant's.
        row->setPlace(poi(5));  // the row shows a restaurant before
        row->setPlace(c.place);
        const auto look = OstraWishCell::lookOf(*c.place);
        EXPECT_STREQ(look.icon, c.icon);
        EXPECT_STREQ(look.cover, c.cover);
        // Size and offset come with the look, since the icons differ in width: the name starts at
        // 118 plus the offset of its icon.
        EXPECT_EQ(row->placeIcon->frame().size, (ui::Size{look.iconWidth, look.iconHeight}));
        EXPECT_EQ(row->nameLabel->frame().x(), 118 + look.nameOffset);
        EXPECT_EQ(row->coverImageView->image(), ui::imageNamed(c.cover));
        EXPECT_EQ(row->nameLabel->text(), c.place->name);
    }
}

TEST_F(PlaceRows, TheWishRowsSecondLineAndCounts) {
    auto row = OstraWishCell::create("row");
    Json json = poiJson(12, "Kornhauskeller");
    // The city inside the point's answer supplies the second line, as long as setPlace gets no
    // text of its own for it.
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
    // A text given as the second argument takes the place of the city's name.
    row->setPlace(shown, "Zürich·Switzerland");
    EXPECT_EQ(row->parentPlaceNameLabel->text(), "Zürich·Switzerland");

    auto nearby = OstraWishCell::create("nearby");
    // Both switches are set before the place, so that setPlace already follows them when it fills
    // the row.
    nearby->setShowDistanceOnly(true);
    nearby->setShowPlaceIcon(false);
    shown->distanceInKM = 2.5;
    nearby->setPlace(shown);
    EXPECT_EQ(nearby->parentPlaceNameLabel->text(), core::localizedFormat("DEST_DISTANCE_%@km", "2.5"));
    EXPECT_FALSE(nearby->placeIcon->image());
    // Without an icon the name starts at a fixed 117.5 and no look's offset is added.
    EXPECT_EQ(nearby->nameLabel->frame().x(), 117.5);
    // In this row zero means that no distance is known, unlike in RLDestNearByCell, where zero
    // reads as 0m and -1 means none.
    shown->distanceInKM = 0;
    nearby->setPlace(shown);
    EXPECT_EQ(nearby->parentPlaceNameLabel->text(), "") << "no distance, no second line";

    core::setPreferredLanguages({"zh-Hans"});
    OstraModel::sharedInstance()->chinese = true;
    // A new row is made after the switch to Chinese. The first one was made in English, and its
    // name stays at 23 while this one's sits at 19.
    auto chinese = OstraWishCell::create("zh");
    chinese->setPlace(shown);
    EXPECT_EQ(chinese->goneLabel->text(), "去过(25)");
    EXPECT_EQ(chinese->wishLabel->text(), "想去(3)");
    EXPECT_EQ(chinese->nameLabel->frame().y(), 19) << "the Chinese lines sit 4 higher";
    EXPECT_EQ(row->nameLabel->frame().y(), 23);
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

TEST_F(PlaceRows, RowsRegisteredByNameTakeTheirPlace) {
    auto row = ui::ClassRegistry::shared().make<RLPOITabListViewCell>(RLPOITabListViewCell::kClassName);
    ASSERT_TRUE(row);
    // Setting by key has to have the same effect as setPlace(): the title below is filled without
    // any further call.
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(row, "place", ui::Value(poi(5, "Zunfthaus"))).ok());
    EXPECT_EQ(row->lblTitle->text(), "Zunfthaus");
}

}  // namespace
}  // namespace placetest
