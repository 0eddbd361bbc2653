// One user's requests of the newer client: sign-in, the web sign-in link,
// the user page, and the paged lists (where "start" comes from, what ends a
// list, a cached page replaced by the fresh one, a search text with "&").
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/TwoStepAnswers.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

Json users(std::initializer_list<uint64_t> ids) {
    Json list = Json::array();
    for (uint64_t id : ids) list.push_back({{"id", id}, {"username", "u" + std::to_string(id)}});
    return list;
}

class UserRequests : public ::testing::Test {
protected:
    std::shared_ptr<OstraUserInfo> user(uint64_t id) {
        return OstraUserInfo::userInfoFromDict(Json{{"id", id}, {"username", "u" + std::to_string(id)}});
    }
    OstraUserInfo::FailureBlock failure() {
        return [this](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            ++failures;
            failureMessage = message;
        };
    }
    int failures = 0;
    std::optional<std::string> failureMessage;
    rltest::TempHome home;
    rltest::ApiFixture api;
    rltest::TwoStepAnswers answers{api};
};

TEST_F(UserRequests, TripListsStartAfterTheShownTrips) {
    api.on("GET", "/users/3/trips/", Reply::json({{"trips", {{{"id", 71}}, {{"id", 72}}}}, {"trip_count", 40}}));
    OstraUserInfo::Trips shown;
    std::optional<OstraUserInfo::TripsPage> page;
    OstraUserInfo::userTrips(
        user(3), shown, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(api.lastRequest().queryValue("start"), std::optional<std::string>("0"));
    for (uint64_t id = 1; id <= 20; ++id) shown.push_back(OstraTrip::travelInfoFromDict(Json{{"id", id}}));
    OstraUserInfo::userTrips(
        user(3), shown, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(api.lastRequest().queryValue("start"), std::optional<std::string>("20"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->trips.size(), 22u);
    EXPECT_EQ(page->trips[21]->travelId, 72u);
    EXPECT_EQ(page->totalCount, 40);
}

TEST_F(UserRequests, LikesSendLastModifiedOnlyWhenItIsSet) {
    api.on("GET", "/users/3/photos/liked/", Reply::json({{"items", {{{"id", 5}}}}, {"last_modified", 1500000000}}));
    for (const Json& last : {Json(), Json(0), Json(1400000000)}) {
        std::optional<OstraUserInfo::LikesPage> page;
        OstraUserInfo::userLikes(
            user(3), {}, last, [&](auto p) { page = std::move(p); }, failure());
        ASSERT_TRUE(answers.runUntilAnswered());
        EXPECT_EQ(api.lastRequest().queryValue("last_modified").has_value(), last == Json(1400000000)) << last.dump();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->waypoints.size(), 1u);
        EXPECT_EQ(page->lastModified, Json(1500000000));
    }
    EXPECT_EQ(api.lastRequest().queryValue("last_modified"), std::optional<std::string>("1400000000"));
}

TEST_F(UserRequests, SearchEscapesTheTextAndStopsAtTheCountOrAnEmptyPage) {
    const std::string text = "Tom & Jerry #1?";
    api.on("GET", "/users/search/", Reply::json({{"users", users({1, 2})}, {"user_count", 3}}));
    std::optional<OstraUserInfo::UsersPage> page;
    OstraUserInfo::userSearch(
        text, {}, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(api.lastRequest().queryValue("q"), std::optional<std::string>(text));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hasMoreData);
    api.on("GET", "/users/search/", Reply::json({{"users", users({3})}, {"user_count", 3}}));
    OstraUserInfo::userSearch(
        text, page->users, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(api.lastRequest().queryValue("start"), std::optional<std::string>("2"));
    EXPECT_EQ(page->users.size(), 3u);
    EXPECT_FALSE(page->hasMoreData);
    // A server that keeps counting more but sends nothing ends the list too.
    api.on("GET", "/users/search/", Reply::json({{"users", Json::array()}, {"user_count", 99}}));
    OstraUserInfo::userSearch(
        text, page->users, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_FALSE(page->hasMoreData);
}

TEST_F(UserRequests, FollowerPagesEndOnAnEmptyPageAndTheFreshPageReplacesTheCached) {
    api.on("GET", "/users/3/followers/", Reply::json({{"items", Json::array()}, {"more", true}}));
    std::optional<OstraUserInfo::UsersPage> page;
    OstraUserInfo::userFollowers(
        user(3), {user(9)}, [&](auto p) { page = std::move(p); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->hasMoreData);
    EXPECT_EQ(page->users.size(), 1u);

    answers.cachedThenFresh("users/3/followings/", Json{{"start", 1}}, {{"items", users({10, 11})}, {"more", true}},
                            {{"items", users({12})}, {"more", false}});
    std::vector<OstraUserInfo::UsersPage> pages;
    OstraUserInfo::userFollowing(
        user(3), {user(9)}, [&](auto p) { pages.push_back(std::move(p)); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].users.size(), 3u);
    ASSERT_EQ(pages[1].users.size(), 2u);
    EXPECT_EQ(pages[1].users[1]->userId, 12u);
    EXPECT_FALSE(pages[1].hasMoreData);
}

TEST_F(UserRequests, ReviewsGoOnUnlessNextStartIsNull) {
    struct Case {
        Json answer;
        bool nextStart;
    };
    const Json tip = {{"id", 4}, {"content", "Go early"}};
    for (const auto& c :
         {Case{{{"tips", {tip}}, {"next_start", nullptr}}, false},
          Case{{{"tips", {tip}}, {"next_start", "<null>"}}, false}, Case{{{"tips", {tip}}, {"next_start", 20}}, true},
          Case{{{"tips", {tip}}}, true}, Case{{{"tips", Json::array()}, {"next_start", 20}}, false}}) {
        api.on("GET", "/users/3/tips/", Reply::json(c.answer));
        std::optional<OstraUserInfo::ReviewsPage> page;
        OstraUserInfo::userReviews(
            user(3), {}, [&](auto p) { page = std::move(p); }, failure());
        ASSERT_TRUE(answers.runUntilAnswered());
        ASSERT_TRUE(page) << c.answer.dump();
        EXPECT_EQ(page->nextStart, c.nextStart) << c.answer.dump();
        EXPECT_EQ(api.lastRequest().queryValue("start"), std::optional<std::string>("0"));
    }
}

TEST_F(UserRequests, AnotherUsersPageLeavesTheSignedInStateAlone) {
    auto model = OstraModel::sharedInstance();
    auto me = user(8);
    model->setCurrentUserInfo(me);
    model->setNotification_count(2);
    api.on("GET", "/users/3/",
           Reply::json(
               {{"id", 3}, {"username", "kai"}, {"notifications_count", 9}, {"places", {{"items", {{{"id", 1}}}}}}}));
    auto other = user(3);
    OstraUserInfo::userInfo(other, nullptr, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(model->currentUserInfo(), me);
    EXPECT_EQ(model->notification_count(), 2u);
    ASSERT_TRUE(other->mapPinList);
    EXPECT_EQ(other->mapPinList->size(), 1u);
    EXPECT_EQ(api.lastRequest().queryValue("is_ipad").has_value(), true);

    api.on("GET", "/users/8/", Reply::json({{"id", 8}, {"username", "me"}, {"notifications_count", 9}}));
    auto self = user(8);
    OstraUserInfo::userInfo(self, nullptr, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(model->currentUserInfo(), self);
    EXPECT_EQ(model->notification_count(), 9u);
}

TEST_F(UserRequests, SignInMakesTheAnswerTheSignedInUserAndRefusesAnswersWithoutOne) {
    auto model = OstraModel::sharedInstance();
    api.on("POST", "/accounts/login/", Reply::json({{"id", 31}, {"username", "li"}}));
    std::shared_ptr<OstraUserInfo> got;
    OstraUserInfo::signIn(
        Json{{"username", "li"}, {"password", "pw"}}, [&](auto u) { got = u; }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->userId, 31u);
    EXPECT_EQ(model->currentUserInfo(), got);
    EXPECT_EQ(api.lastRequest().formValue("username"), std::optional<std::string>("li"));

    api.on("POST", "/accounts/change_username/", Reply::json({{"ok", true}}));
    OstraUserInfo::changeUsername(
        Json{{"username", "lee"}}, [&](auto) { FAIL() << "no user in the answer"; }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(failures, 1);
}

TEST_F(UserRequests, TheWebSignInLinkCarriesTheUserAndTheToken) {
    OstraModel::sharedInstance()->setCurrentUserInfo(user(8));
    api.on("GET", "/accounts/temp_auth_token/", Reply::json({{"token", "t0k"}}));
    std::optional<std::string> url;
    OstraUserInfo::externalSignInURL(
        nullptr, [&](std::string u) { url = u; }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(url, std::optional<std::string>(ostraWebBase() + "/accounts/login_by_temp_token/?user_id=8&token=t0k"));
}

TEST_F(UserRequests, UploadingAnAvatarFailsAtOnceInsteadOfNeverAnswering) {
    OstraUserInfo::uploadAvatar(
        Json::object(), [](auto) { FAIL(); }, failure());
    rltest::drain();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
