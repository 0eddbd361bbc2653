/*
 * Turns the text of a script into commands, without running them. parseScript hands the lines in
 * order to parseLine, which takes the first word as the command and lets small readers take the
 * quoted texts, view paths and points after it. A reader passes back what follows the part it
 * took, so the command can demand that the rest is blank or read a second target from it. The
 * first bad line ends the parse with an error, and the commands read before it are not returned.
 * Targets are checked for their form, not for whether a view matches.
 */
#include "tools/roamlight/Script.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"

namespace runner {

namespace {

constexpr const char* kScriptDomain = "runner.script";

// The code is 1 for every kind of mistake, so just the message tells them apart.
core::Error lineError(int number, const std::string& line, const std::string& what) {
    return core::Error(kScriptDomain, 1, core::format("line %d: %@: %@", number, what, line));
}

// A quoted text at the start of `rest` (after blanks); the text and what follows.
bool readQuoted(std::string_view rest, std::string& text, std::string_view& after) {
    // On failure `after` is left as it was, but `text` may already hold part of an unclosed quote.
    // On success `after` points into the same characters as `rest`, which must outlive it.
    size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    if (i >= rest.size() || rest[i] != '"') return false;
    ++i;
    text.clear();
    while (i < rest.size()) {
        char c = rest[i++];
        if (c == '\\' && i < rest.size()) {
            text.push_back(rest[i++]);
            continue;
        }
        if (c == '"') {
            after = rest.substr(i);
            return true;
        }
        text.push_back(c);
    }
    return false;
}

bool isBlank(std::string_view text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Accepts numbers parted by single slashes, such as 0/2/1, with an optional prefix such as @1: in
// front. A leading, doubled or trailing slash fails, because a slash is taken just after a digit
// and the text must not end on one.
bool isViewPath(const std::string& text) {
    if (text.empty()) return false;
    size_t start = 0;
    if (text[0] == '@') {
        size_t colon = text.find(':');
        // The prefix needs at least one digit between @ and the colon, so "@:0" is refused.
        if (colon == std::string::npos || colon == 1) return false;
        for (size_t i = 1; i < colon; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        start = colon + 1;
    }
    bool digit = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == '/' && digit)
            digit = false;
        else
            return false;
    }
    // The second case lets a prefix stand alone, as in "@1:"; a wholly empty text was refused at
    // the top.
    return digit || start == text.size();
}

// "x,y": a point of the screen, in points.
bool isScreenPoint(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto number = [](const std::string& part) {
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        // strtod alone would also take leading blanks, signs, "inf" and "nan"; asking for a digit
        // first rules them out. The end test refuses trailing characters such as in "12pt".
        return !part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) && end == part.c_str() + part.size() &&
               value >= 0 && value < 100000;
    };
    return number(text.substr(0, comma)) && number(text.substr(comma + 1));
}

// Where a finger goes, at the start of `rest`: a quoted label, a view path
// or (with `points`) a screen point; false when there is none.
bool readTarget(std::string_view rest, bool points, std::string& text, bool& isPath, bool& isPoint,
                std::string_view& after) {
    isPath = isPoint = false;
    // A quoted text is tried first, so "0/2" in quotes is a label and without them a path.
    if (readQuoted(rest, text, after)) return true;
    size_t start = 0;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest[start]))) ++start;
    size_t end = start;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    // Replaces what a failed quote may have left in `text`. An unclosed quote ends up here as a
    // word that starts with a quote mark, which is neither path nor point, so the target is
    // refused.
    text = std::string(rest.substr(start, end - start));
    after = rest.substr(end);
    isPath = isViewPath(text);
    isPoint = points && !isPath && isScreenPoint(text);
    return isPath || isPoint;
}

}  // namespace

