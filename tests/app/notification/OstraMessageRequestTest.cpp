// The private-message request on the newer client, against the fixture server.
#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/notification/OstraMessage.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// One answer entry with just the fields these tests need. The sender and the time decide the rows:
// two entries from one sender ten seconds apart end up in one group.
Json item(uint64_t id, uint64_t sender, double t) {
    return Json{{"id", id}, {"sender_id", sender}, {"date_added", t}, {"content", "m"}};
}

class OstraMessageRequestTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the fixture already has a base URL to hand to
    // the app's global setting.
    OstraMessageRequestTest() { setOstraAPIBase(api.baseUrl()); }
    rltest::TempHome home;
    rltest::ApiFixture api;
};

TEST_F(OstraMessageRequestTest, FetchSendsTheQueryAndPlacesTheAnswer) {
    // The id is 2^53 + 1, which a double cannot hold. The route matches only if the id reaches the
    // path digit for digit.
    api.on("GET", "/message/9007199254740993",
           Reply::json({{"items", Json::array({item(1, 5, 100), item(2, 5, 110)})}, {"oldest_id", 1},
                        {"sender", {{"id", 5}}}}));
    std::vector<OstraMessage::Result> results;
    OstraMessage::message(Json{{"user_id", "9007199254740993"}, {"since_id", 0}}, {},
                          [&](const OstraMessage::Result& r) { results.push_back(r); },
                          [&](const std::string&, const std::optional<core::Error>&) { FAIL(); });
    ASSERT_TRUE(rltest::runUntil([&] { return !results.empty(); }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.queryValue("count"), "20");
    // A since_id of 0 means no lower bound, so it is left out of the query instead of being sent
    // as 0.
    EXPECT_FALSE(sent.queryValue("since_id"));
    const auto& r = results.back();
    // Two items still give two rows, but not one each: a date row comes first, then both messages
    // share a group.
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].kind, OstraMessageRow::Kind::Date);
    EXPECT_EQ(r.messages[1].kind, OstraMessageRow::Kind::Group);
    EXPECT_TRUE(r.scroll);
    EXPECT_EQ(r.oldest_id, 1);
    EXPECT_EQ(r.sender, (Json{{"id", 5}}));
}

TEST_F(OstraMessageRequestTest, SendPostsTheFormAndFailuresCarryThePrompt) {
    api.on("POST", "/message/7/send/", Reply::json({{"items", Json::array({item(9, 1, 100)})}}));
    std::optional<OstraMessage::Result> result;
    // isSend switches the request from GET to POST and moves it to the path ending in /send/.
    OstraMessage::message(Json{{"user_id", 7}, {"content", "hello"}, {"isSend", true}}, {},
                          [&](const OstraMessage::Result& r) { result = r; },
                          [&](const std::string&, const std::optional<core::Error>&) {});
    ASSERT_TRUE(rltest::runUntil([&] { return result.has_value(); }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.formValue("content"), "hello");
    EXPECT_EQ(sent.formValue("user_id"), "7");
    EXPECT_EQ(sent.formValue("count"), "20");
    // The single sent message comes back as a date row plus its own row, since the conversation
    // passed in was empty.
    ASSERT_EQ(result->messages.size(), 2u);

    // Registered again for the same route, so the second post must get the refusal and not the
    // earlier answer.
    api.on("POST", "/message/7/send/", Reply::json({{"prompt", "Blocked"}}, 403));
    std::optional<std::string> message;
    OstraMessage::message(Json{{"user_id", 7}, {"content", "again"}, {"isSend", true}}, {},
                          [&](const OstraMessage::Result&) { FAIL(); },
                          [&](const std::string& text, const std::optional<core::Error>&) { message = text; });
    ASSERT_TRUE(rltest::runUntil([&] { return message.has_value(); }));
    EXPECT_EQ(*message, "Blocked");
}

}  // namespace
