// The flow layout that always answers supplementary attributes, the modal
// segue with a completion and the container that closes the keyboard.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/DismissKeyboardView.h"
#include "app/widgets/RLCollectionViewFlowLayout.h"
#include "app/widgets/RLModalCompletionSegue.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Twelve plain cells taken from the view's reuse pool. The "item" class has to be registered
// before the first layout asks for a cell.
class ListWidgetItems : public ui::CollectionViewDataSource {
public:
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 12; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("item", p);
    }
};

// No header size is set in the loop, yet the layout has to answer with attributes instead of null.
// Both scroll directions are tried because the side that collapses to 0 differs between them.
TEST(FlowLayoutSupplements, MissingHeadersGetAttributesOfNoHeight) {
    rltest::TempHome home;
    for (auto direction :
         {ui::CollectionViewScrollDirection::Vertical, ui::CollectionViewScrollDirection::Horizontal}) {
        auto layout = RLCollectionViewFlowLayout::create();
        layout->setScrollDirection(direction);
        auto view = ui::CollectionView::create({0, 0, 320, 480}, layout);
        auto items = std::make_shared<ListWidgetItems>();
        view->registerClass<ui::CollectionViewCell>("item");
        view->setDataSource(items);
        // The layout pass comes first, because the expected header frame is built from the content
        // size it produces.
        view->layoutIfNeeded();
        const ui::Size content = layout->collectionViewContentSize();
        auto header =
            layout->layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, {0, 0});
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->representedElementKind(), ui::CollectionElementKindSectionHeader);
        EXPECT_EQ(header->representedElementCategory(), ui::CollectionElementCategory::SupplementaryView);
        const bool vertical = direction == ui::CollectionViewScrollDirection::Vertical;
        // A vertical list gets a header as wide as the content and 0 high; a horizontal one gets a
        // header 0 wide and as high as the content.
        EXPECT_EQ(header->frame, vertical ? ui::Rect(0, 0, content.width, 0) : ui::Rect(0, 0, 0, content.height));
    }
    // A header with a size keeps the flow layout's own attributes.
    auto layout = RLCollectionViewFlowLayout::create();
    // With a real header size the substitute must not step in: the height is the 40 set here and
    // not 0.
    layout->setHeaderReferenceSize({320, 40});
    auto view = ui::CollectionView::create({0, 0, 320, 480}, layout);
    auto items = std::make_shared<ListWidgetItems>();
    view->registerClass<ui::CollectionViewCell>("item");
    view->setDataSource(items);
    view->layoutIfNeeded();
    auto header = layout->layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, {0, 0});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame.height(), 40);
}

// Performing the segue reports a status, and the presentation is visible on the source at once.
// The completion is counted only after the run loop has been advanced, to give the animation time
// to end.
TEST(ModalCompletionSegue, PresentsAnimatedAndRunsTheCompletionAfterwards) {
    rltest::TempHome home;
    auto window = ui::Window::create();
    auto source = std::make_shared<ui::ViewController>();
    window->setRootViewController(source);
    window->makeKeyAndVisible();
    auto destination = std::make_shared<ui::ViewController>();
    auto segue = std::make_shared<RLModalCompletionSegue>("showDetail", source, destination);
    int completed = 0;
    segue->completion = [&] { ++completed; };
    ASSERT_TRUE(segue->perform().ok());
    EXPECT_EQ(source->presentedViewController(), destination);
    rltest::advance(1);
    // Exactly one call is expected, so a completion fired both at the start and at the end of the
    // animation would fail here.
    EXPECT_EQ(completed, 1);
    // A second presentation from the same source is refused, and said so.
    auto again = std::make_shared<RLModalCompletionSegue>("again", source, std::make_shared<ui::ViewController>());
    // The source is still presenting the first destination, which is why the second attempt fails.
    EXPECT_FALSE(again->perform().ok());
    // A segue without a source reports failure too, instead of crashing on the null pointer.
    auto empty = std::make_shared<RLModalCompletionSegue>("none", nullptr, destination);
    EXPECT_FALSE(empty->perform().ok());
}

// A subclass with nothing of its own. It shows that the container treats derived buttons just like
// ui::Button itself.
class OwnButton : public ui::Button {};

// Moves a view away when the typing ends, as a keyboard going moves the rows
// above it.
struct MoveOnEndEditing : ui::TextViewDelegate {
    std::shared_ptr<ui::View> moved;
    void textViewDidEndEditing(ui::TextView&) override {
        // The view may be left unset, in which case the end of the typing moves nothing.
        if (moved) moved->setFrame(moved->frame().offsetBy(0, 120));
    }
};

