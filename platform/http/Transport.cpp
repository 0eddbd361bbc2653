#include "platform/http/Transport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/http/TransferState.h"
#include "platform/http/UrlParts.h"

namespace http {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRetriesAfterTimeout = 1;
constexpr long kUnsafeRequestMaxIdleSeconds = 1;
constexpr size_t kEasyPoolSize = 8;

using Abort = Transfer::State::Abort;
using detail::isRedirect;
using detail::queueProgress;

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    });
}

// A GET or HEAD changes nothing on the server: sending it twice is harmless.
bool isSafeMethod(const std::string& method) { return method == "GET" || method == "HEAD"; }

// Whether a timed-out attempt may be sent again: a safe request, or one none
// of whose bytes left the device (it never reached the server). Any other
// request (a form POST) may have been acted on already; sending it again
// would create its item twice.
bool repeatIsHarmless(const std::string& method, CURL* easy) {
    if (isSafeMethod(method)) return true;
    long requestBytes = 0;
    curl_off_t bodyBytes = 0;
    if (curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK) return false;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) != CURLE_OK) return false;
    return requestBytes == 0 && bodyBytes == 0;
}

std::pair<int, std::string> mapCurlError(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return {kConnectionFailure, "Could not connect to the server"};
    case CURLE_OPERATION_TIMEDOUT:
        return {kTimedOut, "The request timed out"};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return {kConnectionLost, "The connection was lost before the answer was complete"};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_UNSUPPORTED_PROTOCOL:  // the scheme was checked up front: this is an HTTP/0.9 or garbage answer
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_RANGE_ERROR:
    case CURLE_OUT_OF_MEMORY:  // what this libcurl reports for an oversized header
        return {kBadAnswer, "The server's answer is malformed"};
    case CURLE_TOO_MANY_REDIRECTS:
        return {kTooManyRedirects, "Too many redirects"};
    case CURLE_URL_MALFORMAT:
        return {kInvalidRequest, "The URL is not valid"};
    case CURLE_WRITE_ERROR:
        return {kFileError, "The answer could not be stored"};
    default:
        return {kOtherFailure, "The request failed"};
    }
}

std::string contentTypeWithoutParameters(const HeaderList& headers) {
    std::string ct = headerValue(headers, "Content-Type").value_or("");
    auto semi = ct.find(';');
    return core::asciiLowercase(core::trimAsciiSpacesAndTabs(std::string_view(ct).substr(0, semi)));
}

uint64_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto s = fs::file_size(p, ec);
    return ec ? 0 : s;
}

// The validator kept beside a resumable part, when it can be sent.
std::optional<std::string> keptResumeValidator(const fs::path& temp) {
    auto validator = core::readText(resumeValidatorPath(temp));
    if (!validator || validator->empty() || hasLineBreakOrNul(*validator)) return std::nullopt;
    return validator;
}

// The bytes of a part that may be continued: only one whose answer named
// its version, as the rest of a file that changed since cannot be told from
// the rest of the same file.
uint64_t resumableBytes(const fs::path& temp) { return keptResumeValidator(temp) ? fileSize(temp) : 0; }

Transport::AnswerObserver& answerObserver() {
    static Transport::AnswerObserver observer;
    return observer;
}

}  // namespace

// ---- Transfer handle ----

Transfer::Transfer(std::shared_ptr<State> state) : state_(std::move(state)) {}
uint64_t Transfer::identifier() const { return state_->id; }
const Request& Transfer::request() const { return state_->request; }
bool Transfer::isCancelled() const { return state_->cancelled; }
bool Transfer::isFinished() const { return state_->finished; }

void Transfer::cancel() {
    if (state_->cancelled.exchange(true)) return;
    auto st = state_;
    Transport& t = Transport::shared();
    t.post([&t, st] {
        auto it = t.active_.find(st->id);
        if (it != t.active_.end()) t.drop(st);
    });
}

// ---- Transport ----

