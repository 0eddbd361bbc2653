// The Weibo share screen of trips and waypoints: the ask for photos, the
// "share_to" pair, the chosen photos' ids, the photo grid, the OK button,
// the text of a text waypoint, the delegate's answer and the link settings
// asked at each appearance.
#include "app/net/OstraHTTPAccessor.h"
#include "app/notification/OstraShareTripViewController.h"
#include "app/widgets/OstraShareTripViewControllerDelegate.h"
#include "platform/core/Bundle.h"
#include "tests/app/notification/SharingStage.h"

namespace sharingtest {
namespace {

// Drives the Weibo share screen through its own buttons and checks the form that reaches the
// fixture server, then what the delegate, the navigation stack and the text view show. A test
// signs a user in and registers the server's answers before the action that asks for them. open()
// pushes the screen and waits for its link check, since the answer changes the toggles; after that
// a test may set toggles or photos and tap OK. RecordingDelegate keeps the answers in order, so a
// test can run the loop until one has arrived.
class RecordingDelegate : public OstraShareTripViewControllerDelegate {
public:
    void shareTripViewControllerFinishedShare(ui::ViewController&, bool success, unsigned count) override {
        answers.push_back({success, count});
    }
    std::vector<std::pair<bool, unsigned>> answers;
};

class ShareTripScreen : public SharingStage {
protected:
    std::shared_ptr<OstraShareTripViewController> open(const std::shared_ptr<OstraTrip>& t,
                                                       const std::shared_ptr<OstraWaypoint>& w, const Json& links) {
        // Registered before the push because the appearance itself asks for it. These links are
        // the server's view, apart from the settings signIn() gave the user.
        api.on("GET", "/accounts/check_sync/", Reply::json(links));
        auto screen = OstraShareTripViewController::initWithDefaultView();
        if (t) screen->setTrip(t);
        if (w) screen->setWaypoint(w);
        EXPECT_TRUE(nav->pushViewController(screen, false));
        EXPECT_TRUE(waitForRequests("/accounts/check_sync/"));
        rltest::advance(0.5);
        // With a network linked, this waits until the answer has selected a toggle. With none
        // linked no selection would come, so the second half ends the wait at once.
        EXPECT_TRUE(rltest::runUntil([&] { return screen->toggles.selectedCount() > 0 || !anyLinked(links); }));
        window->layoutIfNeeded();
        return screen;
    }
    static bool anyLinked(const Json& links) {
        return core::boolValue(links, "sina") || core::boolValue(links, "tencent");
    }
    // Sets both toggles outright, whatever the link answer selected, then has updateOk() work out
    // the OK button again from the new choice.
    void selectOnly(const std::shared_ptr<OstraShareTripViewController>& screen, bool sina, bool tencent) {
        screen->toggles.sinaButton->setSelected(sina);
        screen->toggles.tencentButton->setSelected(tencent);
        screen->toggles.updateOk();
    }
    // Thirteen points, and the tests pick them by position: index 0 is photo 11, 1 is the text, 2
    // is the photo with id 0, and 3 to 12 are photos 13 to 22.
    std::shared_ptr<OstraTrip> photoTrip() {
        auto t = trip(31, Json{{"name", "Coast"}});
        t->points.push_back(waypoint(31, 11, "", "http://img.example/11.jpg"));
        t->points.push_back(waypoint(31, 12, "A note"));
        t->points.push_back(waypoint(31, 0, "", "http://img.example/new.jpg"));
        for (uint64_t id = 13; id < 23; ++id)
            t->points.push_back(waypoint(31, id, "", "http://img.example/" + std::to_string(id) + ".jpg"));
        return t;
    }
};

// The trip has no points, so OK raises the question first. Its cancel button means "share without
// photos": the request still goes out and the screen pops back to root.
TEST_F(ShareTripScreen, ATripWithoutPhotosAsksFirstAndNoThanksSendsNone) {
    signIn(Json{{"sina", true}});
    api.on("POST", "/accounts/share_to_sns/trip/", Reply::json({{"ok", true}}));
    auto screen = open(trip(31, Json{{"name", "Coast"}}), nullptr, Json{{"sina", true}, {"tencent", false}});
    EXPECT_EQ(screen->ostraTitle(), core::localized("SHARE") + " “Coast”");
    renderWindow("share-trip.png");
    tap(screen->toggles.okButton);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, std::optional<std::string>(core::localized("ASK_FOR_PICK_PHOTOS")));
    // Checked while the alert is still up; after the cancel tap a request is expected.
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/trip/"), 0u);
    alert->tapButtonAtIndex(alert->cancelButtonIndex);
    ASSERT_TRUE(waitForRequests("/accounts/share_to_sns/trip/"));
    auto sent = api.requestsTo("/accounts/share_to_sns/trip/")[0];
    // The field is sent but empty, which differs from a field left out.
    EXPECT_EQ(sent.formValue("waypoints"), std::optional<std::string>(""));
    EXPECT_EQ(sent.formValue("trip_id"), std::optional<std::string>("31"));
    EXPECT_EQ(sent.formValue("share_to"), std::optional<std::string>("sina,"));
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == root; }));
    EXPECT_EQ(outside::Analytics::events("分享旅程").size(), 1u);
}

