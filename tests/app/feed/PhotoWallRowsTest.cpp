// The photo wall rows: their two geometries, up to three photos per row,
// inert empty places, reuse, and taps heard only by the list that owns the row.
#include <array>

#include <gtest/gtest.h>

#include "app/feed/OstraPhotoWallCell.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedtest {
namespace {

// A list that owns rows and opens its photo browser at the tapped waypoint.
struct OwnerList : std::enable_shared_from_this<OwnerList> {
    // One entry for each notification heard, in the order of the taps, so its size also shows taps
    // heard twice or by the wrong list.
    std::vector<std::shared_ptr<OstraWaypoint>> opened;
    // The notification carries the tapped waypoint as its object.
    void open(const core::Notification& n) { opened.push_back(n.object.as<OstraWaypoint>()); }
    // Separate from construction, because shared_from_this() works only once a shared_ptr owns the
    // object; lists must be made with make_shared before they listen.
    void listen() {
        // The list passes itself as the filter key, so of all the rows posting this notification
        // it hears those that name it as their owner.
        OstraNotificationCenter::sharedInstance()->addListener(shared_from_this(), VNOTIFICATION_USER_LIKE_PHOTO_GALLERY_START,
                                                               &OwnerList::open, OstraFilterKey(shared_from_this()));
    }
};

std::vector<std::shared_ptr<OstraWaypoint>> photos(int count) {
    std::vector<std::shared_ptr<OstraWaypoint>> list;
    // Ids start at 1, so the photo at index i has id i + 1.
    for (int i = 0; i < count; ++i) list.push_back(OstraWaypoint::waypointFromDict(waypointJson({uint64_t(i + 1), "", 100})));
    return list;
}

// The waypoints of row `row` as the lists hand them: from 3 x row, at most three.
std::vector<std::shared_ptr<OstraWaypoint>> rowOf(const std::vector<std::shared_ptr<OstraWaypoint>>& all, size_t row) {
    // Both ends are cut to the size of the list. For 7 photos, row 2 runs from min(7, 6) = 6 to
    // min(7, 9) = 7 and holds one photo; a row past the end is empty.
    const size_t from = std::min(all.size(), 3 * row), to = std::min(all.size(), from + 3);
    return {all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(to)};
}

// Rows are placed by hand in a window of their own, 320 points wide, with no table around them. A
// test therefore decides itself when a row gets its owner and its waypoints, and when it is
// reused.
class PhotoWallRows : public FeedTest {
protected:
    std::shared_ptr<ui::Window> wall = ui::Window::create({0, 0, 320, 480});
    void SetUp() override {
        FeedTest::SetUp();
        wall->makeKeyAndVisible();
    }
    // Puts a row across the full width and lays it out at once, so frames and taps are valid on
    // return. Tests with several rows use y values 120 apart; with a height of 104 the rows don't
    // overlap, and a tap can meet only one.
    std::shared_ptr<OstraPhotoWallCell> placed(std::shared_ptr<OstraPhotoWallCell> row, double y = 0) {
        row->setFrame({0, y, 320, 104});
        wall->addSubview(row);
        wall->layoutIfNeeded();
        return row;
    }
};

TEST_F(PhotoWallRows, TheTwoRowsPlaceTheirPhotos) {
    auto first = placed(OstraPhotoWallCell::create("cell"));
    auto second = placed(OstraPhotoWallCell2::create("cell"), 120);
    // The first geometry has 15 points at each side and gaps of 2.5: 15 + 95 + 2.5 = 112.5, and
    // 210 + 95 = 305. The second fills the width with gaps of 4: 0 + 104 + 4 = 108, and 216 + 104
    // = 320.
    const std::array<double, 3> x1{15, 112.5, 210}, x2{0, 108, 216};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first->imageViews[i]->frame(), ui::Rect(x1[i], 0, 95, 95));
        EXPECT_EQ(first->imageViews[i]->superview(), first->contentView());
        // The button covers its photo exactly, so a tap anywhere on the photo counts.
        EXPECT_EQ(first->buttons[i]->frame(), first->imageViews[i]->frame());
        EXPECT_EQ(second->imageViews[i]->frame(), ui::Rect(x2[i], 0, 104, 104));
        EXPECT_EQ(second->imageViews[i]->superview(), second) << "on the row itself";
        EXPECT_EQ(second->buttons[i]->frame(), second->imageViews[i]->frame());
        EXPECT_EQ(first->imageViews[i]->contentMode(), ui::ContentMode::ScaleAspectFill);
    }
    // The second row's own photos lie above its content view (and the base's photos in it).
    const auto& subs = second->subviews();
    // Gives a view's place among the row's subviews; a later one lies on top.
    auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    EXPECT_GT(at(second->buttons[0]), at(second->contentView()));
}

