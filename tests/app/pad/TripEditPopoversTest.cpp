// The trip editor's settings popover and cover picker, opened on their own
// the way the editor opens them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadTripEditPopovers.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Storyboard.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

// The date grows with the id, so the photos have distinct times in id order. The file name follows
// the id too, which lets a test name photo 2 as the trip's cover by its address.
Json photoJson(uint64_t id) {
    return {{"id", id},
            {"text", ""},
            {"date_added", 1388711100 + id},
            {"photo", "http://127.0.0.1:1/p" + std::to_string(id) + ".jpg"}};
}

// The editor's side: the popover's delegate, dimmed while it is open.
class PopoverHost : public RLViewController, public ui::PopoverControllerDelegate {};

// Builds the screens from the real storyboard and hands them their trip and callback by key, as a
// segue would. What a screen reports is collected here, and the trip itself is compared to show
// whether the screen changed it.
class TripEditPopoversTest : public padtest::PadTest {
protected:
    // `T` from the editor's storyboard, with a host screen on a stack of its own.
    template <class T>
    std::shared_ptr<T> makeWithHost() {
        host = std::make_shared<PopoverHost>();
        // Dropping the old navigation stack makes push start a new one, so a test can open several
        // screens in turn without the earlier hosts underneath.
        nav = nullptr;
        push(host);
        auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
        auto screen = board ? std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(T::kClassName))
                            : nullptr;
        // A missing storyboard or a wrong class both end as null here. The failure is recorded and
        // the callers return early on null.
        EXPECT_TRUE(screen);
        return screen;
    }
    // Text waypoints go in first with ids from 100, photos after them with ids from 1. The last
    // point is therefore a photo whenever there is one, which some tests rely on.
    std::shared_ptr<OstraTrip> tripWithPhotos(int photos, int texts = 1) {
        auto trip = OstraTrip::createWithName("Coast", 0);
        for (int i = 0; i < texts; ++i)
            trip->points.push_back(OstraWaypoint::waypointFromDict({{"id", 100 + i}, {"text", "note"}, {"date_added", 1388711000}}));
        for (int i = 1; i <= photos; ++i) trip->points.push_back(OstraWaypoint::waypointFromDict(photoJson(i)));
        return trip;
    }
    // The popover shown from a host screen, as the editor's popover segue does.
    std::shared_ptr<RLPadTripEditSettingPopoverViewController> showSettings(const std::shared_ptr<OstraTrip>& trip) {
        auto settings = makeWithHost<RLPadTripEditSettingPopoverViewController>();
        if (!settings) return nullptr;
        popover = ui::PopoverController::create(settings);
        popover->delegate = host;
        // The values are handed over before the popover is presented, because its view loads only
        // then and draws from the trip.
        pad::handOver(settings, "trip", ui::Value(trip));
        pad::handOver(settings, "parentPopoverController", ui::Value(popover));
        // The lambda is wrapped in a std::function of the exact signature first. Stored bare, it
        // would be a value of its own unnamed type.
        pad::handOver(settings, "actionBlock",
                      ui::Value(std::function<void(const RLPadTripUpdate&)>(
                          [this](const RLPadTripUpdate& update) { updates.push_back(update); })));
        // The editor dims itself before opening the popover. Doing the same here lets the tests
        // check that the popover lifts the cover when it closes.
        host->showCoverView();
        EXPECT_TRUE(popover->presentPopoverFromRect({500, 300, 10, 10}, host->view(), 15, false));
        rltest::drain();
        return settings;
    }

    std::shared_ptr<PopoverHost> host;
    std::shared_ptr<ui::PopoverController> popover;
    std::vector<RLPadTripUpdate> updates;
};

