// After every tour: which registered screens no tour reached, the exception
// list, the tours' times, and build/tours/index.html with every tour's
// pictures, English next to Chinese.
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/tours/Tours.h"

namespace tours {

namespace {

namespace fs = std::filesystem;

// Runs a command through the shell and returns what it wrote to stdout. A pipe that cannot be
// opened and a command that ends with anything but exit status 0 both give nullopt, so output cut
// short by a failing command is not taken for a complete answer.
std::optional<std::string> outputOf(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// Wraps text in single quotes so that the shell takes it as one word, spaces and dollar signs
// included. A single quote cannot stand inside such quotes, so the string is closed, an escaped
// quote added and the string opened again: it's becomes 'it'\''s'.
std::string quotedForShell(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Works character by character and does not read its own output again, so the ampersand of an
// entity it has just written is not escaped a second time: a<b gives a&lt;b. Quotes are escaped
// too because the result also goes into attribute values.
std::string escapedHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// One tour's run in one language: <device>/<tour>/<lang>.
struct RunFolder {
    std::string device, tour, language;
    fs::path path;
};

// Collects the run folders that belong to a known device, an existing tour and a known language.
// With the error code, a folder that cannot be opened gives an empty iteration instead of an
// exception, so a missing output folder leads to no runs, which report() treats as a failure.
std::vector<RunFolder> runFoldersIn(const fs::path& toursOut, const fs::path& toursDir) {
    std::vector<RunFolder> runs;
    std::error_code error;
    for (const auto& device : fs::directory_iterator(toursOut, error)) {
        if (!device.is_directory() || !deviceNamed(device.path().filename().string())) continue;
        for (const auto& tour : fs::directory_iterator(device.path(), error)) {
            // A folder counts when its name starts with "readme-", as the names from examplesOf
            // do, or when the device's folder in toursDir still has a script of that name. Output
            // left behind by a removed or renamed tour therefore stays out of the report.
            const std::string name = tour.path().filename().string();
            if (!tour.is_directory() ||
                (name.rfind("readme-", 0) != 0 && !fs::exists(toursDir / device.path().filename() / (name + ".txt"))))
                continue;
            for (const auto& language : fs::directory_iterator(tour.path(), error))
                if (language.is_directory() && languageNamed(language.path().filename().string()))
                    runs.push_back({device.path().filename().string(), tour.path().filename().string(),
                                    language.path().filename().string(), language.path()});
        }
    }
    // Directory iteration has no fixed order. Sorting keeps the summary and the page the same from
    // run to run, and puts "en" before "zh" within a tour, which writeIndex relies on for the
    // order of its rows.
    std::sort(runs.begin(), runs.end(), [](const RunFolder& a, const RunFolder& b) {
        return std::tie(a.device, a.tour, a.language) < std::tie(b.device, b.tour, b.language);
    });
    return runs;
}

// The pictures a run took, in the order it took them (its log's "shot" lines).
std::vector<std::string> shotsOf(const RunFolder& run) {
    std::vector<std::string> shots;
    std::istringstream log(readText(run.path / kLogFile).value_or(""));
    for (std::string line; std::getline(log, line);) {
        // The prefix is five characters long, hence substr(5) below. The folder part of the path
        // is dropped, so "shot /a/b/map.png" gives map.png, the name the picture has in both
        // languages' folders.
        if (line.rfind("shot ", 0) != 0) continue;
        const std::string name = fs::path(line.substr(5)).filename().string();
        // A picture taken twice under one name is one file, so it gets one row, at its first
        // place.
        if (std::find(shots.begin(), shots.end(), name) == shots.end()) shots.push_back(name);
    }
    return shots;
}

void writeIndex(const fs::path& toursOut, const std::vector<RunFolder>& runs) {
    std::ostringstream html;
    html << "<!doctype html>\n<meta charset=\"utf-8\">\n<title>Roamlight tours</title>\n"
         << "<style>body{font-family:sans-serif}td{vertical-align:top;padding:4px}"
            "img{max-width:100%;border:1px solid #ccc}td.name{font-size:small}</style>\n"
         << "<h1>Roamlight tours: English next to Chinese</h1>\n";
    // The English and the Chinese run of a tour fall together here into one pair, which gives one
    // section with both languages.
    std::set<std::pair<std::string, std::string>> tours;
    for (const auto& run : runs) tours.insert({run.device, run.tour});
    for (const auto& [device, tour] : tours) {
        html << "<h2 id=\"" << escapedHtml(device + "-" + tour) << "\">" << escapedHtml(device + " / " + tour)
             << "</h2>\n<table>\n<tr><th></th><th>en</th><th>zh</th></tr>\n";
        // The rows are the union of the pictures of all this tour's runs. The English run comes
        // first and sets the order; names found just in the Chinese run follow at the end.
        std::vector<std::string> shots;
        for (const auto& run : runs)
            if (run.device == device && run.tour == tour)
                for (const auto& shot : shotsOf(run))
                    if (std::find(shots.begin(), shots.end(), shot) == shots.end()) shots.push_back(shot);
        for (const auto& shot : shots) {
            html << "<tr><td class=\"name\">" << escapedHtml(shot) << "</td>";
            for (const char* language : {"en", "zh"}) {
                // Relative to index.html, which lies in toursOut itself, so the page still finds
                // its pictures when the whole folder is moved or uploaded.
                const std::string relative = device + "/" + tour + "/" + language + "/" + shot;
                html << "<td>";
                // A picture that one language did not take leaves an empty cell, so the other
                // language's picture stays in its own column.
                if (fs::exists(toursOut / relative))
                    html << "<img src=\"" << escapedHtml(relative) << "\" width=\""
                         << (device == "pad" ? 512 : 320) << "\">";
                html << "</td>";
            }
            html << "</tr>\n";
        }
        html << "</table>\n";
    }
    std::ofstream(toursOut / "index.html") << html.str();
}

}  // namespace

// Returns 2 when an input cannot be read, 1 when a coverage or list problem was found or no tour
// ran, and 0 otherwise. The summary, the page and the drafts are written before the verdict, so
// they are there for a failing run as well.
int report(const ReportInput& input) {
    const fs::path &toursOut = input.toursOut, &readme = input.readme, &exceptions = input.exceptions;
    const auto listed = outputOf(quotedForShell(input.runner.string()) + " --list");
    const auto readmeText = readText(readme);
    const auto exceptionText = readText(exceptions);
    const auto unreachedText = readText(input.unreached);
    // A file that exists but is empty passes here, since readText returns an empty string for it.
    // A list with no entries is valid, a missing one is not.
    if (!listed || !readmeText || !exceptionText || !unreachedText) {
        std::cerr << "tours: cannot read the runner's --list, " << readme << ", " << exceptions << " or "
                  << input.unreached << "\n";
        return 2;
    }
    const auto runs = runFoldersIn(toursOut, input.toursDir);
    std::vector<std::string> seen;
    double wall = 0, cpu = 0;
    std::ostringstream summary;
    summary << "Tours (wall s, CPU s):\n";
    for (const auto& run : runs) {
        std::istringstream lines(readText(run.path / kScreensSeenFile).value_or(""));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) seen.push_back(line);
        std::istringstream times(readText(run.path / kTimeFile).value_or(""));
        double w = 0, c = 0;
        // A run without a readable time file adds nothing to the totals and gets no line of its
        // own, but it still counts in the number of runs.
        if (times >> w >> c) {
            wall += w, cpu += c;
            summary << "  " << run.device << "/" << run.tour << "/" << run.language << ": " << w << ", " << c << "\n";
        }
    }
    summary << "  all " << runs.size() << " runs: " << wall << " s wall, " << cpu << " s CPU\n";
    // What the check found and no exception named, as exception lines to start from.
    std::vector<std::string> drafts;
    for (const auto& run : runs)
        for (const auto& draft : exceptionDraftsOf(readText(run.path / kLogFile).value_or("")))
            if (std::find(drafts.begin(), drafts.end(), draft) == drafts.end()) drafts.push_back(draft);
    {
        // Opened even when there are no drafts, which empties the file left by an earlier report.
        // The block closes it before the rest goes on.
        std::ofstream out(toursOut / "exceptions-draft.txt");
        for (const auto& draft : drafts) out << draft << "\n";
    }
    writeIndex(toursOut, runs);

    const auto registered = listedScreensOf(*listed);
    const auto nameOnly = nameOnlyScreensOf(*readmeText);
    std::vector<std::string> badUnreached;
    const auto unreached = unreachedOf(*unreachedText, &badUnreached);
    const auto unowned = unownedExceptionsOf(*exceptionText);
    const Coverage coverage = coverageOf(registered, seen, nameOnly, unreached);
    // Several runs see the same screen, so seen holds repeats; the set gives the number of
    // different screens for the summary.
    const std::set<std::string> reached(seen.begin(), seen.end());
    summary << "Screens: " << registered.size() << " registered, " << reached.size() << " reached by the tours, "
            << nameOnly.size() << " open by name only (README), " << unreached.size() << " not reached yet (unreached.txt)\n";
    summary << "The exception list (" << exceptions.string() << "):\n";
    std::istringstream lines(*exceptionText);
    size_t named = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') summary << "  " << line << "\n", ++named;
    if (named == 0) summary << "  (empty)\n";
    summary << "Screens no tour reaches yet (" << input.unreached.string() << "):\n";
    for (const auto& [name, why] : unreached) summary << "  " << name << " " << why.issue << ": " << why.reason << "\n";
    if (unreached.empty()) summary << "  (none)\n";
    summary << "Pictures: " << (toursOut / "index.html").string() << "\n";
    if (!drafts.empty())
        summary << "The check's failing findings, " << drafts.size() << " as exception lines (name the owning issue): "
                << (toursOut / "exceptions-draft.txt").string() << "\n";
    std::cout << summary.str();
    // The summary goes both to the console and to a file; the problems below go to stderr alone.
    std::ofstream(toursOut / "summary.txt") << summary.str();

    for (const auto& name : coverage.missing)
        std::cerr << "tours: no tour reaches " << name
                  << ", and it is neither in the README's list of screens that open by name only nor in "
                  << input.unreached.string() << "\n";
    for (const auto& problem : coverage.stale) std::cerr << "tours: " << problem << "\n";
    for (const auto& name : coverage.noReason)
        std::cerr << "tours: " << name << " is in the README's list of screens that open by name only without a reason\n";
    for (const auto& line : badUnreached)
        std::cerr << "tours: " << input.unreached.string() << ": not \"ClassName issue: reason\": " << line << "\n";
    for (const auto& line : unowned)
        std::cerr << "tours: " << exceptions.string() << ": the exception names no owning issue (\"# issue: reason\"): "
                  << line << "\n";
    if (runs.empty()) std::cerr << "tours: no tour ran into " << toursOut << "\n";
    // Every kind of problem printed above must be part of this condition, or it would be reported
    // without failing the report.
    const bool ok = coverage.missing.empty() && coverage.stale.empty() && coverage.noReason.empty() &&
                    badUnreached.empty() && unowned.empty() && !runs.empty();
    return ok ? 0 : 1;
}

}  // namespace tours
