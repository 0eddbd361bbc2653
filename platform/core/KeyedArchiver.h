#pragma once
// Keyed archives: objects that know how to write themselves under fixed keys
// and how to be rebuilt from them, kept as a JSON document.
//
// An archivable class derives from core::Archivable, writes its keys in
// encodeWithCoder(KeyedArchiver&), offers a factory
//     static std::shared_ptr<T> initWithCoder(KeyedUnarchiver&);
// and is registered once under its class name with
//     RL_ARCHIVABLE_CLASS(T)        // in T's .cpp, at namespace scope
// (or ArchiveClassRegistry::registerClass<T>("T") at run time).
//
// Document shape (compact JSON):
//   {"$archiver": "RLKeyedArchiver", "$version": 1, "$top": {<key>: <value>}}
// Values: booleans, numbers (64-bit integers exact, unsigned ones too), texts
// and null as JSON; objects as {"$class": name, <key>: <value>...}; an object
// met again in the same archive as {"$ref": n}, its first appearance then
// carrying "$id": n, so shared objects come back shared; arrays of objects as
// arrays; dictionaries of objects as JSON objects; dates {"$date": seconds
// since 1970}; URLs {"$url": text}; time zones {"$timezone": name}; bytes
// {"$data": Base64}; plain JSON {"$json": value}; NaN and infinities
// {"$real": "nan" | "inf" | "-inf"}. Keys written by a class that start with
// "$" are stored with one more "$" in front.
//
// Flat records: a class may write a run of plain values under one key as a
// JSON array (beginRecord ... endRecord) instead of a key per value, and
// read them back in the same order (KeyedUnarchiver::RecordReader): for
// objects archived by the ten thousand it is a fraction of the size and of
// the time. Dates are then plain seconds, URLs and time zones plain texts;
// nil is null. An archive holding a record has the top-level member
// "$records": kRecordsMark after "$version". The mark is 2 since records may
// leave values out (a class's record layout 2): readers that know only
// mark 1 (records of values appended only) or no records at all refuse it as
// damaged, and keep it aside, rather than misread it. Mark 1 archives still
// read.
//
// Reals: finite doubles print as a shortest text that reads back the same
// (whole ones below 2^53 as integers: "1400000000", not "1.4e+09"); -0 as
// "-0.0", since JSON readers read "-0" as the integer 0.
//
// Integrity: every archive written ends with a CRC-32 (core::crc32) of all
// the bytes before its member
//   ..."$top":{...},"$checksum":"<8 lower-case hex digits>"}
// Archives written before the checksum existed have none and read as they
// always did; one whose checksum does not match, or whose top level holds a
// member other than these four and "$records", is damaged (see KeyedUnarchiver).
//
// Cycles cannot be rebuilt through factories, so encoding one is an error, as
// is encoding an object of an unregistered class or nesting deeper than
// kMaxArchiveDepth objects.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/TimeZone.h"
#include "platform/core/Url.h"

using Json = nlohmann::json;

namespace core {

class KeyedArchiver;
class KeyedUnarchiver;

inline constexpr const char* kArchiveErrorDomain = "core.archive";
inline constexpr int kMaxArchiveDepth = 256;
// The "$records" member this archiver writes (see above); readers accept 1 to it.
inline constexpr int kRecordsMark = 2;

// Error codes of the "core.archive" domain.
enum class ArchiveError {
    NoFile = 1,  // the file does not exist
    Unreadable = 2,  // it exists but cannot be read
    Empty = 3,  // zero bytes
    Broken = 4,  // not JSON (garbage, truncated)
    NotAnArchive = 5,  // JSON, but not a keyed archive (or of a newer version)
    UnknownClass = 6,  // the root object's class is not registered
    WrongClass = 7,  // the root is not of the class asked for
    EncodeFailed = 8,  // unregistered class, cycle or too deep while encoding
    WriteFailed = 9,  // the file could not be written (the old one is intact)
    Damaged = 10,  // the checksum does not match: changed after it was written
};

inline Error archiveError(ArchiveError code, std::string message) {
    return Error(kArchiveErrorDomain, static_cast<int>(code), std::move(message));
}

// Something that can be written to a keyed archive.
class Archivable {
public:
    virtual ~Archivable() = default;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

// Class names <-> factories. Thread-safe. A class registered under several
// names decodes from all of them and is written under the first.
class ArchiveClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Archivable>(KeyedUnarchiver&)>;

