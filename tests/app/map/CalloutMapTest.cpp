/*
 * Drives the trip map and its callout without a real server: pins are placed and selected in code,
 * and the tests check the bubble's size and place, what it shows and what a tap on it opens.
 * Selecting a pin opens the bubble through a second annotation, and selecting that annotation
 * counts as a tap on the bubble. Photos come from a local fixture server or are set on the
 * waypoint, and the bubble reports to its delegate whether one was shown. The playback tests build
 * on those reports: a filled or failed photo decides when the avatar moves to the next pin, with
 * time moved on by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"
#include "tests/app/map/TripMapFixture.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using tripmap::Kind;
using WaypointList = OstraCustomAnnotationMap::WaypointList;

namespace {

// The centre of the region set in make, so a pin placed here by default is in view.
constexpr geo::Coordinate kCalloutPoint{30.2425, 120.1486};

// The screens a callout opens, as the registry makes them.
struct CalloutEditorScreen : ui::ViewController {
    // Keeps what the map handed over, so a test can check the waypoint and the trip the editor
    // would have received.
    OstraWaypointEditing editing;
};
// The scroll target and the trip id arrive through separate keys, so each has a field of its own.
// The id starts at 0, which shows when it was not passed.
struct CalloutTripScreen : ui::ViewController {
    std::shared_ptr<OstraWaypoint> scrollTo;
    uint64_t tripId = 0;
};

// The map opens its screens by class name, so registering small recording screens under those
// names is enough to see what it opens. Each receive ties a key to a setter, and both the key and
// the value type have to match what the map sends.
void registerCalloutScreens() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<CalloutEditorScreen, ui::ViewController>("OstraWaypointEditingViewController")
        .receive<OstraWaypointEditing>(
            "editWaypointWithTrip", [](CalloutEditorScreen& s, OstraWaypointEditing e) { s.editing = std::move(e); });
    registry.registerClass<CalloutTripScreen, ui::ViewController>("OstraTripViewController")
        .receive<std::shared_ptr<OstraWaypoint>>(
            "waypointScrollTo", [](CalloutTripScreen& s, std::shared_ptr<OstraWaypoint> w) { s.scrollTo = w; })
        .receive<uint64_t>("tripId", [](CalloutTripScreen& s, uint64_t id) { s.tripId = id; });
}

// Counts the bubble's two reports apart, so a test can see that a photo was shown once, or failed
// once, and not both.
struct CalloutFilledCounter : OstraCalloutAnnotationViewDelegate {
    int count = 0;
    int failed = 0;
    void calloutFilled() override { ++count; }
    void calloutFailed() override { ++failed; }
};

class CalloutMap : public ::testing::Test {
protected:
    void SetUp() override {
        setOstraAPIBase(rltest::kNoServer);  // the callout asks the model, which watches the API host
        make();
    }
    // Also called again by tests that change the idiom, because the bubble has to be made after
    // the idiom is set to get that idiom's size.
    void make() {
        view = OstraCustomAnnotationMapWithCallout::create({0, 0, 320, 400});
        view->showEndpoint = false;
        ASSERT_TRUE(view->map()->setRegion({kCalloutPoint, {0.05, 0.05}}, false));
    }
    // Adds one pin and hands the whole list to the map again. Each waypoint is 60 seconds later
    // than the one before, so the first is at 0 and the third at 120, and the order of the list is
    // also the order in time. The layout at the end lets the map place its views before the test
    // goes on.
    std::shared_ptr<OstraWaypoint> show(Kind kind, geo::Coordinate at = kCalloutPoint) {
        auto w = tripmap::waypoint(kind, at, 60.0 * list.size());
        list.push_back(w);
        view->setWaypoints(list);
        view->layoutIfNeeded();
        return w;
    }
    // Does what a tap on a pin does. The layout afterwards places the bubble, so its frame can be
    // read at once.
    void select(const std::shared_ptr<OstraWaypoint>& w) {
        view->map()->selectAnnotation(w->annotation(), false);
        view->layoutIfNeeded();
    }

    // Declared first and therefore destroyed last, so the temporary home outlives the map view and
    // the waypoints.
    rltest::TempHome home;
    std::shared_ptr<OstraCustomAnnotationMapWithCallout> view;
    WaypointList list;
};

}  // namespace

TEST_F(CalloutMap, SelectingATextPinPopsUpItsNoteAboveThePin) {
    auto text = show(Kind::Text);
    select(text);
    ASSERT_TRUE(view->isCalloutShown());
    EXPECT_EQ(view->calloutAnnotation()->coordinate(), text->properCoordinate());
    EXPECT_EQ(view->calloutAnnotation()->selectedAnnotation(), text->annotation());
    auto bubble = view->calloutAnnotationView();
    EXPECT_EQ(view->map()->viewForAnnotation(view->calloutAnnotation()), bubble);
    // The odd string is the identifier in use; the test pins it as it stands.
    EXPECT_EQ(bubble->reuseIdentifier(), "sdfsf");
    // A short note's bubble is no taller than its text; its tip stays 36 points over the point.
    EXPECT_EQ(bubble->bounds().width(), 162);
    EXPECT_LT(bubble->bounds().height(), 118);
    // The offset moves the bubble's middle, so half its height is added to the gap of 36. A bubble
    // 60 points high has its middle 66 above the point and its bottom edge 36 above it.
    EXPECT_EQ(bubble->centerOffset(), (gfx::Point{2, -bubble->bounds().height() / 2 - 36}));
    EXPECT_TRUE(bubble->isSelected());
    EXPECT_FALSE(bubble->textField()->isHidden());
    EXPECT_TRUE(bubble->photoView()->isHidden());
    EXPECT_EQ(bubble->textField()->text(), *text->note);
    const auto textFrame = bubble->textField()->frame();
    EXPECT_EQ(textFrame.origin, (gfx::Point{4, 4}));
    EXPECT_EQ(textFrame.width(), 150);
    EXPECT_GE(textFrame.height(), bubble->textField()->sizeThatFits({150, 1000}).height) << "the whole note shows";
    EXPECT_EQ(bubble->alpha(), 1.0);
    // Runs the pop animation to its end. Only then is the transform back at identity.
    rltest::advance(0.3);
    EXPECT_EQ(bubble->transform(), gfx::AffineTransform::identity()) << "settled after popping past its size";
    // The bubble stands over the pin: its bottom edge above the pin's top.
    view->layoutIfNeeded();
    const auto pinView = view->map()->viewForAnnotation(text->annotation());
    // Up to 8 points of overlap with the pin's frame are allowed.
    EXPECT_LE(bubble->frame().maxY(), pinView->frame().minY() + 8);
    EXPECT_NEAR(bubble->center().x, pinView->center().x + 2, 1e-6);
    // Writes a picture only when the variable names a folder. An ordinary run writes nothing.
    if (const char* dir = std::getenv("RL_MAP_PNG_DIR")) {
        ASSERT_TRUE(ui::renderToPng(view, std::string(dir) + "/callout-map.png").ok());
    }
}

// A note's bubble is as tall as its text, at most its full size (a long
// note scrolls), on both idioms; its tip stays at the same height over the
// pin, whatever its height.
TEST_F(CalloutMap, ANoteBubbleFitsItsTextWithItsTipOverThePin) {
    // For each case, full is the greatest height of the bubble on that idiom and lift the gap
    // between its bottom edge and the pin's point.
    struct Case {
        const char* name;
        core::Idiom idiom;
        int words;
        double full;
        double lift;
    };
    const Case cases[] = {
        {"phone, one line", core::Idiom::Phone, 3, 118, 36},
        {"phone, a long note", core::Idiom::Phone, 300, 118, 36},
        {"tablet, one line", core::Idiom::Pad, 3, 266, 34},
        {"tablet, a long note", core::Idiom::Pad, 300, 266, 34},
    };
    const core::Idiom was = core::Device::idiom();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before make, which builds a new map for each case. The list is cleared as well, or
        // the pins of earlier cases would be placed on the new map.
        core::Device::setIdiom(c.idiom);
        make();
        list.clear();
        auto text = show(Kind::Text);
        std::string note;
        for (int i = 0; i < c.words; ++i) note += "word ";
        // The note changes after the pin is placed but before it is selected, and the bubble is
        // measured on selection.
        text->note = note;
        select(text);
        rltest::advance(0.3);
        view->layoutIfNeeded();
        auto bubble = view->calloutAnnotationView();
        ASSERT_TRUE(bubble && view->isCalloutShown());
        const double h = bubble->bounds().height();
        // The 300-word note has 1500 characters and must reach the full height. The three-word
        // note must stay under half of it, below 59 on the phone and 133 on the tablet.
        if (c.words > 100)
            EXPECT_EQ(h, c.full) << "a long note fills the bubble";
        else
            EXPECT_LT(h, c.full / 2) << "no empty half under one line";
        EXPECT_GE(bubble->textField()->frame().maxY(), bubble->textField()->frame().minY() + 20);
        auto map = view->map();
        const gfx::Point point = map->convertCoordinateToPoint(text->properCoordinate(), map);
        // The bubble's frame belongs to its superview, so it is converted to the map, where the
        // pin's point was measured as well.
        const gfx::Rect frame = map->convertRectFromView(bubble->frame(), bubble->superview());
        // Follows from the offset: the middle lies h / 2 + lift above the point, so the bottom
        // edge lies lift above it and h drops out. For that reason long and short notes share one
        // expected value.
        EXPECT_NEAR(frame.maxY(), point.y - c.lift, 1e-6) << "the tip stays over the pin";
    }
    // The idiom is shared by the whole process, so the one found at the start is put back.
    core::Device::setIdiom(was);
}

TEST_F(CalloutMap, APinOfAnotherKindMovesTheAvatarButOpensNoCallout) {
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    auto text = show(Kind::Text);
    auto place = show(Kind::Photo, {30.25, 120.16});
    place->setType(static_cast<OstraWaypointType>(4));  // a bare place point: neither photo nor text
    // Hands the list over again, because the type changed after show had already placed the pin.
    view->setWaypoints(WaypointList(list));
    view->setAvatarAnnotation(avatar);
    view->layoutIfNeeded();
    select(text);
    ASSERT_TRUE(view->isCalloutShown());
    // The avatar stands on the pin's point, lower than the pin's top: the bubble stays where it was.
    const double h = view->calloutAnnotationView()->bounds().height();
    EXPECT_EQ(view->calloutAnnotationView()->centerOffset(), (gfx::Point{2, -h / 2 - 36}));
    // Even without a callout of its own this pin is a stop: the old bubble closes and the avatar
    // still moves here.
    select(place);
    EXPECT_FALSE(view->isCalloutShown()) << "the old callout went with the other selection";
    EXPECT_EQ(avatar->waypointStopAt(), place);
}

TEST_F(CalloutMap, APhotoIsDownloadedOverThePlaceholderAndFillsTheCallout) {
    rltest::ApiFixture server;
    // Each picture has its own width, so the width tells which one is showing: 580 for the
    // placeholder, 150 for the download and 40 for the local photo.
    server.on("GET", "/small.jpg", rltest::ApiFixture::Reply::text(rltest::sampleJpeg(150, 100), "image/jpeg"));
    server.on("GET", "/gone.jpg", rltest::ApiFixture::Reply::withStatus(404));
    auto filled = std::make_shared<CalloutFilledCounter>();

    auto photo = show(Kind::Photo);
    // The address and the local photo are set before the selection, which is the moment the bubble
    // looks at them.
    photo->image_s = core::Url::fromString(server.url("/small.jpg"));
    photo->setImage(gfx::Image::fromColor({0, 1, 0, 1}, 40, 30));  // a local photo too: the download wins
    view->calloutAnnotationView()->delegate = filled;
    select(photo);
    auto bubble = view->calloutAnnotationView();
    EXPECT_FALSE(bubble->photoView()->isHidden());
    EXPECT_TRUE(bubble->textField()->isHidden());
    ASSERT_NE(bubble->photoView()->image(), nullptr);
    EXPECT_EQ(bubble->photoView()->image()->pixelWidth(), 580) << "the placeholder first";
    ASSERT_TRUE(rltest::runUntil([&] { return filled->count == 1; }));
    EXPECT_EQ(bubble->photoView()->image()->pixelWidth(), 150);

    // A photo that cannot be downloaded leaves the placeholder and says so.
    auto broken = show(Kind::Photo, {30.25, 120.16});
    broken->image_s = core::Url::fromString(server.url("/gone.jpg"));
    select(broken);
    // The request alone is not enough, as the reply may still be on its way. The second condition
    // waits until the download has ended and its failure has been handled.
    ASSERT_TRUE(
        rltest::runUntil([&] { return server.requestCount("/gone.jpg") == 1 && !bubble->currentImageOperation(); }));
    // The count stays at 1 from the first photo, so the failure is not also reported as filled.
    EXPECT_EQ(filled->count, 1);
    EXPECT_EQ(filled->failed, 1);
    EXPECT_EQ(bubble->photoView()->image()->pixelWidth(), 580);
}

TEST_F(CalloutMap, ALocalPhotoFillsTheCalloutAtOnce) {
    auto filled = std::make_shared<CalloutFilledCounter>();
    view->calloutAnnotationView()->delegate = filled;
    auto photo = show(Kind::Photo);
    photo->setImage(gfx::Image::fromColor({0, 1, 0, 1}, 40, 30));
    select(photo);
    // Checked with no waiting at all: a local photo reports during the selection itself.
    EXPECT_EQ(filled->count, 1);
    ASSERT_NE(view->calloutAnnotationView()->photoView()->image(), nullptr);
    EXPECT_EQ(view->calloutAnnotationView()->photoView()->image()->pixelWidth(), 40);
}

TEST_F(CalloutMap, OnThePhoneATapOpensTheEditorOrTheTripPage) {
    registerCalloutScreens();
    auto model = OstraModel::sharedInstance();
    auto root = std::make_shared<ui::ViewController>();
    // The map pushes onto the model's navigation controller, so it has to exist before the first
    // tap.
    model->rootNavigationController = ui::NavigationController::create(root);

    // The model is shared, so it may already hold a trip. One is made only when there is none.
    if (!model->currentTripInfo()) model->setCurrentTripInfo(std::make_shared<OstraTrip>());
    auto mine = show(Kind::Text);
    // This is what separates the two pins. A waypoint among the current trip's points opens the
    // editor. The other is not among them, so the page of its own trip opens, found by travelId.
    model->currentTripInfo()->points.push_back(mine);
    auto theirs = show(Kind::Photo, {30.25, 120.16});
    theirs->travelId = 4711;

    select(mine);
    // A tap on the bubble, expressed as selecting the callout's annotation.
    view->map()->selectAnnotation(view->calloutAnnotation(), false);
    auto editor = std::dynamic_pointer_cast<CalloutEditorScreen>(model->rootNavigationController->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editing.waypoint, mine);
    EXPECT_EQ(editor->editing.trip, model->currentTripInfo());
    // The tap also remembers the waypoint, which recoverCallout uses to bring the bubble back.
    EXPECT_EQ(view->waypointForRecoveringCallout(), mine);

    select(theirs);
    view->map()->selectAnnotation(view->calloutAnnotation(), false);
    auto page = std::dynamic_pointer_cast<CalloutTripScreen>(model->rootNavigationController->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->scrollTo, theirs);
    EXPECT_EQ(page->tripId, 4711u);
}

TEST_F(CalloutMap, OnTheTabletATapOnlyPostsTheWaypoint) {
    core::Device::setIdiom(core::Idiom::Pad);
    // The map from SetUp was built before the idiom changed, so it is made again here.
    make();
    auto text = show(Kind::Text);
    std::shared_ptr<OstraWaypoint> posted;
    core::AnyObject sender;
    // The block writes to local variables by reference, so the observer has to be removed before
    // the test ends.
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED, nullptr, [&](const core::Notification& n) {
            posted = n.userInfo.objectAs<OstraWaypoint>("waypoint");
            sender = n.object;
        });
    select(text);
    auto bubble = view->calloutAnnotationView();
    EXPECT_EQ(bubble->bounds().width(), 398);
    EXPECT_LT(bubble->bounds().height(), 266) << "a short note's bubble";
    EXPECT_EQ(bubble->centerOffset(), (gfx::Point{0, -bubble->bounds().height() / 2 - 34}));
    EXPECT_EQ(bubble->photoView()->frame(), (gfx::Rect{10, 5, 379, 241}));
    auto model = OstraModel::sharedInstance();
    auto root = std::make_shared<ui::ViewController>();
    model->rootNavigationController = ui::NavigationController::create(root);
    registerCalloutScreens();
    view->map()->selectAnnotation(view->calloutAnnotation(), false);
    EXPECT_EQ(posted, text);
    // Compares addresses: the sender has to be this very map view, so a listener can tell which
    // map was tapped.
    EXPECT_EQ(sender.identity(), view.get());
    EXPECT_EQ(model->rootNavigationController->topViewController(), root) << "nothing opens on the tablet";
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(CalloutMap, TheCalloutCanBeHiddenAndRecovered) {
    auto text = show(Kind::Text);
    select(text);
    view->map()->selectAnnotation(view->calloutAnnotation(), false);  // remembers the waypoint
    view->hideCallout();
    EXPECT_FALSE(view->isCalloutShown());
    view->recoverCallout();
    EXPECT_TRUE(view->isCalloutShown());
    EXPECT_EQ(view->calloutAnnotation()->selectedAnnotation(), text->annotation());
    // Recovering uses up the remembered waypoint. A second hide and recover therefore brings
    // nothing back until the bubble is tapped again.
    EXPECT_EQ(view->waypointForRecoveringCallout(), nullptr);
    view->hideCallout();
    view->recoverCallout();
    EXPECT_FALSE(view->isCalloutShown()) << "nothing left to recover";
}

// Counts the route's views: a new one is asked for each time the line is added again.
struct RouteViewCounter : OstraCustomAnnotationMapWithCallout {
    using OstraCustomAnnotationMapWithCallout::OstraCustomAnnotationMapWithCallout;
    int routeViews = 0;
    // Counts first and then leaves the drawing to the base class, so the route looks and behaves
    // as it would without the counter.
    std::shared_ptr<geo::OverlayView> mapViewViewForOverlay(geo::MapView& m, const geo::OverlayPtr& o) override {
        ++routeViews;
        return OstraCustomAnnotationMapWithCallout::mapViewViewForOverlay(m, o);
    }
};

TEST_F(CalloutMap, ZoomingRedrawsTheRouteOncePerSpanAPanDoesNot) {
    auto counted = OstraCustomAnnotationMap::make<RouteViewCounter>({0, 0, 320, 400});
    // The fixture's view is replaced, so that show places its pins on the counting map.
    view = counted;
    view->showEndpoint = false;
    ASSERT_TRUE(view->map()->setRegion({kCalloutPoint, {0.05, 0.05}}, false));
    show(Kind::Text);
    show(Kind::Text, {30.25, 120.16});
    const auto line = view->map()->overlays().front();
    const auto firstView = view->map()->viewForOverlay(line);
    ASSERT_NE(firstView, nullptr);
    const int before = counted->routeViews;
    // Moves only the centre. The span stays 0.05, so the line's width on the map needs no new
    // drawing.
    ASSERT_TRUE(view->map()->setCenterCoordinate({30.246, 120.152}, false));
    view->layoutIfNeeded();
    EXPECT_EQ(view->map()->viewForOverlay(line), firstView);
    EXPECT_EQ(counted->routeViews, before) << "a pan keeps the line";
    // Changes the span from 0.05 to 0.02. The overlay has to remain the same object while its view
    // is replaced, and exactly one new view may be asked for.
    ASSERT_TRUE(view->map()->setRegion({kCalloutPoint, {0.02, 0.02}}, false));
    view->layoutIfNeeded();
    ASSERT_EQ(view->map()->overlays().size(), 1u);
    EXPECT_EQ(view->map()->overlays().front(), line);
    EXPECT_NE(view->map()->viewForOverlay(line), firstView);
    EXPECT_EQ(counted->routeViews, before + 1) << "once for the new span";
    // Another pan, now at the new span. It shows that the redraw happens once for each span and
    // does not repeat with later moves.
    ASSERT_TRUE(view->map()->setCenterCoordinate({30.243, 120.149}, false));
    view->layoutIfNeeded();
    EXPECT_EQ(counted->routeViews, before + 1);
}

TEST_F(CalloutMap, APhotoInPlaceMovesPlaybackOnThreeSecondsLater) {
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    auto photo = show(Kind::Photo);
    photo->setImage(gfx::Image::fromColor({0, 1, 0, 1}, 40, 30));
    auto next = show(Kind::Text, {30.2426, 120.1487});
    view->setAvatarAnnotation(avatar);
    view->showAvatarAtWaypoint(photo);
    // Calls the bubble's report directly, so no download or timing is involved. While playback is
    // off it must not even set a timer.
    view->calloutFilled();
    EXPECT_EQ(core::RunLoop::main().pendingTimers(), 0u) << "not playing: nothing moves";

    view->playing = true;
    view->calloutFilled();
    // The two steps, 2.9 and 0.2 seconds, stop just short of the three-second mark and just past
    // it, at 3.1.
    rltest::advance(2.9);
    EXPECT_EQ(avatar->waypointStopAt(), photo);
    rltest::advance(0.2);
    EXPECT_EQ(avatar->waypointStopAt(), next);
}

TEST_F(CalloutMap, APhotoThatWillNotShowMovesPlaybackOnFourSecondsLater) {
    rltest::ApiFixture server;
    server.on("GET", "/gone.jpg", rltest::ApiFixture::Reply::withStatus(404));
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    auto broken = show(Kind::Photo);
    broken->image_s = core::Url::fromString(server.url("/gone.jpg"));
    auto bare = show(Kind::Photo, {30.2426, 120.1487});  // neither a URL nor a local photo
    auto last = show(Kind::Text, {30.2427, 120.1488});
    view->setAvatarAnnotation(avatar);

    // At the photo whose download fails.
    view->showAvatarAtWaypoint(broken);
    // Playback is switched on only after the avatar stands at the first pin, so the move there
    // does not start a pause of its own. The next call then begins the round.
    view->playing = true;
    view->avatarMovedAndScheduleNextMovement();
    view->layoutIfNeeded();
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount("/gone.jpg") == 1; }));
    // Waits until the failure has been handled before moving the clock, because the pause is
    // counted from there.
    ASSERT_TRUE(rltest::runUntil([&] { return !view->calloutAnnotationView()->currentImageOperation(); }));
    // At 3.9 seconds a photo's pause of three would be long over, so still standing here proves
    // the longer one. The next 0.2 carries the clock past four.
    rltest::advance(3.9);
    EXPECT_EQ(avatar->waypointStopAt(), broken) << "the pause of a text, not a photo's";
    rltest::advance(0.2);
    EXPECT_EQ(avatar->waypointStopAt(), bare);

    // At the photo that has nothing to show: its note shows and the same pause follows.
    view->layoutIfNeeded();
    EXPECT_FALSE(view->calloutAnnotationView()->textField()->isHidden());
    // The avatar arrived about 0.1 seconds before the end of the last step, so this reaches about
    // 3.6 and the next step about 4.1, on either side of the four-second pause.
    rltest::advance(3.5);
    EXPECT_EQ(avatar->waypointStopAt(), bare);
    rltest::advance(0.5);
    EXPECT_EQ(avatar->waypointStopAt(), last);
}

TEST_F(CalloutMap, AFailedPhotoOfAnotherPinOrWhileStoppedMovesNothing) {
    auto avatar = std::make_shared<OstraAvatarAnnotation>();
    auto photo = show(Kind::Photo);
    auto other = show(Kind::Text, {30.2426, 120.1487});
    view->setAvatarAnnotation(avatar);
    select(photo);  // the callout of a photo without a photo: it fails at once, but nothing plays
    // Ten seconds is longer than both the three-second and the four-second pause, so a timer set
    // by mistake would have moved the avatar by now.
    rltest::advance(10);
    EXPECT_EQ(avatar->waypointStopAt(), photo);
    view->showAvatarAtWaypoint(other);
    view->playing = true;
    view->calloutFailed();  // the callout still belongs to the photo, the avatar stands elsewhere
    rltest::advance(10);
    EXPECT_EQ(avatar->waypointStopAt(), other);
    // A failure that belongs to another pin is ignored. It neither moves the avatar nor ends the
    // playback.
    EXPECT_TRUE(view->playing);
}
