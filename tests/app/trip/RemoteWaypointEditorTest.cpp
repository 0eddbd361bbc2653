// The waypoint editor of an uploaded trip: Done checks the text, moves the
// place only for a real move, sets the type by the photo and posts the
// waypoint at once; success adds it to the trip once, sorted, and leaves;
// failure keeps the form; a second Done while uploading posts nothing; the
// photo of an uploaded waypoint comes from the server; the drawn screen.
#include <chrono>
#include <future>

#include "app/map/MarsCoordinate.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"
#include "app/map/OstraGeo.h"
#include "app/map/OstraLocationMap.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/http/ImageDownloader.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/NavigationItem.h"
#include "tests/app/trip/RemoteEditingTestSupport.h"

namespace remotewaypoint {
namespace {

using namespace remotetest;
using wptest::Reply;

// Drives the waypoint editor of an uploaded trip against a local test server. A test scripts the
// replies through api, opens the screen with openRemote, fills in the text view, photo or map, and
// triggers Done. It then waits for the upload and checks three places: the requests the server
// recorded, the points of the shared trip uploaded, and the state left on the screen. Uploads
// finish asynchronously, so results are read after runUntil or waitForUploadEnd, while checks made
// straight after the tap see what Done changes at once.
class RemoteWaypointEditorTest : public RemoteEditingTest {
protected:
    // The same object as the inherited editor, held by its concrete type. Both pointers keep the
    // screen alive, so a test that expects it to be destroyed has to reset both.
    std::shared_ptr<OstraRemoteWaypointEditingViewController> remote;

    // Points place name lookups at the test server as well, so a moved waypoint does not reach a
    // real geocoder. The add reply is a default: a test that needs another answer registers its
    // own for the same path.
    RemoteWaypointEditorTest() {
        OstraGeo::setGeocoderBase(api.baseUrl());
        api.on("POST", kAddPath, Reply::json({{"id", 9001}, {"mileage_added", 0}}));
    }

    // Opens the editor on `w` of the uploaded trip (nullptr: a new text) over a root screen.
    void openRemote(std::shared_ptr<OstraWaypoint> w) {
        // A null waypoint stands for a new text post: fastMode is switched on before editWaypoint
        // hands over the fresh waypoint. A waypoint that was passed in is edited as it is, so the
        // test keeps a pointer to the very object the editor changes.
        remote = OstraRemoteWaypointEditingViewController::initWithDefaultView();
        if (!w) {
            remote->fastMode = true;
            w = OstraWaypoint::prepareNewWaypoint();
        }
        remote->editWaypoint(w, uploaded);
        editor = remote;
        showOnRoot(remote);
    }
    bool remoteShown() const { return nav && nav->topViewController() == remote; }
    // Gives null when the bar has no right item or when its custom view is not a button, so
    // callers assert the result before using it.
    std::shared_ptr<ui::Button> doneButton() const {
        auto item = remote->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<ui::Button>(item->customView) : nullptr;
    }
    // Searches the view tree by class name. A hidden overlay or one without a superview does not
    // count as shown, and the visitor returns false once it has found a match.
    bool overlayShown() const {
        bool shown = false;
        remote->view()->visit([&](const std::shared_ptr<ui::View>& v) {
            if (v->className() == "OstraProgressHUD" && !v->isHidden() && v->superview()) shown = true;
            return !shown;
        });
        return shown;
    }
    // Carries a coordinate and the full set of place names, so a test can tell whether Done kept
    // the names or cleared them.
    std::shared_ptr<OstraWaypoint> storedServerText(uint64_t id, double time) {
        auto w = serverText(id, "Harbour walk", time);
        w->setCoordinate({31.2304, 121.4737});
        w->countryCode = std::string("CN");
        w->countryName = std::string("China");
        w->province = std::string("Shanghai");
        w->city = std::string("Shanghai");
        return w;
    }
    // Waits until the screen heard the end of its upload.
    bool waitForUploadEnd() {
        // The condition is also true when no upload was ever started, so a test that needs proof
        // of a post counts the requests too.
        return rltest::runUntil([&] { return !remote->isUploading(); }, 10, "the upload's end");
    }
};

TEST_F(RemoteWaypointEditorTest, ATextPostWithoutTextOrPhotoIsRefusedAndNothingIsSent) {
    // Whitespace alone counts as no text, and so do the two localized prompts, which are not
    // something the user wrote.
    const std::string texts[] = {"", "  \n\t ", core::localized("ADD_DESCRIPTION"), core::localized("ADD_TEXT")};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        openRemote(nullptr);
        remote->textView->setText(text);
        // The count is taken anew in each pass, so an alert from an earlier text cannot satisfy
        // the check below.
        const size_t alerts = ui::AlertView::shownAlerts().size();
        ASSERT_TRUE(tapOk(remote));
        rltest::advance(1);
        ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1);
        auto alert = ui::AlertView::shownAlerts().back();
        EXPECT_EQ(alert->title.value_or(""), core::localized("ERROR_WAYPOINT_TEXT_EMPTY"));
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("GOT_IT"));
        alert->tapButtonAtIndex(alert->cancelButtonIndex);
        EXPECT_TRUE(remoteShown());
        EXPECT_FALSE(remote->isUploading());
        EXPECT_TRUE(uploaded->points.empty());
    }
    // Gives a late request time to show up. The requests are not cleared between passes, so the
    // zero counts cover the four texts together, both for the waypoint post and for the photo
    // upload token.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount(kAddPath), 0u);
    EXPECT_EQ(api.requestCount("/misc/qiniu_upload_token/"), 0u);
}

