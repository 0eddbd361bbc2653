// The stand-in's route maps beyond the contract walk: map files and photos
// in parts (what a resumed download asks for, of the version its part came
// from only), routes and files that are not
// there, the special seeded routes, stamps moved by --touch-route, and the
// map files the build draws (real MBTiles: metadata, TMS rows, the deeper
// zooms along the path only).
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "app/model/OstraPlaceRoute.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/http/Transport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Service.h"

namespace standintest {
namespace {

// Checks how route map files and photos are served, first by calling withRange directly and then
// over a socket, where routeMapGet writes the request by hand and routeMapHeader picks single
// headers out of the raw answer. In the socket tests the expected bytes come from the whole file,
// fetched or read beforehand, and a partial answer must equal the matching slice. Further tests
// cover missing paths, seeded routes and touched stamps, and the last opens the map files with
// SQLite and needs no server. Each test that starts a StandIn creates its TempHome first.
constexpr const char* kGrandTour = "5001";
constexpr const char* kLakeRoute = "5002";
constexpr const char* kOneRowRoute = "5010";
constexpr const char* kNoPictureRoute = "4294967401";

// Searches a lowercased copy of the head but cuts the value out of the original, so the value
// keeps its case. The offsets agree because ASCII lowercasing does not change lengths. A header
// that is absent and one with an empty value both give an empty string.
std::string routeMapHeader(const RawClient::Answer& answer, const std::string& name) {
    const std::string lower = core::asciiLowercase(answer.head);
    const auto at = lower.find("\r\n" + core::asciiLowercase(name) + ":");
    if (at == std::string::npos) return "";
    // The 3 stands for CR, LF and the colon. After "HTTP/1.1 200 OK", 15 characters long, an ETag
    // header matches at 15 and its value starts at 15 + 4 + 3 = 22, with the leading blank still
    // on it.
    auto value = answer.head.substr(at + name.size() + 3);
    // On the last line of a head without a closing line break, find gives npos and substr keeps
    // everything that is left.
    value = value.substr(0, value.find("\r\n"));
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

// Sends one GET on a connection of its own; path comes without its leading slash. An empty range
// leaves the Range header out, whereas ifRange is optional, so even an empty value would be sent.
// The checks are EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
RawClient::Answer routeMapGet(StandIn& api, const std::string& path, const std::string& range = "",
                              const std::optional<std::string>& ifRange = std::nullopt) {
    RawClient raw(api.server().port());
    EXPECT_TRUE(raw.connected());
    std::string request = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!range.empty()) request += "Range: " + range + "\r\n";
    if (ifRange) request += "If-Range: " + *ifRange + "\r\n";
    EXPECT_TRUE(raw.send(request + "Connection: close\r\n\r\n"));
    return raw.readAnswer();
}

// No server or socket is involved, so the range rule is tested apart from the reading of requests.
// Each digit of the file equals its own offset, which makes the bodies easy to check: bytes=2-4
// must give "234".
TEST(StandInRouteMaps, FileAnswersCutToTheRangeAsked) {
    const std::string file = "0123456789";
    struct Case {
        const char* name;
        std::optional<std::string> range;
        int status;
        std::string body;
        // Empty where the answer must carry no Content-Range, as with a file sent whole.
        std::string contentRange;
    };
    // Ends are inclusive and cut to the last byte: of 10 bytes, 8-20 becomes 8-9. A suffix counts
    // from the end, so -3 starts at 10 - 3 = 7, and -30 is longer than the file and starts at 0. A
    // value that is malformed or backwards is ignored, not refused.
    const Case cases[] = {
        {"no range", std::nullopt, 200, file, ""},
        {"from the start", "bytes=0-", 206, file, "bytes 0-9/10"},
        {"from a byte", "bytes=4-", 206, "456789", "bytes 4-9/10"},
        {"a closed range", "bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"a range past the end is cut", "bytes=8-20", 206, "89", "bytes 8-9/10"},
        {"the last bytes", "bytes=-3", 206, "789", "bytes 7-9/10"},
        {"more last bytes than there are", "bytes=-30", 206, file, "bytes 0-9/10"},
        {"the end itself", "bytes=10-", 416, "", "bytes */10"},
        {"far past the end", "bytes=999-", 416, "", "bytes */10"},
        {"backwards", "bytes=5-2", 200, file, ""},
        {"several ranges", "bytes=0-1,4-5", 200, file, ""},
        {"other units", "items=1-", 200, file, ""},
        {"no numbers", "bytes=-", 200, file, ""},
        {"a sign", "bytes=+3-", 200, file, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = standin::withRange(standin::Answer::file(file, "application/octet-stream"), c.range);
        EXPECT_EQ(answer.status, c.status);
        // A refusal's body is not compared, so the empty body in the 416 rows of the table claims
        // nothing.
        if (c.status != 416) {
            EXPECT_EQ(answer.body, c.body);
        }
        std::string contentRange, acceptRanges;
        for (const auto& [name, value] : answer.headers) {
            if (name == "Content-Range") contentRange = value;
            if (name == "Accept-Ranges") acceptRanges = value;
        }
        EXPECT_EQ(contentRange, c.contentRange);
        if (c.status != 416) {
            EXPECT_EQ(acceptRanges, "bytes");
        }
    }
    // Answers that are no files are never cut.
    const auto json = standin::withRange(standin::Answer::json({{"a", 1}}), "bytes=2-");
    // The JSON text is 7 bytes long, so bytes=2- would be a valid span if this were a file.
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.body, R"({"a":1})");
}

TEST(StandInRouteMaps, AMapFileResumesFromAByteAndRefusesPastItsEnd) {
    rltest::TempHome home;
    StandIn api;
    const std::string path = std::string("route_maps/files/") + kGrandTour + ".mbtiles";
    const auto whole = routeMapGet(api, path);
    ASSERT_EQ(whole.status, 200);
    // Stops the test early on an empty or tiny file, so the cut at a third of the size lies well
    // inside it.
    ASSERT_GT(whole.body.size(), 1024u * 1024u);
    EXPECT_EQ(routeMapHeader(whole, "Accept-Ranges"), "bytes");

    // For a file of 3000000 bytes the cut is 1000000, and Content-Range must read "bytes
    // 1000000-2999999/3000000": the last position is inclusive, hence the size minus 1.
    const size_t cut = whole.body.size() / 3;
    const auto rest = routeMapGet(api, path, "bytes=" + std::to_string(cut) + "-");
    ASSERT_EQ(rest.status, 206);
    EXPECT_EQ(routeMapHeader(rest, "Content-Range"),
              "bytes " + std::to_string(cut) + "-" + std::to_string(whole.body.size() - 1) + "/" +
                  std::to_string(whole.body.size()));
    EXPECT_EQ(whole.body.substr(0, cut) + rest.body, whole.body) << "a resumed download puts the file together";

    // Offsets run from 0 to size - 1, so a start equal to the size is the first one past the end.
    // This is what a client asks for when its part already holds the whole file.
    const auto past = routeMapGet(api, path, "bytes=" + std::to_string(whole.body.size()) + "-");
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(routeMapHeader(past, "Content-Range"), "bytes */" + std::to_string(whole.body.size()));

    // Photos are files too: a resumed photo download gets the rest only.
    Client client(api.baseUrl());
    const Json info = jsonOf(client.get(std::string("route_maps/") + kGrandTour + "/info/"));
    const std::string cover = core::stringValue(info, "cover");
    // Adding 1 drops the slash before "media/", because routeMapGet puts its own in front. If
    // "/media/" were not found, npos + 1 would wrap to 0 and the whole cover text would be
    // requested.
    const std::string coverPath = cover.substr(cover.find("/media/") + 1);
    const auto photo = routeMapGet(api, coverPath);
    ASSERT_EQ(photo.status, 200);
    const auto photoRest = routeMapGet(api, coverPath, "bytes=100-");
    EXPECT_EQ(photoRest.status, 206);
    EXPECT_EQ(photoRest.body, photo.body.substr(100));
}

// A seeded photo's file in the stand-in's media folder.
std::filesystem::path routeMapsPhotoFile(StandIn& api) {
    // Directory order is unspecified, so callers must take the name from the returned path and not
    // expect a particular photo. The path is empty when there is no .jpg, which callers have to
    // check.
    for (const auto& entry : std::filesystem::directory_iterator(api.dataDir() / "media"))
        if (entry.path().extension() == ".jpg") return entry.path();
    return {};
}

// One rule for every "Range" value as sent, whatever the HTTP library makes
// of it: one span of bytes that starts inside the file is cut (206), one
// that starts at or past its end is refused (416), anything else is ignored
// and the file comes whole (200), as HTTP allows; an answer that is no file
// is never cut.
TEST(StandInRouteMaps, EveryRangeValueMeetsOneRule) {
    rltest::TempHome home;
    StandIn api;
    const auto photo = routeMapsPhotoFile(api);
    ASSERT_FALSE(photo.empty());
    const std::string path = "media/" + photo.filename().string();
    const auto whole = routeMapGet(api, path);
    ASSERT_EQ(whole.status, 200);
    const size_t size = whole.body.size();
    // Keeps the spans in the table inside the file; "bytes=100-" needs more than 100 bytes to be a
    // partial answer at all.
    ASSERT_GT(size, 200u);
    const std::string total = "/" + std::to_string(size);
    struct Case {
        const char* what;
        std::string range;
        int status;
        std::string contentRange;  // and the body: the span, or the file whole
    };
    // The number beyond any file does not fit in 64 bits, whose limit is about 1.8e19. It
    // therefore counts as no range and gives 200, while a readable start at the end of the file
    // gives 416.
    const Case cases[] = {
        {"the first byte", "bytes=0-0", 206, "bytes 0-0" + total},
        {"from a byte", "bytes=100-", 206, "bytes 100-" + std::to_string(size - 1) + total},
        {"the last ten", "bytes=-10", 206, "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + total},
        {"blanks around it", "  bytes=1-2 ", 206, "bytes 1-2" + total},
        {"at the end", "bytes=" + std::to_string(size) + "-", 416, "bytes */" + std::to_string(size)},
        {"backwards", "bytes=5-2", 200, ""},
        {"no numbers", "bytes=-", 200, ""},
        {"other units", "items=1-", 200, ""},
        {"units in capitals", "BYTES=0-0", 200, ""},
        {"several spans", "bytes=0-1,4-5", 200, ""},
        {"a sign", "bytes=+3-", 200, ""},
        {"a number beyond any file", "bytes=99999999999999999999-", 200, ""},
        {"words", "bytes=first-last", 200, ""},
        {"nothing", "", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The request is written out here because routeMapGet leaves the header out for an empty
        // range, and the row "nothing" needs a Range header with an empty value.
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.send("GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + c.range +
                             "\r\nConnection: close\r\n\r\n"));
        const auto answer = raw.readAnswer();
        EXPECT_EQ(answer.status, c.status) << answer.head;
        EXPECT_EQ(routeMapHeader(answer, "Content-Range"), c.contentRange);
        if (c.status == 206) {
            // The span is read back from the expected header. "bytes " is 6 characters, so for
            // "bytes 1-2/5000" from is 1; stoull stops at the slash, so to is 2, and the body must
            // be 2 - 1 + 1 = 2 bytes.
            const auto dash = c.contentRange.find('-');
            const size_t from = std::stoull(c.contentRange.substr(6, dash - 6));
            const size_t to = std::stoull(c.contentRange.substr(dash + 1));
            // Comparing inside EXPECT_TRUE keeps the binary content out of a failure message,
            // which then gives only the size.
            EXPECT_TRUE(answer.body == whole.body.substr(from, to - from + 1)) << answer.body.size() << " bytes";
        } else if (c.status == 200) {
            EXPECT_TRUE(answer.body == whole.body) << answer.body.size() << " bytes";
        }
    }
    // JSON is never cut, whatever is asked.
    Client client(api.baseUrl());
    // Fetched without a Range header as the reference. The raw requests below must return the same
    // text, so the query has to be the same in both places.
    const std::string hot = client.get("trips/hot/?start=0&count=3").bodyText();
    for (const std::string range : {"bytes=0-1", "items=1-", "bytes=5-2"}) {
        SCOPED_TRACE(range);
        RawClient raw(api.server().port());
        ASSERT_TRUE(raw.send("GET /trips/hot/?start=0&count=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range +
                             "\r\nConnection: close\r\n\r\n"));
        const auto answer = raw.readAnswer();
        EXPECT_EQ(answer.status, 200) << answer.head;
        EXPECT_EQ(answer.body, hot);
    }
}

// Sets access and modification time to the same whole second, with no nanoseconds. It returns
// false on failure, so a caller must check it before relying on the stamp.
bool setModifiedTime(const std::filesystem::path& file, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

constexpr time_t kNewYearNoon = 1767268800;  // Thu, 01 Jan 2026 12:00:00 GMT

// What a resumed download sends "If-Range": the map file and a photo name
// their version, and only a validator of that version gets the range asked
// for; any other gets the file whole, as after a change.
TEST(StandInRouteMaps, AFileIsCutOnlyForAPartOfItsOwnVersion) {
    rltest::TempHome home;
    StandIn api;
    const auto photo = routeMapsPhotoFile(api);
    ASSERT_FALSE(photo.empty());
    // The fixed stamp makes Last-Modified predictable for the check after the loop. It has to lie
    // before the present, or the photo would have no date and the loop's check for one would fail.
    ASSERT_TRUE(setModifiedTime(photo, kNewYearNoon));
    const std::string photoPath = "media/" + photo.filename().string();
    const std::string paths[] = {std::string("route_maps/files/") + kLakeRoute + ".mbtiles", photoPath};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto whole = routeMapGet(api, path);
        ASSERT_EQ(whole.status, 200);
        ASSERT_GT(whole.body.size(), 100u);
        const std::string etag = routeMapHeader(whole, "ETag"), date = routeMapHeader(whole, "Last-Modified");
        // Two quotes with at least one character between them. The row that strips the quotes
        // relies on this, since size - 2 would wrap around on a shorter tag.
        ASSERT_GE(etag.size(), 3u);
        EXPECT_TRUE(etag.front() == '"' && etag.back() == '"') << etag << " is no strong tag";
        ASSERT_FALSE(date.empty());
        struct Case {
            const char* what;
            std::string range, ifRange;
            // True expects 206 and the bytes from 100 on. That offset is fixed in the body check
            // below, so a further true row must ask for the same range.
            bool cut;
        };
        // If-Range calls for a strong comparison, so the W/ prefix fails even on the right tag. In
        // the last row the range alone would give 416; the tag has to be judged first, so that the
        // range is dropped and the file comes whole with 200.
        const Case cases[] = {
            {"its tag", "bytes=100-", etag, true},
            {"its date", "bytes=100-", date, true},
            {"its tag as a weak one", "bytes=100-", "W/" + etag, false},
            {"another tag", "bytes=100-", "\"0123456789abcdef\"", false},
            {"another date", "bytes=100-", "Fri, 02 Jan 2026 12:00:00 GMT", false},
            {"its tag without its quotes", "bytes=100-", etag.substr(1, etag.size() - 2), false},
            {"another tag and a range past the end", "bytes=" + std::to_string(whole.body.size()) + "-",
             "\"0123456789abcdef\"", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const auto answer = routeMapGet(api, path, c.range, c.ifRange);
            EXPECT_EQ(answer.status, c.cut ? 206 : 200);
            EXPECT_TRUE(answer.body == (c.cut ? whole.body.substr(100) : whole.body)) << answer.body.size() << " bytes";
            // Requires Content-Range on a cut answer and forbids it on a whole one, from which a
            // client tells whether to append or to start over.
            EXPECT_EQ(routeMapHeader(answer, "Content-Range").empty(), !c.cut);
            EXPECT_EQ(routeMapHeader(answer, "ETag"), etag);
        }
    }
    EXPECT_EQ(routeMapHeader(routeMapGet(api, photoPath), "Last-Modified"), "Thu, 01 Jan 2026 12:00:00 GMT");
    // A file changed within its second (here: in the future) has no date
    // that could tell it from its next change: its tag alone names it.
    ASSERT_TRUE(setModifiedTime(photo, std::time(nullptr) + 3600));
    const auto unstamped = routeMapGet(api, photoPath);
    EXPECT_EQ(routeMapHeader(unstamped, "Last-Modified"), "");
    EXPECT_FALSE(routeMapHeader(unstamped, "ETag").empty());
    // This date matched the photo until its stamp was moved. Now it validates nothing, so the
    // range is ignored.
    EXPECT_EQ(routeMapGet(api, photoPath, "bytes=100-", "Thu, 01 Jan 2026 12:00:00 GMT").status, 200);
}

// The app's download stack resuming from the stand-in: a part of the file
// as it is gets its rest; a part of a photo that changed since is replaced
// by the new photo whole, never joined to the new one's rest.
TEST(StandInRouteMaps, AResumedDownloadJoinsOnlyPartsOfTheFileAsItIs) {
    rltest::TempHome home;
    StandIn api;
    const auto photo = routeMapsPhotoFile(api);
    ASSERT_FALSE(photo.empty());
    const std::string before = standin::bytesText(core::readData(photo).value_or(core::Data{}));
    ASSERT_GT(before.size(), 1000u);
    // Read before the loop writes the photo again, because it must name the version the part was
    // taken from.
    const std::string validator = routeMapHeader(routeMapGet(api, "media/" + photo.filename().string()), "ETag");
    ASSERT_FALSE(validator.empty());
    // Edited within the part the client holds: joined to the rest it would differ from both.
    std::string after = before;
    // XOR with a nonzero mask is sure to change the byte and leaves the size alone, so the size
    // cannot give the change away. With 4000 bytes, byte 1000 changes while the part holds bytes 0
    // to 1999.
    after[after.size() / 4] = static_cast<char>(after[after.size() / 4] ^ 0x55);
    const auto dest = home.documents() / "photo.jpg";
    const auto part = home.documents() / "photo.jpg.download";
    ASSERT_TRUE(core::createDirectories(home.documents()).ok());
    struct Case {
        const char* what;
        std::string serverFile;
        int status;
    };
    const Case cases[] = {
        {"the photo as it was: the rest", before, 206},
        {"a changed photo: the new one whole", after, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case writes the same bytes again and still expects 206, so the tag must
        // survive a rewrite that does not change the content.
        ASSERT_TRUE(core::writeAtomically(photo, c.serverFile).ok());
        // What a cut download of the photo as it was left behind.
        ASSERT_TRUE(core::writeAtomically(part, before.substr(0, before.size() / 2)).ok());
        // The tag is stored beside the part, at the path derived from it. Both are written anew
        // for each case, because the download before may have used them up.
        ASSERT_TRUE(core::writeAtomically(http::resumeValidatorPath(part), validator).ok());
        (void)core::removeItem(dest);
        http::Request request;
        request.url = api.url("media/" + photo.filename().string());
        request.downloadDestinationPath = dest;
        request.temporaryFileDownloadPath = part;
        request.allowResumeForFileDownloads = true;
        // The callback holds its own reference, so a completion arriving after the wait has timed
        // out and the test has returned still writes to live memory.
        auto answer = std::make_shared<std::optional<http::Response>>();
        http::TransferCallbacks callbacks;
        callbacks.completion = [answer](http::Response r) { *answer = std::move(r); };
        http::Transport::shared().start(std::move(request), std::move(callbacks));
        ASSERT_TRUE(rltest::runUntil([&] { return answer->has_value(); }, 30, "the download"));
        ASSERT_FALSE((*answer)->failed()) << (*answer)->error->message;
        EXPECT_EQ((*answer)->statusCode, c.status);
        EXPECT_TRUE(standin::bytesText(core::readData(dest).value_or(core::Data{})) == c.serverFile) << "a broken file";
    }
}

// Besides unknown ids, the list has file names that must not be read leniently: "5001.tmp" and
// "x5001.mbtiles" contain the id of a route that exists, and the longest number does not fit in 64
// bits. Each must give 404 with a JSON error.
TEST(StandInRouteMaps, WhatIsNotThereIsNotFound) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    for (const char* path : {"route_maps/77/info/", "route_maps/77/summary/", "route_maps/77/?download=1",
                             "route_maps/77/last_modified/", "route_maps/files/77.mbtiles",
                             "route_maps/files/5001.tmp", "route_maps/files/.mbtiles",
                             "route_maps/files/x5001.mbtiles", "route_maps/files/99999999999999999999999.mbtiles"}) {
        const auto answer = client.get(path);
        EXPECT_EQ(answer.statusCode, 404) << path;
        EXPECT_TRUE(jsonOf(answer).contains("error_code")) << path;
    }
    // A place without routes lists none.
    const Json none = jsonOf(client.get("destination/place/3/1/route_maps/?start=0"));
    EXPECT_TRUE(core::arrayValue(none, "items").empty());
    // An empty list must also end the paging, so there is no next start for a client to follow.
    EXPECT_TRUE(core::isMissing(core::field(none, "next_start")));
}

TEST(StandInRouteMaps, TheSpecialRoutesAreAsSeeded) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    // A line of one row: one point, start and end at once.
    OstraPlaceRoute oneRow;
    // The answer goes through setPoiDict, the app's own reading of a route, so the checks below
    // are on what the app makes of it.
    routes::setPoiDict(oneRow, jsonOf(client.get(std::string("route_maps/") + kOneRowRoute + "/?download=1")));
    ASSERT_EQ(oneRow.linePoints.size(), 1u);
    EXPECT_EQ(routes::markerImageName(*oneRow.linePoints.front()), "map_endpoint");
    EXPECT_EQ(oneRow.isolatedPoints.size(), 1u);

    // A summary without pictures: its part is the summary's own count.
    const Json summary = jsonOf(client.get(std::string("route_maps/") + kNoPictureRoute + "/summary/"));
    // Without this check the loop below would also pass on an empty summary.
    ASSERT_FALSE(core::arrayValue(summary, "summary").empty());
    for (const auto& item : core::arrayValue(summary, "summary"))
        EXPECT_NE(core::stringValue(item, "model"), "image") << item.dump();
    const Json info = jsonOf(client.get(std::string("route_maps/") + kNoPictureRoute + "/info/"));
    // The id is above the 32-bit limit of 4294967295; cut to 32 bits it would come back as 105.
    EXPECT_EQ(core::idValue(info, "id"), 4294967401ull);
    EXPECT_EQ(core::intValue(info, "size_summary"), 100000);

    // Without "download=1" the route answers its basic information.
    EXPECT_EQ(jsonOf(client.get(std::string("route_maps/") + kLakeRoute + "/")),
              jsonOf(client.get(std::string("route_maps/") + kLakeRoute + "/info/")));
}

TEST(StandInRouteMaps, ATouchedPartIsNewerThanTheSeedAndTheOthersStay) {
    rltest::TempHome home;
    // The lambda's scope ends the plain server before the touched one starts, and only its JSON is
    // kept.
    const Json seeded = [] {
        StandIn plain;
        return jsonOf(Client(plain.baseUrl()).get(std::string("route_maps/") + kLakeRoute + "/last_modified/"));
    }();
    // Taken before the server starts, so a stamp set during its start cannot be lower.
    const double before = standin::nowSeconds();
    standin::ServerOptions options;
    options.routeTouches = {{5002, "map_file"}};
    StandIn api(options);
    const Json touched = jsonOf(Client(api.baseUrl()).get(std::string("route_maps/") + kLakeRoute + "/last_modified/"));
    EXPECT_GE(core::doubleValue(touched, "last_modified_map_file"), before);
    // The doubles are compared exactly, so the untouched stamps must not depend on when a server
    // was started.
    for (const char* part : {"last_modified_basic_info", "last_modified_summary", "last_modified_points"})
        EXPECT_EQ(core::doubleValue(touched, part), core::doubleValue(seeded, part)) << part;

    // Each pair is wrong in one half only, an unknown route with a valid part and a known route
    // with an unknown part, so each check is exercised by itself. The constructor has to throw.
    for (const auto& [route, part] : {std::pair<uint64_t, std::string>{77, "map_file"}, {5002, "colour"}}) {
        standin::ServerOptions wrong;
        wrong.routeTouches = {{route, part}};
        EXPECT_THROW(StandIn failing(wrong), std::runtime_error) << route << "=" << part;
    }
}

// Tiles of a map file at a zoom, as (column, TMS row).
std::set<std::pair<int, int>> routeMapTiles(sqlite3* db, int zoom) {
    std::set<std::pair<int, int>> out;
    sqlite3_stmt* s = nullptr;
    // If preparing fails, s stays null: SQLite then refuses the bind and the step, finalizing null
    // does nothing, and the set comes back empty with the failure recorded.
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT tile_column, tile_row FROM tiles WHERE zoom_level = ?", -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_bind_int(s, 1, zoom);
    while (sqlite3_step(s) == SQLITE_ROW) out.insert({sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)});
    sqlite3_finalize(s);
    return out;
}

// Gives an empty string for a name that is not in the table. The text is copied into value before
// the statement is finalized, because SQLite's pointer does not outlive it.
std::string routeMapMetadata(sqlite3* db, const char* name) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM metadata WHERE name = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name, -1, SQLITE_TRANSIENT);
    std::string value;
    if (sqlite3_step(s) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
}

// The tile (column, TMS row) of a point at a zoom.
std::pair<int, int> routeMapTileOf(double lat, double lng, int zoom) {
    const double n = std::pow(2.0, zoom);
    const int x = static_cast<int>(std::floor((lng + 180.0) / 360.0 * n));
    const double r = lat * std::numbers::pi / 180.0;
    // In Web Mercator, asinh(tan(r)) runs from pi at the top edge of the map to -pi at the bottom,
    // about 85.05 degrees north and south. The rest scales this to 0 to 1, counted from the north.
    const int y = static_cast<int>(std::floor((1.0 - std::asinh(std::tan(r)) / std::numbers::pi) / 2.0 * n));
    // TMS counts rows from the south, so the row is flipped. For 46.9480, 7.4474 at zoom 7, n is
    // 128, x is floor(66.65) = 66 and y is floor(45.05) = 45, which gives row 128 - 1 - 45 = 82.
    return {x, static_cast<int>(n) - 1 - y};
}

// Opens the built map files directly. Tiles must start at zoom 7 and stop at the route's own
// maximum, so the zooms just outside are checked to be empty, and each zoom between must have the
// tile under a point on the path.
TEST(StandInRouteMaps, MapFilesAreTiledOverTheRouteAndDeeperAlongItsPath) {
    struct Case {
        const char* id;
        int maxZoom;
        double lat, lng;  // on the path
        // A zero offLat means the case has no such point and skips the check, so a point on the
        // equator could not be used here.
        double offLat, offLng;  // in the box, far from the path
    };
    const Case cases[] = {
        {kLakeRoute, 12, 47.0510, 8.3100, 0, 0},
        {kGrandTour, 15, 46.9480, 7.4474, 46.80, 8.45},  // Bern; the middle of the box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto file = std::filesystem::path(RL_STANDIN_ROUTE_MAP_DIR) / (std::string(c.id) + ".mbtiles");
        sqlite3* db = nullptr;
        // Opening read-only does not create a file, so a missing map file fails here and is not
        // taken for an empty database.
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(routeMapMetadata(db, "format"), "png");
        EXPECT_EQ(routeMapMetadata(db, "minzoom"), "7");
        EXPECT_EQ(routeMapMetadata(db, "maxzoom"), std::to_string(c.maxZoom));
        EXPECT_FALSE(routeMapMetadata(db, "bounds").empty());
        EXPECT_TRUE(routeMapTiles(db, 6).empty());
        EXPECT_TRUE(routeMapTiles(db, c.maxZoom + 1).empty());
        for (int z = 7; z <= c.maxZoom; ++z)
            EXPECT_TRUE(routeMapTiles(db, z).count(routeMapTileOf(c.lat, c.lng, z))) << "zoom " << z;
        if (c.offLat != 0) {
            EXPECT_TRUE(routeMapTiles(db, 12).count(routeMapTileOf(c.offLat, c.offLng, 12))) << "zoom 12 is whole";
            EXPECT_FALSE(routeMapTiles(db, 15).count(routeMapTileOf(c.offLat, c.offLng, 15))) << "zoom 15 is not";
        }
        sqlite3_close(db);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(RL_STANDIN_ROUTE_MAP_DIR) / "5001.mbtiles.tmp"));
}

}  // namespace
}  // namespace standintest
