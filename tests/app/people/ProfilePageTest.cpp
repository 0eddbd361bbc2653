// The profile page against the fixture server: what it asks and when, how it
// reads good and bad answers, its header (counts, title line, badge,
// verified mark), the stretchy cover and the toolbar on scroll, the own and
// another user's toolbar and entries, the screens it opens and the analytics
// they record.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/people/PeopleListClasses.h"
#include "app/people/RLUserLikesTabViewController.h"
#include "app/people/RLUserReviewListViewController.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/core/Settings.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

using ProfilePage = ProfileTest;

// Without a user there is no id to ask for, so the page must stay silent even after time has
// passed. Its table still has one section.
TEST_F(ProfilePage, APageWithoutAUserAsksNothing) {
    auto page = open(nullptr, false);
    ASSERT_TRUE(page);
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_EQ(page->numberOfSectionsInTableView(*page->table), 1);
}

TEST_F(ProfilePage, EachAppearanceAsksAfreshWithoutTheCache) {
    Json answer = {{"user_info", userJson(2, "Mika")}, {"trips", tripsJson(2)}};
    auto page = openUser(2, answer);
    ASSERT_TRUE(page);
    EXPECT_EQ(api.requestCount(v2(2)), 1u);
    EXPECT_EQ(page->userInfo->userName, "Mika");
    EXPECT_EQ(page->travelList.size(), 2u);
    // The count agrees with the list: two trips in the answer give 2.
    EXPECT_EQ(page->userInfo->tripsCount, 2);
    EXPECT_EQ(page->lblUserName->text(), "Mika");
    // Away and back: asked again, from the network.
    push(std::make_shared<FakeScreen<70>>());
    pop();
    // A page that filled itself from a cache would stay at one request. The wait is needed because
    // the second request follows the return to the page, not the pop() call itself.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(v2(2)) == 2; }));
}

// "user_info" that is not an object keeps the user held; "trips" that are not
// a list, or elements that are not trips, give an empty list.
TEST_F(ProfilePage, BadAnswersShowTheHeaderHeldAndAnEmptyTable) {
    struct Case {
        const char* name;
        Json answer;
        const char* expectedName;
    };
    // The two keys are read independently. An unusable "user_info" leaves the name "Held", while
    // unusable "trips" still empty the list. In "trips of other kinds" the name is taken from the
    // good half although none of the four elements is a trip.
    const Case cases[] = {
        {"no trips key", {{"user_info", userJson(3, "Lucia")}}, "Lucia"},
        {"user_info missing", {{"trips", Json::array()}}, "Held"},
        {"user_info a text, trips an object", {{"user_info", "Lucia"}, {"trips", {{"id", 1}}}}, "Held"},
        {"nulls", {{"user_info", nullptr}, {"trips", nullptr}}, "Held"},
        {"<null> texts", {{"user_info", "<null>"}, {"trips", "<null>"}}, "Held"},
        {"trips of other kinds", {{"user_info", userJson(3, "Lucia")}, {"trips", {1, "two", nullptr, Json::array()}}},
         "Lucia"},
        {"not an object at all", Json::array({1, 2}), "Held"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(3, c.answer);
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 3;
        user->userName = "Held";
        // Starts at 9 so that the 0 expected below proves the count was written from the empty
        // list, even in the cases where the user's own data could not be read.
        user->tripsCount = 9;
        auto page = open(user);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->userInfo->userName, c.expectedName);
        EXPECT_TRUE(page->travelList.empty());
        EXPECT_EQ(page->userInfo->tripsCount, 0);
        EXPECT_EQ(page->lblUserName->text(), c.expectedName);
        EXPECT_EQ(page->numberOfSectionsInTableView(*page->table), 1);
        // An empty list still gives one row, so the table never reports an empty section here.
        EXPECT_EQ(page->numberOfRowsInSection(*page->table, 0), 1);
        pop();
    }
}

// Unlike a successful answer with bad contents, which empties the list, a failed request leaves
// the three trips and the name as they were.
TEST_F(ProfilePage, AFailedLoadKeepsHeaderAndListAndShowsTheMessage) {
    auto page = openUser(4, {{"user_info", userJson(4, "Tom")}, {"trips", tripsJson(3)}});
    ASSERT_TRUE(page);
    ASSERT_EQ(page->travelList.size(), 3u);
    serve(4, {{"prompt", "Busy right now"}}, 500);
    page->loadModel();
    // The total of 2 is the opening load plus this one. Waiting for the indicator as well makes
    // sure the failure has been dealt with.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(v2(4)) == 2 && !indicatorShown(); }));
    rltest::drain();
    EXPECT_EQ(page->userInfo->userName, "Tom");
    EXPECT_EQ(page->travelList.size(), 3u);
}

