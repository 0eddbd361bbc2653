// A trip's share on the tablet (target choice, composer, photo chooser in
// the side panel) and a waypoint's share in a popover over the trip page.
#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAppKeys.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/RLPadShareTripViewControllers.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/QQ.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "tests/app/pad/ShareTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace {

using padtest::Reply;
using padtest::SharePanelStage;

// The fixture's trips and waypoints carry this id, and the loading test spells it out in the path
// "/trips/31/waypoints/", so the two have to change together.
constexpr uint64_t kShareTripId = 31;

// The trip page's stand-in under the waypoint popover: it hides its cover
// when asked, as the page does.
class CoveredPage : public RLViewController, public ui::PopoverControllerDelegate {};

// The helpers walk the panel the way a user does: openSelect shows the target choice, openComposer
// taps a target in it, and openChooser taps the composer's photo button. After a push the new
// screen is read from the top of the panel's stack, so a helper works only while the screen it
// starts from is still on top.
class TripShareTest : public SharePanelStage {
protected:
    void SetUp() override {
        SharePanelStage::SetUp();
        // Some cases below send through WeChat, whose SDK wants an app id registered before a
        // message goes out.
        outside::WXApi::registerApp(kOstraWeChatAppId);
    }
    // A photo waypoint whose photo the fixture serves `width` pixels wide.
    std::shared_ptr<OstraWaypoint> photo(uint64_t remoteId, int width = 40) {
        // The path is built from the id, so photos with different ids can be served with different
        // pictures.
        const std::string path = "/p/" + std::to_string(remoteId) + ".jpg";
        // Only the width varies; the height stays 30. The width is what the tests later use to
        // tell which photo a view shows.
        api.on("GET", path, Reply::text(rltest::sampleJpeg(width, 30), "image/jpeg"));
        auto w = std::make_shared<OstraWaypoint>();
        w->travelId = kShareTripId;
        w->remoteId = remoteId;
        w->travelName = std::string("Coast");
        // Both sizes point at the same picture, so the measured width is the same whichever size a
        // screen loads.
        w->image_s = *core::Url::fromString(api.url(path));
        w->image_m = *core::Url::fromString(api.url(path));
        w->setType(OstraWaypointType::Photo);
        return w;
    }
    // Unlike a photo, a text waypoint needs nothing from the fixture's server, so this helper can
    // be static.
    static std::shared_ptr<OstraWaypoint> text(uint64_t remoteId, const std::string& note) {
        auto w = std::make_shared<OstraWaypoint>();
        w->travelId = kShareTripId;
        w->remoteId = remoteId;
        w->travelName = std::string("Coast");
        w->note = note;
        w->setType(OstraWaypointType::Text);
        return w;
    }
    // A published trip with `photos` photo waypoints (ids 101...) between text waypoints.
    std::shared_ptr<OstraTrip> trip(int photos) {
        auto t = OstraTrip::travelInfoFromDict(Json{{"id", kShareTripId}, {"name", "Coast"}});
        // The dictionary gives only an id and a name; the trip is marked as existing on the server
        // by hand.
        t->setIsCreatedInServer(true);
        t->points.push_back(text(90, "Off we go"));
        // Photo i gets id 101 + i and a width of 40 + i, so the photo at index 3 is id 104 and 43
        // pixels wide. The tests rely on both sums to name a photo by its id or its picture.
        for (int i = 0; i < photos; ++i) t->points.push_back(photo(101 + static_cast<uint64_t>(i), 40 + i));
        t->points.push_back(text(91, "Home"));
        return t;
    }
    std::shared_ptr<RLPadTripShareSelectViewController> openSelect(const std::shared_ptr<OstraTrip>& shared) {
        auto select = pad::makeScreen<RLPadTripShareSelectViewController>();
        // The trip is set before the screen goes into the panel, so it is already there when the
        // view first appears.
        select->setTrip(shared);
        openInPanel(select);
        return select;
    }
    std::shared_ptr<RLPadTripShareComposeViewController> openComposer(const std::shared_ptr<OstraTrip>& shared) {
        auto select = openSelect(shared);
        // Tapping the Tencent target is just the way into the composer; where the post goes is
        // decided later by the accounts the user signed in with. The helper uses EXPECT because a
        // gtest ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(tapTarget(select, "SHARE_TENCENT_WEIBO"));
        // The wait lets the push finish; until then the top of the stack may not be the composer
        // yet.
        settle(0.5);
        auto composer = std::dynamic_pointer_cast<RLPadTripShareComposeViewController>(panel()->topViewController());
        EXPECT_TRUE(composer);
        return composer;
    }
    // The chooser pushed by a finger on the composer's photo button (add, or
    // change once photos are chosen).
    std::shared_ptr<RLPadTripShareComposePhotoViewController> openChooser(
        const std::shared_ptr<RLPadTripShareComposeViewController>& composer) {
        // The composer shows one of two buttons: add while nothing is chosen, change afterwards. A
        // hidden or vanished add button therefore sends the tap to the change button, which lets
        // the same helper open the chooser a second time.
        auto add = composer->addPhotoButton.lock();
        EXPECT_TRUE(padtest::tapControl(add && !add->isHidden() ? add : composer->changePhotoButton.lock(),
                                        "photo button"));
        settle(0.5);
        auto chooser = std::dynamic_pointer_cast<RLPadTripShareComposePhotoViewController>(panel()->topViewController());
        EXPECT_TRUE(chooser);
        // The layout pass gives the chooser's table its size before a test asks for rows, heights
        // or cells.
        window->layoutIfNeeded();
        return chooser;
    }
    static std::shared_ptr<RLPadTripShareComposePhotoCell> row(
        const std::shared_ptr<RLPadTripShareComposePhotoViewController>& chooser, int r) {
        auto table = chooser->table();
        // The row is scrolled to the top without animation and laid out at once, so a row below
        // the visible part can be read too. This moves the table, so a cell fetched earlier may be
        // off screen after the call.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(r, 0), ui::TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<RLPadTripShareComposePhotoCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
    }
    // Taps photo `index` of the trip (in trip order) in the chooser.
    void tapPhoto(const std::shared_ptr<RLPadTripShareComposePhotoViewController>& chooser, int index) {
        // Rows hold three photos, so the quotient picks the row and the remainder the place: index
        // 11 is row 3, place 2. The trip's text waypoints don't count in this index. A failed
        // ASSERT here leaves only this helper, and the calling test carries on.
        auto cell = row(chooser, index / 3);
        ASSERT_TRUE(cell);
        auto button = cell->imageButtons[static_cast<size_t>(index % 3)].lock();
        ASSERT_TRUE(button);
        ASSERT_TRUE(padtest::tapControl(button, "photo"));
        // Work queued by the tap runs before the caller looks at the selection.
        rltest::drain();
    }
    static std::vector<uint64_t> ids(const RLPadShareWaypoints& list) {
        // The order of the list is kept, since the tests check the order in which photos were
        // chosen as well as which ones.
        std::vector<uint64_t> out;
        for (const auto& w : list) out.push_back(w->remoteId);
        return out;
    }
    // The pixel width of the picture `view` shows once its load ended.
    static int shownWidth(const std::shared_ptr<ui::ImageView>& view, int expected) {
        (void)rltest::runUntil([&] { return view->image() && view->image()->pixelWidth() == expected; }, 10,
                               "the photo");
        // The wait's own result is dropped: after a timeout the width actually shown is returned,
        // or 0 without an image, so the caller's comparison prints what was there instead.
        return view->image() ? view->image()->pixelWidth() : 0;
    }
};

