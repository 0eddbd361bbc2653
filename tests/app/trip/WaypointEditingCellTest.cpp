// The waypoint row of the trip editor: the text column with and without a
// photo, the no-text hint, the upload state (turning icon and bar, the
// uploaded mark, nothing after a later edit), a lost photo file loaded from
// its small image URL, and the row heights.
#include "app/category/UIView+Rotation.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/trip/OstraWaypointEditingCell.h"
#include "app/widgets/OstraImageLabel.h"
#include "app/widgets/OstraLabel.h"
#include "app/widgets/RLProgressBar.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Each test builds a waypoint with point(), hands it to the cell through setWaypoint() and reads
// the cell's views at once, since text, icons and frames are set inside that call. Only a photo
// fetched over the network arrives later and needs the run loop. The table tests keep one cell for
// all their rows, as a list reusing its rows does, so each row also checks that the state of the
// row before it has been replaced.
class WaypointEditingCellTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraWaypointEditingCell> cell = OstraWaypointEditingCell::create("cell");

    // The two stamps matter to the tests: 1700000000 is 22:13:20 UTC on 14 November 2023, and
    // lastModified lies 100 s later, the mark against which a test's syncDate counts as current or
    // outdated.
    static std::shared_ptr<OstraWaypoint> point(OstraWaypointType type, const std::string& note) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(type);
        w->note = note;
        w->date = core::Date(1700000000);
        w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
        w->lastModified = core::Date(1700000100);
        return w;
    }
    // Asks the rotation helper about the icon view itself, because the icon's image alone does not
    // tell whether it turns.
    bool turning() const { return Rotation::isRotating(cell->syncIdentifier); }
};

TEST_F(WaypointEditingCellTest, ATextWithoutWordsShowsTheGreyHintFromTheLeft) {
    cell->setWaypoint(point(OstraWaypointType::Text, ""));
    EXPECT_EQ(cell->content->label()->text(), core::localized("NO_PHOTO_DESCRIPTION"));
    EXPECT_EQ(cell->content->frame().x(), 25);
    EXPECT_EQ(cell->content->label()->textColor, ui::Color::colorWithWhite(0.6));
    EXPECT_TRUE(cell->photo->isHidden());
    EXPECT_TRUE(cell->poiView->isHidden());
    // 22:13 UTC plus eight hours gives 06:13 on the next day, so a time formatted in UTC would
    // show another date as well.
    EXPECT_EQ(cell->timeLabel->label()->text(), "2023-11-15 06:13") << "in the waypoint's own zone";
    EXPECT_EQ(cell->timeLabel->frame().y(), 67);
}

// With a place the text keeps two lines (a long one is shortened there),
// and the time and the place follow under it inside the card.
TEST_F(WaypointEditingCellTest, APhotoWithAPlaceMovesTheTextRightAndShowsThePlace) {
    struct Case {
        const char* note;
        bool twoLines;
    };
    const Case cases[] = {
        {"Bridge at dusk", false},
        {"Our rooms above the lake: the balcony faces the Jungfrau, the little trains pass below all day, and "
         "the bakery on the corner opens at six with warm bread.",
         true},
    };
    // The short note comes first, so the long one has to be laid out afresh in a cell that already
    // holds one-line frames.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        auto w = point(OstraWaypointType::Photo, c.note);
        w->setImage(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 120, 90));
        auto poi = std::make_shared<OstraPOI>();
        poi->type = 11;
        poi->name = "Old Bridge";
        w->setPoi(poi);
        cell->setWaypoint(w);
        EXPECT_FALSE(cell->photo->isHidden());
        ASSERT_TRUE(cell->photo->image());
        const ui::Rect text = cell->content->frame();
        const ui::Rect time = cell->timeLabel->frame();
        const ui::Rect place = cell->poiView->frame();
        const double line = cell->content->label()->font()->lineHeight();
        EXPECT_EQ(text.x(), 116);
        EXPECT_EQ(cell->content->label()->numberOfLines, 2);
        EXPECT_EQ(cell->content->label()->text(), c.note);
        EXPECT_EQ(cell->content->label()->fit, ui::LabelFit::MayShortenContent);
        // Exact positions are checked only for the one-line note. With two lines they depend on
        // the font's line height, so for the long note only the order from top to bottom and the
        // card's limit are checked.
        if (c.twoLines) {
            EXPECT_GT(text.height(), line) << "a second line";
            EXPECT_LE(text.height(), 2 * line);
        } else {
            EXPECT_LE(text.height(), line);
            EXPECT_EQ(time.y(), 30);
            EXPECT_EQ(place.y(), 59);
        }
        EXPECT_GE(time.y(), text.maxY()) << "the time under the text";
        EXPECT_FALSE(cell->poiView->isHidden());
        EXPECT_EQ(place.x(), 116);
        EXPECT_GE(place.y(), time.maxY()) << "the place under the time";
        EXPECT_LE(place.maxY(), OstraWaypointEditingCell::kCardHeight) << "inside the card";
        // Starting at x 116, a place of at most 159 ends at 275 or before, however long its name
        // is.
        EXPECT_LE(place.width(), 159);
    }
}

