#pragma once
// Reads keyed archives written by KeyedArchiver (see KeyedArchiver.h for the
// document shape).
//
// Decoding is forgiving, as the app's older archives need: a missing key
// gives the default (0, false, empty text, nullopt, nullptr, empty list); a
// value of the wrong type, a number out of range, an unknown class or a
// broken reference also gives the default and is noted in problems(), and
// decoding goes on. Only a file or buffer that is not an archive at all, one
// damaged after it was written (its checksum does not match, or its top
// level holds a stranger; see KeyedArchiver.h), or one whose root cannot be
// made, is an error. Archives without a checksum (written before it
// existed) are read as they always were.
//
// The root arrays the writer makes (a checksum that matches, no shared
// objects) are read one element at a time, and an element's records (arrays
// of plain values) straight from the archive's bytes, without a JSON tree:
// the values, conversions and errors are those of the whole-document reading.
//
// The ...WithFile functions move a file that exists but does not hold the
// archive asked for (empty, broken, truncated, damaged, not an archive,
// unknown or wrong root class) aside with core::keepAside, so a later save cannot
// overwrite what might still be rescued; the error message names the kept
// file.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/KeyedArchiver.h"

namespace core {

class ArchiveBytes;

class KeyedUnarchiver {
public:
    // Opens an archive held in memory; an error when it is not one.
    static Result<std::unique_ptr<KeyedUnarchiver>> forReadingWithData(const Data& data);
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // True when the object being decoded (or the top level) holds `key`,
    // even with a nil value.
    bool containsValueForKey(const std::string& key) const;