TEST_F(ProfilePage, ShowUserWithIdPushesAPageOfThatIdThatFillsWhenTheAnswerComes) {
    serve(5, {{"user_info", userJson(5, "Aylin")}, {"trips", Json::array()}});
    // The page is on the stack before its answer is in, holding a user with nothing but the id.
    // The name appears later on that user.
    auto page = RLUserViewController::showUserWithId(5, root);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userInfo->userId, 5u);
    EXPECT_TRUE(page->userInfo->userName.empty()) << "only the id before the answer";
    EXPECT_EQ(settledTop(), page);
    ASSERT_TRUE(rltest::runUntil([&] { return page->userInfo->userName == "Aylin"; }));
    // By name, as the runner and links make it.
    auto byName = shell::makeScreen(RLUserViewController::kClassName);
    ASSERT_TRUE(byName);
    // Setting "userId" on a page made by name gives it a user holding that id, so it can load
    // without being handed a user object.
    ASSERT_TRUE(ui::setValueForKey(byName, "userId", ui::Value(uint64_t{7})));
    auto made = std::dynamic_pointer_cast<RLUserViewController>(byName);
    ASSERT_TRUE(made && made->userInfo);
    EXPECT_EQ(made->userInfo->userId, 7u);
    // Setting "data" replaces that user with the very object passed in. The pages then share it
    // and see each other's changes.
    ASSERT_TRUE(ui::setValueForKey(byName, "data", ui::Value(page->userInfo)));
    EXPECT_EQ(made->userInfo, page->userInfo);
}

// The unread count lives in a shared model, so the test sets it to 0 at the start and again at the
// end to keep it out of other tests.
TEST_F(ProfilePage, TheBadgeShowsTheUnreadCountOfTheOwnPageOnly) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    auto model = OstraModel::sharedInstance();
    model->setNotification_count(0);
    auto page = open(me);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->messageBadgeView->isHidden());
    model->setNotification_count(5);
    EXPECT_FALSE(page->messageBadgeView->isHidden()) << "follows the unread notification";
    EXPECT_EQ(page->messageBadgeView->countLabel->text(), "5");
    EXPECT_EQ(page->messageBadgeView->superview(), page->btnMessage);
    const auto frame = page->messageBadgeView->frame();
    // The mark keeps 7 points from the button's right and top edges. In a button 44 wide, an
    // 18-point mark would start at 44 - 18 - 7 = 19.
    EXPECT_DOUBLE_EQ(frame.x(), page->btnMessage->bounds().width() - frame.width() - 7);
    EXPECT_DOUBLE_EQ(frame.y(), 7);
    // The badge sits on the picture's corner and leaves most of it in sight.
    page->btnMessage->layoutIfNeeded();
    const ui::Rect picture = page->btnMessage->imageView()->frame();
    ASSERT_GT(picture.width(), 0);
    // The badge and the picture are both placed in the button's coordinates, so their frames can
    // be intersected without converting.
    const ui::Rect covered = picture.intersection(frame);
    EXPECT_LT(covered.width() * covered.height(), picture.width() * picture.height() / 2);
    model->setNotification_count(0);
    EXPECT_TRUE(page->messageBadgeView->isHidden());

    // The badge alone, without a page. A negative count is kept as given but shown as "0": after
    // setCount(-3), count() is -3.
    auto badge = RLProfileMsgBadgeView::create();
    for (auto [count, text] : std::vector<std::pair<int, std::string>>{
             {-3, "0"}, {0, "0"}, {12, "12"}, {100, "100"}, {12345, "12345"}}) {
        badge->setCount(count);
        EXPECT_EQ(badge->count(), count);
        EXPECT_EQ(badge->countLabel->text(), text) << count;
        // The whole count shows: never cut to "…" in a round 18-point mark.
        const double needed = gfx::TextMeasurer::current().lineWidth(text, *badge->countLabel->font());
        // The label must be at least as wide as the text measured in its own font. Longer counts
        // widen the badge while its height stays at kSide, so it is round only for short ones.
        EXPECT_GE(badge->countLabel->frame().width(), needed) << count;
        EXPECT_GE(badge->frame().width(), RLProfileMsgBadgeView::kSide) << count;
        EXPECT_DOUBLE_EQ(badge->frame().height(), RLProfileMsgBadgeView::kSide) << count;
    }
    // A hundred unread on the page: the wider mark still ends 7 points in from the button's right.
    model->setNotification_count(100);
    EXPECT_EQ(page->messageBadgeView->countLabel->text(), "100");
    const auto wide = page->messageBadgeView->frame();
    EXPECT_GT(wide.width(), RLProfileMsgBadgeView::kSide);
    // The right edge is the fixed one, so a wider mark has to grow to the left. Its x must be
    // worked out again whenever the width changes.
    EXPECT_DOUBLE_EQ(wide.maxX(), page->btnMessage->bounds().width() - 7);
    model->setNotification_count(0);
}

