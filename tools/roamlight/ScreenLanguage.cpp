/*
 * Collects the texts an app was given as content and tests each visible interface text against the
 * interface's language. ContentRecord fills up first, from HTTP answers, photo group names and
 * direct add calls; checkLanguage then reads it together with the scene. In the English interface
 * it looks for Han runs the content does not explain. In the Chinese one it first looks for a
 * known English string through EnglishTexts, then for single leftover words through
 * strayEnglishWords. A text has to be recorded before the check runs, or it counts as the
 * interface's own.
 */
#include "tools/roamlight/ScreenLanguage.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/http/Transport.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TextField.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// Covers ideographs only. CJK punctuation such as U+3002 and Japanese kana lie outside these
// ranges, so they end a Han run and do not count as Chinese text.
bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

// The cast matters because bytes of multi-byte UTF-8 characters are negative where char is signed,
// and std::isalpha is undefined for such values.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool hasHan(std::string_view text) {
    for (char32_t c : gfx::text::decodeUtf8(std::string(text)))
        if (isHan(c)) return true;
    return false;
}

// A Han value whose object gives its English too ("name" beside
// "name_en") is the other language's version, not content of its own.
bool hasEnglishTwin(const Json& object, const std::string& key) {
    auto twin = object.find(key + "_en");
    return twin != object.end() && twin->is_string() && !twin->get_ref<const std::string&>().empty();
}

// Walks the JSON tree and records values, not key names. From {"name": "北京", "name_en": "Beijing"}
// it sends 北京 to addTranslated and Beijing to add, as there is no "name_en_en" beside it. Anything
// nested more than 64 levels down is dropped, which bounds the recursion on odd input.
void collectStrings(const Json& json, ContentRecord& record, int depth) {
    if (depth > 64) return;
    if (json.is_string()) {
        record.add(json.get_ref<const std::string&>());
    } else if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            if (value.is_string() && hasEnglishTwin(json, key) && hasHan(value.get_ref<const std::string&>())) {
                record.addTranslated(value.get_ref<const std::string&>());
                continue;
            }
            collectStrings(value, record, depth + 1);
        }
    } else if (json.is_array()) {
        for (const auto& item : json) collectStrings(item, record, depth + 1);
    }
}

// How long the placeholder at `i` is ("%@", "%d", "%1$@", "%.1f", "%lld"),
// so a string's fixed words can be told from what fills it; 0 when there
// is none ("%%" is a percent sign).
size_t formatLength(std::string_view text, size_t i) {
    if (i + 1 >= text.size() || text[i] != '%' || text[i + 1] == '%') return 0;
    // Skips position, flags, width and precision in one loop, then length letters, and needs a
    // conversion letter after them. For "%1$@" j stops at 3, on the "@", and the result is 4.
    size_t j = i + 1;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '$' || text[j] == '.' ||
                               text[j] == '-' || text[j] == '+' || text[j] == ' ' || text[j] == '#'))
        ++j;
    while (j < text.size() && (text[j] == 'l' || text[j] == 'h' || text[j] == 'q' || text[j] == 'z')) ++j;
    if (j < text.size() && std::string_view("@dDiuUxXfFeEgGcsSp").find(text[j]) != std::string_view::npos) return j + 1 - i;
    return 0;
}

// Splits at every byte that is not an ASCII letter and drops single letters: "213km" gives "km",
// and "don't" gives only "don". Case is kept, so every lookup made with these words is
// case-sensitive.
std::vector<std::string> asciiWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && isLetter(text[j])) ++j;
        if (j - i >= 2) words.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// Unit symbols read alike in either language.
bool isUnitSymbol(const std::string& word) {
    static const std::set<std::string> units = {"km", "cm", "mm", "kg", "mg", "ml", "KB", "kB", "MB", "GB", "TB", "Hz", "kHz"};
    return units.count(word) > 0;
}

