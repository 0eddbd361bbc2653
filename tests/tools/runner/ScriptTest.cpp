// The runner's script language, line by line.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tools/roamlight/Runner.h"
#include "tools/roamlight/Script.h"

namespace {

using runner::Command;

TEST(RunnerScript, EveryCommandAndItsMistakes) {
    struct Case {
        // A constructor rather than an aggregate: most rows leave the last fields out.
        Case(std::string line, bool ok, Command::Kind kind = Command::Kind::Tree, std::string argument = {},
             bool isPath = false, double seconds = 0)
            : line(std::move(line)), ok(ok), kind(kind), argument(std::move(argument)), isPath(isPath),
              seconds(seconds) {}
        std::string line;
        // When false, the fields after it are not compared, so the refused rows leave them at
        // their defaults.
        bool ok;
        Command::Kind kind;
        std::string argument;
        // True for a bare view path such as 0/2/1 or @1:0/3, false for quoted text. The argument
        // alone would not show the difference, since the quotes are gone from it.
        bool isPath;
        // Filled by a wait with a number. The same word with quoted text is another kind, WaitFor,
        // which keeps its text in the argument and leaves this 0.
        double seconds;
    };
    // Quoting decides how a word is read: tap "Me" is a label, tap 0/2/1 a path, and a bare Me is
    // refused. Inside quotes a backslash keeps the next quote or backslash as text. Blanks around
    // and between words don't count. A shot's name must end in .png and may not climb out with
    // "..", and a command that takes no argument refuses one.
    const std::vector<Case> cases = {
        {R"(tap "Me")", true, Command::Kind::Tap, "Me"},
        {R"(tap "Say \"hi\" \\ bye")", true, Command::Kind::Tap, R"(Say "hi" \ bye)"},
        {"tap 0/2/1", true, Command::Kind::Tap, "0/2/1", true},
        {"tap @1:0/3", true, Command::Kind::Tap, "@1:0/3", true},
        {"  tap 4  ", true, Command::Kind::Tap, "4", true},
        {R"(type "Kyoto 京都")", true, Command::Kind::Type, "Kyoto 京都"},
        {"clear", true, Command::Kind::Clear},
        {"wait 1.5", true, Command::Kind::Wait, "", false, 1.5},
        {"wait 0", true, Command::Kind::Wait, "", false, 0},
        {R"(wait "Featured")", true, Command::Kind::WaitFor, "Featured"},
        {"tree", true, Command::Kind::Tree},
        {"shot launch.png", true, Command::Kind::Shot, "launch.png"},
        {R"(shot "root screen.png")", true, Command::Kind::Shot, "root screen.png"},
        {"open roamlight://browsetrip?tripid=1", true, Command::Kind::Open, "roamlight://browsetrip?tripid=1"},
        {R"(open "/pages/campaign/")", true, Command::Kind::Open, "/pages/campaign/"},
        {"quit", true, Command::Kind::Quit},
        {"check", true, Command::Kind::Check},
        {"service stop", true, Command::Kind::Service, "stop"},
        {"service  start ", true, Command::Kind::Service, "start"},
        // Mistakes name their line.
        {"tap Me", false},
        {"tap 0//1", false},
        {"tap \"unclosed", false},
        {"type hello", false},
        {"wait soon", false},
        {"wait -1", false},
        {"wait 1.5s", false},
        {"shot", false},
        {"shot ../escape.png", false},
        {"shot picture.jpg", false},
        {"tree now", false},
        {"clear \"name\"", false},
        {"check all", false},
        {"jump", false},
        {"open", false},
        {"open a b", false},
        {"service", false},
        {"service pause", false},
        {"service stop start", false},
    };
    for (const auto& c : cases) {
        auto parsed = runner::parseLine(c.line, 7);
        // Must stop the test on a mismatch: the lines below read either the error or the commands,
        // whichever this row says is there.
        ASSERT_EQ(parsed.ok(), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_NE(parsed.error().message.find("line 7"), std::string::npos) << parsed.error().message;
            continue;
        }
        // parseLine returns a sequence, and front() needs it to hold something. One line may not
        // turn into two commands either.
        ASSERT_EQ(parsed->size(), 1u) << c.line;
        const Command& command = parsed->front();
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.argument, c.argument) << c.line;
        EXPECT_EQ(command.isPath, c.isPath) << c.line;
        // Compared exactly, which holds because 1.5 and 0 have exact binary forms.
        EXPECT_EQ(command.seconds, c.seconds) << c.line;
        EXPECT_EQ(command.line, 7);
    }
}

