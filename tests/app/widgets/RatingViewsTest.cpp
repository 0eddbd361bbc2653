// The drawn dot-and-star control and the fractional star view.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/HXFloatRatingView.h"
#include "app/widgets/RatingView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TempHome.h"

namespace {

// One log serves both controls. The changes of either go into ratings, whole numbers turned into
// doubles so that they compare alike; ended is filled by the star view alone, when a touch ends.
class RatingLog : public RatingViewDelegate, public HXFloatRatingViewDelegate {
public:
    // The callback carries the view and no value, so the view must have stored the new rating
    // before it calls.
    void ratingViewDidChangeRating(RatingView& view) override { ratings.push_back(double(view.rating())); }
    void floatRatingViewContinuousRating(HXFloatRatingView&, float rating) override { ratings.push_back(rating); }
    void floatRatingViewRatingDidChange(HXFloatRatingView&, float rating) override { ended.push_back(rating); }
    std::vector<double> ratings;
    std::vector<double> ended;
};

class RatingViewsTest : public ::testing::Test {
protected:
    void SetUp() override { window->makeKeyAndVisible(); }
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<RatingLog> log = std::make_shared<RatingLog>();
};

TEST_F(RatingViewsTest, OnlyThreeToFiveItemsMakeAControlWithItsDefaults) {
    // A kind outside 3 to 5 gives a null pointer instead of a control, so callers have to check
    // the result.
    for (int kind : {-1, 0, 2, 6, 10}) EXPECT_EQ(RatingView::create({0, 0, 150, 30}, kind), nullptr) << kind;
    struct KindCase {
        int kind;
        unsigned rating;
    };
    // The default is the middle item, (kind + 1) / 2 in whole numbers: 3 gives 2, 4 gives 5 / 2 =
    // 2, and 5 gives 3. With an even count it is the lower of the two middle ones.
    for (const KindCase& c : {KindCase{3, 2}, KindCase{4, 2}, KindCase{5, 3}}) {
        auto view = RatingView::create({0, 0, 150, 30}, c.kind);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ratingKind(), c.kind);
        EXPECT_EQ(view->rating(), c.rating);
    }
    auto five = RatingView::create({0, 0, 150, 30}, 5);
    // 150 points for five items is 30 each; a radius of 13 takes 26 of them and leaves 2 on either
    // side. The inner radius is 0.4 of the outer one: 13 * 0.4 = 5.2.
    EXPECT_DOUBLE_EQ(five->starRadius(), 13);
    EXPECT_DOUBLE_EQ(five->starInnerRadius(), 5.2);
    // Points are relative to the star's centre and y grows downwards, so the first outer point is
    // the top tip. The third inner point lies straight below the centre, hence +5.2.
    EXPECT_EQ(five->outerPoints()[0], (gfx::Point{0, -13}));
    EXPECT_NEAR(five->innerPoints()[2].y, 5.2, 1e-9);
    EXPECT_EQ(five->starColor, gfx::RGB(255, 203, 91));
    EXPECT_EQ(five->dotColor, gfx::RGB(231, 231, 231));
}

TEST_F(RatingViewsTest, ANarrowFrameGivesStarsOfNoSizeInsteadOfFailing) {
    // 20 points for five items is 4 each, too little for a star with its margin; the radius must
    // stop at 0 and not turn negative. NaN has to end at 0 as well.
    for (ui::Rect frame : {ui::Rect{0, 0, 20, 30}, ui::Rect{0, 0, 0, 0}, ui::Rect{0, 0, NAN, 30}}) {
        auto view = RatingView::create(frame, 5);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->starRadius(), 0);
        EXPECT_EQ(view->starInnerRadius(), 0);
        ui::renderToImage(view, 1);
        // A touch event without touches must leave the default of 3 as it is.
        view->touchesBegan({}, nullptr);
        EXPECT_EQ(view->rating(), 3u);
    }
}

