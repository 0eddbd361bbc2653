/*
 * Answers questions about the device from one table of optional overrides, falling back to fixed
 * defaults or live system reads. Setters fill a slot and getters look at it, both under a single
 * mutex; the live reads run after the lock is released. The reset hook empties the table, which
 * also drops the cached advertising identifier. The unique strings at the end use separate state:
 * a UUID fixed for the process, a cached process id and an atomic counter.
 */
#include "platform/core/Device.h"

#include <charconv>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <pthread.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Digest.h"
#include "platform/core/Reset.h"
#include "platform/core/Strings.h"

namespace core {

namespace {

// An empty slot means "not set". Where the slot holds a Result, an installed error counts as set
// and is returned as it is, not replaced by a live read.
struct Overrides {
    std::optional<Idiom> idiom;
    std::optional<ScreenSize> screen;
    std::optional<double> scale;
    std::optional<std::string> systemName;
    std::optional<std::string> systemVersion;
    std::optional<std::string> machine;
    std::optional<MemoryInfo> memory;
    std::optional<Result<VmStatistics>> vmStatistics;
    std::optional<Result<std::vector<InterfaceAddress>>> interfaces;
    std::optional<std::string> advertisingIdentifier;
};

std::mutex gDeviceMutex;
Overrides gOverrides;

// The flag exists only so that its initialiser registers the hook during static initialisation.
const bool gDeviceResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gDeviceMutex);
        gOverrides = Overrides{};
    });
    return true;
}();

// The member pointer picks the slot, and the value is copied out while the lock is held. The
// fallback is built by the caller even when the slot is set, so this suits constants; live reads
// check their slot themselves.
template <typename T>
T overrideOr(const std::optional<T> Overrides::*member, T fallback) {
    std::lock_guard lock(gDeviceMutex);
    const auto& v = gOverrides.*member;
    return v ? *v : fallback;
}

// "MemTotal:  16318412 kB" style lines of /proc/meminfo, in bytes.
std::optional<uint64_t> meminfoField(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The colon is part of the match, so "Active" does not stop at the "Active(anon):" line.
        if (line.rfind(key + ":", 0) != 0) continue;
        unsigned long long kb = 0;
        // Skips the key and its colon; %llu then skips the blanks. 16318412 kB becomes 16710053888
        // bytes.
        if (std::sscanf(line.c_str() + key.size() + 1, "%llu", &kb) == 1) return kb * 1024ULL;
    }
    return std::nullopt;
}

MemoryInfo liveMemory() {
    MemoryInfo info;
    std::ifstream meminfo("/proc/meminfo");
    std::stringstream buffer;
    buffer << meminfo.rdbuf();
    const std::string text = buffer.str();
    info.physical = meminfoField(text, "MemTotal").value_or(0);
    // Falls back to MemFree when MemAvailable is not listed, then to 0. An unreadable file gives
    // empty text and so zeros, not an error.
    info.free = meminfoField(text, "MemAvailable").value_or(meminfoField(text, "MemFree").value_or(0));
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0, resident = 0;
    // The resident count is the second field; the first is read only to get past it. If either is
    // unreadable, used stays 0.
    if (statm >> pages >> resident) info.used = resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    return info;
}

Result<VmStatistics> liveVmStatistics() {
    std::ifstream meminfo("/proc/meminfo");
    std::stringstream buffer;
    buffer << meminfo.rdbuf();
    const std::string text = buffer.str();
    auto total = meminfoField(text, "MemTotal");
    // A missing total is taken as a failed read. The other keys merely count as 0 when absent.
    if (!total) return Error("core.device", 1, "cannot read the memory statistics (/proc/meminfo)");
    VmStatistics s;
    const long page = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure; the fallback keeps the divisor below positive.
    s.pageSize = page > 0 ? uint64_t(page) : 4096;
    // Whole pages only: with 4096-byte pages, 8 kB gives 2 and 6 kB gives 1.
    auto pages = [&](const char* key) { return meminfoField(text, key).value_or(0) / s.pageSize; };
    s.freeCount = pages("MemFree");
    s.activeCount = pages("Active");
    s.inactiveCount = pages("Inactive");
    // What the kernel can neither page out nor drop.
    s.wireCount = pages("Unevictable") + pages("SUnreclaim") + pages("KernelStack") + pages("PageTables");
    return s;
}

