/*
 * Keeps settings as two JSON objects, the stored values over the registered fallbacks, and saves
 * only the stored ones. The file is read on the first call that needs it; reads go through
 * findLocked(), while the typed setters end in setObject() and setLocked(), which mark the object
 * dirty for synchronize(). The public methods take mutex_ and the ...Locked helpers expect it
 * held; it is not recursive, so code holding it must not call a public method that locks. The
 * standard instance is built on demand and saves itself on two app notifications.
 */
#include "platform/core/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Reset.h"

namespace core {

namespace {
// Codes under this domain: 1 for an unreadable file, 2 for content that is no JSON object, 3 for a
// refused save.
constexpr const char* kDomain = "core.defaults";

std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}
// Never destroyed: the defaults outlive every static object at exit.
std::shared_ptr<UserDefaults>& standardSlot() {
    static auto& slot = *new std::shared_ptr<UserDefaults>();
    return slot;
}
}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    // A function-local static is initialised once, also under concurrent calls, so the hook is
    // registered a single time. The reset empties the slot; the next call makes a new object,
    // which reads the file again.
    static const bool hooked = [] {
        registerResetHook([] {
            std::lock_guard lock(standardMutex());
            standardSlot().reset();
        });
        return true;
    }();
    (void)hooked;
    std::shared_ptr<UserDefaults> made;
    {
        // Callers that find the slot filled return from this block, so only the builder goes on to
        // add observers, once per object and after the lock is released.
        std::lock_guard lock(standardMutex());
        auto& slot = standardSlot();
        if (slot) return slot;
        slot = std::make_shared<UserDefaults>(AppHome::preferences() / "roamlight.json");
        made = slot;
    }
    // Like the phone, save when the app leaves the foreground or ends, so a
    // forgotten synchronize() loses nothing. The centre holds the defaults
    // weakly.
    auto center = NotificationCenter::defaultCenter();
    std::weak_ptr<UserDefaults> weak = made;
    auto save = [weak](const Notification&) {
        if (auto self = weak.lock()) self->synchronizeOrLog();
    };
    center->addObserver(made, save, UIApplicationDidEnterBackgroundNotification);
    center->addObserver(made, save, UIApplicationWillTerminateNotification);
    return made;
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

// nlohmann::json turns a list of [string, value] pairs into an object, so the doubled braces give
// {"$date": n} and not an array.
Json UserDefaults::dateValue(Date date) { return Json{{"$date", date.timeIntervalSince1970()}}; }

Json UserDefaults::dataValue(const Data& data) { return Json{{"$data", base64Encode(data)}}; }

void UserDefaults::loadLocked() {
    if (loaded_) return;
    // Marked before the attempt, so a failure is not retried on each access. A missing file is no
    // error: the stored values just start empty.
    loaded_ = true;
    if (!fileExists(file_)) return;
    auto bytes = readData(file_);
    if (!bytes) {
        // Unreadable is not empty: a write now would replace the user's
        // values. Kept aside like a broken file; if even that fails, nothing
        // is written over it.
        const std::string why = std::strerror(errno ? errno : EIO);
        auto aside = core::keepAside(file_);
        if (!aside) writeRefused_ = true;
        loadError_ = Error(kDomain, 1,
                           "cannot read " + file_.string() + " (" + why + ")" +
                               (aside ? ", kept as " + aside->filename().string()
                                      : ", could not be moved aside: nothing is written over it"));
        return;
    }
    std::string problem;
    if (bytes->empty()) {
        problem = "empty file";
    } else {
        auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!parsed) {
            problem = parsed.error().message;
        } else if (!parsed->is_object()) {
            problem = "not a JSON object";
        } else {
            stored_ = std::move(*parsed);
            return;
        }
    }
    // Keep the broken file for inspection; the next write starts afresh.
    auto aside = core::keepAside(file_);
    std::string where = aside ? ", kept as " + aside->filename().string() : ", could not be moved aside";
    loadError_ = Error(kDomain, 2, "broken defaults file " + file_.filename().string() + ": " + problem + where);
}

// The pointer leads into stored_ or registered_, so it is good only while mutex_ is held; callers
// copy from it before unlocking.
const Json* UserDefaults::findLocked(const std::string& key) {
    loadLocked();
    if (const Json* v = field(stored_, key)) return v;
    return field(registered_, key);
}