// Codes read alike in either language: a time zone by its offset from GMT
// or UTC ("GMT+8", "UTC", "GMT-3:30" is "GMT-3" and "30"), a currency by
// its ISO code ("CNY", as ICU knows them; in capitals).
bool isCodeToken(std::string_view token) {
    for (std::string_view zone : {"GMT", "UTC"}) {
        if (token.substr(0, 3) != zone) continue;
        std::string_view offset = token.substr(3);
        if (offset.empty()) return true;
        // The sign and one to four digits: "+8" and "+0800" pass, a lone "+" does not. A token
        // that begins with a zone name but fails here is refused without a look at the currencies.
        if (offset.size() < 2 || offset.size() > 5 || (offset[0] != '+' && offset[0] != '-')) return false;
        return std::all_of(offset.begin() + 1, offset.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    }
    // Filled once, on the first call that gets this far. If ICU reports an error the loop ends,
    // and codes missing from the set are then treated as ordinary words. std::less<> lets a
    // string_view be looked up without making a string.
    static const std::set<std::string, std::less<>> currencies = [] {
        std::set<std::string, std::less<>> codes;
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration* all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
        for (const char* code; U_SUCCESS(status) && (code = uenum_next(all, nullptr, &status));) codes.emplace(code);
        uenum_close(all);
        return codes;
    }();
    return token.size() == 3 && currencies.count(token) > 0;
}

// Where web and mail addresses lie in `text` ("https://...", "www...."),
// as byte ranges: an address is no English.
std::vector<std::pair<size_t, size_t>> addressSpans(std::string_view text) {
    std::vector<std::pair<size_t, size_t>> spans;
    auto partOfAddress = [](char c) { return c > ' ' && !(c & 0x80) && c != '"' && c != '<' && c != '>'; };
    for (size_t i = 0; i < text.size();) {
        size_t start = std::string_view::npos;
        if (text.compare(i, 3, "://") == 0) {
            start = i;
            while (start > 0 && (isLetter(text[start - 1]) || text[start - 1] == '+' || text[start - 1] == '.')) --start;
            if (start == i) start = std::string_view::npos;
        } else if (text.compare(i, 4, "www.") == 0 && (i == 0 || !partOfAddress(text[i - 1]))) {
            start = i;
        }
        if (start == std::string_view::npos) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && partOfAddress(text[end])) ++end;
        spans.emplace_back(start, end);
        i = end;
    }
    return spans;
}

bool isInterfaceChinese() { return core::Bundle::currentLocalization().rfind("zh", 0) == 0; }

// The interface texts a view shows (its content, a field's typed text, is not one).
std::string interfaceText(const std::shared_ptr<ui::View>& view) {
    // An empty result makes checkLanguage skip the view. That is how typed text and views of other
    // kinds stay out of the check.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label->text();
    if (auto chrome = std::dynamic_pointer_cast<ui::ChromeLabel>(view)) return chrome->text;
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) return field->text().empty() ? field->placeholder : "";
    return "";
}

}  // namespace

// ---- ContentRecord ----

ContentRecord::~ContentRecord() {
    // The observers hold a bare pointer to this record, so they have to be gone before its members
    // are. The flags keep a record that never listened from removing an observer it did not set.
    if (listening_) http::Transport::setAnswerObserver(nullptr);
    if (listeningToLibrary_) media::PhotoLibrary::setGroupNameObserver(nullptr);
}

void ContentRecord::listenToTransport() {
    listening_ = true;
    http::Transport::setAnswerObserver([this](const http::Request&, const http::Response& response) {
        // Only a view of the response's bytes, used up before the callback returns; what is worth
        // keeping is copied by the record.
        addAnswer(std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
    });
}

void ContentRecord::listenToPhotoLibrary() {
    listeningToLibrary_ = true;
    media::PhotoLibrary::setGroupNameObserver([this](const std::string& name) { add(name); });
}

// Looks at the first byte that is not blank, so plain text, HTML and images are turned away
// without parsing. A body that begins like JSON but does not parse adds nothing at all, not even
// the strings before the error.
void ContentRecord::addAnswer(std::string_view body) {
    auto start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || (body[start] != '{' && body[start] != '[')) return;
    auto parsed = core::parseJson(body);
    if (!parsed.ok()) return;
    collectStrings(*parsed, *this, 0);
}

