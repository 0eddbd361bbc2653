// The trip page's rows: the waypoint row's height and layout, its counters
// and taps (also in the local preview), and the tip rows.
#include "app/category/UIFont+Gotham.h"
#include "app/category/UILabel+Multiline.h"
#include "app/feed/OstraLikeCommentView.h"
#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "app/photo/OstraPhotoView.h"
#include "app/model/RLReview.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/RLTripTipCell.h"
#include "app/trip/RLWaypointReviewCell.h"
#include "app/widgets/OstraLabel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

// Gives hand-made waypoints and tips to row cells and reads back frames, hidden flags, requests
// and the navigation stack. Two builders make the waypoints; the shared fixture, used here as
// TripRows, supplies the window, the stack and the server. A test often gives one cell several
// waypoints in turn, so setWaypoint has to redo the layout and visibility left by the one before.
// Taps are direct calls to the click methods, and the clock or run loop is moved on before a test
// concludes that nothing opened or was sent.
std::shared_ptr<OstraWaypoint> photoWaypoint(uint64_t remoteId, const std::string& note, double w = 290,
                                             double h = 218) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->remoteId = remoteId;
    waypoint->setType(OstraWaypointType::Photo);
    waypoint->image_m = core::Url::fromString(unreachableImage("p.jpg"));
    waypoint->imageSize = {w, h};
    waypoint->note = note;
    waypoint->date = core::Date(day(0, 2));
    return waypoint;
}

// The remote id is not zero, so counters hidden on such a row come from the missing photo and not
// from a missing upload.
std::shared_ptr<OstraWaypoint> textWaypoint(const std::string& note) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->remoteId = 5;
    waypoint->setType(OstraWaypointType::Text);
    waypoint->note = note;
    waypoint->date = core::Date(day(0, 2));
    return waypoint;
}

using TripRows = TripPageTest;

TEST_F(TripRows, AWaypointRowIsAsHighAsItsPhotoItsTextAndItsTimeLine) {
    // With no text the time line moves up by 3, which gives 218 - 3 + 63 = 278.
    EXPECT_DOUBLE_EQ(OstraWaypointCell::heightForWaypoint(photoWaypoint(1, "")), 278) << "218 + 60";
    const std::string twoLines =
        "Ten thousand gates up the hill; the crowds thin after the first pond and the "
        "foxes watch from every corner.";
    // The cell's own measurement is used, so the sums below follow the font in use instead of a
    // fixed line height.
    const double text = OstraWaypointCell::textHeight(twoLines);
    ASSERT_GT(text, 20);
    EXPECT_DOUBLE_EQ(OstraWaypointCell::heightForWaypoint(photoWaypoint(1, twoLines)), 218 + text + 4 + 63);
    // A 40-point text: 218 + 44 + 63.
    EXPECT_DOUBLE_EQ(218 + 40 + 4 + 63, 325);
    EXPECT_DOUBLE_EQ(OstraWaypointCell::heightForWaypoint(textWaypoint(twoLines)), text + 73);

    // The row lays its parts out on those heights.
    auto cell = OstraWaypointCell::create("waypointcell");
    cell->setWaypoint(photoWaypoint(1, twoLines));
    const double h = 218 + text + 4 + 63;
    // The photo is centred in a 320-point row: (320 - 290) / 2 = 15. The text starts 4 below it,
    // at 222. The last 18 points of the row are the shadow, so the card, the rule and the button
    // all end at h - 18.
    EXPECT_EQ(cell->photo()->frame(), ui::Rect(15, 0, 290, 218));
    EXPECT_DOUBLE_EQ(cell->label()->frame().y(), 222);
    EXPECT_EQ(cell->card()->frame(), ui::Rect(15, 0, 290, h - 18));
    EXPECT_EQ(cell->shadow()->frame(), ui::Rect(0, h - 18, 320, 18));
    EXPECT_DOUBLE_EQ(cell->shadowBar()->frame().maxY(), h - 18) << "the rule sits on the card's bottom edge";
    // The time line follows the label's laid-out height, not the photo alone: photo, label, a gap
    // of 4, then 12 more.
    EXPECT_DOUBLE_EQ(cell->dateLabel()->frame().y(), 218 + cell->label()->frame().height() + 4 + 12);
    EXPECT_DOUBLE_EQ(cell->hiddenButton()->frame().height(), h - 18);

    // A narrower photo is centred.
    cell->setWaypoint(photoWaypoint(1, "", 200, 150));
    // (320 - 200) / 2 = 60. With no text the time line is at 150 - 3 + 12 = 159, so nothing of the
    // longer text laid out before may remain.
    EXPECT_EQ(cell->photo()->frame(), ui::Rect(60, 0, 200, 150));
    EXPECT_DOUBLE_EQ(cell->dateLabel()->frame().y(), 150 - 3 + 12);
}

