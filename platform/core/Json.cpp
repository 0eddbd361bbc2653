/*
 * Reads web API values leniently, and turns text into JSON values and back. Keyed reads go through
 * field(), which answers nullptr for whatever counts as missing, and the converters then turn that
 * nullptr into the caller's fallback. Parsing comes in two forms: one scans the brackets first and
 * then lets the library build the value, the other feeds the library's events through
 * BudgetedBuilder, which can stop midway. Both turn the library's exceptions into Error results.
 * The pointers and references handed out point into the caller's value or into shared empty
 * constants, so they last no longer than that value stays unchanged.
 */
#include "platform/core/Json.h"
#include "platform/core/JsonDepth.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace core {

namespace {
// One constant for the whole process, so objectValue() can return a reference even when it has
// found nothing.
const Json& emptyObject() {
    static const Json v = Json::object();
    return v;
}
const Json& emptyArray() {
    static const Json v = Json::array();
    return v;
}
}  // namespace

bool isMissing(const Json* value) {
    if (value == nullptr || value->is_null() || value->is_discarded()) return true;
    // The match is exact and an empty text is not missing, so toString() gives "" for it and not
    // the fallback.
    if (value->is_string()) return value->get_ref<const std::string&>() == "<null>";
    return false;
}

const Json* field(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    const Json* v = &*it;
    return isMissing(v) ? nullptr : v;
}

const Json* element(const Json& array, size_t index) {
    // The index is tested first because the library's const operator[] does not check the range
    // itself.
    if (!array.is_array() || index >= array.size()) return nullptr;
    const Json* v = &array[index];
    return isMissing(v) ? nullptr : v;
}

std::string toString(const Json* value, const std::string& fallback) {
    if (isMissing(value)) return fallback;
    if (value->is_string()) return value->get<std::string>();
    // Unsigned comes before integer because is_number_integer() is true for both; read as int64_t,
    // 18446744073709551615 would print as -1.
    if (value->is_number_unsigned()) return std::to_string(value->get<uint64_t>());
    if (value->is_number_integer()) return std::to_string(value->get<int64_t>());
    if (value->is_number_float()) {
        double d = value->get<double>();
        // A whole float prints like an integer, 3.0 as "3", where dump() would write "3.0". The
        // 1e15 bound keeps the cast exact; 2.5 and larger values take the library's text.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
        return value->dump();
    }
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    return fallback;
}

int64_t toInt(const Json* value, int64_t fallback) {
    if (isMissing(value)) return fallback;
    if (value->is_number_unsigned()) {
        uint64_t u = value->get<uint64_t>();
        // Values above the signed range stop at its maximum instead of wrapping to a negative
        // number.
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) {
        double d = value->get<double>();
        if (!std::isfinite(d)) return fallback;
        // Converting a double outside the int64_t range is undefined, so both ends are cut at
        // 9.2e18, a little inside 2^63 (about 9.223e18). In between, the cast drops the fraction:
        // -2.7 becomes -2.
        if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(s.c_str(), &end, 10);
        // A text without a leading number gives 0 and not the fallback: "abc" with fallback 7
        // reads as 0. Digits beyond the range saturate in strtoll.
        if (end == s.c_str()) return 0;
        return static_cast<int64_t>(v);
    }
    return fallback;
}

// Unlike toInt(), nothing is clamped here: a negative, too large or non-numeric value gives the
// fallback, since a changed id would name something else. Booleans give the fallback too.
uint64_t toId(const Json* value, uint64_t fallback) {
    if (isMissing(value)) return fallback;
    if (value->is_number_unsigned()) return value->get<uint64_t>();
    if (value->is_number_integer()) {
        int64_t v = value->get<int64_t>();
        return v < 0 ? fallback : static_cast<uint64_t>(v);
    }
    if (value->is_number_float()) {
        double d = value->get<double>();
        // 1.8e19 lies just under 2^64 (about 1.845e19), which keeps the cast below defined.
        if (!std::isfinite(d) || d < 0 || d >= 1.8e19) return fallback;
        return static_cast<uint64_t>(d);
    }
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        // A sign is refused as well, so "+5" gives the fallback, while " 12abc" reads as 12.
        if (i == s.size() || s[i] < '0' || s[i] > '9') return fallback;
        uint64_t v = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            uint64_t d = static_cast<uint64_t>(s[i] - '0');
            // Tested before multiplying, as unsigned arithmetic would wrap silently. With v =
            // 1844674407370955161 a next digit 5 still fits and gives the largest id; a 6 makes
            // the bound 1844674407370955160 and is refused.
            if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return fallback;  // overflow
            v = v * 10 + d;
        }
        return v;
    }
    return fallback;
}

