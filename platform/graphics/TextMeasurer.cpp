/*
 * Turns styled text into measured lines and a total size, and fonts into metrics. The sizing and
 * layout calls all pass through cachedLayout, which cleans the constraint, builds a key and runs
 * computeLayout only on a miss; metrics does the same with computeMetrics. One backend lays text
 * out with Pango over a private font set, the other does plain arithmetic on code points. Three
 * kinds of lock keep shared state apart: one for the installed measurer, one in each measurer for
 * its caches, and the Pango lock, which is taken only while no cache lock is held.
 */
#include "platform/graphics/TextMeasurer.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "platform/core/Reset.h"
#include "platform/graphics/CjkWords.h"
#include "platform/graphics/TextInternal.h"

// The private font set lives as long as the process, and fontconfig keeps
// its pattern caches to the end: not leaks of ours. The web engine's script
// engine (JavaScriptCore, loaded with a web view) keeps small blocks
// of its own, allocated inside it with none of our frames on their stacks,
// that its garbage-collected heap still points to at exit: the leak checker
// does not read that heap, which the engine maps itself. The leak checker of
// sanitizer builds reads this hook.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif

namespace gfx {

// ---------------------------------------------------------------- helpers

std::string plainText(const AttributedText& runs) {
    // Runs are joined with nothing between them, so the result is empty exactly when every run is
    // empty.
    std::string s;
    for (auto& r : runs) s += r.text;
    return s;
}

namespace text {

// A coarse range test that the fixed measurer uses both for a character's width and for break
// points. U+4E2D lies in 0x4E00 to 0x9FFF and is wide; U+303F falls in the gap between two ranges
// and is narrow.
bool isWideCodePoint(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Never fails: each byte that cannot start a valid sequence becomes one U+FFFD. The bytes E4 B8 41
// give two replacements and then 'A', since E4 promises three bytes and the third is no
// continuation byte.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x80 matches no case and gets 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point allowed for each length, indexed by `len`. It rejects overlong
        // forms: C0 80 decodes to 0, which is below 0x80.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Step over one byte, not `len`, so that a good character right behind a broken lead
            // byte is still read.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Does no checking of its own: it relies on code points like those decodeUtf8 yields, with no
// surrogates and nothing above 0x10FFFF. U+20AC becomes E2 82 AC.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Plain ASCII without NUL comes back as it is. Anything else makes a round trip through code
// points, which turns broken bytes into U+FFFD and drops NULs. The length can change, so byte
// offsets must be taken from the result and not from the input.
std::string sanitize(const std::string& s) {
    bool clean = std::all_of(s.begin(), s.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
    if (clean) return s;
    auto cps = decodeUtf8(s);
    cps.erase(std::remove(cps.begin(), cps.end(), U'\0'), cps.end());
    return encodeUtf8(cps);
}

// Not recursive: computeMetrics and computeLayout take it once, and the helpers they call must not
// lock it again.
std::mutex& pangoMutex() {
    static std::mutex m;
    return m;
}

// Only the faces of the two font packages, so that no other installed font
// changes a measurement.
void* privateFontConfig() {
    // Built once, on first use. Font files that are missing or cannot be added are skipped; if
    // none is left the result is null, and fontMap() then leaves its map with the configuration it
    // already has.
    static FcConfig* config = [] {
        const char* dir = "/usr/share/fonts/truetype/";
        const char* files[] = {"dejavu/DejaVuSans.ttf",      "dejavu/DejaVuSans-Bold.ttf",
                               "dejavu/DejaVuSansMono.ttf",  "dejavu/DejaVuSansMono-Bold.ttf",
                               "dejavu/DejaVuSerif.ttf",     "dejavu/DejaVuSerif-Bold.ttf",
                               "wqy/wqy-microhei.ttc"};
        // An empty configuration, so it knows just the files added below and none of the system's
        // font directories.
        FcConfig* c = FcConfigCreate();
        int added = 0;
        for (auto f : files) {
            std::string path = std::string(dir) + f;
            if (std::filesystem::exists(path) &&
                FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(path.c_str())))
                ++added;
        }
        if (added == 0) {
            FcConfigDestroy(c);
            return static_cast<FcConfig*>(nullptr);
        }
        return c;
    }();
    return config;
}

PangoFontMap* fontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!m) m = pango_cairo_font_map_new();
        // Only a fontconfig-based map can take the private set, and the fallback map above may be
        // of another kind, hence the type check before the cast.
        if (auto* config = static_cast<FcConfig*>(privateFontConfig()); config && PANGO_IS_FC_FONT_MAP(m))
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        return m;
    }();
    return map;
}

