// The phone root screen after a launch: its tab bar, the sign-in gates, the
// trip editor, the badges, the new-content mark, opening a notification
// (its GET goes through the older stack to the fixture server) and the
// overlay tutorial.
#include <cmath>

#include "app/model/OstraTrip.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraResumeOffer.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/shell/RLNavigationBar.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/ShellSupport.h"
#include "app/shell/RLUpdateIndicatorService.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Settings.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Renderer.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/LaunchTestSupport.h"
#include "tests/support/Fingers.h"

namespace launchtest {
namespace {

using fakescreens::FakeScreenBase;

class RootScreen : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        fakescreens::registerFakeScreens();
        standInScreens = fakescreens::registerFakeScreens;
        api.on("GET", "/destination/last_modified/", rltest::ApiFixture::Reply::json({{"last_modified", 1400000000}}));
        ASSERT_TRUE(launch());
        // The first-run tutorial goes; the root screen's overlay follows it.
        delegate->window()->rootViewController()->dismissViewControllerAnimated(false);
        rltest::drain();
        root = rootScreen();
        ASSERT_TRUE(root);
        rltest::runUntil([&] { return api.requestCount("/destination/last_modified/") > 0; });
        rltest::drain();
        // The overlay tutorial covers everything until it goes.
        if (!keepOverlay) {
            root->removeTutorialView();
            rltest::advance(0.6);
        }
    }
    bool keepOverlay = false;
    std::shared_ptr<FakeScreenBase> tab(int index) {
        return std::dynamic_pointer_cast<FakeScreenBase>(root->controllers.at(static_cast<size_t>(index)));
    }
    void signIn(uint64_t id = 42) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = id;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // A finger on a tab button.
    void touchTab(int index) {
        ui::sim::tap(root->bar->buttonAtIndex(index));
        rltest::advance(0.5);
    }
    std::shared_ptr<FakeScreenBase> presentedScreen() {
        auto presented = delegate->navigationController->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented))
            return std::dynamic_pointer_cast<FakeScreenBase>(nav->viewControllers().front());
        return std::dynamic_pointer_cast<FakeScreenBase>(presented);
    }
    void dismissPresented() {
        rltest::advance(0.5);
        delegate->navigationController->dismissViewControllerAnimated(false);
        rltest::drain();
    }
    std::shared_ptr<RootViewController> root;
};

TEST_F(RootScreen, DrawsItsTabBarWithFiveButtons) {
    auto png = home.root() / "root.png";
    ASSERT_TRUE(ui::renderToPng(delegate->window(), png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    auto bar = root->bar;
    ui::Rect barInWindow = bar->convertRectToView(bar->bounds(), delegate->window());
    EXPECT_EQ(barInWindow, ui::Rect(0, 568 - 49, 320, 49));
    struct Tab {
        int index;
        double x;
        const char* label;
    };
    for (const Tab& t : {Tab{0, 0, "Featured"}, Tab{1, 64, "Places"}, Tab{2, 128, "My trip"}, Tab{3, 256, "Me"},
                         Tab{4, 192, "Deals"}}) {
        auto button = bar->buttonAtIndex(t.index);
        EXPECT_EQ(bar->subviews().at(static_cast<size_t>(t.index)), button) << t.label;
        EXPECT_EQ(button->frame(), ui::Rect(t.x, 0, 64, 49)) << t.label;
        EXPECT_EQ(button->accessibilityLabel, t.label);
        EXPECT_TRUE(button->imageForState(ui::ControlStateNormal)) << t.label;
    }
    EXPECT_TRUE(bar->buttonAtIndex(0)->isSelected());
    // The centre button offers a new trip; the sync views hide behind nothing.
    EXPECT_EQ(bar->subviews().size(), 8u);
    EXPECT_TRUE(bar->syncingAnimationView->isHidden());
    // The tab on view fills the space above the bar.
    auto content = root->currentController->view();
    EXPECT_EQ(content->frame(), root->contentFrame());
    EXPECT_EQ(content->frame().maxY(), bar->frame().y());
}

TEST_F(RootScreen, SignedOutTheProfileTabAsksForSignInAndKeepsItsIndex) {
    touchTab(3);
    auto login = presentedScreen();
    ASSERT_TRUE(login);
    EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(login), "OstraUserLoginController");
    EXPECT_EQ(root->bar->selectedIndex, 0);
    EXPECT_EQ(root->currentController, root->controllers[0]);
    EXPECT_FALSE(root->bar->buttonAtIndex(3)->isSelected());
    // After a sign-in the featured tab loads again.
    int loads = tab(0)->loads;
    auto block = login->values.at("loginOnRootBlock").get<std::function<void()>>();
    ASSERT_TRUE(block && *block);
    signIn();
    (*block)();
    EXPECT_EQ(tab(0)->loads, loads + 1);
}

TEST_F(RootScreen, SignedOutTheTripTabThroughTheBarOpensTheEditorASecondAfterSignIn) {
    EXPECT_FALSE(root->bar->setSelectedIndex(2, false));
    auto login = presentedScreen();
    ASSERT_TRUE(login);
    auto block = login->values.at("loginBlock").get<std::function<void()>>();
    ASSERT_TRUE(block && *block);
    dismissPresented();
    signIn();
    (*block)();
    rltest::advance(0.9);
    EXPECT_FALSE(delegate->navigationController->presentedViewController());
    rltest::advance(0.2);
    auto editor = presentedScreen();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, tab(2));
    auto stack =
        std::dynamic_pointer_cast<ui::NavigationController>(delegate->navigationController->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<RLNavigationBar>(stack->navigationBar()));
    EXPECT_FALSE(stack->navigationBar()->translucent);
    std::vector<std::string> labels;
    for (const auto& r : outside::Analytics::records())
        if (r.name == "Tab点击") labels.push_back(r.label.value_or(""));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "添加旅程");
    // A new empty trip became the current one and went to the editor.
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    ASSERT_TRUE(trip);
    EXPECT_EQ(editor->object<OstraTrip>("trip"), trip);
    EXPECT_EQ(root->bar->selectedIndex, 0);  // the centre never becomes the selected tab
}

