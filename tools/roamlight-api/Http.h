#pragma once
// The stand-in's own view of one HTTP exchange, free of the HTTP library so
// that route files compile without it: a decoded request, an answer, and the
// router that picks a handler by method and path pattern.
//
// Patterns are API paths without the leading "/" (the app's own form:
// "trips/{id}/waypoints/"). A segment "{id}" matches an unsigned decimal
// number of at most 20 digits, "{name}" any one non-empty segment, and a
// last segment "{rest...}" everything that is left (one segment or more).
// Captured texts arrive in Request::params in pattern order. A trailing "/"
// is optional on both sides (the app sends "message/<id>" without one).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace standin {

class OpenFile;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct UploadPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

struct Request {
    std::string method;
    std::string path;  // percent-decoded, without leading "/" and without the query
    Pairs query;
    Pairs form;  // URL-encoded body, or multipart parts without a file name
    Pairs headers;
    Pairs cookies;
    std::vector<UploadPart> files;  // multipart parts with a file name
    std::string body;               // raw body of anything that is not a form
    std::vector<std::string> params;
    uint64_t userId = 0;  // the signed-in user, 0 when none
    std::string clientAddress;  // who sent it (every loopback address is one: this machine)
    std::string baseUrl;  // "http://127.0.0.1:<port>", for URLs in answers

    std::optional<std::string> queryValue(std::string_view name) const;
    std::optional<std::string> formValue(std::string_view name) const;
    std::optional<std::string> header(std::string_view name) const;  // any case
    std::optional<std::string> cookie(std::string_view name) const;
    // A form field, else a query item of that name.
    std::optional<std::string> value(std::string_view name) const;
    const UploadPart* file(std::string_view name) const;
    // params[i] read as an id; 0 when absent or not a number.
    uint64_t idParam(size_t i) const;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    Pairs headers;
    // A file whose parts a "Range" request may ask for (see withRange).
    bool ranges = false;
    // A file on the disk sent in place of `body`: its bytes from fileOffset,
    // fileLength of them, read as the answer is written.
    std::shared_ptr<OpenFile> openFile;
    uint64_t fileOffset = 0, fileLength = 0;

    // How many bytes the answer sends.
    uint64_t size() const { return openFile ? fileLength : body.size(); }

    static Answer json(const Json& value, int status = 200);
    // The API's error shape: {"error_code": code, "prompt": text}.
    static Answer error(int status, int errorCode, std::string prompt);
    static Answer bytes(std::string body, std::string contentType);
    // A file: like bytes(), and a request may ask for a part of it. It names
    // its version for a resumed download ("If-Range"): a strong "ETag", a
    // digest of its bytes (a changed file gets another), and, given the
    // file's modification time (seconds since 1970), "Last-Modified" while
    // that lies a second or more in the past (a file may change again within
    // its second, which the date cannot tell).
    static Answer file(std::string body, std::string contentType, std::optional<double> modified = std::nullopt);
    // The same of an open file, whose bytes are read only as they are sent;
    // nullopt when it cannot be read through for its tag.
    static std::optional<Answer> file(std::shared_ptr<OpenFile> file, std::string contentType);
    static Answer html(std::string body) { return bytes(std::move(body), "text/html; charset=utf-8"); }
};

// The answer to a request with the "Range" header `range` (none: the
// answer as it is). Only a 200 file answer is cut: "bytes=N-", "bytes=N-M"
// and "bytes=-N" (the last N) give 206 with its "Content-Range"; a start at
// or past the end gives 416 with "Content-Range: bytes */<size>". A header
// of another form (several ranges, other units, no numbers, backwards) is
// ignored: the whole file, 200, as HTTP allows; so is every "Range" of an
// answer that is no file. The server sees every value as sent (the HTTP
// library would refuse some before any route). Files say "Accept-Ranges: bytes".
// With "If-Range" (`ifRange`) the range is cut only while its validator is
// the file's own: its "ETag" compared strongly (a weak tag never matches)
// or its "Last-Modified" date exactly. Another validator means the client's
// part came from another version of the file: the whole file, 200.
Answer withRange(Answer answer, const std::optional<std::string>& range,
                 const std::optional<std::string>& ifRange = std::nullopt);

// An HTTP date ("Tue, 15 Dec 2026 08:55:54 GMT") of seconds since 1970,
// in English whatever the process's locale.
std::string httpDate(double secondsSince1970);

// The bytes of a refusal written before any route saw the request (408,
// 413, 431, 503; others as 400's reason), ending the connection.
std::string closingAnswerBytes(const Answer& answer);

// 404 "No such user".
Answer noUser();

// Text made safe inside HTML ("<", ">", "&" and '"' as entities).
std::string escapeHtml(const std::string& text);

// Error codes of the answers (the app reads "error_code").
inline constexpr int kErrorBadRequest = 40000;
inline constexpr int kErrorNotSignedIn = 40100;
// A session ended on another device (its password changed there): the
// answer to every request still carrying it but a public form's.
inline constexpr int kErrorSessionEnded = 40101;
inline constexpr const char* kSessionEndedByPassword = "password";
inline constexpr int kErrorWrongPassword = 40011;
inline constexpr int kErrorForbidden = 40300;
inline constexpr int kErrorNotFound = 40400;
inline constexpr int kErrorWaypointGone = 40040;
// A waypoint deleted twice (or never there): the app then removes it as deleted.
inline constexpr int kErrorWaypointAlreadyDeleted = 40054;
inline constexpr int kErrorTooLarge = 41300;
// A text longer than the app lets its user write.
inline constexpr int kErrorTextTooLong = 40013;
// Too many failed password checks: try again later ("Retry-After").
inline constexpr int kErrorTooManyTries = 42900;
// Comments or messages sent faster than a person writes: try again later ("Retry-After").
inline constexpr int kErrorWritingTooFast = 42901;
inline constexpr int kErrorKeyTaken = 40900;
// An edit made before the one stored (another device's later edit came
// first): refused, and the answer holds the stored copy.
inline constexpr int kErrorNewerEditStored = 40901;
inline constexpr int kErrorNameTaken = 40022;
inline constexpr int kErrorTooSlow = 40800;
inline constexpr int kErrorTooMany = 50300;

enum class Access { Public, SignedIn };

using Handler = std::function<Answer(Request&)>;

struct Route {
    std::string method;
    std::string pattern;
    Access access = Access::Public;
    Handler handler;
};

class Router {
public:
    // Later additions of the same method and pattern replace earlier ones.
    void add(std::string method, std::string pattern, Access access, Handler handler);
    void get(std::string pattern, Access access, Handler handler) { add("GET", std::move(pattern), access, std::move(handler)); }
    void post(std::string pattern, Access access, Handler handler) { add("POST", std::move(pattern), access, std::move(handler)); }

    // The route for the method and path with its captures; HEAD finds GET routes.
    const Route* find(std::string_view method, std::string_view path, std::vector<std::string>& params) const;
    // Whether any method has a route for the path (405 instead of 404).
    bool knowsPath(std::string_view path) const;
    const std::vector<Route>& routes() const { return routes_; }

private:
    static bool matches(std::string_view pattern, std::string_view path, std::vector<std::string>& params);
    std::vector<Route> routes_;
};

}  // namespace standin
