/*
 * Runs HTTP requests against the API base and hands their answers back on the main loop. A request
 * is built, wrapped in an operation, listed in operations_ and given to the transport; complete()
 * checks the answer, parses it on a background queue and returns to the loop, where deliver() runs
 * the success or the failure block and drops the operation from the list. Reads through get() may
 * take two steps, first the cache and then the network, told apart by a marker in front of the
 * path. Cancelled operations stay silent wherever in this path they are.
 */
#include "app/net/RLInterfaceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAnswerKind.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/OstraSessionEnd.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Locale.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Url.h"
#include "platform/http/HttpError.h"
#include "platform/http/Transport.h"
#include "platform/http/UrlCache.h"
#include "platform/ui/Application.h"

namespace {

// ---- the one client and the one user-agent text ----

core::SharedInstance<RLInterfaceManager>& managerHolder() {
    static core::SharedInstance<RLInterfaceManager> instance;
    return instance;
}
// Held by the reset hook and by userAgentString() while they touch the slot.
std::mutex& managerAgentMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& managerAgentSlot() {
    static std::optional<std::string> agent;
    return agent;
}

// The hook empties the slot, so the next userAgentString() builds the text again.
// userAgentString() calls this every time; without the once flag every call would register another
// hook.
void registerAgentReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::lock_guard lock(managerAgentMutex());
            managerAgentSlot().reset();
        });
    });
}

// The second field is "zh" when the first preferred language is exactly "zh-Hans", otherwise "en",
// also for an empty language list. The language itself follows later in the text, unshortened.
std::string buildUserAgent() {
    auto languages = core::preferredLanguages();
    std::string first = languages.empty() ? std::string() : languages.front();
    return core::format("Roamlight/%@/%@ (%@; %@%@; %@ %@)", core::Bundle::shortVersion(), first == "zh-Hans" ? "zh" : "en",
                        core::Device::machineName(), core::Device::systemName(), core::Device::systemVersion(), first,
                        core::Locale::currentLocale().localeIdentifier());
}

