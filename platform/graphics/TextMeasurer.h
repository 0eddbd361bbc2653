#pragma once
// Text measuring. The installed measurer answers every size question of the
// toolkit (labels, buttons, text fields, the app's own measuring); the
// default one lays text out with Pango over a private font set (DejaVu and
// WenQuanYi Micro Hei only, hinting off) so sizes are the same on every
// machine. Tests that state exact sizes install a FixedTextMeasurer.
//
// Results are cached (thread-safe); sizes are not rounded — callers that
// want whole points (sizeToFit) round up themselves.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Options of boundingRect: with UsesLineFragmentOrigin the text wraps in
// the width, else it is measured as one line.
enum TextDrawingOptions : unsigned {
    TextDrawingUsesLineFragmentOrigin = 1 << 0,
    TextDrawingUsesFontLeading = 1 << 1,
    TextDrawingTruncatesLastVisibleLine = 1 << 5,
};

struct Shadow {
    Color color = Color::black().withAlpha(1.0 / 3);
    Size offset{0, -3};
    double blurRadius = 0;
};

// A run of attributed text; missing attributes take the paragraph's.
struct TextRun {
    std::string text;
    FontPtr font;
    std::optional<Color> color;
    std::optional<double> baselineOffset;
};
using AttributedText = std::vector<TextRun>;
std::string plainText(const AttributedText& runs);

struct FontMetrics {
    double ascender = 0;   // above the baseline, positive
    double descender = 0;  // below the baseline, positive
    double leading = 0;
    double lineHeight = 0;  // ascender + descender + leading
};

// One laid-out line: byte range of the source text and its width.
struct TextLine {
    // The line's text; the fixed measurer gives it as shown (with the
    // ellipsis), Pango as the source text the line covers.
    std::string text;
    double width = 0;
    double top = 0;
    double height = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    Size size;  // widest line, sum of line heights
    bool truncated = false;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer();

    // The installed measurer (Pango unless a test installed another).
    static TextMeasurer& current();
    static std::shared_ptr<TextMeasurer> currentShared();
    // nullptr restores the Pango measurer. Also reset between tests.
    static void install(std::shared_ptr<TextMeasurer> measurer);

    FontMetrics metrics(const Font& font);
    // Width of the text on one line, newlines included as characters of no width.
    double lineWidth(const std::string& text, const Font& font);
    // Size of the text laid out within `constraint` (a width or height that
    // is not positive or not finite means unlimited). `numberOfLines` 0
    // means as many as fit. Empty text measures 0 x 0.
    Size sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                    int numberOfLines = 0);
    Size sizeOfText(const AttributedText& text, const Font& defaultFont, Size constraint, LineBreakMode mode,
                    int numberOfLines = 0);
    // The lines themselves (what the canvas draws).
    TextLayoutResult layout(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                            int numberOfLines = 0);
    // Origin (0,0); see TextDrawingOptions.
    Rect boundingRect(const std::string& text, const Font& font, Size constraint, unsigned options);

    void clearCache();
    size_t cacheSize() const;
    uint64_t cacheHits() const { return hits_; }
    uint64_t cacheMisses() const { return misses_; }

protected:
    virtual FontMetrics computeMetrics(const Font& font) = 0;
    virtual TextLayoutResult computeLayout(const AttributedText& text, const Font& defaultFont, Size constraint,
                                           LineBreakMode mode, int numberOfLines) = 0;

private:
    TextLayoutResult cachedLayout(const AttributedText& text, const Font& defaultFont, Size constraint,
                                  LineBreakMode mode, int numberOfLines);
    mutable std::mutex mutex_;
    std::unordered_map<std::string, TextLayoutResult> layouts_;
    std::unordered_map<std::string, FontMetrics> metrics_;
    uint64_t hits_ = 0, misses_ = 0;
};

// Pango over the private font set.
class PangoTextMeasurer : public TextMeasurer {
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer() override;

protected:
    FontMetrics computeMetrics(const Font& font) override;
    TextLayoutResult computeLayout(const AttributedText& text, const Font& defaultFont, Size constraint,
                                   LineBreakMode mode, int numberOfLines) override;
};

// An exact font model for tests. Every character is `narrowFactor` x point
// size wide, East Asian wide characters `wideFactor` x point size; a line is
// lineHeightFactor x point size high (ascender 0.8, descender 0.2 of it,
// leading 0). Lines break at spaces (word wrap; a word longer than the
// width breaks by character), or at any character (char wrap); newlines
// always break. Truncation replaces the cut part by "…" (one narrow
// character). A space at a wrap point is dropped and trailing spaces of a
// line do not count.
class FixedTextMeasurer : public TextMeasurer {
public:
    explicit FixedTextMeasurer(double narrowFactor = 0.5, double wideFactor = 1.0, double lineHeightFactor = 1.2)
        : narrow_(narrowFactor), wide_(wideFactor), lineHeight_(lineHeightFactor) {}

protected:
    FontMetrics computeMetrics(const Font& font) override;
    TextLayoutResult computeLayout(const AttributedText& text, const Font& defaultFont, Size constraint,
                                   LineBreakMode mode, int numberOfLines) override;

private:
    double narrow_, wide_, lineHeight_;
};

// Helpers shared with the canvas.
namespace text {
// The private font set every Pango context of the app uses (a
// FcConfig*; nullptr when the fonts are missing, then the system's is used).
void* privateFontConfig();
bool isWideCodePoint(char32_t c);
// UTF-8 decoding that turns malformed bytes into U+FFFD.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);
}  // namespace text

}  // namespace gfx
