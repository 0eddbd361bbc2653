// Follow and friend actions that any newer screen offers, from a list row
// and from a rectangle: the sheets by relation, the requests they send, the
// relations and counts after success, the order of the two count
// notifications, and that failures and blocked users change nothing.
#include <vector>

#include "app/people/RLViewController+RLRelation.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/NotificationCenter.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

// A screen that counts its refreshes.
class RelationHost : public RLViewController {
public:
    std::string className() const override { return "RelationHost"; }
    int refreshes = 0;
    // The host shows no loading indicator of its own, so indicatorShown speaks for the relation
    // requests alone.
    bool shouldShowLoadingIndicator() override { return false; }
    void updateUI() override {
        RLViewController::updateUI();
        ++refreshes;
    }
};

// A row with a relation button, counting its redraws.
class RelationRow : public RLRelationView {
public:
    // The button has the same frame that start passes for Entry::Rect, so both ways in begin from
    // the same place on the screen.
    RelationRow(std::shared_ptr<OstraUserInfo> user, std::shared_ptr<ui::View> list) : user_(std::move(user)) {
        button_ = ui::Button::create({250, 40, 60, 30});
        list->addSubview(button_);
    }
    std::shared_ptr<OstraUserInfo> relationUser() const override { return user_; }
    std::shared_ptr<ui::Button> relationButton() const override { return button_; }
    // Only redraws of the button are counted; the mark and the counts do nothing here.
    void updateUIRelationButton() override { ++redraws; }
    void updateUIRelationMarkView() override {}
    void updateUIRelationCounts() override {}
    int redraws = 0;

private:
    std::shared_ptr<OstraUserInfo> user_;
    std::shared_ptr<ui::Button> button_;
};

// The two ways into the same actions. Each test below runs through both and expects the same
// requests, relations and counts.
enum class Entry { Row, Rect };

// `me` lives through a whole test while target makes a new user for each round, so a test that
// changes a count must set followingCount back itself.
class RelationActions : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        me = signIn(99);
        // 10 here and 20 fans in target replace the numbers from the JSON, so a change of one
        // shows which of the two counts moved.
        me->followingCount = 10;
        host = std::make_shared<RelationHost>();
        push(host);
        // Both notifications go into one list, which keeps the order in which they were posted
        // relative to each other.
        for (const char* name : {VNOTIFICATION_FOLLOWING_COUNT_CHANGED, VNOTIFICATION_FOLLOWERS_COUNT_CHANGED})
            tokens.push_back(core::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const core::Notification& n) { posted.push_back(n); }));
        // Success is the default answer to all four requests; the failure test registers its own
        // answers for the followings paths.
        api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
        api.on("POST", "/accounts/friends/", Reply::json({{"ok", true}}));
        api.on("DELETE", "/accounts/followings/2/", Reply::json({{"ok", true}}));
        api.on("DELETE", "/accounts/friends/2/", Reply::json({{"ok", true}}));
    }
    void TearDown() override {
        // The callbacks capture `this`, so they have to be removed before the fixture is gone.
        for (auto& token : tokens) core::NotificationCenter::defaultCenter()->removeObserver(token);
        ProfileTest::TearDown();
    }
    // Always user 2, the id in the two DELETE paths registered above.
    std::shared_ptr<OstraUserInfo> target(int relation) {
        auto user = OstraUserInfo::userInfoFromDict(userJson(2, "Mika", relation));
        user->fanCount = 20;
        return user;
    }
    void start(Entry entry, const std::shared_ptr<OstraUserInfo>& user) {
        // Kept in a member so that the row is still alive when the answer arrives after start has
        // returned. The rectangle path does not use it.
        row = std::make_shared<RelationRow>(user, host->view());
        if (entry == Entry::Row)
            RLRelation::foOrUnfoFriendInView(*host, host->view(), row);
        else
            RLRelation::foOrUnfoFriendWithData(*host, user, {250, 40, 60, 30}, host->view());
        rltest::drain();
    }
    // Taps a button of the sheet shown now, then waits for `requests` to be answered.
    void choose(const std::string& key, size_t requests) {
        // `requests` is the total since the last clearRequests, not what this tap sends:
        // befriending right after a follow passes 2, because the follow was the first. A failed
        // ASSERT here ends only choose, and the calling test goes on.
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet) << "a sheet for " << key;
        ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized(key)));
        rltest::advance(1);
        // The indicator has to be gone as well, since a request is counted before its answer has
        // changed the relation.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= requests && !indicatorShown(); }));
        rltest::drain();
    }
    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const auto& n : posted) names.push_back(n.name);
        return names;
    }

    std::shared_ptr<OstraUserInfo> me;
    std::shared_ptr<RelationHost> host;
    std::shared_ptr<RelationRow> row;
    std::vector<core::Notification> posted;
    std::vector<core::ObserverToken> tokens;
};

