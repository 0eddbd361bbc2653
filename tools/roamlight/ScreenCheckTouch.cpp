// The check's rules for what a finger meets: reach, size, outside.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Format.h"
#include "platform/geo/TileMapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// Less than this much cut off a control is a rounding, not a fault.
constexpr double kCutTolerance = 2;
// A view lying over a control with at least this much fill, over a good
// part of its window, is a panel shown over it on purpose (a dimmed sheet,
// an overlay), not something in its way (a ring drawn over a picture).
constexpr double kPanelFill = 0.15;
constexpr double kPanelShareOfWindow = 0.25;
// A pane a backdrop closes is at least a finger wide and high.
constexpr double kPaneSide = 44;

template <class T>
std::shared_ptr<T> ancestorOfKind(const Scene& scene, int index) {
    for (int p = scene.nodes()[static_cast<size_t>(index)].parent; p >= 0; p = scene.nodes()[static_cast<size_t>(p)].parent)
        if (auto found = std::dynamic_pointer_cast<T>(scene.nodes()[static_cast<size_t>(p)].view)) return found;
    return nullptr;
}

bool hasTapRecognizer(const ui::View& view) {
    for (const auto& recognizer : view.gestureRecognizers())
        if (recognizer->enabled && dynamic_cast<const ui::TapGestureRecognizer*>(recognizer.get())) return true;
    return false;
}

}  // namespace

bool takesTaps(const Scene& scene, int index) {
    const auto& node = scene.nodes()[static_cast<size_t>(index)];
    if (!node.interactive || node.parent < 0) return false;
    const auto& view = node.view;
    if (auto control = std::dynamic_pointer_cast<ui::Control>(view)) return control->isEnabled();
    if (auto chrome = std::dynamic_pointer_cast<ui::ChromeButton>(view)) return chrome->enabled && chrome->action;
    if (hasTapRecognizer(*view)) return true;
    if (auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(view)) {
        auto table = ancestorOfKind<ui::TableView>(scene, index);
        return table && table->allowsSelection && cell->selectionStyle != ui::TableViewCellSelectionStyle::None;
    }
    if (std::dynamic_pointer_cast<ui::CollectionViewCell>(view)) {
        auto list = ancestorOfKind<ui::CollectionView>(scene, index);
        return list && list->allowsSelection;
    }
    return false;
}