TEST_F(TripShareTest, SevenPhotosMakeThreeRowsAndTheLastHidesTwoPlaces) {
    auto composer = openComposer(trip(7));
    auto chooser = openChooser(composer);
    // The trip has nine points, but the two text waypoints at its ends are left out of the
    // chooser.
    EXPECT_EQ(chooser->photoWaypoints.size(), 7u);
    ASSERT_EQ(chooser->table()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(chooser->table()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 99);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        auto cell = row(chooser, r);
        ASSERT_TRUE(cell);
        // Seven photos fill two rows of three and leave one for the last, so in row 2 places 1 and
        // 2 must hide both their image and their button.
        const int shown = r < 2 ? 3 : 1;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cell->imageViews[static_cast<size_t>(i)].lock()->isHidden(), i >= shown) << i;
            EXPECT_EQ(cell->imageButtons[static_cast<size_t>(i)].lock()->isHidden(), i >= shown) << i;
            // Tags depend on the place within the row and not on the row, and the images count
            // from 200 so that they never meet the buttons' 100 to 102.
            EXPECT_EQ(cell->imageButtons[static_cast<size_t>(i)].lock()->tag, 100 + i);
            EXPECT_EQ(cell->imageViews[static_cast<size_t>(i)].lock()->tag, 200 + i);
        }
    }
    EXPECT_EQ(chooser->titleLabel.lock()->text(), core::localized("SHARE") + " Coast");
}