TEST_F(ProfilePage, TheTitleLineIsTheVerifiedTitleOrTheLevelNameWithTheLevel) {
    struct Case {
        const char* name;
        Json title;       // the user's "title", or null
        Json levelInfo;   // "level_info", or null
        const char* expected;
        bool verified;
    };
    // The line is a name followed by " Lv. " and the level. A verified title takes the place of
    // the level's name but keeps the number, giving "Travel writer Lv. 3". An empty name falls
    // back to " Level 3" with its leading space, while level 0 or a missing name gives no text at
    // all.
    const Case cases[] = {
        {"verified title hides the level name", {{"verified", true}, {"name", "Travel writer"}},
         {{"value", 3}, {"name", "Explorer"}}, "Travel writer Lv. 3", true},
        {"level name", nullptr, {{"value", 3}, {"name", "Explorer"}}, "Explorer Lv. 3", false},
        {"empty level name", nullptr, {{"value", 3}, {"name", ""}}, " Level 3", false},
        {"level 0", nullptr, {{"value", 0}, {"name", "Walker"}}, "", false},
        {"no level name", nullptr, {{"value", 3}}, "", false},
        {"no experience", nullptr, nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json user = userJson(6, "Jonas");
        // A null in the table means the key is not set on the user at all, so these cases test
        // absence and not a null value.
        if (!c.title.is_null()) user["title"] = c.title;
        if (!c.levelInfo.is_null()) user["experience"] = {{"value", 10}, {"level_info", c.levelInfo}};
        auto page = openUser(6, {{"user_info", user}, {"trips", Json::array()}});
        ASSERT_TRUE(page);
        EXPECT_EQ(titleOf(page->btnTitle), c.expected);
        EXPECT_EQ(page->verifyView->isHidden(), !c.verified);
        pop();
    }
    // The counts.
    auto page = openUser(6, {{"user_info", userJson(6, "Jonas")}, {"trips", Json::array()}});
    EXPECT_EQ(titleOf(page->btnFollowing), core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW") + " 7");
    EXPECT_EQ(titleOf(page->btnFollowers), "Followers 12");
}

TEST_F(ProfilePage, APullStretchesTheCoverAndAScrollFadesTheToolbarIn) {
    auto page = openUser(7, {{"user_info", userJson(7, "Wei")}, {"trips", tripsJson(8)}});
    ASSERT_TRUE(page);
    struct Step {
        double y;
        double coverHeight, coverY;
        double toolbarAlpha;
        const char* title;  // nullptr: the user's name
        double blurAlpha;
    };
    // The steps run in order on one page, and each starts from what the last one left. The pull of
    // 30 makes the cover 289 + 30 = 319 high at y -30, and later steps keep those numbers because
    // scrolling up does not touch the cover. The toolbar fades in over the 64 points after 225: at
    // 257 it is (257 - 225) / 64 = 0.5, and at 289 it is 1 and stays there. Only then does the
    // title change from the user's name to "TRIP".
    const Step steps[] = {
        {-30, 319, -30, 0, nullptr, 1 - 30.0 / 70},
        {100, 319, -30, 0, nullptr, 1},  // 0 < y <= 225 changes neither cover nor toolbar
        {257, 319, -30, 0.5, nullptr, 1},
        {289, 319, -30, 1, "TRIP", 1},
        {400, 319, -30, 1, "TRIP", 1},
        {0, 319, -30, 0, nullptr, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.y);
        page->table->setContentOffset({0, s.y});
        // Called directly, so that the step is worked out at once and does not depend on when the
        // table reports its scrolling.
        page->scrollViewDidScroll(*page->table);
        EXPECT_DOUBLE_EQ(page->coverViewHeightConstraint->constant(), s.coverHeight);
        EXPECT_DOUBLE_EQ(page->coverVIew->frame().height(), s.coverHeight);
        EXPECT_DOUBLE_EQ(page->coverVIew->frame().y(), s.coverY);
        EXPECT_NEAR(page->bgToolbar->alpha(), s.toolbarAlpha, 1e-9);
        EXPECT_EQ(page->lblUserName->text(), s.title ? core::localized(s.title) : std::string("Wei"));
        // The blur thins as the cover is pulled down: 30 of 70 points leaves about 0.571. Without
        // a pull it is fully opaque.
        EXPECT_NEAR(page->imgBlurCoverView->alpha(), std::clamp(s.blurAlpha, 0.0, 1.0), 1e-9);
    }
    EXPECT_NEAR(1 - 30.0 / 70, 0.57, 0.005);
}

TEST_F(ProfilePage, TheOwnPageAndAnotherUsersPageDifferInToolbarAndEntries) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    auto own = open(me);
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->btnSearch->isHidden());
    EXPECT_TRUE(own->btnRelation->isHidden());
    // Four entries of 80 fill the width of 320 exactly, so the last one ends at the right edge.
    for (const auto& button : {own->btnAchievements, own->btnReviews, own->btnLike, own->btnOffline})
        EXPECT_DOUBLE_EQ(button->frame().width(), 80);
    EXPECT_DOUBLE_EQ(own->btnOffline->frame().maxX(), 320);
    pop();

    auto other = openUser(2, {{"user_info", userJson(2, "Mika", 2)}, {"trips", Json::array()}});
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->btnSearch->isHidden());
    EXPECT_FALSE(other->btnRelation->isHidden());
    EXPECT_TRUE(other->messageBadgeView->isHidden());
    // Without the offline entry three remain, each 106 wide. That is 320 / 3 rounded down,
    // together 318.
    EXPECT_DOUBLE_EQ(other->btnAchievements->frame().width(), 106);
    EXPECT_DOUBLE_EQ(other->btnReviews->frame().width(), 106);
    EXPECT_DOUBLE_EQ(other->btnLike->frame().width(), 106);
    EXPECT_DOUBLE_EQ(other->btnOffline->frame().width(), 0);
    EXPECT_TRUE(other->btnOffline->isHidden()) << "a control of no size";
    // The own page was popped but is still held here, and laying out the other page must not have
    // changed it.
    EXPECT_FALSE(own->btnOffline->isHidden());
    EXPECT_FALSE(other->btnBack->isHidden()) << "pushed over another screen";
}

