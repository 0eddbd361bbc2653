#pragma once
// Storyboards and nibs, built in code.
//
// A storyboard is a named registry of scenes (identifier -> factory or
// registered class name), an initial scene, prototype cells per scene (by
// reuse identifier) and segues per source scene (identifier -> kind and
// destination scene). Controllers made from a scene know their storyboard
// and scene, so performSegueWithIdentifier finds the segue; it makes the
// destination, lets the source prepare (prepareForSegue) and performs it.
// Definitions are code: they stay registered across test resets.
//
// Refusals (an unknown storyboard, scene or segue, a push without a
// navigation controller, a presentation that is refused) come back as
// errors and are kept in reports(); nothing crashes.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class PopoverController;
class Storyboard;

enum class SegueKind { Push, Modal, ModalInNavigation, Embed, Popover, Custom, Unwind };

class StoryboardSegue;

// How a segue runs. Only the fields its kind uses matter.
struct SegueDefinition {
    SegueDefinition(SegueKind kind = SegueKind::Push, std::string destination = "")
        : kind(kind), destination(std::move(destination)) {}
    SegueKind kind = SegueKind::Push;
    // The destination scene, in `destinationStoryboard` (empty: the source's).
    std::string destination;
    std::string destinationStoryboard;
    bool animated = true;
    // Modal: the presentation and transition styles given to the destination.
    std::optional<ModalPresentationStyle> presentationStyle;
    std::optional<ModalTransitionStyle> transitionStyle;
    // Embed: the view the child's view fills (default: the source's view).
    std::function<std::shared_ptr<View>(ViewController& source)> container;
    // Popover: anchor view and rect in it (defaults: the sender when it is a
    // view and its bounds, else the source's view and its centre), arrows.
    std::function<std::shared_ptr<View>(ViewController& source, const Value& sender)> anchorView;
    std::function<Rect(ViewController& source, const Value& sender)> anchorRect;
    unsigned arrowDirections = 15;
    // Custom: makes the segue object; its perform() does the work.
    std::function<std::shared_ptr<StoryboardSegue>(const std::string& identifier,
                                                   const std::shared_ptr<ViewController>& source,
                                                   const std::shared_ptr<ViewController>& destination)>
        make;
    // Unwind: the action a controller up the chain must accept.
    std::string unwindAction;
};

// One run of a segue. Subclass and override perform() for custom segues.
class StoryboardSegue : public std::enable_shared_from_this<StoryboardSegue> {
public:
    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination);
    virtual ~StoryboardSegue() = default;

    const std::string& identifier() const { return identifier_; }
    std::shared_ptr<ViewController> sourceViewController() const { return source_; }
    std::shared_ptr<ViewController> destinationViewController() const { return destination_; }
    const SegueDefinition& definition() const { return definition_; }
    // The popover a popover segue shows its destination in.
    std::shared_ptr<PopoverController> popoverController() const { return popover_; }
    // Runs after a modal segue's presentation ends (set in prepareForSegue).
    std::function<void()> completion;

    // Does what the kind says; the default for Custom does nothing.
    virtual core::Status perform();

private:
    friend class Storyboard;
    std::string identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueDefinition definition_;
    std::shared_ptr<PopoverController> popover_;
};

class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    using SceneFactory = std::function<std::shared_ptr<ViewController>()>;
    using CellFactory = std::function<std::shared_ptr<View>()>;

    // The named storyboard, or nullptr (and a report) when none is defined.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);
    // The named storyboard, created empty when new (for definitions).
    static std::shared_ptr<Storyboard> define(const std::string& name);
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // Scenes. A later registration of the same identifier replaces it.
    void registerScene(const std::string& identifier, SceneFactory factory);
    // A scene made by the class registry from a class name.
    void registerSceneClass(const std::string& identifier, const std::string& className);
    void setInitialScene(const std::string& identifier) { initial_ = identifier; }
    bool hasScene(const std::string& identifier) const { return scenes_.count(identifier) > 0; }
    // nullptr (and a report) when unknown or its factory gives nothing.
    std::shared_ptr<ViewController> instantiateInitialViewController();
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);

    // Segues leaving `sourceScene`.
    void registerSegue(const std::string& sourceScene, const std::string& identifier, SegueDefinition definition);
    bool hasSegue(const std::string& sourceScene, const std::string& identifier) const;

    // Prototype cells of a scene's lists, by reuse identifier.
    void registerPrototypeCell(const std::string& scene, const std::string& reuseIdentifier, CellFactory factory);
    // A new cell, or nullptr when the scene has no such prototype.
    std::shared_ptr<View> makePrototypeCell(const std::string& scene, const std::string& reuseIdentifier) const;

    // Performs the segue `identifier` from `source` (see the file comment).
    static core::Status performSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                                     const Value& sender);
    // As fired by a control: asks shouldPerformSegueWithIdentifier first
    // (a refusal is not an error).
    static core::Status triggerSegue(const std::shared_ptr<ViewController>& source, const std::string& identifier,
                                     const Value& sender);

    // Refusals since the last reset.
    static const std::vector<core::Error>& reports();

private:
    std::string name_;
    std::map<std::string, SceneFactory> scenes_;
    std::string initial_;
    std::map<std::pair<std::string, std::string>, SegueDefinition> segues_;
    std::map<std::pair<std::string, std::string>, CellFactory> cells_;
};

// Nibs built in code: a nib is a function that makes its top-level objects,
// given the owner (which may be nil).
class Nib {
public:
    using Loader = std::function<std::vector<Value>(const Value& owner)>;
    static void registerNib(const std::string& name, Loader loader);
    static bool exists(const std::string& name);
    // The top-level objects in order; empty (and a report) when unknown.
    static std::vector<Value> loadNibNamed(const std::string& name, const Value& owner = {});
    // The top-level object at `index` as T, or nullptr.
    template <class T>
    static std::shared_ptr<T> loadObject(const std::string& name, size_t index = 0, const Value& owner = {}) {
        auto objects = loadNibNamed(name, owner);
        return index < objects.size() ? objects[index].object<T>() : nullptr;
    }
};

}  // namespace ui
