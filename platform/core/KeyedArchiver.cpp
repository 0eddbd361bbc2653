#include "platform/core/KeyedArchiver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/Digest.h"

namespace core {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, ArchiveClassRegistry::Factory> factories;
    std::unordered_map<std::type_index, std::string> names;
};
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void ArchiveClassRegistry::registerClass(const std::string& name, std::type_index type, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[name] = std::move(factory);
    r.names.emplace(type, name);  // the first name stays the written one
}

ArchiveClassRegistry::Factory ArchiveClassRegistry::factoryFor(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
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
void appendUInt(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendInt(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Length of the valid UTF-8 sequence at p (0 when invalid).
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    unsigned char c = p[0];
    size_t n;
    uint32_t min;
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
    if (static_cast<size_t>(end - p) < n) return 0;
    uint32_t cp = c & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// A JSON string; bytes that are not UTF-8 become U+FFFD, as the JSON
// printer elsewhere in the app does.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    const auto* run = p;
    auto flush = [&](const unsigned char* upTo) {
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(upTo - run));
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
            flush(p);
            out += "\xEF\xBF\xBD";
            run = ++p;
            continue;
        }
        flush(p);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
        run = ++p;
    }
    flush(p);
    out += '"';
}
}  // namespace

KeyedArchiver::KeyedArchiver() { out_.reserve(4096); }

std::string KeyedArchiver::escapeKey(const std::string& key) {
    if (!key.empty() && key[0] == '$') return "$" + key;
    return key;
}

void KeyedArchiver::beginKey(const std::string& key) {
    if (inRecord_) fail("key \"" + key + "\" inside a record");
    if (needComma_.back()) out_ += ',';
    needComma_.back() = true;
    appendString(out_, key.empty() || key[0] != '$' ? std::string_view(key) : std::string_view(escapeKey(key)));
    out_ += ':';
}

void KeyedArchiver::writeReal(double value) {
    if (!std::isfinite(value)) {
        out_ += std::isnan(value) ? R"({"$real":"nan"})" : (value > 0 ? R"({"$real":"inf"})" : R"({"$real":"-inf"})");
        return;
    }
    // Shortest text that reads back as the same double.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, r.ptr);
}

void KeyedArchiver::fail(const std::string& message) {
    errors_.emplace_back(kArchiveErrorDomain, static_cast<int>(ArchiveError::EncodeFailed), message);
}

void KeyedArchiver::writeObject(const std::shared_ptr<const Archivable>& object) {
    if (!object) {
        out_ += "null";
        return;
    }
    const Archivable& ref = *object;
    auto found = seen_.find(object.get());
    if (found != seen_.end()) {
        Seen& seen = found->second;
        if (seen.encoding) {
            fail("cycle through an object of class " + ArchiveClassRegistry::nameFor(typeid(ref)).value_or("?"));
            out_ += "null";
            return;
        }
        if (!seen.shared) {
            seen.shared = true;
            ids_.emplace_back(seen.openAt, seen.id);
        }
        out_ += R"({"$ref":)";
        appendUInt(out_, seen.id);
        out_ += '}';
        return;
    }
    auto known = names_.find(typeid(ref));
    if (known == names_.end()) known = names_.emplace(typeid(ref), ArchiveClassRegistry::nameFor(typeid(ref))).first;
    const std::optional<std::string>& name = known->second;
    if (!name) {
        fail(std::string("class not registered for archiving: ") + typeid(ref).name());
        out_ += "null";
        return;
    }
    if (depth_ >= kMaxArchiveDepth) {
        fail("objects nested deeper than " + std::to_string(kMaxArchiveDepth));
        out_ += "null";
        return;
    }
    Seen& seen = seen_[object.get()];  // element references survive rehashing
    seen.keep = object;
    seen.id = nextId_++;
    seen.encoding = true;
    out_ += '{';
    seen.openAt = out_.size();
    out_ += R"("$class":)";
    appendString(out_, *name);
    needComma_.push_back(true);
    ++depth_;
    object->encodeWithCoder(*this);
    --depth_;
    needComma_.pop_back();
    out_ += '}';
    seen.encoding = false;
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key) {
    beginKey(key);
    writeObject(object);
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) {
    beginKey(key);
    out_ += value ? "true" : "false";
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
    writeReal(value);
}

void KeyedArchiver::encodeDouble(double value, const std::string& key) {
    beginKey(key);
    writeReal(value);
}

void KeyedArchiver::encodeString(const std::optional<std::string>& text, const std::string& key) {
    beginKey(key);
    if (text)
        appendString(out_, *text);
    else
        out_ += "null";
}

void KeyedArchiver::encodeDate(const std::optional<Date>& date, const std::string& key) {
    beginKey(key);
    if (!date) {
        out_ += "null";
        return;
    }
    out_ += R"({"$date":)";
    writeReal(date->timeIntervalSince1970());
    out_ += '}';
}

