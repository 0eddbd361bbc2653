// The only file that includes the HTTP library: it turns the library's
// requests into the stand-in's own Request and answers them.
#include "tools/roamlight-api/Server.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/http/UrlParts.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

namespace {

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

// cpp-httplib listens with a backlog of 5; many clients at once would see
// dropped connections and retransmits. The subclass widens it.
class HttpServer : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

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
        std::string host = req.get_header_value("Host");
        r.baseUrl = "http://" + (host.empty() ? options.host + ":" + std::to_string(port) : host);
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
        Request r = convert(req);
        Answer a = answer(r);
        if (options.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.latencyMs));
        res.status = a.status;
        for (const auto& [k, v] : a.headers) res.set_header(k, v);
        res.set_content(a.body, a.contentType);
        if (options.logRequests)
            core::logInfo("roamlight-api", r.method + " /" + r.path + " -> " + std::to_string(a.status));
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
        s.service = std::make_unique<Service>(Service{*s.store, o.dataDir, media});
        if (!s.store->meta("seeded")) {
            if (auto seeded = seed(*s.service, o.seedDir, o.photoDir); !seeded.ok()) return seeded;
            s.store->setMeta("seeded", "1");
        }
    } catch (const StoreError& e) {
        return core::Error("standin", 1, e.what());
    }
    addAccountRoutes(s.router, *s.service);
    addTripRoutes(s.router, *s.service);
    addSyncRoutes(s.router, *s.service);
    addPlaceRoutes(s.router, *s.service);
    addPeopleRoutes(s.router, *s.service);
    addUserListRoutes(s.router, *s.service);
    addMiscRoutes(s.router, *s.service);
    addSignUpRoutes(s.router, *s.service);
    addSocialSignInRoutes(s.router, *s.service);
    addPageRoutes(s.router, *s.service);

    s.http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    s.http.set_keep_alive_timeout(1);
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
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    // Bodies are read through the reader: the library's own reading refuses
    // URL-encoded forms above 8 KB (track point batches are larger).
    size_t limit = o.maxBodyBytes;
    auto withBody = [handler, limit](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        httplib::Request full = req;
        size_t received = 0;
        auto within = [&](size_t length) { return (received += length) <= limit; };
        bool read = false;
        if (req.is_multipart_form_data()) {
            httplib::MultipartFormDataItems items;
            read = reader(
                [&](const httplib::MultipartFormData& file) {
                    items.push_back(file);
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (items.empty() || !within(length)) return false;
                    items.back().content.append(data, length);
                    return true;
                });
            for (auto& item : items) full.files.emplace(item.name, item);
        } else {
            read = reader([&](const char* data, size_t length) {
                if (!within(length)) return false;
                full.body.append(data, length);
                return true;
            });
        }
        if (!read) {
            // Too large (by its announced length or by what arrived), or cut short.
            bool tooLarge = received > limit || std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > limit;
            Answer refusal = tooLarge ? Answer::error(413, kErrorTooLarge, "The request is too large")
                                      : Answer::error(400, kErrorBadRequest, "The request body could not be read");
            res.status = refusal.status;
            res.set_header("Connection", "close");
            res.set_content(refusal.body, refusal.contentType);
            return;
        }
        handler(full, res);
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
    if (s.thread.joinable()) s.thread.join();
}

void Server::wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const { return impl_->port; }

std::string Server::baseUrl() const { return "http://" + impl_->options.host + ":" + std::to_string(impl_->port); }

const Router& Server::router() const { return impl_->router; }

Store& Server::store() { return *impl_->store; }

Service& Server::service() { return *impl_->service; }

}  // namespace standin
