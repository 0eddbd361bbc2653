/*
 * Turns the JSON text of a keyed archive back into objects and plain values. Opening checks the
 * text and its envelope; after that each lookup goes through find(), which reads the node current_
 * points at, and decodeNode moves current_ into a nested object while that object's factory reads
 * its own keys. Objects with an id are remembered so that references share one instance, and
 * cycles are refused. Values of the wrong kind do not stop the reading: they give a default and
 * add a line to problems_. For one element's text, scanElement can skip most of the JSON tree and
 * leave its plain arrays as flat values, which RecordReader reads in order.
 */
#include "platform/core/KeyedUnarchiver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/Digest.h"
#include "platform/core/Json.h"
#include "platform/core/JsonDepth.h"

namespace core {

namespace {

// How deep an archive's JSON may nest when read: a writer nests two levels
// an object (the object, and the list or dictionary holding it), a few of
// its own, and a plain JSON value inside. Deeper text is broken.
constexpr int kMaxArchiveJsonDepth = 2 * kMaxArchiveDepth + 8 + kMaxJsonDepth;

// Undoes the doubling a writer applies to keys that begin with a dollar: "$$ref" comes back as
// "$ref". A key with a single dollar, or none, is returned unchanged.
std::string unescapeKey(const std::string& key) {
    if (key.size() >= 2 && key[0] == '$' && key[1] == '$') return key.substr(1);
    return key;
}

// A number as written by encodeDouble: plain, or {"$real": "nan"|"inf"|"-inf"}.
std::optional<double> realOf(const Json& v) {
    if (v.is_number()) return v.get<double>();
    // A boolean counts as 1 or 0, so a member whose type changed between boolean and number still
    // reads.
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_object() && v.size() == 1) {
        auto it = v.find("$real");
        if (it != v.end() && it->is_string()) {
            const auto& s = it->get_ref<const std::string&>();
            if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
            if (s == "inf") return std::numeric_limits<double>::infinity();
            if (s == "-inf") return -std::numeric_limits<double>::infinity();
        }
    }
    // An object with a second member, or with another text under "$real", is no number; callers
    // note it or fall back to their default.
    return std::nullopt;
}

// Integers in [lo, hi] from any JSON number kind; nullopt when out of range
// or not a number.
std::optional<int64_t> integerOf(const Json& v, int64_t lo, int64_t hi) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        // Only the upper bound is tested, because an unsigned value cannot be negative and the
        // callers here pass a lo of zero or less.
        if (u > static_cast<uint64_t>(hi)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    // Unsigned numbers also answer true to is_number_integer, so they have to be dealt with above;
    // what arrives here is held as signed.
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return std::nullopt;
        return i;
    }
    if (v.is_number_float()) {
        // Fractions are cut toward zero before the range test: 3.9 gives 3 and -3.9 gives -3. For
        // 32 bits, 2147483647.5 is cut to 2147483647 and accepted, while 2147483648.0 fails the
        // test below. With hi at the 64-bit maximum, the bound rounds to 2^63, which is itself
        // refused, so the cast cannot overflow.
        double d = std::trunc(v.get<double>());
        // Compare in double: hi itself may not be representable, hence <.
        if (!std::isfinite(d) || d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}
}  // namespace

// Expects a document whose "$top" is an object, as forReadingWithData has checked. current_ and
// later the id index point into document_, so it must not be replaced or moved while the reader is
// in use.
KeyedUnarchiver::KeyedUnarchiver(Json document) : document_(std::move(document)) {
    current_ = &document_["$top"];
}

// Runs from the cheapest and most telling check to the narrowest: empty data, checksum, JSON
// syntax, envelope, version, then stray members. The order decides which ArchiveError a caller
// sees, so a text with a wrong checksum is reported as damaged even when it would not parse
// either.
Result<std::unique_ptr<KeyedUnarchiver>> KeyedUnarchiver::forReadingWithData(const Data& data) {
    if (data.empty()) return archiveError(ArchiveError::Empty, "empty archive");
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Three outcomes: true for a match, false for a mismatch, and no value when no checksum was
    // recognized. The comparison below is true only for a definite mismatch, so an archive without
    // a checksum goes on to be parsed.
    const std::optional<bool> checksum = KeyedArchiver::checksumMatches(text);
    if (checksum == false) return archiveError(ArchiveError::Damaged, "damaged archive: the checksum does not match");
    auto parsed = parseJson(text, kMaxArchiveJsonDepth);
    if (!parsed) return archiveError(ArchiveError::Broken, "broken archive: " + parsed.error().message);
    const Json& doc = *parsed;
    if (!doc.is_object()) return archiveError(ArchiveError::NotAnArchive, "not a keyed archive");
    auto archiver = doc.find("$archiver");
    auto top = doc.find("$top");
    if (archiver == doc.end() || *archiver != "RLKeyedArchiver" || top == doc.end() || !top->is_object())
        return archiveError(ArchiveError::NotAnArchive, "not a keyed archive");
    auto version = doc.find("$version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() < 1)
        return archiveError(ArchiveError::NotAnArchive, "keyed archive without a version");
    // Split from the test above so that a later format gets a message naming its version. Version
    // 1 is the one that passes both.
    if (version->get<int64_t>() > 1)
        return archiveError(ArchiveError::NotAnArchive, "keyed archive of a newer version (" + version->dump() + ")");
    // A damaged checksum member reads as some other member, or as one that
    // does not end the text: neither is what a writer makes.
    for (const auto& [key, value] : doc.items()) {
        if (key == "$archiver" || key == "$version" || key == "$top") continue;
        // A "$checksum" member is accepted only if checksumMatches recognized it as one; otherwise
        // it falls through to the damage error.
        if (key == "$checksum" && checksum) continue;
        // Flat records inside, of a mark this reader knows (see KeyedArchiver.h).
        if (key == "$records" && value.is_number_unsigned() && value >= 1 && value <= kRecordsMark) continue;
        return archiveError(ArchiveError::Damaged, "damaged archive: unexpected top-level member \"" + key + "\"");
    }
    // The document is moved out here, which empties what doc and its iterators refer to, so no
    // check may follow this line.
    return std::unique_ptr<KeyedUnarchiver>(new KeyedUnarchiver(std::move(*parsed)));
}

// Problems pile up in the order they are met, and unarchiveObjectWithData quotes the first of them
// when the root fails.
void KeyedUnarchiver::note(const std::string& key, const std::string& what) { problems_.push_back(key + ": " + what); }

// Flat members belong to the scanned element alone. While a nested object is being decoded,
// current_ differs from flatNode_, so a key of the same name there does not pick up the outer
// element's values.
const KeyedUnarchiver::FlatMember* KeyedUnarchiver::flatMember(const std::string& key) const {
    if (!flatNode_ || current_ != flatNode_) return nullptr;
    for (const auto& member : flatMembers_)
        if (!member.materialized && member.key == key) return &member;
    return nullptr;
}

// Looks a key up in the current node and returns null when it is absent; a stored JSON null gives
// a pointer to that null instead, and callers treat the two alike where they want a default. Flat
// members are tried first, since they are not in the node yet.
const Json* KeyedUnarchiver::find(const std::string& key) const {
    if (!current_ || !current_->is_object()) return nullptr;
    if (const FlatMember* flat = flatMember(key)) {
        // Asked for as a plain value: made into the JSON array it stands for.
        Json array = Json::array();
        array.get_ref<Json::array_t&>().reserve(flat->end - flat->begin);
        for (uint32_t i = flat->begin; i < flat->end; ++i) {
            const FlatValue& v = flatValues_[i];
            array.push_back(v.plainText ? Json(std::string(v.text)) : v.value);
        }
        // From now on flatMember passes this entry over and the lookup below finds the array in
        // the node, so the array is built once and repeated calls see the same one.
        const_cast<FlatMember*>(flat)->materialized = true;
        return &((*flatNode_)[key] = std::move(array));
    }
    // A caller's key beginning with a dollar is stored escaped, which keeps it apart from the
    // format's own members such as "$class" and "$ref".
    auto it = !key.empty() && key[0] == '$' ? current_->find(KeyedArchiver::escapeKey(key)) : current_->find(key);
    return it == current_->end() ? nullptr : &*it;
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    // The flat lookup comes first so that merely asking does not build the JSON array find() would
    // make. A key holding null counts as present.
    return flatMember(key) != nullptr || find(key) != nullptr;
}

// Maps ids to their nodes over the whole "$top" tree, at most once and only when a reference
// points at something not decoded yet. If an id occurs twice, emplace keeps the node visited
// first.
void KeyedUnarchiver::indexIds() {
    if (indexed_) return;
    indexed_ = true;
    // Iterative: a hostile file may nest deeper than the stack allows.
    std::vector<const Json*> pending{&document_["$top"]};
    while (!pending.empty()) {
        const Json* node = pending.back();
        pending.pop_back();
        if (node->is_array()) {
            for (const auto& child : *node) pending.push_back(&child);
        } else if (node->is_object()) {
            // Such data may hold members that look like "$class" and "$id" by chance; indexing
            // them would let a reference land on something that is not an object.
            if (node->contains("$json")) continue;  // plain JSON, never objects
            auto cls = node->find("$class");
            auto id = node->find("$id");
            if (cls != node->end() && cls->is_string() && id != node->end() && id->is_number_unsigned())
                idIndex_.emplace(id->get<uint64_t>(), node);
            for (const auto& child : *node) pending.push_back(&child);
        }
    }
}

// Makes the object described by a node. One with an id is answered from decoded_ if it was made
// before, which keeps shared objects shared, and is refused if it is still being made. A node
// without an id is built anew whenever it is read.
std::shared_ptr<Archivable> KeyedUnarchiver::decodeNode(const Json& node, const std::string& key) {
    auto cls = node.find("$class");
    if (cls == node.end() || !cls->is_string()) {
        note(key, "not an archived object");
        return nullptr;
    }
    const std::string& name = cls->get_ref<const std::string&>();
    std::optional<uint64_t> id;
    auto idIt = node.find("$id");
    if (idIt != node.end() && idIt->is_number_unsigned()) {
        id = idIt->get<uint64_t>();
        if (auto done = decoded_.find(*id); done != decoded_.end()) return done->second;
        // Reached when a factory, directly or through its children, asks for the object it is
        // itself building. Without this the recursion would go on until the depth limit.
        if (decoding_.count(*id)) {
            note(key, "object of class " + name + " contains itself");
            return nullptr;
        }
    }
    // The registry is asked once per class name: an array of points names
    // the same class tens of thousands of times.
    auto known = factories_.find(name);
    if (known == factories_.end()) known = factories_.emplace(name, ArchiveClassRegistry::factoryFor(name)).first;
    // The empty factory of an unknown class is cached too. The reference is held while the factory
    // runs, and nested decodes may add classes meanwhile, so factories_ must keep its references
    // valid on insertion.
    const ArchiveClassRegistry::Factory& factory = known->second;
    if (!factory) {
        note(key, "unknown class " + name);
        return nullptr;
    }
    // Bounds the recursion through factories, which costs stack at each level. The check stands
    // before the id is marked, so leaving here has nothing to undo.
    if (depth_ >= kMaxArchiveDepth) {
        note(key, "objects nested too deep");
        return nullptr;
    }
    if (id) decoding_.insert(*id);
    // The factory calls back into this reader with its own keys, so current_ has to point at its
    // node during the call and return to the outer node afterwards; otherwise the parent's next
    // key would be looked up in the child.
    const Json* outer = current_;
    current_ = &node;
    ++depth_;
    std::shared_ptr<Archivable> object = factory(*this);
    --depth_;
    current_ = outer;
    if (id) {
        decoding_.erase(*id);
        // A null result is stored as well: later references to the id get null at once, without
        // running the factory or noting the problem again.
        decoded_[*id] = object;
    }
    if (!object) note(key, "class " + name + " made no object");
    return object;
}

// Accepts a node written in place or a {"$ref": id} pointing to one. Null is a valid empty value
// and is not noted; anything else that is no object is.
std::shared_ptr<Archivable> KeyedUnarchiver::decodeValue(const Json& value, const std::string& key) {
    if (value.is_null()) return nullptr;
    if (!value.is_object()) {
        note(key, "not an object");
        return nullptr;
    }
    auto ref = value.find("$ref");
    if (ref == value.end()) return decodeNode(value, key);
    if (!ref->is_number_unsigned()) {
        note(key, "broken reference");
        return nullptr;
    }
    uint64_t id = ref->get<uint64_t>();
    if (auto done = decoded_.find(id); done != decoded_.end()) return done->second;
    if (decoding_.count(id)) {
        note(key, "object refers to itself");
        return nullptr;
    }
    // The first appearance may sit under a key the decoder has not read yet.
    indexIds();
    auto target = idIndex_.find(id);
    if (target == idIndex_.end()) {
        note(key, "reference to a missing object");
        return nullptr;
    }
    // Decodes the target early, at the place of the reference. If id 7 is referred to before its
    // node is reached, the object is made here and stored in decoded_, and the later read of that
    // node returns the same object.
    return decodeNode(*target->second, key);
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeObjectForKey(const std::string& key) {
    const Json* v = find(key);
    return v ? decodeValue(*v, key) : nullptr;
}

// Elements that are null or fail to decode are dropped, so the result may be shorter than the
// stored list and positions can shift: [A, null, B] gives A and B. A missing key and an empty list
// look the same to the caller.
std::vector<std::shared_ptr<Archivable>> KeyedUnarchiver::decodeArrayForKey(const std::string& key) {
    std::vector<std::shared_ptr<Archivable>> out;
    const Json* v = find(key);
    if (!v || v->is_null()) return out;
    if (!v->is_array()) {
        note(key, "not an array");
        return out;
    }
    out.reserve(v->size());
    for (const auto& element : *v)
        if (auto o = decodeValue(element, key)) out.push_back(std::move(o));
    return out;
}

std::map<std::string, std::shared_ptr<Archivable>> KeyedUnarchiver::decodeDictionaryForKey(const std::string& key) {
    std::map<std::string, std::shared_ptr<Archivable>> out;
    const Json* v = find(key);
    if (!v || v->is_null()) return out;
    // A single object and a reference are JSON objects too; their marks tell them from a
    // dictionary. A real entry named "$class" would be stored as "$$class" and so passes.
    if (!v->is_object() || v->contains("$class") || v->contains("$ref")) {
        note(key, "not a dictionary");
        return out;
    }
    // Entries that decode to null are left out, and problems are noted under the dictionary's key,
    // not the entry's.
    for (auto it = v->begin(); it != v->end(); ++it)
        if (auto o = decodeValue(it.value(), key)) out.emplace(unescapeKey(it.key()), std::move(o));
    return out;
}

// Numbers are accepted, with anything but zero being true; NaN counts as true since it differs
// from zero.
bool KeyedUnarchiver::boolOf(const Json* v, const std::string& key) {
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (auto d = realOf(*v)) return *d != 0.0;
    note(key, "not a boolean");
    return false;
}

// Shared by the 32-bit and 64-bit readers of keys and records. A value out of range becomes 0 with
// a note, not the nearest bound: 3000000000 read as 32 bits gives 0.
int64_t KeyedUnarchiver::integerIn(const Json* v, const std::string& key, int64_t lo, int64_t hi, const char* what) {
    if (!v || v->is_null()) return 0;
    auto i = integerOf(*v, lo, hi);
    if (!i) {
        note(key, what);
        return 0;
    }
    return *i;
}

// Tries three ways in turn: a stored unsigned number as it is, then whatever fits the signed
// range, then large doubles.
uint64_t KeyedUnarchiver::unsignedOf(const Json* v, const std::string& key) {
    if (!v || v->is_null()) return 0;
    if (v->is_number_unsigned()) return v->get<uint64_t>();
    if (auto i = integerOf(*v, 0, std::numeric_limits<int64_t>::max())) return static_cast<uint64_t>(*i);
    // Covers doubles from 2^63 up to but not including 2^64, which integerOf refuses: 9.3e18 is
    // above the signed maximum yet fits here. The bound is exact as a double, so the cast stays in
    // range.
    if (v->is_number_float()) {
        double d = std::trunc(v->get<double>());
        if (d >= 0 && d < 18446744073709551616.0) return static_cast<uint64_t>(d);
    }
    note(key, "not an unsigned 64-bit integer");
    return 0;
}

double KeyedUnarchiver::doubleOf(const Json* v, const std::string& key) {
    if (!v || v->is_null()) return 0.0;
    if (auto d = realOf(*v)) return *d;
    note(key, "not a number");
    return 0.0;
}

// No value comes back both for a missing text and for one of another kind; the note is what tells
// them apart.
std::optional<std::string> KeyedUnarchiver::textOf(const Json* v, const std::string& key) {
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
        note(key, "not a text");
        return std::nullopt;
    }
    return v->get<std::string>();
}

// A pointer that is not null must refer to a JSON string, because get_ref throws on other kinds.
// tagged() and recordText() ensure this for the callers.
std::optional<Url> KeyedUnarchiver::urlOf(const Json* v, const std::string& key) {
    if (!v) return std::nullopt;
    return urlOf(std::string_view(v->get_ref<const std::string&>()), key);
}

std::optional<Url> KeyedUnarchiver::urlOf(std::string_view text, const std::string& key) {
    auto url = Url::fromString(text);
    if (!url) note(key, "invalid URL");
    return url;
}

std::optional<TimeZone> KeyedUnarchiver::zoneOf(const Json* v, const std::string& key) {
    if (!v) return std::nullopt;
    return zoneOf(std::string_view(v->get_ref<const std::string&>()), key);
}

std::optional<TimeZone> KeyedUnarchiver::zoneOf(std::string_view text, const std::string& key) {
    // The name has to be one TimeZone can resolve here; a name it does not know is noted and gives
    // no value.
    auto zone = TimeZone::timeZoneWithName(text);
    if (!zone) note(key, "unknown time zone " + std::string(text));
    return zone;
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) { return boolOf(find(key), key); }

int32_t KeyedUnarchiver::decodeInt32ForKey(const std::string& key) {
    // integerIn has already held the value to the 32-bit range, so the narrowing cast loses
    // nothing.
    return static_cast<int32_t>(integerIn(find(key), key, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max(), "not a 32-bit integer"));
}

int64_t KeyedUnarchiver::decodeInt64ForKey(const std::string& key) {
    return integerIn(find(key), key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                     "not a 64-bit integer");
}

uint64_t KeyedUnarchiver::decodeUInt64ForKey(const std::string& key) { return unsignedOf(find(key), key); }

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) { return doubleOf(find(key), key); }

float KeyedUnarchiver::decodeFloatForKey(const std::string& key) { return static_cast<float>(decodeDoubleForKey(key)); }

std::optional<std::string> KeyedUnarchiver::decodeOptionalStringForKey(const std::string& key) {
    return textOf(find(key), key);
}

std::string KeyedUnarchiver::decodeStringForKey(const std::string& key) {
    // Folds missing, null and wrong kind into an empty text; use the optional form where an empty
    // text and an absent one must differ.
    return decodeOptionalStringForKey(key).value_or("");
}

// Unwraps values stored as an object with a type mark, such as {"$date": 12.5}, and returns the
// inner value. A result that is not null is of the asked type, or for number_float anything realOf
// can read, so callers may use it without checking again.
const Json* KeyedUnarchiver::tagged(const std::string& key, const char* tag, Json::value_t type) {
    const Json* v = find(key);
    if (!v || v->is_null()) return nullptr;
    if (v->is_object()) {
        auto it = v->find(tag);
        if (it != v->end()) {
            // A whole-numbered date may be typed as an integer by the JSON reader, and infinities
            // come as a "$real" object; both must pass for a double. Booleans are kept out here
            // although realOf would take them.
            bool real = type == Json::value_t::number_float && (it->is_number() || it->is_object()) && realOf(*it);
            if (real || it->type() == type) return &*it;
        }
    }
    // Skips the dollar of the tag, so "$date" gives "not a date".
    note(key, std::string("not a ") + (tag + 1));
    return nullptr;
}

std::optional<Date> KeyedUnarchiver::decodeDateForKey(const std::string& key) {
    const Json* v = tagged(key, "$date", Json::value_t::number_float);
    if (!v) return std::nullopt;
    return Date(*realOf(*v));
}

std::optional<Url> KeyedUnarchiver::decodeUrlForKey(const std::string& key) {
    return urlOf(tagged(key, "$url", Json::value_t::string), key);
}

std::optional<TimeZone> KeyedUnarchiver::decodeTimeZoneForKey(const std::string& key) {
    return zoneOf(tagged(key, "$timezone", Json::value_t::string), key);
}

// --- Records -----------------------------------------------------------------

KeyedUnarchiver::RecordReader::RecordReader(KeyedUnarchiver& coder, const std::string& key) : coder_(coder), key_(key) {
    // Picks the source once: flat values if the scan left some, else the JSON array. The pointers
    // refer to the coder's storage, so a reader must not be used after the next scanElement. If
    // neither source exists, next() yields null and the fields take their defaults.
    if (const FlatMember* flat = coder.flatMember(key)) {
        static const FlatValue kNone;
        flatSize_ = flat->end - flat->begin;
        flat_ = flatSize_ ? coder.flatValues_.data() + flat->begin : &kNone;  // never null: the record exists
        return;
    }
    const Json* v = coder.find(key);
    if (!v || v->is_null()) return;
    if (v->is_array())
        array_ = v;
    else
        coder.note(key, "not a record");
}

const Json* KeyedUnarchiver::RecordReader::next() {
    // The position advances whatever the value turns out to be, so one bad field does not shift
    // the ones after it. Past the end null is returned, so a record of three values read for five
    // fields gives defaults for the last two, without a note.
    const size_t at = index_++;
    if (flat_) {
        if (at >= flatSize_) return nullptr;
        if (!flat_[at].plainText) return &flat_[at].value;
        // The result points at text_, which the next text read this way overwrites.
        text_ = std::string(flat_[at].text);  // a text where another kind was asked: as the JSON array reads
        return &text_;
    }
    return array_ && at < array_->size() ? &(*array_)[at] : nullptr;
}

// Takes the next value only when it is a plain flat text. Otherwise the position stays where it
// is, so the caller can fall back to next() and get that same value.
const std::string_view* KeyedUnarchiver::RecordReader::nextPlainText() {
    if (!flat_ || index_ >= flatSize_ || !flat_[index_].plainText) return nullptr;
    return &flat_[index_++].text;
}

bool KeyedUnarchiver::RecordReader::nextBool() { return coder_.boolOf(next(), key_); }

int32_t KeyedUnarchiver::RecordReader::nextInt32() {
    return static_cast<int32_t>(coder_.integerIn(next(), key_, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max(), "not a 32-bit integer"));
}

int64_t KeyedUnarchiver::RecordReader::nextInt64() {
    return coder_.integerIn(next(), key_, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                            "not a 64-bit integer");
}

uint64_t KeyedUnarchiver::RecordReader::nextUInt64() { return coder_.unsignedOf(next(), key_); }

double KeyedUnarchiver::RecordReader::nextDouble() { return coder_.doubleOf(next(), key_); }

std::optional<std::string> KeyedUnarchiver::RecordReader::nextOptionalString() {
    if (const std::string_view* text = nextPlainText()) return std::string(*text);
    return coder_.textOf(next(), key_);
}

std::optional<Date> KeyedUnarchiver::RecordReader::nextDate() {
    const Json* v = next();
    if (!v || v->is_null()) return std::nullopt;
    // Dates in a record are bare numbers, without the "$date" wrapper that decodeDateForKey
    // expects.
    if (auto seconds = realOf(*v)) return Date(*seconds);
    coder_.note(key_, "not a date");
    return std::nullopt;
}

namespace {
// A text value of a record, else nullptr (noted unless null or missing).
const Json* recordText(const Json* v, const std::function<void(const char*)>& note, const char* what) {
    if (!v || v->is_null()) return nullptr;
    if (v->is_string()) return v;
    note(what);
    return nullptr;
}
}  // namespace

std::optional<Url> KeyedUnarchiver::RecordReader::nextUrl() {
    // A plain text goes to the parser as a view, without a copy. The other path serves JSON arrays
    // and flat texts that held escapes or bytes beyond ASCII.
    if (const std::string_view* text = nextPlainText()) return coder_.urlOf(*text, key_);
    return coder_.urlOf(recordText(
                            next(), [this](const char* what) { coder_.note(key_, what); }, "not a url"),
                        key_);
}

std::optional<TimeZone> KeyedUnarchiver::RecordReader::nextTimeZone() {
    if (const std::string_view* text = nextPlainText()) return coder_.zoneOf(*text, key_);
    return coder_.zoneOf(recordText(
                             next(), [this](const char* what) { coder_.note(key_, what); }, "not a timezone"),
                         key_);
}

// Empty data stands for a missing key, a wrong kind and broken Base64 alike; the latter two leave
// a note.
Data KeyedUnarchiver::decodeDataForKey(const std::string& key) {
    const Json* v = tagged(key, "$data", Json::value_t::string);
    if (!v) return {};
    auto bytes = base64Decode(v->get_ref<const std::string&>());
    if (!bytes) {
        note(key, "broken Base64");
        return {};
    }
    return std::move(*bytes);
}

Json KeyedUnarchiver::decodeJsonForKey(const std::string& key) {
    const Json* v = find(key);
    if (!v || v->is_null()) return Json();
    if (v->is_object()) {
        // Returns a copy of what is wrapped under "$json". The wrapper is required, so a bare
        // value under the key is noted and read as null.
        auto it = v->find("$json");
        if (it != v->end()) return *it;
    }
    note(key, "not plain JSON");
    return Json();
}

// --- Elements read without a JSON tree -----------------------------------------

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A JSON scanner over one element's text. Only the plainest forms are read
// here: a text with escapes or bytes beyond ASCII, an integer of many
// digits, a number that does not convert exactly, and any object are handed
// to the JSON reader token by token, so every value comes out as that reader
// makes it.
struct Scanner {
    // A view, not a copy: the text must outlive the scanner and also the plain texts taken from
    // it, which point into it.
    std::string_view s;
    size_t at = 0;