// Each case opens the popover anew, taps one button and expects a single update with a single
// field set. The choice that is already the trip's is reported like the others, so the receiver
// must cope with an update that changes nothing.
TEST_F(TripEditPopoversTest, SettingsSelectTheTripsPrivacyAndHandEachTapToTheBlock) {
    struct Case {
        const char* name;
        int tripPrivacy;
        // A pointer to member, because the table is written before any popover exists. It is
        // applied to the case's own popover further down.
        std::shared_ptr<ui::Button> RLPadTripEditSettingPopoverViewController::*button;
        // Left empty for finish and remove, so the comparison also proves that those buttons send
        // no privacy.
        std::optional<int> privacy;
        bool finish;
        bool remove;
    };
    using S = RLPadTripEditSettingPopoverViewController;
    const Case cases[] = {
        {"public", 1, &S::privacyPublicBtn, 0, false, false},
        {"friends only, already the trip's", 1, &S::privacyFriendOnlyBtn, 1, false, false},
        {"private", 1, &S::privacyPrivateBtn, 2, false, false},
        {"finish", 1, &S::finishTripBtn, std::nullopt, true, false},
        {"remove", 1, &S::removeTripBtn, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates.clear();
        auto trip = OstraTrip::createWithName("Coast", c.tripPrivacy);
        auto settings = showSettings(trip);
        ASSERT_TRUE(settings);
        // The trip is friends only in each case, so just the middle button may be selected before
        // the tap.
        EXPECT_FALSE(settings->privacyPublicBtn->isSelected());
        EXPECT_TRUE(settings->privacyFriendOnlyBtn->isSelected());
        EXPECT_FALSE(settings->privacyPrivateBtn->isSelected());
        ASSERT_TRUE(popover->isPopoverVisible());
        ASSERT_TRUE(host->coverView());
        ASSERT_TRUE(ui::sim::tap((*settings).*(c.button))) << "the button takes the finger";
        rltest::drain();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].privacy, c.privacy);
        EXPECT_EQ(updates[0].finish, c.finish);
        EXPECT_EQ(updates[0].remove, c.remove);
        EXPECT_FALSE(updates[0].coverWaypoint || updates[0].name) << "one field only";
        EXPECT_EQ(trip->privacy, c.tripPrivacy) << "the popover changes nothing itself";
        EXPECT_FALSE(popover->isPopoverVisible());
        EXPECT_FALSE(host->coverView()) << "the editor's dimming cover is lifted";
    }
}

// Having an end date is what makes a trip ended. The private trip also covers a selection that the
// cases above do not start from.
TEST_F(TripEditPopoversTest, AnEndedTripHasNoFinishButton) {
    auto trip = OstraTrip::createWithName("Coast", 2);
    trip->endDate = core::Date(1388711100);
    auto settings = showSettings(trip);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->finishTripBtn->isHidden());
    EXPECT_TRUE(settings->privacyPrivateBtn->isSelected());
    renderPng(host->view(), "trip_settings_popover.png");
}

