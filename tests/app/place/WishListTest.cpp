// A user's want-to-go places against the fixture server: parent texts,
// empty pages, the load-more row, row heights, bad answers and what a tap
// opens.
#include <filesystem>

#include "app/place/OstraWishCell.h"
#include "app/place/OstraWishListViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "tests/app/place/PlaceTestSupport.h"
#include "tests/support/Fingers.h"

namespace placetest {
namespace {

// The parents can be left out because the server may send a place without them, and the row then
// has no parent text to show.
Json wishedPlace(uint64_t id, bool withParents = true) {
    Json json = poiJson(id, "Place " + std::to_string(id));
    if (withParents) {
        json["city"] = cityJson(7, "Zürich");
        json["country"] = countryJson("CH", "Switzerland");
    }
    return json;
}
// Identifiers and names count up together, so `wishedPlaces(21, 5)` ends with "Place 25". The
// paging test uses this to see which page came last.
Json wishedPlaces(uint64_t from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(wishedPlace(from + static_cast<uint64_t>(i)));
    return list;
}

class WishList : public PlaceScreenTest {
protected:
    // The user must be set before the push, because the request path is made from the user's
    // identifier. Unless `wait` is false, the call returns after the first page has arrived and
    // the screen has settled.
    std::shared_ptr<OstraWishListViewController> open(uint64_t userId, bool wait = true) {
        auto list = OstraWishListViewController::initWithDefaultView();
        list->user = OstraUserInfo::userInfoFromDict(userJson(userId));
        push(list);
        if (wait) {
            EXPECT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the first page"));
            settle();
        }
        return list;
    }
    // Each entry pairs a place with the text for its parents. Only the names are kept, in the
    // order of the list.
    static std::vector<std::string> names(const OstraWishListViewController& list) {
        std::vector<std::string> out;
        for (const auto& [place, parents] : *list.places) out.push_back(place->name);
        return out;
    }
};

TEST_F(WishList, ParentTextsJoinCityAndCountry) {
    struct Case {
        const char* what;
        Json entry;
        const char* text;
    };
    // The city comes before the country, with a middle dot between them only if both are there: a
    // country alone gives "Switzerland" with no dot in front. A parent that is missing, null or of
    // a wrong type is passed over without dropping the entry.
    const Case cases[] = {
        {"none", poiJson(1, "A"), ""},
        {"null parents", {{"type", 5}, {"id", 1}, {"city", nullptr}, {"country", nullptr}}, ""},
        {"both", wishedPlace(1), "Zürich·Switzerland"},
        {"the country only", {{"type", 5}, {"id", 1}, {"country", countryJson("CH", "Switzerland")}}, "Switzerland"},
        {"a parent that is no place", {{"type", 5}, {"id", 1}, {"city", "Zürich"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OstraWishListViewController::parentNames(c.entry), c.text);
    }
}

// The empty list says what it lacks under its picture, and where the own
// list's places come from.
TEST_F(WishList, AnEmptyFirstPageShowsNoRowsAndTheOwnOrOthersPictureAndNote) {
    // User 5 is signed in, so the first round shows the user's own list and the second, for user
    // 6, somebody else's.
    signIn(5);
    for (uint64_t userId : {5, 6}) {
        SCOPED_TRACE(userId);
        api.on("GET", "/users/" + std::to_string(userId) + "/wish_to_go/", Reply::json({{"items", Json::array()}}));
        auto list = open(userId);
        // The first page is asked for from 0, the number of places held so far.
        EXPECT_EQ(api.lastRequest().queryValue("start"), "0");
        EXPECT_EQ(list->ostraTitle(), core::localized("TOGO"));
        EXPECT_EQ(list->table->numberOfSections(), 1);
        EXPECT_EQ(list->table->numberOfRowsInSection(0), 0);
        // The checks that follow read the background view's subviews, so the test stops here if
        // there is none.
        ASSERT_TRUE(list->table->backgroundView());
        const char* picture = userId == 5 ? "userinfo_notogos" : "userinfo_notogos_other";
        auto shown = std::dynamic_pointer_cast<ui::ImageView>(list->table->backgroundView()->subviews().front());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->image(), ui::imageNamed(picture));
        const std::string note = core::localized(userId == 5 ? "WISHED_PLACES_EMPTY_OWN" : "WISHED_PLACES_EMPTY");
        std::shared_ptr<ui::Label> said;
        // Looks for a label that is not hidden, since a note that is present but hidden would tell
        // the user nothing. The picture is expected as the first subview, while the label may
        // stand anywhere.
        for (const auto& sub : list->table->backgroundView()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && !label->isHidden()) said = label;
        ASSERT_TRUE(said) << "a picture alone says nothing";
        EXPECT_EQ(said->text(), note);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(WishList, TheLoadMoreRowAsksOnceAndAppendsOnce) {
    api.on("GET", "/users/5/wish_to_go/", [](const rltest::RecordedRequest& r) {
        // The `more` flag decides whether another page is offered. It is true on the first page
        // and false on the second.
        return r.queryValue("start") == "0" ? Reply::json({{"items", wishedPlaces(1, 20)}, {"more", true}})
                                            : Reply::json({{"items", wishedPlaces(21, 5)}, {"more", false}});
    });
    auto list = open(5);
    ASSERT_EQ(list->placeCount(), 20u);
    // Twenty places and the load-more row, which is the last one at index 20 and has a height of
    // its own, 40 instead of 103.5.
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 21);
    EXPECT_EQ(list->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 103.5);
    EXPECT_EQ(list->table->rectForRowAtIndexPath(ui::IndexPath::forRow(20, 0)).height(), 40);
    auto first = std::dynamic_pointer_cast<OstraWishCell>(cellAt(*list->table, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentPlaceNameLabel->text(), "Zürich·Switzerland");

    // Two taps while the page loads: one request, its places once.
    ASSERT_EQ(cellAt(*list->table, 20), list->moreCell);
    ASSERT_TRUE(rltest::tapRow(list->table, ui::IndexPath::forRow(20, 0)));
    ASSERT_TRUE(rltest::tapRow(list->table, ui::IndexPath::forRow(20, 0)));
    waitForRequests("/users/5/wish_to_go/", 2);
    ASSERT_TRUE(rltest::runUntil([&] { return list->placeCount() == 25; }, 10, "the second page"));
    settle();
    // One request for the first page and one for both taps. The second tap finds the row already
    // loading and sends nothing.
    EXPECT_EQ(api.requestCount("/users/5/wish_to_go/"), 2u);
    // The next page starts at the number of places already held.
    EXPECT_EQ(api.lastRequest().queryValue("start"), "20");
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 25) << "no load-more row after the last page";
    EXPECT_EQ(names(*list).back(), "Place 25");
}

TEST_F(WishList, BadAnswersGiveThePlacesThatParse) {
    struct Case {
        const char* what;
        Json answer;
        size_t places;
    };
    // An entry has to be an object with a known type, so {"type", 99} is dropped like the number,
    // the null and the text, and only place 4 remains. A `more` flag without items adds no places
    // either.
    const Case cases[] = {
        {"not an object", Json::array({wishedPlace(1)}), 0},
        {"no items", {{"more", true}}, 0},
        {"items of a wrong type", {{"items", "many"}}, 0},
        {"entries that are no places", {{"items", {1, nullptr, "x", wishedPlace(4), {{"type", 99}}}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", "/users/5/wish_to_go/", Reply::json(c.answer));
        auto list = open(5);
        EXPECT_EQ(list->placeCount(), c.places);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(WishList, AFailedPageKeepsThePlacesAndStopsTheRow) {
    // The first page promises more, so the row is there, and the request it makes is answered with
    // a server error.
    api.onSequence("GET", "/users/5/wish_to_go/",
                   {Reply::json({{"items", wishedPlaces(1, 3)}, {"more", true}}),
                    Reply::json({{"prompt", "Busy"}}, 500)});
    auto list = open(5);
    list->loadMore();
    waitForRequests("/users/5/wish_to_go/", 2);
    // A failure has to stop the row's loading state as well. While it lasts, a further tap would
    // ask for nothing.
    ASSERT_TRUE(rltest::runUntil([&] { return !list->moreCell->isLoading(); }));
    EXPECT_EQ(list->placeCount(), 3u);
}

TEST_F(WishList, ATapOpensThePointOfInterestOrThePlacePage) {
    Json city = cityJson(7, "Zürich");
    // One list holds both kinds of place: a point of interest at row 0 and a city at row 1.
    api.on("GET", "/users/5/wish_to_go/", Reply::json({{"items", {wishedPlace(12), city}}}));
    auto list = open(5);
    ASSERT_TRUE(rltest::tapRow(list->table, ui::IndexPath::forRow(0, 0)));
    auto poiPage = std::dynamic_pointer_cast<FakeScreen<71>>(settledTop());
    ASSERT_TRUE(poiPage);
    EXPECT_EQ(poiPage->object<OstraPlace>("poi")->name, "Place 12");
    (void)nav->popViewControllerAnimated(false);
    // The pop has to be over before the second tap, so that it reaches the list and the new page
    // is pushed onto a settled stack.
    rltest::advance(1);
    ASSERT_TRUE(rltest::tapRow(list->table, ui::IndexPath::forRow(1, 0)));
    auto placePage = std::dynamic_pointer_cast<FakeScreen<72>>(settledTop());
    ASSERT_TRUE(placePage);
    EXPECT_EQ(placePage->object<OstraPlace>("place")->name, "Zürich");
}

TEST_F(WishList, TheListDrawsInBothLanguages) {
    // The three entries cover the looks a row can have here: with parents, without them, and a
    // city. The `more` flag adds the load-more row to the picture.
    api.on("GET", "/users/5/wish_to_go/",
           Reply::json({{"items", {wishedPlace(1), wishedPlace(2, false), cityJson(7, "Zürich")}}, {"more", true}}));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        auto list = open(5);
        const auto png = home.root() / (std::string("wishes_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        auto row = std::dynamic_pointer_cast<OstraWishCell>(cellAt(*list->table, 0));
        ASSERT_TRUE(row);
        // The name must end within the 320 points of the screen, and the next check keeps the
        // label from starting at or beyond the grey heart to its right.
        EXPECT_LE(row->nameLabel->frame().maxX(), 320);
        EXPECT_LE(row->goneLabel->frame().x() + 1, row->grayHeart->frame().x());
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
    // Puts the process-wide language back, so that later tests again compare against English
    // texts.
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace placetest