TEST_F(RatingViewsTest, BadRatingsAndRadiiAreRefusedAndChangeNothing) {
    auto view = RatingView::create({0, 0, 150, 30}, 5);
    view->delegate = log;
    // 0 and 6 lie just outside the range 1 to 5. A refused rating comes back as an error status,
    // and the old value stays.
    for (unsigned bad : {0u, 6u, 100u}) {
        auto status = view->setRating(bad);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().domain, RatingView::kInvalidRating);
        EXPECT_EQ(status.error().message, "Rating must be between 1 and 5");
    }
    EXPECT_EQ(view->rating(), 3u);
    // Success, but no report: the delegate hears of a rating only when it differs from the stored
    // one.
    EXPECT_TRUE(view->setRating(3).ok());
    EXPECT_TRUE(log->ratings.empty()) << "the same rating tells nobody";
    EXPECT_TRUE(view->setRating(5).ok());
    EXPECT_EQ(log->ratings, std::vector<double>{5});

    // The inner radius must be strictly smaller than the outer one, so equal values are refused
    // from both sides: 13 as inner here, 5.2 as outer below.
    auto inner = view->setStarInnerRadius(13);
    ASSERT_FALSE(inner.ok());
    EXPECT_EQ(inner.error().domain, RatingView::kInvalidRadius);
    EXPECT_FALSE(view->setStarRadius(5.2).ok());
    // NaN is neither smaller nor larger than the inner radius, so it needs to be refused on
    // purpose.
    EXPECT_FALSE(view->setStarRadius(NAN).ok());
    EXPECT_EQ(view->starRadius(), 13);
    EXPECT_TRUE(view->setStarRadius(20).ok());
    // Changing the radius must also recompute the outline, or the star would be drawn at its old
    // size.
    EXPECT_EQ(view->outerPoints()[0], (gfx::Point{0, -20}));
    EXPECT_TRUE(view->setStarInnerRadius(8).ok());
}

TEST_F(RatingViewsTest, DraggingAcrossReportsEachRatingOnceAndWithinAFifthNothing) {
    auto view = RatingView::create({10, 10, 150, 30}, 5);
    window->addSubview(view);
    view->delegate = log;
    // Twelve steps over 150 points are 12.5 each, less than the 30 points of one item, so the
    // finger skips none. Several steps fall on the same item, yet each rating is reported once.
    ui::sim::pan(view, {0, 15}, {150, 15}, 0.3, 12);
    EXPECT_EQ(log->ratings, (std::vector<double>{1, 2, 3, 4, 5}));
    log->ratings.clear();
    // Both strokes stay between 30 and 60, the second item. The first changes 5 to 2 and is
    // reported; the way back changes nothing.
    ui::sim::pan(view, {33, 15}, {58, 15}, 0.3, 6);
    ui::sim::pan(view, {58, 15}, {33, 15}, 0.3, 6);
    EXPECT_EQ(log->ratings, std::vector<double>{2});
    // Beyond the edges: the lowest and the highest.
    log->ratings.clear();
    ui::sim::pan(view, {5, 15}, {-40, 15}, 0.1, 2);
    ui::sim::pan(view, {140, 15}, {400, 15}, 0.1, 2);
    EXPECT_EQ(log->ratings, (std::vector<double>{1, 5}));

    auto three = RatingView::create({0, 0, 90, 30}, 3);
    // Three items in 90 points are 30 wide, so the rating changes between 29.9 and 30.1.
    EXPECT_EQ(three->ratingForTouchAt(29.9), 1u);
    EXPECT_EQ(three->ratingForTouchAt(30.1), 2u);
    EXPECT_EQ(three->ratingForTouchAt(89), 3u);
}

class FloatRatingTest : public RatingViewsTest {
protected:
    // Five 20-point stars in 140 points: 10-point gaps, stars at 0, 30, 60, 90, 120.
    std::shared_ptr<HXFloatRatingView> stars() {
        auto view = HXFloatRatingView::create({10, 100, 140, 20});
        window->addSubview(view);
        // Star frames and masks are set by the layout pass, so it has to run before a test reads
        // them.
        view->layoutIfNeeded();
        view->delegate = log;
        return view;
    }
    // The mask decides how much of the full star shows over the empty one: 0 is an empty star, 20
    // a full one.
    static double maskWidth(const HXFloatRatingView& view, size_t star) {
        return view.fullImageViews()[star]->layer()->mask->frame().width();
    }
};