// Copies names and addresses into strings of its own, because the system's list is freed before
// returning.
Result<std::vector<InterfaceAddress>> liveInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return Error("core.device", errno, std::string("cannot list network interfaces: ") + std::strerror(errno));
    }
    std::vector<InterfaceAddress> out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, and the family could not be read
        // from it.
        if (!a->ifa_addr || !a->ifa_name) continue;
        InterfaceAddress entry;
        entry.name = a->ifa_name;
        entry.up = (a->ifa_flags & IFF_UP) != 0;
        entry.running = (a->ifa_flags & IFF_RUNNING) != 0;
        entry.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // Large enough for IPv4 text too, and cleared so that a failed conversion leaves an empty
        // address.
        char text[INET6_ADDRSTRLEN] = {};
        switch (a->ifa_addr->sa_family) {
            case AF_INET:
                entry.family = InterfaceAddress::Family::IPv4;
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
                entry.address = text;
                break;
            case AF_INET6:
                entry.family = InterfaceAddress::Family::IPv6;
                ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
                entry.address = text;
                break;
            case AF_PACKET: {
                entry.family = InterfaceAddress::Family::Link;
                auto* ll = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
                std::string mac;
                // sll_addr holds 8 bytes while sll_halen may report more, so longer hardware
                // addresses are cut to 8.
                for (int i = 0; i < ll->sll_halen && i < 8; ++i) {
                    // Room for a colon, two digits and the terminator.
                    char part[4];
                    std::snprintf(part, sizeof part, i ? ":%02x" : "%02x", ll->sll_addr[i]);
                    mac += part;
                }
                entry.address = mac;
                break;
            }
            default:
                // Continues the for loop, so an entry of another family is never added.
                continue;
        }
        out.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return out;
}

// Asks through networkInterfaces(), so an installed list or error applies here too. That call
// takes gDeviceMutex, which is not recursive: do not hold it when calling this. A link entry
// without address bytes yields an empty text, not nullopt.
std::optional<std::string> lastAddress(const std::string& name, InterfaceAddress::Family family) {
    auto list = Device::networkInterfaces();
    if (!list.ok()) return std::nullopt;
    std::optional<std::string> found;
    for (const auto& a : *list) {
        if (a.name == name && a.family == family) found = a.address;
    }
    return found;
}

}  // namespace

Idiom Device::idiom() { return overrideOr(&Overrides::idiom, Idiom::Phone); }

void Device::setIdiom(Idiom idiom) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.idiom = idiom;
}

// Idiom::Unspecified counts as a phone here and in screenSize().
std::string Device::model() { return idiom() == Idiom::Pad ? "iPad" : "iPhone"; }

// Reads both slots under one lock, so they belong to the same moment. Calling idiom() in here
// would lock the mutex twice.
ScreenSize Device::screenSize() {
    std::lock_guard lock(gDeviceMutex);
    if (gOverrides.screen) return *gOverrides.screen;
    // An empty optional never equals Pad, so an unset idiom gets the phone's size.
    return gOverrides.idiom == Idiom::Pad ? ScreenSize{1024, 768} : ScreenSize{320, 568};
}

void Device::setScreenSize(ScreenSize size) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.screen = size;
}

double Device::screenScale() { return overrideOr(&Overrides::scale, 2.0); }

void Device::setScreenScale(double scale) {
    std::lock_guard lock(gDeviceMutex);
    // NaN fails the comparison as well and becomes 1. The slot stays set: a bad scale does not
    // bring back the default of 2.
    gOverrides.scale = scale > 0 ? scale : 1.0;
}

std::string Device::systemName() { return overrideOr(&Overrides::systemName, std::string("iPhone OS")); }

void Device::setSystemName(std::string name) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.systemName = std::move(name);
}

std::string Device::systemVersion() { return overrideOr(&Overrides::systemVersion, std::string("7.1")); }

void Device::setSystemVersion(std::string version) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.systemVersion = std::move(version);
}

int Device::compareSystemVersion(const std::string& version) { return compareNumeric(systemVersion(), version); }

std::string Device::machineName() {
    {
        // The inner block ends the lock before the system call; the getters below with live
        // fallbacks do the same.
        std::lock_guard lock(gDeviceMutex);
        if (gOverrides.machine) return *gOverrides.machine;
    }
    utsname u{};
    if (::uname(&u) != 0) return "unknown";
    return u.machine;
}

void Device::setMachineName(std::string name) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.machine = std::move(name);
}

MemoryInfo Device::memory() {
    {
        std::lock_guard lock(gDeviceMutex);
        if (gOverrides.memory) return *gOverrides.memory;
    }
    return liveMemory();
}

// Passing nullopt returns to live figures, as it does for the other setters that take an optional.
void Device::setMemory(std::optional<MemoryInfo> memory) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.memory = memory;
}

Result<VmStatistics> Device::vmStatistics() {
    {
        std::lock_guard lock(gDeviceMutex);
        if (gOverrides.vmStatistics) return *gOverrides.vmStatistics;
    }
    return liveVmStatistics();
}

