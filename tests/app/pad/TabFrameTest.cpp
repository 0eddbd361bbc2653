// The tablet's root tab frame: its bar, the tab policy by sign-in state, the
// local-trip progress, sign-out, pushes and links.
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "app/model/OstraTrip.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadTripEditViewController.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "app/pad/RLPadUserViewController.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ReplyGate.h"

namespace {

using padtest::PadTest;

// Exercises the tablet's root with its tab bar: which page a touch opens, when the sign-in panel
// comes instead, how download progress shows on the local-trip button, and where pushes lead. Two
// indices run through the tests: the root's selectedIndex is the page on view, the bar's is the
// highlighted button, and they part while a panel is open over another tab. Input comes as
// touches, posted notifications or push payloads; the loop is then drained or settled before the
// state is read. The root is started for each test, and again for each language where titles are
// checked.
class TabFrameTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        startRoot();
    }
    // Gives an empty string when the button has no attributed title, which is the case when no
    // progress is shown on it.
    std::string titleOf(int tab) const {
        auto title = bar()->items[static_cast<size_t>(tab)]->currentAttributedTitle();
        return title ? gfx::plainText(*title) : std::string();
    }
    // Sends progress the way the frame listens for it, through the default notification center,
    // and drains the loop so the button is up to date on return.
    void postProgress(const Json& progress) {
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_LOCAL_TRIP_DOWNLOAD_PROGRESS, nullptr,
                                                        core::UserInfo{{"progress", progress}});
        rltest::drain();
    }
};

TEST_F(TabFrameTest, TheFrameStartsOnTheFirstTabWithItsFiveButtons) {
    ASSERT_TRUE(root);
    auto b = bar();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->itemCount(), 5);
    // The order fixes the tab numbers used throughout: 2 is the user tab, 3 the local trip and 4
    // the settings.
    const char* labels[] = {"trips", "products", "user", "local trip", "settings"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b->items[static_cast<size_t>(i)]->accessibilityLabel, labels[i]);
    EXPECT_EQ(root->selectedIndex, 0);
    EXPECT_EQ(b->selectedIndex, 0);
    ASSERT_EQ(root->childViewControllers().size(), 5u);
    EXPECT_EQ(root->childViewControllers()[2]->title(), pad::kUserTabTitle);
    auto first = root->selectedViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->view()->superview(), root->tabContainerView.lock()) << "added without a transition";
    EXPECT_EQ(first->view()->frame(), root->tabContainerView.lock()->bounds());
    // The page (a grid that scrolls) lies below the status bar: nothing of
    // it passes under the clock.
    const auto page = first->view()->convertRectToView(first->view()->bounds(), nullptr);
    EXPECT_GE(page.minY(), ui::Application::sharedApplication()->statusBarFrame().maxY());
    EXPECT_EQ(page.maxY(), 768);
    EXPECT_EQ(root->view()->bounds(), ui::Rect(0, 0, 1024, 768));
    // -220 + 320 = 100: the closed panel's right edge meets the right edge of the bar, which is
    // 100 wide.
    EXPECT_EQ(root->leftPanelHiddenFrame, ui::Rect(-220, 0, 320, 768)) << "under the bar";
    EXPECT_EQ(root->settingsButton.lock(), b->items[4]);

    // A freshly loaded bar has nothing selected.
    auto fresh = std::make_shared<RLPadRootTabBar>(ui::Rect(0, 0, 100, 768));
    fresh->addSubview(ui::Button::create(ui::Rect(0, 0, 100, 96)));
    // Called by hand because this bar is built in code and no storyboard wakes it.
    fresh->awakeFromNib();
    EXPECT_EQ(fresh->selectedIndex, -1);
}

TEST_F(TabFrameTest, TouchingTheShownTabAgainTellsItsContentOnly) {
    auto first = std::dynamic_pointer_cast<padtest::HotTripsStandIn>(root->selectedViewController());
    ASSERT_TRUE(first);
    touchTab(0);
    EXPECT_EQ(first->shown, 1);
    EXPECT_EQ(root->selectedIndex, 0);
}

