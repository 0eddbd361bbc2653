// Every step a user takes on the phone, with the heavy account (a traveller
// of many years: 300 trips, 2,000 followers, 1,000 notifications, a trip
// of 5,000 comments, one of 1,500 photos) beside the seeded demo account,
// in the same run: the app runner (tools/roamlight) started headless over
// a home signed in as that account, against one stand-in web API holding
// both (seeded with its heavy account), taps and waits as a person's. Each
// step is the wall time of its script lines, as the runner reports them
// (--time-lines); launch to Featured is from the spawn to the featured
// trips shown. Every repetition runs the light account's walk, then the
// heavy one's; the counters are medians over the repetitions:
//   launch     - spawn to the featured trips;
//   me         - a tap on Me to the newest of the account's trips shown;
//   followers  - a tap on Followers to the first follower's row;
//   inbox      - a tap on the inbox to its first rows;
//   comments   - a tap on a trip's comments to the rows (light: the
//                seed's longest thread, 30; heavy: 5,004);
//   photos     - a tap on a trip's photo to the photo browser (light: a
//                trip of 34 photos a day; heavy: the big trip).
// `<step>_ms` is the heavy walk's, `light_<step>_ms` the light one's,
// `<step>_ratio` heavy / light. The trip pages the last two steps start from
// are opened by their link and not timed (the big trip's first rows are a
// row of bench_trip).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RunnerProcess.h"
#include "platform/core/Json.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Store.h"

