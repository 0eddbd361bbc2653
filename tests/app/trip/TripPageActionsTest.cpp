// The trip page's actions: like (or the owner's edit) with and without
// sign-in, the owner's sheet and ending a trip, the offline button, the
// photo browser it opens at the tapped photo, and the WeChat message.
#include <regex>

#include "app/category/UIView+Rotation.h"
#include "app/feed/RLAdBannerView.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraServicesHooks.h"
#include "app/photo/GVPhoto.h"
#include "app/photo/GVPhotoBrowser.h"
#include "app/photo/GVTitleView.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/model/RLOfflineTripSlot.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/TripPageSupport.h"

using namespace trippage;

namespace {

// Four points over two days. The first three have a picture size, 290 by 218, and so count as
// photos; the last, "Market", is given none and is the point without a photo. The browser test
// depends on this: three photos in the list, and a text row in the second day.
std::vector<std::vector<Point>> twoDays() {
    return {{{11, day(0, 1), "Station", 290, 218}, {12, day(0, 3), "Shrine gates", 290, 218}},
            {{21, day(1, 1), "Temple", 290, 218}, {22, day(1, 2), "Market"}}};
}

class TripPageActions : public TripPageTest {
protected:
    TripPageActions() {
        api.on("POST", "/recommendations/add/", Reply::json(Json::object()));
        api.on("POST", "/recommendations/delete/", Reply::json(Json::object()));
    }
    // Runs the clock past the animations and then the work still queued. Without it a check of the
    // top or presented screen could still see the state from before the move.
    void endTransitions() {
        rltest::advance(1);
        rltest::drain();
    }
};

TEST_F(TripPageActions, TheOwnersLikeButtonEditsTheTrip) {
    serve(tripJson(twoDays()));
    // Signed in as the owner, the same button edits instead of liking. Any other user gets the
    // like, as the sign-in test shows with user 99.
    signIn(kOwnerId);
    auto page = open(false);
    ASSERT_TRUE(ui::sim::tap(page->tripbarBookmarkBtn));
    endTransitions();
    auto editor = std::dynamic_pointer_cast<KeptScreen>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->className(), "TripPageKept3") << "the trip editor";
    // Both sides are pointers, so this checks that the editor works on the page's own trip object,
    // not on a copy with the same content.
    EXPECT_EQ(editor->object<OstraTrip>("editTrip"), page->trip());
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 0u);
}

