#pragma once
// The screen check: what a finger and an eye meet on the screen now (the
// runner's `check` line, and `--check` after every step). Each rule names
// the views that break it:
//
//   reach     a control that takes taps (any enabled ui::Control, a chrome
//             button, a view with a tap recogniser, a selectable row) does
//             not take a tap at its centre: another view lies over it
//             (a backdrop over the whole window under a sheet's or
//             popover's box, or that box, or a pane laid on the dimmed
//             backdrop that closes it, is no fault while a tap beside the
//             box or pane reaches the backdrop), or a view holding it keeps
//             the tap
//             (one that only ends typing swallows the first tap)
//   front     a screen, sheet, popover or alert shown in answer to the
//             user is not in front: a view of what it was shown from, or
//             of its window's root screen, is drawn over it or takes its
//             buttons' taps
//   dialogs   two dialogs on screen at once (alerts, action sheets, dimmed
//             views over most of their window holding controls)
//   size      such a control has no size, or a picture-only button draws
//             its picture at no size
//   outside   such a control lies outside the screen, its window or a view
//             that clips it (cut, or wholly out beside a parent that shows),
//             where no scroll view holding it brings it into view; or a
//             map's pin is cut by the map's edge at a framing the screen
//             chose (not one the user panned or pinched to)
//   picture   a picture asked for by name that the bundle lacks
//             (core::Bundle::missedImages; each name once, at the first
//             check after it was missed)
//   fit       a text does not fit its label (cut or ellipsised by the
//             label's own frame), unless the label says it may shorten
//             content (ui::LabelFit) and is cut at its end, not at its
//             start or in its middle; or a view holding it below its
//             scroll view (a row) clips its lines; bar titles and buttons
//             included
//   overlap   two texts overlap where they are drawn, or a picture's
//             opaque part is drawn over a text (not one of a layer over
//             the screen, of a loading indicator, or an omission mark at
//             the cut end of a text that may shorten its content), or a
//             text over a part of a picture drawn before it (one behind
//             all of the text is what it is written on); pictures drawn
//             by a view's layers count; a mark of a plate behind all of a
//             text under its glyphs too (an icon on a header's plain
//             ground); fields' placeholders and texts and text views'
//             texts are texts here and for fit; the status bar's clock is
//             a text that takes the status bar's whole strip
//   language  Han characters in the English interface that did not come
//             from the service or the user (or that the service gave in
//             English too), or in the Chinese interface a text of the
//             English strings, or English words around content that neither
//             the content nor the Chinese strings hold
//   last-row  at its largest offset the last row of a list stays below
//             what shows of it (out of the window, under a bar)
//   loading   a loading indicator still turns with no request running,
//             a few seconds on
//   contrast  a text, or a picture's opaque pixels, in (nearly) the colour
//             drawn behind it, or a text of (nearly) its lightness (a fill, or a picture of one colour behind
//             all of it: a bar's, a placeholder); the clock included
//   edge      a text whose glyphs start or end within 2 pt of the side of
//             the nearest view holding it that shows as a box (a fill
//             unlike what lies behind, a background picture, a border; the
//             window at last), while a text in that box or one alike beside
//             it keeps a margin there
//   blank     a control that takes taps shows nothing the eye tells from
//             what lies under it: no text, no picture, no fill or drawing
//             of its own, and no text or picture lying mostly within it
//   anchor    a popover or a sheet's box lies within 5 pt of its window's
//             edge; or one a tap opened has no arrow, its arrow's tip
//             lies outside the control tapped, or it covers that control
//             or a text of its row (the tile or row holding it)
//   count     a list's header (the bar's title over it, a section's
//             header, a text just above it) states a count its list
//             denies: more rows than the count, or fewer once the list is
//             wholly loaded (nothing loads and it scrolls no further); a
//             heading that moved over the entries it agreed with waits
//             for the list read again (a row acted on, kept in place)
//
// What the eye cannot see is not judged: a view covered by an opaque one
// drawn after it (a pushed screen, an alert's window, the keyboard), or
// scrolled out of view; but what was shown in answer to the user is
// judged by front whatever covers it. Views are named by class, path (as `tree` prints
// it) and text.
//
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {
class View;
}  // namespace ui

namespace runner {

// Whether a web view in `view`'s tree, hidden ones too, is loading a page
// (what a finger and the check wait for).
bool pageLoadsIn(const std::shared_ptr<ui::View>& view);

class BoxOpeners;
class ContentRecord;
class CountMemory;
class Scene;

enum class CheckRule {
    Reach,
    Front,
    Dialogs,
    Size,
    Outside,
    Picture,
    Fit,
    Overlap,
    Language,
    LastRow,
    Loading,
    Contrast,
    Edge,
    Blank,
    Anchor,
    Count,
};
std::string_view ruleName(CheckRule rule);
std::optional<CheckRule> ruleNamed(std::string_view name);

struct CheckFinding {
    CheckRule rule = CheckRule::Reach;
    // The class name of the front screen.
    std::string screen;
    // The view: class, path and text (a missing picture has no view: its
    // name is the text).
    std::string viewClass, path, text;
    // The other view it concerns (what lies over it, the text it overlaps).
    std::string otherClass, otherPath, otherText;
    std::string problem;
};
// One line: rule, view, what is wrong.
std::string describeFinding(const CheckFinding& finding);

// A finding about one view of the scene (class, path and text filled in).
CheckFinding findingAbout(CheckRule rule, const std::shared_ptr<ui::View>& view, std::string problem);
void setOther(CheckFinding& finding, const std::shared_ptr<ui::View>& other);

// The controller whose screen is in front (presented ones over their
// presenters, a stack's top, a tab frame's tab), or nullptr.
std::string frontScreenName();

class ScreenCheck {
public:
    ScreenCheck();
    ~ScreenCheck();
    ScreenCheck(const ScreenCheck&) = delete;
    ScreenCheck& operator=(const ScreenCheck&) = delete;

    // The texts the service answered and the user typed (content, not
    // interface text); the session feeds it.
    ContentRecord& content() { return *content_; }
    // A tap the runner is about to make at `point` (screen coordinates) on
    // `taker`: what opens a box there is what the box must point at.
    void noteTap(gfx::Point point, const std::shared_ptr<ui::View>& taker);
    // Seconds a loading indicator may turn with no request running.
    double loadingGrace = 3;

    // Examines the screen now. While an indicator turns with no request
    // running, it first lets the main loop run until the grace has passed
    // since it was first seen so (or the indicator stopped).
    std::vector<CheckFinding> examine();

private:
    void waitForIndicators();
    std::unique_ptr<ContentRecord> content_;
    std::unique_ptr<BoxOpeners> openers_;
    std::unique_ptr<CountMemory> counts_;
    size_t picturesReported_ = 0;
    // Indicators seen turning with no request running, and since when.
    std::map<const ui::View*, std::pair<std::weak_ptr<ui::View>, double>> idleSince_;
};

}  // namespace runner
