// The recommended-users guide: how it reads its answers, its rows, follow
// and follow-all (friends stay friends), the chain of steps and the one-day
// pause of the travellers step.
#include "app/model/OstraModel.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/people/RLHotUserViewController.h"
#include "app/widgets/OstraComponentsView.h"
#include "platform/core/Format.h"
#include "platform/core/Date.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// The two optional parts behave differently. A null `latestTrip` is written into the item as null,
// while a null `snsType` leaves the key out, which is how the missing type is tested. The name is
// "weibo_<id>" whatever the network.
Json hotItem(uint64_t id, int relation, const Json& latestTrip, const Json& snsType = nullptr) {
    Json item = {{"user", userJson(id, "User " + std::to_string(id), relation)},
                 {"latest_trip", latestTrip},
                 {"sns_username", "weibo_" + std::to_string(id)}};
    if (!snsType.is_null()) item["sns_type"] = snsType;
    return item;
}

// A trip counts as ongoing when it has no "date_complete"; the rest stays as tripJson makes it.
// The rows then say LIVE instead of naming it the latest trip.
Json ongoingTrip(uint64_t id) {
    Json trip = tripJson(id);
    trip.erase("date_complete");
    return trip;
}

// Opens single steps of the guide by type: 0 asks for the Sina friends, 1 for the Tencent friends,
// and 2 and 3 both ask for the recommended users.
class HotUsers : public ProfileTest {
protected:
    // Type and following steps are set before the push, because the screen needs them for its
    // request. The list gets a value even from an answer without items, but not from a failed one,
    // so tests of failures push the screen themselves.
    std::shared_ptr<RLHotUserViewController> openStep(int type, const Json& answer, std::vector<int> following = {}) {
        api.on("GET", type == 0   ? "/accounts/recommended_friends/sina/"
                      : type == 1 ? "/accounts/recommended_friends/tencent/"
                                  : "/accounts/recommended_users/guide/",
               Reply::json(answer));
        auto screen = RLHotUserViewController::initWithDefaultView();
        screen->type = type;
        screen->followingTypes = std::move(following);
        push(screen);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->userlist.has_value(); }, 10, "the list"));
        rltest::drain();
        window->layoutIfNeeded();
        return screen;
    }
    // Row 0 is the header, so users start at row 1: in a list of the users 2, 3 and 4,
    // rowAt(screen, 3) is user 4. The row is scrolled in and laid out first so that there is a
    // cell to return.
    std::shared_ptr<RLHotUserCell> rowAt(const std::shared_ptr<RLHotUserViewController>& screen, int row) {
        auto path = ui::IndexPath::forRow(row, 0);
        screen->tableView->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
        screen->tableView->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLHotUserCell>(screen->tableView->cellForRowAtIndexPath(path));
    }
    // Joins the labels directly under the view, in their order, because one line of text is made
    // of several labels: "LIVE" and " - Trip 1" are read as one.
    static std::string textOf(const OstraComponentsView& row) {
        std::string text;
        for (const auto& view : row.subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) text += label->text();
        return text;
    }
};