PangoContext* newContext() {
    PangoContext* ctx = pango_font_map_create_context(fontMap());
    cairo_font_options_t* opts = cairo_font_options_create();
    // With metric hinting off and glyph positions not rounded, advances stay fractional, so widths
    // grow evenly with the font size instead of jumping by whole pixels.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    // A fixed language, so that the locale of the process has no say in font choice or line
    // breaking.
    pango_context_set_language(ctx, pango_language_from_string("en"));
    return ctx;
}

PangoFontDescription* newFontDescription(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.familyName().c_str());
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    // An absolute size is in device units and is not scaled by resolution. Set as points, a 12
    // point font at 96 dpi would come out 16 units high.
    pango_font_description_set_absolute_size(d, font.pointSize() * PANGO_SCALE);
    return d;
}

namespace {

// Converts to Pango's integer units, 1024 to one: 100.5 becomes 102912. The upper cap keeps a huge
// width from overflowing the int. Callers test for finite values first.
int toPango(double v) { return static_cast<int>(std::min(v * PANGO_SCALE, static_cast<double>(INT_MAX / 2))); }

// Reads the lines back from a finished layout, replacing whatever `result` held, so it can run
// again after the layout changes. `full` must be the very string given to the layout, since the
// line offsets are bytes into it. Line text is cut from that string, so an ellipsis Pango adds
// shows in the width but not in the text.
void collectLines(PangoLayout* layout, const std::string& full, TextLayoutResult* result) {
    result->lines.clear();
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    double width = 0, bottom = 0;
    // A new iterator already stands on the first line, and even an empty layout has one, so the
    // body runs before the first advance.
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        TextLine tl;
        size_t start = static_cast<size_t>(std::max(0, line->start_index));
        size_t len = static_cast<size_t>(std::max(0, line->length));
        // substr throws when the start lies beyond the end. For "a\n" the second line starts at 2,
        // the size of the string, and its text stays empty.
        if (start < full.size()) tl.text = full.substr(start, std::min(len, full.size() - start));
        tl.width = static_cast<double>(logical.width) / PANGO_SCALE;
        tl.top = static_cast<double>(logical.y) / PANGO_SCALE;
        tl.height = static_cast<double>(logical.height) / PANGO_SCALE;
        width = std::max(width, tl.width);
        bottom = std::max(bottom, tl.top + tl.height);
        result->lines.push_back(std::move(tl));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    result->size = {width, bottom};
}

bool isTruncating(LineBreakMode m) {
    return m == LineBreakMode::TruncateHead || m == LineBreakMode::TruncateMiddle || m == LineBreakMode::TruncateTail;
}

}  // namespace

