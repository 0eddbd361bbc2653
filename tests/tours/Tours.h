#pragma once
// The tours: runner scripts under tours/<device>/ that reach the app's screens
// by taps from the root screen, each run by CTest in English and in Chinese
// (tours/README.md). tour_driver runs one tour (TourRun.cpp), the README's
// example scripts (the same way), and after all of them the report
// (TourReport.cpp): every registered screen seen in a tour, opened by name only
// with a reason in the README, or named in the exception list; the pictures
// side by side in build/tours/index.html.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tours {

enum class Device { Phone, Pad };
enum class Language { English, Chinese };

const char* deviceName(Device device);      // "phone", "pad"
const char* languageName(Language language);  // "en", "zh"
std::optional<Device> deviceNamed(const std::string& name);
std::optional<Language> languageNamed(const std::string& name);

// What a tour leaves in its output folder beside its pictures.
inline constexpr const char* kScreensSeenFile = "screens-seen.txt";
inline constexpr const char* kLogFile = "log.txt";
inline constexpr const char* kTimeFile = "time.txt";  // "<wall s> <CPU s>"
inline constexpr const char* kScriptFile = "script.txt";  // the tour in the run's language

std::optional<std::string> readText(const std::filesystem::path& path);

// A tour's texts in the run's language: "{TAB_ME}" is the text of that key of
// the app's strings file (`strings`, its JSON), "{Zurich|苏黎世}" the English
// or the Chinese text where content differs. `error` names the first line with
// a key the strings lack or a brace left open; `text` is then empty.
struct Resolved {
    std::string text;
    std::string error;
};
Resolved resolvedScript(const std::string& script, const std::string& strings, Language language);

// The tour with each line "#! include NAME" replaced by the lines of NAME in
// `common` (tours/common), whose own includes are expanded too (4 deep at
// most); `error` names a file that cannot be read.
Resolved withIncludes(const std::string& script, const std::filesystem::path& common, int depth = 0);

// A tour's own runner options: lines "#! --gpx zurich.gpx" at its head, file
// names relative to the tour's folder, "#! --time-zone Europe/Zurich" and
// "#! --clock 2014-10-12T23:30" (the runner checks their values). Only options
// that change what the device offers are taken (--gpx, its zone and clock).
std::vector<std::string> runnerOptionsOf(const std::string& script, const std::filesystem::path& folder);

// A tour's own stand-in options: lines "#! --latency PATH=MS" (a path as the
// app sends it, or a route pattern) make that path's answers come MS
// milliseconds late, a list whose reload takes a while. `error` names a
// malformed one.
struct StandInLatencies {
    std::vector<std::pair<std::string, int>> paths;
    std::string error;
};
StandInLatencies standInLatenciesOf(const std::string& script);

struct TourRun {
    std::filesystem::path script;
    Device device = Device::Phone;
    Language language = Language::English;
    std::filesystem::path out;
    std::filesystem::path runner;
    std::filesystem::path sampleLibrary;
    std::filesystem::path stringsDir;  // the app's strings files, <language>.json
    std::filesystem::path exceptions;  // the check's exception list; empty: none
    std::vector<std::string> moreOptions;
};
// Runs the tour with the screen check after every step; 0 when every line
// passed and the check found nothing the exceptions do not name, 1 when a
// line or the check failed, 2 when it could not start.
int runTour(const TourRun& tour);

// The README's example scripts: fenced blocks whose info string is "script".
// A block with a comment line that names "--pad" runs on the tablet.
struct Example {
    std::string name;  // "readme-<n>", n counting from 1 in the README's order
    std::string script;
    Device device = Device::Phone;
};
std::vector<Example> examplesOf(const std::string& readme);

// The README's section "Screens that open by name only": lines
// "- `ClassName`: reason". A line without a reason keeps an empty one.
std::map<std::string, std::string> nameOnlyScreensOf(const std::string& readme);

// The screens that no tour reaches yet (tours/unreached.txt, lines
// "<ClassName> <issue>: <reason>", the issue that will reach it by its short
// name), with their issue and reason. Lines of another shape go to `badLines`.
struct Unreached {
    std::string issue;
    std::string reason;
};
std::map<std::string, Unreached> unreachedOf(const std::string& text, std::vector<std::string>* badLines = nullptr);

// The lines of the check's exception list (tours/exceptions.txt) whose
// comment does not start with the owning issue's short name and a reason
// ("# fix-pad: the close button is white on white").
std::vector<std::string> unownedExceptionsOf(const std::string& exceptions);

// The failing findings of the screen check in a run's log ("check ...: SCREEN:
// N failing, ..." heads, the findings under them; excepted ones are skipped),
// each as an exception line that would let it through: "RULE SCREEN Class
// \"text\"  # ?: what is wrong", a run of digits in the text as * (counts and
// dates move from run to run). For a first exception list, or to see what a
// change to a screen brought; the owning issue is for a person to name.
std::vector<std::string> exceptionDraftsOf(const std::string& log);

// The screens --list prints.
std::vector<std::string> listedScreensOf(const std::string& listOutput);

struct Coverage {
    std::vector<std::string> missing;      // registered, in no tour, not listed anywhere
    std::vector<std::string> stale;        // listed or excepted, yet reached by a tour, or not registered
    std::vector<std::string> noReason;     // in the README's list without a reason
};
Coverage coverageOf(const std::vector<std::string>& registered, const std::vector<std::string>& seen,
                    const std::map<std::string, std::string>& nameOnly,
                    const std::map<std::string, Unreached>& unreached);

struct ReportInput {
    std::filesystem::path toursOut;  // build/tours: every run's output folder <device>/<tour>/<lang>
    std::filesystem::path toursDir;  // tours/: only the runs of tours that are there (and the README's) count
    std::filesystem::path runner;
    std::filesystem::path readme;
    std::filesystem::path exceptions;  // the check's exception list
    std::filesystem::path unreached;   // the screens no tour reaches yet
};
// Prints the coverage, the exception list, the unreached screens and the
// times, writes index.html and summary.txt; 0 when every registered screen is
// accounted for and every exception names its issue.
int report(const ReportInput& input);

}  // namespace tours