TEST_F(TabFrameTest, SignedOutTheUserTabsOpenTheSignInPanelAndTouchingAgainClosesIt) {
    // These three tabs need a user. The loop leaves the frame as it found it, closed and on tab 0,
    // so the next tab starts from the same state.
    for (int tab : {2, 3, 4}) {
        SCOPED_TRACE(tab);
        touchTab(tab);
        EXPECT_TRUE(root->isLeftPanelShown());
        EXPECT_EQ(bar()->selectedIndex, tab) << "the touched tab stays highlighted";
        EXPECT_EQ(root->selectedIndex, 0);
        auto content = root->leftPanelContentViewController.lock();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->title(), pad::kSegueAuth);
        touchTab(tab);
        settle();
        EXPECT_FALSE(root->isLeftPanelShown());
        EXPECT_EQ(bar()->selectedIndex, 0) << "the shown tab's highlight is back";
        EXPECT_EQ(root->selectedIndex, 0);
    }
}

TEST_F(TabFrameTest, SignedOutTheFirstTwoTabsCloseThePanelAndOpen) {
    touchTab(2);
    ASSERT_TRUE(root->isLeftPanelShown());
    // The first two tabs need no sign-in, so a touch on one both closes the panel and changes the
    // page.
    touchTab(1);
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    EXPECT_EQ(root->selectedIndex, 1);
    EXPECT_EQ(bar()->selectedIndex, 1);
    touchTab(3);
    // No settle() stands between this touch and the one before, so the panel is told to close
    // right after it was told to open.
    touchTab(0);
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    EXPECT_EQ(root->selectedIndex, 0);
}

TEST_F(TabFrameTest, TheCoverClosesThePanelAndRestoresTheHighlight) {
    // Opened from the settings tab, so the highlight has to travel back from 4 to 0 when the cover
    // is tapped.
    touchTab(4);
    auto cover = root->coverView();
    ASSERT_TRUE(cover);
    // The uncovered strip right of the panel.
    ASSERT_TRUE(ui::sim::tap(cover, ui::Point{cover->bounds().width() - 20, cover->bounds().height() / 2}));
    settle();
    EXPECT_FALSE(root->isLeftPanelShown());
    EXPECT_EQ(bar()->selectedIndex, 0);
}

TEST_F(TabFrameTest, SignedInTheLocalTripAndSettingsTabsKeepTheShownTab) {
    signIn();
    touchTab(2);
    EXPECT_EQ(root->selectedIndex, 2);
    EXPECT_FALSE(root->isLeftPanelShown());

    // With a user signed in this tab opens the account sheet over the page on view; both indices
    // stay on 2.
    touchTab(4);
    EXPECT_EQ(root->selectedIndex, 2);
    EXPECT_EQ(bar()->selectedIndex, 2);
    auto sheet = root->signOutSheet;
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->destructiveButtonIndex, 0);
    EXPECT_EQ(sheet->cancelButtonIndex, 1);
    // Index 1 is the cancel button, as checked just above; index 0 would sign the user out.
    sheet->dismissWithClickedButtonIndex(1, false);
    rltest::drain();
    EXPECT_TRUE(RLAuthService::shared()->isSignedIn()) << "cancel keeps the user";

    touchTab(3);
    settle(1);
    EXPECT_EQ(root->selectedIndex, 2);
    EXPECT_EQ(bar()->selectedIndex, 2);
    // Without a current trip: the new-trip panel, laid over the root.
    EXPECT_FALSE(root->presentedViewController());
    // The panel is looked for among the root's children, since it is embedded and not presented.
    std::shared_ptr<RLPadTripCreateViewController> panel;
    for (const auto& child : root->childViewControllers())
        if (auto made = std::dynamic_pointer_cast<RLPadTripCreateViewController>(child)) panel = made;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->view()->superview(), root->view());
}