TEST_F(TripPageActions, TheButtonsAnswerAFingersTap) {
    // Each button is tapped as a finger taps it, not called: what it opens shows it was heard.
    struct Case {
        const char* name;
        // A pointer to a member: it names a button of the page class without needing a page, so
        // the table can be built before any page is open and applied to the new page of each pass.
        std::shared_ptr<ui::Button> OstraTripViewController::*button;
        std::string opens;  // the class on top afterwards, "" for a sheet
    };
    const Case cases[] = {
        {"edit", &OstraTripViewController::tripbarBookmarkBtn, "TripPageKept3"},
        {"comments", &OstraTripViewController::tripbarReplyBtn, "TripPageKept2"},
        {"owner", &OstraTripViewController::avatarButton, "TripPageKept1"},
        {"more", &OstraTripViewController::tripbarMoreButton, ""},
    };
    serve(tripJson(twoDays()));
    signIn(kOwnerId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(false);
        // The list of sheets grows over the whole test, so opening one is seen as one entry more.
        const size_t sheets = ui::ActionSheet::shownSheets().size();
        ASSERT_TRUE(ui::sim::tap((*page).*c.button));
        endTransitions();
        if (c.opens.empty()) {
            ASSERT_EQ(ui::ActionSheet::shownSheets().size(), sheets + 1);
            auto sheet = ui::ActionSheet::shownSheets().back();
            // Cancelled without animation so that the sheet is gone before the stack is emptied
            // for the next pass.
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
        } else {
            // Fails first if the page is still on top, which says plainly that the tap was not
            // heard, before the class name is compared.
            ASSERT_NE(nav->topViewController(), page);
            EXPECT_EQ(nav->topViewController()->className(), c.opens);
        }
        // Each pass opens a page of its own, so the stack goes back to its root first and no
        // earlier page is left under the new one.
        nav->popToRootViewControllerAnimated(false);
        endTransitions();
    }
    // Back leaves the page.
    auto page = open(false);
    ASSERT_TRUE(ui::sim::tap(page->tripbarBackButton));
    endTransitions();
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(TripPageActions, AScreenNotBuiltYetOpensTitledAsItWillBeWithTheAppsBackArrow) {
    // Placeholders stand in for the screens the page opens while those are
    // missing: titled as the screen will be, never by a class name or a key.
    struct Case {
        // The class name is used twice: it is taken out of the registry to bring up the
        // placeholder, and the placeholder must report it as the screen it stands in for.
        const char* className;
        void (OstraTripViewController::*action)();
        std::string title;
    };
    const Case cases[] = {
        {"RLUserViewController", &OstraTripViewController::doClickAvatar, "Mia"},
        {"OstraTripCommentsViewController", &OstraTripViewController::doClickReply,
         core::localized("TRIP") + " " + core::localized("COMMENTS")},
        {"OstraTripJourneyViewController", &OstraTripViewController::doClickJourney,
         core::localized("TRIP_ITINERARY_PAGE_TITLE")},
    };
    serve(tripJson(twoDays()));
    signIn(kOwnerId);
    // The first half matches a name all in capitals, such as TRIP_ITINERARY_PAGE_TITLE, the second
    // a class name such as OstraTripCommentsViewController. The whole title has to match: "Mia"
    // passes the check because after its M neither another capital nor, later on, a second capital
    // word follows.
    static const std::regex keyOrClass(R"([A-Z][A-Z0-9_]+|[A-Z][a-z]+[A-Z][A-Za-z]*Controller)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // Must come before the action: with the class unregistered the page cannot make the real
        // screen by name, and the placeholder is put up in its place.
        ui::ClassRegistry::shared().unregisterClass(c.className);
        auto page = open(false);
        ((*page).*c.action)();
        endTransitions();
        auto placeholder = std::dynamic_pointer_cast<RLPlaceholderViewController>(nav->topViewController());
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(placeholder->standsInFor(), c.className);
        EXPECT_EQ(placeholder->title(), c.title);
        EXPECT_FALSE(std::regex_match(placeholder->title(), keyOrClass)) << placeholder->title();
        // The app's back arrow (a picture button), not the bar's own text button.
        auto back = placeholder->navigationItem()->leftBarButtonItem();
        ASSERT_TRUE(back);
        auto arrow = std::dynamic_pointer_cast<ui::Button>(back->customView);
        ASSERT_TRUE(arrow);
        EXPECT_TRUE(arrow->currentImage());
        // No title at all, and a picture present, is what tells the app's arrow from a text
        // button.
        EXPECT_FALSE(arrow->currentTitle().has_value());
        ASSERT_TRUE(ui::sim::tap(arrow));
        endTransitions();
        EXPECT_EQ(nav->topViewController(), page) << "back to the page";
        nav->popToRootViewControllerAnimated(false);
        endTransitions();
    }
}

// A like without a sign-in sends nothing. The page hands the sign-in screen a block that repeats
// the like, and the test plays the part of that screen: it reads the block, signs in, closes the
// screen and then runs the block once.
TEST_F(TripPageActions, SignedOutTheLikeWaitsForTheSignInThenRunsOnce) {
    serve(tripJson(twoDays()));
    auto page = open(false);
    // Taken before any tap, so the same number serves twice: one more after the like, and the same
    // again after it is taken back.
    const int before = page->trip()->recommenCount();
    ASSERT_TRUE(ui::sim::tap(page->tripbarBookmarkBtn));
    endTransitions();
    auto login = std::dynamic_pointer_cast<KeptScreen>(nav->presentedViewController());
    ASSERT_TRUE(login) << "the sign-in screen";
    ASSERT_TRUE(login->has("loginBlock"));
    auto again = login->values["loginBlock"].get<std::function<void()>>();
    // Two checks in one: that a function was passed, and that it is not an empty one, since
    // calling an empty std::function throws.
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 0u);

    // User 99 does not own the trip, so the repeated action is a like; signed in as the owner it
    // would open the editor.
    signIn(99);
    nav->dismissViewControllerAnimated(false);
    endTransitions();
    (*again)();
    // The wait is on the trip's own mark, not on the request, so the count and the button are read
    // after the answer has been taken in.
    ASSERT_TRUE(rltest::runUntil([&] { return page->trip()->isRecommended(); }));
    rltest::drain();
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 1u);
    auto sent = api.requestsTo("/recommendations/add/").front();
    EXPECT_EQ(sent.formValue("id"), std::to_string(kTripId));
    EXPECT_EQ(sent.formValue("type"), "0");
    EXPECT_EQ(page->trip()->recommenCount(), before + 1);
    EXPECT_TRUE(page->tripbarBookmarkBtn->isSelected());

    // Liked: the button takes it back.
    ASSERT_TRUE(ui::sim::tap(page->tripbarBookmarkBtn));
    // The same button now sends the delete request, and the count returns to where it began: up by
    // one, down by one.
    ASSERT_TRUE(rltest::runUntil([&] { return !page->trip()->isRecommended(); }));
    EXPECT_EQ(api.requestCount("/recommendations/delete/"), 1u);
    EXPECT_EQ(page->trip()->recommenCount(), before);
}

