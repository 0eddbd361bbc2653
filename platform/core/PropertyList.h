#pragma once
// Property lists (XML and binary) to and from JSON, over libplist.
//
// Reading maps dictionaries to JSON objects, arrays to arrays, strings,
// booleans, integers (signed, and unsigned beyond 2^63 exactly) and reals to
// their JSON kinds. Dates and data have no JSON kind:
//   Typing::Plain  (default) a date is a number, seconds since 1970; data is
//                  a Base64 text;
//   Typing::Tagged a date is {"$date": seconds since 1970}; data is
//                  {"$data": "<Base64>"}, so the value can be written back
//                  unchanged.
// Keyed-archive references (UIDs) read as {"CF$UID": n}.
//
// Writing takes the same JSON; a dictionary whose only key is "$date" (a
// number) or "$data" (Base64 text) is written as a date or data. JSON null has
// no property-list form and is an error. XML dates keep whole seconds only.
//
// Bad input (empty, truncated, garbage, nesting deeper than kMaxPlistDepth,
// cyclic binary objects) is an error, never a crash. Files read here are
// the app bundle's own data, so a broken one is reported, not moved.
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/core/Files.h"

using Json = nlohmann::json;

namespace core {

inline constexpr const char* kPlistErrorDomain = "core.plist";
inline constexpr int kMaxPlistDepth = 512;

// Error codes of the "core.plist" domain.
enum class PlistError {
    Empty = 1,       // no bytes
    Broken = 2,      // not a property list, truncated, too deep or cyclic
    Unwritable = 3,  // the JSON has no property-list form (null, bad "$data", ...)
    Unreadable = 4,  // the file cannot be read
};

class PropertyList {
public:
    enum class Format { Xml, Binary };
    enum class Typing { Plain, Tagged };

    // Either format, told apart by the content.
    static Result<Json> propertyListWithData(const Data& bytes, Typing typing = Typing::Plain);
    static Result<Json> propertyListWithContentsOfFile(const fs::path& path, Typing typing = Typing::Plain);

    static Result<Data> dataWithPropertyList(const Json& value, Format format);
    // Atomic: the previous file stays whole if anything fails.
    static Status writePropertyList(const Json& value, const fs::path& path, Format format);

    // Binary when the data starts with "bplist00", else XML (not validated).
    static Format formatOf(const Data& bytes);
};

}  // namespace core