TEST_F(TabFrameTest, TheLocalTripTabWaitsForATripStillDownloading) {
    signIn();
    auto defaults = core::UserDefaults::standardUserDefaults();
    // A stored trip id and name are enough for the model to report a sync in progress; the
    // assertion confirms this before the tab is touched, and no download has to run.
    defaults->setObject(Json(42), DEFAULTS_SYNC_TRIP_ID);
    defaults->setObject(Json("Lisbon"), DEFAULTS_SYNC_TRIP_NAME);
    ASSERT_TRUE(OstraModel::sharedInstance()->isSyncingCurrentTrip());
    const size_t toasts = ui::Toast::history().size();
    touchTab(3);
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    // The toast names the trip being waited for, so the stored name has to appear in its text.
    EXPECT_NE(ui::Toast::history().back()->text().find("Lisbon"), std::string::npos);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(TabFrameTest, WithACurrentTripTheLocalTripTabPresentsTheEditor) {
    signIn();
    auto trip = std::make_shared<OstraTrip>();
    trip->setName("Current");
    // Set before the touch, because the tab chooses between the editor and the new-trip panel by
    // whether there is a current trip.
    OstraModel::sharedInstance()->setCurrentTripInfo(trip);
    touchTab(3);
    settle(1);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(presented);
    auto editor = std::dynamic_pointer_cast<RLPadTripEditViewController>(pad::topOf(presented));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->trip(), trip);
    // The shared center takes listeners by raw pointer and outlives this test, so the editor is
    // removed before it is destroyed.
    OstraNotificationCenter::sharedInstance()->removeListener(editor.get());
}

TEST_F(TabFrameTest, SigningOutGoesBackToTheFirstTab) {
    signIn();
    touchTab(2);
    ASSERT_EQ(root->selectedIndex, 2);
    touchTab(4);
    ASSERT_TRUE(root->signOutSheet);
    // Index 0 is the sheet's destructive button. Signing out takes effect at once, while the
    // return to the first tab follows after a delay that settle() covers.
    root->signOutSheet->dismissWithClickedButtonIndex(0, false);
    rltest::drain();
    EXPECT_FALSE(RLAuthService::shared()->isSignedIn());
    EXPECT_EQ(root->selectedIndex, 2) << "the first tab comes a quarter second later";
    settle();
    EXPECT_EQ(root->selectedIndex, 0);
    EXPECT_EQ(bar()->selectedIndex, 0);
    EXPECT_FALSE(root->isLeftPanelShown()) << "a chosen sign-out asks for no sign-in";
}

TEST_F(TabFrameTest, TheSignInRequestOpensThePanelOrTheSignOutSheet) {
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_SHOW);
    rltest::drain();
    EXPECT_TRUE(root->isLeftPanelShown());
    // The request did not come from a touch, yet the settings tab is highlighted for as long as
    // the panel is open.
    EXPECT_EQ(bar()->selectedIndex, 4);
    // The panel is closed before signing in, so the second request starts from a closed panel and
    // its result is not mistaken for the first one's.
    root->hideAuthView();
    settle();
    signIn();
    // The same notification now meets a signed-in user and brings the sign-out sheet in place of
    // the panel.
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_SHOW);
    rltest::drain();
    EXPECT_FALSE(root->isLeftPanelShown());
    ASSERT_TRUE(root->signOutSheet);
    EXPECT_TRUE(root->signOutSheet->isVisible());
}