TEST_F(WaypointEditingCellTest, TheUploadStateShowsAsIconAndBar) {
    struct Case {
        const char* what;
        OstraWaypointType type;
        bool syncing;
        std::optional<core::Date> syncDate;
        bool turns, bar;
        const char* icon;  // nullptr: none
    };
    // A syncDate equal to lastModified (1700000100) counts as uploaded, while 1700000050 is older
    // than the edit and gives no mark. The uploading rows come first, so the later ones also prove
    // that the turning stops and the icon goes. The bar belongs to photos only: a text being
    // uploaded just turns its icon.
    const Case cases[] = {
        {"photo uploading", OstraWaypointType::Photo, true, std::nullopt, true, true, "syncing.png"},
        {"text uploading", OstraWaypointType::Text, true, std::nullopt, true, false, "syncing.png"},
        {"uploaded", OstraWaypointType::Text, false, core::Date(1700000100), false, false, "synced.png"},
        {"edited after its upload", OstraWaypointType::Photo, false, core::Date(1700000050), false, false, nullptr},
        {"never uploaded", OstraWaypointType::Text, false, std::nullopt, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = point(c.type, "x");
        if (c.type == OstraWaypointType::Photo) w->setImage(gfx::Image::fromColor({1, 0, 0, 1}, 40, 40));
        w->syncing = c.syncing;
        w->syncDate = c.syncDate;
        // Progress is set in all the rows, so a hidden bar follows from the type and the syncing
        // flag, not from a progress of zero.
        w->uploadProgress = 0.4f;
        cell->setWaypoint(w);
        EXPECT_EQ(turning(), c.turns);
        EXPECT_EQ(!cell->syncBar->isHidden(), c.bar);
        if (c.icon)
            EXPECT_EQ(cell->syncIdentifier->image(), ui::imageNamed(c.icon));
        else
            EXPECT_FALSE(cell->syncIdentifier->image());
    }
    // The cell still holds the last row, which is not uploading. The new progress reaches the bar
    // without another setWaypoint().
    cell->setUploadProgress(0.75f);
    EXPECT_FLOAT_EQ(cell->syncBar->progress(), 0.75f);
}

TEST_F(WaypointEditingCellTest, ALostPhotoShowsThePlaceholderUntilItsSmallImageArrives) {
    // The base address has to point at the fixture before setWaypoint(), which starts the load.
    // The delayed reply leaves time to see the placeholder first.
    setOstraAPIBase(api.baseUrl());
    api.on("GET", "/s/1.jpg", Reply::text(rltest::sampleJpeg(60, 60), "image/jpeg").after(0.2));
    auto w = point(OstraWaypointType::Photo, "x");
    // No setImage() call here, so the waypoint is a photo without a picture file and the small
    // image's URL is the only source.
    w->image_s = *core::Url::fromString(api.url("/s/1.jpg"));
    w->syncDate = core::Date(1700000100);
    cell->setWaypoint(w);
    EXPECT_EQ(cell->photo->image(), ui::imageNamed("photo_placeholder"));
    // An empty image would also differ from the placeholder and end this wait, hence the check for
    // an image before its width is read.
    ASSERT_TRUE(rltest::runUntil([&] { return cell->photo->image() != ui::imageNamed("photo_placeholder"); }));
    ASSERT_TRUE(cell->photo->image());
    EXPECT_EQ(cell->photo->image()->width(), 60);
}

TEST_F(WaypointEditingCellTest, RowsAreTallerWithABottomBarAndExtraViewsSitAtTheRightEdge) {
    EXPECT_EQ(OstraWaypointEditingCell::heightWithBottombar(true), 106);
    EXPECT_EQ(OstraWaypointEditingCell::heightWithBottombar(false), 92);
    auto first = ui::View::create({0, 0, 20, 30});
    auto second = ui::View::create({0, 0, 24, 24});
    cell->showView(first);
    cell->showView(second);
    EXPECT_FALSE(first->superview()) << "the earlier view goes";
    // The view keeps its own size: y is (92 - 24) / 2 = 34, centred in the row without a bottom
    // bar, and the right edge is 287 + 24 = 311.
    EXPECT_EQ(second->frame(), ui::Rect(287, 34, 24, 24));
}

}  // namespace
