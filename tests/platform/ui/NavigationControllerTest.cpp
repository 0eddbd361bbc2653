/*
 * Exercises the navigation stack together with its bar: the order of callbacks, refused requests,
 * titles and buttons, layout, the edge swipe and custom bar classes. The fixture shows a
 * navigation controller with root A in a phone window, and the controllers and the delegate write
 * to separate logs that are emptied once setup is done. Unanimated changes finish within the call,
 * while animated ones stay open until the clock is advanced. During that time further stack
 * changes are refused, so a test must advance the clock before its next push or pop.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using uitest::Log;
using uitest::LoggingController;

namespace {

// Logs names, with " a" added when the change is animated. The casts are unchecked, so it may only
// be attached where the controllers shown are LoggingController objects.
class RecordingNavDelegate : public ui::NavigationControllerDelegate {
public:
    void navigationControllerWillShowViewController(ui::NavigationController&, const ui::ViewControllerPtr& vc,
                                                    bool animated) override {
        seen.push_back("will " + std::static_pointer_cast<LoggingController>(vc)->name + (animated ? " a" : ""));
    }
    void navigationControllerDidShowViewController(ui::NavigationController&, const ui::ViewControllerPtr& vc,
                                                   bool animated) override {
        seen.push_back("did " + std::static_pointer_cast<LoggingController>(vc)->name + (animated ? " a" : ""));
    }
    Log seen;
};

class NavigationControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::mainScreen().usePhone();
        window = ui::Window::create();
        a = LoggingController::make("A", log);
        nav = ui::NavigationController::create(a);
        nav->delegate = delegate;
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Showing the window runs A's own callbacks. They are dropped here so that a test's log
        // starts with its first action.
        log->clear();
        delegate->seen.clear();
    }
    rltest::TempHome home;
    // Shared by the fixture and the controllers it makes, so the log holds their callbacks in one
    // common order.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<RecordingNavDelegate> delegate = std::make_shared<RecordingNavDelegate>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LoggingController> a;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

TEST_F(NavigationControllerTest, PushAndPopRunTheCallbacksInOrderAndEndOnTheClock) {
    auto b = LoggingController::make("B", log);
    ASSERT_TRUE(nav->pushViewController(b, true));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_TRUE(nav->isTransitioning());
    // The new view is loaded before either controller hears about appearance, and the "did"
    // callbacks wait for the transition to end.
    EXPECT_EQ(*log, (Log{"B willMove", "B load", "A willDisappear", "B willAppear"}));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(*log, (Log{"B willMove", "B load", "A willDisappear", "B willAppear", "A didDisappear",
                         "B didAppear", "B didMove"}));
    EXPECT_EQ(delegate->seen, (Log{"will B a", "did B a"}));
    // A stays in the stack, but its view leaves the hierarchy while it is covered.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nav->view());
    // Content starts under the bar (20 status + 44 bar) unless it extends under a translucent bar.
    EXPECT_EQ(b->view()->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(nav->navigationBar()->frame(), ui::Rect(0, 20, 320, 44));

    log->clear();
    delegate->seen.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);
    // An unanimated pop runs the whole sequence before it returns, so no clock step is needed. The
    // nil moves mark the controller leaving its parent.
    EXPECT_EQ(*log, (Log{"B willMove nil", "B willDisappear", "A willAppear", "B didDisappear", "A didAppear",
                         "B didMove nil"}));
    EXPECT_EQ(delegate->seen, (Log{"will A", "did A"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<ui::ViewControllerPtr>{a}));
    EXPECT_EQ(b->parentViewController(), nullptr);
}

TEST_F(NavigationControllerTest, BadRequestsAreRefusedWithoutChangingTheStack) {
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    // Each refusal answers in its method's own way: null for a pop, an empty list for a pop to a
    // controller or the root, and false for a push or a new stack.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // only the root
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(true).empty());
    ASSERT_TRUE(nav->pushViewController(b, true));
    // During the transition nothing else may change the stack.
    EXPECT_FALSE(nav->pushViewController(c, true));
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
    EXPECT_FALSE(nav->setViewControllers({a}, false));
    // Lets the transition finish, so that the refusals below come from the arguments and not from
    // the running push.
    rltest::advance(1);
    EXPECT_FALSE(nav->pushViewController(b, false));        // already in the stack
    EXPECT_FALSE(nav->pushViewController(nullptr, false));  // nothing
    // A navigation controller cannot be pushed onto another one.
    EXPECT_FALSE(nav->pushViewController(ui::NavigationController::create(c), false));
    EXPECT_TRUE(nav->popToViewController(c, false).empty());  // not in the stack
    EXPECT_EQ(nav->viewControllers(), (std::vector<ui::ViewControllerPtr>{a, b}));
    // A refused controller must not be left half attached as a child.
    EXPECT_EQ(c->parentViewController(), nullptr);

    // A stack without even a root answers the same calls without failing.
    auto empty = ui::NavigationController::create();
    EXPECT_EQ(empty->popViewControllerAnimated(false), nullptr);
    EXPECT_TRUE(empty->popToRootViewControllerAnimated(false).empty());
    EXPECT_EQ(empty->topViewController(), nullptr);
}

TEST_F(NavigationControllerTest, RefusalsAreWarningsInTheLog) {
    rltest::LogCapture logged;
    EXPECT_FALSE(nav->pushViewController(nullptr, false));
    EXPECT_FALSE(nav->pushViewController(a, false));
    const auto records = logged.records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.level, core::LogLevel::kWarning);
        EXPECT_EQ(r.area, "ui");
    }
    // Pushing nothing and pushing a controller already in the stack are told apart in the message,
    // so the reason can be read from the log.
    EXPECT_EQ(records[0].message, "NavigationController: refused to push nothing");
    EXPECT_NE(records[1].message.find("it is already shown"), std::string::npos) << records[1].message;
}

TEST_F(NavigationControllerTest, PopToRootSkipsTheMiddleControllersAppearance) {
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log->clear();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The popped controllers come back in stack order, lowest first, not in the order they would
    // be popped one by one.
    EXPECT_EQ(popped, (std::vector<ui::ViewControllerPtr>{b, c}));
    // B was covered all along, so it gets no appearance callbacks. Only the controller that was
    // visible and the one now shown do.
    EXPECT_EQ(uitest::appearances(*log), (Log{"C willDisappear", "A willAppear", "C didDisappear", "A didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(c->parentViewController(), nullptr);
}

TEST_F(NavigationControllerTest, SettingTheStackShowsItsNewTop) {
    auto b = LoggingController::make("B", log);
    auto c = LoggingController::make("C", log);
    // The repeated C and the null are dropped rather than failing the call, which leaves B and C.
    ASSERT_TRUE(nav->setViewControllers({b, c, c, nullptr}, false));
    EXPECT_EQ(nav->viewControllers(), (std::vector<ui::ViewControllerPtr>{b, c}));
    // B goes in below the top and is never shown, so only A and C change appearance.
    EXPECT_EQ(uitest::appearances(*log), (Log{"A willDisappear", "C willAppear", "A didDisappear", "C didAppear"}));
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "Back");  // B has no title
    b->setTitle("Trips");
    // The back button takes its text from the controller below the top, and a title set later must
    // reach a bar that is already on screen.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "Trips");
}

TEST_F(NavigationControllerTest, BarShowsTheTopItemAndItsBackButtonPops) {
    a->setTitle("Home");
    auto b = LoggingController::make("B", log);
    b->setTitle("Detail");
    // The button's action holds a reference to this flag, so the flag is declared before the item
    // is made.
    bool pressed = false;
    b->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle("Save", ui::BarButtonItemStyle::Done, [&](ui::BarButtonItem&) { pressed = true; }));
    nav->pushViewController(b, false);
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->displayedTitle(), "Detail");
    EXPECT_EQ(bar->backButtonTitle(), "Home");
    auto saveView = bar->viewForItem(b->navigationItem()->rightBarButtonItem());
    ASSERT_NE(saveView, nullptr);
    EXPECT_TRUE(ui::sim::tap(saveView));
    EXPECT_TRUE(pressed);
    // A touch on the back button pops, animated.
    EXPECT_TRUE(ui::sim::tap(bar->backButtonView()));
    // The back button's pop is animated, and its outcome is read after the clock has passed the
    // transition.
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(bar->displayedTitle(), "Home");
    // With only the root left there is nothing to go back to, so the text is empty.
    EXPECT_EQ(bar->backButtonTitle(), "");

    // Hiding the back button, a custom title view.
    nav->pushViewController(b, false);
    b->navigationItem()->setHidesBackButton(true);
    EXPECT_EQ(bar->backButtonView(), nullptr);
    auto titleView = ui::View::create(ui::Rect(0, 0, 100, 30));
    b->navigationItem()->setTitleView(titleView);
    EXPECT_EQ(titleView->superview(), bar);
    // A custom view takes the place of the title, so the bar reports no text although B still has
    // one.
    EXPECT_EQ(bar->displayedTitle(), "");
    // The bar is 320 wide, so its centre is at 160.
    EXPECT_DOUBLE_EQ(titleView->frame().midX(), 160);
}

TEST_F(NavigationControllerTest, ATitleViewGetsTheWidthItAskedForWheneverTheBarHasRoom) {
    a->setTitle("A long way back home");
    auto b = LoggingController::make("B", log);
    // The width of 230 in this frame is what the view asks for. Layout may narrow the frame for a
    // while, but must remember the request.
    auto field = ui::TextField::create(ui::Rect(0, 7, 230, 30));
    b->navigationItem()->setTitleView(field);
    b->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("Cancel", ui::BarButtonItemStyle::Plain, nullptr));
    nav->pushViewController(b, false);
    auto bar = nav->navigationBar();
    bar->layoutIfNeeded();
    auto right = bar->viewForItem(b->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(right && bar->backButtonView());
    // Between the back button and Cancel: narrowed to the room there.
    const double room = right->frame().x() - bar->backButtonView()->frame().maxX();
    // If the room were already 230 or more, the narrowing checks below would prove nothing, so the
    // test stops here.
    ASSERT_LT(room, 230);
    EXPECT_GT(field->frame().width(), 0);
    EXPECT_LE(field->frame().width(), room);
    EXPECT_GE(field->frame().x(), bar->backButtonView()->frame().maxX());
    EXPECT_LE(field->frame().maxX(), right->frame().x());

    // The screen hides its back button (the bar is rebuilt and laid out
    // again): the field takes the 230 points it asked for, as near the
    // centre as Cancel lets it.
    b->navigationItem()->setHidesBackButton(true);
    bar->layoutIfNeeded();
    EXPECT_EQ(field->frame().width(), 230);
    // Centred, the field would reach from 45 to 275. Cancel's left edge is the limit and may push
    // it left of the centre.
    EXPECT_LE(field->frame().maxX(), bar->viewForItem(b->navigationItem()->rightBarButtonItem())->frame().x());
    EXPECT_GT(field->frame().midX(), 100);
    // Narrowed again and given room again, several times over: never less.
    for (int round = 0; round < 3; ++round) {
        // If the bar took the narrowed width as the new request, the field would stay narrow after
        // the first round.
        b->navigationItem()->setHidesBackButton(false);
        bar->layoutIfNeeded();
        b->navigationItem()->setHidesBackButton(true);
        bar->layoutIfNeeded();
    }
    EXPECT_EQ(field->frame().width(), 230);
    // A finger at the field's centre starts editing it.
    EXPECT_TRUE(ui::sim::tap(field));
    EXPECT_TRUE(field->isFirstResponder());

    // A size the owner sets later is the new one asked for.
    field->setFrame(ui::Rect(0, 7, 120, 30));
    // The new frame is set on the field, not the bar, so the test asks the bar for a layout before
    // reading the result.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(field->frame().width(), 120);
    // At 120 wide the field fits around the centre, from 100 to 220, without touching either
    // button.
    EXPECT_DOUBLE_EQ(field->frame().midX(), 160);
}

// The label showing the bar's own title.
std::shared_ptr<ui::ChromeLabel> barTitleLabel(const ui::NavigationBar& bar) {
    // Buttons are skipped because a back button can carry the same text as the title. The search
    // covers the bar's direct subviews and gives null when none matches, for example while a
    // custom title view is shown.
    for (const auto& view : bar.subviews()) {
        auto label = std::dynamic_pointer_cast<ui::ChromeLabel>(view);
        if (label && !std::dynamic_pointer_cast<ui::ChromeButton>(view) && label->text == bar.displayedTitle())
            return label;
    }
    return nullptr;
}

TEST_F(NavigationControllerTest, ATitleShrinksToFitItsRoomAndOnlyContentIsCut) {
    // Exact text sizes: 0.5 x the point size a character, 8.5 pt at the title's 17.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
    a->setTitle("Home");
    auto b = LoggingController::make("B", log);
    b->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("Edit", ui::BarButtonItemStyle::Plain, nullptr));
    nav->pushViewController(b, false);
    auto bar = nav->navigationBar();
    auto& measurer = gfx::TextMeasurer::current();
    // At 17 points a character is 8.5 wide, so the 20 of "Featured travel apps" take 170 and fit
    // in 192. The 28 of the Weibo title would take 238 and must shrink to about 13.7 or less. The
    // 37 of the Tokyo title still need about 236 at 12.75, three quarters of 17, so they go onto
    // two lines. "Trips" comes back last to show that an earlier shrink does not stick.
    struct Case {
        const char* title;
        double smallest, largest;  // the font size it is drawn at
        int lines;
    };
    // Between "Home" (back) and "Edit" the title has 192 points: one still
    // too long at the smallest size takes two lines of it, whole.
    const Case cases[] = {
        {"Trips", 17, 17, 1},
        {"Featured travel apps", 17, 17, 1},
        {"Friends on Sina Weibo nearby", 13, 16.5, 1},
        {"Tokyo to Kyoto on the Tokaido, slowly", 12.75, 12.75, 2},
        {"Trips", 17, 17, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        b->navigationItem()->setTitle(c.title);
        bar->layoutIfNeeded();
        auto label = barTitleLabel(*bar);
        ASSERT_NE(label, nullptr);
        const auto right = bar->viewForItem(b->navigationItem()->rightBarButtonItem());
        ASSERT_TRUE(right && bar->backButtonView());
        // Within its room, between the buttons.
        EXPECT_GE(label->frame().x(), bar->backButtonView()->frame().maxX());
        EXPECT_LE(label->frame().maxX(), right->frame().x());
        const auto font = label->effectiveFont();
        EXPECT_GE(font->pointSize(), c.smallest);
        EXPECT_LE(font->pointSize(), c.largest);
        EXPECT_EQ(label->numberOfLines, c.lines);
        // Measured without a line limit, so the height covers the whole text even if the label
        // would cut it.
        const ui::Size whole = measurer.sizeOfText(c.title, *font, {label->frame().width(), 0},
                                                   gfx::LineBreakMode::WordWrap, 0);
        // Needing more lines than the label has would mean lost text. Rounding each line up and
        // allowing half a point absorbs fractional heights.
        EXPECT_LE(whole.height, c.lines * std::ceil(font->lineHeight()) + 0.5) << "cut";
        EXPECT_LE(whole.height, label->frame().height());
        // One wrapped line could hide a break, so the unwrapped width is checked as well.
        if (c.lines == 1) EXPECT_LE(measurer.lineWidth(c.title, *font), label->frame().width());
        // An interface title until the screen says it is content.
        EXPECT_EQ(label->fit, ui::LabelFit::Whole);
    }
    // The screen says so while its title shows.
    b->navigationItem()->setTitleFit(ui::LabelFit::MayShortenContent);
    bar->layoutIfNeeded();
    ASSERT_NE(barTitleLabel(*bar), nullptr);
    EXPECT_EQ(barTitleLabel(*bar)->fit, ui::LabelFit::MayShortenContent);
    // Another screen's title is an interface one again.
    auto c = LoggingController::make("C", log);
    c->setTitle("Settings");
    nav->pushViewController(c, false);
    ASSERT_NE(barTitleLabel(*bar), nullptr);
    // It belongs to B's item, so C's title starts from the default.
    EXPECT_EQ(barTitleLabel(*bar)->fit, ui::LabelFit::Whole);
}

TEST_F(NavigationControllerTest, HiddenOrOpaqueBarsMoveTheContent) {
    auto b = LoggingController::make("B", log);
    b->edgesForExtendedLayout = ui::RectEdgeNone;
    nav->pushViewController(b, false);
    // Without extended edges the content starts below the bar, at 20 + 44 = 64, which leaves 568 -
    // 64 = 504.
    EXPECT_EQ(b->view()->frame(), ui::Rect(0, 64, 320, 504));
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // Read without moving the clock: even an animated hide gives the content its final frame at
    // once.
    EXPECT_EQ(b->view()->frame(), ui::Rect(0, 0, 320, 568));
    nav->setNavigationBarHidden(false);
    ui::Application::sharedApplication()->setStatusBarHidden(true);
    // With no status bar the navigation bar moves up by 20, and the content gets 568 - 44 = 524.
    EXPECT_EQ(nav->navigationBar()->frame(), ui::Rect(0, 0, 320, 44));
    EXPECT_EQ(b->view()->frame(), ui::Rect(0, 44, 320, 524));
}

TEST_F(NavigationControllerTest, EdgeSwipeFromTheLeftPopsUnlessDisabled) {
    auto b = LoggingController::make("B", log);
    nav->pushViewController(b, false);
    // A pan that does not start at the edge does nothing.
    ui::sim::pan(nav->view(), {100, 300}, {300, 300});
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    nav->interactivePopGestureRecognizer()->enabled = false;
    // This swipe starts 5 points from the edge and would pop, so the unchanged stack shows that
    // the disabled recognizer was respected.
    ui::sim::pan(nav->view(), {5, 300}, {250, 300});
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    nav->interactivePopGestureRecognizer()->enabled = true;
    ui::sim::pan(nav->view(), {5, 300}, {250, 300});
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationControllerTest, TabBarHidesWhileAPushedControllerAsksForIt) {
    auto tabs = ui::TabBarController::create();
    auto other = LoggingController::make("O", log);
    window->setRootViewController(tabs);
    // The navigation controller moves from being the window's root to being a child of the tabs,
    // so the sizes below depend on both containers.
    tabs->setViewControllers({nav, other});
    auto b = LoggingController::make("B", log);
    b->hidesBottomBarWhenPushed = true;
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The tab bar takes 49 points off the height: 568 - 49 = 519.
    EXPECT_EQ(nav->view()->frame(), ui::Rect(0, 0, 320, 519));
    nav->pushViewController(b, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // Hiding the tab bar also has to hand its space to the content, or an empty strip would stay
    // at the bottom.
    EXPECT_EQ(nav->view()->frame(), ui::Rect(0, 0, 320, 568));
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

namespace {

// Adds no behaviour. It exists so that a cast can tell whether the bar was made from the
// registered class.
class TallTitleBar : public ui::NavigationBar {
public:
    std::string className() const override { return "TallTitleBar"; }
};

}  // namespace

TEST_F(NavigationControllerTest, CustomBarClassesAndTheSharedBarAppearance) {
    // These are the settings new bars start with, so they have to be in place before the
    // controller below makes its bar.
    auto& look = ui::NavigationBar::appearance();
    look.barTintColor = gfx::RGB(74, 189, 204);
    look.titleTextAttributes = ui::TextAttributes{nullptr, gfx::Color::white(), std::nullopt, {}};
    look.translucent = false;
    // Creation by name looks the class up in this registry, so registration must come first.
    ui::ClassRegistry::shared().registerClass<TallTitleBar, ui::NavigationBar>("TallTitleBar");
    auto custom = ui::NavigationController::createWithNavigationBarClassName("TallTitleBar", LoggingController::make("X", log));
    auto bar = custom->navigationBar();
    EXPECT_TRUE(std::dynamic_pointer_cast<TallTitleBar>(bar));
    EXPECT_EQ(bar->barTintColor, gfx::RGB(74, 189, 204));
    EXPECT_FALSE(bar->translucent);
    EXPECT_EQ(bar->titleTextAttributes.textColor, gfx::Color::white());
    // The root passed at creation puts its item on the custom bar without a separate push.
    EXPECT_EQ(bar->items().size(), 1u);
    // An unknown class name falls back to the plain bar.
    auto plain = ui::NavigationController::createWithNavigationBarClassName("NoSuchBar");
    EXPECT_FALSE(std::dynamic_pointer_cast<TallTitleBar>(plain->navigationBar()));
    EXPECT_TRUE(plain->navigationBar());
    // Bars made before the appearance changed keep their look.
    EXPECT_TRUE(nav->navigationBar()->translucent);
}
