/*
 * Writes a graph of objects as JSON text, straight into one byte buffer, without building a JSON
 * tree. Each encode call writes its key and then its value; an object writes its class name and
 * calls back into the archiver through encodeWithCoder, so nesting follows the call stack. An
 * object met again becomes a "$ref", and its "$id" is put into the first copy when the archive is
 * finished. Mistakes are collected while writing goes on, and finishing then returns the first one
 * instead of data. Record values belong between beginRecord and endRecord, and reset() comes
 * before an archiver is used again. A registry shared by the process, behind a mutex, maps classes
 * to names and names to factories.
 */
#include "platform/core/KeyedArchiver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/Digest.h"

namespace core {

namespace {
// The two maps serve opposite directions, names for writing and factories for reading, and the
// mutex guards both.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, ArchiveClassRegistry::Factory> factories;
    std::unordered_map<std::type_index, std::string> names;
};
Registry& registry() {
    // Made on first use, so a registration that runs during static initialisation finds the maps
    // constructed.
    static Registry r;
    return r;
}

}  // namespace

void ArchiveClassRegistry::registerClass(const std::string& name, std::type_index type, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A repeated name replaces its factory, whereas a type keeps its first name. After registering
    // one type as "A" and then "B", both names find a factory, but "A" is what gets written.
    r.factories[name] = std::move(factory);
    r.names.emplace(type, name);  // the first name stays the written one
}

ArchiveClassRegistry::Factory ArchiveClassRegistry::factoryFor(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
    // The factory is returned by value, so the caller runs it after the lock is released. An
    // unknown name yields a default-made Factory.
    return it == r.factories.end() ? Factory() : it->second;
}

std::optional<std::string> ArchiveClassRegistry::nameFor(std::type_index type) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.names.find(type);
    if (it == r.names.end()) return std::nullopt;
    return it->second;
}

namespace {
// Appends to the archive's bytes, or to the text of an open record. The
// bytes go in as uint8_t: from char the vector would copy them one by one.
void put(Data& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    out.insert(out.end(), bytes, bytes + text.size());
}
void put(Data& out, char c) { out.push_back(static_cast<uint8_t>(c)); }
void put(std::string& out, std::string_view text) { out.append(text); }
void put(std::string& out, char c) { out.push_back(c); }

template <typename Out>
void appendUInt(Out& out, uint64_t v) {
    // Room enough for the 20 digits of the largest value. to_chars ignores the locale and writes
    // no terminator, so the length comes from r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(out, std::string_view(buf, r.ptr));
}

void appendInt(Data& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    put(out, std::string_view(buf, r.ptr));
}

// Length of the valid UTF-8 sequence at p (0 when invalid).
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    size_t n;
    uint32_t min;
    // C0 and C1 could only start overlong forms, and bytes above F4 would pass U+10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // is not read past.
    if (static_cast<size_t>(end - p) < n) return 0;
    // The mask leaves the lead byte's payload: 5, 4 or 3 bits for 2, 3 or 4 bytes. E2 82 AC gives
    // 2, then 0x82, then 0x20AC.
    uint32_t cp = c & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are not
    // characters in UTF-8 and are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Bytes a JSON text holds as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlainBytes = [] {
    std::array<bool, 256> plain{};
    // 0x7F counts as plain too, since JSON does not require it to be escaped.
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// A JSON string; bytes that are not UTF-8 become U+FFFD, as the JSON
// printer elsewhere in the app does.
template <typename Out>
void appendString(Out& out, std::string_view text) {
    // Most texts (ids, zone names, URLs) need no escaping: copied whole.
    size_t plain = 0;
    while (plain < text.size() && kPlainBytes[static_cast<unsigned char>(text[plain])]) ++plain;
    if (plain == text.size()) {
        // The old size is kept as an offset because resize() may move the buffer. An empty text
        // also comes this way and becomes two quotes.
        const size_t at = out.size();
        out.resize(at + text.size() + 2);
        auto* p = reinterpret_cast<char*>(out.data()) + at;
        p[0] = '"';
        std::memcpy(p + 1, text.data(), text.size());
        p[text.size() + 1] = '"';
        return;
    }
    put(out, '"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // `run` marks the first byte not yet copied. For a"b the quote flushes a, writes the escape
    // and moves `run` to b, which the last flush copies. Every branch that writes something must
    // flush first and move `run` after, or bytes would be lost or doubled.
    const auto* run = p;
    auto flush = [&](const unsigned char* upTo) {
        put(out, std::string_view(reinterpret_cast<const char*>(run), static_cast<size_t>(upTo - run)));
    };
    while (p < end) {
        unsigned char c = *p;
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            size_t n = utf8Length(p, end);
            if (n > 0) {
                p += n;
                continue;
            }
            // One replacement per bad byte, and decoding resumes at the next one, so E2 82 at the
            // end of a text becomes two U+FFFD.
            flush(p);
            put(out, "\xEF\xBF\xBD");
            run = ++p;
            continue;
        }
        flush(p);
        switch (c) {
        case '"':
            put(out, "\\\"");
            break;
        case '\\':
            put(out, "\\\\");
            break;
        case '\n':
            put(out, "\\n");
            break;
        case '\r':
            put(out, "\\r");
            break;
        case '\t':
            put(out, "\\t");
            break;
        case '\b':
            put(out, "\\b");
            break;
        case '\f':
            put(out, "\\f");
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            put(out, "\\u00");
            put(out, hex[c >> 4]);
            put(out, hex[c & 0xF]);
        }
        }
        run = ++p;
    }
    flush(p);
    put(out, '"');
}
}  // namespace