Transport& Transport::shared() {
    // Never destroyed: a transfer cancelled while the process exits still
    // finds it. Its network thread stops at exit (see the constructor).
    static auto& transport = *new Transport();
    static std::once_flag hook;
    std::call_once(hook, [] {
        core::registerResetHook([] {
            Transport::shared().cancelAll();
            answerObserver() = nullptr;
        });
    });
    return transport;
}

void Transport::setAnswerObserver(AnswerObserver observer) { answerObserver() = std::move(observer); }

Transport::Transport() {
    core::RunLoop::main();  // constructed first, so it outlives the network thread
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
    // Stops before any static object is destroyed, and after libcurl's (and
    // its TLS library's) own exit handlers were registered, so before they
    // run: the network thread never works on anything torn down.
    core::stopAtProcessExit([] { Transport::shared().stopAtExit(); });
}

void Transport::stopAtExit() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (thread_.joinable()) thread_.join();
    // Partial downloads keep what arrived, for a later resume. The handles
    // stay: a cancel during the rest of the exit still posts to this
    // transport, and nothing runs it.
    for (auto& [id, st] : active_) st->closeFile();
}

void Transport::post(std::function<void()> command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<Transfer> Transport::start(Request request, TransferCallbacks callbacks) {
    auto st = std::make_shared<Transfer::State>();
    st->id = nextId_++;
    st->request = std::move(request);
    st->callbacks = std::move(callbacks);
    if (st->request.handleCookies) st->cookies = st->request.cookieStorage ? st->request.cookieStorage : CookieStorage::shared();
    {
        std::lock_guard lock(mutex_);
        registry_[st->id] = st;
    }
    post([this, st] { begin(st); });
    return std::make_shared<Transfer>(st);
}

void Transport::cancelAll() {
    ++detail::cancelAllGeneration();
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, weak] : registry_) {
            if (auto st = weak.lock()) st->cancelled = true;
        }
    }
    if (std::this_thread::get_id() == thread_.get_id()) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;  // the process is exiting: nobody would answer
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    post([this, done] {
        std::vector<std::shared_ptr<Transfer::State>> all;
        for (auto& [id, st] : active_) all.push_back(st);
        for (auto& st : all) drop(st);
        done->set_value();
    });
    future.wait();
}

size_t Transport::activeTransfers() const {
    std::lock_guard lock(mutex_);
    return registry_.size();
}

void* Transport::takeEasy() {
    if (!easyPool_.empty()) {
        void* e = easyPool_.back();
        easyPool_.pop_back();
        return e;
    }
    return curl_easy_init();
}

void Transport::giveBackEasy(void* easy) {
    if (!easy) return;
    if (easyPool_.size() < kEasyPoolSize) {
        curl_easy_reset(static_cast<CURL*>(easy));
        easyPool_.push_back(easy);
    } else {
        curl_easy_cleanup(static_cast<CURL*>(easy));
    }
}

void Transport::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            commands.swap(commands_);
        }
        for (auto& c : commands) c();
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer::State* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode result = msg->data.result;
            auto it = raw ? active_.find(raw->id) : active_.end();
            if (it != active_.end()) finishAttempt(std::shared_ptr<Transfer::State>(it->second), result);
        }
        checkTimeouts();
        long wait = msUntilNextDeadline();
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
}

long Transport::msUntilNextDeadline() const {
    long wait = 1000;
    auto now = Clock::now();
    for (const auto& [id, st] : active_) {
        if (!st->inMulti) continue;
        auto deadline = st->lastActivity + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(st->request.effectiveTimeout()));
        long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
        wait = std::clamp(ms, 0L, wait);
    }
    return wait;
}

void Transport::checkTimeouts() {
    auto now = Clock::now();
    std::vector<std::shared_ptr<Transfer::State>> expired;
    for (const auto& [id, st] : active_) {
        if (!st->inMulti) continue;
        if (now - st->lastActivity >= std::chrono::duration<double>(st->request.effectiveTimeout())) expired.push_back(st);
    }
    for (auto& st : expired) {
        st->abort = Abort::Timeout;
        finishAttempt(st, CURLE_OPERATION_TIMEDOUT);
    }
}

