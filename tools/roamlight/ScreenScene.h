#pragma once
// What the screen shows, as the screen check sees it: every shown view of
// the shown windows in the order they are drawn (windows back to front,
// each view before its subviews, subviews by z-position then index), with
// its rectangle on the screen, the part of it that shows (inside the
// screen, its window and every view that clips it), its opacity with its
// ancestors', whether touches reach it, and the scroll view that moves it.
// It answers what the eye meets: whether an opaque view drawn later covers
// a view (a pushed or presented screen, an alert, the keyboard), and the
// colour drawn behind a part of a view. The status bar's clock is a text
// of the scene like any other (a StatusBarClock over the windows under the
// status bar's level).
//
// A snapshot: views that change afterwards are not followed. Main thread
// only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace ui {
class View;
class Window;
}  // namespace ui

namespace runner {

struct SceneNode {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::Window> window;
    int parent = -1;  // node index; -1 for a window
    int end = 0;      // one past the last node of its subtree
    gfx::Rect rect;   // its bounds on the screen (the bounding box when turned)
    gfx::Rect shown;  // the part of rect that shows
    // What it draws on the screen: what shows of it, and of a bar the strip
    // it reaches up behind the status bar.
    gfx::Rect drawn;
    // The part that shows within the innermost scroll view holding it (the
    // clipping of views between the two): what no scrolling brings back.
    gfx::Rect fixedShown;
    double alpha = 1;          // with its ancestors'
    bool interactive = false;  // it and every ancestor take touches
    int scroller = -1;         // the innermost scroll view holding it
};

// A colour drawn behind a point, or why none can be told.
struct Backdrop {
    enum class Kind { Colour, Picture, Unknown };
    Kind kind = Kind::Unknown;
    gfx::Color colour;
};

class Scene {
public:
    // The shown windows of the application, and the keyboard when it is up.
    static Scene capture();
    // The views under these windows alone (tests).
    static Scene of(const std::vector<std::shared_ptr<ui::Window>>& windows);

    const std::vector<SceneNode>& nodes() const { return nodes_; }
    // The node of a view; -1 when it is not in the scene.
    int indexOf(const ui::View* view) const;
    // Whether `node` lies inside the subtree of `ancestor` (or is it).
    bool isWithin(int node, int ancestor) const;

    // Whether what shows of the node is covered by an opaque view drawn
    // after it (or the keyboard); a node that shows nothing is judged by
    // its rectangle on the screen.
    bool coveredFor(int node) const;
    // Whether an opaque view drawn after `node` (or the keyboard) lies over
    // a part of what shows of it, more than a hair's breadth.
    bool partlyCoveredFor(int node) const;
    // Whether a view drawn after `lower` (and its subviews) and no later
    // than `upper` lies behind all of `area` (screen coordinates) opaquely
    // enough to hide what is under it: a fill of kBackingOpacity or more, or
    // a picture.
    bool backedBetween(int lower, int upper, const gfx::Rect& area) const;
    static constexpr double kBackingOpacity = 0.5;
    // What is drawn behind `area` (screen coordinates) before `node`'s
    // content: its own background and those drawn before it at the area's
    // centre, composed down to the first opaque one. A picture on the way
    // (a bar's, a placeholder's) counts by its colour where it is opaque
    // and of one colour over the whole area; any other makes it unknown.
    Backdrop backdropAt(int node, const gfx::Rect& area, bool ownBackground = true) const;
    // The fill a node draws (its background, a bar's own look), with its opacity.
    std::optional<gfx::Color> fillOf(int node) const;
    // Whether a node draws a picture or its own look behind what lies on it.
    bool drawsPicture(int node) const;

    // The node of the status bar's clock (-1 while the status bar is
    // hidden), and the strip of the screen the status bar takes: the
    // clock's, so a text of the screen there meets it.
    int clockNode() const { return clock_; }
    gfx::Rect statusBarStrip() const { return statusBar_; }

    gfx::Rect screenBounds() const { return screen_; }
    // The keyboard's frame on the screen; empty while it is down.
    gfx::Rect keyboardFrame() const { return keyboard_; }

private:
    struct Cover {
        gfx::Rect rect;
        int order = 0;  // drawn after the nodes before this index
    };
    void addClock();
    // The colour of the picture a node draws over all of `area`, when it is
    // opaque and of one colour there.
    std::optional<gfx::Color> pictureColourOver(int node, const gfx::Rect& area) const;
    void add(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window, int parent,
             const gfx::Rect& clip, const gfx::Rect& fixedClip);

    std::vector<SceneNode> nodes_;
    std::vector<Cover> covers_;
    gfx::Rect screen_;
    gfx::Rect keyboard_;
    int clock_ = -1;
    gfx::Rect statusBar_;
};

// Where a point `t` along a drawn length `d` falls in a picture `w` long
// whose first `a` and last `b` points keep their size (a stretchable one).
double sourceAlong(double t, double d, double w, double a, double b);

// A view's point in screen coordinates (windows are placed by their frames).
gfx::Point screenPointOf(const ui::View& view, gfx::Point point);
// A rectangle of a view in screen coordinates (its bounding box).
gfx::Rect screenRectOf(const ui::View& view, const gfx::Rect& rect);

}  // namespace runner