TEST_F(TripShareTest, TheEleventhPhotoIsRefusedAndLeftUnchosen) {
    auto composer = openComposer(trip(12));
    auto chooser = openChooser(composer);
    // Ten taps on different photos reach the limit exactly, and none of them may be refused.
    for (int i = 0; i < 10; ++i) tapPhoto(chooser, i);
    ASSERT_EQ(composer->selectedWaypoints->size(), 10u) << "the composer's own list, changed in place";
    // Index 11 is the trip's twelfth photo but the eleventh choice; index 10 is passed over.
    tapPhoto(chooser, 11);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message.value_or(""), "Pick at most 10 photos");
    // The alert is closed first, and then the list, the button and the label are checked for
    // traces of the refused tap.
    ASSERT_TRUE(padtest::tapAlertButton(alerts.back(), 0));
    EXPECT_EQ(composer->selectedWaypoints->size(), 10u);
    // Row 3, place 2 is index 11 again: the refused photo's button must not stay selected.
    EXPECT_FALSE(row(chooser, 3)->imageButtons[2].lock()->isSelected());
    EXPECT_EQ(chooser->selectionCountLabel.lock()->text(),
              core::format(core::localized("SHARE_COMPOSE_PHOTO_SELECT_COUNT"), 10));
}

TEST_F(TripShareTest, UnchoosingRemovesThePhotoWhereverItIsAndTheLargeImageIsTheLastChosen) {
    auto composer = openComposer(trip(5));
    auto chooser = openChooser(composer);
    EXPECT_EQ(chooser->selectedImageView.lock()->image(), ui::imageNamed("place_holder_big.png"))
        << "nothing chosen: the placeholder";
    // The taps are out of trip order on purpose: the list must read 104, 101, 105 as chosen, where
    // trip order would give 101, 104, 105.
    for (int i : {3, 0, 4}) tapPhoto(chooser, i);
    EXPECT_EQ(ids(*composer->selectedWaypoints), (std::vector<uint64_t>{104, 101, 105}));
    // The last tap was index 4, whose picture is 40 + 4 = 44 pixels wide.
    EXPECT_EQ(shownWidth(chooser->selectedImageView.lock(), 44), 44);
    // A second tap on a chosen photo takes it out, and the two around it keep their order.
    tapPhoto(chooser, 0);  // from the middle
    EXPECT_EQ(ids(*composer->selectedWaypoints), (std::vector<uint64_t>{104, 105}));
    tapPhoto(chooser, 4);  // the last
    EXPECT_EQ(ids(*composer->selectedWaypoints), (std::vector<uint64_t>{104}));
    // With 105 gone, 104 is the last one left, so the large image falls back to index 3 and its 43
    // pixels.
    EXPECT_EQ(shownWidth(chooser->selectedImageView.lock(), 43), 43);
    // Done: back to the composer, whose change button shows the last chosen photo.
    ASSERT_TRUE(padtest::tapButton(chooser->view(), "Done"));
    settle(0.5);
    // Done pops back to the very composer the chooser came from, not to a new one with an empty
    // selection.
    EXPECT_EQ(panel()->topViewController(), composer);
    EXPECT_TRUE(composer->addPhotoButton.lock()->isHidden());
    EXPECT_FALSE(composer->changePhotoButton.lock()->isHidden());
    EXPECT_FALSE(composer->selectionInfoView.lock()->isHidden());
    EXPECT_EQ(shownWidth(composer->changePhotoImageView.lock(), 43), 43);
    EXPECT_EQ(composer->selectionCountLabel.lock()->text(),
              core::format(core::localized("SHARE_COMPOSE_PHOTO_SELECT_COUNT"), 1));
    // Opened again, the chooser shows the choice.
    auto again = openChooser(composer);
    // Index 3 is the first place of row 1, so the chosen photo is marked here while index 0,
    // unchosen earlier, is not.
    EXPECT_TRUE(row(again, 1)->imageButtons[0].lock()->isSelected());
    EXPECT_FALSE(row(again, 0)->imageButtons[0].lock()->isSelected());
}