// Ending is offered only if the trip has no end date and holds nothing still to be sent. The two
// sheets differ in their tag, 0 with the end button and 1 without it, so code that reads a tapped
// index has to look at the tag to know which list it belongs to.
TEST_F(TripPageActions, TheSheetOffersEndingOnlyAnUnfinishedTripWithNothingPending) {
    struct Case {
        const char* name;
        bool ended;
        bool pending;
        bool offersEnd;
    };
    const Case cases[] = {
        {"unfinished, nothing pending", false, false, true},
        {"ended", true, false, false},
        {"unfinished with a pending point", false, true, false},
    };
    for (const auto& c : cases) {
        Json trip = tripJson(twoDays());
        // The served trip is finished unless its completion date is taken out, so an unfinished
        // case is made by erasing that key.
        if (!c.ended) trip.erase("date_complete");
        serve(trip);
        signIn(kOwnerId);
        auto page = open(false);
        // A newly made waypoint counts as still to be sent. It is added after open() because it
        // must be in the trip the page holds, not in the server's answer.
        if (c.pending) page->trip()->points.push_back(std::make_shared<OstraWaypoint>());
        const size_t shown = ui::ActionSheet::shownSheets().size();
        page->showActionSheet();
        ASSERT_EQ(ui::ActionSheet::shownSheets().size(), shown + 1) << c.name;
        auto sheet = ui::ActionSheet::shownSheets().back();
        std::vector<std::string> titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
        const bool offersEnd = std::find(titles.begin(), titles.end(), core::localized("END_TRIP")) != titles.end();
        EXPECT_EQ(offersEnd, c.offersEnd) << c.name;
        EXPECT_EQ(sheet->tag, c.offersEnd ? 0 : 1) << c.name;
        // The remove button is looked up by the sheet's destructive index, which has to be right
        // in both forms of the sheet although the number of buttons differs.
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex), core::localized("REMOVE_TRIP"));
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
        nav->popToRootViewControllerAnimated(false);
        endTransitions();
    }
}

