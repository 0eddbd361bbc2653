// The screen check's exceptions file and its report over a run.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/roamlight/CheckExceptions.h"

namespace {

using runner::CheckFinding;
using runner::CheckRule;

// Tests the text format that lists accepted findings, the matching of a finding against one such
// entry, and the log that tallies findings over a run. Findings are made by hand through the
// helper here, so no screen has to be built; the helper gives a path only when a view class is
// named, and the same problem text throughout, which the log's expected lines end in. The parsing
// and matching tests stand alone, while the log test depends on the order of its reports, because
// what was printed or met earlier changes what comes out later.
CheckFinding finding(CheckRule rule, std::string screen, std::string viewClass, std::string text,
                     std::string otherClass = "", std::string otherText = "") {
    CheckFinding f;
    f.rule = rule;
    f.screen = std::move(screen);
    f.path = viewClass.empty() ? "" : "0/1";
    f.viewClass = std::move(viewClass);
    f.text = std::move(text);
    f.otherClass = std::move(otherClass);
    f.otherText = std::move(otherText);
    f.problem = "what is wrong";
    return f;
}

TEST(CheckExceptions, LinesNameARuleAScreenAndAViewWithAReason) {
    auto parsed = runner::parseCheckExceptions(
        "# known findings\n"
        "\n"
        "reach  RLUserViewController  Button \"avatar\"   # issue 97: the ring lies over it\n"
        "picture *  \"poicell_*\"  # issue 98\n"
        "*  OstraTripViewController  *  # issue 99: all of it\n"
        "overlap * Label  # issue 100\n"
        "fit * \"Say \\\"hi\\\" # now\"  # quoted marks and a hash in the text\n",
        "known.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    ASSERT_EQ(parsed->size(), 5u);
    const auto& reach = (*parsed)[0];
    EXPECT_EQ(reach.rule, CheckRule::Reach);
    EXPECT_EQ(reach.screen, "RLUserViewController");
    EXPECT_EQ(reach.viewClass, "Button");
    EXPECT_EQ(reach.textPattern, "avatar");
    EXPECT_EQ(reach.source, "known.txt:3");
    EXPECT_EQ(reach.reason, "issue 97: the ring lies over it");
    // The entry's own text is kept up to the hash, with its inner double spaces as written and the
    // spaces before the hash cut off.
    EXPECT_EQ(reach.line, "reach  RLUserViewController  Button \"avatar\"");
    // A quoted text alone leaves the class empty, and the star stays in the pattern for the
    // matcher to read.
    EXPECT_EQ((*parsed)[1].viewClass, "");
    EXPECT_EQ((*parsed)[1].textPattern, "poicell_*");
    // A star in the rule's or the view's place leaves the field unset.
    EXPECT_FALSE((*parsed)[2].rule);
    EXPECT_FALSE((*parsed)[2].textPattern);
    // Inside quotes a backslash keeps the next quote as text, and a hash there does not begin the
    // reason.
    EXPECT_EQ((*parsed)[4].textPattern, "Say \"hi\" # now");

    struct Bad {
        const char* line;
        const char* says;
    };
    // Each row breaks one part of the form, and `says` is only a piece of the expected message.
    // The first row also pins the file name and line number in front of it. In the last one the
    // hash falls inside the unclosed quote, so the quote is what gets reported.
    for (const Bad& bad : {Bad{"tap * *  # why", "known.txt:1: no rule is called tap"},
                           Bad{"reach * Button", "say why"},
                           Bad{"reach *  # why", "RULE SCREEN VIEW"},
                           Bad{"reach * \"text\" Button  # why", "the text comes after the class"},
                           Bad{"reach * Button Label  # why", "a class, a \"text\" or both"},
                           Bad{"reach \"Screen\" Button  # why", "the screen is a class name"},
                           Bad{"reach * \"open  # why", "a quote is not closed"}}) {
        SCOPED_TRACE(bad.line);
        auto refused = runner::parseCheckExceptions(bad.line, "known.txt");
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().message.find(bad.says), std::string::npos) << refused.error().message;
    }
    // A file that cannot be read is an error that carries its path, not an empty list.
    auto missing = runner::readCheckExceptions("/nonexistent/known.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("/nonexistent/known.txt"), std::string::npos);
}

TEST(CheckExceptions, AFindingMatchesByRuleScreenAndEitherOfItsViews) {
    auto parsed = runner::parseCheckExceptions("reach RLUserViewController Button \"avatar\"  # a\n"
                                               "overlap * Label \"12\"  # b\n"
                                               "picture * \"poicell_*\"  # c\n",
                                               "k");
    ASSERT_TRUE(parsed.ok());
    const auto& reach = (*parsed)[0];
    const auto& overlap = (*parsed)[1];
    const auto& picture = (*parsed)[2];
    // This finding agrees in every field; the four after it each change one field, and that alone
    // must undo the match.
    EXPECT_TRUE(runner::exceptionMatches(reach, finding(CheckRule::Reach, "RLUserViewController", "Button", "avatar")));
    EXPECT_FALSE(runner::exceptionMatches(reach, finding(CheckRule::Size, "RLUserViewController", "Button", "avatar")));
    EXPECT_FALSE(runner::exceptionMatches(reach, finding(CheckRule::Reach, "OstraTripViewController", "Button", "avatar")));
    EXPECT_FALSE(runner::exceptionMatches(reach, finding(CheckRule::Reach, "RLUserViewController", "Label", "avatar")));
    // Without a star the pattern has to cover the whole text, so one more letter is enough to
    // fail.
    EXPECT_FALSE(runner::exceptionMatches(reach, finding(CheckRule::Reach, "RLUserViewController", "Button", "avatars")));
    // Through the view drawn over the other.
    EXPECT_TRUE(runner::exceptionMatches(overlap, finding(CheckRule::Overlap, "S", "Label", "5 days", "Label", "12")));
    // Both views have the right class but neither has the text "12", so the entry does not apply.
    EXPECT_FALSE(runner::exceptionMatches(overlap, finding(CheckRule::Overlap, "S", "Label", "5 days", "Label", "13")));
    // A picture finding may come without a view; the entry names no class, and the picture's name
    // is matched as the text.
    EXPECT_TRUE(runner::exceptionMatches(picture, finding(CheckRule::Picture, "S", "", "poicell_food.png")));
    EXPECT_FALSE(runner::exceptionMatches(picture, finding(CheckRule::Picture, "S", "", "btn_pause")));

    // A star takes a run of characters of any length, also none, as "*" on the empty text shows.
    // In "R*l*s" the first star takes "ai" and the second " journey". "a*b*c" fails on "ab"
    // because no c is left to find.
    for (const auto& [text, pattern, matches] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"Rail journeys", "Rail j*", true}, {"Rail journeys", "*journeys", true}, {"Rail journeys", "R*l*s", true},
             {"Rail journeys", "*x*", false}, {"", "*", true}, {"abc", "abc", true}, {"abc", "ab", false},
             {"aXbXc", "a*c", true}, {"ab", "a*b*c", false}})
        EXPECT_EQ(runner::textMatchesPattern(text, pattern), matches) << text << " ~ " << pattern;
}

