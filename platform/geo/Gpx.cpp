/*
 * Turns GPX text into a track and plays its points back through timed tasks on the main run loop.
 * XmlReader first builds a tree of all the elements; GpxTrack::parse then collects pointers to the
 * point elements in that tree and converts them one by one through readPoint. The first error at
 * any stage is returned in place of a track. GpxReplay works out every point's offset in its
 * constructor, and after start() each pushed point schedules the one after it. A replay must be
 * owned by a shared_ptr before start(), because its pending task holds a reference to it.
 */
#include "platform/geo/Gpx.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"

namespace geo {

namespace {

// Larger files are refused rather than read into memory.
constexpr size_t kMaxGpxBytes = 64u << 20;
// Deeper nesting than any GPX needs is refused (the reader recurses).
constexpr int kMaxDepth = 64;

core::Error gpxError(int code, std::string message) { return core::Error(kGpxErrorDomain, code, std::move(message)); }

// --- A small strict XML reader: elements, attributes, text, comments, CDATA,
// processing instructions and the five named plus numeric character
// references. No document type declarations (so no entity expansion).

struct XmlElement {
    std::string name;  // local name (prefix dropped)
    // Keys are local names, except that names starting with "xmlns" are kept whole.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    // Character data and CDATA directly inside this element, joined together; text of child
    // elements is not included. "12<!-- x -->34" gives "1234".
    std::string text;
    // Line of the element's '<', kept so that errors found after parsing can still name it.
    int line = 1;

    // The pointer refers into `attributes`, so it holds only while the element lives and the
    // vector is unchanged.
    const std::string* attribute(std::string_view n) const {
        for (const auto& [k, v] : attributes)
            if (k == n) return &v;
        return nullptr;
    }
    // Looks at direct children only and takes the first match; later children of the same name are
    // ignored.
    const XmlElement* child(std::string_view n) const {
        for (const auto& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
};

// Drops the namespace prefix without looking up its URI, so "x:ele" and "ele" are the same to the
// code that reads the tree.
std::string localName(const std::string& qualified) {
    auto colon = qualified.rfind(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// A cursor over the text: `pos_` is the next byte and `line_` its line. The bool methods return
// false once fail() has stored the reason in `error_`, and their callers stop at once, so
// document() returns the error of the first failure.
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : s_(text) {}

    core::Result<XmlElement> document() {
        // Skips a UTF-8 byte order mark, which would otherwise count as text before the root
        // element.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        if (!misc()) return error_;
        if (startsWith("<!DOCTYPE")) return fail("document type declarations are not accepted");
        if (!startsWith("<")) return fail(pos_ >= s_.size() ? "no root element" : "text before the root element");
        XmlElement root;
        // element() expects the cursor on the '<', which the test above has established.
        if (!element(root, 0)) return error_;
        if (!misc()) return error_;
        if (pos_ < s_.size()) return fail("content after the root element");
        return root;
    }

private:
    // substr throws when `pos_` is past the end, so the cursor must never go beyond size(); at
    // size() the view is empty and the test is simply false.
    bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }
    bool atEnd() const { return pos_ >= s_.size(); }

    // The line named is that of the cursor, so callers leave the cursor where the fault should be
    // reported. An unterminated comment is reported at the line where it opens.
    core::Error fail(const std::string& what) {
        error_ = gpxError(kGpxErrorMalformed, "Malformed GPX (line " + std::to_string(line_) + "): " + what);
        return error_;
    }

    // Counts newlines as it goes and stops at the end of the text. Any move that may cross a
    // newline has to come through here, or the line numbers in errors drift; name() can move
    // `pos_` itself because a name holds no newline.
    void advance(size_t n) {
        for (size_t i = 0; i < n && pos_ < s_.size(); ++i, ++pos_)
            if (s_[pos_] == '\n') ++line_;
    }

    void skipSpace() {
        while (!atEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) advance(1);
    }

    // Skips past `terminator`; false (with an error) when it never comes.
    bool skipPast(std::string_view terminator, const char* what) {
        auto at = s_.find(terminator, pos_);
        if (at == std::string_view::npos) {
            fail(std::string("unterminated ") + what);
            return false;
        }
        advance(at + terminator.size() - pos_);
        return true;
    }

    // Whitespace, comments and processing instructions (the XML declaration too).
    bool misc() {
        // One pass may uncover another comment or instruction, so this repeats until neither
        // follows. Reaching the end of the text counts as success.
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else {
                return true;
            }
        }
    }

    static bool nameChar(char c) {
        // Bytes from 0x80 up are accepted undecoded, so names with UTF-8 letters pass.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
               c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }

    bool name(std::string& out) {
        size_t start = pos_;
        while (!atEnd() && nameChar(s_[pos_])) ++pos_;
        // A name may contain digits, '-' and '.', but not start with one.
        if (pos_ == start || (s_[start] >= '0' && s_[start] <= '9') || s_[start] == '-' || s_[start] == '.') {
            fail("expected a name");
            return false;
        }
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    // Reads a character reference or one of the five named ones at '&'.
    bool reference(std::string& out) {
        auto semi = s_.find(';', pos_);
        // Limits the distance to the ';' so that a stray '&' does not pair with one far away. The
        // longest code point in plain hex, "&#x10FFFF;", has it 9 bytes on.
        if (semi == std::string_view::npos || semi - pos_ > 12) {
            fail("bad character reference");
            return false;
        }
        std::string_view ref = s_.substr(pos_ + 1, semi - pos_ - 1);
        if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "amp") out += '&';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x';
            std::string_view digits = ref.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // from_chars stops at the first character it can't use, so `end` must be checked to
            // refuse "&#12a;". Zero, surrogates and values above 0x10FFFF are refused too.
            // "&#x41;" passes with cp = 65 and appends "A".
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                fail("bad character reference");
                return false;
            }
            core::appendUtf8(out, static_cast<char32_t>(cp));
        } else {
            fail("unknown entity &" + std::string(ref) + ";");
            return false;
        }
        // Continues after the ';', so the decoded text is not read again: "&amp;lt;" becomes the
        // four characters "&lt;".
        advance(semi + 1 - pos_);
        return true;
    }

