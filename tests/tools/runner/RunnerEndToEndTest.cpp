// The runner program run as the user runs it, headless, with a script,
// against the stand-in web API started in this process on a free port.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/ApiFixture.h"
#include "tests/support/TempHome.h"
#include "tests/tools/runner/RunnerEndToEnd.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

using runnertest::kSignInScript;
using runnertest::kThroughTheTutorial;
using runnertest::readFile;
using runnertest::RunnerEndToEnd;
using runnertest::RunnerRun;
using runnertest::runRunner;

namespace {

TEST_F(RunnerEndToEnd, LaunchesDrawsAndListsTheTabBar) {
    RunnerRun r =
        run("wait 1\nshot tutorial.png\nswipe left\nswipe left\nswipe left\ntap \"Start\"\n"
            "wait \"New\"\nshot root.png\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* shot : {"tutorial.png", "root.png"}) {
        std::string png = readFile(home.root() / "shots" / shot);
        ASSERT_GT(png.size(), 1000u) << shot;
        EXPECT_EQ(png.substr(1, 3), "PNG") << shot;
    }
    // The tab buttons, and the destinations mark the stand-in's date put up.
    for (const char* label : {"label=\"Featured\"", "label=\"Places\"", "label=\"My trip\"", "label=\"Me\"",
                              "label=\"Deals\"", "label=\"New\"", "OstraCustomTabbar (0,519 320x49)"})
        EXPECT_NE(r.out.find(label), std::string::npos) << label << "\n" << r.out;
    // The log went to stderr and to the home.
    EXPECT_TRUE(std::filesystem::exists(home.root() / "app/Library/Logs/roamlight.log"));
    EXPECT_EQ(r.out.find("timed line"), std::string::npos) << "lines are timed only when asked";
}

// --time-lines: after each script line its wall time, in the script's
// numbers (a blank line takes a number), the last one too.
TEST_F(RunnerEndToEnd, EachScriptLinesWallTimeFollowsItWhenAsked) {
    RunnerRun r = run("wait 1.5\n\ntree\nwait 0.5\nquit\n", {"--time-lines"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::regex timed(R"(timed line (\d+) ([0-9.e+-]+)\n)");
    std::vector<std::pair<int, double>> lines;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), timed); it != std::sregex_iterator(); ++it)
        lines.emplace_back(std::stoi((*it)[1]), std::stod((*it)[2]));
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0].first, 1);
    EXPECT_EQ(lines[1].first, 3);
    EXPECT_EQ(lines[2].first, 4);
    EXPECT_EQ(lines[3].first, 5);
    EXPECT_GE(lines[0].second, 1.5);
    EXPECT_GE(lines[2].second, 0.5);
    for (const auto& [line, seconds] : lines) EXPECT_GE(seconds, 0) << line;
    // Each follows what its line printed: the tree comes before line 3's time.
    EXPECT_LT(r.out.find("window @0"), r.out.find("timed line 3 ")) << r.out;
}