TEST_F(TripShareTest, TheComposerPostsTheTripWithItsChosenPhotos) {
    // Both services are on for this user, which is why the post names both although the composer
    // was opened through the Tencent target alone.
    signIn(Json{{"sina", true}, {"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/trip/", Reply::json({{"status", "ok"}}));
    struct Case {
        const char* what;
        std::vector<int> chosen;
        const char* waypoints;
    };
    // The photos are tapped as index 1, then 0, so the expected ids come in the order of choice,
    // 102 before 101.
    for (const auto& c : {Case{"no photos", {}, ""}, Case{"two photos", {1, 0}, "102,101"}}) {
        SCOPED_TRACE(c.what);
        // Both cases run against one server whose record keeps growing, so the requests are
        // counted relative to this start.
        const size_t before = api.requestCount("/accounts/share_to_sns/trip/");
        auto composer = openComposer(trip(3));
        EXPECT_EQ(composer->titleLabel.lock()->text(), core::localized("SHARE") + " Coast");
        EXPECT_FALSE(composer->inputView.lock()->text().empty()) << "a default trip text";
        EXPECT_FALSE(composer->addPhotoButton.lock()->isHidden());
        EXPECT_TRUE(composer->changePhotoButton.lock()->isHidden());
        if (!c.chosen.empty()) {
            auto chooser = openChooser(composer);
            for (int i : c.chosen) tapPhoto(chooser, i);
            ASSERT_TRUE(padtest::tapButton(chooser->view(), "Done"));
            settle(0.5);
        }
        ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
        // The panel closes by itself after the server's ok, so its closing marks the end of the
        // post.
        ASSERT_TRUE(rltest::runUntil([&] { return !root->isLeftPanelShown(); }, 10, "the panel closing"));
        auto sent = api.requestsTo("/accounts/share_to_sns/trip/");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().formValue("share_to").value_or(""), "sina,tencent");
        EXPECT_EQ(sent.back().formValue("trip_id").value_or(""), std::to_string(kShareTripId));
        // Comparing with an optional tells an empty field from an absent one: without photos
        // "waypoints" must still be sent, with no text in it.
        EXPECT_EQ(sent.back().formValue("waypoints"), std::optional<std::string>(c.waypoints));
        // The closing panel has to come to rest before the next case opens a new one.
        settle();
    }
    EXPECT_TRUE(outside::Analytics::events(padshare::kPageShareEvent).empty()) << "no analytics for trips";
}

TEST_F(TripShareTest, TheTripGoesToWeChatAndQZoneWithoutEventsAndAMissingAppKeepsThePanel) {
    auto shared = trip(2);
    auto select = openSelect(shared);
    ASSERT_TRUE(tapTarget(select, "WEIXIN_TIMELINE"));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    // The panel may be closed before the message has gone out, so the message is waited for
    // separately.
    ASSERT_TRUE(rltest::runUntil([] { return outside::WeChatApp::sentMessages().size() == 1; }, 10));
    EXPECT_EQ(outside::WeChatApp::sentMessages()[0].message.title, "Coast");
    // In the WeChat SDK scene 1 is the timeline, so the chosen target reached the right place.
    EXPECT_EQ(outside::WeChatApp::sentMessages()[0].scene, 1);

    // The earlier share closed the panel, so the choice is opened anew with the same trip.
    select = openSelect(shared);
    ASSERT_TRUE(tapTarget(select, "SHARE_QZONE"));
    settle();
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].title, "Coast");
    EXPECT_TRUE(outside::Analytics::events(padshare::kPageShareEvent).empty());

    // With the app gone, the tap must raise an alert and leave the panel open, so the user can
    // pick another target.
    outside::WeChatApp::setInstalled(false);
    select = openSelect(shared);
    ASSERT_TRUE(tapTarget(select, "WEIXIN_FRIEND"));
    settle();
    EXPECT_TRUE(root->isLeftPanelShown());
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message.value_or(""), core::localized("NO_WEIXIN_INSTALLED"));
    renderPanel("trip_share_select.png", [&] { openSelect(shared); });
}