TEST_F(FloatRatingTest, DefaultsShowFiveEmptyStarsEdgeToEdge) {
    auto view = stars();
    EXPECT_EQ(view->maxRating(), 5);
    EXPECT_FALSE(view->editable);
    EXPECT_TRUE(view->halfRatings());
    EXPECT_FALSE(view->floatRatings());
    ASSERT_EQ(view->emptyImageViews().size(), 5u);
    ASSERT_EQ(view->fullImageViews().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(view->emptyImageViews()[i]->frame(), (ui::Rect{30.0 * i, 0, 20, 20}));
        EXPECT_EQ(view->fullImageViews()[i]->frame(), view->emptyImageViews()[i]->frame());
        EXPECT_EQ(maskWidth(*view, i), 0);
        EXPECT_EQ(view->emptyImageViews()[i]->contentMode(), ui::ContentMode::Center);
    }
    EXPECT_NE(view->emptySelectedImage(), nullptr);
    EXPECT_NE(view->fullSelectedImage(), nullptr);
}

TEST_F(FloatRatingTest, TouchesSetWholeHalfOrFreeStepsFromTheStarUnderTheFinger) {
    struct TouchCase {
        const char* what;
        bool half, free;
        double x;
        double rating;
    };
    // Star 3 starts at 60 and is 20 wide, so x 66 is 2 + 6 / 20 = 2.3 in free steps. In half steps
    // 2.8 becomes 3 and 2.2 becomes 2. The gap from 80 to 90 counts as the whole of star 3.
    const TouchCase cases[] = {
        {"half: 80% of star 3", true, false, 60 + 16, 3},       {"half: 50% of star 3", true, false, 60 + 10, 2.5},
        {"half: 20% of star 3", true, false, 60 + 4, 2},        {"free: 30% of star 3", false, true, 60 + 6, 2.3},
        {"whole: anywhere on star 3", false, false, 60 + 4, 3}, {"whole: the gap after star 3", false, false, 85, 3},
        {"half: the gap after star 3", true, false, 85, 3},     {"left of the first star", true, false, -5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = stars();
        view->editable = true;
        view->setHalfRatings(c.half);
        view->setFloatRatings(c.free);
        log->ratings.clear();
        view->handleTouchAtLocation({c.x, 10});
        EXPECT_NEAR(view->rating(), c.rating, 1e-5);
        ASSERT_EQ(log->ratings.size(), 1u);
        EXPECT_NEAR(log->ratings[0], c.rating, 1e-5);
        // Each case uses a new view so that no rating carries over; the old one leaves the window
        // before the next is added.
        view->removeFromSuperview();
    }
}

TEST_F(FloatRatingTest, TheMinimumAndAViewThatIsNotEditable) {
    auto view = stars();
    view->editable = true;
    ui::sim::pan(view, {5, 10}, {70, 10}, 0.2, 2);  // a finger: down, moved, up
    EXPECT_EQ(log->ratings.size(), 3u);
    // The end is reported once, with the last rating: x 70 is halfway across star 3, so 2 + 0.5.
    EXPECT_EQ(log->ended, std::vector<double>{2.5});
    view->editable = true;
    view->minRating = 1;
    // Left of the first star the touch alone would give 0; the minimum lifts it to 1.
    view->handleTouchAtLocation({-5, 10});
    EXPECT_EQ(view->rating(), 1);

    view->editable = false;
    log->ended.clear();
    ui::sim::tap(view, ui::Point{125, 10});
    EXPECT_EQ(view->rating(), 1) << "not editable: the touch sets nothing";
    EXPECT_EQ(log->ended, std::vector<double>{1}) << "yet the end of the touch is reported";

    view->editable = true;
    // With no stars there are no gaps and no star widths to divide by, so both layout and touches
    // need to cope with an empty list.
    view->setMaxRating(0);
    EXPECT_TRUE(view->emptyImageViews().empty());
    EXPECT_TRUE(view->fullImageViews().empty());
    view->layoutIfNeeded();
    view->minRating = 1;
    // Sets something other than the minimum first, so that the 1 below can only come from the
    // touch.
    view->setRating(2);
    view->handleTouchAtLocation({70, 10});
    EXPECT_EQ(view->rating(), 1) << "no stars: any touch gives the minimum";
    view->setMaxRating(3);
    EXPECT_EQ(view->emptyImageViews().size(), 3u);
}

TEST_F(FloatRatingTest, RatingsShowAsGivenPartialStarsMaskedFromTheLeft) {
    auto view = stars();
    // Half steps are on by default, yet a rating set from code is not rounded: the fourth star
    // gets 0.7 * 20 = 14 points.
    view->setRating(3.7f);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(maskWidth(*view, i), 20) << i;
    EXPECT_NEAR(maskWidth(*view, 3), 14, 1e-4) << "70% of the fourth star";
    EXPECT_EQ(maskWidth(*view, 4), 0);

    // Whole stars only: four full stars, the fifth hidden.
    view->setHalfRatings(false);
    view->setRating(3.7f);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(view->fullImageViews()[i]->isHidden()) << i;
        EXPECT_EQ(maskWidth(*view, i), 20) << i;
    }
    EXPECT_TRUE(view->fullImageViews()[4]->isHidden());
    // Turning a flag re-applies the partial masks but keeps visibility.
    view->setFloatRatings(false);
    EXPECT_NEAR(maskWidth(*view, 3), 14, 1e-4);
    EXPECT_TRUE(view->fullImageViews()[4]->isHidden());

    // A rating above the maximum fills the five stars and no more: no mask grows past the star's
    // 20 points. The rating is set again after the switch so that both modes are tried.
    view->setRating(9);
    view->setHalfRatings(true);
    view->setRating(9);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(maskWidth(*view, i), 20);
}

