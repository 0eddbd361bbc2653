// What the tour driver reads: tour heads, the README's examples and its list
// of screens that open by name only, the exception list, the runner's --list.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Json.h"
#include "tests/tours/Tours.h"

namespace tours {

namespace {

// Splits text into lines without their ends and accepts both LF and CRLF. A final newline adds no
// empty line: "a\r\nb\n" gives a and b, while blank lines in between are kept, so counting the
// lines gives true line numbers.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Strips spaces and tabs at both ends. Blank text is answered early, since there is no first
// character to start from. For two spaces, ab and one space, first is 2 and the last character is
// at 3, so two characters are kept.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isClassName(const std::string& text) {
    // The parameter is unsigned char because std::isalnum is undefined for negative values, which
    // plain char can give for UTF-8 bytes.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

}  // namespace

// These names are also folder names in the tours' output, and deviceNamed and languageNamed turn
// them back. A change on one side needs the same change on the other, or runFoldersIn no longer
// finds the runs.
const char* deviceName(Device device) { return device == Device::Pad ? "pad" : "phone"; }
const char* languageName(Language language) { return language == Language::Chinese ? "zh" : "en"; }

// Any other name gives nullopt, which is how runFoldersIn passes over folders that are not a
// device's.
std::optional<Device> deviceNamed(const std::string& name) {
    if (name == "phone") return Device::Phone;
    if (name == "pad") return Device::Pad;
    return std::nullopt;
}

std::optional<Language> languageNamed(const std::string& name) {
    if (name == "en") return Language::English;
    if (name == "zh") return Language::Chinese;
    return std::nullopt;
}

// nullopt means the file could not be opened; an empty file gives an empty string. Callers depend
// on that difference. Binary mode keeps the bytes as they are, and linesOf deals with CRLF later.
std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces each {...} in a script for one language. With a bar inside, the part before it is the
// English text and the rest the Chinese, so a{b|c}d becomes abd or acd; otherwise the inside is a
// key in the strings table. The first mistake ends the work with an error and no text.
Resolved resolvedScript(const std::string& script, const std::string& strings, Language language) {
    auto table = core::parseJson(strings);
    if (!table || !table->is_object()) return {"", "the strings file is not a JSON object"};
    std::string out;
    int number = 0;
    for (const auto& line : linesOf(script)) {
        ++number;
        std::string resolved;
        // at marks where the unread part of the line starts. After a replacement it moves past the
        // closing brace, so braces inside replaced text are not looked at again.
        for (size_t at = 0;;) {
            const size_t open = line.find('{', at);
            // A line starting with # is copied whole, so comments may hold braces that name no
            // key.
            if (open == std::string::npos || line.rfind("#", 0) == 0) {
                resolved += line.substr(at);
                break;
            }
            const size_t close = line.find('}', open);
            if (close == std::string::npos) return {"", "line " + std::to_string(number) + ": a { without }: " + line};
            resolved += line.substr(at, open - at);
            const std::string inside = line.substr(open + 1, close - open - 1);
            std::string text;
            // The bar is looked for first, so a key containing one cannot be reached. Text written
            // in the script is taken as it stands, while a value from the table is escaped below.
            if (const size_t bar = inside.find('|'); bar != std::string::npos) {
                text = language == Language::Chinese ? inside.substr(bar + 1) : inside.substr(0, bar);
            } else if (table->contains(inside) && (*table)[inside].is_string()) {
                // It goes between the quotes of a script line.
                for (char c : core::stringValue(*table, inside)) {
                    // A value such as say "hi" gets a backslash before each quote, or the first
                    // quote would end the script's string early.
                    if (c == '"' || c == '\\') text.push_back('\\');
                    text.push_back(c);
                }
            } else {
                // An unknown key stops the tour instead of leaving the braces in the script, where
                // they would be taken for text on the screen.
                return {"", "line " + std::to_string(number) + ": the strings have no key " + inside + ": " + line};
            }
            resolved += text;
            at = close + 1;
        }
        out += resolved + "\n";
    }
    return {out, ""};
}

// Puts the lines of the named file in place of each include line and does the same inside that
// file. Other lines are copied untrimmed. The result goes to resolvedScript, whose line numbers
// therefore count the expanded text.
Resolved withIncludes(const std::string& script, const std::filesystem::path& common, int depth) {
    constexpr const char* kInclude = "#! include ";
    std::string out;
    for (const auto& line : linesOf(script)) {
        const std::string t = trimmed(line);
        if (t.rfind(kInclude, 0) != 0) {
            out += line + "\n";
            continue;
        }
        const std::string name = trimmed(t.substr(std::string(kInclude).size()));
        const auto text = readText(common / name);
        // The depth limit ends a file that includes itself: counted from 0, four levels are
        // allowed and the fifth is refused. A name with a slash is refused, so includes are named
        // directly in the common folder.
        if (!text || depth >= 4 || name.find('/') != std::string::npos)
            return {"", "cannot include " + (common / name).string()};
        const Resolved inner = withIncludes(*text, common, depth + 1);
        // The inner error is handed up unchanged, so the message names the file that failed,
        // however deep it was.
        if (!inner.error.empty()) return inner;
        out += inner.text;
    }
    return {out, ""};
}

// Picks the runner's options from lines starting with "#!" and skips other words, such as the
// --latency that standInLatenciesOf reads. "#! --clock X --gpx walk.gpx" gives four arguments, the
// last being walk.gpx inside folder.
std::vector<std::string> runnerOptionsOf(const std::string& script, const std::filesystem::path& folder) {
    std::vector<std::string> options;
    for (const auto& line : linesOf(script)) {
        if (line.rfind("#!", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        for (std::string word; words >> word;) {
            std::string value;
            // The value is read as part of the condition, so an option is passed on together with
            // its value or not at all. Values end at white space.
            if (word == "--gpx" && words >> value)
                options.insert(options.end(), {word, (folder / value).string()});
            else if ((word == "--time-zone" || word == "--clock") && words >> value)
                options.insert(options.end(), {word, value});
        }
    }
    return options;
}

// Collects the --latency PATH=MS rules of the "#!" lines. The first bad rule sets error and stops;
// paths may already hold earlier rules then, so callers must look at error first.
StandInLatencies standInLatenciesOf(const std::string& script) {
    StandInLatencies out;
    for (const auto& line : linesOf(script)) {
        if (line.rfind("#!", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        for (std::string word; words >> word;) {
            if (word != "--latency") continue;
            std::string rule;
            words >> rule;
            // The last equals sign divides the rule, so the path may contain others: /a?x=1=250
            // means 250 ms for /a?x=1.
            const auto eq = rule.rfind('=');
            // Stays empty without an equals sign and is then refused. The length and digit tests
            // below come before std::stoi, so it gets one to five digits and can neither throw nor
            // overflow: 60000 passes, 60001 and 100000 do not.
            const std::string ms = eq == std::string::npos ? "" : rule.substr(eq + 1);
            // A path and at most a minute: a tour must still end in its time.
            if (eq == std::string::npos || eq == 0 || ms.empty() || ms.size() > 5 ||
                ms.find_first_not_of("0123456789") != std::string::npos || std::stoi(ms) > 60000) {
                out.error = "\"" + trimmed(line) + "\" wants --latency PATH=MS (at most 60000)";
                return out;
            }
            out.paths.emplace_back(rule.substr(0, eq), std::stoi(ms));
        }
    }
    return out;
}

// Collects the README's blocks fenced as script. An example is named after its place, readme-1 for
// the first, so a new block in the middle renames the ones after it. A block that is not closed
// before the text ends is left out.
std::vector<Example> examplesOf(const std::string& readme) {
    std::vector<Example> examples;
    std::optional<Example> open;
    for (const auto& line : linesOf(readme)) {
        const std::string t = trimmed(line);
        if (!open) {
            if (t == "```script") open = Example{"readme-" + std::to_string(examples.size() + 1), "", Device::Phone};
            continue;
        }
        if (t == "```") {
            examples.push_back(*open);
            open.reset();
            continue;
        }
        // A comment line in the block that mentions --pad moves the example from the phone to the
        // pad. It stays in the script as a comment.
        if (t.rfind("#", 0) == 0 && t.find("--pad") != std::string::npos) open->device = Device::Pad;
        open->script += line + "\n";
    }
    return examples;
}

// Reads list items of the form "- `ClassName`: reason" below the heading. Any later line starting
// with #, a deeper heading included, ends the section unless it holds the same words. The 3 below
// is the length of the dash, space and backtick.
std::map<std::string, std::string> nameOnlyScreensOf(const std::string& readme) {
    std::map<std::string, std::string> screens;
    bool inSection = false;
    for (const auto& line : linesOf(readme)) {
        if (line.rfind("#", 0) == 0) {
            inSection = line.find("Screens that open by name only") != std::string::npos;
            continue;
        }
        if (!inSection || line.rfind("- `", 0) != 0) continue;
        const auto close = line.find('`', 3);
        if (close == std::string::npos) continue;
        const std::string name = line.substr(3, close - 3);
        if (!isClassName(name)) continue;
        std::string rest = line.substr(close + 1);
        // Without a colon right after the closing backtick the reason stays empty. The screen is
        // still listed, and coverageOf then reports it under noReason.
        screens[name] = rest.rfind(":", 0) == 0 ? trimmed(rest.substr(1)) : "";
    }
    return screens;
}

// Reads lines of the form "ClassName issue: reason". "MapScreen 12: needs a signal" gives issue 12
// and that reason. Blank and comment lines are skipped, other lines that do not fit go to badLines
// unless it is null, and the last line for a name wins.
std::map<std::string, Unreached> unreachedOf(const std::string& text, std::vector<std::string>* badLines) {
    std::map<std::string, Unreached> out;
    for (const auto& line : linesOf(text)) {
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        std::istringstream words(t);
        std::string name, issue, reason;
        words >> name >> issue;
        std::getline(words, reason);
        // The issue must be at least two characters long so that something is left once its colon
        // is removed.
        if (!isClassName(name) || issue.size() < 2 || issue.back() != ':' || trimmed(reason).empty()) {
            if (badLines) badLines->push_back(line);
            continue;
        }
        issue.pop_back();
        out[name] = {issue, trimmed(reason)};
    }
    return out;
}

// Returns the exception lines whose comment does not read "# issue: reason", with a single word as
// the issue. The work lies in finding where the comment starts, since a # may also stand inside a
// quoted pattern.
std::vector<std::string> unownedExceptionsOf(const std::string& exceptions) {
    std::vector<std::string> unowned;
    for (const auto& line : linesOf(exceptions)) {
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        // The comment starts after RULE, SCREEN and VIEW: VIEW's quoted
        // pattern may hold a "#", the comment quotes of its own.
        std::istringstream fields(t);
        std::string rule, screen, viewClass;
        fields >> rule >> screen;
        // tellg gives -1 once the stream has met its end, as on a line that stops after the
        // screen. It is raised to 0 before the cast, which would otherwise turn it into a huge
        // offset.
        size_t at = static_cast<size_t>(std::max<std::streamoff>(0, fields.tellg()));
        at = t.find_first_not_of(" \t", at);
        // Steps over a view class. If a quote or # stands here, the line has no class, and the
        // position stays for the tests below.
        if (at != std::string::npos && t[at] != '"' && t[at] != '#') at = t.find_first_of(" \t", at);
        at = at == std::string::npos ? std::string::npos : t.find_first_not_of(" \t", at);
        if (at != std::string::npos && t[at] == '"') {
            // Finds the closing quote. A backslash takes the next character with it, so an escaped
            // quote does not end the pattern. Without a closing quote the position runs past the
            // end, and the line counts as having no comment.
            size_t close = at + 1;
            while (close < t.size() && t[close] != '"') close += t[close] == '\\' ? 2 : 1;
            at = close + 1;
        }
        const size_t hash = at >= t.size() ? std::string::npos : t.find('#', at);
        const std::string comment = hash == std::string::npos ? "" : trimmed(t.substr(hash + 1));
        const size_t colon = comment.find(": ");
        const std::string issue = comment.substr(0, colon);
        // The colon is tested first, because without one issue holds the whole comment. A colon at
        // 0 would mean an empty issue.
        const bool named = colon != std::string::npos && colon > 0 &&
                           issue.find_first_of(" \t") == std::string::npos &&
                           !trimmed(comment.substr(colon + 1)).empty();
        if (!named) unowned.push_back(line);
    }
    return unowned;
}

// Turns the findings in a runner's log into exception lines. A "check" line sets the screen, the
// indented lines after it are its findings, and the next unindented line ends the group. Lines
// already marked as excepted are skipped without ending it.
std::vector<std::string> exceptionDraftsOf(const std::string& log) {
    std::vector<std::string> drafts;
    std::string screen;
    for (const auto& line : linesOf(log)) {
        if (line.rfind("check ", 0) == 0) {
            // "check <when>: <screen>: <count>": the screen is the part before the last.
            const size_t last = line.rfind(": ");
            // Searches backwards for the second ": " from the end, so the part before the screen
            // may hold colons too. "check tap 3: MapScreen: 2" gives MapScreen. A line with fewer
            // separators leaves the screen empty, and its findings are skipped.
            const size_t before = last == std::string::npos || last == 0 ? std::string::npos : line.rfind(": ", last - 1);
            screen = before == std::string::npos ? "" : line.substr(before + 2, last - before - 2);
            // The star stands in the SCREEN field of the exception line when the check saw no
            // screen.
            if (screen == "no screen") screen = "*";
            continue;
        }
        if (screen.empty() || line.rfind("  ", 0) != 0 || line.rfind("  excepted", 0) == 0) {
            if (line.rfind("  ", 0) != 0) screen.clear();
            continue;
        }
        // "  <rule> [<class>] [<path>] [\"<text>\"]: <problem>"
        std::string rest = line.substr(2), rule, viewClass, text;
        size_t at = rest.find(' ');
        if (at == std::string::npos) continue;
        rule = rest.substr(0, at);
        // An indented line whose first word is not one of these is other output and no finding. A
        // new rule of the check has to be added here before it gets drafts.
        static const std::set<std::string> kRules = {"reach", "size",     "outside", "picture", "fit",
                                                     "overlap", "language", "last-row", "loading", "contrast"};
        if (!kRules.contains(rule)) continue;
        rest = rest.substr(at + 1);
        // A quote right after the rule means that the finding names no class, and it goes straight
        // to the text.
        if (!rest.empty() && rest[0] != '"') {
            at = rest.find_first_of(" :");
            viewClass = rest.substr(0, at);
            rest = at == std::string::npos ? "" : rest.substr(at);
            if (rest.rfind(" ", 0) == 0) rest = rest.substr(1);
            // A path: digits and slashes, or "@1:0/2" of another window.
            if (!rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '@')) {
                at = rest.find_first_of(" ", rest[0] == '@' ? 1 : 0);
                const size_t colon = rest.find(": ");
                // The path ends at a space or at ": ", whichever comes first; npos is the largest
                // value, so min picks the one that exists. The colon in @1:0/2 has no space after
                // it and stays part of the path, which is dropped from the draft.
                at = std::min(at, colon);
                rest = at == std::string::npos ? "" : rest.substr(at);
                if (rest.rfind(" ", 0) == 0) rest = rest.substr(1);
            }
        }
        if (rest.rfind("\"", 0) == 0) {
            // Starts behind the opening quote and stops at the closing one, jumping over escaped
            // characters. If the quote is not closed, end can pass the end of the text, hence the
            // bounds checks below.
            size_t end = 1;
            for (; end < rest.size() && rest[end] != '"'; ++end)
                if (rest[end] == '\\') ++end;
            // Counts, dates and times move from run to run: a run of digits matches any.
            for (char c : rest.substr(0, std::min(end + 1, rest.size())))
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    text.push_back(c);
                else if (text.empty() || text.back() != '*')
                    text.push_back('*');
            rest = end + 1 < rest.size() ? rest.substr(end + 1) : "";
        }
        const std::string problem = rest.rfind(": ", 0) == 0 ? rest.substr(2) : rest;
        // Under MapScreen, the finding fit Label 0/2 "12 photos": clipped becomes fit MapScreen
        // Label "* photos"  # ?: clipped. The question mark holds the place of the owning issue.
        std::string draft = rule + " " + screen;
        if (!viewClass.empty()) draft += " " + viewClass;
        if (!text.empty()) draft += " " + text;
        // A finding with neither class nor text still needs something in the VIEW field, so it
        // gets a star.
        if (viewClass.empty() && text.empty()) draft += " *";
        draft += "  # ?: " + problem;
        // Since digits in the quoted text have become stars, findings that differ just there
        // become the same draft and are kept once.
        if (std::find(drafts.begin(), drafts.end(), draft) == drafts.end()) drafts.push_back(draft);
    }
    return drafts;
}

// Takes the first word of the lines indented by exactly two spaces. Headings without an indent and
// deeper lines are passed over, and so are first words that could not be a class name.
std::vector<std::string> listedScreensOf(const std::string& listOutput) {
    std::vector<std::string> screens;
    for (const auto& line : linesOf(listOutput)) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        std::istringstream words(line);
        std::string name;
        if (words >> name && isClassName(name)) screens.push_back(name);
    }
    return screens;
}

// Compares the registered screens with what the tours saw and with the two lists. A registered
// screen must be reached or stand in a list, or it is missing; a list entry that no longer fits is
// stale, so the lists shrink as the tours grow.
Coverage coverageOf(const std::vector<std::string>& registered, const std::vector<std::string>& seen,
                    const std::map<std::string, std::string>& nameOnly,
                    const std::map<std::string, Unreached>& unreached) {
    // Sets remove the repeats from many runs and put the missing names in alphabetical order.
    const std::set<std::string> known(registered.begin(), registered.end()), reached(seen.begin(), seen.end());
    Coverage coverage;
    for (const auto& name : known)
        if (!reached.contains(name) && !nameOnly.contains(name) && !unreached.contains(name))
            coverage.missing.push_back(name);
    for (const auto& [name, reason] : nameOnly) {
        if (!known.contains(name))
            coverage.stale.push_back(name + ": in the README's list, but no such screen is registered");
        else if (reached.contains(name))
            coverage.stale.push_back(name + ": in the README's list, but a tour reached it by taps");
        // Independent of the tests above, so one entry can be both stale and without a reason.
        if (reason.empty()) coverage.noReason.push_back(name);
    }
    // The tests form one chain, so an entry gives at most one problem. Being in both lists is
    // reported here alone and not in the loop above, which keeps it to a single message.
    for (const auto& [name, why] : unreached) {
        if (!known.contains(name))
            coverage.stale.push_back(name + ": listed as unreached (" + why.issue + "), but no such screen is registered");
        else if (reached.contains(name))
            coverage.stale.push_back(name + ": listed as unreached (" + why.issue +
                                     "), but a tour reached it: take it off the list");
        else if (nameOnly.contains(name))
            coverage.stale.push_back(name + ": both in the README's list and listed as unreached");
    }
    return coverage;
}

}  // namespace tours