// shareTo is the expected form value: two places around one comma, sina first. A network not
// chosen leaves its place empty, so tencent alone gives ",tencent".
struct PairCase {
    bool sina, tencent;
    const char* shareTo;
};

class SharePair : public ShareTripScreen, public ::testing::WithParamInterface<PairCase> {};

TEST_P(SharePair, BothEntriesAreAlwaysThere) {
    const auto& c = GetParam();
    signIn(Json{{"sina", true}, {"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/trip/", Reply::json({{"ok", true}}));
    auto t = photoTrip();
    auto screen = open(t, nullptr, Json{{"sina", true}, {"tencent", true}});
    selectOnly(screen, c.sina, c.tencent);
    // The photo with server id 0 is not uploaded yet: it is left out.
    screen->waypointsSelected({t->points[0], t->points[2], t->points[3]});
    // Photos are already chosen, so this tap sends straight away instead of raising the question.
    ASSERT_TRUE(ui::sim::tap(screen->toggles.okButton));
    ASSERT_TRUE(waitForRequests("/accounts/share_to_sns/trip/"));
    auto sent = api.requestsTo("/accounts/share_to_sns/trip/")[0];
    EXPECT_EQ(sent.formValue("share_to"), std::optional<std::string>(c.shareTo));
    // Points 0, 2 and 3 carry the ids 11, 0 and 13; without the 0 the list is "11,13", in the
    // order given.
    EXPECT_EQ(sent.formValue("waypoints"), std::optional<std::string>("11,13"));
}

// The last argument names the cases Sina, Tencent and SinaTencent. GoogleTest needs unique,
// non-empty names, so a case with neither network would need another naming rule.
INSTANTIATE_TEST_SUITE_P(Choices, SharePair,
                         ::testing::Values(PairCase{true, false, "sina,"}, PairCase{false, true, ",tencent"},
                                           PairCase{true, true, "sina,tencent"}),
                         [](const auto& info) { return std::string(info.param.sina ? "Sina" : "") +
                                                       (info.param.tencent ? "Tencent" : ""); });

TEST_F(ShareTripScreen, TheGridShowsPhotoWaypointsOnlyAndRefusesAnEleventh) {
    auto t = photoTrip();
    auto grid = OstraSelectSharePhotoViewController::initWithDefaultView();
    grid->setWaypoints(std::vector<std::shared_ptr<OstraWaypoint>>(t->points.begin(), t->points.end()),
                       {t->points[3]});
    ASSERT_EQ(grid->imageCount(), 12);  // the text waypoint is not there
    EXPECT_EQ(grid->pointsWithPhoto[0]->remoteId, 11u);
    EXPECT_EQ(grid->pointsWithPhoto[1]->remoteId, 0u);
    // A row holds three photos, so row 0, column 2 is the third photo: 11, 0, 13.
    EXPECT_TRUE(grid->isImageSelected(0, 2));  // waypoint 13, the earlier choice
    EXPECT_EQ(grid->imagesOrUrlsForRow(3).size(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::string>(grid->imagesOrUrlsForRow(0)[0]));
    // Waypoint 13 at index 2 is selected beforehand, and selecting it again adds nothing. The
    // tenth place is therefore taken at i = 9, and 10 and 11 are refused; row 3, column 2 is index
    // 11.
    for (int i = 0; i < 12; ++i) grid->setImageSelected(true, i / 3, i % 3);
    EXPECT_EQ(grid->selectedIndex().size(), 10u);
    EXPECT_FALSE(grid->isImageSelected(3, 2));
}

TEST_F(ShareTripScreen, OkStaysOffWithoutANetwork) {
    signIn();
    auto screen = open(trip(31), nullptr, Json{{"sina", false}, {"tencent", false}});
    EXPECT_FALSE(screen->toggles.okButton->isEnabled());
}

TEST_F(ShareTripScreen, ATextWaypointPraisesItsTripAndTellsTheDelegate) {
    signIn(Json{{"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/waypoint/", Reply::json({{"ok", true}}));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto w = waypoint(31, 502, "Great view");
    auto screen = open(nullptr, w, Json{{"sina", false}, {"tencent", true}});
    screen->delegate = delegate;
    // No trip is given to the screen here; the stage sets the waypoint's travelName to “Coast”,
    // the name this text shows.
    EXPECT_EQ(screen->textView->text(), "A great moment from the trip “Coast”!");
    tap(screen->toggles.okButton);
    EXPECT_FALSE(ui::AlertView::frontAlert());  // a waypoint never asks for photos
    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->answers.empty(); }));
    EXPECT_EQ(delegate->answers[0], (std::pair<bool, unsigned>{true, 1}));
    EXPECT_EQ(api.requestsTo("/accounts/share_to_sns/waypoint/")[0].formValue("waypoint_id"),
              std::optional<std::string>("502"));
}

// After a 500 the delegate hears false with a count of 0, and the screen stays on top with the
// user's own words, ready for another try.
TEST_F(ShareTripScreen, AFailedShareTellsTheDelegateAndKeepsTheText) {
    signIn(Json{{"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/waypoint/", Reply::json({{"prompt", "Try later"}}, 500));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto screen = open(nullptr, waypoint(31, 502, "", "http://img.example/p.jpg"), Json{{"tencent", true}});
    screen->delegate = delegate;
    screen->textView->setText("Mine");
    ASSERT_TRUE(ui::sim::tap(screen->toggles.okButton));
    ASSERT_TRUE(rltest::runUntil([&] { return !delegate->answers.empty(); }));
    EXPECT_EQ(delegate->answers[0], (std::pair<bool, unsigned>{false, 0}));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->textView->text(), "Mine");
}

TEST_F(ShareTripScreen, AFailedLinkCheckKeepsTheHeldSettings) {
    auto user = signIn(Json{{"sina", true}, {"tencent", false}});
    api.on("GET", "/accounts/check_sync/", Reply::json({{"prompt", "down"}}, 500));
    // Pushed by hand, as open() would register a good answer and wait for toggles.
    auto screen = OstraShareTripViewController::initWithDefaultView();
    screen->setTrip(trip(31));
    ASSERT_TRUE(nav->pushViewController(screen, false));
    ASSERT_TRUE(waitForRequests("/accounts/check_sync/"));
    // The screen's request stays listed until its failure was handed over.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->accessor()->transportRequests().empty(); }, 10, "the failure"));
    // Time for a late write to the settings to show up before they are compared.
    rltest::advance(1);
    EXPECT_EQ(user->snsSetting, (Json{{"sina", true}, {"tencent", false}}));
}

}  // namespace
}  // namespace sharingtest