core::Result<std::vector<Command>> parseLine(const std::string& raw, int number) {
    std::string line = core::trimWhitespace(raw);
    // A blank line or a comment is no error but yields no command, which is why the result is a
    // list.
    if (line.empty() || line[0] == '#') return std::vector<Command>{};
    size_t space = line.find_first_of(" \t");
    std::string word = line.substr(0, space);
    // A view into `line`, so `line` must not change while `rest` or `after` is in use.
    std::string_view rest = space == std::string::npos ? std::string_view() : std::string_view(line).substr(space);
    Command c;
    c.line = number;
    c.source = line;
    std::string text;
    std::string_view after;
    auto bare = core::trimWhitespace(std::string(rest));

    if (word == "tap") {
        c.kind = Command::Kind::Tap;
        if (!readTarget(rest, true, c.argument, c.isPath, c.isPoint, after) || !isBlank(after))
            return lineError(number, line, "tap wants a quoted label, a view path such as 0/2/1 or a point x,y");
    } else if (word == "type") {
        c.kind = Command::Kind::Type;
        if (!readQuoted(rest, text, after) || !isBlank(after))
            return lineError(number, line, "type wants a quoted text");
        c.argument = text;
    } else if (word == "clear" && bare.empty()) {
        // Commands without arguments test for that in their condition, so "clear all" matches no
        // branch and is reported as not a command.
        c.kind = Command::Kind::Clear;
    } else if (word == "swipe") {
        c.kind = Command::Kind::Swipe;
        const size_t end = bare.find_first_of(" \t");
        c.direction = bare.substr(0, end);
        const std::string_view target = end == std::string::npos ? std::string_view() : std::string_view(bare).substr(end);
        // The target may be missing, but one that is given must be readable and have nothing after
        // it.
        if ((c.direction != "left" && c.direction != "right" && c.direction != "up" && c.direction != "down") ||
            (!isBlank(target) &&
             (!readTarget(target, true, c.argument, c.isPath, c.isPoint, after) || !isBlank(after))))
            return lineError(number, line,
                             "swipe wants left, right, up or down, then a quoted label, a view path or a point if any");
    } else if (word == "wait") {
        // The quote decides: wait "5" waits for the label 5, and wait 5 for five seconds.
        if (readQuoted(rest, text, after) && isBlank(after)) {
            c.kind = Command::Kind::WaitFor;
            c.argument = text;
        } else {
            char* end = nullptr;
            double seconds = std::strtod(bare.c_str(), &end);
            // Written as a negated comparison so that "nan", which strtod accepts, is refused too.
            // The end test refuses "5s".
            if (bare.empty() || end != bare.c_str() + bare.size() || !(seconds >= 0) || seconds > 3600)
                return lineError(number, line, "wait wants seconds (0 to 3600) or a quoted label");
            c.kind = Command::Kind::Wait;
            c.seconds = seconds;
        }
    } else if (word == "tree" && bare.empty()) {
        c.kind = Command::Kind::Tree;
    } else if (word == "shot") {
        c.kind = Command::Kind::Shot;
        std::string name = bare;
        if (readQuoted(rest, text, after) && isBlank(after)) name = text;
        // The slash test keeps the name from leading into another folder. Five characters is the
        // least for one in front of ".png", and that length also keeps size() - 4 from wrapping
        // round.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
            (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0))
            return lineError(number, line, "shot wants a file name ending in .png (no folders)");
        c.argument = name;
    } else if (word == "open") {
        c.kind = Command::Kind::Open;
        std::string address = bare;
        if (readQuoted(rest, text, after) && isBlank(after)) address = text;
        if (address.empty() || address.find_first_of(" \t") != std::string::npos)
            return lineError(number, line, "open wants an address (quoted when it has spaces)");
        c.argument = address;
    } else if (word == "key") {
        c.kind = Command::Kind::Key;
        if (bare != "return" && bare != "delete" && bare != "home" && bare != "end" && bare != "left" && bare != "right")
            return lineError(number, line, "key wants return, delete, home, end, left or right");
        c.argument = bare;
    } else if (word == "longpress") {
        c.kind = Command::Kind::LongPress;
        if (!readTarget(rest, true, c.argument, c.isPath, c.isPoint, after) || !isBlank(after))
            return lineError(number, line, "longpress wants a quoted label, a view path such as 0/2/1 or a point x,y");
    } else if (word == "drag") {
        c.kind = Command::Kind::Drag;
        std::string_view last;
        // The second target is read from what the first left over, as in drag "Card" 10,20.
        if (!readTarget(rest, true, c.argument, c.isPath, c.isPoint, after) ||
            !readTarget(after, true, c.to, c.toIsPath, c.toIsPoint, last) || !isBlank(last))
            return lineError(number, line, "drag wants where from and where to: quoted labels, view paths or points x,y");
    } else if (word == "pinch") {
        c.kind = Command::Kind::Pinch;
        const size_t end = bare.find_first_of(" \t");
        const std::string way = bare.substr(0, end);
        const std::string_view target = end == std::string::npos ? std::string_view() : std::string_view(bare).substr(end);
        // A pinch across most of a phone's width: a quarter, or four times, the fingers' first distance.
        if (way == "in")
            c.scale = 0.25;
        else if (way == "out")
            c.scale = 4;
        // A scale still at 1 means that the word was neither in nor out.
        if (c.scale == 1 || (!isBlank(target) && (!readTarget(target, true, c.argument, c.isPath, c.isPoint, after) ||
                                                  !isBlank(after))))
            return lineError(number, line, "pinch wants in or out, then a quoted label, a view path or a point if any");
    } else if (word == "quit" && bare.empty()) {
        c.kind = Command::Kind::Quit;
    } else if (word == "service") {
        c.kind = Command::Kind::Service;
        if (bare != "stop" && bare != "start") return lineError(number, line, "service wants stop or start");
        c.argument = bare;
    } else if (word == "check" && bare.empty()) {
        c.kind = Command::Kind::Check;
    } else {
        return lineError(number, line, "not a command");
    }
    return std::vector<Command>{c};
}

core::Result<std::vector<Command>> parseScript(const std::string& text) {
    std::vector<Command> commands;
    int number = 0;
    // The text is split before quotes are read, so a quoted text cannot run over two lines. Blank
    // lines and comments are counted too, which keeps the numbers in errors equal to those of the
    // script.
    for (const auto& line : core::split(text, "\n")) {
        ++number;
        auto parsed = parseLine(line, number);
        if (!parsed) return parsed.error();
        for (auto& c : *parsed) commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace runner