void Transport::begin(const std::shared_ptr<Transfer::State>& st) {
    if (st->cancelled) {
        drop(st);
        return;
    }
    active_[st->id] = st;
    Request& r = st->request;
    st->currentUrl = r.url;
    st->currentMethod = core::asciiUppercase(r.method.empty() ? std::string("GET") : r.method);

    // Checks before anything touches the network.
    if (!parseHttpUrl(r.url)) return fail(st, kInvalidRequest, "The URL is not a valid http or https URL");
    if (!isToken(st->currentMethod)) return fail(st, kInvalidRequest, "The method is not valid");
    for (const auto& [k, v] : r.headers) {
        if (!isToken(k) || hasLineBreakOrNul(v)) return fail(st, kInvalidRequest, "The header \"" + k + "\" is not valid");
    }
    for (const auto& part : r.fileParts) {
        if (hasLineBreakOrNul(part.name) || hasLineBreakOrNul(part.fileName) || hasLineBreakOrNul(part.contentType))
            return fail(st, kInvalidRequest, "A file part has a name or type with line breaks");
    }

    bool cacheable = st->isGet() && !st->isFileDownload();
    double now = core::RunLoop::main().now();
    if (cacheable && r.downloadCache) {
        int policy = st->cachePolicy = r.downloadCache->effectivePolicy(r.cachePolicy);
        bool reads = !(policy & kDontReadFromCache);
        if (reads) st->cached = r.downloadCache->cachedAnswerForURL(r.url);
        if (reads && (policy & kCacheOnly)) {
            if (st->cached) return deliverFromCache(st, false);
            return fail(st, kNotCached, "The answer is not in the cache");
        }
        if (st->cached) {
            if (policy & kUseCacheIfPresent) return deliverFromCache(st, false);
            if ((policy & kRevalidateStaleCache) && !(policy & kAlwaysRevalidateCache) && st->cached->isFresh(now))
                return deliverFromCache(st, false);
            st->revalidating = (policy & (kRevalidateStaleCache | kAlwaysRevalidateCache)) != 0;
        }
    } else if (cacheable && r.urlCache) {
        auto policy = r.urlCachePolicy;
        if (policy != UrlCachePolicy::ReloadIgnoringLocalCacheData &&
            policy != UrlCachePolicy::ReloadIgnoringLocalAndRemoteCacheData)
            st->cached = r.urlCache->cachedResponseForRequest(r.url);
        switch (policy) {
        case UrlCachePolicy::ReturnCacheDataDontLoad:
            if (st->cached) return deliverFromCache(st, false);
            return fail(st, kNotCached, "The answer is not in the cache");
        case UrlCachePolicy::ReturnCacheDataElseLoad:
            if (st->cached) return deliverFromCache(st, false);
            break;
        case UrlCachePolicy::UseProtocolCachePolicy:
            if (st->cached && st->cached->isFresh(now)) return deliverFromCache(st, false);
            st->revalidating = st->cached.has_value();
            break;
        case UrlCachePolicy::ReloadIgnoringLocalCacheData:
        case UrlCachePolicy::ReloadIgnoringLocalAndRemoteCacheData:
            break;
        }
    }

    if (st->isFileDownload()) {
        fs::path temp = r.effectiveTemporaryPath();
        if (r.allowResumeForFileDownloads) st->resumeOffset = resumableBytes(temp);
        // A part that will not go is truncated when the fresh download opens it.
        else
            removePartialDownload(temp).ignore();
    }
    launch(st);
}

