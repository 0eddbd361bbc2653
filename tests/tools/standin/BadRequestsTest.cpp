// Hostile and broken requests get a 4xx JSON error, change nothing, write
// nothing outside the data folder, and leave the server serving.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// One request with the answer it must get. A row that uploads nothing can stop after errorCode,
// since files defaults to an empty list.
struct BadCase {
    const char* what;
    std::string method, path;
    Pairs form;
    int status;
    // Zero turns the error_code comparison off for that row. The made-up token row uses it: its
    // answer has to be a 401 with a JSON object, whatever code stands inside.
    int errorCode;
    std::vector<http::FilePart> files = {};
};

// Takes its bytes from jpegBytes, so a row built with it is about the key or the token, not about
// the content. The row about bad content brings its own four bytes instead.
http::FilePart jpegPart(const std::string& name, const std::string& fileName) {
    std::string jpeg = jpegBytes(64, 48);
    return {name, fileName, "image/jpeg", core::Data(jpeg.begin(), jpeg.end())};
}

TEST(StandInBadRequests, AreRefusedWithAJsonErrorAndWriteNothingOutsideTheDataFolder) {
    // Declared before the server, so it is destroyed after it: the temporary home outlives
    // everything that runs in it.
    rltest::TempHome home;
    standin::ServerOptions options;
    // Has to be set before the server is constructed from these options. The limit is 262144
    // bytes, and the oversized rows carry 307200 bytes of payload, so they exceed it before field
    // names or part headers are counted.
    options.maxBodyBytes = 256 * 1024;
    StandIn api(options);
    Client demo(api.baseUrl());
    // The rows below count on this session. Without it a path such as trips/create/ would answer
    // 401, as the next test shows, and never get as far as the broken field.
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // A trip of the signed-in user, so that the rows using it fail on their fields. Someone else's
    // trip would answer 403 first and hide what the row is about.
    const std::string trip = std::to_string(core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id"));
    std::string othersTrip;
    {
        // User 2 is asked for a trip because the ownership row needs one that exists but is not
        // the demo user's; an invented id would test the 404 instead.
        Json theirs = jsonOf(demo.get("users/2/trips/"));
        othersTrip = std::to_string(core::idValue(core::arrayValue(theirs, "trips").at(0), "id"));
    }
    // A token the server really issued, so the upload rows that carry it are refused for their key
    // or their size. One row sends a forged token on purpose and expects 401.
    const std::string token = core::stringValue(jsonOf(demo.get("misc/qiniu_upload_token/")), "token");
    // A seeded point of interest, which no user made.
    const std::string seededPoi = std::to_string(
        core::idValue(core::arrayValue(jsonOf(demo.get("place/pois/?keyword=Kronenhalle")), "items").at(0), "id"));
    // A complete point within range. In the row for someone else's trip nothing but the ownership
    // is left to refuse, which is why it expects 403 and not 400.
    Json points = Json::array({{{"lat", 31.2}, {"lng", 121.4}, {"time", 1500000000}}});
    // Sent once as a form field and once as a file, so the limit is met by both kinds of body. The
    // bytes are no JPEG either, yet the upload row still expects 413.
    std::string big(300 * 1024, 'x');

    // Built after the ids and the token were fetched, because paths and fields are put together
    // from them. If trip were 12, the row with trailing text would send the id "12abc", which must
    // be refused and not be read as 12. The rows run in this order on one session and share that
    // trip, so a new row must leave it usable for the ones after it.
    const std::vector<BadCase> cases = {
        // Malformed form fields.
        {"time that is no number", "POST", "trips/create/", {{"name", "x"}, {"time", "yesterday"}}, 400, 40000},
        {"privacy out of range",
         "POST",
         "trips/create/",
         {{"name", "x"}, {"time", "1500000000"}, {"privacy", "7"}},
         400,
         40000},
        {"track points not JSON",
         "POST",
         "trips/" + trip + "/add_trackpoints/",
         {{"trackpoints", "[{lat:1"}},
         400,
         40000},
        {"track point without time",
         "POST",
         "trips/" + trip + "/add_trackpoints/",
         {{"trackpoints", "[{\"lat\":31.2,\"lng\":121.4}]"}},
         400,
         40000},
        {"track point off the globe",
         "POST",
         "trips/" + trip + "/add_trackpoints/",
         {{"trackpoints", "[{\"lat\":131.2,\"lng\":121.4,\"time\":1}]"}},
         400,
         40000},
        {"waypoint without time", "POST", "trips/" + trip + "/add_waypoint/", {{"text", "x"}}, 400, 40000},
        {"waypoint with broken exif",
         "POST",
         "trips/" + trip + "/add_waypoint/",
         {{"time", "1500000000"}, {"exif", "{\"a\":"}},
         400,
         40000},
        {"waypoint latitude text",
         "POST",
         "trips/" + trip + "/add_waypoint/",
         {{"time", "1500000000"}, {"lat", "north"}, {"lon", "1"}},
         400,
         40000},
        {"photo part that is no image",
         "POST",
         "trips/" + trip + "/add_waypoint/",
         {{"time", "1500000000"}},
         400,
         40000,
         {{"photo", "photo.jpg", "image/jpeg", core::Data{'n', 'o', 'p', 'e'}}}},
        {"nearby places without a centre", "GET", "place/pois/nearby/?keyword=&category=5", {}, 400, 40000},
        {"nearby places off the globe",
         "GET",
         "place/pois/nearby/?latitude=147.3&longitude=8.5",
         {},
         400,
         40000},
        {"photo locations not a list of pairs", "GET", "trips/pois/nearby/?locations=%5B47.3%2C8.5%5D", {}, 400, 40000},
        {"new place without a name",
         "POST",
         "place/pois/",
         {{"name", "  "}, {"latitude", "47.3"}, {"longitude", "8.5"}},
         400,
         40000},
        {"new place latitude text",
         "POST",
         "place/pois/",
         {{"name", "x"}, {"latitude", "north"}, {"longitude", "8.5"}},
         400,
         40000},
        {"tip rating too high", "POST", "tips/add/", {{"rating", "9"}, {"content", "x"}}, 400, 40000},
        {"like of unknown kind", "POST", "recommendations/add/", {{"id", "1"}, {"type", "7"}}, 400, 40000},
        {"empty comment", "POST", "comments/add/", {{"id", trip}, {"type", "0"}, {"comment", ""}}, 400, 40000},
        {"id with trailing text", "POST", "trips/update/", {{"id", trip + "abc"}, {"name", "x"}}, 400, 40000},
        // Unknown ids and other people's things.
        {"unknown trip page", "GET", "trips/999999999/waypoints/", {}, 404, 40400},
        {"unknown place changed",
         "PUT",
         "place/pois/999999999/",
         {{"name", "x"}, {"latitude", "47.3"}, {"longitude", "8.5"}},
         404,
         40400},
        {"a place someone else made",
         "PUT",
         "place/pois/" + seededPoi + "/",
         {{"name", "x"}, {"latitude", "47.3"}, {"longitude", "8.5"}},
         403,
         40300},
        {"unknown waypoint edit", "POST", "trips/" + trip + "/waypoints/999999999/edit/", {{"time", "1"}}, 404, 40040},
        {"unknown waypoint delete", "POST", "trips/" + trip + "/delete_waypoint/", {{"id", "999999999"}}, 404, 40054},
        {"unknown user", "GET", "users/999999/", {}, 404, 40400},
        {"places without a point", "GET", "users/1/places/?radius=1000&detail=1", {}, 400, 40000},
        {"places at a point that is no number",
         "GET",
         "users/1/places/?point=east,north&radius=1000&detail=1",
         {},
         400,
         40000},
        {"places in a negative radius", "GET", "users/1/places/?point=8,47&radius=-5&detail=1", {}, 400, 40000},
        {"unknown conversation", "GET", "message/999999", {}, 404, 40400},
        {"unknown notification", "GET", "accounts/notifications/999999999/", {}, 404, 40400},
        {"unknown place", "GET", "destination/place/1/ZZ/", {}, 404, 40400},
        {"someone else's trip",
         "POST",
         "trips/" + othersTrip + "/add_trackpoints/",
         {{"trackpoints", points.dump()}},
         403,
         40300},
        {"unknown photo key",
         "POST",
         "trips/" + trip + "/add_waypoint/",
         {{"time", "1500000000"}, {"photo_qn_key", "../standin.sqlite"}},
         400,
         40000},
        // Oversized bodies.
        {"form above the limit", "POST", "trips/update/", {{"id", trip}, {"name", big}}, 413, 41300},
        {"upload above the limit",
         "POST",
         "upload/",
         {{"token", token}, {"key", "big.jpg"}},
         413,
         41300,
         {{"file", "big.jpg", "image/jpeg", core::Data(big.begin(), big.end())}}},
        // Names that try to leave the media folder.
        {"upload key climbing out",
         "POST",
         "upload/",
         {{"token", token}, {"key", "../../escaped.jpg"}},
         400,
         40000,
         {jpegPart("file", "x.jpg")}},
        {"upload key with a folder",
         "POST",
         "upload/",
         {{"token", token}, {"key", "sub/escaped.jpg"}},
         400,
         40000,
         {jpegPart("file", "x.jpg")}},
        {"upload key hidden file",
         "POST",
         "upload/",
         {{"token", token}, {"key", ".escaped.jpg"}},
         400,
         40000,
         {jpegPart("file", "x.jpg")}},
        {"upload with a made-up token",
         "POST",
         "upload/",
         {{"token", "forged"}, {"key", "escaped.jpg"}},
         401,
         0,
         {jpegPart("file", "x.jpg")}},
        {"media path climbing out", "GET", "media/..%2Fstandin.sqlite", {}, 400, 40000},
        {"media path climbing out, escaped dots", "GET", "media/%2E%2E/%2E%2E/etc/passwd", {}, 400, 40000},
        {"unknown media", "GET", "media/nothing.jpg", {}, 404, 40400},
        // Signed-in paths without a session.
        {"no path at all", "GET", "no/such/path/", {}, 404, 40400},
    };
    // Looks at the top level of the media folder only. That is enough for the key with a folder in
    // it: a newly made "sub" would be one more entry here. Hidden files are listed too, so a
    // stored ".escaped.jpg" would also raise the count.
    auto before = std::filesystem::directory_iterator(api.dataDir() / "media");
    // Measuring the distance uses the iterator up, so the count after the loop starts from a new
    // one.
    size_t mediaBefore = std::distance(before, std::filesystem::directory_iterator());
    for (const auto& c : cases) {
        // Every row fails at the same few lines, so the trace is what tells which row it was.
        SCOPED_TRACE(c.what);
        auto answer = demo.send(c.method, c.path, c.form, c.files);
        // A wrong status lets the remaining rows run, so one test run shows all the rows that
        // differ.
        EXPECT_EQ(answer.statusCode, c.status) << answer.bodyText();
        Json body = jsonOf(answer);
        // Stops the test, unlike the status check, because there is no error_code to read in a
        // body that is no object. The folder checks after the loop are then not reached.
        ASSERT_TRUE(body.is_object()) << "not JSON: " << answer.bodyText();
        if (c.errorCode != 0) {
            EXPECT_EQ(core::intValue(body, "error_code"), c.errorCode) << answer.bodyText();
        }
    }
    // Nothing beside the data folder, no new media file, and still serving.
    std::vector<std::string> outer;
    // The key "../../escaped.jpg", followed from data/media, would end beside the data folder,
    // which is the place listed here.
    for (const auto& entry : std::filesystem::directory_iterator(api.outerDir())) outer.push_back(entry.path().filename());
    // The order of a directory listing is unspecified, but with a single expected name it cannot
    // matter.
    EXPECT_EQ(outer, std::vector<std::string>{"data"});
    auto after = std::filesystem::directory_iterator(api.dataDir() / "media");
    EXPECT_EQ(static_cast<size_t>(std::distance(after, std::filesystem::directory_iterator())), mediaBefore);
    // Asked through the client that sent all the bad requests, so its session and connection have
    // been through every row.
    EXPECT_EQ(demo.get("trips/hot/").statusCode, 200);
    EXPECT_EQ(demo.get("accounts/check_sync/").statusCode, 200);
}

// Five paths with GET and POST among them, each asked by a client that never signs in.
TEST(StandInBadRequests, SignedInPathsAnswer401WithoutASession) {
    rltest::TempHome home;
    StandIn api;
    Client anonymous(api.baseUrl());
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "accounts/notifications/v2/count/"}, {"POST", "trips/create/"}, {"GET", "message/2"},
             {"POST", "comments/add/"}, {"GET", "accounts/trips/resumable/"}}) {
        SCOPED_TRACE(path);
        // The same small form goes to each path, though comments/add/ gets no comment from it. The
        // 401 therefore has to come before any complaint about missing fields.
        auto answer = anonymous.send(method, path, {{"time", "1"}});
        EXPECT_EQ(answer.statusCode, 401);
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40100);
    }
}

}  // namespace
}  // namespace standintest

