/*
 * Runs requests over the shared HTTP transport and keeps the list of those in progress.
 * startAsyncRequest() queues a preparation, which turns the request into a transport entry and
 * lists it; the main loop then sends it, and handOver() passes the result to the request. The list
 * is shared with the preparation queue, so its mutex guards the entries and the generation.
 * Cancelling takes entries out under that lock and calls into the requests only after releasing
 * it.
 */
#include "app/net/OstraHTTPAccessor.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/OstraSessionEnd.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/HttpError.h"
#include "platform/http/Transport.h"

namespace {

constexpr int kDefaultTimeOutSeconds = 30;
// Revalidate a stale stored copy, and answer from it when the load fails.
constexpr int kCachedGetPolicy = http::kRevalidateStaleCache | http::kFallBackToCacheOnFailure;  // 68
// With both flags set the request neither reads a stored copy nor leaves one.
constexpr int kNoCachePolicy = http::kDontReadFromCache | http::kDontWriteToCache;              // 3

// Guards agentSlot(): the preparation queue reads it through agentInfo(), while the hook empties
// it on whatever thread the reset runs.
std::mutex& agentMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& agentSlot() {
    static std::optional<std::string> s;
    return s;
}

// A form field holds only text, so nested values travel as JSON: a list of 1 and 2 becomes
// "[1,2]".
std::string formValue(const Json& value) {
    if (value.is_object() || value.is_array()) return core::toCompactJson(value);
    return core::toString(&value);
}

void reportProgress(const std::weak_ptr<OstraProgressDelegate>& receiver, const http::Progress& progress) {
    if (auto d = receiver.lock()) {
        d->setTransferredBytes(progress.bytes, progress.totalBytes);
        d->setProgress(static_cast<float>(progress.fraction()));
    }
}

}  // namespace

// Held by shared_ptr so that a preparation still running can use the mutex and the generation
// after the accessor is gone.
struct OstraHTTPAccessor::List {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<TransportRequest>> items;
    // Bumped by cancelAllRequests: a preparation that was already running
    // then finishes into a list that no longer wants it.
    uint64_t generation = 0;
};

OstraHTTPAccessor::OstraHTTPAccessor() : list_(std::make_shared<List>()) {}

// Detaches the receivers before cancelling, so the cancels do not reach the listed requests'
// delegates.
OstraHTTPAccessor::~OstraHTTPAccessor() {
    clearAllRequests();
    queue_.cancelAll();
}

std::string OstraHTTPAccessor::agentInfo() {
    static std::once_flag once;
    // The hook is registered once per process, although the slot may be emptied and rebuilt many
    // times.
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::lock_guard lock(agentMutex());
            agentSlot().reset();
        });
    });
    std::lock_guard lock(agentMutex());
    // The text is kept once built, so a change of language shows only after the reset hook has
    // emptied the slot.
    if (!agentSlot()) {
        const auto& chinese = OstraNetHooks::shared().chinese;
        agentSlot() = core::format("Roamlight/%@/%@ (%@; %@%@)", core::Bundle::shortVersion(),
                                   (chinese && chinese()) ? "zh" : "en", core::Device::machineName(),
                                   core::Device::systemName(), core::Device::systemVersion());
    }
    return *agentSlot();
}

void OstraHTTPAccessor::startAsyncRequest(std::shared_ptr<OstraRequest> request) {
    if (!request) return;
    // -1 means no tag. Any other tag allows one listed request at a time: starting a second one
    // with tag 7 cancels the first.
    if (request->tag != -1) cancelRequestByTag(request->tag);
    request->owner = weak_from_this();
    // Stamped at the start and handed on with a 401, so the sign-out can tell which session the
    // request belonged to.
    request->sessionEpoch = ostraSession::currentEpoch();
    // Read here and not inside the queued block, so that a cancelAllRequests() in between is
    // noticed: a request started at generation 4 finds 5 when its preparation ends, and is
    // dropped.
    uint64_t generation;
    {
        std::lock_guard lock(list_->mutex);
        generation = list_->generation;
    }
    // The block owns the list but only refers to the accessor, so waiting preparations do not keep
    // the accessor alive.
    queue_.async([list = list_, accessor = weak_from_this(), request, generation]() mutable {
        prepareRequestWith(list, std::move(accessor), std::move(request), generation);
    });
}