TEST_F(TripRows, CountersShowOnlyOnUploadedPhotosAndTheCardOpensTheComments) {
    auto cell = OstraWaypointCell::create("waypointcell");
    auto uploaded = photoWaypoint(77, "Gates");
    cell->setWaypoint(uploaded);
    EXPECT_FALSE(cell->likeCommentView()->isHidden());
    const auto counters = cell->likeCommentView()->frame();
    // The photo's right edge is 15 + 290 = 305, so the counters reach half a point past it and end
    // 6.5 above its bottom edge, at 211.5.
    EXPECT_DOUBLE_EQ(counters.maxX(), 305.5);
    EXPECT_DOUBLE_EQ(counters.maxY(), 218 - 6.5);

    cell->commentButtonClicked2();
    rltest::advance(1);
    auto comments = std::dynamic_pointer_cast<KeptScreen>(nav->topViewController());
    ASSERT_TRUE(comments) << "the comments screen, by name";
    // Shared pointers compare by address, so the screen must receive this very waypoint and not an
    // equal copy.
    EXPECT_EQ(comments->object<OstraWaypoint>("waypoint"), uploaded);
    nav->popToRootViewControllerAnimated(false);
    rltest::advance(1);
    // The stack has to be back to its first screen here, or the later count of one could not show
    // that the inert taps pushed nothing.
    ASSERT_EQ(nav->viewControllers().size(), 1u);

    // Not uploaded: no counters, and the card, the counter and the place are inert.
    auto local = photoWaypoint(0, "Not yet sent");
    // A remote id of 0 is what marks a waypoint as not uploaded.
    cell->setWaypoint(local);
    EXPECT_TRUE(cell->likeCommentView()->isHidden());
    cell->commentButtonClicked2();
    cell->commentButtonClicked();
    rltest::drain();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // A text: no photo, so no counters either.
    cell->setWaypoint(textWaypoint("Just words"));
    EXPECT_TRUE(cell->likeCommentView()->isHidden());
    EXPECT_TRUE(cell->photo()->isHidden());
}

TEST_F(TripRows, InTheLocalPreviewNothingIsSentOrOpenedAndALocalPhotoShowsAtHalfItsSize) {
    // The like has an answer ready, so the zero count below comes from the preview and not from a
    // missing route.
    api.on("POST", "/recommendations/add/", Reply::json(Json::object()));
    signIn(99);  // signed in: only the preview keeps the like from being sent
    auto cell = OstraWaypointCell::create("waypointcell");
    cell->setLocalPreviewMode(true);
    auto waypoint = photoWaypoint(88, "From the album");
    // The picture's 600 x 400 replaces the builder's 290 x 218 as 300 x 200, which centres at (320
    // - 300) / 2 = 10.
    waypoint->setImage(gfx::Image(600, 400));
    // With a place set, the location tap cannot be idle merely for want of one.
    waypoint->setPoi(std::make_shared<OstraPOI>());
    cell->setWaypoint(waypoint);
    EXPECT_EQ(waypoint->imageSize, gfx::Size(300, 200));
    EXPECT_EQ(cell->photo()->frame(), ui::Rect(10, 0, 300, 200));
    cell->likeButtonClicked();
    cell->commentButtonClicked();
    cell->commentButtonClicked2();
    cell->showLocationOnMap();
    // Time passes before the counts are read, so a delayed push or request would still be caught.
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(nav->presentedViewController());

    // Out of the preview the same like is sent.
    cell->setLocalPreviewMode(false);
    // Same cell, waypoint and user as before, with just the mode changed; this proves that the
    // zero above was due to the preview.
    cell->likeButtonClicked();
    EXPECT_TRUE(rltest::runUntil([&] { return api.requestCount("/recommendations/add/") == 1; }));
}

