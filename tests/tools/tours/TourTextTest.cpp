// What the tour report reads (the README's list of screens that open by name
// only, its example scripts, the exception list, the runner's --list) and how
// it decides that a screen is accounted for.
#include <gtest/gtest.h>

#include "tests/tours/Tours.h"

namespace tours {
namespace {

const char* const kReadme = R"(# App
Some text with `NotAScreen`.

```script
tap "Places"
shot places.png
```

```
make run
```

## Screens that open by name only

- `RLOldSettings`: nothing opens it, by design
- `RLNoReason`
- `RLEmptyReason`:
- not a screen line
- `Bad Name`: spaces are no class

## Next section

- `RLAfterTheSection`: not in the list

```script
# the tablet (run with --pad)
tap "user"
```
)";

TEST(TourText, ReadsTheReadmesListOfScreensThatOpenByNameOnly) {
    const auto screens = nameOnlyScreensOf(kReadme);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens.at("RLOldSettings"), "nothing opens it, by design");
    EXPECT_EQ(screens.at("RLNoReason"), "");
    EXPECT_EQ(screens.at("RLEmptyReason"), "");
    EXPECT_FALSE(screens.contains("RLAfterTheSection"));
}

TEST(TourText, ReadsTheReadmesExampleScriptsWithTheirDevice) {
    const auto examples = examplesOf(kReadme);
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].name, "readme-1");
    EXPECT_EQ(examples[0].script, "tap \"Places\"\nshot places.png\n");
    EXPECT_EQ(examples[0].device, Device::Phone);
    EXPECT_EQ(examples[1].name, "readme-2");
    EXPECT_EQ(examples[1].device, Device::Pad);
    // An example whose fence never closes is not run half.
    EXPECT_TRUE(examplesOf("```script\ntap \"Me\"\n").empty());
}

TEST(TourText, PutsTheRunsLanguageIntoATour) {
    const std::string strings = R"({"TAB_ME": "我", "QUOTE": "say \"hi\"", "COUNT": 3})";
    const std::string tour = "# {not resolved in a comment}\ntap \"{TAB_ME}\"\nwait \"{Zurich|苏黎世}\"\ntap \"{QUOTE}\"\n";
    const Resolved zh = resolvedScript(tour, strings, Language::Chinese);
    EXPECT_EQ(zh.error, "");
    EXPECT_EQ(zh.text, "# {not resolved in a comment}\ntap \"我\"\nwait \"苏黎世\"\ntap \"say \\\"hi\\\"\"\n");
    EXPECT_EQ(resolvedScript("wait \"{Zurich|苏黎世}\"", strings, Language::English).text, "wait \"Zurich\"\n");
    // A key the strings lack (or that is no text), a brace left open: the line is named.
    for (const char* bad : {"tap \"x\"\ntap \"{NO_SUCH_KEY}\"", "tap \"x\"\ntap \"{COUNT}\"", "tap \"x\"\ntap \"{TAB_ME\""}) {
        const Resolved r = resolvedScript(bad, strings, Language::English);
        EXPECT_EQ(r.text, "") << bad;
        EXPECT_EQ(r.error.rfind("line 2:", 0), 0u) << r.error;
    }
}

TEST(TourText, ReadsUnreachedScreensAndTheRunnersList) {
    std::vector<std::string> bad;
    const auto unreached = unreachedOf(
        "# comment\n"
        "\n"
        "RLTips fix-places: no screen leads to the tips\n"
        "RLNoIssue no colon after the issue\n"
        "RLNoReason fix-pad:\n"
        "Not/AClass fix-pad: a path is no class\n",
        &bad);
    ASSERT_EQ(unreached.size(), 1u);
    EXPECT_EQ(unreached.at("RLTips").issue, "fix-places");
    EXPECT_EQ(unreached.at("RLTips").reason, "no screen leads to the tips");
    EXPECT_EQ(bad, (std::vector<std::string>{"RLNoIssue no colon after the issue", "RLNoReason fix-pad:",
                                             "Not/AClass fix-pad: a path is no class"}));

    const auto listed = listedScreensOf(
        "Screens --open takes, with the keys --set hands them (a number, ...\n"
        "keys that take an object are set by the screens that open them):\n"
        "  GVPhotoBrowser\n"
        "  OstraTripViewController    tripId (int64)\n"
        "Every older screen (OstraViewControllerBase) also takes: hidesTabBar (bool)\n");
    EXPECT_EQ(listed, (std::vector<std::string>{"GVPhotoBrowser", "OstraTripViewController"}));
}

TEST(TourText, ReadsTheSlowPathsATourAsksOfTheStandIn) {
    using Paths = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* script;
        Paths paths;
        bool error;
    };
    const Case cases[] = {
        {"#! --gpx ../zurich.gpx\ntap \"x\"\n", {}, false},
        {"#! --latency featured/=4000\n#! --gpx ../zurich.gpx --latency trips/{id}/=10\n",
         {{"featured/", 4000}, {"trips/{id}/", 10}}, false},
        {"# --latency featured/=4000 in a comment is no option\n", {}, false},
        {"#! --latency featured/\n", {}, true},
        {"#! --latency =4000\n", {}, true},
        {"#! --latency featured/=-5\n", {}, true},
        {"#! --latency featured/=90000\n", {}, true},
        {"#! --latency\n", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const StandInLatencies read = standInLatenciesOf(c.script);
        EXPECT_EQ(read.paths, c.paths);
        EXPECT_EQ(!read.error.empty(), c.error) << read.error;
    }
}