namespace {
// The head ends inside the open "$top" object; the members follow it, and "}}" closes both levels.
constexpr std::string_view kHead = R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{)";
constexpr std::string_view kRecordsHead = R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":2,"$top":{)";
static_assert(kRecordsMark == 2, "the head above names the mark");
}  // namespace

// The bytes start with room for the longer head, so the finished archive
// needs no copy (takeEncodedData).
const size_t KeyedArchiver::kHeadRoom = kRecordsHead.size();

KeyedArchiver::KeyedArchiver() {
    out_.reserve(4096);
    // The members start after this room, and the positions kept in seen_ and ids_ count from the
    // start of the buffer, room included.
    out_.resize(kHeadRoom);
}

// Doubling the first "$" keeps a caller's key apart from the archive's own markers: "$ref" is
// written as "$$ref".
std::string KeyedArchiver::escapeKey(const std::string& key) {
    if (!key.empty() && key[0] == '$') return "$" + key;
    return key;
}

void KeyedArchiver::beginKey(const std::string& key) {
    // The key is still written after the error; the archive is refused at the end.
    if (inRecord_) fail("key \"" + key + "\" inside a record");
    if (needComma_.back()) put(out_, ',');
    // The last entry belongs to the innermost open object, so a nested object does not disturb the
    // comma state of its parent.
    needComma_.back() = true;
    // The temporary from escapeKey lives until the end of this statement, so the view of it stays
    // valid during the call.
    appendString(out_, key.empty() || key[0] != '$' ? std::string_view(key) : std::string_view(escapeKey(key)));
    put(out_, ':');
}

