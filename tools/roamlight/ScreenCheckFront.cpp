// The check's rules for what is shown in answer to the user: front, dialogs.
#include <algorithm>
#include <set>

#include "platform/core/Format.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// A see-through fill over this share of its window or more that holds
// controls dims what is under it for a step the user must answer (a hint,
// an in-screen dialog); an opaque one is a screen.
constexpr double kModalShareOfWindow = 0.5;
constexpr double kModalFill = 0.15;
constexpr double kOpaque = 0.99;

// Something shown over what was there in answer to the user: a presented
// screen, an action sheet, a popover, an alert.
struct Presented {
    int root = -1;    // the node of its view
    int origin = -1;  // the node of the view it was shown from; -1: none
    std::string what;   // "the sheet", "the screen OstraXViewController"
    std::string title;  // a sheet's or an alert's
};

std::vector<Presented> presentedOn(const Scene& scene) {
    std::vector<Presented> out;
    auto add = [&](const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& from, std::string what,
                   std::string title) {
        const int root = view ? scene.indexOf(view.get()) : -1;
        if (root < 0) return;
        out.push_back({root, from ? scene.indexOf(from.get()) : -1, std::move(what), std::move(title)});
    };
    for (const auto& node : scene.nodes()) {
        if (node.parent >= 0) continue;
        auto controller = node.window->rootViewController();
        for (int depth = 0; controller && depth < 16; ++depth) {
            auto presented = controller->presentedViewController();
            if (!presented || presented == controller || !presented->isViewLoaded()) break;
            auto presenter = presented->presentingViewController();
            add(presented->view(), presenter && presenter->isViewLoaded() ? presenter->view() : nullptr,
                "the screen " + ui::ClassRegistry::shared().classNameOf(presented), "");
            controller = presented;
        }
    }
    for (const auto& sheet : ui::ActionSheet::visibleSheets())
        add(sheet->view(), sheet->shownInView(), "the sheet", sheet->title.value_or(""));
    for (const auto& popover : ui::PopoverController::visiblePopovers())
        add(popover->boxView(), popover->presentingView(), "the popover", "");
    for (const auto& alert : ui::AlertView::visibleAlerts())
        add(alert->view(), nullptr, "the alert", alert->title.value_or(alert->message.value_or("")));
    return out;
}

// The first text shown in the node's subtree: what names a dialog.
std::string firstText(const Scene& scene, int node) {
    const auto& nodes = scene.nodes();
    for (int k = node; k < nodes[static_cast<size_t>(node)].end; ++k)
        if (std::string text = shownText(nodes[static_cast<size_t>(k)].view); !text.empty()) return text;
    return "";
}

// The views that must lie under `thing`: what it was shown from, the things
// those were shown from in turn, and the screen of its window's root.
std::vector<int> beneath(const Scene& scene, const std::vector<Presented>& things, const Presented& thing) {
    std::vector<int> out;
    const auto& node = scene.nodes()[static_cast<size_t>(thing.root)];
    if (auto root = node.window->rootViewController(); root && root->isViewLoaded())
        if (int base = scene.indexOf(root->view().get()); base >= 0 && !scene.isWithin(thing.root, base))
            out.push_back(base);
    std::set<int> seen{thing.root};
    for (int origin = thing.origin; origin >= 0;) {
        const Presented* from = nullptr;
        for (const auto& other : things)
            if (!seen.count(other.root) && scene.isWithin(origin, other.root)) from = &other;
        if (!from) break;
        seen.insert(from->root);
        out.push_back(from->root);
        origin = from->origin;
    }
    return out;
}

bool withinAny(const Scene& scene, int node, const std::vector<int>& roots) {
    return std::any_of(roots.begin(), roots.end(), [&](int root) { return scene.isWithin(node, root); });
}

// Whether the eye meets something of the node where it is drawn: a fill, a
// picture or a text.
bool drawsSomething(const Scene& scene, int node) {
    auto fill = scene.fillOf(node);
    return (fill && fill->a() >= kModalFill) || scene.drawsPicture(node) ||
           !shownText(scene.nodes()[static_cast<size_t>(node)].view).empty();
}

