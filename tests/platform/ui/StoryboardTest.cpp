/*
 * Runs storyboards through their whole life: scenes made by name, segues from scene to scene,
 * prototype cells and nibs. One board named TestMain is filled once per process; the fixture
 * instantiates its initial scene for every test and shows it in a window, so the list scene sits
 * at the root of a navigation controller. Segues then start from the list or from a detail, and
 * the tests read the outcome off the navigation stack, the presented controller, the children and
 * the logs kept by the scenes.
 */
#include <gtest/gtest.h>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Tests compare this object by pointer, which shows that the very same place arrived and not a
// copy of it.
struct ScenePlace {
    virtual ~ScenePlace() = default;
    std::string name;
};

// A list scene that hands the tapped place to its detail by key.
class ListScene : public ui::ViewController {
public:
    std::string className() const override { return "ListScene"; }
    // Vetoes ToDetail alone; other identifiers pass shouldPerformSegueWithIdentifier whatever this
    // holds.
    bool allowDetail = true;
    // Identifiers in the order the segues were prepared. It stays empty when a segue is stopped
    // before preparation.
    std::vector<std::string> prepared;
    bool shouldPerformSegueWithIdentifier(const std::string& id, const ui::Value&) override {
        return id != "ToDetail" || allowDetail;
    }
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override {
        prepared.push_back(segue->identifier());
        auto dest = segue->destinationViewController();
        // EditDetail wraps its scene in a navigation controller, so the place must go to that
        // controller's top scene. Without this step the key would be offered to the wrapper and
        // the detail would stay empty.
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(dest)) dest = nav->topViewController();
        // Only the detail scenes have a place; the others refuse the key.
        ui::setValueForKey(dest, "place", sender).ignore();
    }
    // Accepts one action name only, which is why the UnwindNowhere segue finds no taker in the
    // list.
    bool canPerformUnwindSegueAction(const std::string& action, const ui::ViewControllerPtr&, const ui::Value&) override {
        return action == "backToList";
    }
    void performUnwindSegueAction(const std::string& action, const std::shared_ptr<ui::StoryboardSegue>&) override {
        unwound.push_back(action);
    }
    std::vector<std::string> unwound;
};

class DetailScene : public ui::ViewController {
public:
    std::string className() const override { return "DetailScene"; }
    std::shared_ptr<ScenePlace> place;
    // Bound to the key "place" in defineStoryboard; that binding is how prepareForSegue can fill
    // the scene without knowing its class.
    void setPlace(std::shared_ptr<ScenePlace> p) { place = std::move(p); }
};

// A custom segue that records itself and presents without animation.
class RecordingSegue : public ui::StoryboardSegue {
public:
    using StoryboardSegue::StoryboardSegue;
    // Shared by all tests in the process, so a test that counts must set it to zero first.
    static inline int performed = 0;
    // Takes the place of the built-in transition. Presenting without animation lets the caller
    // read presentedViewController right after the segue, and the empty status counts as success.
    core::Status perform() override {
        ++performed;
        sourceViewController()->presentViewController(destinationViewController(), false);
        return {};
    }
};

// The class registry and the board outlive a single test while SetUp calls this each time, so the
// static flag keeps the scenes and segues from being registered twice.
void defineStoryboard() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::ClassRegistry::shared().registerClass<ListScene>("ListScene");
    ui::ClassRegistry::shared().registerClass<DetailScene>("DetailScene").key("place", &DetailScene::setPlace);
    auto board = ui::Storyboard::define("TestMain");
    board->registerScene("List", [] { return std::make_shared<ListScene>(); });
    board->registerSceneClass("Detail", "DetailScene");
    // Registering a scene under an unknown class name is accepted here; the failure shows only
    // when the scene is instantiated, which then gives nullptr.
    board->registerSceneClass("Broken", "NoSuchClass");
    // Looks the board up by name inside the factory instead of capturing it, so the board's own
    // factory holds no reference to the board. This relies on define returning the board that
    // already exists, with its List scene.
    board->registerScene("Nav", [] {
        auto list = ui::Storyboard::define("TestMain")->instantiateViewControllerWithIdentifier("List");
        return ui::NavigationController::create(list);
    });
    board->setInitialScene("Nav");
    board->registerSegue("List", "ToDetail", {ui::SegueKind::Push, "Detail"});
    ui::SegueDefinition modal{ui::SegueKind::Modal, "Detail"};
    // With no animation the tests can check the presented controller without moving the run loop.
    modal.animated = false;
    modal.transitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    board->registerSegue("List", "ShowDetail", modal);
    ui::SegueDefinition wrapped{ui::SegueKind::ModalInNavigation, "Detail"};
    wrapped.animated = false;
    board->registerSegue("List", "EditDetail", wrapped);
    board->registerSegue("List", "Embed", {ui::SegueKind::Embed, "Detail"});
    ui::SegueDefinition custom{ui::SegueKind::Custom, "Detail"};
    // A custom segue has no built-in transition to fall back on in this definition: the factory
    // receives the identifier, source and destination and returns the object whose perform runs.
    custom.make = [](const std::string& id, const ui::ViewControllerPtr& s, const ui::ViewControllerPtr& d) {
        return std::make_shared<RecordingSegue>(id, s, d);
    };
    board->registerSegue("List", "Custom", custom);
    ui::SegueDefinition pop{ui::SegueKind::Popover, "Detail"};
    pop.animated = false;
    board->registerSegue("List", "Pop", pop);
    // The target scene does not exist. The definition is still taken, and performing it gives
    // error code 2.
    board->registerSegue("List", "Missing", {ui::SegueKind::Push, "NoScene"});
    // An unwind names an action instead of a destination scene; the controller that accepts the
    // action becomes the place to return to.
    ui::SegueDefinition unwind{ui::SegueKind::Unwind};
    unwind.unwindAction = "backToList";
    unwind.animated = false;
    board->registerSegue("Detail", "Unwind", unwind);
    ui::SegueDefinition nowhere{ui::SegueKind::Unwind};
    nowhere.unwindAction = "nobodyTakesThis";
    board->registerSegue("Detail", "UnwindNowhere", nowhere);
    board->registerPrototypeCell("List", "PlaceCell", [] {
        auto v = ui::View::create(ui::Rect(0, 0, 320, 44));
        // The tag marks the view as this factory's product, so the test can tell it from a plain
        // view.
        v->tag = 44;
        return v;
    });
}