void ContentRecord::add(std::string_view given) {
    // Only what a screen could show as words, without the blanks around them.
    if (given.empty() || given.size() > 64 * 1024) return;
    const std::string text = core::trimWhitespace(given);
    // Numbers, times and prices such as "12:30" are not recorded. A byte above 0x7F counts as a
    // word character, so Chinese text passes; a text of blanks is empty by now and stops here.
    if (std::none_of(text.begin(), text.end(), [](char c) { return isLetter(c) || (c & 0x80); })) return;
    // texts_ and order_ hold the same strings, and bytes_ is the sum of their sizes. A repeated
    // text changes none of them, so it keeps its old place and is not protected from being
    // forgotten by showing up again.
    auto [it, added] = texts_.emplace(text);
    if (!added) return;
    order_.push_back(*it);
    bytes_ += text.size();
    while (!order_.empty() && (order_.size() > kMaxTexts || bytes_ > kMaxBytes)) {
        // The size and the set entry are both taken from the front string, so pop_front has to
        // come last.
        bytes_ -= order_.front().size();
        texts_.erase(order_.front());
        order_.pop_front();
    }
}

// Unlike add, this keeps the value untrimmed, and once kMaxTexts is reached it turns new values
// away instead of forgetting old ones.
void ContentRecord::addTranslated(std::string_view text) {
    if (translated_.size() < kMaxTexts) translated_.emplace(text);
}

bool ContentRecord::hasEnglishVersion(std::string_view text) const {
    return std::any_of(translated_.begin(), translated_.end(),
                       [&](const std::string& name) { return name.find(text) != std::string::npos; });
}

// The set answers quickly for a whole text; otherwise every recorded text is searched. This is the
// loose test: "by" lies within "Derby". Use holds where a part of a word must not count.
bool ContentRecord::contains(std::string_view text) const {
    if (texts_.count(std::string(text))) return true;
    return std::any_of(order_.begin(), order_.end(),
                       [&](const std::string& recorded) { return recorded.find(text) != std::string::npos; });
}

// Any other character ends a run, punctuation too: "北京，上海 2" gives 北京 and 上海.
std::vector<std::string> hanRuns(std::string_view text) {
    std::vector<std::string> runs;
    std::u32string run;
    for (char32_t c : gfx::text::decodeUtf8(std::string(text))) {
        if (isHan(c)) {
            run.push_back(c);
        } else if (!run.empty()) {
            runs.push_back(gfx::text::encodeUtf8(run));
            run.clear();
        }
    }
    // A run that reaches the end of the text meets no other character to close it.
    if (!run.empty()) runs.push_back(gfx::text::encodeUtf8(run));
    return runs;
}

// ---- EnglishTexts ----

const EnglishTexts& EnglishTexts::fromBundle() {
    // Building reads both tables in full, so the result is kept for each root. Elements of a
    // std::map stay where they are, so references handed out earlier survive when another root is
    // added.
    static std::map<std::string, EnglishTexts> built;  // by bundle root
    const std::string root = core::Bundle::root().string();
    auto it = built.find(root);
    if (it == built.end()) {
        auto table = [](const char* localization) {
            std::vector<std::pair<std::string, std::string>> out;
            for (const auto& key : core::Bundle::keys(localization))
                out.emplace_back(key, core::Bundle::localizedString(key, "", localization));
            return out;
        };
        it = built.emplace(root, EnglishTexts(table("en"), table("zh-Hans"))).first;
    }
    return it->second;
}

