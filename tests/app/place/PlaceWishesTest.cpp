// The been-here and want-to-go users of a place against the fixture server:
// the empty row, paging per tab, the escaped identifier, the user's own
// buttons and their marks, and each tab's own scroll position.
#include "app/people/OstraUserCell.h"
#include "app/place/RLPlaceWishesListViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/app/place/PlaceTestSupport.h"
#include "tests/support/Fingers.h"

namespace placetest {
namespace {

// Runs RLPlaceWishesListViewController against the fixture server and checks its table, labels,
// bar items and the requests it sends. A test scripts its answers first and then calls open(),
// because pushing the screen already sends the request for the been-here tab. The want-to-go users
// are asked for when their tab is first tapped. Answers come back asynchronously, so a test waits
// for the controller's model to change and calls settle() before it reads rows.
const char* const kBeenPath = "/tinysites/v2/sites/3/7/have_been_to/list/";
// The 3 and the 7 are the type and id that zurich() gets from cityJson(7, ...). A change there
// must be made in both paths too, or the scripted answers no longer match.
const char* const kWishPath = "/tinysites/v2/sites/3/7/wish_to_go/list/";

class PlaceWishes : public PlaceScreenTest {
protected:
    // The two counts belong to the place and need not match the users an answer lists: the labels
    // show (25) and (3) even where the scripted list is empty.
    std::shared_ptr<OstraPlace> zurich() {
        Json json = cityJson(7, "Zürich");
        json["visited_count"] = 25;
        json["wish_to_go_count"] = 3;
        return place(json);
    }
    // The place is set before the push, since the first request is built from it. Pass wait =
    // false to look at the screen before its answer, or where no answer is scripted. A timed-out
    // wait uses EXPECT, because ASSERT cannot return from a function with a result; the test then
    // goes on with a failure recorded.
    std::shared_ptr<RLPlaceWishesListViewController> open(std::shared_ptr<OstraPlace> shown, bool wait = true) {
        auto list = RLPlaceWishesListViewController::initWithDefaultView();
        list->place = std::move(shown);
        push(list);
        if (wait) {
            EXPECT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the first page"));
            settle();
        }
        return list;
    }
    // Asks the controller to make row 0 anew instead of reading the cell the table already shows,
    // so the two can differ. The "?" tells a missing cell or label from a blank text.
    static std::string rowText(RLPlaceWishesListViewController& list) {
        auto cell = list.cellForRowAtIndexPath(*list.table, ui::IndexPath::forRow(0, 0));
        return cell && cell->textLabel() ? cell->textLabel()->text() : "?";
    }
    // Null when there is no right item; otherwise the view to compare with the controller's own
    // buttons.
    static std::shared_ptr<ui::View> rightItemView(RLPlaceWishesListViewController& list) {
        auto item = list.navigationItem()->rightBarButtonItem();
        return item ? item->customView : nullptr;
    }
};

TEST_F(PlaceWishes, APlaceWithoutUsersShowsOneRowTextedOnlyAfterTheAnswer) {
    // Held back for 0.3 seconds so that the state before the answer can be seen at all.
    api.on("GET", kBeenPath, Reply::json({{"items", Json::array()}, {"more", false}}).after(0.3));
    auto list = open(zurich(), false);
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 1) << "never fewer than one row";
    EXPECT_EQ(rowText(*list), "") << "blank before the answer";
    ASSERT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the answer"));
    settle();
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 1);
    // 40 points is the height of a row that holds no user; user rows use OstraUserCell::kHeight.
    EXPECT_EQ(list->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 40);
    EXPECT_EQ(list->beenToTextLabel->text(), core::localized("TAB_BEEN_HERE"));
    EXPECT_EQ(list->beenToNumLabel->text(), "(25)");
    EXPECT_EQ(list->wantToGoNumLabel->text(), "(3)");
    // The table drew the row after the answer with the text; a later
    // drawing of it is blank again.
    auto drawn = list->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->textLabel()->text(), core::localized("NO_USERS_BEEN_HERE"));
    EXPECT_EQ(rowText(*list), "");
}