// Runs on queue_, which keeps JPEG encoding off the main loop. It works without an accessor object
// and touches shared state only through the list's lock; the main loop takes over once the entry
// is listed.
void OstraHTTPAccessor::prepareRequestWith(const std::shared_ptr<List>& list, std::weak_ptr<OstraHTTPAccessor> accessor,
                                           std::shared_ptr<OstraRequest> request, uint64_t generation) {
    auto entry = std::make_shared<TransportRequest>();
    entry->generation = generation;
    http::Request& tr = entry->transportRequest;
    // A URL that did not parse goes out empty; the transport fails it.
    tr.url = request->url ? request->url->absoluteString() : std::string();
    std::optional<core::Error> imageError;

    if (request->isPost) {
        tr.method = "POST";
        if (request->postDictionary.is_object())
            for (const auto& [name, value] : request->postDictionary.items()) tr.formFields.emplace_back(name, formValue(value));
        http::setHeader(tr.headers, "Content-Type", "application/x-www-form-urlencoded");
        for (const auto& [name, image] : request->imageDictionary) {
            auto jpeg = image.jpegData(OstraRequest::kJpegQuality);
            // The first image that fails ends the encoding. The error is stored in the entry,
            // since the request may only be told on the main loop.
            if (!jpeg.ok()) {
                imageError = http::makeError(http::kInvalidRequest,
                                             core::format("The image \"%@\" could not be encoded: %@", name, jpeg.error().message));
                break;
            }
            // The file name comes from the field name: "photo" is sent as "photo.jpg".
            tr.fileParts.push_back(http::FilePart{name, core::format("%@.jpg", name), "image/jpeg", std::move(*jpeg)});
        }
        for (const auto& [name, jpeg] : request->jpegDictionary)
            tr.fileParts.push_back(http::FilePart{name, core::format("%@.jpg", name), "image/jpeg", jpeg});
    } else {
        tr.method = "GET";
        http::setHeader(tr.headers, "Content-Type", "application/x-www-form-urlencoded");
        if (!request->disableCache) {
            tr.downloadCache = http::DownloadCache::sharedCache();
            tr.cachePolicy = kCachedGetPolicy;
            tr.cacheStoragePolicy = http::CacheStoragePolicy::kCachePermanently;
        } else {
            tr.cachePolicy = kNoCachePolicy;
        }
    }
    // Replaces the verb only. Body and cache settings still follow isPost, so a post request with
    // "PUT" here keeps its form fields.
    if (request->httpMethod && !request->httpMethod->empty()) tr.method = *request->httpMethod;
    // Zero stands for no choice and takes the default.
    tr.timeoutSeconds = request->timeOutSeconds != 0 ? request->timeOutSeconds : kDefaultTimeOutSeconds;
    http::setHeader(tr.headers, "User-Agent", agentInfo());
    tr.acceptCompressed = true;
    tr.followRedirects = true;
    for (const auto& [name, value] : request->headers) {
        // The sign-in token goes to the API host only, however the URL was set.
        if (http::sameHeaderName(name, "Authorization") && !isOstraAPIURL(tr.url)) continue;
        http::setHeader(tr.headers, name, value);
    }
    // Moved only now, because everything above still reads from request.
    entry->request = std::move(request);
    entry->preparationError = std::move(imageError);

    {
        std::lock_guard lock(list->mutex);
        if (list->generation != generation) return;  // cancelled while it was being prepared
        list->items.push_back(entry);
    }
    // If the accessor is gone by the time this runs, nothing is sent.
    core::dispatchMain([accessor = std::move(accessor), entry] {
        if (auto self = accessor.lock()) self->transportRequestPrepared(entry);
    });
}

