/*
 * Converts between property-list bytes, XML or binary, and Json values, with libplist doing the
 * parsing and writing. Reading checks the bytes first, by a tag scan for XML or a graph walk for
 * binary, then parses them into a node tree that toJson copies out. Writing builds a node tree
 * with fromJson, rounds its dates for XML only, and copies libplist's buffer into Data. With
 * Tagged typing, dates and data become one-key objects, "$date" and "$data", which fromJson turns
 * back into nodes of those kinds.
 */
#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Digest.h"

namespace core {

namespace {
// Property-list dates count from 2001-01-01 UTC.
constexpr double kSince1970 = 978307200.0;

Error plistError(PlistError code, std::string message) {
    return Error(kPlistErrorDomain, static_cast<int>(code), std::move(message));
}

struct PlistFree {
    void operator()(void* p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, PlistFree>;

// libplist recurses once per nesting level and trusts binary object
// references, so depth and cycles are checked before it sees the bytes.
bool xmlDepthOk(const Data& bytes) {
    // Counts open array and dict tags. Text that breaks off inside a tag ends the scan and passes,
    // since only depth is judged here and the parser decides the rest.
    int depth = 0;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* end = p + bytes.size();
    while (p < end) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!lt) break;
        const char* gt = static_cast<const char*>(std::memchr(lt, '>', static_cast<size_t>(end - lt)));
        if (!gt) break;
        std::string_view tag(lt + 1, static_cast<size_t>(gt - lt - 1));
        bool selfClosing = !tag.empty() && tag.back() == '/';
        if (tag.starts_with("!--")) {
            // The '>' found above may belong to a tag inside the comment, so the end is searched
            // from the comment's start; tags within it must not count.
            const char* close = std::search(lt, end, "-->", "-->" + 3);
            p = close == end ? end : close + 3;
            continue;
        }
        if (!selfClosing && (tag.starts_with("array") || tag.starts_with("dict"))) {
            if (++depth > kMaxPlistDepth) return false;
        } else if (tag.starts_with("/array") || tag.starts_with("/dict")) {
            --depth;
        }
        p = gt + 1;
    }
    return true;
}

uint64_t readBigEndian(const uint8_t* p, size_t size) {
    // Shifts in one byte at a time, most significant first: bytes 01 02 give 1 * 256 + 2 = 258.
    // Callers keep size at 8 or less, as more would push the leading bytes out.
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
}

// Walks the object graph of a binary list without recursion; false (with a
// reason) when it is malformed, cyclic or too deep.
bool binaryGraphOk(const Data& d, std::string& why) {
    const size_t n = d.size();
    if (n < 8 + 32) {
        why = "truncated binary property list";
        return false;
    }
    const uint8_t* trailer = d.data() + n - 32;
    const size_t offsetSize = trailer[6], refSize = trailer[7];
    const uint64_t count = readBigEndian(trailer + 8, 8), top = readBigEndian(trailer + 16, 8),
                   table = readBigEndian(trailer + 24, 8);
    const size_t bodyEnd = n - 32;
    // The order matters: offsetSize is known to be nonzero and table to lie within the body before
    // the last test uses them. Dividing, rather than multiplying count by offsetSize, avoids
    // overflow: with bodyEnd 100, table 90 and offsetSize 2 there is room for 5 offsets, so a
    // count of 6 is refused.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || count > bodyEnd ||
        top >= count || table < 8 || table > bodyEnd || (bodyEnd - table) / offsetSize < count) {
        why = "broken binary property list trailer";
        return false;
    }
    auto offsetOf = [&](uint64_t i) { return readBigEndian(d.data() + table + i * offsetSize, offsetSize); };
    // Children of object i, or false when its bytes run past the object area.
    auto children = [&](uint64_t i, std::vector<uint64_t>& out) {
        out.clear();
        uint64_t off = offsetOf(i);
        if (off < 8 || off >= table) return false;
        uint8_t marker = d[off];
        uint8_t type = marker >> 4;
        // Only arrays (0xA), sets (0xC) and dictionaries (0xD) refer to other objects; the rest
        // count as leaves.
        if (type != 0xA && type != 0xC && type != 0xD) return true;
        uint64_t items = marker & 0x0F;
        uint64_t pos = off + 1;
        // A low nibble of 15 means that the count follows as an integer object, whose own low
        // nibble gives its byte length as a power of two. For the bytes AF 10 14, 0x10 means one
        // byte, 0x14 means 20 items, and the references start at off + 3.
        if (items == 0x0F) {
            if (pos >= table || (d[pos] >> 4) != 0x1) return false;
            size_t size = size_t{1} << (d[pos] & 0x0F);
            if (size > 8 || pos + 1 + size > table) return false;
            items = readBigEndian(d.data() + pos + 1, size);
            pos += 1 + size;
        }
        // A dictionary has a key and a value reference per pair, so marker D3 means 6 references.
        // Testing items against table also rejects counts so large that doubling them wrapped
        // around.
        uint64_t refs = type == 0xD ? items * 2 : items;
        if (items > table || refs > (table - pos) / refSize) return false;
        out.reserve(refs);
        for (uint64_t r = 0; r < refs; ++r) {
            uint64_t child = readBigEndian(d.data() + pos + r * refSize, refSize);
            if (child >= count) return false;
            out.push_back(child);
        }
        return true;
    };
    // 0 unseen, 1 on the current path, 2 done.
    std::vector<uint8_t> state(count, 0);
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> kids;
        size_t next = 0;
    };
    // Holds the objects from the top down to the current one. An object is in state 1 exactly
    // while it is on this path, so meeting a 1 again means a cycle.
    std::vector<Frame> path;
    path.push_back({top, {}});
    state[top] = 1;
    if (!children(top, path.back().kids)) {
        why = "broken binary property list object";
        return false;
    }
    while (!path.empty()) {
        Frame& f = path.back();
        if (f.next == f.kids.size()) {
            state[f.object] = 2;
            path.pop_back();
            continue;
        }
        // Read from f before anything is pushed, because the push_back below may reallocate path
        // and leave f dangling. Finished kids are skipped, so an object shared by several parents
        // is walked once and not mistaken for a cycle.
        uint64_t kid = f.kids[f.next++];
        if (state[kid] == 2) continue;
        if (state[kid] == 1) {
            why = "binary property list refers to itself";
            return false;
        }
        if (path.size() >= static_cast<size_t>(kMaxPlistDepth)) {
            why = "property list nested too deep";
            return false;
        }
        state[kid] = 1;
        path.push_back({kid, {}});
        if (!children(kid, path.back().kids)) {
            why = "broken binary property list object";
            return false;
        }
    }
    return true;
}

