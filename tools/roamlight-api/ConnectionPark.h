#pragma once
// Connections held without a worker: new ones and kept-alive ones until a
// request's headers are in whole, and refused ones while the client reads
// its answer. One thread polls them all, so a client that connects and says
// nothing, sends its headers a byte at a time, or keeps connections open
// between requests holds no worker. Headers that do not end within the
// header time of their first byte are answered 408, headers beyond their
// size 431, and the connection ends; one with no request begun ends after
// the idle time, silently. A client address may park `perClient`
// connections, all of them `total` together; beyond, park() refuses.
//
// No HTTP library here: the server hands a connection whose headers are in
// to a worker (`ready`), and parks it again after the answer.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin {

using ParkClock = std::chrono::steady_clock;

// The numeric address of a socket's end, and its port ("" and 0 when unknown).
enum class End { Peer, Own };
std::string socketAddress(int sock, End end, int& port);
// The address a client is counted under: its own, an IPv4 one mapped into
// IPv6 as the plain IPv4 one. Each loopback address is a client of its own,
// so one local client (a test's slow readers) never queues another (the app).
std::string clientKey(const std::string& address);
// The machine a client is on: every loopback address (127.0.0.0/8, ::1) is
// this one, so that guessing passwords from many of them is one sweep.
std::string machineKey(const std::string& address);

// A connection on its way to or from a worker.
struct ParkedConnection {
    int sock = -1;
    std::string client;  // the address it is counted under
    std::string bytes;  // read already: the start of its next request
    std::optional<ParkClock::time_point> firstByte;  // when that request began to arrive
    size_t served = 0;  // requests answered on it so far
};

class ConnectionPark {
public:
    struct Limits {
        size_t maxHeaderBytes = 64 * 1024;
        int headerTimeoutMs = 2000;
        int idleMs = 5000;
        // A refused client's unread bytes are read and dropped for this long
        // (at most lingerBytes), so that closing does not reset the
        // connection before it has read its answer.
        int lingerMs = 2000;
        size_t lingerBytes = 64 * 1024 * 1024;
        size_t perClient = 1024;
        size_t total = 4096;
    };
    using Ready = std::function<void(ParkedConnection)>;

    // `ready` takes a connection whose headers are in whole; it runs on the
    // park's thread or park()'s caller's, and must not block.
    ConnectionPark(Limits limits, Ready ready);
    ~ConnectionPark();
    ConnectionPark(const ConnectionPark&) = delete;
    ConnectionPark& operator=(const ConnectionPark&) = delete;

    // Holds the connection until its next request's headers are in (hands it
    // on at once when they are). False when its client's or the park's
    // places are taken or the park has stopped: the socket is the caller's still.
    [[nodiscard]] bool park(ParkedConnection connection);
    // Takes the socket: writes `answer` (bytes, without waiting), says no
    // more, and drops what the client still sends before closing it.
    void closeAfter(int sock, const std::string& answer);
    // Closes every connection held; park() refuses from then on.
    void stop();
    size_t waitingForHeaders() const;

private:
    enum class State { Waiting, Draining };
    struct Entry {
        ParkedConnection connection;
        State state = State::Waiting;
        ParkClock::time_point deadline;
        size_t dropped = 0;
    };
    void run();
    // The connection's headers end in its bytes: their length with the blank line, else 0.
    static size_t headersEnd(const std::string& bytes, size_t searchFrom);
    void refuse(Entry& entry, int status, int errorCode, const char* prompt);
    // Writes the answer without waiting and says no more.
    static void sendAndEnd(int sock, const std::string& answer);
    // A waiting entry turns to dropping what its client still sends.
    void startDraining(Entry& entry, const std::string& answer);
    void wake();
    void forget(const Entry& entry);  // under mutex_

    const Limits limits_;
    const Ready ready_;
    mutable std::mutex mutex_;
    std::vector<Entry> incoming_;  // under mutex_, for the park's thread
    std::map<std::string, size_t> perClient_;  // waiting ones, under mutex_
    size_t waiting_ = 0, draining_ = 0;  // under mutex_
    bool stopping_ = false;  // under mutex_
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace standin