// Joins the runs into one string with attributes over byte ranges, lays it out without limits on
// the line count, and only then decides whether lines must go. In the truncating modes a second
// pass adds the ellipsis. In the other modes only `result` is shortened: the returned layout still
// holds every line, so whoever draws it must go by the lines in `result`.
PangoLayout* buildLayout(PangoContext* context, const LayoutRequest& req, TextLayoutResult* result) {
    std::string full;
    PangoAttrList* attrs = pango_attr_list_new();
    for (auto& run : *req.runs) {
        std::string s = sanitize(run.text);
        // Attribute ranges are bytes of the sanitized text, not characters. After a first run "né"
        // the next one starts at 3, because é takes two bytes.
        auto start = static_cast<guint>(full.size());
        full += s;
        auto end = static_cast<guint>(full.size());
        if (run.font) {
            PangoFontDescription* d = newFontDescription(*run.font);
            PangoAttribute* a = pango_attr_font_desc_new(d);
            // The attribute keeps its own copy of the description, so this one can go at once. The
            // attribute itself belongs to the list after the insert.
            pango_font_description_free(d);
            a->start_index = start, a->end_index = end;
            pango_attr_list_insert(attrs, a);
        }
        if (run.baselineOffset && std::isfinite(*run.baselineOffset)) {
            PangoAttribute* a = pango_attr_rise_new(toPango(*run.baselineOffset));
            a->start_index = start, a->end_index = end;
            pango_attr_list_insert(attrs, a);
        }
        // A run's own colour; runs without one take the drawing's.
        if (run.color) {
            const Color& c = *run.color;
            // Pango colours have 16 bits a channel. Multiplying by 257 maps the full 8-bit range
            // onto it exactly: 255 becomes 65535 and 0 stays 0.
            PangoAttribute* fg = pango_attr_foreground_new(static_cast<guint16>(c.red8() * 257),
                                                           static_cast<guint16>(c.green8() * 257),
                                                           static_cast<guint16>(c.blue8() * 257));
            fg->start_index = start, fg->end_index = end;
            pango_attr_list_insert(attrs, fg);
            // The foreground colour attribute carries no alpha, so opacity needs an attribute of
            // its own over the same range.
            PangoAttribute* alpha = pango_attr_foreground_alpha_new(static_cast<guint16>(c.alpha8() * 257));
            alpha->start_index = start, alpha->end_index = end;
            pango_attr_list_insert(attrs, alpha);
        }
    }
    // Lines break as the platform breaks them: no hyphens inserted.
    PangoAttribute* noHyphens = pango_attr_insert_hyphens_new(FALSE);
    noHyphens->start_index = 0;
    noHyphens->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
    pango_attr_list_insert(attrs, noHyphens);
    // Pango knows no Chinese words: by its rules alone a line may end inside
    // one (before a quotation mark, which holds to what follows it, say).
    if (req.mode != LineBreakMode::CharWrap) {
        for (const auto& [from, to] : ideographicWords(full)) {
            PangoAttribute* whole = pango_attr_allow_breaks_new(FALSE);
            whole->start_index = static_cast<guint>(from), whole->end_index = static_cast<guint>(to);
            pango_attr_list_insert(attrs, whole);
        }
    }
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = newFontDescription(*req.defaultFont);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, full.c_str(), static_cast<int>(full.size()));
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list, so ours is dropped here.
    pango_attr_list_unref(attrs);

    double w = req.constraint.width, h = req.constraint.height;
    // Zero, negative, infinite and NaN limits all mean no limit; the layout then keeps its default
    // of no set width and breaks at newlines only.
    bool widthLimited = std::isfinite(w) && w > 0;
    bool heightLimited = std::isfinite(h) && h > 0;
    if (widthLimited) pango_layout_set_width(layout, toPango(w));
    // WORD_CHAR breaks between words, but still splits a word that is wider than the whole line.
    pango_layout_set_wrap(layout, req.mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (req.alignment) {
        case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case TextAlignment::Justified: pango_layout_set_justify(layout, TRUE); break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }

    // First pass, without an ellipsis: it tells how many lines the text needs and where each one
    // ends.
    collectLines(layout, full, result);
    size_t maxLines = req.numberOfLines > 0 ? static_cast<size_t>(req.numberOfLines) : SIZE_MAX;
    if (heightLimited) {
        size_t fit = 0;
        for (auto& l : result->lines) {
            if (l.top + l.height > h + 0.001) break;
            ++fit;
        }
        // One line is kept even when the height is less than a line, so `maxLines` is at least 1
        // and the index maxLines - 1 below is valid.
        maxLines = std::min(maxLines, std::max<size_t>(fit, 1));
    }
    result->truncated = false;
    if (result->lines.size() <= maxLines) return layout;

    result->truncated = true;
    const TextLine& last = result->lines[maxLines - 1];
    // Must be read before the second collectLines: that call clears result->lines, and `last`
    // refers into it.
    double keepHeight = last.top + last.height;
    // Pango shortens lines only in a layout that has a width, so without one the surplus lines are
    // simply dropped below.
    if (isTruncating(req.mode) && widthLimited) {
        pango_layout_set_ellipsize(layout, req.mode == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                                           : req.mode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                       : PANGO_ELLIPSIZE_END);
        // Within one paragraph a line count is exact; across paragraphs only
        // a height can say where to stop.
        bool oneParagraph = full.find_first_of("\n\r") == std::string::npos;
        // A negative height is a number of lines for each paragraph, a positive one a height in
        // Pango units. With two paragraphs, -2 could show up to four lines, so there the bottom of
        // the last kept line is used.
        pango_layout_set_height(layout, oneParagraph ? -static_cast<int>(std::min<size_t>(maxLines, INT_MAX)) : toPango(keepHeight));
        collectLines(layout, full, result);
    }
    if (result->lines.size() > maxLines) result->lines.resize(maxLines);
    double width = 0, bottom = 0;
    // Measured again over the kept lines, since the widest line may be among those dropped.
    for (auto& l : result->lines) width = std::max(width, l.width), bottom = std::max(bottom, l.top + l.height);
    result->size = {width, bottom};
    return layout;
}

}  // namespace text