TEST_F(PlaceWishes, EachTabPagesItsOwnUsersAndKeepsThem) {
    // Users 100 to 119 answer start=0 and promise more; a request with another start gets users
    // 120 to 124 and the end of the list.
    api.on("GET", kBeenPath, [](const rltest::RecordedRequest& r) {
        return r.queryValue("start") == "0" ? Reply::json({{"items", users(100, 20)}, {"more", true}})
                                            : Reply::json({{"items", users(120, 5)}, {"more", false}});
    });
    api.on("GET", kWishPath, Reply::json({{"items", users(200, 3)}, {"more", false}}));
    auto list = open(zurich());
    ASSERT_EQ(list->beenToList->size(), 20u);
    // 20 users plus one extra row while more pages are left. It is row 20, with the 40-point
    // height checked below.
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 21);
    EXPECT_EQ(list->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), OstraUserCell::kHeight);
    EXPECT_EQ(list->table->rectForRowAtIndexPath(ui::IndexPath::forRow(20, 0)).height(), 40);
    EXPECT_EQ(list->table->contentInset().top, 4);
    EXPECT_EQ(list->table->contentInset().bottom, 0) << "more pages";

    // Pulling the list past its end is what asks for the next page.
    dragPastEnd(*list->table, 30);
    waitForRequests(kBeenPath, 2);
    ASSERT_TRUE(rltest::runUntil([&] { return list->beenToList->size() == 25; }, 10, "the second page"));
    settle();
    // The next start is the number of users already held, 20, not a page number.
    EXPECT_EQ(api.lastRequest().queryValue("start"), "20");
    // 20 + 5 users. The extra row is gone, and the bottom inset grows from 0 to 10 because the
    // answer said there is no more.
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 25);
    EXPECT_EQ(list->table->contentInset().bottom, 10);

    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    waitForRequests(kWishPath, 1);
    // The optional has no value until the tab's answer was taken in, so it separates "not asked
    // yet" from "nobody".
    ASSERT_TRUE(rltest::runUntil([&] { return list->wantToGoList.has_value(); }));
    settle();
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 3);
    // Taken once both tabs hold their users; a further request caused by switching would raise it.
    const size_t asked = api.requestCount();
    ASSERT_TRUE(ui::sim::tap(list->beenToBtn));
    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    rltest::drain();
    EXPECT_EQ(api.requestCount(), asked) << "a tab shows what it holds without asking";
    EXPECT_EQ(list->beenToList->size(), 25u);
}

TEST_F(PlaceWishes, TabsKeepTheirOffsetsNeverAboveMinusFour) {
    api.on("GET", kBeenPath, Reply::json({{"items", users(100, 20)}, {"more", false}}));
    api.on("GET", kWishPath, Reply::json({{"items", users(200, 20)}, {"more", false}}));
    auto list = open(zurich());
    // Set while the been-here tab is showing, so it is this tab's offset that must survive the
    // trip to the other one.
    list->table->setContentOffset({0, 300});
    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return list->wantToGoList.has_value(); }));
    settle();
    // 40 points above the top, as in the middle of a pull. Only -4 may be kept, which matches the
    // table's top inset of 4.
    list->table->setContentOffset({0, -40});
    ASSERT_TRUE(ui::sim::tap(list->beenToBtn));
    // Read straight after the tap, with no settling: the tab switch itself has to restore the
    // offset.
    EXPECT_EQ(list->table->contentOffset().y, 300);
    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    EXPECT_EQ(list->table->contentOffset().y, -4);
    // The stored offset is limited as well, not just the one the table shows.
    EXPECT_EQ(list->wantToGoTableOffset.y, -4);
}

TEST_F(PlaceWishes, ACountrysCodeIsOneEscapedPathSegment) {
    struct Case {
        Json place;
        // The whole request target with its query, so that a badly escaped code shows up. A raw
        // slash in C/H?x would add a segment and a raw question mark would start the query early;
        // they must arrive as %2F and %3F.
        std::string target;
    };
    const Case cases[] = {
        {countryJson("CH", "Switzerland"), "/tinysites/v2/sites/1/CH/have_been_to/list/?start=0"},
        {countryJson("C/H?x", "Odd"), "/tinysites/v2/sites/1/C%2FH%3Fx/have_been_to/list/?start=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Starts the count again, so the single request awaited below belongs to this case.
        api.clearRequests();
        // No answer is scripted for these paths, so the test waits for the request alone and not
        // for a loaded model.
        auto list = open(place(c.place), false);
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
        EXPECT_EQ(api.lastRequest().target, c.target);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
    // An identifier that cannot be a segment asks for nothing and shows the empty tab.
    api.clearRequests();
    // Two dots as a path segment would mean the parent folder. This open() does wait, so the model
    // must count as loaded although nothing was sent.
    auto list = open(place(countryJson("..", "Nowhere")));
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 1);
}

TEST_F(PlaceWishes, TheOwnButtonsShowOnlyWhileSignedIn) {
    api.on("GET", kBeenPath, Reply::json({{"items", users(100, 2)}}));
    api.on("GET", kWishPath, Reply::json({{"items", users(200, 2)}}));
    auto signedOut = open(zurich());
    // Signed out, some other item may sit on the right; the test only demands that it is neither
    // of the user's own buttons.
    EXPECT_NE(rightItemView(*signedOut), signedOut->beenBtn) << "the home button stays";
    EXPECT_NE(rightItemView(*signedOut), signedOut->wishBtn);
    (void)nav->popToRootViewControllerAnimated(false);
    rltest::advance(1);

    // Signing in comes after the first screen was popped, so the second one is opened with a user
    // already set.
    signIn(1);
    auto list = open(zurich());
    EXPECT_EQ(rightItemView(*list), list->beenBtn);
    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return list->wantToGoList.has_value(); }));
    settle();
    // The right button follows the visible tab: beenBtn before the tap, wishBtn after it.
    EXPECT_EQ(rightItemView(*list), list->wishBtn);
}