void Transport::launch(const std::shared_ptr<Transfer::State>& st) {
    auto* multi = static_cast<CURLM*>(multi_);
    if (st->inMulti) {
        curl_multi_remove_handle(multi, st->easy);
        st->inMulti = false;
    }
    st->freeAttempt();
    if (!st->easy) st->easy = static_cast<CURL*>(takeEasy());
    else curl_easy_reset(st->easy);
    CURL* e = st->easy;
    if (!e) return fail(st, kOtherFailure, "Out of transfer handles");

    st->response = Response{};
    st->headerBytes = 0;
    st->finalHeaders = false;
    st->abort = Abort::None;
    st->abortMessage.clear();
    st->toFile = false;
    st->bodyBytes = 0;
    st->lastUl = st->lastDl = -1;
    st->errorBuffer[0] = 0;
    st->touch();

    const Request& r = st->request;
    curl_easy_setopt(e, CURLOPT_URL, st->currentUrl.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, st.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A transfer dropped while its host name is still being looked up lets
    // the lookup finish on its own: by default libcurl would wait for it
    // here, holding up every other transfer for as long as the name server
    // takes (seconds when it does not answer).
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are ours: cookies and limits per hop
    // libcurl silently sends a request again on a new connection when a
    // reused one dies before any byte of answer, which the server may have
    // closed only after acting on it. An unsafe request refuses that second
    // connection, so it fails with kConnectionLost instead, and still reuses
    // a kept-alive connection (no new handshake for every form sent).
    st->connectionsUsed = 0;
    if (!isSafeMethod(st->currentMethod)) {
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, detail::onConnectionReady);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, st.get());
        // Only a connection used moments ago (idle under one to two seconds,
        // by libcurl's whole seconds) carries it: a server drops idle ones
        // after a few seconds, and one that drops it just as the request
        // goes out would fail the form as a lost connection.
        curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, kUnsafeRequestMaxIdleSeconds);
    }
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, st->errorBuffer);
    if (r.acceptCompressed) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, detail::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, st.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, detail::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, st.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, detail::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, st.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    // Method and body.
    const std::string& method = st->currentMethod;
    bool hasBody = false;
    bool multipart = false;
    bool urlEncoded = false;
    if (!st->dropBody) {
        if (!r.fileParts.empty()) {
            st->mime = curl_mime_init(e);
            for (const auto& [name, value] : r.formFields) {
                curl_mimepart* part = curl_mime_addpart(st->mime);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, value.data(), value.size());
            }
            for (const auto& file : r.fileParts) {
                curl_mimepart* part = curl_mime_addpart(st->mime);
                curl_mime_name(part, file.name.c_str());
                curl_mime_filename(part, file.fileName.c_str());
                if (!file.contentType.empty()) curl_mime_type(part, file.contentType.c_str());
                curl_mime_data(part, reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, st->mime);
            hasBody = multipart = true;
        } else if (!r.formFields.empty()) {
            st->formBody.clear();
            for (const auto& [name, value] : r.formFields) {
                if (!st->formBody.empty()) st->formBody += '&';
                st->formBody += formEscape(name) + "=" + formEscape(value);
            }
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(st->formBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, st->formBody.c_str());
            hasBody = urlEncoded = true;
        } else if (r.body) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body->empty() ? "" : reinterpret_cast<const char*>(r.body->data()));
            hasBody = true;
        }
    }
    if (method == "GET" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" && !hasBody) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else if (method != "POST") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Headers: the caller's, then what the transport adds.
    curl_slist* list = nullptr;
    bool hasCookieHeader = false;
    for (const auto& [k, v] : r.headers) {
        if (multipart && sameHeaderName(k, "Content-Type")) continue;  // the multipart type with its boundary wins
        if (st->redirects > 0 && sameHeaderName(k, "Authorization") && !sameOrigin(r.url, st->currentUrl))
            continue;  // never hand credentials to another host
        if (sameHeaderName(k, "Cookie")) hasCookieHeader = true;
        list = curl_slist_append(list, (k + (v.empty() ? ";" : ": " + v)).c_str());
    }
    if (urlEncoded && !headerValue(r.headers, "Content-Type"))
        list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded");
    if (st->cookies && !hasCookieHeader) {
        std::string cookie = st->cookies->cookieHeaderForURL(st->currentUrl);
        if (!cookie.empty()) list = curl_slist_append(list, ("Cookie: " + cookie).c_str());
    }
    if (st->revalidating && st->cached && st->redirects == 0) {
        if (auto etag = st->cached->etag()) list = curl_slist_append(list, ("If-None-Match: " + *etag).c_str());
        if (auto modified = st->cached->lastModified()) list = curl_slist_append(list, ("If-Modified-Since: " + *modified).c_str());
    }
    // The range is asked for by hand: libcurl's own resume refuses a server
    // that answers with the whole file, which we want to take instead.
    if (st->isFileDownload() && st->resumeOffset > 0 && st->isGet()) {
        list = curl_slist_append(list, ("Range: bytes=" + std::to_string(st->resumeOffset) + "-").c_str());
        // The rest only of the file the part came from; another file comes whole.
        if (auto validator = keptResumeValidator(r.effectiveTemporaryPath()))
            list = curl_slist_append(list, ("If-Range: " + *validator).c_str());
    }
    list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
    st->headerList = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return fail(st, kOtherFailure, "The transfer could not start");
    st->inMulti = true;
}

