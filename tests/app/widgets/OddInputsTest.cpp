// What the list, label, button and rating widgets meet outside the common
// path: lists without rows or without any size, offsets that are not
// numbers, and a bundle that lacks their pictures. Each case ends in a sane
// state (nothing loads, sizes stay finite, the parts still work).
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/category/UILabel+Multiline.h"
#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/OstraMoreCell.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/PULRefreshTableHeaderView.h"
#include "app/widgets/RLBorderedButton.h"
#include "app/widgets/RLHorizontalScrollView.h"
#include "app/widgets/RLPaginator.h"
#include "app/widgets/RLRefreshTableView.h"
#include "app/widgets/RLSearchBar.h"
#include "app/widgets/RatingView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Comparisons such as < and > are false for NaN, so a threshold test and its opposite both fail;
// code that clamps with them can let the value through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rejects a rectangle if even one of its four numbers is NaN or infinite. An equality check would
// not do, because NaN differs from itself.
bool finite(const ui::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Counts every page and refresh it is asked for.
class Asked : public RLPaginatorDelegate,
              public OstraMoreCellDelegate,
              public PULRefreshTableHeaderDelegate,
              public RLHorizontalScrollViewDelegate {
public:
    void paginatorTriggeredLoadNext() override { ++asked; }
    void moreCellDidTriggerLoadMore() override { ++asked; }
    void pulRefreshTableHeaderDidTriggerRefresh(PULRefreshTableHeaderView&) override { ++asked; }
    void didAppearPage(int page) override { pages.push_back(page); }
    void didScrollToPage(int page) override { pages.push_back(page); }
    // One counter serves the paginator, the more cell and the refresh header, so a single check
    // for 0 shows that none of them fired.
    int asked = 0;
    // Appearing and scrolled-to pages go into the same list, since the tests care only about which
    // indices are reported, not by which call.
    std::vector<int> pages;
};

class OddInputsTest : public ::testing::Test {
protected:
    void SetUp() override { core::setPreferredLanguages({"en"}); }
    rltest::TempHome home;
    // The fixture holds its own reference, so the delegate outlives the widgets' use of it in a
    // test, however they store it.
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();
};

TEST_F(OddInputsTest, OffsetsThatAreNotNumbersStartNoLoadAndReportNoPage) {
    // A list scrolled to its middle: no footer, row or header is near a threshold.
    auto list = ui::ScrollView::create({0, 0, 320, 480});
    // With 2000 points of content in a 480 point view the furthest normal offset is 1520. The
    // offset of 700 used below is therefore 820 short of the end and well away from the top.
    list->setContentSize({320, 2000});
    auto paginator = RLPaginator::create();
    paginator->delegate = asked;
    list->addSubview(paginator);
    auto more = OstraMoreCell::create();
    more->delegate = asked;
    // Sits directly above the content, from -480 to 0, so it is out of sight until the list is
    // pulled down.
    auto header = PULRefreshTableHeaderView::create({0, -480, 320, 480});
    header->delegate = asked;
    list->addSubview(header);
    auto pager = RLHorizontalScrollView::create({0, 0, 320, 200});
    pager->horizontalSVDelegate = asked;
    // Two pages make 0 and 1 the only valid indices, which the loop below relies on.
    pager->setPageViews({ui::View::create(), ui::View::create()});

    for (double odd : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(odd);
        // Returns to a known middle position, so that what one odd value left behind can't help or
        // hurt the next.
        list->setContentOffset({0, 700});
        // The value goes in by both ways a list can move: set directly, and through a drag.
        list->setContentOffset({odd, odd});
        list->drag({odd, odd});
        // The second round meets the widgets in whatever state the first left them, which would
        // show a load that starts only on a repeated event.
        for (int i = 0; i < 2; ++i) {
            paginator->didScroll(*list);
            paginator->didEndDragging(*list);
            more->didScroll(*list);
            more->didEndDragging(*list);
            header->pulRefreshScrollViewDidScroll(*list);
            header->pulRefreshScrollViewDidEndDragging(*list);
        }
        EXPECT_TRUE(std::isfinite(list->contentOffset().y));
        EXPECT_TRUE(std::isfinite(list->contentInset().top));
        // Drops reports from setup and from the previous value, so only this odd offset is judged.
        asked->pages.clear();
        pager->sv()->setContentOffset({odd, 0});
        pager->scrollViewDidEndDecelerating(*pager->sv());
        // Reporting nothing is fine too; the loop then has no entries to check. What must not
        // appear is an index computed from NaN or infinity, since converting such a value to int
        // is undefined in C++.
        for (int page : asked->pages) EXPECT_TRUE(page == 0 || page == 1) << page;
    }
    // Checked after the loop, so one load started by any of the three values fails the test.
    EXPECT_EQ(asked->asked, 0);
    EXPECT_FALSE(paginator->isLoading());
    EXPECT_FALSE(more->isLoading());
    EXPECT_EQ(header->state(), PULRefreshState::Normal);
}

TEST_F(OddInputsTest, ListsWithoutSizeOrRowsLayOutAndLoadNothingOnTheirOwn) {
    // The frames cover no size at all, a size that is not a number, and a real width with no
    // height, where pages have room across but nothing is visible.
    for (ui::Rect frame : {ui::Rect{0, 0, 0, 0}, ui::Rect{0, 0, kNaN, kNaN}, ui::Rect{0, 0, 320, 0}}) {
        SCOPED_TRACE(std::to_string(frame.width()) + " x " + std::to_string(frame.height()));
        // A grid with nothing in it: the footer floats at 0 and gives its inset back.
        auto grid = ui::CollectionView::create(frame, std::make_shared<ui::CollectionViewFlowLayout>());
        auto paginator = RLPaginator::create();
        paginator->collectionView = grid;
        paginator->setHasMorePage(true);
        paginator->layoutUI();
        // Lets queued run loop work finish, so the frame read next is the settled one.
        rltest::drain();
        EXPECT_TRUE(finite(paginator->frame()));
        EXPECT_EQ(paginator->frame().y(), 0);
        paginator->setHasMorePage(false);
        EXPECT_EQ(grid->contentInset().bottom, 0);

        // A refresh table of no rows: the header and row are made and
        // refreshing on demand works once.
        auto table = RLRefreshTableView::create(frame);
        table->setupUIWithRefreshHeader(true, true);
        // Asserts rather than expects, because the following lines dereference the header.
        ASSERT_NE(table->refreshHeader(), nullptr);
        EXPECT_TRUE(finite(table->refreshHeader()->frame()));
        table->refreshHeader()->layoutUI();
        EXPECT_TRUE(finite(table->refreshHeader()->arrowImage()->frame()));
        table->refresh(true);
        // The repeated call must not need a second finish: a single refreshFinish clears loading,
        // so it acts as a flag and not as a count.
        table->refresh(true);
        EXPECT_TRUE(table->loading);
        table->refreshFinish();
        EXPECT_FALSE(table->loading);

        // A pager of no pages.
        auto pager = RLHorizontalScrollView::create(frame);
        pager->horizontalSVDelegate = asked;
        pager->setPageViews({});
        pager->layoutIfNeeded();
        // Asks for a page that can't exist in an empty pager; it has to cope with this before the
        // index is read.
        pager->scrollToPage(3);
        // Written as a negated comparison so that NaN counts as no width; width <= 0 would be
        // false for it. The frame 320 wide is left out of the index check.
        if (!(frame.width() > 0)) {
            EXPECT_EQ(pager->pageIndex(), 0) << "no width, no pages";
        }
    }
    EXPECT_EQ(asked->asked, 0);
}

TEST_F(OddInputsTest, TextsWithoutRoomMeasureFiniteSizes) {
    auto view = OstraLabel::create({0, 0, 0, 0});
    // No room, room that is not a number, and negative room. The same view is measured again each
    // time, so a bad size from one width could also show up in the next.
    for (double width : {0.0, kNaN, -10.0}) {
        SCOPED_TRACE(width);
        view->displayText("A long way from home", width, 1e9);
        EXPECT_TRUE(finite(view->frame()));
        EXPECT_TRUE(finite(view->label()->frame()));
        // The height limit is infinite here, unlike the large but finite one above, so the result
        // must come from the text and not from the limits.
        const gfx::Size size =
            Multiline::strictSizeForText("A long way from home", gfx::Font::systemFontOfSize(12),
                                         gfx::LineBreakMode::WordWrap, {0, 0, width, kInf}, {0, 0}, 0);
        EXPECT_TRUE(std::isfinite(size.width) && std::isfinite(size.height));
    }
    auto flat = ui::Label::create({0, 0, 0, 0});
    flat->setText("Lhasa");
    flat->numberOfLines = 2;
    // Starts from a frame of zero width and a two-line limit, so the fit can't take a usable width
    // from the label itself.
    Multiline::sizeToTightlyFit(flat);
    EXPECT_TRUE(finite(flat->frame()));
    EXPECT_TRUE(std::isfinite(Multiline::widthThatFits(flat)));

    // A bordered button of no height rounds to no radius.
    auto pill = RLBorderedButton::create({0, 0, 0, 0});
    pill->awakeFromNib();
    // Highlighting comes after setup and before the check, so neither step may leave a radius
    // behind.
    pill->setHighlighted(true);
    EXPECT_EQ(pill->layer()->cornerRadius, 0);
}

// A bundle without the app's pictures: every widget is still made, shows no
// picture and keeps its geometry.
class MissingPicturesTest : public OddInputsTest {
protected:
    // The base SetUp still sets the language. The directory is created and left empty, so lookups
    // fail because the files are absent, not because the root is.
    void SetUp() override {
        OddInputsTest::SetUp();
        std::filesystem::create_directories(home.root() / "empty-bundle");
        core::Bundle::setRoot(home.root() / "empty-bundle");
    }
};

TEST_F(MissingPicturesTest, WidgetsAreMadeWithoutTheirPictures) {
    // Guards the rest of the test: if the pictures were found after all, the checks below would
    // say nothing about widgets without them.
    ASSERT_EQ(ui::imageNamed("reverseGrayArrow"), nullptr) << "the bundle must really lack the pictures";
    ASSERT_EQ(ui::imageNamed("dest_review_star"), nullptr);

    auto paginator = RLPaginator::create();
    ASSERT_NE(paginator, nullptr);
    EXPECT_EQ(paginator->arrowView->layer()->contents, nullptr);
    paginator->delegate = asked;
    // Loading is begun directly, without a scroll. gtest builds a new fixture for each test, so
    // the count starts at 0 and must now be exactly 1.
    paginator->beginLoading();
    EXPECT_EQ(asked->asked, 1);

    auto more = OstraMoreCell::create();
    EXPECT_EQ(more->arrowImg()->contents, nullptr);
    more->prompt();
    // The arrow's turn is kept on its layer, so it is applied even though there is no picture to
    // turn.
    EXPECT_FALSE(more->arrowImg()->transform.isIdentity());

    auto header = PULRefreshTableHeaderView::create({0, -480, 320, 480});
    EXPECT_EQ(header->arrowImage()->contents, nullptr);
    // Walks through the states in the order of a real pull, and the spinner must run once Loading
    // is reached.
    header->setState(PULRefreshState::Pulling);
    header->setState(PULRefreshState::Loading);
    EXPECT_TRUE(header->activityView()->isAnimating());

    // Icon labels: no icon, the caption and count still placed.
    using Make = std::function<std::shared_ptr<OstraImageLabel>()>;
    // Holds functions instead of finished labels, so each label is made on its own turn in the
    // loop, as its own type but handled through the base pointer.
    const std::vector<Make> labels = {
        [] {
            return OstraImageLabel::create<OstraLikeLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraCommentLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraWaypointLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraBookmarkLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraMileageLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraTimeLabel>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraTimeLabel12>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraTimeLabel14>({0, 0, 40, 15});
        },
        [] {
            return OstraImageLabel::create<OstraLocationLabel>({0, 0, 40, 15});
        },
    };
    for (const auto& make : labels) {
        auto label = make();
        SCOPED_TRACE(label->className());
        label->setCount(12);
        // The cast gives null for labels that are not time labels, and they skip the text and keep
        // only their count.
        if (auto time = std::dynamic_pointer_cast<OstraTimeLabel>(label)) time->setText("3 days");
        EXPECT_EQ(label->imageView()->image(), nullptr);
        EXPECT_TRUE(finite(label->frame()));
        EXPECT_TRUE(finite(label->imageView()->frame()));
        // A missing icon must not collapse the label: the count of 12 alone still needs some
        // width.
        EXPECT_GT(label->frame().width(), 0);
    }

    // Bar buttons keep their sizes; the stacked picture of nothing is nothing.
    EXPECT_EQ(OstraViewFactory::backButton()->frame(), (ui::Rect{0, 0, 60, 44}));
    EXPECT_EQ(OstraViewFactory::backButton()->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(OstraViewFactory::trashButton()->frame(), (ui::Rect{0, 0, 55, 65}));
    // Both of these are built around a caption, so the check asks for finite frames and not for
    // fixed numbers.
    EXPECT_TRUE(finite(OstraViewFactory::removeButtonWithTitle("Delete")->frame()));
    EXPECT_TRUE(finite(OstraViewFactory::tripviewLocationLabel("Lhasa")->frame()));
    // The list is not empty; it holds one null image from a failed lookup, and stacking must
    // return null for it instead of reading its size.
    EXPECT_EQ(OstraViewFactory::imageContaints({ui::imageNamed("navbar_ok.png")}), nullptr);

    // Stars without pictures: laid out without size; a touch still rates.
    auto stars = HXFloatRatingView::create({0, 0, 140, 20});
    EXPECT_EQ(stars->emptySelectedImage(), nullptr);
    stars->layoutIfNeeded();
    stars->editable = true;
    stars->setRating(2.5f);
    // The touch lands at x = 70, the middle of the 140 point width. Only a finite rating is
    // required, as a position divided by the size of a missing star could give NaN or infinity.
    stars->handleTouchAtLocation({70, 10});
    EXPECT_TRUE(std::isfinite(stars->rating()));
    // Rendering runs the drawing code as well, which layout alone would not reach.
    EXPECT_FALSE(ui::renderToImage(stars, 1).empty());

    // The search bar keeps its standard look.
    auto bar = RLSearchBar::create();
    bar->setShowsCancelButton(true);
    // Layout runs after the cancel button is switched on, so the field is measured in the space
    // that is left beside it.
    bar->layoutIfNeeded();
    EXPECT_TRUE(finite(bar->searchField()->frame()));

    auto dots = RatingView::create({0, 0, 150, 30}, 5);
    EXPECT_FALSE(ui::renderToImage(dots, 1).empty());
}

}  // namespace
