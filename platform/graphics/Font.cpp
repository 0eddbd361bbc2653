/*
 * Resolves names, descriptors and system requests to a Font, which joins a name to an installed
 * face and a usable size. A request by name goes through the replacement table once, then
 * ownFontWithName() looks up the face, registered names before built-in ones, and adds the traits.
 * The functions beginning with "own" skip the table, so a replacement is not itself replaced.
 * Registered names and the table share one state, which a reset empties. Metrics are asked of the
 * current TextMeasurer on each call.
 */
#include "platform/graphics/Font.h"

#include <cmath>
#include <mutex>
#include <sstream>

#include "platform/core/Reset.h"
#include "platform/graphics/TextMeasurer.h"

namespace gfx {

namespace {

// Pango tries the families in order, so the second draws the characters that the first lacks.
// kLatin and kChinese name the same two families in opposite order.
constexpr const char* kLatin = "DejaVu Sans, WenQuanYi Micro Hei";
constexpr const char* kChinese = "WenQuanYi Micro Hei, DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono, WenQuanYi Micro Hei";
constexpr const char* kSerif = "DejaVu Serif, WenQuanYi Micro Hei";

// The names the app and its interface files ask for, and the installed
// faces standing in for them.
const std::map<std::string, FontFace>& builtInFaces() {
    // Built on first use and not changed afterwards, so reading it needs no lock.
    static const std::map<std::string, FontFace> faces = [] {
        std::map<std::string, FontFace> m;
        auto latin = [&](std::initializer_list<const char*> names, bool bold, bool italic) {
            for (auto n : names) m[n] = {kLatin, bold, italic};
        };
        latin({"System", "RLGotham-Book", "ArialMT", "Helvetica", "HelveticaNeue", "Helvetica-Light",
               "HelveticaNeue-Light", "HelveticaNeue-Medium", "HelveticaNeue-Thin", "HelveticaNeue-UltraLight",
               "Arial", "DejaVuSans"},
              false, false);
        latin({"System-Bold", "RLGotham-Bold", "Arial-BoldMT", "Helvetica-Bold", "HelveticaNeue-Bold",
               "HelveticaNeue-CondensedBold", "RLGotham-Medium", "DejaVuSans-Bold"},
              true, false);
        latin({"System-Italic", "RLGotham-BookItalic", "Arial-ItalicMT", "Helvetica-Oblique",
               "HelveticaNeue-Italic", "HelveticaNeue-LightItalic"},
              false, true);
        latin({"System-BoldItalic", "RLGotham-BoldItalic", "Arial-BoldItalicMT", "Helvetica-BoldOblique",
               "HelveticaNeue-BoldItalic"},
              true, true);
        for (auto n : {"STHeitiSC-Light", "STHeitiSC-Medium", "STHeitiTC-Light", "STHeitiTC-Medium",
                       "HiraginoSansGB-Light", "HiraginoSansGB-Regular", "HiraginoSansGB-W3", "WenQuanYiMicroHei"})
            m[n] = {kChinese, false, false};
        m["HiraginoSansGB-W6"] = {kChinese, true, false};
        for (auto n : {"Courier", "CourierNewPSMT", "Menlo-Regular", "DejaVuSansMono"}) m[n] = {kMono, false, false};
        for (auto n : {"Courier-Bold", "CourierNewPS-BoldMT", "Menlo-Bold"}) m[n] = {kMono, true, false};
        for (auto n : {"Georgia", "TimesNewRomanPSMT", "DejaVuSerif"}) m[n] = {kSerif, false, false};
        for (auto n : {"Georgia-Bold", "TimesNewRomanPS-BoldMT"}) m[n] = {kSerif, true, false};
        // Family names as such.
        m["DejaVu Sans"] = {kLatin, false, false};
        m["DejaVu Sans Mono"] = {kMono, false, false};
        m["DejaVu Serif"] = {kSerif, false, false};
        m["WenQuanYi Micro Hei"] = {kChinese, false, false};
        return m;
    }();
    return faces;
}

// `extra` holds the names added by registerFontName(); `table` maps a requested name to the one
// used instead. To lookup(), no table and an empty one are the same.
struct FontState {
    std::mutex mutex;
    std::map<std::string, FontFace> extra;
    std::optional<std::map<std::string, std::string>> table;
};

FontState& fontState() {
    static FontState s;
    // Registers the reset hook once, with the first use of the state. The hook calls fontState()
    // itself, so it must not run during this initialisation, and a reset must not be started by a
    // thread that holds the mutex.
    static bool registered = [] {
        core::registerResetHook([] {
            std::lock_guard lock(fontState().mutex);
            fontState().extra.clear();
            fontState().table.reset();
        });
        return true;
    }();
    (void)registered;
    return s;
}

// NaN, infinity, zero and negative sizes become the default, and larger ones stop at 2048. The
// constructor calls this, so it covers every way of making a font here.
double usableSize(double size) {
    if (!std::isfinite(size) || size <= 0) return Font::kSystemFontSize;
    return std::min(size, 2048.0);
}

std::optional<std::string> lookup(const std::string& name) {
    auto& s = fontState();
    std::lock_guard lock(s.mutex);
    if (!s.table) return std::nullopt;
    auto it = s.table->find(name);
    if (it == s.table->end()) return std::nullopt;
    // Returned as a copy, because once the lock is released another thread may replace the table.
    return it->second;
}

}  // namespace

Font::Font(std::string name, FontFace face, double size) : name_(std::move(name)), face_(std::move(face)), size_(usableSize(size)) {}

std::optional<FontFace> Font::faceForName(const std::string& name) {
    {
        // The inner block releases the lock before the built-in faces are searched. As registered
        // names are tried first, registering a built-in name overrides it.
        auto& s = fontState();
        std::lock_guard lock(s.mutex);
        auto it = s.extra.find(name);
        if (it != s.extra.end()) return it->second;
    }
    auto& faces = builtInFaces();
    auto it = faces.find(name);
    if (it != faces.end()) return it->second;
    return std::nullopt;
}

void Font::registerFontName(const std::string& name, FontFace face) {
    auto& s = fontState();
    std::lock_guard lock(s.mutex);
    s.extra[name] = std::move(face);
}

FontPtr Font::ownFontWithName(const std::string& name, double size, int traits) {
    auto face = faceForName(name);
    // An unknown name gives null instead of a default font; fontWithDescriptor() relies on this to
    // move on from an unknown family.
    if (!face) return nullptr;
    // Traits add to what the name already says.
    if (traits & FontTraitBold) face->bold = true;
    if (traits & FontTraitItalic) face->italic = true;
    return std::make_shared<Font>(name, *face, size);
}

FontPtr Font::ownSystemFontOfSize(double size, int traits) {
    bool bold = traits & FontTraitBold, italic = traits & FontTraitItalic;
    // The style is chosen through the name, not passed on as traits, so that the font's name and
    // its face agree.
    const char* name = bold && italic ? "System-BoldItalic"
                       : bold         ? kBoldSystemFontName
                       : italic       ? kItalicSystemFontName
                                      : kSystemFontName;
    return ownFontWithName(name, size);
}

FontPtr Font::fontWithName(const std::string& name, double size) { return fontWithName(name, size, 0); }

FontPtr Font::fontWithName(const std::string& name, double size, int traits) {
    return ownFontWithName(replacedName(name), size, traits);
}

FontPtr Font::fontWithDescriptor(const FontDescriptor& d, double size) {
    // The argument wins, then the descriptor's size, then the default: size 0 with a pointSize of
    // 14 gives 14.
    double s = size > 0 ? size : (d.pointSize > 0 ? d.pointSize : kSystemFontSize);
    // A postscript name settles the matter: if it is unknown, the result is null and the family is
    // not tried. An unknown family does go on to the system font.
    if (!d.postscriptName.empty()) return ownFontWithName(replacedName(d.postscriptName), s, d.traits);
    if (!d.family.empty()) {
        if (auto f = ownFontWithName(replacedName(d.family), s, d.traits)) return f;
    }
    return systemFontOfSize(s, d.traits);
}

FontPtr Font::systemFontOfSize(double size) { return systemFontOfSize(size, 0); }

FontPtr Font::systemFontOfSize(double size, int traits) {
    const char* key = traits == FontTraitBold ? "Helvetica-Bold" : traits == FontTraitItalic ? "Helvetica-Oblique" : "Helvetica";
    // With an entry from "Helvetica-Bold" to "RLGotham-Bold", a bold system request gives
    // RLGotham-Bold. The replacement's own name decides the style, and one without a known face
    // gives null.
    if (auto replacement = lookup(key)) return ownFontWithName(*replacement, size);
    return ownSystemFontOfSize(size, traits);
}

FontPtr Font::boldSystemFontOfSize(double size) { return systemFontOfSize(size, FontTraitBold); }
FontPtr Font::italicSystemFontOfSize(double size) { return systemFontOfSize(size, FontTraitItalic); }

// The new table takes the place of the old one as a whole, and nullopt turns replacement off.
// Fonts made earlier are not looked up again.
void Font::setReplacementTable(std::optional<std::map<std::string, std::string>> table) {
    auto& s = fontState();
    std::lock_guard lock(s.mutex);
    s.table = std::move(table);
}

const std::optional<std::map<std::string, std::string>>& Font::replacementTable() {
    // Installed at launch and read-only afterwards, so a reference is safe.
    return fontState().table;
}

std::string Font::replacedName(const std::string& name) { return lookup(name).value_or(name); }

// Reuses the face already resolved, so neither the replacement table nor the registered names are
// consulted.
FontPtr Font::fontWithSize(double size) const { return std::make_shared<Font>(name_, face_, size); }

double Font::lineHeight() const { return TextMeasurer::current().metrics(*this).lineHeight; }
double Font::ascender() const { return TextMeasurer::current().metrics(*this).ascender; }
// The sign is turned round: a descender of 4 from the measurer gives -4 here.
double Font::descender() const { return -TextMeasurer::current().metrics(*this).descender; }
double Font::leading() const { return TextMeasurer::current().metrics(*this).leading; }

std::string Font::cacheKey() const {
    std::ostringstream out;
    // The two flags print as 0 or 1 side by side: Helvetica-Bold at 12 ends in "|10|12".
    out << name_ << '|' << face_.family << '|' << face_.bold << face_.italic << '|' << size_;
    return out.str();
}

std::string Font::pangoDescription() const {
    std::ostringstream out;
    // The comma closes the family list, so Pango reads the words after it as style and size and
    // not as part of a family name: "DejaVu Sans, WenQuanYi Micro Hei, Bold 12".
    out << face_.family << ',';
    if (face_.bold) out << " Bold";
    if (face_.italic) out << " Italic";
    out << ' ' << size_;
    return out.str();
}

// `size` counts only when `font` is null; a given font keeps its own.
FontPtr fontOrSystem(const FontPtr& font, double size) { return font ? font : Font::systemFontOfSize(size); }

}  // namespace gfx
