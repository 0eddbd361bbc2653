/*
 * Exercises View from the outside: its geometry, subview order, hit testing, coordinate
 * conversion, autoresizing, layout passes, hierarchy hooks, first responder, gesture recognizers
 * and animation. Each test builds its own small tree of views, changes it, and reads the result
 * back from those views. Subclasses declared between the tests override hooks to count or log
 * calls, so the number and order of calls can be compared as well. The first responder observer
 * and the animation driver are installed through static calls rather than on a view, so the tests
 * that install them also take them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Compares each component within a tolerance, because sines and cosines of kPi fractions are not
// exact: cos(kPi / 2) comes out near 6e-17, not 0. A failure prints both whole rects, not just the
// component that differs.
void expectNear(const Rect& a, const Rect& b, double eps = 1e-9) {
    EXPECT_NEAR(a.origin.x, b.origin.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.origin.y, b.origin.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.size.width, b.size.width, eps) << a << " vs " << b;
    EXPECT_NEAR(a.size.height, b.size.height, eps) << a << " vs " << b;
}

void expectNear(Point a, Point b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
}

class ViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

}  // namespace

TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent) {
    auto v = View::create({10, 20, 100, 50});
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // The centre is the origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v->center(), Point(60, 45));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), Rect(-50, -25, 100, 50));
    v->setBounds({5, 5, 20, 10});  // size changes about the centre; origin is the scroll offset
    // The centre is still (0, 0), so a 20 x 10 size puts the frame's origin at (-10, -5). The
    // bounds origin (5, 5) has no part in the frame.
    EXPECT_EQ(v->frame(), Rect(-10, -5, 20, 10));
    EXPECT_EQ(v->bounds().origin, Point(5, 5));
}

TEST_F(ViewTest, TransformsChangeTheFrameButNotTheBounds) {
    auto v = View::create({0, 0, 100, 50});
    v->setTransform(AffineTransform::scale(2, 2));
    // Scaling works about the centre (50, 25): the doubled size reaches 100 to the left and 50 up,
    // which gives -50 and -25.
    expectNear(v->frame(), {-50, -25, 200, 100});
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::rotation(kPi / 2));
    // The new transform replaces the scale instead of adding to it. A quarter turn about (50, 25)
    // swaps the sides, so the 50 x 100 box starts at 50 - 25 = 25 and 25 - 50 = -25.
    expectNear(v->frame(), {25, -25, 50, 100});
    // Setting the frame keeps the transform and sets centre and size.
    v->setTransform(AffineTransform::translation(10, 0));
    v->setFrame({0, 0, 40, 40});
    EXPECT_EQ(v->center(), Point(20, 20));
    // With a transform set, the frame does not read back as it was given: the centre comes from
    // the requested rect, then the translation shifts the result by 10.
    expectNear(v->frame(), {10, 0, 40, 40});
}

TEST_F(ViewTest, BadGeometryIsStoredAsZero) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    auto v = View::create({nan, 5, inf, -10});
    // Each component is judged separately: the NaN x and the infinite width turn into 0, while the
    // 5 beside them stays.
    EXPECT_EQ(v->frame(), Rect(0, 5, 0, -10));  // negative sizes are kept
    v->setCenter({nan, nan});
    EXPECT_EQ(v->center(), Point(0, 0));
    v->setTransform({nan, 0, 0, 1, 0, 0});
    // Zeroing just the NaN entry would leave a matrix that flattens x, so a bad transform ends up
    // as the identity instead.
    EXPECT_TRUE(v->transform().isIdentity());
    v->setAlpha(nan);
    // NaN makes the view fully transparent, while a number above the range is clamped to 1.
    EXPECT_EQ(v->alpha(), 0);
    v->setAlpha(3);
    EXPECT_EQ(v->alpha(), 1);
}

TEST_F(ViewTest, SubviewOrderingOperations) {
    auto root = View::create({0, 0, 100, 100});
    auto a = View::create(), b = View::create(), c = View::create(), d = View::create();
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    root->insertSubviewAbove(d, c);
    // Spells the subviews from back to front, one letter per view. Whatever is not a, b or c is
    // written as 'd'.
    auto order = [&] {
        std::string s;
        for (auto& v : root->subviews()) s += v == a ? 'a' : v == b ? 'b' : v == c ? 'c' : 'd';
        return s;
    };
    // Built up as "ab", then "cab" with c at index 0, then "cdab" with d directly in front of c.
    EXPECT_EQ(order(), "cdab");
    root->bringSubviewToFront(c);
    EXPECT_EQ(order(), "dabc");
    root->sendSubviewToBack(b);
    EXPECT_EQ(order(), "bdac");
    root->insertSubviewBelow(a, b);
    EXPECT_EQ(order(), "abdc");
    root->addSubview(a);  // adding again moves it to the front
    EXPECT_EQ(order(), "bdca");
    root->exchangeSubviewAtIndex(0, 3);
    EXPECT_EQ(order(), "adcb");
    root->insertSubview(b, 99);  // clamped
    // b was already last, so an index past the end, taken as the end, leaves the order alone.
    EXPECT_EQ(order(), "adcb");
    root->exchangeSubviewAtIndex(0, 99);  // ignored
    EXPECT_EQ(order(), "adcb");
}

TEST_F(ViewTest, MovingAViewBetweenParentsAndCycles) {
    auto p1 = View::create(), p2 = View::create(), child = View::create();
    p1->addSubview(child);
    p2->addSubview(child);
    EXPECT_TRUE(p1->subviews().empty());
    EXPECT_EQ(child->superview(), p2);
    // A view cannot be added to itself or below itself.
    child->addSubview(p2);
    EXPECT_TRUE(child->subviews().empty());
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    p2->addSubview(nullptr);
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    child->removeFromSuperview();  // twice is fine
    // Superview is weak: the parent goes away, the child stays valid.
    auto orphan = View::create();
    {
        auto parent = View::create();
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = View::create();
    root->tag = 1;
    auto a = View::create(), b = View::create(), deep = View::create();
    a->tag = 2;
    b->tag = 3;
    deep->tag = 3;
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(1), root);
    // deep and b both have tag 3. deep lies one level further down but is reached through a,
    // before b; a search level by level would return b.
    EXPECT_EQ(root->viewWithTag(3), deep);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewTest, HitTestingFindsTheFrontmostInteractiveView) {
    auto root = View::create({0, 0, 320, 480});
    auto panel = View::create({20, 20, 200, 200});
    auto back = View::create({0, 0, 100, 100});
    auto front = View::create({50, 50, 100, 100});
    root->addSubview(panel);
    panel->addSubview(back);
    panel->addSubview(front);
    struct Case {
        const char* what;
        Point p;
        std::shared_ptr<View> expected;
    };
    // In root coordinates the panel covers 20 to 220 on both axes, back 20 to 120 and front 70 to
    // 170. So (90, 90) lies in both subviews, (30, 30) in back alone and (200, 30) in neither.
    std::vector<Case> cases = {
        {"overlap goes to the front view", {90, 90}, front},
        {"only the back view", {30, 30}, back},
        {"panel itself", {200, 30}, panel},
        {"root", {300, 400}, root},
        {"outside the root", {400, 10}, nullptr},
        {"right and bottom edges are outside", {320, 480}, nullptr},
    };
    for (auto& c : cases) EXPECT_EQ(root->hitTest(c.p, nullptr), c.expected) << c.what;

    front->setHidden(true);
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), back);
    front->setHidden(false);
    front->setAlpha(0.005);
    // An alpha this close to 0 counts as invisible, so the touch falls through just as it does for
    // a hidden view.
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), back);
    front->setAlpha(1);
    // Drawn above by its zPosition, the back view takes the finger too.
    back->layer()->zPosition = 1;
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), back);
    back->layer()->zPosition = 0;
    // With equal zPositions the subview order decides again, and front was added last.
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), front);
    front->userInteractionEnabled = false;
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), back);
    // A subview sticking out of its parent is not hit outside the parent.
    auto sticking = View::create({150, 150, 100, 100});
    panel->addSubview(sticking);
    // sticking covers 170 to 270 in root coordinates, so it contains (240, 240), but the panel
    // ends at 220 and its subviews are not considered beyond that.
    EXPECT_EQ(root->hitTest({240, 240}, nullptr), root);
    // Negative hit insets enlarge the touch area.
    back->hitTestEdgeInsets = {-10, -10, -10, -10};
    // back ends at 120 in root coordinates and the insets carry it to 130. front covers (125, 125)
    // as well, but it still has interaction turned off from the step above; otherwise it would
    // win.
    EXPECT_EQ(root->hitTest({125, 125}, nullptr), back);
}

TEST_F(ViewTest, HitTestingThroughScaledAndScrolledViews) {
    auto root = View::create({0, 0, 300, 300});
    auto scaled = View::create({100, 100, 100, 100});
    scaled->setTransform(AffineTransform::scale(2, 2));  // now covers 50..250
    auto inner = View::create({0, 0, 10, 10});
    root->addSubview(scaled);
    scaled->addSubview(inner);
    // inner's 10 points are drawn as 20, from 50 to 70 in root, so (60, 60) is (5, 5) inside it.
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), inner);
    EXPECT_EQ(root->hitTest({240, 240}, nullptr), scaled);
    // A bounds origin shifts the content (as scrolling does).
    scaled->setBounds({-50, -50, 100, 100});
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), scaled);
    // Content position 0 now lies 50 points in from the left edge of the bounds, drawn as 100:
    // inner covers 150 to 170 in root on both axes.
    EXPECT_EQ(root->hitTest({160, 160}, nullptr), inner);
}

TEST_F(ViewTest, ConvertsPointsAndRectsBetweenViews) {
    auto root = View::create({0, 0, 320, 480});
    auto a = View::create({10, 20, 100, 100});
    auto b = View::create({5, 5, 50, 50});
    auto other = View::create({200, 200, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(other);
    // A null target converts up to the top of the tree, here root at (0, 0): 1 + 5 + 10 = 16 and 1
    // + 5 + 20 = 26. Going on into other subtracts its origin of 200, giving -184 and -174.
    expectNear(b->convertPointToView({1, 1}, nullptr), {16, 26});
    expectNear(b->convertPointToView({1, 1}, other), {-184, -174});
    expectNear(other->convertPointFromView({1, 1}, b), {-184, -174});
    expectNear(b->convertRectToView({0, 0, 10, 10}, root), {15, 25, 10, 10});
    expectNear(root->convertRectFromView({0, 0, 10, 10}, b), {15, 25, 10, 10});
    expectNear(root->convertRectToView({15, 25, 10, 10}, b), {0, 0, 10, 10});
    a->setTransform(AffineTransform::rotation(kPi));  // about a's centre (60, 70)
    // b's origin is (-45, -45) from a's centre. Half a turn makes that (45, 45), hence 60 + 45 and
    // 70 + 45.
    expectNear(b->convertPointToView({0, 0}, root), {105, 115}, 1e-9);
    // Round trip through a rotated, scaled parent.
    a->setTransform(AffineTransform::rotation(0.3).scaled(1.5, 0.5));
    // The scale is uneven on purpose for this check: it does not commute with the rotation, so an
    // inverse built in the wrong order would miss p.
    Point p{7, 9};
    expectNear(b->convertPointFromView(b->convertPointToView(p, other), other), p, 1e-9);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // The parent gains 100 in width and 50 in height, and the flexible parts on an axis share that
    // in proportion to their old lengths. Across, the child has 10, 80 and 10; down, 10, 30 and
    // 10. Height with bottom margin gives 30 + 50 * 30 / 40 = 67.5. The two side margins are
    // equal, so each gets 50 and x becomes 60.
    struct Case {
        const char* what;
        unsigned mask;
        Rect expected;  // child (10, 10, 80, 30) in a 100 x 50 parent grown to 200 x 100
    } cases[] = {
        {"none", ViewAutoresizingNone, {10, 10, 80, 30}},
        {"flexible width", ViewAutoresizingFlexibleWidth, {10, 10, 180, 30}},
        {"flexible left margin", ViewAutoresizingFlexibleLeftMargin, {110, 10, 80, 30}},
        {"flexible height and bottom margin by their lengths", ViewAutoresizingFlexibleHeight | ViewAutoresizingFlexibleBottomMargin, {10, 10, 80, 67.5}},
        {"left and right margins split evenly", ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin, {60, 10, 80, 30}},
        {"width and right margin by their lengths", ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleRightMargin, {10, 10, 80 + 100.0 * 80 / 90, 30}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = View::create({0, 0, 100, 50});
        auto child = View::create({10, 10, 80, 30});
        child->autoresizingMask = c.mask;
        parent->addSubview(child);
        // Resizing the parent adjusts the child at once; no layout pass is asked for before the
        // frame is read. The mask therefore has to be set before this call.
        parent->setFrame({0, 0, 200, 100});
        expectNear(child->frame(), c.expected);
    }
    // Not when the parent does not autoresize its subviews.
    auto parent = View::create({0, 0, 100, 50});
    parent->autoresizesSubviews = false;
    auto child = View::create({0, 0, 100, 50});
    child->autoresizingMask = ViewAutoresizingFlexibleWidth;
    parent->addSubview(child);
    parent->setFrame({0, 0, 300, 50});
    EXPECT_EQ(child->frame().size.width, 100);
}

namespace {
// Counts its layout passes and sets its first subview to half its own width. A pass in the parent
// thus changes the size of the child, which lets the test see that the child is laid out after
// that change and not twice.
class CountingView : public View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override {
        ++layouts;
        if (!subviews().empty()) subviews()[0]->setFrame({0, 0, bounds().size.width / 2, 10});
    }
    Size sizeThatFits(Size) const override { return {42, 24}; }
};
}  // namespace

TEST_F(ViewTest, LayoutRunsWhenNeededAndOnce) {
    auto v = std::make_shared<CountingView>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<CountingView>(Rect(0, 0, 1, 1));
    auto grandchild = View::create();
    v->addSubview(child);
    child->addSubview(grandchild);
    // Nothing called setNeedsLayout, yet a pass runs: freshly built views already need one.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    EXPECT_EQ(child->layouts, 1);  // resized by its parent first, then laid out once
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({0, 0, 100, 100});  // same size: no new pass
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    // A changed size is enough to ask for a pass, and that pass gives the child 200 / 2 = 100.
    v->setFrame({0, 0, 200, 100});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
    EXPECT_EQ(child->frame().size.width, 100);
    v->sizeToFit();
    // sizeToFit takes the size from sizeThatFits and keeps the frame's origin.
    EXPECT_EQ(v->frame(), Rect(0, 0, 42, 24));
    int did = 0;
    v->onDidLayoutSubviews = [&] { ++did; };
    // The resize by sizeToFit has already marked the view. Marking it again adds no second pass,
    // so the callback runs once.
    v->setNeedsLayout();
    v->layoutIfNeeded();
    EXPECT_EQ(did, 1);
}

namespace {
// Writes each hierarchy hook into a log that several views share, so the order of calls across
// parent and child can be checked. The log is not owned and must outlive the views.
class RecordingView : public View {
public:
    std::vector<std::string>* log;
    std::string name;
    RecordingView(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void willMoveToSuperview(const std::shared_ptr<View>& s) override { log->push_back(name + (s ? " will move to a superview" : " will leave")); }
    void didMoveToSuperview() override { log->push_back(name + " did move"); }
    void willMoveToWindow(const std::shared_ptr<View>& w) override { log->push_back(name + (w ? " will enter window" : " will leave window")); }
    // Asks window() during the call instead of taking an argument, so the text shows whether the
    // link was already updated when the hook ran.
    void didMoveToWindow() override { log->push_back(name + (window() ? " in window" : " out of window")); }
};
class FakeWindow : public View {
public:
    using View::View;
    bool isWindow() const override { return true; }
};
}  // namespace

TEST_F(ViewTest, HierarchyHooksTellAboutSuperviewAndWindow) {
    // Declared before the views, so it is destroyed after them and their pointers to it stay
    // valid.
    std::vector<std::string> log;
    auto window = std::make_shared<FakeWindow>(Rect(0, 0, 320, 480));
    auto parent = std::make_shared<RecordingView>(&log, "parent");
    auto child = std::make_shared<RecordingView>(&log, "child");
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"child will move to a superview", "child did move"}));
    log.clear();
    window->addSubview(parent);
    EXPECT_EQ(child->window(), window);
    // The "will" hooks run before any "did" hook, parent before child in both rounds. The child
    // gets just the window hooks, since its own superview does not change.
    EXPECT_EQ(log, (std::vector<std::string>{"parent will move to a superview", "parent will enter window",
                                             "child will enter window", "parent did move", "parent in window",
                                             "child in window"}));
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"parent will leave", "parent will leave window", "child will leave window",
                                             "parent did move", "parent out of window", "child out of window"}));
}

namespace {
// A view that accepts first responder status and, while refuse is set, will not give it up unless
// forced.
class Field : public View {
public:
    bool refuse = false;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return !refuse; }
};
}  // namespace

TEST_F(ViewTest, FirstResponderAndEndEditing) {
    auto root = View::create({0, 0, 100, 100});
    auto f1 = std::make_shared<Field>(), f2 = std::make_shared<Field>();
    root->addSubview(f1);
    root->addSubview(f2);
    std::vector<std::pair<Responder*, Responder*>> changes;
    // The lambda refers to the local vector, so the observer has to be removed by its token before
    // the test returns.
    int token = Responder::addFirstResponderObserver(
        [&](const std::shared_ptr<Responder>& a, const std::shared_ptr<Responder>& b) { changes.emplace_back(a.get(), b.get()); });

    EXPECT_FALSE(root->becomeFirstResponder());  // plain views cannot
    EXPECT_TRUE(f1->becomeFirstResponder());
    EXPECT_TRUE(f1->isFirstResponder());
    EXPECT_EQ(root->findFirstResponder(), f1);
    EXPECT_TRUE(f2->becomeFirstResponder());
    EXPECT_FALSE(f1->isFirstResponder());
    f2->refuse = true;
    EXPECT_FALSE(f1->becomeFirstResponder());  // f2 does not let go
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(f2->isFirstResponder());
    EXPECT_TRUE(root->endEditing(true));  // forced
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    // Three changes: none to f1, f1 to f2, and f2 to none when forced. A handover is reported once
    // with both sides, and the failed attempts report nothing.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].first, f1.get());
    EXPECT_EQ(changes[1].second, f2.get());

    // Hiding or removing the view resigns it.
    f2->refuse = false;
    f1->becomeFirstResponder();
    f1->setHidden(true);
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    f2->becomeFirstResponder();
    f2->removeFromSuperview();
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    Responder::removeFirstResponderObserver(token);
    // f1 becomes first responder again below, which would add an entry if the removed observer
    // were still called.
    size_t before = changes.size();
    f1->setHidden(false);
    f1->becomeFirstResponder();
    EXPECT_EQ(changes.size(), before);
}

TEST_F(ViewTest, ResponderChainGoesThroughTheControllerToTheSuperview) {
    auto root = View::create(), child = View::create();
    root->addSubview(child);
    EXPECT_EQ(child->nextResponder(), root);
    auto controller = std::make_shared<Responder>();
    child->setViewController(controller);
    EXPECT_EQ(child->nextResponder(), controller);
    // This was the last strong reference. The view holds the controller weakly, so the reset
    // destroys it and the chain goes to the superview.
    controller.reset();
    EXPECT_EQ(child->nextResponder(), root);  // a gone controller is skipped
}

namespace {
class Recognizer : public GestureRecognizerBase {
public:
    std::vector<View*> moves;
    void didMoveToView(const std::shared_ptr<View>& v) override { moves.push_back(v.get()); }
};
}  // namespace

TEST_F(ViewTest, GestureRecognizersAttachToOneViewAtATime) {
    auto a = View::create(), b = View::create();
    auto g = std::make_shared<Recognizer>();
    a->addGestureRecognizer(g);
    // Adding it to the same view again neither lists it twice nor calls didMoveToView again.
    a->addGestureRecognizer(g);
    EXPECT_EQ(a->gestureRecognizers().size(), 1u);
    EXPECT_EQ(g->view(), a);
    b->addGestureRecognizer(g);
    EXPECT_TRUE(a->gestureRecognizers().empty());
    EXPECT_EQ(g->view(), b);
    b->removeGestureRecognizer(g);
    EXPECT_EQ(g->view(), nullptr);
    // Moving from a to b reports null in between: the recognizer is detached from the old view
    // before it is attached to the new one. The last null is the explicit removal.
    EXPECT_EQ(g->moves, (std::vector<View*>{a.get(), nullptr, b.get(), nullptr}));
}

TEST_F(ViewTest, AnimationsApplyAtOnceAndCompleteOnTheClock) {
    auto v = View::create({0, 0, 10, 10});
    bool finished = false;
    View::animate(0.3, 0.2, AnimationOptionCurveEaseIn, [&] { v->setAlpha(0.5); }, [&](bool f) { finished = f; });
    // No time has passed yet: the changes block runs inside the call, and just the completion
    // waits.
    EXPECT_EQ(v->alpha(), 0.5);
    rltest::advance(0.4);
    EXPECT_FALSE(finished);
    // The two times add up to 0.5. After 0.4 the completion is still pending; 0.4 + 0.11 = 0.51 is
    // past the end.
    rltest::advance(0.11);
    EXPECT_TRUE(finished);
    // A driver installed by the animation layer takes over.
    int driven = 0;
    // The driver has to run the changes itself. The alpha of 1 checked below comes from its call
    // to changes().
    View::setAnimationDriver([&](double, double, unsigned, const std::function<void()>& changes, std::function<void(bool)>) {
        ++driven;
        changes();
    });
    View::animate(1, [&] { v->setAlpha(1); });
    EXPECT_EQ(driven, 1);
    EXPECT_EQ(v->alpha(), 1);
    // The driver is shared by all views and refers to the local counter, so left in place it would
    // be called by later animations after the counter is gone.
    View::setAnimationDriver(nullptr);
}
