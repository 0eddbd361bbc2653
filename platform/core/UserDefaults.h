#pragma once
// The standard user defaults: small settings kept across launches in
// Library/Preferences/roamlight.json.
//
// Values are JSON. Dates and bytes, which JSON has no type for, are stored
// tagged: a date as {"$date": seconds since 1970}, bytes as {"$data":
// "<Base64>"}; objectForKey() returns them in that form.
//
// A read looks at the stored values first, then at the registered ones
// (registerDefaults); registered values are never written to disk, so
// removing a stored key shows the registered value again.
//
// The file is read on first use. A file that cannot be read (no permission,
// an I/O error) or not as a JSON object (broken, truncated, empty) gives
// empty defaults, is moved aside with core::keepAside so the next
// synchronize() cannot overwrite it, and its error is kept in
// lastLoadError(); when it cannot even be moved aside, synchronize() never
// writes over it (and fails). synchronize() writes the stored values whole
// or not at all; the defaults are also written when the app enters the
// background or terminates.
//
// Threads: every method may be called from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"

using Json = nlohmann::json;

namespace core {

class UserDefaults {
public:
    // The app's defaults; a process reset forgets it (unsaved changes too).
    static std::shared_ptr<UserDefaults> standardUserDefaults();

    // Defaults kept in `file` (tests and tools; the app uses the standard one).
    explicit UserDefaults(fs::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The value for `key` (stored, else registered), null when there is none.
    Json objectForKey(const std::string& key);
    // Typed reads. Numbers read from numbers, booleans and numeric texts;
    // booleans also from texts whose first letter is Y, y, T, t or 1-9.
    // Missing or unusable values give 0 / false.
    bool boolForKey(const std::string& key);
    int64_t integerForKey(const std::string& key);
    float floatForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    // Texts; a number gives its text. nullopt for anything else.
    std::optional<std::string> stringForKey(const std::string& key);
    std::optional<Date> dateForKey(const std::string& key);
    std::optional<Data> dataForKey(const std::string& key);
    // The array / object under `key`, or null when it is something else.
    Json arrayForKey(const std::string& key);
    Json dictionaryForKey(const std::string& key);

    // Setting null is the same as removeObjectForKey.
    void setObject(const Json& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setDate(std::optional<Date> value, const std::string& key);  // nullopt removes
    void setData(const Data& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Moves the stored value of `key` to the first free "<key>.broken-<n>"
    // (n from 1) and returns that key; nullopt when nothing is stored. For
    // a value the app can no longer decode: kept, never erased.
    std::optional<std::string> keepAside(const std::string& key);

    // Adds (or replaces) the fallback values of the keys of `defaults` (an
    // object). They live in memory only.
    void registerDefaults(const Json& defaults);
    // Registered values overlaid by the stored ones.
    Json dictionaryRepresentation();

    // Writes the stored values to the file atomically when they changed
    // since the last load or write. On failure the previous file is left as
    // it was and the values stay in memory (and are written next time).
    Status synchronize();
    // synchronize() for a caller with nothing to decide on failure: the
    // failure is logged, and the values are written by the next save (when
    // the app leaves the foreground at the latest).
    void synchronizeOrLog();
    // Why the file could not be read at load, if it could not.
    std::optional<Error> lastLoadError();
    const fs::path& filePath() const { return file_; }

    // The tagged JSON forms of a date and of bytes, as stored.
    static Json dateValue(Date date);
    static Json dataValue(const Data& data);

private:
    void loadLocked();
    const Json* findLocked(const std::string& key);
    void setLocked(const std::string& key, Json value);

    std::mutex mutex_;
    fs::path file_;
    bool loaded_ = false;
    Json stored_ = Json::object();
    Json registered_ = Json::object();
    bool dirty_ = false;
    bool writeRefused_ = false;  // the file could be neither read nor moved aside
    std::optional<Error> loadError_;
};

}  // namespace core
