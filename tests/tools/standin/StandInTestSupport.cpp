#include "tests/tools/standin/StandInTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/http/Headers.h"
#include "platform/http/Transport.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace standintest {

namespace {

// mkdtemp writes the chosen name over the X's, so it needs a mutable string, and the folder it
// names exists on return.
std::filesystem::path newTempDir(const char* stem) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

// Overwrites these three folders even when the caller has set them; the other options pass
// through.
standin::ServerOptions withSeeds(standin::ServerOptions options) {
    options.seedDir = RL_STANDIN_SEED_DIR;
    options.photoDir = RL_STANDIN_PHOTO_DIR;
    options.routeMapDir = RL_STANDIN_ROUTE_MAP_DIR;
    return options;
}

// Seeding takes seconds in a Debug build and every stand-in starts from the
// same seed, so each stand-in starts from a copy of a seed made once. Under
// CTest that seed is made once per run, before the first test that needs it
// (the StandInSeed fixture, which sets RL_STANDIN_SEEDED); a program run by
// hand seeds once, into a folder of its own. The seed's times are relative to
// now, which is why it is never kept from one run to the next.
class SeededTemplate {
public:
    // The local static is built by the first call, later calls reuse it, and its destructor runs
    // at program exit. If seeding throws, the next call tries again.
    static const std::filesystem::path& dataDir() {
        static SeededTemplate made;
        return made.dataDir_;
    }

private:
    SeededTemplate() {
        // A shared folder without its database file is passed over and a seed is made here
        // instead. On the shared path outerDir_ stays empty, which tells the destructor that the
        // folder is not its own to remove.
        if (auto shared = sharedSeedDir(); !shared.empty() && std::filesystem::exists(shared / "standin.sqlite")) {
            dataDir_ = shared;
            return;
        }
        outerDir_ = newTempDir("roamlight-standin-seed");
        dataDir_ = outerDir_ / "data";
        auto made = seedInto(dataDir_);
        if (!made.ok()) throw std::runtime_error(made.error().message);
    }
    ~SeededTemplate() {
        if (outerDir_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(outerDir_, ec);
    }
    std::filesystem::path outerDir_, dataDir_;
};

}  // namespace

std::filesystem::path sharedSeedDir() {
    const char* dir = std::getenv("RL_STANDIN_SEEDED");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path();
}

// There is no separate seeding step: starting a server on the folder fills it. The server is a
// local, so it has stopped by the time the caller sees the result and may copy the files.
core::Status seedInto(const std::filesystem::path& dataDir) {
    auto options = withSeeds({});
    options.dataDir = dataDir;
    standin::Server server(options);
    auto started = server.start();
    if (!started.ok()) return core::Error("standintest", 1, "the stand-in did not seed: " + started.error().message);
    // Stopping closes the database, so its journal is folded into the file.
    return {};
}

void copySeed(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // The target folder is created by the copy. Without an overwrite option, a file already there
    // is an error, so the target should be new.
    std::filesystem::copy(SeededTemplate::dataDir(), dataDir, std::filesystem::copy_options::recursive, ec);
    if (ec) throw std::runtime_error("cannot copy the seeded stand-in data: " + ec.message());
}

StandIn::StandIn(standin::ServerOptions options) : options_(withSeeds(std::move(options))) {
    outerDir_ = newTempDir("roamlight-standin");
    dataDir_ = outerDir_ / "data";
    options_.dataDir = dataDir_;
    try {
        // With reset set nothing is copied, and the server starts on a folder that does not exist
        // yet.
        if (!options_.reset) copySeed(dataDir_);
        start();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(outerDir_, ec);  // no destructor runs
        throw;
    }
}

StandIn::~StandIn() {
    // The server goes first, because it still has files open in the folder removed next.
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(outerDir_, ec);
}

void StandIn::start() {
    server_ = std::make_unique<standin::Server>(options_);
    auto started = server_->start();
    if (!started.ok()) throw std::runtime_error("the stand-in did not start: " + started.error().message);
    // Read only after a successful start: with port 0 the system picks the port while the server
    // starts.
    base_ = server_->baseUrl();
}

// Keeps the data folder but not the port, which stop() alone pins. With port 0 the address may
// change, and a Client made earlier keeps its own copy of the old one.
void StandIn::restart() {
    server_.reset();
    start();
}

void StandIn::stop() {
    if (!server_) return;
    // The port has to be read while the server still exists. Keeping it in the options brings
    // startAgain() back at the same address, so clients can reconnect.
    options_.port = server_->port();
    server_.reset();
}

void StandIn::startAgain() {
    if (server_) return;
    start();
    // Lets the pinned port go again, so a later restart() asks for a free one; the next stop()
    // pins whichever port is then in use.
    options_.port = 0;
}

// Keeps a reference to the StandIn, which must outlive the switch. The changed callback runs on
// the switch's own thread, not on the one that built it.
StandInSwitch::StandInSwitch(StandIn& api, std::function<void(const std::string&)> changed)
    : api_(api), changed_(std::move(changed)) {
    int ends[2];
    // The child's end is inherited; ours is not.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) throw std::runtime_error("no socket for the stand-in switch");
    ownFd_ = ends[0];
    childFd_ = ends[1];
    ::fcntl(ownFd_, F_SETFD, FD_CLOEXEC);
    // Started last, since serve() reads ownFd_ at once.
    thread_ = std::thread([this] { serve(); });
}

StandInSwitch::~StandInSwitch() {
    // Wakes the thread's read: it sees the end of the line.
    ::shutdown(ownFd_, SHUT_RDWR);
    // Joined before the descriptors are closed, so the thread cannot read from a number that has
    // been closed or given to something else. A command already being handled finishes first.
    if (thread_.joinable()) thread_.join();
    ::close(ownFd_);
    ::close(childFd_);
}

std::string StandInSwitch::handle(const std::string& line) {
    if (line == "stop") {
        api_.stop();
    } else if (line == "start") {
        // A failed start becomes an answer to the child; let out of the thread, the exception
        // would end the whole process.
        try {
            api_.startAgain();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    } else {
        return "error: not stop or start: " + line;
    }
    // Called before the answer is sent, so a child that reads "ok" knows the callback has
    // returned.
    if (changed_) changed_(line);
    return "ok";
}

void StandInSwitch::serve() {
    std::string pending;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(ownFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero comes from the destructor's shutdown. The child closing its end is not enough,
        // because this process keeps childFd_ open too.
        if (n <= 0) return;
        pending.append(chunk, static_cast<size_t>(n));
        // A read need not match a line: "sto" gives no answer yet, then "p\nstart\n" completes two
        // commands, answered in order. An unfinished line stays in pending.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string answer = handle(pending.substr(0, end)) + "\n";
            pending.erase(0, end + 1);
            if (::send(ownFd_, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) return;
        }
    }
}

std::string StandIn::url(const std::string& path) const { return base_ + "/" + path; }

// Reads the file on each call. One that does not parse gives an empty list, which makes demoUser()
// throw std::out_of_range.
std::vector<SeedUser> seedUsers() {
    auto text = core::readText(std::filesystem::path(RL_STANDIN_SEED_DIR) / "users.json");
    auto parsed = core::parseJson(text.value_or(""));
    std::vector<SeedUser> out;
    if (!parsed.ok()) return out;
    for (const auto& u : *parsed)
        out.push_back({core::idValue(u, "id"), core::stringValue(u, "name"), core::stringValue(u, "password")});
    return out;
}

SeedUser demoUser() { return seedUsers().at(0); }

// Clients given the same storage share their cookies, and so a session; without one, each gets a
// jar of its own.
Client::Client(std::string base, std::shared_ptr<http::CookieStorage> cookies)
    : baseUrl(std::move(base)), cookies_(cookies ? std::move(cookies) : std::make_shared<http::CookieStorage>()) {}

void Client::start(const std::string& method, const std::string& path, Pairs form, std::vector<http::FilePart> files,
                   std::shared_ptr<std::optional<http::Response>> into) {
    http::Request request;
    request.method = method;
    request.url = baseUrl + "/" + path;
    request.formFields = std::move(form);
    request.fileParts = std::move(files);
    request.cookieStorage = cookies_;
    for (const auto& [name, value] : headers) http::setHeader(request.headers, name, value);
    http::TransferCallbacks callbacks;
    // The callback owns a share of the result, so an answer that comes after send() has given up
    // still writes to live memory.
    callbacks.completion = [into](http::Response r) { *into = std::move(r); };
    http::Transport::shared().start(std::move(request), std::move(callbacks));
}

http::Response Client::send(const std::string& method, const std::string& path, Pairs form,
                            std::vector<http::FilePart> files) {
    auto answer = std::make_shared<std::optional<http::Response>>();
    start(method, path, std::move(form), std::move(files), answer);
    // After 30 seconds without an answer the caller gets a default Response, not an exception.
    if (!rltest::runUntil([&] { return answer->has_value(); }, 30, method + " /" + path)) return {};
    return **answer;
}

http::Response Client::signIn(const std::string& name, const std::string& password) {
    return post("accounts/login/", {{"username", name}, {"password", password}});
}

Json jsonOf(const http::Response& response) { return jsonOf(response.bodyText()); }

Json jsonOf(const std::string& body) {
    auto parsed = core::parseJson(body);
    return parsed.ok() ? *parsed : Json();
}

// Binding to an address with port 0 fixes the source address the server sees and leaves the port
// to the kernel. fd_ is set only once connected, so a failure at an earlier step shows in
// connected(), not as an exception.
RawClient::RawClient(int port, const std::string& from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RawClient::~RawClient() { close(); }

void RawClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Loops because the kernel may take only part of the bytes. The call blocks while the socket's
// buffers are full, and MSG_NOSIGNAL turns a closed connection into false instead of a fatal
// SIGPIPE.
bool RawClient::send(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Looks without waiting and takes nothing from the socket. A connection the server has closed
// counts as heard from as well; bytes already held in pending_ do not.
bool RawClient::heardFrom() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// One deadline covers head and body together. If the head does not arrive whole, the Answer comes
// back unfilled and the bytes so far stay in pending_ for the next call.
RawClient::Answer RawClient::readAnswer(double seconds) {
    Answer answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto more = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[8192];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
    };
    size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!more()) return answer;
    answer.head = pending_.substr(0, end);
    pending_.erase(0, end + 4);
    // In "HTTP/1.1 408 ..." the first space is at 8, so the number is read from 9 and stops at the
    // next space.
    answer.status = std::atoi(answer.head.c_str() + answer.head.find(' ') + 1);
    size_t length = 0;
    const std::string lower = core::asciiLowercase(answer.head);
    // The leading line break keeps a name that merely ends in content-length from matching. The
    // searched text is 17 characters long, hence the offset; strtoull skips the space after it.
    if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
    while (pending_.size() < length)
        if (!more()) break;
    // A body cut short is returned as far as it came, with its status. Bytes past the length stay
    // in pending_ as the start of the next answer on this connection.
    answer.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return answer;
}

// Names and values go in unescaped, and the boundary is passed without its leading dashes. The
// empty parts are all alike, so their total size is reserved once and a large count does not keep
// regrowing the string.
std::string multipartBody(const std::string& boundary, const Pairs& fields, size_t emptyParts) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    const std::string empty = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n\r\n";
    body.reserve(body.size() + empty.size() * emptyParts);
    for (size_t i = 0; i < emptyParts; ++i) body += empty;
    return body + "--" + boundary + "--\r\n";
}

// Shade moves red up as green goes down: 51 gives 0.2 red and 0.8 green. A failed encoding gives
// an empty string.
std::string jpegBytes(int width, int height, uint8_t shade) {
    auto image = gfx::Image::fromColor({shade / 255.0, 1 - shade / 255.0, 0.5, 1}, width, height);
    auto data = image.jpegData(0.85);
    return data.ok() ? std::string(data->begin(), data->end()) : std::string();
}

}  // namespace standintest
