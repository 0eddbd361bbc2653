/*
 * Holds idle, half-read and refused sockets on one polling thread, so that workers see a
 * connection only once its headers are whole. park() and closeAfter() run on their callers'
 * threads: they queue an entry in incoming_ and wake run(), which moves it into a list that only
 * its thread touches. The counts are changed under mutex_ and cover queued and polled entries
 * alike. A refused connection is answered, shut for writing and read from until the client ends or
 * a limit is met. stop() joins the thread, which closes what is left, before the wake descriptor
 * goes.
 */
#include "tools/roamlight-api/ConnectionPark.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tools/roamlight-api/Http.h"

namespace standin {

namespace {

// EINTR counts as "try again later" too. A result of 0, the client's end of stream, does not, and
// so leads to a close in run().
bool wouldBlock(ssize_t n) { return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR); }

}  // namespace

std::string socketAddress(int sock, End end, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Stays empty for a socket of another family, so the caller gets "" and port 0.
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    const auto call = end == End::Peer ? ::getpeername : ::getsockname;
    if (call(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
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

std::string clientKey(const std::string& address) {
    // An IPv4 client reached over an IPv6 socket is the same client.
    if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos) return address.substr(7);
    return address;
}

std::string machineKey(const std::string& address) {
    const std::string client = clientKey(address);
    if (client.rfind("127.", 0) == 0 || client == "::1") return "loopback";
    return client;
}

ConnectionPark::ConnectionPark(Limits limits, Ready ready) : limits_(limits), ready_(std::move(ready)) {
    // Made before the thread starts, since run() polls it. Non-blocking, so that neither a write
    // to a full counter nor a read of an empty one can stall.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
}

ConnectionPark::~ConnectionPark() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Zero can mean "not found" because a match ends at 4 or later. Headers of 30 bytes before the
// blank line's four give 34.
size_t ConnectionPark::headersEnd(const std::string& bytes, size_t searchFrom) {
    const size_t at = bytes.find("\r\n\r\n", searchFrom);
    return at == std::string::npos ? 0 : at + 4;
}

bool ConnectionPark::park(ParkedConnection connection) {
    const size_t end = headersEnd(connection.bytes, 0);
    const bool tooLarge =
        end > limits_.maxHeaderBytes || (end == 0 && connection.bytes.size() > limits_.maxHeaderBytes);
    {
        // Asked before the size is judged: false leaves the socket with the caller, while
        // closeAfter() below takes it for good.
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
    }
    if (tooLarge) {
        closeAfter(connection.sock,
                   closingAnswerBytes(Answer::error(431, kErrorTooLarge, "The request's headers are too large")));
        return true;
    }
    if (end > 0) {
        // Called without mutex_ held, and the connection takes no place in the counts.
        ready_(std::move(connection));
        return true;
    }
    const auto now = ParkClock::now();
    if (!connection.bytes.empty() && !connection.firstByte) connection.firstByte = now;
    {
        std::lock_guard lock(mutex_);
        // Asked again because the lock was released in between. An entry queued after run()'s last
        // sweep would never be closed.
        if (stopping_ || waiting_ >= limits_.total) return false;
        size_t& mine = perClient_[connection.client];
        if (mine >= limits_.perClient) return false;
        ++mine;
        ++waiting_;
        Entry entry;
        // Counted from the first byte, not from now: with 2000 ms allowed and a first byte 500 ms
        // ago, 1500 ms are left.
        entry.deadline = connection.firstByte
                             ? *connection.firstByte + std::chrono::milliseconds(limits_.headerTimeoutMs)
                             : now + std::chrono::milliseconds(limits_.idleMs);
        entry.connection = std::move(connection);
        incoming_.push_back(std::move(entry));
    }
    // The running poll() does not know this socket and could sleep on for up to a minute.
    wake();
    return true;
}

void ConnectionPark::closeAfter(int sock, const std::string& answer) {
    sendAndEnd(sock, answer);
    Entry entry;
    entry.connection.sock = sock;
    entry.state = State::Draining;
    entry.deadline = ParkClock::now() + std::chrono::milliseconds(limits_.lingerMs);
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && draining_ < limits_.total) {
            ++draining_;
            incoming_.push_back(std::move(entry));
            // From here the queue owns the socket. One still set below found the park stopped or
            // the draining places full, and is closed at once.
            sock = -1;
        }
    }
    if (sock >= 0)
        ::close(sock);
    else
        wake();
}

void ConnectionPark::stop() {
    {
        std::lock_guard lock(mutex_);
        // A later call returns here, so the destructor may follow an explicit stop() without
        // joining twice.
        if (stopping_) return;
        stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
}

size_t ConnectionPark::waitingForHeaders() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void ConnectionPark::wake() {
    const uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // Full: a wake is pending already.
    }
}

// Needs the entry's old state and its client's name: call it before changing the state or moving
// the connection away.
void ConnectionPark::forget(const Entry& entry) {
    if (entry.state == State::Draining) {
        --draining_;
        return;
    }
    --waiting_;
    auto mine = perClient_.find(entry.connection.client);
    if (mine != perClient_.end() && --mine->second == 0) perClient_.erase(mine);
}

