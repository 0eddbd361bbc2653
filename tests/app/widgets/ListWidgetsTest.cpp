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

class ListWidgetItems : public ui::CollectionViewDataSource {
public:
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 12; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                   const ui::IndexPath& p) override {
        return view.dequeueReusableCellWithReuseIdentifier("item", p);
    }
};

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
        view->layoutIfNeeded();
        const ui::Size content = layout->collectionViewContentSize();
        auto header =
            layout->layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, {0, 0});
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->representedElementKind(), ui::CollectionElementKindSectionHeader);
        EXPECT_EQ(header->representedElementCategory(), ui::CollectionElementCategory::SupplementaryView);
        const bool vertical = direction == ui::CollectionViewScrollDirection::Vertical;
        EXPECT_EQ(header->frame, vertical ? ui::Rect(0, 0, content.width, 0) : ui::Rect(0, 0, 0, content.height));
    }
    // A header with a size keeps the flow layout's own attributes.
    auto layout = RLCollectionViewFlowLayout::create();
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
    EXPECT_EQ(completed, 1);
    // A second presentation from the same source is refused, and said so.
    auto again = std::make_shared<RLModalCompletionSegue>("again", source, std::make_shared<ui::ViewController>());
    EXPECT_FALSE(again->perform().ok());
    auto empty = std::make_shared<RLModalCompletionSegue>("none", nullptr, destination);
    EXPECT_FALSE(empty->perform().ok());
}

class OwnButton : public ui::Button {};

class KeyboardContainer : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::Window::create({0, 0, 320, 480});
        container = DismissKeyboardView::create({0, 0, 320, 480});
        container->textViewTag = 42;
        text = ui::TextView::create({10, 10, 300, 100});
        text->tag = 42;
        container->addSubview(text);
        plain = ui::Button::create({10, 200, 100, 44});
        own = std::make_shared<OwnButton>();
        own->setFrame({10, 300, 100, 44});
        for (const auto& b : {plain, std::static_pointer_cast<ui::Button>(own)}) {
            b->addAction(
                [&](const std::shared_ptr<ui::Control>& sender, const ui::Event*) { pressed.push_back(sender.get()); },
                ui::ControlEventTouchUpInside);
            container->addSubview(b);
        }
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
    std::vector<const void*> pressed;
};

TEST_F(KeyboardContainer, WhileEditingAPlainButtonOnlyClosesTheKeyboard) {
    ASSERT_TRUE(text->becomeFirstResponder());
    ui::sim::tap(container, ui::Point{60, 222});
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_TRUE(pressed.empty());
    // Not editing: the plain button takes its tap.
    ui::sim::tap(plain);
    EXPECT_EQ(pressed, std::vector<const void*>{plain.get()});
}

TEST_F(KeyboardContainer, ButtonSubclassesAndEmptyAreasBehaveAsUsual) {
    ASSERT_TRUE(text->becomeFirstResponder());
    ui::sim::tap(own);
    EXPECT_EQ(pressed, std::vector<const void*>{own.get()});
    EXPECT_TRUE(text->isFirstResponder());  // the subclass keeps the keyboard up
    ui::sim::tap(container, ui::Point{200, 420});  // an empty area: the tap closes it
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_TRUE(ui::sim::tap(container, ui::Point{200, 420}));  // nothing editing: nothing happens
    EXPECT_FALSE(text->isFirstResponder());
    container->textViewTag = 7;  // no such view
    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_EQ(container->hitTest({60, 222}, nullptr), plain);
}

}  // namespace