    bool attributeValue(std::string& out) {
        if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
            fail("attribute value without quotes");
            return false;
        }
        char quote = s_[pos_];
        advance(1);
        for (;;) {
            if (atEnd()) {
                fail("unterminated attribute value");
                return false;
            }
            char c = s_[pos_];
            // Only the quote that opened the value closes it; the other kind is ordinary text.
            if (c == quote) {
                advance(1);
                return true;
            }
            if (c == '<') {
                fail("'<' in an attribute value");
                return false;
            }
            if (c == '&') {
                if (!reference(out)) return false;
                continue;
            }
            out += c;
            advance(1);
        }
    }

    bool element(XmlElement& el, int depth) {
        // The root has depth 0, so 65 nested levels are read and the next one is refused before
        // the recursion can exhaust the stack.
        if (depth > kMaxDepth) {
            fail("elements nested too deeply");
            return false;
        }
        el.line = line_;
        advance(1);  // '<'
        std::string qualified;
        if (!name(qualified)) return false;
        el.name = localName(qualified);
        for (;;) {
            // Remembers the position before the whitespace; if nothing was skipped and the tag
            // does not end here, two attributes touch, as in a="1"b="2".
            size_t before = pos_;
            skipSpace();
            if (atEnd()) {
                fail("unterminated start tag <" + qualified + ">");
                return false;
            }
            if (startsWith("/>")) {
                advance(2);
                return true;
            }
            if (s_[pos_] == '>') {
                advance(1);
                break;
            }
            if (pos_ == before) {
                fail("expected whitespace between attributes");
                return false;
            }
            std::string attr;
            if (!name(attr)) return false;
            skipSpace();
            if (atEnd() || s_[pos_] != '=') {
                fail("attribute " + attr + " without a value");
                return false;
            }
            advance(1);
            skipSpace();
            std::string value;
            if (!attributeValue(value)) return false;
            // Namespace declarations keep their full name so that xmlns:lat does not clash with
            // lat. Other attributes lose their prefix, so a:lat and lat in one tag count as given
            // twice.
            std::string local = attr.rfind("xmlns", 0) == 0 ? attr : localName(attr);
            if (el.attribute(local)) {
                fail("attribute " + attr + " given twice");
                return false;
            }
            el.attributes.emplace_back(std::move(local), std::move(value));
        }
        // Content up to the matching end tag.
        for (;;) {
            // In the branches below, "<!--" and "<![CDATA[" must be tested before the general
            // "<!", which matches both.
            if (atEnd()) {
                fail("element <" + qualified + "> is not closed");
                return false;
            }
            char c = s_[pos_];
            if (c == '&') {
                if (!reference(el.text)) return false;
            } else if (c != '<') {
                el.text += c;
                advance(1);
            } else if (startsWith("</")) {
                advance(2);
                std::string closing;
                if (!name(closing)) return false;
                skipSpace();
                // Compares the names with their prefixes: <a:x> closed by </x> is an error
                // although the local names agree.
                if (closing != qualified || atEnd() || s_[pos_] != '>') {
                    fail("<" + qualified + "> closed by </" + closing + ">");
                    return false;
                }
                advance(1);
                return true;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (startsWith("<![CDATA[")) {
                advance(9);
                auto end = s_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    fail("unterminated CDATA section");
                    return false;
                }
                // CDATA is copied as it stands; an '&' in it does not start a reference.
                el.text.append(s_.substr(pos_, end - pos_));
                advance(end + 3 - pos_);
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (startsWith("<!")) {
                fail("unexpected declaration inside an element");
                return false;
            } else {
                // The child is filled in place. The reference stays valid through the recursion
                // because nothing else is added to this element's children until it returns.
                el.children.emplace_back();
                if (!element(el.children.back(), depth + 1)) return false;
            }
        }
    }

    // Not owned: the text must outlive the reader. The elements copy what they keep, so the
    // finished tree does not depend on it.
    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
    core::Error error_;
};

// Returns a view into the same text, empty when there is nothing but whitespace.
std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    // from_chars does not accept a leading '+', so it is removed first.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be used up, so "12m" is refused. from_chars also reads "inf" and
    // "nan", hence the isfinite test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from March, which puts the leap day at the end of the year. January and
    // February belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years as well: y = -1 gives era -1, which keeps `yoe` within
    // 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 May gives (153 * 2 + 2) / 5 + 0 = 61, the days of
    // March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// "2014-05-01T10:00:00Z", with optional fractional seconds and a zone
// offset ("+08:00", "+0800"); no zone means UTC, as GPX times are.
std::optional<core::Date> isoTime(std::string_view text) {
    text = trimmed(text);
    // Reads exactly `n` digits at a fixed place; a short text or any other character gives
    // nullopt.
    auto digits = [&](size_t at, size_t n) -> std::optional<int> {
        if (at + n > text.size()) return std::nullopt;
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2),
         se = digits(17, 2);
    // The digit fields are tested first: once `se` exists the text has at least 19 characters, so
    // the separators can be indexed.
    if (!y || !mo || !d || !h || !mi || !se || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February passes with 29 here and the leap year is checked below. Second 60 is allowed for
    // leap seconds and falls on the start of the next minute.
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > kDaysInMonth[*mo - 1] || *h > 23 || *mi > 59 || *se > 60)
        return std::nullopt;
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    if (*mo == 2 && *d == 29 && !leap) return std::nullopt;
    double seconds = static_cast<double>(daysFromCivil(*y, static_cast<unsigned>(*mo), static_cast<unsigned>(*d))) *
                         86400.0 +
                     *h * 3600.0 + *mi * 60.0 + *se;
    size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        size_t start = ++at;
        double scale = 0.1;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Each digit adds a tenth of the weight of the one before: ".25" adds 2 * 0.1 + 5 *
            // 0.01. A dot without digits is refused.
            seconds += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    if (at == text.size()) return core::Date(seconds);
    if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) return core::Date(seconds);
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    const int sign = text[at] == '+' ? 1 : -1;
    auto oh = digits(at + 1, 2);
    size_t mAt = at + 3;
    if (mAt < text.size() && text[mAt] == ':') ++mAt;
    auto om = digits(mAt, 2);
    // The minutes must end the text, so "+08" alone and anything after the offset are refused.
    if (!oh || !om || mAt + 2 != text.size() || *oh > 23 || *om > 59) return std::nullopt;
    // A zone ahead of UTC is subtracted: 10:00 at "+08:00" is 02:00 UTC, 28800 seconds less.
    return core::Date(seconds - sign * (*oh * 3600.0 + *om * 60.0));
}

