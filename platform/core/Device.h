#pragma once
// The device and process the app believes it runs on. Everything a screen
// or request asks of the phone or tablet (idiom, screen, system version,
// machine name, memory, network interfaces) is answered from here; the
// runner and tests set what they need and the reset of the process state
// brings every value back to its default. Thread-safe.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace core {

enum class Idiom { Phone, Pad, Unspecified };

struct ScreenSize {
    double width = 0;
    double height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// Memory figures in bytes: the device's total, what is free for apps, and
// what this process uses (resident).
struct MemoryInfo {
    uint64_t physical = 0;
    uint64_t free = 0;
    uint64_t used = 0;
};

// The system's page counts, the way the phone's virtual-memory statistics
// give them: free, active, inactive and wired (never paged out) pages.
struct VmStatistics {
    uint64_t pageSize = 4096;
    uint64_t freeCount = 0;
    uint64_t activeCount = 0;
    uint64_t inactiveCount = 0;
    uint64_t wireCount = 0;
};

// One address of one interface, the way the system lists them: an interface
// appears once per address (IPv4, IPv6, link-layer), with its flags.
struct InterfaceAddress {
    enum class Family { IPv4, IPv6, Link };
    std::string name;     // "lo", "eth0", "en0", ...
    Family family = Family::IPv4;
    std::string address;  // dotted IPv4, IPv6 text, or MAC "aa:bb:cc:dd:ee:ff"
    bool up = false;
    bool running = false;
    bool loopback = false;
};

class Device {
public:
    // Phone unless set. Setting the idiom also picks that idiom's screen
    // unless a screen size was set explicitly.
    static Idiom idiom();
    static void setIdiom(Idiom idiom);
    static bool isPad() { return idiom() == Idiom::Pad; }
    // "iPhone" or "iPad", by idiom.
    static std::string model();

    // Screen bounds in points: phone 320x568 (or 320x480, set with
    // setScreenSize), tablet 1024x768 (landscape).
    static ScreenSize screenSize();
    static void setScreenSize(ScreenSize size);
    // Points to pixels: 2 unless set (a scale of 0 or less is taken as 1).
    static double screenScale();
    static void setScreenScale(double scale);

    // "iPhone OS" and "7.1" unless set.
    static std::string systemName();
    static void setSystemName(std::string name);
    static std::string systemVersion();
    static void setSystemVersion(std::string version);
    // Numeric comparison of the system version with `version` ("7.1" vs "8.0"): -1, 0, 1.
    static int compareSystemVersion(const std::string& version);

    // The machine field of uname (a hardware model name on the phone), unless set.
    static std::string machineName();
    static void setMachineName(std::string name);

    // Live figures (from /proc) unless set.
    static MemoryInfo memory();
    static void setMemory(std::optional<MemoryInfo> memory);
    // Live page counts (from /proc/meminfo) unless set; an error when they
    // cannot be read. Tests install figures or an error.
    static Result<VmStatistics> vmStatistics();
    static void setVmStatistics(std::optional<Result<VmStatistics>> statistics);

    // The interface list (getifaddrs) unless set; an error when it cannot
    // be read. Tests install a list or an error.
    static Result<std::vector<InterfaceAddress>> networkInterfaces();
    static void setNetworkInterfaces(std::optional<Result<std::vector<InterfaceAddress>>> interfaces);
    // The IPv4 address of the interface with that name (the last one listed
    // wins); nullopt when there is none or the list cannot be read.
    static std::optional<std::string> ipv4Address(const std::string& interfaceName);
    // The link-layer (MAC) address of that interface, if listed.
    static std::optional<std::string> macAddress(const std::string& interfaceName);

    // The advertising identifier: an upper-case UUID text made from the
    // machine id (/etc/machine-id), so it stays the same across launches;
    // a random one per process when that cannot be read. Unless set.
    static std::string advertisingIdentifier();
    static void setAdvertisingIdentifier(std::optional<std::string> identifier);
};

// The process identifier.
int processIdentifier();
// A new globally unique text on every call: a UUID, the process id and a
// counter, "8-4-4-4-12-<pid>-<16 hex digits>"; never the same twice in a process.
std::string globallyUniqueString();
// Appends the same to `out` (no text of its own to allocate).
void appendGloballyUniqueString(std::string& out);

}  // namespace core
