/*
 * Reads fields out of a decoded request, picks its handler by path pattern, and builds the answer,
 * down to cutting a file to the bytes asked for. Router::find tries the routes in the order they
 * were added and fills the captured texts, which Request::idParam reads by position. The two file
 * builders set `ranges` and the version headers that withRange tests, so withRange has to run on
 * an answer already built. It cuts either `body` or the window of an open file.
 */
#include "tools/roamlight-api/Http.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/OpenFile.h"

namespace standin {

namespace {

// The first match wins, so of a name sent twice the earlier value is returned. An empty value is
// still a value; only a missing name gives nullopt.
std::optional<std::string> find(const Pairs& pairs, std::string_view name, bool anyCase) {
    for (const auto& [k, v] : pairs) {
        if (k.size() != name.size()) continue;
        // The size test above keeps std::equal inside `name`. The casts are needed because
        // std::tolower is undefined for a negative char.
        bool same = anyCase ? std::equal(k.begin(), k.end(), name.begin(),
                                         [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                                     std::tolower(static_cast<unsigned char>(b)); })
                            : k == name;
        if (same) return v;
    }
    return std::nullopt;
}

bool isNumber(std::string_view s) {
    return !s.empty() && s.size() <= 20 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next "/"-separated segment of `text`, consumed; the segment keeps no slash.
std::string_view takeSegment(std::string_view& text) {
    // "trips/12" gives "trips" and leaves "12"; "trips/" and "trips" both leave nothing, which is
    // what makes one trailing slash optional in matches().
    auto slash = text.find('/');
    std::string_view segment = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    return segment;
}

}  // namespace

std::optional<std::string> Request::queryValue(std::string_view name) const { return find(query, name, false); }
std::optional<std::string> Request::formValue(std::string_view name) const { return find(form, name, false); }
std::optional<std::string> Request::header(std::string_view name) const { return find(headers, name, true); }
std::optional<std::string> Request::cookie(std::string_view name) const { return find(cookies, name, false); }

std::optional<std::string> Request::value(std::string_view name) const {
    // A form field that is present but empty still hides the query item of that name.
    if (auto v = formValue(name)) return v;
    return queryValue(name);
}

const UploadPart* Request::file(std::string_view name) const {
    for (const auto& part : files)
        if (part.name == name) return &part;
    return nullptr;
}

uint64_t Request::idParam(size_t i) const {
    if (i >= params.size()) return 0;
    Json text = params[i];
    return core::toId(&text);
}

Answer Answer::json(const Json& value, int status) {
    Answer a;
    a.status = status;
    // The replace handler puts U+FFFD for invalid UTF-8, where the default one would throw on a
    // stray byte in a text.
    a.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return a;
}

Answer Answer::error(int status, int errorCode, std::string prompt) {
    return json(Json{{"error_code", errorCode}, {"prompt", std::move(prompt)}}, status);
}

Answer Answer::bytes(std::string body, std::string contentType) {
    Answer a;
    a.body = std::move(body);
    a.contentType = std::move(contentType);
    return a;
}

namespace {

// A file's headers: its tag (the digest of its bytes) and its date.
void tagFile(Answer& a, const std::string& digest, std::optional<double> modified) {
    a.ranges = true;
    a.headers.emplace_back("ETag", "\"" + digest + "\"");
    // The file's time is the system's, not the main loop's (a test's virtual clock).
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (modified && *modified <= now - 1)
        a.headers.emplace_back("Last-Modified", httpDate(*modified));
}

}  // namespace

Answer Answer::file(std::string body, std::string contentType, std::optional<double> modified) {
    Answer a = bytes(std::move(body), std::move(contentType));
    tagFile(a, core::md5Hex(a.body), modified);
    return a;
}

std::optional<Answer> Answer::file(std::shared_ptr<OpenFile> file, std::string contentType) {
    if (!file) return std::nullopt;
    const std::string digest = file->digest();
    if (digest.empty()) return std::nullopt;
    Answer a = bytes(std::string(), std::move(contentType));
    tagFile(a, digest, file->modifiedSeconds());
    a.fileLength = file->size();
    a.openFile = std::move(file);
    return a;
}

std::string httpDate(double secondsSince1970) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Floor, not truncation: -0.5 becomes -1, the last second of 1969, where a plain cast would
    // give 0.
    const auto t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm gmt{};
    gmtime_r(&t, &gmt);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[gmt.tm_wday % 7], gmt.tm_mday,
                  kMonths[gmt.tm_mon % 12], gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec);
    return text;
}

namespace {

// The reason phrases of the answers written without the HTTP library.
const char* reasonPhrase(int status) {
    switch (status) {
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Bad Request";
    }
}

}  // namespace

// Writes status, type, length and `body` only; entries of Answer::headers and an open file's bytes
// do not go out this way.
std::string closingAnswerBytes(const Answer& answer) {
    return "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) +
           "\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
           "\r\nConnection: close\r\n\r\n" + answer.body;
}

