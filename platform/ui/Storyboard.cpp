/*
 * Keeps named registries of storyboards and nibs, makes controllers from their scenes, and runs
 * the segues between them. A segue passes through performSegue, which looks it up by the source's
 * storyboard and scene, makes the destination, builds the segue object, lets the source prepare it
 * and then calls perform. perform acts on the definition's kind: it pushes, presents, embeds or
 * searches for an unwind target. Failures go through report, which logs them, stores them and
 * hands back the error to return.
 */
#include "platform/ui/Storyboard.h"

#include "platform/core/Log.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"

namespace ui {

namespace {

std::map<std::string, std::shared_ptr<Storyboard>>& storyboards() {
    static std::map<std::string, std::shared_ptr<Storyboard>> s;
    return s;
}

// The reset hook is registered once, on first use, and empties the list. The storyboard and nib
// registries have no such hook, so definitions outlive a reset.
std::vector<core::Error>& reportList() {
    static std::vector<core::Error>* r = [] {
        auto* p = new std::vector<core::Error>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    return *r;
}

// The new error is always the last in the list, which lets performSegue fetch the reason for a
// null result with back().
core::Error report(int code, const std::string& message) {
    core::logWarning("ui", message);
    core::Error e("Storyboard", code, message);
    reportList().push_back(e);
    return e;
}

std::map<std::string, Nib::Loader>& nibs() {
    static std::map<std::string, Nib::Loader> n;
    return n;
}

}  // namespace

// ---- StoryboardSegue ----

StoryboardSegue::StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination)
    : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)) {}

// Depends on definition_, which performSegue fills in after construction; a segue built by hand
// has the default definition, a push.
core::Status StoryboardSegue::perform() {
    auto& src = source_;
    auto& dst = destination_;
    switch (definition_.kind) {
        case SegueKind::Push: {
            // The source may itself be the navigation controller; otherwise the one it sits in is
            // used.
            auto nav = std::dynamic_pointer_cast<NavigationController>(src);
            if (!nav) nav = src->navigationController();
            if (!nav) return report(3, "push segue '" + identifier_ + "' needs a navigation controller");
            if (!nav->pushViewController(dst, definition_.animated))
                return report(4, "push segue '" + identifier_ + "' was refused");
            return {};
        }
        case SegueKind::Modal:
        case SegueKind::ModalInNavigation: {
            // Styles that are not set leave the destination's own in force, including any chosen
            // in prepareForSegue.
            if (definition_.presentationStyle) dst->modalPresentationStyle = *definition_.presentationStyle;
            if (definition_.transitionStyle) dst->modalTransitionStyle = *definition_.transitionStyle;
            if (!src->presentViewController(dst, definition_.animated, completion))
                return report(4, "modal segue '" + identifier_ + "' was refused");
            return {};
        }
        case SegueKind::Embed: {
            // Both a missing container function and one that returns null lead to the source's own
            // view.
            auto container = definition_.container ? definition_.container(*src) : src->view();
            if (!container) container = src->view();
            // The order is that of view controller containment: the child is added to its parent
            // first, then its view goes in, and didMoveToParentViewController closes the move.
            src->addChildViewController(dst);
            auto v = dst->view();
            v->setFrame(container->bounds());
            v->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
            container->addSubview(v);
            dst->didMoveToParentViewController(src);
            return {};
        }
        case SegueKind::Popover: {
            // performSegue has already made the popover so that the source could configure it; one
            // is made here just for a segue that came without.
            if (!popover_) popover_ = PopoverController::create(dst);
            std::shared_ptr<View> anchor;
            Rect rect;
            // The sender is no longer known here, so an empty value is passed. Segues from
            // performSegue are unaffected, as their functions return an anchor and rect that were
            // resolved beforehand.
            if (definition_.anchorView) anchor = definition_.anchorView(*src, Value());
            if (!anchor) anchor = src->view();
            rect = definition_.anchorRect ? definition_.anchorRect(*src, Value()) : Rect(anchor->bounds().center(), Size{1, 1});
            if (!popover_->presentPopoverFromRect(rect, anchor, definition_.arrowDirections, definition_.animated))
                return report(4, "popover segue '" + identifier_ + "' was refused");
            return {};
        }
        case SegueKind::Unwind: {
            // Up the parents and presenting controllers to the first that
            // takes the action; a presenter answers for its children too
            // (the top of a stack first).
            std::function<std::shared_ptr<ViewController>(const std::shared_ptr<ViewController>&)> accepts =
                [&](const std::shared_ptr<ViewController>& c) -> std::shared_ptr<ViewController> {
                // Depth first: the controller itself, then its children from last to first, each
                // with its own subtree. For a stack of A, B and C that means the stack, C, B, A.
                if (c->canPerformUnwindSegueAction(definition_.unwindAction, src, Value())) return c;
                auto& kids = c->childViewControllers();
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    if (auto r = accepts(*it)) return r;
                return nullptr;
            };
            std::shared_ptr<ViewController> target;
            // Each round asks the parents of c, nearest first, then the controller that presented
            // c along with its descendants, and goes on from that presenter. The source itself is
            // not asked at the start. The loop ends at a target or when nothing presented c.
            for (auto c = src; c && !target;) {
                for (auto p = c->parentViewController(); p && !target; p = p->parentViewController())
                    if (p->canPerformUnwindSegueAction(definition_.unwindAction, src, Value())) target = p;
                if (target) break;
                auto presenter = c->presentingViewController();
                if (presenter) target = accepts(presenter);
                c = presenter;
            }
            if (!target) return report(5, "no controller takes the unwind action '" + definition_.unwindAction + "'");
            // An unwind starts without a destination, so prepareForSegue sees null; it is filled
            // in here so that the action can read it from the segue.
            destination_ = target;
            target->performUnwindSegueAction(definition_.unwindAction, shared_from_this());
            // Dismiss what the target's tree presented, then pop back to it.
            if (target->presentedViewController()) target->dismissViewControllerAnimated(definition_.animated);
            if (auto nav = target->navigationController()) {
                // The stack entry that holds the target (it may be a child of one).
                auto holder = target;
                while (holder && holder->parentViewController() != nav) holder = holder->parentViewController();
                // With a stack of A, B and C and a target inside A, the holder is A, and B and C
                // are popped. Nothing is popped when the holder is already on top, or when the
                // climb through the parents ended without meeting the stack.
                if (holder && holder != nav->topViewController()) nav->popToViewController(holder, definition_.animated);
            }
            return {};
        }
        case SegueKind::Custom:
            return {};
    }
    return {};
}