double toDouble(const Json* value, double fallback) {
    if (isMissing(value)) return fallback;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // As in toInt(), a present but unreadable text gives zero, not the fallback; so does one
        // that overflows to infinity.
        if (end == s.c_str() || !std::isfinite(d)) return 0.0;
        return d;
    }
    return fallback;
}

bool toBool(const Json* value, bool fallback) {
    if (isMissing(value)) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string()) {
        for (char c : value->get_ref<const std::string&>()) {
            // Signs, blanks and zeros decide nothing, so the first other character does: "007" is
            // true through its 7, "0.5" is false through its point, and "000" runs out and is
            // false.
            if (c == ' ' || c == '\t' || c == '+' || c == '-' || c == '0') continue;
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        return false;
    }
    return fallback;
}

std::optional<std::string> optionalString(const Json& o, std::string_view k) {
    const Json* v = field(o, k);
    // An object or array under the key also counts as no text; an empty text is a value and comes
    // back as "".
    if (v == nullptr || !(v->is_string() || v->is_number() || v->is_boolean())) return std::nullopt;
    return toString(v);
}

// The reference points into `o` or to the shared empty object, so `o` must outlive it; do not pass
// a temporary and keep the result.
const Json& objectValue(const Json& o, std::string_view k) {
    const Json* v = field(o, k);
    return (v && v->is_object()) ? *v : emptyObject();
}

const Json& arrayValue(const Json& o, std::string_view k) {
    const Json* v = field(o, k);
    return (v && v->is_array()) ? *v : emptyArray();
}

bool hasKey(const Json& o, std::string_view k) { return field(o, k) != nullptr; }