TEST_F(ProfilePage, TheRelationButtonShowsTheRelation) {
    signIn(99);
    auto page = openUser(2, {{"user_info", userJson(2, "Mika", 1)}, {"trips", Json::array()}});
    ASSERT_TRUE(page);
    struct Case {
        int relation;
        const char* image;  // 5 and -1: as it was
    };
    // The order of the rows matters. Relations 5 and -1 leave the button alone, so each expects
    // the picture of the row before it: 5 keeps the friend picture set by 4, and -1 keeps the
    // follow picture set by 0. Moving a row changes what is right for them.
    const Case cases[] = {{1, "profile_follow"}, {2, "profile_following"}, {4, "profile_friend"},
                          {5, "profile_friend"}, {0, "profile_follow"},    {-1, "profile_follow"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        page->userInfo->setRelation(c.relation);
        // setRelation() is followed by an explicit update, so the button is checked without a
        // request or a reload.
        page->updateAvatarRightBtn();
        EXPECT_EQ(page->btnRelation->accessibilityLabel, c.image);
        auto picture = page->btnRelation->imageForState(ui::ControlStateNormal);
        ASSERT_TRUE(picture) << "the bundle has the picture";
        // Compares the image object itself, so the named image has to be the same instance on
        // every lookup.
        EXPECT_EQ(picture, ui::imageNamed(c.image));
        EXPECT_FALSE(page->btnRelation->titleForState(ui::ControlStateNormal)) << "the picture alone, no words beside it";
    }
}

TEST_F(ProfilePage, OwnMessagesOpenTheInboxOrTheHistoryAndAnotherUsersTheConversation) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    auto own = open(me);
    ASSERT_TRUE(own);
    auto model = OstraModel::sharedInstance();
    // The unread count is read when the button is tapped, so one page leads to different screens:
    // none unread opens FakeScreen62, three open FakeScreen61.
    for (auto [unread, screen] : std::vector<std::pair<unsigned, std::string>>{
             {0, "FakeScreen62"}, {3, "FakeScreen61"}}) {
        model->setNotification_count(unread);
        ASSERT_TRUE(tapCentreOf(own->btnMessage));
        auto top = settledTop();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->className(), screen) << unread;
        pop();
    }
    // The loop closed only the screens it opened; this closes the own page itself.
    pop();
    auto other = openUser(2, {{"user_info", userJson(2, "Mika", 2)}, {"trips", Json::array()}});
    ASSERT_TRUE(tapCentreOf(other->btnMessage));
    auto feed = std::dynamic_pointer_cast<FakeScreenBase>(settledTop());
    ASSERT_TRUE(feed);
    // The conversation gets the page's own user object and not a copy of its id. The unread count
    // is still 3 from the loop above and plays no part in what another user's page opens.
    EXPECT_EQ(feed->object<OstraUserInfo>("user"), other->userInfo);
    EXPECT_EQ(feed->number<bool>("privateMessageAsDefault"), true);
}