void KeyedArchiver::encodeUrl(const std::optional<Url>& url, const std::string& key) {
    beginKey(key);
    if (!url) {
        out_ += "null";
        return;
    }
    out_ += R"({"$url":)";
    appendString(out_, url->absoluteString());
    out_ += '}';
}

void KeyedArchiver::encodeTimeZone(const std::optional<TimeZone>& zone, const std::string& key) {
    beginKey(key);
    if (!zone) {
        out_ += "null";
        return;
    }
    out_ += R"({"$timezone":)";
    appendString(out_, zone->name());
    out_ += '}';
}

void KeyedArchiver::encodeData(const Data& bytes, const std::string& key) {
    beginKey(key);
    out_ += R"({"$data":")";
    out_ += base64Encode(bytes);  // the Base64 alphabet needs no escaping
    out_ += R"("})";
}

void KeyedArchiver::encodeJson(const Json& value, const std::string& key) {
    beginKey(key);
    if (value.is_null()) {
        out_ += "null";
        return;
    }
    out_ += R"({"$json":)";
    out_ += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    out_ += '}';
}

void KeyedArchiver::beginRecord(const std::string& key) {
    beginKey(key);
    out_ += '[';
    inRecord_ = true;
    recordEmpty_ = true;
    usesRecords_ = true;
}

void KeyedArchiver::recordSeparator() {
    if (!inRecord_) fail("a record value outside a record");
    if (!recordEmpty_) out_ += ',';
    recordEmpty_ = false;
}

void KeyedArchiver::recordBool(bool value) {
    recordSeparator();
    out_ += value ? "true" : "false";
}

void KeyedArchiver::recordInt64(int64_t value) {
    recordSeparator();
    appendInt(out_, value);
}

void KeyedArchiver::recordUInt64(uint64_t value) {
    recordSeparator();
    appendUInt(out_, value);
}

void KeyedArchiver::recordDouble(double value) {
    recordSeparator();
    writeReal(value);
}

void KeyedArchiver::recordString(const std::optional<std::string>& text) {
    recordSeparator();
    if (text)
        appendString(out_, *text);
    else
        out_ += "null";
}

void KeyedArchiver::recordDate(const std::optional<Date>& date) {
    recordSeparator();
    if (date)
        writeReal(date->timeIntervalSince1970());
    else
        out_ += "null";
}

void KeyedArchiver::recordUrl(const std::optional<Url>& url) {
    recordSeparator();
    if (url)
        appendString(out_, url->absoluteString());
    else
        out_ += "null";
}

void KeyedArchiver::recordTimeZone(const std::optional<TimeZone>& zone) {
    recordSeparator();
    if (zone)
        appendString(out_, zone->name());
    else
        out_ += "null";
}

void KeyedArchiver::endRecord() {
    if (!inRecord_) fail("a record ended outside a record");
    out_ += ']';
    inRecord_ = false;
}

Result<Data> KeyedArchiver::encodedData() const {
    if (!errors_.empty()) return errors_.front();
    if (inRecord_)
        return Error(kArchiveErrorDomain, static_cast<int>(ArchiveError::EncodeFailed), "a record left open");
    const std::string_view head = usesRecords_ ? R"({"$archiver":"RLKeyedArchiver","$version":1,"$records":1,"$top":{)"
                                               : R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":{)";
    auto ids = ids_;
    std::sort(ids.begin(), ids.end());
    Data data;
    data.reserve(head.size() + out_.size() + ids.size() * 16 + 2 + 32);  // 32: the checksum member
    auto append = [&data](std::string_view s) { data.insert(data.end(), s.begin(), s.end()); };
    append(head);
    // Objects met more than once get their "$id" first in their own braces.
    size_t from = 0;
    for (const auto& [at, id] : ids) {
        append(std::string_view(out_).substr(from, at - from));
        std::string member = R"("$id":)";
        appendUInt(member, id);
        member += ',';
        append(member);
        from = at;
    }
    append(std::string_view(out_).substr(from));
    append("}}");
    appendChecksum(data);
    return data;
}

namespace {
// The checksum member: this, 8 hex digits, then "\"}".
constexpr std::string_view kChecksumHead = R"(,"$checksum":")";
constexpr size_t kChecksumLength = kChecksumHead.size() + 8 + 2;
}  // namespace

void KeyedArchiver::appendChecksum(Data& archive) {
    if (archive.empty() || archive.back() != '}') return;
    archive.pop_back();
    const uint32_t crc = crc32(std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    archive.insert(archive.end(), kChecksumHead.begin(), kChecksumHead.end());
    archive.insert(archive.end(), hex, hex + 8);
    archive.push_back('"');
    archive.push_back('}');
}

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
    return archive.substr(covered->size() + kChecksumHead.size(), 8) == std::string_view(hex, 8);
}

Result<Data> KeyedArchiver::archivedDataWithRootObject(const std::shared_ptr<const Archivable>& root) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.encodedData();
}

Status KeyedArchiver::writeArchive(const Result<Data>& data, const fs::path& path) {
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
