#include "tests/support/ApiFixture.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#include "platform/http/Headers.h"
#include "platform/http/UrlParts.h"

namespace rltest {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> find(const Pairs& pairs, std::string_view name, bool anyCase) {
    for (const auto& [k, v] : pairs) {
        if (anyCase ? sameName(k, name) : k == name) return v;
    }
    return std::nullopt;
}

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The server side of the connection from `remotePort` (any connection not
// in `skip` when -1). cpp-httplib does not hand handlers their socket, and
// drops and raw answers need it.
int connectionSocket(int serverPort, int remotePort, const std::vector<int>& skip = {}) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* e = ::readdir(dir)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        int fd = std::atoi(e->d_name);
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (portOf(local) != serverPort) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        if (remotePort < 0 && std::find(skip.begin(), skip.end(), fd) != skip.end()) continue;
        if (remotePort < 0 || portOf(peer) == remotePort) {
            found = fd;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Server threads made on demand, one per connection being served: a test
// that opens two connections starts two threads, not a fixed pool whose
// start and stop would dominate short tests.
class GrowingPool : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        if (idle_ < jobs_.size()) threads_.emplace_back([this] { work(); });
        else cv_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            down_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [&] { return down_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;  // only touched under mutex_ until shutdown
    size_t idle_ = 0;
    bool down_ = false;
};

// One connection's socket as cpp-httplib reads and writes it: reads are
// buffered (the library reads a request's head a byte at a time) and the
// buffer lives as long as the connection, so a request sent right behind
// another is not lost.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, int readTimeoutMs, int writeTimeoutMs)
        : fd_(fd), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    bool hasBuffered() const { return offset_ < size_; }

    bool is_readable() const override { return hasBuffered() || waitFor(POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return waitFor(POLLOUT, writeTimeoutMs_) && peerStillThere(); }

    ssize_t read(char* ptr, size_t size) override {
        if (hasBuffered()) {
            size_t n = std::min(size, size_ - offset_);
            std::memcpy(ptr, buffer_ + offset_, n);
            offset_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!waitFor(POLLIN, readTimeoutMs_)) return -1;
        if (size >= sizeof buffer_) return receive(ptr, size);
        ssize_t n = receive(buffer_, sizeof buffer_);
        if (n <= 0) return n;
        offset_ = 0;
        size_ = static_cast<size_t>(n);
        return read(ptr, size);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(::getsockname, ip, port); }
    int socket() const override { return fd_; }

private:
    bool waitFor(short events, int timeoutMs) const {
        pollfd p{fd_, events, 0};
        for (;;) {
            int r = ::poll(&p, 1, timeoutMs);
            if (r >= 0) return r > 0;
            if (errno != EINTR) return false;
        }
    }

    // A peer that hung up leaves the socket readable with nothing to read.
    bool peerStillThere() const {
        if (hasBuffered() || !waitFor(POLLIN, 0)) return true;
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    ssize_t receive(char* into, size_t size) {
        for (;;) {
            ssize_t n = ::recv(fd_, into, size, 0);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

    template <typename Call>
    void addressOf(Call call, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        if (call(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) return;
        char text[INET6_ADDRSTRLEN] = "";
        const void* where = a.ss_family == AF_INET6
                                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6&>(a).sin6_addr)
                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in&>(a).sin_addr);
        if (::inet_ntop(a.ss_family, where, text, sizeof text)) ip = text;
        port = portOf(a);
    }

    int fd_;
    int readTimeoutMs_, writeTimeoutMs_;
    char buffer_[4096];
    size_t offset_ = 0, size_ = 0;
};

// cpp-httplib listens with a backlog of 5: many connections at once would
// see dropped SYNs and a one-second retransmit. The subclass reaches the
// listening socket to widen it.
//
// Between two requests on a kept-alive connection the library polls for
// 10 ms and then sleeps for 1 ms: a request that comes during the nap waits
// for its end. A client that calls every 30 ms or so meets the nap time
// and again, and that wait would be counted as the client's. This server
// waits for the next request without napping.
class Server : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(int fd) override {
        auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
        ConnectionStream stream(fd, ms(read_timeout_sec_, read_timeout_usec_),
                                ms(write_timeout_sec_, write_timeout_usec_));
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            // stop() hangs idle connections up, which ends this wait too.
            if (!stream.hasBuffered()) {
                pollfd p{fd, POLLIN, 0};
                int r = ::poll(&p, 1, static_cast<int>(keep_alive_timeout_sec_ * 1000));
                if (r < 0 && errno == EINTR) {
                    ++left;
                    continue;
                }
                if (r <= 0) break;
            }
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            if (!ok || closed) break;
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return ok;
    }
};

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const { return find(headers, name, true); }
std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const { return find(queryItems, name, false); }
std::optional<std::string> RecordedRequest::formValue(std::string_view name) const { return find(formFields, name, false); }
std::optional<std::string> RecordedRequest::cookie(std::string_view name) const { return find(cookies, name, false); }
const RecordedPart* RecordedRequest::part(std::string_view name) const {
    for (const auto& p : parts) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// ---- Reply ----

using Reply = ApiFixture::Reply;

Reply Reply::json(const Json& value, int status) {
    Reply r;
    r.statusCode = status;
    r.body = value.dump();
    return r;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
    Reply r;
    r.statusCode = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::withStatus(int status, std::string body) {
    Reply r;
    r.statusCode = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::redirect(std::string location, int status) {
    Reply r;
    r.statusCode = status;
    r.contentType = "text/plain";
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

Reply Reply::dropped() {
    Reply r;
    r.kind = Kind::Dropped;
    return r;
}

Reply Reply::neverAnswers() {
    Reply r;
    r.kind = Kind::NeverAnswers;
    return r;
}

Reply Reply::raw(std::string bytes) {
    Reply r;
    r.kind = Kind::Raw;
    r.rawBytes = std::move(bytes);
    return r;
}

Reply& Reply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::cookie(std::string setCookie) { return header("Set-Cookie", std::move(setCookie)); }

Reply& Reply::after(double seconds) {
    delaySeconds = seconds;
    return *this;
}

Reply& Reply::truncatedAfter(size_t bytes) {
    kind = Kind::Truncated;
    truncateAfter = bytes;
    return *this;
}

Reply& Reply::ranges() {
    honourRanges = true;
    return *this;
}

// ---- server ----

struct ApiFixture::Impl {
    struct Route {
        std::vector<Reply> replies;
        size_t next = 0;
        Handler handler;
    };

    Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopCv;
    bool stopping = false;
    bool stopped = false;
    std::vector<int> hungUp;  // connections shut down by stop()
    std::map<std::pair<std::string, std::string>, Route> routes;
    std::vector<RecordedRequest> records;
    std::function<void(const std::string&, const std::string&)> answered;

    RecordedRequest record(const httplib::Request& req) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.remotePort = req.remote_port;
        if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        r.queryItems = http::formDecode(r.query);
        for (const auto& [k, v] : req.headers) {
            // Headers cpp-httplib adds for its own bookkeeping are not what the client sent.
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
            r.headers.emplace_back(k, v);
        }
        if (req.has_header("Cookie")) r.cookies = http::cookieHeaderPairs(req.get_header_value("Cookie"));
        std::string contentType = req.get_header_value("Content-Type");
        if (req.is_multipart_form_data()) {
            for (const auto& [name, file] : req.files) {
                r.parts.push_back(RecordedPart{file.name, file.filename, file.content_type, file.content});
                if (file.filename.empty()) r.formFields.emplace_back(file.name, file.content);
            }
        } else {
            r.body = req.body;
            if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) r.formFields = http::formDecode(req.body);
        }
        return r;
    }

    // Waits up to `seconds`, or until the fixture stops; false when stopping.
    bool pause(double seconds) {
        std::unique_lock lock(mutex);
        return !stopCv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    void waitForStop() {
        std::unique_lock lock(mutex);
        stopCv.wait(lock, [&] { return stopping; });
    }

    void closeConnection(const httplib::Request& req, const std::string& bytes) {
        int fd = connectionSocket(port, req.remote_port);
        if (fd < 0) return;
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_RDWR);
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest rec = record(req);
        Reply reply;
        Handler handler;
        {
            std::lock_guard lock(mutex);
            records.push_back(rec);
            auto it = routes.find({req.method == "HEAD" ? std::string("GET") : req.method, req.path});
            if (it == routes.end()) {
                reply = Reply::json(Json{{"error", "no route"}, {"path", req.path}}, 404);
            } else if (it->second.handler) {
                handler = it->second.handler;
            } else {
                Route& route = it->second;
                reply = route.replies[std::min(route.next, route.replies.size() - 1)];
                ++route.next;
            }
        }
        if (handler) reply = handler(rec);
        // Ranges are answered below, only where a reply asks for it.
        const_cast<httplib::Request&>(req).ranges.clear();
        // A body the reply says is already encoded goes as it is: encoded
        // twice, the client would decode only the outer layer.
        for (const auto& [k, v] : reply.headers)
            if (http::sameHeaderName(k, "Content-Encoding")) const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        // Compressed answers are gzipped, never brotli: the library's brotli
        // takes tens of seconds over a large body on a busy machine, past the
        // client's time-out, while gzip takes a fraction of a second.
        if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
            auto& headers = const_cast<httplib::Request&>(req).headers;
            headers.erase("Accept-Encoding");
            headers.emplace("Accept-Encoding", "gzip");
        }

        if (reply.delaySeconds > 0 && !pause(reply.delaySeconds)) {
            closeConnection(req, "");
            return;
        }
        switch (reply.kind) {
        case Reply::Kind::NeverAnswers:
            waitForStop();
            closeConnection(req, "");
            return;
        case Reply::Kind::Dropped:
            closeConnection(req, "");
            return;
        case Reply::Kind::Raw:
            closeConnection(req, reply.rawBytes);
            return;
        case Reply::Kind::Truncated:
        case Reply::Kind::Normal:
            break;
        }
        res.status = reply.statusCode;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.kind == Reply::Kind::Truncated) {
            auto body = std::make_shared<std::string>(reply.body);
            size_t cut = std::min(reply.truncateAfter, body->size());
            res.set_content_provider(body->size(), reply.contentType, [body, cut](size_t, size_t, httplib::DataSink& sink) {
                if (cut > 0) sink.write(body->data(), cut);
                return false;  // the rest never comes: the server closes the connection
            });
            return;
        }
        std::string body = reply.body;
        // "If-Range": the range only while the validator is this reply's ETag
        // or Last-Modified; another file's validator gets the whole file.
        auto validatorHolds = [&] {
            if (!req.has_header("If-Range")) return true;
            const std::string validator = req.get_header_value("If-Range");
            for (const auto& [k, v] : reply.headers)
                if ((http::sameHeaderName(k, "ETag") || http::sameHeaderName(k, "Last-Modified")) && v == validator) return true;
            return false;
        };
        if (reply.honourRanges && req.has_header("Range") && validatorHolds()) {
            std::string range = req.get_header_value("Range");
            size_t from = 0;
            if (range.rfind("bytes=", 0) == 0) from = std::strtoull(range.c_str() + 6, nullptr, 10);
            if (from >= body.size()) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
                body.clear();
            } else {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                                    std::to_string(body.size()));
                body = body.substr(from);
            }
        }
        res.set_content(body, reply.contentType);
    }
};

ApiFixture::ApiFixture() : impl_(std::make_unique<Impl>()) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not kill the test program
    Impl& s = *impl_;
    s.server.new_task_queue = [] { return new GrowingPool(); };
    s.server.set_keep_alive_max_count(100000);
    s.server.set_tcp_nodelay(true);  // no 40 ms stalls between headers and body
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    s.server.Put(".*", handler);
    s.server.Patch(".*", handler);
    s.server.Delete(".*", handler);
    s.server.Options(".*", handler);
    // Bodies are read here: the library's own reading answers 413 to any
    // URL-encoded form above 8 KB before a route runs.
    auto withBody = [handler](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        httplib::Request full = req;
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems items;
            reader(
                [&](const httplib::MultipartFormData& file) {
                    items.push_back(file);
                    return true;
                },
                [&](const char* data, size_t length) {
                    items.back().content.append(data, length);
                    return true;
                });
            for (auto& item : items) full.files.emplace(item.name, item);
        } else {
            reader([&](const char* data, size_t length) {
                full.body.append(data, length);
                return true;
            });
        }
        handler(full, res);
        const_cast<httplib::Request&>(req).ranges = full.ranges;
    };
    // The library logs a request after its answer was written.
    s.server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::function<void(const std::string&, const std::string&)> answered;
        {
            std::lock_guard lock(impl_->mutex);
            answered = impl_->answered;
        }
        if (answered) answered(req.method, req.path);
    });
    s.server.Post(".*", withBody);
    s.server.Put(".*", withBody);
    s.server.Patch(".*", withBody);
    s.server.Delete(".*", withBody);
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0) throw std::runtime_error("ApiFixture: cannot bind a port on 127.0.0.1");
    s.server.widenBacklog();
    s.thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // The socket already listens; wait for the accept loop so stop() cannot
    // race its start.
    while (!s.server.is_running()) std::this_thread::yield();
}

