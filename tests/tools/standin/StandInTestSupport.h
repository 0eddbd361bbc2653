#pragma once
// The stand-in web API inside a test: a server on a free loopback port over
// a data folder of its own, seeded at start (the seed is the same every
// time, so every test starts from the same content), plus small helpers
// that send requests through the platform transport and wait for them on
// the main loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"
#include "tools/roamlight-api/Server.h"

namespace standintest {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class StandIn {
public:
    // Freshly seeded data; `options` may add latency or failures.
    explicit StandIn(standin::ServerOptions options = {});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::string url(const std::string& path) const;  // path without the leading "/"
    const std::string& baseUrl() const { return base_; }
    // The data folder lies alone in a folder of its own (outerDir), so a
    // test sees anything written beside it.
    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::filesystem::path& outerDir() const { return outerDir_; }
    standin::Server& server() { return *server_; }
    // Stops the server and starts a new one over the same data folder
    // (a new port: the base URL changes).
    void restart();
    // Stops the server: its port refuses connections (server() must not be
    // used) until startAgain, which starts a new one over the same data
    // folder on the same port, so a client keeps its base URL.
    void stop();
    void startAgain();

private:
    void start();
    standin::ServerOptions options_;
    std::filesystem::path outerDir_, dataDir_;
    std::unique_ptr<standin::Server> server_;
    std::string base_;
};

// Lets another process (the runner, --service-control) stop the stand-in and
// start it again on the same port and data, as an outage would: it reads
// lines "stop" and "start" on a socket and answers each "ok" once done, or
// "error: <why>" (an unknown line, a stand-in that would not start). The
// lines are handled on a thread of their own; the test leaves the stand-in
// alone while the other process runs.
class StandInSwitch {
public:
    // `changed` (if any) runs on that thread after each stop or start, with
    // "stop" or "start", before the answer goes. Throws when there is no socket.
    explicit StandInSwitch(StandIn& api, std::function<void(const std::string&)> changed = nullptr);
    ~StandInSwitch();
    StandInSwitch(const StandInSwitch&) = delete;
    StandInSwitch& operator=(const StandInSwitch&) = delete;
    // The other end, to hand to the child as it starts (it is inherited).
    int childEnd() const { return childFd_; }

private:
    void serve();
    std::string handle(const std::string& line);
    StandIn& api_;
    std::function<void(const std::string&)> changed_;
    int ownFd_ = -1, childFd_ = -1;
    std::thread thread_;
};

// The seed every stand-in copies, when a test run made it once for all its
// programs (RL_STANDIN_SEEDED, set by CTest); empty otherwise.
std::filesystem::path sharedSeedDir();
// Seeds the stand-in's data into `dataDir` (a new folder), as a fresh start does.
[[nodiscard]] core::Status seedInto(const std::filesystem::path& dataDir);
// Copies the seed (made once per process or test run) to `dataDir`, a new
// folder: a stand-in started over it finds the data a fresh start seeds.
// Throws std::runtime_error when it cannot.
void copySeed(const std::filesystem::path& dataDir);

// One seeded user of resources/standin/users.json.
struct SeedUser {
    uint64_t id = 0;
    std::string name;
    std::string password;
};
std::vector<SeedUser> seedUsers();
SeedUser demoUser();

// A client of its own: requests carry its cookies only (or the shared
// store's, which the app's own requests use).
class Client {
public:
    explicit Client(std::string baseUrl, std::shared_ptr<http::CookieStorage> cookies = nullptr);
    // Starts a request without waiting; the answer arrives in `into`.
    void start(const std::string& method, const std::string& path, Pairs form, std::vector<http::FilePart> files,
               std::shared_ptr<std::optional<http::Response>> into);
    http::Response send(const std::string& method, const std::string& path, Pairs form = {},
                        std::vector<http::FilePart> files = {});
    http::Response get(const std::string& path) { return send("GET", path); }
    http::Response post(const std::string& path, Pairs form = {}) { return send("POST", path, std::move(form)); }
    // Signs in; the answer of "accounts/login/".
    http::Response signIn(const std::string& name, const std::string& password);
    std::shared_ptr<http::CookieStorage> cookies() const { return cookies_; }
    std::string baseUrl;
    Pairs headers;  // sent with every request ("Accept-Language", ...)

private:
    std::shared_ptr<http::CookieStorage> cookies_;
};

// The answer body as JSON; a failed parse gives null.
Json jsonOf(const http::Response& response);
Json jsonOf(const std::string& body);

// A client on a bare socket, for requests the platform transport would
// never send (broken framing, stalls, forged headers). It connects from
// `from`, any address of the loopback network (127.0.0.2 is another
// client than 127.0.0.1 to the server). Waits are bounded (`seconds`) so
// a server that never answers fails the test instead of hanging it.
class RawClient {
public:
    struct Answer {
        int status = 0;  // 0: no answer (the connection ended or the time ran out)
        std::string head;
        std::string body;
    };
    RawClient(int port, const std::string& from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // One answer: its head, then the body its Content-Length announces.
    Answer readAnswer(double seconds = 30);
    // Whether the server has sent something or closed, without waiting.
    bool heardFrom() const;
    void close();

private:
    int fd_ = -1;
    std::string pending_;
};

// Bytes of a multipart/form-data body with `boundary`: text fields, then
// `emptyParts` parts without content.
std::string multipartBody(const std::string& boundary, const Pairs& fields, size_t emptyParts = 0);

// A small real JPEG (w x h) for uploads.
std::string jpegBytes(int width, int height, uint8_t shade = 90);

}  // namespace standintest