TEST_F(TripShareTest, ATripWithoutPhotosGivesAnEmptyChooser) {
    // This trip still has its two text waypoints, so the empty chooser shows that points without
    // photos are filtered out.
    auto composer = openComposer(trip(0));
    auto chooser = openChooser(composer);
    EXPECT_EQ(chooser->table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(chooser->selectionCountLabel.lock()->text(),
              core::format(core::localized("SHARE_COMPOSE_PHOTO_SELECT_COUNT"), 0));
    renderPanel("trip_share_photos.png", [&] {
        auto c = openComposer(trip(7));
        openChooser(c);
    });
}

TEST_F(TripShareTest, ATripIdLoadsTheTrip) {
    Json days = Json::array();
    // One day holds a text waypoint, 501, and one with a photo, 502; only the second may count as
    // a photo point below.
    days.push_back({{"day", 1},
                    {"date", "2014-06-02"},
                    {"waypoints",
                     {{{"id", 501}, {"text", "Hi"}, {"date_added", 1401700000}, {"timezone", "UTC"}},
                      {{"id", 502},
                       {"text", ""},
                       {"date_added", 1401700100},
                       {"timezone", "UTC"},
                       {"photo", api.url("/p/502.jpg")},
                       {"photo_s", api.url("/p/502.jpg")},
                       {"photo_info", {{"w", 40}, {"h", 30}}}}}}});
    api.on("GET", "/trips/31/waypoints/", Reply::json({{"id", kShareTripId}, {"name", "Loaded trip"}, {"days", days}}));
    auto select = pad::makeScreen<RLPadTripShareSelectViewController>();
    // The id is set by its property name through the class registry, not by a setter call, and is
    // passed as an unsigned 64-bit value.
    ASSERT_TRUE(ui::ClassRegistry::shared().setValueForKey(select, "tripId", ui::Value(uint64_t{kShareTripId})));
    openInPanel(select);
    // The trip pointer is empty until the answer arrives, so it is checked before its name is
    // read.
    ASSERT_TRUE(rltest::runUntil([&] { return select->trip && select->trip->name() == "Loaded trip"; }, 10));
    settle();
    EXPECT_EQ(select->titleLabel.lock()->text(), core::localized("SHARE") + " Loaded trip");
    EXPECT_EQ(select->trip->photoPoints().size(), 1u);
}

// ---- The waypoint popover ----

class WaypointShareTest : public TripShareTest {
protected:
    // The waypoint's share in a popover over a page that shows its cover.
    std::shared_ptr<RLPadWaypointShareSelectViewController> openPopover(const std::shared_ptr<OstraWaypoint>& waypoint) {
        page = std::make_shared<CoveredPage>();
        push(page);
        // The cover is shown before the popover opens, so its later disappearance can be put down
        // to the popover's closing.
        page->showCoverView(false);
        // The scene gives a navigation stack, and the target choice is its top screen. The stack
        // goes into the popover, so the composer can be pushed inside it.
        auto stack = pad::makeScreen(pad::kWaypointShareNavigationScene);
        auto select = std::dynamic_pointer_cast<RLPadWaypointShareSelectViewController>(pad::topOf(stack));
        EXPECT_TRUE(select);
        if (!select) return nullptr;
        popover = ui::PopoverController::create(stack);
        // The page is the delegate and hears of the popover's closing, which is its cue to hide
        // the cover. It has to be set before the popover is shown and dismissed.
        popover->delegate = page;
        select->setWaypoint(waypoint);
        // The choice is given its popover because a finished share has to close it from within.
        select->setParentPopoverController(popover);
        EXPECT_TRUE(popover->presentPopoverFromRect(ui::Rect(500, 300, 20, 20), page->view(), ui::PopoverArrowDirectionAny, false));
        settle(0.5);
        return select;
    }
    // This overload hides the base class's openComposer for trips, so within this fixture the
    // plain name takes a waypoint.
    std::shared_ptr<RLPadWaypointShareComposeViewController> openComposer(const std::shared_ptr<OstraWaypoint>& waypoint) {
        auto select = openPopover(waypoint);
        // The null check comes first, so a popover that failed to open is reported here without
        // tapping into it.
        EXPECT_TRUE(select && tapTarget(select, "SHARE_SINA_WEIBO"));
        settle(0.5);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
        auto composer = std::dynamic_pointer_cast<RLPadWaypointShareComposeViewController>(stack->topViewController());
        EXPECT_TRUE(composer);
        return composer;
    }
    // A cover counts as shown only while it sits in a view; a cover object that has been taken out
    // of its parent counts as hidden.
    bool coverShown() const { return page->coverView() && page->coverView()->superview(); }
    // The page and the popover are kept as members so that they stay alive after openPopover
    // returns. Opening another popover replaces both, and later checks then speak of the new pair.
    std::shared_ptr<CoveredPage> page;
    std::shared_ptr<ui::PopoverController> popover;
};

TEST_F(WaypointShareTest, APhotoStopsAtFiveLinesATextHasNoPhotoAndGrowsToTen) {
    struct Case {
        const char* what;
        bool photo;
        int maxLines;
    };
    for (const auto& c : {Case{"photo", true, 5}, Case{"text", false, 10}}) {
        SCOPED_TRACE(c.what);
        auto waypoint = c.photo ? photo(201) : text(202, "A long evening by the sea");
        auto composer = openComposer(waypoint);
        auto input = composer->inputView.lock();
        EXPECT_EQ(input->minNumberOfLines(), 2);
        EXPECT_EQ(input->maxNumberOfLines(), c.maxLines);
        auto image = composer->imageView.lock();
        EXPECT_EQ(image->isHidden(), !c.photo);
        EXPECT_EQ(composer->titleLabel.lock()->text(), core::localized("SHARE") + " Coast");
        if (c.photo) {
            // The lower edge of the photo bounds the input's top, so the two can't overlap.
            EXPECT_GE(input->frame().minY(), image->frame().maxY()) << "the text under the photo";
            EXPECT_FALSE(input->text().empty()) << "a default waypoint text";
        } else {
            // A hidden image view keeps its frame, which is why its top can still serve as the
            // mark for the text's place.
            EXPECT_EQ(input->frame().minY(), image->frame().minY()) << "the text takes the photo's place";
            // The default text is made from the trip's name; the waypoint's own note doesn't
            // appear in it.
            EXPECT_EQ(input->text(), "A great moment from the trip “Coast”!");
        }
        // The buttons follow the input's lower edge at 10 points, with or without a photo, so they
        // move down when the text grows.
        EXPECT_EQ(composer->buttonContainerView.lock()->frame().minY(), input->frame().maxY() + 10);
        // The popover is closed by hand, since nothing was sent, so that the next case starts
        // without one.
        popover->dismissPopoverAnimated(false);
        settle();
    }
}

TEST_F(WaypointShareTest, APostCarriesTheWaypointIdAndClosingHidesThePagesCover) {
    signIn(Json{{"sina", true}});
    // The first post fails and the second succeeds, so one composer goes through both outcomes.
    api.onSequence("POST", "/accounts/share_to_sns/waypoint/",
                   {Reply::json({{"prompt", "Busy"}}, 500), Reply::json({{"status", "ok"}})});
    auto composer = openComposer(photo(201));
    ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
    // An operation leaves the client's list only after its blocks ran.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            // The count alone would be met as soon as the server has seen the request, before the
            // failure was handled, so the client's list must be empty too.
            return api.requestCount("/accounts/share_to_sns/waypoint/") == 1 &&
                   RLInterfaceManager::shared()->operations().empty();
        },
        10, "the failed post"));
    // The extra second gives a wrongly closing popover time to go before its visibility is
    // checked.
    settle(1);
    EXPECT_TRUE(popover->isPopoverVisible()) << "a failure keeps it open";
    EXPECT_TRUE(coverShown());
    // The same button is tapped again, so it must still take taps after a failure.
    ASSERT_TRUE(padtest::tapControl(composer->sendButton.lock(), "Send button"));
    ASSERT_TRUE(rltest::runUntil([&] { return !popover->isPopoverVisible(); }, 10, "the popover closing"));
    settle(0.5);
    EXPECT_FALSE(coverShown());
    auto sent = api.requestsTo("/accounts/share_to_sns/waypoint/").back();
    EXPECT_EQ(sent.formValue("waypoint_id").value_or(""), "201");
    // A waypoint's post names the waypoint alone and has no trip id field at all.
    EXPECT_FALSE(sent.formValue("trip_id"));
    EXPECT_EQ(sent.formValue("share_to").value_or(""), "sina");
}