TEST_F(RunnerEndToEnd, TheTabletStartsInItsFrameAndItsUserTabSlidesOutTheSignInPanel) {
    RunnerRun r = run("wait 1\ntap \"user\"\nwait 1\ntree\nshot pad.png\ntap \"user\"\nwait 1\nquit\n", {"--pad"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(readFile(home.root() / "shots" / "pad.png").size(), 1000u);
    // The bar along the left edge with its five tabs, the panel beside it, full height.
    for (const char* line : {"RLPadRootTabBar (0,0 100x768)", "label=\"trips\"", "label=\"products\"", "label=\"user\"",
                             "label=\"local trip\"", "label=\"settings\"", "View (100,0 320x768)", "text=\"Sign in\""})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The second tap reached the bar over the cover.
    EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
}

TEST_F(RunnerEndToEnd, TheTabletOpensItsShareScreensInTheFramesPanel) {
    // A web page's share choice, then its composer by a tap.
    RunnerRun page = run("wait 1\ntree\ntap \"Sina Weibo\"\nwait 1\ntree\nquit\n",
                         {"--pad", "--open", "RLPadShareSelectViewController"});
    ASSERT_EQ(page.exitCode, 0) << page.err;
    for (const char* line :
         {"View (100,0 320x768)", "label=\"WeChat friends\"", "label=\"WeChat Moments\"", "label=\"Tencent Weibo\"",
          "label=\"close\"", "label=\"QZone\"", "text=\"Send\"", "RLGrowingTextView"})
        EXPECT_NE(page.out.find(line), std::string::npos) << line << "\n" << page.out;
    // A trip's, which loads the trip it is given.
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    RunnerRun trip = run("wait \"Share Swiss rails and lakes\"\ntree\nquit\n",
                         {"--pad", "--open", "RLPadTripShareSelectViewController", "--set", "tripId=" + swiss});
    ASSERT_EQ(trip.exitCode, 0) << trip.err;
    EXPECT_NE(trip.out.find("text=\"Share Swiss rails and lakes\""), std::string::npos) << trip.out;
}

TEST_F(RunnerEndToEnd, AnUnknownTapTargetStopsTheRunWithItsName) {
    RunnerRun r = run("tree\ntap \"Nowhere to be seen\"\nshot never.png\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Nowhere to be seen"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "shots/never.png"));
    RunnerRun path = run("tap 0/9/9/9\n");
    EXPECT_NE(path.exitCode, 0);
    EXPECT_NE(path.err.find("0/9/9/9"), std::string::npos) << path.err;
}

TEST_F(RunnerEndToEnd, OpenShowsAServicePageInTheBrowser) {
    RunnerRun r = run(kThroughTheTutorial + "open /pages/campaign/\nwait 3\ntree\nshot campaign.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("WebView (0,64 320x504)"), std::string::npos) << r.out;
    EXPECT_GT(readFile(home.root() / "shots" / "campaign.png").size(), 1000u);
    // An own link whose target is not there answers no.
    RunnerRun refused = run("open roamlight://main\n");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("roamlight://main"), std::string::npos) << refused.err;
}

TEST_F(RunnerEndToEnd, LinesOnStandardInputRunInOrderAndWaitAsInAScript) {
    // The first tutorial page's second picture rests in its place some three
    // seconds after the launch; lines piped in at once must not overtake the
    // wait between the two trees.
    RunnerRun r = runPiped("tree\nwait 4\ntree\nshot later.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t first = r.out.find("window @0");
    const size_t second = r.out.find("window @0", first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string rested = "ImageView (146,330 150x110)";
    EXPECT_EQ(r.out.substr(0, second).find(rested), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(rested, second), std::string::npos) << r.out;
    EXPECT_GT(r.out.find("shot "), second) << r.out;
    EXPECT_TRUE(std::filesystem::exists(home.root() / "shots/later.png"));
}

TEST_F(RunnerEndToEnd, ATapLandsOnWhatLiesInFrontOfItsTargetAsAFingerWould) {
    ASSERT_EQ(run("wait 1\nquit\n").exitCode, 0);
    damagePreferences();
    // The alert about them lies over the tabs: a finger cannot reach "Places".
    RunnerRun refused = run("wait \"Got it\"\ntap \"Places\"\nshot never.png\n");
    EXPECT_EQ(refused.exitCode, 1);
    for (const char* part : {"tap \"Places\" refused", "(an alert in front)", "label=\"Places\""})
        EXPECT_NE(refused.err.find(part), std::string::npos) << part << "\n" << refused.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "shots/never.png"));

    // Its button takes a tap, and the runner says which view took it.
    damagePreferences();
    RunnerRun answered = run("wait \"Got it\"\ntap \"Got it\"\ntree\nquit\n");
    ASSERT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_TRUE(std::regex_search(answered.out, std::regex(R"(tap "Got it": \w+ @[0-9]+:[0-9/]+ .*took it)")))
        << answered.out;
    EXPECT_EQ(answered.out.find("text=\"Got it\"", answered.out.find("window @0")), std::string::npos)
        << "the alert is gone\n"
        << answered.out;
    // Both damaged files were kept.
    for (const char* kept : {"roamlight.json.broken-1", "roamlight.json.broken-2"})
        EXPECT_TRUE(std::filesystem::exists(home.root() / "app/Library/Preferences" / kept)) << kept;
}

TEST_F(RunnerEndToEnd, AButtonInsideAListRowTakesATap) {
    // The trip page's rows each hold a like button; the bar's own like
    // button comes first by label, so the row's is named by its path.
    auto kyoto = server->store().withField("trip", "name", "Three days in Kyoto");
    ASSERT_EQ(kyoto.size(), 1u);
    const std::vector<std::string> page = {"--open", "OstraTripViewController", "--set",
                                           "tripId=" + std::to_string(kyoto.front().id)};
    const std::string scrolled = "wait \"Three days in Kyoto\"\nwait 2\nswipe up\nswipe up\n";
    RunnerRun look = run(scrolled + "tree\nquit\n", page);
    ASSERT_EQ(look.exitCode, 0) << look.err;
    std::vector<std::string> rows, likes;
    const std::regex rowLine(R"(\n\s*([0-9/]+) OstraWaypointCell )"),
        likeLine(R"(\n\s*([0-9/]+) Button \([^)]*\) label="like")");
    for (auto it = std::sregex_iterator(look.out.begin(), look.out.end(), rowLine); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str() + "/");
    for (auto it = std::sregex_iterator(look.out.begin(), look.out.end(), likeLine); it != std::sregex_iterator(); ++it)
        likes.push_back((*it)[1].str());
    auto inRow = std::find_if(likes.begin(), likes.end(), [&](const std::string& like) {
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return like.starts_with(row); });
    });
    ASSERT_NE(inRow, likes.end()) << look.out;
    const std::string path = *inRow;

    // Nobody is signed in: a like asks for the sign-in first.
    RunnerRun r = run(scrolled + "tap " + path + "\nwait 2\ntree\nquit\n", page);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("tap " + path + ": Button " + path + " label=\"like\" took it"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text=\"User name or e-mail\""), std::string::npos) << r.out;
}