void OstraHTTPAccessor::transportRequestPrepared(const std::shared_ptr<TransportRequest>& entry) {
    {
        std::lock_guard lock(list_->mutex);
        // A cancel may have taken the entry out since it was listed. Sending it now would start a
        // transfer that no later cancel could find.
        bool listed = std::find(list_->items.begin(), list_->items.end(), entry) != list_->items.end();
        if (!listed || entry->finished || entry->generation != list_->generation) return;
    }
    if (entry->request->canceled()) {
        // Cancelled while it was being prepared (its cancel was already
        // heard): it is never sent.
        entry->finished = true;
        removeRequest(entry->request);
        return;
    }
    if (entry->preparationError) {
        // Nothing is sent: the failure reaches the request like a transport's.
        entry->finished = true;
        http::Response response;
        response.error = entry->preparationError;
        requestFailed(entry, response);
        return;
    }
    std::weak_ptr<OstraHTTPAccessor> weak = weak_from_this();
    std::weak_ptr<TransportRequest> weakEntry = entry;
    http::TransferCallbacks callbacks;
    // The entry holds the transfer; the callbacks must not hold the entry.
    callbacks.completion = [weak, weakEntry](http::Response response) {
        // Fails once the last holder has let the entry go, and a late answer then ends here. While
        // locked, it keeps the entry alive even though handOver() may remove it from the list.
        auto entry = weakEntry.lock();
        if (!entry) return;
        entry->finished = true;
        auto self = weak.lock();
        if (!self) return;
        if (response.failed())
            self->requestFailed(entry, response);
        else
            self->requestFinished(entry, response);
    };
    // Progress goes to whoever the request names at that moment (clearing
    // the request detaches its receivers).
    if (!entry->request->downloadProgressDelegate.expired())
        callbacks.downloadProgress = [weakEntry](const http::Progress& p) {
            if (auto e = weakEntry.lock()) reportProgress(e->request->downloadProgressDelegate, p);
        };
    // Decided at the start: a receiver set later is heard only if there was already one when the
    // transfer began.
    if (!entry->request->uploadProgressDelegate.expired())
        callbacks.uploadProgress = [weakEntry](const http::Progress& p) {
            if (auto e = weakEntry.lock()) reportProgress(e->request->uploadProgressDelegate, p);
        };
    // Kept in the entry so that cancelEntries() can stop it.
    entry->transfer = http::Transport::shared().start(entry->transportRequest, std::move(callbacks));
}

void OstraHTTPAccessor::requestFinished(const std::shared_ptr<TransportRequest>& entry, http::Response& response) {
    handOver(entry, response, OstraRequestOutcome::Succeeded);
}

void OstraHTTPAccessor::requestFailed(const std::shared_ptr<TransportRequest>& entry, http::Response& response) {
    handOver(entry, response, OstraRequestOutcome::Failed);
}

// Order matters here: cookies, error and host are set on the request before it is told the
// outcome, and the 401's body is parsed before that body is moved away. Removal comes last and
// only when no delivery is pending; otherwise the entry stays listed, and so can still be
// cancelled.
void OstraHTTPAccessor::handOver(const std::shared_ptr<TransportRequest>& entry, http::Response& response,
                                 OstraRequestOutcome transport) {
    auto request = entry->request;
    request->cookies = response.cookies;
    request->error = response.error;
    // Judged by the URL that answered, which can differ from the one sent after a redirect; the
    // sent URL serves when the response names none.
    request->answeredByAPIHost = isOstraAPIURL(response.url.empty() ? entry->transportRequest.url : response.url);
    int status = response.statusCode;
    const bool sessionEnded =
        transport == OstraRequestOutcome::Failed && status == 401 && request->answeredByAPIHost;
    // Why it ended, read before the body goes to the parse queue (a 401's body is short).
    Json ended;
    // A body that does not parse leaves ended null, and the session still ends.
    if (sessionEnded)
        if (auto parsed = core::parseJson(std::string_view(reinterpret_cast<const char*>(response.body.data()),
                                                           response.body.size()));
            parsed.ok())
            ended = std::move(*parsed);
    // No answer at all is no body; an answer with an empty body is an empty one.
    std::optional<core::Data> body;
    // A 204 without content gives an empty body, whereas status 0 with no bytes gives none.
    if (status != 0 || !response.body.empty()) body = std::move(response.body);

    // Only 200 counts as success: a transfer that completed with 201 or 204 still goes to the
    // failure path, with its status and body.
    if (transport == OstraRequestOutcome::Succeeded && status == 200)
        request->succeedWithStatusCode(200, std::move(body));
    else
        request->failWithStatusCode(status, std::move(body));

    // Signed out at once, before the failure has gone through the parse
    // queue to the delegate; whatever cookie the answer set. Another host's
    // 401 (the geocoder's) is only that request's failure.
    if (sessionEnded) ostraSession::sessionEnded(ended, request->sessionEpoch);
    // A request with nobody to deliver to never removes itself.
    if (!request->isDeliveryPending()) removeRequest(request);
}

