/*
 * Gathers faults of the screen showing now into findings that name the view, the problem and the
 * front screen. examine() drives it: it waits for idle loading indicators, runs posted work, lays
 * the windows out, captures one Scene and hands that to the rule functions in a fixed order.
 * Loading and missing pictures are judged here, against state kept between calls: since when each
 * indicator has been idle, and how many missing pictures were already reported. The free functions
 * name rules, build and print findings and work out which controller is in front.
 */
#include "tools/roamlight/ScreenCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/http/Transport.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tools/roamlight/Runner.h"
#include "tools/roamlight/ScreenCheckRules.h"
#include "tools/roamlight/ScreenLanguage.h"
#include "tools/roamlight/ScreenList.h"
#include "tools/roamlight/ScreenScene.h"

namespace runner {

namespace {

// At most this many turns of posted work run before a look (a task that
// posts itself again does not hold the check).
constexpr int kPostedTurns = 8;

// The one table for both directions, ruleName() and ruleNamed(). A new CheckRule needs a row and a
// larger array size; without a row it prints as "?". A size larger than the rows would add an
// entry of Reach with an empty name.
constexpr std::array<std::pair<CheckRule, std::string_view>, 16> kRuleNames = {{
    {CheckRule::Reach, "reach"},
    {CheckRule::Front, "front"},
    {CheckRule::Dialogs, "dialogs"},
    {CheckRule::Size, "size"},
    {CheckRule::Outside, "outside"},
    {CheckRule::Picture, "picture"},
    {CheckRule::Fit, "fit"},
    {CheckRule::Overlap, "overlap"},
    {CheckRule::Language, "language"},
    {CheckRule::LastRow, "last-row"},
    {CheckRule::Loading, "loading"},
    {CheckRule::Contrast, "contrast"},
    {CheckRule::Edge, "edge"},
    {CheckRule::Blank, "blank"},
    {CheckRule::Anchor, "anchor"},
    {CheckRule::Count, "count"},
}};

// Empty parts leave no stray space: class A, no path and text Go give A "Go", and a missing
// picture, which has only a text, gives just its quoted name.
std::string viewWords(const std::string& viewClass, const std::string& path, const std::string& text) {
    std::string out = viewClass;
    if (!path.empty()) out += (out.empty() ? "" : " ") + path;
    if (!text.empty()) out += (out.empty() ? "" : " ") + quotedText(text);
    return out;
}

// isViewLoaded() is asked before view(), so a controller without a loaded view is turned down
// first. Only the view's own hidden flag and alpha count here, not those of the views holding it.
bool isShownController(const std::shared_ptr<ui::ViewController>& controller) {
    if (!controller || !controller->isViewLoaded()) return false;
    auto view = controller->view();
    return view->window() && !view->isHidden() && view->alpha() > 0.01;
}

// A container's child screen that fills most of it (a tab of a custom tab
// frame); a part of a screen that is no screen of its own (a list a picker
// shows) is not one.
std::shared_ptr<ui::ViewController> shownChild(const std::shared_ptr<ui::ViewController>& parent) {
    // The parent's area is taken whole, the child's only where it lies on the screen. In a parent
    // of 400 by 800 (320000) a child must show at least 160000. Children are tried from the last
    // to the first, so of two that qualify the later one wins.
    const double whole = rectArea(screenRectOf(*parent->view(), parent->view()->bounds()));
    const auto& children = parent->childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!isShownController(*it) || whyNotOpenable(ui::ClassRegistry::shared().classNameOf(*it))) continue;
        auto view = (*it)->view();
        if (rectArea(screenRectOf(*view, view->bounds()).intersection(ui::Screen::mainScreen().bounds())) >= whole / 2)
            return *it;
    }
    return nullptr;
}

// The last shown controller of those presented one over the other from
// `controller` (one presented over a covered one shows, its presenter not).
std::shared_ptr<ui::ViewController> shownPresented(const std::shared_ptr<ui::ViewController>& controller) {
    // The walk goes on past a controller that does not show, since one further up may. The depth
    // limit and the comparisons with the start and with itself end a chain that loops.
    std::shared_ptr<ui::ViewController> shown;
    auto p = controller->presentedViewController();
    for (int depth = 0; p && p != controller && depth < 16; ++depth) {
        if (isShownController(p)) shown = p;
        auto next = p->presentedViewController();
        if (next == p) break;
        p = next;
    }
    return shown;
}

// What the finger waits for: a transfer, work on a queue (a map marker's fix
// is converted on one before the map's spinner stops), or a page loading or
// asked for, also one kept hidden until it has loaded (a pane's page under
// its spinner).
bool somethingLoads() {
    if (http::Transport::shared().activeTransfers() > 0 || core::backgroundWorkPending()) return true;
    for (const auto& window : ui::Application::sharedApplication()->windows())
        if (pageLoadsIn(window)) return true;
    return false;
}