namespace {

// The innermost view that clips `rect` (screen coordinates) on the way up
// from the node, or the screen.
std::string clipperOf(const Scene& scene, int index, const gfx::Rect& rect) {
    const auto& nodes = scene.nodes();
    for (int p = nodes[static_cast<size_t>(index)].parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent) {
        const auto& up = nodes[static_cast<size_t>(p)];
        bool clips = up.parent < 0 || up.view->clipsToBounds() || std::dynamic_pointer_cast<ui::ScrollView>(up.view);
        if (clips && up.rect.intersection(rect) != rect) return describeView(up.view);
    }
    return "the screen";
}

// How much of [lo, hi) can show in the viewport [vlo, vhi) when the content
// moves back by any delta in [dmin, dmax].
double mostShown(double lo, double hi, double vlo, double vhi, double dmin, double dmax) {
    double best = 0;
    for (double d : {dmin, dmax, hi - vhi, lo - vlo}) {
        d = std::clamp(d, dmin, dmax);
        best = std::max(best, std::min(hi - d, vhi) - std::max(lo - d, vlo));
    }
    return best;
}

void checkOutside(const Scene& scene, int index, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    const auto& node = nodes[static_cast<size_t>(index)];
    const gfx::Rect rect = node.rect.standardized();
    auto cutWords = [&](const gfx::Rect& shown) {
        if (shown.isEmpty()) return std::string("lies wholly outside ") + clipperOf(scene, index, rect);
        return core::format("is cut to %@ of %@ by %@", sizeWords(shown.width(), shown.height()),
                            sizeWords(rect.width(), rect.height()), clipperOf(scene, index, rect));
    };
    auto isCut = [&](const gfx::Rect& shown) {
        return shown.isEmpty() || rect.width() - shown.width() > kCutTolerance ||
               rect.height() - shown.height() > kCutTolerance;
    };
    if (node.scroller < 0) {
        if (isCut(node.shown)) findings.push_back(findingAbout(CheckRule::Outside, node.view, cutWords(node.shown)));
        return;
    }
    // Views inside the scroll view clip it wherever it scrolls.
    if (isCut(node.fixedShown)) {
        findings.push_back(findingAbout(CheckRule::Outside, node.view, cutWords(node.fixedShown)));
        return;
    }
    const auto& holder = nodes[static_cast<size_t>(node.scroller)];
    auto scroll = std::static_pointer_cast<ui::ScrollView>(holder.view);
    if (holder.shown.isEmpty()) return;
    const gfx::Point offset = scroll->contentOffset(), lo = scroll->minimumContentOffset(),
                     hi = scroll->maximumContentOffset();
    double w = mostShown(rect.minX(), rect.maxX(), holder.shown.minX(), holder.shown.maxX(), std::min(0.0, lo.x - offset.x),
                         std::max(0.0, hi.x - offset.x));
    double h = mostShown(rect.minY(), rect.maxY(), holder.shown.minY(), holder.shown.maxY(), std::min(0.0, lo.y - offset.y),
                         std::max(0.0, hi.y - offset.y));
    const std::string where = describeView(scroll);
    if (w <= 0 || h <= 0) {
        findings.push_back(findingAbout(CheckRule::Outside, node.view, "lies beyond what " + where + " scrolls to"));
    } else if (w < std::min(rect.width(), holder.shown.width()) - kCutTolerance ||
               h < std::min(rect.height(), holder.shown.height()) - kCutTolerance) {
        findings.push_back(findingAbout(
            CheckRule::Outside, node.view,
            core::format("shows at most %@ of %@ wherever %@ scrolls", sizeWords(w, h),
                         sizeWords(rect.width(), rect.height()), where)));
    }
}

// A picture-only button whose picture is drawn at no size.
std::optional<gfx::Rect> emptyPicture(const std::shared_ptr<ui::View>& view) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view);
    if (!button || !button->currentImage() || button->currentBackgroundImage()) return std::nullopt;
    if (!button->currentTitle().value_or("").empty() || button->currentAttributedTitle()) return std::nullopt;
    gfx::Rect drawn = button->imageView()->bounds();
    if (drawn.width() > 0.5 && drawn.height() > 0.5) return std::nullopt;
    return drawn;
}

// Whether the views from the taker up to (not including) what it shares
// with the control include a panel filled over the whole control.
bool panelOver(const Scene& scene, int taker, int control) {
    const auto& nodes = scene.nodes();
    const auto& node = nodes[static_cast<size_t>(control)];
    const double window = rectArea(node.window->frame());
    for (int k = taker; k >= 0 && !scene.isWithin(control, k); k = nodes[static_cast<size_t>(k)].parent) {
        const gfx::Rect panel = nodes[static_cast<size_t>(k)].shown;
        auto fill = scene.fillOf(k);
        if (fill && fill->a() >= kPanelFill && panel.intersection(node.shown) == node.shown &&
            rectArea(panel) >= window * kPanelShareOfWindow)
            return true;
    }
    return false;
}

// A smaller tap target laid over part of a larger one (a photo's button
// over its row's): each takes its own taps.
bool layeredTarget(const Scene& scene, int taker, int control) {
    for (int k = taker; k >= 0 && !scene.isWithin(control, k); k = scene.nodes()[static_cast<size_t>(k)].parent) {
        if (!takesTaps(scene, k)) continue;
        const gfx::Rect shown = scene.nodes()[static_cast<size_t>(control)].shown;
        return scene.nodes()[static_cast<size_t>(k)].shown.intersection(shown) != shown;
    }
    return false;
}