void Transport::finishAttempt(const std::shared_ptr<Transfer::State>& st, int curlCode) {
    auto* multi = static_cast<CURLM*>(multi_);
    if (st->inMulti) {
        curl_multi_remove_handle(multi, st->easy);
        st->inMulti = false;
    }
    bool wroteFile = st->toFile;
    st->closeFile();
    if (st->cancelled) return drop(st);
    const Request& r = st->request;
    auto code = static_cast<CURLcode>(curlCode);

    if (st->abort == Abort::Timeout || code == CURLE_OPERATION_TIMEDOUT) {
        if (st->timeoutRetries < kRetriesAfterTimeout && repeatIsHarmless(st->currentMethod, st->easy)) {
            ++st->timeoutRetries;
            if (st->isFileDownload()) {
                if (r.allowResumeForFileDownloads && wroteFile)
                    st->resumeOffset = resumableBytes(r.effectiveTemporaryPath());
                else if (!r.allowResumeForFileDownloads) st->resumeOffset = 0;
            }
            return launch(st);
        }
        return fail(st, kTimedOut, "The request timed out");
    }
    if (st->abort == Abort::SentAgain)
        return fail(st, kConnectionLost, "The connection was lost after the request was sent");
    if (st->abort == Abort::HeadersTooLarge) return fail(st, kBadAnswer, "The answer's headers are too large");
    if (st->abort == Abort::FileError) return fail(st, kFileError, st->abortMessage);
    if (st->abort == Abort::BadRange) return fail(st, kBadAnswer, st->abortMessage);
    if (st->abort == Abort::BodyTooLarge) {
        st->response.body = core::Data();
        return fail(st, kAnswerTooLarge,
                    "The answer is larger than " + std::to_string(r.effectiveMaxBodyBytes()) + " bytes");
    }
    if (code != CURLE_OK) {
        auto [mapped, text] = mapCurlError(code);
        std::string detail = st->errorBuffer[0] ? std::string(st->errorBuffer) : std::string(curl_easy_strerror(code));
        return fail(st, mapped, text + ": " + detail);
    }

    long status = 0;
    curl_easy_getinfo(st->easy, CURLINFO_RESPONSE_CODE, &status);
    st->response.statusCode = static_cast<int>(status);
    st->response.url = st->currentUrl;

    if (r.followRedirects && isRedirect(st->response.statusCode)) {
        char* location = nullptr;
        curl_easy_getinfo(st->easy, CURLINFO_REDIRECT_URL, &location);
        if (location) {
            if (st->redirects >= r.maxRedirects)
                return fail(st, kTooManyRedirects, "Too many redirects (more than " + std::to_string(r.maxRedirects) + ")");
            auto next = resolveHttpUrl(st->currentUrl, location);
            if (!next) return fail(st, kBadAnswer, "The server redirected to an unusable URL");
            ++st->redirects;
            int s = st->response.statusCode;
            if (s == 303 ? st->currentMethod != "HEAD" : ((s == 301 || s == 302) && st->currentMethod == "POST")) {
                st->currentMethod = "GET";
                st->dropBody = true;
            }
            st->currentUrl = *next;
            return launch(st);
        }
    }

    if (st->response.statusCode == 416 && st->isFileDownload() && st->resumeOffset > 0 && !st->restartedAfterRangeRefusal) {
        // The part on disk no longer fits the file on the server: start over.
        st->restartedAfterRangeRefusal = true;
        st->resumeOffset = 0;
        // A part that will not go is truncated when the fresh download opens it.
        removePartialDownload(r.effectiveTemporaryPath()).ignore();
        return launch(st);
    }

    double now = core::RunLoop::main().now();
    if (st->response.statusCode == 304 && st->cached) {
        // Still current: keep the stored body, take the new headers' lifetime.
        HeaderList merged = st->cached->headers;
        for (const auto& [k, v] : st->response.headers) {
            if (!sameHeaderName(k, "Content-Length")) setHeader(merged, k, v);
        }
        CachedAnswer refreshed = CachedAnswer::fromAnswer(r.url, st->cached->statusCode, merged, st->cached->body, now);
        // Written after the answer is on its way, off this thread.
        if (r.downloadCache && !(st->cachePolicy & kDontWriteToCache))
            r.downloadCache->storeAnswerLater(refreshed, r.cacheStoragePolicy);
        else if (!r.downloadCache && r.urlCache)
            r.urlCache->storeCachedResponse(refreshed);
        st->cached = std::move(refreshed);
        return deliverFromCache(st, true);
    }

    bool cacheable = st->isGet() && !st->isFileDownload() && st->response.statusCode == 200 && CachedAnswer::mayStore(st->response.headers);
    if (cacheable && r.downloadCache && !(st->cachePolicy & kDontWriteToCache)) {
        // Its file is written on the cache's own queue: neither this answer
        // nor the transfers behind it wait for the disk.
        r.downloadCache->storeAnswerLater(CachedAnswer::fromAnswer(r.url, 200, st->response.headers, st->response.body, now),
                                          r.cacheStoragePolicy);
    } else if (cacheable && !r.downloadCache && r.urlCache) {
        r.urlCache->storeCachedResponse(CachedAnswer::fromAnswer(r.url, 200, st->response.headers, st->response.body, now));
    }

    int s = st->response.statusCode;
    if (s == 401) return fail(st, kAuthenticationNeeded, "Authentication needed");
    if (r.acceptableStatusCodes && (s < r.acceptableStatusCodes->first || s > r.acceptableStatusCodes->second))
        return fail(st, kUnacceptableStatus, "Request failed: unacceptable status " + std::to_string(s));
    if (!r.acceptableContentTypes.empty() && !st->response.body.empty()) {
        std::string ct = contentTypeWithoutParameters(st->response.headers);
        bool ok = std::any_of(r.acceptableContentTypes.begin(), r.acceptableContentTypes.end(),
                              [&](const std::string& t) { return core::asciiLowercase(t) == ct; });
        if (!ok) return fail(st, kUnacceptableContentType, "Request failed: unacceptable content type \"" + ct + "\"");
    }

    if (st->isFileDownload() && s >= 200 && s <= 299) {
        fs::path temp = r.effectiveTemporaryPath();
        fs::path dest = *r.downloadDestinationPath;
        if (!wroteFile) {
            // An empty 2xx answer still produces the (empty) file.
            auto status = core::writeAtomically(temp, core::Data{});
            if (!status.ok()) return fail(st, kFileError, status.error().message);
        }
        int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        // An answer that ends before (or past) the size it announced is not the file.
        if (const uint64_t got = fileSize(temp); st->response.expectedFileSize && got != *st->response.expectedFileSize)
            return fail(st, kBadAnswer,
                        "The download ended at " + std::to_string(got) + " of " +
                            std::to_string(*st->response.expectedFileSize) + " bytes");
        auto moved = core::moveItem(temp, dest);
        if (!moved.ok()) return fail(st, kFileError, moved.error().message);
        // No part is left for it to vouch for.
        core::logIfFailed(core::removeItem(resumeValidatorPath(temp)), "http", "a resume validator stays");
    }
    deliver(st);
}