namespace {

// Digits only, at most 18 of them (no sign, no overflow); nullopt otherwise.
std::optional<uint64_t> rangeNumber(std::string_view text) {
    // Eighteen nines are below 2^63, so the sum below cannot wrap.
    if (text.empty() || text.size() > 18) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
}

// Whether an "If-Range" validator names this version of the file.
bool isThisVersion(const Answer& answer, const std::string& ifRange) {
    const std::string validator = core::trimWhitespace(ifRange);
    if (validator.empty() || validator.starts_with("W/")) return false;
    // A leading quote marks an entity tag; anything else is compared as a date, text against text.
    // A file too recently changed to carry a date matches none and is sent whole.
    const char* header = validator.front() == '"' ? "ETag" : "Last-Modified";
    for (const auto& [name, value] : answer.headers)
        if (name == header) return value == validator;
    return false;
}

}  // namespace

Answer withRange(Answer answer, const std::optional<std::string>& range, const std::optional<std::string>& ifRange) {
    if (!answer.ranges) return answer;
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    if (!range || answer.status != 200) return answer;
    if (ifRange && !isThisVersion(answer, *ifRange)) return answer;
    // One "bytes=first-last" span; anything else gets the whole body.
    const std::string trimmed = core::trimWhitespace(*range);
    std::string_view asked = trimmed;
    if (!asked.starts_with("bytes=")) return answer;
    asked.remove_prefix(6);
    const auto dash = asked.find('-');
    if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos) return answer;
    const uint64_t size = answer.size();
    // "0-99" gives 0 and 99, "-200" no first, "900-" no last. An empty side and a malformed one
    // both come out as nullopt, so the branches below use the place of the dash to tell them
    // apart.
    const auto first = rangeNumber(asked.substr(0, dash)), last = rangeNumber(asked.substr(dash + 1));
    uint64_t from = 0, to = size == 0 ? 0 : size - 1;
    if (first) {
        from = *first;
        if (last) {
            if (*last < *first) return answer;
            to = std::min(*last, to);
        } else if (dash + 1 != asked.size()) {
            return answer;
        }
    } else if (dash == 0 && last && *last > 0) {
        // Of 1000 bytes, "-200" starts at 800; "-5000" starts at 0, as the subtraction would wrap.
        from = *last >= size ? 0 : size - *last;  // the last N bytes
    } else {
        return answer;
    }
    // An empty file is refused for any well-formed span, since even 0 is not below its size. Past
    // this test from <= to < size holds, so the length to - from + 1 is at least 1.
    if (from >= size) {
        Answer refused = Answer::error(416, 41600, "The range starts past the end of the file");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    answer.status = 206;
    answer.headers.emplace_back("Content-Range",
                                "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
    // For 800 to 999 an open file only has its window moved: offset up by 800, length 200. Nothing
    // is read here.
    if (answer.openFile) {
        answer.fileOffset += from;
        answer.fileLength = to - from + 1;
    } else {
        answer.body = answer.body.substr(from, to - from + 1);
    }
    return answer;
}

void Router::add(std::string method, std::string pattern, Access access, Handler handler) {
    for (auto& route : routes_) {
        if (route.method == method && route.pattern == pattern) {
            // Replaced in place, so the route keeps its rank in the order find() tries them.
            route.access = access;
            route.handler = std::move(handler);
            return;
        }
    }
    routes_.push_back(Route{std::move(method), std::move(pattern), access, std::move(handler)});
}

// "trips/{id}/waypoints/" against "trips/12/waypoints" captures "12" and ends with both sides
// empty. After a failure `params` may still hold captures of the segments that did match.
bool Router::matches(std::string_view pattern, std::string_view path, std::vector<std::string>& params) {
    params.clear();
    while (true) {
        bool patternDone = pattern.empty(), pathDone = path.empty();
        if (patternDone || pathDone) return patternDone && pathDone;
        std::string_view want = takeSegment(pattern);
        // Takes the remaining path whole, slashes included, so it is tested before a segment is
        // cut from `path`. A pattern that goes on after it never matches.
        if (want == "{rest...}") {
            if (path.empty()) return false;
            params.emplace_back(path);
            return pattern.empty();
        }
        std::string_view have = takeSegment(path);
        // Tested before the general "{name}" form, which would accept "{id}" too and let other
        // texts than numbers through.
        if (want == "{id}") {
            if (!isNumber(have)) return false;
            params.emplace_back(have);
        } else if (want.size() > 2 && want.front() == '{' && want.back() == '}') {
            if (have.empty()) return false;
            params.emplace_back(have);
        } else if (want != have) {
            return false;
        }
    }
}

const Route* Router::find(std::string_view method, std::string_view path, std::vector<std::string>& params) const {
    std::string_view wanted = method == "HEAD" ? std::string_view("GET") : method;
    // Where two patterns fit a path, the one added first wins. The pointer leads into routes_, so
    // a later add() may invalidate it.
    for (const auto& route : routes_)
        if (route.method == wanted && matches(route.pattern, path, params)) return &route;
    return nullptr;
}

bool Router::knowsPath(std::string_view path) const {
    std::vector<std::string> ignored;
    for (const auto& route : routes_)
        if (matches(route.pattern, path, ignored)) return true;
    return false;
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    // One pass over the input, so the "&" of an entity just written is not escaped again; escaping
    // the result a second time would turn "&lt;" into "&amp;lt;".
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

Answer noUser() { return Answer::error(404, kErrorNotFound, "No such user"); }

}  // namespace standin
