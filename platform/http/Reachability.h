#pragma once
// Whether a host can be reached, measured by opening a TCP connection to it
// (the host's port, 80 by default): a connection that opens means reachable,
// anything else (refused, unresolvable, no answer within the connect
// time-out) means not reachable. A computer's network is reported as Wi-Fi;
// "other" (a metered network) only comes from a forced status.
//
// Tests and the app runner can force one status for every monitor; changes,
// measured or forced, reach the status-changed block on the main loop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {
class Timer;
}

namespace http {

// Numbered as the newer client reads them (Wi-Fi is 2).
enum class NetworkStatus : int {
    Unknown = -1,  // not measured yet
    NotReachable = 0,
    ReachableViaOther = 1,
    ReachableViaWiFi = 2,
};

const char* describe(NetworkStatus status);

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string host, int port = 80);
    // Host and port of an http(s) URL; nullptr for anything else.
    static std::shared_ptr<Reachability> reachabilityForURL(std::string_view url);

    // Forces every monitor (present and future) to report `status`;
    // nullopt goes back to measuring. Main loop only.
    static void setForcedStatus(std::optional<NetworkStatus> status);
    static std::optional<NetworkStatus> forcedStatus();

    ~Reachability();

    // Measures now and then every `checkInterval` seconds of the loop's
    // clock, reporting changes to the block. Returns false when running.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return notifying_; }
    // Measures once now; the result arrives on the main loop.
    void refresh();

    NetworkStatus currentReachabilityStatus() const { return status_; }
    bool isReachable() const { return status_ == NetworkStatus::ReachableViaWiFi || status_ == NetworkStatus::ReachableViaOther; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Called on the main loop with the new status whenever it changes
    // (the first measurement included).
    void setStatusChangedBlock(std::function<void(NetworkStatus)> block) { changed_ = std::move(block); }

    double checkInterval = 10.0;
    double connectTimeout = 3.0;

private:
    Reachability(std::string host, int port);
    void apply();
    static NetworkStatus measure(const std::string& host, int port, double timeout);

    std::string host_;
    int port_;
    NetworkStatus status_ = NetworkStatus::Unknown;
    NetworkStatus measured_ = NetworkStatus::Unknown;
    bool notifying_ = false;
    std::shared_ptr<core::Timer> timer_;
    std::function<void(NetworkStatus)> changed_;
};

}  // namespace http
