// The comments screen's first row, the waypoint itself: where the time goes
// under the note, the place line (a point of interest with or without its
// fee, an address, or nothing), its right edge for photos and texts, the
// parts' heights, and rebuilding it at every load without piling views up.
#include <cfloat>

#include "app/feed/RLLocationLabel.h"
#include "app/model/OstraPOI.h"
#include "app/photo/OstraPhotoView.h"
#include "app/widgets/OstraComponentsView.h"
#include "app/widgets/OstraLabel.h"
#include "platform/ui/Label.h"
#include "tests/app/feed/CommentsTestSupport.h"

namespace commentstest {
namespace {

// A point of interest that shows its fee (as hotels may).
class FeePOI : public OstraPOI {
public:
    bool shouldShowFee() override { return true; }
};

// The result is handled as a plain OstraPOI, so code that uses it gets FeePOI's answer through the
// virtual call alone. Fee and currency are filled in only together with that subclass.
std::shared_ptr<OstraPOI> poiNamed(const std::string& name, bool withFee) {
    std::shared_ptr<OstraPOI> poi = withFee ? std::make_shared<FeePOI>() : std::make_shared<OstraPOI>();
    poi->name = name;
    poi->type = 11;
    if (withFee) {
        poi->fee = "1200";
        poi->currency = "JPY";
    }
    return poi;
}

class CommentHeader : public CommentsTest {
protected:
    // The header of a freshly loaded screen for the waypoint.
    std::shared_ptr<OstraCommentsViewController> headerOf(std::shared_ptr<OstraWaypoint> point) {
        // An empty thread is enough, as these tests look at the header row and not at the comments
        // under it.
        serve({});
        return open(std::move(point));
    }
};

// The time is placed from the note's bottom edge, so its position follows the note's height. A
// photo without text has a note of height 0 at y 5, which puts the time at 5 + 0 + 4 = 9. With a
// note of height h it sits at 5 + h + 11 under a photo and at 10 + h + 11 in a text.
TEST_F(CommentHeader, TheTimeSitsUnderTheNoteCloserWhenAPhotoHasNoText) {
    const struct {
        const char* what;
        bool photo;
        std::string note;
        double noteY;
        double gap;
    } cases[] = {
        {"a photo without text", true, "", 5, 4},
        {"a photo with text", true, "Morning at the lake.", 5, 11},
        {"a text", false, "Rain all day, tea all day.", 10, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = headerOf(waypoint(c.photo, c.note));
        const auto note = screen->noteLabel->frame();
        EXPECT_EQ(note.origin, (ui::Point{10, c.noteY}));
        EXPECT_DOUBLE_EQ(note.width(), 270);
        // The note's height is 0 exactly when there is no text. An empty note must not keep the
        // height of a blank line.
        EXPECT_EQ(c.note.empty(), note.height() == 0);
        const auto time = screen->timeLabel->frame();
        EXPECT_DOUBLE_EQ(time.x(), 10);
        EXPECT_DOUBLE_EQ(time.y(), note.maxY() + c.gap);
        EXPECT_EQ(screen->timeLabel->label()->text(), screen->waypoint()->localTime());
        // The text part ends 18.5 under the time; the header under the text part.
        EXPECT_DOUBLE_EQ(screen->textContainer->frame().height(), time.maxY() + 18.5);
        const auto text = screen->textWaypoint->frame();
        const auto header = screen->detailView()->frame();
        // With a photo the text part starts at the photo's bottom edge and the header ends with
        // the text part. Without one the text part starts at 12, so the header is its height plus
        // those 12.
        if (c.photo) {
            EXPECT_EQ(screen->photoWaypoint->superview(), screen->detailView());
            EXPECT_EQ(screen->photoWaypoint->frame().size, screen->waypoint()->imageSize);
            EXPECT_DOUBLE_EQ(text.y(), screen->photoWaypoint->frame().maxY());
            EXPECT_DOUBLE_EQ(header.height(), text.maxY());
        } else {
            // The photo view still exists for a text waypoint; it just is not placed in the
            // header.
            EXPECT_NE(screen->photoWaypoint->superview(), screen->detailView());
            EXPECT_DOUBLE_EQ(text.y(), 12);
            EXPECT_DOUBLE_EQ(header.height(), text.height() + 12);
        }
        EXPECT_DOUBLE_EQ(text.width(), 320);
        EXPECT_DOUBLE_EQ(header.width(), 320);
        // The case's screen is taken off the stack and the transition left to finish, so that the
        // next case starts from the root again.
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A point of interest wins over the address and needs neither coordinate nor city: with Kyoto set,
// the row still reads "Kinkaku-ji". An address is shown only when both the city and a coordinate
// are there, so each of the last two cases lacks one of them.
TEST_F(CommentHeader, ThePlaceLineShowsAPointOfInterestAnAddressOrNothing) {
    const struct {
        const char* what;
        bool photo;
        std::shared_ptr<OstraPOI> poi;
        bool located;
        std::string city;
        bool shown;
        std::string name;  // the row's text
        bool fee;
        // The right edge is 279.5 under a photo and 280 in a text. The 0 of the hidden cases is
        // never compared.
        double right;
    } cases[] = {
        {"a point of interest", true, poiNamed("Kinkaku-ji", false), true, "Kyoto", true, "Kinkaku-ji", false, 279.5},
        {"one showing its fee", true, poiNamed("Hotel Mume", true), true, "Kyoto", true, "Hotel Mume", true, 279.5},
        {"a point of interest under a text", false, poiNamed("Kinkaku-ji", false), false, "", true, "Kinkaku-ji", false,
         280},
        {"an address at a known place", false, nullptr, true, "Kyoto", true, "Kyoto", false, 280},
        {"an address without a known place", true, nullptr, false, "Kyoto", false, "", false, 0},
        {"a known place without an address", true, nullptr, true, "", false, "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto point = waypoint(c.photo);
        point->setPoi(c.poi);
        point->city = c.city;
        // The coordinate is left unset for the other cases, and that is how a waypoint without a
        // known place is made.
        if (c.located) point->setCoordinate({35.0, 135.7});
        auto screen = headerOf(point);
        const auto& pill = screen->placeLabel;
        EXPECT_EQ(pill->isHidden(), !c.shown);
        EXPECT_EQ(screen->placeButton->isHidden(), !c.shown);
        if (c.shown) {
            EXPECT_DOUBLE_EQ(pill->frame().maxX(), c.right);
            EXPECT_DOUBLE_EQ(pill->frame().y(), screen->timeLabel->frame().y() - 2.5);
            // The button has the pill's frame, so the whole pill takes the tap. Whoever moves or
            // resizes one has to do the same to the other.
            EXPECT_EQ(screen->placeButton->frame(), pill->frame());
            // The pill may not run into the time. If the time ends at 80, the pill is at most 290
            // - 80 - 20 = 190 wide, and with its right edge at 280 it starts at 90, 10 clear of
            // the time. The 0.01 allows for rounding.
            EXPECT_LE(pill->frame().width(), 290 - screen->timeLabel->frame().maxX() - 20 + 0.01);
            const auto& items = pill->row()->items;
            // The name is the second item of the row, so there must be two before it is read.
            ASSERT_GE(items.size(), 2u);
            EXPECT_EQ(items[1]->text, c.name);
            // The fee label does not exist at all without a fee, so code must test for null before
            // using it, as the next check does.
            EXPECT_EQ(pill->feeLabel() != nullptr, c.fee);
            if (c.fee) {
                EXPECT_EQ(pill->feeLabel()->text(), "1200");
                EXPECT_EQ(pill->currencyLabel()->text(), "JPY");
            }
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(CommentHeader, EveryLoadRebuildsItWithOneSetOfLabelsAndOneHeaderInItsRow) {
    serve(thread(2));
    auto screen = open();
    // These loads come on top of the one that open() waited for, so the header is built over a set
    // of views that is already there.
    for (int load = 0; load < 5; ++load) {
        screen->modelDidLoad();
        window->layoutIfNeeded();
    }
    // Were the four views added anew each time, five more loads would leave 4 + 5 * 4 = 24.
    EXPECT_EQ(screen->textContainer->subviews().size(), 4u) << "note, time, place and its button";
    auto cell = screen->table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->contentView()->subviews().size(), 1u);
    EXPECT_EQ(cell->contentView()->subviews().front(), screen->detailView());
    // The separator closes the header at the text part's x and width.
    const auto parts = screen->detailView()->subviews();
    // The separator is the last subview and ends flush with the header: in a header of height H it
    // starts at H - 3. From x 15 it runs to 305, which leaves 15 free on each side of a row 320
    // wide.
    const auto rule = parts.back()->frame();
    EXPECT_DOUBLE_EQ(rule.height(), 3);
    EXPECT_DOUBLE_EQ(rule.maxY(), screen->detailView()->frame().height());
    EXPECT_DOUBLE_EQ(rule.x(), 15);
    EXPECT_DOUBLE_EQ(rule.width(), 290);
    // The photo is the waypoint's, and opens when tapped.
    EXPECT_EQ(screen->photo->waypoint, screen->waypoint());
    EXPECT_TRUE(screen->photo->isClickable());
}

}  // namespace
}  // namespace commentstest