// Where a finger meets the part of `outer` that `inner` leaves free: the
// middle of the widest strip beside it, or nothing when it covers all.
// What of a view the finger can meet: the keyboard takes what lies under it.
gfx::Rect aboveKeyboard(const Scene& scene, gfx::Rect r) {
    const gfx::Rect keyboard = scene.keyboardFrame();
    if (!keyboard.isEmpty() && keyboard.intersects(r)) r.size.height = std::max(0.0, keyboard.minY() - r.minY());
    return r;
}

std::optional<gfx::Point> besideOf(const gfx::Rect& outer, const gfx::Rect& inner) {
    const gfx::Rect strips[] = {
        {outer.minX(), outer.minY(), inner.minX() - outer.minX(), outer.height()},
        {inner.maxX(), outer.minY(), outer.maxX() - inner.maxX(), outer.height()},
        {outer.minX(), outer.minY(), outer.width(), inner.minY() - outer.minY()},
        {outer.minX(), inner.maxY(), outer.width(), outer.maxY() - inner.maxY()},
    };
    const gfx::Rect* widest = nullptr;
    for (const auto& strip : strips)
        if (strip.width() >= 1 && strip.height() >= 1 && (!widest || rectArea(strip) > rectArea(*widest)))
            widest = &strip;
    if (!widest) return std::nullopt;
    return gfx::Point{widest->midX(), widest->midY()};
}

// A dimming backdrop behind a pane or sheet laid on it (a tap on what shows
// of it closes them): a filled view taking taps by a recogniser alone, its
// centre under a filled panel drawn after it that lies inside it, and the
// finger still reaches it beside the panel. A clear view that catches taps,
// or a backdrop with nothing of it left to tap, stays a finding.
bool backdropUnderPanel(const Scene& scene, int taker, int control) {
    const auto& nodes = scene.nodes();
    const auto& node = nodes[static_cast<size_t>(control)];
    if (std::dynamic_pointer_cast<ui::Control>(node.view) || !hasTapRecognizer(*node.view)) return false;
    auto dim = scene.fillOf(control);
    if (!dim || dim->a() < kPanelFill) return false;
    const double window = rectArea(node.window->frame());
    for (int k = taker; k >= 0 && !scene.isWithin(control, k); k = nodes[static_cast<size_t>(k)].parent) {
        const gfx::Rect panel = nodes[static_cast<size_t>(k)].shown;
        auto fill = scene.fillOf(k);
        if (!fill || fill->a() < kPanelFill || rectArea(panel) < window * kPanelShareOfWindow) continue;
        if (panel.intersection(node.shown) != panel) continue;
        auto beside = besideOf(aboveKeyboard(scene, node.shown), panel);
        return beside && touchReaches(touchdownAt(*beside), node.view);
    }
    return false;
}

// The pane a view over the whole window holds up as its backdrop: a filled
// or pictured view at least a finger wide drawn on it (a sheet's or
// popover's box), beside which the finger still meets the backdrop, so
// that a tap there closes it; -1 when it has none (it only swallows taps).
int paneOnBackdrop(const Scene& scene, int backdrop) {
    const auto& nodes = scene.nodes();
    const auto& under = nodes[static_cast<size_t>(backdrop)];
    if (!catchesWholeWindow(under.window, under.view)) return -1;
    for (size_t k = static_cast<size_t>(backdrop) + 1; k < nodes.size() && nodes[k].window == under.window; ++k) {
        const gfx::Rect pane = nodes[k].shown;
        if (pane.width() < kPaneSide || pane.height() < kPaneSide) continue;
        if (under.shown.intersection(pane) != pane) continue;
        auto fill = scene.fillOf(static_cast<int>(k));
        if (!(fill && fill->a() >= kPanelFill) && !scene.drawsPicture(static_cast<int>(k))) continue;
        auto beside = besideOf(aboveKeyboard(scene, under.shown), pane);
        if (!beside) continue;
        return touchdownAt(*beside).view == under.view ? static_cast<int>(k) : -1;
    }
    return -1;
}