// From relation 1 the follow is sent without asking, and the sheet appears only after it has
// succeeded.
TEST_F(RelationActions, FollowingRaisesBothCountsThenOffersFriendship) {
    for (Entry entry : {Entry::Row, Entry::Rect}) {
        SCOPED_TRACE(entry == Entry::Row ? "row" : "rectangle");
        for (const char* answer : {"FOLLOW_SUCCEED_FRIEND", "FOLLOW_SUCCEED_FOLLOW"}) {
            SCOPED_TRACE(answer);
            api.clearRequests();
            posted.clear();
            // The round before left this at 11, so without the reset the second round would end at
            // 12.
            me->followingCount = 10;
            auto user = target(1);
            start(entry, user);
            // The sheet is the sign that the follow's answer has been taken in, so relation and
            // counts can be read from here on.
            ASSERT_TRUE(rltest::runUntil([&] { return lastSheet() != nullptr; }));
            ASSERT_EQ(api.requestCount("/accounts/followings/"), 1u);
            EXPECT_EQ(api.lastRequest().formValue("user_id"), "2");
            EXPECT_EQ(user->relation(), 2);
            EXPECT_EQ(me->followingCount, 11);
            EXPECT_EQ(user->fanCount, 21);
            ASSERT_EQ(postedNames(), (std::vector<std::string>{VNOTIFICATION_FOLLOWING_COUNT_CHANGED,
                                                                 VNOTIFICATION_FOLLOWERS_COUNT_CHANGED}));
            // The first notification carries the one who follows, the second the one who is
            // followed.
            EXPECT_EQ(posted[0].object.as<OstraUserInfo>(), me);
            EXPECT_EQ(posted[1].object.as<OstraUserInfo>(), user);
            EXPECT_EQ(lastSheet()->title, core::localized("FOLLOW_SUCCEED"));
            if (entry == Entry::Row) {
                EXPECT_EQ(row->redraws, 1);
            }
            const bool befriend = std::string(answer) == "FOLLOW_SUCCEED_FRIEND";
            choose(answer, befriend ? 2 : 1);
            // When the offer is declined, choose has its one request from the start and waits for
            // nothing more. The extra time lets an unwanted second request show up.
            rltest::advance(1);
            rltest::drain();
            EXPECT_EQ(api.requestCount("/accounts/friends/"), befriend ? 1u : 0u);
            EXPECT_EQ(api.requestCount(), befriend ? 2u : 1u) << "declining sends nothing";
            // Accepting takes the relation from 1 over 2 to 4; declining leaves it at 2.
            EXPECT_EQ(user->relation(), befriend ? 4 : 2);
            EXPECT_EQ(me->followingCount, 11) << "befriending changes no count";
        }
    }
}

// Whether followed (2) or a friend (4), the user ends at relation 1 through the same DELETE on
// followings, with the counts going from 10 to 9 and from 20 to 19.
TEST_F(RelationActions, UnfollowingFromEitherSheetLowersBothCounts) {
    struct Case {
        int relation;
        const char* button;
    };
    for (Entry entry : {Entry::Row, Entry::Rect})
        for (const Case& c : {Case{2, "CANCEL_FOLLOW"}, Case{4, "DEFRIEND_UNFOLLOW"}}) {
            SCOPED_TRACE(std::string(entry == Entry::Row ? "row " : "rectangle ") + c.button);
            api.clearRequests();
            posted.clear();
            me->followingCount = 10;
            auto user = target(c.relation);
            start(entry, user);
            choose(c.button, 1);
            EXPECT_EQ(api.requestCount("/accounts/followings/2/"), 1u);
            EXPECT_EQ(api.lastRequest().method, "DELETE");
            EXPECT_EQ(user->relation(), 1);
            EXPECT_EQ(me->followingCount, 9);
            EXPECT_EQ(user->fanCount, 19);
            EXPECT_EQ(postedNames(), (std::vector<std::string>{VNOTIFICATION_FOLLOWING_COUNT_CHANGED,
                                                                VNOTIFICATION_FOLLOWERS_COUNT_CHANGED}));
        }
}