namespace {

// The position of the first bracket nested deeper than maxDepth, if
// any. Brackets inside strings do not count; the text need not be valid
// (the parser judges that).
std::optional<size_t> tooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and the brackets after it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[[" stops at position 2; exactly maxDepth levels are accepted.
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth stops at 0, since stray closing brackets would otherwise lend extra levels
            // to the text that follows.
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<Json> parseJson(std::string_view text) { return parseJson(text, kMaxJsonDepth); }

Result<Json> parseJson(std::string_view text, int maxDepth) {
    // The scan runs before the parser, so a value that is too deep is not even built.
    if (auto at = tooDeepAt(text, maxDepth))
        return Error("core.json", 3840,
                     "JSON nested deeper than " + std::to_string(maxDepth) + " levels at byte " + std::to_string(*at));
    // The library reports some bad input through other exception kinds than
    // parse_error (a number beyond a double is out_of_range); none may escape.
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return Error("core.json", 3840, e.what());
    } catch (const std::exception& e) {
        return Error("core.json", 3840, std::string("cannot parse JSON: ") + e.what());
    }
}

namespace {

// Estimated heap bytes of a parsed value, as the library stores it (64-bit):
// a value with an array's spare room, an object's tree, an array's vector,
// an object member's tree node with its key, a text's own allocation.
constexpr uint64_t kValueCost = 32;
constexpr uint64_t kObjectCost = 64;
constexpr uint64_t kArrayCost = 48;
constexpr uint64_t kMemberCost = 96;
constexpr uint64_t kTextCost = 48;
// Texts this long or shorter live inside their string object.
constexpr size_t kShortText = 15;

// A text of 15 bytes adds nothing; one of 16 adds 16 + 1 + 16 = 33, so as a value it costs 32 + 48
// + 33 = 113.
uint64_t textCost(const Json::string_t& text) { return text.size() > kShortText ? text.size() + 1 + 16 : 0; }

// The library's own value builder with a budget in front: each event is
// counted before the value grows, and the first one past a bound stops the
// parse (the builder stops on a false answer).
class BudgetedBuilder {
public:
    // The false makes the library's builder answer false on a syntax error instead of throwing.
    BudgetedBuilder(Json& root, const JsonBudget& budget) : dom_(root, false), budget_(budget) {}

    bool null() { return take(kValueCost) && dom_.null(); }
    bool boolean(bool v) { return take(kValueCost) && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return take(kValueCost) && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return take(kValueCost) && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return take(kValueCost) && dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return take(kValueCost + kTextCost + textCost(v)) && dom_.string(v); }
    bool binary(Json::binary_t& v) { return take(kValueCost + kTextCost + v.size()) && dom_.binary(v); }
    bool start_object(std::size_t n) { return deeper() && take(kValueCost + kObjectCost) && dom_.start_object(n); }
    // A key is charged for memory but is not counted as a value: {"a":1} makes two values and 96 +
    // 96 + 32 = 224 bytes.
    bool key(Json::string_t& k) { return cost(kMemberCost + textCost(k)) && dom_.key(k); }
    bool end_object() {
        // Depth is the one count that goes back down; values and memory are totals over the whole
        // parse.
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && take(kValueCost + kArrayCost) && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        // The text is kept here because sax_parse() answers just a bool. A refusal already noted
        // is not overwritten.
        if (!refusal_) error_ = ex.what();
        return dom_.parse_error(position, token, ex);
    }

    const std::string& error() const { return error_; }
    bool refused() const { return refusal_; }

private:
    bool take(uint64_t bytes) {
        // The limit itself is allowed: with maxValues 2, [1] passes and [1,2] is refused at its
        // last number. A default JsonBudget has both limits at 0 and refuses even null.
        if (++values_ > budget_.maxValues)
            return refuse("more than " + std::to_string(budget_.maxValues) + " values");
        return cost(bytes);
    }
    bool cost(uint64_t bytes) {
        memory_ += bytes;
        if (memory_ > budget_.maxMemoryBytes)
            return refuse("more than " + std::to_string(budget_.maxMemoryBytes) + " bytes once parsed");
        return true;
    }
    bool deeper() {
        if (++depth_ > budget_.maxDepth)
            return refuse("nested deeper than " + std::to_string(budget_.maxDepth) + " levels");
        return true;
    }
    bool refuse(std::string why) {
        refusal_ = true;
        error_ = "JSON past its budget: " + std::move(why);
        return false;
    }

    // This type is in the library's detail namespace, outside its public interface, so check it
    // when updating the library.
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    // Held by reference: the caller's budget has to outlive the builder.
    const JsonBudget& budget_;
    uint64_t values_ = 0;
    uint64_t memory_ = 0;
    int depth_ = 0;
    bool refusal_ = false;
    std::string error_;
};

}  // namespace

Result<Json> parseJson(std::string_view text, const JsonBudget& budget) {
    Json value;
    bool ok = false;
    BudgetedBuilder builder(value, budget);
    // The library reports some bad input through exceptions even here; none may escape.
    try {
        // Trailing text after the value is an error too, because sax_parse() is strict by default.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        return Error("core.json", 3840, e.what());
    } catch (const std::exception& e) {
        return Error("core.json", 3840, std::string("cannot parse JSON: ") + e.what());
    }
    if (ok) return value;
    // A refusal gets its own code, so callers can tell an oversized answer from broken JSON.
    return Error("core.json", builder.refused() ? kJsonOverBudget : 3840,
                 builder.error().empty() ? std::string("cannot parse JSON") : builder.error());
}

// The replace handler turns broken UTF-8 into U+FFFD; the library's default would throw. The
// indent of -1 keeps everything on one line.
std::string toCompactJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string toPrettyJson(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace core