namespace {
// The text of a finite double that reads back as the same double (the
// shortest one, or as short): whole ones below 2^53 (dates in seconds) as
// integers, and those of at most 8 decimals (coordinates, times) as
// m / 10^8 written out, each a few times faster than the general search;
// -0 keeps its sign. Returns the end.
//
// Why m / 10^8 is exact: below 10^7, two numbers of 8 decimals lie further
// apart than two doubles, so at most one rounds to `value`; when one does,
// m = round(value * 10^8) finds it, and the division (rounded once, like
// reading the text back) gives `value` again. Otherwise the check fails
// and the general search runs. -0 is "-0.0": JSON readers read "-0" as the
// integer 0, which has no sign.
char* printReal(char* at, char* end, double value) {
    constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
    const double magnitude = std::fabs(value);
    if (value == 0 && std::signbit(value)) {
        constexpr std::string_view kNegativeZero = "-0.0";
        return std::copy(kNegativeZero.begin(), kNegativeZero.end(), at);
    }
    if (magnitude < kExactIntegers && value == std::trunc(value))
        return std::to_chars(at, end, static_cast<int64_t>(value)).ptr;
    constexpr double kScale = 1e8;
    if (magnitude < 1e7 && magnitude >= 1e-3) {
        // For -12.5 this gives -1250000000; the units divide into 12 and the fraction 50000000,
        // which loses seven zeros and leaves the digit 5.
        const auto scaled = static_cast<int64_t>(std::nearbyint(value * kScale));
        if (static_cast<double>(scaled) / kScale == value) {
            // Written apart from the digits, because the whole part of -0.5 is 0 and could not
            // carry the sign.
            if (value < 0) *at++ = '-';
            const auto units = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
            at = std::to_chars(at, end, units / 100000000).ptr;
            uint64_t fraction = units % 100000000;  // not 0: whole values were written above
            int digits = 8;
            for (; fraction % 10 == 0; fraction /= 10) --digits;
            *at++ = '.';
            // Filled from the right so that leading zeros survive: for 0.05 the fraction is 5 with
            // two digits, giving 05.
            for (int i = digits - 1; i >= 0; --i, fraction /= 10) at[i] = static_cast<char>('0' + fraction % 10);
            return at + digits;
        }
    }
    // The shortest text that reads back the same. Very large or small values may get an exponent,
    // which JSON allows.
    return std::to_chars(at, end, value).ptr;
}

// JSON has no numbers for NaN and the infinities, so a small marker object stands in their place.
constexpr std::string_view nonFiniteReal(double value) {
    return std::isnan(value) ? R"({"$real":"nan"})" : (value > 0 ? R"({"$real":"inf"})" : R"({"$real":"-inf"})");
}
}  // namespace

void KeyedArchiver::writeReal(double value) {
    if (!std::isfinite(value)) {
        put(out_, nonFiniteReal(value));
        return;
    }
    char buf[32];
    put(out_, std::string_view(buf, printReal(buf, buf + sizeof buf, value)));
}

// Nothing is thrown: callers go on and write null or the value as usual, and unfinished() later
// withholds the archive.
void KeyedArchiver::fail(const std::string& message) {
    errors_.emplace_back(kArchiveErrorDomain, static_cast<int>(ArchiveError::EncodeFailed), message);
}

// The first meeting writes the whole object, later ones a "$ref" to its number, which is its index
// in seen_ plus 1. Null, cyclic, unregistered and too deeply nested objects are written as null;
// all of these but null also record an error.
void KeyedArchiver::writeObject(const std::shared_ptr<const Archivable>& object) {
    if (!object) {
        put(out_, "null");
        return;
    }
    const Archivable& ref = *object;
    if (const size_t index = findSeen(object.get()); index != kNotSeen) {
        uint64_t& seen = seen_[index];
        // Still being encoded means the object is its own ancestor; following it would recurse
        // without end.
        if (seen & kEncoding) {
            fail("cycle through an object of class " + ArchiveClassRegistry::nameFor(typeid(ref)).value_or("?"));
            put(out_, "null");
            return;
        }
        if (!(seen & kShared)) {
            seen |= kShared;
            // Noted at the second meeting alone; a third just writes another "$ref". The position
            // is the one right after the object's opening brace.
            ids_.emplace_back(seen >> 2, index + 1);
        }
        put(out_, R"({"$ref":)");
        appendUInt(out_, index + 1);
        put(out_, '}');
        return;
    }
    // A list names one class throughout: its name is looked up once.
    if (!lastType_ || *lastType_ != typeid(ref)) {
        // The answer is cached, nullopt included, and reset() keeps it, so a class must be
        // registered before this archiver first meets it.
        auto known = names_.find(typeid(ref));
        if (known == names_.end()) {
            std::optional<std::string> member;
            if (auto name = ArchiveClassRegistry::nameFor(typeid(ref))) {
                member = R"("$class":)";
                appendString(*member, *name);
            }
            known = names_.emplace(typeid(ref), std::move(member)).first;
        }
        lastType_ = &typeid(ref);
        lastName_ = &known->second;  // map elements stay where they are
    }
    const std::optional<std::string>& classMember = *lastName_;
    if (!classMember) {
        fail(std::string("class not registered for archiving: ") + typeid(ref).name());
        put(out_, "null");
        return;
    }
    // Each level is a nested call on the thread's stack, which this bound limits. The test comes
    // before addSeen, so a refused object leaves no entry behind.
    if (depth_ >= kMaxArchiveDepth) {
        fail("objects nested deeper than " + std::to_string(kMaxArchiveDepth));
        put(out_, "null");
        return;
    }
    const size_t index = addSeen(object.get());
    // Holding the pointer keeps the address from being reused: an object freed during encoding
    // could otherwise give its address to a new one, which would then pass for already written.
    // With rootsHeld_ set, objects at depth 0 are not held here, so the caller has to keep them
    // alive.
    if (!rootsHeld_ || depth_ > 0) kept_.push_back(object);
    put(out_, '{');
    // The position sits above two flag bits. The entry is reached by index here and after the
    // call, because nested objects grow seen_ and would invalidate a reference.
    seen_[index] = out_.size() << 2 | kEncoding;
    put(out_, *classMember);
    // True from the start, since the class member is already there and the object's first key
    // needs a comma.
    needComma_.push_back(true);
    ++depth_;
    object->encodeWithCoder(*this);
    --depth_;
    needComma_.pop_back();
    put(out_, '}');
    // From now on, meeting this object again is sharing and no longer a cycle.
    seen_[index] &= ~kEncoding;
}