// Whether what takes the control's tap is a sheet or popover shown over it
// on a backdrop over the whole window: the backdrop, or the pane on it. A
// tap beside the pane closes it, as a tap beside any backdrop's pane does.
bool sheetOnBackdropOver(const Scene& scene, int taker, int control) {
    const auto& nodes = scene.nodes();
    for (int b = control + 1; b <= taker && b < static_cast<int>(nodes.size()); ++b) {
        if (scene.isWithin(b, control) || nodes[static_cast<size_t>(b)].window != nodes[static_cast<size_t>(taker)].window)
            continue;
        const int pane = paneOnBackdrop(scene, b);
        if (pane >= 0 && (b == taker || scene.isWithin(taker, pane))) return true;
    }
    return false;
}

template <class Cell>
int cellHolding(const Scene& scene, int index) {
    for (int k = index; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (std::dynamic_pointer_cast<Cell>(scene.nodes()[static_cast<size_t>(k)].view)) return k;
    return -1;
}

// Whether the node lies in a section header or footer of the list (they
// stay pinned while rows scroll under them).
bool inSectionView(const Scene& scene, int node, int list) {
    const auto& view = scene.nodes()[static_cast<size_t>(list)].view;
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) {
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (const auto& part : {table->headerViewForSection(s), table->footerViewForSection(s)})
                if (part && scene.isWithin(node, scene.indexOf(part.get()))) return true;
        return false;
    }
    for (int k = node; k > list; k = scene.nodes()[static_cast<size_t>(k)].parent) {
        const auto& v = scene.nodes()[static_cast<size_t>(k)].view;
        if (std::dynamic_pointer_cast<ui::CollectionReusableView>(v) && !std::dynamic_pointer_cast<ui::CollectionViewCell>(v))
            return true;
    }
    return false;
}

void checkReach(const Scene& scene, int index, std::vector<CheckFinding>& findings) {
    const auto& node = scene.nodes()[static_cast<size_t>(index)];
    const gfx::Rect b = node.view->bounds();
    const gfx::Point centre = screenPointOf(*node.view, {b.midX(), b.midY()});
    // A centre scrolled or cut out of view is for scrolling, or for the outside rule.
    if (!node.shown.contains(centre)) return;
    // Under the keyboard the finger meets the keyboard: a control there is
    // out of sight until the typing ends, as on a device.
    if (scene.keyboardFrame().contains(centre)) return;
    Touchdown touch = touchdownAt(centre);
    if (touchReaches(touch, node.view)) return;
    // A window in front (an alert, a sheet) holds the finger on purpose.
    if (touch.window && touch.window != node.window) return;
    if (!touch.view) {
        findings.push_back(findingAbout(CheckRule::Reach, node.view, "nothing takes a touch at its centre"));
        return;
    }
    const int taker = scene.indexOf(touch.view.get());
    // A view holding the control that keeps its tap (one that only ends
    // typing) swallows it, whatever else it does.
    if (taker >= 0 && scene.isWithin(index, taker)) {
        auto finding = findingAbout(CheckRule::Reach, node.view,
                                    describeView(touch.view) + " holds it and takes the tap at its centre");
        setOther(finding, touch.view);
        findings.push_back(std::move(finding));
        return;
    }
    // What lies outside its scroll view moves off it when the list scrolls.
    if (node.scroller >= 0 && !scene.isWithin(taker, node.scroller)) return;
    if (taker >= 0 && (sheetOnBackdropOver(scene, taker, index) || panelOver(scene, taker, index) ||
                       layeredTarget(scene, taker, index) || pinnedOverRow(scene, taker, index) ||
                       backdropUnderPanel(scene, taker, index)))
        return;
    auto finding = findingAbout(CheckRule::Reach, node.view, describeView(touch.view) + " lies over its centre");
    setOther(finding, touch.view);
    findings.push_back(std::move(finding));
}

