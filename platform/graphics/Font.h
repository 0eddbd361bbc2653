#pragma once
// Fonts by name and size. A font is an immutable value shared by pointer
// (nullptr where the platform answers nil, e.g. an unknown name).
//
// Names are the app's font names; each maps to an installed face so that
// text looks and measures the same on every machine: Latin faces use DejaVu
// Sans (fonts-dejavu-core), Chinese faces WenQuanYi Micro Hei
// (fonts-wqy-microhei); a Latin face falls back to the Chinese one for
// Chinese characters.
//
// The app-wide replacement table swaps names: once installed, every font
// asked for by one of its names (or as a system font) is made from the
// replacement name instead. The own* functions skip the table.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gfx {

class Font;
using FontPtr = std::shared_ptr<const Font>;

// Symbolic traits as the platform numbers them for system fonts.
enum FontTrait : int { FontTraitItalic = 1, FontTraitBold = 2 };

// A font asked for by attributes; `postscriptName` wins over `family`.
struct FontDescriptor {
    std::string postscriptName;
    std::string family;
    double pointSize = 0;
    int traits = 0;
};

// Where a font name lands among the installed faces.
struct FontFace {
    std::string family;  // fontconfig family list, e.g. "DejaVu Sans, WenQuanYi Micro Hei"
    bool bold = false;
    bool italic = false;
};

class Font {
public:
    static constexpr double kSystemFontSize = 17;
    static constexpr double kLabelFontSize = 17;
    static constexpr double kButtonFontSize = 18;
    static constexpr double kSmallSystemFontSize = 12;
    static constexpr const char* kSystemFontName = "System";
    static constexpr const char* kBoldSystemFontName = "System-Bold";
    static constexpr const char* kItalicSystemFontName = "System-Italic";

    // nullptr for a name that no installed face stands for. A size that is
    // not a positive finite number becomes kSystemFontSize.
    static FontPtr fontWithName(const std::string& name, double size);
    static FontPtr fontWithName(const std::string& name, double size, int traits);
    // A size of 0 takes the descriptor's size, and 17 when that is 0 too.
    static FontPtr fontWithDescriptor(const FontDescriptor& descriptor, double size);
    static FontPtr systemFontOfSize(double size);
    // Traits 2 bold, 1 italic; with a table installed the name looked up is
    // "Helvetica-Bold", "Helvetica-Oblique" or "Helvetica".
    static FontPtr systemFontOfSize(double size, int traits);
    static FontPtr boldSystemFontOfSize(double size);
    static FontPtr italicSystemFontOfSize(double size);

    // The platform's own implementations, ignoring the replacement table.
    static FontPtr ownFontWithName(const std::string& name, double size, int traits = 0);
    static FontPtr ownSystemFontOfSize(double size, int traits = 0);

    // Replacement table: asked-for name -> replacement name. std::nullopt
    // means none installed (the start state and after a reset).
    static void setReplacementTable(std::optional<std::map<std::string, std::string>> table);
    static const std::optional<std::map<std::string, std::string>>& replacementTable();
    // The replacement for `name`, or `name` itself.
    static std::string replacedName(const std::string& name);

    // Font names known besides the built-in ones (e.g. a test's own face).
    static void registerFontName(const std::string& name, FontFace face);
    static std::optional<FontFace> faceForName(const std::string& name);
    static bool isAvailable(const std::string& name) { return faceForName(name).has_value(); }

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return face_.family; }
    double pointSize() const { return size_; }
    bool isBold() const { return face_.bold; }
    bool isItalic() const { return face_.italic; }
    int traits() const { return (face_.bold ? FontTraitBold : 0) | (face_.italic ? FontTraitItalic : 0); }
    const FontFace& face() const { return face_; }
    FontPtr fontWithSize(double size) const;

    // Metrics from the installed text measurer (see TextMeasurer).
    double lineHeight() const;
    double ascender() const;
    double descender() const;  // negative, as the platform reports it
    double leading() const;

    // A stable key for caches: name, face and size.
    std::string cacheKey() const;
    // "DejaVu Sans, WenQuanYi Micro Hei Bold 14" for Pango.
    std::string pangoDescription() const;

    bool operator==(const Font& o) const { return name_ == o.name_ && size_ == o.size_ && face_.family == o.face_.family && face_.bold == o.face_.bold && face_.italic == o.face_.italic; }

    Font(std::string name, FontFace face, double size);

private:
    std::string name_;
    FontFace face_;
    double size_;
};

// The font or, when nullptr, the system font of `size` (what views fall back to).
FontPtr fontOrSystem(const FontPtr& font, double size = Font::kSystemFontSize);

}  // namespace gfx