namespace {
size_t slotOf(const Archivable* address, size_t mask) {
    // Low address bits barely vary because of alignment, so they are dropped, and the product
    // spreads the rest. The mask needs a table size that is a power of two.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(address) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}
}  // namespace

size_t KeyedArchiver::findSeen(const Archivable* address) const {
    if (seenSlots_.empty()) return kNotSeen;
    const size_t mask = seenSlots_.size() - 1;
    // Linear probing, which ends at the address or at a free slot. reserveSeen() keeps at least
    // half the slots free, so the loop terminates.
    for (size_t i = slotOf(address, mask);; i = (i + 1) & mask) {
        const SeenSlot& slot = seenSlots_[i];
        if (slot.address == address) return slot.index;
        if (!slot.address) return kNotSeen;
    }
}

// The table starts at 64 slots and doubles until it has two per object: the 33rd object needs 66,
// so it grows to 128.
void KeyedArchiver::reserveSeen(size_t count) {
    size_t size = seenSlots_.empty() ? 64 : seenSlots_.size();
    while (size < count * 2) size *= 2;
    if (size == seenSlots_.size()) return;
    std::vector<SeenSlot> slots(size);
    const size_t mask = size - 1;
    for (const SeenSlot& old : seenSlots_) {
        if (!old.address) continue;
        // A slot depends on the mask, so each entry is placed anew; its index into seen_ stays the
        // same.
        size_t i = slotOf(old.address, mask);
        while (slots[i].address) i = (i + 1) & mask;
        slots[i] = old;
    }
    seenSlots_ = std::move(slots);
}

// Does not look for duplicates: the caller must have had kNotSeen from findSeen() for this
// address.
size_t KeyedArchiver::addSeen(const Archivable* address) {
    // Comes before the mask is taken, because growing changes it.
    reserveSeen(seen_.size() + 1);
    const size_t mask = seenSlots_.size() - 1;
    size_t i = slotOf(address, mask);
    while (seenSlots_[i].address) i = (i + 1) & mask;
    seenSlots_[i] = {address, static_cast<uint32_t>(seen_.size())};
    seen_.push_back(0);
    return seen_.size() - 1;
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key) {
    beginKey(key);
    writeObject(object);
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) {
    beginKey(key);
    put(out_, value ? "true" : "false");
}

void KeyedArchiver::encodeInt32(int32_t value, const std::string& key) {
    beginKey(key);
    appendInt(out_, value);
}

void KeyedArchiver::encodeInt64(int64_t value, const std::string& key) {
    beginKey(key);
    appendInt(out_, value);
}

void KeyedArchiver::encodeUInt64(uint64_t value, const std::string& key) {
    beginKey(key);
    appendUInt(out_, value);
}

void KeyedArchiver::encodeFloat(float value, const std::string& key) {
    beginKey(key);
    // Widened to double, so 0.1f is written as 0.10000000149011612, the exact float and not the
    // short decimal.
    writeReal(value);
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
    beginKey(key);
    writeReal(value);
}

void KeyedArchiver::encodeString(const std::optional<std::string>& text, const std::string& key) {
    beginKey(key);
    // nullopt and an empty text stay distinct in the archive, as null and "".
    if (text)
        appendString(out_, *text);
    else
        put(out_, "null");
}

void KeyedArchiver::encodeDate(const std::optional<Date>& date, const std::string& key) {
    beginKey(key);
    if (!date) {
        put(out_, "null");
        return;
    }
    // The wrapper tells a date, in seconds since 1970, from a plain number.
    put(out_, R"({"$date":)");
    writeReal(date->timeIntervalSince1970());
    put(out_, '}');
}

void KeyedArchiver::encodeUrl(const std::optional<Url>& url, const std::string& key) {
    beginKey(key);
    if (!url) {
        put(out_, "null");
        return;
    }
    put(out_, R"({"$url":)");
    appendString(out_, url->absoluteString());
    put(out_, '}');
}

void KeyedArchiver::encodeTimeZone(const std::optional<TimeZone>& zone, const std::string& key) {
    beginKey(key);
    if (!zone) {
        put(out_, "null");
        return;
    }
    put(out_, R"({"$timezone":)");
    appendString(out_, zone->name());
    put(out_, '}');
}

void KeyedArchiver::encodeData(const Data& bytes, const std::string& key) {
    beginKey(key);
    put(out_, R"({"$data":")");
    put(out_, base64Encode(bytes));  // the Base64 alphabet needs no escaping
    put(out_, R"("})");
}

