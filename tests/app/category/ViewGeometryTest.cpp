// Frame arithmetic, view-tree lookups, the row of a view in a table, the
// image view's natural size and the layer decorations.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/CALayer+XibConfiguration.h"
#include "app/category/UIImageView+CornerShadow.h"
#include "app/category/UIImageView+Layout.h"
#include "app/category/UITableView+Cell.h"
#include "app/category/UIView+Constraint.h"
#include "app/category/UIView+Hierarchy.h"
#include "app/category/UIView+Layout.h"
#include "app/category/UIView+RLPosition.h"
#include "app/category/UIView+shadow.h"
#include "platform/core/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

using gfx::Rect;

// Builds small view trees in memory, runs the helpers on them and compares the frames, constraint
// constants, images and layers they leave behind with numbers worked out by hand. Rectangles are
// written as x, y, width, height. Within a test the order of calls counts, since later
// expectations start from the frame or layer that earlier calls left. Gtest constructs a new
// fixture object for each test, so no test sees the home of another.
class ViewGeometry : public ::testing::Test {
protected:
    // As a member it exists before the test body starts and outlives the views that are local to
    // the body.
    rltest::TempHome home;
};

// The left edge moves by minus the whole change for Right, by minus half of it for Center, and not
// at all for Left. With 20 more width that gives 100 - 20 = 80, 100 - 10 = 90 and 100. A change of
// -15 moves the centred view by 7.5, which rounds to 8, hence 108.
TEST_F(ViewGeometry, AdjustingTheWidthKeepsTheCentreTheRightOrTheLeftEdge) {
    struct Case {
        RLFrameAlignment alignment;
        // The change d goes into the call, and x is the left edge expected afterwards; y and the
        // height have to stay at 10 and 30 in each row.
        double d, x;
    } cases[] = {
        {RLFrameAlignment::Center, 20, 90},          {RLFrameAlignment::Right, 20, 80},
        {RLFrameAlignment::Left, 20, 100},           {RLFrameAlignment::Center, -15, 108},
        {RLFrameAlignment::Right, -15, 115},         {RLFrameAlignment::Left, -15, 100},
        {static_cast<RLFrameAlignment>(7), 20, 100},  // an unknown code keeps the left edge
    };
    for (const auto& c : cases) {
        // The enum is printed as a number, which also works for the value 7. The named alignments
        // occur twice, so the width in the failed frame tells which row it was.
        SCOPED_TRACE(static_cast<int>(c.alignment));
        // The helper changes the view in place, so each row needs a fresh one at x 100.
        auto view = ui::View::create({100, 10, 60, 30});
        RLPosition::adjustFrameWidth(view, c.d, c.alignment);
        EXPECT_EQ(view->frame(), Rect(c.x, 10, 60 + c.d, 30));
    }
    // Setting the width moves by the difference the same way.
    auto view = ui::View::create({100, 10, 60, 30});
    // From 60 to 81 is a change of 21. Half of it is 10.5, and the rounded move takes the edge
    // from 100 to 89, not 89.5.
    RLPosition::setFrameWidth(view, 81, RLFrameAlignment::Center);
    EXPECT_EQ(view->frame(), Rect(89, 10, 81, 30));  // round(-10.5) is -11
}