// ---------------------------------------------------------------- base

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<TextMeasurer> measurer;
};

Installed& installed() {
    static Installed s;
    // Registers the hook once, on first use. The hook itself comes back to installed(), so it must
    // not run until this initialiser has finished.
    static bool registered = [] {
        core::registerResetHook([] { TextMeasurer::install(nullptr); });
        return true;
    }();
    (void)registered;
    return s;
}

// One instance for the whole process. Its caches therefore survive while another measurer is
// installed and are still there when it returns.
std::shared_ptr<TextMeasurer> pangoMeasurer() {
    static std::shared_ptr<TextMeasurer> m = std::make_shared<PangoTextMeasurer>();
    return m;
}

// Limit on stored layouts. When it is reached the whole map is emptied; there is no order of
// eviction.
constexpr size_t kMaxCacheEntries = 50000;

// Everything that can change a layout must go into this key, so a new run attribute that moves or
// resizes text has to be added here. Colour is left out, and texts that differ only in colour
// share an entry. The separators keep the runs "ab", "c" apart from "a", "bc".
std::string layoutKey(const AttributedText& text, const Font& font, Size c, LineBreakMode mode, int lines) {
    std::string key;
    key.reserve(96);
    for (auto& r : text) {
        key.append(r.text);
        key.push_back('\x1f');
        if (r.font) key.append(r.font->cacheKey());
        if (r.baselineOffset) {
            key.push_back('^');
            key.append(std::to_string(*r.baselineOffset));
        }
        key.push_back('\x1e');
    }
    key.append(font.cacheKey());
    char tail[96];
    // 17 significant digits identify a double exactly, so two constraints that differ in the last
    // bit get separate entries. The longest possible tail is about 75 characters and fits the
    // buffer.
    std::snprintf(tail, sizeof tail, "|%.17gx%.17g|%d|%d", c.width, c.height, static_cast<int>(mode), lines);
    key.append(tail);
    return key;
}

// Brings every way of saying "no limit" (zero, negative, infinite, NaN) to 0. Such calls then
// share one cache entry, and computeLayout need only test for a value above 0.
Size normalizedConstraint(Size c) {
    auto f = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    return {f(c.width), f(c.height)};
}

}  // namespace

TextMeasurer::~TextMeasurer() = default;

// The reference does not keep the measurer alive. Code that may overlap with install() should hold
// the pointer from currentShared() instead.
TextMeasurer& TextMeasurer::current() { return *currentShared(); }