EnglishTexts::EnglishTexts(const std::vector<std::pair<std::string, std::string>>& english,
                           const std::vector<std::pair<std::string, std::string>>& chinese) {
    // The Chinese table is read first because the loop over the English one depends on it. Values
    // are compared whole and without regard to their keys: an English "GPS" is left out if any
    // Chinese key has the value "GPS".
    std::set<std::string> alsoChinese;
    for (const auto& [key, value] : chinese) {
        alsoChinese.insert(value);
        for (auto& word : asciiWords(value)) chineseWords_.insert(word);
    }
    for (const auto& [key, value] : english) {
        if (alsoChinese.count(value)) continue;
        // Plural forms, each with its number.
        bool forms = value.find(';') != std::string::npos;
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t semi; forms && (semi = value.find(';', start)) != std::string::npos; start = semi + 1)
            parts.push_back(value.substr(start, semi - start));
        parts.push_back(value.substr(start));
        // A semicolon alone does not make plural forms; every part needs a "%". "%@ day;%@ days"
        // becomes two patterns, while "Done; tap to close" stays one text.
        forms = forms && std::all_of(parts.begin(), parts.end(), [](const auto& p) { return p.find('%') != std::string::npos; });
        if (!forms) parts = {value};
        for (auto& part : parts) {
            auto first = part.find_first_not_of(' '), last = part.find_last_not_of(' ');
            if (first != std::string::npos) add(key, part.substr(first, last - first + 1));
        }
    }
    // find searches byWord_ by halves, so nothing may be added after this sort. Equal words are
    // ordered by pattern index, which is the order of the English table.
    std::sort(byWord_.begin(), byWord_.end());
}

