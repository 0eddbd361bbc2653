/*
 * Turns what libcurl hands over into a transfer's Response, its download file and its progress
 * reports. onHeader gathers a header block and, at the blank line ending a final answer, takes the
 * cookies, opens the download file and checks the announced length. onBody comes after that and
 * relies on toFile, fd and resumeOffset being settled. A callback that refuses leaves its reason
 * in State::abort for Transport::finishAttempt, except when the transfer was cancelled. Progress
 * goes from onProgress through queueProgress to the main loop, with progressMutex guarding the
 * figures both threads touch.
 */
#include "platform/http/TransferState.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"

// The libcurl callbacks of the transport. They run on the network thread,
// inside curl_multi_perform, and write only to their own transfer's State.
namespace http::detail {

namespace fs = std::filesystem;
using Abort = Transfer::State::Abort;

namespace {

// Beyond this an answer's headers are hostile or broken, not useful.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// "bytes 100-199/300" -> (100, 300); total nullopt when "*".
std::optional<std::pair<uint64_t, std::optional<uint64_t>>> parseContentRange(const std::string& value) {
    std::string_view v = core::trimAsciiSpacesAndTabs(value);
    if (v.substr(0, 6) != "bytes ") return std::nullopt;
    v.remove_prefix(6);
    auto dash = v.find('-');
    auto slash = v.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<uint64_t> {
        // Nineteen digits at most always fit in 64 bits, so stoull cannot throw through libcurl's
        // C code.
        if (s.empty() || s.size() > 19 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        return std::stoull(std::string(s));
    };
    auto first = number(v.substr(0, dash));
    if (!first) return std::nullopt;
    std::string_view totalText = v.substr(slash + 1);
    // A total that is not a number also becomes nullopt, the same as "*": the size is then
    // unknown.
    std::optional<uint64_t> total = totalText == "*" ? std::nullopt : number(totalText);
    return std::make_pair(*first, total);
}

void reportProgress(Transfer::State* raw, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto st = raw->shared_from_this();
    // launch sets lastUl and lastDl to -1, so a first figure of 0 counts as a change; the last
    // test drops it while no total is known.
    if (ulnow != st->lastUl && st->callbacks.uploadProgress && (ulnow > 0 || ultotal > 0)) {
        Progress p{static_cast<uint64_t>(ulnow),
                   ultotal > 0 ? std::optional<uint64_t>(static_cast<uint64_t>(ultotal)) : std::nullopt};
        queueProgress(st, true, p);
    }
    if (dlnow != st->lastDl && st->callbacks.downloadProgress && st->finalHeaders && (dlnow > 0 || dltotal > 0)) {
        // libcurl counts only this attempt's bytes: with 100 already on disk, 50 of 200 is
        // reported as 150 of 300.
        uint64_t base = st->toFile ? st->resumeOffset : 0;
        Progress p{base + static_cast<uint64_t>(dlnow),
                   dltotal > 0 ? std::optional<uint64_t>(base + static_cast<uint64_t>(dltotal)) : std::nullopt};
        queueProgress(st, false, p);
    }
    st->lastUl = ulnow;
    st->lastDl = dlnow;
}

// What a later request for the rest may send as "If-Range": a strong ETag
// (a weak one may not be used there), else the Last-Modified date.
std::optional<std::string> resumeValidatorOf(const HeaderList& headers) {
    if (auto etag = headerValue(headers, "ETag")) {
        std::string_view t = core::trimAsciiSpacesAndTabs(*etag);
        // A weak tag such as W/"a" fails the first-character test and falls through to the date.
        // Line breaks are refused because the text later goes into a request header.
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && !hasLineBreakOrNul(t)) return std::string(t);
    }
    if (auto modified = headerValue(headers, "Last-Modified")) {
        std::string_view t = core::trimAsciiSpacesAndTabs(*modified);
        if (!t.empty() && !hasLineBreakOrNul(t)) return std::string(t);
    }
    return std::nullopt;
}

core::Status keepResumeValidator(const fs::path& temp, const HeaderList& headers) {
    auto validator = resumeValidatorOf(headers);
    // An older validator must go too, or a later request would continue this part under another
    // answer's version.
    if (!validator) return core::removeItem(resumeValidatorPath(temp));
    return core::writeAtomically(resumeValidatorPath(temp), *validator);
}

// Opens the download file once the final answer's headers are known.
bool prepareDownloadFile(Transfer::State* st) {
    const Request& r = st->request;
    int status = st->response.statusCode;
    if (status < 200 || status > 299) return true;  // error pages stay in memory
    fs::path temp = r.effectiveTemporaryPath();
    std::optional<uint64_t> total;
    if (status == 206) {
        auto range = parseContentRange(headerValue(st->response.headers, "Content-Range").value_or(""));
        // The rest must start exactly where the part ends. With 100 bytes on disk, "bytes
        // 100-199/300" is taken and "bytes 0-299/300" refused, as its bytes would land at the
        // wrong place.
        if (st->resumeOffset == 0 || !range || range->first != st->resumeOffset) {
            st->abort = Abort::BadRange;
            st->abortMessage = "The server answered a range that was not asked for";
            return false;
        }
        total = range->second;
    } else {
        st->resumeOffset = 0;  // the whole file comes again
        if (auto length = headerValue(st->response.headers, "Content-Length")) {
            std::string_view t = core::trimAsciiSpacesAndTabs(*length);
            // A length that does not pass leaves the total unknown, and finishAttempt then skips
            // its size comparison.
            if (!t.empty() && t.size() < 20 &&
                std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                total = std::stoull(std::string(t));
        }
    }
    std::error_code ec;
    // The error code is not read: if the folder is missing, the open below fails and reports it.
    if (temp.has_parent_path()) fs::create_directories(temp.parent_path(), ec);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (st->resumeOffset == 0 ? O_TRUNC : 0);
    st->fd = ::open(temp.c_str(), flags, 0644);
    // Cuts whatever lies past the offset, so the seek to the end lands on resumeOffset and the
    // first write continues there; for a fresh file both are 0.
    if (st->fd < 0 || ::ftruncate(st->fd, static_cast<off_t>(st->resumeOffset)) != 0 ||
        ::lseek(st->fd, 0, SEEK_END) < 0) {
        st->abort = Abort::FileError;
        st->abortMessage = "Cannot write " + temp.string() + ": " + std::strerror(errno);
        st->closeFile();
        return false;
    }
    // A fresh part gets its answer's validator before its first byte, so a
    // part on disk never sits beside another answer's validator.
    if (r.allowResumeForFileDownloads && st->resumeOffset == 0) {
        auto kept = keepResumeValidator(temp, st->response.headers);
        if (!kept) {
            st->abort = Abort::FileError;
            st->abortMessage = kept.error().message;
            st->closeFile();
            return false;
        }
    }
    // Set only once the file is ready: from here onBody writes to fd, and the limit and progress
    // count resumeOffset.
    st->toFile = true;
    st->response.expectedFileSize = total;
    return true;
}

// An answer past its limit: the transfer stops before the body grows further.
bool overLimit(Transfer::State* st, uint64_t bytes) {
    // An answer of exactly the limit passes; one byte more stops it.
    if (bytes <= st->request.effectiveMaxBodyBytes()) return false;
    st->abort = Abort::BodyTooLarge;
    return true;
}

}  // namespace

void queueProgress(const std::shared_ptr<Transfer::State>& st, bool upload, Progress value) {
    bool post = false;
    {
        std::lock_guard lock(st->progressMutex);
        if (upload) {
            st->up = value;
            // Figures 10, 20 and 30 arriving before the main loop runs post one task, which
            // reports 30.
            post = !st->upQueued;
            st->upQueued = true;
        } else {
            st->down = value;
            post = !st->downQueued;
            st->downQueued = true;
        }
    }
    if (!post) return;
    core::dispatchMain([st, upload, generation = cancelAllGeneration().load()] {
        Progress p;
        {
            std::lock_guard lock(st->progressMutex);
            // The value is taken and the flag cleared under one lock, so a figure arriving later
            // posts a new task and is not lost. The caller's block runs after the lock is
            // released.
            p = upload ? st->up : st->down;
            (upload ? st->upQueued : st->downQueued) = false;
        }
        if (st->cancelled || st->finished || cancelAllGeneration().load() != generation) return;
        auto& cb = upload ? st->callbacks.uploadProgress : st->callbacks.downloadProgress;
        if (cb) cb(p);
    });
}

int onProgress(void* userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* st = static_cast<Transfer::State*>(userdata);
    if (st->cancelled) return 1;
    // libcurl also calls this while nothing moves. Only changed figures may touch the activity
    // time, or a stalled transfer would not reach its time-out.
    if (dlnow != st->lastDl || ulnow != st->lastUl) {
        st->touch();
        reportProgress(st, dltotal, dlnow, ultotal, ulnow);
    }
    return 0;
}

std::atomic<uint64_t>& cancelAllGeneration() {
    // Never destroyed: a posted task may read it during exit.
    static auto* generation = new std::atomic<uint64_t>(0);
    return *generation;
}

int onConnectionReady(void* userdata, char*, char*, int, int) {
    auto* st = static_cast<Transfer::State*>(userdata);
    // launch resets the count for each attempt: the first connection makes it 1 and passes, a
    // second makes it 2 and is refused before the request goes out again.
    if (++st->connectionsUsed == 1) return CURL_PREREQFUNC_OK;
    st->abort = Abort::SentAgain;
    return CURL_PREREQFUNC_ABORT;
}

size_t onHeader(char* buffer, size_t size, size_t count, void* userdata) {
    auto* st = static_cast<Transfer::State*>(userdata);
    size_t n = size * count;
    // Adds up over all header blocks of the attempt, interim ones included; only launch resets it.
    st->headerBytes += n;
    if (st->headerBytes > kMaxHeaderBytes) {
        st->abort = Abort::HeadersTooLarge;
        return 0;
    }
    st->touch();
    std::string_view line(buffer, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A status line opens a new block, so headers of an interim answer (a 100 before the 200) do
    // not mix with the final ones.
    if (line.substr(0, 5) == "HTTP/") {
        st->response.headers.clear();
        st->finalHeaders = false;
        // "HTTP/1.1 200 OK": the number after the first space.
        auto space = line.find(' ');
        int code = 0;
        // "HTTP/2 204" gives 2, 20, 204. Without a space the code stays 0, and the blank line is
        // then not taken as the end of a final answer.
        for (size_t i = space == std::string_view::npos ? line.size() : space + 1;
             i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && code < 1000; ++i)
            code = code * 10 + (line[i] - '0');
        st->response.statusCode = code;
    } else if (line.empty()) {
        // Below 200 the answer is interim, and another status line is still to come.
        if (st->response.statusCode >= 200) {
            st->finalHeaders = true;
            // Without a store the cookies are only parsed for the Response. Redirect answers pass
            // here too, each with its own hop's URL.
            if (st->cookies) {
                st->response.cookies = st->cookies->setCookiesFromHeaders(st->response.headers, st->currentUrl);
            } else {
                st->response.cookies =
                    Cookie::cookiesFromHeaders(st->response.headers, st->currentUrl, core::RunLoop::main().now());
            }
            // Must run before the length check, which uses the toFile and resumeOffset settled
            // here. A redirect's body is kept out of the file.
            if (st->isFileDownload() && !isRedirect(st->response.statusCode) && !prepareDownloadFile(st)) return 0;
            // A plain (not encoded) body announces its length: refuse it before it comes.
            auto length = headerValue(st->response.headers, "Content-Length");
            const int status = st->response.statusCode;
            // These answers may name a length without sending that body, or are only a step to the
            // next URL.
            const bool bodyFollows = st->currentMethod != "HEAD" && status != 204 && status != 304 && !isRedirect(status);
            if (length && bodyFollows && !headerValue(st->response.headers, "Content-Encoding")) {
                const std::string_view t = core::trimAsciiSpacesAndTabs(*length);
                uint64_t announced = 0;
                auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), announced);
                // With 100 bytes on disk and 200 announced, 300 is held against the limit. A
                // length that is malformed or overflows is passed over, leaving onBody's count to
                // enforce it.
                if (ec == std::errc() && end == t.data() + t.size() &&
                    overLimit(st, (st->toFile ? st->resumeOffset : 0) + announced))
                    return 0;
            }
        }
    } else if ((line.front() == ' ' || line.front() == '\t') && !st->response.headers.empty()) {
        // "X-A: one" followed by an indented "two" becomes "one two".
        st->response.headers.back().second +=
            " " + std::string(core::trimAsciiSpacesAndTabs(line));  // folded continuation line
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon, so a URL in the value keeps its own. A line without a colon
        // is skipped.
        st->response.headers.emplace_back(std::string(core::trimAsciiSpacesAndTabs(line.substr(0, colon))),
                                          std::string(core::trimAsciiSpacesAndTabs(line.substr(colon + 1))));
    }
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* userdata) {
    auto* st = static_cast<Transfer::State*>(userdata);
    size_t n = size * count;
    st->touch();
    st->bodyBytes += n;
    // Checked before storing, so the piece that crosses the limit reaches neither disk nor memory.
    if (overLimit(st, (st->toFile ? st->resumeOffset : 0) + st->bodyBytes)) return 0;
    if (st->toFile) {
        const char* p = data;
        size_t left = n;
        while (left > 0) {
            // write may take fewer bytes than asked or be interrupted by a signal; the loop goes
            // on from where it stopped.
            ssize_t w = ::write(st->fd, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                st->abort = Abort::FileError;
                st->abortMessage = std::string("Cannot write the download: ") + std::strerror(errno);
                return 0;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        return n;
    }
    // A file download's error pages and redirect bodies also end up here, as toFile is still false
    // for them.
    st->response.body.insert(st->response.body.end(), data, data + n);
    return n;
}

}  // namespace http::detail