    void skipSpace() {
        while (at < s.size() && isSpace(s[at])) ++at;
    }
    // Spaces are skipped even when the character does not match, so after a failed call the
    // position is at the next token.
    bool eat(char c) {
        skipSpace();
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    char peek() {
        skipSpace();
        // The zero character stands for the end of the text; scanFlatArray refuses it.
        return at < s.size() ? s[at] : '\0';
    }
    // The end of the text token starting at `at` (on its quote), or npos.
    size_t textEnd() const {
        for (size_t i = at + 1; i < s.size(); ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '"')
                return i + 1;
        }
        return std::string_view::npos;
    }
    // A text without escapes, control characters or bytes beyond ASCII.
    std::optional<std::string_view> plainText() {
        // Expects the position on the opening quote. On success it moves behind the closing one;
        // on failure it stays, so the same token can go to parsed().
        const size_t start = at + 1;
        for (size_t i = start; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"') {
                at = i + 1;
                return s.substr(start, i - start);
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) return std::nullopt;
        }
        return std::nullopt;
    }
    // The end of the value starting at `at` (objects, arrays, texts and
    // plain tokens), or npos when it does not close.
    size_t valueEnd() const {
        // Finds where a value stops without checking that it is valid, as parseJson does that
        // next. Texts are stepped over whole, so in {"a":"}"} the brace inside the quotes does not
        // count. Braces and brackets share one depth count.
        int depth = 0;
        for (size_t i = at; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                for (++i; i < s.size() && s[i] != '"'; ++i)
                    if (s[i] == '\\') ++i;
                if (i >= s.size()) return std::string_view::npos;
                if (depth == 0) return i + 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return i;  // a plain token ends here
                if (--depth == 0) return i + 1;
            } else if (depth == 0 && (c == ',' || isSpace(c))) {
                return i;
            }
        }
        // A plain token may run to the end of the text; an open object or array may not.
        return depth == 0 ? s.size() : std::string_view::npos;
    }
    // The next value, through the JSON reader.
    bool parsed(Json& out) {
        skipSpace();
        const size_t end = valueEnd();
        // An empty token, as before a comma, is no value. The position moves only once the value
        // has parsed.
        if (end == std::string_view::npos || end == at) return false;
        auto value = parseJson(s.substr(at, end - at), kMaxArchiveJsonDepth);
        if (!value) return false;
        out = std::move(*value);
        at = end;
        return true;
    }
    // A number of the plainest forms, as the JSON reader types it (a
    // non-negative integer unsigned, a negative one signed, any other a
    // double); anything else through the reader itself.
    bool number(Json& out) {
        // The scan first checks the shape by JSON's grammar, then picks the conversion by length
        // and kind. Returning false means the token is no JSON number; the position then still
        // stands at its start.
        const size_t start = at;
        size_t i = at;
        const bool negative = i < s.size() && s[i] == '-';
        if (negative) ++i;
        const size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        const size_t intDigits = i - digits;
        bool integral = true;
        if (i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E')) {
            integral = false;
            if (s[i] == '.') {
                ++i;
                const size_t frac = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
                if (i == frac) return false;
            }
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                ++i;
                if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
                const size_t exp = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
                if (i == exp) return false;
            }
        }
        // Refuses a token with no digits, which is also how any stray character ends up failing,
        // and leading zeros such as 01. A single zero as in 0.5 is fine.
        if (intDigits == 0 || (intDigits > 1 && s[digits] == '0')) return false;
        // Eighteen digits reach at most 999999999999999999, below 2^63 (about 9.22e18), so neither
        // the sum nor the negation can overflow.
        if (integral && intDigits <= 18) {
            uint64_t u = 0;
            for (size_t k = digits; k < i; ++k) u = u * 10 + static_cast<uint64_t>(s[k] - '0');
            out = negative ? Json(-static_cast<int64_t>(u)) : Json(u);
            at = i;
            return true;
        }
        if (integral) {  // up to 20 digits (random stamps): exact when it fits, else the reader's double
            const char* end = s.data() + i;
            std::from_chars_result r{};
            // For example, 18446744073709551615 still fits the unsigned type and is kept exactly,
            // while 18446744073709551616 does not and goes on to parsed() below.
            if (negative) {
                int64_t n = 0;
                r = std::from_chars(s.data() + start, end, n);
                if (r.ec == std::errc() && r.ptr == end) out = n;
            } else {
                uint64_t u = 0;
                r = std::from_chars(s.data() + start, end, u);
                if (r.ec == std::errc() && r.ptr == end) out = u;
            }
            if (r.ec == std::errc() && r.ptr == end) {
                at = i;
                return true;
            }
        }
        if (!integral) {
            double d = 0;
            const auto r = std::from_chars(s.data() + start, s.data() + i, d);
            // A number outside what a double can hold, such as 1e999, fails here and is left to
            // the JSON reader's own verdict.
            if (r.ec == std::errc() && r.ptr == s.data() + i && std::isfinite(d)) {
                out = d;
                at = i;
                return true;
            }
        }
        return parsed(out);
    }
    bool word(std::string_view w) {
        // What follows the word is not looked at: in "nullx" the word matches, and the caller then
        // fails for want of a comma or closing bracket.
        if (s.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }
};