// Two objects stand for one trip: the page's, from the server, and the current one on the device,
// linked by the same travelId. The sheet judges the page's copy and so offers the end. Ending then
// finds points still waiting in the device's copy, sets the end date on both and leaves the
// request to the uploader.
TEST_F(TripPageActions, EndingTheCurrentTripWithPendingPointsOnlySetsItsEndDate) {
    Json trip = tripJson(twoDays());
    trip.erase("date_complete");
    serve(trip);
    signIn(kOwnerId);
    auto page = open(false);
    // The current trip is the same trip on the device, with a point to send.
    auto current = std::make_shared<OstraTrip>();
    current->travelId = kTripId;
    current->points.push_back(std::make_shared<OstraWaypoint>());
    OstraModel::sharedInstance()->setCurrentTripInfo(current);
    page->showActionSheet();
    auto sheet = ui::ActionSheet::shownSheets().back();
    ASSERT_EQ(sheet->tag, 0) << "the page's trip has nothing pending";
    // Counted before the tap, because here the absence of a prompt is the result; the second half
    // of the test then expects exactly one more.
    const size_t alerts = ui::AlertView::shownAlerts().size();
    ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized("END_TRIP")));
    endTransitions();
    EXPECT_TRUE(current->endDate) << "the uploader ends it after its points";
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alerts) << "no prompt";
    EXPECT_EQ(api.requestCount("/trips/end/"), 0u) << "no request";
    EXPECT_TRUE(page->trip()->endDate) << "the page shows it ended";

    // Another trip: the prompt.
    OstraModel::sharedInstance()->setCurrentTripInfo(nullptr);
    // The first half left an end date on the page's trip, and with it the sheet would no longer
    // offer to end the trip.
    page->trip()->endDate.reset();
    page->showActionSheet();
    ASSERT_TRUE(ui::ActionSheet::shownSheets().back()->tapButtonWithTitle(core::localized("END_TRIP")));
    endTransitions();
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), alerts + 1);
    EXPECT_EQ(ui::AlertView::shownAlerts().back()->message.value_or(""), core::localized("END_TRIP_PROMPT"));
}

// Unlike waiting points, a waiting flight or stay still brings up the prompt. After it is
// confirmed, the uploader must send the waiting item first and the end of the trip last. With
// nothing waiting, the end request is the only one.
TEST_F(TripPageActions, EndingTheCurrentTripUploadsWhatItHoldsBeforeTheServerEndsIt) {
    // The page's copy from the server has nothing pending, so the sheet offers
    // END_TRIP; the device's copy still holds a flight or a stay to send.
    const std::string trips = "/trips/" + std::to_string(kTripId);
    // The flight and the stay need an answer with an id: without these routes the uploads would
    // not succeed, and the trip would not get as far as its end.
    api.on("POST", trips + "/flights/", Reply::json({{"id", 900}}));
    api.on("POST", trips + "/hotels/", Reply::json({{"id", 901}}));
    api.on("POST", "/trips/end/", Reply::json({{"id", kTripId}, {"mileage", 0}}));
    struct Case {
        const char* name;
        bool flight, stay;
        std::vector<std::string> writes;  // in order
    };
    const Case cases[] = {
        {"a pending flight", true, false, {trips + "/flights/", "/trips/end/"}},
        {"a pending stay", false, true, {trips + "/hotels/", "/trips/end/"}},
        {"nothing pending", false, false, {"/trips/end/"}},
    };
    Json trip = tripJson(twoDays());
    trip.erase("date_complete");
    serve(trip);
    signIn(kOwnerId);
    auto page = open(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One page serves all passes, so the recorded requests are cleared here; otherwise the
        // list compared at the end would also hold the writes of the pass before.
        api.clearRequests();
        auto current = std::make_shared<OstraTrip>();
        current->travelId = kTripId;
        // The trip is marked as known to the server, so the expected lists begin with the flight
        // or stay and contain no request that creates the trip.
        current->setIsCreatedInServer(true);
        current->shouldUpload = true;
        auto flight = std::make_shared<OstraFlyInfo>();
        flight->departureDate = core::Date::now();
        auto stay = std::make_shared<OstraSleepInfo>();
        // Both items are made in every pass, but only the one the case names goes into the trip;
        // the other stays outside and is never uploaded.
        if (c.flight) current->flies.push_back(flight);
        if (c.stay) current->sleeps.push_back(stay);
        auto model = OstraModel::sharedInstance();
        model->setCurrentTripInfo(current);
        // The pass before has ended the page's trip, and a trip with an end date is not offered
        // the end again.
        page->trip()->endDate.reset();

        page->showActionSheet();
        ASSERT_TRUE(ui::ActionSheet::shownSheets().back()->tapButtonWithTitle(core::localized("END_TRIP")));
        endTransitions();
        auto prompt = ui::AlertView::shownAlerts().back();
        ASSERT_EQ(prompt->message.value_or(""), core::localized("END_TRIP_PROMPT"));
        // The first button that is not the cancel button is the one that confirms.
        ASSERT_TRUE(prompt->tapButtonAtIndex(prompt->firstOtherButtonIndex()));
        EXPECT_TRUE(current->endDate);
        EXPECT_TRUE(page->trip()->endDate) << "the page shows it ended";

        // The uploader sends what is pending, then ends the trip and replaces it.
        ASSERT_TRUE(rltest::runUntil([&] { return model->currentTripInfo() != current; }, 20, "the trip to end"));
        // Only POST requests are compared, so reads that happen in between do not disturb the
        // list. The comparison covers the order as well as the content: an end sent before the
        // flight would fail.
        std::vector<std::string> writes;
        for (const auto& request : api.requests())
            if (request.method == "POST") writes.push_back(request.path);
        EXPECT_EQ(writes, c.writes);
        if (c.flight) {
            EXPECT_FALSE(flight->needSyncToServer());
        }
        if (c.stay) {
            EXPECT_FALSE(stay->needSyncToServer());
        }
    }
}