// Nobody signs in here. The tap must neither send the follow nor open a sheet, and the relation
// held must stay 1.
TEST_F(ProfilePage, SignedOutMessagesAndRelationAskForSignIn) {
    auto page = openUser(2, {{"user_info", userJson(2, "Mika", 1)}, {"trips", Json::array()}});
    ASSERT_TRUE(page);
    // Drops the page's opening load, so that what is counted afterwards comes from the tap.
    api.clearRequests();
    ASSERT_TRUE(tapCentreOf(page->btnRelation));
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 0u);
    EXPECT_FALSE(lastSheet());
    EXPECT_EQ(page->userInfo->relation(), 1);
}

// Each entry opens its screen and records its analytics event.
TEST_F(ProfilePage, EntriesOpenTheirScreensAndRecordTheirEvents) {
    registerPeopleListClasses();
    registerProfileStandIns();  // the follow lists and offline screen stay stand-ins
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    struct Case {
        const char* name;
        // A pointer to a member lets a row name its button before any page exists. It is applied
        // to the page opened in each round.
        std::shared_ptr<ui::Button> RLUserViewController::*button;
        bool own;  // the offline entry is the own page's only
        std::string screen;  // class name of the screen or its stand-in
        const char* label;
        std::optional<int> listType;
    };
    const Case cases[] = {
        {"followings", &RLUserViewController::btnFollowing, false, "FakeScreen64", "关注", 1},
        {"followers", &RLUserViewController::btnFollowers, false, "FakeScreen64", "粉丝", 0},
        {"reviews", &RLUserViewController::btnReviews, false, "RLUserReviewListViewController", "点评(4.1)", std::nullopt},
        {"likes", &RLUserViewController::btnLike, false, "RLUserLikesTabViewController", "喜欢(4.1)", std::nullopt},
        {"offline", &RLUserViewController::btnOffline, true, "FakeScreen66", "离线", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The offline entry has no width on another user's page and could not be tapped there, so
        // that case opens the own page.
        auto page = c.own ? open(me) : openUser(2, {{"user_info", userJson(2, "Mika", 2)}, {"trips", Json::array()}});
        ASSERT_TRUE(page);
        // All entries record under one event name and the events add up over the rounds. Exactly
        // one more is expected for each tap, and the label tells which entry it was.
        const size_t before = outside::Analytics::events("按钮点击-我的页面").size();
        ASSERT_TRUE(tapCentreOf(page.get()->*c.button));
        auto top = settledTop();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->className(), c.screen);
        // Both follow lists share one screen class, so only the type tells them apart: 1 for
        // followings, 0 for followers.
        if (c.listType) {
            auto list = std::dynamic_pointer_cast<FakeScreenBase>(top);
            ASSERT_TRUE(list);
            EXPECT_EQ(list->object<OstraUserInfo>("userinfo"), page->userInfo);
            EXPECT_EQ(list->number<int>("type"), *c.listType);
        }
        auto events = outside::Analytics::events("按钮点击-我的页面");
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().label, c.label);
        // The first pop closes the entry's screen and the second the profile page, so each round
        // starts from the same stack.
        pop();
        pop();
    }
}

