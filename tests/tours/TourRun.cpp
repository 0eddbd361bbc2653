// One tour run as CTest runs it: a fresh stand-in web API (a copy of the
// shared seed) and a fresh app home with the drawn sample photo library, the
// runner headless over them in the tour's language, its pictures, log, screens
// seen and times in the tour's output folder. The screen check runs after
// every step, with the tours' exception list.
#include "tests/tours/Tours.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "tests/support/CopyWithTimes.h"
#include "tests/tools/standin/StandInTestSupport.h"

// POSIX leaves it to the program to declare this variable. runnerEnvironment reads it to pass the
// caller's environment on.
extern char** environ;

namespace tours {

namespace {

// Longer than any tour takes on a loaded two-core machine, shorter than CTest's time-out.
constexpr auto kTourLimit = std::chrono::seconds(270);

// mkdtemp replaces the six X characters in place, so it needs a writable string and the X's must
// stay at the end. An empty path means that no folder was made.
std::filesystem::path newTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "roamlight-tour-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Owns a temporary folder for the length of a scope and removes it with all its contents on every
// return path of runTour. The empty path of a failed creation is skipped, and the error code keeps
// the destructor from throwing.
struct TempDir {
    std::filesystem::path path = newTempDir();
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The environment of the runner: this one with LANG set to the tour's language.
std::vector<std::string> runnerEnvironment(Language language) {
    std::vector<std::string> out;
    // LANGUAGE goes as well as LANG, because gettext prefers it to LANG for choosing translations.
    // The equals sign in each prefix keeps other variables whose names merely begin with LANG.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LANG=", 0) != 0 && std::string(*e).rfind("LANGUAGE=", 0) != 0) out.push_back(*e);
    out.push_back(language == Language::Chinese ? "LANG=zh_CN.UTF-8" : "LANG=C.UTF-8");
    return out;
}

// The defaults describe a program that could not be started: exit code -1, no time-out and no time
// used, which runTour reports as a failed run.
struct Finished {
    int exitCode = -1;
    bool timedOut = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// Runs `arguments` with stdout and stderr into `log`, killed after kTourLimit.
Finished runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::filesystem::path& log) {
    // posix_spawn wants arrays of non-const char pointers ending in a null pointer. The pointers
    // lead into these copies, so the copies must not change or go out of scope before the spawn.
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input from /dev/null ends at once, so a program that reads stdin does not wait for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so stdout already leads to the log here. Both
    // streams then share one open file and one write position, and neither overwrites the other's
    // lines.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    Finished done;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    // posix_spawn takes argv[0] as a path and does not search PATH. It returns the error number
    // itself, with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "tour: cannot start " << argv[0] << "\n";
        return done;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        // wait4 gives the child's resource usage along with its status. WNOHANG makes it return 0
        // while the child still runs, so the loop can watch the time limit between naps of 20 ms;
        // the measured wall time can be late by about that much.
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (std::chrono::steady_clock::now() - start > kTourLimit) {
            done.timedOut = true;
            kill(pid, SIGKILL);
            // This wait may block, since SIGKILL cannot be caught. It collects the killed child so
            // that no zombie remains, and it fills in the CPU time used so far.
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // User and system time together. It can exceed the wall time when several threads work at
    // once.
    done.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // A program ended by a signal has no exit status; -1 keeps it from passing as a success.
    done.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return done;
}

}  // namespace

// Returns 2 when the tour could not be set up, 1 when the runner failed or ran out of time, and 0
// when it passed. The script is fully resolved before the web API starts, so a mistake in it is
// reported early.
int runTour(const TourRun& tour) {
    auto script = readText(tour.script);
    if (!script) {
        std::cerr << "tour: cannot read " << tour.script << "\n";
        return 2;
    }
    std::error_code error;
    // Pictures of an earlier run would sit beside this run's on the page.
    std::filesystem::remove_all(tour.out, error);
    std::filesystem::create_directories(tour.out, error);
    // Declared before the API and its switch, so it is destroyed after them and the folder is
    // still there while they shut down.
    TempDir temp;
    if (temp.path.empty() || error) {
        std::cerr << "tour: cannot make " << tour.out << " or a temporary folder\n";
        return 2;
    }
    const auto strings = readText(tour.stringsDir / (tour.language == Language::Chinese ? "zh-Hans.json" : "en.json"));
    // The common folder lies beside the device folders: a script at tours/phone/a.txt includes
    // from tours/common. Includes are expanded first, so the braces in included lines are resolved
    // together with the tour's own.
    Resolved resolved = withIncludes(*script, tour.script.parent_path().parent_path() / "common");
    if (resolved.error.empty()) resolved = resolvedScript(resolved.text, strings.value_or(""), tour.language);
    if (!resolved.error.empty()) {
        std::cerr << "tour: " << tour.script.string() << ": " << resolved.error << "\n";
        return 2;
    }
    // The runner is given this resolved copy, and it stays in the output folder to show what was
    // really run.
    std::ofstream(tour.out / kScriptFile) << resolved.text;
    const auto home = temp.path / "app";
    std::filesystem::create_directories(home, error);
    // With their times, as `make run` copies them (the albums list photos by date).
    if (!error) error = rltest::copyWithTimes(tour.sampleLibrary, home / "Pictures");
    if (error) {
        std::cerr << "tour: cannot copy the sample library " << tour.sampleLibrary << ": " << error.message() << "\n";
        return 2;
    }
    // Read from the script as written, before its includes are expanded, so it is the tour's own
    // "#!" lines that count. The same holds for runnerOptionsOf below.
    const StandInLatencies latencies = standInLatenciesOf(*script);
    if (!latencies.error.empty()) {
        std::cerr << "tour: " << tour.script.string() << ": " << latencies.error << "\n";
        return 2;
    }
    // The switch is built on the API object, so the API is declared first and destroyed last.
    std::unique_ptr<standintest::StandIn> api;
    std::unique_ptr<standintest::StandInSwitch> serviceSwitch;  // the script's `service stop` and `service start`
    try {
        standin::ServerOptions options;
        options.pathLatencies = latencies.paths;
        api = std::make_unique<standintest::StandIn>(std::move(options));
        serviceSwitch = std::make_unique<standintest::StandInSwitch>(*api);
    } catch (const std::exception& e) {
        std::cerr << "tour: " << e.what() << "\n";
        return 2;
    }

    std::vector<std::string> arguments = {tour.runner.string(), "--headless", "--home", home.string(), "--api",
                                          api->baseUrl(), "--script", (tour.out / kScriptFile).string(), "--shots",
                                          tour.out.string(), "--screens-seen", (tour.out / kScreensSeenFile).string(),
                                          "--service-control", std::to_string(serviceSwitch->childEnd())};
    if (tour.device == Device::Pad) arguments.push_back("--pad");
    arguments.push_back("--check");
    if (!tour.exceptions.empty())
        arguments.insert(arguments.end(), {"--check-exceptions", tour.exceptions.string()});
    for (const auto& extra : runnerOptionsOf(*script, tour.script.parent_path())) arguments.push_back(extra);
    for (const auto& extra : tour.moreOptions) arguments.push_back(extra);

    // Flushed so that the line is visible before a run that may take minutes.
    std::cout << "tour " << tour.script.string() << " (" << deviceName(tour.device) << ", "
              << languageName(tour.language) << ") into " << tour.out.string() << "\n" << std::flush;
    const Finished done = runProgram(arguments, runnerEnvironment(tour.language), tour.out / kLogFile);
    std::cout << readText(tour.out / kLogFile).value_or("");
    // Wall time first, then CPU time, as report() reads them back. It is written for failed and
    // stopped runs too.
    std::ofstream(tour.out / kTimeFile) << done.wallSeconds << " " << done.cpuSeconds << "\n";
    std::cout << "tour took " << done.wallSeconds << " s, " << done.cpuSeconds << " s of CPU\n";
    if (done.timedOut) {
        std::cerr << "tour: stopped after " << kTourLimit.count() << " s\n";
        return 1;
    }
    if (done.exitCode != 0) std::cerr << "tour: the runner ended with " << done.exitCode << "\n";
    return done.exitCode == 0 ? 0 : 1;
}

}  // namespace tours