// ---- Storyboard ----

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    auto it = storyboards().find(name);
    if (it == storyboards().end()) {
        report(1, "no storyboard named '" + name + "'");
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<Storyboard> Storyboard::define(const std::string& name) {
    // Indexing creates an empty entry for a new name, which the next line fills. A second define
    // of the same name returns the same storyboard, so definitions can be added in several places.
    auto& s = storyboards()[name];
    if (!s) s = std::make_shared<Storyboard>(name);
    return s;
}

void Storyboard::registerScene(const std::string& identifier, SceneFactory factory) {
    scenes_[identifier] = std::move(factory);
}

void Storyboard::registerSceneClass(const std::string& identifier, const std::string& className) {
    // The class name is resolved each time the scene is made, not here, so the class may be
    // registered later than the scene.
    scenes_[identifier] = [className] { return ClassRegistry::shared().make<ViewController>(className); };
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    RL_ASSERT_MAIN_THREAD();
    if (initial_.empty()) {
        report(2, "storyboard '" + name_ + "' has no initial scene");
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(initial_);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    RL_ASSERT_MAIN_THREAD();
    auto it = scenes_.find(identifier);
    if (it == scenes_.end()) {
        report(2, "storyboard '" + name_ + "' has no scene '" + identifier + "'");
        return nullptr;
    }
    // Calling an empty function would throw, so an empty factory is treated like one that returned
    // null.
    auto vc = it->second ? it->second() : nullptr;
    if (!vc) {
        report(2, "scene '" + identifier + "' of storyboard '" + name_ + "' made nothing");
        return nullptr;
    }
    // The controller is tied to its storyboard and scene after the factory returns, so code
    // running inside the factory cannot count on them. performSegue needs both to find a segue.
    auto self = shared_from_this();
    vc->storyboard_ = self;
    vc->storyboardHold_ = self;
    vc->sceneIdentifier_ = identifier;
    return vc;
}

void Storyboard::registerSegue(const std::string& sourceScene, const std::string& identifier, SegueDefinition definition) {
    segues_[{sourceScene, identifier}] = std::move(definition);
}

bool Storyboard::hasSegue(const std::string& sourceScene, const std::string& identifier) const {
    return segues_.count({sourceScene, identifier}) > 0;
}

void Storyboard::registerPrototypeCell(const std::string& scene, const std::string& reuseIdentifier,
                                       CellFactory factory) {
    cells_[{scene, reuseIdentifier}] = std::move(factory);
}

std::shared_ptr<View> Storyboard::makePrototypeCell(const std::string& scene,
                                                    const std::string& reuseIdentifier) const {
    auto it = cells_.find({scene, reuseIdentifier});
    // Unlike a missing scene, a missing or empty prototype is not reported; the caller just gets
    // null.
    if (it == cells_.end() || !it->second) return nullptr;
    return it->second();
}

core::Status Storyboard::triggerSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                                      const Value& sender) {
    if (!source) return report(6, "segue '" + identifier + "' has no source");
    // A refusal returns an empty status, so the caller cannot tell it from a segue that ran.
    // performSegue skips this question altogether.
    if (!source->shouldPerformSegueWithIdentifier(identifier, sender)) return {};
    return performSegue(source, identifier, sender);
}

core::Status Storyboard::performSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                                      const Value& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!source) return report(6, "segue '" + identifier + "' has no source");
    auto board = source->storyboard();
    if (!board) return report(7, source->className() + " was not made from a storyboard; no segue '" + identifier + "'");
    // The key pairs scene and identifier, so two scenes may use the same segue identifier for
    // different destinations.
    auto it = board->segues_.find({source->sceneIdentifier(), identifier});
    if (it == board->segues_.end())
        return report(8, "scene '" + source->sceneIdentifier() + "' of storyboard '" + board->name_ +
                             "' has no segue '" + identifier + "'");
    // A copy, because the factories and prepareForSegue below run outside code that may register
    // this segue again and change the stored entry.
    const SegueDefinition definition = it->second;
    std::shared_ptr<ViewController> destination;
    if (definition.kind != SegueKind::Unwind) {
        auto destBoard = board;
        if (!definition.destinationStoryboard.empty()) {
            destBoard = storyboardWithName(definition.destinationStoryboard);
            // storyboardWithName has just reported why it returned null, so the last report is the
            // error for this segue; the same holds for the failed scene below.
            if (!destBoard) return reportList().back();
        }
        destination = destBoard->instantiateViewControllerWithIdentifier(definition.destination);
        if (!destination) return reportList().back();
        // From here on the destination is the new navigation controller, so prepareForSegue has to
        // look inside it for the scene's own controller.
        if (definition.kind == SegueKind::ModalInNavigation) destination = NavigationController::create(destination);
    }
    std::shared_ptr<StoryboardSegue> segue;
    // A missing maker, or one that returns null, falls through to the plain segue, whose perform
    // does nothing for this kind.
    if (definition.kind == SegueKind::Custom && definition.make) segue = definition.make(identifier, source, destination);
    if (!segue) segue = std::make_shared<StoryboardSegue>(identifier, source, destination);
    // Set after construction, so a custom segue's constructor cannot read it, while
    // prepareForSegue and perform can.
    segue->definition_ = definition;
    // A popover segue anchored on the sender: resolve before the source prepares.
    if (definition.kind == SegueKind::Popover) {
        // The definition's functions come first; without them the sender serves as anchor if it is
        // a view, with its whole bounds as the rect.
        std::shared_ptr<View> anchor = definition.anchorView ? definition.anchorView(*source, sender) : sender.object<View>();
        Rect rect = definition.anchorRect ? definition.anchorRect(*source, sender) : (anchor ? anchor->bounds() : Rect());
        // Without an anchor, a rect from anchorRect has no view to refer to, so it is replaced
        // too, by one point at the centre of the source's view.
        if (!anchor) {
            anchor = source->view();
            rect = Rect(anchor->bounds().center(), Size{1, 1});
        }
        // The resolved values replace the definition's functions in this segue's copy alone, so
        // perform gets them without the sender. The closure holds the anchor view for as long as
        // the segue keeps it.
        segue->definition_.anchorView = [anchor](ViewController&, const Value&) { return anchor; };
        segue->definition_.anchorRect = [rect](ViewController&, const Value&) { return rect; };
        // Made before the source prepares, so that prepareForSegue can reach it through
        // popoverController().
        segue->popover_ = PopoverController::create(destination);
    }
    // The source's last chance to pass data to the destination or set the completion, before
    // anything is shown.
    source->prepareForSegue(segue, sender);
    return segue->perform();
}

const std::vector<core::Error>& Storyboard::reports() { return reportList(); }

// ---- Nib ----

void Nib::registerNib(const std::string& name, Loader loader) { nibs()[name] = std::move(loader); }

bool Nib::exists(const std::string& name) { return nibs().count(name) > 0; }

std::vector<Value> Nib::loadNibNamed(const std::string& name, const Value& owner) {
    auto it = nibs().find(name);
    // An empty loader is reported like an unknown name, although exists() says true for it. An
    // empty result alone does not show failure, since a loader may return no objects; reports()
    // tells the two apart.
    if (it == nibs().end() || !it->second) {
        report(9, "no nib named '" + name + "'");
        return {};
    }
    return it->second(owner);
}

}  // namespace ui
