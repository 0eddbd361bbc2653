/*
 * Checks wrapping, truncation, caching and sizes of text with two measurers that share the
 * TextMeasurer interface. FixedTextMeasurer gives widths that can be counted by hand, so its tests
 * state exact numbers; PangoTextMeasurer works with real fonts, so most of its tests state bounds
 * or numbers of lines. The measurer in use is process-wide state: install() replaces it and
 * current() returns it. A new TempHome finds Pango in place again, so each fixture owns one, and a
 * replacement has to be installed after it is built. The last test goes below the interface and
 * builds the layout on a cairo context.
 */
#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/graphics/TextInternal.h"
#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

class FixedMeasurer : public ::testing::Test {
protected:
    // SetUp runs after the members are constructed, so the installation comes after TempHome. The
    // other way round, the return to Pango that comes with a TempHome could undo it.
    void SetUp() override { TextMeasurer::install(std::make_shared<FixedTextMeasurer>()); }
    rltest::TempHome home;
    FontPtr font10 = Font::systemFontOfSize(10);  // 5 per narrow char, 10 per wide, lines of 12
};

struct FixedCase {
    const char* name;
    std::string text;
    // A width or height of 0 means no limit in that direction, which is why {} stands for
    // unlimited text.
    Size constraint;
    LineBreakMode mode;
    // The largest number of lines allowed, with 0 for no limit. It is an input; the number of
    // lines expected is the length of shown.
    int lines;
    Size expected;
    // The text of each line as laid out, including an ellipsis and trailing spaces. Spaces at the
    // end stay in the text but not in the width: "ab  " measures 10, not 20.
    std::vector<std::string> shown;
    bool truncated;
};

}  // namespace