TEST(RunnerScript, GesturesAndTheirMistakes) {
    // Where each finger goes: "L" a label, "P" a view path, "." a point.
    struct Case {
        std::string line;
        bool ok;
        // Defaults from here on let a refused row give just its line and false.
        Command::Kind kind = Command::Kind::Tree;
        std::string argument = {};
        // Also 'L' when the command names no place, as in "swipe left", because then neither the
        // path flag nor the point flag is set.
        char argumentIs = 'L';
        // Where a drag ends. The other gestures leave it empty.
        std::string to = {};
        char toIs = 'L';
        // The factor a pinch asks for: 4 for out and its inverse 0.25 for in. Commands that don't
        // pinch keep 1.
        double scale = 1;
        std::string direction = {};
    };
    // A point is two numbers with one comma and no sign, so "1,2,3", "-4,5" and ",5" are refused.
    // An accepted point keeps its text, "160,284.5", and a label must be quoted. The direction
    // comes before the place: "swipe  up  160,400 " gives direction "up" and the point "160,400",
    // while a row that puts the place first is refused. A drag needs exactly two places, a long
    // press exactly one, and a pinch or swipe may do without.
    const std::vector<Case> cases = {
        {"key return", true, Command::Kind::Key, "return"},
        {"key home", true, Command::Kind::Key, "home"},
        {"key delete", true, Command::Kind::Key, "delete"},
        {"key  right ", true, Command::Kind::Key, "right"},
        // A swipe across the screen's centre, or by a finger put down on a view or a point.
        {"swipe left", true, Command::Kind::Swipe, "", 'L', "", 'L', 1, "left"},
        {"swipe down", true, Command::Kind::Swipe, "", 'L', "", 'L', 1, "down"},
        {R"(swipe left "What a walk!")", true, Command::Kind::Swipe, "What a walk!", 'L', "", 'L', 1, "left"},
        {"swipe right 0/0/3/1", true, Command::Kind::Swipe, "0/0/3/1", 'P', "", 'L', 1, "right"},
        {"swipe  up  160,400 ", true, Command::Kind::Swipe, "160,400", '.', "", 'L', 1, "up"},
        {R"(longpress "photo")", true, Command::Kind::LongPress, "photo"},
        {"longpress 0/1/2", true, Command::Kind::LongPress, "0/1/2", 'P'},
        {"longpress 160,284.5", true, Command::Kind::LongPress, "160,284.5", '.'},
        {R"(drag "Photo 1" "Kyoto")", true, Command::Kind::Drag, "Photo 1", 'L', "Kyoto", 'L'},
        {R"(drag 0/1/2 "Kyoto")", true, Command::Kind::Drag, "0/1/2", 'P', "Kyoto", 'L'},
        {"drag 120,300 @1:0/4", true, Command::Kind::Drag, "120,300", '.', "@1:0/4", 'P'},
        {"drag   60,400   160,120  ", true, Command::Kind::Drag, "60,400", '.', "160,120", '.'},
        {"pinch out", true, Command::Kind::Pinch, "", 'L', "", 'L', 4},
        {"pinch in", true, Command::Kind::Pinch, "", 'L', "", 'L', 0.25},
        {R"(pinch out "photo")", true, Command::Kind::Pinch, "photo", 'L', "", 'L', 4},
        {"pinch in 0/0/1", true, Command::Kind::Pinch, "0/0/1", 'P', "", 'L', 0.25},
        {"pinch out 164,290", true, Command::Kind::Pinch, "164,290", '.', "", 'L', 4},
        // A tap at a point, for what no label names (a map's pin).
        {"tap 291,247.5", true, Command::Kind::Tap, "291,247.5", '.'},
        {"tap 1,2,3", false},
        {"tap -4,5", false},
        // Mistakes name their line.
        {"key", false},
        {"key escape", false},
        {"key return now", false},
        {"longpress", false},
        {"longpress photo", false},
        {R"(longpress "a" "b")", false},
        {R"(drag "from")", false},
        {R"(drag "a" "b" "c")", false},
        {"drag 1,2,3 4,5", false},
        {"drag -4,5 6,7", false},
        {"drag ,5 6,7", false},
        {"pinch", false},
        {"pinch sideways", false},
        {"pinch out 1,2,3", false},
        {R"(pinch out "a" "b")", false},
        {"swipe", false},
        {"swipe sideways", false},
        {R"(swipe "row" left)", false},
        {"swipe left row", false},
        {R"(swipe left "a" "b")", false},
        {"swipe up 1,2,3", false},
    };
    // Folds the two flags into the table's letter. For drag 0/1/2 "Kyoto" the start gives 'P' and
    // the end 'L'.
    auto is = [](bool path, bool point) { return path ? 'P' : point ? '.' : 'L'; };
    for (const auto& c : cases) {
        auto parsed = runner::parseLine(c.line, 9);
        ASSERT_EQ(parsed.ok(), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_NE(parsed.error().message.find("line 9"), std::string::npos) << parsed.error().message;
            continue;
        }
        ASSERT_EQ(parsed->size(), 1u) << c.line;
        const Command& command = parsed->front();
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.argument, c.argument) << c.line;
        EXPECT_EQ(is(command.isPath, command.isPoint), c.argumentIs) << c.line;
        EXPECT_EQ(command.to, c.to) << c.line;
        // The end of a drag has flags of its own, since its two places may be written differently,
        // as in "drag 120,300 @1:0/4", a point and then a path.
        EXPECT_EQ(is(command.toIsPath, command.toIsPoint), c.toIs) << c.line;
        EXPECT_EQ(command.scale, c.scale) << c.line;
        EXPECT_EQ(command.direction, c.direction) << c.line;
    }
}