// `index` counts from 0 over all the segments together; messages show it from 1.
core::Result<GpxPoint> readPoint(const XmlElement& el, size_t index) {
    auto bad = [&](const std::string& what) {
        return gpxError(kGpxErrorBadPoint, "Bad GPX point " + std::to_string(index + 1) + " (line " +
                                               std::to_string(el.line) + "): " + what);
    };
    const std::string* lat = el.attribute("lat");
    const std::string* lon = el.attribute("lon");
    if (!lat || !lon) return bad("lat and lon are required");
    auto la = number(*lat), lo = number(*lon);
    if (!la || !lo) return bad("lat and lon must be numbers");
    if (*la < -90 || *la > 90 || *lo < -180 || *lo > 180) return bad("lat or lon out of range");
    GpxPoint p;
    p.coordinate = {*la, *lo};
    // A missing tag is fine and leaves `out` empty, but a tag that is present must hold a number,
    // so an empty <ele/> is an error.
    auto optionalNumber = [&](const char* tag, std::optional<double>& out) -> bool {
        const XmlElement* c = el.child(tag);
        if (!c) return true;
        out = number(c->text);
        return out.has_value();
    };
    if (!optionalNumber("ele", p.elevation)) return bad("<ele> is not a number");
    if (!optionalNumber("speed", p.speed)) return bad("<speed> is not a number");
    if (!optionalNumber("course", p.course)) return bad("<course> is not a number");
    if (const XmlElement* t = el.child("time")) {
        p.time = isoTime(t->text);
        if (!p.time) return bad("<time> is not an ISO 8601 time");
    }
    return p;
}