TEST_F(PlaceWishes, OwnMarksReloadTheVisibleTabAndAProvenVisitStays) {
    signIn(1);
    // Two users now and three after the answer is replaced below, so a list of 3 can only come
    // from the reload.
    api.on("GET", kBeenPath, Reply::json({{"items", users(100, 2)}}));
    api.on("POST", "/tinysites/v2/sites/3/7/have_been_to/", Reply::json({{"ok", true}}));
    auto list = open(zurich());
    api.on("GET", kBeenPath, Reply::json({{"items", users(1, 3)}}));
    ASSERT_TRUE(ui::sim::tap(list->beenBtn));
    waitForRequests("/tinysites/v2/sites/3/7/have_been_to/", 1);
    ASSERT_TRUE(rltest::runUntil([&] { return list->beenToList->size() == 3; }, 10, "the reload"));
    settle();
    EXPECT_TRUE(list->beenBtn->isSelected());
    // 25 + 1: the label counts up from the place's number and ignores the 3 users in the reloaded
    // list.
    EXPECT_EQ(list->beenToNumLabel->text(), "(26)");
    EXPECT_EQ(api.lastRequest().queryValue("start"), "0");
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localizedFormat("ADDED_TO_BEENLIST", "Zürich"));

    // Un-marking a visit the user's waypoints prove: an alert, no request.
    list->place->hasWaypointHere = true;
    // Cleared so that the 0 below speaks for the second tap alone.
    api.clearRequests();
    ASSERT_TRUE(ui::sim::tap(list->beenBtn));
    rltest::drain();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("CANNOT_CANCEL_BEEN_HERE"));
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(PlaceWishes, AFailedWishChangesNothing) {
    signIn(1);
    api.on("GET", kBeenPath, Reply::json({{"items", users(100, 2)}}));
    api.on("GET", kWishPath, Reply::json({{"items", users(200, 2)}}));
    // This answers the tap on wishBtn with a server error; the two lists load normally.
    api.on("POST", "/tinysites/v2/sites/3/7/wish_to_go/add/", Reply::json({{"error_code", 1}}, 500));
    auto list = open(zurich());
    ASSERT_TRUE(ui::sim::tap(list->wantToGoBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return list->wantToGoList.has_value(); }));
    // Has to be in place before the tap, or the answer could be written uncounted.
    auto answered = countAnswers("/tinysites/v2/sites/3/7/wish_to_go/add/");
    ASSERT_TRUE(ui::sim::tap(list->wishBtn));
    // The request goes out through the place's accessor, not the list's. Without this wait the
    // checks below would pass simply because the refusal had not arrived.
    letAnswersArrive(answered, 1, list->place->accessor());
    EXPECT_FALSE(list->wishBtn->isSelected());
    EXPECT_FALSE(list->place->inMyWishList);
    EXPECT_EQ(list->wantToGoList->size(), 2u);
}

TEST_F(PlaceWishes, BadAnswersGiveTheUsersThatParse) {
    struct Case {
        const char* what;
        Json answer;
        size_t users;
    };
    // The top-level array holds a valid user and still gives 0, because users are read from
    // "items". In the last case 1, null and "x" are skipped and only user 4 remains.
    const Case cases[] = {
        {"not an object", Json::array({userJson(1)}), 0},
        {"no items", {{"more", true}}, 0},
        {"entries that are no users", {{"items", {1, nullptr, "x", userJson(4)}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", kBeenPath, Reply::json(c.answer));
        // open() waits for a loaded model, so an answer of the wrong shape must still end the
        // loading.
        auto list = open(zurich());
        EXPECT_EQ(list->beenToList->size(), c.users);
        // With 0 users this is the row for an empty tab.
        EXPECT_GE(list->table->numberOfRowsInSection(0), 1);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(PlaceWishes, AUserRowOpensTheProfile) {
    api.on("GET", kBeenPath, Reply::json({{"items", users(100, 2)}}));
    auto list = open(zurich());
    // Row 1 is the second user, 100 + 1 = 101, the id expected on the profile.
    ASSERT_TRUE(rltest::tapRow(list->table, ui::IndexPath::forRow(1, 0)));
    auto profile = std::dynamic_pointer_cast<FakeScreen<70>>(settledTop());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->object<OstraUserInfo>("userInfo")->userId, 101u);
}

}  // namespace
}  // namespace placetest
