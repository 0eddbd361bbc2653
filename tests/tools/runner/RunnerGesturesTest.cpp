// What the runner does as a finger does besides tapping (the keyboard's
// Return key, a long press, a drag, a pinch, a swipe on a view) and how the outside apps that
// wait for a person answer in it, run as the user runs the runner.
#include <regex>
#include <utility>

#include <gtest/gtest.h>

#include "tests/tools/runner/RunnerEndToEnd.h"

using runnertest::kSignInScript;
using runnertest::kThroughTheTutorial;
using runnertest::kToTheSwissAlbum;
using runnertest::readFile;
using runnertest::RunnerEndToEnd;
using runnertest::RunnerRun;

namespace {

// Past the start overlay by its sign-in, closed: the tabs take taps.
const std::string kToTheTabs = kThroughTheTutorial + "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"close\"\nwait 1\n";

// The zooms each pinch line reports for `view`, before and after, in order.
std::vector<std::pair<double, double>> zoomsOf(const std::string& out, const std::string& view) {
    std::vector<std::pair<double, double>> zooms;
    const std::regex line("pinch (in|out): " + view + R"( [^\n]* took it, zoom ([0-9.]+) -> ([0-9.]+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        zooms.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
    return zooms;
}

// The frame `tree` printed for the first view of that class whose line then
// holds `marker` (a regular expression): x and width; -1s when none did.
std::pair<double, double> xAndWidthOf(const std::string& out, const std::string& className, const std::string& marker) {
    const std::regex frame(className + R"( \(([-0-9.]+),[-0-9.]+ ([0-9.]+)x[0-9.]+\)[^\n]*)" + marker);
    std::smatch m;
    if (!std::regex_search(out, m, frame)) return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

}  // namespace

TEST_F(RunnerEndToEnd, TheKeyboardsSearchKeySearchesAndTheFieldFitsTheBar) {
    // The Featured tab's search field, typed into: the keyboard's Search key
    // goes through the field's delegate, which opens the destination search.
    RunnerRun r = run(kToTheTabs +
                      "tap \"search\"\ntype \"Kyoto\"\nkey return\nwait \"Kyoto Station\"\nwait 1\n"
                      "shot search.png\ntree\ntap \"search field\"\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    EXPECT_NE(r.out.find("key return: TextField 0/1/2 label=\"search field\" text=\"Kyoto\" took it"),
              std::string::npos)
        << r.out;
    for (const char* text :
         {"text=\"Kyoto Station\"", "text=\"Three days in Kyoto\"", "label=\"Kyoto\" text=\"Kyoto\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // The results' search field, the bar's title view, lies inside the bar
    // beside the back button and takes a tap at its centre.
    const auto [x, width] = xAndWidthOf(r.out, "TextField", "label=\"search field\" text=\"Kyoto\"");
    EXPECT_GT(width, 100) << r.out;
    EXPECT_LE(x + width, 320) << r.out;
    EXPECT_NE(r.out.find("tap \"search field\": TextField"), std::string::npos) << r.out;

    // With no field being typed into the key is refused by name.
    RunnerRun none = run("key return\nquit\n", {"--open", "OstraMapShowViewController", "--set", "userId=1"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("key return: nothing on screen has the keyboard"), std::string::npos) << none.err;
    // Nor does a pinch where nothing zooms: the bar over the map.
    RunnerRun bar = run("pinch out 160,40\nquit\n", {"--open", "OstraMapShowViewController", "--set", "userId=1"});
    EXPECT_EQ(bar.exitCode, 1);
    EXPECT_NE(bar.err.find("pinch out: nothing there zooms"), std::string::npos) << bar.err;
}

// The new trip's sheet with its name being typed: the keyboard lies over
// "Start the trip", and a finger meets the keyboard there.
TEST_F(RunnerEndToEnd, ATouchOnTheKeyboardIsRefusedUntilTheTypingEnds) {
    const std::vector<std::string> sheet = {"--open", "RLTripEditCreateViewController"};
    const std::string typing = "tap 0/0/3\ntype \"Lakes and rails\"\n";
    struct Refused {
        const char* line;
        const char* says;
    };
    const std::vector<Refused> cases = {
        {"tap \"Start the trip\"", "tap \"Start the trip\" refused: the keyboard lies over Label"},
        {"longpress \"Start the trip\"", "longpress \"Start the trip\" refused: the keyboard lies over"},
        {"drag 160,500 160,200", "drag 160,500 refused: the keyboard lies there"},
        {"swipe left 160,500", "swipe left 160,500 refused: the keyboard lies there"},
        {"pinch out 160,500", "pinch out 160,500 refused: the keyboard lies there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RunnerRun r = run(typing + c.line + "\nquit\n", sheet);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Once the Return key ends the typing, the button takes the tap.
    RunnerRun ended = run(typing + "key return\ntap \"Start the trip\"\nquit\n", sheet);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_NE(ended.out.find("tap \"Start the trip\": Button"), std::string::npos) << ended.out;
}

TEST_F(RunnerEndToEnd, ALongPressSavesABrowsedPhotoAndAPinchZoomsIt) {
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    // A photo of the trip page opens the browser; a pinch zooms the photo,
    // a long press on it offers to save it.
    RunnerRun r =
        run("wait \"Swiss rails and lakes\"\nwait 2\nswipe up\nswipe up\nswipe up\n"
            "tap 0/0/1/0/0/5/3\nwait 3\npinch out\npinch in\nlongpress 160,284\nwait \"Save photo\"\n"
            "tap \"Save photo\"\nwait \"Photo saved to your album\"\nquit\n",
            {"--open", "OstraTripViewController", "--set", "tripId=" + swiss});
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    EXPECT_NE(r.out.find("longpress 160,284: GVTapDetectingImageView"), std::string::npos) << r.out;
    const auto zooms = zoomsOf(r.out, "GVZoomingScrollView");
    ASSERT_EQ(zooms.size(), 2u) << r.out;
    EXPECT_GT(zooms[0].second, zooms[0].first);
    EXPECT_LT(zooms[1].second, zooms[1].first);
    // The photo went into the device's album.
    bool saved = false;
    for (const auto& entry : std::filesystem::directory_iterator(home.root() / "app/Pictures"))
        saved = saved || (entry.is_regular_file() && entry.file_size() > 1000);
    EXPECT_TRUE(saved);

    // A long press on what lies under something else is refused as a tap
    // is: on a new home, the start overlay over the tabs.
    std::filesystem::remove_all(home.root() / "app");
    RunnerRun covered = run(kThroughTheTutorial + "longpress \"Places\"\nquit\n");
    EXPECT_EQ(covered.exitCode, 1);
    EXPECT_NE(covered.err.find("longpress \"Places\" refused"), std::string::npos) << covered.err;
}

TEST_F(RunnerEndToEnd, ADragCarriesAPhotoOntoAPlaceAndThePlacePickersFieldTakesTaps) {
    putSampleLibrary();
    // Three photos picked: the binder, whose photos a long press picks up
    // and a drag carries onto a place.
    RunnerRun r =
        run(kToTheSwissAlbum +
            "tap 0/0/2/0/0\ntap 0/0/2/0/2\ntap 0/0/2/0/4\ntap 0/1/1\nwait \"3 photos without a place\"\n"
            "wait \"Harbour, Interlaken\"\ndrag 0/0/4/0 \"Harbour, Interlaken\"\nwait \"2 photos without a place\"\n"
            "shot bound.png\ntree\n"
            // The place picker, pushed in the binder's stack: its keyword field in the bar.
            "tap \"Add a place\"\nwait 2\nshot picker.png\ntree\ntap \"keyword\"\ntype \"Luzern\"\n"
            "key return\nwait 2\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    EXPECT_NE(r.out.find("drag 0/0/4/0 to \"Harbour, Interlaken\": View 0/0/4/0/0 took it"), std::string::npos)
        << r.out;
    // The place's tile counts the photo it got.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(Label \([^)]*\) text="1"\n[^\n]*text="Harbour, Interlaken")")))
        << r.out;
    const size_t picker = r.out.find("tap \"Add a place\"");
    ASSERT_NE(picker, std::string::npos);
    const std::string pickerTree = r.out.substr(picker);
    const auto [x, width] = xAndWidthOf(pickerTree, "TextField", "label=\"keyword\"");
    EXPECT_GT(width, 100) << pickerTree;
    EXPECT_GE(x, 0);
    EXPECT_LE(x + width, 320);
    EXPECT_NE(pickerTree.find("tap \"keyword\": TextField"), std::string::npos) << pickerTree;
    EXPECT_NE(pickerTree.find("key return: TextField"), std::string::npos) << pickerTree;
}

TEST_F(RunnerEndToEnd, OnePhotoPickedGoesThroughThePhotoEditorToTheWaypointEditor) {
    putSampleLibrary();
    // The editor stand-in answers by itself a moment later: the photo as it was.
    RunnerRun r = run(kToTheSwissAlbum +
                      "tap 0/0/2/0/0\ntap 0/1/1\nwait \"Add a description\"\nwait 1\n"
                      "shot waypoint.png\ntree\n"
                      // The search of sights, pushed: its keyword field in the bar.
                      "tap \"Sight\"\nwait \"Kapellbrücke\"\ntree\ntap \"Search sights\"\n"
                      "type \"Kapell\"\nkey return\nwait 2\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    const size_t search = r.out.find("tap \"Sight\"");
    ASSERT_NE(search, std::string::npos) << r.out;
    const std::string editor = r.out.substr(0, search), places = r.out.substr(search);
    for (const char* text : {"text=\"Add a description\"", "text=\"Sight\"", "label=\"Done\""})
        EXPECT_NE(editor.find(text), std::string::npos) << text << "\n" << editor;
    EXPECT_EQ(readFile(home.root() / "shots/waypoint.png").substr(1, 3), "PNG");
    const auto [x, width] = xAndWidthOf(places, "TextField", "text=\"Search sights\"");
    EXPECT_GT(width, 100) << places;
    EXPECT_LE(x + width, 320) << places;
    EXPECT_NE(places.find("tap \"Search sights\": TextField"), std::string::npos) << places;
    // Sights only: not the hotel beside the photo.
    EXPECT_EQ(places.find("Hotel Central Luzern"), std::string::npos) << places;
    EXPECT_NE(places.find("key return: TextField"), std::string::npos) << places;
}

TEST_F(RunnerEndToEnd, ASignInThroughTheWeiboAppSignsTheDemoUserIn) {
    // The Weibo stand-in authorises by itself; the stand-in web API signs in
    // its user of that network, the demo user, whom the app then welcomes.
    RunnerRun r = run(kThroughTheTutorial +
                      "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"Sina Weibo\"\n"
                      "wait \"Follow your friends\"\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    EXPECT_NE(r.out.find("label=\"follow all\""), std::string::npos) << r.out;
    // Refused in the other app, on a new home: nobody is signed in.
    std::filesystem::remove_all(home.root() / "app");
    RunnerRun refused = run(kThroughTheTutorial +
                                "tap \"Start a trip\"\nwait \"Sign in\"\ntap \"Sina Weibo\"\n"
                                "wait 3\ntree\nquit\n",
                            {"--answer", "weibo=cancel"});
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_EQ(refused.out.find("Follow your friends"), std::string::npos) << refused.out;
}

TEST_F(RunnerEndToEnd, ASwipeOnACommentOpensItsDeleteButtonAndIsRefusedUnderACover) {
    // Signed in as the demo user, on the comments of its own Swiss trip,
    // each of which it may delete: a swipe on a comment's text (named
    // without the blanks that indent it past its author's name) opens that
    // row's delete button.
    const std::string swiss = swissTripId();
    ASSERT_FALSE(swiss.empty());
    const auto comments = server->store().children("comment", std::stoull(swiss));
    ASSERT_FALSE(comments.empty());
    const std::string text = core::stringValue(comments.front().doc, "comment");
    ASSERT_FALSE(text.empty());
    RunnerRun r = run(kSignInScript + "tap \"back\"\nwait 2\nopen /trips/" + swiss +
                      "/\nwait \"Swiss rails and lakes\"\ntap \"comments\"\nwait \"comment input\"\n"
                      "swipe left \"" + text + "\"\nwait \"delete comment\"\nshot open.png\ntree\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << r.out;
    // The runner names the view the finger came down on.
    const size_t swiped = r.out.find("swipe left \"" + text + "\": ");
    ASSERT_NE(swiped, std::string::npos) << r.out;
    const std::string line = r.out.substr(swiped, r.out.find('\n', swiped) - swiped);
    EXPECT_TRUE(line.ends_with(" took it")) << line;
    EXPECT_NE(r.out.find("label=\"delete comment\""), std::string::npos) << r.out;
    EXPECT_EQ(readFile(home.root() / "shots/open.png").substr(1, 3), "PNG");

    // A swipe on what lies under something else is refused as a tap is: on
    // a new home, the start overlay over the tabs.
    std::filesystem::remove_all(home.root() / "app");
    RunnerRun covered = run(kThroughTheTutorial + "swipe left \"Places\"\nquit\n");
    EXPECT_EQ(covered.exitCode, 1);
    EXPECT_NE(covered.err.find("swipe left \"Places\" refused"), std::string::npos) << covered.err;
}