// A missing child and a blank one both give an empty string, which lets parse() go on to the next
// place a name may be.
std::string childText(const XmlElement& el, const char* tag) {
    const XmlElement* c = el.child(tag);
    return c ? std::string(trimmed(c->text)) : std::string();
}

// Bearing in degrees (0..360) from a to b.
double bearing(Coordinate a, Coordinate b) {
    const double k = M_PI / 180.0;
    const double y = std::sin((b.longitude - a.longitude) * k) * std::cos(b.latitude * k);
    const double x = std::cos(a.latitude * k) * std::sin(b.latitude * k) -
                     std::sin(a.latitude * k) * std::cos(b.latitude * k) * std::cos((b.longitude - a.longitude) * k);
    // atan2 gives -180..180 with north at 0 and east positive; negative angles are turned into
    // 0..360, so due west goes from -90 to 270.
    double deg = std::atan2(y, x) / k;
    return deg < 0 ? deg + 360 : deg;
}

}  // namespace

core::Result<GpxTrack> GpxTrack::parse(std::string_view text) {
    // load() checks the file size before reading; this covers text passed in directly.
    if (text.size() > kMaxGpxBytes) return gpxError(kGpxErrorUnreadable, "GPX file is too large");
    auto doc = XmlReader(text).document();
    if (!doc) return doc.error();
    const XmlElement& root = *doc;
    if (root.name != "gpx") return gpxError(kGpxErrorNotGpx, "Not a GPX document: the root element is <" + root.name + ">");

    GpxTrack track;
    // These point into the tree held by `doc`, which must stay alive and unchanged until the
    // points are converted.
    std::vector<const XmlElement*> points;
    for (const auto& trk : root.children) {
        if (trk.name != "trk") continue;
        // Takes the first name that is not blank, even from a track without points.
        if (track.name.empty()) track.name = childText(trk, "name");
        for (const auto& seg : trk.children) {
            if (seg.name != "trkseg") continue;
            for (const auto& pt : seg.children)
                if (pt.name == "trkpt") points.push_back(&pt);
        }
    }
    // Routes are used when the tracks gave no points, which includes a <trk> that is present but
    // empty.
    if (points.empty()) {
        for (const auto& rte : root.children) {
            if (rte.name != "rte") continue;
            if (track.name.empty()) track.name = childText(rte, "name");
            for (const auto& pt : rte.children)
                if (pt.name == "rtept") points.push_back(&pt);
        }
    }
    if (track.name.empty()) {
        if (const XmlElement* meta = root.child("metadata")) track.name = childText(*meta, "name");
        if (track.name.empty()) track.name = childText(root, "name");  // GPX 1.0 keeps it on the root
    }
    if (points.empty()) return gpxError(kGpxErrorNoPoints, "GPX file has no track or route points");

    // Time of the last point that had one. It carries over points without a time, so 10:00, none,
    // 09:59 is still refused; equal times pass.
    std::optional<core::Date> lastTime;
    for (size_t i = 0; i < points.size(); ++i) {
        auto p = readPoint(*points[i], i);
        if (!p) return p.error();
        if (p->time) {
            if (lastTime && *p->time < *lastTime)
                return gpxError(kGpxErrorBadPoint, "Bad GPX point " + std::to_string(i + 1) + " (line " +
                                                       std::to_string(points[i]->line) +
                                                       "): its time is earlier than the point before");
            lastTime = p->time;
        }
        track.points.push_back(*p);
    }
    return track;
}

core::Result<GpxTrack> GpxTrack::load(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // A failed size query is not reported here; readText then decides whether the file can be
    // read.
    if (!ec && size > kMaxGpxBytes) return gpxError(kGpxErrorUnreadable, "GPX file is too large: " + path.string());
    auto text = core::readText(path);
    if (!text) return gpxError(kGpxErrorUnreadable, "Cannot read GPX file " + path.string());
    return parse(*text);
}

