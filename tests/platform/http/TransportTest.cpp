/*
 * Drives the process-wide transport against a loopback server and checks both ends: what the
 * server recorded and what the caller received. Where only the result matters, a test scripts the
 * server's answer, runs the request through fetch() and compares status, error code and request
 * count. Tests on cancelling, concurrency and callback lifetime start their transfers directly,
 * because they act between an answer's arrival and its delivery on the main loop. The transport
 * outlives each test, so a test has to leave no transfer active and no observer installed.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CookieStorage.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::Request;
using http::Response;
using Reply = ApiFixture::Reply;

// A request of each kind, and how often it reaches the server when its first
// attempt went wrong after the server had it: only a safe one goes again.
struct RepeatCase {
    const char* method;
    bool withForm;
    // Counts the first attempt too: 2 means it was repeated once, 1 means it was not repeated.
    size_t expectedRequests;
};
const RepeatCase kRepeatCases[] = {
    {"GET", false, 2},
    {"POST", true, 1},
    {"PUT", true, 1},
    {"DELETE", false, 1},
};

class Transport : public HttpTest {
protected:
    // DELETE carries no form, so its single expected request shows that the method decides about a
    // repeat, not the presence of a body.
    Request requestFor(const RepeatCase& c, const std::string& path) {
        Request r = get(path);
        r.method = c.method;
        if (c.withForm) r.formFields = {{"note", "one waypoint"}};
        return r;
    }
};

// ---- what is sent ----

TEST_F(Transport, SendsMethodAndBodyAsAsked) {
    // build changes a plain GET for /echo into the request under test, and check looks at what the
    // server recorded for it.
    struct Case {
        const char* what;
        std::function<void(Request&)> build;
        std::function<void(const RecordedRequest&)> check;
    };
    const std::vector<Case> cases = {
        {"GET with a query",
         [](Request& r) { r.url += "?id=7&q=a%20b"; },
         [](const RecordedRequest& s) {
             EXPECT_EQ(s.method, "GET");
             EXPECT_EQ(s.queryValue("id"), "7");
             // The query was written with %20, and the server reads it back as a space, so the URL
             // was passed on without being escaped a second time.
             EXPECT_EQ(s.queryValue("q"), "a b");
             EXPECT_EQ(s.body, "");
         }},
        {"POST of a URL-encoded form",
         [](Request& r) {
             r.method = "POST";
             // The & and = inside the first value would split the form into extra fields if they
             // were not escaped. The id is the largest unsigned 64-bit number; sent as text, it
             // keeps all its digits, which a trip through a double would not.
             r.formFields = {{"name", "Zoë & co=1"}, {"id", "18446744073709551615"}, {"empty", ""}};
         },
         [](const RecordedRequest& s) {
             EXPECT_EQ(s.method, "POST");
             EXPECT_EQ(s.header("Content-Type"), "application/x-www-form-urlencoded");
             EXPECT_EQ(s.formValue("name"), "Zoë & co=1");
             EXPECT_EQ(s.formValue("id"), "18446744073709551615");
             EXPECT_EQ(s.formValue("empty"), "");
         }},
        {"PUT of a raw JSON body",
         [](Request& r) {
             r.method = "PUT";
             r.body = bytes(R"({"a":1})");
             r.headers = {{"Content-Type", "application/json"}};
         },
         [](const RecordedRequest& s) {
             EXPECT_EQ(s.method, "PUT");
             EXPECT_EQ(s.body, R"({"a":1})");
             EXPECT_EQ(s.header("Content-Type"), "application/json");
         }},
        {"DELETE without a body",
         [](Request& r) { r.method = "delete"; },
         [](const RecordedRequest& s) {
             // The caller wrote the method in lower case, and it goes out in upper case.
             EXPECT_EQ(s.method, "DELETE");
             EXPECT_EQ(s.body, "");
         }},
        {"POST without a body",
         [](Request& r) { r.method = "POST"; },
         [](const RecordedRequest& s) {
             EXPECT_EQ(s.method, "POST");
             // The explicit zero tells the server that no body follows.
             EXPECT_EQ(s.header("Content-Length"), "0");
         }},
    };
    for (const char* m : {"GET", "POST", "PUT", "DELETE"}) api.on(m, "/echo", Reply::json({{"ok", true}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the record so that the count of 1 below covers this case alone.
        api.clearRequests();
        Request r = get("/echo");
        c.build(r);
        Response answer = fetch(r);
        // The text after << is evaluated only when the check fails, and then there is an error to
        // read. The same holds for the other messages here that read answer.error.
        EXPECT_FALSE(answer.failed()) << answer.error->description();
        // Ends the test on a wrong count, because the check that follows needs a recorded request
        // to look at.
        ASSERT_EQ(api.requestCount(), 1u);
        c.check(api.lastRequest());
    }
}

TEST_F(Transport, SendsTheCallersHeaders) {
    api.on("GET", "/h", Reply::json({}));
    Request r = get("/h");
    r.headers = {{"User-Agent", "Roamlight/1.0/en (x86_64; Linux6.1)"},
                 {"Authorization", "Bearer abc"}};
    fetch(r);
    auto sent = api.lastRequest();
    // Looked up in lower case although it was sent capitalised, since header names do not depend
    // on case.
    EXPECT_EQ(sent.header("user-agent"), "Roamlight/1.0/en (x86_64; Linux6.1)");
    EXPECT_EQ(sent.header("Authorization"), "Bearer abc");
    EXPECT_FALSE(sent.header("Expect")) << "no 100-continue round trip";
}

TEST_F(Transport, MultipartFormCarriesFieldsAndFileBytes) {
    api.on("POST", "/upload", Reply::json({{"key", "k1"}}));
    core::Data photo(100 * 1024);
    // As 7 is odd, each run of 256 bytes holds every byte value once. For example i = 37 gives
    // 259, which is stored as 3.
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<uint8_t>(i * 7);  // NULs and 0xFF included
    Request r = get("/upload");
    r.method = "POST";
    // A type the caller set for a plain form. Left in place it would carry no boundary, and the
    // server could not split the body into its parts.
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.formFields = {{"trip_id", "42"}, {"title", "Lake Tahoe"}};
    r.fileParts = {{"photo", "photo.jpg", "image/jpeg", photo}};
    Response answer = fetch(r);
    ASSERT_FALSE(answer.failed());
    auto sent = api.lastRequest();
    // rfind with position 0 returns 0 only if the text begins with the prefix. The boundary after
    // it is not known here, so it is left out of the comparison.
    EXPECT_EQ(sent.header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u)
        << "the multipart type replaces the caller's form type";
    EXPECT_EQ(sent.formValue("trip_id"), "42");
    EXPECT_EQ(sent.formValue("title"), "Lake Tahoe");
    const RecordedPart* part = sent.part("photo");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, "photo.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    // text() copies the whole range, so the NUL bytes take part in the comparison and do not end
    // it early.
    EXPECT_EQ(part->bytes, text(photo));
}

// ---- what comes back ----

TEST_F(Transport, DeliversStatusHeadersAndBodyOfEveryAnswer) {
    // Error statuses and an answer without a body go through the same path as a plain 200. What
    // they mean is left to the caller.
    struct Case {
        int status;
        std::string body;
        std::string contentType;
    };
    const std::vector<Case> cases = {
        {200, R"({"trips":[]})", "application/json"},
        {404, R"({"prompt":"missing"})", "application/json"},
        {500, "<html>oops</html>", "text/html"},
        {204, "", "text/plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        api.on("GET", "/s", Reply::text(c.body, c.contentType, c.status).header("X-Trace", "t1"));
        Response answer = fetch(get("/s"));
        EXPECT_FALSE(answer.failed()) << "only 401 makes an answer a failed transfer";
        EXPECT_EQ(answer.statusCode, c.status);
        EXPECT_EQ(answer.bodyText(), c.body);
        EXPECT_EQ(answer.header("x-trace"), "t1");
        EXPECT_EQ(answer.url, api.url("/s"));
    }
}

TEST_F(Transport, TheAnswerObserverSeesEachAnswerBeforeItsCompletion) {
    api.on("GET", "/trips", Reply::text(R"({"trips":["Kyoto"]})", "application/json"));
    api.on("GET", "/gone", Reply::text("missing", "text/plain", 404));
    std::vector<std::string> seen;
    // The observer is static and refers to a local list, so it has to be removed before this
    // function returns.
    http::Transport::setAnswerObserver([&](const Request& request, const Response& response) {
        seen.push_back(request.url + " " + std::to_string(response.statusCode) + " " + response.bodyText());
    });
    bool observedFirst = false;
    http::TransferCallbacks callbacks;
    // The list already holds this transfer's entry when its completion runs. Had the observer come
    // second, the size would still be 0.
    callbacks.completion = [&](Response) { observedFirst = seen.size() == 1; };
    EXPECT_EQ(fetch(get("/trips"), callbacks).statusCode, 200);
    EXPECT_TRUE(observedFirst);
    (void)fetch(get("/gone"));
    // The 404 is in the list too: the observer is given answers whatever their status.
    EXPECT_EQ(seen, (std::vector<std::string>{api.url("/trips") + R"( 200 {"trips":["Kyoto"]})",
                                              api.url("/gone") + " 404 missing"}));
    // Removed, it sees no more.
    http::Transport::setAnswerObserver(nullptr);
    (void)fetch(get("/trips"));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Transport, AnswerWith401IsAFailedTransferWithStatusBodyAndCookies) {
    api.on("GET", "/me", Reply::json({{"prompt", "Please sign in"}}, 401).cookie("sessionid=new; Path=/"));
    Response answer = fetch(get("/me"));
    // The transfer counts as failed, yet status, body and cookies are all filled in, so a caller
    // can show the prompt and keep the new session cookie.
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->domain, http::kErrorDomain);
    EXPECT_EQ(answer.error->code, http::kAuthenticationNeeded);
    EXPECT_EQ(answer.statusCode, 401);
    EXPECT_EQ(answer.bodyText(), R"({"prompt":"Please sign in"})");
    ASSERT_EQ(answer.cookies.size(), 1u);
    EXPECT_EQ(answer.cookies[0].value, "new");
}

TEST_F(Transport, AcceptsCompressedAnswers) {
    std::string big(20000, 'x');
    api.on("GET", "/big", Reply::json({{"text", big}}));
    Response answer = fetch(get("/big"));
    ASSERT_FALSE(answer.failed());
    EXPECT_TRUE(api.lastRequest().header("Accept-Encoding").has_value());
    // The header stays in the response although the body has already been decoded. Code that sees
    // it must not decode the body again.
    EXPECT_TRUE(answer.header("Content-Encoding").has_value()) << "the fixture compressed it";
    EXPECT_EQ(answer.bodyText(), Json({{"text", big}}).dump());

    Request plain = get("/big");
    // Without the Accept-Encoding header the server has to answer in plain form, which the missing
    // Content-Encoding confirms.
    plain.acceptCompressed = false;
    answer = fetch(plain);
    EXPECT_FALSE(api.lastRequest().header("Accept-Encoding").has_value());
    EXPECT_FALSE(answer.header("Content-Encoding").has_value());
    EXPECT_EQ(answer.bodyText(), Json({{"text", big}}).dump());
}

TEST_F(Transport, AnswersPastTheBodyLimitFailAfterDecoding) {
    constexpr uint64_t kMiB = 1 << 20;
    struct Case {
        const char* what;
        // The size after decoding. This is what the limit applies to, not the number of bytes
        // sent.
        size_t bodyBytes;
        bool compressed;
        // Left empty, the transport's default applies. The two 33 MiB cases show that this size is
        // past the default and within the limit for photos.
        std::optional<uint64_t> limit;
        bool fails;
    } cases[] = {
        // The fixture gzips what the client accepts: a megabyte of one letter is a few kilobytes on the wire.
        {"compressed, inflating past the limit", 8 * kMiB, true, kMiB, true},
        {"plain, announcing more than the limit", 2 * kMiB, false, kMiB, true},
        {"compressed, exactly at the limit", kMiB, true, kMiB, false},
        {"plain, exactly at the limit", kMiB, false, kMiB, false},
        {"compressed, past the default limit", 33 * kMiB, true, std::nullopt, true},
        {"a photo's own limit is larger", 33 * kMiB, true, http::kPhotoMaxBodyBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("GET", "/huge", Reply::text(std::string(c.bodyBytes, 'a')));
        Request request = get("/huge");
        request.acceptCompressed = c.compressed;
        request.maxBodyBytes = c.limit;
        Response answer = fetch(request, {}, 180);
        // Makes sure the case took the path it is meant for, and shows that the headers are kept
        // even when the body is refused.
        EXPECT_EQ(answer.header("Content-Encoding").has_value(), c.compressed);
        if (c.fails) {
            ASSERT_TRUE(answer.failed());
            EXPECT_EQ(answer.error->code, http::kAnswerTooLarge) << answer.error->message;
            EXPECT_EQ(answer.statusCode, 200);
            // The part that was read before the limit is thrown away, so a caller cannot take half
            // a body for a whole one. The status stays.
            EXPECT_TRUE(answer.body.empty());
        } else {
            ASSERT_FALSE(answer.failed()) << answer.error->message;
            EXPECT_EQ(answer.body.size(), c.bodyBytes);
        }
    }
}

TEST_F(Transport, FollowsRedirectsWithCookiesAndMethodRules) {
    api.on("GET", "/a", Reply::redirect("/b").cookie("hop=1; Path=/"));
    api.on("GET", "/b", Reply::json({{"at", "b"}}));
    Response answer = fetch(get("/a"));
    ASSERT_FALSE(answer.failed());
    EXPECT_EQ(answer.statusCode, 200);
    // The address of the last hop, not the one that was asked for.
    EXPECT_EQ(answer.url, api.url("/b"));
    EXPECT_EQ(api.lastRequest().cookie("hop"), "1") << "a cookie set by a redirect goes with the next hop";

    // 303 turns a POST into a GET without body; 307 keeps both.
    api.on("POST", "/see-other", Reply::redirect(api.url("/b"), 303));
    api.on("POST", "/temporary", Reply::redirect("/c", 307));
    api.on("POST", "/c", Reply::json({{"at", "c"}}));
    Request post = get("/see-other");
    post.method = "POST";
    post.formFields = {{"x", "1"}};
    // The redirect leads to /b, which has only a GET route. fetch() takes its own copy, so post
    // still holds its form for the next step.
    answer = fetch(post);
    EXPECT_EQ(api.lastRequest().method, "GET");
    EXPECT_EQ(api.lastRequest().body, "");

    // The same POST with its form, now answered by a 307.
    post.url = api.url("/temporary");
    answer = fetch(post);
    EXPECT_EQ(answer.url, api.url("/c"));
    EXPECT_EQ(api.lastRequest().method, "POST");
    EXPECT_EQ(api.lastRequest().formValue("x"), "1");

    // The redirect then becomes the answer itself, with its Location exactly as the server sent it
    // and not made absolute.
    Request noFollow = get("/a");
    noFollow.followRedirects = false;
    answer = fetch(noFollow);
    EXPECT_EQ(answer.statusCode, 302);
    EXPECT_EQ(answer.header("Location"), "/b");
}

TEST_F(Transport, RedirectToAnotherHostDropsAuthorization) {
    // A second fixture server plays the other host.
    ApiFixture other;
    other.on("GET", "/x", Reply::json({}));
    api.on("GET", "/go", Reply::redirect(other.url("/x")));
    Request r = get("/go");
    r.headers = {{"Authorization", "Bearer secret"}, {"X-Keep", "1"}};
    ASSERT_FALSE(fetch(r).failed());
    ASSERT_EQ(other.requestCount(), 1u);
    // The token was meant for the first server only. The header without credentials, checked next,
    // still travels along.
    EXPECT_FALSE(other.lastRequest().header("Authorization").has_value());
    EXPECT_EQ(other.lastRequest().header("X-Keep"), "1");
}

// ---- failures ----

TEST_F(Transport, BrokenAnswersFailOnceWithTheirOwnCode) {
    // The codes fall into two groups. An answer that stops before its announced end is a lost
    // connection; an answer that arrives but cannot be understood or accepted is a bad one. A
    // redirect to a file URL belongs to the second group, so it is not opened.
    struct Case {
        const char* what;
        Reply reply;
        int code;
    };
    const std::vector<Case> cases = {
        {"body cut short", Reply::text(std::string(5000, 'a'), "application/octet-stream").truncatedAfter(1000), http::kConnectionLost},
        {"connection dropped before any answer", Reply::dropped(), http::kConnectionLost},
        {"connection dropped after the headers", Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"), http::kConnectionLost},
        {"garbage instead of HTTP", Reply::raw("this is not http at all\r\n\r\n"), http::kBadAnswer},
        {"broken status line", Reply::raw("HTTP/1.1 abc\r\n\r\n"), http::kBadAnswer},
        {"broken compressed body",
         Reply::text("definitely not gzip", "application/octet-stream").header("Content-Encoding", "gzip"), http::kBadAnswer},
        {"oversized headers", Reply::json({}).header("X-Huge", std::string(100 * 1024, 'h')), http::kBadAnswer},
        {"redirect to a file URL", Reply::redirect("file:///etc/passwd"), http::kBadAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path gets a new answer for each case. That the failure arrives just once is
        // checked inside fetch().
        api.on("GET", "/broken", c.reply);
        Response answer = fetch(get("/broken"));
        ASSERT_TRUE(answer.failed());
        EXPECT_EQ(answer.error->code, c.code) << answer.error->message;
        EXPECT_FALSE(answer.error->message.empty());
    }
}

TEST_F(Transport, RedirectLoopFailsAfterTheLimit) {
    api.on("GET", "/loop", Reply::redirect("/loop"));
    Request r = get("/loop");
    // Four redirects may be followed, so the server sees the first request and four more, 5 in
    // all. The redirect in the fifth answer is the one that fails.
    r.maxRedirects = 4;
    Response answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kTooManyRedirects);
    EXPECT_EQ(api.requestCount("/loop"), 5u);
}

TEST_F(Transport, ServerThatIsGoneIsCodeOne) {
    // Read while the server is still up, so the URL names a port that was open a moment ago.
    std::string url = api.url("/x");
    api.stop();
    Request r;
    r.url = url;
    Response answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kConnectionFailure);
    // No answer came, so there is no status to report.
    EXPECT_EQ(answer.statusCode, 0);
}

TEST_F(Transport, SilentServerTimesOutAfterExactlyOneRetry) {
    api.on("GET", "/slow", Reply::neverAnswers());
    Request r = get("/slow");
    // The time-out holds for each attempt, so with one retry the failure comes no sooner than 0.6
    // s.
    r.timeoutSeconds = 0.3;
    Response answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kTimedOut);
    EXPECT_EQ(api.requestCount("/slow"), 2u) << "the first try and one retry";
}

TEST_F(Transport, RetryAfterTimeOutCanSucceed) {
    // The first try is never answered, so it times out however long the
    // time-out is; the time-out is long enough for the retry's answer on a busy machine.
    api.onSequence("GET", "/slow-once", {Reply::neverAnswers(), Reply::json({{"try", 2}})});
    Request r = get("/slow-once?page=2");
    // The first try uses up these 5 s, which leaves the retry 15 of the 20 s that fetch() waits.
    r.timeoutSeconds = 5;
    Response answer = fetch(r);
    ASSERT_FALSE(answer.failed()) << answer.error->message;
    EXPECT_EQ(answer.bodyText(), R"({"try":2})");
    auto sent = api.requestsTo("/slow-once");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("page"), "2") << "the retry asks for the same thing";
}

TEST_F(Transport, ARequestThatReachedTheServerIsRepeatedOnlyWhenThatIsHarmless) {
    // The server acts on a form as soon as it has it: a late answer must not
    // make the device send the same waypoint or comment again.
    for (const auto& c : kRepeatCases) {
        SCOPED_TRACE(c.method);
        // A path for each method keeps the counts and the scripted answers of the cases apart.
        const std::string path = std::string("/late-") + c.method;
        // The first answer comes 2 s after the request, far past the 0.3 s time-out, so the client
        // gives up on a request the server already has. The second answer is used only if the
        // request is sent again.
        api.onSequence(c.method, path, {Reply::json({{"try", 1}}).after(2.0), Reply::json({{"try", 2}})});
        Request r = requestFor(c, path);
        r.timeoutSeconds = 0.3;
        Response answer = fetch(r);
        // A repeated GET again has just 0.3 s for its answer, so how it ends is left open and only
        // its count is checked.
        if (c.expectedRequests == 1) {
            ASSERT_TRUE(answer.failed());
            EXPECT_EQ(answer.error->code, http::kTimedOut);
        }
        EXPECT_EQ(api.requestCount(path), c.expectedRequests);
    }
}

TEST_F(Transport, AConnectionThatDiesUnderARequestRepeatsOnlyAHarmlessOne) {
    // A kept-alive connection that the server closes after reading the next
    // request looks, to the device, like one that died while idle. A GET may
    // go again on a new connection; a form the server may have acted on
    // must not, or the waypoint or comment would be created twice.
    api.on("GET", "/warm", Reply::json({{"ok", true}}));
    for (const auto& c : kRepeatCases) {
        SCOPED_TRACE(c.method);
        const std::string path = std::string("/dies-") + c.method;
        // The first request on this path is read and then cut off without an answer; a second one
        // would be answered.
        api.onSequence(c.method, path, {Reply::dropped(), Reply::json({{"try", 2}})});
        // Leaves an open, idle connection to the server for the next request.
        Response warm = fetch(get("/warm"));
        ASSERT_FALSE(warm.failed()) << warm.error->message;
        Request r = requestFor(c, path);
        Response answer = fetch(r);
        // Checked before the outcome, so that a form sent twice is reported even if the checks
        // below end the test.
        EXPECT_EQ(api.requestCount(path), c.expectedRequests);
        if (c.expectedRequests == 1) {
            ASSERT_TRUE(answer.failed());
            // The caller hears of a lost connection and can decide for itself, knowing that the
            // form may have been acted on.
            EXPECT_EQ(answer.error->code, http::kConnectionLost) << answer.error->message;
        } else {
            ASSERT_FALSE(answer.failed()) << answer.error->message;
            EXPECT_EQ(answer.bodyText(), R"({"try":2})");
        }
    }
}

TEST_F(Transport, AFormGoesOnlyOnAConnectionUsedMomentsAgo) {
    // A server drops a connection idle for a few seconds; a form sent on it
    // just as it does would fail as lost. A form still shares a connection
    // used moments ago (no handshake per form), but not one idle for two seconds.
    api.on("GET", "/warm", Reply::json({{"ok", true}}));
    api.on("POST", "/form", Reply::json({{"ok", true}}));
    // Taken by its position in the table. The next line stops the test if the rows are ever put in
    // another order.
    const RepeatCase& post = kRepeatCases[1];
    ASSERT_EQ(std::string(post.method), "POST");
    Response warm = fetch(get("/warm"));
    ASSERT_FALSE(warm.failed()) << warm.error->message;
    // Sent right after the first answer, while that connection is still fresh enough to share.
    Response soon = fetch(requestFor(post, "/form"));
    ASSERT_FALSE(soon.failed()) << soon.error->message;
    // A real pause, 100 ms longer than the two seconds after which a form no longer uses the
    // connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Response late = fetch(requestFor(post, "/form"));
    ASSERT_FALSE(late.failed()) << late.error->message;

    auto forms = api.requestsTo("/form");
    ASSERT_EQ(forms.size(), 2u);
    // The client's port as the server saw it. Requests on one connection share it, and a new
    // connection gets another one.
    const int warmPort = api.requestsTo("/warm").at(0).remotePort;
    // A zero would be no real port, and the comparisons below would then say nothing about
    // connections.
    ASSERT_NE(warmPort, 0);
    EXPECT_EQ(forms[0].remotePort, warmPort) << "a connection used moments ago is shared";
    EXPECT_NE(forms[1].remotePort, warmPort) << "a connection idle for seconds is not";
}

TEST_F(Transport, SlowButSteadyAnswerIsNotATimeOut) {
    // No time-out given: 30 s, far beyond this delay; one request, no retry.
    api.on("GET", "/late", Reply::json({{"ok", 1}}).after(0.2));
    Response answer = fetch(get("/late"));
    EXPECT_FALSE(answer.failed());
    EXPECT_EQ(api.requestCount("/late"), 1u);
}

TEST_F(Transport, HostileRequestsFailBeforeReachingTheNetwork) {
    // Each case spoils one thing in a request that would otherwise succeed, so the refusal can
    // only come from that one thing.
    struct Case {
        const char* what;
        std::function<void(Request&)> spoil;
    };
    const std::vector<Case> cases = {
        {"file URL", [](Request& r) { r.url = "file:///etc/passwd"; }},
        {"other scheme", [](Request& r) { r.url = "ftp://127.0.0.1/x"; }},
        {"empty URL", [](Request& r) { r.url = ""; }},
        {"relative URL", [](Request& r) { r.url = "/trips/hot/"; }},
        {"space in host", [](Request& r) { r.url = "http://exa mple.com/"; }},
        {"line break in URL", [](Request& r) { r.url += "\r\nX-Injected: 1"; }},
        {"line break in header", [](Request& r) { r.headers = {{"X-A", "1\r\nX-Injected: 1"}}; }},
        {"bad header name", [](Request& r) { r.headers = {{"Bad Name", "1"}}; }},
        {"bad method", [](Request& r) { r.method = "GE T"; }},
        {"line break in a part name", [](Request& r) {
             r.method = "POST";
             // The name goes into a header line inside the multipart body, where a line break
             // would start a new line of the caller's making.
             r.fileParts = {{"photo\r\n", "a.jpg", "image/jpeg", {}}};
         }},
    };
    // The path exists, so a request that slipped through would be answered and fail the check
    // below.
    api.on("GET", "/ok", Reply::json({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Request r = get("/ok");
        c.spoil(r);
        Response answer = fetch(r);
        ASSERT_TRUE(answer.failed());
        EXPECT_EQ(answer.error->code, http::kInvalidRequest);
    }
    // Not reset between the cases: zero here covers all of them.
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(Transport, UnacceptableStatusOrContentTypeFailsWithTheAnswerKept) {
    api.on("GET", "/html", Reply::text("<html>login</html>", "text/html"));
    api.on("GET", "/error", Reply::json({{"prompt", "no"}}, 500));
    api.on("GET", "/json", Reply::json({{"ok", 1}}).header("X", "y"));

    Request r = get("/html");
    // The server answers with text/html, which is not in the list. The body is kept, so a caller
    // can still see what came instead.
    r.acceptableContentTypes = {"application/json", "text/json"};
    Response answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kUnacceptableContentType);
    EXPECT_EQ(answer.bodyText(), "<html>login</html>");

    r = get("/error");
    // The status checked is 500, outside this range. The 500 in an earlier test passed as a
    // success because no range was set there.
    r.acceptableStatusCodes = std::make_pair(200, 299);
    answer = fetch(r);
    ASSERT_TRUE(answer.failed());
    EXPECT_EQ(answer.error->code, http::kUnacceptableStatus);
    EXPECT_EQ(answer.statusCode, 500);

    // get() returns a fresh request, so the limits set above are gone and both are given again.
    r = get("/json");
    r.acceptableStatusCodes = std::make_pair(200, 299);
    r.acceptableContentTypes = {"application/json"};
    EXPECT_FALSE(fetch(r).failed());
}

// ---- cancel, progress, concurrency ----

TEST_F(Transport, CancelledTransferDeliversNothing) {
    api.on("GET", "/hang", Reply::neverAnswers());
    api.on("GET", "/fast", Reply::json({}));
    // Completion and progress share this counter, so a callback of either kind from any of the
    // three transfers makes it differ from zero.
    int called = 0;
    http::TransferCallbacks callbacks;
    callbacks.completion = [&](Response) { ++called; };
    callbacks.downloadProgress = [&](const http::Progress&) { ++called; };

    // In flight.
    auto hanging = http::Transport::shared().start(get("/hang"), callbacks);
    // Waits until the server has the request, so the cancel meets a transfer that is truly under
    // way.
    ASSERT_TRUE(runUntil([&] { return api.requestCount("/hang") == 1; }));
    hanging->cancel();
    // A second cancel has no further effect.
    hanging->cancel();
    // Before the network thread even saw it.
    http::Transport::shared().start(get("/fast"), callbacks)->cancel();
    // After the answer arrived, with its completion already queued for the main loop.
    auto finished = http::Transport::shared().start(get("/fast"), callbacks);
    while (http::Transport::shared().activeTransfers() > 0) std::this_thread::yield();  // the loop is not pumped
    // The answer is in, but the completion waits for a loop that has not turned. A cancel made at
    // this point still has to win.
    finished->cancel();

    ASSERT_TRUE(runUntil([] { return http::Transport::shared().activeTransfers() == 0; }));
    drain();
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(hanging->isCancelled());
    // Finished means delivered, not received: the answer had arrived, but the cancel kept it from
    // being handed over.
    EXPECT_FALSE(finished->isFinished());
}

TEST_F(Transport, CancelAllDropsACompletionAlreadyOnItsWayToTheMainLoop) {
    // What a fresh start between tests relies on: an answer that arrived for
    // the one before never runs its completion in the next.
    api.on("GET", "/fast", Reply::json({}));
    int called = 0;
    http::TransferCallbacks callbacks;
    callbacks.completion = [&](Response) { ++called; };
    http::Transport::shared().start(get("/fast"), callbacks);
    while (http::Transport::shared().activeTransfers() > 0) std::this_thread::yield();  // the loop is not pumped
    // The transport counts no active transfer any more, so this call has to reach beyond its
    // active ones to the completion that is already posted.
    http::Transport::shared().cancelAll();
    drain();
    EXPECT_EQ(called, 0);
    // Transfers started afterwards complete as ever.
    http::Transport::shared().start(get("/fast"), callbacks);
    // The counter was still 0 after the drain, so reaching 1 is the work of the new transfer
    // alone.
    EXPECT_TRUE(runUntil([&] { return called == 1; }));
}

TEST_F(Transport, ReportsProgressOnTheMainLoopBeforeCompletion) {
    std::string download(1 << 20, 'd');
    api.on("POST", "/up", Reply::text(download, "application/octet-stream"));
    // 512 KiB up and 1 MiB down, so both directions have something to report.
    core::Data upload(512 * 1024, 0x5a);
    Request r = get("/up");
    r.method = "POST";
    r.fileParts = {{"file", "f.bin", "application/octet-stream", upload}};

    std::vector<http::Progress> ups, downs;
    // These flags are only ever switched on, so a single report in the wrong place or on the wrong
    // thread is remembered to the end.
    bool completed = false, progressAfterCompletion = false, offMain = false;
    http::TransferCallbacks callbacks;
    callbacks.uploadProgress = [&](const http::Progress& p) {
        ups.push_back(p);
        progressAfterCompletion |= completed;
        offMain |= !core::RunLoop::main().isMainThread();
    };
    callbacks.downloadProgress = [&](const http::Progress& p) {
        downs.push_back(p);
        progressAfterCompletion |= completed;
        offMain |= !core::RunLoop::main().isMainThread();
    };
    // fetch() puts its own completion in front and then calls this one, so the flag is set in the
    // same turn in which fetch() sees the answer.
    callbacks.completion = [&](const Response&) { completed = true; };
    Response answer = fetch(r, callbacks);
    ASSERT_FALSE(answer.failed());
    EXPECT_EQ(answer.body.size(), download.size());
    EXPECT_FALSE(progressAfterCompletion);
    EXPECT_FALSE(offMain);
    ASSERT_FALSE(ups.empty());
    ASSERT_FALSE(downs.empty());
    // The counts may stay level between two reports but must not fall.
    for (size_t i = 1; i < ups.size(); ++i) EXPECT_GE(ups[i].bytes, ups[i - 1].bytes);
    for (size_t i = 1; i < downs.size(); ++i) EXPECT_GE(downs[i].bytes, downs[i - 1].bytes);
    // More than the file's own size, because boundaries and part headers are sent and counted too.
    EXPECT_GT(ups.back().bytes, upload.size()) << "the whole multipart body was reported sent";
    EXPECT_EQ(ups.back().totalBytes, ups.back().bytes);
    EXPECT_EQ(downs.back().bytes, download.size());
    EXPECT_EQ(downs.back().totalBytes, download.size());
    EXPECT_DOUBLE_EQ(downs.back().fraction(), 1.0);
}

TEST_F(Transport, ManyTransfersAtOnceEachCompleteOnce) {
    // The answer repeats the id from the query, so each body shows which request it belongs to.
    // The short delay makes the transfers overlap.
    api.on("GET", "/item", [](const RecordedRequest& r) { return Reply::json({{"id", r.queryValue("id").value_or("")}}).after(0.05); });
    constexpr int kCount = 24;
    // Both vectors have their full size before the first start, so the callbacks write to fixed
    // slots whatever order the answers arrive in.
    std::vector<int> completions(kCount, 0);
    std::vector<std::string> bodies(kCount);
    for (int i = 0; i < kCount; ++i) {
        http::TransferCallbacks cb;
        // i is copied because the callback runs after the loop has ended; the vectors are taken by
        // reference and outlive the wait.
        cb.completion = [&, i](Response r) {
            ++completions[i];
            bodies[i] = r.bodyText();
        };
        http::Transport::shared().start(get("/item?id=" + std::to_string(i)), cb);
    }
    // A transfer leaves the active list just before its completion is posted.
    ASSERT_TRUE(runUntil(
        [&] {
            return http::Transport::shared().activeTransfers() == 0 &&
                   std::all_of(std::begin(completions), std::end(completions), [](int n) { return n > 0; });
        },
        20));
    // Lets a surplus completion run, so that it would show as a 2 in the counts.
    drain();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(completions[i], 1);
        EXPECT_EQ(bodies[i], Json({{"id", std::to_string(i)}}).dump());
    }
}

TEST_F(Transport, CallbacksAreReleasedAfterDelivery) {
    api.on("GET", "/x", Reply::json({}));
    // The weak pointer watches the token without holding it, so it expires as soon as the last
    // copy of the callback is gone.
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> weak = token;
    http::TransferCallbacks cb;
    cb.completion = [token](Response) {};
    // From here on only the copy inside the completion keeps the token alive.
    token.reset();
    auto transfer = http::Transport::shared().start(get("/x"), cb);
    // Clears the test's own copy of the callbacks, which leaves just the transport's. The transfer
    // handle is kept on purpose: the callbacks have to go at delivery, not when the handle does.
    cb = {};
    ASSERT_TRUE(runUntil([&] { return transfer->isFinished(); }));
    EXPECT_TRUE(weak.expired()) << "a finished transfer must not keep what its callbacks captured";
}

}  // namespace