TEST_F(RemoteWaypointEditorTest, OnlyAMoveOfAThousandthOfADegreeTakesTheMapsPlace) {
    struct Case {
        double dLat, dLng;
        bool kept;
    };
    // Each axis is judged on its own. With 0.0009 on both, the straight distance is about 0.00127
    // degrees, over the limit, yet the old place stays. A change of 0.001 in latitude alone, or
    // 0.0011 in longitude alone, is a move.
    for (const Case c : {Case{0.0009, 0.0009, true}, Case{0.001, 0, false}, Case{0, 0.0011, false}}) {
        SCOPED_TRACE(testing::Message() << c.dLat << "," << c.dLng);
        // Without this the wait for exactly one edit request would count those of the earlier
        // passes.
        api.clearRequests();
        auto w = storedServerText(300, 1700000000);
        uploaded->points = {w};
        const std::string edit = "/trips/501/waypoints/300/edit/";
        api.on("POST", edit, Reply::json({{"id", 300}}));
        openRemote(w);
        remote->map->setCoordinate({31.2304 + c.dLat, 121.4737 + c.dLng});
        ASSERT_TRUE(tapOk(remote));
        // Read straight after the tap, before waiting for the request: a real move drops the four
        // names together, because they describe the old place.
        EXPECT_EQ(w->city.has_value(), c.kept);
        EXPECT_EQ(w->province.has_value(), c.kept);
        EXPECT_EQ(w->countryCode.has_value(), c.kept);
        EXPECT_EQ(w->countryName.has_value(), c.kept);
        // The tolerance is far below the smallest shift tried, so a kept waypoint that quietly
        // took the map's 0.0009 would fail here.
        EXPECT_NEAR(w->coordinate().latitude, c.kept ? 31.2304 : 31.2304 + c.dLat, 1e-9);
        EXPECT_NEAR(w->coordinate().longitude, c.kept ? 121.4737 : 121.4737 + c.dLng, 1e-9);
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(edit) == 1; }, 10));
        const auto sent = api.requestsTo(edit)[0];
        EXPECT_EQ(sent.formValue("city").has_value(), c.kept) << "moved: the upload looks the names up again";
        ASSERT_TRUE(waitForUploadEnd());
        EXPECT_EQ(uploaded->points.size(), 1u) << "an existing waypoint is not added again";
    }
}