std::shared_ptr<TextMeasurer> TextMeasurer::currentShared() {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    if (!s.measurer) s.measurer = pangoMeasurer();
    return s.measurer;
}

// Null brings back the Pango measurer, so there is always one installed. Holders of the previous
// pointer can go on using it.
void TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
    auto& s = installed();
    std::lock_guard lock(s.mutex);
    s.measurer = measurer ? std::move(measurer) : pangoMeasurer();
}

FontMetrics TextMeasurer::metrics(const Font& font) {
    std::string key = font.cacheKey();
    {
        std::lock_guard lock(mutex_);
        auto it = metrics_.find(key);
        if (it != metrics_.end()) return it->second;
    }
    // Computed with the cache unlocked, so a slow font does not hold up other lookups. Two threads
    // may do the same work at once; the later store then replaces an equal value.
    FontMetrics m = computeMetrics(font);
    std::lock_guard lock(mutex_);
    metrics_[key] = m;
    return m;
}

TextLayoutResult TextMeasurer::cachedLayout(const AttributedText& text, const Font& font, Size constraint,
                                            LineBreakMode mode, int numberOfLines) {
    // Text without characters gives an empty result with no lines, and touches neither the cache
    // nor the counters.
    if (plainText(text).empty()) return {};
    Size c = normalizedConstraint(constraint);
    // Any count below 1 means unlimited; folding negatives to 0 lets them share an entry.
    int lines = std::max(0, numberOfLines);
    std::string key = layoutKey(text, font, c, mode, lines);
    {
        std::lock_guard lock(mutex_);
        auto it = layouts_.find(key);
        if (it != layouts_.end()) {
            ++hits_;
            return it->second;
        }
    }
    TextLayoutResult r = computeLayout(text, font, c, mode, lines);
    std::lock_guard lock(mutex_);
    // Counts computations rather than distinct keys: two threads that miss on one key together add
    // two. The later emplace leaves the entry already stored.
    ++misses_;
    if (layouts_.size() >= kMaxCacheEntries) layouts_.clear();
    layouts_.emplace(std::move(key), r);
    return r;
}

double TextMeasurer::lineWidth(const std::string& text, const Font& font) {
    std::string one = text;
    // Without line breaks and without a width limit the text stays on one line: "ab\ncd" is
    // measured as "abcd".
    one.erase(std::remove_if(one.begin(), one.end(), [](char c) { return c == '\n' || c == '\r'; }), one.end());
    return cachedLayout({TextRun{one, nullptr, std::nullopt, std::nullopt}}, font, {}, LineBreakMode::Clip, 0).size.width;
}

Size TextMeasurer::sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                              int numberOfLines) {
    return layout(text, font, constraint, mode, numberOfLines).size;
}

Size TextMeasurer::sizeOfText(const AttributedText& text, const Font& font, Size constraint, LineBreakMode mode,
                              int numberOfLines) {
    return cachedLayout(text, font, constraint, mode, numberOfLines).size;
}

TextLayoutResult TextMeasurer::layout(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                                      int numberOfLines) {
    // A run without a font takes the default one, so a plain string shares its cache entry with
    // attributed text made of that single run.
    return cachedLayout({TextRun{text, nullptr, std::nullopt, std::nullopt}}, font, constraint, mode, numberOfLines);
}

Rect TextMeasurer::boundingRect(const std::string& text, const Font& font, Size constraint, unsigned options) {
    if (text.empty()) return {};
    // Only this branch wraps and looks at the constraint. It sets no line count, so lines are cut
    // by the height alone; without the flag the result is one line of any width.
    if (options & TextDrawingUsesLineFragmentOrigin) {
        auto mode = (options & TextDrawingTruncatesLastVisibleLine) ? LineBreakMode::TruncateTail : LineBreakMode::WordWrap;
        Size s = sizeOfText(text, font, constraint, mode, 0);
        return {0, 0, s.width, s.height};
    }
    // One line: newlines do not break.
    double w = lineWidth(text, font);
    return {0, 0, w, metrics(font).lineHeight};
}