namespace standintest {
namespace {

TEST(StandInOptions, FailAnswersTheChosenPathsWithTheirStatusOnly) {
    rltest::TempHome home;
    standin::ServerOptions options;
    // The two rules are written differently on purpose: one has no outer slashes and the other has
    // both, with a placeholder for the id. The requests below must match either way, and the query
    // "?start=0" must not get in the way.
    options.failures = {{"trips/hot", 503}, {"/trips/{id}/waypoints/", 500}};
    // A small delay for the whole server, set together with the failures to show that the two
    // options can be combined. Nothing below measures it.
    options.latencyMs = 5;
    StandIn api(options);
    Client client(api.baseUrl());
    auto hot = client.get("trips/hot/?start=0");
    EXPECT_EQ(hot.statusCode, 503);
    // A chosen failure repeats its status as the error_code, here 503, where the refusals above
    // use five digits such as 40000.
    EXPECT_EQ(core::intValue(jsonOf(hot), "error_code"), 503);
    EXPECT_EQ(client.get("trips/100070/waypoints/").statusCode, 500);  // any id: the rule is the pattern
    // A path that no rule names still answers normally.
    EXPECT_EQ(client.get("splash_screen/").statusCode, 200);
}

TEST(StandInOptions, APathsLatencyHoldsItsAnswersOnlyBehindTheOthers) {
    rltest::TempHome home;
    standin::ServerOptions options;
    // Far longer than a quick answer takes on a loaded machine.
    options.pathLatencies = {{"trips/hot", 6000}};
    StandIn api(options);
    Client client(api.baseUrl());
    // Empty until the answer arrives. The holder is shared because the client fills it later,
    // while the test keeps looking into it.
    auto slow = std::make_shared<std::optional<http::Response>>();
    auto quick = std::make_shared<std::optional<http::Response>>();
    // The slow request goes first and start does not wait for it. A server that took requests
    // strictly in turn would hold the second one behind it, and the check that slow is still empty
    // would fail.
    client.start("GET", "trips/hot/?start=0", {}, {}, slow);
    client.start("GET", "splash_screen/", {}, {}, quick);
    ASSERT_TRUE(rltest::runUntil([&] { return quick->has_value(); }));
    EXPECT_EQ((*quick)->statusCode, 200);
    // Has to be looked at right after the quick answer arrives. Any longer wait before this line
    // would eat into the 6000 of the slow path.
    EXPECT_FALSE(slow->has_value()) << "the slow path answered as soon as another";
    // A limit of its own, well above the delay set for this path.
    ASSERT_TRUE(rltest::runUntil([&] { return slow->has_value(); }, 30));
    EXPECT_EQ((*slow)->statusCode, 200) << "late, but whole";
}

}  // namespace
}  // namespace standintest