// The loading indicators the eye sees now.
std::vector<int> shownIndicators(const Scene& scene) {
    // Holds indexes into this scene's nodes, so they mean nothing for a scene captured later.
    std::vector<int> out;
    const auto& nodes = scene.nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!turnsAsLoading(nodes[i].view) || nodes[i].shown.isEmpty()) continue;
        if (!scene.coveredFor(static_cast<int>(i))) out.push_back(static_cast<int>(i));
    }
    return out;
}

void layOutShownWindows() {
    for (const auto& window : ui::Application::sharedApplication()->windows()) window->layoutIfNeeded();
}

}  // namespace

// Goes through the whole tree without asking whether a view is hidden, and looks below a web view
// that is not loading as well. The view must not be null.
bool pageLoadsIn(const std::shared_ptr<ui::View>& view) {
    if (auto web = std::dynamic_pointer_cast<ui::WebView>(view); web && web->isLoadUnderway()) return true;
    for (const auto& subview : view->subviews())
        if (pageLoadsIn(subview)) return true;
    return false;
}

// An ActivityIndicator counts only while it animates; an RLActivityIndicatorView counts whenever
// it is there.
bool turnsAsLoading(const std::shared_ptr<ui::View>& view) {
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicator>(view)) return spinner->isAnimating();
    return std::dynamic_pointer_cast<RLActivityIndicatorView>(view) != nullptr;
}

// Climbs the parent indexes from the node itself until a negative one marks the top, so the
// indicator's own node is within it too.
bool withinLoadingIndicator(const Scene& scene, int node) {
    for (int k = node; k >= 0; k = scene.nodes()[static_cast<size_t>(k)].parent)
        if (turnsAsLoading(scene.nodes()[static_cast<size_t>(k)].view)) return true;
    return false;
}

std::string_view ruleName(CheckRule rule) {
    for (const auto& [r, name] : kRuleNames)
        if (r == rule) return name;
    return "?";
}

std::optional<CheckRule> ruleNamed(std::string_view name) {
    for (const auto& [r, n] : kRuleNames)
        if (n == name) return r;
    return std::nullopt;
}

std::string describeFinding(const CheckFinding& f) {
    std::string out = std::string(ruleName(f.rule)) + " " + viewWords(f.viewClass, f.path, f.text) + ": " + f.problem;
    return out;
}

// Leaves the screen empty, which examine() fills in for its findings. A view that shows no text is
// named by its accessibility label instead.
CheckFinding findingAbout(CheckRule rule, const std::shared_ptr<ui::View>& view, std::string problem) {
    CheckFinding f;
    f.rule = rule;
    f.viewClass = view->className();
    f.path = viewPath(view);
    f.text = shownText(view);
    if (f.text.empty()) f.text = view->accessibilityLabel;
    f.problem = std::move(problem);
    return f;
}

void setOther(CheckFinding& finding, const std::shared_ptr<ui::View>& other) {
    finding.otherClass = other->className();
    finding.otherPath = viewPath(other);
    finding.otherText = shownText(other);
    if (finding.otherText.empty()) finding.otherText = other->accessibilityLabel;
}

std::string describeOther(const CheckFinding& finding) {
    return viewWords(finding.otherClass, finding.otherPath, finding.otherText);
}

// Starts from the visible key window's root controller, else from the last window that has one.
// Gives an empty string when no window has a root controller.
std::string frontScreenName() {
    auto app = ui::Application::sharedApplication();
    std::shared_ptr<ui::ViewController> controller;
    auto key = app->keyWindow();
    if (key && key->isVisible()) controller = key->rootViewController();
    if (!controller) {
        auto windows = app->windows();
        for (auto it = windows.rbegin(); it != windows.rend() && !controller; ++it) controller = (*it)->rootViewController();
    }
    // Each turn goes one level down. What is presented is asked for first, so a sheet over a stack
    // wins over the stack's top screen. A tab frame whose selected tab is a stack takes two turns:
    // to the stack, then to its top.
    for (int depth = 0; controller && depth < 32; ++depth) {
        if (auto presented = shownPresented(controller)) {
            controller = presented;
        } else if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(controller);
                   nav && nav->topViewController()) {
            controller = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller);
                   tabs && tabs->selectedViewController()) {
            controller = tabs->selectedViewController();
        } else if (auto child = isShownController(controller) ? shownChild(controller) : nullptr) {
            controller = child;
        } else {
            break;
        }
    }
    return controller ? ui::ClassRegistry::shared().classNameOf(controller) : "";
}