// The values of an array of plain values (no arrays inside) into `out`;
// false when it is anything else.
bool scanFlatArray(Scanner& in, std::vector<KeyedUnarchiver::FlatValue>& out) {
    // Values are appended behind those already in `out`, and on failure the ones read so far stay
    // there, so the caller has to cut them off. A trailing comma fails, as the closing bracket is
    // then taken for a number.
    if (!in.eat('[')) return false;
    if (in.eat(']')) return true;
    do {
        KeyedUnarchiver::FlatValue& v = out.emplace_back();
        switch (in.peek()) {
        case '"':
            if (auto text = in.plainText()) {
                v.text = *text;
                v.plainText = true;
            } else if (!in.parsed(v.value)) {
                return false;
            }
            break;
        case 'n':
            if (!in.word("null")) return false;
            // Nothing is assigned: the fresh FlatValue has to read as null by itself.
            break;
        case 't':
            if (!in.word("true")) return false;
            v.value = true;
            break;
        case 'f':
            if (!in.word("false")) return false;
            v.value = false;
            break;
        case '{':
            if (!in.parsed(v.value)) return false;
            break;
        case '[':
        case '\0':
            return false;
        default:
            if (!in.number(v.value)) return false;
            break;
        }
    } while (in.eat(','));
    return in.eat(']');
}

}  // namespace