TEST_F(RootScreen, SignedOutTheCentreButtonAsksForSignInWithoutTheEditor) {
    touchTab(2);
    auto login = presentedScreen();
    ASSERT_TRUE(login);
    EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(login), "OstraUserLoginController");
    EXPECT_TRUE(login->has("loginOnRootBlock"));
    EXPECT_FALSE(login->has("loginBlock"));
}

TEST_F(RootScreen, ChoosingTheShownTabAgainOnlyTellsItsScreen) {
    touchTab(1);
    auto places = tab(1);
    ASSERT_EQ(root->currentController, places);
    int shown = places->shown;
    auto events = outside::Analytics::records().size();
    EXPECT_TRUE(root->bar->setSelectedIndex(1, false));
    EXPECT_EQ(places->shown, shown);  // the bar reports no change at all
    root->setSelectedIndex(1);
    EXPECT_EQ(places->shown, shown + 1);
    EXPECT_EQ(root->currentController, places);
    EXPECT_EQ(outside::Analytics::records().size(), events);
}

TEST_F(RootScreen, TheNavigationBarShowsOnTheFeaturedAndDealsTabsOnly) {
    signIn();
    for (int index : {1, 0, 3, 4, 1, 4}) {
        touchTab(index);
        bool hidden = delegate->navigationController->isNavigationBarHidden();
        EXPECT_EQ(hidden, !(index == 0 || index == 4)) << index;
        EXPECT_EQ(root->currentController, root->controllers[static_cast<size_t>(index)]);
    }
    // The profile tab shows the signed-in user.
    touchTab(3);
    EXPECT_EQ(tab(3)->object<OstraUserInfo>("userInfo"), OstraModel::sharedInstance()->currentUserInfo());
}

TEST_F(RootScreen, TabsReportTheirChoiceAndFollowTheLanguage) {
    touchTab(1);
    std::vector<std::string> labels;
    for (const auto& r : outside::Analytics::records())
        if (r.name == "Tab点击") labels.push_back(r.label.value_or(""));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "目的地");
    // English pictures unless the interface is Chinese.
    auto bar = root->bar;
    EXPECT_EQ(bar->exploreBtn->imageForState(ui::ControlStateNormal), ui::imageNamed("root_tabbar_recommend_en"));
    OstraModelHooks::shared().chinese = [] { return true; };
    bar->changeTabimage();
    EXPECT_EQ(bar->exploreBtn->imageForState(ui::ControlStateNormal), ui::imageNamed("root_tabbar_recommend"));
    EXPECT_EQ(bar->meBtn->imageForState(ui::ControlStateSelected), ui::imageNamed("root_tabbar_me_hl"));
}

