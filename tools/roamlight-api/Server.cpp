// The only file that includes the HTTP library: it turns the library's
// requests into the stand-in's own Request and answers them, and serves each
// connection itself (Connection, HttpServer::process_and_close_socket) so
// that slow or hostile clients meet the limits of ServerOptions.
#include "tools/roamlight-api/Server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"
#include "tools/roamlight-api/BodyBudget.h"
#include "tools/roamlight-api/ConnectionPark.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/OpenFile.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/SeedHeavy.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

// A file answer is read and written this much at a time.
constexpr size_t kFileSliceBytes = 64 * 1024;

// What a request's "Range" header is renamed to before the HTTP library
// reads the headers: the library answers 416 to every value it cannot parse
// (other units, "bytes=-", a backward span) before a route sees it, where
// HTTP lets a server ignore it. The stand-in reads it itself (withRange): one
// rule for every value.
constexpr const char* kRangeAsSent = "X-Standin-Range";

// The headers of a request (its start, read whole) with "Range" renamed.
std::string withRangeRenamed(std::string bytes) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return bytes;
    for (size_t line = bytes.find("\r\n"); line != std::string::npos && line < end;
         line = bytes.find("\r\n", line + 2)) {
        const size_t name = line + 2;
        if (core::asciiLowercase(std::string_view(bytes).substr(name, 6)) == "range:")
            bytes.replace(name, 5, kRangeAsSent);
    }
    return bytes;
}