void UserDefaults::setLocked(const std::string& key, Json value) {
    // Load first: a later load would replace stored_ and lose this value.
    loadLocked();
    if (value.is_null()) {
        // Removing a key that is not there leaves dirty_ alone, so it causes no write.
        if (stored_.erase(key) > 0) dirty_ = true;
        return;
    }
    stored_[key] = std::move(value);
    dirty_ = true;
}

Json UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    return v ? *v : Json();
}

bool UserDefaults::boolForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    return toBool(findLocked(key));
}

int64_t UserDefaults::integerForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    return toInt(findLocked(key));
}

float UserDefaults::floatForKey(const std::string& key) { return static_cast<float>(doubleForKey(key)); }

double UserDefaults::doubleForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    return toDouble(findLocked(key));
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    // A boolean is not a number to nlohmann::json, so it gives nullopt here.
    if (!v || !(v->is_string() || v->is_number())) return std::nullopt;
    return toString(v);
}

std::optional<Date> UserDefaults::dateForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    if (!v || !v->is_object()) return std::nullopt;
    auto it = v->find("$date");
    if (it == v->end() || !it->is_number()) return std::nullopt;
    return Date(it->get<double>());
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    if (!v || !v->is_object()) return std::nullopt;
    auto it = v->find("$data");
    if (it == v->end() || !it->is_string()) return std::nullopt;
    return base64Decode(it->get_ref<const std::string&>());
}

Json UserDefaults::arrayForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    return v && v->is_array() ? *v : Json();
}

Json UserDefaults::dictionaryForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const Json* v = findLocked(key);
    return v && v->is_object() ? *v : Json();
}

void UserDefaults::setObject(const Json& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    setLocked(key, value);
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(Json(value), key); }
void UserDefaults::setInteger(int64_t value, const std::string& key) { setObject(Json(value), key); }
// Widening to double is exact, so 0.1f is kept as about 0.100000001 and floatForKey() narrows it
// back to the same float.
void UserDefaults::setFloat(float value, const std::string& key) { setDouble(value, key); }

// A non-finite value becomes null, which setLocked() treats as removal, so a registered value
// shows again.
void UserDefaults::setDouble(double value, const std::string& key) {
    // JSON has no NaN or infinity; such a value would come back as null.
    setObject(std::isfinite(value) ? Json(value) : Json(), key);
}

void UserDefaults::setDate(std::optional<Date> value, const std::string& key) {
    setObject(value && std::isfinite(value->timeIntervalSince1970()) ? dateValue(*value) : Json(), key);
}

void UserDefaults::setData(const Data& value, const std::string& key) { setObject(dataValue(value), key); }

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(Json(), key); }

// Only a stored value moves; reads of `key` then fall back to the registered one. If "k.broken-1"
// is taken, "k.broken-2" is tried. The move stays in memory until synchronize() writes it.
std::optional<std::string> UserDefaults::keepAside(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    auto it = stored_.find(key);
    if (it == stored_.end()) return std::nullopt;
    for (int n = 1;; ++n) {
        std::string aside = key + ".broken-" + std::to_string(n);
        if (stored_.contains(aside)) continue;
        // nlohmann::json holds objects in a std::map, whose insert leaves `it` valid; the old key
        // is erased after its value has moved.
        stored_[aside] = std::move(*it);
        stored_.erase(key);
        dirty_ = true;
        return aside;
    }
}

void UserDefaults::registerDefaults(const Json& defaults) {
    if (!defaults.is_object()) return;
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) registered_[it.key()] = it.value();
}

Json UserDefaults::dictionaryRepresentation() {
    std::lock_guard lock(mutex_);
    loadLocked();
    // The overlay works on top-level keys: a stored object replaces the registered one whole, with
    // no merging inside it.
    Json all = registered_;
    for (auto it = stored_.begin(); it != stored_.end(); ++it) all[it.key()] = it.value();
    return all;
}

// The lock covers the write, so no setter can slip in between writing stored_ and clearing dirty_.
// A failed write leaves dirty_ set, and the next call tries again.
Status UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (!dirty_) return {};
    if (writeRefused_) return Error(kDomain, 3, "not written: " + file_.string() + " could not be read");
    Status written = writeAtomically(file_, toPrettyJson(stored_));
    if (written) dirty_ = false;
    return written;
}

void UserDefaults::synchronizeOrLog() { logIfFailed(synchronize(), "core", "user defaults not saved"); }

std::optional<Error> UserDefaults::lastLoadError() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return loadError_;
}

}  // namespace core