// The preferred languages with falling qualities, down to the first at 0.5
// or less. Single precision, as the qualities have always been computed.
std::string buildAcceptLanguage() {
    std::string out;
    auto languages = core::preferredLanguages();
    for (size_t i = 0; i < languages.size(); ++i) {
        // Each place costs 0.1: three languages a, b, c give "a;q=1, b;q=0.9, c;q=0.8". The sixth
        // reaches 0.5 and ends the list, however many more there are.
        float q = 1.0f - static_cast<float>(i) * 0.1f;
        char quality[32];
        std::snprintf(quality, sizeof quality, "%0.1g", static_cast<double>(q));
        if (!out.empty()) out += ", ";
        out += languages[i] + ";q=" + quality;
        if (q <= 0.5f) break;
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// True from 6.0 up to, but not including, 7.0. getPath() asks this to decide whether it must read
// the cache itself.
bool isSixSystem() {
    return core::Device::compareSystemVersion("6.0") >= 0 && core::Device::compareSystemVersion("7.0") < 0;
}

// ---- parameters ----

using Pair = std::pair<std::string, std::optional<std::string>>;

// Nested values the way web frameworks read them: "a[b]=1", "list[]=x";
// keys in sorted order (JSON objects keep them sorted).
void flatten(const std::string& key, const Json& value, std::vector<Pair>& out) {
    // An empty key marks the top level, where names stand without brackets.
    // {"trip":{"id":7},"tags":["x","y"]} gives tags[]=x, tags[]=y and trip[id]=7. An empty object
    // or array adds no pair at all.
    if (value.is_object()) {
        for (const auto& [k, v] : value.items()) flatten(key.empty() ? k : key + "[" + k + "]", v, out);
    } else if (value.is_array()) {
        for (const auto& v : value) flatten(key + "[]", v, out);
    } else if (value.is_null()) {
        // No value is kept apart from an empty text: queryString() writes such a key without "=",
        // while a multipart form in postRequest() sends it as an empty field.
        out.emplace_back(key, std::nullopt);
    } else if (value.is_string()) {
        out.emplace_back(key, value.get<std::string>());  // "<null>" is a text the caller chose to send
    } else {
        out.emplace_back(key, core::toString(&value));
    }
}

std::vector<Pair> pairsOf(const Json& parameters) {
    std::vector<Pair> out;
    // Parameters that are not an object, such as null or a bare array, give no pairs.
    if (parameters.is_object()) flatten("", parameters, out);
    return out;
}

// Escapes the whole key first and then turns the escaped brackets back, so "trip[a&b]" ends as
// "trip[a%26b]": the brackets stay and the ampersand cannot split the pair.
std::string escapeKey(std::string_view key) {
    // Brackets of nested keys stay readable; everything else as a query value.
    std::string escaped = core::percentEscapeQueryValue(key);
    std::string out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped.compare(i, 3, "%5B") == 0) {
            out += '[';
            // Together with the loop's own step this passes the three characters of the escape.
            i += 2;
        } else if (escaped.compare(i, 3, "%5D") == 0) {
            out += ']';
            i += 2;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

std::string queryString(const std::vector<Pair>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out += '&';
        out += escapeKey(key);
        // A pair without a value is the bare key: a with none and b with 1 give "a&b=1".
        if (value) out += "=" + core::percentEscapeQueryValue(*value);
    }
    return out;
}

// Gives the first thing wrong with an answer, or nothing. The transport's error comes before the
// status, and the status before the content type, so a 500 with an HTML page is reported as a bad
// status.
std::optional<core::Error> validate(const http::Response& response) {
    if (response.error) return response.error;
    int status = response.statusCode;
    if (status < 200 || status > 299)
        return http::makeError(http::kUnacceptableStatus, "Request failed: unacceptable status " + std::to_string(status));
    // An empty body has no type worth checking. It does not pass as a success for that: complete()
    // refuses it later, because it holds no JSON.
    if (response.body.empty()) return std::nullopt;
    std::string type = response.header("Content-Type").value_or("");
    // "Application/JSON; charset=utf-8" is cut at the semicolon, trimmed and lowercased to
    // "application/json". Without a semicolon find() gives npos and the whole text is kept.
    type = type.substr(0, type.find(';'));
    type = core::asciiLowercase(core::trimWhitespace(type));
    if (type != "application/json" && type != "text/json" && type != "text/javascript")
        return http::makeError(http::kUnacceptableContentType, "Request failed: unacceptable content type \"" + type + "\"");
    return std::nullopt;
}

// The JSON reader's own failure, which an answer of the wrong shape shares.
constexpr const char* kJSONErrorDomain = "core.json";
constexpr int kJSONErrorCode = 3840;

// Also true for a body of no bytes, since all_of holds for an empty range.
bool blank(const core::Data& body) {
    return std::all_of(body.begin(), body.end(), [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

// ---- RLJSONRequestOperation ----

RLJSONRequestOperation::RLJSONRequestOperation(http::Request request) : request_(std::move(request)) {}

// Ends the operation without calling either block; a second call returns at once. The flag matters
// beyond the transfer: an answer already being parsed cannot be called back, and is dropped on the
// loop when the flag is seen there. Clearing the blocks lets go of what they captured.
void RLJSONRequestOperation::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    success_ = nullptr;
    failure_ = nullptr;
    if (transfer_) transfer_->cancel();
    // Has to stay last: the client's list may hold the last reference to this operation, so its
    // members must not be touched after forget().
    if (auto client = client_.lock()) client->forget(this);
}

// ---- the client ----

std::shared_ptr<RLInterfaceManager> RLInterfaceManager::shared() { return managerHolder().get(build); }

std::shared_ptr<RLInterfaceManager> RLInterfaceManager::allocate() { return managerHolder().makeIfNone(build); }

// setUp() runs once the shared_ptr owns the object, because it calls shared_from_this() and
// weak_from_this(). Inside the constructor the first would throw and the second would be empty.
std::shared_ptr<RLInterfaceManager> RLInterfaceManager::build() {
    std::shared_ptr<RLInterfaceManager> made(new RLInterfaceManager());
    made->setUp();
    return made;
}

RLInterfaceManager::RLInterfaceManager() = default;

// Requests still listed end without an answer to their callers. The flag is set as well as the
// transfer cancelled, since a caller may hold an operation longer than the client lives.
RLInterfaceManager::~RLInterfaceManager() {
    if (reachability_) reachability_->stopNotifier();
    core::NotificationCenter::defaultCenter()->removeObserver(this);
    for (auto& operation : operations_) {
        operation->cancelled_ = true;
        if (operation->transfer_) operation->transfer_->cancel();
    }
}

void RLInterfaceManager::setUp() {
    auto cache = http::UrlCache::sharedURLCache();
    cache->setMemoryCapacity(kMemoryCapacity);
    cache->setDiskCapacity(kDiskCapacity);

    // The headers are put together once here, and buildRequest() copies them into its requests. A
    // later change of the preferred languages does not reach them.
    http::setHeader(defaultHeaders_, "Accept-Language", buildAcceptLanguage());
    http::setHeader(defaultHeaders_, "User-Agent", userAgentString());
    http::setHeader(defaultHeaders_, "Accept", "application/json");

    // The block holds the client weakly, so a warning that comes after the client is gone does
    // nothing.
    std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
    core::NotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didReceiveMemoryWarning();
        },
        core::UIApplicationDidReceiveMemoryWarningNotification);
    watchHost(baseURL());
}

// Follows the API base: a new base (the runner's or a test's) gets its own
// monitor, and the client counts as online until that host is reported.
void RLInterfaceManager::watchHost(const std::string& base) {
    // Called before every request is built, so the usual case must be cheap: same base, monitor
    // present, nothing to do. When no monitor could be made for a base, reachability_ is still
    // null and the next call tries again.
    if (base == watchedBase_ && reachability_) return;
    if (reachability_) reachability_->stopNotifier();
    watchedBase_ = base;
    isOnline_ = true;
    reachability_ = http::Reachability::reachabilityForURL(base);
    if (!reachability_) return;
    std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
    reachability_->setStatusChangedBlock([weak](http::NetworkStatus status) {
        // Anything but NotReachable counts as online, Unknown included, so a doubtful state does
        // not hold requests back.
        if (auto self = weak.lock()) self->isOnline_ = status != http::NetworkStatus::NotReachable;
    });
    reachability_->startNotifier();
}

// Unknown when there is no monitor; isOnline_ is true in that case, as watchHost() set it before
// giving up.
http::NetworkStatus RLInterfaceManager::networkReachabilityStatus() const {
    return reachability_ ? reachability_->currentReachabilityStatus() : http::NetworkStatus::Unknown;
}

std::string RLInterfaceManager::baseURL() const { return ostraAPIBase(); }

// Built on first use and then kept until the reset hook empties the slot. The text is returned as
// a copy made under the lock, so a reset cannot change it in the caller's hands.
std::string RLInterfaceManager::userAgentString() const {
    registerAgentReset();
    std::lock_guard lock(managerAgentMutex());
    if (!managerAgentSlot()) managerAgentSlot() = buildUserAgent();
    return *managerAgentSlot();
}

// When the base does not parse as a URL, the two are joined as plain text, with the path escaped
// by hand.
std::string RLInterfaceManager::fullPath(const std::string& path) const {
    auto base = core::Url::fromString(baseURL());
    if (!base) return baseURL() + "/" + core::percentEscapePath(path);
    return base->appendingPathComponent(path).absoluteString();
}

// Takes a fifth off the current capacity, so repeated warnings add up: 1,000,000 bytes become
// 800,000 and then 640,000, unless kMinimumMemoryCapacity is higher, which is then the result.
void RLInterfaceManager::didReceiveMemoryWarning() {
    auto cache = http::UrlCache::sharedURLCache();
    float shrunk = static_cast<float>(cache->memoryCapacity()) * 0.8f;
    auto next = static_cast<uint64_t>(std::ceil(shrunk));
    cache->setMemoryCapacity(std::max(next, kMinimumMemoryCapacity));
}

// ---- building requests ----

http::Request RLInterfaceManager::buildRequest(const std::string& method, const std::string& path, const Json& parameters,
                                               Encoding encoding) const {
    http::Request request;
    request.method = method;
    request.headers = defaultHeaders_;
    auto base = core::Url::fromString(baseURL());
    auto resolved = base ? base->resolve(path) : std::nullopt;
    // An unusable URL goes out empty; the transport fails it on the loop.
    request.url = resolved ? resolved->absoluteString() : std::string();

    auto pairs = pairsOf(parameters);
    // For these three methods the parameters travel in the URL and the encoding is ignored; for
    // the others they become the body.
    bool inQuery = method == "GET" || method == "HEAD" || method == "DELETE";
    if (inQuery) {
        // A path that has a query of its own is continued: "trips/?page=2" with {"a":1} ends in
        // "?page=2&a=1". An empty URL is left empty, since a query alone would hide from the
        // transport that it is unusable.
        if (!pairs.empty() && !request.url.empty())
            request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + queryString(pairs);
    } else if (parameters.is_object()) {
        // Reached for an object only, so other parameters leave the request without a body and
        // without a content type. An empty object still gets both.
        if (encoding == Encoding::JSON) {
            std::string body = core::toCompactJson(parameters);
            request.body = core::Data(body.begin(), body.end());
            http::setHeader(request.headers, "Content-Type", "application/json; charset=utf-8");
        } else {
            std::string body = queryString(pairs);
            request.body = core::Data(body.begin(), body.end());
            http::setHeader(request.headers, "Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        }
    }
    return request;
}

// Turns the marker in front of a GET path into a cache policy and takes it off before the URL is
// built. Step one asks the cache alone and step two the network alone; a path with no marker asks
// the network while online and the cache while offline. Other methods are built as forms and their
// paths are not searched for markers.
http::Request RLInterfaceManager::requestWithMethod(const std::string& method, const std::string& path,
                                                    const Json& parameters) {
    // Comes before the policy is chosen: for a new base it sets isOnline_ back to true, and the
    // choice below must not rest on the old host's state.
    watchHost(baseURL());
    if (method != "GET") return buildRequest(method, path, parameters, Encoding::Form);

    std::string_view cleaned = path;
    bool stepOne = false, stepTwo = false;
    if (startsWith(cleaned, kStepOneMarker)) {
        cleaned.remove_prefix(std::string_view(kStepOneMarker).size());
        stepOne = true;
    }
    if (startsWith(cleaned, kStepTwoMarker)) {
        cleaned.remove_prefix(std::string_view(kStepTwoMarker).size());
        stepTwo = true;
    }
    http::Request request = buildRequest(method, std::string(cleaned), parameters, Encoding::Form);
    // Set for requests that go to the network too, because complete() uses it to remove an answer
    // that could not be read.
    request.urlCache = http::UrlCache::sharedURLCache();
    // Tested first, so a second step goes to the network even if the host was reported unreachable
    // since it was decided on. Falling through to the offline case would ask the cache a second
    // time.
    if (stepTwo) request.urlCachePolicy = http::UrlCachePolicy::ReloadIgnoringLocalCacheData;
    else if (!isOnline_ || stepOne) request.urlCachePolicy = http::UrlCachePolicy::ReturnCacheDataDontLoad;
    else request.urlCachePolicy = http::UrlCachePolicy::ReloadIgnoringLocalCacheData;
    return request;
}

// The marker is gone from the URL by now, so the policy is what tells a cache read from a network
// one. That covers both a first step and an unmarked read made while offline.
bool RLInterfaceManager::isCachedOperation(const std::shared_ptr<RLJSONRequestOperation>& operation) const {
    return operation && operation->request_.urlCachePolicy == http::UrlCachePolicy::ReturnCacheDataDontLoad;
}

// ---- running requests ----

std::shared_ptr<RLJSONRequestOperation> RLInterfaceManager::operationWith(http::Request request, RLSuccessBlock success,
                                                                          RLOperationFailureBlock failure) {
    auto operation = std::make_shared<RLJSONRequestOperation>(std::move(request));
    operation->success_ = std::move(success);
    operation->failure_ = std::move(failure);
    // Weak, because the client's list owns the operation: a strong reference back would keep both
    // alive in a cycle.
    operation->client_ = weak_from_this();
    return operation;
}

void RLInterfaceManager::enqueue(const std::shared_ptr<RLJSONRequestOperation>& operation, RLProgressBlock progress) {
    // Taken when the request is sent, not when its answer arrives. If it is 3 here and a sign-out
    // raises it to 4, a late 401 is still reported with 3.
    operation->sessionEpoch_ = ostraSession::currentEpoch();
    operations_.push_back(operation);
    // The list keeps the operation alive; the transfer's callbacks must not.
    std::weak_ptr<RLJSONRequestOperation> weakOperation = operation;
    std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
    http::TransferCallbacks callbacks;
    callbacks.completion = [weak, weakOperation](http::Response response) {
        auto self = weak.lock();
        auto op = weakOperation.lock();
        // An answer for a client that is gone, or for an operation cancelled or dropped meanwhile,
        // ends here without being parsed.
        if (self && op && !op->cancelled_) self->complete(op, std::move(response));
    };
    if (progress) {
        callbacks.uploadProgress = [weakOperation, progress = std::move(progress)](const http::Progress& p) {
            auto op = weakOperation.lock();
            if (op && !op->cancelled_) progress(static_cast<float>(p.fraction()));
        };
    }
    operation->transfer_ = http::Transport::shared().start(operation->request_, std::move(callbacks));
    // Refreshed after the operation was listed, so the first request of an idle client turns the
    // indicator on.
    updateActivityIndicator();
}

// Parses the answer's body off the loop (failed answers too: their
// "prompt" is the message), then records the answer and delivers on the
// loop. The answer travels to the parse queue and back whole: its body is
// never copied. A success needs a JSON object, the confirmation an action
// (a POST: delete, like, comment) acts on; a read (a GET) may also answer an
// array, as the nearby places do. An empty body, null or a bare value is no
// answer of the API.
void RLInterfaceManager::complete(const std::shared_ptr<RLJSONRequestOperation>& operation, http::Response response) {
    // An error found here does not stop the parse. It is carried along and set on the operation at
    // the end, together with whatever JSON the body held, which fail() searches for a message.
    std::optional<core::Error> error = validate(response);
    std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
    // Both facts are read from the request now and copied into the block, so the background queue
    // does not look into the operation.
    const bool arrayAnswers = operation->request_.method == "GET";
    const OstraAnswerKind kind = ostraAnswerKindForURL(operation->request_.url);
    core::dispatchGlobal([weak, operation, error = std::move(error), response = std::move(response), arrayAnswers,
                          kind]() mutable {
        Json json;
        std::optional<core::Error> parseError;
        const core::Data& body = response.body;
        // A blank body skips the parser and leaves json null; the shape test that follows then
        // refuses it.
        if (!blank(body)) {
            auto parsed = ostraParseAnswer(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), kind);
            if (parsed)
                json = std::move(*parsed);
            else
                parseError = parsed.error();
        }
        // A list answering a GET passes, the same list answering a POST does not, and null fails
        // for both. A parser error already found is kept, as it says more than the wrong shape.
        if (!parseError && !json.is_object() && !(arrayAnswers && json.is_array()))
            parseError = core::Error(
                kJSONErrorDomain, kJSONErrorCode,
                arrayAnswers ? "The answer is not a JSON object or array" : "The answer is not a JSON object");
        // The operation moves on: its blocks are let go of on the loop only.
        core::dispatchMain([weak, operation = std::move(operation), error = std::move(error),
                            parseError = std::move(parseError), json = std::move(json),
                            response = std::move(response)]() mutable {
            auto self = weak.lock();
            // Looked at again because cancel() may have run, or the client may have gone, while
            // the body was being parsed.
            if (!self || operation->cancelled_) return;
            if (parseError) {
                // An answer that cannot be read is not kept for the next first step.
                if (operation->request_.urlCache)
                    operation->request_.urlCache->removeCachedResponseForRequest(operation->request_.url);
                // An answer over the parser's budget is written to the log here; other parse
                // errors go to the failure block without a log line.
                if (parseError->code == core::kJsonOverBudget)
                    core::logWarning("net", "answer refused: " + parseError->message);
            }
            operation->response_ = std::move(response);
            operation->responseJSON_ = std::move(json);
            // The error from validate() wins: a 502 with an HTML page reports its status and not
            // the parse failure that came with it.
            operation->error_ = error ? std::move(error) : std::move(parseError);
            self->deliver(operation);
        });
    });
}

// Runs the success or the failure block, at most once per operation: delivered_ stops a second
// delivery and cancelled_ stops one after cancel().
void RLInterfaceManager::deliver(const std::shared_ptr<RLJSONRequestOperation>& operation) {
    if (operation->cancelled_ || operation->delivered_) return;
    operation->delivered_ = true;
    // Moved out before the call, so a block that cancels its own operation clears empty members
    // and not the function that is running. What the blocks captured is let go of when this method
    // returns, even if the caller keeps the operation.
    auto success = std::move(operation->success_);
    auto failure = std::move(operation->failure_);
    // A moved-from block may still hold something, so both members are emptied outright.
    operation->success_ = nullptr;
    operation->failure_ = nullptr;
    // Listed until its blocks have run, so a second step started from them
    // overlaps: the client never looks idle between the two answers.
    if (operation->error_ || !operation->response_) {
        // Also reached with no error at all: the cache miss in getPath() sets neither a response
        // nor an error and counts as a failure.
        if (failure) failure(operation, operation->error_);
    } else if (success) {
        success(operation, operation->responseJSON_);
    }
    forget(operation.get());
}

// An operation that is not in the list changes nothing, so it does no harm when a block cancels
// its operation and deliver() then calls this again.
void RLInterfaceManager::forget(const RLJSONRequestOperation* operation) {
    operations_.erase(std::remove_if(operations_.begin(), operations_.end(),
                                     [operation](const auto& o) { return o.get() == operation; }),
                      operations_.end());
    updateActivityIndicator();
}

namespace {
core::ResettableValue<bool>& activityIndicatorEnabled() {
    // Allocated and not deleted on purpose: no destructor runs at exit, so late callers still find
    // it.
    static auto& enabled = *new core::ResettableValue<bool>(false);
    return enabled;
}
}  // namespace

void RLInterfaceManager::setNetworkActivityIndicatorEnabled(bool enabled) { activityIndicatorEnabled().set(enabled); }

void RLInterfaceManager::updateActivityIndicator() const {
    // With the switch off, the application's flag is not written at all.
    if (!activityIndicatorEnabled().get()) return;
    // Derived from the list each time instead of counted up and down, so it cannot drift from the
    // requests that are running.
    ui::Application::sharedApplication()->networkActivityIndicatorVisible = !operations_.empty();
}

std::shared_ptr<RLJSONRequestOperation> RLInterfaceManager::getPath(const std::string& path, const Json& parameters,
                                                                    RLSuccessBlock success,
                                                                    RLOperationFailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    auto operation = operationWith(requestWithMethod("GET", path, parameters), std::move(success), std::move(failure));
    if (isSixSystem() && operation->request_.urlCachePolicy == http::UrlCachePolicy::ReturnCacheDataDontLoad) {
        // That system's loading never answers cache-only requests; look the
        // page up by hand and never start the operation.
        operations_.push_back(operation);
        // The cache pointer needs no test: requestWithMethod() set it on this request, as it does
        // for every GET.
        auto cached = operation->request_.urlCache->cachedResponseForRequest(operation->request_.url);
        if (cached) {
            http::Response response;
            response.statusCode = cached->statusCode;
            response.headers = cached->headers;
            response.body = cached->body;
            response.url = operation->request_.url;
            response.fromCache = true;
            operation->finished = true;
            // A hit takes the same way as an answer from the transport, so its status, type and
            // shape are checked alike, and an unreadable copy is removed from the cache.
            complete(operation, std::move(response));
        } else {
            std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
            // Posted to the loop and not called directly, so the caller has the returned operation
            // in hand before its failure block runs.
            core::dispatchMain([weak, operation] {
                if (auto self = weak.lock()) self->deliver(operation);  // no answer, no error
            });
        }
        return operation;
    }
    enqueue(operation);
    return operation;
}

std::string RLInterfaceManager::failureText() { return core::localized("ERROR_NETWORK_FAIL"); }

// Turns a failed operation into the message and error the caller's block receives. get() passes
// true for signOutOn401 and postRequest() false, so the 401 of a POST, a wrong password for
// example, is an ordinary failure with its own message.
void RLInterfaceManager::fail(const std::shared_ptr<RLJSONRequestOperation>& operation,
                              const std::optional<core::Error>& error, const RLFailureBlock& failure, bool signOutOn401) {
    // Only the API host's 401 is about the session; a path that led elsewhere
    // is that request's failure alone.
    const auto& answered = operation->response_;
    // The URL that answered decides, which differs from the one asked after a redirect; the
    // request's own URL stands in when the response names none.
    const bool sessionEnded = signOutOn401 && operation->statusCode() == 401 &&
                              isOstraAPIURL(answered->url.empty() ? operation->request_.url : answered->url);
    if (sessionEnded) {
        // The sign-out's notice says it once for every request that heard
        // it: the screen that asked has nothing to show of its own.
        if (failure) failure(std::nullopt, std::nullopt);
        // Comes after the caller's block, so the screen has ended its wait before the sign-out is
        // announced.
        ostraSession::sessionEnded(operation->responseJSON_, operation->sessionEpoch_);
        return;
    }
    // The service's "prompt" wins. Without it an error gives the general text, and with neither,
    // as after a cache miss, the block receives two empty values.
    std::optional<std::string> message = core::optionalString(operation->responseJSON_, "prompt");
    // The transport's and the parser's own texts are for logs, not for users.
    if (!message && error) message = failureText();
    if (failure) failure(message, error);
}

void RLInterfaceManager::get(const std::string& path, const Json& parameters, RLSuccessBlock success,
                             RLFailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    get(path, parameters, true, std::move(success), std::move(failure));
}

// With fromCache the caller's blocks may run twice. A cached answer goes to success, and while
// online the second step follows and reports success or failure again. A cache miss while online
// is not reported; the second step speaks for both. Offline, the first step's outcome is final.
// Without fromCache the path carries no marker and requestWithMethod() chooses by the online
// state.
void RLInterfaceManager::get(const std::string& path, const Json& parameters, bool fromCache, RLSuccessBlock success,
                             RLFailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    std::string escaped = core::percentEscapePath(path);
    // Put in front after escaping, so requestWithMethod() finds the marker exactly as it is
    // defined.
    std::string marked = fromCache ? kStepOneMarker + escaped : escaped;

    // Copied into both steps, and accepts a caller who passed no success block.
    RLSuccessBlock wrappedSuccess = [success = std::move(success)](const std::shared_ptr<RLJSONRequestOperation>& op,
                                                                   Json& json) {
        if (success) success(op, json);
    };
    RLOperationFailureBlock wrappedFailure = [failure = std::move(failure)](
                                                 const std::shared_ptr<RLJSONRequestOperation>& op,
                                                 const std::optional<core::Error>& error) {
        fail(op, error, failure, true);
    };
    // The second step's blocks are the wrapped caller blocks: no third step.
    std::weak_ptr<RLInterfaceManager> weak = weak_from_this();
    // The parameters are captured by copy, as the caller's reference may be gone by the time the
    // second step starts.
    auto secondStep = [weak, path = kStepTwoMarker + escaped, parameters, wrappedSuccess, wrappedFailure] {
        if (auto self = weak.lock()) self->getPath(path, parameters, wrappedSuccess, wrappedFailure);
    };
    getPath(
        marked, parameters,
        [weak, wrappedSuccess, secondStep](const std::shared_ptr<RLJSONRequestOperation>& op, Json& json) {
            // The caller comes first, so the cached page is handed over before a fresh one is
            // asked for. It gets the JSON by mutable reference and may take it away; nothing here
            // reads it afterwards.
            wrappedSuccess(op, json);
            auto self = weak.lock();
            // The online state is read now and not when the first step began, so a host that has
            // come back meanwhile is asked.
            if (self && self->isCachedOperation(op) && self->isOnline()) secondStep();
        },
        [weak, wrappedFailure, secondStep](const std::shared_ptr<RLJSONRequestOperation>& op,
                                           const std::optional<core::Error>& error) {
            auto self = weak.lock();
            // Taken as well when a cached copy could not be read; complete() has removed it from
            // the cache by then.
            if (self && self->isCachedOperation(op) && self->isOnline()) secondStep();  // not cached yet
            else wrappedFailure(op, error);
        });
}

void RLInterfaceManager::post(const std::string& path, const Json& parameters, RLSuccessBlock success,
                              RLFailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    postRequest(path, parameters, std::nullopt, nullptr, std::move(success), std::move(failure));
}

void RLInterfaceManager::post(const std::string& path, const Json& parameters, const core::Data& photoData,
                              RLProgressBlock progress, RLSuccessBlock success, RLFailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    postRequest(path, parameters, photoData, std::move(progress), std::move(success), std::move(failure));
}

void RLInterfaceManager::postRequest(const std::string& path, const Json& parameters, std::optional<core::Data> photoData,
                                     RLProgressBlock progress, RLSuccessBlock success, RLFailureBlock failure) {
    watchHost(baseURL());
    // The JSON switch holds for this request only; the next one is a form again.
    bool json = parameters.is_object() && parameters.contains(kJSONEncodingKey);
    http::Request request =
        buildRequest("POST", core::percentEscapePath(path), parameters, json ? Encoding::JSON : Encoding::Form);
    // A photo makes the request multipart: the body built above is dropped, with its content type,
    // which names no part boundary, and the parameters are sent as form fields beside the file.
    // This holds even when the JSON switch was set.
    if (photoData) {
        request.body.reset();
        http::removeHeader(request.headers, "Content-Type");
        for (auto& [key, value] : pairsOf(parameters)) request.formFields.emplace_back(key, value.value_or(""));
        request.fileParts.push_back({"photo", "photo.jpg", "image/jpeg", std::move(*photoData)});
    }
    auto operation = operationWith(std::move(request), std::move(success),
                                   [failure = std::move(failure)](const std::shared_ptr<RLJSONRequestOperation>& op,
                                                                  const std::optional<core::Error>& error) {
                                       // Passes false, so a 401 here reaches the caller and does
                                       // not sign the user out.
                                       fail(op, error, failure, false);
                                   });
    enqueue(operation, std::move(progress));
}

void RLInterfaceManager::cancelAllHTTPOperationsWithPrefixPath(const std::string& prefix) {
    RL_ASSERT_MAIN_THREAD();
    // Walks a copy, because cancel() calls forget(), which erases from operations_ and would
    // invalidate the loop's iterators. The copy also keeps the operations alive while they are
    // cancelled.
    auto listed = operations_;
    for (auto& operation : listed) {
        auto url = core::Url::fromString(operation->request_.url);
        if (!url) continue;
        // Compares the whole decoded path, so the prefix is written unescaped and has to include
        // any path the API base itself has. When decoding fails, the encoded text is compared
        // instead.
        std::string path = core::percentDecode(url->encodedPath()).value_or(url->encodedPath());
        if (startsWith(path, prefix)) operation->cancel();
    }
}