    // The object under `key`; the same object when the archive refers to it
    // several times. nullptr when nil, missing or not decodable.
    std::shared_ptr<Archivable> decodeObjectForKey(const std::string& key);
    // As above, nullptr (and a problem) when the object is of another class.
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        return as<T>(decodeObjectForKey(key), key);
    }
    // The objects of an array; elements that are nil, undecodable or of
    // another class are left out.
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeArrayOfClass(const std::string& key) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : decodeArrayForKey(key))
            if (auto t = as<T>(std::move(o), key)) out.push_back(std::move(t));
        return out;
    }
    template <typename T>
    std::map<std::string, std::shared_ptr<T>> decodeDictionaryOfClass(const std::string& key) {
        std::map<std::string, std::shared_ptr<T>> out;
        for (auto& [k, o] : decodeDictionaryForKey(key))
            if (auto t = as<T>(std::move(o), key)) out.emplace(k, std::move(t));
        return out;
    }
    std::vector<std::shared_ptr<Archivable>> decodeArrayForKey(const std::string& key);
    std::map<std::string, std::shared_ptr<Archivable>> decodeDictionaryForKey(const std::string& key);

    // Numbers convert between kinds when the value fits (3.0 reads as int 3,
    // true as 1); one that does not fit gives 0.
    bool decodeBoolForKey(const std::string& key);
    int32_t decodeInt32ForKey(const std::string& key);
    int64_t decodeInt64ForKey(const std::string& key);
    uint64_t decodeUInt64ForKey(const std::string& key);
    float decodeFloatForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    // Empty when nil or missing; decodeOptionalStringForKey tells nil apart.
    std::string decodeStringForKey(const std::string& key);
    std::optional<std::string> decodeOptionalStringForKey(const std::string& key);
    std::optional<Date> decodeDateForKey(const std::string& key);
    // nullopt also when the stored text is no longer a valid URL.
    std::optional<Url> decodeUrlForKey(const std::string& key);
    // nullopt also for a zone name this system does not know.
    std::optional<TimeZone> decodeTimeZoneForKey(const std::string& key);
    Data decodeDataForKey(const std::string& key);
    // Null when nil or missing.
    Json decodeJsonForKey(const std::string& key);

    // Reads a flat record (see KeyedArchiver.h) of the object being decoded,
    // value by value in the order written. Each value converts as the
    // decode...ForKey function of its kind does; a value past the record's
    // end, like a missing key, gives the default. Valid while the object is
    // being decoded.
    // A record value read straight from an archive's bytes: a text without
    // escapes points into them; any other value is a JSON value.
    struct FlatValue {
        Json value;
        std::string_view text;
        bool plainText = false;
    };

    class RecordReader {
    public:
        RecordReader(KeyedUnarchiver& coder, const std::string& key);
        // Whether the object holds a record under the key (an array).
        bool exists() const { return array_ != nullptr || flat_ != nullptr; }
        bool nextBool();
        int32_t nextInt32();
        int64_t nextInt64();
        uint64_t nextUInt64();
        double nextDouble();
        std::optional<std::string> nextOptionalString();
        std::optional<Date> nextDate();
        std::optional<Url> nextUrl();
        std::optional<TimeZone> nextTimeZone();

    private:
        const Json* next();
        // The next value when it is a text read straight from the archive's
        // bytes (then consumed), else nullptr.
        const std::string_view* nextPlainText();
        KeyedUnarchiver& coder_;
        std::string key_;
        const Json* array_ = nullptr;
        const FlatValue* flat_ = nullptr;  // a record read without a JSON array (see scanElement)
        size_t flatSize_ = 0;
        size_t index_ = 0;
        Json text_;  // a plain text asked for as another kind
    };

    // What could not be decoded as asked, in order ("key: what").
    const std::vector<std::string>& problems() const { return problems_; }

    // One-call forms reading the "root" key.
    // At the top level nothing is skipped: a root (or root array element)
    // that cannot be made, or is of another class than asked, is an error,
    // so a caller never saves back a silently shortened list.
    static Result<std::shared_ptr<Archivable>> unarchiveObjectWithData(const Data& data);
    template <typename T>
    static Result<std::shared_ptr<T>> unarchiveObjectOfClassWithData(const Data& data) {
        auto root = unarchiveObjectWithData(data);
        if (!root) return root.error();
        if (!*root) return std::shared_ptr<T>();
        auto typed = std::dynamic_pointer_cast<T>(*root);
        if (!typed) return wrongClassError(typeid(T), typeid(**root));
        return typed;
    }
    template <typename T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveArrayOfClassWithData(const Data& data) {
        std::vector<std::shared_ptr<T>> objects;
        ListInto<T, std::vector<std::shared_ptr<T>>, AppendTo> into(objects, AppendTo());
        if (auto read = rootArray(data, into); !read) return read.error();
        return objects;
    }

    static Result<std::shared_ptr<Archivable>> unarchiveObjectWithFile(const fs::path& path);
    template <typename T>
    static Result<std::shared_ptr<T>> unarchiveObjectOfClassWithFile(const fs::path& path) {
        auto data = readArchiveFile(path);
        if (!data) return data.error();
        auto result = unarchiveObjectOfClassWithData<T>(*data);
        if (!result) return keptAside(path, result.error());
        return result;
    }
    // A root array written as KeyedArchiver writes one is read from the
    // file a piece at a time, so the file's bytes are never held whole.
    template <typename T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveArrayOfClassWithFile(const fs::path& path) {
        std::vector<std::shared_ptr<T>> objects;
        if (auto read = unarchiveArrayOfClassWithFile<T>(path, objects, AppendTo()); !read) return read.error();
        return objects;
    }
    // The same into a list of the caller's own (emptied first): each object
    // is handed to `add(list, object)` as soon as it is made, so a list that
    // keeps its elements in a form of its own never holds them all as
    // objects. `list` has clear() and reserve(n); on an error it holds what
    // was read so far.
    template <typename T, typename List, typename Add>
    static Status unarchiveArrayOfClassWithFile(const fs::path& path, List& list, Add add) {
        list.clear();
        ListInto<T, List, Add> into(list, std::move(add));
        return rootArrayOfFile(path, into);
    }

