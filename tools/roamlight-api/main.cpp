// roamlight-api: the stand-in web API for trying the app without the
// service. See tools/roamlight-api/README.md.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Strings.h"
#include "tools/roamlight-api/Server.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: roamlight-api [--port N] [--data DIR] [--reset] [--latency MS|PATH=MS]... [--fail PATH=STATUS]...\n"
                 "                     [--seed DIR] [--photos DIR] [--route-maps DIR] [--touch-route ID=PART]... [--heavy] [--log]\n"
                 "Prints the base URL (http://127.0.0.1:<port>) on its own line once it listens.\n");
}

std::filesystem::path defaultDataDir() {
    // A variable that is set but empty counts as unset. With neither variable, the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "roamlight-api";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/roamlight-api";
    return "roamlight-api-data";
}

bool number(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The first test is needed because strtol stops at once on empty text, where `*end` is 0 as
    // after a full parse. `*end` refuses "80x", and the range keeps the value within an int; a
    // number too long for a long is clamped by strtol and fails the range as well. `out` is
    // written only on success.
    if (!text[0] || *end || v < 0 || v > 600000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    standin::ServerOptions options;
    options.dataDir = defaultDataDir();
    options.seedDir = RL_STANDIN_SEED_DIR;
    options.photoDir = RL_STANDIN_PHOTO_DIR;
    options.routeMapDir = RL_STANDIN_ROUTE_MAP_DIR;
    // An option that is fully accepted ends its turn with `continue`. What falls through to the
    // bottom is a bad argument, so a missing or malformed value is refused in the same way as an
    // unknown option.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves `i` on, so that the value is not read as an option in the next turn. It must stay
        // behind the name test in each condition, or an option that does not match would swallow
        // an argument.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--port" && (value = next()) && number(value, options.port) && options.port <= 65535) continue;
        if (arg == "--latency" && (value = next())) {
            // MS for every answer, or PATH=MS for one path's.
            std::string rule = value;
            // Splits at the last '=', so a path may hold one itself: "a=b=250" is path "a=b" with
            // 250 ms. Text without '=' is a delay for all paths, and "=250" is refused for its
            // empty path.
            auto eq = rule.rfind('=');
            int ms = 0;
            if (eq == std::string::npos && number(value, options.latencyMs)) continue;
            if (eq != std::string::npos && eq > 0 && number(rule.c_str() + eq + 1, ms)) {
                options.pathLatencies.emplace_back(rule.substr(0, eq), ms);
                continue;
            }
        }
        if (arg == "--data" && (value = next())) { options.dataDir = value; continue; }
        if (arg == "--seed" && (value = next())) { options.seedDir = value; continue; }
        if (arg == "--photos" && (value = next())) { options.photoDir = value; continue; }
        if (arg == "--route-maps" && (value = next())) { options.routeMapDir = value; continue; }
        if (arg == "--touch-route" && (value = next())) {
            // ID=PART: the part's stamp moves to now (checked at start).
            std::string rule = value;
            // Here the first '=' splits, since the id is digits only and the part may hold a '='.
            auto eq = rule.find('=');
            const std::string id = rule.substr(0, eq);
            // The largest 64-bit id has 20 digits, hence the length limit; a 20-digit number above
            // it is clamped by strtoull.
            if (eq != std::string::npos && !id.empty() && id.size() <= 20 &&
                id.find_first_not_of("0123456789") == std::string::npos && eq + 1 < rule.size()) {
                options.routeTouches.emplace_back(std::strtoull(id.c_str(), nullptr, 10), rule.substr(eq + 1));
                continue;
            }
        }
        if (arg == "--reset") { options.reset = true; continue; }
        if (arg == "--heavy") { options.heavy = true; continue; }
        if (arg == "--log") { options.logRequests = true; continue; }
        if (arg == "--fail" && (value = next())) {
            std::string rule = value;
            auto eq = rule.rfind('=');
            int status = 0;
            // number alone would let through 0 or 600000, so the status range is tested as well.
            if (eq != std::string::npos && eq > 0 && number(rule.c_str() + eq + 1, status) && status >= 100 && status <= 599) {
                options.failures.emplace_back(rule.substr(0, eq), status);
                continue;
            }
        }
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        std::fprintf(stderr, "roamlight-api: bad argument %s\n", arg.c_str());
        usage();
        return 2;
    }

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This must come before the server starts: new threads inherit the mask, and a thread with
    // SIGINT or SIGTERM unblocked could take the signal and end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    standin::Server server(options);
    if (auto started = server.start(); !started.ok()) {
        std::fprintf(stderr, "roamlight-api: %s\n", started.error().message.c_str());
        return 1;
    }
    std::printf("%s\n", server.baseUrl().c_str());
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for the
    // address would not get it while the server runs. The message for people goes to stderr, which
    // leaves the address alone on stdout.
    std::fflush(stdout);
    std::fprintf(stderr, "roamlight-api: serving %s from %s (stop with Ctrl-C)\n", server.baseUrl().c_str(),
                 options.dataDir.c_str());
    int received = 0;
    // A signal that came while the server was starting is still pending, and is taken here at
    // once.
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