void KeyedArchiver::encodeJson(const Json& value, const std::string& key) {
    beginKey(key);
    if (value.is_null()) {
        put(out_, "null");
        return;
    }
    // The keys inside are copied without escapeKey, so a "$ref" in them stays as it is; the
    // wrapper marks where such foreign JSON begins.
    put(out_, R"({"$json":)");
    put(out_, value.dump(-1, ' ', false, Json::error_handler_t::replace));
    put(out_, '}');
}

// A record's values are gathered in record_, then appended at once: the
// archive's bytes grow by a few appends per object rather than one per value.
void KeyedArchiver::beginRecord(const std::string& key) {
    // Has to run before inRecord_ is set, or its own key would be reported. A record begun inside
    // another is reported by the same check.
    beginKey(key);
    record_.clear();
    record_.push_back('[');
    inRecord_ = true;
    recordEmpty_ = true;
    usesRecords_ = true;
}

// For values whose text has no spare byte in front, such as strings, null and the non-finite
// markers.
void KeyedArchiver::recordSeparator() {
    if (!inRecord_) fail("a record value outside a record");
    if (!recordEmpty_) put(record_, ',');
    recordEmpty_ = false;
}

void KeyedArchiver::recordValue(const char* text, size_t size) {
    if (!inRecord_) fail("a record value outside a record");
    // The separator goes in the byte before the value, when there is one.
    const bool first = recordEmpty_;
    recordEmpty_ = false;
    // The byte before `text` must be readable and hold a comma. Recording 5 and then 7 appends "5"
    // and ",7", so separator and value go in with one append.
    record_.append(text - (first ? 0 : 1), size + (first ? 0 : 1));
}

// Record values are printed at buf + 1, leaving buf[0] for the separator.
void KeyedArchiver::recordBool(bool value) {
    static constexpr char kTrue[] = ",true", kFalse[] = ",false";
    recordValue(value ? kTrue + 1 : kFalse + 1, value ? 4 : 5);
}

void KeyedArchiver::recordInt64(int64_t value) {
    // Holds the comma and the at most 20 characters of a 64-bit integer.
    char buf[24] = {','};
    recordValue(buf + 1, static_cast<size_t>(std::to_chars(buf + 1, buf + sizeof buf, value).ptr - (buf + 1)));
}