TEST(RunnerScript, BlankLinesAndCommentsAreSkipped) {
    auto script = runner::parseScript("# a tour\n\ntap \"Me\"\n   \n# done\nquit\n");
    ASSERT_TRUE(script.ok());
    ASSERT_EQ(script->size(), 2u);
    EXPECT_EQ((*script)[0].line, 3);
    EXPECT_EQ((*script)[1].kind, Command::Kind::Quit);
    // One bad line fails the whole script, though the "tree" before it is good, so a script with a
    // mistake yields no commands to run.
    auto bad = runner::parseScript("tree\nfly away\n");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("line 2"), std::string::npos);
}

TEST(RunnerOptions, ArgumentsAndTheirMistakes) {
    auto options = runner::parseArguments(
        {"--pad", "--home", "/tmp/h", "--api", "http://127.0.0.1:9/", "--gpx", "a.gpx", "--script", "s.txt", "--shots",
         "out", "--open", "RootViewController", "--headless", "--set", "userId=7", "--set", "title=a=b"});
    ASSERT_TRUE(options.ok());
    EXPECT_TRUE(options->pad);
    EXPECT_EQ(options->home, "/tmp/h");
    // The slash at the end is dropped.
    EXPECT_EQ(options->api, "http://127.0.0.1:9");
    EXPECT_EQ(options->gpx, "a.gpx");
    EXPECT_EQ(options->script, "s.txt");
    EXPECT_EQ(options->shots, "out");
    EXPECT_EQ(options->openClass, "RootViewController");
    // The window choice is an optional: --headless sets it to false, which is not the same as
    // leaving it unset. An empty optional does not equal false, so this line would fail if the
    // option were ignored.
    EXPECT_EQ(options->window, false);
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // Each --set splits at its first equals sign, so "title=a=b" gives the key title and the value
    // "a=b". Repeated ones add up in the order given.
    EXPECT_EQ(options->openKeys, (Keys{{"userId", "7"}, {"title", "a=b"}}));
    // No arguments at all is a valid call, and the lines below pin the defaults that it leaves.
    auto plain = runner::parseArguments({});
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->pad);
    EXPECT_FALSE(plain->window.has_value());
    EXPECT_EQ(plain->home, runner::defaultHome());
    EXPECT_FALSE(plain->list);
    EXPECT_FALSE(plain->dryRun);
    EXPECT_FALSE(plain->checkEachStep);
    EXPECT_TRUE(plain->checkExceptions.empty());
    EXPECT_FALSE(plain->timeLines);
    auto timing = runner::parseArguments({"--time-lines"});
    ASSERT_TRUE(timing.ok());
    EXPECT_TRUE(timing->timeLines);
    auto listing = runner::parseArguments({"--list"});
    ASSERT_TRUE(listing.ok());
    EXPECT_TRUE(listing->list);
    auto dry = runner::parseArguments({"--dry-run", "--open", "X"});
    ASSERT_TRUE(dry.ok());
    EXPECT_TRUE(dry->dryRun);
    // --dry-run and --check are separate switches: neither turns the other on, as the next block
    // shows from the other side.
    EXPECT_FALSE(dry->checkEachStep);
    EXPECT_EQ(dry->openClass, "X");
    auto checking = runner::parseArguments({"--check", "--check-exceptions", "known.txt"});
    ASSERT_TRUE(checking.ok());
    EXPECT_TRUE(checking->checkEachStep);
    EXPECT_FALSE(checking->dryRun);
    EXPECT_EQ(checking->checkExceptions, "known.txt");
    // -1 stands for no descriptor given, which is why a "-1" on the command line is refused below.
    EXPECT_EQ(plain->serviceControl, -1);
    // A descriptor this process has open; the runner keeps it from what the app starts.
    const int open = ::dup(2);
    ASSERT_GE(open, 0);
    auto controlled = runner::parseArguments({"--service-control", std::to_string(open)});
    ASSERT_TRUE(controlled.ok());
    EXPECT_EQ(controlled->serviceControl, open);
    // dup() hands out its copy with close-on-exec cleared, so finding the flag set shows that
    // parseArguments set it.
    EXPECT_NE(::fcntl(open, F_GETFD) & FD_CLOEXEC, 0);
    ::close(open);
    // Repeated answers add up in order, as the --set pairs do.
    auto answered = runner::parseArguments({"--answer", "photo-editor=cancel", "--answer", "wechat=fail"});
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(answered->answers, (Keys{{"photo-editor", "cancel"}, {"wechat", "fail"}}));
    // Each row must be refused: a missing or empty value, an unknown option, an address that isn't
    // http, a pair without its key or its equals sign, and --set with no --open to apply to. An
    // answer is checked against its app, so "authorise" is refused for mail. A descriptor must be
    // a number, not negative, and open at the time of the call.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--home"},
                                                {"--api", "ftp://x"},
                                                {"--fly"},
                                                {"--script", ""},
                                                {"--open", "X", "--set", "=1"},
                                                {"--open", "X", "--set", "novalue"},
                                                {"--set", "a=1"},
                                                {"--check-exceptions"},
                                                {"--answer", "weibo"},
                                                {"--answer", "fax=sent"},
                                                {"--answer", "mail=authorise"},
                                                {"--answer", "=sent"},
                                                {"--service-control"},
                                                {"--service-control", "three"},
                                                {"--service-control", "-1"},
                                                // Not an open descriptor of this process.
                                                {"--service-control", "4093"}}) {
        auto parsed = runner::parseArguments(bad);
        EXPECT_FALSE(parsed.ok()) << bad.front();
    }
}

