/*
 * Reads a source tree as text and gathers the picture names its code uses, each with the place
 * where it was first found. Scanner turns an expression into options, lists of parts that are
 * plain text or something unknown, and sorts them: full text is a name, one parameter makes the
 * enclosing function a helper whose calls are scanned in turn, one field leaves the text put
 * around it for later. Calls therefore come first, until no new helper turns up, then struct
 * tables, which need those fields, then values and file names judged by wording alone. All steps
 * share the source index and one result.
 */
#include "tests/app/shell/PictureNameScan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "tests/app/shell/SourceIndex.h"
#include "tests/app/shell/SourceText.h"

namespace picturescan {
namespace {

namespace fs = std::filesystem;
using namespace sourcetext;
constexpr size_t npos = std::string::npos;

// The calls that take a picture's name as their first argument.
constexpr const char* kImageByNameCalls[] = {"imageNamed", "imageNamedUncached", "imageNamedWithoutCache"};
// Statements whose literals name files that are no bundle pictures: mail
// attachments, an upload's file parts.
constexpr const char* kNotPictureStatements[] = {"addAttachmentData", "fileParts"};

// Parts of identifiers that name a picture, and parts that name something
// about one (its view, size, cache, URL) or something else.
constexpr const char* kPictureWords[] = {"image", "icon", "img", "picture", "placeholder", "cover",
                                          "background", "bg"};
// These are looked for inside a word, not as whole words, and are tested before the picture words,
// so "Preview" is no picture because it holds "view". A short entry reaches far: "uti" also hits
// "solution".
constexpr const char* kNotPictureWords[] = {"url", "key", "folder", "segue", "scene", "notification", "title",
                                             "text", "label", "identifier", "domain", "size", "count", "cache",
                                             "view", "color", "colour", "frame", "picker", "type", "data",
                                             "width", "height", "rect", "alpha", "mode", "font", "inset",
                                             "offset", "tint", "layer", "style", "path", "uti"};

// An identifier is about what its last telling word says: "placeTypeIconName"
// names an icon, "iconType" a type, "coverImageView" a view; a constant
// grouped by its first word is of that group ("kKeyCover" is a key). Words
// are split at "_", digits and lower-to-upper changes ("URL" stays one word).
bool isPictureWord(std::string_view word) {
    // The flag is overwritten as the words go by, so the last telling word decides and neutral
    // ones leave it alone: "placeTypeIconName" gives false at "Type", true at "Icon", and "Name"
    // changes nothing.
    bool picture = false, first = true;
    // A lower-case "k" before a capital marks a constant, and the split then starts after it;
    // "kind" is an ordinary word.
    const bool constant = word.size() > 1 && word[0] == 'k' && std::isupper(static_cast<unsigned char>(word[1]));
    for (size_t i = constant ? 1 : 0; i < word.size(); first = false) {
        size_t j = i + 1;
        // A word ends at a non-letter or where a capital follows a small letter. Capitals in a row
        // run on into what follows, so "URLImage" is the single word "urlimage" and counts as a
        // URL.
        while (j < word.size() && std::isalpha(static_cast<unsigned char>(word[j])) &&
               !(std::isupper(static_cast<unsigned char>(word[j])) && std::islower(static_cast<unsigned char>(word[j - 1]))))
            ++j;
        std::string lower(word.substr(i, j - i));
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto has = [&](const char* part) { return lower.find(part) != npos; };
        if (std::any_of(std::begin(kNotPictureWords), std::end(kNotPictureWords), has)) {
            if (constant && first) return false;
            picture = false;
        } else if (std::any_of(std::begin(kPictureWords), std::end(kPictureWords), has)) picture = true;
        i = j;
        while (i < word.size() && !std::isalpha(static_cast<unsigned char>(word[i]))) ++i;
    }
    return picture;
}

// A text that can be a picture's name: file-name characters, some in lower case.
bool looksLikePictureName(std::string_view text) {
    // An empty text or one starting with "." or "/" is refused. take() leans on this check too,
    // for the fixed start of a pattern.
    if (text.empty() || text.front() == '.' || text.front() == '/') return false;
    bool lower = false;
    for (char c : text) {
        if (!(isIdentifierChar(c) || c == '-' || c == '.' || c == '@' || c == '~' || c == '/')) return false;
        lower = lower || std::islower(static_cast<unsigned char>(c));
    }
    // Without a small letter the text is more likely a code or constant: "OK" is refused,
    // "ok_button" passes.
    return lower;
}

// Case is ignored here, but addName() still asks for a small letter, so "LOGO.PNG" passes this
// test and is not recorded while "Logo.PNG" is.
bool hasPictureExtension(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

// A part of a name: text, or what the scan cannot spell: a parameter of the
// function it is in, a field of a row, a value known at run time only.
struct NamePart {
    // The kind decides which other members mean something: Text and Field use the text, Param uses
    // the index and the function, and a Hole uses none of them.
    enum class Kind { Text, Param, Field, Hole } kind = Kind::Text;
    std::string text;  // the text, or the field's name
    int param = -1;
    // Needed besides the index because an expression may be followed to an assignment in another
    // function, and the parameter found there belongs to that function, not to the one where the
    // search began.
    const SourceFunction* fn = nullptr;  // whose parameter
};
using NameOption = std::vector<NamePart>;
using NameOptions = std::vector<NameOption>;

// A function that hands its parameter `arg` on as (part of) a picture name.
// A call naming a class (Class::name) counts when that is its class. Other
// calls count in its own files, and elsewhere when no other class defines a
// function of its name; a lambda's and a file's own function's count in
// their file only.
struct PictureHelper {
    // take() fills this struct by position, and several neighbouring members are strings, so
    // swapping two of them would still compile and mix up their meanings.
    std::string name;
    size_t arg = 0;
    // The text the helper puts around its argument, outer helpers included. If load(name) passes
    // name + ".png" to a picture call, the suffix is ".png" and load("a") yields "a.png".
    std::string prefix, suffix;
    // When set, calls are looked for in this one file; when empty, in all files, subject to the
    // owner and shared checks in scanCalls().
    std::optional<size_t> onlyFile;
    std::string stem;   // of the file that defines it
    std::string owner;  // its class, if any
    bool shared = false;  // other classes define a function of its name
    // What makes two helpers the same piece of work. A function that hands its parameter unchanged
    // to itself yields an equal key and is not queued again. The stem and the shared flag take no
    // part.
    auto key() const { return std::tuple(name, arg, prefix, suffix, onlyFile, owner); }
};

// Holds the state of a single scan. The resolve functions read expressions and record nothing;
// what they return goes through take() or addName(), which do the recording.
class Scanner {
public:
    explicit Scanner(const fs::path& root) : index_(root), files_(index_.files) {
        // One entry per file, made up front, since the rest of the class indexes this vector by
        // file number without a check.
        fieldAffixes_.resize(files_.size());
    }
    PictureNamesFound run();

private:
    // ---- What an expression names ----
    NameOptions resolve(size_t file, size_t from, size_t to, const SourceFunction* fn, int depth);
    NameOptions resolveTerm(size_t file, size_t from, size_t to, const SourceFunction* fn, int depth);
    NameOptions resolveVariable(size_t file, const std::string& name, const SourceFunction* fn, int depth);
    NameOptions functionReturns(const std::string& name, int depth);
    NameOptions returnsOf(const SourceFunction& fn, int depth);

    // ---- Collecting ----
    void take(const NameOption& option, size_t file, size_t at, const std::string& prefix, const std::string& suffix);
    void takeAll(const NameOptions& options, size_t file, size_t at, const std::string& prefix = {},
                 const std::string& suffix = {});
    void addName(const std::string& name, size_t file, size_t at);
    void scanCalls(const PictureHelper& helper);
    void scanTables();
    const SourceStruct* tableStructIn(const std::string& type, size_t file) const;
    bool isPictureField(const SourceStruct& def, size_t k, size_t file) const;
    void scanRows(size_t file, size_t open, size_t close, const SourceStruct& def);
    void scanPictureValues(size_t file);
    void scanPictureFiles(size_t file);

    // Must be declared before the reference below: members are initialised in declaration order,
    // and that reference is bound to a part of this one.
    SourceIndex index_;
    const std::vector<SourceFile>& files_;
    std::set<std::string> tableStructs_;  // structs whose rows hold pictures
    // A work list that grows while run() walks it, since scanning one helper's calls can reveal
    // another.
    std::vector<PictureHelper> helpers_;
    // The keys of the helpers queued so far, so that a helper reached by several paths is scanned
    // once.
    std::set<decltype(PictureHelper().key())> helperKeys_;
    // Per file: a field handed to a picture call, with what is put around it.
    std::vector<std::map<std::string, std::set<std::pair<std::string, std::string>>>> fieldAffixes_;
    PictureNamesFound found_;
};

// ---- What an expression names ----

NamePart partOf(NamePart::Kind kind, std::string text = {}, int param = -1, const SourceFunction* fn = nullptr) {
    return NamePart{kind, std::move(text), param, fn};
}
NameOption textPart(std::string text) { return {partOf(NamePart::Kind::Text, std::move(text))}; }
NameOption holePart() { return {partOf(NamePart::Kind::Hole)}; }

NameOptions Scanner::resolve(size_t file, size_t from, size_t to, const SourceFunction* fn, int depth) {
    const std::string& c = files_[file].code;
    trimRange(c, from, to);
    // A blank range yields no options at all, not a hole.
    if (from >= to) return {};
    // Depth grows when a variable or a function's result is followed, not when an expression is
    // split. This bound ends circular definitions: for x = x + "a" the search goes round until
    // depth 6, where x becomes a hole.
    if (depth > 5) return {holePart()};
    // A choice: the condition goes, each branch counts.
    int nested = 0;
    size_t question = npos, colon = npos;
    for (const auto& [a, b] : splitTopLevel(c, from, to, '?')) {
        // The first piece is the condition and begins at the start of the range; the next begins
        // one past the question mark, so stepping back one gives its position.
        if (a == from) continue;
        question = a - 1;
        break;
    }
    if (question != npos) {
        // Finds the colon that belongs to this question mark. Literals and brackets are jumped
        // over, "::" is passed as a pair, and a further "?" claims the next colon: in a ? b ? "x"
        // : "y" : "z" the first colon lowers the count from 1 to 0 and the second is the one
        // taken.
        for (size_t i = question + 1; i < to; ++i) {
            const char ch = c[i];
            if (ch == '"' || ch == '(' || ch == '[' || ch == '{') {
                i = ch == '"' ? c.find('"', i + 1) : closingOf(c, i);
                if (i == npos) break;
            } else if (ch == '?') {
                ++nested;
            } else if (ch == ':' && c[i + 1] == ':') {
                ++i;
            } else if (ch == ':' && (i == 0 || c[i - 1] != ':')) {
                if (nested-- == 0) {
                    colon = i;
                    break;
                }
            }
        }
    }
    if (question != npos && colon != npos) {
        // Both branches keep the same depth since each is a shorter piece of the same text. A
        // further choice inside a branch is split by the recursive call.
        NameOptions options = resolve(file, question + 1, colon, fn, depth);
        for (auto& o : resolve(file, colon + 1, to, fn, depth)) options.push_back(std::move(o));
        return options;
    }
    const auto terms = splitTopLevel(c, from, to, '+');
    if (terms.size() == 1) return resolveTerm(file, from, to, fn, depth);
    // Starts with one empty option, not with none, so that the first round of joining has
    // something to append to.
    NameOptions options = {NameOption{}};
    for (const auto& [a, b] : terms) {
        const NameOptions term = resolveTerm(file, a, b, fn, depth);
        // One term without any option makes the whole sum unresolvable, so the result is empty
        // rather than a name with a piece left out.
        if (term.empty()) return {};
        NameOptions next;
        // Pairs what is built so far with every option of the next term: {"a", "b"} + "_x" gives
        // "a_x" and "b_x".
        for (const auto& head : options)
            for (const auto& tail : term) {
                // Keeps the product from exploding. Three terms of 10 options would make 1000; the
                // second round has 100 and the third stops at 256, dropping the rest.
                if (next.size() >= 256) break;
                NameOption joined = head;
                joined.insert(joined.end(), tail.begin(), tail.end());
                next.push_back(std::move(joined));
            }
        options = std::move(next);
    }
    return options;
}

// Resolves one operand of a sum. It tries the plain forms first, then reads the term as a chain of
// names and decides by its last name: a call, a member, a parameter, a constant or a variable, in
// that order. What fits none of these becomes a hole, so the surrounding sum still keeps its known
// text.
NameOptions Scanner::resolveTerm(size_t file, size_t from, size_t to, const SourceFunction* fn, int depth) {
    const std::string& c = files_[file].code;
    trimRange(c, from, to);
    if (from >= to) return {};
    std::string value;
    // A term that begins with a literal but holds more than literals is a hole.
    if (c[from] == '"') return literalsOnly(c, from, to, value) ? NameOptions{textPart(value)} : NameOptions{holePart()};
    // The closing bracket must be the term's last character, otherwise the brackets are just the
    // start of something longer, such as (a).b.
    if (c[from] == '(' && closingOf(c, from) == to - 1) return resolve(file, from + 1, to - 1, fn, depth);
    // Dereferencing is ignored, so *name resolves like name.
    if (c[from] == '*') return resolveTerm(file, from + 1, to, fn, depth);
    for (const char* wrapper : {"std::string(", "std::string{", "std::string_view(", "std::move(", "ui::Value("}) {
        const std::string w = wrapper;
        // The wrapper has to span the whole term. std::string("a").c_str() fails here, goes
        // through the chain below, loses its ".c_str()" and comes back as std::string("a"), which
        // then matches.
        if (c.compare(from, w.size(), w) == 0 && closingOf(c, from + w.size() - 1) == to - 1)
            return resolve(file, from + w.size(), to - 1, fn, depth);
    }
    // A chain: a::b, then .c, ->d, [e], (f) in any order.
    std::vector<std::string> names;
    bool member = false, call = false;
    // Where the last "." or "->" stands, so that a trailing call can be cut off and the object
    // before it resolved alone.
    size_t callOpen = npos, callStart = from;
    size_t i = from;
    while (i < to) {
        if (isIdentifierChar(c[i])) {
            size_t j = i;
            while (j < to && isIdentifierChar(c[j])) ++j;
            names.push_back(c.substr(i, j - i));
            i = j;
            // A name after a call means the call is not what the term ends in: f().icon is the
            // member icon, not a call.
            call = false;
        } else if (c.compare(i, 2, "::") == 0) {
            i += 2;
        } else if (c[i] == '.') {
            member = true;
            callStart = i;
            ++i;
        } else if (c.compare(i, 2, "->") == 0) {
            member = true;
            callStart = i;
            i += 2;
        } else if (c[i] == '[' || c[i] == '(' || c[i] == '<') {
            // Subscripts, arguments and template arguments are skipped whole. The index of
            // kIcons[i] is thus ignored, and all known values of kIcons count as options.
            const size_t end = c[i] == '<' ? c.find('>', i) : closingOf(c, i);
            if (end == npos || end >= to) return {holePart()};
            if (c[i] == '(') {
                call = true;
                callOpen = i;
            }
            i = end + 1;
        } else if (std::isspace(static_cast<unsigned char>(c[i]))) {
            ++i;
        } else {
            return {holePart()};
        }
    }
    if (names.empty()) return {holePart()};
    const std::string& last = names.back();
    if (call) {
        // These calls hand out the value of their object, so the object is resolved in their
        // place.
        if (last == "c_str" || last == "data" || last == "value") return resolveTerm(file, from, callStart, fn, depth);
        if (last == "value_or") {
            NameOptions options = resolveTerm(file, from, callStart, fn, depth);
            // The fallback is a possible result as well, so it is added to whatever the object
            // itself may hold.
            for (auto& o : resolve(file, callOpen + 1, to - 1, fn, depth)) options.push_back(std::move(o));
            return options;
        }
        if (last == "format") {  // each directive of the format is a hole
            const auto args = splitTopLevel(c, callOpen + 1, to - 1, ',');
            NameOptions patterns;
            for (const auto& format : resolve(file, args.front().first, args.front().second, fn, depth)) {
                // Only a format known as one piece of text can be taken apart; a joined or unknown
                // one counts as a hole.
                if (format.size() != 1 || format[0].kind != NamePart::Kind::Text) {
                    patterns.push_back(holePart());
                    continue;
                }
                const std::string& text = format[0].text;
                NameOption pattern;
                for (size_t k = 0; k < text.size(); ++k) {
                    if (text[k] != '%') {
                        // Plain characters become parts of one character each. take() joins
                        // neighbouring text again, so "icon_%02d" ends up as "icon_" followed by a
                        // hole.
                        pattern.push_back(partOf(NamePart::Kind::Text, std::string(1, text[k])));
                        continue;
                    }
                    // Steps over flags, width and precision, then over length modifiers, and last
                    // onto the conversion letter or "@". For "%02ld" that is "02", then "l", then
                    // "d", which together make one hole.
                    while (k + 1 < text.size() && !std::isalpha(static_cast<unsigned char>(text[k + 1])) &&
                           text[k + 1] != '@')
                        ++k;
                    while (k + 1 < text.size() && std::string_view("hlqjzt").find(text[k + 1]) != npos) ++k;
                    ++k;
                    pattern.push_back(partOf(NamePart::Kind::Hole));
                }
                patterns.push_back(std::move(pattern));
            }
            return patterns;
        }
        // Functions are followed by bare name across all files, so this is limited to names that
        // speak of pictures. If nothing comes back, the call stays a hole.
        if (isPictureWord(last)) {
            NameOptions returned = functionReturns(last, depth + 1);
            if (!returned.empty()) return returned;
        }
        return {holePart()};
    }
    // The object is dropped and its last member name kept: rows[i].icon becomes the field "icon".
    // scanRows() later supplies the values from the tables.
    if (member) return {NameOption{partOf(NamePart::Kind::Field, last)}};
    // Parameters come before constants and variables because they hide outer names of the same
    // spelling. A qualified name such as a::b has two parts and cannot be one.
    if (fn && names.size() == 1)
        for (size_t p = 0; p < fn->params.size(); ++p)
            if (fn->params[p] == last)
                return {NameOption{partOf(NamePart::Kind::Param, "", static_cast<int>(p), fn)}};
    const std::set<std::string>* values = nullptr;
    // Constants of the same file win; those of other files are used when this file has none of
    // that name. A constant with several values gives one option for each.
    if (auto it = index_.constants[file].find(last); it != index_.constants[file].end()) values = &it->second;
    else if (auto any = index_.allConstants.find(last); any != index_.allConstants.end()) values = &any->second;
    if (values) {
        NameOptions options;
        for (const auto& v : *values) options.push_back(textPart(v));
        return options;
    }
    if (names.size() == 1) {
        NameOptions assigned = resolveVariable(file, last, fn, depth + 1);
        if (!assigned.empty()) return assigned;
    }
    return {holePart()};
}

// The values a variable or member is given: in the function, else anywhere in
// its file and the file's header.
NameOptions Scanner::resolveVariable(size_t file, const std::string& name, const SourceFunction* fn, int depth) {
    auto assignments = [&](size_t f, size_t from, size_t to) {
        NameOptions options;
        const std::string& c = files_[f].code;
        for (size_t at = c.find(name, from); at != npos && at < to; at = c.find(name, at + 1)) {
            // The search finds the name inside longer ones too; this keeps whole words.
            if (!isWordAt(c, at, name)) continue;
            size_t eq = at + name.size();
            while (eq < c.size() && std::isspace(static_cast<unsigned char>(c[eq]))) ++eq;
            if (eq + 1 >= c.size()) continue;
            size_t before = at;
            while (before > 0 && std::isspace(static_cast<unsigned char>(c[before - 1]))) --before;
            // A bracket after the name counts as a constructor's initialiser when a comma or a
            // single colon stands before it, as in ": icon_(name)". A double colon means a
            // qualified call and is left out.
            const bool initialiser = (c[eq] == '(' || c[eq] == '{') && before > 0 &&
                                     (c[before - 1] == ',' || (c[before - 1] == ':' && !(before > 1 && c[before - 2] == ':')));
            if (initialiser) {
                const size_t end = closingOf(c, eq);
                if (end == npos) continue;
                for (auto& o : resolve(f, eq + 1, end, index_.enclosing(f, at), depth)) options.push_back(std::move(o));
                continue;
            }
            // A comparison is no assignment, and for "+=" the character after the name is "+", so
            // it does not get past here either.
            if (c[eq] != '=' || c[eq + 1] == '=') continue;
            const size_t end = expressionEnd(c, eq + 1);
            // The value is read in the function around the assignment, not the one where the
            // search began. If setIcon(name) stores name in icon_, the option is a parameter of
            // setIcon, and take() can make setIcon a helper.
            for (auto& o : resolve(f, eq + 1, end, index_.enclosing(f, at), depth)) options.push_back(std::move(o));
        }
        return options;
    };
    if (fn) {
        NameOptions inFunction = assignments(file, fn->open, fn->close);
        if (!inFunction.empty()) return inFunction;
    }
    NameOptions options;
    for (size_t f = 0; f < files_.size(); ++f)
        if (files_[f].stem == files_[file].stem)
            for (auto& o : assignments(f, 0, files_[f].code.size())) options.push_back(std::move(o));
    return options;
}

// Takes the results of all functions of this name, whatever class they belong to. Past the depth
// limit it returns nothing, which the caller turns into a hole.
NameOptions Scanner::functionReturns(const std::string& name, int depth) {
    NameOptions options;
    if (depth > 5) return options;
    for (const auto& perFile : index_.functions)
        for (const auto& fn : perFile)
            if (fn.name == name)
                for (auto& o : returnsOf(fn, depth)) options.push_back(std::move(o));
    return options;
}

// What a function returns: its return expressions; of a brace list, the
// literals it lists.
NameOptions Scanner::returnsOf(const SourceFunction& fn, int depth) {
    NameOptions options;
    const std::string& c = files_[fn.file].code;
    for (size_t at = c.find("return", fn.open); at != npos && at < fn.close; at = c.find("return", at + 1)) {
        if (!isWordAt(c, at, "return")) continue;
        // Six is the length of "return".
        size_t from = at + 6;
        while (from < c.size() && std::isspace(static_cast<unsigned char>(c[from]))) ++from;
        const size_t end = c.find(';', from);
        if (end == npos || end > fn.close) continue;
        // A brace list, maybe after its type: std::pair{...}.
        size_t brace = from;
        while (brace < end && (isIdentifierChar(c[brace]) || c[brace] == ':')) ++brace;
        if (c[brace] == '{') {
            const size_t close = closingOf(c, brace);
            if (close == npos || close > end) continue;
            std::string value;
            for (const auto& [a, b] : splitTopLevel(c, brace + 1, close, ','))
                if (literalsOnly(c, a, b, value)) options.push_back(textPart(value));
            continue;
        }
        for (auto& o : resolve(fn.file, at + 6, end, &fn, depth)) {
            // A parameter of a function found by its name is unknown here.
            for (auto& part : o)
                if (part.kind == NamePart::Kind::Param) part.kind = NamePart::Kind::Hole;
            options.push_back(std::move(o));
        }
    }
    return options;
}

// ---- Collecting ----

void Scanner::addName(const std::string& name, size_t file, size_t at) {
    if (!looksLikePictureName(name)) return;
    // The first site found for a name is kept and later ones are ignored, so the order of the
    // steps in run() decides which place is reported.
    found_.names.try_emplace(name, PictureSite{files_[file].rel, sourcetext::lineAt(files_[file].code, at)});
}

// Sorts one option by what is unknown in it: nothing gives a name, one parameter a helper, one
// field an affix pair, holes alone a pattern. With prefix "ic_", the parts "a" and a parameter,
// and suffix ".png", it works out "ic_a" before, ".png" after and the pattern "ic_a*.png".
void Scanner::take(const NameOption& option, size_t file, size_t at, const std::string& prefix,
                   const std::string& suffix) {
    std::string before = prefix, after, pattern = prefix;
    int params = 0, fields = 0, holes = 0, param = -1;
    const SourceFunction* owner = nullptr;  // whose parameter
    std::string field;
    for (const auto& part : option) {
        switch (part.kind) {
            case NamePart::Kind::Text:
                (params + fields + holes ? after : before) += part.text;
                pattern += part.text;
                break;
            case NamePart::Kind::Param:
                ++params;
                param = part.param;
                owner = part.fn;
                pattern += "*";
                break;
            case NamePart::Kind::Field:
                ++fields;
                field = part.text;
                pattern += "*";
                break;
            case NamePart::Kind::Hole:
                ++holes;
                pattern += "*";
                break;
        }
    }
    after += suffix;
    pattern += suffix;
    if (params + fields + holes == 0) return addName(before + after, file, at);
    // A function without a name cannot be searched for by its calls, so its parameter makes no
    // helper.
    if (params == 1 && fields + holes == 0 && owner && !owner->name.empty()) {
        const size_t home = owner->file;
        PictureHelper helper{owner->name, static_cast<size_t>(param), before, after, std::nullopt,
                             files_[home].stem, owner->owner, index_.owners[owner->name].size() > 1};
        // A lambda, or a function in a source file whose name the index does not list among the
        // header calls, is searched for in its own file alone.
        if (owner->lambda || (!files_[home].header && !index_.headerCalls.count(owner->name))) helper.onlyFile = home;
        // The insertion into the key set tells whether the helper is new; just a new one joins the
        // work list.
        if (helperKeys_.insert(helper.key()).second) helpers_.push_back(helper);
        return;
    }
    if (fields == 1 && params + holes == 0) {
        // For row.icon + "_hl" this stores the pair "" and "_hl" under "icon". scanRows() puts it
        // around the values of that field, so all calls have to be scanned before the tables.
        fieldAffixes_[file][field].insert({before, after});
        return;
    }
    // Known only at run time. A pattern that is a hole with a mere ending
    // ("*_hl") tells nothing of its names.
    if (params + fields == 0 && !before.empty() && looksLikePictureName(before + "x"))
        found_.patterns.try_emplace(pattern, PictureSite{files_[file].rel, sourcetext::lineAt(files_[file].code, at)});
}

void Scanner::takeAll(const NameOptions& options, size_t file, size_t at, const std::string& prefix,
                      const std::string& suffix) {
    for (const auto& option : options) take(option, file, at, prefix, suffix);
}

// Finds the calls of one helper and resolves the argument that carries the name. The helper's
// affixes go along to take(), so a helper called by another function with its own parameter
// produces a further helper with the combined text.
void Scanner::scanCalls(const PictureHelper& helper) {
    const std::string& call = helper.name;
    const size_t arg = helper.arg;
    for (size_t f = 0; f < files_.size(); ++f) {
        if (helper.onlyFile && *helper.onlyFile != f) continue;
        const std::string& c = files_[f].code;
        const bool home = files_[f].stem == helper.stem;
        for (size_t at = c.find(call); at != npos; at = c.find(call, at + 1)) {
            if (!isWordAt(c, at, call)) continue;
            const bool qualified = at >= 2 && c.compare(at - 2, 2, "::") == 0;
            // A helper without an owner accepts any qualifier, as do the basic picture calls that
            // run() starts with.
            if (qualified && !helper.owner.empty() && wordBefore(c, at - 2) != helper.owner) continue;
            if (!qualified && helper.shared && !home) continue;
            size_t open = at + call.size();
            while (open < c.size() && std::isspace(static_cast<unsigned char>(c[open]))) ++open;
            if (open >= c.size() || c[open] != '(') continue;
            const size_t close = closingOf(c, open);
            if (close == npos) continue;
            const auto args = splitTopLevel(c, open + 1, close, ',');
            // The call passes fewer arguments than the helper's position needs, so it has nothing
            // to read.
            if (arg >= args.size()) continue;
            const SourceFunction* fn = index_.enclosing(f, at);
            // The function's own definition also looks like a name followed by brackets. It is
            // recognised by the position of its name and skipped, or its parameter list would be
            // read as arguments.
            const bool definition = std::any_of(index_.functions[f].begin(), index_.functions[f].end(),
                                                [&](const SourceFunction& d) { return d.nameAt == at; });
            if (definition) continue;
            takeAll(resolve(f, args[arg].first, args[arg].second, fn, 0), f, args[arg].first, helper.prefix,
                    helper.suffix);
        }
    }
}

// The struct a type text names whose rows hold pictures, if any.
const SourceStruct* Scanner::tableStructIn(const std::string& type, size_t file) const {
    for (const auto& candidate : tableStructs_) {
        const size_t p = type.find(candidate);
        // The name must stand alone in the type: "std::vector<Row>" names Row, "RowStyle" does
        // not.
        if (p == npos || (p > 0 && isIdentifierChar(type[p - 1])) ||
            (p + candidate.size() < type.size() && isIdentifierChar(type[p + candidate.size()])))
            continue;
        if (const SourceStruct* def = index_.structFor(candidate, file)) {
            return def;
        }
    }
    return nullptr;
}

// A field counts by its wording, or because this file or the struct's own file hands it to a
// picture call, which lets a plainly named field like "normal" qualify. The index must be below
// the number of fields.
bool Scanner::isPictureField(const SourceStruct& def, size_t k, size_t file) const {
    const std::string& field = def.fields[k];
    return isPictureWord(field) || fieldAffixes_[file].count(field) || fieldAffixes_[def.file].count(field);
}

// Reads one brace list, given the positions of its two braces, as either a list of rows or a
// single row. For fields title and icon, the row {"Home", "ic_home"} skips the first value by its
// field's name and records "ic_home".
void Scanner::scanRows(size_t file, size_t open, size_t close, const SourceStruct& def) {
    if (close == npos) return;
    const std::string& c = files_[file].code;
    auto elements = splitTopLevel(c, open + 1, close, ',');
    while (!elements.empty()) {
        size_t a = elements.back().first, b = elements.back().second;
        trimRange(c, a, b);
        if (a < b) break;
        elements.pop_back();  // a trailing comma
    }
    // If every element begins with a brace this is a list of rows, and each is scanned with the
    // same struct. The lambda trims its own copy, so the stored ranges stay as they are.
    const bool rows = !elements.empty() && std::all_of(elements.begin(), elements.end(), [&](auto e) {
        trimRange(c, e.first, e.second);
        return e.first < e.second && c[e.first] == '{';
    });
    for (size_t k = 0; k < elements.size(); ++k) {
        auto [a, b] = elements[k];
        trimRange(c, a, b);
        if (rows) {
            scanRows(file, a, closingOf(c, a), def);
            continue;
        }
        size_t field = k;
        if (a < b && c[a] == '.') {  // .name = value
            const size_t eq = c.find('=', a);
            if (eq == npos || eq > b) continue;
            const std::string name = wordBefore(c, eq);
            // An unknown name gives the number of fields as its index, which the range check below
            // turns away.
            field = static_cast<size_t>(std::find(def.fields.begin(), def.fields.end(), name) - def.fields.begin());
            a = eq + 1;
            trimRange(c, a, b);
        }
        if (field >= def.fields.size() || a >= b) continue;
        if (c[a] == '{') {  // a struct inside the row
            // The braces are followed when the field's type is itself a struct that holds
            // pictures; other braces are passed over.
            if (const SourceStruct* inner = tableStructIn(def.types[field], file))
                scanRows(file, a, closingOf(c, a), *inner);
            continue;
        }
        if (!isPictureField(def, field, file)) continue;
        const SourceFunction* fn = index_.enclosing(file, a);
        const NameOptions options = resolve(file, a, b, fn, 0);
        const auto affixes = fieldAffixes_[file].find(def.fields[field]);
        if (affixes == fieldAffixes_[file].end()) {
            takeAll(options, file, a);
        } else {
            // Each stored pair gives its own name: with "" and "_hl" on record, "ic_home" yields
            // "ic_home_hl". The bare name is recorded too if a call used the field without
            // affixes. take() may insert into this map during the loop, which std::map and
            // std::set allow without invalidating iterators.
            for (const auto& [before, after] : affixes->second) takeAll(options, file, a, before, after);
        }
    }
}

// Rows of tables whose fields are pictures (or hold such rows): arrays,
// vectors and single values of such a struct, what functions returning one
// return, and the braces handed to a function taking one.
void Scanner::scanTables() {
    std::set<std::string> handedOn;  // fields handed to a picture call somewhere
    for (const auto& perFile : fieldAffixes_)
        for (const auto& [field, unused] : perFile) handedOn.insert(field);
    for (const auto& [name, def] : index_.structs)
        for (const auto& field : def.fields)
            if (isPictureWord(field) || handedOn.count(field)) tableStructs_.insert(name);
    // Repeats until a pass adds nothing, because a struct can join through one that joined late:
    // Row has an icon, Section holds Rows, Page holds Sections. Each repeat needs a newly added
    // name, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, def] : index_.structs)
            for (const auto& type : def.types)
                if (!tableStructs_.count(name) && tableStructIn(type, def.file))
                    grew = tableStructs_.insert(name).second || grew;
    }
    for (size_t f = 0; f < files_.size(); ++f) {
        const std::string& c = files_[f].code;
        for (const auto& name : tableStructs_) {
            const SourceStruct* def = index_.structFor(name, f);
            if (!def) continue;
            for (size_t at = c.find(name); at != npos; at = c.find(name, at + 1)) {
                if (!isWordAt(c, at, name)) continue;
                size_t i = at + name.size();
                // For a template argument the search moves on behind the closing ">", to where the
                // variable's name or the braces follow.
                if (at > 0 && c[at - 1] == '<') {  // std::array<S, N>, std::vector<S>
                    i = c.find('>', i);
                    if (i == npos) continue;
                    ++i;
                }
                auto skipSpace = [&] {
                    while (i < c.size() && std::isspace(static_cast<unsigned char>(c[i]))) ++i;
                };
                skipSpace();
                // From here the text may read as a name, an array bound, an "=" and then the
                // opening brace. The name may be missing, which covers an unnamed value like
                // Row{...}.
                size_t word = i;
                while (i < c.size() && isIdentifierChar(c[i])) ++i;
                const bool named = i > word;
                skipSpace();
                if (named && i < c.size() && c[i] == '[') {
                    i = closingOf(c, i);
                    if (i == npos) break;
                    ++i;
                    skipSpace();
                }
                if (named && i < c.size() && c[i] == '=') {
                    ++i;
                    skipSpace();
                }
                if (i < c.size() && c[i] == '{') scanRows(f, i, closingOf(c, i), *def);
            }
        }
        for (const auto& fn : index_.functions[f]) {
            // Functions returning such a struct: their `return {...}`.
            if (const SourceStruct* def = tableStructIn(fn.returnType, f)) {
                for (size_t at = c.find("return", fn.open); at != npos && at < fn.close; at = c.find("return", at + 1)) {
                    size_t brace = at + 6;
                    while (brace < c.size() && std::isspace(static_cast<unsigned char>(c[brace]))) ++brace;
                    if (isWordAt(c, at, "return") && c[brace] == '{') scanRows(f, brace, closingOf(c, brace), *def);
                }
            }
            // Functions taking one: the braces their callers hand them.
            for (size_t p = 0; p < fn.paramTypes.size(); ++p) {
                const SourceStruct* def = tableStructIn(fn.paramTypes[p], f);
                if (!def || fn.name.empty()) continue;
                for (size_t g = 0; g < files_.size(); ++g) {
                    // When several classes define a function of this name, calls in unrelated
                    // files cannot be told apart, so the search stays with the files of the same
                    // stem.
                    if (files_[g].stem != files_[f].stem && index_.owners[fn.name].size() > 1) continue;
                    const std::string& d = files_[g].code;
                    for (size_t at = d.find(fn.name); at != npos; at = d.find(fn.name, at + 1)) {
                        if (!isWordAt(d, at, fn.name) || at == fn.nameAt) continue;
                        size_t open = at + fn.name.size();
                        while (open < d.size() && std::isspace(static_cast<unsigned char>(d[open]))) ++open;
                        if (open >= d.size() || d[open] != '(') continue;
                        const size_t close = closingOf(d, open);
                        if (close == npos) continue;
                        const auto args = splitTopLevel(d, open + 1, close, ',');
                        if (p >= args.size()) continue;
                        size_t a = args[p].first, b = args[p].second;
                        trimRange(d, a, b);
                        // A bare brace list does not name its struct, so the type comes from the
                        // parameter. An argument that spells the struct's name is met by the
                        // search for that name above.
                        if (a < b && d[a] == '{') scanRows(g, a, closingOf(d, a), *def);
                    }
                }
            }
        }
    }
}

// Values given to names of pictures: assignments ("kEmptyImage = ...",
// "normal = ...", ".image = ...") and keyed values ({"noTripImageName", ...});
// what functions named after pictures return.
void Scanner::scanPictureValues(size_t file) {
    const std::string& c = files_[file].code;
    for (size_t eq = c.find('='); eq != npos; eq = c.find('=', eq + 1)) {
        if (eq + 1 < c.size() && c[eq + 1] == '=') {
            // Steps onto the second "=" so that the next search does not take it for an
            // assignment.
            ++eq;
            continue;
        }
        // The character before shows a comparison or a compound assignment such as "!=" or "+=",
        // where the word in front is not given this value.
        if (eq > 0 && std::string_view("=!<>+-*/%&|^").find(c[eq - 1]) != npos) continue;
        const std::string name = wordBefore(c, eq);
        if (name.empty() || !isPictureWord(name)) continue;
        const SourceFunction* fn = index_.enclosing(file, eq);
        for (const auto& option : resolve(file, eq + 1, expressionEnd(c, eq + 1), fn, 0))
            if (option.size() == 1 && option[0].kind == NamePart::Kind::Text) addName(option[0].text, file, eq);
    }
    for (size_t q = c.find('"'); q != npos;) {
        size_t end = q + 1;
        while (end < c.size() && c[end] != '"') end += c[end] == '\\' ? 2 : 1;
        const std::string key = c.substr(q + 1, end - q - 1);
        size_t comma = end + 1;
        while (comma < c.size() && std::isspace(static_cast<unsigned char>(c[comma]))) ++comma;
        // (a camel-case key, as a property's name: snake-case ones are the service's)
        if (comma < c.size() && c[comma] == ',' && isPictureWord(key) && !key.empty() &&
            std::all_of(key.begin(), key.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }) &&
            std::islower(static_cast<unsigned char>(key[0]))) {
            const SourceFunction* fn = index_.enclosing(file, q);
            for (const auto& option : resolve(file, comma + 1, expressionEnd(c, comma + 1), fn, 0))
                if (option.size() == 1 && option[0].kind == NamePart::Kind::Text) addName(option[0].text, file, q);
        }
        q = end < c.size() ? c.find('"', end + 1) : npos;
    }
    for (const auto& fn : index_.functions[file]) {
        if (!isPictureWord(fn.name)) continue;
        for (const auto& option : returnsOf(fn, 0))
            if (option.size() == 1 && option[0].kind == NamePart::Kind::Text) addName(option[0].text, file, fn.nameAt);
    }
}

// Catches names written out with a picture's file extension wherever they stand in the code, and
// records them with that extension.
void Scanner::scanPictureFiles(size_t file) {
    const std::string& c = files_[file].code;
    std::vector<std::pair<size_t, size_t>> notPictures;
    for (const char* word : kNotPictureStatements)
        for (size_t at = c.find(word); at != npos; at = c.find(word, at + 1)) notPictures.emplace_back(at, c.find(';', at));
    for (size_t q = c.find('"'); q != npos;) {
        size_t end = q + 1;
        while (end < c.size() && c[end] != '"') end += c[end] == '\\' ? 2 : 1;
        const std::string text = c.substr(q + 1, end - q - 1);
        const bool excluded = std::any_of(notPictures.begin(), notPictures.end(),
                                          [&](auto range) { return range.first < q && q < range.second; });
        // (a literal beginning with "_" or "." is the end of a file's name)
        if (!excluded && hasPictureExtension(text) && !text.empty() && std::isalnum(static_cast<unsigned char>(text[0])))
            addName(text, file, q);
        q = end < c.size() ? c.find('"', end + 1) : npos;
    }
}

PictureNamesFound Scanner::run() {
    // The basic calls are helpers with no affixes, no owner and the name as argument 0, which lets
    // scanCalls() treat them like the ones it discovers.
    for (const char* call : kImageByNameCalls) {
        PictureHelper base;
        base.name = call;
        scanCalls(base);
    }
    // The size is read again in each round, so helpers added during the loop are scanned as well,
    // down through several layers of wrapping functions.
    for (size_t done = 0; done < helpers_.size(); ++done) {
        // This has to be a copy: scanCalls() can append to the vector and move its elements, which
        // would leave a reference dangling while it is still in use.
        const PictureHelper helper = helpers_[done];
        scanCalls(helper);
    }
    // Relies on the field affixes gathered by the loops above; run earlier, it would miss fields
    // that are known just from their use in a call.
    scanTables();
    // These come last since a name keeps its first site: one already found at a call or in a table
    // is reported there, not at a plain literal.
    for (size_t f = 0; f < files_.size(); ++f) {
        scanPictureValues(f);
        scanPictureFiles(f);
    }
    return found_;
}

}  // namespace

// A new Scanner for each call, as its helpers and results pile up in its members and are not reset
// between runs.
PictureNamesFound scanPictureNames(const std::filesystem::path& root) { return Scanner(root).run(); }

}  // namespace picturescan