TEST_F(WaypointShareTest, TheChoiceHandsTheWaypointOverAndClosesThePopover) {
    auto select = openPopover(photo(201));
    ASSERT_TRUE(tapTarget(select, "WEIXIN_FRIEND"));
    settle(0.5);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(coverShown());
    ASSERT_TRUE(rltest::runUntil([] { return outside::WeChatApp::sentMessages().size() == 1; }, 10));
    ASSERT_TRUE(outside::WeChatApp::sentMessages()[0].message.mediaObject);
    // The shared link points at the waypoint within its page through a fragment made of "#wp" and
    // the id, here "#wp201".
    EXPECT_NE(outside::WeChatApp::sentMessages()[0].message.mediaObject->webpageUrl.find("#wp201"), std::string::npos);

    // From here QQ is missing, so a fresh popover must stay open and show the alert.
    outside::QQApp::setInstalled(false);
    select = openPopover(photo(201));
    ASSERT_TRUE(tapTarget(select, "SHARE_QZONE"));
    settle();
    EXPECT_TRUE(popover->isPopoverVisible()) << "a missing app keeps it open";
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message.value_or(""), core::localized("NO_QQ_INSTALLED"));
}

TEST_F(WaypointShareTest, AWaypointWithoutItsPhotoShowsThePlaceholder) {
    auto waypoint = photo(203);
    // Only image_m is dropped; the type stays Photo and image_s is still set. The composer must
    // keep its image visible with the placeholder and not fall back to the smaller picture.
    waypoint->image_m.reset();
    auto composer = openComposer(waypoint);
    auto image = composer->imageView.lock();
    EXPECT_FALSE(image->isHidden());
    EXPECT_EQ(image->image(), ui::imageNamed("place_holder_big.png"));
}

}  // namespace