TEST_F(TabFrameTest, TheLocalTripButtonShowsTheDownloadProgress) {
    auto edit = bar()->editButton();
    ASSERT_TRUE(edit);
    struct Case {
        Json progress;
        std::string title;
        const char* image;  // nullptr: left as it was
    };
    // Progress arrives as loose JSON, so numbers, numeric strings and values out of range all have
    // to work. Fractions are cut and not rounded: 57.9 gives 57%. Values below the range and
    // not-a-number count as 0, and 250 counts as finished, which shows the done picture and no
    // title.
    const Case cases[] = {
        {0, "0%", RLPadRootTabBar::kSyncImage},
        {57, "57%", nullptr},
        {57.9, "57%", nullptr},
        {"33", "33%", nullptr},
        {-5, "0%", RLPadRootTabBar::kSyncImage},  // clamped, not wrapped round
        {250, "", RLPadRootTabBar::kSyncDoneImage},
        {std::numeric_limits<double>::quiet_NaN(), "0%", RLPadRootTabBar::kSyncImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress.dump());
        // The picture is cleared before each case, so a null expectation proves that the case left
        // the picture alone.
        edit->setImage(nullptr);
        postProgress(c.progress);
        EXPECT_EQ(titleOf(RLPadRootTabBar::kEditButtonIndex), c.title);
        if (c.image)
            EXPECT_EQ(edit->imageForState(ui::ControlStateNormal), ui::imageNamed(c.image));
        else
            EXPECT_FALSE(edit->imageForState(ui::ControlStateNormal));
        // Lets a finished case run to its end; otherwise its delayed change of picture could fall
        // into the next case.
        settle(1);
    }
    auto title = edit->attributedTitleForState(ui::ControlStateNormal);
    postProgress(57);
    title = edit->attributedTitleForState(ui::ControlStateNormal);
    ASSERT_TRUE(title);
    // The title has two runs, the digits at 16 points and the percent sign at 10.
    ASSERT_EQ(title->size(), 2u);
    EXPECT_EQ((*title)[0].font->pointSize(), 16);
    EXPECT_EQ((*title)[1].text, "%");
    EXPECT_EQ((*title)[1].font->pointSize(), 10) << "a smaller percent sign";
}

// The download's share on the local-trip button shows whole: under the
// ring, where the tab's name stands, never over the ring's picture.
::testing::AssertionResult shareShowsWhole(const std::shared_ptr<ui::Button>& edit, const std::string& share) {
    // The frames compared below are current only after layout, which a new title may have left
    // pending.
    edit->layoutIfNeeded();
    const auto title = edit->attributedTitleForState(ui::ControlStateNormal);
    if (!title) return ::testing::AssertionFailure() << "no share shown";
    if (gfx::plainText(*title) != share) return ::testing::AssertionFailure() << "shows " << gfx::plainText(*title);
    // Label and ring are both placed inside the button, so their frames can be compared with each
    // other and with its bounds directly.
    const auto label = edit->titleLabel()->frame();
    const auto ring = edit->imageView()->frame();
    // Measures the share on a single clipped line; a label smaller than that in either direction
    // would cut the text.
    const auto needed =
        gfx::TextMeasurer::current().sizeOfText(*title, *edit->titleLabel()->font(), {0, 0}, gfx::LineBreakMode::Clip, 1);
    if (label.minY() < ring.maxY())
        return ::testing::AssertionFailure() << share << " at y " << label.minY() << " over the ring down to " << ring.maxY();
    if (label.width() < needed.width || label.height() < needed.height)
        return ::testing::AssertionFailure() << share << " needs " << needed.width << " x " << needed.height << ", has "
                                             << label.width() << " x " << label.height();
    const auto button = edit->bounds();
    if (label.minX() < button.minX() || label.maxX() > button.maxX() || label.maxY() > button.maxY()) return ::testing::AssertionFailure() << share << " runs out of its button";
    return ::testing::AssertionSuccess();
}

TEST_F(TabFrameTest, TheDownloadsShareShowsWholeUnderTheRingAtEveryShareInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before startRoot(), so that the new frame is built with titles in this language.
        core::setPreferredLanguages({language});
        startRoot();
        auto edit = bar()->editButton();
        ASSERT_TRUE(edit);
        // Covers one and two digits, both ends of each length among them. 100 is left out because
        // a finished download shows no share and is checked after the loop.
        for (int share : {0, 1, 9, 10, 55, 85, 99}) {
            postProgress(share);
            settle(0.3);
            EXPECT_TRUE(shareShowsWhole(edit, std::to_string(share) + "%"));
        }
        renderPng(bar(), std::string("pad_tab_share_") + language + ".png");
        // The end: the done ring, then the button's own name under its picture.
        postProgress(100);
        settle(1);
        EXPECT_FALSE(edit->attributedTitleForState(ui::ControlStateNormal));
        EXPECT_EQ(edit->titleLabel()->text(), core::localized("PAD_TAB_LOCAL_TRIP"));
        EXPECT_GE(edit->titleLabel()->frame().minY(), edit->imageView()->frame().maxY());
    }
    // The preferred language is shared by the whole process, so English is put back for the tests
    // that follow.
    core::setPreferredLanguages({"en"});
}

