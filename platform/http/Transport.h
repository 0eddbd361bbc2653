#pragma once
// The HTTP transport: every request of the app goes through it. Transfers
// run on the transport's own network thread (libcurl's multi interface);
// completions and progress reach the caller on the main loop, in order:
// every progress report of a transfer comes before its completion.
//
// A transfer that was not cancelled completes exactly once, successful or
// with Response::error set (codes in HttpError.h). An HTTP answer is a
// success whatever its status, except 401 (kAuthenticationNeeded) and what
// the request's own acceptable status codes and content types rule out; the
// status, headers and body are delivered either way.
//
// An answer a download cache keeps is handed on before its file is written:
// the cache writes it on a queue of its own and serves it from memory until
// then, so a later request (from the completion on) finds it, and neither the
// answer nor other transfers wait for the disk. A response cache (UrlCache)
// stores its answer before the completion.
//
// Only a GET or HEAD is ever sent twice (after a time-out, or when a reused
// connection dies before any answer). Any other request is sent once, on a
// new connection or on one used moments ago (so not on one the server is
// about to drop as idle): a connection lost under it fails with
// kConnectionLost, a time-out with kTimedOut, since the server may have
// acted on it already.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http/HttpError.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http {

// Callbacks of one transfer, all run on the main loop; any may be empty.
struct TransferCallbacks {
    std::function<void(Response)> completion;
    std::function<void(const Progress&)> uploadProgress;    // body bytes sent
    std::function<void(const Progress&)> downloadProgress;  // body bytes received
};

// Handle of a started transfer. Dropping the handle does not stop the
// transfer; cancel() does.
class Transfer {
public:
    struct State;
    explicit Transfer(std::shared_ptr<State> state);

    uint64_t identifier() const;
    const Request& request() const;
    // Stops the transfer. Called on the main loop, it guarantees that no
    // callback of this transfer runs afterwards, even one already on its way.
    // A partial resumable download stays on disk. A second call does nothing.
    void cancel();
    bool isCancelled() const;
    // The completion has been delivered.
    bool isFinished() const;

private:
    std::shared_ptr<State> state_;
};

class Transport {
public:
    // The process-wide transport; its network thread starts on first use
    // and stops when the process exits (transfers still running then are
    // left unfinished; their completions never come). Never destroyed.
    // A test reset cancels every transfer.
    static Transport& shared();

    // Checks and starts `request`. Problems found before any network work
    // (a bad URL or header, a cache-only miss) are delivered as a failed
    // completion on the main loop too, never from inside start().
    std::shared_ptr<Transfer> start(Request request, TransferCallbacks callbacks);

    // Cancels every transfer, including a completion or report already on
    // its way to the main loop, and waits until the network thread has let
    // go of them (their files closed).
    void cancelAll();
    // Transfers started and not yet finished or dropped (leak checks).
    size_t activeTransfers() const;

    // Sees every answer delivered, on the main loop just before its
    // completion (the runner records what the service said). nullptr
    // removes it; a test reset does too. Main loop only.
    using AnswerObserver = std::function<void(const Request&, const Response&)>;
    static void setAnswerObserver(AnswerObserver observer);

    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

private:
    friend class Transfer;
    Transport();
    ~Transport() = delete;
    void stopAtExit();
    void post(std::function<void()> command);
    void run();

    // Network-thread steps, in Transport.cpp.
    void begin(const std::shared_ptr<Transfer::State>& st);
    void launch(const std::shared_ptr<Transfer::State>& st);
    void finishAttempt(const std::shared_ptr<Transfer::State>& st, int curlCode);
    void deliver(const std::shared_ptr<Transfer::State>& st);
    void deliverFromCache(const std::shared_ptr<Transfer::State>& st, bool revalidated);
    void fail(const std::shared_ptr<Transfer::State>& st, int code, std::string message);
    void drop(const std::shared_ptr<Transfer::State>& st);
    void checkTimeouts();
    long msUntilNextDeadline() const;
    void* takeEasy();
    void giveBackEasy(void* easy);

    void* multi_ = nullptr;  // CURLM*
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    bool stopping_ = false;
    std::map<uint64_t, std::weak_ptr<Transfer::State>> registry_;  // guarded by mutex_
    std::atomic<uint64_t> nextId_{1};
    // Network thread only.
    std::map<uint64_t, std::shared_ptr<Transfer::State>> active_;
    std::vector<void*> easyPool_;
};

}  // namespace http