void TextMeasurer::clearCache() {
    std::lock_guard lock(mutex_);
    layouts_.clear();
    metrics_.clear();
    hits_ = misses_ = 0;
}

size_t TextMeasurer::cacheSize() const {
    std::lock_guard lock(mutex_);
    return layouts_.size();
}

// ---------------------------------------------------------------- Pango

PangoTextMeasurer::PangoTextMeasurer() = default;
PangoTextMeasurer::~PangoTextMeasurer() = default;

// Ascent and descent come from the font's metrics, the line height from a layout of one letter.
// The Pango lock is held throughout, as the shared font map is used from the first call.
FontMetrics PangoTextMeasurer::computeMetrics(const Font& font) {
    std::lock_guard lock(text::pangoMutex());
    PangoContext* ctx = text::newContext();
    PangoFontDescription* desc = text::newFontDescription(font);
    PangoFontMetrics* pm = pango_context_get_metrics(ctx, desc, pango_language_from_string("en"));
    FontMetrics m;
    m.ascender = static_cast<double>(pango_font_metrics_get_ascent(pm)) / PANGO_SCALE;
    m.descender = static_cast<double>(pango_font_metrics_get_descent(pm)) / PANGO_SCALE;
    pango_font_metrics_unref(pm);
    // The height a one-line layout gets, so metrics agree with measured lines.
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, "x", 1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    m.lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    // What the line has beyond ascent and descent: 14 and 4 in a line of 19 leave 1. Never
    // negative, even if the line is lower than their sum.
    m.leading = std::max(0.0, m.lineHeight - m.ascender - m.descender);
    g_object_unref(layout);
    pango_font_description_free(desc);
    g_object_unref(ctx);
    return m;
}

TextLayoutResult PangoTextMeasurer::computeLayout(const AttributedText& text, const Font& font, Size constraint,
                                                  LineBreakMode mode, int numberOfLines) {
    std::lock_guard lock(text::pangoMutex());
    // Used only under the Pango lock.
    static PangoContext* ctx = text::newContext();
    text::LayoutRequest req;
    // The request only borrows the text and the font; both outlive it, since buildLayout is done
    // before this call returns.
    req.runs = &text;
    req.defaultFont = &font;
    req.constraint = constraint;
    req.mode = mode;
    req.numberOfLines = numberOfLines;
    TextLayoutResult result;
    PangoLayout* layout = text::buildLayout(ctx, req, &result);
    g_object_unref(layout);
    return result;
}

// ---------------------------------------------------------------- fixed

FontMetrics FixedTextMeasurer::computeMetrics(const Font& font) {
    // The line height is a multiple of the font size: a factor of 1.2 at size 10 gives 12, split
    // into 9.6 above the baseline and 2.4 below, with no leading left over.
    double lh = lineHeight_ * font.pointSize();
    return {lh * 0.8, lh * 0.2, 0, lh};
}

namespace {

// Size is kept for each character because runs may differ in it, and the largest one sets the
// height of a line.
struct Glyph {
    char32_t c;
    double width;
    double size;
};

bool isTruncating(LineBreakMode m) {
    return m == LineBreakMode::TruncateHead || m == LineBreakMode::TruncateMiddle || m == LineBreakMode::TruncateTail;
}

// Width of the half-open range [from, to). Leading and inner spaces count, so a range of nothing
// but spaces measures 0.
double widthOf(const std::vector<Glyph>& g, size_t from, size_t to) {
    // Trailing spaces do not count.
    while (to > from && g[to - 1].c == U' ') --to;
    double w = 0;
    for (size_t i = from; i < to; ++i) w += g[i].width;
    return w;
}

}  // namespace