// The friendship ends but the follow stays, so the relation goes from 4 to 2 and neither
// notification may be posted. followingCount is not reset between the rounds, as it must not move.
TEST_F(RelationActions, DefriendingKeepsTheFollowAndTheCounts) {
    for (Entry entry : {Entry::Row, Entry::Rect}) {
        api.clearRequests();
        posted.clear();
        auto user = target(4);
        start(entry, user);
        choose("DEFRIEND", 1);
        EXPECT_EQ(api.requestCount("/accounts/friends/2/"), 1u);
        EXPECT_EQ(user->relation(), 2);
        EXPECT_EQ(me->followingCount, 10);
        EXPECT_EQ(user->fanCount, 20);
        EXPECT_TRUE(posted.empty());
    }
}

// The step in the other direction, from 2 to 4. `posted` is not cleared between the rounds, so the
// check in the second round covers both.
TEST_F(RelationActions, AddingAFriendFromTheFollowingSheetChangesNoCount) {
    for (Entry entry : {Entry::Row, Entry::Rect}) {
        api.clearRequests();
        auto user = target(2);
        start(entry, user);
        choose("ADD_FRIEND", 1);
        EXPECT_EQ(api.requestCount("/accounts/friends/"), 1u);
        EXPECT_EQ(user->relation(), 4);
        EXPECT_EQ(me->followingCount, 10);
        EXPECT_TRUE(posted.empty());
    }
}

// 0 is the relation a successful block leaves behind, and 5 is the one signIn gives the user's own
// account. For these, -1 and 3, neither a sheet nor a request may follow.
TEST_F(RelationActions, BlockedOrUnknownRelationsStartNothing) {
    for (Entry entry : {Entry::Row, Entry::Rect})
        for (int relation : {0, -1, 3, 5}) {
            SCOPED_TRACE(relation);
            api.clearRequests();
            auto user = target(relation);
            start(entry, user);
            // Time has to pass before the checks, or a sheet or request that comes late would go
            // unnoticed.
            rltest::advance(1);
            rltest::drain();
            EXPECT_FALSE(lastSheet());
            EXPECT_EQ(api.requestCount(), 0u);
            EXPECT_EQ(user->relation(), relation);
        }
}

TEST_F(RelationActions, FailedRequestsChangeNeitherRelationNorCounts) {
    // Only the followings requests are made to fail, because none of the cases below reaches the
    // friends paths.
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "No"}}, 500));
    api.on("DELETE", "/accounts/followings/2/", Reply::json({{"prompt", "No"}}, 500));
    struct Case {
        int relation;
        const char* button;  // nullptr: follow at once
    };
    for (Entry entry : {Entry::Row, Entry::Rect})
        for (const Case& c : {Case{1, nullptr}, Case{2, "CANCEL_FOLLOW"}, Case{4, "DEFRIEND_UNFOLLOW"}}) {
            SCOPED_TRACE(c.relation);
            api.clearRequests();
            posted.clear();
            auto user = target(c.relation);
            start(entry, user);
            // Relation 1 has no sheet to choose from, so the test waits for the follow itself to
            // be answered.
            if (c.button)
                choose(c.button, 1);
            else
                ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1 && !indicatorShown(); }));
            // Gives a success sheet time to appear, so that its absence below means something.
            rltest::advance(1);
            rltest::drain();
            EXPECT_EQ(user->relation(), c.relation);
            // The count is never reset in these loops, so a change made by any earlier case would
            // show here too.
            EXPECT_EQ(me->followingCount, 10);
            EXPECT_EQ(user->fanCount, 20);
            EXPECT_TRUE(posted.empty());
            EXPECT_FALSE(lastSheet()) << "no follow-succeeded sheet after a failure";
            EXPECT_FALSE(indicatorShown());
        }
}

}  // namespace
}  // namespace profiletest