private:
    explicit KeyedUnarchiver(Json document);

    template <typename T>
    std::shared_ptr<T> as(std::shared_ptr<Archivable> object, const std::string& key) {
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) note(key, "object of another class");
        return typed;
    }
    const Json* find(const std::string& key) const;
    std::shared_ptr<Archivable> decodeValue(const Json& value, const std::string& key);
    std::shared_ptr<Archivable> decodeNode(const Json& node, const std::string& key);
    const Json* tagged(const std::string& key, const char* tag, Json::value_t type);
    // The conversions of the decode functions, from a value (nullptr: missing).
    bool boolOf(const Json* v, const std::string& key);
    int64_t integerIn(const Json* v, const std::string& key, int64_t lo, int64_t hi, const char* what);
    uint64_t unsignedOf(const Json* v, const std::string& key);
    double doubleOf(const Json* v, const std::string& key);
    std::optional<std::string> textOf(const Json* v, const std::string& key);
    std::optional<Url> urlOf(const Json* v, const std::string& key);
    std::optional<TimeZone> zoneOf(const Json* v, const std::string& key);
    std::optional<Url> urlOf(std::string_view text, const std::string& key);
    std::optional<TimeZone> zoneOf(std::string_view text, const std::string& key);
    // Reads one root array element written as {"$class": name, ...} into
    // `node`, except its members that are arrays of plain values (records),
    // which stay flat values over the archive's bytes until something other
    // than a RecordReader asks for them. False when the text is not of that
    // shape or holds anything unusual: the caller then parses it whole, so
    // errors and values are the JSON reader's.
    bool scanElement(std::string_view text, Json& node);
    void clearFlat();
    struct FlatMember {
        std::string_view key;
        uint32_t begin = 0, end = 0;  // the member's values in flatValues_
        bool materialized = false;
    };
    const FlatMember* flatMember(const std::string& key) const;
    void indexIds();
    void note(const std::string& key, const std::string& what);
    // Takes a root array's objects one by one, so no untyped list of them
    // stands beside the typed one. An object of another class than wanted
    // is kept out and noted; the first one found makes the error.
    class RootArraySink {
    public:
        explicit RootArraySink(std::type_index wanted) : wanted(wanted) {}
        virtual ~RootArraySink() = default;
        // Taken by value and moved on, so a kept object has no other owner.
        void take(std::shared_ptr<Archivable> object) {
            if (!accept(object) && !wrongClass) wrongClass = std::type_index(typeid(*object));
        }
        // Forgets what was taken: the reading starts over.
        virtual void restart() { wrongClass.reset(); }
        // Room for this many objects, when the count is known first.
        virtual void reserve(size_t count) = 0;
        const std::type_index wanted;
        std::optional<std::type_index> wrongClass;

    protected:
        // Moves from `object` only when it keeps it.
        virtual bool accept(std::shared_ptr<Archivable>& object) = 0;
    };
    // Into a vector, the plain list.
    struct AppendTo {
        template <typename Objects, typename Object>
        void operator()(Objects& objects, Object&& object) const {
            objects.push_back(std::forward<Object>(object));
        }
    };
    template <typename T, typename List, typename Add>
    struct ListInto final : RootArraySink {
        ListInto(List& list, Add add) : RootArraySink(typeid(T)), list(list), add(std::move(add)) {}
        List& list;
        Add add;
        void restart() override {
            RootArraySink::restart();
            list.clear();
        }
        void reserve(size_t count) override { list.reserve(count); }
        bool accept(std::shared_ptr<Archivable>& object) override {
            auto typed = std::dynamic_pointer_cast<T>(std::move(object));
            if (!typed) return false;
            add(list, std::move(typed));
            return true;
        }
    };
    // The objects of a root array into `sink`; an error unless every element
    // decodes and is of the class wanted. The file form moves a file that
    // holds no such array aside (see the ...WithFile functions).
    static Status rootArray(const Data& data, RootArraySink& sink);
    static Status rootArrayOfFile(const fs::path& path, RootArraySink& sink);
    // Reads an array of the writer's own shape element by element. When
    // the bytes are not of that shape, `sink` is emptied and the caller
    // reads the whole document (wholeRootArray).
    enum class Streamed { Read, NeedsWholeDocument };
    static Result<Streamed> streamRootArray(ArchiveBytes& bytes, RootArraySink& sink);
    static Status wholeRootArray(const Data& data, RootArraySink& sink);
    static Status checkClasses(const RootArraySink& sink);

    static Result<Data> readArchiveFile(const fs::path& path);
    static Error keptAside(const fs::path& path, const Error& error);
    static Error wrongClassError(std::type_index wanted, std::type_index found);

    Json document_;
    const Json* current_ = nullptr;
    int depth_ = 0;
    std::unordered_map<uint64_t, std::shared_ptr<Archivable>> decoded_;
    std::unordered_set<uint64_t> decoding_;
    std::unordered_map<uint64_t, const Json*> idIndex_;
    std::unordered_map<std::string, ArchiveClassRegistry::Factory> factories_;  // by class name, as asked
    bool indexed_ = false;
    std::vector<std::string> problems_;
    // The element scanElement read last, while it is being decoded.
    Json* flatNode_ = nullptr;
    std::vector<FlatValue> flatValues_;
    mutable std::vector<FlatMember> flatMembers_;
};

}  // namespace core
