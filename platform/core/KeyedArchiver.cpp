#include "platform/core/KeyedArchiver.h"

#include <cmath>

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

Json realValue(double value) {
    if (std::isfinite(value)) return value;
    return Json{{"$real", std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")}};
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

KeyedArchiver::KeyedArchiver() = default;

std::string KeyedArchiver::escapeKey(const std::string& key) {
    if (!key.empty() && key[0] == '$') return "$" + key;
    return key;
}

void KeyedArchiver::put(const std::string& key, Json value) {
    (*current_)[escapeKey(key)] = std::move(value);
}

void KeyedArchiver::fail(const std::string& message) {
    errors_.emplace_back(kArchiveErrorDomain, static_cast<int>(ArchiveError::EncodeFailed), message);
}

Json KeyedArchiver::objectValue(const std::shared_ptr<const Archivable>& object) {
    if (!object) return nullptr;
    const Archivable& ref = *object;
    auto found = seen_.find(object.get());
    if (found != seen_.end()) {
        Seen& seen = found->second;
        if (seen.encoding) {
            fail("cycle through an object of class " + ArchiveClassRegistry::nameFor(typeid(ref)).value_or("?"));
            return nullptr;
        }
        if (!seen.shared) {
            seen.shared = true;
            (*seen.firstNode)["$id"] = seen.id;
        }
        return Json{{"$ref", seen.id}};
    }
    auto name = ArchiveClassRegistry::nameFor(typeid(ref));
    if (!name) {
        fail(std::string("class not registered for archiving: ") + typeid(ref).name());
        return nullptr;
    }
    if (depth_ >= kMaxArchiveDepth) {
        fail("objects nested deeper than " + std::to_string(kMaxArchiveDepth));
        return nullptr;
    }
    Seen& seen = seen_[object.get()];
    seen.keep = object;
    seen.id = nextId_++;
    seen.encoding = true;

    Json node = Json::object();
    node["$class"] = *name;
    Json* outer = current_;
    current_ = &node;
    ++depth_;
    object->encodeWithCoder(*this);
    --depth_;
    current_ = outer;

    // The map behind `node` stays where it is when the value is moved into
    // its parent, so "$id" can still be added if the object is met again.
    Seen& after = seen_[object.get()];
    after.encoding = false;
    after.firstNode = node.get_ptr<Json::object_t*>();
    return node;
}

void KeyedArchiver::encodeObject(const std::shared_ptr<const Archivable>& object, const std::string& key) {
    put(key, objectValue(object));
}

void KeyedArchiver::encodeBool(bool value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeInt32(int32_t value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeInt64(int64_t value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeUInt64(uint64_t value, const std::string& key) { put(key, value); }
void KeyedArchiver::encodeFloat(float value, const std::string& key) { put(key, realValue(value)); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { put(key, realValue(value)); }

void KeyedArchiver::encodeString(const std::optional<std::string>& text, const std::string& key) {
    put(key, text ? Json(*text) : Json());
}

void KeyedArchiver::encodeDate(const std::optional<Date>& date, const std::string& key) {
    put(key, date ? Json{{"$date", realValue(date->timeIntervalSince1970())}} : Json());
}

void KeyedArchiver::encodeUrl(const std::optional<Url>& url, const std::string& key) {
    put(key, url ? Json{{"$url", url->absoluteString()}} : Json());
}

void KeyedArchiver::encodeTimeZone(const std::optional<TimeZone>& zone, const std::string& key) {
    put(key, zone ? Json{{"$timezone", zone->name()}} : Json());
}

void KeyedArchiver::encodeData(const Data& bytes, const std::string& key) {
    put(key, Json{{"$data", base64Encode(bytes)}});
}

void KeyedArchiver::encodeJson(const Json& value, const std::string& key) {
    put(key, value.is_null() ? Json() : Json{{"$json", value}});
}

Result<Data> KeyedArchiver::encodedData() const {
    if (!errors_.empty()) return errors_.front();
    // Written around the top level rather than copying it into a document.
    std::string text = R"({"$archiver":"RLKeyedArchiver","$version":1,"$top":)";
    text += top_.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '}';
    return Data(text.begin(), text.end());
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
