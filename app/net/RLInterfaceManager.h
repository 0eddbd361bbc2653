#pragma once
// The newer screens' one client of the web API. Paths are relative to the
// API base (ostraAPIBase()); every request sends "Accept" "application/json",
// the client's own "User-Agent" and the preferred languages as
// "Accept-Language", and no "Authorization": the session travels as the
// shared "sessionid" cookie, exactly as on the older stack.
//
// GETs go through the shared response cache (http::UrlCache) in two steps:
// the stored page first, then the fresh one, so a success block may run
// twice and the second answer replaces the first. Failures reach the caller
// as (message, error), the message being the answer's "prompt" when it has
// one, else the localised network text (failureText()), never the error's
// own text, which is for logs. A 401 of the API host (isOstraAPIURL) on a
// two-step GET signs the user out (OstraNetHooks' userDidLogout) and posts
// VNOTIFICATION_AUTH_DID_SIGNOUT.
//
// Threads: main loop only. Every block runs on the main loop, never from
// inside the call that started the request; JSON is parsed off the loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/http/Reachability.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http {
class Transfer;
}
class RLInterfaceManager;
class RLJSONRequestOperation;

// Success: the operation and its parsed answer, which the receiver may change
// or keep: a JSON object, or for a GET an object or an array. Any other
// answer (empty, null, a bare value) is a failure of domain "core.json".
using RLSuccessBlock = std::function<void(const std::shared_ptr<RLJSONRequestOperation>& operation, Json& json)>;
// Failure of get and post: a text for the user (the server's "prompt", else
// RLInterfaceManager::failureText(); nullopt only when there is no error
// either, for a by-hand cache miss) and the error.
using RLFailureBlock =
    std::function<void(const std::optional<std::string>& message, const std::optional<core::Error>& error)>;
// Failure of getPath: the operation and the error (or nullopt).
using RLOperationFailureBlock =
    std::function<void(const std::shared_ptr<RLJSONRequestOperation>& operation, const std::optional<core::Error>& error)>;
// Fraction of the body sent, 0 to 1.
using RLProgressBlock = std::function<void(float fraction)>;

// Posted (object nil) after a 401 on a GET has signed the user out.
inline constexpr const char* VNOTIFICATION_AUTH_DID_SIGNOUT = "VNOTIFICATION_AUTH_DID_SIGNOUT";

// One request of the client and what came of it. Made by the client;
// callers usually ignore it. Main loop only.
class RLJSONRequestOperation : public std::enable_shared_from_this<RLJSONRequestOperation> {
public:
    explicit RLJSONRequestOperation(http::Request request);

    const http::Request& request() const { return request_; }
    // The answer, once one arrived (from the network or the cache).
    const std::optional<http::Response>& response() const { return response_; }
    int statusCode() const { return response_ ? response_->statusCode : 0; }
    // The parsed body (null until parsed, or when it was empty or not JSON).
    Json& responseJSON() { return responseJSON_; }
    const std::optional<core::Error>& error() const { return error_; }
    // The transport's handle; null while not started and for by-hand completion.
    const std::shared_ptr<http::Transfer>& transfer() const { return transfer_; }

    // Set when the client completed the operation by hand from the cache
    // without starting it: isFinished() then answers true whatever else.
    bool finished = false;
    // The blocks have run (or finished was set).
    bool isFinished() const { return finished || delivered_; }
    bool isCancelled() const { return cancelled_; }
    // Stops the request; none of its blocks runs afterwards.
    void cancel();

private:
    friend class RLInterfaceManager;
    http::Request request_;
    uint64_t sessionEpoch_ = 0;  // ostraSession::currentEpoch() when it was enqueued
    std::optional<http::Response> response_;
    Json responseJSON_;
    std::optional<core::Error> error_;
    std::shared_ptr<http::Transfer> transfer_;
    RLSuccessBlock success_;
    RLOperationFailureBlock failure_;
    std::weak_ptr<RLInterfaceManager> client_;
    bool cancelled_ = false;
    bool delivered_ = false;
};

class RLInterfaceManager : public std::enable_shared_from_this<RLInterfaceManager> {
public:
    // The one client, made on first call: response cache sized, memory
    // warnings observed, the API host's reachability watched.
    static std::shared_ptr<RLInterfaceManager> shared();
    // Makes the one client when none exists yet; nullptr otherwise.
    static std::shared_ptr<RLInterfaceManager> allocate();
    ~RLInterfaceManager();
    RLInterfaceManager(const RLInterfaceManager&) = delete;
    RLInterfaceManager& operator=(const RLInterfaceManager&) = delete;

    // Once enabled (the launch does), the system's network spinner
    // (ui::Application::networkActivityIndicatorVisible) shows while requests
    // of the client run. Off by default; reset with the process state.
    static void setNetworkActivityIndicatorEnabled(bool enabled);

    // The failure message when the answer gave no "prompt": the localised
    // ERROR_NETWORK_FAIL.
    static std::string failureText();

    // The API base in use (scheme and host, no path).
    std::string baseURL() const;