TEST_F(TripRows, ThePlaceLineNeedsAPlaceOrAnAddressAtAValidCoordinate) {
    auto cell = OstraWaypointCell::create("waypointcell");
    struct Case {
        const char* name;
        bool located;
        const char* address;
        bool poi;
        bool shown;
    };
    // A place is enough by itself, even without a coordinate; an address counts when there is a
    // coordinate too, and a coordinate alone shows nothing.
    const Case cases[] = {
        {"nowhere", false, "", false, false},
        {"located without an address", true, "", false, false},
        {"located with an address", true, "Kyoto", false, true},
        {"a place without a coordinate", false, "", true, true},
    };
    for (const auto& c : cases) {
        auto waypoint = textWaypoint("Note");
        waypoint->setCoordinateOnly(c.located ? geo::Coordinate{35.0, 135.7} : geo::kCoordinateInvalid);
        // An empty address leaves the city unset instead of setting it to an empty string.
        if (*c.address) waypoint->city = std::string(c.address);
        if (c.poi) {
            auto poi = std::make_shared<OstraPOI>();
            poi->name = "Kiyomizu-dera";
            waypoint->setPoi(poi);
        }
        cell->setWaypoint(waypoint);
        EXPECT_EQ(!cell->locationLabel()->isHidden(), c.shown) << c.name;
        EXPECT_EQ(!cell->locationLabelButton()->isHidden(), c.shown) << c.name;
        if (c.shown) {
            // The line is right-aligned at 295 and sits 3 above the date label. Its button has the
            // same frame, so the tap area follows the text.
            EXPECT_DOUBLE_EQ(cell->locationLabel()->frame().maxX(), 295) << c.name;
            EXPECT_DOUBLE_EQ(cell->locationLabel()->frame().y(), cell->dateLabel()->frame().y() - 3) << c.name;
            EXPECT_EQ(cell->locationLabelButton()->frame(), cell->locationLabel()->frame()) << c.name;
        }
    }
}

TEST_F(TripRows, ATipRowIsNinetyAboveItsTextWrappedByCharacterAndShowsEveryLine) {
    // One line, two (the last with a descender), three, and a long word
    // that only a cut by character wraps.
    const std::string texts[] = {
        "Go early.",
        "Take away from the window downstairs, no queue.",
        "The rooftop garden above the station is free and quiet, and the view reaches the mountains on a clear day.",
        std::string(80, 'x'),
    };
    auto table = ui::TableView::create({0, 0, 320, 480});
    // The class is registered first because the sizing cell is asked for through the table.
    RLTableViewCell::registerTableView<RLWaypointReviewCell>(table);
    auto& measurer = gfx::TextMeasurer::current();
    uint64_t id = 1;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto tip = RLReview::createWithData(tipJson(id++, 501, text));
        ASSERT_TRUE(tip);
        auto cell = RLTableViewCell::sizingCellForTableView<RLWaypointReviewCell>(table);
        ASSERT_TRUE(cell);
        // The order matters: updateUI fills the label from data, and layoutUI then sizes it, so
        // the frame read below belongs to this text.
        cell->data = ui::Value(tip);
        cell->updateUI();
        cell->layoutUI();
        const auto& label = cell->contentLabel;
        EXPECT_EQ(label->lineBreakMode, gfx::LineBreakMode::CharWrap);
        EXPECT_DOUBLE_EQ(RLWaypointReviewCell::heightWithDate(tip), 90 + label->frame().height());
        // The row draws it as it was measured: the label's frame holds every
        // line, the last one too.
        const auto font = label->effectiveFont();
        // The text is measured twice at the label's width of 238, with zero height and then with
        // the label's own height. Equal results mean that the frame cuts off no line; a frame one
        // line short would give a smaller second figure.
        const double all = measurer.sizeOfText(text, *font, {238, 0}, gfx::LineBreakMode::CharWrap).height;
        const double shown =
            measurer.sizeOfText(text, *font, {238, label->frame().height()}, gfx::LineBreakMode::CharWrap).height;
        EXPECT_DOUBLE_EQ(shown, all);
        EXPECT_GE(label->frame().height(), all);
    }
}

}  // namespace