std::string utf8(const char* p, uint64_t size) { return std::string(p ? p : "", p ? size : 0); }

// Whether an integer node holds a value beyond 2^63 (libplist keeps such
// values apart from negative ones internally but only says so in its XML).
bool isHugeUnsigned(plist_t node) {
    // The copy holds just this integer, so the search for a minus sign cannot hit another one. If
    // no XML comes out, the value is taken as negative.
    Node copy(plist_copy(node));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml) return false;
    bool negative = std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return !negative;
}

Json toJson(plist_t node, PropertyList::Typing typing) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b != 0;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // Above 2^63-1 the same 64 bits may stand for a negative number: 2^64-1 is either
            // itself or -1, and the node's XML form decides.
            if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return v;
            if (isHugeUnsigned(node)) return v;
            return static_cast<int64_t>(v);
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return v;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t size = 0;
            const char* p = plist_get_string_ptr(node, &size);
            return utf8(p, size);
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Fractions of negative times come back as a positive remainder
            // of the truncated seconds.
            double since2001 = sec < 0 ? sec - usec / 1e6 : sec + usec / 1e6;
            // For example, sec -1 with usec 250000 gives -1.25, and so 978307198.75 seconds since
            // 1970.
            double seconds = since2001 + kSince1970;
            if (typing == PropertyList::Typing::Tagged) return Json{{"$date", seconds}};
            return seconds;
        }
        case PLIST_DATA: {
            uint64_t size = 0;
            const char* p = plist_get_data_ptr(node, &size);
            std::string text = base64Encode(std::string_view(p ? p : "", p ? size : 0));
            if (typing == PropertyList::Typing::Tagged) return Json{{"$data", text}};
            return text;
        }
        case PLIST_UID: {
            uint64_t v = 0;
            // Wrapped whatever the typing, so that a UID stays distinct from an integer.
            plist_get_uid_val(node, &v);
            return Json{{"CF$UID", v}};
        }
        case PLIST_ARRAY: {
            Json out = Json::array();
            uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) out.push_back(toJson(plist_array_get_item(node, i), typing));
            return out;
        }
        case PLIST_DICT: {
            Json out = Json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return out;
            while (true) {
                char* key = nullptr;
                plist_t value = nullptr;
                // The key is a copy to be freed here, while value still belongs to node; a null
                // value marks the end.
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                out[key ? key : ""] = toJson(value, typing);
                std::free(key);
            }
            std::free(it);
            return out;
        }
        default:
            return nullptr;
    }
}