// As the user meets it: signed in from the side panel, "Download" on the
// question about the unfinished trip; each photo that arrives moves the
// share, which shows whole at every step.
TEST_F(TabFrameTest, ATripDownloadedAfterSignInShowsItsShareWholeOnTheTab) {
    const auto jpeg = *gfx::Image::fromColor({0.2, 0.5, 0.9, 1}, 40, 30).jpegData(0.8);
    constexpr int kPhotos = 3;
    Json photos = Json::array();
    // Each photo's reply waits at a gate of its own, which lets the test hold the download between
    // two photos. The unique_ptr keeps a gate at its address while the vector grows.
    std::vector<std::unique_ptr<rltest::ReplyGate>> gates;
    for (int id = 1; id <= kPhotos; ++id) {
        const std::string path = "/p/" + std::to_string(id) + ".jpg";
        // The dates lie one minute apart, so the photos have distinct times in ascending order.
        photos.push_back({{"id", id}, {"photo", api.url(path)}, {"date_added", 1400000000 + id * 60}});
        gates.push_back(std::make_unique<rltest::ReplyGate>());
        api.on("GET", path, gates.back()->holding(Reply::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg")));
    }
    api.on("POST", "/accounts/login/", Reply::json(padtest::userJson(9, "demo", 5)));
    api.on("GET", "/accounts/trips/resumable/", Reply::json({{"trip_id", 900}, {"name", "Lakes"}}));
    // The request without an id yields just the offer, an id and a name; the trip's contents come
    // from this second address after the user accepts.
    api.on("GET", "/accounts/trips/resumable/900/",
           Reply::json({{"waypoints",
                         {{"id", 900},
                          {"name", "Lakes"},
                          {"days", Json::array({{{"day", 1}, {"date", "2014-05-06"}, {"waypoints", photos}}})}}},
                        {"flights", {{"items", Json::array()}}},
                        {"hotels", {{"items", Json::array()}}},
                        {"trackpoints", {{"trackpoints", Json::array()}}}}));
    touchTab(RLPadRootTabBarController::kUserTab);
    settle();
    auto panel = std::dynamic_pointer_cast<RLPadNavigationController>(root->leftPanelContentViewController.lock());
    ASSERT_TRUE(panel);
    auto signIn = std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(panel));
    ASSERT_TRUE(signIn);
    signIn->usernameTextField.lock()->setText("demo");
    signIn->passwordTextField.lock()->setText("roamlight");
    ASSERT_TRUE(padtest::tapButton(signIn->view(), core::localized("SIGN_IN")));
    ASSERT_TRUE(rltest::runUntil([] { return RLAuthService::shared()->isSignedIn(); }, 10, "signed in"));
    auto model = OstraModel::sharedInstance();
    // The request must have been made and none may be left in flight; either condition alone could
    // hold before the answer is in.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/accounts/trips/resumable/") >= 1 && model->accessor->transportRequests().empty(); },
        10, "the check answered"));
    // The question shows once the screen is free (its timer ticks each second).
    std::shared_ptr<ui::AlertView> question;
    // Advances the clock one second at a time until an alert appears, and gives up after 20 so
    // that a missing question fails the assertion below instead of hanging.
    for (int tick = 0; tick < 20 && !question; ++tick) {
        rltest::advance(1);
        rltest::drain();
        for (const auto& alert : ui::AlertView::visibleAlerts()) question = alert;
    }
    ASSERT_TRUE(question) << "the unfinished trip is offered";
    // The button is found by its title and not by its position; -1 stays when no title matches.
    int download = -1;
    for (size_t i = 0; i < question->buttons().size(); ++i)
        if (question->buttonTitleAtIndex(static_cast<int>(i)) == core::localized("SYNC_TRIP_DOWNLOAD"))
            download = static_cast<int>(i);
    ASSERT_TRUE(padtest::tapAlertButton(question, download));
    auto edit = bar()->editButton();
    ASSERT_TRUE(edit);
    std::string seen;
    // With three photos the steps read 10%, 10 + 90 * 1 / 3 = 40% and 10 + 90 * 2 / 3 = 70%. The
    // fourth round leaves at once, because 100% is not shown as a share; its outcome is checked
    // after the loop.
    for (int opened = 0; opened <= kPhotos; ++opened) {
        // The share of the photos arrived so far, once the download waits for the next.
        const std::string expected = opened == 0 ? "10%" : std::to_string(10 + 90 * opened / kPhotos) + "%";
        if (opened == kPhotos) break;
        ASSERT_TRUE(rltest::runUntil([&] { return titleOf(RLPadRootTabBar::kEditButtonIndex) == expected; }, 20, expected))
            << "shows " << titleOf(RLPadRootTabBar::kEditButtonIndex);
        settle(0.3);
        EXPECT_TRUE(shareShowsWhole(edit, expected));
        seen += expected + " ";
        // Opened after the checks, so the share cannot move on while it is being measured.
        gates[static_cast<size_t>(opened)]->open();
    }
    ASSERT_TRUE(rltest::runUntil([&] { return !OstraModel::sharedInstance()->isSyncingCurrentTrip(); }, 20, "the end"));
    settle(1);
    EXPECT_FALSE(edit->attributedTitleForState(ui::ControlStateNormal)) << "after " << seen;
}