TEST_F(ViewGeometry, EachSetterChangesOnlyItsPart) {
    // The superview is needed for the centring calls further down, which work from its 320 x 200
    // size.
    auto super = ui::View::create({0, 0, 320, 200});
    auto view = ui::View::create({10, 20, 30, 40});
    super->addSubview(view);
    RLPosition::setFrameX(view, 5);
    RLPosition::setFrameY(view, 6);
    RLPosition::setFrameWidth(view, 7);
    RLPosition::setFrameHeight(view, 8);
    // Every part now differs from the start values 10, 20, 30, 40, so a setter that overwrote the
    // part of another would show here.
    EXPECT_EQ(view->frame(), Rect(5, 6, 7, 8));
    RLPosition::setFrameOrigin(view, {1, 2});
    RLPosition::setFrameSize(view, {101, 50});
    RLPosition::adjustFrameX(view, 3);
    RLPosition::adjustFrameY(view, -1);
    RLPosition::adjustFrameByMovingDown(view, 10);
    RLPosition::adjustFrameByMovingUp(view, 4);
    RLPosition::adjustFrameHeight(view, 5);
    // Starting from (1, 2, 101, 50): x is 1 + 3 = 4, y is 2 - 1 + 10 - 4 = 7, and the height is 50
    // + 5 = 55.
    EXPECT_EQ(view->frame(), Rect(4, 7, 101, 55));
    // The odd sizes are chosen to force halves: (320 - 101) / 2 = 109.5 and (200 - 55) / 2 = 72.5.
    RLPosition::setFrameCenterHorizontally(view);
    RLPosition::setFrameCenterVertically(view);
    EXPECT_EQ(view->frame(), Rect(110, 73, 101, 55));  // 109.5 and 72.5 rounded
    Layout::makeCenter(view);
    EXPECT_EQ(view->frame().x(), 109.5);  // not rounded
    EXPECT_EQ(RLEdgeInsetsAdd({1, 2, 3, 4}, {10, 20, 30, 40}), (gfx::EdgeInsets{11, 22, 33, 44}));
    // Nothing happens to a missing view, and bad numbers do not spread.
    RLPosition::setFrameX(nullptr, 3);
    // The check that follows asks just for finite numbers, so it leaves open which frame a NaN
    // change results in.
    RLPosition::adjustFrameWidth(view, std::nan(""), RLFrameAlignment::Center);
    EXPECT_TRUE(view->frame().isFinite());
}

// The constraints start with a constant of 0, so the values found at the end must come from
// setFrameToFrame. The fourth number, 78, has no height constraint to go to and must not disturb
// the other three.
TEST_F(ViewGeometry, SetFrameToFrameWritesTheConstraintConstants) {
    auto super = ui::View::create({0, 0, 320, 480});
    auto view = ui::View::create({0, 0, 10, 10});
    super->addSubview(view);
    using A = ui::LayoutAttribute;
    auto make = [&](std::shared_ptr<ui::View> first, A a, std::shared_ptr<ui::View> second, A b) {
        return ui::LayoutConstraint::constraintWithItem(first, a, ui::LayoutRelation::Equal, second, b, 1, 0);
    };
    auto leading = make(view, A::Leading, super, A::Leading);
    auto top = make(super, A::Top, view, A::Top);  // the view as second item counts too
    auto width = make(view, A::Width, nullptr, A::NotAnAttribute);
    // Edges are held by the superview and the width by the view itself, so setFrameToFrame has to
    // look in both places.
    super->addConstraints({leading, top});
    view->addConstraint(width);  // no height constraint: skipped
    EXPECT_EQ(Constraint::constraintWithItem(super, view, A::Top), top);
    // The lookup covers the constraints held by the view passed first. The width constraint is
    // held by the view itself, so asking the superview for it finds nothing.
    EXPECT_EQ(Constraint::constraintWithItem(super, view, A::Width), nullptr);
    RLPosition::setFrameToFrame(view, {12, 34, 56, 78});
    EXPECT_EQ(leading->constant(), 12);
    EXPECT_EQ(top->constant(), 34);
    EXPECT_EQ(width->constant(), 56);
}

// An empty subclass gives the searches a type of their own, so a lookup by exact class can be told
// from one by its base class Label.
class HierarchyMarker : public ui::Label {};

