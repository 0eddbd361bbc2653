// The featured content service: the featured answer read into sections and
// models (order, unknown types, bad input), the topic and club events, and
// the photo pages through the newer client against the fixture server
// (start, end of the list, a cached and a fresh answer).
#include "app/feed/RLBanner.h"
#include "app/feed/RLFeaturedList.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLProduct.h"
#include "tests/app/feed/FeedTestSupport.h"
#include "tests/support/TwoStepAnswers.h"

namespace feedtest {
namespace {

// Every photo has its own trip, derived from its id: photo 4 belongs to trip 504. The picture's
// address cannot be reached, so no image arrives during a test.
Json photoJson(uint64_t id) {
    return {{"id", id}, {"trip_id", 500 + id}, {"photo", unreachableImage("f" + std::to_string(id) + ".jpg")},
            {"user", userJson(7, "Mia")}};
}

// The ids run on from first: photosPage(21, 3, nullptr) holds 21, 22 and 23. next is a Json value
// and not a number, so that a null can mark the end of the list.
Json photosPage(uint64_t first, int count, Json next) {
    Json items = Json::array();
    for (int i = 0; i < count; ++i) items.push_back(photoJson(first + static_cast<uint64_t>(i)));
    return {{"items", items}, {"next_start", next}};
}

std::vector<uint64_t> idsOf(const std::vector<std::shared_ptr<OstraWaypoint>>& list) {
    std::vector<uint64_t> ids;
    for (const auto& wp : list) ids.push_back(wp->remoteId);
    return ids;
}

class FeaturedList : public FeedTest {};

TEST_F(FeaturedList, ElementsKeepTheServersOrderAndUnknownTypesKeepTheirData) {
    // Three elements in an order that is not sorted by type, so sorting them would show. The
    // middle one has a type the reader does not know, written as text, and its data mixes an
    // object with a number to show that it is passed on untouched.
    const Json answer = {
        {"elements",
         {{{"type", 2}, {"title", "Trips"}, {"data", {{{"id", 1}, {"name", "One"}}, {{"id", 2}, {"name", "Two"}}}}},
          {{"type", "9"}, {"title", nullptr}, {"data", {{{"anything", 1}}, 3}}},
          {{"type", 3}, {"title", "Photos"}, {"url", "http://example.com/p"}, {"data", {photoJson(4)}}}}},
        {"search_data", {{{"title", "Hot"}, {"type", "destination"}, {"elements", Json::array()}}}}};
    const RLFeaturedPage page = RLFeaturedList::readFeatures(answer);
    // Both assertions guard the indexing below, which would be undefined on a missing or shorter
    // list.
    ASSERT_TRUE(page.features);
    ASSERT_EQ(page.features->size(), 3u);
    const auto& f = *page.features;
    EXPECT_EQ(f[0].type, 2);
    ASSERT_EQ(f[0].items.size(), 2u);
    EXPECT_EQ(f[0].items[1].object<OstraTrip>()->name(), "Two");
    EXPECT_EQ(f[1].type, 9) << "a type given as text";
    EXPECT_TRUE(f[1].items.empty());
    EXPECT_EQ(f[1].rawData, answer["elements"][1]["data"]);
    EXPECT_FALSE(f[1].title.has_value()) << "a null title is none";
    EXPECT_EQ(f[2].type, 3);
    EXPECT_EQ(f[2].url, "http://example.com/p");
    ASSERT_EQ(f[2].items.size(), 1u);
    EXPECT_EQ(f[2].items[0].object<OstraWaypoint>()->remoteId, 4u);
    EXPECT_EQ(page.ranks, answer["search_data"]) << "the rank groups go on unread";
}

TEST_F(FeaturedList, BadShapesAreSkippedNeverFatal) {
    struct Case {
        const char* what;
        Json answer;
        bool hasFeatures;
        // One number for each element that was read, so {} and {0} mean different things. From {1,
        // "x", null, an object of type 4} three entries are dropped and one element without items
        // remains, which gives {0}. In the banner case only the last of three entries is an array
        // holding a usable picture, which gives {1}.
        std::vector<size_t> itemCounts;
    } cases[] = {
        {"no elements", {{"search_data", nullptr}}, false, {}},
        {"elements not an array", {{"elements", {{"type", 2}}}}, false, {}},
        {"entries that are no objects", {{"elements", {1, "x", nullptr, {{"type", 4}, {"data", Json::array()}}}}}, true, {0}},
        {"data not an array", {{"elements", {{{"type", 2}, {"data", {{"id", 1}}}}}}}, true, {0}},
        {"items that are no objects", {{"elements", {{{"type", 5}, {"data", {1, nullptr, {{"user", userJson(3, "Al")}}}}}}}}, true, {1}},
        {"a banner entry that is no array or makes no banner",
         {{"elements", {{{"type", 1}, {"data", {{{"image_url", "x"}}, Json::array(), {{{"image_url", "http://h/b.png"}}}}}}}}},
         true, {1}},
        {"not an object at all", Json::array(), false, {}},
    };
    for (const auto& c : cases) {
        const RLFeaturedPage page = RLFeaturedList::readFeatures(c.answer);
        // Missing features and an empty list are kept apart: features has no value when "elements"
        // is absent or not an array, while bad entries inside a real array only shorten the
        // result.
        EXPECT_EQ(page.features.has_value(), c.hasFeatures) << c.what;
        // The rows without features have nothing to count, and the loop below would read an empty
        // optional.
        if (!page.features) continue;
        std::vector<size_t> counts;
        for (const auto& e : *page.features) counts.push_back(e.items.size());
        EXPECT_EQ(counts, c.itemCounts) << c.what;
    }
}

TEST_F(FeaturedList, AUsersDescriptionComesFromTheEntry) {
    Json user = userJson(3, "Al");
    user["description"] = "from the user";
    // In the first entry both the user and the entry carry a description, so the result shows
    // which one wins. The second entry's description is null and must be read as an empty string.
    const Json element = {{"type", 5}, {"data", {{{"user", user}, {"description", "from the entry"}}, {{"user", userJson(4, "Bo")}, {"description", nullptr}}}}};
    const RLFeaturedElement read = RLFeaturedList::readElement(element);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].object<OstraUserInfo>()->description, "from the entry");
    EXPECT_EQ(read.items[0].object<OstraUserInfo>()->userName, "Al");
    EXPECT_EQ(read.items[1].object<OstraUserInfo>()->description, "") << "a null description is empty";
}