// Works in four steps: split into paragraphs, wrap each to the width, cut the lines that exceed
// the count or height, then build the shown text, with an ellipsis in the last line if the mode
// asks for one. No font files are read, and baseline offsets have no effect. It expects finite
// limits, which cachedLayout ensures.
TextLayoutResult FixedTextMeasurer::computeLayout(const AttributedText& text, const Font& font, Size constraint,
                                                  LineBreakMode mode, int numberOfLines) {
    // Glyphs with their widths, paragraphs split at newlines.
    std::vector<std::vector<Glyph>> paragraphs(1);
    for (auto& run : text) {
        double size = run.font ? run.font->pointSize() : font.pointSize();
        auto cps = text::decodeUtf8(run.text);
        for (size_t i = 0; i < cps.size(); ++i) {
            char32_t c = cps[i];
            // In a CR LF pair the CR is skipped and the LF breaks; a lone CR breaks by itself.
            // "a\r\nb" makes two paragraphs, "a\r\rb" three, the middle one empty.
            if (c == U'\r') {
                if (i + 1 < cps.size() && cps[i + 1] == U'\n') continue;
                c = U'\n';
            }
            if (c == U'\n') {
                paragraphs.emplace_back();
                continue;
            }
            if (c == 0) continue;
            paragraphs.back().push_back({c, (text::isWideCodePoint(c) ? wide_ : narrow_) * size, size});
        }
    }
    double maxWidth = constraint.width > 0 ? constraint.width : 0;
    struct Line {
        size_t para, from, to;
    };
    std::vector<Line> lines;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        auto& g = paragraphs[p];
        size_t start = 0;
        // Without a width limit a paragraph is one line. An empty paragraph also gets a line, so
        // blank lines and a trailing newline take up height.
        if (g.empty() || maxWidth <= 0) {
            lines.push_back({p, 0, g.size()});
            continue;
        }
        // One line for each turn. With characters 10 wide and a limit of 50, "ab cdef" overflows
        // at 'e'; the last break is after the space, so the lines are "ab " and "cdef", and the
        // trailing space is removed later.
        while (start < g.size()) {
            double w = 0;
            size_t i = start, lastBreak = start;  // break opportunity: index where the next line may start
            bool wordBreak = mode != LineBreakMode::CharWrap;
            for (; i < g.size(); ++i) {
                char32_t c = g[i].c;
                // Spaces are added without a check against the limit, so they may hang over the
                // edge: at the end of a line they are not counted in its width anyway.
                if (c == U' ') {
                    w += g[i].width;
                    lastBreak = i + 1;
                    continue;
                }
                // East Asian text may break between any two characters.
                if (wordBreak && i > start && (text::isWideCodePoint(c) || text::isWideCodePoint(g[i - 1].c)))
                    lastBreak = std::max(lastBreak, i);
                // The first character of a line is accepted even if it is too wide; otherwise the
                // line would be empty and the loop would never advance. The small term absorbs
                // rounding in the sum.
                if (w + g[i].width > maxWidth + 1e-9 && i > start) {
                    // No break was found since the start of the line, so the word is split where
                    // it overflows: "abcdef" at 10 each in 30 becomes "abc" and "def".
                    if (!wordBreak || lastBreak <= start) lastBreak = i;  // char break
                    break;
                }
                w += g[i].width;
            }
            if (i >= g.size()) {
                lines.push_back({p, start, g.size()});
                break;
            }
            lines.push_back({p, start, lastBreak});
            start = lastBreak;
            while (start < g.size() && g[start].c == U' ') ++start;  // the space at a wrap point goes
        }
    }
    // The largest character sets the height, so sizes 12 and 20 in one line give that of 20. An
    // empty line takes the default font's size.
    auto lineHeightOf = [&](const Line& l) {
        double size = font.pointSize();
        auto& g = paragraphs[l.para];
        if (l.to > l.from) {
            size = 0;
            for (size_t i = l.from; i < l.to; ++i) size = std::max(size, g[i].size);
        }
        return size * lineHeight_;
    };

    size_t maxLines = numberOfLines > 0 ? static_cast<size_t>(numberOfLines) : SIZE_MAX;
    if (constraint.height > 0) {
        size_t fit = 0;
        double y = 0;
        for (auto& l : lines) {
            y += lineHeightOf(l);
            if (y > constraint.height + 1e-9) break;
            ++fit;
        }
        // As in the Pango layout, one line remains however small the height is.
        maxLines = std::min(maxLines, std::max<size_t>(fit, 1));
    }
    TextLayoutResult result;
    bool cut = lines.size() > maxLines;
    if (cut) lines.resize(maxLines);
    result.truncated = cut;

    double y = 0, width = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        auto& l = lines[k];
        auto& g = paragraphs[l.para];
        std::u32string shown;
        double w;
        bool lastCut = cut && k + 1 == lines.size();
        if (lastCut && isTruncating(mode) && maxWidth > 0) {
            // The rest of the paragraph on one line, shortened with an ellipsis.
            std::vector<Glyph> rest(g.begin() + static_cast<long>(l.from), g.end());
            // The ellipsis counts as one narrow character in the size of the paragraph's last one.
            // `rest` is empty when the cut falls on a blank line.
            double ell = narrow_ * (rest.empty() ? font.pointSize() : rest.back().size);
            size_t keep = rest.size();
            auto total = [&](size_t n) { return widthOf(rest, 0, n); };
            // Drops characters from the end until the ellipsis fits: "cdefgh" at 10 each in 50
            // becomes "cdef…". If the paragraph fits whole and only later ones were cut, the
            // ellipsis is still added.
            if (mode == LineBreakMode::TruncateTail) {
                while (keep > 0 && total(keep) + ell > maxWidth + 1e-9) --keep;
                for (size_t i = 0; i < keep; ++i) shown.push_back(rest[i].c);
                while (!shown.empty() && shown.back() == U' ') shown.pop_back();
                shown.push_back(U'…');
                w = widthOf(rest, 0, keep) + ell;
            } else if (mode == LineBreakMode::TruncateHead) {
                // Drops characters from the front of what is left of the paragraph; lines above
                // this one keep their text.
                size_t from = 0;
                while (from < rest.size() && widthOf(rest, from, rest.size()) + ell > maxWidth + 1e-9) ++from;
                shown.push_back(U'…');
                for (size_t i = from; i < rest.size(); ++i) shown.push_back(rest[i].c);
                w = widthOf(rest, from, rest.size()) + ell;
            } else {
                // Starts with both halves and removes characters next to the gap, in turn from
                // head and tail. Six characters "abcdef" at 10 each in 50, with a 10 wide
                // ellipsis, go from 70 to 60 to 50 and show "ab…ef".
                size_t head = rest.size() / 2, tail = rest.size() - head;
                auto mid = [&] { return widthOf(rest, 0, head) + widthOf(rest, rest.size() - tail, rest.size()) + ell; };
                bool takeHead = true;
                while ((head + tail) > 0 && mid() > maxWidth + 1e-9) {
                    if ((takeHead && head > 0) || tail == 0) --head; else --tail;
                    takeHead = !takeHead;
                }
                for (size_t i = 0; i < head; ++i) shown.push_back(rest[i].c);
                shown.push_back(U'…');
                for (size_t i = rest.size() - tail; i < rest.size(); ++i) shown.push_back(rest[i].c);
                w = mid();
            }
        } else {
            for (size_t i = l.from; i < l.to; ++i) shown.push_back(g[i].c);
            // Spaces are trimmed only where the paragraph goes on. At its end they stay in the
            // text, though widthOf leaves them out of the width.
            if (l.to < g.size()) {
                while (!shown.empty() && shown.back() == U' ') shown.pop_back();  // the space at a wrap point
            }
            w = widthOf(g, l.from, l.to);
        }
        // Uses the same wrapped range as the height limit above, so the heights added here agree
        // with the count of lines that fit.
        double h = lineHeightOf(l);
        result.lines.push_back({text::encodeUtf8(shown), w, y, h});
        y += h;
        width = std::max(width, w);
    }
    result.size = {width, y};
    return result;
}

}  // namespace gfx