// A node for an unsigned value beyond 2^63: plist_new_uint would write it as
// a negative number, a parsed one keeps its sign.
plist_t hugeUnsignedNode(uint64_t v) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><integer>" +
                      std::to_string(v) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

// The root value has depth 0. An error deep inside ends the whole conversion, and the Node of each
// container still under construction frees what it holds so far.
Result<Node> fromJson(const Json& v, int depth) {
    if (depth > kMaxPlistDepth) return plistError(PlistError::Unwritable, "value nested too deep for a property list");
    switch (v.type()) {
        case Json::value_t::boolean:
            return Node(plist_new_bool(v.get<bool>() ? 1 : 0));
        case Json::value_t::number_integer:
            // The cast keeps the bits of a negative number: -1 goes in as 2^64-1, and toJson turns
            // it back into -1.
            return Node(plist_new_uint(static_cast<uint64_t>(v.get<int64_t>())));
        case Json::value_t::number_unsigned: {
            uint64_t u = v.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Node(plist_new_uint(u));
            plist_t node = hugeUnsignedNode(u);
            if (!node) return plistError(PlistError::Unwritable, "cannot write " + std::to_string(u));
            return Node(node);
        }
        case Json::value_t::number_float:
            return Node(plist_new_real(v.get<double>()));
        case Json::value_t::string:
            return Node(plist_new_string(v.get_ref<const std::string&>().c_str()));
        case Json::value_t::array: {
            Node array(plist_new_array());
            for (const auto& item : v) {
                auto child = fromJson(item, depth + 1);
                if (!child) return child.error();
                // release() hands the child to the array, which frees it from now on; keeping
                // ownership here too would free it twice.
                plist_array_append_item(array.get(), child->release());
            }
            return array;
        }
        case Json::value_t::object: {
            // A tag needs exactly one key and the expected value type; with a second key, or text
            // under "$date", the object is written as an ordinary dictionary.
            if (v.size() == 1) {
                auto date = v.find("$date");
                if (date != v.end() && date->is_number()) {
                    double since2001 = date->get<double>() - kSince1970;
                    // Checked before the casts, since converting an out-of-range double to int32_t
                    // is undefined. The upper bound is excluded so that the carry below still
                    // fits: whole is at most 2147483646.
                    if (!std::isfinite(since2001) || since2001 < std::numeric_limits<int32_t>::min() ||
                        since2001 >= std::numeric_limits<int32_t>::max())
                        return plistError(PlistError::Unwritable, "date out of the property-list range");
                    // floor keeps the fraction positive before 2001: -1.25 becomes whole -2 and
                    // usec 750000. A fraction such as 0.9999997 rounds to a full second, which is
                    // carried into whole.
                    double whole = std::floor(since2001);
                    auto usec = static_cast<int32_t>(std::llround((since2001 - whole) * 1e6));
                    if (usec >= 1000000) {
                        whole += 1;
                        usec = 0;
                    }
                    return Node(plist_new_date(static_cast<int32_t>(whole), usec));
                }
                auto data = v.find("$data");
                if (data != v.end() && data->is_string()) {
                    auto bytes = base64Decode(data->get_ref<const std::string&>());
                    if (!bytes) return plistError(PlistError::Unwritable, "broken Base64 in \"$data\"");
                    return Node(plist_new_data(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                }
            }
            Node dict(plist_new_dict());
            for (auto it = v.begin(); it != v.end(); ++it) {
                auto child = fromJson(it.value(), depth + 1);
                if (!child) return child.error();
                plist_dict_set_item(dict.get(), it.key().c_str(), child->release());
            }
            return dict;
        }
        case Json::value_t::null:
            return plistError(PlistError::Unwritable, "a property list cannot hold null");
        default:
            return plistError(PlistError::Unwritable, "value of a kind a property list cannot hold");
    }
}

// XML dates keep whole seconds; round rather than let libplist truncate.
void roundDates(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            double t = sec < 0 ? sec - usec / 1e6 : sec + usec / 1e6;
            // llround takes halves away from zero: 1.5 becomes 2 and -1.5 becomes -2.
            plist_set_date_val(node, static_cast<int32_t>(std::llround(t)), 0);
            break;
        }
        case PLIST_ARRAY:
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i) roundDates(plist_array_get_item(node, i));
            break;
        case PLIST_DICT: {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) break;
            while (true) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                std::free(key);
                if (!value) break;
                roundDates(value);
            }
            std::free(it);
            break;
        }
        default:
            break;
    }
}
}  // namespace

