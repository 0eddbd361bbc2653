// The roamlight-api program as `make run` starts it: its options, the base
// URL it prints, its data folder kept across runs (or reseeded), and its
// refusals of bad arguments.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Service.h"

extern char** environ;

namespace standintest {
namespace {

// One run of the program, its output read through pipes.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), RL_STANDIN_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, RL_STANDIN_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        if (running()) {
            kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    bool running() const { return pid_ > 0 && !exited_; }
    pid_t pid() const { return pid_; }

    // The first line on stdout; empty when the program ends without one.
    // Seeding a fresh data folder takes a minute or more on a slow machine,
    // so this waits for the line or the end, however long.
    std::string firstLine() {
        std::string line;
        for (;;) {
            char c;
            const ssize_t n = read(out_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n != 1) return {};
            if (c == '\n') return line;
            line += c;
        }
    }

    // Waits for the program to end by itself: the exit status, or -1 for a
    // signal. A sanitized program on a busy machine can take minutes to end
    // (its teardown and leak check at exit run on a starved core), so the
    // wait ends with the program; `hangSeconds` only catches a hang, which
    // fails the test and is killed.
    int exitCode() { return waitForEnd("it was started"); }
    // Ends the program as Ctrl-C or a TERM would, and waits for the end.
    int stop() { return signal(SIGTERM); }
    int signal(int number) {
        if (!running()) return code_;
        kill(pid_, number);
        return waitForEnd(std::string("signal ") + sigabbrev_np(number));
    }
    // Everything written on stderr; a running program is stopped first, as
    // it never closes it.
    std::string errors() {
        (void)stop();
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    double hangSeconds = 600;

private:
    int waitForEnd(const std::string& since) {
        if (exited_ || pid_ <= 0) return code_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hangSeconds);
        int status = 0;
        for (;;) {
            const pid_t reaped = waitpid(pid_, &status, WNOHANG);
            if (reaped == pid_) break;
            if (reaped < 0 && errno != EINTR) {
                ADD_FAILURE() << "roamlight-api " << pid_ << " cannot be waited for: " << std::strerror(errno);
                status = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "roamlight-api " << pid_ << " still running " << hangSeconds << " s after " << since
                              << ": a hang; killed";
                kill(pid_, SIGKILL);
                while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                status = -1;
                break;
            }
            usleep(20'000);
        }
        exited_ = true;
        code_ = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

class StandInProgramTest : public ::testing::Test {
protected:
    // A data folder holding the seed, for runs about something else than a
    // fresh start (which the first test and --reset show): the program then
    // starts without seeding again.
    std::string seeded(const std::filesystem::path& folder) {
        copySeed(folder);
        return folder.string();
    }
    rltest::TempHome home;
    std::filesystem::path data = home.root() / "server";
};

TEST_F(StandInProgramTest, PrintsItsAddressAndKeepsItsDataAcrossRunsUnlessReset) {
    uint64_t trip = 0;
    {
        Program program({"--port", "0", "--data", data.string()});
        std::string base = program.firstLine();
        ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base << program.errors();
        EXPECT_TRUE(std::filesystem::exists(data / "standin.sqlite"));
        EXPECT_TRUE(std::filesystem::is_directory(data / "media"));
        Client client(base);
        EXPECT_EQ(client.get("trips/hot/").statusCode, 200);
        ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
        trip = core::idValue(jsonOf(client.post("trips/create/", {{"name", "Kept"}, {"time", "1500000000"}})), "id");
        ASSERT_NE(trip, 0u);
        EXPECT_EQ(program.stop(), 0) << "Ctrl-C or a TERM ends it cleanly";
    }
    const std::string page = "trips/" + std::to_string(trip) + "/waypoints/";
    {
        Program again({"--data", data.string()});
        Client client(again.firstLine());
        EXPECT_EQ(client.get(page).statusCode, 200) << "the trip written in the last run";
        EXPECT_EQ(again.stop(), 0);
    }
    {
        Program reset({"--data", data.string(), "--reset"});
        Client client(reset.firstLine());
        EXPECT_EQ(client.get(page).statusCode, 404) << "reseeded: only the seed's trips";
        EXPECT_EQ(client.get("trips/hot/").statusCode, 200);
        EXPECT_EQ(reset.stop(), 0);
    }
}

TEST_F(StandInProgramTest, FailuresAndLatencyAsAsked) {
    Program program(
        {"--data", seeded(data), "--fail", "trips/hot/=503", "--fail", "users/{id}/=404", "--latency", "300"});
    Client client(program.firstLine());
    ASSERT_FALSE(client.baseUrl.empty()) << program.errors();
    auto started = std::chrono::steady_clock::now();
    auto hot = client.get("trips/hot/");
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(hot.statusCode, 503);
    EXPECT_EQ(core::intValue(jsonOf(hot), "error_code"), 503);
    EXPECT_GE(waited, 0.3) << "every answer waits the latency first";
    EXPECT_EQ(client.get("users/2/").statusCode, 404);
    EXPECT_EQ(client.get("splash_screen/").statusCode, 200);
    EXPECT_EQ(program.stop(), 0);
}

TEST_F(StandInProgramTest, BadArgumentsAreRefusedWithTheUsage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"}, {"--port", "many"}, {"--latency", "-1"}, {"--fail", "trips/hot/"},
        {"--fail", "=500"},  {"--fail", "x=99"}, {"--data"},          {"--unknown"},
        {"--touch-route", "5002"}, {"--touch-route", "x5002=map_file"}, {"--touch-route", "5002="},
        {"--touch-route", "=map_file"}, {"--route-maps"},
    };
    for (const auto& args : bad) {
        std::vector<std::string> withData = args;
        withData.insert(withData.begin(), {"--data", data.string()});
        Program program(withData);
        EXPECT_EQ(program.exitCode(), 2) << args.front();
        EXPECT_NE(program.errors().find("usage: roamlight-api"), std::string::npos) << args.front();
        EXPECT_EQ(program.firstLine(), "") << "no address for a run that never listened";
    }
    // A port already taken is an error of its own, not a usage mistake.
    Program first({"--data", seeded(data)});
    std::string base = first.firstLine();
    std::string port = base.substr(base.rfind(':') + 1);
    Program second({"--data", seeded(home.root() / "other"), "--port", port});
    EXPECT_EQ(second.exitCode(), 1) << "a second server on the same port would get half the requests";
    EXPECT_NE(second.errors().find("cannot listen"), std::string::npos);
    EXPECT_EQ(first.stop(), 0);
}

TEST_F(StandInProgramTest, ATouchedRoutePartIsNewerAndAnUnknownOneStopsTheStart) {
    const double before = standin::nowSeconds();
    Program program({"--data", seeded(data), "--touch-route", "5002=summary"});
    Client client(program.firstLine());
    ASSERT_FALSE(client.baseUrl.empty()) << program.errors();
    const Json stamps = jsonOf(client.get("route_maps/5002/last_modified/"));
    EXPECT_GE(core::doubleValue(stamps, "last_modified_summary"), before);
    EXPECT_LT(core::doubleValue(stamps, "last_modified_points"), before);
    EXPECT_EQ(program.stop(), 0);

    for (const char* touch : {"77=summary", "5002=everything"}) {
        Program refused({"--data", data.string(), "--touch-route", touch});
        EXPECT_EQ(refused.exitCode(), 1) << touch;
        EXPECT_NE(refused.errors().find("route map"), std::string::npos) << touch;
        EXPECT_EQ(refused.firstLine(), "") << touch;
    }
}

// A program that never ends is the one the wait gives up on, and it says so:
// frozen, the stand-in holds the TERM it is sent.
TEST_F(StandInProgramTest, AWaitGivesUpOnlyOnAHangAndSaysSo) {
    Program program({"--data", seeded(data)});
    ASSERT_FALSE(program.firstLine().empty()) << program.errors();
    ASSERT_EQ(kill(program.pid(), SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(program.pid(), &status, WUNTRACED), program.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    program.hangSeconds = 1;
    int code = 0;
    EXPECT_NONFATAL_FAILURE(code = program.stop(), "still running 1 s after signal TERM: a hang; killed");
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(program.running());
    EXPECT_EQ(waitpid(program.pid(), &status, WNOHANG), -1) << "killed and reaped, not left behind";
}

// The database as a reader finds it: "ok" from SQLite's own check, and the
// texts of the waypoints of a trip.
struct Database {
    std::string integrity;
    std::set<std::string> texts;
};
Database readDatabase(const std::filesystem::path& file, uint64_t trip) {
    Database d;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return d;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW) d.integrity += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "SELECT json_extract(doc, '$.text') FROM items WHERE kind = 'waypoint' AND parent = ?", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(trip));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (auto text = sqlite3_column_text(stmt, 0)) d.texts.insert(reinterpret_cast<const char*>(text));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return d;
}

TEST_F(StandInProgramTest, AKillDuringWritesLeavesAnIntactDatabaseThatKeepsEveryAnsweredWrite) {
    uint64_t trip = 0;
    std::set<std::string> acknowledged;
    {
        Program program({"--data", seeded(data)});
        const std::string base = program.firstLine();
        ASSERT_FALSE(base.empty()) << program.errors();
        Client setup(base);
        ASSERT_EQ(setup.signIn(demoUser().name, demoUser().password).statusCode, 200);
        trip = core::idValue(jsonOf(setup.post("trips/create/", {{"name", "Killed"}, {"time", "1500000000"}})), "id");
        ASSERT_NE(trip, 0u);
        // Eight writers, each sending its next waypoint and photo upload as soon as the last ones are answered.
        using Pending = std::shared_ptr<std::optional<http::Response>>;
        auto pending = [] { return std::make_shared<std::optional<http::Response>>(); };
        struct Writer {
            std::unique_ptr<Client> client;
            Pending waypoint, token, upload;
            std::string text;
            int sent = 0;
        };
        std::vector<Writer> writers(8);
        const std::string jpeg = jpegBytes(320, 240);
        auto next = [&](Writer& writer, size_t w) {
            writer.text = "w" + std::to_string(w) + "-" + std::to_string(writer.sent++);
            writer.waypoint = pending();
            writer.token = pending();
            writer.upload = nullptr;
            writer.client->start("POST", "trips/" + std::to_string(trip) + "/add_waypoint/",
                                 {{"time", "1500000100"}, {"text", writer.text}}, {}, writer.waypoint);
            writer.client->start("GET", "misc/qiniu_upload_token/", {}, {}, writer.token);
        };
        // One step of a writer: the upload once its token is in, the next pair once both are answered.
        auto step = [&](Writer& writer, size_t w) {
            if (!writer.upload && writer.token->has_value()) {
                writer.upload = pending();
                const std::string token = core::stringValue(jsonOf(**writer.token), "token");
                writer.client->start("POST", "upload/", {{"token", token}, {"key", writer.text + ".jpg"}},
                                     {{"file", "p.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())}}, writer.upload);
            }
            if (!writer.waypoint->has_value() || !writer.upload || !writer.upload->has_value()) return false;
            if ((*writer.waypoint)->statusCode == 200) acknowledged.insert(writer.text);
            next(writer, w);
            return true;
        };
        for (size_t w = 0; w < writers.size(); ++w) {
            writers[w].client = std::make_unique<Client>(base, setup.cookies());
            next(writers[w], w);
        }
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                for (size_t w = 0; w < writers.size(); ++w) step(writers[w], w);
                return acknowledged.size() >= 120;
            },
            120, "writes answered"));
        // Killed with writes in flight.
        EXPECT_EQ(program.signal(SIGKILL), -1);
        // Whatever those answer no longer matters; they only have to end before their writers go.
        static_cast<void>(rltest::runUntil(
            [&] {
                for (const auto& writer : writers)
                    if (!writer.waypoint->has_value() || !writer.token->has_value()) return false;
                return true;
            },
            30, "the writes in flight to end"));
    }
    Database after = readDatabase(data / "standin.sqlite", trip);
    EXPECT_EQ(after.integrity, "ok");
    for (const auto& text : acknowledged) EXPECT_TRUE(after.texts.count(text)) << "answered, then lost: " << text;

    Program again({"--data", data.string()});
    Client client(again.firstLine());
    ASSERT_FALSE(client.baseUrl.empty()) << again.errors();
    EXPECT_EQ(client.get("trips/" + std::to_string(trip) + "/waypoints/").statusCode, 200);
    for (const auto& folder : {data / "media", data / "incoming"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    EXPECT_TRUE(std::filesystem::is_empty(data / "incoming"));
    EXPECT_EQ(again.stop(), 0);
}

}  // namespace
}  // namespace standintest
