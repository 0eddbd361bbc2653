// The check's rule for controls the eye cannot find: blank.
#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A view taking taps over this share of its window or more is a backdrop
// (a catcher that ends typing or closes a pane), not a control to find.
constexpr double kBackdropShare = 0.25;
// What the control shows of other views: a text over this share of it (or
// lying this much inside it), a picture or a filled box lying this much
// inside it (a clear button laid over its icon, its words, a placeholder).
// A larger picture under it is what it lies on (a map), not what it shows.
constexpr double kTextShareOfControl = 0.25;
constexpr double kOwnShare = 0.5;
// A fill this opaque at least draws a box the eye finds.
constexpr double kBoxFill = 0.15;
// A drawn pixel the eye tells from what lies under it: this opaque, and
// this far from the colour under it in one channel at least.
constexpr double kSeenAlpha = 0.2;
constexpr double kSeenDifference = 0.08;
// Fewer such pixels than this are a speck, not something to tap.
constexpr int kSeenPixels = 4;

bool showsTextOrPicture(const Scene& scene, int k) {
    return !shownText(scene.nodes()[static_cast<size_t>(k)].view).empty() || scene.drawsPicture(k);
}

bool isAncestor(const Scene& scene, int ancestor, int node) {
    for (int k = scene.nodes()[static_cast<size_t>(node)].parent; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (k == ancestor) return true;
    return false;
}

// A box filled in a colour apart from what lies under it.
bool drawsABox(const Scene& scene, int k) {
    const auto fill = scene.fillOf(k);
    if (!fill || fill->a() < kBoxFill) return false;
    const Backdrop under = scene.backdropAt(k, scene.nodes()[static_cast<size_t>(k)].rect, false);
    if (under.kind != Backdrop::Kind::Colour) return true;
    const gfx::Color& c = under.colour;
    return std::max({std::abs(fill->r() - c.r()), std::abs(fill->g() - c.g()), std::abs(fill->b() - c.b())}) *
               fill->a() >=
           kSeenDifference;
}

// A text, picture or box of another view at the control's place, under or
// over it: the control is its tap target. One hidden by what also hides a
// part of the control counts (a pill under a list's floating header, the
// invisible button that widens it peeking out below).
bool showsThroughIt(const Scene& scene, int control) {
    const auto& nodes = scene.nodes();
    const auto& node = nodes[static_cast<size_t>(control)];
    const bool controlPartlyHidden = scene.partlyCoveredFor(control);
    const double area = rectArea(node.rect);
    for (size_t j = 0; j < nodes.size(); ++j) {
        const int k = static_cast<int>(j);
        if (nodes[j].window != node.window || scene.isWithin(k, control) || isAncestor(scene, k, control)) continue;
        const double own = rectArea(nodes[j].rect);
        const double shared = rectArea(nodes[j].rect.intersection(node.rect));
        if (own <= 0 || shared <= 0) continue;
        const bool text = !shownText(nodes[j].view).empty();
        const bool inside = shared >= own * kOwnShare;
        if (!(text && shared >= area * kTextShareOfControl) && !(inside && (text || scene.drawsPicture(k) || drawsABox(scene, k))))
            continue;
        if (!scene.coveredFor(k) || controlPartlyHidden) return true;
    }
    return false;
}

// Whether drawing the control and what it holds leaves a mark the eye
// tells from what lies under it (a fill, a border, a view's own drawing).
bool drawsAMark(const Scene& scene, int control) {
    const auto& node = scene.nodes()[static_cast<size_t>(control)];
    const auto& view = node.view;
    const gfx::Rect bounds = view->bounds().standardized();
    gfx::Canvas canvas(bounds.size, 1.0);
    if (!canvas.valid()) return false;
    ui::renderInContext(view, canvas);
    const gfx::Image image = canvas.image();
    const Backdrop under = scene.backdropAt(control, node.shown.isEmpty() ? node.rect : node.shown, false);
    // Its ancestors' opacity applies too (its own is drawn).
    const double inherited = view->alpha() > 0.01 ? node.alpha / view->alpha() : 0;
    // All of it counts, also what is scrolled out of view (a row half
    // under a bar shows what the rest of it holds).
    const int x0 = 0, y0 = 0, x1 = image.pixelWidth(), y1 = image.pixelHeight();
    int seen = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const gfx::RGBA p = image.pixel(x, y);
            const double a = p.a * inherited;
            if (a < kSeenAlpha) continue;
            if (under.kind == Backdrop::Kind::Colour) {
                const gfx::Color& c = under.colour;
                const double dr = std::abs((p.r - c.r()) * a), dg = std::abs((p.g - c.g()) * a),
                             db = std::abs((p.b - c.b()) * a);
                if (std::max({dr, dg, db}) < kSeenDifference) continue;
            }
            if (++seen >= kSeenPixels) return true;
        }
    return false;
}

}  // namespace

void checkBlanks(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!takesTaps(scene, index) || !eyeSees(scene, index)) continue;
        const auto& node = nodes[i];
        if (node.shown.width() < 1 || node.shown.height() < 1) continue;
        if (rectArea(node.shown) >= rectArea(node.window->frame()) * kBackdropShare) continue;
        bool shows = false;
        for (int k = index; k < node.end && !shows; ++k) shows = showsTextOrPicture(scene, k);
        if (shows || showsThroughIt(scene, index) || drawsAMark(scene, index)) continue;
        findings.push_back(findingAbout(
            CheckRule::Blank, node.view,
            core::format("it takes taps but shows nothing on its %@: no picture, no text, no fill apart from what "
                         "lies under it",
                         sizeWords(node.shown.width(), node.shown.height()))));
    }
}

}  // namespace runner