    // Two-step GET with fromCache true.
    void get(const std::string& path, const Json& parameters, RLSuccessBlock success, RLFailureBlock failure);
    // GET of `path` (unescaped, relative to the API base; it may carry its
    // own query) with `parameters` added to the query. With fromCache and
    // online: the cached page (if any) reaches `success`, then the fresh one
    // reaches `success` again or `failure`. Offline: one answer, from the
    // cache or a failure; the network is never asked. fromCache false and
    // online: one network answer. On 401 `failure` runs first, then the
    // sign-out and VNOTIFICATION_AUTH_DID_SIGNOUT.
    void get(const std::string& path, const Json& parameters, bool fromCache, RLSuccessBlock success,
             RLFailureBlock failure);
    // POST of `path` with the parameters as a form, or as a JSON body when
    // they hold the key "JSONEncoding" (sent along; that request only).
    // One answer; a 401 does not sign out.
    void post(const std::string& path, const Json& parameters, RLSuccessBlock success, RLFailureBlock failure);
    // Multipart POST: the parameters as parts, then `photoData` as the part
    // "photo" ("photo.jpg", "image/jpeg"). `progress` follows the upload.
    void post(const std::string& path, const Json& parameters, const core::Data& photoData, RLProgressBlock progress,
              RLSuccessBlock success, RLFailureBlock failure);

    // The plain GET: `path` already escaped (and possibly marked for a
    // step), relative to the base or a full URL. No step logic, no sign-out.
    // On a 6.x system a cache-only request is answered from the cache by
    // hand without starting a transfer; a miss fails with no error.
    std::shared_ptr<RLJSONRequestOperation> getPath(const std::string& path, const Json& parameters,
                                                    RLSuccessBlock success, RLOperationFailureBlock failure);
    // The request as it would be sent: URL, default headers, form
    // parameters (in the query for GET, HEAD and DELETE). A GET path loses
    // its step marker and gets the cache policy of the step and of isOnline.
    http::Request requestWithMethod(const std::string& method, const std::string& path, const Json& parameters);
    // The operation's request may only be answered from the cache.
    bool isCachedOperation(const std::shared_ptr<RLJSONRequestOperation>& operation) const;

    // "Roamlight/<version>/<zh|en> (<machine>; <system name><version>;
    // <first language> <locale>)", built once per process.
    std::string userAgentString() const;
    // The headers every request carries (User-Agent, Accept, Accept-Language).
    const http::HeaderList& defaultHeaders() const { return defaultHeaders_; }
    // The API base with `path` appended as one more component, escaped as UTF-8.
    std::string fullPath(const std::string& path) const;
    // Cancels (silently) every request whose URL path starts with `prefix`
    // (decoded, with its leading "/").
    void cancelAllHTTPOperationsWithPrefixPath(const std::string& prefix);

    // True from creation on; then false only while the API host is reported
    // not reachable. Read when a request is built and when a first step ends.
    bool isOnline() const { return isOnline_; }
    void setIsOnline(bool online) { isOnline_ = online; }
    // The reachability monitor of the API host, and its last status.
    const std::shared_ptr<http::Reachability>& reachability() const { return reachability_; }
    http::NetworkStatus networkReachabilityStatus() const;

    // Operations whose blocks have not run yet, oldest first.
    std::vector<std::shared_ptr<RLJSONRequestOperation>> operations() const { return operations_; }

    inline static constexpr const char* kStepOneMarker = "[StepOneCacheRequest]";
    inline static constexpr const char* kStepTwoMarker = "[StepTwoRequest]";
    inline static constexpr uint64_t kMemoryCapacity = 10485760;        // 10 MiB
    inline static constexpr uint64_t kDiskCapacity = 209715200;         // 200 MiB
    inline static constexpr uint64_t kMinimumMemoryCapacity = 2097152;  // 2 MiB
    inline static constexpr const char* kJSONEncodingKey = "JSONEncoding";

private:
    friend class RLJSONRequestOperation;
    RLInterfaceManager();
    // Makes and sets up the one client (shared() and allocate()).
    static std::shared_ptr<RLInterfaceManager> build();
    void setUp();
    void watchHost(const std::string& base);
    void didReceiveMemoryWarning();

    enum class Encoding { Form, JSON };
    http::Request buildRequest(const std::string& method, const std::string& path, const Json& parameters,
                               Encoding encoding) const;
    std::shared_ptr<RLJSONRequestOperation> operationWith(http::Request request, RLSuccessBlock success,
                                                          RLOperationFailureBlock failure);
    void enqueue(const std::shared_ptr<RLJSONRequestOperation>& operation, RLProgressBlock progress = nullptr);
    void complete(const std::shared_ptr<RLJSONRequestOperation>& operation, http::Response response);
    void deliver(const std::shared_ptr<RLJSONRequestOperation>& operation);
    void forget(const RLJSONRequestOperation* operation);
    void updateActivityIndicator() const;
    // The wrapped failure of get and post: the message, the caller's block,
    // then (GET only) the sign-out on 401.
    static void fail(const std::shared_ptr<RLJSONRequestOperation>& operation, const std::optional<core::Error>& error,
                     const RLFailureBlock& failure, bool signOutOn401);
    void postRequest(const std::string& path, const Json& parameters, std::optional<core::Data> photoData,
                     RLProgressBlock progress, RLSuccessBlock success, RLFailureBlock failure);

    bool isOnline_ = true;
    std::string watchedBase_;
    std::shared_ptr<http::Reachability> reachability_;
    http::HeaderList defaultHeaders_;
    std::vector<std::shared_ptr<RLJSONRequestOperation>> operations_;
};
