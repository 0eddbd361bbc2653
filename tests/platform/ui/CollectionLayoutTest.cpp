// The flow layout's frames, its queries, a subclass with decoration views, and self-sizing items.
#include "platform/ui/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/ui/LayoutConstraint.h"
#include "tests/platform/ui/CollectionTestSupport.h"
#include "tests/support/TempHome.h"

using namespace ui;
using listtest::Items;
using listtest::TextCell;

namespace {

// A layout element cut down to a name and a frame. The defaulted equality lets whole vectors be
// compared, so a test fails on a wrong order as well as on a wrong frame.
struct Element {
    std::string what;  // "header 0", "item 0.3", "footer 1", "line 0.2"
    Rect frame;
    bool operator==(const Element&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Element& e) { return o << e.what << " " << e.frame; }

// Names carry section and item for headers too, so the first header reads "header 0.0". Any
// supplementary kind other than the section header is named a footer, and a decoration view uses
// its own kind as the name.
Element describe(const CollectionViewLayoutAttributes& a) {
    std::string ip = std::to_string(a.indexPath.section) + "." + std::to_string(a.indexPath.item());
    switch (a.representedElementCategory()) {
    case CollectionElementCategory::Cell:
        return {"item " + ip, a.frame};
    case CollectionElementCategory::SupplementaryView:
        return {(a.representedElementKind() == CollectionElementKindSectionHeader ? "header " : "footer ") + ip,
                a.frame};
    case CollectionElementCategory::DecorationView:
        return {a.representedElementKind() + " " + ip, a.frame};
    }
    return {};
}

// Keeps the order in which the layout returns its attributes; the expected lists in the tests
// depend on it.
std::vector<Element> inRect(CollectionViewLayout& layout, const Rect& r) {
    std::vector<Element> out;
    for (auto& a : layout.layoutAttributesForElementsInRect(r)) out.push_back(describe(*a));
    return out;
}

class FlowLayoutTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    // Declared before the view because members are initialised in declaration order and the view's
    // initialiser takes this layout.
    std::shared_ptr<CollectionViewFlowLayout> layout = CollectionViewFlowLayout::create();
    std::shared_ptr<CollectionView> view = CollectionView::create({0, 0, 320, 568}, layout);
    std::shared_ptr<Items> items = std::make_shared<Items>();

    void SetUp() override {
        view->registerClass<TextCell>("item");
        view->setDataSource(items);
        view->setDelegate(items);
        // Three 90-point columns in 300 points inside 10-point insets, 10 apart at least.
        layout->setItemSize({90, 90});
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({10, 10, 10, 10});
        // A vertical layout takes just the height from this size: the expected headers are 320
        // wide although the width here is 0.
        layout->setHeaderReferenceSize({0, 40});
    }
};

}  // namespace

TEST_F(FlowLayoutTest, ThreeColumnsWithInsetsAndAHeader) {
    items->data = {{"a", "b", "c", "d", "e", "f", "g"}, {}};
    // Item 1 is 120 tall; nullopt leaves the other items at the layout's own 90 by 90.
    items->size = [](const IndexPath& p) { return p.item() == 1 ? std::optional<Size>(Size{90, 120}) : std::nullopt; };
    // Going down, the header takes 40 and the top inset 10, so the first line starts at 50. Its
    // tallest item makes it 120 high, and the 90-point items are centred in it at 50 + 15 = 65.
    // The next lines start at 50 + 120 + 10 = 180 and at 280, and 280 + 90 + 10 puts the second
    // header at 380.
    view->layoutIfNeeded();
    // Spare room in a full line (30 - 20) is spread: 15 between items; a lone item is centred.
    std::vector<Element> expected = {
        {"header 0.0", {0, 0, 320, 40}},   {"item 0.0", {10, 65, 90, 90}},
        {"item 0.1", {115, 50, 90, 120}},  {"item 0.2", {220, 65, 90, 90}},
        {"item 0.3", {10, 180, 90, 90}},   {"item 0.4", {115, 180, 90, 90}},
        {"item 0.5", {220, 180, 90, 90}},  {"item 0.6", {115, 280, 90, 90}},
        {"header 1.0", {0, 380, 320, 40}},  // an empty section takes no insets
    };
    EXPECT_EQ(inRect(*layout, {0, 0, 320, 1000}), expected);
    // The empty section adds nothing but its 40-point header to the 380 points above it.
    EXPECT_EQ(layout->collectionViewContentSize(), Size(320, 420));
    EXPECT_EQ(view->contentSize(), Size(320, 420));
    // Frames that merely touch the edge of a rect are not hits. Item 0.1 ends at 170 and the next
    // line starts at 180, so a rect from 170 to 180 finds nothing, while one from 169 to 181
    // reaches into both lines. Items 0.0 and 0.2 end at 155 and stay out of it.
    struct Query {
        Rect rect;
        std::vector<std::string> hits;
    } queries[] = {
        {{0, 170, 320, 10}, {}},  // between the lines
        {{0, 169, 320, 12}, {"item 0.1", "item 0.3", "item 0.4", "item 0.5"}},
        {{0, 0, 100, 66}, {"header 0.0", "item 0.0"}},
        {{105, 0, 5, 400}, {"header 0.0", "header 1.0"}},  // the gap between two columns
        {{300, 270, 20, 10}, {}},  // beside the lone item
        {{0, 420, 320, 100}, {}},
    };
    for (auto& q : queries) {
        std::vector<std::string> hits;
        for (auto& e : inRect(*layout, q.rect)) hits.push_back(e.what);
        EXPECT_EQ(hits, q.hits) << q.rect;
    }
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 6})->frame, Rect(115, 280, 90, 90));
    // Section 0 has seven items, so item 7 is one past the end. Below, no footer size was set, so
    // there are no footer attributes to return either.
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 7}), nullptr);
    EXPECT_EQ(layout->layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionFooter, {0, 0}), nullptr);
}