// The second argument counts levels: 0 searches nothing, 1 the direct subviews, 2 their subviews
// as well. The first marker sits on level 2, below a plain view, so it is found from 2 on.
TEST_F(ViewGeometry, FirstSubviewOfClassSearchesAsDeepAsAllowed) {
    auto root = ui::View::create();
    auto direct = std::make_shared<ui::View>();
    auto nested = std::make_shared<HierarchyMarker>();
    auto deeper = std::make_shared<HierarchyMarker>();
    root->addSubview(direct);
    direct->addSubview(nested);
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<HierarchyMarker>(root, 0), nullptr);
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<HierarchyMarker>(root, 1), nullptr);
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<HierarchyMarker>(root, 2), nested);
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<ui::Label>(root), nested);  // subclasses count
    auto later = std::make_shared<HierarchyMarker>();
    // Although it is added last, this marker is on level 1 and wins over the one nested in the
    // first subview, so with a depth of 1 the answer is no longer null.
    root->addSubview(later);
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<HierarchyMarker>(root, 1), later);  // direct ones first
    EXPECT_EQ(Hierarchy::firstSubviewOfClass<HierarchyMarker>(root, 0), nullptr);
    nested->addSubview(deeper);
    // The walk upwards starts with the view itself, so a label is its own nearest label, even
    // though its parent is one too.
    EXPECT_EQ(Hierarchy::ancestorView<ui::Label>(deeper), deeper);
    // Passing the pointer as a plain View shows that the real class of the object is tested, not
    // the type of the pointer.
    EXPECT_EQ(Hierarchy::ancestorView<HierarchyMarker>(std::shared_ptr<ui::View>(deeper)), deeper);
    EXPECT_EQ(Hierarchy::ancestorView<ui::TableView>(deeper), nullptr);
    Hierarchy::removeSubviews(root);
    EXPECT_TRUE(root->subviews().empty());
}

// The leaf is two levels below the controller's view, so the lookup has to climb more than one
// parent. A view without any controller above it gives null.
TEST_F(ViewGeometry, AncestorControllerAndFirstResponderFollowTheTree) {
    auto controller = std::make_shared<ui::ViewController>();
    auto middle = ui::View::create();
    auto leaf = ui::View::create();
    controller->view()->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_EQ(Hierarchy::ancestorViewController(leaf), controller);
    EXPECT_EQ(Hierarchy::ancestorViewController(ui::View::create()), nullptr);

    auto window = ui::Window::create({0, 0, 320, 480});
    window->addSubview(controller->view());
    auto field = ui::TextField::create({0, 0, 100, 30});
    leaf->addSubview(field);
    // A text field in the tree is not enough: until it has become first responder the search finds
    // nothing.
    EXPECT_EQ(Hierarchy::firstResponderSubView(controller->view()), nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(Hierarchy::firstResponderSubView(controller->view()), field);
    // The view the search starts from is a candidate too, not just its subviews.
    EXPECT_EQ(Hierarchy::firstResponderSubView(field), field);
}

class CellLookupSource : public ui::TableViewDataSource {
public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 10; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", p);
        // Cells are reused, so a dequeued one may already carry its inner view. Adding one just to
        // an empty cell keeps exactly one in it, which lets the test take the front subview.
        if (cell->contentView()->subviews().empty()) cell->contentView()->addSubview(ui::View::create({5, 5, 20, 20}));
        return cell;
    }
};

TEST_F(ViewGeometry, AViewInsideARowFindsItsRowAndCell) {
    auto table = ui::TableView::create({0, 0, 320, 200});
    auto source = std::make_shared<CellLookupSource>();
    table->registerClass<ui::TableViewCell>("row");
    table->setDataSource(source);
    table->setContentOffset({0, 88});
    // The offset must be set before the layout, because the cells are laid out for the scrolled
    // position and the test then asks for the cell of row 3.
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 3});
    ASSERT_NE(cell, nullptr);
    auto inner = cell->contentView()->subviews().front();
    EXPECT_EQ(Cell::indexPathForView(table, inner), (ui::IndexPath{0, 3}));
    EXPECT_EQ(Cell::cellForView(table, inner), cell);
    EXPECT_EQ(Cell::indexPathForView(table, nullptr), (ui::IndexPath{0, 0}));  // the row at (0, 0)
    // The same lookup still names row 0, but after scrolling by 88 points that row has no cell on
    // screen, so the cell is null while the index path is not.
    EXPECT_EQ(Cell::cellForView(table, nullptr), nullptr);  // scrolled away
}

std::shared_ptr<gfx::Image> geometrySolid(int w, int h) {
    return std::make_shared<gfx::Image>(gfx::Image::fromColor({0, 0.5, 0, 1}, w, h));
}