PropertyList::Format PropertyList::formatOf(const Data& bytes) {
    static const char magic[] = "bplist00";
    // Anything without these 8 bytes, shorter input included, is reported as Xml without a look at
    // its content.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), magic, 8) == 0) return Format::Binary;
    return Format::Xml;
}

Result<Json> PropertyList::propertyListWithData(const Data& bytes, Typing typing) {
    if (bytes.empty()) return plistError(PlistError::Empty, "empty property list");
    // libplist takes the length as uint32_t, so a larger size would be cut by the cast below.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return plistError(PlistError::Broken, "property list too large");
    if (formatOf(bytes) == Format::Binary) {
        std::string why;
        if (!binaryGraphOk(bytes, why)) return plistError(PlistError::Broken, why);
    } else if (!xmlDepthOk(bytes)) {
        return plistError(PlistError::Broken, "property list nested too deep");
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return plistError(PlistError::Broken, "broken property list");
    // Frees the tree on return, even if toJson throws; the Json holds copies and does not depend
    // on it.
    Node owner(root);
    return toJson(root, typing);
}

Result<Json> PropertyList::propertyListWithContentsOfFile(const fs::path& path, Typing typing) {
    auto bytes = readData(path);
    if (!bytes) return plistError(PlistError::Unreadable, "cannot read " + path.string());
    auto result = propertyListWithData(*bytes, typing);
    // Keeps the code, so callers can still tell the failures apart, and puts the file name before
    // the message.
    if (!result) return Error(kPlistErrorDomain, result.error().code, path.filename().string() + ": " + result.error().message);
    return result;
}

Result<Data> PropertyList::dataWithPropertyList(const Json& value, Format format) {
    auto node = fromJson(value, 0);
    if (!node) return node.error();
    char* out = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml) {
        // The binary branch skips this and keeps fractions of a second.
        roundDates(node->get());
        plist_to_xml(node->get(), &out, &length);
        if (!out) return plistError(PlistError::Unwritable, "cannot write XML property list");
        Data data(out, out + length);
        plist_to_xml_free(out);
        return data;
    }
    plist_to_bin(node->get(), &out, &length);
    if (!out) return plistError(PlistError::Unwritable, "cannot write binary property list");
    Data data(out, out + length);
    plist_to_bin_free(out);
    return data;
}

Status PropertyList::writePropertyList(const Json& value, const fs::path& path, Format format) {
    // The bytes are complete before the file is touched, so a value that cannot be converted
    // leaves an existing file as it was.
    auto data = dataWithPropertyList(value, format);
    if (!data) return data.error();
    return writeAtomically(path, *data);
}

}  // namespace core