    static void registerClass(const std::string& name, std::type_index type, Factory factory);
    template <typename T>
    static void registerClass(const std::string& name) {
        registerClass(name, typeid(T), [](KeyedUnarchiver& coder) -> std::shared_ptr<Archivable> {
            return T::initWithCoder(coder);
        });
    }
    static Factory factoryFor(const std::string& name);
    // The name an object of this dynamic type is written under.
    static std::optional<std::string> nameFor(std::type_index type);
};

namespace detail {
template <typename T>
struct ArchiveRegistrar {
    explicit ArchiveRegistrar(const char* name) { ArchiveClassRegistry::registerClass<T>(name); }
};
}  // namespace detail

// Registers class T (an unqualified class name) under its own name at start-up.
#define RL_ARCHIVABLE_CLASS(T) \
    static const ::core::detail::ArchiveRegistrar<T> rlArchiveRegistrar_##T{#T}

// Writes one archive. Keys go into the object being encoded (or the top level
// outside any object); writing a key twice keeps the last value. Problems
// (see above) are collected and make encodedData() fail.
class KeyedArchiver {
public:
    KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // nullptr writes nil.
    void encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key);
    template <typename T>
    void encodeArray(const std::vector<std::shared_ptr<T>>& objects, const std::string& key) {
        beginKey(key);
        seen_.reserve(seen_.size() + objects.size());
        reserveSeen(seen_.size() + objects.size());
        out_.reserve(out_.size() + objects.size() * kBytesPerElement);
        out_.push_back('[');
        for (size_t i = 0; i < objects.size(); ++i) {
            if (i > 0) out_.push_back(',');
            writeObject(objects[i]);
        }
        out_.push_back(']');
    }
    template <typename T>
    void encodeDictionary(const std::map<std::string, std::shared_ptr<T>>& objects, const std::string& key) {
        beginKey(key);
        out_.push_back('{');
        needComma_.push_back(false);
        for (const auto& [k, o] : objects) {
            beginKey(k);
            writeObject(o);
        }
        needComma_.pop_back();
        out_.push_back('}');
    }
    void encodeBool(bool value, const std::string& key);
    void encodeInt32(int32_t value, const std::string& key);
    void encodeInt64(int64_t value, const std::string& key);
    void encodeUInt64(uint64_t value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    // nullopt writes nil.
    void encodeString(const std::optional<std::string>& text, const std::string& key);
    void encodeDate(const std::optional<Date>& date, const std::string& key);
    void encodeUrl(const std::optional<Url>& url, const std::string& key);
    void encodeTimeZone(const std::optional<TimeZone>& zone, const std::string& key);
    void encodeData(const Data& bytes, const std::string& key);
    // Plain JSON (texts, numbers, arrays and dictionaries of them), kept as is.
    void encodeJson(const Json& value, const std::string& key);

    // A flat record under `key` (see above): the values between beginRecord
    // and endRecord, in order. Nothing else may be encoded in between.
    void beginRecord(const std::string& key);
    void recordBool(bool value);
    void recordInt64(int64_t value);
    void recordUInt64(uint64_t value);
    void recordDouble(double value);
    void recordString(const std::optional<std::string>& text);  // nullopt: null
    void recordText(std::string_view text);
    void recordDate(const std::optional<Date>& date);  // seconds since 1970, or null
    void recordUrl(const std::optional<Url>& url);  // its text, or null
    void recordTimeZone(const std::optional<TimeZone>& zone);  // its name, or null
    void endRecord();
    // Whether the archive holds a record (and so the "$records" member).
    bool usesRecords() const { return usesRecords_; }
    // A buffer an encoder may build a text in before recording it (not a
    // thread_local: archives are also made in exit handlers, after the
    // thread's own objects are destroyed). Any encoder may reuse it.
    std::string& scratchText() { return scratch_; }

    // The archive so far, with its checksum, or the first problem met while encoding.
    Result<Data> encodedData() const;
    // The same, moved out rather than copied: the archiver is then spent
    // (encode nothing more with it; usesRecords() still answers).
    Result<Data> takeEncodedData();
    const std::vector<Error>& errors() const { return errors_; }

    // For writers that assemble an archive from the archives of its parts
    // (one object at a time): the members of the top level as written so far
    // ("<key>:<value>,..."), or the first problem met while encoding. An
    // object met twice (sharesObjects()) lacks its "$id" here: only
    // encodedData() numbers it.
    Result<std::string_view> encodedMembers() const;
    bool sharesObjects() const { return !ids_.empty(); }
    // Empties the archiver for another archive, keeping its buffers and the
    // class names it looked up: many small archives made one after another
    // cost no allocation and no registry lookup each.
    void reset();

    // One-call forms. The root is stored under the key "root".
    static Result<Data> archivedDataWithRootObject(const std::shared_ptr<const Archivable>& root);
    template <typename T>
    static Result<Data> archivedDataWithRootObject(const std::vector<std::shared_ptr<T>>& roots) {
        KeyedArchiver archiver;
        archiver.rootsHeld_ = true;  // `roots` lives until the archive is made
        archiver.encodeArray(roots, "root");
        return archiver.takeEncodedData();
    }
    // The same for a list that hands out its objects as such a vector (objects()).
    template <typename List>
        requires requires(const List& list) { archivedDataWithRootObject(list.objects()); }
    static Result<Data> archivedDataWithRootObject(const List& roots) {
        return archivedDataWithRootObject(roots.objects());
    }
    // Writes the archive to `path` atomically: the previous file stays whole
    // if anything fails.
    static Status archiveRootObject(const std::shared_ptr<const Archivable>& root, const fs::path& path);
    template <typename T>
    static Status archiveRootObject(const std::vector<std::shared_ptr<T>>& roots, const fs::path& path) {
        return writeArchive(archivedDataWithRootObject(roots), path);
    }

    // How a key is stored: keys starting with "$" get one more "$".
    static std::string escapeKey(const std::string& key);

    // For writers that assemble an archive's text themselves: appends the
    // checksum member to a document that ends with its closing "}".
    static void appendChecksum(Data& archive);
    // The checksum member, closing "}" included, that ends a document whose
    // bytes before it (the text without its closing "}") have this CRC-32
    // (core::crc32, which can run over the pieces one after the other).
    static std::string checksumMember(uint32_t crc);
    // The bytes an archive's checksum covers: its text before the checksum
    // member (so without that member and without the closing "}"). nullopt
    // when the text does not end with a checksum member.
    static std::optional<std::string_view> checkedBytes(std::string_view archive);
    // Whether the checksum member matches the bytes before it; nullopt when
    // the text does not end with one (an archive from before checksums).
    static std::optional<bool> checksumMatches(std::string_view archive);

private:
    // The archive is written as text while encoding, rather than built as a
    // JSON tree and printed: it is several times faster for large graphs.
    // Room an array reserves per element: growing a long list's text by
    // doubling copies it several times over.
    static constexpr size_t kBytesPerElement = 256;
    static const size_t kHeadRoom;  // bytes kept before the members for the head
    std::optional<Error> unfinished() const;
    void beginKey(const std::string& key);
    void recordSeparator();
    // Appends the record value text[0, size), after its separator.
    void recordValue(const char* text, size_t size);
    void writeObject(const std::shared_ptr<const Archivable>& object);
    void writeReal(double value);
    void fail(const std::string& message);
    static Status writeArchive(const Result<Data>& data, const fs::path& path);

    Data out_;  // kHeadRoom bytes, then the members of "$top" written so far
    std::vector<bool> needComma_{false};       // one per open JSON object
    std::vector<std::pair<size_t, uint64_t>> ids_;  // "$id"s to insert at encodedData()
    int depth_ = 0;
    // The objects met so far, in order (an object's "$id" is its index + 1):
    // where its "{" ends, shifted left by 2, | kShared | kEncoding. Found by
    // address through an open-addressed table: no allocation per object.
    static constexpr uint64_t kEncoding = 1, kShared = 2;
    std::vector<uint64_t> seen_;
    struct SeenSlot {
        const Archivable* address = nullptr;
        uint32_t index = 0;
    };
    std::vector<SeenSlot> seenSlots_;  // a power of two long, at most half full
    static constexpr size_t kNotSeen = SIZE_MAX;
    size_t findSeen(const Archivable* address) const;
    size_t addSeen(const Archivable* address);
    void reserveSeen(size_t count);
    // Objects held while encoding, so no other takes their address; the
    // root array's objects outlive the archiver's use of them and need not be.
    std::vector<std::shared_ptr<const Archivable>> kept_;
    bool rootsHeld_ = false;
    // By type, as asked: the "$class" member of its objects; nullopt when not registered.
    std::unordered_map<std::type_index, std::optional<std::string>> names_;
    const std::type_info* lastType_ = nullptr;  // the type of the object written last, and its member
    const std::optional<std::string>* lastName_ = nullptr;
    std::vector<Error> errors_;
    std::string record_;  // the open record's text
    bool inRecord_ = false;
    bool recordEmpty_ = true;  // no value in the open record yet
    bool usesRecords_ = false;
    std::string scratch_;
};

}  // namespace core