TEST(CheckExceptions, TheLogPrintsEachCheckAndSaysAtTheEndWhatWasNeverMet) {
    runner::CheckLog log;
    auto parsed = runner::parseCheckExceptions("picture * \"poicell_*\"  # issue 98\nreach * * # issue 99\n", "k");
    ASSERT_TRUE(parsed.ok());
    log.setExceptions(*parsed);
    std::ostringstream out;
    const std::vector<CheckFinding> first = {finding(CheckRule::Picture, "S", "", "poicell_food"),
                                             finding(CheckRule::Fit, "S", "Label", "Rail journeys")};
    // The returned count leaves out what is excepted: of the two findings the picture one meets
    // k:1, so 1 remains.
    EXPECT_EQ(log.report(first, "S", "line 3", true, out), 1u);
    EXPECT_TRUE(log.failed());
    EXPECT_EQ(out.str(),
              "check line 3: S: 1 failing, 1 excepted\n"
              "  excepted (k:1): picture \"poicell_food\": what is wrong\n"
              "  fit Label 0/1 \"Rail journeys\": what is wrong\n");
    // After a step, what was printed before is only counted.
    out.str("");
    EXPECT_EQ(log.report({first[1]}, "S", "after line 4 (wait 1)", false, out), 1u);
    EXPECT_EQ(out.str(), "check after line 4 (wait 1): S: 1 failing, 0 excepted (1 printed before)\n");
    // The stream is emptied between reports so that each comparison sees the output of one call.
    out.str("");
    // A check without findings still counts as a check in the summary below.
    EXPECT_EQ(log.report({}, "T", "line 5", true, out), 0u);
    EXPECT_EQ(out.str(), "check line 5: T: clean\n");
    out.str("");
    log.summarize(out);
    // Two of the three reports had a failing finding. Findings are added up per check, so the same
    // Fit finding, reported twice, makes 2, and the picture makes the 1 excepted. No reach finding
    // was ever reported, which leaves k:2 unmatched.
    EXPECT_EQ(out.str(),
              "check: 2 of 3 checks failed (2 findings failing, 1 excepted)\n"
              "check: exception k:2 matched nothing: reach * *\n");

    // A run whose findings were all excepted has not failed.
    runner::CheckLog excepted;
    excepted.setExceptions(*parsed);
    std::ostringstream quiet;
    EXPECT_EQ(excepted.report({first[0]}, "S", "line 1", true, quiet), 0u);
    EXPECT_FALSE(excepted.failed());
}

}  // namespace