TEST(TourText, HandsTheRunnerTheDeviceOptionsOfTheTourHead) {
    using Options = std::vector<std::string>;
    struct Case {
        const char* script;
        Options options;
    };
    const Case cases[] = {
        {"#! --gpx ../zurich.gpx\ntap \"x\"\n", {"--gpx", "tours/phone/../zurich.gpx"}},
        {"#! --time-zone Europe/Zurich --clock 2014-10-12T23:30\n",
         {"--time-zone", "Europe/Zurich", "--clock", "2014-10-12T23:30"}},
        {"#! --latency featured/=4000\n#! --clock 2014-10-12T23:30\n", {"--clock", "2014-10-12T23:30"}},
        {"# --time-zone Europe/Zurich in a comment is no option\n", {}},
        {"#! --check\n#! --open RLUserViewController\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(runnerOptionsOf(c.script, "tours/phone"), c.options);
    }
}

TEST(TourText, EveryExceptionNamesTheIssueThatOwnsIt) {
    const auto unowned = unownedExceptionsOf(
        "# RULE SCREEN VIEW  # why\n"
        "reach    RLUserViewController  Button \"avatar\"  # fix-community: the ring lies over the avatar\n"
        "picture  *  \"btn_#*\"  # words-pictures: a hash inside the pattern is no comment\n"
        "language *  ChromeButton \"Cancel\"  # words-pictures: shows the English text \"Cancel\" in Chinese\n"
        "fit      *  Label \"Rail j*\"\n"
        "contrast *  Button  # the close button is white on white\n"
        "overlap  *  *  # fix-pad:\n"
        "outside  *  \"# fix-pad: inside the pattern\"\n");
    EXPECT_EQ(unowned, (std::vector<std::string>{"fit      *  Label \"Rail j*\"",
                                                 "contrast *  Button  # the close button is white on white",
                                                 "overlap  *  *  # fix-pad:",
                                                 "outside  *  \"# fix-pad: inside the pattern\""}));
}

TEST(TourText, DraftsAnExceptionForEachFailingFindingOfARun) {
    const auto drafts = exceptionDraftsOf(
        "tap \"user\": Button 0/1 took it\n"
        "check line 60: RLUserViewController: 3 failing, 1 excepted\n"
        "  reach Button 0/0/0/0/3/2 \"avatar\": View 0/0/0/0/3/11 lies over its centre\n"
        "  fit Label 0/0/5/1 \"say \\\"hi\\\": now\": the text is cut\n"
        "  excepted (tours/exceptions.txt:3): picture \"profile_default_bgimage\": the bundle has no such picture\n"
        "  picture \"btn_pause\": the bundle has no such picture\n"
        "  size ImageView @1:0/2: no size\n"
        "  fit Label 0/3 \"12-14 20:05 (47)\": the text is cut\n"
        "check after tap \"x: y\": RLPadTripsViewController: clean\n"
        "check line 61: RLUserViewController: 1 failing, 0 excepted\n"
        "  reach Button 0/0/0/0/3/2 \"avatar\": View 0/0/0/0/3/11 lies over its centre\n"
        "  a line of the tree, no finding\n"
        "shot user.png\n"
        "  0/1 Label (0,0 10x10) text=\"under no head\"\n");
    EXPECT_EQ(drafts, (std::vector<std::string>{
                          "reach RLUserViewController Button \"avatar\"  # ?: View 0/0/0/0/3/11 lies over its centre",
                          "fit RLUserViewController Label \"say \\\"hi\\\": now\"  # ?: the text is cut",
                          "picture RLUserViewController \"btn_pause\"  # ?: the bundle has no such picture",
                          "size RLUserViewController ImageView  # ?: no size",
                          "fit RLUserViewController Label \"*-* *:* (*)\"  # ?: the text is cut",
                      }));
}

TEST(TourText, EveryRegisteredScreenIsReachedListedOrExcepted) {
    struct Case {
        const char* what;
        std::vector<std::string> seen;
        std::map<std::string, std::string> nameOnly;
        std::map<std::string, Unreached> unreached;
        std::vector<std::string> missing;
        size_t stale;
        size_t noReason;
    };
    const std::vector<std::string> registered = {"A", "B", "C"};
    const Unreached fixPlaces{"fix-places", "no way in"};
    const std::vector<Case> cases = {
        {"all reached", {"A", "B", "C", "A"}, {}, {}, {}, 0, 0},
        {"one listed, one excepted", {"A"}, {{"B", "why"}}, {{"C", fixPlaces}}, {}, 0, 0},
        {"one nowhere", {"A", "B"}, {}, {}, {"C"}, 0, 0},
        {"listed without a reason", {"A", "B"}, {{"C", ""}}, {}, {}, 0, 1},
        {"listed yet reached", {"A", "B", "C"}, {{"C", "why"}}, {}, {}, 1, 0},
        {"excepted yet reached: the list shrinks", {"A", "B", "C"}, {}, {{"C", fixPlaces}}, {}, 1, 0},
        {"listed and excepted", {"A", "B"}, {{"C", "why"}}, {{"C", fixPlaces}}, {}, 1, 0},
        {"an unknown name", {"A", "B", "C"}, {{"Gone", "why"}}, {{"Old", fixPlaces}}, {}, 2, 0},
    };
    for (const auto& c : cases) {
        const Coverage coverage = coverageOf(registered, c.seen, c.nameOnly, c.unreached);
        EXPECT_EQ(coverage.missing, c.missing) << c.what;
        EXPECT_EQ(coverage.stale.size(), c.stale) << c.what;
        EXPECT_EQ(coverage.noReason.size(), c.noReason) << c.what;
    }
}

}  // namespace
}  // namespace tours