class StoryboardTest : public ::testing::Test {
protected:
    // The order matters: the board must be defined before it is looked up, and the list is taken
    // from the navigation controller that the initial scene returns. The window comes last and
    // puts the hierarchy on screen, which the visibility checks depend on.
    void SetUp() override {
        defineStoryboard();
        // The main screen is shared state, so the fixture picks its device each time; the tab bar
        // tests pick the phone.
        ui::Screen::mainScreen().usePad();
        board = ui::Storyboard::storyboardWithName("TestMain");
        ASSERT_TRUE(board);
        nav = std::dynamic_pointer_cast<ui::NavigationController>(board->instantiateInitialViewController());
        ASSERT_TRUE(nav);
        list = std::dynamic_pointer_cast<ListScene>(nav->topViewController());
        ASSERT_TRUE(list);
        window = ui::Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        place->name = "Louvre";
    }
    // Declared first, so it is built before the other members and destroyed after them.
    rltest::TempHome home;
    std::shared_ptr<ui::Storyboard> board;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ListScene> list;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ScenePlace> place = std::make_shared<ScenePlace>();
};

}  // namespace

TEST_F(StoryboardTest, ScenesKnowTheirStoryboardAndUnknownOnesAreReported) {
    EXPECT_EQ(list->storyboard(), board);
    EXPECT_EQ(list->sceneIdentifier(), "List");
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("Nope"), nullptr);
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("Broken"), nullptr);
    EXPECT_EQ(ui::Storyboard::storyboardWithName("NoSuchBoard"), nullptr);
    // Three failed lookups, three reports: the unknown scene, the scene with the unknown class and
    // the unknown board. The count is exact, so the successful lookups in SetUp must add nothing.
    EXPECT_EQ(ui::Storyboard::reports().size(), 3u);
}

TEST_F(StoryboardTest, PushSegueHandsTheSenderOverByKey) {
    list->performSegueWithIdentifier("ToDetail", place);
    // Lets the push run on the run loop before the top controller is read.
    rltest::advance(1);
    auto detail = std::dynamic_pointer_cast<DetailScene>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->place, place);
    EXPECT_EQ(detail->sceneIdentifier(), "Detail");
    EXPECT_EQ(list->prepared, std::vector<std::string>{"ToDetail"});
}