TEST_F(TripPageActions, TheOfflineButtonFollowsTheDownloadStatus) {
    auto status = RLTripDownloadStatus::None;
    auto& store = RLOfflineTripSlot::shared();
    // The hook reads the local status by reference, so a test step is just to change that variable
    // and call updateStatus(); nothing has to be installed again.
    store.downloadStatusOfTrip = [&](const std::shared_ptr<OstraTrip>&) { return status; };
    std::vector<std::string> calls;
    store.startDownloadTrip = [&](const std::shared_ptr<OstraTrip>&) { calls.push_back("start"); };
    store.stopDownloadTrip = [&](const std::shared_ptr<OstraTrip>&) { calls.push_back("stop"); };
    serve(tripJson(twoDays()));
    auto page = open(false);
    struct Case {
        RLTripDownloadStatus status;
        // What is expected of the page for a status: whether the button can be seen, whether the
        // status icon can be seen, and whether that icon is turning.
        bool button, icon, turning;
    };
    const Case cases[] = {
        {RLTripDownloadStatus::None, true, false, false},     {RLTripDownloadStatus::Downloading, true, true, true},
        {RLTripDownloadStatus::Stopped, true, true, false},   {RLTripDownloadStatus::Finished, false, false, false},
        {RLTripDownloadStatus::Settled, false, false, false},
    };
    for (const auto& c : cases) {
        status = c.status;
        // The page does not notice the changed variable by itself; this call makes it ask for the
        // status again and set the button, the icon and the rotation.
        page->updateStatus();
        const int n = static_cast<int>(c.status);
        EXPECT_EQ(!page->downloadButton->isHidden(), c.button) << n;
        EXPECT_EQ(!page->statusImageView->isHidden(), c.icon) << n;
        // The icon is shown both while loading and when stopped; only the rotation tells the two
        // apart.
        EXPECT_EQ(Rotation::isRotating(page->statusImageView), c.turning) << n;
    }
    // A tap starts, pauses or resumes; a finished download takes none.
    for (auto s : {RLTripDownloadStatus::None, RLTripDownloadStatus::Downloading, RLTripDownloadStatus::Stopped,
                   RLTripDownloadStatus::Finished}) {
        // The four statuses are gone through in this order, and each tap adds at most one word to
        // the list: none gives "start", downloading gives "stop", stopped gives "start", finished
        // gives nothing.
        status = s;
        page->updateStatus();
        const bool finished = s == RLTripDownloadStatus::Finished;
        // The tap reports failure when the button is hidden, so for a finished download a false
        // result is the right one.
        EXPECT_EQ(ui::sim::tap(page->downloadButton), !finished) << static_cast<int>(s);
        if (finished) page->doClickOffline();  // and a call past the hidden button
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "stop", "start"}));
}