TEST_F(RootScreen, SigningOutGoesBackToTheFirstTab) {
    signIn();
    touchTab(4);
    ASSERT_EQ(root->bar->selectedIndex, 4);
    OstraModel::sharedInstance()->userDidLogout();
    rltest::advance(0.5);
    EXPECT_EQ(root->bar->selectedIndex, 0);
    EXPECT_EQ(root->currentController, root->controllers[0]);
}

TEST_F(RootScreen, BadgesByCount) {
    struct Case {
        int count;
        bool small, wide;
        const char* text;
    };
    for (const Case& c : {Case{-3, false, false, ""}, Case{0, false, false, ""}, Case{1, true, false, "1"},
                          Case{9, true, false, "9"}, Case{10, false, true, "10"}, Case{99, false, true, "99"},
                          Case{100, false, true, "..."}, Case{4321, false, true, "..."}}) {
        root->showBadgetWithCount(c.count);
        EXPECT_EQ(!root->badget2->isHidden(), c.small) << c.count;
        EXPECT_EQ(!root->badgetCount2->isHidden(), c.small) << c.count;
        EXPECT_EQ(!root->badget->isHidden(), c.wide) << c.count;
        EXPECT_EQ(!root->badgetCount->isHidden(), c.wide) << c.count;
        if (c.small) {
            EXPECT_EQ(root->badgetCount2->text(), c.text);
        }
        if (c.wide) {
            EXPECT_EQ(root->badgetCount->text(), c.text);
        }
    }
    // The app state's unread count reaches it.
    OstraModel::sharedInstance()->setNotification_count(12);
    EXPECT_FALSE(root->badget->isHidden());
    EXPECT_EQ(root->badgetCount->text(), "12");
}

TEST_F(RootScreen, AClassThatIsNoTabIsNotFound) {
    EXPECT_EQ(root->indexOfController("RLDestinationViewController"), 1);
    EXPECT_EQ(root->indexOfController("RLFeedVacationViewController"), 4);
    EXPECT_EQ(root->indexOfController("RLHotUserViewController"), RootViewController::kNotFound);
    EXPECT_EQ(root->indexOfController(""), RootViewController::kNotFound);
}

TEST_F(RootScreen, TabsWithoutTheirScreenClassArePlaceholders) {
    // A root screen made while a class is missing: its tab stands in with a title.
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<fakescreens::FakeScreen<40>, RLViewController>(
        "RLFeedVacationViewController", []() -> std::shared_ptr<fakescreens::FakeScreen<40>> { return nullptr; });
    auto other = RootViewController::initWithDefaultView();
    other->view();
    registry.registerClass<fakescreens::FakeScreen<4>, RLViewController>("RLFeedVacationViewController");
    auto placeholder = std::dynamic_pointer_cast<RLPlaceholderViewController>(other->controllers.at(4));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->standsInFor(), "RLFeedVacationViewController");
    EXPECT_EQ(placeholder->navigationItem()->title(), "Deals");
    EXPECT_EQ(other->indexOfController("RLFeedVacationViewController"), 4);
}