void KeyedArchiver::recordUInt64(uint64_t value) {
    char buf[24] = {','};
    recordValue(buf + 1, static_cast<size_t>(std::to_chars(buf + 1, buf + sizeof buf, value).ptr - (buf + 1)));
}

void KeyedArchiver::recordDouble(double value) {
    if (!std::isfinite(value)) {
        recordSeparator();
        put(record_, nonFiniteReal(value));
        return;
    }
    char buf[40] = {','};
    recordValue(buf + 1, static_cast<size_t>(printReal(buf + 1, buf + sizeof buf, value) - (buf + 1)));
}

void KeyedArchiver::recordString(const std::optional<std::string>& text) {
    recordSeparator();
    if (text)
        appendString(record_, *text);
    else
        put(record_, "null");
}

void KeyedArchiver::recordText(std::string_view text) {
    recordSeparator();
    appendString(record_, text);
}

void KeyedArchiver::recordDate(const std::optional<Date>& date) {
    if (date) {
        // A bare number without the "$date" wrapper: in a record, the position has to tell the
        // reader which kind of value it is.
        recordDouble(date->timeIntervalSince1970());
        return;
    }
    recordSeparator();
    put(record_, "null");
}

void KeyedArchiver::recordUrl(const std::optional<Url>& url) {
    recordSeparator();
    if (url)
        appendString(record_, url->absoluteString());
    else
        put(record_, "null");
}

void KeyedArchiver::recordTimeZone(const std::optional<TimeZone>& zone) {
    recordSeparator();
    if (zone)
        appendString(record_, zone->name());
    else
        put(record_, "null");
}

void KeyedArchiver::endRecord() {
    if (!inRecord_) fail("a record ended outside a record");
    put(record_, ']');
    // A record with no values comes out as []. record_ keeps its room for the next one, as
    // beginRecord() clears it.
    put(out_, record_);
    inRecord_ = false;
}

std::optional<Error> KeyedArchiver::unfinished() const {
    // The first error is returned, since later ones may just follow from it.
    if (!errors_.empty()) return errors_.front();
    if (inRecord_)
        return Error(kArchiveErrorDomain, static_cast<int>(ArchiveError::EncodeFailed), "a record left open");
    return std::nullopt;
}

// Builds a finished copy and leaves the archiver as it was.
Result<Data> KeyedArchiver::encodedData() const {
    if (auto error = unfinished()) return *error;
    const std::string_view head = usesRecords_ ? kRecordsHead : kHead;
    const std::string_view members(reinterpret_cast<const char*>(out_.data()) + kHeadRoom, out_.size() - kHeadRoom);
    auto ids = ids_;
    // ids_ is in the order of the repeats, but the copy runs front to back, so the positions must
    // ascend.
    std::sort(ids.begin(), ids.end());
    Data data;
    data.reserve(head.size() + members.size() + ids.size() * 16 + 2 + 32);  // 32: the checksum member
    put(data, head);
    // Objects met more than once get their "$id" first in their own braces.
    size_t from = 0;
    for (const auto& [at, id] : ids) {
        // Copies up to just after the object's brace. With "a":{"$class":"X"} the cut is at 5,
        // giving "a":{"$id":1,"$class":"X"}; the comma after the id fits because "$class" follows.
        put(data, members.substr(from, at - kHeadRoom - from));
        put(data, R"("$id":)");
        appendUInt(data, id);
        put(data, ',');
        from = at - kHeadRoom;
    }
    put(data, members.substr(from));
    put(data, "}}");
    appendChecksum(data);
    return data;
}

// A view of the bytes written so far, without the head, the checksum or the "$id" members
// encodedData() adds. Any later write, reset() or takeEncodedData() invalidates it.
Result<std::string_view> KeyedArchiver::encodedMembers() const {
    if (auto error = unfinished()) return *error;
    return std::string_view(reinterpret_cast<const char*>(out_.data()) + kHeadRoom, out_.size() - kHeadRoom);
}