// The box is as tall as the buttons it shows: Delete trip is its last row, with the box's margin
// under it and nothing more, whether End trip shows or not; the view loads only once shown.
TEST_F(TripEditPopoversTest, TheBoxEndsUnderDeleteTrip) {
    using S = RLPadTripEditSettingPopoverViewController;
    struct Case {
        const char* name;
        bool ended;
        std::shared_ptr<ui::Button> S::*above;  // the row right over Delete trip
        double gap;
    };
    // Hiding the End trip button must also close its gap: Delete trip then follows the private
    // button at 16 points, where it otherwise sits 8 below End trip.
    for (const auto& c : {Case{"ongoing", false, &S::finishTripBtn, 8}, Case{"ended", true, &S::privacyPrivateBtn, 16}}) {
        SCOPED_TRACE(c.name);
        auto trip = OstraTrip::createWithName("Coast", 0);
        if (c.ended) trip->endDate = core::Date(1388711100);
        auto settings = showSettings(trip);
        ASSERT_TRUE(settings);
        ASSERT_TRUE(popover->isPopoverVisible());
        // Frames are measured next, so pending layout has to be carried out first.
        window->layoutIfNeeded();
        const auto box = popover->presentedFrame();
        auto remove = (*settings).removeTripBtn;
        // Converted to window coordinates, so that buttons from inside the popover can be compared
        // with each other and with the popover's box.
        const auto removed = remove->convertRectToView(remove->bounds(), nullptr);
        const auto above = ((*settings).*(c.above))->convertRectToView(((*settings).*(c.above))->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(box.maxY() - removed.maxY(), 16) << "blank under Delete trip";
        EXPECT_DOUBLE_EQ(removed.minY() - above.maxY(), c.gap);
        EXPECT_TRUE(ui::sim::isHittable(remove)) << "Delete trip takes the finger";
        EXPECT_EQ(settings->finishTripBtn->isHidden(), c.ended);
        // No button is tapped here, so the test closes the popover and lifts the dimming itself
        // before the next case opens another.
        popover->dismissPopoverAnimated(false);
        host->hideCoverView();
        rltest::drain();
    }
}

// Adds the cover picker to the same host setup. It is presented inside a navigation controller,
// which gives it the bar button for going back, and the waypoints it reports are collected in
// order.
class CoverPickerTest : public TripEditPopoversTest {
protected:
    std::shared_ptr<RLPadTripEditCoverPickerViewController> openPicker(const std::shared_ptr<OstraTrip>& trip) {
        auto picker = makeWithHost<RLPadTripEditCoverPickerViewController>();
        if (!picker) return nullptr;
        pad::handOver(picker, "trip", ui::Value(trip));
        pad::handOver(picker, "actionBlock",
                      ui::Value(std::function<void(const std::shared_ptr<OstraWaypoint>&)>(
                          [this](const std::shared_ptr<OstraWaypoint>& w) { chosen.push_back(w); })));
        EXPECT_TRUE(host->presentViewController(RLNavigationController::create(picker), false));
        rltest::drain();
        window->layoutIfNeeded();
        return picker;
    }
    // The cover flags in the order the picker lists its photos, so one comparison shows both which
    // photo is flagged and that no other is.
    static std::vector<bool> flags(const RLPadTripEditCoverPickerViewController& picker) {
        std::vector<bool> out;
        for (const auto& w : picker.waypointsWithPhoto) out.push_back(w->cover);
        return out;
    }
    std::vector<std::shared_ptr<OstraWaypoint>> chosen;
};

// The trip names its cover by address, and the picker turns that into a flag on the matching
// waypoint. Tapping another photo moves the flag, reports the waypoint and closes the picker.
TEST_F(CoverPickerTest, ListsThePhotoWaypointsAndFlagsTheCoverUrl) {
    auto trip = tripWithPhotos(3);
    trip->coverUrl = core::Url::fromString("http://127.0.0.1:1/p2.jpg");
    auto picker = openPicker(trip);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->waypointsWithPhoto.size(), 3u) << "the text waypoint is left out";
    EXPECT_EQ(flags(*picker), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(picker->collectionView->numberOfItemsInSection(0), 3);
    // The header lies over the collection view, so the content is pushed down by the header's
    // height. Otherwise the first line of photos would be hidden under it.
    EXPECT_DOUBLE_EQ(picker->collectionView->contentInset().top, picker->headerView->frame().height());
    // Every photo shows whole below the header.
    const auto header = picker->headerView->convertRectToView(picker->headerView->bounds(), nullptr);
    for (int item = 0; item < 3; ++item) {
        auto cell = picker->collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        ASSERT_TRUE(cell);
        EXPECT_GE(cell->convertRectToView(cell->bounds(), nullptr).minY(), header.maxY()) << "photo " << item;
    }
    auto second = std::dynamic_pointer_cast<RLPadTripEditCoverPickerViewCell>(
        picker->collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->selectedCoverView->isHidden());
    renderPng(picker->navigationController()->view(), "trip_cover_picker.png");

    ASSERT_TRUE(rltest::tapItem(picker->collectionView, ui::IndexPath::forItem(2, 0)));
    // Lets time pass and pending work run, so the closing of the picker is over before its result
    // is checked.
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(flags(*picker), (std::vector<bool>{false, false, true})) << "exactly one flagged";
    ASSERT_EQ(chosen.size(), 1u);
    // The callback must receive the trip's own waypoint object, as the pointers are compared.
    EXPECT_EQ(chosen[0], picker->waypointsWithPhoto[2]);
    EXPECT_FALSE(host->presentedViewController());
}

// A short last line of photos keeps the columns of the full lines above it
// rather than standing its photos apart across the width.
TEST_F(CoverPickerTest, AShortLastLineKeepsTheColumnsOfAFullOne) {
    // Several counts, so that at least one leaves the last line short whatever number of columns
    // the width allows: with 4 columns, 7 leaves 3 over and 8 leaves none.
    for (int photos : {7, 8, 11}) {
        SCOPED_TRACE(photos);
        auto picker = openPicker(tripWithPhotos(photos));
        ASSERT_TRUE(picker);
        auto layout = picker->collectionView->collectionViewLayout();
        auto frameOf = [&](int item) {
            auto attributes = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
            return attributes ? attributes->frame : ui::Rect();
        };
        // Columns are counted, not assumed: the items that share the first item's height make up
        // the first line.
        int columns = 0;
        while (columns < photos && frameOf(columns).y() == frameOf(0).y()) ++columns;
        // With a single column, or with all photos on one line, the comparison below would have
        // nothing to show.
        ASSERT_GT(columns, 1);
        ASSERT_LT(columns, photos) << "more than one line";
        for (int item = columns; item < photos; ++item) {
            // The remainder gives the photo in the same column of the first line: with 4 columns,
            // item 6 must line up with item 2.
            EXPECT_DOUBLE_EQ(frameOf(item).x(), frameOf(item % columns).x()) << "photo " << item;
            EXPECT_EQ(frameOf(item).size, frameOf(0).size) << "photo " << item;
        }
        (void)host->dismissViewControllerAnimated(false);
        rltest::drain();
    }
}

// Without a cover address there is nothing to match, so flags already set on the waypoints must be
// kept. Going back closes the picker without calling the block, also when the trip has no photos
// to show.
TEST_F(CoverPickerTest, WithoutACoverUrlTheFlagsStayAndBackChoosesNothing) {
    auto trip = tripWithPhotos(2);
    // The last point is the second photo, so the expected flags are false, true.
    trip->points.back()->cover = true;
    auto picker = openPicker(trip);
    ASSERT_TRUE(picker);
    EXPECT_EQ(flags(*picker), (std::vector<bool>{false, true}));
    ASSERT_TRUE(rltest::tapBarButton(picker, rltest::BarSide::Left));
    rltest::advance(1);
    rltest::drain();
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(host->presentedViewController());

    auto empty = openPicker(tripWithPhotos(0, 2));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->collectionView->numberOfItemsInSection(0), 0);
    ASSERT_TRUE(rltest::tapBarButton(empty, rltest::BarSide::Left));
    rltest::drain();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(CoverPickerTest, ADevicePhotoShowsItsOwnPicture) {
    auto trip = tripWithPhotos(1);
    auto local = trip->points.back();
    // With the small picture's web address gone, the cell has only the waypoint's own image to
    // draw from.
    local->image_s.reset();
    auto picture = ui::imageNamed("cover_select");
    ASSERT_TRUE(picture);
    local->setImage(*picture);
    // Checks that setting the image also gave the waypoint a small version, which is what the
    // cell's picture is measured against.
    ASSERT_TRUE(local->smallImage());
    auto picker = openPicker(trip);
    ASSERT_TRUE(picker);
    auto cell = std::dynamic_pointer_cast<RLPadTripEditCoverPickerViewCell>(
        picker->collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->imageView->image());
    EXPECT_NE(cell->imageView->image(), ui::imageNamed("photo_placeholder"));
    // Compared by size with the small version, so a cell that drew a picture of other dimensions
    // would fail here.
    EXPECT_EQ(cell->imageView->image()->width(), local->smallImage()->width());
    EXPECT_EQ(cell->imageView->image()->height(), local->smallImage()->height());
}

}  // namespace