namespace {

constexpr int kRepetitions = 5;
constexpr double kRunLimitSeconds = 600;

// One walk's script: lines, each possibly a timed step's.
struct Script {
    std::vector<std::string> lines;
    // Script line numbers (1-based) of each step, in order of the steps.
    std::map<std::string, std::vector<int>> steps;
    void add(std::string line, const std::string& step = "") {
        lines.push_back(std::move(line));
        if (!step.empty()) steps[step].push_back(static_cast<int>(lines.size()));
    }
    std::string text() const {
        std::string out;
        for (const auto& line : lines) out += line + "\n";
        return out;
    }
};

const std::vector<std::string> kSteps = {"launch", "me", "followers", "inbox", "comments", "photos"};

struct Account {
    std::string name, password;
    uint64_t id = 0;
    // The first screens' labels that say each step is done.
    std::string newestTrip, firstFollower;
    uint64_t commentedTrip = 0, photoTrip = 0;
    // Questions a first sign-in of this account meets, answered in order.
    std::vector<std::pair<std::string, std::string>> afterSignIn;
    std::filesystem::path home;
    // Each notification's read mark as the walks start: opening the inbox
    // marks what it shows read, so each walk meets the same inbox.
    std::vector<std::pair<uint64_t, bool>> readMarks;
};

struct Ran {
    bool ok = false;
    std::string log;
    double spawnToFirstLine = 0;  // seconds from the spawn to the first line's end
    std::map<int, double> lineSeconds;
};

// Runs the runner with `script` over `home`, reading its "timed line <n>
// <seconds>" lines as they come: the first one's end is read off the clock.
Ran runScript(const std::filesystem::path& home, const std::string& api, const Script& script,
              const std::filesystem::path& scriptFile) {
    Ran ran;
    std::ofstream(scriptFile) << script.text();
    rlbench::RunnerOptions options;
    options.errors = rlbench::RunnerErrors::Read;
    options.lang = "C.UTF-8";
    options.limitSeconds = kRunLimitSeconds;
    size_t parsed = 0;
    const auto finished = rlbench::runRunner(
        {"--phone", "--headless", "--home", home.string(), "--api", api, "--script", scriptFile.string(),
         "--time-lines"},
        options, [&](const std::string& output, double seconds) {
            for (size_t end; (end = output.find('\n', parsed)) != std::string::npos; parsed = end + 1) {
                std::istringstream line(output.substr(parsed, end - parsed));
                std::string timed, word;
                int number = 0;
                double took = 0;
                if (!(line >> timed >> word >> number >> took) || timed != "timed" || word != "line") continue;
                if (number == 1) ran.spawnToFirstLine = seconds;
                ran.lineSeconds[number] = took;
            }
            ran.log = output;
            return false;
        });
    ran.ok = finished == rlbench::RunnerEnd::Exited && ran.lineSeconds.size() == script.lines.size();
    return ran;
}

// The first launch of a new home, the sign-in from the start overlay and
// the questions it brings, back at the tabs.
Script signInScript(const Account& account) {
    Script s;
    for (const char* line : {"wait 1", "swipe left", "swipe left", "swipe left", "tap \"Start\"", "wait \"New\"",
                             "tap \"Start a trip\"", "wait \"Sign in\"", "tap \"User name or e-mail\""})
        s.add(line);
    s.add("type \"" + account.name + "\"");
    s.add("tap \"Password\"");
    s.add("type \"" + account.password + "\"");
    s.add("tap \"Sign in\"");
    for (const auto& [wait, tap] : account.afterSignIn) {
        s.add("wait \"" + wait + "\"");
        s.add("wait 1");
        s.add("tap \"" + tap + "\"");
    }
    s.add("wait 2");
    return s;
}

// The walk timed: launch, Me, followers, inbox, a trip's comments, a photo.
Script walkScript(const Account& account) {
    Script s;
    // The featured trips of the seed, the same for every account.
    s.add("wait \"by demo\"", "launch");
    // The launch's splash over the tabs goes by itself.
    s.add("wait 8");
    s.add("tap \"Me\"", "me");
    s.add("wait \"" + account.newestTrip + "\"", "me");
    s.add("tap \"followers\"", "followers");
    s.add("wait \"" + account.firstFollower + "\"", "followers");
    s.add("tap \"back\"");
    s.add("tap \"messages\"", "inbox");
    s.add("wait \"likes your photo\"", "inbox");
    s.add("tap \"back\"");
    // A trip page opened by its link, untimed, settled once its card's map
    // shows (the trip's answer has come).
    const auto openTrip = [&s](uint64_t id) {
        s.add("open roamlight://browsetrip?tripid=" + std::to_string(id));
        s.add("wait \"trip map\"");
        s.add("wait 2");
    };
    openTrip(account.commentedTrip);
    s.add("tap \"comments\"", "comments");
    s.add("wait \"Reply\"", "comments");
    s.add("tap \"back\"");
    openTrip(account.photoTrip);
    // The first photos lie a swipe below the trip's card.
    s.add("swipe up");
    s.add("wait \"photo\"");
    s.add("tap \"photo\"", "photos");
    s.add("wait \"play\"", "photos");
    s.add("quit");
    return s;
}

double stepSeconds(const Script& script, const Ran& ran, const std::string& step) {
    if (step == "launch") return ran.spawnToFirstLine;
    double total = 0;
    for (int line : script.steps.at(step)) total += ran.lineSeconds.at(line);
    return total;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The id of the trip named `name` among `trips` (0 when none).
uint64_t tripNamed(const Json& trips, const std::string& name) {
    for (const auto& trip : trips)
        if (core::stringValue(trip, "name") == name) return core::idValue(trip, "id");
    return 0;
}

// A folder of its own, gone with it.
struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("roamlight-bench-steps-" + std::to_string(getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

void BM_UserStepsHeavyBesideLight(benchmark::State& state) {
    TempFolder temp;
    standin::ServerOptions options;
    options.heavy = true;
    std::unique_ptr<standintest::StandIn> api;
    try {
        api = std::make_unique<standintest::StandIn>(std::move(options));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Account light, heavy;
    light.name = "demo", heavy.name = "voyager";
    light.password = heavy.password = "roamlight";
    light.afterSignIn = {{"Follow your friends", "back"}, {"Never", "Never"}, {"Later", "Later"}, {"Got it", "Got it"}};
    heavy.afterSignIn = {{"Later", "Later"}, {"Got it", "Got it"}, {"Follow travellers", "back"}};
    // What each walk waits for and opens, read off the stand-in as the app would.
    std::map<const Account*, Json> tripsOf;
    for (Account* account : {&light, &heavy}) {
        standintest::Client client(api->baseUrl());
        const auto signedIn = client.signIn(account->name, account->password);
        const uint64_t id = account->id = core::idValue(standintest::jsonOf(signedIn), "id");
        const Json profile = standintest::jsonOf(client.get("users/" + std::to_string(id) + "/v2/"));
        tripsOf[account] = core::arrayValue(profile, "trips");
        if (tripsOf[account].empty()) {
            state.SkipWithError(("no trips of " + account->name).c_str());
            return;
        }
        account->newestTrip = core::stringValue(tripsOf[account].front(), "name");
        // The followers list's first row (the newest follower), as the stand-in orders it.
        const Json followers =
            core::arrayValue(standintest::jsonOf(client.get("users/" + std::to_string(id) + "/followers/")), "items");
        if (followers.empty()) {
            state.SkipWithError(("no followers of " + account->name).c_str());
            return;
        }
        account->firstFollower = core::stringValue(followers.front(), "name");
        account->home = temp.path / account->name;
    }
    const Json hot = core::arrayValue(
        standintest::jsonOf(standintest::Client(api->baseUrl()).get("trips/hot/?start=0&count=60")), "trips");
    // The seed's longest thread and a trip of a photo a moment; the heavy
    // account's commented trip (its newest) and its big trip.
    light.commentedTrip = tripNamed(hot, "Kyoto in autumn, Tokyo on the way");
    light.photoTrip = tripNamed(tripsOf[&light], "Swiss rails and lakes");
    heavy.commentedTrip = core::idValue(tripsOf[&heavy].front(), "id");
    heavy.photoTrip = tripNamed(tripsOf[&heavy], "Around the world in a year");
    if (!light.commentedTrip || !light.photoTrip || !heavy.photoTrip) {
        state.SkipWithError("a trip of the walks is not in the seed");
        return;
    }
    for (const Account* account : {&light, &heavy}) {
        const Ran ran = runScript(account->home, api->baseUrl(), signInScript(*account), temp.path / "sign-in.txt");
        if (!ran.ok) {
            state.SkipWithError(("the sign-in of " + account->name + " failed:\n" + ran.log).c_str());
            return;
        }
    }
    standin::Store& store = api->server().store();
    for (Account* account : {&light, &heavy})
        for (const auto& note : store.ownedBy("notification", account->id))
            account->readMarks.emplace_back(note.id, core::boolValue(note.doc, "read"));
    std::map<std::string, std::vector<double>> heavySeconds, lightSeconds;
    for (auto _ : state) {
        for (const Account* account : {&light, &heavy}) {
            store.transaction([&] {
                for (const auto& [id, read] : account->readMarks)
                    (void)store.editItem("notification", id, [read = read](standin::Item& note) { note.doc["read"] = read; });
            });
            const Script walk = walkScript(*account);
            const Ran ran = runScript(account->home, api->baseUrl(), walk, temp.path / "walk.txt");
            if (!ran.ok) {
                state.SkipWithError(("the walk of " + account->name + " failed:\n" + ran.log).c_str());
                return;
            }
            auto& into = account == &heavy ? heavySeconds : lightSeconds;
            for (const auto& step : kSteps) into[step].push_back(stepSeconds(walk, ran, step));
        }
    }
    for (const auto& step : kSteps) {
        const double h = median(heavySeconds[step]), l = median(lightSeconds[step]);
        state.counters[step + "_ms"] = h * 1000;
        state.counters["light_" + step + "_ms"] = l * 1000;
        state.counters[step + "_ratio"] = l > 0 ? h / l : 0;
    }
}
BENCHMARK(BM_UserStepsHeavyBesideLight)->Iterations(kRepetitions)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