// The share is white: it shows on the bar in the centre button's place, the
// button's white circle gone while it shows (the share drawn over it was
// unreadable), and the picture back once the download ends, also when the
// bar is drawn again meanwhile.
TEST_F(RootScreen, TheSyncViewsFollowTheDownloadsProgress) {
    auto bar = root->bar;
    ASSERT_TRUE(bar->tripBtn->imageForState(ui::ControlStateNormal));
    bar->setSyncingProgress(0);
    EXPECT_FALSE(bar->syncingAnimationView->isHidden());
    EXPECT_FALSE(bar->syncingProgressLabel->isHidden());
    EXPECT_EQ(bar->syncingProgressLabel->text(), "0");
    EXPECT_FALSE(bar->tripBtn->imageForState(ui::ControlStateNormal));
    bar->setSyncingProgress(37);
    EXPECT_EQ(bar->syncingProgressLabel->text(), "37");
    EXPECT_FALSE(bar->syncingUnitLabel->isHidden());
    bar->changeTabimage();
    EXPECT_FALSE(bar->tripBtn->imageForState(ui::ControlStateNormal)) << "the bar drawn again mid-download";
    for (const auto& v : {std::static_pointer_cast<ui::View>(bar->syncingAnimationView),
                          std::static_pointer_cast<ui::View>(bar->syncingProgressLabel)}) {
        const auto f = v->frame();
        const auto b = bar->bounds();
        EXPECT_TRUE(f.minX() >= b.minX() && f.maxX() <= b.maxX() && f.minY() >= b.minY() && f.maxY() <= b.maxY())
            << v->className() << " runs off the bar";
    }
    // The share and its "%" stand inside the ring, centred together, for every width of figure.
    const ui::Rect ring = bar->syncingAnimationView->frame();
    for (unsigned percent : {0u, 7u, 37u, 99u}) {
        bar->setSyncingProgress(percent);
        const ui::Rect figure = bar->syncingProgressLabel->frame();
        const ui::Rect sign = bar->syncingUnitLabel->frame();
        SCOPED_TRACE(percent);
        EXPECT_GE(figure.width(), gfx::TextMeasurer::current().lineWidth(bar->syncingProgressLabel->text(),
                                                                         *bar->syncingProgressLabel->font()));
        EXPECT_GE(sign.minX(), figure.maxX()) << "the % follows the figure";
        // Inside the ring's inner circle (the ring is 4 points wide).
        EXPECT_GE(figure.minX(), ring.minX() + 6);
        EXPECT_LE(sign.maxX(), ring.maxX() - 6) << "the % astride the ring's edge";
        EXPECT_NEAR((figure.minX() + sign.maxX()) / 2, ring.midX(), 1) << "centred in the ring";
    }
    bar->setSyncingProgress(100);
    EXPECT_TRUE(bar->syncingAnimationView->isHidden());
    EXPECT_TRUE(bar->syncingProgressLabel->isHidden());
    EXPECT_TRUE(bar->syncingUnitLabel->isHidden());
    EXPECT_TRUE(bar->tripBtn->imageForState(ui::ControlStateNormal));
}

TEST_F(RootScreen, WhileAnUnfinishedTripDownloadsTheEditorWaits) {
    signIn(42);
    auto d = core::UserDefaults::standardUserDefaults();
    d->setObject(Json(77), DEFAULTS_SYNC_TRIP_ID);
    d->setObject(Json("Hangzhou"), DEFAULTS_SYNC_TRIP_NAME);
    d->setObject(Json(42), DEFAULTS_SYNC_TRIP_USER_ID);
    root->bar->changeTabimage();
    EXPECT_EQ(root->bar->tripBtn->imageForState(ui::ControlStateNormal), ui::imageNamed("root_tabbar_synctrip"));
    root->showCurrentTrip();
    EXPECT_FALSE(delegate->navigationController->presentedViewController());
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.back()->message.value_or("").find("Hangzhou"), std::string::npos);
}

// A finger on the alert's button of that title.
bool tapAlertButton(const std::shared_ptr<ui::AlertView>& alert, const std::string& title) {
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == title && static_cast<size_t>(i) < alert->buttons().size())
            return ui::sim::tap(alert->buttons()[static_cast<size_t>(i)]);
    return false;
}