TEST_F(HotUsers, AnswersAreReadLeniently) {
    struct Case {
        const char* name;
        Json item;
        bool made;
        const char* sns;
        bool trip;
    };
    // Only the number 1 leads to "tencent" here: 0, a missing type and the text "1" all end as
    // "sina". A latest trip of null and one of "<null>" both mean no trip.
    const Case cases[] = {
        {"sina by 0", hotItem(2, 1, tripJson(1), 0), true, "sina", true},
        {"sina when missing", hotItem(2, 1, nullptr), true, "sina", false},
        {"tencent by 1", hotItem(2, 1, "<null>", 1), true, "tencent", false},
        {"a text is not a type", hotItem(2, 1, tripJson(1), "1"), true, "sina", true},
        {"user null", {{"user", nullptr}, {"latest_trip", nullptr}}, true, "sina", false},
        {"not an object", Json::array({1}), false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto blob = RLHotUserBlob::fromItem(c.item);
        // An item that is not an object gives no blob at all, and the checks after this line would
        // then have nothing to read.
        ASSERT_EQ(blob != nullptr, c.made);
        if (!blob) continue;
        EXPECT_EQ(blob->snsName, c.sns);
        EXPECT_EQ(blob->latestTrip != nullptr, c.trip);
        // Holds for the item with a null user too, so rows can ask for the relation without
        // looking for a missing user first.
        EXPECT_TRUE(blob->userinfo);
    }
}

TEST_F(HotUsers, AnEmptyAnswerShowsTheEmptyPictureWithoutHeaderOrFollowAll) {
    signIn(99);
    // An empty list, a null and an answer without "items" must all count as a list that was read,
    // since openStep() waits for one, and all three must look the same on screen.
    for (const Json& answer : {Json{{"items", Json::array()}}, Json{{"items", nullptr}}, Json{{"other", 1}}}) {
        auto screen = openStep(3, answer);
        ASSERT_TRUE(screen);
        // Zero rows also means no header, as the header is itself a row of the table.
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(screen->followAllButton->isHidden());
        EXPECT_FALSE(screen->tableView->scrollEnabled) << "the empty state";
        pop();
    }
}

TEST_F(HotUsers, RowsShowTheLatestTripAndTheNetwork) {
    signIn(99);
    // Three kinds of user: a stranger with an ongoing trip, a followed user with an ended trip and
    // a Tencent name, and a friend without a trip.
    auto screen = openStep(0, {{"items", {hotItem(2, 1, ongoingTrip(1)), hotItem(3, 2, tripJson(2), 1),
                                         hotItem(4, 4, nullptr)}}});
    ASSERT_TRUE(screen);
    // Three users and the header row.
    ASSERT_EQ(screen->tableView->numberOfRowsInSection(0), 4);
    EXPECT_FALSE(screen->followAllButton->isHidden());
    // The header is 41 points high. A user with a trip takes 207 and one without takes 176, so the
    // hidden trip part gives back 31 points.
    EXPECT_DOUBLE_EQ(screen->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 41);
    EXPECT_DOUBLE_EQ(screen->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(), 207);
    EXPECT_DOUBLE_EQ(screen->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(3, 0)).height(), 176);
    auto live = rowAt(screen, 1);
    ASSERT_TRUE(live);
    EXPECT_EQ(textOf(*live->tripname), core::localized("LIVE") + " - Trip 1");
    EXPECT_FALSE(live->ongoingFlag->isHidden());
    // The mark an ongoing trip has on Featured, not a bare red box.
    EXPECT_EQ(live->ongoingFlag->image(), ui::imageNamed("trip_cell_ongoing.png"));
    // The button's label is used to tell which picture it shows: relation 1 gives the follow
    // picture, and relation 4 further down gives the friend picture.
    EXPECT_EQ(live->followBtn->accessibilityLabel, "userinfo_follow.png");
    auto ended = rowAt(screen, 2);
    EXPECT_EQ(textOf(*ended->tripname), core::localized("LATEST_TRIP") + " - Trip 2");
    EXPECT_TRUE(ended->ongoingFlag->isHidden());
    EXPECT_EQ(textOf(*ended->sns), "weibo_3");
    EXPECT_DOUBLE_EQ(ended->sns->frame().x(), ended->username->frame().x()) << "the network's name under the name";
    auto friendRow = rowAt(screen, 3);
    EXPECT_TRUE(friendRow->tripContainer->isHidden());
    EXPECT_EQ(friendRow->followBtn->accessibilityLabel, "userinfo_friend");
    EXPECT_FALSE(friendRow->followBtn->userInteractionEnabled) << "a friend cannot be tapped";
}

// The header row says who the list shows, whole (a little smaller where it
// must) and clear of the plate's icon at its right, and does not repeat the
// bar's title under it.
TEST_F(HotUsers, TheHeaderRowNamesWhoIsListedWithoutRepeatingTheTitle) {
    signIn(99);
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        auto screen = openStep(type, {{"items", {hotItem(2, 1, tripJson(1))}}});
        ASSERT_TRUE(screen);
        auto header = screen->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        ASSERT_TRUE(header);
        std::shared_ptr<ui::Label> label;
        for (const auto& view : header->contentView()->subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(view)) label = l;
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->text().empty());
        EXPECT_NE(label->text(), screen->ostraTitle());
        // Measured in the font the label really draws with, after any shrinking, so a long text
        // set a little smaller still passes as long as it fits the label.
        EXPECT_LE(gfx::TextMeasurer::current().lineWidth(label->text(), *label->effectiveFont()),
                  label->frame().width());
        EXPECT_LE(label->frame().maxX(), 280) << "the plate's friends icon starts there";
        pop();
    }
}