// Cuts a value into its literal pieces and notes whether a format stands at either end. "Page %d
// of %d" gives the pieces "Page " and " of ", with openStart false and openEnd true. Formats side
// by side leave no empty piece between them, so they act as one gap.
void EnglishTexts::add(const std::string& key, const std::string& value) {
    Pattern p;
    p.key = key;
    p.value = value;
    std::string piece;
    for (size_t i = 0; i < value.size();) {
        if (size_t n = formatLength(value, i)) {
            if (piece.empty() && p.pieces.empty()) p.openStart = true;
            if (!piece.empty()) p.pieces.push_back(piece);
            piece.clear();
            i += n;
            p.openEnd = true;
            continue;
        }
        // "%%" goes in as a single "%", as it looks on screen; the inner ++i passes over the
        // second sign.
        piece.push_back(value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%' ? (++i, '%') : value[i]);
        ++i;
        p.openEnd = false;
    }
    if (!piece.empty()) p.pieces.push_back(piece);
    // The word it is found by: its longest.
    std::string anchor;
    for (const auto& part : p.pieces)
        for (auto& word : asciiWords(part))
            if (word.size() > anchor.size()) anchor = word;
    // A value without a word of two letters or more, such as "%d", could not be looked up and is
    // dropped. So each pattern that is kept has at least one piece, which find relies on when it
    // takes the front one.
    if (anchor.empty()) return;
    // The size before the push is the index the pattern is about to get, so these two lines must
    // keep their order.
    byWord_.emplace_back(anchor, patterns_.size());
    patterns_.push_back(std::move(p));
}

namespace {

// The border matters only where the piece itself begins with a letter: "Save" is refused in
// "AutoSave" but accepted after a digit, a blank or a Han character.
bool wordStartsAt(std::string_view text, size_t at, const std::string& piece) {
    return !isLetter(piece.front()) || at == 0 || !isLetter(text[at - 1]);
}

bool wordEndsAt(std::string_view text, size_t end, const std::string& piece) {
    return !isLetter(piece.back()) || end >= text.size() || !isLetter(text[end]);
}

// Pieces from `k` on, the first at or after `from` (right at `from` when
// `exact`); the end of the match, or npos.
size_t matchPieces(std::string_view text, const std::vector<std::string>& pieces, size_t k, size_t from, bool openEnd) {
    // All pieces are placed, and from is where the last one ended. For "Page 3 of 12" the search
    // for " of " begins at 6, finds it there and ends at 10.
    if (k == pieces.size()) return from;
    const std::string& piece = pieces[k];
    const bool last = k + 1 == pieces.size();
    // A format stands for at least one character.
    for (size_t at = text.find(piece, from + (k > 0 ? 1 : 0)); at != std::string_view::npos; at = text.find(piece, at + 1)) {
        size_t end = at + piece.size();
        // Goes on to a later place instead of giving up: a last piece " left" passes over
        // "leftover" and may still match further on. In the same way, a failure in the later
        // pieces moves this one along.
        if (last && !openEnd && !wordEndsAt(text, end, piece)) continue;
        size_t done = matchPieces(text, pieces, k + 1, end, openEnd);
        if (done != std::string_view::npos) return done;
    }
    return std::string_view::npos;
}

}  // namespace

// Looks only at patterns whose anchor word occurs in the text, then matches their pieces in order.
// The result is the first pattern that fits, going by the order of words in the text, not the
// longest one.
std::optional<EnglishTexts::Match> EnglishTexts::find(std::string_view text) const {
    // A word that occurs twice in the text leads to the same patterns again; each is tried once,
    // since a try already covers every place in the text.
    std::set<size_t> tried;
    for (const auto& word : asciiWords(text)) {
        // Index 0 is the lowest possible, so this lands on the first entry for the word, if there
        // is one.
        auto it = std::lower_bound(byWord_.begin(), byWord_.end(), std::make_pair(word, size_t{0}));
        for (; it != byWord_.end() && it->first == word; ++it) {
            if (!tried.insert(it->second).second) continue;
            const Pattern& p = patterns_[it->second];
            const std::string& first = p.pieces.front();
            for (size_t at = text.find(first); at != std::string_view::npos; at = text.find(first, at + 1)) {
                if (!p.openStart && !wordStartsAt(text, at, first)) continue;
                const bool alone = p.pieces.size() == 1;
                size_t end = at + first.size();
                if (alone && !p.openEnd && !wordEndsAt(text, end, first)) continue;
                size_t done = alone ? end : matchPieces(text, p.pieces, 1, end, p.openEnd);
                if (done == std::string_view::npos) continue;
                // A format at an end takes the rest of the text that way.
                size_t from = p.openStart ? 0 : at, to = p.openEnd ? text.size() : done;
                return Match{p.key, p.value, std::string(text.substr(from, to - from))};
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> strayEnglishWords(std::string_view text, const ContentRecord& content,
                                           const EnglishTexts& english) {
    // Tokens: runs between spaces, list marks, quotation marks and Han characters.
    struct Token {
        // Byte offsets into utf8, not into the text passed in; end is one past the last byte.
        size_t begin, end;
    };
    std::vector<Token> tokens;
    const std::u32string wide = gfx::text::decodeUtf8(std::string(text));
    std::string utf8;
    size_t start = std::string::npos;
    // Dots, hyphens and plus signs do not separate, so "GMT+8" reaches isCodeToken in one piece.
    auto separates = [](char32_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == 0xB7 || c == 0x2022 || c == ',' || c == ';' || c == ':' ||
               c == '/' || c == '|' || c == '(' || c == ')' || c == '"' || (c >= 0x2018 && c <= 0x201F) || c == 0xAB ||
               c == 0xBB || isHan(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
    };
    for (char32_t c : wide) {
        const bool sep = separates(c);
        if (sep && start != std::string::npos) {
            // Closed before the separator is appended, so the token does not include it.
            tokens.push_back({start, utf8.size()});
            start = std::string::npos;
        }
        if (!sep && start == std::string::npos) start = utf8.size();
        utf8 += gfx::text::encodeUtf8(std::u32string(1, c));
    }
    if (start != std::string::npos) tokens.push_back({start, utf8.size()});
    // The longest runs of tokens that are whole texts of content are content.
    std::vector<bool> given(tokens.size(), false);
    // With "New York" recorded, "by New York" fails at length 3, matches its last two tokens at
    // length 2, and leaves "by" to be tested alone. Going from long to short lets a full name win
    // over a shorter recorded text inside it.
    for (size_t length = tokens.size(); length > 0; --length) {
        for (size_t i = 0; i + length <= tokens.size(); ++i) {
            bool free = true;
            for (size_t k = i; k < i + length && free; ++k) free = !given[k];
            if (!free) continue;
            std::string_view span = std::string_view(utf8).substr(tokens[i].begin, tokens[i + length - 1].end - tokens[i].begin);
            // The span includes whatever separates its tokens, so blanks and marks must agree with
            // the recorded text. The whole-text test is needed here: contains would excuse "by"
            // because of a recorded "Derby".
            if (!content.holds(span)) continue;
            for (size_t k = i; k < i + length; ++k) given[k] = true;
        }
    }
    const auto addresses = addressSpans(utf8);
    std::vector<std::string> stray;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const std::string_view token = std::string_view(utf8).substr(tokens[k].begin, tokens[k].end - tokens[k].begin);
        if (given[k] || isCodeToken(token)) continue;
        // Separators cut an address into several tokens ("https", "a.com", "x"), so each token is
        // tested by where it begins.
        if (std::any_of(addresses.begin(), addresses.end(),
                        [&](auto span) { return span.first <= tokens[k].begin && tokens[k].begin < span.second; }))
            continue;
        for (auto& word : asciiWords(token))
            if (!english.chineseUses(word) && !isUnitSymbol(word)) stray.push_back(word);
    }
    return stray;
}

// ---- The rule ----

namespace {

// The text inside the quotation marks the app puts around content (a
// comment quoted in a notification), or the text itself.
std::string withoutQuotationMarks(const std::string& text) {
    // Takes off one matching pair at most, and only if something stands between the marks. Sizes
    // are in bytes, since the curly and corner marks take three each in UTF-8.
    static const char* const marks[][2] = {{"\u201C", "\u201D"}, {"\u2018", "\u2019"}, {"\"", "\""},
                                           {"\u300C", "\u300D"}, {"\u300E", "\u300F"}};
    for (const auto& [open, close] : marks) {
        const std::string o(open), c(close);
        if (text.size() > o.size() + c.size() && text.compare(0, o.size(), o) == 0 &&
            text.compare(text.size() - c.size(), c.size(), c) == 0)
            return text.substr(o.size(), text.size() - o.size() - c.size());
    }
    return text;
}

}  // namespace

// Appends at most one finding for each view and leaves earlier findings in place. The interface
// language is read once and applies to the whole scene.
void checkLanguage(const Scene& scene, const ContentRecord& content, std::vector<CheckFinding>& findings) {
    const bool chinese = isInterfaceChinese();
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Blanks around a text (an indent that makes room for a name) are no part of it.
        const std::string text = core::trimWhitespace(interfaceText(nodes[i].view));
        if (text.empty() || !eyeSees(scene, static_cast<int>(i))) continue;
        if (!chinese) {
            for (const auto& run : hanRuns(text)) {
                const bool translated = content.hasEnglishVersion(run);
                // Being part of a recorded text is enough to excuse a run. An English version
                // overrides that, even if the same Han text was also recorded as plain content.
                if (content.contains(run) && !translated) continue;
                findings.push_back(findingAbout(CheckRule::Language, nodes[i].view,
                                                "shows Han characters \"" + run + "\" in the English interface" +
                                                    (translated ? ", where the service gives them in English too"
                                                                : " that no answer or typed text held")));
                break;
            }
            continue;
        }
        // Whole texts of content are let through before any pattern is tried, so a user's comment
        // that happens to contain an English interface string is not reported.
        if (asciiWords(text).empty() || content.holds(text) || content.holds(withoutQuotationMarks(text))) continue;
        const auto& english = EnglishTexts::fromBundle();
        // A unit symbol ("213km") reads alike in both languages, even where the English strings hold it alone.
        if (auto match = english.find(text);
            match && !content.contains(match->span) && !isUnitSymbol(core::trimWhitespace(match->span))) {
            findings.push_back(findingAbout(CheckRule::Language, nodes[i].view,
                                            "shows the English text \"" + match->span + "\" (" + match->key +
                                                ") in the Chinese interface"));
            continue;
        }
        // Also reached when an English string matched but was excused as content or as a unit, so
        // the other words of the text are still looked at.
        auto stray = strayEnglishWords(text, content, english);
        if (stray.empty()) continue;
        std::string words;
        for (const auto& word : stray) words += (words.empty() ? "" : " ") + word;
        findings.push_back(findingAbout(CheckRule::Language, nodes[i].view,
                                        "shows English words (" + words +
                                            ") in the Chinese interface that no answer, typed text or Chinese string holds"));
    }
}

}  // namespace runner