TEST_F(FlowLayoutTest, HorizontalScrollingFillsColumns) {
    view->setFrame({0, 0, 320, 210});  // two 90-point rows in 190 points
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    // Scrolling sideways swaps the roles: the width of 20 counts, and the height of 999 gives way
    // to the view's 210.
    layout->setHeaderReferenceSize({20, 999});
    items->data = {{"a", "b", "c"}};
    view->layoutIfNeeded();
    // Two rows fill the 190 points exactly (90 + 10 + 90). The first column starts at 20 + 10 = 30
    // and the second at 30 + 90 + 10 = 130, where the lone item is centred at 10 + (190 - 90) / 2
    // = 60. The right inset then ends the content at 230.
    std::vector<Element> expected = {
        {"header 0.0", {0, 0, 20, 210}},
        {"item 0.0", {30, 10, 90, 90}},
        {"item 0.1", {30, 110, 90, 90}},
        {"item 0.2", {130, 60, 90, 90}},
    };
    EXPECT_EQ(inRect(*layout, {0, 0, 1000, 210}), expected);
    EXPECT_EQ(view->contentSize(), Size(230, 210));
}

TEST_F(FlowLayoutTest, ChangingAPropertyOrTheWidthLaysOutAgain) {
    items->data = {{"a", "b", "c", "d"}};
    view->layoutIfNeeded();
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 3})->frame.y(), 150);
    // Inside the insets 400 points remain, and four items need 4 * 90 + 3 * 10 = 390, so item 3
    // moves up to the first line. From here on the view is asked without an explicit layout pass,
    // so it has to bring the frames up to date itself.
    view->setFrame({0, 0, 420, 568});  // four fit now
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 3})->frame.y(), 50);
    // Two items of 190 fit in 400 and leave a gap of 20. Item 3 is second on the second line, at x
    // 10 + 190 + 20 = 220 and y 50 + 50 + 10 = 110.
    layout->setItemSize({190, 50});
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 3})->frame, Rect(220, 110, 190, 50));
}

namespace {

// A flow layout that puts a line under every item but the last of its
// section, keeping the separators' attributes in a dictionary for one pass.
class SeparatedLayout : public CollectionViewFlowLayout {
public:
    static constexpr const char* kLine = "line";
    std::map<std::string, LayoutAttributesPtr> decorationAttributes;
    int prepared = 0;

    // The base class has to place the items anew, and the stored lines must go, because their
    // frames were derived from the item frames of the previous pass.
    void prepareLayout() override {
        CollectionViewFlowLayout::prepareLayout();
        decorationAttributes.clear();
        ++prepared;
    }
    // Creates a line's attributes on first request and returns the same object until the next
    // prepareLayout. The line starts where its item ends, is 1 point high and lies behind the
    // cells. A path without an item gives nullptr and stores nothing.
    LayoutAttributesPtr layoutAttributesForDecorationViewOfKind(const std::string& kind, const IndexPath& p) override {
        std::string key = kind + "_" + std::to_string(p.section) + "_" + std::to_string(p.item());
        if (auto it = decorationAttributes.find(key); it != decorationAttributes.end()) return it->second;
        auto item = layoutAttributesForItemAtIndexPath(p);
        if (!item) return nullptr;
        auto a = CollectionViewLayoutAttributes::layoutAttributesForDecorationViewOfKind(kind, p);
        a->frame = {item->frame.x(), item->frame.maxY(), item->frame.width(), 1};
        a->zIndex = -1;
        decorationAttributes[key] = a;
        return a;
    }
    // Adds the lines of those cells the base class found in the rect. They are gathered in a
    // vector of their own, since inserting into the result while looping over it would invalidate
    // the loop's iterators. The item count comes from the collection view, so the layout must be
    // attached to one by then.
    std::vector<LayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) override {
        auto out = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        auto view = collectionView();
        std::vector<LayoutAttributesPtr> lines;
        for (auto& a : out)
            if (a->representedElementCategory() == CollectionElementCategory::Cell &&
                a->indexPath.item() + 1 < view->numberOfItemsInSection(a->indexPath.section))
                lines.push_back(layoutAttributesForDecorationViewOfKind(kLine, a->indexPath));
        out.insert(out.end(), lines.begin(), lines.end());
        return out;
    }
};

