/*
 * Reads exception lines into records, sorts each check's findings with them into failing and
 * excepted, and prints the result. splitWords cuts a line into words, which parseCheckExceptions
 * fits into a CheckException; the first bad line ends the parse with an error. CheckLog then tries
 * the exceptions in their order on each finding. Its totals, its match counts per exception and
 * its set of printed findings last from one report to the next, so summarize is called after the
 * last of them.
 */
#include "tools/roamlight/CheckExceptions.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"

namespace runner {

namespace {

constexpr const char* kExceptionsDomain = "runner.check-exceptions";

core::Error exceptionError(const std::string& where, const std::string& what) {
    return core::Error(kExceptionsDomain, 1, where + ": " + what);
}

// The words of a line: bare words and quoted texts (kept with a leading
// quote mark), up to a comment, which lands in `comment`.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& comment, std::string& body) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            comment = core::trimWhitespace(line.substr(i + 1));
            body = core::trimWhitespace(line.substr(0, i));
            return true;
        } else if (c == '"') {
            // The mark kept in front tells a quoted "*" from a bare * later on. Inside the quotes
            // a # or a blank is plain text.
            std::string text = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash takes the next character as it stands, so \" does not end the text.
                // At the end of the line it has nothing to take, and the quote stays unclosed.
                if (d == '\\' && i < line.size()) {
                    text.push_back(line[i++]);
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    text.push_back(d);
                }
            }
            if (!closed) return false;
            words.push_back(text);
        } else {
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '#') ++j;
            words.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    body = core::trimWhitespace(line);
    return true;
}

bool viewMatches(const CheckException& e, const std::string& viewClass, const std::string& text) {
    if (!e.viewClass.empty() && e.viewClass != viewClass) return false;
    if (e.textPattern && !textMatchesPattern(text, *e.textPattern)) return false;
    return true;
}

// The separator keeps neighbouring fields apart: without it ab, c and a, bc would give one key.
// The moment of the check is not in the key, so the same finding after a later step counts as
// printed before.
std::string findingKey(const CheckFinding& f) {
    return std::string(ruleName(f.rule)) + "\x1f" + f.screen + "\x1f" + f.viewClass + "\x1f" + f.path + "\x1f" + f.text +
           "\x1f" + f.otherClass + "\x1f" + f.otherText;
}

}  // namespace

// Text aab against *ab: the star first takes nothing and the first a matches, then b fails on the
// second a. The star now takes one character, matching starts again at the second a, and ab fits
// to the end.
bool textMatchesPattern(const std::string& text, const std::string& pattern) {
    // Greedy with one backtrack point: the last star seen.
    size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p, ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up, so only stars may be left over: Rail matches Rail* but not Rail j.
    return p == pattern.size();
}

core::Result<std::vector<CheckException>> parseCheckExceptions(const std::string& text, const std::string& fileName) {
    std::vector<CheckException> out;
    int number = 0;
    for (const auto& line : core::split(text, "\n")) {
        ++number;
        const std::string where = fileName + ":" + std::to_string(number);
        std::vector<std::string> words;
        std::string comment, body;
        if (!splitWords(line, words, comment, body)) return exceptionError(where, "a quote is not closed");
        if (words.empty()) continue;
        if (words.size() < 3 || words.size() > 4)
            return exceptionError(where, "an exception is RULE SCREEN VIEW, the view a class, a \"text\" or both");
        CheckException e;
        e.source = where;
        e.line = body;
        e.reason = comment;
        if (words[0] != "*") {
            e.rule = ruleNamed(words[0]);
            if (!e.rule) return exceptionError(where, "no rule is called " + words[0]);
        }
        // front() needs a word that is not empty; splitWords gives each at least a quote mark or
        // one character.
        if (words[1].front() == '"') return exceptionError(where, "the screen is a class name or *");
        e.screen = words[1];
        std::vector<std::string> view(words.begin() + 2, words.end());
        if (view.size() == 1 && view[0] == "*") view.clear();
        for (size_t k = 0; k < view.size(); ++k) {
            if (view[k].front() == '"') {
                if (k + 1 != view.size()) return exceptionError(where, "the text comes after the class");
                // An empty quoted text still sets the pattern, which then matches only an empty
                // text.
                e.textPattern = view[k].substr(1);
            } else if (k == 0) {
                e.viewClass = view[k];
            } else {
                return exceptionError(where, "the view is a class, a \"text\" or both");
            }
        }
        if (e.reason.empty()) return exceptionError(where, "say why in a comment (# the issue that removes it)");
        out.push_back(std::move(e));
    }
    return out;
}

core::Result<std::vector<CheckException>> readCheckExceptions(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return core::Error(kExceptionsDomain, 2, "cannot read the check exceptions " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return parseCheckExceptions(text.str(), path.string());
}

// Without the test of otherClass, the pattern "" could match a finding about one view through its
// empty second text.
bool exceptionMatches(const CheckException& e, const CheckFinding& f) {
    if (e.rule && *e.rule != f.rule) return false;
    if (e.screen != "*" && e.screen != f.screen) return false;
    return viewMatches(e, f.viewClass, f.text) ||
           (!f.otherClass.empty() && viewMatches(e, f.otherClass, f.otherText));
}

size_t CheckLog::report(const std::vector<CheckFinding>& findings, const std::string& screen, const std::string& when,
                        bool all, std::ostream& out) {
    // setExceptions does not size the counts: new places start at zero here, and earlier counts
    // stay.
    matched_.resize(exceptions_.size());
    ++checks_;
    // Held back until the loop ends, since the head printed before them gives the counts.
    std::vector<std::string> lines;
    size_t failing = 0, excepted = 0, seen = 0;
    for (const auto& f : findings) {
        const CheckException* by = nullptr;
        // The first exception that matches takes the finding. A later one that fits the same
        // finding gets no count for it, and may be listed by summarize as having matched nothing.
        for (size_t k = 0; k < exceptions_.size() && !by; ++k) {
            if (!exceptionMatches(exceptions_[k], f)) continue;
            by = &exceptions_[k];
            ++matched_[k];
        }
        by ? ++excepted : ++failing;
        // The insert stands first so that findings printed under `all` are remembered too. The
        // counts are already taken above: a finding that stays through three checks adds three to
        // the totals.
        if (!printed_.insert(findingKey(f)).second && !all) {
            ++seen;
            continue;
        }
        lines.push_back(by ? "  excepted (" + by->source + "): " + describeFinding(f) : "  " + describeFinding(f));
    }
    failing_ += failing;
    excepted_ += excepted;
    if (failing) ++failingChecks_;
    out << "check " << when << ": " << (screen.empty() ? "no screen" : screen) << ": ";
    if (findings.empty()) {
        out << "clean\n";
    } else {
        out << core::format("%d failing, %d excepted", static_cast<int>(failing), static_cast<int>(excepted));
        if (seen) out << core::format(" (%d printed before)", static_cast<int>(seen));
        out << "\n";
    }
    for (const auto& line : lines) out << line << "\n";
    out << std::flush;
    return failing;
}

void CheckLog::summarize(std::ostream& out) const {
    if (checks_ == 0) return;
    out << core::format("check: %d of %d checks failed (%d findings failing, %d excepted)\n",
                        static_cast<int>(failingChecks_), static_cast<int>(checks_), static_cast<int>(failing_),
                        static_cast<int>(excepted_));
    for (size_t k = 0; k < exceptions_.size(); ++k)
        if (k >= matched_.size() || matched_[k] == 0)
            out << "check: exception " << exceptions_[k].source << " matched nothing: " << exceptions_[k].line << "\n";
    out << std::flush;
}

}  // namespace runner