// A map's pins cut by its edges where the screen framed it (on opening,
// after a reset): a pin half out of sight at the framing the user panned
// to is the user's doing.
void checkMapPins(const Scene& scene, int index, std::vector<CheckFinding>& findings) {
    const auto& node = scene.nodes()[static_cast<size_t>(index)];
    auto map = std::dynamic_pointer_cast<geo::TileMapView>(node.view);
    if (!map || map->framedByUser() || node.shown.isEmpty() || scene.coveredFor(index)) return;
    for (const auto& annotation : map->annotations()) {
        auto pin = map->layerForAnnotation(annotation);
        if (!pin || !pin->contents || pin->hidden || pin->opacity <= 0.01 || pin->superlayer() != map->layer()) continue;
        const gfx::Rect drawn = screenRectOf(*map, pin->frame().standardized());
        const gfx::Rect seen = drawn.intersection(node.shown);
        if (seen.isEmpty() || (drawn.width() - seen.width() <= kCutTolerance && drawn.height() - seen.height() <= kCutTolerance))
            continue;
        const std::string name = annotation->title().empty() ? std::string("a pin") : "the pin " + quotedText(annotation->title());
        findings.push_back(findingAbout(
            CheckRule::Outside, map,
            core::format("%@ is cut by its edge at the framing the screen chose: %@ of its %@ show", name,
                         sizeWords(seen.width(), seen.height()), sizeWords(drawn.width(), drawn.height()))));
    }
}

}  // namespace

bool pinnedOverRow(const Scene& scene, int over, int under) {
    for (int cell : {cellHolding<ui::TableViewCell>(scene, under), cellHolding<ui::CollectionViewCell>(scene, under)}) {
        if (cell < 0) continue;
        const int list = scene.nodes()[static_cast<size_t>(cell)].parent;
        if (list >= 0 && scene.isWithin(over, list) && inSectionView(scene, over, list)) return true;
    }
    return false;
}

bool catchesWholeWindow(const std::shared_ptr<ui::Window>& window, const std::shared_ptr<ui::View>& taker) {
    if (!window || !taker) return false;
    const gfx::Rect whole = screenRectOf(*window, window->bounds());
    const gfx::Rect taken = screenRectOf(*taker, taker->bounds());
    return rectArea(taken.intersection(whole)) >= rectArea(whole) - 0.5;
}

double rectArea(const gfx::Rect& r) { return std::max(0.0, r.width()) * std::max(0.0, r.height()); }

std::string sizeWords(double width, double height) {
    auto r = [](double v) { return std::round(v * 10) / 10; };
    return core::format("%gx%g", r(width), r(height));
}

bool eyeSees(const Scene& scene, int node) {
    return !scene.nodes()[static_cast<size_t>(node)].shown.isEmpty() && !scene.coveredFor(node);
}

void checkTouches(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        checkMapPins(scene, index, findings);
        if (!takesTaps(scene, index)) continue;
        const auto& node = nodes[i];
        // Judged where the eye sees its parent: a panel parked out of
        // view, or a screen covered by another, is not in the way.
        const int parent = node.parent;
        if (nodes[static_cast<size_t>(parent)].shown.isEmpty() || scene.coveredFor(parent)) continue;
        const gfx::Rect b = node.view->bounds();
        if (!(b.width() > 0.5) || !(b.height() > 0.5)) {
            findings.push_back(findingAbout(CheckRule::Size, node.view, "it is " + sizeWords(b.width(), b.height())));
            continue;
        }
        if (!node.shown.isEmpty() && scene.coveredFor(index)) continue;
        if (auto picture = emptyPicture(node.view)) {
            findings.push_back(findingAbout(CheckRule::Size, node.view,
                                            "its picture is drawn " + sizeWords(picture->width(), picture->height())));
        }
        const size_t before = findings.size();
        checkOutside(scene, index, findings);
        if (findings.size() == before) checkReach(scene, index, findings);
    }
}

}  // namespace runner