// A text view, two buttons and a row with its own recogniser share one container. Whatever takes a
// tap adds its address to the pressed list, so a test can check both who answered and how often.
class KeyboardContainer : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::Window::create({0, 0, 320, 480});
        container = DismissKeyboardView::create({0, 0, 320, 480});
        // The container finds its text view by this tag, so the two numbers have to match. A later
        // test sets a tag that names no view to break the link.
        container->textViewTag = 42;
        text = ui::TextView::create({10, 10, 300, 100});
        text->tag = 42;
        container->addSubview(text);
        plain = ui::Button::create({10, 200, 100, 44});
        own = std::make_shared<OwnButton>();
        own->setFrame({10, 300, 100, 44});
        // The cast gives both buttons one type, so that a single loop can wire and add them.
        for (const auto& b : {plain, std::static_pointer_cast<ui::Button>(own)}) {
            b->addAction(
                [&](const std::shared_ptr<ui::Control>& sender, const ui::Event*) { pressed.push_back(sender.get()); },
                ui::ControlEventTouchUpInside);
            container->addSubview(b);
        }
        // A row that answers taps through a recogniser of its own.
        row = ui::View::create({120, 200, 190, 44});
        row->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) {
            pressed.push_back(row.get());
        }));
        container->addSubview(row);
        // The container is built in code here and not loaded from a nib, so the test makes this
        // call itself once the subviews are in place.
        container->awakeFromNib();
        window->addSubview(container);
        window->makeKeyAndVisible();
    }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DismissKeyboardView> container;
    std::shared_ptr<ui::TextView> text;
    std::shared_ptr<ui::Button> plain;
    std::shared_ptr<OwnButton> own;
    std::shared_ptr<ui::View> row;
    // The addresses are only compared and never followed, which lets buttons and plain views share
    // one list.
    std::vector<const void*> pressed;
};

// One tap has to do two things while the text view is being edited: reach the view under it and
// end the typing. A tap on the text itself is the exception and keeps the typing going.
TEST_F(KeyboardContainer, OneTapWhileTypingReachesWhatItLandsOnAndEndsTheTyping) {
    struct Case {
        const char* name;
        ui::Point at;           // in the container
        const void* answers;    // what takes the tap (nullptr: nothing)
        bool typingGoesOn;
    };
    // Each point lies well inside its target. For example, (60, 222) is the centre of the plain
    // button, which spans 10 to 110 across and 200 to 244 down, and (200, 420) lies below every
    // subview.
    const Case cases[] = {
        {"a plain button", {60, 222}, plain.get(), false},
        {"a button of the app's own", {60, 322}, own.get(), false},
        {"a row with a tap recogniser", {200, 222}, row.get(), false},
        {"an empty area", {200, 420}, nullptr, false},
        {"the text itself", {100, 50}, nullptr, true},
    };
    for (const auto& c : cases) {
        pressed.clear();
        // The tap of the case before may have ended the typing, so it is started afresh for each
        // case.
        ASSERT_TRUE(text->becomeFirstResponder()) << c.name;
        EXPECT_TRUE(ui::sim::tap(container, c.at)) << c.name;
        // Queued work has to run before the results are read.
        rltest::drain();
        // The whole list is compared, so a tap delivered twice fails as surely as one that got
        // lost.
        EXPECT_EQ(pressed, c.answers ? std::vector<const void*>{c.answers} : std::vector<const void*>{}) << c.name;
        EXPECT_EQ(text->isFirstResponder(), c.typingGoesOn) << c.name;
    }
    // Nothing typed: a tap is only the button's.
    (void)text->resignFirstResponder();
    pressed.clear();
    EXPECT_TRUE(ui::sim::tap(plain));
    rltest::drain();
    EXPECT_EQ(pressed, std::vector<const void*>{plain.get()});
}

// Ending the typing shifts the button by 120 points. If that happened before the tap was
// delivered, the button would have left the finger's place, covering 320 to 364 instead of 200 to
// 244. The press must be recorded first and the move must follow.
TEST_F(KeyboardContainer, TheButtonTakesItsTapBeforeTheKeyboardGoingMovesIt) {
    auto mover = std::make_shared<MoveOnEndEditing>();
    mover->moved = plain;
    text->setTextViewDelegate(mover);
    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_TRUE(ui::sim::tap(plain));
    rltest::drain();
    EXPECT_EQ(pressed, std::vector<const void*>{plain.get()});
    EXPECT_FALSE(text->isFirstResponder());
    // The button started at 200, so 320 shows that the delegate really ran, and ran once.
    EXPECT_EQ(plain->frame().y(), 320) << "moved once the typing ended";
}

TEST_F(KeyboardContainer, ADragOrAnotherTextLeavesTheTypingAlone) {
    ASSERT_TRUE(text->becomeFirstResponder());
    // The finger travels 100 points upwards, so the tap handling must not take the gesture for a
    // tap.
    EXPECT_TRUE(ui::sim::pan(container, {200, 400}, {200, 300}));
    rltest::drain();
    EXPECT_TRUE(text->isFirstResponder()) << "a drag is no tap";
    // The tag names no view: nothing of the container's is typed into.
    container->textViewTag = 7;
    pressed.clear();
    // The same point ended the typing in the test of the single taps. With a tag that finds no
    // text view, the tap leaves the typing alone.
    EXPECT_TRUE(ui::sim::tap(container, ui::Point{200, 420}));
    rltest::drain();
    EXPECT_TRUE(text->isFirstResponder());
    // The hit test has to return the button and not the container, or the button's own action
    // would not fire.
    EXPECT_EQ(container->hitTest({60, 222}, nullptr), plain) << "the container never takes a control's tap";
}

}  // namespace