TEST_F(StoryboardTest, ControlTriggeredSeguesAskTheSourceFirst) {
    list->allowDetail = false;
    // A refusal by the source is not an error: the status is ok although nothing was prepared or
    // pushed.
    EXPECT_TRUE(ui::Storyboard::triggerSegue(list, "ToDetail", place).ok());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(list->prepared.empty());
    // performSegue from code does not ask.
    EXPECT_TRUE(ui::Storyboard::performSegue(list, "ToDetail", place).ok());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(StoryboardTest, ModalSeguesPresentTheSceneOrTheSceneInANavigationController) {
    ASSERT_TRUE(ui::Storyboard::performSegue(list, "ShowDetail", place).ok());
    // The list is the source, yet the presented controller is read from the navigation controller
    // that contains it.
    auto detail = std::dynamic_pointer_cast<DetailScene>(nav->presentedViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(detail->place, place);
    // Clears the first presentation at once, so that the second segue starts with nothing
    // presented.
    detail->dismissViewControllerAnimated(false);

    ASSERT_TRUE(ui::Storyboard::performSegue(list, "EditDetail", place).ok());
    auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
    ASSERT_TRUE(wrapper);
    auto inner = std::dynamic_pointer_cast<DetailScene>(wrapper->topViewController());
    ASSERT_TRUE(inner);
    // The place reached the inner scene because prepareForSegue looked through the wrapper.
    EXPECT_EQ(inner->place, place);
}

TEST_F(StoryboardTest, EmbedAddsTheSceneAsAChildFillingTheSource) {
    ASSERT_TRUE(ui::Storyboard::performSegue(list, "Embed", place).ok());
    ASSERT_EQ(list->childViewControllers().size(), 1u);
    auto child = list->childViewControllers()[0];
    EXPECT_EQ(child->view()->superview(), list->view());
    EXPECT_EQ(child->view()->frame(), list->view()->bounds());
    // The child's view is already in place; its visibility is checked only after pending run loop
    // work is done.
    rltest::drain();
    EXPECT_TRUE(child->isVisible());
}

TEST_F(StoryboardTest, CustomAndPopoverSeguesAndUnwinding) {
    RecordingSegue::performed = 0;
    ASSERT_TRUE(ui::Storyboard::performSegue(list, "Custom", place).ok());
    EXPECT_EQ(RecordingSegue::performed, 1);
    auto detail = nav->presentedViewController();
    ASSERT_TRUE(detail);
    // Unwinding from the presented detail dismisses back to the list.
    ASSERT_TRUE(ui::Storyboard::performSegue(detail, "Unwind", {}).ok());
    EXPECT_EQ(list->unwound, std::vector<std::string>{"backToList"});
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The list takes backToList and nothing else, so this action has no taker and the segue must
    // fail.
    EXPECT_FALSE(ui::Storyboard::performSegue(detail, "UnwindNowhere", {}).ok());

    // A popover anchored on the sender view.
    auto anchor = ui::View::create(ui::Rect(100, 100, 40, 40));
    list->view()->addSubview(anchor);
    // The sender serves as the anchor here. prepareForSegue still offers it under the key "place"
    // and ignores the status, so a view that is not a place does no harm to the segue.
    ASSERT_TRUE(ui::Storyboard::performSegue(list, "Pop", anchor).ok());
    auto popovers = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_TRUE(popovers[0]->isPopoverVisible());
    EXPECT_TRUE(popovers[0]->contentViewController()->isVisible());
}

TEST_F(StoryboardTest, BadSeguesAreRefusedAndReported) {
    struct Case {
        std::shared_ptr<ui::ViewController> source;
        std::string id;
        int code;
    };
    // Made directly and not by a board, so it has no storyboard in which ToDetail could be found:
    // code 7.
    auto loose = std::make_shared<ui::ViewController>();
    auto detached = board->instantiateViewControllerWithIdentifier("List");  // no navigation controller
    std::vector<Case> cases = {
        {list, "NoSuchSegue", 8},
        {list, "Missing", 2},
        {loose, "ToDetail", 7},
        {detached, "ToDetail", 3},
        {nullptr, "ToDetail", 6},
    };
    for (auto& c : cases) {
        auto st = ui::Storyboard::performSegue(c.source, c.id, place);
        // Must stop the test on success, since the next line reads the error.
        ASSERT_FALSE(st.ok()) << c.id;
        EXPECT_EQ(st.error().code, c.code) << c.id;
    }
    // The default performSegueWithIdentifier swallows the error after reporting it.
    list->performSegueWithIdentifier("NoSuchSegue", place);
    // Only the list is left on the stack, so none of the failed pushes changed it halfway.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(StoryboardTest, PrototypeCellsAndNibsAreMadeByName) {
    auto cell = board->makePrototypeCell("List", "PlaceCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tag, 44);
    EXPECT_EQ(board->makePrototypeCell("List", "Other"), nullptr);
    ui::Nib::registerNib("TestHeader", [](const ui::Value& owner) {
        auto v = ui::View::create(ui::Rect(0, 0, 10, 10));
        // The owner is optional. The loadObject calls below pass none, and the check lets the nib
        // load without one.
        if (auto o = owner.object<DetailScene>()) o->setTitle("owned");
        return std::vector<ui::Value>{v, std::string("second")};
    });
    auto owner = std::make_shared<DetailScene>();
    auto objects = ui::Nib::loadNibNamed("TestHeader", owner);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(owner->title(), "owned");
    EXPECT_TRUE(ui::Nib::loadObject<ui::View>("TestHeader"));
    // The second object is a string, so asking for it as a view gives nullptr instead of a wrong
    // cast.
    EXPECT_EQ(ui::Nib::loadObject<ui::View>("TestHeader", 1), nullptr);
    EXPECT_TRUE(ui::Nib::loadNibNamed("NoNib").empty());
}