// The device's clock is read in the device's zone, whichever option comes
// first, daylight saving included; a time that is none, or a zone nobody
// knows, is refused before anything starts.
TEST(RunnerOptions, TheClockIsTheWallTimeOfTheDevicesZone) {
    struct Case {
        std::vector<std::string> arguments;
        // Seconds since 1970 in UTC, the form in which the parsed clock is stored.
        double instant;
    };
    // 23:30 in Shanghai, eight hours ahead, is 15:30 UTC, or 1413127800. The same wall time in
    // Zurich is 21:30 UTC in October, two hours ahead and so 21600 seconds later, but 22:30 UTC in
    // December, one hour ahead. In New York, four hours behind, it is 03:30 UTC on the 13th. The
    // first two rows differ only in order, so the clock can't be settled until the zone is known.
    const Case cases[] = {
        {{"--time-zone", "Asia/Shanghai", "--clock", "2014-10-12T23:30"}, 1413127800},
        {{"--clock", "2014-10-12T23:30", "--time-zone", "Asia/Shanghai"}, 1413127800},
        {{"--time-zone", "Europe/Zurich", "--clock", "2014-10-12T23:30"}, 1413149400},  // summer time
        {{"--time-zone", "Europe/Zurich", "--clock", "2026-12-16T23:30"}, 1797460200},
        {{"--time-zone", "America/New_York", "--clock", "2014-10-12T23:30"}, 1413171000},  // the next day in UTC
    };
    for (const auto& c : cases) {
        // Each row has four arguments, two options with their values, so 1 and 3 pick out the
        // values.
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[3]);
        auto parsed = runner::parseArguments(c.arguments);
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        ASSERT_TRUE(parsed->clock.has_value());
        // Whole seconds of this size fit a double exactly, so plain equality will do.
        EXPECT_EQ(*parsed->clock, c.instant);
    }
    auto zoneOnly = runner::parseArguments({"--time-zone", "Europe/Zurich"});
    ASSERT_TRUE(zoneOnly.ok());
    EXPECT_EQ(zoneOnly->timeZone, "Europe/Zurich");
    EXPECT_FALSE(zoneOnly->clock.has_value()) << "a zone alone keeps the host's time";
    // The clock takes one form, yyyy-MM-ddTHH:mm: a blank for the T, added seconds or another
    // order of the date is refused. So are times that fit the form but don't exist. Ordinary
    // calendar arithmetic would roll 30 February over to 2 March, and 24:00 to the next day,
    // instead of reporting them.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--clock", "2014-10-12 23:30"},
                                                {"--clock", "2014-10-12T23:30:10"},
                                                {"--clock", "2014-02-30T10:00"},
                                                {"--clock", "2014-10-12T24:00"},
                                                {"--clock", "12.10.2014T23:30"},
                                                {"--clock"},
                                                {"--time-zone", "Mars/Olympus_Mons"},
                                                {"--time-zone"}}) {
        auto parsed = runner::parseArguments(bad);
        EXPECT_FALSE(parsed.ok()) << bad.back();
    }
}

}  // namespace