// The member entries are index ranges into flatValues_, so both lists are cleared together.
// Clearing keeps their capacity, which the next element can fill again.
void KeyedUnarchiver::clearFlat() {
    flatNode_ = nullptr;
    flatValues_.clear();
    flatMembers_.clear();
}

// Reads an element such as {"$class":"P","r":[1,2]} into a small node plus flat values. It demands
// "$class" first and gives up with false on what it does not handle; the caller must then parse
// the text in full, as the node may be half filled. On success the text must stay alive, because
// plain texts point into it, and the same node has to be the one decoded.
bool KeyedUnarchiver::scanElement(std::string_view text, Json& node) {
    clearFlat();
    Scanner in{text};
    if (!in.eat('{') || in.peek() != '"') return false;
    const auto classKey = in.plainText();
    if (classKey != "$class" || !in.eat(':') || in.peek() != '"') return false;
    const auto name = in.plainText();
    if (!name) return false;
    // The node of the element before is kept when it is of the same class
    // and holds nothing else (a list of points names one class throughout).
    const bool reuse = node.is_object() && node.size() == 1 && node.begin().key() == "$class" &&
                       node.begin()->is_string() && node.begin()->get_ref<const std::string&>() == *name;
    // An element that kept further members, or had an array built into its node by find(), has
    // more than one member and is rebuilt, so nothing is carried over from it.
    if (!reuse) {
        node = Json::object();
        node["$class"] = std::string(*name);
    }
    while (in.eat(',')) {
        if (in.peek() != '"') return false;
        const auto key = in.plainText();
        // Both places are searched, since an earlier member may be in the node or among the flat
        // ones.
        if (!key || !in.eat(':') || node.contains(*key) ||
            std::any_of(flatMembers_.begin(), flatMembers_.end(), [&](const FlatMember& m) { return m.key == *key; }))
            return false;  // a repeated key: left to the JSON reader's rules
        // Keys with a dollar go into the node, because flatMember compares the caller's key
        // unescaped and would miss an escaped one.
        if (in.peek() == '[' && !key->starts_with('$')) {
            const size_t arrayAt = in.at;
            const auto begin = static_cast<uint32_t>(flatValues_.size());
            if (scanFlatArray(in, flatValues_)) {
                // Each member owns the range from begin up to its end: arrays of three and two
                // values get 0 to 3 and 3 to 5.
                flatMembers_.push_back({*key, begin, static_cast<uint32_t>(flatValues_.size())});
                continue;
            }
            // The array held something not flat, such as another array. The values read so far are
            // dropped and the position goes back to its bracket, so it is parsed whole into the
            // node.
            flatValues_.resize(begin);
            in.at = arrayAt;
        }
        Json value;
        if (!in.parsed(value)) return false;
        node[std::string(*key)] = std::move(value);
    }
    if (!in.eat('}')) return false;
    in.skipSpace();
    if (in.at != text.size()) return false;
    // Set last, after the whole text has been used up: until then flatMember answers null, so a
    // failed scan leaves no flat members in view.
    flatNode_ = &node;
    return true;
}