// Signed in with an unfinished trip on the server, the trip tab asks about
// that trip before it starts a new one: whether the tap comes while the check
// is on its way or while the question waits for the screen to be free.
TEST_F(RootScreen, TheTripTabOffersTheServersUnfinishedTripBeforeANewOne) {
    struct Case {
        const char* what;
        bool answeredBeforeTheTap;
        const char* button;
        bool editorOpens;
    };
    // The download never answers here: the tab then says it runs.
    api.on("GET", "/accounts/trips/resumable/77/", rltest::ApiFixture::Reply::neverAnswers());
    api.on("GET", "/accounts/trips/resumable/", rltest::ApiFixture::Reply::json({{"trip_id", 77}, {"name", "Alps"}}));
    auto model = OstraModel::sharedInstance();
    // A tutorial that plays holds the question back until someone waits for it.
    auto installed = OstraModelServices::shared().tutorialIsPlaying;
    OstraModelServices::shared().tutorialIsPlaying = [] { return true; };
    for (const Case c : {Case{"tap during the check, not now", false, "SYNC_TRIP_CANCEL", true},
                         Case{"tap while the question waits, never", true, "SYNC_TRIP_NEVER", true},
                         Case{"tap during the check, download", false, "SYNC_TRIP_DOWNLOAD", false}}) {
        SCOPED_TRACE(c.what);
        core::UserDefaults::standardUserDefaults()->removeObjectForKey(DEFAULTS_SYNC_EXCLUDE_TRIP_ID_ARRAY);
        model->setCurrentTripInfo(nullptr);
        signIn(42);
        const size_t checks = api.requestCount("/accounts/trips/resumable/");
        model->syncCurrentTrip();
        EXPECT_TRUE(ostraResumeOfferPending());
        if (c.answeredBeforeTheTap) {
            // The model's check stays listed until its answer was handed over.
            ASSERT_TRUE(rltest::runUntil(
                [&] {
                    return api.requestCount("/accounts/trips/resumable/") > checks &&
                           model->accessor->transportRequests().empty();
                },
                10, "the check's answer"));
            EXPECT_TRUE(ostraResumeOfferPending()) << "the trip waits to be offered";
            rltest::advance(2);
            ASSERT_TRUE(ui::AlertView::visibleAlerts().empty()) << "held back while the tutorial plays";
        }
        touchTab(2);
        EXPECT_FALSE(delegate->navigationController->presentedViewController()) << "no new trip before the answer";
        rltest::advance(1);  // a waiting question comes at the next tick
        ASSERT_TRUE(rltest::runUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
        auto question = ui::AlertView::visibleAlerts().back();
        EXPECT_NE(question->message.value_or("").find("Alps"), std::string::npos);
        ASSERT_TRUE(tapAlertButton(question, core::localized(c.button)));
        rltest::advance(0.5);
        EXPECT_FALSE(ostraResumeOfferPending());
        EXPECT_EQ(static_cast<bool>(presentedScreen()), c.editorOpens);
        if (!c.editorOpens) {
            // The tab says the download runs, and still opens no new trip.
            EXPECT_TRUE(model->isSyncingCurrentTrip());
            touchTab(2);
            ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
            EXPECT_NE(ui::AlertView::visibleAlerts().back()->message.value_or("").find("Alps"), std::string::npos);
            EXPECT_FALSE(presentedScreen());
            continue;
        }
        EXPECT_EQ(presentedScreen(), tab(2));
        EXPECT_EQ(presentedScreen()->object<OstraTrip>("trip"), model->currentTripInfo());
        dismissPresented();
        // Answered: the next tap opens the editor without asking again.
        touchTab(2);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_TRUE(presentedScreen());
        dismissPresented();
    }
    OstraModelServices::shared().tutorialIsPlaying = installed;
}

// Signed in from the trip tab, the sign-in shows the recommended users
// ("Follow your friends") over the tabs: the question about the unfinished
// trip waits while they are up, though the tab waits for its answer, and
// comes once the user leaves them; the editor follows the answer.
TEST_F(RootScreen, TheUnfinishedTripQuestionWaitsWhileTheRecommendedUsersAreUp) {
    fakescreens::registerStandIn<fakescreens::FakeScreen<70>>("RLHotUserViewController");
    api.on("GET", "/accounts/trips/resumable/", rltest::ApiFixture::Reply::json({{"trip_id", 77}, {"name", "Alps"}}));
    auto model = OstraModel::sharedInstance();
    EXPECT_FALSE(root->bar->setSelectedIndex(2, false));
    auto login = presentedScreen();
    ASSERT_TRUE(login);
    auto block = login->values.at("loginBlock").get<std::function<void()>>();
    ASSERT_TRUE(block && *block);
    // What the sign-in does: the user in, the check asked, the screen gone,
    // the tab's block, then the guide.
    dismissPresented();
    signIn();
    model->syncCurrentTrip();
    (*block)();
    model->showHotUsers({2});
    rltest::advance(0.5);
    auto guide = delegate->navigationController->topViewController();
    ASSERT_EQ(model->visibleViewController(), guide);
    ASSERT_EQ(shell::classNameOf(guide), "RLHotUserViewController");
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/accounts/trips/resumable/") == 1 && model->accessor->transportRequests().empty(); },
        10, "the check's answer"));
    rltest::advance(3);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the question came over the recommended users";
    EXPECT_FALSE(presentedScreen()) << "no new trip before the answer";

    ASSERT_TRUE(rltest::tapBarButton(guide, rltest::BarSide::Left)) << "back from the guide";
    rltest::advance(1.5);
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty()) << "the question once the guide is gone";
    auto question = ui::AlertView::visibleAlerts().back();
    EXPECT_NE(question->message.value_or("").find("Alps"), std::string::npos);
    ASSERT_TRUE(tapAlertButton(question, core::localized("SYNC_TRIP_CANCEL")));
    rltest::advance(0.5);
    EXPECT_EQ(presentedScreen(), tab(2)) << "the editor after the answer";
}