TEST_F(HotUsers, FollowingOneUserAndTapsThatDoNothing) {
    signIn(99);
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    // Relation 1 can be followed, 0 is blocked and 4 is a friend. The last two must not react to a
    // tap.
    auto screen = openStep(2, {{"items", {hotItem(2, 1, nullptr), hotItem(3, 0, nullptr), hotItem(4, 4, nullptr)}}});
    ASSERT_TRUE(screen);
    auto blocked = rowAt(screen, 2);
    // Where their button would be: whatever lies there takes the finger.
    (void)ui::sim::tap(blocked->followBtn);
    (void)ui::sim::tap(rowAt(screen, 3)->followBtn);
    // Gives a request that a tap might have started the chance to show up before the count of zero
    // is taken.
    rltest::drain();
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 0u) << "blocked and friends send nothing";
    auto row = rowAt(screen, 1);
    ASSERT_TRUE(ui::sim::tap(row->followBtn));
    // The relation changes once the server has answered, so the button's new picture is checked
    // after this wait.
    ASSERT_TRUE(rltest::runUntil([&] { return row->userblob->userinfo->relation() == 2; }));
    EXPECT_EQ(api.lastRequest().formValue("user_id"), "2");
    EXPECT_EQ(row->followBtn->accessibilityLabel, "userinfo_following.png");
}

TEST_F(HotUsers, FollowAllTwiceFollowsThenUnfollowsAndKeepsFriends) {
    signIn(99);
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    api.on("POST", "/accounts/followings/delete/", Reply::json({{"ok", true}}));
    auto screen = openStep(2, {{"items", {hotItem(2, 1, nullptr), hotItem(3, 4, nullptr), hotItem(4, 2, nullptr)}}});
    ASSERT_TRUE(screen);
    // Reads the relations afresh at each call, in list order, so the same check can be made after
    // every step.
    auto relations = [&] {
        std::vector<int> out;
        for (const auto& blob : *screen->userlist) out.push_back(blob->userinfo->relation());
        return out;
    };
    ASSERT_TRUE(ui::sim::tap(screen->followAllButton));
    ASSERT_TRUE(rltest::runUntil([&] { return screen->followAllButton->isSelected(); }));
    // Everyone in the list is sent, the friend and the user already followed included. Keeping the
    // friend is done on this side: relation 4 stays while the others become 2.
    EXPECT_EQ(api.lastRequest().formValue("user_ids"), "[2,3,4]");
    EXPECT_EQ(relations(), (std::vector<int>{2, 4, 2})) << "a friend stays a friend";
    ASSERT_TRUE(ui::sim::tap(screen->followAllButton));
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->followAllButton->isSelected(); }));
    EXPECT_EQ(api.requestCount("/accounts/followings/delete/"), 1u);
    EXPECT_EQ(api.lastRequest().formValue("user_ids"), "[2,3,4]");
    // Unfollowing does not spare the friend: all three go to 1, the former 4 among them.
    EXPECT_EQ(relations(), (std::vector<int>{1, 1, 1}));

    // From here on the same address answers with an error, so the third tap tries a follow that
    // must leave the button and the relations as they were.
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "No"}}, 500));
    ASSERT_TRUE(ui::sim::tap(screen->followAllButton));
    // The screen's request stays listed until its failure was handed over.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            // The count is 2 because the first follow-all went to the same address; the unfollow
            // has its own and is not counted. Waiting for the request alone would look at the
            // button before the failure had been handled.
            return api.requestCount("/accounts/followings/") == 2 && screen->accessor()->transportRequests().empty();
        },
        10, "the failed follow-all"));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(screen->followAllButton->isSelected());
    EXPECT_EQ(relations(), (std::vector<int>{1, 1, 1})) << "a failure changes nothing";
}