// The browser's list is shorter than the list of points with a photo whenever one has nothing to
// show, so the index of the tapped point cannot be used as it is. Of three photos the first is
// dropped here; the third has index 2 in the page's list and index 1 in the browser's, and its
// title reads "2/2".
TEST_F(TripPageActions, ThePhotoBrowserOpensAtTheTappedPhotoInItsOwnList) {
    serve(tripJson(twoDays()));
    auto page = open(false);
    auto withPhoto = page->smartDaysObj()->waypointsWithPhoto();
    ASSERT_EQ(withPhoto.size(), 3u);
    // The first photo has neither a picture nor an image URL: the browser
    // leaves it out, so the tapped third photo is its second.
    withPhoto[0]->image_m.reset();
    // The waypoint itself is passed, not a position, which lets the page find its place after the
    // list has been filtered.
    page->showPhotoGalleryWithInitialWaypoint(withPhoto[2]);
    endTransitions();
    ASSERT_EQ(page->photos().size(), 2u);
    auto stack = std::dynamic_pointer_cast<GVNavigationController>(page->presentedViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
    auto browser = std::dynamic_pointer_cast<GVPhotoBrowser>(stack->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->currentPageIndex(), 1u);
    auto shown = std::dynamic_pointer_cast<RLPhoto>(browser->photoAtIndex(browser->currentPageIndex()));
    ASSERT_TRUE(shown);
    // Checked through the photo's waypoint as well as the index: an index of 1 alone would not
    // prove that the list holds the right photos.
    EXPECT_EQ(shown->waypoint, withPhoto[2]);
    auto delegate = browser->delegate();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->photoBrowserSecondTitleForPhotoAtIndex(*browser, 1), "2/2");

    // A waypoint without a photo opens nothing.
    page->dismissViewControllerAnimated(false);
    endTransitions();
    // The second row of section 2 is the "Market" point, which has no photo. A row can hold
    // different types, and std::get throws if this one is not a waypoint, so a change in the order
    // of the rows shows up here.
    auto text = std::get<std::shared_ptr<OstraWaypoint>>(page->rowsOfSection(2)[1]);
    page->showPhotoGalleryWithInitialWaypoint(text);
    // This point lost its image URL above, so it is left out of the browser's list and must open
    // nothing either, although it had a photo when the page was opened.
    page->showPhotoGalleryWithInitialWaypoint(withPhoto[0]);
    endTransitions();
    EXPECT_FALSE(page->presentedViewController());
}