TEST_F(ViewGeometry, ImageViewsAreAsLargeAsTheirImageOrNothing) {
    Layout::load();
    // The frame is 50 x 50 on purpose: without an image the natural size has to be zero and must
    // not fall back to the frame.
    auto empty = ui::ImageView::create({0, 0, 50, 50});
    EXPECT_EQ(empty->intrinsicContentSize(), gfx::Size(0, 0));
    auto full = ui::ImageView::withImage(geometrySolid(30, 20));
    EXPECT_EQ(full->intrinsicContentSize(), gfx::Size(30, 20));
}

// A second border call finds the first line by its name and updates it, so the count stays at one.
// The view grows from 100 x 40 to 120 x 50 in between, which proves that the line is fitted to the
// new size as well.
TEST_F(ViewGeometry, BorderLinesAreFoundAgainByName) {
    auto view = ui::View::create({0, 0, 100, 40});
    view->setClipsToBounds(true);
    Shadow::addBottomBorder(view);
    view->setFrame({0, 0, 120, 50});
    Shadow::addBottomBorderDark(view);
    int bottoms = 0;
    for (const auto& l : view->layer()->sublayers()) bottoms += l->name == Shadow::kBottomBorderLayerName;
    EXPECT_EQ(bottoms, 1);
    auto line = Shadow::layerWithName(view, Shadow::kBottomBorderLayerName);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frame(), Rect(0, 50, 120, 3));  // just below the bottom edge
    EXPECT_EQ(line->backgroundColor, gfx::RGB(201, 201, 201));
    // The line starts at y 50, outside the bounds, so it would be invisible if the view still
    // clipped.
    EXPECT_FALSE(view->clipsToBounds());
    // The projection reuses the same layer: a box, not a line.
    Shadow::drawProjection(view, {4, 4}, gfx::Color::black());
    // The pointer taken earlier shows the change, so no new layer was made; the box has the view's
    // size of 120 x 50, moved by (4, 4).
    EXPECT_EQ(line->frame(), Rect(4, 4, 120, 50));

    Shadow::addRightBorderWidth(view, 1, gfx::Color::red());
    Shadow::setRightBorder1(view, true);
    int rights = 0;
    for (const auto& l : view->layer()->sublayers()) rights += l->name == Shadow::kRightBorderLayerName;
    // Right borders add up under one name, unlike the bottom line, so removal has to take out
    // both; the null lookup below fails if one is left.
    EXPECT_EQ(rights, 2);
    EXPECT_EQ(Shadow::layerWithName(view, Shadow::kRightBorderLayerName)->frame(), Rect(120, 0, 1, 50));
    Shadow::removeRightBorder(view);
    EXPECT_EQ(Shadow::layerWithName(view, Shadow::kRightBorderLayerName), nullptr);
    EXPECT_NE(Shadow::layerWithName(view, Shadow::kBottomBorderLayerName), nullptr);
}