TEST_F(RootScreen, TheDestinationMarkShowsUntilTheTabIsChosen) {
    // The first answer of the date check puts it up.
    ASSERT_TRUE(rltest::runUntil([&] { return root->isShowingDestinationUpdate(); }));
    tab(1)->view();  // its own start-up load happens apart
    rltest::drain();
    int loads = tab(1)->loads;
    touchTab(1);
    EXPECT_FALSE(root->isShowingDestinationUpdate());
    EXPECT_EQ(tab(1)->loads, loads + 1);
    // What is remembered is the server's date, not the device clock.
    auto seen = core::UserDefaults::standardUserDefaults()->dateForKey(RLDestinationUpdateDateKey);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->timeIntervalSince1970(), 1400000000);
    // Chosen again without the mark: nothing reloads.
    touchTab(0);
    touchTab(1);
    EXPECT_EQ(tab(1)->loads, loads + 1);
}

// ---- Opening a notification by id ----

class RootNotifications : public RootScreen {
protected:
    void answer(uint64_t id, const Json& body) {
        api.on("GET", "/accounts/notifications/" + std::to_string(id) + "/", rltest::ApiFixture::Reply::json(body));
    }
    // Opens the notification and waits for its answer (the indicator goes
    // with it) and for a push to end.
    void jump(uint64_t id) {
        root->jumpToNotification(id);
        auto indicator = RLYellowActivityIndicatorView::shared();
        ASSERT_TRUE(indicator->superview());
        EXPECT_TRUE(rltest::runUntil([&] { return !indicator->superview(); }));
        rltest::advance(0.5);
    }
    std::shared_ptr<FakeScreenBase> top() {
        return std::dynamic_pointer_cast<FakeScreenBase>(delegate->navigationController->topViewController());
    }
    void SetUp() override {
        RootScreen::SetUp();
        OstraServicesHooks::shared().readNotification = [this](const std::shared_ptr<OstraNotificationInfo>& n) {
            read.push_back(n);
        };
    }
    std::vector<std::shared_ptr<OstraNotificationInfo>> read;
};

TEST_F(RootNotifications, AProfileNotificationOpensTheProfileAndIsMarkedRead) {
    const uint64_t id = 8589934593ull;  // needs 64 bits
    answer(id, {{"id", id}, {"type", 7}, {"from_user", {{"id", 9}, {"name", "mika"}}}});
    jump(id);
    auto recorded = api.requestsTo("/accounts/notifications/8589934593/");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/x-www-form-urlencoded");  // the older stack
    auto page = top();
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(page), "RLUserViewController");
    EXPECT_EQ(page->object<OstraUserInfo>("userInfo")->userId, 9u);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->notificationId, id);
}

TEST_F(RootNotifications, TheInboxTypeOpensTheInbox) {
    answer(3, {{"id", 3}, {"type", 3}, {"trip", {{"id", 5}}}});
    jump(3);
    ASSERT_TRUE(top());
    EXPECT_EQ(ui::ClassRegistry::shared().classNameOf(top()), "RLUnreadNotificationViewController");
    EXPECT_TRUE(read.empty());
}

TEST_F(RootNotifications, UnknownTypesBadAnswersAndFailuresOpenNothing) {
    answer(26, {{"id", 26}, {"type", 26}, {"from_user", {{"id", 9}}}});
    api.on("GET", "/accounts/notifications/27/", rltest::ApiFixture::Reply::text("not json", "application/json"));
    api.on("GET", "/accounts/notifications/28/", rltest::ApiFixture::Reply::withStatus(500));
    answer(29, Json::array({1, 2}));
    answer(30, {{"id", 30}, {"type", 4}});  // a waypoint type without its waypoint
    for (uint64_t id : {26, 27, 28, 29, 30}) {
        jump(id);
        EXPECT_EQ(delegate->navigationController->viewControllers().size(), 1u) << id;
    }
    EXPECT_TRUE(read.empty());
}

