// The only file that includes the HTTP library: it turns the library's
// requests into the stand-in's own Request and answers them, and serves each
// connection itself (Connection, HttpServer::process_and_close_socket) so
// that slow or hostile clients meet the limits of ServerOptions.
#include "tools/roamlight-api/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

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

std::string numericAddress(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// The reason phrases of the answers this file writes itself.
const char* reason(int status) {
    switch (status) {
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Bad Request";
    }
}

struct Limits {
    size_t maxHeaderBytes = 0;
    size_t maxBodyBytes = 0;
    int readTimeoutMs = 0;
    int writeTimeoutMs = 5000;
    int keepAliveMs = 0;  // from the options, as the fields above
    size_t keepAliveRequests = 100;
    int connectionsPerClient = 0;
    // After a refused request the client may still be sending its body: it
    // is read and dropped for this long (at most) so that closing does not
    // reset the connection before the client has read the answer.
    int lingerMs = 2000;
    size_t lingerBytes = 64 * 1024 * 1024;
};

// One accepted connection as the library reads and writes it. Bytes come
// through a buffer (the library reads headers a byte at a time). Until the
// headers are done (headersDone, from the pre-routing handler) reads count
// against maxHeaderBytes and wait at most until the request's deadline;
// after them they count against maxBodyBytes and each wait is bounded by
// the read time-out. A failed read says why (failure()).
class Connection final : public httplib::Stream {
public:
    enum class Failure { None, TimedOut, HeadersTooLarge, BodyTooLarge };

    Connection(int sock, const Limits& limits) : sock_(sock), limits_(limits) {}

    bool is_readable() const override {
        return pos_ < end_ || waitFor(sock_, POLLIN, headersDone_ ? limits_.readTimeoutMs : millisecondsUntil(deadline_));
    }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, limits_.writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ == end_) {
            const int wait = headersDone_ ? limits_.readTimeoutMs : millisecondsUntil(deadline_);
            if (!waitFor(sock_, POLLIN, wait)) {
                failure_ = Failure::TimedOut;
                return -1;
            }
            ssize_t n;
            do n = ::recv(sock_, buffer_, sizeof buffer_, 0);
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
        counted += n;
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // Headers that were not read whole are answered by serve(), not by the library.
        if (failure_ != Failure::None && !headersDone_) return -1;
        if (!is_writable()) return -1;
        ssize_t n;
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

    std::string remoteAddress() const {
        std::string ip;
        int port = 0;
        get_remote_ip_and_port(ip, port);
        return ip;
    }

    // Whether a next request starts within the keep-alive time.
    bool waitForRequest() const { return pos_ < end_ || waitFor(sock_, POLLIN, limits_.keepAliveMs); }
    // A new request: its headers are due within the read time-out.
    void beginRequest() {
        deadline_ = Clock::now() + std::chrono::milliseconds(limits_.readTimeoutMs);
        headersDone_ = false;
        headerBytes_ = bodyBytes_ = 0;
        failure_ = Failure::None;
        closeAfter_ = false;
    }
    void headersDone() { headersDone_ = true; }
    bool headersAreDone() const { return headersDone_; }
    Failure failure() const { return failure_; }
    size_t headerBytes() const { return headerBytes_; }
    // The request was refused before its body was read: the connection ends after the answer.
    void closeAfterAnswer() { closeAfter_ = true; }
    bool closesAfterAnswer() const { return closeAfter_; }

    // An answer the library did not write (the request never got as far as a route).
    void writeAnswer(const Answer& answer) {
        failure_ = Failure::None;
        std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) +
                           "\r\nContent-Type: " +
                           answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + answer.body;
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = write(text.data() + sent, text.size() - sent);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    // Drops what has arrived unread, without waiting: closing a socket with
    // unread bytes resets the connection, which may lose the answer on the
    // client's side.
    void dropUnread() {
        char scratch[16384];
        while (::recv(sock_, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
        }
    }

    // Says no more, then reads and drops what the client still sends for a
    // while, so that the close does not discard the answer on its side.
    void linger() {
        ::shutdown(sock_, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(limits_.lingerMs);
        char scratch[16384];
        for (size_t dropped = 0; dropped < limits_.lingerBytes;) {
            if (!waitFor(sock_, POLLIN, millisecondsUntil(until))) return;
            ssize_t n = ::recv(sock_, scratch, sizeof scratch, 0);
            if (n <= 0) return;
            dropped += static_cast<size_t>(n);
        }
    }

private:
    template <typename Call>
    void address(Call call, std::string& ip, int& port) const {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        port = 0;
        ip.clear();
        if (call(sock_, reinterpret_cast<sockaddr*>(&storage), &length) == 0) ip = numericAddress(storage, port);
    }

    int sock_;
    const Limits& limits_;
    char buffer_[16384];
    size_t pos_ = 0, end_ = 0;
    Clock::time_point deadline_ = Clock::now();
    bool headersDone_ = false;
    bool closeAfter_ = false;
    size_t headerBytes_ = 0, bodyBytes_ = 0;
    Failure failure_ = Failure::None;
};

// The connection the calling worker serves (the handlers run on its thread).
thread_local Connection* t_connection = nullptr;

// cpp-httplib listens with a backlog of 5; many clients at once would see
// dropped connections and retransmits. The subclass widens it, and serves
// every accepted connection itself: the limits of Connection, a prompt end
// at stop, and a bound per client address. A connection beyond the bound
// waits without a worker until one of its address's connections ends (its
// place goes to the first waiting one); beyond kWaitingPerClient waiting
// ones it is refused with 503. So one address never holds more workers
// than the bound, and a burst of an honest client is served in turn.
class HttpServer : public httplib::Server {
public:
    static constexpr size_t kWaitingPerClient = 256;
    Limits limits;

    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

    // The worker pool, made by the library when it starts listening.
    httplib::TaskQueue* makeQueue(size_t workers) {
        std::lock_guard lock(mutex_);
        queue_ = new httplib::ThreadPool(workers);
        return queue_;
    }

    // Refuses new connections, closes the waiting ones and wakes the served
    // ones, whose waits end at once.
    void closeConnections() {
        std::lock_guard lock(mutex_);
        closing_ = true;
        for (int sock : open_) ::shutdown(sock, SHUT_RDWR);
        for (auto& [client, socks] : waiting_)
            for (int sock : socks) ::close(sock);
        waiting_.clear();
    }

    size_t servedConnections() {
        std::lock_guard lock(mutex_);
        return open_.size();
    }

    size_t waitingConnections() {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& [client, socks] : waiting_) n += socks.size();
        return n;
    }

private:
    enum class Admission { Serve, Wait, Refuse };

    bool process_and_close_socket(socket_t sock) override {
        bool served = false;
        {
            Connection connection(sock, limits);
            const std::string client = connection.remoteAddress();
            switch (admit(sock, client)) {
                case Admission::Wait: return true;  // the socket stays open, queued by its address
                case Admission::Serve:
                    served = serve(connection, client);
                    release(sock, client);
                    break;
                case Admission::Refuse:
                    connection.writeAnswer(Answer::error(503, kErrorTooMany, "Too many connections from your address"));
                    break;
            }
            // The end of the stream goes out before what arrived unread is
            // dropped: a request that crossed it finds the connection ended,
            // not reset, and a client repeats it if it may.
            ::shutdown(sock, SHUT_WR);
            connection.dropUnread();
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    Admission admit(int sock, const std::string& client) {
        std::lock_guard lock(mutex_);
        if (closing_) return Admission::Refuse;
        if (handedOn_.erase(sock) > 0) {  // a waiting one, given the place of one that ended
            open_.insert(sock);
            return Admission::Serve;
        }
        if (perClient_[client] < limits.connectionsPerClient) {
            ++perClient_[client];
            open_.insert(sock);
            return Admission::Serve;
        }
        auto& waiting = waiting_[client];
        if (waiting.size() >= kWaitingPerClient) return Admission::Refuse;
        waiting.push_back(sock);
        return Admission::Wait;
    }

    void release(int sock, const std::string& client) {
        std::lock_guard lock(mutex_);
        open_.erase(sock);
        auto waiting = waiting_.find(client);
        if (!closing_ && queue_ && waiting != waiting_.end() && !waiting->second.empty()) {
            const int next = waiting->second.front();
            waiting->second.pop_front();
            if (waiting->second.empty()) waiting_.erase(waiting);
            handedOn_.insert(next);
            queue_->enqueue([this, next] { process_and_close_socket(next); });
            return;
        }
        if (--perClient_[client] <= 0) perClient_.erase(client);
    }

    // Whether connections of `client` wait for a place.
    bool othersWaiting(const std::string& client) {
        std::lock_guard lock(mutex_);
        return waiting_.count(client) > 0;
    }

    bool serve(Connection& connection, const std::string& client) {
        t_connection = &connection;
        bool ok = true;
        for (size_t count = 1; count <= limits.keepAliveRequests && svr_sock_ != INVALID_SOCKET; ++count) {
            if (!connection.waitForRequest()) break;
            connection.beginRequest();
            bool closed = false;
            // With others of its address waiting, the place goes on after this answer.
            const bool last = count == limits.keepAliveRequests || othersWaiting(client);
            ok = process_request(connection, last, closed, nullptr);
            // A request not read whole leaves the connection's framing unknown: it ends here.
            if (connection.failure() != Connection::Failure::None) {
                if (!connection.headersAreDone()) answerUnreadRequest(connection);
                connection.closeAfterAnswer();
                break;
            }
            if (!ok || closed || last || connection.closesAfterAnswer()) break;
        }
        t_connection = nullptr;
        if (connection.closesAfterAnswer()) connection.linger();
        return ok;
    }

    // Headers that did not arrive in time or in size get an answer too.
    static void answerUnreadRequest(Connection& connection) {
        if (connection.failure() == Connection::Failure::HeadersTooLarge)
            connection.writeAnswer(Answer::error(431, kErrorTooLarge, "The request's headers are too large"));
        else if (connection.failure() == Connection::Failure::TimedOut && connection.headerBytes() > 0)
            connection.writeAnswer(Answer::error(408, kErrorTooSlow, "The request did not arrive in time"));
    }

    std::mutex mutex_;
    httplib::TaskQueue* queue_ = nullptr;  // owned by the library's listening loop
    std::map<std::string, int> perClient_;
    std::map<std::string, std::deque<int>> waiting_;
    std::set<int> open_, handedOn_;
    bool closing_ = false;
};

// Refuses a request once its headers are in, before any of its body is
// read: a Content-Length beyond the limit or not a number, framing that
// could be read two ways. Also starts the body's own limits (a body the
// library reads itself, as a GET's, is bounded by the connection too).
httplib::Server::HandlerResponse checkHeaders(const httplib::Request& req, httplib::Response& res, size_t maxBody) {
    if (t_connection) t_connection->headersDone();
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

    Request convert(const httplib::Request& req) const {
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
            for (const auto& [name, part] : req.files) {
                if (part.filename.empty()) r.form.emplace_back(part.name, part.content);
                else r.files.push_back(UploadPart{part.name, part.filename, part.content_type, part.content});
            }
        } else if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            r.form = http::formDecode(req.body);
        } else {
            r.body = req.body;
        }
        // Never the request's "Host": a client would choose the addresses others are answered.
        r.baseUrl = "http://" + options.host + ":" + std::to_string(port);
        return r;
    }

    std::optional<int> failureFor(const Request& r, const Route* route) const {
        std::string path = withoutTrailingSlash(r.path);
        for (const auto& [rule, status] : options.failures) {
            std::string wanted = withoutTrailingSlash(trimmedPath(rule));
            if (wanted == path || (route && wanted == withoutTrailingSlash(route->pattern))) return status;
        }
        return std::nullopt;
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
        if (auto token = r.cookie("sessionid"); token && !token->empty())
            r.userId = store->sessionUser(*token, nowSeconds());
        if (route->access == Access::SignedIn && r.userId == 0)
            return Answer::error(401, kErrorNotSignedIn, "Please sign in.");
        try {
            return route->handler(r);
        } catch (const std::exception& e) {
            core::logError("roamlight-api", r.method + " /" + r.path + " failed: " + e.what());
            return Answer::error(500, 50000, "The stand-in failed on this request");
        }
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        // The library would cut every body a "Range" header names, whatever its
        // status; ranges are answered here, for files only (withRange).
        const_cast<httplib::Request&>(req).ranges.clear();
        Request r = convert(req);
        Answer a = withRange(inLanguage(answer(r), languageOf(r)), r.header("Range"));
        if (options.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.latencyMs));
        res.status = a.status;
        for (const auto& [k, v] : a.headers) res.set_header(k, v);
        res.set_content(a.body, a.contentType);
        if (options.logRequests)
            core::logInfo("roamlight-api", r.method + " /" + r.path + " -> " + std::to_string(a.status));
    }

    // Bodies are read through the reader: the library's own reading refuses
    // URL-encoded forms above 8 KB (track point batches are larger). Bytes
    // are counted by the connection; parts here.
    void handleWithBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        const_cast<httplib::Request&>(req).ranges.clear();  // as in handle()
        httplib::Request full = req;
        bool tooManyParts = false;
        bool read = false;
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems items;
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
                    items.back().content.append(data, length);
                    return true;
                });
            for (auto& item : items) full.files.emplace(item.name, item);
        } else {
            read = reader([&](const char* data, size_t length) {
                full.body.append(data, length);
                return true;
            });
        }
        if (!read) {
            const auto failure = t_connection ? t_connection->failure() : Connection::Failure::None;
            Answer refusal = Answer::error(400, kErrorBadRequest, "The request body could not be read");
            if (tooManyParts) refusal = Answer::error(413, kErrorTooLarge, "The request has too many parts");
            else if (failure == Connection::Failure::BodyTooLarge)
                refusal = Answer::error(413, kErrorTooLarge, "The request is too large");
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
        if (!s.store->meta("seeded")) {
            if (auto seeded = seed(*s.service, o.seedDir, o.photoDir); !seeded.ok()) return seeded;
            s.store->setMeta("seeded", "1");
        }
        for (const auto& [route, part] : o.routeTouches)
            if (auto touched = touchRouteMap(*s.service, route, part); !touched.ok()) return touched;
    } catch (const StoreError& e) {
        return core::Error("standin", 1, e.what());
    }
    setPhrasebook(Phrasebook::fromSeeds(o.seedDir));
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
    s.http.limits.connectionsPerClient = o.connectionsPerClient;
    s.http.limits.keepAliveMs = std::max(1, o.keepAliveSeconds) * 1000;
    const size_t workers = static_cast<size_t>(std::max(1, o.workers));
    s.http.new_task_queue = [&http = s.http, workers] { return http.makeQueue(workers); };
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

std::string Server::baseUrl() const { return "http://" + impl_->options.host + ":" + std::to_string(impl_->port); }

const Router& Server::router() const { return impl_->router; }

Store& Server::store() { return *impl_->store; }

Service& Server::service() { return *impl_->service; }

}  // namespace standin
