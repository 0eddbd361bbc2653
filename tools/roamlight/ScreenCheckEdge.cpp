// The check's rule for a text on its container's edge: edge.
#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A text whose glyphs come this close to its container's side sits on it.
constexpr double kOnEdge = 2.25;
// A text this far from that side keeps a margin.
constexpr double kMargin = 4;
// A fill whose channels differ from what lies behind by less than this
// shows no box (a button of the page's own colour).
constexpr double kUnseenFill = 0.03;

// Where the node shows itself as a box to the eye, in screen coordinates:
// a fill unlike what lies behind it, a picture drawn over all of it (a
// button's background, only where it is drawn), a border; none otherwise.
std::optional<gfx::Rect> boxOf(const Scene& scene, int index) {
    const auto& node = scene.nodes()[static_cast<size_t>(index)];
    const auto& view = *node.view;
    if (node.parent < 0) return node.rect;
    if (const auto layer = view.layer(); layer->borderWidth > 0 && layer->borderColor.a() * node.alpha > 0.3)
        return node.rect;
    if (auto button = dynamic_cast<const ui::Button*>(&view); button && button->currentBackgroundImage())
        return screenRectOf(view, button->backgroundRectForBounds(view.bounds()));
    if (auto image = dynamic_cast<const ui::ImageView*>(&view); image && image->displayedImage())
        return screenRectOf(view, gfx::rectForContentMode(image->contentMode(), ui::imageSize(image->displayedImage()),
                                                          view.bounds().standardized()))
            .intersection(node.rect);
    if (view.layer()->contents) return node.rect;
    if (auto field = dynamic_cast<const ui::TextField*>(&view);
        field && (field->background || field->borderStyle != ui::TextBorderStyle::None))
        return node.rect;
    const auto fill = scene.fillOf(index);
    if (!fill || fill->a() < Scene::kBackingOpacity) return std::nullopt;
    const Backdrop behind = scene.backdropAt(index, node.shown, false);
    if (behind.kind == Backdrop::Kind::Colour) {
        const double a = fill->a();
        const gfx::Color drawn = gfx::Color::colorWithRed(fill->r() * a + behind.colour.r() * (1 - a),
                                                          fill->g() * a + behind.colour.g() * (1 - a),
                                                          fill->b() * a + behind.colour.b() * (1 - a));
        const gfx::Color& under = behind.colour;
        if (std::max({std::abs(drawn.r() - under.r()), std::abs(drawn.g() - under.g()), std::abs(drawn.b() - under.b())}) <
            kUnseenFill)
            return std::nullopt;
    }
    return node.rect;
}

struct Held {
    int container = -1;
    gfx::Rect box;
};

// The nearest view holding the text that the eye sees as a box (the text's
// own view first: a label with a fill of its own); the window at last.
Held containerOf(const Scene& scene, int node) {
    for (int k = node; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (auto box = boxOf(scene, k)) return {k, *box};
    return {};
}

// Containers alike: the same view, or views of one class and width side
// by side under one parent (the buttons of a row, the tabs of a bar).
bool alike(const Scene& scene, int a, int b) {
    if (a == b) return true;
    const auto& na = scene.nodes()[static_cast<size_t>(a)];
    const auto& nb = scene.nodes()[static_cast<size_t>(b)];
    return na.parent >= 0 && na.parent == nb.parent && na.view->className() == nb.view->className() &&
           std::abs(na.rect.width() - nb.rect.width()) < 0.5;
}

enum class Side { Start, End };

double gapAt(Side side, const gfx::Rect& ink, const gfx::Rect& box) {
    return side == Side::Start ? ink.minX() - box.minX() : box.maxX() - ink.maxX();
}

}  // namespace

void checkEdges(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    struct Placed {
        SeenText text;
        Held held;
    };
    std::vector<Placed> placed;
    for (const auto& text : seenTexts(scene)) placed.push_back({text, containerOf(scene, text.node)});
    for (const auto& [text, held] : placed) {
        // A text cut or clipped is fit's or a scroll position's.
        if (!text.whole || held.container < 0) continue;
        // The side of the box must show to be met.
        const auto& box = nodes[static_cast<size_t>(held.container)];
        for (Side side : {Side::Start, Side::End}) {
            const double gap = gapAt(side, text.ink, held.box);
            const double sideX = side == Side::Start ? held.box.minX() : held.box.maxX();
            if (gap > kOnEdge || sideX < box.shown.minX() - 0.5 || sideX > box.shown.maxX() + 0.5) continue;
            // Its siblings show the margin the container means to keep.
            const auto sibling = std::find_if(placed.begin(), placed.end(), [&](const Placed& other) {
                return other.text.node != text.node && other.held.container >= 0 &&
                       alike(scene, other.held.container, held.container) &&
                       gapAt(side, other.text.ink, other.held.box) >= kMargin;
            });
            if (sibling == placed.end()) continue;
            auto finding = findingAbout(
                CheckRule::Edge, nodes[static_cast<size_t>(text.node)].view,
                core::format("its text %@ %g pt from the %@ edge of %@, where %@ keeps %g pt",
                             side == Side::Start ? "starts" : "ends", std::round(gap * 10) / 10,
                             side == Side::Start ? "left" : "right",
                             describeView(nodes[static_cast<size_t>(held.container)].view),
                             describeView(nodes[static_cast<size_t>(sibling->text.node)].view),
                             std::round(gapAt(side, sibling->text.ink, sibling->held.box))));
            setOther(finding, nodes[static_cast<size_t>(held.container)].view);
            findings.push_back(std::move(finding));
        }
    }
}

}  // namespace runner
