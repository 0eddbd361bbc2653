#pragma once
// The rules of the screen check (ScreenCheck.h), each over a scene of the
// screen, adding what it finds. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "tools/roamlight/ScreenCheck.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace runner {

class ContentRecord;
class Scene;

// reach, size, outside (ScreenCheckTouch.cpp).
void checkTouches(const Scene& scene, std::vector<CheckFinding>& findings);
// front, dialogs (ScreenCheckFront.cpp).
void checkPresented(const Scene& scene, std::vector<CheckFinding>& findings);
// fit, overlap (ScreenCheckText.cpp).
void checkTexts(const Scene& scene, std::vector<CheckFinding>& findings);
// edge (ScreenCheckEdge.cpp).
void checkEdges(const Scene& scene, std::vector<CheckFinding>& findings);
// contrast (ScreenCheckText.cpp).
void checkColours(const Scene& scene, std::vector<CheckFinding>& findings);
// last-row (ScreenCheckLists.cpp).
void checkLists(const Scene& scene, std::vector<CheckFinding>& findings);
// language (ScreenLanguage.cpp).
void checkLanguage(const Scene& scene, const ContentRecord& content, std::vector<CheckFinding>& findings);
// blank (ScreenCheckBlank.cpp).
void checkBlanks(const Scene& scene, std::vector<CheckFinding>& findings);

// What each heading stating a count said over its list at the last look.
// A heading that moves while its list keeps the very entries it agreed
// with has followed the user's act on a row the list keeps in place (an
// unfollowed user left there to follow again): not judged until the list
// is read again.
class CountMemory {
public:
    // Whether a heading stating `count` over `entries` of `list` is judged
    // now; remembers what it said.
    [[nodiscard]] bool judges(const std::shared_ptr<ui::View>& heading, const ui::View* list, int count, int entries);

private:
    struct Said {
        std::weak_ptr<ui::View> heading;
        const ui::View* list = nullptr;
        int count = 0;
        int entries = 0;
        bool inPlace = false;
    };
    std::map<const ui::View*, Said> said_;
};
// count (ScreenCheckCount.cpp).
void checkCounts(const Scene& scene, CountMemory& memory, std::vector<CheckFinding>& findings);

// A tap of the runner: where (screen coordinates) and the view that took
// it; when it fell in a list's row, the list, the row (its section and
// index) and the tap's place in the row, so the row is found wherever the
// list moved it or whichever view shows it now.
struct TapMark {
    gfx::Point point;
    std::weak_ptr<ui::View> view;
    std::weak_ptr<ui::View> list;
    int section = -1;
    int row = -1;
    gfx::Point inRow;
};

// Which tap opened each box shown from a rectangle (a popover, a tablet
// action sheet): the last tap before it appeared; a box that appeared with
// no tap since the last look (or the tap before) has none.
class BoxOpeners {
public:
    void noteTap(gfx::Point point, const std::shared_ptr<ui::View>& taker);
    // Brings the record up to the boxes shown now (each look).
    void update();
    const TapMark* openerOf(const ui::View* box) const;

private:
    struct Opened {
        std::weak_ptr<ui::View> box;
        std::optional<TapMark> by;
    };
    std::optional<TapMark> last_;
    bool tapped_ = false;  // since the last update
    std::map<const ui::View*, Opened> opened_;
};
// anchor (ScreenCheckAnchor.cpp).
void checkAnchors(const Scene& scene, const BoxOpeners& openers, std::vector<CheckFinding>& findings);

// A text the eye sees (a label's, a button's title, a field's text or
// placeholder, a text view's): its node, the box its glyphs take on the
// screen, and whether all of it shows (not cut by its frame nor clipped).
struct SeenText {
    int node = 0;
    gfx::Rect ink;
    bool whole = true;
};
std::vector<SeenText> seenTexts(const Scene& scene);

// A rectangle's area (0 for an empty or negative one), and a size as "WxH".
double rectArea(const gfx::Rect& rect);
std::string sizeWords(double width, double height);

// The other view of a finding, as its own view is written.
std::string describeOther(const CheckFinding& finding);

// Whether the node is meant to take taps: an enabled control, a chrome
// button, a view with a tap recogniser, a row of a list that selects.
bool takesTaps(const Scene& scene, int index);

// Whether `over` lies in a section header or footer a list pins over the
// rows that scroll under it, and `under` in one of that list's rows.
bool pinnedOverRow(const Scene& scene, int over, int under);

// Whether `taker`, which a touch in `window` reached, lies over the whole
// window: the catcher of a sheet, popover or hint shown modally over it.
bool catchesWholeWindow(const std::shared_ptr<ui::Window>& window, const std::shared_ptr<ui::View>& taker);

// Whether the view is a loading indicator that turns, and whether the node
// is or lies in one (drawn over a screen on purpose while it loads).
bool turnsAsLoading(const std::shared_ptr<ui::View>& view);
bool withinLoadingIndicator(const Scene& scene, int node);

// Whether the eye sees anything of the node now: something of it shows and
// no opaque view drawn later covers it.
bool eyeSees(const Scene& scene, int node);

}  // namespace runner