TEST_F(FixedMeasurer, LaysTextOutByTheStatedModel) {
    const double inf = std::numeric_limits<double>::infinity();
    // Comparisons such as < and > with NaN are false, so a limit check can take the wrong branch
    // without notice. NaN and infinity must both behave like no limit.
    const double nan = std::nan("");
    // At width 30 six narrow characters fit. "hello world" wraps after "hello", which is 25 wide,
    // and two lines make 24. The ellipsis counts as a narrow character, so "hello…" fills 30
    // exactly. Middle truncation has five letters left to share and gives the odd one to the end:
    // "ab…hij". A height of 30 holds 30 / 12 = 2.5 lines, so two are kept.
    const std::vector<FixedCase> cases = {
        {"one line unlimited", "hello world", {}, LineBreakMode::WordWrap, 0, {55, 12}, {"hello world"}, false},
        {"word wrap at the space", "hello world", {30, 0}, LineBreakMode::WordWrap, 0, {25, 24}, {"hello", "world"}, false},
        {"long word breaks by character", "abcdefgh", {30, 0}, LineBreakMode::WordWrap, 0, {30, 24}, {"abcdef", "gh"}, false},
        {"char wrap ignores words", "ab cdefgh", {30, 0}, LineBreakMode::CharWrap, 0, {30, 24}, {"ab cde", "fgh"}, false},
        {"wide characters", "中文字", {}, LineBreakMode::WordWrap, 0, {30, 12}, {"中文字"}, false},
        {"wide characters wrap anywhere", "中文字", {25, 0}, LineBreakMode::WordWrap, 0, {20, 24}, {"中文", "字"}, false},
        {"mixed text breaks before a wide character", "ab中文", {20, 0}, LineBreakMode::WordWrap, 0, {20, 24}, {"ab中", "文"}, false},
        {"newlines always break", "a\nbc", {}, LineBreakMode::WordWrap, 0, {10, 24}, {"a", "bc"}, false},
        {"carriage return and newline count once", "a\r\nb", {}, LineBreakMode::WordWrap, 0, {5, 24}, {"a", "b"}, false},
        {"tail truncation keeps what fits", "hello world", {30, 0}, LineBreakMode::TruncateTail, 1, {30, 12}, {"hello…"}, true},
        {"head truncation", "hello world", {30, 0}, LineBreakMode::TruncateHead, 1, {30, 12}, {"…world"}, true},
        {"middle truncation", "abcdefghij", {30, 0}, LineBreakMode::TruncateMiddle, 1, {30, 12}, {"ab…hij"}, true},
        {"clip keeps whole lines", "hello world", {30, 0}, LineBreakMode::Clip, 1, {25, 12}, {"hello"}, true},
        {"height limits the lines", "a b c", {5, 30}, LineBreakMode::WordWrap, 0, {5, 24}, {"a", "b"}, true},
        {"a height below one line still shows one", "a b", {5, 3}, LineBreakMode::WordWrap, 0, {5, 12}, {"a"}, true},
        {"second of three lines truncated", "aaa bbb ccc ddd", {20, 0}, LineBreakMode::TruncateTail, 2, {20, 24}, {"aaa", "bbb…"}, true},
        {"trailing spaces do not count", "ab  ", {}, LineBreakMode::WordWrap, 0, {10, 12}, {"ab  "}, false},
        {"NaN and infinite constraints are unlimited", "hello world", {nan, inf}, LineBreakMode::WordWrap, 0, {55, 12}, {"hello world"}, false},
        {"negative constraint is unlimited", "hello", {-10, -10}, LineBreakMode::WordWrap, 0, {25, 12}, {"hello"}, false},
        {"empty text", "", {100, 0}, LineBreakMode::WordWrap, 0, {0, 0}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = TextMeasurer::current().layout(c.text, *font10, c.constraint, c.mode, c.lines);
        EXPECT_DOUBLE_EQ(r.size.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.size.height, c.expected.height);
        std::vector<std::string> shown;
        for (auto& l : r.lines) shown.push_back(l.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(r.truncated, c.truncated);
    }
}

TEST_F(FixedMeasurer, RunsUseTheirOwnFontSizes) {
    // The first run has its own font of size 20, so its characters are 10 wide. The second has no
    // font and takes the default passed to the call, with 5 per character.
    AttributedText runs{{"ab", Font::systemFontOfSize(20), std::nullopt, std::nullopt}, {"cd", nullptr, std::nullopt, std::nullopt}};
    Size s = TextMeasurer::current().sizeOfText(runs, *font10, {}, LineBreakMode::WordWrap);
    EXPECT_DOUBLE_EQ(s.width, 2 * 10 + 2 * 5);
    EXPECT_DOUBLE_EQ(s.height, 24);  // the line is as tall as its largest font
}

TEST_F(FixedMeasurer, MetricsAndBoundingRects) {
    // Line height is 1.2 times the font size. The descender is negative because it lies below the
    // baseline, and ascender minus descender gives the line height: 9.6 + 2.4 = 12.
    EXPECT_DOUBLE_EQ(font10->lineHeight(), 12);
    EXPECT_DOUBLE_EQ(font10->ascender(), 9.6);
    EXPECT_DOUBLE_EQ(font10->descender(), -2.4);
    auto& m = TextMeasurer::current();
    // lineWidth does not break lines: the newline adds no width and the four letters give 4 * 5 =
    // 20.
    EXPECT_DOUBLE_EQ(m.lineWidth("ab\ncd", *font10), 20);
    EXPECT_EQ(m.boundingRect("hello world", *font10, {30, 0}, TextDrawingUsesLineFragmentOrigin), Rect(0, 0, 25, 24));
    // Without line-fragment origin the text is one line whatever the width.
    EXPECT_EQ(m.boundingRect("hello world", *font10, {30, 0}, 0), Rect(0, 0, 55, 12));
    // Empty text gives an empty rectangle, not one that is a line high.
    EXPECT_EQ(m.boundingRect("", *font10, {30, 0}, TextDrawingUsesLineFragmentOrigin), Rect());
}

TEST_F(FixedMeasurer, CachesMeasurementsUntilCleared) {
    auto& m = TextMeasurer::current();
    m.clearCache();
    // "cache me" is 8 characters, so 40 wide, and fits on one line at both widths. The third call
    // is still a miss, because the constraint belongs to the question and not just the text: one
    // hit, two misses, two entries.
    m.sizeOfText("cache me", *font10, {40, 0}, LineBreakMode::WordWrap);
    m.sizeOfText("cache me", *font10, {40, 0}, LineBreakMode::WordWrap);
    m.sizeOfText("cache me", *font10, {41, 0}, LineBreakMode::WordWrap);  // another question
    EXPECT_EQ(m.cacheHits(), 1u);
    EXPECT_EQ(m.cacheMisses(), 2u);
    EXPECT_EQ(m.cacheSize(), 2u);
    m.clearCache();
    EXPECT_EQ(m.cacheSize(), 0u);
}

TEST(TextMeasurerInstall, ResetBetweenTestsRestoresPango) {
    {
        // The inner scope ends this TempHome before the next one is made, as happens between two
        // tests.
        rltest::TempHome home;
        TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
        // dynamic_cast on a pointer gives null for another type, so this tells which measurer is
        // in use.
        EXPECT_NE(dynamic_cast<FixedTextMeasurer*>(&TextMeasurer::current()), nullptr);
    }
    rltest::TempHome home;
    EXPECT_NE(dynamic_cast<PangoTextMeasurer*>(&TextMeasurer::current()), nullptr);
}

// With Pango the sizes come from the private DejaVu / WenQuanYi font set,
// so they are the same on every machine that has the two font packages.
class PangoMeasurer : public ::testing::Test {
protected:
    rltest::TempHome home;
    // Members are initialised in the order they are declared, so home must stay above this one.
    // The reference is bound once, and it has to name the measurer that is current after the
    // TempHome is set up.
    TextMeasurer& m = TextMeasurer::current();
    FontPtr font = Font::systemFontOfSize(17);
};

TEST_F(PangoMeasurer, MeasuresWithTheInstalledFaces) {
    // An assertion and not an expectation: with another measurer in place the numbers below would
    // mean nothing.
    ASSERT_NE(dynamic_cast<PangoTextMeasurer*>(&m), nullptr);
    EXPECT_NEAR(m.metrics(*font).lineHeight, 19.789, 0.01);
    EXPECT_NEAR(m.lineWidth("Roamlight", *font), 86.107, 0.01);
    // The Chinese face is square: one em per character.
    EXPECT_NEAR(m.lineWidth("中文中文", *font), 68.0, 0.01);
    auto bold = Font::boldSystemFontOfSize(17);
    EXPECT_GT(m.lineWidth("Roamlight", *bold), m.lineWidth("Roamlight", *font));
}

TEST_F(PangoMeasurer, WrapsAndTruncatesWithinTheWidth) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // Heights below are written as multiples of the line height, so they state how many lines
    // there are.
    double lh = m.metrics(*font).lineHeight;
    Size wrapped = m.sizeOfText(text, *font, {100, 0}, LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width, 100);
    EXPECT_NEAR(wrapped.height, 5 * lh, 0.01);

    auto two = m.layout(text, *font, {100, 0}, LineBreakMode::TruncateTail, 2);
    EXPECT_TRUE(two.truncated);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_NEAR(two.size.height, 2 * lh, 0.01);

    // The full text needs five lines and 3.5 line heights hold three whole ones. The mode is
    // WordWrap, yet the result counts as truncated because lines were dropped.
    auto clipped = m.layout(text, *font, {100, lh * 3.5}, LineBreakMode::WordWrap);
    EXPECT_EQ(clipped.lines.size(), 3u);
    EXPECT_TRUE(clipped.truncated);

    // There is no space to break at, so the letters have to be split wherever the width ends.
    auto chars = m.sizeOfText("abcdefghijklmnopqrstuvwxyz", *font, {60, 0}, LineBreakMode::CharWrap);
    EXPECT_LE(chars.width, 60);
    EXPECT_GT(chars.height, 3 * lh);
}

TEST_F(PangoMeasurer, MixedChineseAndEnglishBreakBetweenChineseCharacters) {
    Size s = m.sizeOfText("旅行日记Roamlight旅行", *font, {80, 0}, LineBreakMode::WordWrap);
    EXPECT_LE(s.width, 80);
    // More than one and a half line heights proves that the text wrapped, without fixing the
    // number of lines.
    EXPECT_GT(s.height, m.metrics(*font).lineHeight * 1.5);
}

// Lines of Chinese break between words: never inside 旅程, neither where the
// width ends in it nor where a quotation mark after it holds to the text that
// follows (the break then moved back into the word).
TEST_F(PangoMeasurer, ChineseLinesBreakBetweenWords) {
    // One em is the size of the fixture's font. At 4.5 em four Chinese characters fit and at 9.5
    // em nine, and in both texts the last of these is 旅, the first half of the word.
    const double em = 17;
    struct Case {
        const char* what;
        std::string text;
        double width;
    };
    const Case cases[] = {
        {"the width ends inside the word", "我们的旅程很长很长", 4.5 * em},
        {"a quotation mark after the word", "你有一个未完成的旅程\u201cShanghai to Hangzhou\u201d，要下载吗？", 9.5 * em},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto laid = m.layout(c.text, *font, {c.width, 0}, LineBreakMode::WordWrap);
        ASSERT_GT(laid.lines.size(), 1u) << "it wraps";
        std::string joined;
        for (const auto& line : laid.lines) {
            EXPECT_LE(line.width, c.width + 0.01) << line.text;
            EXPECT_FALSE(line.text.ends_with("旅")) << line.text;
            // The bar marks the line ends. A word split over two lines would read 旅|程 in the
            // joined text, so the search for 旅程 below would fail.
            joined += line.text + "|";
        }
        EXPECT_NE(joined.find("旅程"), std::string::npos) << joined;
    }
    // Where nothing but a character break fits, characters still break.
    auto narrow = m.layout("旅程", *font, {1.5 * em, 0}, LineBreakMode::CharWrap);
    // One and a half em hold a single character, so the two end up on separate lines.
    EXPECT_EQ(narrow.lines.size(), 2u);
}

TEST_F(PangoMeasurer, BadTextNeverFails) {
    // The literal is in two pieces because c is a hex digit and would otherwise be read as part of
    // the escape \xfe.
    std::string broken = "ab\xff\xfe" "c";
    // The zero byte is added on its own, since appending a C string stops at the first zero.
    broken.push_back('\0');
    broken += "d\xe4\xb8";  // cut in the middle of a character
    Size s = m.sizeOfText(broken, *font, {}, LineBreakMode::WordWrap);
    EXPECT_GT(s.width, 0);
    EXPECT_EQ(m.sizeOfText("", *font, {100, 100}, LineBreakMode::WordWrap), Size());
    // Pango keeps sizes as integers in units of 1/1024, and a size of 1e9 does not fit there. The
    // result must still be finite and positive.
    Size huge = m.sizeOfText("x", *Font::systemFontOfSize(1e9), {}, LineBreakMode::WordWrap);
    EXPECT_TRUE(std::isfinite(huge.width) && huge.width > 0);
}

TEST_F(PangoMeasurer, MeasuresFromSeveralThreadsAlike) {
    const std::string text = "同时测量 measuring at once";
    Size expected = m.sizeOfText(text, *font, {90, 0}, LineBreakMode::WordWrap);
    // Without this the threads would find the expected size in the cache and measure nothing.
    m.clearCache();
    // The vector has its full size before the threads start and each thread writes its own
    // element, so no lock is needed and nothing is reallocated under them. The results are read
    // after all threads have joined.
    std::vector<Size> got(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { got[static_cast<size_t>(i)] = m.sizeOfText(text, *font, {90, 0}, LineBreakMode::WordWrap); });
    for (auto& t : threads) t.join();
    for (auto& s : got) EXPECT_EQ(s, expected);
}

// The canvas draws the very layout that was measured; at any scale it must
// hold only the lines the measurement kept, ellipsized where it was cut.
TEST_F(PangoMeasurer, DrawnLayoutsKeepTheMeasuredLinesAtEveryScale) {
    // The runs carry no font, so they are laid out in the request's default font of size 10.
    AttributedText word{TextRun{"avatar_default", nullptr, std::nullopt, std::nullopt}};
    AttributedText sentence{TextRun{"The quick brown fox jumps over the lazy dog", nullptr, std::nullopt, std::nullopt}};
    auto small = Font::systemFontOfSize(10);
    for (double scale : {1.0, 2.0, 3.0}) {
        for (auto* runs : {&word, &sentence}) {
            for (int lines : {1, 2}) {
                SCOPED_TRACE(std::to_string(scale) + " " + plainText(*runs) + " " + std::to_string(lines));
                // The surface only supplies a context to work with. Nothing is painted on it, so
                // its size does not matter.
                cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
                cairo_t* cr = cairo_create(surface);
                // The scale has to be set before pango_cairo_update_context, which copies the
                // cairo transformation into the Pango context.
                cairo_scale(cr, scale, scale);
                // Held until the end of this pass, so it covers creating, using and releasing the
                // Pango objects.
                std::lock_guard lock(text::pangoMutex());
                PangoContext* ctx = text::newContext();
                pango_cairo_update_context(cr, ctx);
                text::LayoutRequest req;
                // The request holds plain pointers to the runs and the font, so both must outlive
                // the layout call; they are declared outside the loops.
                req.runs = runs;
                req.defaultFont = small.get();
                req.constraint = {36, 30};
                req.mode = LineBreakMode::TruncateMiddle;
                req.numberOfLines = lines;
                TextLayoutResult result;
                PangoLayout* layout = text::buildLayout(ctx, req, &result);
                EXPECT_TRUE(result.truncated);
                // Compares Pango's own count with the lines in the result: a layout that wrapped
                // differently from the measurement would draw more or fewer lines.
                EXPECT_EQ(static_cast<size_t>(pango_layout_get_line_count(layout)), result.lines.size());
                EXPECT_EQ(result.lines.size(), static_cast<size_t>(lines));
                EXPECT_TRUE(pango_layout_is_ellipsized(layout));
                // The test owns the layout and the context and releases them here. The checks
                // above are expectations and not assertions, so a failure does not skip this.
                g_object_unref(layout);
                g_object_unref(ctx);
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
            }
        }
    }
}