TEST_F(RootNotifications, APrivateMessageForTheOpenConversationRefreshesIt) {
    auto feed = std::dynamic_pointer_cast<fakescreens::FakeUserFeed>(shell::makeScreen("OstraUserFeedViewController"));
    ASSERT_TRUE(feed);
    auto partner = std::make_shared<OstraUserInfo>();
    partner->userId = 9;
    feed->setFeedUser(partner);
    delegate->navigationController->pushViewController(feed, false);
    rltest::advance(0.5);
    answer(16, {{"id", 16}, {"type", 16}, {"from_user", {{"id", 9}, {"name", "mika"}}}});
    jump(16);
    EXPECT_EQ(delegate->navigationController->viewControllers().size(), 2u);
    EXPECT_EQ(feed->fetches, 1);
    EXPECT_EQ(feed->switches, 1);
    EXPECT_EQ(feed->feedUser()->userId, 9u);
    // From someone else: a new conversation opens on its private messages.
    answer(17, {{"id", 17}, {"type", 16}, {"from_user", {{"id", 11}}}});
    jump(17);
    ASSERT_EQ(delegate->navigationController->viewControllers().size(), 3u);
    auto second = top();
    ASSERT_TRUE(second);
    EXPECT_NE(second, feed);
    EXPECT_EQ(second->object<OstraUserInfo>("user")->userId, 11u);
    EXPECT_EQ(second->number<bool>("privateMessageAsDefault"), true);
}

// ---- The overlay tutorial ----

class RootOverlay : public RootScreen {
protected:
    void SetUp() override {
        keepOverlay = true;
        RootScreen::SetUp();
    }
};

TEST_F(RootOverlay, ShowsOncePerInstallation) {
    ASSERT_TRUE(root->tutorialView);
    EXPECT_EQ(root->tutorialView->superview(), delegate->window());
    EXPECT_EQ(root->tutorialView->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_TRUE(RLTutorialManager::shared()->isPlaying());
    EXPECT_TRUE(RLTutorialManager::shared()->hasDisplayed(0, root));
    // Its button opens the trip (here: asks for sign-in) and it goes.
    auto button = std::dynamic_pointer_cast<ui::Button>(root->tutorialView->subviews().back());
    ASSERT_TRUE(button);
    ui::sim::tap(button);
    rltest::advance(0.6);
    EXPECT_FALSE(root->tutorialView->superview());
    EXPECT_TRUE(presentedScreen());

    ASSERT_TRUE(relaunch());
    auto again = rootScreen();
    rltest::advance(1);
    EXPECT_FALSE(again->tutorialView->superview());
}

// The hint over the centre button breaks its lines between words in either
// language: no word of it split across two lines.
TEST_F(RootOverlay, TheHintKeepsItsWordsWhole) {
    struct Case {
        const char* language;
        std::vector<std::string> words;
    };
    const Case cases[] = {{"zh-Hans", {"点击", "中间", "按钮", "记录", "第一段", "旅程"}},
                          {"en", {"button", "middle", "record", "first", "trip."}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languages = {c.language};
        ASSERT_TRUE(relaunch());
        auto screen = rootScreen();
        ASSERT_TRUE(screen && screen->tutorialView);
        std::shared_ptr<ui::Label> hint;
        for (const auto& view : screen->tutorialView->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !hint) hint = label;
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), core::localized("ROOT_TUTORIAL_TEXT"));
        const auto laid = gfx::TextMeasurer::current().layout(hint->text(), *hint->font(),
                                                              ui::Size(hint->bounds().width(), 0), hint->lineBreakMode);
        ASSERT_FALSE(laid.lines.empty());
        EXPECT_LE(laid.size.height, hint->bounds().height()) << "every line shows";
        for (const auto& word : c.words) {
            bool whole = false;
            for (const auto& line : laid.lines) whole = whole || line.text.find(word) != std::string::npos;
            EXPECT_TRUE(whole) << word << " is split across lines";
        }
    }
}

}  // namespace
}  // namespace launchtest