TEST_F(RemoteWaypointEditorTest, TheTypeFollowsThePhotoTheEditorHolds) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<OstraWaypoint>()> make;
        std::function<void(OstraRemoteWaypointEditingViewController&)> edit;
        OstraWaypointType type;
        // Whether the request must carry a photo part. This differs from the type: a photo
        // waypoint whose picture could not be loaded stays a photo but has nothing to send.
        bool photoPosted;
    };
    // The waypoints come from functions, so they are built inside the loop; a null result asks
    // openRemote for a new text. In the last case image_m names a picture the server does not
    // have, so the editor holds no image, and that must not turn the waypoint into a text.
    const Case cases[] = {
        {"a new text", [] { return std::shared_ptr<OstraWaypoint>(); },
         [](auto& e) { e.textView->setText("Ferry to the island"); }, OstraWaypointType::Text, false},
        {"a new text given a photo", [] { return std::shared_ptr<OstraWaypoint>(); },
         [](auto& e) { e.applyRefinedPhoto(photo(120, 90)); }, OstraWaypointType::Photo, true},
        {"an uploaded photo whose picture is not here",
         [this] {
             auto w = serverPhoto(310, "far", 1700000000);
             w->image_m = core::Url::fromString(api.url("/img/nowhere.jpg"));
             return w;
         },
         [](auto&) {}, OstraWaypointType::Photo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        uploaded->points.clear();
        auto w = c.make();
        if (w) api.on("POST", "/trips/501/waypoints/310/edit/", Reply::json({{"id", 310}}));
        openRemote(w);
        c.edit(*remote);
        remote->map->setCoordinate({30.0, 120.0});
        ASSERT_TRUE(tapOk(remote));
        ASSERT_TRUE(waitForUploadEnd());
        EXPECT_EQ(remote->_waypoint->type(), c.type);
        // An existing waypoint posts to its own edit path, a new one to the add path. Exactly one
        // request is expected on whichever applies.
        auto posts = api.requestsTo(w ? "/trips/501/waypoints/310/edit/" : kAddPath);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].part("photo") != nullptr, c.photoPosted);
        // The del_photo field goes with the text type, even for a new post. For the photo that
        // could not be loaded it must be absent, or the edit would ask the server to delete a
        // picture the user never touched.
        EXPECT_EQ(posts[0].formValue("del_photo").has_value(), c.type == OstraWaypointType::Text);
    }
}

TEST_F(RemoteWaypointEditorTest, ASuccessAddsTheWaypointOnceInDateOrderAndLeaves) {
    auto early = storedServerText(401, 1700000000);
    auto late = storedServerText(403, 1700007200);
    uploaded->points = {early, late};
    auto w = OstraWaypoint::prepareNewWaypoint();
    // One hour after early and one hour before late. Simply appending the waypoint would leave it
    // behind late and fail the order checks below.
    w->date = core::Date(1700003600);
    remote = OstraRemoteWaypointEditingViewController::initWithDefaultView();
    remote->editWaypoint(w, uploaded);
    editor = remote;
    showOnRoot(remote);
    // The server holds its answer until the trip is looked at without it.
    std::promise<void> letGo;
    // A shared_future can be copied, so the reply handler can hold its own copy. The handler
    // blocks on it until letGo is set, which keeps the upload open for as long as the test needs.
    std::shared_future<void> gate = letGo.get_future().share();
    api.on("POST", kAddPath, [gate](const rltest::RecordedRequest&) {
        gate.wait_for(std::chrono::seconds(30));  // a bound for a failing test only
        return Reply::json({{"id", 9001}, {"mileage_added", 0}});
    });
    remote->textView->setText("Lunch by the lake");
    remote->map->setCoordinate({30.0, 120.0});
    ASSERT_TRUE(tapOk(remote));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAddPath) == 1; }, 10, "the waypoint is sent"));
    // Runs the work already queued, so a waypoint added too early would be in the trip by the time
    // its size is checked.
    rltest::drain();
    EXPECT_EQ(uploaded->points.size(), 2u) << "the waypoint joins the trip only with the server's answer";
    letGo.set_value();
    ASSERT_TRUE(rltest::runUntil([&] { return !remoteShown(); }, 10, "the editor leaves"));
    ASSERT_EQ(uploaded->points.size(), 3u);
    EXPECT_EQ(uploaded->points[0], early);
    EXPECT_EQ(uploaded->points[1], w);
    EXPECT_EQ(uploaded->points[2], late);
    // The id comes from the server's reply and is written into the same waypoint object that the
    // editor was given.
    EXPECT_EQ(w->remoteId, 9001u);
    EXPECT_EQ(w->note.value_or(""), "Lunch by the lake");
    EXPECT_TRUE(uploaded->changedInServer);
    EXPECT_TRUE(w->needAnimation);
    EXPECT_EQ(api.requestsTo(kAddPath)[0].formValue("text"), "Lunch by the lake");
}