ScreenCheck::ScreenCheck() : content_(std::make_unique<ContentRecord>()), openers_(std::make_unique<BoxOpeners>()),
      counts_(std::make_unique<CountMemory>()) {}

void ScreenCheck::noteTap(gfx::Point point, const std::shared_ptr<ui::View>& taker) { openers_->noteTap(point, taker); }

// Defined here and not in the header, where the types the unique_ptrs own are only declared and
// could not be deleted.
ScreenCheck::~ScreenCheck() = default;

// Returns once no indicator is idle or each has had its full grace. First seen idle at 10 s with a
// grace of 3, an indicator is waited for until 13; if an earlier check noted that start and this
// one begins at 12, only one second is left.
void ScreenCheck::waitForIndicators() {
    auto& loop = core::RunLoop::main();
    for (;;) {
        layOutShownWindows();
        Scene scene = Scene::capture();
        std::map<const ui::View*, std::shared_ptr<ui::View>> idle;
        auto shown = shownIndicators(scene);
        // While anything loads, idle stays empty: the noted times are dropped below and the wait
        // ends at once, so the grace starts afresh after the load.
        if (!shown.empty() && !somethingLoads())
            for (int i : shown) {
                const auto& view = scene.nodes()[static_cast<size_t>(i)].view;
                idle.emplace(view.get(), view);
            }
        // Forget those that stopped, or that a request may still be feeding.
        std::erase_if(idleSince_, [&](const auto& entry) {
            // The key is a bare address, which a new view may get after the old one is gone.
            // Comparing the weak pointer's view as well keeps it from inheriting the old start
            // time.
            auto it = idle.find(entry.first);
            return it == idle.end() || entry.second.first.lock() != it->second;
        });
        double due = 0;
        for (const auto& [key, view] : idle) {
            // emplace leaves an existing entry alone, so the time of the first sighting stays.
            auto it = idleSince_.emplace(key, std::make_pair(std::weak_ptr<ui::View>(view), loop.now())).first;
            due = std::max(due, it->second.second + loadingGrace);
        }
        if (idle.empty() || loop.now() >= due) return;
        // Short steps let the next turn notice an indicator that stopped or a load that began; the
        // last step is cut to end at the due time.
        loop.advance(std::min(0.1, due - loop.now()));
    }
}

std::vector<CheckFinding> ScreenCheck::examine() {
    waitForIndicators();
    // Work already posted belongs to the frame the eye sees (a grid's footer
    // is placed under its items a turn after they came): it runs first.
    auto& loop = core::RunLoop::main();
    for (int turn = 0; turn < kPostedTurns && loop.runOnce(); ++turn) {
    }
    // The posted work may have moved or added views, so layout comes again before the scene that
    // all the rules share is captured.
    layOutShownWindows();
    Scene scene = Scene::capture();
    std::vector<CheckFinding> findings;
    checkTouches(scene, findings);
    checkPresented(scene, findings);
    checkTexts(scene, findings);
    checkEdges(scene, findings);
    checkLanguage(scene, *content_, findings);
    checkLists(scene, findings);
    checkColours(scene, findings);
    checkBlanks(scene, findings);
    openers_->update();
    checkAnchors(scene, *openers_, findings);
    checkCounts(scene, *counts_, findings);

    // An indicator without an entry was not idle at the last look and is passed over. The small
    // tolerance is for the wait's summed steps, which may end a hair short of the grace.
    const double now = core::RunLoop::main().now();
    for (int i : shownIndicators(scene)) {
        const auto& view = scene.nodes()[static_cast<size_t>(i)].view;
        auto it = idleSince_.find(view.get());
        if (it != idleSince_.end() && now - it->second.second >= loadingGrace - 1e-6)
            findings.push_back(findingAbout(CheckRule::Loading, view,
                                            core::format("still turns %g s after the last request ended",
                                                         std::round((now - it->second.second) * 10) / 10)));
    }

    // Each missing picture once, at the first check after it was missed.
    auto missed = core::Bundle::missedImages();
    // With 2 reported and 5 missed, entries 2, 3 and 4 are new. The min keeps the start within a
    // list that has become shorter.
    for (size_t i = std::min(picturesReported_, missed.size()); i < missed.size(); ++i) {
        CheckFinding f;
        f.rule = CheckRule::Picture;
        f.text = missed[i];
        f.problem = "the bundle has no such picture";
        findings.push_back(std::move(f));
    }
    picturesReported_ = missed.size();

    const std::string screen = frontScreenName();
    for (auto& f : findings) f.screen = screen;
    return findings;
}

}  // namespace runner
