#pragma once
// The stand-in web API: an HTTP server on a loopback address whose routes
// answer what the app's web API would, from a SQLite database under the data
// folder, seeded on first start from the seed folder. Sign-in sets the
// "sessionid" cookie; routes that need a signed-in user answer 401 without a
// valid one. Every answer is JSON (error answers {"error_code", "prompt"}),
// except media files and the few web pages.
//
// Threads: start() returns once the socket listens; requests are served on
// the server's own threads; stop() (or the destructor) ends them. Not
// copyable; one server per data folder at a time.
//
// Hostile clients: a connection holds a worker only while a request whose
// headers are in whole is served; before (a new or kept-alive connection)
// it waits without one. A request's headers must arrive whole (at most
// maxHeaderBytes) within readTimeoutMs of its first byte, each wait for
// body bytes ends after readTimeoutMs, and the whole request must arrive
// within requestTimeoutMs (408 each); a request still arriving after
// slowAfterMs takes a place of the slow share (slowRequests) or is answered
// 408 at once, so slow clients never hold more than that share of the
// workers. An answer whose client still has not taken it slowAfterMs after
// its first byte was written, and makes the server wait, takes a place of
// the same share or ends there, so slow readers hold no more than that share
// either. A body above maxBodyBytes (by its Content-Length at once, else
// as it arrives) answers 413, as do a multipart form of more than
// maxParts parts and a form field (not an uploaded file) above
// maxFieldBytes, as soon as it passes that; the bodies read at once hold at
// most maxBodiesInFlightBytes together (a body that would pass it answers
// 503), so many large bodies at once cost bounded memory. One client address (every loopback address is one: this
// machine) is served on at most connectionsPerClient workers at once (more
// wait for their turn without a worker; far more are refused with 503).
// Addresses in answers are built from `host` and the port, never from the
// request.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Error.h"

namespace standin {

class Router;
class Store;
struct Service;

struct ServerOptions {
    std::filesystem::path dataDir;   // database and media; created when missing
    std::filesystem::path seedDir;   // resources/standin
    std::filesystem::path photoDir;  // the prepared seed photos (built at build time)
    std::filesystem::path routeMapDir;  // the route map files "<id>.mbtiles" (drawn at build time)
    // Route map parts whose stamps move to now at start (route id, part of
    // kRouteMapParts or "all"), to show an update.
    std::vector<std::pair<uint64_t, std::string>> routeTouches;
    std::string host = "127.0.0.1";
    int port = 0;                    // 0: a free port
    bool reset = false;              // forget the data folder's content and seed again
    bool heavy = false;              // add the heavy account (SeedHeavy.h) when the data has none yet
    int latencyMs = 0;               // added before every answer
    // Paths (matched as `failures` are) whose answers wait that many more
    // milliseconds: one slow list among quick ones.
    std::vector<std::pair<std::string, int>> pathLatencies;
    // Paths (as the app sends them, with or without the trailing "/", or a
    // route pattern such as "trips/{id}/waypoints/") answered with that
    // status and a JSON error instead.
    std::vector<std::pair<std::string, int>> failures;
    size_t maxBodyBytes = 24 * 1024 * 1024;  // after the headers, as sent (multipart and chunk framing count)
    size_t maxHeaderBytes = 64 * 1024;      // the request line and headers
    size_t maxParts = 256;                  // parts of a multipart form
    // A form field's text as sent: far above what any route takes (a list of
    // a thousand track points, a photo's EXIF), far below a body.
    size_t maxFieldBytes = 4 * 1024 * 1024;
    size_t maxBodiesInFlightBytes = 128 * 1024 * 1024;  // the bodies of all requests being read or served
    // The bodies of one client address's requests being read or served: three
    // large photos at once, and never all of the above.
    size_t maxBodyBytesPerClient = 64 * 1024 * 1024;
    int readTimeoutMs = 2000;               // the headers whole; each wait for body bytes
    int writeTimeoutMs = 5000;              // each wait for the client to take more of its answer
    // The request whole from its first byte (however steadily it drips), and its answer written.
    int requestTimeoutMs = 30000;
    // A request still arriving this long after its first byte is slow; slow
    // ones are served at once on at most slowRequests workers (0: a quarter).
    int slowAfterMs = 1000;
    int slowRequests = 0;
    // A slow request or answer must still move this many bytes a second,
    // judged over each readTimeoutMs, or it ends (0: any pace): a body that
    // stops on its way gives back what it holds of the bodies' bytes, and a
    // reader that takes next to nothing gives back its slow place.
    size_t minSlowBytesPerSecond = 4096;
    // How long an idle connection is kept for a next request (without a
    // worker): well beyond the moment for which a client still sends a form
    // on it, so the server never drops one under a form on its way.
    int keepAliveSeconds = 5;
    // Comments and messages one user may send (WriteBound.h): this many at
    // once, then this many a second (0: no bound).
    double textBurst = 120;
    double textsPerSecond = 1;
    int workers = 64;
    int connectionsPerClient = 40;          // open connections of one client address
    bool logRequests = false;  // one line per request in the log (core::log)
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens (and seeds when new or reset) the data, binds and starts serving.
    core::Status start();
    void stop();
    // Blocks until stop() is called from elsewhere (or the server fails).
    void wait();

    int port() const;
    std::string baseUrl() const;  // "http://<host>:<port>"
    // The routes, for listings and tests.
    const Router& router() const;
    // Connections being served now (not those waiting for their address's turn), for tests.
    size_t servedConnections() const;
    // Connections waiting for their address's turn, for tests.
    size_t waitingConnections() const;
    // Connections waiting without a worker for a request's headers, for tests.
    size_t parkedConnections() const;
    // The bytes of bodies (and large answers) held now, for tests.
    size_t heldBodyBytes() const;
    // The data, for tests and benchmarks that prepare content directly
    // (valid after start()).
    Store& store();
    Service& service();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace standin