Result<std::shared_ptr<Archivable>> KeyedUnarchiver::unarchiveObjectWithData(const Data& data) {
    auto opened = forReadingWithData(data);
    if (!opened) return opened.error();
    KeyedUnarchiver& u = **opened;
    const Json* root = u.find("root");
    if (!root) return archiveError(ArchiveError::NotAnArchive, "archive without a root");
    // An archived null root is a success holding a null pointer, which callers must tell from an
    // error.
    if (root->is_null()) return std::shared_ptr<Archivable>();
    if (root->is_array()) return archiveError(ArchiveError::WrongClass, "root is an array, not an object");
    auto object = u.decodeValue(*root, "root");
    // Notes gathered on the way are not reported when an object was made, so a partly readable
    // archive still yields its root.
    if (object) return object;
    if (root->is_object()) {
        auto cls = root->find("$class");
        // Asks the registry again to tell an unknown class from other failures, which the decoded
        // null alone does not show. A root that is a reference has no "$class" and gets the
        // general error.
        if (cls != root->end() && cls->is_string() && !ArchiveClassRegistry::factoryFor(cls->get<std::string>()))
            return archiveError(ArchiveError::UnknownClass, "unknown root class " + cls->get<std::string>());
    }
    return archiveError(ArchiveError::NotAnArchive,
                        "root object cannot be decoded" + (u.problems_.empty() ? "" : ": " + u.problems_.front()));
}