void KeyedArchiver::reset() {
    out_.resize(kHeadRoom);  // takeEncodedData may have moved the bytes out: the room comes back
    // One level remains, that of "$top", with nothing written in it yet.
    needComma_.assign(1, false);
    ids_.clear();
    depth_ = 0;
    seen_.clear();
    // The slots are emptied but the table keeps its size, which saves regrowing it for the next
    // archive.
    std::fill(seenSlots_.begin(), seenSlots_.end(), SeenSlot{});
    kept_.clear();
    rootsHeld_ = false;
    errors_.clear();
    record_.clear();
    inRecord_ = false;
    recordEmpty_ = true;
    usesRecords_ = false;
}

// Moves the buffer out instead of copying it, unless ids must be inserted. Call reset() before
// encoding again: the comma state and the positions still describe the archive just taken.
Result<Data> KeyedArchiver::takeEncodedData() {
    if (auto error = unfinished()) return *error;
    if (!ids_.empty()) return encodedData();
    // The head goes in the room left for it, flush with the members.
    const std::string_view head = usesRecords_ ? kRecordsHead : kHead;
    // Zero for the longer head. The shorter one leaves 13 bytes in front, which the erase below
    // removes by shifting the rest down.
    const size_t unused = kHeadRoom - head.size();
    std::memcpy(out_.data() + unused, head.data(), head.size());
    if (unused > 0) out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(unused));
    put(out_, "}}");
    appendChecksum(out_);
    Data data = std::move(out_);
    out_.assign(kHeadRoom, ' ');  // what encodedData() reads from here on: no members
    return data;
}

namespace {
// The checksum member: this, 8 hex digits, then "\"}".
constexpr std::string_view kChecksumHead = R"(,"$checksum":")";
// 14 + 8 + 2 = 24 bytes, which checkedBytes() cuts off the end.
constexpr size_t kChecksumLength = kChecksumHead.size() + 8 + 2;
}  // namespace

std::string KeyedArchiver::checksumMember(uint32_t crc) {
    char hex[9];
    // Zero-padded to a fixed width, so 0x1a becomes 0000001a and the member has the same length
    // for each checksum.
    std::snprintf(hex, sizeof hex, "%08x", crc);
    std::string member(kChecksumHead);
    member.append(hex, 8);
    member += "\"}";
    return member;
}

void KeyedArchiver::appendChecksum(Data& archive) {
    if (archive.empty() || archive.back() != '}') return;
    // The closing brace comes off first, so the checksum covers everything before its own comma,
    // the same range checkedBytes() returns; the member brings the brace back.
    archive.pop_back();
    const std::string member =
        checksumMember(crc32(std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size())));
    put(archive, member);
}

// nullopt means the archive does not end in a checksum member; whether the digits are right is
// left to checksumMatches().
std::optional<std::string_view> KeyedArchiver::checkedBytes(std::string_view archive) {
    if (archive.size() < kChecksumLength || !archive.ends_with("\"}")) return std::nullopt;
    const size_t at = archive.size() - kChecksumLength;
    if (archive.substr(at, kChecksumHead.size()) != kChecksumHead) return std::nullopt;
    return archive.substr(0, at);
}

std::optional<bool> KeyedArchiver::checksumMatches(std::string_view archive) {
    auto covered = checkedBytes(archive);
    if (!covered) return std::nullopt;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc32(*covered));
    // Compared as text, so the digits must be lower case, as checksumMember() writes them. The
    // nullopt above keeps an archive without a checksum apart from one whose checksum differs.
    return archive.substr(covered->size() + kChecksumHead.size(), 8) == std::string_view(hex, 8);
}

Result<Data> KeyedArchiver::archivedDataWithRootObject(const std::shared_ptr<const Archivable>& root) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.takeEncodedData();
}

Status KeyedArchiver::writeArchive(const Result<Data>& data, const fs::path& path) {
    // A failed encoding returns here before the path is touched, so a file already there stays as
    // it was.
    if (!data) return data.error();
    Status written = writeAtomically(path, *data);
    if (!written)
        return Error(kArchiveErrorDomain, static_cast<int>(ArchiveError::WriteFailed), written.error().message);
    return {};
}

Status KeyedArchiver::archiveRootObject(const std::shared_ptr<const Archivable>& root, const fs::path& path) {
    return writeArchive(archivedDataWithRootObject(root), path);
}

}  // namespace core
