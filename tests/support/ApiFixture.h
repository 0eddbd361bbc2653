#pragma once
// A real HTTP server for networking tests: cpp-httplib on 127.0.0.1 with a
// free port, one per test. Routes (method and exact path) answer canned
// replies: JSON or any body, any status, headers and cookies, after a delay,
// cut short, dropped, raw bytes, or never. Every request is recorded (method,
// path, query, headers, cookies, form fields, multipart parts with their
// bytes, body) before it is answered, so tests can wait for it and assert
// what was sent. Unrouted requests get a 404 JSON answer (and are recorded).
// Thread-safe; replies run on the server's own threads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace rltest {

// A base URL where nothing listens: a request to it is refused at once, with
// no name lookup, so a test whose images or probes must fail neither waits
// for a resolver nor reaches a real host.
inline constexpr const char* kNoServer = "http://127.0.0.1:1";

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded, without the query
    std::string target;  // as sent: path and query, still escaped
    std::string query;   // as sent, without "?"
    Pairs queryItems;    // decoded
    Pairs headers;
    Pairs cookies;       // from the "Cookie" header
    Pairs formFields;    // URL-encoded body, or multipart parts without a file name
    std::vector<RecordedPart> parts;  // every multipart part
    std::string body;    // raw body (empty for multipart)
    int remotePort = 0;  // the client's end: requests on one kept-alive connection share it

    std::optional<std::string> header(std::string_view name) const;  // any case
    std::optional<std::string> queryValue(std::string_view name) const;
    std::optional<std::string> formValue(std::string_view name) const;
    std::optional<std::string> cookie(std::string_view name) const;
    const RecordedPart* part(std::string_view name) const;
};

class ApiFixture {
public:
    struct Reply {
        enum class Kind {
            Normal,
            Truncated,     // announces the whole body, sends `truncateAfter` bytes, closes
            Dropped,       // closes the connection without a byte of answer
            Raw,           // sends `rawBytes` as they are, then closes
            NeverAnswers,  // keeps the connection silent until the fixture stops
        };
        int statusCode = 200;
        std::string body;
        std::string contentType = "application/json";
        Pairs headers;
        double delaySeconds = 0;
        Kind kind = Kind::Normal;
        size_t truncateAfter = 0;
        std::string rawBytes;
        bool honourRanges = false;

        static Reply json(const Json& value, int status = 200);
        static Reply text(std::string body, std::string contentType = "text/plain", int status = 200);
        static Reply withStatus(int status, std::string body = "");
        static Reply redirect(std::string location, int status = 302);
        static Reply dropped();
        static Reply neverAnswers();
        static Reply raw(std::string bytes);

        Reply& header(std::string name, std::string value);
        Reply& cookie(std::string setCookie);  // one "Set-Cookie" value
        Reply& after(double seconds);          // delay before answering
        Reply& truncatedAfter(size_t bytes);
        // Answers "Range: bytes=N-" with 206 (416 past the end), unless an
        // "If-Range" names another validator than the reply's "ETag" or
        // "Last-Modified" header: then the whole body, 200.
        Reply& ranges();
    };
    using Handler = std::function<Reply(const RecordedRequest&)>;

    ApiFixture();
    ~ApiFixture();
    ApiFixture(const ApiFixture&) = delete;
    ApiFixture& operator=(const ApiFixture&) = delete;

    int port() const;
    std::string baseUrl() const;                       // "http://127.0.0.1:<port>"
    std::string url(std::string_view pathAndQuery) const;  // base + path ("/" added when missing)

    // The same reply every time.
    void on(std::string method, std::string path, Reply reply);
    // Replies in order; the last one repeats.
    void onSequence(std::string method, std::string path, std::vector<Reply> replies);
    // A reply computed from the request.
    void on(std::string method, std::string path, Handler handler);
    // Called on a server thread with the request's method and path once its
    // answer has been written (benchmarks time the client from there).
    void onAnswered(std::function<void(const std::string& method, const std::string& path)> hook);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view path) const;
    size_t requestCount() const;
    size_t requestCount(std::string_view path) const;
    // The last recorded request; an empty record when there is none.
    RecordedRequest lastRequest() const;
    void clearRequests();

    // Stops listening and releases every held connection (a dead server).
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rltest