TEST_F(RemoteWaypointEditorTest, ANewTextOnAnEndedTripJoinsItsLastDayInItsZone) {
    // Two points in Tokyo in November 2013; a new text post of that trip is
    // dated within it, at its latest point, not years after it in the
    // device's zone. A trip still running takes now, as the editor shows it.
    struct Case {
        const char* name;
        bool ended;
    };
    for (const Case c : {Case{"ended", true}, Case{"running", false}}) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        auto first = storedServerText(401, 1384389000);  // 2013-11-14 09:30 in Tokyo
        auto latest = storedServerText(402, 1384655400);  // 2013-11-17 11:30 in Tokyo
        for (const auto& w : {first, latest}) w->timezone = core::TimeZone::timeZoneWithName("Asia/Tokyo");
        // The later point is put first on purpose: code that took the last element instead of
        // comparing dates would pick the 14th.
        uploaded->points = {latest, first};
        // The end date lies about twelve hours after the latest point, so the expected 1384655400
        // shows that the new post takes the point's time and not the trip's end.
        uploaded->endDate = c.ended ? std::optional<core::Date>(core::Date(1384700000)) : std::nullopt;
        // Read before the editor opens, which makes it a lower bound for the time a running trip
        // sends.
        const double before = core::Date::now().timeIntervalSince1970();
        openRemote(OstraRemoteWaypointEditingViewController::newTextPost(*uploaded));
        remote->textView->setText("Forgot the ferry");
        remote->map->setCoordinate({35.0, 135.7});
        // The labels are checked for the ended trip alone, since for a running one they depend on
        // the current time.
        if (c.ended) {
            EXPECT_EQ(remote->dateLabel->text(), "2013-11-17 11:30");
            EXPECT_EQ(remote->timezoneLabel->text(),
                      core::TimeZone::timeZoneWithName("Asia/Tokyo")->abbreviation(core::Date(1384655400)));
        }
        ASSERT_TRUE(tapOk(remote));
        ASSERT_TRUE(waitForUploadEnd());
        const auto sent = api.requestsTo(kAddPath);
        ASSERT_EQ(sent.size(), 1u);
        const double time = std::stod(sent[0].formValue("time").value_or("0"));
        if (c.ended) {
            EXPECT_DOUBLE_EQ(time, 1384655400);
            EXPECT_EQ(sent[0].formValue("timezone"), "Asia/Tokyo");
        } else {
            // The posted time has no seconds, so the bound is cut to the minute too: a start at
            // 125 seconds gives 120. Comparing with the uncut value would fail within the same
            // minute.
            EXPECT_GE(time, std::floor(before / 60) * 60) << "now, to the minute";
            EXPECT_NE(sent[0].formValue("timezone"), "Asia/Tokyo");
        }
        // Clears the editor off the stack, so the next pass opens its own over the root.
        nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(RemoteWaypointEditorTest, AFailedUploadKeepsTheFormForDoneAgain) {
    struct Case {
        const char* name;
        Reply reply;
    };
    // Three ways to fail: a JSON error with a prompt, an error whose body is not JSON, and a
    // connection dropped without an answer. The form has to end up in the same state after each.
    const Case cases[] = {
        {"refused", Reply::json({{"prompt", "Try later"}, {"error_code", 500}}, 500)},
        {"not JSON", Reply::text("<html>busy</html>", "text/html", 502)},
        {"no answer", Reply::dropped()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("POST", kAddPath, c.reply);
        uploaded->points.clear();
        openRemote(nullptr);
        remote->textView->setText("Night market");
        remote->map->setCoordinate({30.0, 120.0});
        ASSERT_TRUE(tapOk(remote));
        ASSERT_TRUE(waitForUploadEnd());
        rltest::advance(1);
        EXPECT_TRUE(remoteShown());
        EXPECT_EQ(remote->textView->text(), "Night market") << "the typed text survives";
        EXPECT_TRUE(uploaded->points.empty());
        // The overlay must go and the button must work again, otherwise the kept text could not be
        // sent a second time.
        EXPECT_FALSE(overlayShown());
        ASSERT_TRUE(doneButton());
        EXPECT_TRUE(doneButton()->isEnabled());
        // Closes whatever alert the failure raised, so none is left over the next pass.
        for (auto& alert : ui::AlertView::visibleAlerts()) alert->tapButtonAtIndex(0);
    }
    // A chosen photo survives a failure as the text does.
    api.on("POST", kAddPath, Reply::withStatus(503));
    openRemote(nullptr);
    remote->applyRefinedPhoto(photo(200, 150));
    remote->map->setCoordinate({30.0, 120.0});
    ASSERT_TRUE(tapOk(remote));
    ASSERT_TRUE(waitForUploadEnd());
    EXPECT_TRUE(remote->_waypointPhoto.has_value());
    // The width matches the 200 by 150 photo chosen above, so the editor still holds that picture
    // and not a substitute.
    EXPECT_EQ(remote->_waypointPhoto->pixelWidth(), 200);
    EXPECT_TRUE(uploaded->points.empty());
    for (auto& alert : ui::AlertView::visibleAlerts()) alert->tapButtonAtIndex(0);
    remote->textView->setText("Night market");

    // Done again, now accepted.
    api.on("POST", kAddPath, Reply::json({{"id", 9002}}));
    // Taps Done on the same editor that has just failed, which shows that the failure ended the
    // uploading state. One point in the trip afterwards means the failed attempt left nothing
    // behind.
    ASSERT_TRUE(tapOk(remote));
    ASSERT_TRUE(rltest::runUntil([&] { return !remoteShown(); }, 10));
    ASSERT_EQ(uploaded->points.size(), 1u);
    EXPECT_EQ(uploaded->points[0]->note.value_or(""), "Night market");
}

TEST_F(RemoteWaypointEditorTest, ASecondDoneWhileUploadingPostsNothing) {
    // The delayed answer keeps the upload running while the second tap and the direct call are
    // made.
    api.on("POST", kAddPath, Reply::json({{"id", 9003}}).after(0.4));
    openRemote(nullptr);
    remote->textView->setText("Temple at dawn");
    remote->map->setCoordinate({30.0, 120.0});
    ASSERT_TRUE(doneButton());
    ASSERT_TRUE(ui::sim::tap(doneButton()));
    EXPECT_TRUE(remote->isUploading());
    EXPECT_TRUE(overlayShown());
    EXPECT_FALSE(doneButton()->isEnabled());
    // A second finger on the greyed button, and a second call past it.
    (void)ui::sim::tap(doneButton());
    // Goes round the disabled button, so doDone itself has to refuse while an upload is running.
    remote->doDone();
    ASSERT_TRUE(rltest::runUntil([&] { return !remoteShown(); }, 10));
    // Leaves time for a second post to arrive before counting.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount(kAddPath), 1u);
    EXPECT_EQ(uploaded->points.size(), 1u);
}

TEST_F(RemoteWaypointEditorTest, AnUploadedPhotoIsFetchedFromTheServerWhenItIsNotHere) {
    auto w = serverPhoto(320, "pagoda", 1700000000);
    uploaded->points = {w};
    openRemote(w);
    ASSERT_TRUE(rltest::runUntil([&] { return remote->_waypointPhoto.has_value(); }, 10, "the medium image"));
    EXPECT_EQ(api.requestCount("/img/pagoda_m.jpg"), 1u);
    EXPECT_EQ(gfx::Size(remote->_waypointPhoto->width(), remote->_waypointPhoto->height()), gfx::Size(160, 120));
    EXPECT_TRUE(rltest::runUntil([&] { return !remote->photo->indicator->isAnimating(); }, 10, "the thumbnail"));
    EXPECT_TRUE(remote->photo->image()) << "the photo view shows it";
    // The finished operation is released, so a set currentImageOperation means a download is still
    // pending.
    EXPECT_FALSE(remote->currentImageOperation);

    // A photo the server no longer has: the indicator stops, nothing shows.
    auto gone = serverPhoto(321, "gone", 1700000100);
    // The server has no such picture, so the download fails. The operation must still be cleared
    // and the indicator stopped, or the screen would look busy for good.
    gone->image_m = core::Url::fromString(api.url("/img/missing.jpg"));
    openRemote(gone);
    ASSERT_TRUE(rltest::runUntil([&] { return !remote->currentImageOperation; }, 10));
    EXPECT_FALSE(remote->_waypointPhoto.has_value());
    EXPECT_FALSE(remote->photo->indicator->isAnimating());

    // Picture on the device: no download at all.
    api.clearRequests();
    auto here = devicePhoto(322, 1700000200);
    openRemote(here);
    // Checked right after opening, without waiting: a picture on the device is loaded at once and
    // starts no download.
    EXPECT_FALSE(remote->currentImageOperation);
    EXPECT_TRUE(remote->_waypointPhoto.has_value());
    rltest::advance(1);
    // rfind with position 0 can match just the start of the path, so this rejects paths that begin
    // with /img/ and lets others pass.
    for (const auto& r : api.requests()) EXPECT_NE(r.path.rfind("/img/", 0), 0u) << r.path;
}

TEST_F(RemoteWaypointEditorTest, LeavingBeforeThePhotoArrivesCancelsTheDownload) {
    api.on("GET", "/img/slow.jpg", Reply::text(rltest::sampleJpeg(40, 30), "image/jpeg").after(0.5));
    auto w = serverPhoto(330, "unused", 1700000000);
    w->image_m = core::Url::fromString(api.url("/img/slow.jpg"));
    openRemote(w);
    // The test holds its own reference, so the cancelled state can still be read after the editor
    // is gone.
    auto operation = remote->currentImageOperation;
    ASSERT_TRUE(operation);
    std::weak_ptr<OstraRemoteWaypointEditingViewController> weak = remote;
    nav->popViewControllerAnimated(false);
    // Popping lets go of the navigation stack's reference; these two resets drop the fixture's. If
    // the editor still lives after that, something else holds it, such as the pending download.
    remote.reset();
    editor.reset();
    // Longer than the 0.5 delay of the reply, so the answer would have come in by now had the
    // download gone on.
    rltest::advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(operation->isCancelled());
}

TEST_F(RemoteWaypointEditorTest, MadeByNameItShowsTheWaypointOfTheTrip) {
    auto w = devicePhoto(340, 1700000000, 160, 120);
    w->note = std::string("Maple leaves");
    w->setCoordinate({35.0116, 135.7681});
    uploaded->points = {w};
    // Builds the screen from its class name and one named parameter, with no call to editWaypoint
    // by the test. The waypoint and its trip travel together in a single value, and both must
    // arrive as the same objects, not copies.
    auto made = ScreenByName::make("OstraRemoteWaypointEditingViewController",
                                   {{"editWaypointWithTrip", ui::Value(OstraWaypointEditing{w, uploaded})}}, "test");
    remote = std::dynamic_pointer_cast<OstraRemoteWaypointEditingViewController>(made);
    ASSERT_TRUE(remote);
    editor = remote;
    showOnRoot(remote);
    rltest::advance(1);
    EXPECT_EQ(remote->_waypoint, w);
    EXPECT_EQ(remote->_trip, uploaded);
    EXPECT_EQ(remote->textView->text(), "Maple leaves");
    ASSERT_TRUE(doneButton());
    EXPECT_TRUE(doneButton()->isEnabled());
    // Waits for the thumbnail, so the saved picture shows the finished screen and not the loading
    // state.
    ASSERT_TRUE(rltest::runUntil([&] { return !remote->photo->indicator->isAnimating(); }, 10, "the thumbnail"));
    EXPECT_TRUE(remote->photo->image());
    keepPng("remote_waypoint_editor.png");
}

}  // namespace
}  // namespace remotewaypoint