GpxReplay::GpxReplay(GpxTrack track, GpxReplayOptions options) : track_(std::move(track)), options_(options) {
    // NaN passes the comparisons in these three tests, so isfinite is needed to catch it. A zero
    // rate would divide by zero below.
    if (options_.rate <= 0 || !std::isfinite(options_.rate)) options_.rate = 1;
    if (options_.interval < 0 || !std::isfinite(options_.interval)) options_.interval = 1;
    if (options_.startDelay < 0 || !std::isfinite(options_.startDelay)) options_.startDelay = 0;
    double at = options_.startDelay;
    for (size_t i = 0; i < track_.points.size(); ++i) {
        if (i > 0) {
            const auto& a = track_.points[i - 1];
            const auto& b = track_.points[i];
            // With rate 2, interval 1 and no start delay, points at 10:00:00, 10:00:10 and one
            // without a time get the offsets 0, 5 and 5.5.
            double step = (a.time && b.time) ? b.time->timeIntervalSinceDate(*a.time) : options_.interval;
            at += step / options_.rate;
        }
        offsets_.push_back(at);
    }
}

// A pending point's task owns the replay, so there is nothing to cancel here.
GpxReplay::~GpxReplay() = default;

Location GpxReplay::locationForPoint(size_t i, core::Date at) const {
    // at() throws std::out_of_range for an index past the last point.
    const GpxPoint& p = track_.points.at(i);
    // The fix is dated `at`, not with the time recorded in the track.
    Location fix(p.coordinate, options_.horizontalAccuracy, at);
    if (p.elevation) {
        fix.altitude = *p.elevation;
        fix.verticalAccuracy = options_.horizontalAccuracy;
    }
    if (p.speed) fix.speed = *p.speed;
    if (p.course) fix.course = *p.course;
    // Missing course and speed are derived from the point directly before. The first point has
    // none, so it keeps the defaults of Location unless the file gives values.
    if (i > 0) {
        const GpxPoint& prev = track_.points[i - 1];
        // Two equal positions have no direction between them, so the course is then left alone.
        if (!p.course && prev.coordinate != p.coordinate) fix.course = bearing(prev.coordinate, p.coordinate);
        if (!p.speed && prev.time && p.time) {
            double dt = p.time->timeIntervalSinceDate(*prev.time);
            // Equal times would divide by zero. The speed is that of the recording: 20 m in 10 s
            // gives 2 m/s whatever the replay rate.
            if (dt > 0) fix.speed = distanceBetween(prev.coordinate, p.coordinate) / dt;
        }
    }
    return fix;
}

void GpxReplay::start(std::function<void(const Location&)> push) {
    push_ = std::move(push);
    // An empty track is finished at once; nothing is scheduled and `finished` is not called.
    if (track_.points.empty()) {
        finished_ = true;
        return;
    }
    scheduleNext(offsets_[0]);
}

void GpxReplay::cancel() {
    // While a push callback runs, `pending_` is already 0, so this flag is what stops pushNext()
    // from scheduling another point.
    cancelled_ = true;
    // The cancelled task may hold the last reference; it must not die inside the loop's lock.
    auto keep = weak_from_this().lock();
    if (pending_) core::RunLoop::main().cancel(pending_);
    pending_ = 0;
}

void GpxReplay::scheduleNext(double delay) {
    // The pending task keeps the replay alive, so callers may drop it.
    auto self = shared_from_this();
    pending_ = core::dispatchAfter(delay, [self] {
        // This task is no longer pending; clearing its id keeps a later cancel() from using an id
        // that has already run.
        self->pending_ = 0;
        self->pushNext();
    });
}

void GpxReplay::pushNext() {
    if (cancelled_ || next_ >= track_.points.size()) return;
    // Moves on before the push, so deliveredCount() called from the callback already includes this
    // point.
    const size_t i = next_++;
    if (push_) push_(locationForPoint(i, core::Date::now()));
    // The callback may have called cancel(), so the flag is read again before anything is
    // scheduled or finished.
    if (cancelled_) return;
    if (next_ < track_.points.size()) {
        // Offsets count from start(), so the delay is the difference: offsets 0, 5 and 5.5 give
        // delays of 5 and 0.5.
        scheduleNext(offsets_[next_] - offsets_[i]);
    } else {
        finished_ = true;
        if (finished) {
            // Moved out and cleared before the call, so it runs once, and the callback may set
            // `finished` anew without destroying the function being run.
            auto done = std::move(finished);
            finished = nullptr;
            done();
        }
    }
}

}  // namespace geo