TEST_F(HotUsers, TheChainRunsItsStepsAndTheLastNextLeavesTheGuide) {
    auto me = signIn(99);
    api.on("GET", "/accounts/recommended_friends/sina/", Reply::json({{"items", {hotItem(2, 1, nullptr)}}}));
    api.on("GET", "/accounts/recommended_users/guide/", Reply::json({{"items", {hotItem(3, 1, nullptr)}}}));
    auto model = OstraModel::sharedInstance();
    // The pause is stored per user, under a key made from the user's id. It is removed first so
    // that a pause stored earlier cannot take the travellers step out of the chain.
    const std::string key = core::format(kOstraHotUserTagFormat, std::to_string(me->userId));
    core::UserDefaults::standardUserDefaults()->removeObjectForKey(key);
    model->showHotUsers({0});
    auto first = std::dynamic_pointer_cast<RLHotUserViewController>(settledTop());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, 0);
    // Just step 0 was asked for; the guide adds the travellers step 2 behind it because that step
    // is not paused.
    EXPECT_EQ(first->followingTypes, (std::vector<int>{2}));
    ASSERT_TRUE(rltest::runUntil([&] { return first->userlist.has_value(); }));
    EXPECT_EQ(api.requestsTo("/accounts/recommended_friends/sina/").back().queryValue("guide"), "1");
    EXPECT_TRUE(model->tagValid(key)) << "only a travellers screen starts the pause";

    // The exact moment of the pause is not known to the test. It lies between this time and the
    // check, so the stored end must lie between the two, each moved on by 86,400 seconds.
    const double before = core::Date::now().timeIntervalSince1970();
    auto firstNext = first->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(firstNext && ui::sim::tap(firstNext->customView));
    auto second = std::dynamic_pointer_cast<RLHotUserViewController>(settledTop());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type, 2);
    EXPECT_TRUE(second->followingTypes.empty());
    // The travellers screen paused its step for a day.
    const double until = core::UserDefaults::standardUserDefaults()->doubleForKey(key);
    EXPECT_GE(until, before + 86400);
    EXPECT_LE(until, core::Date::now().timeIntervalSince1970() + 86400);
    // A valid tag means that the step may be shown, so a running pause makes it invalid.
    EXPECT_FALSE(model->tagValid(key));

    auto secondNext = second->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(secondNext && ui::sim::tap(secondNext->customView));
    // The last Next goes back past both guide screens at once, not from the second to the first.
    EXPECT_EQ(settledTop(), root) << "back below the first step";

    // Within the day a connection asks for the friends step alone.
    model->showHotUsers({0});
    auto again = std::dynamic_pointer_cast<RLHotUserViewController>(settledTop());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->followingTypes.empty());
    // One second more than the pause, so that the end of the pause has clearly passed.
    rltest::advance(RLHotUserViewController::kTravellersPause + 1);
    EXPECT_TRUE(model->tagValid(key)) << "after a day the step comes back";
}

TEST_F(HotUsers, TheTravellersListOnItsOwnHasNoNextAndAFailedListIsAskedAgain) {
    signIn(99);
    api.on("GET", "/accounts/recommended_users/guide/", Reply::json({{"prompt", "Busy"}}, 500));
    // Made this way the screen has type 3 and stands outside the chain, which is why it has no
    // Next button, although it asks the same address as step 2.
    auto screen = RLHotUserViewController::create();
    EXPECT_EQ(screen->type, 3);
    push(screen);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/recommended_users/guide/") == 1; }));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(screen->userlist.has_value());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(screen->navigationItem()->title(), core::localized("FOLLOW_TRAVELLERS"));
    api.on("GET", "/accounts/recommended_users/guide/", Reply::json({{"items", {hotItem(3, 1, nullptr)}}}));
    // Nothing is asked again while the screen simply stays in view; it has to be covered and shown
    // again, now with a good answer waiting.
    push(std::make_shared<FakeScreen<70>>());
    pop();
    ASSERT_TRUE(rltest::runUntil([&] { return screen->userlist.has_value(); }));
    EXPECT_EQ(screen->userlist->size(), 1u);
}

}  // namespace
}  // namespace profiletest
