#pragma once
// Private to the transport (Transport.cpp and TransferCallbacks.cpp): the
// state of one transfer and the libcurl callbacks that fill it in on the
// network thread. Nothing outside platform/http includes this header.
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "platform/http/CachedAnswer.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Transport.h"

namespace http {

struct Transfer::State : std::enable_shared_from_this<Transfer::State> {
    // Why the transport itself stopped an attempt (libcurl only sees a refusal).
    enum class Abort { None, Timeout, HeadersTooLarge, FileError, BadRange, BodyTooLarge, SentAgain };

    uint64_t id = 0;
    Request request;
    TransferCallbacks callbacks;
    std::shared_ptr<CookieStorage> cookies;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};  // main loop only

    // Network thread only.
    CURL* easy = nullptr;
    bool inMulti = false;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::string formBody;
    std::string currentUrl;
    std::string currentMethod;
    bool dropBody = false;
    int redirects = 0;
    // Connections the attempt's request was handed to: libcurl sends it
    // again on a new one by itself when a reused one dies before answering.
    int connectionsUsed = 0;
    int timeoutRetries = 0;
    bool restartedAfterRangeRefusal = false;
    int cachePolicy = 0;
    std::optional<CachedAnswer> cached;  // for revalidation and fall-back
    bool revalidating = false;
    Response response;
    size_t headerBytes = 0;
    bool finalHeaders = false;
    Abort abort = Abort::None;
    std::string abortMessage;
    std::chrono::steady_clock::time_point lastActivity;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    int fd = -1;
    bool toFile = false;
    uint64_t resumeOffset = 0;
    uint64_t bodyBytes = 0;  // of this attempt, decoded
    curl_off_t lastUl = -1, lastDl = -1;

    // Shared with the main loop.
    std::mutex progressMutex;
    Progress up, down;
    bool upQueued = false, downQueued = false;

    bool isGet() const { return currentMethod == "GET"; }
    bool isFileDownload() const { return request.downloadDestinationPath.has_value(); }
    void touch() { lastActivity = std::chrono::steady_clock::now(); }
    void closeFile() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void freeAttempt() {
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
        if (mime) curl_mime_free(mime);
        mime = nullptr;
    }
};

namespace detail {

inline bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// libcurl callbacks; `userdata` is the transfer's State. A callback that
// refuses (a short count, a non-zero progress answer) makes libcurl end the
// attempt; State::abort says why.
size_t onHeader(char* buffer, size_t size, size_t count, void* userdata);
size_t onBody(char* data, size_t size, size_t count, void* userdata);
int onProgress(void* userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
// Set for requests that must not go twice: refuses a second connection.
int onConnectionReady(void* userdata, char* remoteIp, char* localIp, int remotePort, int localPort);

// Hands a progress figure to the main loop; while one report of a direction
// waits there, newer figures replace its value instead of queueing more.
void queueProgress(const std::shared_ptr<Transfer::State>& st, bool upload, Progress value);

// Moved on by Transport::cancelAll: a report or completion posted to the main
// loop before it (its transfer already off the books) is dropped when it runs.
std::atomic<uint64_t>& cancelAllGeneration();

}  // namespace detail

}  // namespace http