TEST_F(TripPageActions, TheWeChatMessageCarriesTheTripAndACutDescription) {
    serve(tripJson(twoDays()));
    auto page = open(false);
    const std::string base = page->weixinDescription();
    EXPECT_EQ(base.rfind("2014.06.02 ", 0), 0u) << base;
    EXPECT_NE(base.find("Kyoto \u2022 Nara"), std::string::npos) << base;
    page->trip()->cities = {};
    // With no cities, this is the length of the part that is always there. Each case then adds
    // just enough letters to reach its total, which works only while the total is not below this
    // length: the subtraction is unsigned and would wrap.
    const size_t fixed = core::utf16Length(page->weixinDescription());
    struct Case {
        size_t total;  // UTF-16 units of the whole description
        size_t sent;
    };
    // Up to 1,024 units the text goes out whole; beyond that it is cut to 1,023. So 1,025 loses
    // two units, while 1,024 loses none.
    for (const Case c : {Case{1500, 1023}, Case{1025, 1023}, Case{1024, 1024}, Case{300, 300}}) {
        page->trip()->cities = {std::string(c.total - fixed, 'a')};
        EXPECT_EQ(core::utf16Length(page->weixinDescription()), c.sent) << c.total;
    }
    // A character outside the first plane is never cut in half.
    page->trip()->cities = {std::string(1022 - fixed, 'a') + "\U0001F5FB\U0001F5FB"};
    // The text has 1,022 plain units and then two characters of two units each, 1,026 in all, so
    // it is cut. The first pair takes units 1,023 and 1,024, and a cut after 1,023 would keep half
    // of it.
    EXPECT_EQ(core::utf16Length(page->weixinDescription()), 1022u)
        << "the pair would be split at 1,023: it is left out whole";

    outside::WeChatApp::setInstalled(true);
    ASSERT_TRUE(outside::WXApi::registerApp("wxtrippage"));
    // Scene 1 is the timeline, as the sent message confirms below.
    page->weixinScene = 1;
    page->sendViaWeixin(gfx::Image(40, 40));
    auto sent = outside::WeChatApp::sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scene, outside::WXSceneTimeline);
    EXPECT_EQ(sent[0].message.title, "Three days in Kyoto");
    ASSERT_TRUE(sent[0].message.mediaObject);
    EXPECT_NE(sent[0].message.mediaObject->webpageUrl.find("/trips/42/"), std::string::npos);
    EXPECT_FALSE(sent[0].message.thumbData.empty());

    outside::WeChatApp::setInstalled(false);
    page->sendViaWeixin(std::nullopt);
    // The count is still 1 from the message before: with the app gone nothing is sent, and the
    // user gets an alert instead.
    EXPECT_EQ(outside::WeChatApp::sentMessages().size(), 1u);
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message.value_or(""), core::localized("NO_WEIXIN_INSTALLED"));
}

}  // namespace

namespace {

TEST_F(TripPageActions, TheBannerOpensItsPageAndClosesForGood) {
    Json trip = tripJson(twoDays());
    // The banner's picture cannot be loaded, and the banner must still appear and open its page.
    trip["top_ad"] = {{"html_url", "http://ads.invalid/kyoto"}, {"image_url", unreachableImage("ad.png")}};
    serve(trip);
    auto page = open(false);
    ASSERT_TRUE(page->bannerView);
    // The table's content is pushed down by 49 to make room for the banner; closing it has to
    // bring this back to 0, or a gap would stay at the top.
    EXPECT_DOUBLE_EQ(page->table->contentInset().top, 49);
    ASSERT_TRUE(ui::sim::tap(page->bannerView->bannerButton()));
    endTransitions();
    auto web = std::dynamic_pointer_cast<KeptScreen>(nav->topViewController());
    ASSERT_TRUE(web) << "the web page, by name";
    EXPECT_EQ(web->values["url"].get<std::string>(), "http://ads.invalid/kyoto");
    nav->popViewControllerAnimated(false);
    endTransitions();

    auto close = page->bannerView->closeButton();
    ASSERT_TRUE(ui::sim::tap(close));
    EXPECT_FALSE(page->bannerView);
    // Closing drops the banner's data along with its view. That is why a later modelDidLoad() has
    // nothing to build a banner from.
    EXPECT_FALSE(page->banner());
    EXPECT_DOUBLE_EQ(page->table->contentInset().top, 0);
    auto events = outside::Analytics::events("关闭旅程广告");
    ASSERT_EQ(events.size(), 1u);
    // The label is the trip's id followed directly by its name, with no separator: 42 and "Three
    // days in Kyoto".
    EXPECT_EQ(events[0].label, "42Three days in Kyoto");
    // A later render makes no second banner.
    page->modelDidLoad();
    EXPECT_FALSE(page->bannerView);
}

// The same page can be pushed or presented, and its back button has to tell the two apart. Pushed,
// it reports the class name of the screen below it; presented, it has to dismiss itself and leave
// the navigation stack underneath as it was.
TEST_F(TripPageActions, TheEnterEventNamesTheScreenBelowAndAModalPageDismissesItself) {
    serve(tripJson(twoDays()));
    auto page = open(false);
    auto entered = outside::Analytics::events("阅读旅程");
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.back().label, "TripPageKept10");