void ConnectionPark::sendAndEnd(int sock, const std::string& answer) {
    if (!answer.empty()) {
        // Small enough for the socket's buffer; a client that reads nothing loses it.
        ssize_t n;
        do n = ::send(sock, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
    }
    ::shutdown(sock, SHUT_WR);
}

void ConnectionPark::startDraining(Entry& entry, const std::string& answer) {
    sendAndEnd(entry.connection.sock, answer);
    {
        // Both counts and the state change under one lock, so no other thread sees the entry
        // counted twice or not at all.
        std::lock_guard lock(mutex_);
        forget(entry);
        entry.state = State::Draining;
        ++draining_;
    }
    entry.deadline = ParkClock::now() + std::chrono::milliseconds(limits_.lingerMs);
    entry.dropped = 0;
}

void ConnectionPark::refuse(Entry& entry, int status, int errorCode, const char* prompt) {
    startDraining(entry, closingAnswerBytes(Answer::error(status, errorCode, prompt)));
}

void ConnectionPark::run() {
    std::vector<Entry> entries;
    std::vector<pollfd> fds;
    std::vector<ParkedConnection> handed;
    char scratch[16384];
    auto close = [this](Entry& entry) {
        {
            std::lock_guard lock(mutex_);
            forget(entry);
        }
        ::close(entry.connection.sock);
        // Marks the entry for erase_if. Erasing it here would upset the loops that go over the
        // list.
        entry.connection.sock = -1;
    };
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            for (auto& entry : incoming_) entries.push_back(std::move(entry));
            incoming_.clear();
        }
        auto now = ParkClock::now();
        for (auto& entry : entries) {
            if (now < entry.deadline) continue;
            // Headers begun and not ended in time are answered; an idle connection just ends.
            if (entry.state == State::Waiting && !entry.connection.bytes.empty())
                refuse(entry, 408, kErrorTooSlow, "The request did not arrive in time");
            else
                close(entry);
        }
        std::erase_if(entries, [](const Entry& entry) { return entry.connection.sock < 0; });

        // fds[0] is the wake descriptor and fds[i + 1] belongs to entries[i], so entries must keep
        // its order until the loop below is through.
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        auto next = now + std::chrono::seconds(60);
        for (const auto& entry : entries) {
            fds.push_back(pollfd{entry.connection.sock, POLLIN, 0});
            next = std::min(next, entry.deadline);
        }
        // Rounded up: 0.4 ms cut to 0 would make poll() return at once, again and again, until the
        // deadline.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 60000))) < 0) continue;
        // Reading sets the counter back to zero; otherwise each later poll() would return
        // immediately.
        if (fds[0].revents) {
            uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
        now = ParkClock::now();
        handed.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!fds[i + 1].revents) continue;
            Entry& entry = entries[i];
            ParkedConnection& c = entry.connection;
            if (entry.state == State::Draining) {
                const ssize_t n = ::recv(c.sock, scratch, sizeof scratch, MSG_DONTWAIT);
                if (wouldBlock(n)) continue;
                if (n <= 0 || (entry.dropped += static_cast<size_t>(n)) > limits_.lingerBytes) close(entry);
                continue;
            }
            // One byte over the limit is enough to prove headers too large: with a limit of 65536
            // and 65530 bytes held, 7 are read. The min keeps the unsigned subtraction from
            // wrapping.
            const size_t room = limits_.maxHeaderBytes + 1 - std::min(c.bytes.size(), limits_.maxHeaderBytes);
            const ssize_t n = ::recv(c.sock, scratch, std::min(sizeof scratch, room), MSG_DONTWAIT);
            if (wouldBlock(n)) continue;
            if (n <= 0) {
                close(entry);
                continue;
            }
            // Only the first byte moves the deadline, so a client sending byte by byte gains no
            // time.
            if (!c.firstByte) {
                c.firstByte = now;
                entry.deadline = now + std::chrono::milliseconds(limits_.headerTimeoutMs);
            }
            const size_t before = c.bytes.size();
            c.bytes.append(scratch, static_cast<size_t>(n));
            // The blank line may be split between reads, so the search goes back three bytes: with
            // 100 held before, it starts at 97.
            const size_t end = headersEnd(c.bytes, before >= 3 ? before - 3 : 0);
            if (end > limits_.maxHeaderBytes || (end == 0 && c.bytes.size() > limits_.maxHeaderBytes)) {
                refuse(entry, 431, kErrorTooLarge, "The request's headers are too large");
            } else if (end > 0) {
                {
                    // The place is given up before the hand-over, while the client's name is still
                    // in the entry.
                    std::lock_guard lock(mutex_);
                    forget(entry);
                }
                handed.push_back(std::move(c));
                c.sock = -1;
            }
        }
        std::erase_if(entries, [](const Entry& entry) { return entry.connection.sock < 0; });
        for (auto& connection : handed) ready_(std::move(connection));
    }
    // stopping_ is set by now and is tested under this lock before anything is queued, so no entry
    // can follow this sweep.
    std::lock_guard lock(mutex_);
    for (auto* list : {&entries, &incoming_})
        for (auto& entry : *list) ::close(entry.connection.sock);
    entries.clear();
    incoming_.clear();
    perClient_.clear();
    waiting_ = draining_ = 0;
}

}  // namespace standin