void Transport::fail(const std::shared_ptr<Transfer::State>& st, int code, std::string message) {
    const Request& r = st->request;
    bool loadFailed = code == kConnectionFailure || code == kTimedOut || code == kConnectionLost || code == kBadAnswer ||
                      code == kTooManyRedirects;
    if (loadFailed && r.downloadCache && (st->cachePolicy & kFallBackToCacheOnFailure) && !(st->cachePolicy & kDontReadFromCache)) {
        if (!st->cached) st->cached = r.downloadCache->cachedAnswerForURL(r.url);
        if (st->cached) return deliverFromCache(st, false);
    }
    // A part left behind is truncated by the next download to the same path.
    if (st->isFileDownload() && !r.allowResumeForFileDownloads) removePartialDownload(r.effectiveTemporaryPath()).ignore();
    st->response.error = makeError(code, std::move(message));
    if (st->response.url.empty()) st->response.url = st->currentUrl.empty() ? r.url : st->currentUrl;
    deliver(st);
}

void Transport::deliverFromCache(const std::shared_ptr<Transfer::State>& st, bool revalidated) {
    Response r;
    r.statusCode = st->cached->statusCode;
    r.headers = st->cached->headers;
    r.body = st->cached->body;
    r.url = st->request.url;
    r.fromCache = true;
    if (revalidated) r.cookies = std::move(st->response.cookies);
    st->response = std::move(r);
    deliver(st);
}