// Counts constructions, so a test can tell a reused line from a new one. The counter is static and
// has to be reset before use.
class LineView : public CollectionReusableView {
public:
    LineView() { ++made; }
    static inline int made = 0;
};

}  // namespace

TEST(CollectionLayoutSubclass, DecorationViewsComeFromTheLayoutsRegistration) {
    rltest::TempHome home;
    auto layout = std::make_shared<SeparatedLayout>();
    layout->setItemSize({320, 44});
    layout->setMinimumLineSpacing(0);
    // The factory is registered with the layout, not with the collection view, and the view must
    // still find it when it needs a line.
    layout->registerDecorationFactory(SeparatedLayout::kLine, [] { return std::make_shared<LineView>(); });
    auto items = std::make_shared<Items>();
    items->data = {{"a", "b", "c"}};
    auto view = CollectionView::create({0, 0, 320, 568}, layout);
    view->registerClass<TextCell>("item");
    view->setDataSource(items);
    LineView::made = 0;
    view->layoutIfNeeded();
    EXPECT_EQ(layout->prepared, 1);
    auto line0 = view->visibleDecorationViewOfKind(SeparatedLayout::kLine, {0, 0});
    ASSERT_NE(line0, nullptr);
    EXPECT_EQ(line0->frame(), Rect(0, 44, 320, 1));
    EXPECT_EQ(line0->layer()->zPosition, -1);
    EXPECT_FALSE(line0->userInteractionEnabled);
    EXPECT_EQ(view->visibleDecorationViewOfKind(SeparatedLayout::kLine, {0, 2}), nullptr) << "none under the last item";
    // Three items have two lines between them.
    EXPECT_EQ(LineView::made, 2);
    // An update prepares the layout again and reuses the lines.
    items->data[0].push_back("d");
    // The data already holds the new item when the view is told. Item 2 is no longer the last and
    // gets a line, so one more LineView is made while the first two stay in use.
    view->insertItemsAtIndexPaths({{0, 3}});
    EXPECT_EQ(layout->prepared, 2);
    EXPECT_NE(view->visibleDecorationViewOfKind(SeparatedLayout::kLine, {0, 2}), nullptr);
    EXPECT_EQ(LineView::made, 3);
    EXPECT_TRUE(view->reports().empty());
}

namespace {

// A wrapping note; its bottom constraint keeps 4 points below it.
class NoteItemCell : public CollectionViewCell {
public:
    NoteItemCell() {
        ++made;
        note->numberOfLines = 0;
        note->setFont(gfx::Font::systemFontOfSize(10));  // 5 points a letter, 12 a line
        contentView()->addSubview(note);
        contentView()->addConstraint(LayoutConstraint::constraintWithItem(
            contentView(), LayoutAttribute::Bottom, LayoutRelation::Equal, note, LayoutAttribute::Bottom, 1, 4));
    }
    // The note needs its frame before the height can be measured, as the bottom constraint adds
    // its 4 points to the note's bottom edge. The height is rounded up so that a fraction cannot
    // cut off the last line.
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        double w = bounds().width();
        note->setFrame({0, 0, w, std::ceil(note->sizeThatFits({w, 0}).height)});
    }
    std::shared_ptr<Label> note = Label::create();
    static inline int made = 0;
};
class LayoutNotes : public Items {
public:
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& v, const IndexPath& p) override {
        return v.dequeueReusableCellWithReuseIdentifier("note", p);
    }
    // The same sizing cell serves all items, so its text must be replaced before each measurement;
    // otherwise the height would belong to the item measured before.
    std::optional<Size> sizeForItemAtIndexPath(CollectionView& v, CollectionViewLayout&, const IndexPath& p) override {
        auto sizing = std::static_pointer_cast<NoteItemCell>(v.sizingCellForReuseIdentifier("note"));
        sizing->note->setText(data[p.section][p.item()]);
        return Size{100, sizing->fittingHeightForWidth(100)};  // 20 letters a line
    }
};

}  // namespace

TEST(CollectionSelfSizing, OneSizingCellMeasuresEveryItem) {
    rltest::TempHome home;
    // Fixed letter and line sizes make the heights below exact on any machine, whatever fonts it
    // has.
    gfx::TextMeasurer::install(std::make_shared<gfx::FixedTextMeasurer>());
    NoteItemCell::made = 0;
    auto notes = std::make_shared<LayoutNotes>();
    notes->data = {{"hi", std::string(21, 'x'), std::string(60, 'y')}};
    auto view = CollectionView::create({0, 0, 320, 568}, CollectionViewFlowLayout::create());
    view->registerClass<NoteItemCell>("note");
    view->setDataSource(notes);
    view->setDelegate(notes);
    view->layoutIfNeeded();
    // At 20 letters a line, 2 letters take one line, 21 take two and 60 take three, at 12 points
    // each plus the 4 below the note.
    double heights[] = {12 + 4, 24 + 4, 36 + 4};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, i})->frame.height(), heights[i]) << i;
    // One cell for measuring and three on screen; measuring with dequeued cells would make more.
    EXPECT_EQ(NoteItemCell::made, 1 + 3);
}