TEST_F(FloatRatingTest, NewImagesGoToEveryStarAndOddFramesLayOutSafely) {
    auto view = stars();
    auto other = std::make_shared<const gfx::Image>(gfx::Image::fromColor({1, 0, 0, 1}, 40, 20));
    view->setEmptySelectedImage(other);
    for (const auto& star : view->emptyImageViews()) EXPECT_EQ(star->image(), other);
    // A zero size, a NaN width and then a missing image each get their own layout pass, and none
    // of them may bring it down.
    view->setFrame({0, 0, 0, 0});
    view->layoutIfNeeded();
    view->setFrame({0, 0, NAN, 20});
    view->layoutIfNeeded();
    view->setEmptySelectedImage(nullptr);
    view->layoutIfNeeded();
    EXPECT_EQ(HXFloatRatingView::sizeForImage(nullptr, {20, 20}), (gfx::Size{0, 0}));
    // The image keeps its 2 to 1 shape and takes the smaller of the two scales: in 100 by 20 the
    // height limits it to 1, in 20 by 20 the width limits it to 0.5, which gives 20 by 10.
    EXPECT_EQ(HXFloatRatingView::sizeForImage(other, {100, 20}), (gfx::Size{40, 20}));
    EXPECT_EQ(HXFloatRatingView::sizeForImage(other, {20, 20}), (gfx::Size{20, 10}));
}

TEST_F(FloatRatingTest, AReviewRowDrawsThreeAndAHalfStars) {
    auto row = ui::View::create({0, 0, 320, 44});
    row->setBackgroundColor(gfx::Color::white());
    auto view = HXFloatRatingView::create({15, 12, 110, 20});
    // The rating is set before the view has been laid out. It must be kept and show in the masks
    // after the row's layout: the fourth star gets 0.5 * 20 = 10 points.
    view->setRating(3.5f);
    row->addSubview(view);
    row->layoutIfNeeded();
    EXPECT_EQ(view->fullImageViews()[3]->layer()->mask->frame(), (ui::Rect{0, 0, 10, 20}));
    // Five stars of 20 in 110 points leave gaps of 10 / 4 = 2.5, so the last star ends exactly at
    // the right edge.
    EXPECT_EQ(view->emptyImageViews()[4]->frame().maxX(), 110);
    const auto picture = ui::renderToImage(row, 2);
    ASSERT_FALSE(picture.empty());
    if (const char* dir = std::getenv("RL_WIDGETS_PNG_DIR")) {
        EXPECT_TRUE(ui::renderToPng(row, std::string(dir) + "/star_rating.png", 2).ok());
    }
}

}  // namespace