void Device::setVmStatistics(std::optional<Result<VmStatistics>> statistics) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.vmStatistics = std::move(statistics);
}

Result<std::vector<InterfaceAddress>> Device::networkInterfaces() {
    {
        std::lock_guard lock(gDeviceMutex);
        if (gOverrides.interfaces) return *gOverrides.interfaces;
    }
    return liveInterfaces();
}

void Device::setNetworkInterfaces(std::optional<Result<std::vector<InterfaceAddress>>> interfaces) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.interfaces = std::move(interfaces);
}

std::optional<std::string> Device::ipv4Address(const std::string& interfaceName) {
    return lastAddress(interfaceName, InterfaceAddress::Family::IPv4);
}

std::optional<std::string> Device::macAddress(const std::string& interfaceName) {
    return lastAddress(interfaceName, InterfaceAddress::Family::Link);
}

// Works in two locked steps with the file read and hashing between them, unlocked. The result is
// stored in the override slot, so later calls return it until it is set again or reset.
std::string Device::advertisingIdentifier() {
    {
        std::lock_guard lock(gDeviceMutex);
        if (gOverrides.advertisingIdentifier) return *gOverrides.advertisingIdentifier;
    }
    std::string machineId;
    // Reads one word, which drops the newline; a missing file leaves the text empty.
    std::ifstream("/etc/machine-id") >> machineId;
    std::string id;
    if (machineId.empty()) {
        id = uuidString();
    } else {
        // The digest of the machine id, shaped as a UUID.
        std::string hex = asciiUppercase(md5Hex("advertising:" + machineId));
        // Cuts the 32 digits at 8, 12, 16 and 20. They are used as they come, without the version
        // bits uuidString() sets.
        id = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
             hex.substr(20, 12);
    }
    std::lock_guard lock(gDeviceMutex);
    // Another thread may have filled the slot meanwhile. The first value wins, so callers racing
    // here agree even when the identifiers are random.
    if (!gOverrides.advertisingIdentifier) gOverrides.advertisingIdentifier = id;
    return *gOverrides.advertisingIdentifier;
}

void Device::setAdvertisingIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(gDeviceMutex);
    gOverrides.advertisingIdentifier = std::move(identifier);
}

namespace {
// The process id, asked of the system once: each call is a system call, and a
// trip read makes an id per point. A forked child asks again.
std::atomic<int> gProcessId{0};
}  // namespace

// Zero means "not asked yet". Relaxed order is enough because no other data depends on the number,
// and threads racing here store the same one.
int processIdentifier() {
    int pid = gProcessId.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    static const bool watchingForks = [] {
        // The third handler runs in the child after a fork and clears the copied id.
        return pthread_atfork(nullptr, nullptr, [] { gProcessId.store(0, std::memory_order_relaxed); }) == 0;
    }();
    pid = static_cast<int>(::getpid());
    // Without the fork handler a child would keep the parent's id.
    if (watchingForks) gProcessId.store(pid, std::memory_order_relaxed);
    return pid;
}

std::string globallyUniqueString() {
    std::string out;
    appendGloballyUniqueString(out);
    return out;
}

void appendGloballyUniqueString(std::string& out) {
    // The UUID names this process; the counter makes each call unique in it.
    static const std::string processId = uuidString();
    // Starts below 2^52, so the count has nearly the whole 64-bit range left before it wraps. A
    // forked child inherits both the UUID and the counter; only the process id tells its strings
    // from the parent's.
    static std::atomic<uint64_t> counter{static_cast<uint64_t>(randomUInt32()) << 20};
    // "-%d-%016llX" of the process id and the counter, written directly: a
    // trip read makes one per point.
    static constexpr char kHex[] = "0123456789ABCDEF";
    // An int needs at most 11 characters, so the conversion always fits.
    char pid[16];
    const auto pidEnd = std::to_chars(pid, pid + sizeof pid, processIdentifier()).ptr;
    // The 18 is two dashes and 16 hex digits.
    out.reserve(out.size() + processId.size() + static_cast<size_t>(pidEnd - pid) + 18);
    out.append(processId).append(1, '-').append(pid, pidEnd).append(1, '-');
    const size_t hexAt = out.size();
    out.resize(hexAt + 16);
    uint64_t n = counter.fetch_add(1) + 1;
    // Fills from the right, one digit per four bits, through all 16 places, which gives the
    // leading zeros: 0x2F ends in "2F" after fourteen zeros.
    for (size_t i = out.size(); i-- > hexAt; n >>= 4) out[i] = kHex[n & 0xF];
}

}  // namespace core