TEST_F(TabFrameTest, AFinishedDownloadShowsDoneThenTheEditImage) {
    auto edit = bar()->editButton();
    edit->layoutIfNeeded();
    // Frames taken before the first progress are the reference for the last checks, which expect
    // the button to return to exactly this layout.
    const auto restingTitle = edit->titleLabel()->frame();
    const auto restingImage = edit->imageView()->frame();
    for (int progress : {0, 57}) {
        postProgress(progress);
        settle(0.3);
    }
    postProgress(100);
    EXPECT_EQ(edit->imageForState(ui::ControlStateNormal), ui::imageNamed(RLPadRootTabBar::kSyncDoneImage));
    EXPECT_FALSE(edit->attributedTitleForState(ui::ControlStateNormal));
    // The done picture is still there after 0.4 and has given way after a further 0.2, so the
    // change falls between the two.
    settle(0.4);
    EXPECT_EQ(edit->imageForState(ui::ControlStateNormal), ui::imageNamed(RLPadRootTabBar::kSyncDoneImage));
    settle(0.2);
    EXPECT_EQ(edit->imageForState(ui::ControlStateNormal), ui::imageNamed(RLPadRootTabBar::kEditImage));
    // The button's own label and picture are back where they were.
    edit->layoutIfNeeded();
    EXPECT_EQ(edit->titleLabel()->text(), core::localized("PAD_TAB_LOCAL_TRIP"));
    EXPECT_EQ(edit->titleLabel()->frame(), restingTitle);
    EXPECT_EQ(edit->imageView()->frame(), restingImage);
}

TEST_F(TabFrameTest, PushesOpenTheirPagesOnTheOuterStack) {
    // A push without an id is read from the payload itself.
    root->setNotification(Json{{"user_id", 7}});
    settle(1);
    auto holder = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->user);
    EXPECT_EQ(holder->user->userId, 7u);

    // Clears the user page off the outer stack, so the page found on top next can only come from
    // the second push.
    nav->popToRootViewControllerAnimated(false);
    settle(1);
    root->setNotification(Json{{"trip_id", 12}});
    settle(1);
    auto trip = std::dynamic_pointer_cast<padtest::TripPageStandIn>(nav->topViewController());
    ASSERT_TRUE(trip);
    auto notification = trip->object<OstraNotificationInfo>("notification");
    ASSERT_TRUE(notification);
    ASSERT_TRUE(notification->tripInfo);
    EXPECT_EQ(notification->tripInfo->travelId, 12u);
}