// A view of what lies beneath `thing` that a finger or the eye meets on it
// instead of it; -1 when it is in front.
int coverOf(const Scene& scene, const Presented& thing, const std::vector<int>& under) {
    if (under.empty()) return -1;
    const auto& nodes = scene.nodes();
    const auto& top = nodes[static_cast<size_t>(thing.root)];
    if (top.shown.isEmpty()) return -1;
    // The finger, at its controls (or at its middle when it has none).
    std::vector<gfx::Point> points;
    for (int k = thing.root; k < top.end; ++k) {
        if (!takesTaps(scene, k)) continue;
        const auto& control = nodes[static_cast<size_t>(k)];
        const gfx::Rect b = control.view->bounds();
        const gfx::Point centre = screenPointOf(*control.view, {b.midX(), b.midY()});
        if (control.shown.contains(centre)) points.push_back(centre);
    }
    if (points.empty()) points.push_back(top.shown.center());
    for (const auto& point : points) {
        Touchdown touch = touchdownAt(point);
        const int taker = touch.view ? scene.indexOf(touch.view.get()) : -1;
        if (taker >= top.end && withinAny(scene, taker, under)) return taker;
    }
    // The eye: anything of it drawn over a good part of it.
    for (size_t k = static_cast<size_t>(top.end); k < nodes.size(); ++k) {
        const int index = static_cast<int>(k);
        if (!withinAny(scene, index, under)) continue;
        const gfx::Rect over = nodes[k].shown.intersection(top.shown);
        if (over.width() > 2 && over.height() > 2 && drawsSomething(scene, index)) return index;
    }
    return -1;
}

void checkInFront(const Scene& scene, const std::vector<Presented>& things, std::vector<CheckFinding>& findings) {
    const auto& nodes = scene.nodes();
    for (const auto& thing : things) {
        const int cover = coverOf(scene, thing, beneath(scene, things, thing));
        if (cover < 0) continue;
        const auto& view = nodes[static_cast<size_t>(thing.root)].view;
        const auto& over = nodes[static_cast<size_t>(cover)].view;
        auto finding = findingAbout(
            CheckRule::Front, view,
            core::format("%@ lies over %@, though it belongs in front of what it was shown from", describeView(over),
                         thing.what));
        if (finding.text.empty()) finding.text = thing.title;
        setOther(finding, over);
        findings.push_back(std::move(finding));
    }
}

// A step the user must answer that the eye sees: a shown alert or action
// sheet, or a dimmed view over most of its window that holds controls (a
// hint, an in-screen dialog). Each as its outermost node, in drawing order.
std::vector<int> dialogsOn(const Scene& scene) {
    const auto& nodes = scene.nodes();
    std::vector<int> roots;
    for (const auto& sheet : ui::ActionSheet::visibleSheets())
        if (int k = scene.indexOf(sheet->view().get()); k >= 0) roots.push_back(k);
    for (const auto& alert : ui::AlertView::visibleAlerts())
        if (int k = alert->view() ? scene.indexOf(alert->view().get()) : -1; k >= 0) roots.push_back(k);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int index = static_cast<int>(i);
        const auto& node = nodes[i];
        if (node.parent < 0 || !node.interactive || withinAny(scene, index, roots)) continue;
        auto fill = scene.fillOf(index);
        if (!fill || fill->a() < kModalFill || fill->a() >= kOpaque) continue;
        if (rectArea(node.shown) < rectArea(node.window->frame()) * kModalShareOfWindow) continue;
        bool holdsControls = false;
        for (int k = index + 1; k < node.end && !holdsControls; ++k) holdsControls = takesTaps(scene, k);
        if (holdsControls) roots.push_back(index);
    }
    std::erase_if(roots, [&](int k) { return !eyeSees(scene, k); });
    std::sort(roots.begin(), roots.end());
    return roots;
}

void checkDialogs(const Scene& scene, std::vector<CheckFinding>& findings) {
    const auto dialogs = dialogsOn(scene);
    const auto& nodes = scene.nodes();
    for (size_t i = 1; i < dialogs.size(); ++i) {
        const int top = dialogs[i], under = dialogs[i - 1];
        auto finding = findingAbout(CheckRule::Dialogs, nodes[static_cast<size_t>(top)].view,
                                    core::format("a second dialog on screen, over %@",
                                                 describeView(nodes[static_cast<size_t>(under)].view)));
        if (finding.text.empty()) finding.text = firstText(scene, top);
        setOther(finding, nodes[static_cast<size_t>(under)].view);
        if (finding.otherText.empty()) finding.otherText = firstText(scene, under);
        findings.push_back(std::move(finding));
    }
}

}  // namespace

void checkPresented(const Scene& scene, std::vector<CheckFinding>& findings) {
    checkInFront(scene, presentedOn(scene), findings);
    checkDialogs(scene, findings);
}

}  // namespace runner