void Transport::deliver(const std::shared_ptr<Transfer::State>& st) {
    // Bring the progress callers to their final figures before the completion.
    if (st->easy && !st->response.failed()) {
        curl_off_t ul = 0, ulTotal = 0, dl = 0;
        curl_easy_getinfo(st->easy, CURLINFO_SIZE_UPLOAD_T, &ul);
        curl_easy_getinfo(st->easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &ulTotal);
        curl_easy_getinfo(st->easy, CURLINFO_SIZE_DOWNLOAD_T, &dl);
        if (st->callbacks.uploadProgress && ul > 0 && ul != st->lastUl)
            queueProgress(st, true, Progress{static_cast<uint64_t>(ul), static_cast<uint64_t>(ulTotal > 0 ? ulTotal : ul)});
        if (st->callbacks.downloadProgress && dl > 0 && dl != st->lastDl && !st->response.fromCache) {
            uint64_t base = st->toFile ? st->resumeOffset : 0;
            uint64_t got = base + static_cast<uint64_t>(dl);
            queueProgress(st, false, Progress{got, st->response.expectedFileSize.value_or(got)});
        }
    }
    // The generation is read while the transfer is still registered: a
    // cancelAll after the drop below then sees a newer one, and one before it
    // has marked the transfer cancelled.
    const uint64_t generation = detail::cancelAllGeneration().load();
    Response response = std::move(st->response);
    drop(st);
    core::dispatchMain([st, response = std::move(response), generation]() mutable {
        if (st->cancelled || detail::cancelAllGeneration().load() != generation) return;
        st->finished = true;
        auto completion = std::move(st->callbacks.completion);
        st->callbacks = {};  // let go of whatever the callbacks hold
        if (const auto& observer = answerObserver()) observer(st->request, response);
        if (completion) completion(std::move(response));
    });
}

void Transport::drop(const std::shared_ptr<Transfer::State>& st) {
    if (st->inMulti) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), st->easy);
        st->inMulti = false;
    }
    st->closeFile();
    st->freeAttempt();
    if (st->easy) giveBackEasy(st->easy);
    st->easy = nullptr;
    active_.erase(st->id);
    std::lock_guard lock(mutex_);
    registry_.erase(st->id);
}

}  // namespace http