TEST_F(RunnerEndToEnd, PictureButtonsAreTappedByWhatTheyShow) {
    // The sign-in screen as the start overlay presents it: its buttons show
    // only pictures, yet a script names them.
    RunnerRun r =
        run(kThroughTheTutorial + "tap \"Start a trip\"\nwait \"Sign in\"\ntree\ntap \"close\"\nwait 1\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t second = r.out.rfind("window @0");
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string shown = r.out.substr(0, second), closed = r.out.substr(second);
    for (const char* label : {"close", "Sina Weibo", "Tencent Weibo", "QQ", "forgot password"})
        EXPECT_TRUE(std::regex_search(
            shown, std::regex(std::string(R"(\n\s*[0-9/]+ Button \([^)]*\) label=")") + label + "\"\n")))
            << label << "\n"
            << shown;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(tap "close": Button [0-9/]+ label="close" took it)"))) << r.out;
    // The close button took the screen away.
    EXPECT_EQ(closed.find("User name or e-mail"), std::string::npos) << closed;
    EXPECT_NE(closed.find("label=\"Me\""), std::string::npos) << closed;
}

TEST_F(RunnerEndToEnd, ClearEmptiesTheFieldBeingTypedInto) {
    RunnerRun r =
        run("tap \"User name or e-mail\"\ntype \"someone else\"\nclear\ntype \"demo\"\ntree\n"
            "clear\ntree\nquit\n",
            {"--open", "OstraUserLoginController"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t second = r.out.rfind("window @0");
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string typed = r.out.substr(0, second), cleared = r.out.substr(second);
    EXPECT_NE(typed.find("TextField (41,"), std::string::npos) << typed;
    EXPECT_NE(typed.find("text=\"demo\""), std::string::npos) << typed;
    EXPECT_EQ(typed.find("someone else"), std::string::npos) << typed;
    // Empty again: the field shows its placeholder.
    EXPECT_EQ(cleared.find("text=\"demo\""), std::string::npos) << cleared;
    EXPECT_NE(cleared.find("text=\"User name or e-mail\""), std::string::npos) << cleared;
    // With no field being typed into, there is nothing to clear.
    RunnerRun nothing = run("clear\n");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("tap a field first"), std::string::npos) << nothing.err;
}

TEST_F(RunnerEndToEnd, ListsTheScreensOpenTakesAndSaysWhatTheOtherNamesAre) {
    RunnerRun list = runRunner(home.root(), {"--list", "--home", (home.root() / "app").string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<std::string> listed = {
        "OstraTripViewController  .*tripId \\(number\\)", "OstraMapShowViewController  .*userId \\(number\\)",
        "OstraUserLoginController", "GVPhotoBrowser  .*localPreviewMode \\(flag\\)", "RLTutorialViewController",
        // a key the screen takes by its own rules
        "OstraRemoteTripEditingViewController  .*tripId \\(number\\)",
        "OstraTripJourneyViewController  .*tripId \\(number\\)", "RLRemoteSleepViewController  .*tripId \\(number\\)"};
    for (const auto& line : listed)
        EXPECT_TRUE(std::regex_search(list.out, std::regex("\n  " + line))) << line << "\n" << list.out;
    for (const char* notAScreen : {"\n  OstraViewControllerBase", "\n  RLViewController", "\n  RLNavigationController",
                                   "\n  NavigationController", "\n  OstraWaypointCell", "\n  View"})
        EXPECT_EQ(list.out.find(notAScreen), std::string::npos) << notAScreen << "\n" << list.out;
    EXPECT_NE(list.out.find("Every older screen (OstraViewControllerBase) also takes: "), std::string::npos);
    EXPECT_NE(list.out.find("ostraTitle (text)"), std::string::npos) << list.out;
    // Nothing started for the list.
    EXPECT_FALSE(std::filesystem::exists(home.root() / "app"));

    // What --open refuses is named for what it is, once, before anything starts.
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c : {Case{"OstraViewControllerBase", "is a base class of screens"},
                          Case{"RLLoadMoreTableViewController", "is a base class of screens"},
                          Case{"RLNavigationController", "is a container of screens"},
                          Case{"TableViewController", "a view controller but not one of the app's screens"},
                          Case{"PIKAlbumPickerController", "a view controller but not one of the app's screens"},
                          Case{"RLClubSelectionDialog", "is a dialog"}, Case{"RLBaseDialog", "is a dialog"},
                          Case{"OstraWaypointCell", "is a list cell"}, Case{"OstraPhotoView", "is a view"},
                          Case{"ostratripviewcontroller", "did you mean OstraTripViewController?"},
                          Case{"RLNoSuchScreen", "no screen class RLNoSuchScreen is registered"}}) {
        SCOPED_TRACE(c.name);
        RunnerRun r = run("quit\n", {"--open", c.name});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.name), r.err.rfind(c.name)) << "said once\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(home.root() / "app/Documents"));
        RunnerRun dry = runRunner(home.root(), {"--dry-run", "--open", c.name});
        EXPECT_EQ(dry.exitCode, 2);
        EXPECT_EQ(dry.err, r.err);
    }
    // Every screen listed is one --open takes; --dry-run says nothing of them.
    RunnerRun fine = runRunner(home.root(), {"--dry-run", "--open", "OstraTripViewController", "--set", "tripId=1"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_TRUE(fine.err.empty()) << fine.err;
}

TEST_F(RunnerEndToEnd, TheCheckAuditsEachStepAndItsFindingsFailTheRunUnlessExcepted) {
    const std::string tour = kThroughTheTutorial + "check\nquit\n";
    RunnerRun r = run(tour, {"--check"});
    // A head for the launch, for each step and for the line; findings fail the run at its end.
    for (const char* head : {"check after the launch: ", "check after line 1 (wait 1): ",
                             "check after line 2 (swipe left): ", "check line 7: ", "check: "})
        EXPECT_NE(r.out.find(head), std::string::npos) << head << "\n" << r.out;
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(r.out, summary, std::regex(R"(check: (\d+) of (\d+) checks failed)"))) << r.out;
    EXPECT_EQ(summary[2], "8");
    EXPECT_EQ(r.exitCode, summary[1] == "0" ? 0 : 1) << r.err;

    // Listed as exceptions, the same findings let the run pass; one that meets nothing is named at the end.
    std::filesystem::remove_all(home.root() / "app");  // a new home again: the tutorial first
    auto known = home.root() / "known.txt";
    std::ofstream(known)
        << "# every finding, for the test\n* * *  # issue 0\nreach NoSuchScreen Button \"Go\"  # issue 1\n";
    RunnerRun excepted = run(tour, {"--check", "--check-exceptions", known.string()});
    EXPECT_EQ(excepted.exitCode, 0) << excepted.err;
    EXPECT_EQ(excepted.out.find("failing\n  reach"), std::string::npos) << excepted.out;
    EXPECT_NE(excepted.out.find("check: 0 of 8 checks failed"), std::string::npos) << excepted.out;
    EXPECT_NE(excepted.out.find("check: exception " + known.string() +
                                ":3 matched nothing: reach NoSuchScreen Button \"Go\""),
              std::string::npos)
        << excepted.out;

    // A broken exceptions file stops the run before the launch, naming its line.
    std::filesystem::remove_all(home.root() / "app");
    std::ofstream(known) << "tap * *  # no such rule\n";
    RunnerRun broken = run(tour, {"--check-exceptions", known.string()});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.err.find(known.string() + ":1: no rule is called tap"), std::string::npos) << broken.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "app/Documents"));
}