Result<std::shared_ptr<Archivable>> KeyedUnarchiver::unarchiveObjectWithFile(const fs::path& path) {
    auto data = readArchiveFile(path);
    if (!data) return data.error();
    auto result = unarchiveObjectWithData(*data);
    // Just an archive that was read but could not be decoded is moved aside; a missing or
    // unreadable file returns above and stays where it is.
    if (!result) return keptAside(path, result.error());
    return result;
}

// Keeps a file that is not there (NoFile) apart from one that exists but cannot be read
// (Unreadable), so a caller can treat the first as a fresh start.
Result<Data> KeyedUnarchiver::readArchiveFile(const fs::path& path) {
    if (!fileExists(path)) return archiveError(ArchiveError::NoFile, "no archive at " + path.string());
    auto data = readData(path);
    if (!data) return archiveError(ArchiveError::Unreadable, "cannot read " + path.string());
    return std::move(*data);
}

Error KeyedUnarchiver::keptAside(const fs::path& path, const Error& error) {
    auto aside = keepAside(path);
    std::string where = aside ? "; kept as " + aside->filename().string() : "; could not be moved aside";
    // Domain and code stay those of the original error, so callers can still branch on them; only
    // the message gains the file name and what became of the file.
    return Error(error.domain, error.code, path.filename().string() + ": " + error.message + where);
}

Error KeyedUnarchiver::wrongClassError(std::type_index wanted, std::type_index found) {
    // A type that was never registered falls back to the compiler's own name for it, which may be
    // hard to read.
    auto name = [](std::type_index t) { return ArchiveClassRegistry::nameFor(t).value_or(t.name()); };
    return archiveError(ArchiveError::WrongClass, "root is a " + name(found) + ", not a " + name(wanted));
}

}  // namespace core