    auto modal = OstraTripViewController::initWithDefaultView();
    modal->setTripId(kTripId);
    modal->presentModalByViewController(page);
    endTransitions();
    EXPECT_TRUE(modal->isModal());
    ASSERT_TRUE(page->presentedViewController());
    // The page is not presented bare: it is the first child of a container, so the presented
    // controller itself is not the page.
    EXPECT_EQ(page->presentedViewController()->childViewControllers().front(), modal);
    ASSERT_TRUE(ui::sim::tap(modal->tripbarBackButton));
    endTransitions();
    EXPECT_FALSE(modal->isModal());
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_EQ(nav->topViewController(), page) << "the page under it stays";
}

}  // namespace

namespace {

TEST_F(TripPageActions, RemovingLeavesThePageOnlyWhenItsOwnTripIsGone) {
    serve(tripJson(twoDays()));
    signIn(kOwnerId);
    auto page = open(false);
    int asked = 0;
    // Removal is handed to this hook, which here only counts and checks the trip. Nothing is
    // removed, so the test decides by its own notifications how the attempt ends.
    OstraServicesHooks::shared().removeTrip = [&](const std::shared_ptr<OstraTrip>& trip) {
        ++asked;
        EXPECT_EQ(trip, page->trip());
    };
    auto post = [](const char* name, uint64_t id) {
        // The id under "filterkey" is how a listener tells its own trip from others. The queue is
        // drained afterwards so that the listeners have run before the next check.
        core::NotificationCenter::defaultCenter()->post(name, nullptr, core::UserInfo{{"filterkey", id}});
        rltest::drain();
    };
    page->promptRemove();
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    auto prompt = ui::AlertView::visibleAlerts().back();
    EXPECT_EQ(prompt->message.value_or(""), core::localized("REMOVE_TRIP_PROMPT"));
    ASSERT_TRUE(prompt->tapButtonWithTitle(core::localized("CONFIRM")));
    rltest::drain();
    EXPECT_EQ(asked, 1);

    // Neither of these two may close the page: the first is about this trip but reports a failure,
    // the second reports a success but for another id.
    post(V_REMOVE_TRAVEL_FAILED, kTripId);
    post(V_REMOVE_TRAVEL_SUCCEED, kTripId + 1);  // another trip's page would go, not this one
    endTransitions();
    EXPECT_EQ(nav->topViewController(), page);
    // A second try registers the same listeners again; its success pops the page.
    page->remove();
    // Calling remove() directly goes past the prompt and asks the hook a second time.
    EXPECT_EQ(asked, 2);
    post(V_REMOVE_TRAVEL_SUCCEED, kTripId);
    endTransitions();
    EXPECT_NE(nav->topViewController(), page);
}

// Ends the trip by calling the page directly, without sheet or prompt and without a current trip
// set by the test.
TEST_F(TripPageActions, AnEndedTripKeepsItsPageWithItsEndDate) {
    Json trip = tripJson(twoDays());
    trip.erase("date_complete");
    serve(trip);
    // The answer holds an id, a name and a mileage but no date, so the end date the page shows
    // afterwards does not come from it.
    api.on("POST", "/trips/end/", Reply::json({{"id", kTripId}, {"name", "Three days in Kyoto"}, {"mileage", 12}}));
    signIn(kOwnerId);
    auto page = open(false);
    ASSERT_FALSE(page->ongoingTag->isHidden());
    page->endTrip();
    // The end date is what the wait goes by; the hidden tag and the toast are read after it, and
    // the page itself must stay on top.
    ASSERT_TRUE(rltest::runUntil([&] { return page->trip()->endDate.has_value(); }));
    EXPECT_TRUE(page->ongoingTag->isHidden());
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("INFO_TRIP_END"));
    EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