TEST_F(RunnerEndToEnd, BadScriptsAndOptionsAreRefusedBeforeTheAppStarts) {
    RunnerRun badLine = run("tree\nfly to \"Kyoto\"\n");
    EXPECT_EQ(badLine.exitCode, 2);
    EXPECT_NE(badLine.err.find("line 2"), std::string::npos) << badLine.err;
    EXPECT_FALSE(std::filesystem::exists(home.root() / "app/Documents"));
    RunnerRun badOption = runRunner(home.root(), {"--fly"});
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_NE(badOption.err.find("--fly"), std::string::npos);
    RunnerRun unknownClass = run("quit\n", {"--open", "RLNoSuchScreen"});
    EXPECT_EQ(unknownClass.exitCode, 2);
    EXPECT_NE(unknownClass.err.find("RLNoSuchScreen"), std::string::npos) << unknownClass.err;
}

TEST_F(RunnerEndToEnd, OpensARegisteredScreenAfterTheLaunch) {
    RunnerRun r = run("tree\nquit\n", {"--open", "OstraFullScreenController"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("window @0"), std::string::npos);
}

TEST_F(RunnerEndToEnd, AStackOfScreensOpenedByNameIsPresented) {
    // The multi-photo picker is a navigation stack of its own: it comes up
    // over the app, its album list under its bar, as the trip editor shows it.
    RunnerRun r = run("wait 2\ntree\nquit\n", {"--open", "PIKImagePickerController"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("text=\"Albums\""), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("pushing a navigation controller"), std::string::npos) << r.err;
}

TEST_F(RunnerEndToEnd, TheTabletPhotoPickerOpensByNameOverTheTablet) {
    // The tablet editor's photo flow brings its album grid as its first screen.
    RunnerRun r = run("wait 2\ntree\nquit\n", {"--pad", "--open", "RLPadImagePickerViewController"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"text=\"Albums\"", "text=\"Back\"", "CollectionView"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(RunnerEndToEnd, OpenedScreensShowOnAHomeThatRanBefore) {
    // The first run stores the splash picture and the first-run state; the
    // next launch lays the splash and the tabs' overlay over the window.
    ASSERT_EQ(run("wait 2\nquit\n").exitCode, 0);
    RunnerRun r = run("wait 3\ntree\nquit\n", {"--open", "OstraMapShowViewController", "--set", "userId=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ClusteringMapView"), std::string::npos) << r.out;
    for (const char* cover : {"label=\"splash\"", "text=\"Tap the button in the middle", "\n  1 View"})
        EXPECT_EQ(r.out.find(cover), std::string::npos) << cover << "\n" << r.out;
}

TEST_F(RunnerEndToEnd, TheSocialSignInPageWaitsForTheUsersAnswer) {
    // The network's page asks and waits; its "Allow", tapped by its shown
    // text, ends the screen and the tabs under it show again.
    ASSERT_EQ(run("wait 2\nquit\n").exitCode, 0);
    RunnerRun r =
        run("wait \"Allow\"\nwait 2\ntree\ntap \"Allow\"\nwait 2\ntree\nquit\n", {"--open", "OstraOAuthController"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t tapped = r.out.find("tap \"Allow\": a link of the page in WebView 0/0/0 took it\n");
    ASSERT_NE(tapped, std::string::npos) << r.out;
    EXPECT_NE(
        r.out.substr(0, tapped).find("WebView (0,64 320x504) url=\"" + server->baseUrl() + "/accounts/connect_sina/\""),
        std::string::npos)
        << r.out;
    const std::string after = r.out.substr(tapped);
    EXPECT_EQ(after.find("WebView ("), std::string::npos) << after;
    EXPECT_NE(after.find("label=\"Featured\""), std::string::npos) << after;

    // A text neither a view nor the page shows is refused by name.
    RunnerRun missing = run("wait \"Allow\"\ntap \"Deny\"\nquit\n", {"--open", "OstraOAuthController"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("no view \"Deny\" is on screen"), std::string::npos) << missing.err;
}

TEST_F(RunnerEndToEnd, OpensASeededTripPageByItsId) {
    auto kyoto = server->store().withField("trip", "name", "Three days in Kyoto");
    ASSERT_EQ(kyoto.size(), 1u);
    const std::string id = std::to_string(kyoto.front().id);
    RunnerRun r = run("wait \"Three days in Kyoto\"\nshot trip.png\ntree\nquit\n",
                      {"--open", "OstraTripViewController", "--set", "tripId=" + id});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"text=\"Three days in Kyoto\"", " 3 days  |  ", "label=\"trip map\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    std::string png = readFile(home.root() / "shots/trip.png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(RunnerEndToEnd, ATripPagesCommentButtonOpensTheWaypointsComments) {
    auto coast = server->store().withField("trip", "name", "California coast, Highway 1");
    ASSERT_EQ(coast.size(), 1u);
    RunnerRun r =
        run("wait \"California coast, Highway 1\"\nswipe up\nswipe up\ntap \"comment\"\n"
            "wait \"comment input\"\nwait 2\nshot comments.png\ntree\nquit\n",
            {"--open", "OstraTripViewController", "--set", "tripId=" + std::to_string(coast.front().id)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The waypoint's header, its likers and count lines (one like, in its form), and the reply bar at rest.
    for (const char* text : {"RLLocationLabel", "text=\"Add a comment...\"", "label=\"write comment\"", "text=\"1 \"",
                             "text=\"like\"", "text=\"comments\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_GT(readFile(home.root() / "shots/comments.png").size(), 1000u);
}

TEST_F(RunnerEndToEnd, ATripPagesCommentsButtonOpensTheTripsThread) {
    auto kyoto = server->store().withField("trip", "name", "Kyoto in autumn, Tokyo on the way");
    ASSERT_EQ(kyoto.size(), 1u);
    RunnerRun r =
        run("wait \"Kyoto in autumn, Tokyo on the way\"\ntap \"comments\"\nwait \"comment input\"\n"
            "wait 2\nshot trip_comments.png\ntree\nquit\n",
            {"--open", "OstraTripViewController", "--set", "tripId=" + std::to_string(kyoto.front().id)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The title, the seeded thread's rows (a reply among them) and the reply bar at rest.
    for (const char* text : {"text=\"Trip Comments\"", "OstraCommentCell", "Reply ", "text=\"Add a comment...\"",
                             "label=\"write comment\"", "label=\"like\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_GT(readFile(home.root() / "shots/trip_comments.png").size(), 1000u);
}

TEST_F(RunnerEndToEnd, ACommentLinkOpensTheWaypointsCommentsWithTheTripButton) {
    auto kyoto = server->store().withField("trip", "name", "Kyoto in autumn, Tokyo on the way");
    ASSERT_EQ(kyoto.size(), 1u);
    auto waypoints = server->store().children("waypoint", kyoto.front().id);
    ASSERT_FALSE(waypoints.empty());
    RunnerRun r = run(kThroughTheTutorial + "open roamlight://comment?tripid=" + std::to_string(kyoto.front().id) +
                      "&waypointid=" + std::to_string(waypoints.front().id) +
                      "\nwait \"comment input\"\nwait 2\nshot waypoint_comments.png\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"label=\"trip\"", "label=\"write comment\"", "OstraCommentCell"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("label=\"share\""), std::string::npos) << "the trip button in its place";
}

TEST_F(RunnerEndToEnd, OpensAnUploadedTripsSettingsAndItsCoverChooser) {
    auto kyoto = server->store().withField("trip", "name", "Three days in Kyoto");
    ASSERT_EQ(kyoto.size(), 1u);
    const std::string id = std::to_string(kyoto.front().id);
    RunnerRun r =
        run("wait \"Change cover\"\nwait 2\nshot settings.png\ntree\ntap \"Change cover\"\nwait 2\n"
            "shot cover.png\ntree\nquit\n",
            {"--open", "OstraRemoteTripManagementViewController", "--set", "tripId=" + id});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The trip read from the stand-in fills the form; the cover row opens the grid of its photos.
    EXPECT_NE(r.out.find("TextField (85,72 220x35) text=\"Three days in Kyoto\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text=\"Change cover\""), std::string::npos);
    EXPECT_NE(r.out.find("OstraGridPhotoCell"), std::string::npos) << r.out;
    for (const char* shot : {"settings.png", "cover.png"})
        EXPECT_EQ(readFile(home.root() / "shots" / shot).substr(1, 3), "PNG") << shot;
}

TEST_F(RunnerEndToEnd, OpensANewTextPostOfAnUploadedTrip) {
    auto kyoto = server->store().withField("trip", "name", "Three days in Kyoto");
    ASSERT_EQ(kyoto.size(), 1u);
    RunnerRun r = run("wait 2\ntree\nquit\n", {"--open", "OstraRemoteWaypointEditingViewController", "--set",
                                               "tripId=" + std::to_string(kyoto.front().id)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The quick text's view spans the card, as high as its whole lines.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(TextView \(15,78 290x[0-9.]+\))"))) << r.out;
}

size_t occurrences(const std::string& text, const std::regex& pattern) {
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST_F(RunnerEndToEnd, OpenedScreensTakeKeysAndShowSeededMaps) {
    // A user's places: clusters with their counts over the world map.
    RunnerRun places =
        run("wait 3\ntree\nshot places.png\nquit\n", {"--open", "OstraMapShowViewController", "--set", "userId=1"});
    ASSERT_EQ(places.exitCode, 0) << places.err;
    EXPECT_NE(places.out.find("ClusteringMapView"), std::string::npos) << places.out;
    // Cluster counts: labels whose text is a number.
    EXPECT_GE(occurrences(places.out, std::regex(R"(Label \([^)]*\) text="[0-9]+")")), 2u) << places.out;

    // The full-screen map of the demo's Swiss trip: its pins, then playing.
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    RunnerRun full = run("wait 3\ntree\ntap 0/0/3\nwait 5\nshot playing.png\nquit\n",
                         {"--open", "OstraFullScreenMap", "--set", "tripId=" + swiss});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    EXPECT_NE(full.out.find("OstraCustomAnnotationMapWithCallout (0,0 320x568)"), std::string::npos) << full.out;
    EXPECT_GE(occurrences(full.out, std::regex(R"(AnnotationView \()")), 10u) << full.out;

    // A key the screen does not take, and --set without a screen.
    RunnerRun unknownKey = run("quit\n", {"--open", "OstraMapShowViewController", "--set", "colour=blue"});
    EXPECT_NE(unknownKey.exitCode, 0);
    EXPECT_NE(unknownKey.err.find("colour"), std::string::npos) << unknownKey.err;
    RunnerRun noScreen = run("quit\n", {"--set", "userId=1"});
    EXPECT_EQ(noScreen.exitCode, 2);
    EXPECT_NE(noScreen.err.find("--open"), std::string::npos) << noScreen.err;
}

TEST_F(RunnerEndToEnd, WithADisplayTheWindowRunsUntilTheRunnerIsTerminated) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto log = home.root() / "app/Library/Logs/roamlight.log";
    auto started = std::chrono::steady_clock::now();
    RunnerRun r = runRunner(
        home.root(), {"--window", "--home", (home.root() / "app").string(), "--api", server->baseUrl()}, SIGTERM, [&] {
            return std::filesystem::exists(log) && std::chrono::steady_clock::now() - started > std::chrono::seconds(3);
        });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Terminating saves as the app ends: the app state's files are there.
    EXPECT_TRUE(std::filesystem::exists(home.root() / "app/Library/Preferences/roamlight.json"));
}

}  // namespace

TEST_F(RunnerEndToEnd, TheTripTabSignsInAndPresentsTheTripEditor) {
    // Signed out, the trip button asks for sign-in first; once signed in the
    // editor comes up over the tabs, with a GPX track replaying meanwhile.
    const std::string gpx = (rltest::sourceDir() / "tests/platform/geo/data/beijing-walk.gpx").string();
    RunnerRun r = run(kSignInScript + "shot editor.png\ntree\nquit\n", {"--gpx", gpx});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"RLTripEditTutorViewCell", "label=\"tracking\"", "label=\"upload now\"", "OstraGMap"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_GT(readFile(home.root() / "shots/editor.png").size(), 1000u);
}

TEST_F(RunnerEndToEnd, ScriptsSeeAndTapTheButtonsOfAnAlert) {
    // Signed in, the next launch asks about the demo user's unfinished trip
    // on the server: an alert, which the system's chrome draws.
    RunnerRun signIn = run(kSignInScript + "quit\n");
    ASSERT_EQ(signIn.exitCode, 0) << signIn.err;
    RunnerRun r = run("wait \"Not now\"\ntree\ntap \"Not now\"\nwait 1\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t second = r.out.rfind("window @0");
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string before = r.out.substr(0, second), after = r.out.substr(second);
    for (const char* text : {"text=\"Never\"", "text=\"Download\"", "text=\"Not now\""})
        EXPECT_NE(before.find(text), std::string::npos) << text << "\n" << before;
    // The tap answered the alert: it is gone.
    EXPECT_EQ(after.find("text=\"Not now\""), std::string::npos) << after;
}

TEST_F(RunnerEndToEnd, OpensTheEditorOfAnUploadedTripByItsId) {
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    RunnerRun r = run("wait \"Swiss rails and lakes\"\nwait 2\ntree\nquit\n",
                      {"--open", "OstraRemoteTripEditingViewController", "--set", "tripId=" + swiss});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The trip read from the stand-in: its name, its rows, no tracking switch.
    for (const char* text : {"text=\"Swiss rails and lakes\"", "OstraWaypointEditingCell", "label=\"trip map\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("label=\"tracking\""), std::string::npos) << r.out;
}

TEST_F(RunnerEndToEnd, TheTripPagesItineraryButtonShowsTheDaysOfTheTrip) {
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    // The city rows show the place's name as the server gives it (the seeded
    // cities' names are Chinese), so the wait is for a stay row's hotel.
    RunnerRun r =
        run("wait \"Swiss rails and lakes\"\nwait 2\ntap \"Itinerary\"\nwait \"Hotel Central Luzern\"\nwait 1\n"
            "shot itinerary.png\ntree\nquit\n",
            {"--open", "OstraTripViewController", "--set", "tripId=" + swiss});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The day-1 flight on its board, Luzern (by the name the server gives its
    // cities in English) with its stay and price, a row of a point of interest.
    for (const char* text : {"OstraFlyCell", "text=\"PVG\"", "text=\"Luzern\"", "text=\"Hotel Central Luzern\"",
                             "text=\"CHF\"", "text=\"180\"", "text=\"Kapellbrücke\"", "OstraJourneyCell"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(readFile(home.root() / "shots" / "itinerary.png").substr(1, 3), "PNG");

    // A new stay of that trip by name.
    RunnerRun stay = run("wait 2\ntree\nquit\n", {"--open", "RLRemoteSleepViewController", "--set", "tripId=" + swiss});
    ASSERT_EQ(stay.exitCode, 0) << stay.err;
    for (const char* text : {"OstraSleepDateView", "OstraPriceInputView", "text=\"Hotel stay\""})
        EXPECT_NE(stay.out.find(text), std::string::npos) << text << "\n" << stay.out;
}

TEST_F(RunnerEndToEnd, TheOwnersEditButtonOpensTheUploadedTripsEditorAndItsMap) {
    // Signed in as the demo user, whose Swiss trip the page shows with an edit button.
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    RunnerRun r = run(kSignInScript +
                      "tap \"back\"\nwait 2\n"
                      "open /trips/" +
                      swiss +
                      "/\nwait \"Swiss rails and lakes\"\nwait 2\ntap \"edit\"\n"
                      "wait \"Change cover\"\nwait 2\nshot editor.png\ntree\n"
                      "tap \"trip map\"\nwait 2\nshot map.png\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t map = r.out.rfind("window @0");
    ASSERT_NE(map, std::string::npos) << r.out;
    const std::string editor = r.out.substr(0, map), fullMap = r.out.substr(map);
    for (const char* text : {"label=\"edit name\"", "text=\"Change cover\"", "OstraWaypointEditingCell"})
        EXPECT_NE(editor.find(text), std::string::npos) << text << "\n" << editor;
    EXPECT_NE(fullMap.find("MapView (0,0 320x568)"), std::string::npos) << fullMap;
    EXPECT_GE(occurrences(fullMap, std::regex(R"(AnnotationView \()")), 3u) << fullMap;
    for (const char* shot : {"editor.png", "map.png"})
        EXPECT_EQ(readFile(home.root() / "shots" / shot).substr(1, 3), "PNG") << shot;
}

TEST_F(RunnerEndToEnd, TheDestinationTabLeadsToACountrysPageAndOnToACity) {
    // By taps: past the start overlay (the sign-in it opens, closed), the tab,
    // Japan in the grid, then Tokyo among Japan's hot places, and on to its
    // places list, which without a track to replay hears that the device has
    // no position and lists the places anyway.
    RunnerRun r = run(kThroughTheTutorial +
                      "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"close\"\nwait 1\n"
                      "tap \"Places\"\nwait \"Japan\"\ntap \"Japan\"\nwait \"Must see\"\n"
                      "shot japan.png\ntap \"Tokyo\"\nwait \"Trips\"\nwait 1\nshot tokyo.png\ntree\n"
                      "tap \"Places\"\nwait \"Be the first to go\"\nshot places.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"RLDestinationPlaceHeaderCell", "RLDestinationPlaceButtonCell", "text=\"Tokyo\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_GT(readFile(home.root() / "shots/tokyo.png").size(), 1000u);

    // By a link: Kyoto's page with its route maps and sights.
    uint64_t kyoto = 0;
    for (const auto& city : server->store().withField("place", "name_en", "Kyoto"))
        if (core::intValue(city.doc, "type") == 3) kyoto = city.id;
    ASSERT_NE(kyoto, 0u);
    // The home ran before: the splash first, no tutorial.
    RunnerRun link = run("wait 6\nopen roamlight://destination?type=3&id=" + std::to_string(kyoto) +
                         "\nwait \"Route maps\"\nwait 1\nshot kyoto.png\ntree\nquit\n");
    ASSERT_EQ(link.exitCode, 0) << link.err;
    for (const char* text :
         {"text=\"Kyoto\"", "label=\"Route maps\"", "label=\"Must see\"", "RLDestinationButtonSeparatorVertical"})
        EXPECT_NE(link.out.find(text), std::string::npos) << text << "\n" << link.out;
}

TEST_F(RunnerEndToEnd, RouteMapsAreReachedFromTheCampaignPageAndDownloadFromTheStandIn) {
    standintest::Client client(server->baseUrl());
    const Json info = standintest::jsonOf(client.get("route_maps/5001/info/"));
    const int64_t mapBytes = core::intValue(info, "size_map_file");
    ASSERT_GT(mapBytes, 0);
    char download[96];
    std::snprintf(download, sizeof download, "Download offline map (%.2fM)",
                  static_cast<double>(core::intValue(info, "size")) / 1000000.0);
    // The campaign page (the featured tab's banners open it) links to
    // Switzerland's route list; a route's summary downloads it, and its bar
    // then opens the map. The start overlay goes first, by its sign-in.
    RunnerRun r =
        run(kThroughTheTutorial +
            "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"close\"\nwait 1\n"
            "open /pages/campaign/\nwait \"Route maps of the Alps\"\nwait 1\n"
            "tap \"Route maps of the Alps\"\nwait \"Grand tour of Switzerland\"\nwait 1\nshot routes.png\ntree\n"
            "tap \"Grand tour of Switzerland\"\nwait \"Days 1 and 2: Zürich and Luzern\"\nwait 1\nshot summary.png\n"
            "tap \"" +
            download +
            "\"\nwait \"View offline map\"\ntap \"View offline map\"\nwait 2\n"
            "shot map.png\ntree\n"
            // Four pinches on Switzerland (the whole world shows first) bring the route's own zooms.
            "pinch out 163,297\npinch out 163,297\npinch out 163,297\npinch out 163,297\nwait 1\n"
            "shot route.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    const size_t map = r.out.rfind("window @0");
    ASSERT_NE(map, std::string::npos) << r.out;
    const std::string list = r.out.substr(0, map), mapPage = r.out.substr(map);
    for (const char* text : {"RLRouteCell", "text=\"Grand tour of Switzerland\"", "text=\"Lake Lucerne by boat\""})
        EXPECT_NE(list.find(text), std::string::npos) << text << "\n" << list;
    EXPECT_NE(mapPage.find("MapView"), std::string::npos) << mapPage;
    for (const char* shot : {"routes.png", "summary.png", "map.png", "route.png"})
        EXPECT_EQ(readFile(home.root() / "shots" / shot).substr(1, 3), "PNG") << shot;
    // The map opens framed on the route; a pinch zooms in by two levels.
    std::smatch zoom;
    ASSERT_TRUE(std::regex_search(r.out, zoom,
                                  std::regex(R"(pinch out: TileMapView 0/0/0 took it, zoom ([0-9.]+) -> ([0-9.]+))")))
        << r.out;
    EXPECT_NEAR(std::stod(zoom[2]) - std::stod(zoom[1]), 2.0, 0.01) << zoom[0];
    // The route is stored whole in the app's home.
    const auto folder = home.root() / "app/Documents/Offline/Routes/5001";
    ASSERT_TRUE(std::filesystem::exists(folder / "5001.mbtiles")) << folder;
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(folder / "5001.mbtiles")), mapBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "5001.mbtiles.tmp"));
    for (const char* part : {"5001.model", "5001.summary", "5001.poi"})
        EXPECT_TRUE(std::filesystem::exists(folder / part)) << part;
}

// After the sign-in by the trip button (the guide to users to follow passed
// by on the way), the trip editor closes onto the tabs.
const std::string kSignedInOnTheTabs = kSignInScript + "tap \"back\"\nwait \"Deals\"\n";

// The part of a run's output from the line that begins with `from` to the
// next that begins with `to`.
std::string between(const std::string& out, const std::string& from, const std::string& to) {
    const size_t start = out.find("\n" + from);
    const size_t end = start == std::string::npos ? std::string::npos : out.find("\n" + to, start + 1);
    return start == std::string::npos ? std::string() : out.substr(start, end - start);
}

TEST_F(RunnerEndToEnd, TheServicesPagesAreTheSignedInUsersAndTheDealsTabHasAWayBack) {
    // A page of another host records what it was sent.
    rltest::ApiFixture elsewhere;
    elsewhere.on("GET", "/elsewhere/",
                 rltest::ApiFixture::Reply::text("<!DOCTYPE html><html><body><a href=\"#\">Elsewhere</a></body></html>",
                                                 "text/html"));
    const std::string elsewhereUrl = "http://localhost:" + std::to_string(elsewhere.port()) + "/elsewhere/";
    RunnerRun r = run(kSignedInOnTheTabs +
                      // The deals: demo's orders first; a followed link brings the back button, which
                      // leads back, and touching the tab again (by its place: the bar's title reads
                      // "Deals" too) returns to the list.
                      "tap \"Deals\"\nwait \"Your orders (2)\"\ntap \"3 days by the lakes\"\nwait \"back\"\n"
                      "tap \"back\"\nwait \"Your orders (2)\"\ntap \"3 days by the lakes\"\nwait \"back\"\n"
                      "tap 0/0/1/4\nwait \"Your orders (2)\"\nwait 1\ntree\n"
                      // The order centre: demo's orders, one paid through WeChat and back.
                      "tap \"Me\"\nwait 2\ntap \"settings\"\nwait 1\ntap \"Orders\"\nwait \"Pay with WeChat\"\n"
                      "shot orders.png\ntap \"Pay with WeChat\"\nwait \"cancel\"\ntree\n"
                      // Another host's page.
                      "open " +
                      elsewhereUrl +
                      "\nwait \"Elsewhere\"\n"
                      // Signed out, the order centre is a signed-out page.
                      "tap \"back\"\nwait 1\ntap \"back\"\nwait \"Sign out\"\ntap \"Sign out\"\nwait \"Confirm\"\n"
                      "tap \"Confirm\"\nwait 2\nopen /orders/\nwait \"Sign in\"\nshot signed-out.png\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    // Back on the deals list by the tab: no back button in the bar.
    const std::string list = between(r.out, "window @0", "tap \"Me\"");
    ASSERT_FALSE(list.empty()) << r.out;
    EXPECT_NE(list.find("WebView"), std::string::npos) << list;
    EXPECT_EQ(list.find("label=\"back\""), std::string::npos) << list;
    // The order centre's link reached the page, the payment came back paid: the close button.
    EXPECT_NE(r.out.find("tap \"Pay with WeChat\": a link of the page in WebView"), std::string::npos) << r.out;
    const std::string paid = between(r.out, "tap \"Pay with WeChat\"", "open ");
    EXPECT_NE(paid.find("label=\"cancel\""), std::string::npos) << paid;
    // The other host got no cookie of the app.
    auto asked = elsewhere.requestsTo("/elsewhere/");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].cookie("sessionid"));
    EXPECT_FALSE(asked[0].header("Cookie")) << *asked[0].header("Cookie");
    for (const char* shot : {"orders.png", "signed-out.png"})
        EXPECT_EQ(readFile(home.root() / "shots" / shot).substr(1, 3), "PNG") << shot;
}

TEST_F(RunnerEndToEnd, TheTabletInboxPaneListsTheSeededNotificationsAndTheBadgeKeepsItsCount) {
    // Demo's 47 unread, counted at sign-in; the pane's page is demo's own, and
    // reading it, then leaving it, leaves the badge at 47.
    RunnerRun r =
        run("wait 1\ntap \"user\"\nwait 1\ntap \"User name\"\ntype \"demo\"\ntap \"Password\"\n"
            "type \"roamlight\"\ntap \"Sign in\"\nwait \"Not now\"\ntap \"Not now\"\ntap \"user\"\nwait 3\n"
            "tap \"inbox\"\nwait \"mika: Are you still in Hangzhou next week?\"\nwait 1\ntree\nshot inbox.png\n"
            "tap \"close\"\nwait 1\ntree\nquit\n",
            {"--pad"});
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    const std::string open = between(r.out, "window @0", "tap \"close\"");
    EXPECT_NE(open.find("text=\"Messages (47)\""), std::string::npos) << open;
    EXPECT_NE(open.find("label=\"inbox\" text=\"47\""), std::string::npos) << open;
    const std::string closed = r.out.substr(r.out.rfind("window @0"));
    EXPECT_NE(closed.find("label=\"inbox\" text=\"47\""), std::string::npos) << closed;
    EXPECT_EQ(readFile(home.root() / "shots" / "inbox.png").substr(1, 3), "PNG");
}