TEST_F(PhotoWallRows, TheLastRowOfSevenShowsOnePhotoAndItsEmptyPlacesTakeNoTaps) {
    auto owner = std::make_shared<OwnerList>();
    owner->listen();
    auto all = photos(7);
    auto row = placed(OstraPhotoWallCell2::create("cell"));
    row->setUserLikeViewController(owner);
    // Row 2 of seven photos holds only all[6], which leaves the second and third places empty.
    row->setWaypoints(rowOf(all, 2));
    ASSERT_EQ(row->waypoints().size(), 1u);
    EXPECT_TRUE(row->imageViews[0]->image()) << "the placeholder while the photo loads";
    EXPECT_FALSE(row->imageViews[1]->image());
    EXPECT_FALSE(row->imageViews[2]->image());
    EXPECT_FALSE(row->buttons[1]->userInteractionEnabled);
    // With interaction off the tap finds no target, and the simulator reports that by returning
    // false.
    EXPECT_FALSE(ui::sim::tap(row->buttons[2]));
    EXPECT_TRUE(owner->opened.empty());
    ASSERT_TRUE(ui::sim::tap(row->buttons[0]));
    ASSERT_EQ(owner->opened.size(), 1u);
    // Compares pointers: the list gets the very waypoint it handed to the row.
    EXPECT_EQ(owner->opened[0], all[6]);
}

TEST_F(PhotoWallRows, AReusedRowShowsNothingOfItsPreviousPhotos) {
    auto all = photos(4);
    auto row = placed(OstraPhotoWallCell2::create("cell"));
    row->setWaypoints(rowOf(all, 0));
    for (size_t i = 0; i < 3; ++i) {
        // Stands for a finished download. The width of 8 marks it, so it can be told from the
        // placeholder after reuse.
        row->imageViews[i]->setImage(std::make_shared<const gfx::Image>(gfx::Image(8, 8)));
        EXPECT_TRUE(row->buttons[i]->userInteractionEnabled);
    }
    // Row 1 of four photos has one waypoint, so the same row goes from three photos to one. The
    // two places left over must lose both their image and their taps.
    row->setWaypoints(rowOf(all, 1));
    EXPECT_TRUE(row->imageViews[0]->image());
    EXPECT_NE(row->imageViews[0]->image()->pixelWidth(), 8) << "the placeholder, not the old photo";
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(row->imageViews[i]->image()) << i;
        EXPECT_FALSE(row->buttons[i]->userInteractionEnabled) << i;
    }
}

TEST_F(PhotoWallRows, OnlyTheListThatOwnsTheRowHearsItsTap) {
    auto liked = std::make_shared<OwnerList>(), place = std::make_shared<OwnerList>();
    liked->listen();
    place->listen();
    auto all = photos(6);
    auto likedRow = placed(OstraPhotoWallCell2::create("cell"));
    likedRow->setUserLikeViewController(liked);
    likedRow->setWaypoints(rowOf(all, 0));
    auto placeRow = placed(OstraPhotoWallCell2::create("cell"), 120);
    placeRow->setUserLikeViewController(place);
    placeRow->setWaypoints(rowOf(all, 1));

    // The second row holds all[3] to all[5], so its middle button stands for all[4].
    ASSERT_TRUE(ui::sim::tap(placeRow->buttons[1]));
    EXPECT_TRUE(liked->opened.empty());
    ASSERT_EQ(place->opened.size(), 1u);
    EXPECT_EQ(place->opened[0], all[4]);
    ASSERT_TRUE(ui::sim::tap(likedRow->buttons[2]));
    ASSERT_EQ(liked->opened.size(), 1u);
    EXPECT_EQ(liked->opened[0], all[2]);
    // Still one: the tap on the other list's row didn't reach this one.
    EXPECT_EQ(place->opened.size(), 1u);

    // A row whose list has gone posts no list: nobody hears it.
    auto orphan = placed(OstraPhotoWallCell2::create("cell"), 240);
    {
        // The block ends this list's life while the row is still in use, as when a screen closes
        // before its rows are gone.
        auto gone = std::make_shared<OwnerList>();
        orphan->setUserLikeViewController(gone);
    }
    orphan->setWaypoints(rowOf(all, 0));
    ASSERT_TRUE(ui::sim::tap(orphan->buttons[0]));
    // The button still takes the tap, but the total stays at the two photos opened above, one by
    // each list.
    EXPECT_EQ(liked->opened.size() + place->opened.size(), 2u);
}

}  // namespace
}  // namespace feedtest