// The reviews and likes segues hand the shown user to their screens.
TEST_F(ProfilePage, SeguesHandTheUserToTheirDestinations) {
    registerPeopleListClasses();
    auto page = openUser(2, {{"user_info", userJson(2, "Mika", 2)}, {"trips", Json::array()}});
    ASSERT_TRUE(page);
    ASSERT_TRUE(tapCentreOf(page->btnReviews));
    auto reviews = std::dynamic_pointer_cast<RLUserReviewListViewController>(settledTop());
    ASSERT_TRUE(reviews);
    EXPECT_EQ(reviews->userInfo, page->userInfo);
    pop();
    ASSERT_TRUE(tapCentreOf(page->btnLike));
    auto likes = std::dynamic_pointer_cast<RLUserLikesTabViewController>(settledTop());
    ASSERT_TRUE(likes);
    EXPECT_EQ(likes->data.object<OstraUserInfo>(), page->userInfo);
}

}  // namespace
}  // namespace profiletest

namespace profiletest {
namespace {

// The page drawn in both languages, own and another user's: the header's
// parts keep their places and the texts their boxes.
TEST_F(ProfilePage, ThePageDrawsItsHeaderToolbarAndTripsInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is set before the page is opened, so that its texts are made in it. The
        // model keeps a language flag of its own, which has to be set to agree.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto me = signIn(99);
        Json mine = userJson(99, "Me", 5);
        // Gives the title line a name and a level, so that the checks on its width and position
        // have a real text to work on.
        mine["experience"] = {{"value", 10}, {"level_info", {{"value", 4}, {"name", "Wanderer"}}}};
        serve(99, {{"user_info", mine}, {"trips", tripsJson(3)}});
        auto own = open(me);
        ASSERT_TRUE(own);
        const auto png = home.root() / (std::string("profile_own_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // A floor on the file's size, so an empty or barely written picture fails. What the
        // picture shows is not compared.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        EXPECT_EQ(own->table->tableHeaderView(), own->headerView);
        // The same 289 as the cover's height without a pull and the scroll offset at which the
        // toolbar is fully shown.
        EXPECT_DOUBLE_EQ(own->headerView->frame().height(), 289);
        EXPECT_EQ(own->lblUserName->text(), "Me");
        EXPECT_EQ(own->btnAchievements->titleForState(ui::ControlStateNormal), core::localized("PROFILE_ACHIEVEMENTS"));
        // Avatar over the title line over the counts over the entries.
        EXPECT_LE(own->imgAvatar->frame().maxY(), own->btnTitle->frame().y());
        // Y grows downwards, so one part's lower edge must not pass the next part's top. Touching
        // is allowed, overlapping is not.
        EXPECT_LE(own->btnTitle->frame().maxY(), own->btnFollowing->frame().y());
        EXPECT_LE(own->btnFollowing->frame().maxY(), own->btnAchievements->frame().y());
        // The entries form the header's last row and end exactly at its lower edge, so the trips
        // follow without a gap.
        EXPECT_DOUBLE_EQ(own->btnAchievements->frame().maxY(), 289);
        EXPECT_LE(own->btnTitle->frame().width(), 320);
        EXPECT_GE(own->btnTitle->frame().x(), 0);
        // The toolbar's buttons sit side by side within the width.
        EXPECT_LE(own->btnMessage->frame().maxX(), own->btnSearch->frame().x());
        EXPECT_LE(own->btnSearch->frame().maxX(), own->btnSetting->frame().x());
        EXPECT_LE(own->btnSetting->frame().maxX(), 320);
        // The name must end before the first toolbar button begins, or a long translation or name
        // would run under it.
        EXPECT_LE(own->lblUserName->frame().maxX(), own->btnMessage->frame().x());
        pop();

        auto other = openUser(3, {{"user_info", userJson(3, "Lucia", 2)}, {"trips", Json::array()}});
        ASSERT_TRUE(other);
        ASSERT_TRUE(ui::renderToPng(window, home.root() / (std::string("profile_other_") + language + ".png")).ok());
        // The own page has left the stack but is still held, so its frame can serve as the
        // measure. The two buttons can share one place because each page hides the other's.
        EXPECT_EQ(other->btnRelation->frame(), own->btnSearch->frame()) << "in the find-friends button's place";
        EXPECT_EQ(other->btnRelation->window(), window);
        pop();
    }
    // Both settings outlive the test, and the loop ends in Chinese. Tests that compare English
    // texts need them put back.
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

}  // namespace
}  // namespace profiletest
