#pragma once
// Named exceptions of the screen check, and the check's report over a run.
//
// An exceptions file (--check-exceptions FILE) lists the findings a run
// lets through until the issues that remove them land, one a line:
//
//   RULE  SCREEN  VIEW   # why, and the issue that removes it
//
//   RULE    a rule name (reach, front, dialogs, size, outside, picture,
//           fit, overlap, language, last-row, loading, contrast, edge,
//           blank, anchor, count) or * for any
//   SCREEN  the class name of the front screen, as the check prints it, or *
//   VIEW    a view's class, a quoted text pattern, or both (class first);
//           * alone is any view. In a pattern * stands for any run of
//           characters; \" and \\ for a quote and a backslash. A finding
//           about two views (overlap, reach, front, dialogs) matches through
//           either. A
//           missing picture is matched by its name as the text.
//
// Every exception says why in its comment. Blank lines and lines that are
// only a comment are skipped. For example:
//
//   reach    RLUserViewController  Button "avatar"  # issue 97: the ring lies over the avatar
//   picture  *                     "poicell_*"      # issue 98: the row icons are not drawn yet
//   fit      *                     Label "Rail j*"  # issue 99
//
// A finding an exception matches is printed as excepted and does not fail
// the run; an exception that matched nothing by the end of the run is
// printed then, so the list can shrink.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "tools/roamlight/ScreenCheck.h"

namespace runner {

struct CheckException {
    std::optional<CheckRule> rule;  // nullopt: any
    std::string screen;             // "*": any
    std::string viewClass;          // "": any
    std::optional<std::string> textPattern;
    std::string source;  // "FILE:LINE"
    std::string line;    // as written, without its comment
    std::string reason;
};

// Errors name the file and line.
core::Result<std::vector<CheckException>> parseCheckExceptions(const std::string& text, const std::string& fileName);
core::Result<std::vector<CheckException>> readCheckExceptions(const std::filesystem::path& path);
bool exceptionMatches(const CheckException& exception, const CheckFinding& finding);
// A text against a pattern where * stands for any run of characters.
bool textMatchesPattern(const std::string& text, const std::string& pattern);

// What the checks of one run found, and how it ends.
class CheckLog {
public:
    void setExceptions(std::vector<CheckException> exceptions) { exceptions_ = std::move(exceptions); }

    // Prints one check's findings under a head naming `when` and the front
    // screen. Findings printed before in this run are only counted unless
    // `all`. Answers how many fail the run.
    size_t report(const std::vector<CheckFinding>& findings, const std::string& screen, const std::string& when,
                  bool all, std::ostream& out);
    // Whether a finding failed the run.
    bool failed() const { return failing_ > 0; }
    // The run's count, and the exceptions that matched nothing.
    void summarize(std::ostream& out) const;

private:
    std::vector<CheckException> exceptions_;
    std::vector<size_t> matched_;  // per exception
    std::set<std::string> printed_;
    size_t checks_ = 0, failingChecks_ = 0, failing_ = 0, excepted_ = 0;
};

}  // namespace runner