// Collects and erases under one lock, then returns the entries for use without it. pred runs twice
// on a matching entry, so it must answer the same both times, and it must not take the list's
// lock, which is not recursive.
template <typename Pred>
std::vector<std::shared_ptr<OstraHTTPAccessor::TransportRequest>> OstraHTTPAccessor::takeEntries(Pred pred) {
    std::vector<std::shared_ptr<TransportRequest>> taken;
    std::lock_guard lock(list_->mutex);
    auto& items = list_->items;
    for (const auto& e : items)
        if (pred(*e)) taken.push_back(e);
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& e) { return pred(*e); }), items.end());
    return taken;
}

namespace {
// Call this without the list's lock, so that a request's cancel path can come back to the
// accessor. The transfer is null for an entry that was never sent; finished then keeps
// transportRequestPrepared() from sending it.
void cancelEntries(const std::vector<std::shared_ptr<OstraHTTPAccessor::TransportRequest>>& entries) {
    for (const auto& e : entries) {
        e->request->cancel();
        if (e->transfer) e->transfer->cancel();
        e->finished = true;
    }
}
}  // namespace

void OstraHTTPAccessor::cancelRequest(const std::shared_ptr<OstraRequest>& request) {
    cancelEntries(takeEntries([&](const TransportRequest& e) { return e.request == request; }));
}

void OstraHTTPAccessor::cancelRequestByTag(int tag) {
    cancelEntries(takeEntries([&](const TransportRequest& e) { return e.request->tag == tag; }));
}

// Discards the taken entries without cancelling them; meant for requests that are already done.
void OstraHTTPAccessor::removeRequest(const std::shared_ptr<OstraRequest>& request) {
    takeEntries([&](const TransportRequest& e) { return e.request == request; });
}

// Covers each stage a request can be in: waiting blocks are cancelled in the queue, a running
// preparation is turned away by the new generation, and listed entries are swapped out. Raising
// the generation and swapping under one lock leaves no gap for an entry to slip in between.
void OstraHTTPAccessor::cancelAllRequests() {
    queue_.cancelAll();
    std::vector<std::shared_ptr<TransportRequest>> all;
    {
        std::lock_guard lock(list_->mutex);
        ++list_->generation;
        all.swap(list_->items);
    }
    cancelEntries(all);
}

// The inner block releases the lock before cancelAllRequests() takes it again; holding it across
// that call would deadlock.
void OstraHTTPAccessor::clearAllRequests() {
    {
        std::lock_guard lock(list_->mutex);
        for (const auto& e : list_->items) {
            e->request->owner.reset();
            e->request->delegate.reset();
            e->request->downloadProgressDelegate.reset();
            e->request->uploadProgressDelegate.reset();
        }
    }
    cancelAllRequests();
}

// Returns a copy of the list, so callers can walk it without the lock; the entries themselves are
// shared.
std::vector<std::shared_ptr<OstraHTTPAccessor::TransportRequest>> OstraHTTPAccessor::transportRequests() const {
    std::lock_guard lock(list_->mutex);
    return list_->items;
}