std::string trimmedPath(const std::string& path) {
    size_t start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// "..", "." or an empty middle segment: refused before any route sees it.
bool climbs(const std::string& path) {
    for (const auto& segment : core::split(path, "/"))
        if (segment == ".." || segment == ".") return true;
    return path.find('\\') != std::string::npos || path.find('\0') != std::string::npos;
}

// Every text of the request (not the bytes of uploaded files) is UTF-8: the
// store keeps JSON, whose texts must be.
bool textsAreUtf8(const Request& r) {
    if (!core::isValidUtf8(r.path)) return false;
    for (const Pairs* pairs : {&r.query, &r.form, &r.cookies})
        for (const auto& [k, v] : *pairs)
            if (!core::isValidUtf8(k) || !core::isValidUtf8(v)) return false;
    for (const auto& part : r.files)
        if (!core::isValidUtf8(part.name) || !core::isValidUtf8(part.fileName)) return false;
    return true;
}

// A whole decimal Content-Length, else nullopt ("1e12", "-1", "12abc").
std::optional<uint64_t> contentLength(const std::string& text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits for `events` on the socket; false when the time ran out or the wait failed.
bool waitFor(int sock, short events, int ms) {
    pollfd p{sock, events, 0};
    while (true) {
        int n = ::poll(&p, 1, ms);
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

struct Limits {
    size_t maxHeaderBytes = 0;
    size_t maxBodyBytes = 0;
    int readTimeoutMs = 0;
    int requestTimeoutMs = 0;
    int slowAfterMs = 0;
    int writeTimeoutMs = 0;
    int keepAliveMs = 0;  // from the options, as the fields above
    size_t keepAliveRequests = 100;
    int connectionsPerClient = 0;
    size_t minSlowBytesPerWindow = 0;  // a slow request or answer moves this much each readTimeoutMs
};

// The requests served at once that arrive slowly, at most `limit` of them.
class SlowShare {
public:
    void setLimit(int limit) { limit_ = limit; }
    bool take() {
        int used = used_.load();
        while (used < limit_)
            if (used_.compare_exchange_weak(used, used + 1)) return true;
        return false;
    }
    void give() { --used_; }

private:
    std::atomic<int> used_{0};
    int limit_ = 0;
};

// Whether a slow request or answer still moves: from the moment it is slow,
// each window of `windowMs` must carry at least `minBytes`, or it ends (and
// gives back its worker, its slow place and its body's bytes).
class Progress {
public:
    void start(Clock::time_point now, int windowMs) {
        windowMs_ = windowMs;
        windowEnd_ = now + std::chrono::milliseconds(windowMs);
        bytes_ = 0;
        started_ = true;
    }
    void moved(size_t bytes) { bytes_ += bytes; }
    // False when a window ended with fewer than `minBytes`. A window looked
    // at late (a worker kept from running on a busy machine) is judged once,
    // and the next starts when it was looked at: what the worker did not see
    // move is not held against the client.
    [[nodiscard]] bool stillMoving(Clock::time_point now, size_t minBytes) {
        if (!started_ || minBytes == 0) return true;
        if (now < windowEnd_) return true;
        if (bytes_ < minBytes) return false;
        bytes_ = 0;
        windowEnd_ = now + std::chrono::milliseconds(windowMs_);
        return true;
    }
    // The moment the current window ends (to wake a wait then).
    std::optional<Clock::time_point> windowEnd() const {
        return started_ ? std::optional(windowEnd_) : std::nullopt;
    }

private:
    bool started_ = false;
    int windowMs_ = 0;
    Clock::time_point windowEnd_;
    size_t bytes_ = 0;
};

// One request's connection as the library reads and writes it, on a worker.
// It starts with the bytes the park read (the headers whole, perhaps some
// of the body); reads count against maxHeaderBytes until the headers are
// done (headersDone, from the pre-routing handler), then against
// maxBodyBytes. Each wait for bytes is bounded by the read time-out, the
// whole request by requestTimeoutMs from its first byte, and a request
// still arriving slowAfterMs after it must take a place of the slow share
// or end: any of these fails the read, which says why (failure()). Body
// bytes are taken from the body budget as they arrive (Busy when it has
// none left) and given back when the connection's request is done. Its
// answer is written within requestTimeoutMs of its first byte, and one that
// must wait for its client slowAfterMs after that takes a slow place too.
class Connection final : public httplib::Stream {
public:
    enum class Failure { None, TimedOut, HeadersTooLarge, BodyTooLarge, Busy };

    Connection(int sock, std::string client, const Limits& limits, SlowShare& slow, BodyBudget& budget,
               std::string start, Clock::time_point firstByte)
        : sock_(sock), client_(std::move(client)), limits_(limits), slow_(slow), budget_(budget),
          buffer_(start.begin(), start.end()), end_(buffer_.size()) {
        deadline_ = firstByte + std::chrono::milliseconds(limits.requestTimeoutMs);
        body_.client = client_;
        body_.deadline = deadline_;
        headerDeadline_ = firstByte + std::chrono::milliseconds(limits.readTimeoutMs);
        slowAt_ = firstByte + std::chrono::milliseconds(limits.slowAfterMs);
    }
    ~Connection() override {
        if (slowPlace_) slow_.give();
        budget_.release(body_);
        budget_.giveLoose(client_, answerBytes_);
        if (body_.wakeFd >= 0) ::close(body_.wakeFd);
    }

    bool is_readable() const override { return pos_ < end_ || awaitBytes(); }
    bool is_writable() const override { return awaitRoom(); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ == end_) {
            if (!awaitBytes()) return -1;
            buffer_.resize(kChunk);
            ssize_t n;
            do n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            pos_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, end_ - pos_);
        size_t& counted = headersDone_ ? bodyBytes_ : headerBytes_;
        if (counted + n > (headersDone_ ? limits_.maxBodyBytes : limits_.maxHeaderBytes)) {
            failure_ = headersDone_ ? Failure::BodyTooLarge : Failure::HeadersTooLarge;
            return -1;
        }
        if (headersDone_) {
            // A body that fell below its pace gave up its share for another client.
            if (body_.giveUp) {
                failure_ = Failure::TimedOut;
                return -1;
            }
            if (body_.wakeFd < 0) body_.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (!budget_.take(body_, n)) {
                failure_ = body_.giveUp ? Failure::TimedOut : Failure::Busy;
                return -1;
            }
        }
        counted += n;
        readProgress_.moved(n);
        std::memcpy(ptr, buffer_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // Headers that were not read whole are answered by serve(), not by the library.
        if (failure_ != Failure::None && !headersDone_) return -1;
        // The answer, however slowly its client reads it, is written within the request's time.
        if (!answerDeadline_) {
            const auto now = Clock::now();
            answerDeadline_ = now + std::chrono::milliseconds(limits_.requestTimeoutMs);
            answerSlowAt_ = now + std::chrono::milliseconds(limits_.slowAfterMs);
        }
        if (!awaitRoom()) return -1;
        ssize_t n;
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        if (n > 0) writeProgress_.moved(static_cast<size_t>(n));
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = socketAddress(sock_, End::Peer, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ip = socketAddress(sock_, End::Own, port); }
    socket_t socket() const override { return sock_; }

    // An answer held in memory while it is written counts against the
    // bodies' budget until the request is done; false when there is no room.
    [[nodiscard]] bool holdAnswer(size_t bytes) {
        if (!budget_.takeLoose(client_, bytes)) return false;
        answerBytes_ += bytes;
        return true;
    }

    // The headers are in; the body announced this many bytes (the largest body when chunked).
    void headersDone(size_t expectedBody) {
        headersDone_ = true;
        body_.expected = expectedBody;
    }
    bool headersAreDone() const { return headersDone_; }
    Failure failure() const { return failure_; }
    size_t headerBytes() const { return headerBytes_; }
    // The request was refused before its body was read: the connection ends after the answer.
    void closeAfterAnswer() { closeAfter_ = true; }
    bool closesAfterAnswer() const { return closeAfter_; }
    // What arrived beyond the request: the start of the next one.
    std::string unread() const { return std::string(buffer_.data() + pos_, end_ - pos_); }

    // An answer the library did not write (the request never got as far as a route).
    void writeAnswer(const Answer& answer) {
        failure_ = Failure::None;
        const std::string text = closingAnswerBytes(answer);
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = write(text.data() + sent, text.size() - sent);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

private:
    static constexpr size_t kChunk = 16384;

    // Waits until bytes can be read; false (with the failure) when a wait,
    // the request's time or the slow share says the request ends.
    bool awaitBytes() const {
        while (true) {
            const auto now = Clock::now();
            const auto until = headersDone_ ? deadline_ : std::min(deadline_, headerDeadline_);
            if (now >= until) return fail(Failure::TimedOut);
            if (!slowPlace_ && now >= slowAt_) {
                if (!slow_.take()) return fail(Failure::TimedOut);
                slowPlace_ = true;
                readProgress_.start(now, limits_.readTimeoutMs);
            }
            // A slow body that stopped moving gives its place and its bytes back;
            // bytes already waiting to be read have moved, however late the
            // worker comes to read them.
            if (headersDone_ && slowPlace_ && waitFor(sock_, POLLIN, 0)) return true;
            if (headersDone_ && !readProgress_.stillMoving(now, limits_.minSlowBytesPerWindow))
                return fail(Failure::TimedOut);
            auto next = slowPlace_ ? until : std::min(until, slowAt_);
            if (auto windowEnd = readProgress_.windowEnd(); windowEnd && headersDone_) next = std::min(next, *windowEnd);
            const int left = millisecondsUntil(next);
            const bool wholeWait = limits_.readTimeoutMs <= left;
            pollfd p[2] = {{sock_, POLLIN, 0}, {body_.wakeFd, POLLIN, 0}};
            const int n = ::poll(p, body_.wakeFd >= 0 ? 2 : 1, wholeWait ? limits_.readTimeoutMs : left);
            if (body_.giveUp) return fail(Failure::TimedOut);
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return fail(Failure::TimedOut);
            // A whole read time-out without a byte ends it; a moment reached is looked at again.
            if (n == 0 && wholeWait) return fail(Failure::TimedOut);
        }
    }
    bool fail(Failure failure) const {
        failure_ = failure;
        return false;
    }
    int writeWait() const {
        return answerDeadline_ ? std::min(limits_.writeTimeoutMs, millisecondsUntil(*answerDeadline_))
                               : limits_.writeTimeoutMs;
    }
    // Waits until the socket takes bytes; false when a whole write wait
    // passed without room, the answer's time ran out, or its client, slow
    // by now, finds no place of the slow share.
    bool awaitRoom() const {
        while (true) {
            const auto now = Clock::now();
            if (answerDeadline_ && now >= *answerDeadline_) return false;
            const bool judged = !answerDeadline_ || slowPlace_;
            if (!judged && now >= answerSlowAt_) {
                if (waitFor(sock_, POLLOUT, 0)) return true;
                if (!slow_.take()) return false;
                slowPlace_ = true;
                writeProgress_.start(now, limits_.readTimeoutMs);
                continue;
            }
            // A slow reader that takes next to nothing gives its place back.
            if (answerDeadline_ && !writeProgress_.stillMoving(now, limits_.minSlowBytesPerWindow)) return false;
            const int whole = writeWait();
            int wait = judged ? whole : std::min(whole, millisecondsUntil(answerSlowAt_));
            if (auto windowEnd = writeProgress_.windowEnd()) wait = std::min(wait, millisecondsUntil(*windowEnd));
            if (waitFor(sock_, POLLOUT, wait)) return true;
            if (wait == whole) return false;
        }
    }

    int sock_;
    std::string client_;
    const Limits& limits_;
    SlowShare& slow_;
    BodyBudget& budget_;
    mutable bool slowPlace_ = false;
    mutable Progress readProgress_, writeProgress_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    Clock::time_point deadline_, headerDeadline_, slowAt_;
    std::optional<Clock::time_point> answerDeadline_;
    Clock::time_point answerSlowAt_;
    bool headersDone_ = false;
    bool closeAfter_ = false;
    size_t headerBytes_ = 0, bodyBytes_ = 0, answerBytes_ = 0;
    BodyBudget::Body body_;
    mutable Failure failure_ = Failure::None;
};

// The connection the calling worker serves (the handlers run on its thread).
thread_local Connection* t_connection = nullptr;

// What the listening loop hands on (an accepted socket) runs at once on its
// own thread: it only parks the socket, and workers are given to requests.
class ParkAtOnce final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// cpp-httplib listens with a backlog of 5; many clients at once would see
// dropped connections and retransmits. The subclass widens it, and serves
// connections itself: an accepted one is parked (ConnectionPark) until a
// request's headers are in, then served by a worker for that one request
// (the limits of Connection) and parked again for the next. A client address
// is served on at most connectionsPerClient workers at once; a request
// beyond waits, without a worker, for a place of its address (the first
// waiting one takes the place of an answered one); beyond kWaitingPerClient
// waiting ones it is refused with 503. Slow requests take at most the slow
// share of the workers. At stop, served ones end at once.
class HttpServer : public httplib::Server {
public:
    static constexpr size_t kWaitingPerClient = 256;
    Limits limits;

    ~HttpServer() override { closeConnections(); }

    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

    // The workers and the park, before the first connection is accepted.
    void startServing(size_t workers, int slowRequests, const BodyBudget::Limits& budget,
                      const ConnectionPark::Limits& parkLimits) {
        slow_.setLimit(slowRequests);
        budget_.setLimits(budget);
        pool_ = std::make_unique<httplib::ThreadPool>(workers);
        park_ = std::make_unique<ConnectionPark>(parkLimits, [this](ParkedConnection c) { admit(std::move(c)); });
    }

    // Refuses new connections, closes the parked and waiting ones, wakes
    // the served ones (whose waits end at once) and waits for the workers.
    void closeConnections() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            for (int sock : open_) ::shutdown(sock, SHUT_RDWR);
            for (auto& [client, queue] : waiting_)
                for (const auto& c : queue) ::close(c.sock);
            waiting_.clear();
        }
        if (park_) park_->stop();
        if (pool_) pool_->shutdown();
        pool_.reset();
    }

    size_t servedConnections() {
        std::lock_guard lock(mutex_);
        return open_.size();
    }

    size_t waitingConnections() {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& [client, queue] : waiting_) n += queue.size();
        return n;
    }

    size_t parkedConnections() { return park_ ? park_->waitingForHeaders() : 0; }
    size_t heldBodyBytes() { return budget_.held(); }

private:
    static Answer tooMany() { return Answer::error(503, kErrorTooMany, "Too many connections from your address"); }

    // A new connection: parked until its first request's headers are in.
    bool process_and_close_socket(socket_t sock) override {
        int port = 0;
        ParkedConnection c;
        c.sock = sock;
        c.client = clientKey(socketAddress(sock, End::Peer, port));
        if (!park_ || !park_->park(std::move(c))) {
            if (park_)
                park_->closeAfter(sock, closingAnswerBytes(tooMany()));
            else
                ::close(sock);
        }
        return true;
    }

    // A request whose headers are in: a worker when its address has a place.
    void admit(ParkedConnection c) {
        std::unique_lock lock(mutex_);
        if (closing_) {
            lock.unlock();
            ::close(c.sock);
            return;
        }
        int& places = perClient_[c.client];
        if (places < limits.connectionsPerClient) {
            ++places;
            open_.insert(c.sock);
            lock.unlock();
            pool_->enqueue([this, c]() mutable { serve(std::move(c)); });
            return;
        }
        auto& queue = waiting_[c.client];
        if (queue.size() < kWaitingPerClient) {
            queue.push_back(std::move(c));
            return;
        }
        lock.unlock();
        park_->closeAfter(c.sock, closingAnswerBytes(tooMany()));
    }

    // Gives the answered request's place to its address's first waiting one.
    void release(int sock, const std::string& client) {
        std::unique_lock lock(mutex_);
        open_.erase(sock);
        auto waiting = waiting_.find(client);
        if (!closing_ && waiting != waiting_.end() && !waiting->second.empty()) {
            ParkedConnection next = std::move(waiting->second.front());
            waiting->second.pop_front();
            if (waiting->second.empty()) waiting_.erase(waiting);
            open_.insert(next.sock);
            lock.unlock();
            pool_->enqueue([this, next]() mutable { serve(std::move(next)); });
            return;
        }
        if (--perClient_[client] <= 0) perClient_.erase(client);
    }

    // One request on a worker; then the connection is parked for the next,
    // or ends.
    void serve(ParkedConnection c) {
        bool keep = false, linger = false;
        {
            Connection connection(c.sock, c.client, limits, slow_, budget_, withRangeRenamed(std::move(c.bytes)),
                                  c.firstByte.value_or(Clock::now()));
            t_connection = &connection;
            bool closed = false;
            const bool last = c.served + 1 >= limits.keepAliveRequests;
            const bool ok = svr_sock_ != INVALID_SOCKET && process_request(connection, last, closed, nullptr);
            t_connection = nullptr;
            // A request not read whole leaves the connection's framing unknown: it ends here.
            if (connection.failure() != Connection::Failure::None) {
                if (!connection.headersAreDone()) answerUnreadRequest(connection);
                connection.closeAfterAnswer();
            }
            linger = connection.closesAfterAnswer();
            keep = ok && !closed && !last && !linger;
            if (keep) c.bytes = connection.unread();
        }
        release(c.sock, c.client);
        if (keep) {
            c.firstByte = c.bytes.empty() ? std::nullopt : std::optional(Clock::now());
            ++c.served;
            const int sock = c.sock;
            if (park_->park(std::move(c))) return;
            c.sock = sock;
        }
        // A refused request's client may still be sending: its bytes are dropped
        // while it reads the answer, and the close then resets nothing.
        if (linger) {
            park_->closeAfter(c.sock, "");
            return;
        }
        ::shutdown(c.sock, SHUT_WR);
        dropUnread(c.sock);
        ::shutdown(c.sock, SHUT_RDWR);
        ::close(c.sock);
    }

    // Drops what has arrived unread, without waiting: closing a socket with
    // unread bytes resets the connection, which may lose the answer on the
    // client's side.
    static void dropUnread(int sock) {
        char scratch[16384];
        while (::recv(sock, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {}
    }

    // Headers that did not arrive in time or in size get an answer too.
    static void answerUnreadRequest(Connection& connection) {
        if (connection.failure() == Connection::Failure::HeadersTooLarge)
            connection.writeAnswer(Answer::error(431, kErrorTooLarge, "The request's headers are too large"));
        else if (connection.failure() == Connection::Failure::TimedOut && connection.headerBytes() > 0)
            connection.writeAnswer(Answer::error(408, kErrorTooSlow, "The request did not arrive in time"));
    }

    std::unique_ptr<httplib::ThreadPool> pool_;
    std::unique_ptr<ConnectionPark> park_;
    SlowShare slow_;
    BodyBudget budget_;
    std::mutex mutex_;
    std::map<std::string, int> perClient_;
    std::map<std::string, std::deque<ParkedConnection>> waiting_;
    std::set<int> open_;
    bool closing_ = false;
};

// Refuses a request once its headers are in, before any of its body is
// read: a Content-Length beyond the limit or not a number, framing that
// could be read two ways. Also starts the body's own limits (a body the
// library reads itself, as a GET's, is bounded by the connection too).
httplib::Server::HandlerResponse checkHeaders(const httplib::Request& req, httplib::Response& res, size_t maxBody) {
    const auto announced = contentLength(req.get_header_value("Content-Length"));
    if (t_connection) t_connection->headersDone(static_cast<size_t>(std::min<uint64_t>(announced.value_or(maxBody), maxBody)));
    // Answers go uncompressed: clients are on this machine, where the library's
    // compression (brotli at its default quality) only costs CPU, half of a
    // busy server's. The request is the library's own, not a constant.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    auto refuse = [&](const Answer& answer) {
        res.status = answer.status;
        res.set_header("Connection", "close");
        res.set_content(answer.body, answer.contentType);
        if (t_connection) t_connection->closeAfterAnswer();
        return httplib::Server::HandlerResponse::Handled;
    };
    const size_t lengths = req.get_header_value_count("Content-Length");
    const std::string encoding = req.get_header_value("Transfer-Encoding");
    const bool chunked = core::asciiLowercase(encoding) == "chunked";
    if (lengths > 1 || (!encoding.empty() && (!chunked || lengths > 0)))
        return refuse(Answer::error(400, kErrorBadRequest, "The request's length is not clear"));
    bool body = chunked;
    if (lengths == 1) {
        auto length = contentLength(req.get_header_value("Content-Length"));
        if (!length) return refuse(Answer::error(400, kErrorBadRequest, "Content-Length is not a number"));
        if (*length > maxBody) return refuse(Answer::error(413, kErrorTooLarge, "The request is too large"));
        body = *length > 0;
    }
    // The library reads no body of a GET (or HEAD, OPTIONS): it would be read
    // as the next request. The request is answered, then the connection ends.
    const bool read = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
    if (body && !read) {
        res.set_header("Connection", "close");
        if (t_connection) t_connection->closeAfterAnswer();
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

}  // namespace

struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<Service> service;
    Router router;
    HttpServer http;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    bool running = false;

    // Takes the request's body, parts and form from the library's request.
    Request convert(httplib::Request& req) const {
        Request r;
        r.method = req.method;
        r.path = trimmedPath(req.path);
        for (const auto& [k, v] : req.params) r.query.emplace_back(k, v);
        for (const auto& [k, v] : req.headers) {
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
            r.headers.emplace_back(k, v);
        }
        if (req.has_header("Cookie")) r.cookies = http::cookieHeaderPairs(req.get_header_value("Cookie"));
        if (req.is_multipart_form_data()) {
            for (auto& [name, part] : req.files) {
                if (part.filename.empty())
                    r.form.emplace_back(part.name, std::move(part.content));
                else
                    r.files.push_back(
                        UploadPart{part.name, part.filename, part.content_type, std::move(part.content)});
            }
        } else if (isUrlEncoded(req)) {
            r.form = http::formDecode(req.body);
            std::string().swap(req.body);
        } else {
            r.body = std::move(req.body);
        }
        r.clientAddress = machineKey(req.remote_addr);
        // Never the request's "Host": a client would choose the addresses others are answered.
        r.baseUrl = "http://" + options.host + ":" + std::to_string(port);
        return r;
    }

    // The value of the first rule (a path or a route pattern) that names the request.
    static std::optional<int> ruleFor(const std::vector<std::pair<std::string, int>>& rules, const Request& r,
                                      const Route* route) {
        std::string path = withoutTrailingSlash(r.path);
        for (const auto& [rule, value] : rules) {
            std::string wanted = withoutTrailingSlash(trimmedPath(rule));
            if (wanted == path || (route && wanted == withoutTrailingSlash(route->pattern))) return value;
        }
        return std::nullopt;
    }
    std::optional<int> failureFor(const Request& r, const Route* route) const {
        return ruleFor(options.failures, r, route);
    }
    int latencyFor(const Request& r) const {
        int ms = options.latencyMs;
        if (!options.pathLatencies.empty()) {
            std::vector<std::string> params;
            ms += ruleFor(options.pathLatencies, r, router.find(r.method, r.path, params)).value_or(0);
        }
        return ms;
    }

    Answer answer(Request& r) {
        if (climbs(r.path)) return Answer::error(400, kErrorBadRequest, "The path leaves the API");
        if (!textsAreUtf8(r)) return Answer::error(400, kErrorBadRequest, "The request holds text that is not UTF-8");
        std::vector<std::string> params;
        const Route* route = router.find(r.method, r.path, params);
        if (auto status = failureFor(r, route))
            return Answer::error(*status, *status, "Failing on purpose (--fail " + r.path + ")");
        if (!route) {
            if (router.knowsPath(r.path)) return Answer::error(405, kErrorBadRequest, r.method + " is not answered here");
            return Answer::error(404, kErrorNotFound, "Nothing is answered at /" + r.path);
        }
        r.params = std::move(params);
        if (auto token = r.cookie("sessionid"); token && !token->empty()) {
            r.userId = store->sessionUser(*token, nowSeconds());
            // A device whose session was ended elsewhere hears why on what it
            // reads or writes as that user; a sign-in form it posts is
            // answered as anyone's.
            if (r.userId == 0 && (route->access == Access::SignedIn || r.method == "GET") &&
                store->endedSession(*token, nowSeconds()) == std::string(kSessionEndedByPassword))
                return Answer::error(401, kErrorSessionEnded,
                                     "Signed out: the password was changed on another device.");
        }
        if (route->access == Access::SignedIn && r.userId == 0)
            return Answer::error(401, kErrorNotSignedIn, "Please sign in.");
        try {
            return route->handler(r);
        } catch (const std::exception& e) {
            core::logError("roamlight-api", r.method + " /" + r.path + " failed: " + e.what());
            return Answer::error(500, 50000, "The stand-in failed on this request");
        }
    }

    // The request is the library's own, not a constant: its body moves into ours.
    void handle(const httplib::Request& req, httplib::Response& res) {
        auto& own = const_cast<httplib::Request&>(req);
        // The library would cut every body a "Range" header names, whatever its
        // status; ranges are answered here, for files only (withRange).
        own.ranges.clear();
        Request r = convert(own);
        Answer a = withRange(inLanguage(answer(r), languageOf(r)), r.header(kRangeAsSent), r.header("If-Range"));
        if (const int ms = latencyFor(r); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // A file is read a slice at a time; a large answer built in memory is
        // held while its client takes it, and counts like a body.
        if (!a.openFile && a.body.size() > kFileSliceBytes && t_connection && !t_connection->holdAnswer(a.body.size()))
            a = Answer::error(503, kErrorTooMany, "The server is busy with other large answers; try again");
        res.status = a.status;
        for (const auto& [k, v] : a.headers) res.set_header(k, v);
        if (a.openFile) {
            sendFile(res, a);
        } else {
            // Moved, not copied: an answer may be large.
            res.set_content(std::string(), a.contentType);
            res.body = std::move(a.body);
        }
        if (options.logRequests)
            core::logInfo("roamlight-api", r.method + " /" + r.path + " -> " + std::to_string(a.status));
    }

    // A file's bytes, a slice at a time from the disk as the client takes them.
    static void sendFile(httplib::Response& res, const Answer& a) {
        if (a.fileLength == 0) {
            res.set_content(std::string(), a.contentType);
            return;
        }
        auto slice = std::make_shared<std::vector<char>>();
        res.set_content_provider(
            static_cast<size_t>(a.fileLength), a.contentType,
            [file = a.openFile, from = a.fileOffset, slice](size_t offset, size_t length, httplib::DataSink& sink) {
                slice->resize(std::min(length, kFileSliceBytes));
                const long long read = file->read(from + offset, slice->size(), slice->data());
                // A file cut short under us ends the connection: the client sees a short answer.
                return read > 0 && sink.write(slice->data(), static_cast<size_t>(read));
            });
    }

    static bool isUrlEncoded(const httplib::Request& req) {
        return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    }

    // Bodies are read through the reader: the library's own reading refuses
    // URL-encoded forms above 8 KB (track point batches are larger). Bytes
    // are counted by the connection; parts and fields here, each refused as
    // soon as it passes its bound.
    void handleWithBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const_cast<httplib::Request&>(req).ranges.clear();  // as in handle()
        httplib::Request full = req;
        bool tooManyParts = false, fieldTooLarge = false;
        bool read = false;
        const size_t maxField = options.maxFieldBytes;
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems items;
            // A file part takes room for the body it comes in at once: grown as
            // it arrives it would hold twice its bytes, and three times while
            // it moves, which the bodies' budget does not see.
            const size_t declared =
                std::min(contentLength(req.get_header_value("Content-Length")).value_or(0), options.maxBodyBytes);
            read = reader(
                [&](const httplib::MultipartFormData& file) {
                    if (items.size() >= options.maxParts) {
                        tooManyParts = true;
                        return false;
                    }
                    items.push_back(file);
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (items.empty()) return false;
                    auto& item = items.back();
                    if (item.filename.empty() && item.content.size() + length > maxField) {
                        fieldTooLarge = true;
                        return false;
                    }
                    if (!item.filename.empty() && item.content.empty()) item.content.reserve(declared);
                    item.content.append(data, length);
                    return true;
                });
            for (auto& item : items) full.files.emplace(item.name, std::move(item));
        } else {
            const bool fields = isUrlEncoded(req);
            size_t fieldBytes = 0;  // of the field being read, since its "&"
            read = reader([&](const char* data, size_t length) {
                for (size_t at = 0; fields && at < length;) {
                    const auto* amp = static_cast<const char*>(std::memchr(data + at, '&', length - at));
                    const size_t upto = amp ? static_cast<size_t>(amp - data) : length;
                    fieldBytes += upto - at;
                    if (fieldBytes > maxField) {
                        fieldTooLarge = true;
                        return false;
                    }
                    if (!amp) break;
                    fieldBytes = 0;
                    at = upto + 1;
                }
                full.body.append(data, length);
                return true;
            });
        }
        if (!read) {
            const auto failure = t_connection ? t_connection->failure() : Connection::Failure::None;
            Answer refusal = Answer::error(400, kErrorBadRequest, "The request body could not be read");
            if (tooManyParts) refusal = Answer::error(413, kErrorTooLarge, "The request has too many parts");
            else if (fieldTooLarge) refusal = Answer::error(413, kErrorTooLarge, "A field of the request is too large");
            else if (failure == Connection::Failure::BodyTooLarge)
                refusal = Answer::error(413, kErrorTooLarge, "The request is too large");
            else if (failure == Connection::Failure::Busy)
                refusal = Answer::error(503, kErrorTooMany, "The server is busy with other uploads; try again");
            else if (failure == Connection::Failure::TimedOut)
                refusal = Answer::error(408, kErrorTooSlow, "The request body did not arrive in time");
            res.status = refusal.status;
            res.set_header("Connection", "close");
            res.set_content(refusal.body, refusal.contentType);
            if (t_connection) t_connection->closeAfterAnswer();
            return;
        }
        handle(full, res);
    }
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

Server::~Server() { stop(); }

core::Status Server::start() {
    Impl& s = *impl_;
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server
    const auto& o = s.options;
    auto db = o.dataDir / "standin.sqlite";
    auto media = o.dataDir / "media";
    if (o.reset) {
        // A file that will not go shows up as a failure to open or seed below.
        for (const char* suffix : {"", "-wal", "-shm"}) core::removeItem(db.string() + suffix).ignore();
        core::removeItem(media).ignore();
    }
    if (auto made = core::createDirectories(media); !made.ok()) return made;
    try {
        s.store = std::make_unique<Store>(db);
        s.service = std::make_unique<Service>(Service{*s.store, o.dataDir, media, o.routeMapDir});
        s.service->removeLeftoverUploads();
        s.service->texts = std::make_shared<WriteBound>(o.textsPerSecond, o.textBurst);
        if (!s.store->meta("seeded")) {
            if (auto seeded = seed(*s.service, o.seedDir, o.photoDir); !seeded.ok()) return seeded;
            s.store->setMeta("seeded", "1");
        }
        if (o.heavy && !s.store->meta(kHeavySeededMeta))
            if (auto seeded = seedHeavyAccount(*s.service, o.seedDir, o.photoDir); !seeded.ok()) return seeded;
        for (const auto& [route, part] : o.routeTouches)
            if (auto touched = touchRouteMap(*s.service, route, part); !touched.ok()) return touched;
        Phrasebook book = Phrasebook::fromSeeds(o.seedDir);
        // The places seeding made beside the seeds' own (the sights of a city).
        for (const auto& place : s.store->children("place", 0)) book.addPlace(place.doc);
        setPhrasebook(std::move(book));
    } catch (const StoreError& e) {
        return core::Error("standin", 1, e.what());
    }
    addAccountRoutes(s.router, *s.service);
    addTripRoutes(s.router, *s.service);
    addSyncRoutes(s.router, *s.service);
    addDestinationRoutes(s.router, *s.service);
    addDestinationListRoutes(s.router, *s.service);
    addPlaceSubListRoutes(s.router, *s.service);
    addScheduleRoutes(s.router, *s.service);
    addPoiSearchRoutes(s.router, *s.service);
    addPlaceRoutes(s.router, *s.service);
    addPlacePageRoutes(s.router, *s.service);
    addPlaceTipRoutes(s.router, *s.service);
    addPOIPageRoutes(s.router, *s.service);
    addPeopleRoutes(s.router, *s.service);
    addUserListRoutes(s.router, *s.service);
    addMiscRoutes(s.router, *s.service);
    addSignUpRoutes(s.router, *s.service);
    addSocialSignInRoutes(s.router, *s.service);
    addPageRoutes(s.router, *s.service);
    addPadPageRoutes(s.router, *s.service);
    addFriendRoutes(s.router, *s.service);
    addFeaturedRoutes(s.router, *s.service);
    addSettingsRoutes(s.router, *s.service);
    addRouteMapRoutes(s.router, *s.service);

    s.http.limits.maxHeaderBytes = o.maxHeaderBytes;
    s.http.limits.maxBodyBytes = o.maxBodyBytes;
    s.http.limits.readTimeoutMs = o.readTimeoutMs;
    s.http.limits.writeTimeoutMs = o.writeTimeoutMs;
    s.http.limits.requestTimeoutMs = o.requestTimeoutMs;
    s.http.limits.slowAfterMs = o.slowAfterMs;
    s.http.limits.connectionsPerClient = o.connectionsPerClient;
    s.http.limits.minSlowBytesPerWindow =
        static_cast<size_t>(o.minSlowBytesPerSecond) * static_cast<size_t>(std::max(0, o.readTimeoutMs)) / 1000;
    s.http.limits.keepAliveMs = std::max(1, o.keepAliveSeconds) * 1000;
    s.http.new_task_queue = [] { return new ParkAtOnce(); };
    // What the answers' "Keep-Alive" header says is what serve() does.
    s.http.set_keep_alive_timeout(s.http.limits.keepAliveMs / 1000);
    s.http.set_keep_alive_max_count(s.http.limits.keepAliveRequests);
    s.http.set_tcp_nodelay(true);
    s.http.set_payload_max_length(o.maxBodyBytes);
    // The library's default lets a second server share the port (and the
    // kernel split requests between the two data folders); a restart may
    // still take the port of connections waiting to close.
    s.http.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Errors the library answers by itself (413, 400) get the API's JSON shape too.
        if (!res.body.empty()) return;
        int code = res.status == 413 ? kErrorTooLarge : res.status * 100;
        std::string prompt = res.status == 413 ? "The request is too large" : "The request could not be read";
        res.set_content(Json{{"error_code", code}, {"prompt", prompt}}.dump(), "application/json");
    });
    const size_t maxBody = o.maxBodyBytes;
    s.http.set_pre_routing_handler(
        [maxBody](const httplib::Request& req, httplib::Response& res) { return checkHeaders(req, res, maxBody); });
    // A client that asks before sending a body too large hears so before sending it.
    s.http.set_expect_100_continue_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
        auto length = contentLength(req.get_header_value("Content-Length"));
        if (!length || *length <= maxBody) return 100;
        Answer refusal = Answer::error(413, kErrorTooLarge, "The request is too large");
        res.status = refusal.status;  // the library writes the answer as it is
        res.set_header("Connection", "close");
        res.set_content(refusal.body, refusal.contentType);
        if (t_connection) t_connection->closeAfterAnswer();
        return 413;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        impl_->handleWithBody(req, res, reader);
    };
    s.http.Get(".*", handler);
    s.http.Options(".*", handler);
    s.http.Post(".*", withBody);
    s.http.Put(".*", withBody);
    s.http.Patch(".*", withBody);
    s.http.Delete(".*", withBody);

    s.port = o.port == 0 ? s.http.bind_to_any_port(o.host) : (s.http.bind_to_port(o.host, o.port) ? o.port : -1);
    if (s.port <= 0) return core::Error("standin", 2, "cannot listen on " + o.host + ":" + std::to_string(o.port));
    s.http.widenBacklog();
    const int workers = std::max(1, o.workers);
    ConnectionPark::Limits park;
    park.maxHeaderBytes = o.maxHeaderBytes;
    park.headerTimeoutMs = std::min(o.readTimeoutMs, o.requestTimeoutMs);
    park.idleMs = s.http.limits.keepAliveMs;
    BodyBudget::Limits budget;
    budget.limit = std::max(o.maxBodiesInFlightBytes, o.maxBodyBytes);
    budget.perClient = std::max(o.maxBodyBytesPerClient, o.maxBodyBytes);
    budget.paceWindowMs = std::max(1, o.readTimeoutMs);
    budget.roomWaitMs = 4 * budget.paceWindowMs;
    s.http.startServing(static_cast<size_t>(workers), o.slowRequests > 0 ? o.slowRequests : std::max(1, workers / 4),
                        budget, park);
    s.thread = std::thread([this] { impl_->http.listen_after_bind(); });
    while (!s.http.is_running()) std::this_thread::yield();
    std::lock_guard lock(s.mutex);
    s.running = true;
    return {};
}

void Server::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        if (!s.running) return;
        s.running = false;
    }
    s.http.stop();
    s.http.closeConnections();
    if (s.thread.joinable()) s.thread.join();
}

void Server::wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const { return impl_->port; }

size_t Server::servedConnections() const { return impl_->http.servedConnections(); }
size_t Server::waitingConnections() const { return impl_->http.waitingConnections(); }
size_t Server::parkedConnections() const { return impl_->http.parkedConnections(); }
size_t Server::heldBodyBytes() const { return impl_->http.heldBodyBytes(); }

std::string Server::baseUrl() const { return "http://" + impl_->options.host + ":" + std::to_string(impl_->port); }

const Router& Server::router() const { return impl_->router; }

Store& Server::store() { return *impl_->store; }

Service& Server::service() { return *impl_->service; }

}  // namespace standin
