/*
 * Pins down the text helpers for UTF-8 strings: UTF-16 lengths and cuts, trimming, case and accent
 * folding, splitting, regex replacement, percent escapes, and reading and comparing numbers. Most
 * tests are tables of rows, each giving an input and the expected results, and a loop passes every
 * row through the function; a failed EXPECT does not stop the loop, so one run shows all the
 * broken rows. Several inputs are deliberately malformed, because the helpers have to give a
 * defined result for bytes that are not UTF-8. Inverse pairs, such as splitting and joining or
 * escaping and decoding, are also checked as round trips.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/ControlCharacters.h"
#include "platform/core/SearchFold.h"
#include "platform/core/Strings.h"

using namespace core;

namespace {
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string kZhong = "\xE4\xB8\xAD";      // U+4E2D
}  // namespace

TEST(Strings, Utf16LengthCountsPairsAsTwoAndBadBytesAsOne) {
    struct Case { std::string text; size_t units; };
    const std::vector<Case> cases = {
        {"", 0}, {"abc", 3}, {kZhong + kZhong, 2}, {kEmoji, 2}, {"a" + kEmoji + "b", 4},
        {"\xFF", 1}, {"a\xE4\xB8", 3},  // truncated sequence: each byte counts once
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Strings, CutsNeverSplitASurrogatePair) {
    const std::string text = "a" + kEmoji + "b" + kEmoji;  // units: a | pair | b | pair
    struct Case { size_t start, length; std::string expected; };
    // Starts and lengths count UTF-16 units: a is 0, the first emoji 1 and 2, b is 3, the second
    // emoji 4 and 5. A character is kept only if it lies wholly inside the cut, so {2, 3} covers
    // units 2 to 4, half of each emoji, and yields just "b". With SIZE_MAX as the length, start +
    // length would wrap around, yet the cut must still run to the end of the text.
    const std::vector<Case> cases = {
        {0, 0, ""}, {0, 1, "a"}, {0, 2, "a"}, {0, 3, "a" + kEmoji}, {0, 4, "a" + kEmoji + "b"},
        {0, 5, "a" + kEmoji + "b"}, {0, 100, text}, {2, 3, "b"}, {1, 2, kEmoji}, {6, 5, ""},
        {3, SIZE_MAX, "b" + kEmoji},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Substring(text, c.start, c.length), c.expected) << c.start << "+" << c.length;

    // The 500-unit text limit with an emoji straddling the limit.
    const std::string limit = std::string(499, 'x') + kEmoji + "tail";
    // Unit 500 is the first half of the emoji, so the whole emoji goes and 499 units remain; the
    // result may be shorter than the limit.
    const std::string cut = utf16Prefix(limit, 500);
    EXPECT_EQ(cut, std::string(499, 'x'));
    EXPECT_TRUE(isValidUtf8(cut));
    // One unit more and the pair fits: 499 + 2 = 501.
    EXPECT_EQ(utf16Prefix(limit, 501), std::string(499, 'x') + kEmoji);
    // Bad bytes are dropped by cuts rather than copied into the result.
    EXPECT_EQ(utf16Prefix("a\xFF" "b", 3), "ab");
}

TEST(Strings, Utf16ConversionsRoundTripAndReplaceLoneSurrogates) {
    const std::string text = "Tr" + kZhong + kEmoji + "ip";
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    EXPECT_EQ(toUtf16(kEmoji).size(), 2u);
    // The literal is in two parts because a hex escape takes in every hex digit after it, and b is
    // one. The lone high surrogate becomes U+FFFD, as does the lone low one below.
    EXPECT_EQ(fromUtf16(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(toUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong "/" is not accepted
}

TEST(Strings, TrimmingKeepsLineBreaksOnlyForSpacesAndTabs) {
    const std::string ideographicSpace = "\xE3\x80\x80";
    const std::string nbsp = "\xC2\xA0";
    struct Case { std::string text, spacesAndTabs, allWhite; };
    // Both functions work on the ends only and leave inner blanks alone. In the row with x,
    // trimSpacesAndTabs removes the outer tabs and then stops at the line breaks, while
    // trimWhitespace goes on through them. Blanks outside ASCII, such as the ideographic and
    // no-break spaces, are trimmed by both.
    const std::vector<Case> cases = {
        {"", "", ""},
        {" \t ", "", ""},
        {"  a b  ", "a b", "a b"},
        {"\n a \n", "\n a \n", "a"},
        {ideographicSpace + kZhong + nbsp, kZhong, kZhong},
        {"\t\r\nx\r\n\t", "\r\nx\r\n", "x"},
        {"\xFF ", "\xFF", "\xFF"},  // a bad byte is content, not blank
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimSpacesAndTabs(c.text), c.spacesAndTabs) << c.text;
        EXPECT_EQ(trimWhitespace(c.text), c.allWhite) << c.text;
    }
}

// What a password must hold: one character that shows.
TEST(Strings, AVisibleCharacterIsOneThatDrawsSomething) {
    auto times = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::string zeroWidthSpace = "\xE2\x80\x8B", joiner = "\xE2\x80\x8D", rtlMark = "\xE2\x80\x8F",
                      wordJoiner = "\xE2\x81\xA0", bom = "\xEF\xBB\xBF", softHyphen = "\xC2\xAD",
                      variation = "\xEF\xB8\x8F", hangulFiller = "\xE3\x85\xA4", brailleBlank = "\xE2\xA0\x80",
                      ideographicSpace = "\xE3\x80\x80", nbsp = "\xC2\xA0", tag = "\xF3\xA0\x80\x81",
                      lineSeparator = "\xE2\x80\xA8";
    struct Case { std::string what, text; bool visible; };
    // One character that draws is enough, wherever it stands, while any number of invisible ones
    // is not. A byte that is not UTF-8 counts as visible.
    const std::vector<Case> cases = {
        {"nothing", "", false},
        {"six zero-width spaces", times(zeroWidthSpace, 6), false},
        {"joiners, marks and a byte order mark", joiner + rtlMark + wordJoiner + bom + softHyphen + variation, false},
        {"fillers and blanks", hangulFiller + brailleBlank + ideographicSpace + nbsp + tag + lineSeparator, false},
        {"spaces, tabs and line breaks", "  \t\r\n ", false},
        {"a letter among them", times(zeroWidthSpace, 3) + "a" + times(zeroWidthSpace, 2), true},
        {"a CJK character", kZhong, true},
        {"an emoji with its variation selector", kEmoji + variation, true},
        {"a dot", ".", true},
        {"a broken byte", "\xFF", true},
    };
    for (const auto& c : cases) EXPECT_EQ(hasVisibleCharacter(c.text), c.visible) << c.what;
}

TEST(Strings, AsciiHelpersTouchOnlyAsciiSpacesTabsAndLetters) {
    const std::string nbsp = "\xC2\xA0";
    struct Case { std::string text, trimmed, lower, upper; };
    // The no-break space is not ASCII, so it survives this trim, unlike in trimSpacesAndTabs. The
    // last row holds the characters just outside the letter ranges (@ and [ around A to Z, ` and {
    // around a to z), which would change if a range check were off by one.
    const std::vector<Case> cases = {
        {"", "", "", ""},
        {" \t Content-Type \t", "Content-Type", " \t content-type \t", " \t CONTENT-TYPE \t"},
        {"\r\nx\r\n", "\r\nx\r\n", "\r\nx\r\n", "\r\nX\r\n"},  // line breaks are content here
        {nbsp + "a" + nbsp, nbsp + "a" + nbsp, nbsp + "a" + nbsp, nbsp + "A" + nbsp},
        // Only ASCII letters change case.
        {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},
        {"Ab9@[`{z", "Ab9@[`{z", "ab9@[`{z", "AB9@[`{Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimAsciiSpacesAndTabs(c.text), c.trimmed) << c.text;
        EXPECT_EQ(asciiLowercase(c.text), c.lower) << c.text;
        EXPECT_EQ(asciiUppercase(c.text), c.upper) << c.text;
    }
}

// Searches compare folded texts: "Zurich" typed finds "Zürich".
TEST(Strings, SearchFoldingDropsCaseAndAccentsAndLeavesOtherScripts) {
    struct Case { std::string text, folded; };
    // The composed ü and the u with a combining mark must fold alike, or the same word typed on
    // two systems would not match. Folding can change the length of a text, as ß becomes ss, so
    // positions in the folded text do not carry over to the original.
    const std::vector<Case> cases = {
        {"", ""},
        {"Zurich", "zurich"},
        {"Zürich", "zurich"},
        {"ZÜRICH", "zurich"},
        {"Zu\xCC\x88rich", "zurich"},  // u and a combining diaeresis
        {"Genève", "geneve"},
        {"Crème Brûlée", "creme brulee"},
        {"Straße", "strasse"},
        {"ΑΘΉΝΑ", "αθηνα"},
        {"Şişli", "sisli"},
        {"苏黎世", "苏黎世"},
        {"卢塞恩 Luzern", "卢塞恩 luzern"},
        {"がっこう", "がっこう"},  // the voicing mark makes another letter
        {"Café " + kEmoji, "cafe " + kEmoji},
        {"Ø and Łódź", "ø and łodz"},  // letters of their own, not accented ones
    };
    for (const auto& c : cases) EXPECT_EQ(foldedForSearch(c.text), c.folded) << c.text;

    struct Find { std::string text, keyword; bool found; };
    // Text and keyword are both folded, so an accent may be on either side. An empty keyword is
    // found in any text.
    const std::vector<Find> finds = {
        {"Zürich main station", "Zurich", true},
        {"Zürich main station", "zÜrich", true},
        {"Zurich", "Zürich", true},
        {"Luzern", "Zurich", false},
        {"苏黎世湖", "黎世", true},
        {"苏黎世湖", "卢塞恩", false},
        {"anything", "", true},
        {"", "a", false},
    };
    for (const auto& f : finds) EXPECT_EQ(containsFolded(f.text, f.keyword), f.found) << f.text << " / " << f.keyword;
}

TEST(Strings, SplitKeepsEmptyPiecesAndJoinUndoesIt) {
    struct Case { std::string text, sep; std::vector<std::string> parts; };
    // A text with n separators gives n + 1 pieces, so "a,,b," with three gives four, and an empty
    // text gives one empty piece rather than none. An empty separator leaves the text whole.
    const std::vector<Case> cases = {
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"k1=v1&k2=v2", "&", {"k1=v1", "k2=v2"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, c.sep), c.parts) << c.text;
        if (!c.sep.empty()) {
            EXPECT_EQ(join(split(c.text, c.sep), c.sep), c.text);
        }
    }
    EXPECT_EQ(join({}, ","), "");
    EXPECT_TRUE(contains("hello", "ell"));
    EXPECT_FALSE(contains("hello", "xyz"));
    // The inserted text is not searched again, otherwise replacing a dash with two would never
    // end.
    EXPECT_EQ(replaceAll("a-b-c", "-", "--"), "a--b--c");
    // Matches are taken from the left without overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}

TEST(Strings, RegexReplaceCollapsesBlankLinesAndRejectsBadPatterns) {
    // The pattern needs three line breaks or more, so the pair between b and c stays as it is.
    auto collapsed = regexReplace("a\n\n\n\nb\n\nc\n\n\n" + kZhong, "\n{3,}", "\n\n");
    // An ASSERT rather than an EXPECT, because the next line reads the value, which exists only on
    // success.
    ASSERT_TRUE(collapsed.ok());
    EXPECT_EQ(*collapsed, "a\n\nb\n\nc\n\n" + kZhong);

    auto groups = regexReplace("2014-03-07", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1");
    ASSERT_TRUE(groups.ok());
    EXPECT_EQ(*groups, "07.03.2014");

    // Removing ASCII letters must leave the bytes of the characters around them whole.
    auto unicode = regexReplace(kZhong + "a" + kEmoji + "b", "[a-z]", "");
    ASSERT_TRUE(unicode.ok());
    EXPECT_EQ(*unicode, kZhong + kEmoji);

    for (const char* bad : {"(", "a{2,1}", "[z-a]", "*"}) {
        auto r = regexReplace("text", bad, "");
        EXPECT_FALSE(r.ok()) << bad;
        // The EXPECT above lets the test go on after a failure, so error() is asked for only when
        // there is one. Its message has to quote the pattern.
        if (!r.ok()) {
            EXPECT_NE(r.error().message.find(bad), std::string::npos);
        }
    }
    EXPECT_FALSE(regexReplace("text", "(t)", "$9").ok());  // a group that does not exist
}

TEST(Strings, PercentEscapingPerFlavour) {
    struct Case { std::string text, path, query; };
    // A path keeps its delimiters, so a path with its query can be escaped in one go. A query
    // value has / ? = & escaped as well, since they would otherwise end or split the value. The
    // percent sign is escaped in both, so escaping a text twice changes it again.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b", "a%20b"},
        {"trips/12/?x=1&y=2", "trips/12/?x=1&y=2", "trips%2F12%2F%3Fx%3D1%26y%3D2"},
        {"100%", "100%25", "100%25"},
        {kZhong, "%E4%B8%AD", "%E4%B8%AD"},
        {"\"<>#[]{}|\\^`", "%22%3C%3E%23%5B%5D%7B%7D%7C%5C%5E%60", "%22%3C%3E%23%5B%5D%7B%7D%7C%5C%5E%60"},
        {"!$'()*+,;:@", "!$'()*+,;:@", "%21%24%27%28%29%2A%2B%2C%3B%3A%40"},
        {std::string("\x01\x7F\n", 3), "%01%7F%0A", "%01%7F%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEscapePath(c.text), c.path) << c.text;
        EXPECT_EQ(percentEscapeQueryValue(c.text), c.query) << c.text;
    }
    const std::string reserved = "!*'();:@&=+$,/?%#[] ";
    EXPECT_EQ(percentEscape("tokyo & kyoto/2", reserved), "tokyo%20%26%20kyoto%2F2");
    EXPECT_EQ(percentEscape("a-b_c.d~e", reserved), "a-b_c.d~e");
    // A reserved set that holds letters escapes those letters too.
    EXPECT_EQ(percentEscape("a&b", "!*'();:@&amp;=+$,/?%#[] "), "%61%26b");
}

TEST(Strings, PercentDecodingRejectsBrokenEscapes) {
    struct Case { std::string text; std::optional<std::string> decoded; };
    // No value means the text could not be decoded, which differs from an empty result. A plus
    // stays a plus and is not read as a space. The decoded bytes must also form valid UTF-8, so
    // the well-formed escape %FF fails. The zero byte is written as a counted string because a
    // plain literal would end at it.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a%20b", "a b"},
        {"a+b", "a+b"},
        {"%e4%B8%ad", kZhong},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"abc%zz", std::nullopt},
        {"100%", std::nullopt},
        {"%FF", std::nullopt},       // not UTF-8
        {"%E4%B8", std::nullopt},    // truncated character
        {"%00", std::string(1, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.text), c.decoded) << c.text;

    // Holds the characters with a meaning in URLs along with three-byte and four-byte ones, so
    // both flavours of escaping have to be undone exactly.
    const std::string sample = "Q&A = 50% off / " + kZhong + kEmoji + " #1?";
    EXPECT_EQ(percentDecode(percentEscapePath(sample)), sample);
    EXPECT_EQ(percentDecode(percentEscapeQueryValue(sample)), sample);
}

TEST(Strings, BoolValueFollowsTheFirstSignificantCharacter) {
    struct Case { const char* text; bool value; };
    // Leading blanks, a sign and zeros are skipped, and the next character decides: Y, T in either
    // case or a digit from 1 to 9 means true. So "0001" is true through its 1, while "0x1" is
    // false because x follows the zero.
    const std::vector<Case> cases = {
        {"YES", true}, {"yes", true}, {"Y", true}, {"true", true}, {"T", true}, {"1", true}, {"9", true},
        {"12", true}, {"  t", true}, {"+1", true}, {"-5", true}, {"0001", true}, {"\n\ty", true},
        {"NO", false}, {"no", false}, {"false", false}, {"0", false}, {"000", false}, {"", false},
        {"   ", false}, {"abc", false}, {"x1", false}, {"-", false}, {"0x1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(boolValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(Strings, NumbersFromTextReadTheLeadingNumberAndSaturate) {
    struct Case { const char* text; long long value; };
    // Reading stops at the first character that does not fit, and a text with no number gives 0,
    // so 0 does not tell a failure from a real zero. Values beyond the range stick at the nearest
    // limit.
    const std::vector<Case> cases = {
        {"123abc", 123}, {"  -42", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"-", 0}, {"12.9", 12},
        {"9223372036854775807", LLONG_MAX}, {"-9223372036854775808", LLONG_MIN},
        {"99999999999999999999", LLONG_MAX}, {"-99999999999999999999", LLONG_MIN},
        {"9223372036854775808", LLONG_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(longLongValue(c.text), c.value) << c.text;

    // 3000000000 is above 2147483647, the largest 32-bit value, and must stop there; a plain
    // narrowing would wrap it to -1294967296.
    EXPECT_EQ(intValue("3000000000"), INT_MAX);
    EXPECT_EQ(intValue("-3000000000"), INT_MIN);
    EXPECT_EQ(intValue("42 km"), 42);

    struct DCase { const char* text; double value; };
    // An exponent counts only if digits follow it, so "1e" reads as 1. The comma ends a number,
    // which gives the first half of a coordinate pair.
    const std::vector<DCase> doubles = {
        {"3.5km", 3.5}, {".5", 0.5}, {"-2.25", -2.25}, {"1e3", 1000}, {"1e", 1}, {"2.5e-1x", 0.25},
        {"abc", 0}, {"", 0}, {".", 0}, {"  +8", 8}, {"116.397128,39.916527", 116.397128},
    };
    for (const auto& c : doubles) EXPECT_DOUBLE_EQ(doubleValue(c.text), c.value) << c.text;
}

TEST(Strings, NumericCompareOrdersVersions) {
    struct Case { const char* a; const char* b; int order; };
    // Runs of digits compare by value, so 1.10 comes after 1.9 because 10 is more than 9. When one
    // text is the start of the other, the shorter comes first, as with "8" and "8.0". Leading
    // zeros do not count, so a result of 0 does not mean the texts are identical. The longest row
    // exceeds what a long long holds, and must still compare correctly.
    const std::vector<Case> cases = {
        {"1.10", "1.9", 1}, {"7.1", "8.0", -1}, {"8.0", "8.0", 0}, {"8", "8.0", -1}, {"10.0", "9.3", 1},
        {"6.1.4", "6.1.3", 1}, {"a2", "a10", -1}, {"1.01", "1.1", 0}, {"", "", 0}, {"", "1", -1},
        {"5.1", "5.1.1", -1}, {"007", "7", 0}, {"99999999999999999999999", "1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareNumeric(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, which a sort relying on this order needs.
        EXPECT_EQ(compareNumeric(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}