TEST_F(FeaturedList, TopicAndClubEventsReadNullsAsMissing) {
    // The text "<null>" is treated like a real null, so the topic has no content. The count 5 is a
    // number here and "7" further down is a string, and both must end up as text.
    const Json topic = {{"cover", nullptr}, {"comment_count", nullptr}, {"liked_count", 5},
                        {"text", "<null>"}, {"url", 12345}};
    auto t = RLToppicEvent::toppicInfoFromDict(&topic);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->coverUrl.has_value());
    EXPECT_FALSE(t->commentCount.has_value());
    EXPECT_EQ(t->likeCount, "5");
    EXPECT_FALSE(t->content.has_value());
    EXPECT_EQ(t->url, "12345") << "a numeric url is its digits";
    const Json withCover = {{"cover", "http://h/c.jpg"}, {"comment_count", "7"}};
    auto c = RLToppicEvent::toppicInfoFromDict(&withCover);
    EXPECT_EQ(c->coverUrl->absoluteString(), "http://h/c.jpg");
    EXPECT_EQ(c->commentCount, "7");
    EXPECT_FALSE(c->url.has_value());

    const Json club = {{"cover", "http://h/k.jpg"}, {"attendance_count", nullptr}, {"title", " Walkers "}, {"text", 3}};
    auto k = RLClubEvent::clubInfoFromDict(&club);
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->attendance_count.has_value());
    // The model keeps the spaces around the title. Trimming is left to the cell, which shows
    // "Walkers" for such a title.
    EXPECT_EQ(k->title, " Walkers ");
    // Numbers are handled differently by field: a topic's numeric url becomes its digits, but a
    // club's numeric text counts as missing.
    EXPECT_FALSE(k->text.has_value()) << "a number is no text";
    // An array and a null pointer both give no event at all, unlike an empty object, which gives
    // an event whose fields are missing.
    const Json notObject = Json::array();
    EXPECT_FALSE(RLClubEvent::clubInfoFromDict(&notObject));
    EXPECT_FALSE(RLToppicEvent::toppicInfoFromDict(nullptr));
}