TEST_F(TabFrameTest, AFailedPushFetchToastsAndOpensNothing) {
    // A push with an id is looked up on the server first. The lookup fails here, so the outer
    // stack keeps just its root page.
    api.on("GET", "/accounts/notifications/5/", Reply::json({{"prompt", "Gone"}}, 404));
    const size_t toasts = ui::Toast::history().size();
    root->setNotification(Json{{"id", 5}});
    ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }, 10, "the toast"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(TabFrameTest, APrivateMessagePushSignedOutSelectsTheUserTabWhichAsksForSignIn) {
    auto notification = std::make_shared<OstraNotificationInfo>();
    // This type, marked as individual and with a sender, leads to the private-message segue; the
    // assertion below confirms it before the notification is opened.
    notification->type = 16;
    notification->individualNotification = true;
    notification->fromUser = std::make_shared<OstraUserInfo>();
    notification->fromUser->userId = 9;
    ASSERT_EQ(notification->presentedSegueIdentifier(), std::optional<std::string>(OstraNotificationInfo::kSegueToUserPM));
    // Selecting the user tab while signed out opens the sign-in panel, so the page on view stays
    // at 0 and the user page is not given the message.
    root->openNotification(notification);
    settle();
    EXPECT_TRUE(root->isLeftPanelShown());
    EXPECT_EQ(root->selectedIndex, 0);
    auto page = std::dynamic_pointer_cast<RLPadUserViewController>(root->childViewControllerWithTitle(pad::kUserTabTitle));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->directAccessInfo) << "not handed on while signed out";
    EXPECT_FALSE(page->leftPanelContentViewController.lock()) << "no pane opens";
}

TEST_F(TabFrameTest, TheFrameAndItsSignInPanelDrawInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        startRoot();
        // A signed-out touch on the user tab opens the sign-in panel, so the picture drawn below
        // contains both the frame and the panel.
        touchTab(2);
        settle();
        const auto png = home.root() / (std::string("pad_frame_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // A coarse check that something was drawn; the layout itself is checked by the
        // measurements that follow.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        // Every tab title fits its button, the buttons fit the bar.
        for (const auto& item : bar()->items) {
            EXPECT_EQ(item->titleForState(ui::ControlStateNormal).has_value(), true);
            EXPECT_LE(item->frame().maxY(), bar()->bounds().height());
            auto label = item->titleLabel();
            // Measures the title as one line in the label's own font. A title wider than its
            // button would be cut or shrunk, and this differs by language.
            const double width = gfx::TextMeasurer::current().lineWidth(label->text(), *label->font());
            EXPECT_LE(width, item->bounds().width()) << label->text();
        }
        EXPECT_EQ(bar()->items[0]->titleForState(ui::ControlStateNormal), core::localized("PAD_TAB_TRIPS"));
        // The panel lies beside the bar, full height, the cover over the content only.
        auto panel = root->leftPanelEmbedView.lock();
        // Open, the panel starts at 100, the width of the bar; from its hidden place at -220 it
        // has moved by its own width of 320.
        EXPECT_EQ(panel->frame(), ui::Rect(100, 0, 320, 768));
        EXPECT_EQ(root->coverView()->frame(), root->view()->bounds());
        // The panel is closed before the next round replaces the root.
        root->hideAuthView();
        settle();
    }
    core::setPreferredLanguages({"en"});
}

TEST(ExternalEditAddress, TheNextPageJoinsTheQueryOrStartsIt) {
    struct Case {
        const char* link;
        const char* expected;
    };
    // A link that already has a query gets the next page joined with an ampersand, keeping its
    // token; one without gets a question mark. The user id 7 becomes the path /u/7/.
    const Case cases[] = {
        {"http://h/accounts/login/?token=ab", "http://h/accounts/login/?token=ab&next=/u/7/"},
        {"http://h/accounts/login/", "http://h/accounts/login/?next=/u/7/"},
    };
    for (const auto& c : cases) EXPECT_EQ(RLPadRootTabBarController::externalEditAddress(c.link, 7), c.expected);
}

}  // namespace