TEST_F(ViewGeometry, CornersBordersAndShadows) {
    // Set before the shadow is added, because the rasterization scale expected below is this 3.
    core::Device::setScreenScale(3);
    auto view = ui::View::create({0, 0, 40, 20});
    Shadow::round(view);
    // On a 40 x 20 view the two rounding calls differ: this one yields half the width, 20, and
    // roundLeftRight half the height, 10.
    EXPECT_EQ(view->cornerRadius(), 20);
    EXPECT_TRUE(view->clipsToBounds());
    Shadow::roundLeftRight(view);
    EXPECT_EQ(view->cornerRadius(), 10);
    Shadow::setAvatarBorderWidth(view, 2);
    // The border on the layer ends up twice as wide as the argument.
    EXPECT_EQ(view->layer()->borderWidth, 4);
    EXPECT_EQ(view->layer()->borderColor, gfx::Color::white());
    XibConfiguration::setBorderUIColor(view->layer(), gfx::Color::red());
    EXPECT_EQ(XibConfiguration::borderUIColor(view->layer()), gfx::Color::red());

    Shadow::addDropShadow(view);
    EXPECT_EQ(view->layer()->shadowOpacity, 0.8);
    EXPECT_EQ(view->layer()->shadowOffset, gfx::Size(0, 1));
    EXPECT_TRUE(view->layer()->shouldRasterize);
    EXPECT_EQ(view->layer()->rasterizationScale, 3);
    Shadow::removeDropShadow(view);
    EXPECT_EQ(view->layer()->shadowOpacity, 0);
    EXPECT_FALSE(view->layer()->shadowPath.has_value());
    Shadow::setShadow(view, gfx::Color::black(), 0.5, 2, {0, 2}, {5, 3}, false);
    EXPECT_FALSE(view->clipsToBounds());
    // The shadow path is the 40 x 20 bounds drawn in by 5 at the sides and 3 at top and bottom: 40
    // - 10 = 30 and 20 - 6 = 14.
    EXPECT_EQ(view->layer()->shadowPath->bounds(), Rect(5, 3, 30, 14));

    Shadow::setDashedBorder(view, gfx::Color::red());
    auto dashed = std::dynamic_pointer_cast<ui::ShapeLayer>(Shadow::layerWithName(view, "dashedBorder"));
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->lineDashPattern, (std::vector<double>{1, 1}));
    view->setFrame({0, 0, 60, 30});
    // Besides the colour this call refits the dashed layer, which was made for 40 x 20, to the
    // view's new frame.
    Shadow::updateDashedBorderColor(view, gfx::Color::blue());
    EXPECT_EQ(dashed->frame(), Rect(0, 0, 60, 30));
    EXPECT_EQ(dashed->strokeColor, gfx::Color::blue());

    Shadow::addRoundedBottom(view, 6);
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view->layer()->mask);
    ASSERT_NE(mask, nullptr);
    // With a radius of 6 a rounded corner would leave this point out: it lies about 7.1 from the
    // arc's centre at (6, 6). The next point is about 7.8 from (6, 24) and so falls outside.
    EXPECT_TRUE(mask->path.contains({1, 1}));  // top corners square
    EXPECT_FALSE(mask->path.contains({0.5, 29.5}));  // bottom corners rounded
}

TEST_F(ViewGeometry, RoundedPicturesWrapTheImageViewInAContainer) {
    auto super = ui::View::create({0, 0, 200, 200});
    auto imageView = ui::ImageView::create({20, 30, 40, 40});
    super->addSubview(imageView);
    EXPECT_EQ(CornerShadow::setRoundedShadow(imageView, 1), nullptr);
    EXPECT_EQ(imageView->superview(), super);  // style 1 changes nothing

    // The container takes over the image view's place and frame in the superview, and the image
    // view moves to the container's origin. Code that later positions the picture has to move the
    // container.
    auto container = CornerShadow::setRoundedShadow(imageView, 0);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->superview(), super);
    EXPECT_EQ(container->frame(), Rect(20, 30, 40, 40));
    EXPECT_EQ(imageView->superview(), container);
    EXPECT_EQ(imageView->frame(), Rect(0, 0, 40, 40));
    EXPECT_EQ(imageView->cornerRadius(), 20);
    EXPECT_EQ(container->layer()->shadowRadius, 5);

    auto ringed = ui::ImageView::create({0, 0, 40, 40});
    super->addSubview(ringed);
    auto ring = CornerShadow::setRoundedBorder(ringed, 2, gfx::Color::white());
    // A border of 2 comes off each side: 40 - 4 = 36, with a radius of 18. The ring keeps 40 and a
    // radius of 20, so its background shows as the border.
    EXPECT_EQ(ringed->frame(), Rect(2, 2, 36, 36));
    EXPECT_EQ(ringed->cornerRadius(), 18);
    EXPECT_EQ(ring->cornerRadius(), 20);
    EXPECT_EQ(ring->backgroundColor(), gfx::Color::white());

    // The cap insets are stored on the image, so the view needs one before they can be set.
    ringed->setImage(geometrySolid(10, 10));
    EXPECT_TRUE(CornerShadow::setResizableCapInsets(ringed, "{2, 3, 4, 1}"));
    // The text lists top, left, bottom, right, so left is the second number.
    EXPECT_EQ(ringed->image()->capInsets().left, 3);
    // The rejected forms are an empty text, three numbers, missing braces, letters and a negative
    // inset.
    for (const char* bad : {"", "{1,2,3}", "1,2,3,4", "{a,b,c,d}", "{1,2,3,-4}"})
        EXPECT_FALSE(CornerShadow::setResizableCapInsets(ringed, bad)) << bad;
}

}  // namespace