TEST_F(FeaturedList, PhotosEndOnlyAtANullNextStart) {
    struct Case {
        const char* what;
        Json answer;
        bool more;
    } cases[] = {
        {"null", {{"items", Json::array()}, {"next_start", nullptr}}, false},
        {"the text <null>", {{"items", Json::array()}, {"next_start", "<null>"}}, false},
        {"a cursor", {{"items", Json::array()}, {"next_start", 20}}, true},
        {"no cursor at all", {{"items", Json::array()}}, true},
    };
    // Every row has an empty items list, so only next_start can decide the result. A page without
    // photos does not end the list, and neither does a missing cursor; only a null or its text
    // form does.
    for (const auto& c : cases) EXPECT_EQ(RLFeaturedList::readPhotos({}, c.answer).hasMoreData, c.more) << c.what;
}

TEST_F(FeaturedList, PhotoPagesAskFromTheNumberShownAndAppend) {
    api.on("GET", "/featured/photos/", [](const rltest::RecordedRequest& r) {
        // The server answers with the ids that follow start: 0 gives 1 to 20 and 20 gives 21 to
        // 40. A request without start is served like 0, but the check of the recorded requests
        // below still tells the two apart.
        const uint64_t start = std::stoull(r.queryValue("start").value_or("0"));
        return Reply::json(photosPage(start + 1, 20, start + 20));
    });
    std::optional<RLFeaturedPhotosPage> first, second;
    RLFeaturedList::featuredWaypoints({}, [&](RLFeaturedPhotosPage p) { first = std::move(p); }, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return first.has_value(); }));
    ASSERT_EQ(first->waypoints.size(), 20u);
    // The list passed in does two jobs: its size of 20 becomes the next start, and the new page is
    // appended to it.
    RLFeaturedList::featuredWaypoints(first->waypoints, [&](RLFeaturedPhotosPage p) { second = std::move(p); }, nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return second.has_value(); }));
    const auto asked = api.requestsTo("/featured/photos/");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].queryValue("start"), "0");
    EXPECT_EQ(asked[1].queryValue("start"), "20");
    ASSERT_EQ(second->waypoints.size(), 40u);
    // The lists hold shared pointers, so this compares identity: the photos already shown must be
    // the same objects and not copies read again.
    EXPECT_EQ(second->waypoints.front(), first->waypoints.front()) << "the photos passed in come first";
    EXPECT_EQ(second->waypoints[20]->remoteId, 21u);
}

TEST_F(FeaturedList, ACachedAndAFreshPageEachReplaceTheirAnswer) {
    rltest::TwoStepAnswers answers(api);
    std::vector<std::shared_ptr<OstraWaypoint>> shown;
    for (uint64_t id = 1; id <= 20; ++id) shown.push_back(OstraWaypoint::waypointFromDict(photoJson(id)));
    // Both answers belong to the same request, start 20: the cached one brings 21 and 22, the
    // fresh one 21 to 23 and the end of the list.
    answers.cachedThenFresh("featured/photos/", {{"start", 20}}, photosPage(21, 2, 22), photosPage(21, 3, nullptr));
    std::vector<RLFeaturedPhotosPage> heard;
    RLFeaturedList::featuredWaypoints(shown, [&](RLFeaturedPhotosPage p) { heard.push_back(std::move(p)); }, nullptr);
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].waypoints.size(), 22u);
    EXPECT_TRUE(heard[0].hasMoreData);
    // The fresh page is added to the 20 photos passed in, not to the result of the cached one.
    // Appending to the cached result would give 20 + 2 + 3 = 25, with 21 and 22 twice.
    EXPECT_EQ(heard[1].waypoints.size(), 23u) << "20 shown plus the new page once";
    EXPECT_EQ(idsOf(heard[1].waypoints).back(), 23u);
    EXPECT_FALSE(heard[1].hasMoreData);
}

TEST_F(FeaturedList, AFailureReachesTheFailureBlockWithTheServersPrompt) {
    api.on("GET", "/featured/", Reply::json({{"prompt", "Down for now"}, {"error_code", 500}}, 500));
    std::optional<std::string> message;
    bool succeeded = false;
    RLFeaturedList::features([&](RLFeaturedPage) { succeeded = true; },
                             [&](const std::string& text, const std::optional<core::Error>&) { message = text; });
    // Waits for the failure block only, then checks that the success block stayed silent, so an
    // answer reported through both would be noticed.
    ASSERT_TRUE(rltest::runUntil([&] { return message.has_value(); }));
    EXPECT_EQ(*message, "Down for now");
    EXPECT_FALSE(succeeded);
}

}  // namespace
}  // namespace feedtest