ApiFixture::~ApiFixture() { stop(); }

void ApiFixture::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopped) return;
        s.stopped = true;
        s.stopping = true;
    }
    s.stopCv.notify_all();
    s.server.stop();
    // Idle keep-alive connections would hold their server threads (and so
    // the join below) for seconds: hang them up.
    while (true) {
        int fd = connectionSocket(s.port, -1, s.hungUp);
        if (fd < 0) break;
        ::shutdown(fd, SHUT_RDWR);
        s.hungUp.push_back(fd);
    }
    if (s.thread.joinable()) s.thread.join();
}

int ApiFixture::port() const { return impl_->port; }

std::string ApiFixture::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::string ApiFixture::url(std::string_view pathAndQuery) const {
    std::string p(pathAndQuery);
    if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
    return baseUrl() + p;
}

void ApiFixture::on(std::string method, std::string path, Reply reply) {
    onSequence(std::move(method), std::move(path), {std::move(reply)});
}

void ApiFixture::onSequence(std::string method, std::string path, std::vector<Reply> replies) {
    if (replies.empty()) replies.push_back(Reply::withStatus(204));
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = Impl::Route{std::move(replies), 0, nullptr};
}

void ApiFixture::on(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = Impl::Route{{}, 0, std::move(handler)};
}

void ApiFixture::onAnswered(std::function<void(const std::string&, const std::string&)> hook) {
    std::lock_guard lock(impl_->mutex);
    impl_->answered = std::move(hook);
}

std::vector<RecordedRequest> ApiFixture::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::vector<RecordedRequest> ApiFixture::requestsTo(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->records) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

size_t ApiFixture::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records.size();
}

size_t ApiFixture::requestCount(std::string_view path) const { return requestsTo(path).size(); }

RecordedRequest ApiFixture::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records.empty() ? RecordedRequest{} : impl_->records.back();
}

void ApiFixture::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

}  // namespace rltest
