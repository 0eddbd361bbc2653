// The trip settings sheet: the rows for the current trip and for others,
// privacy with and without the server (a refusal puts the old choice back),
// share links (a linked network flips at once, another opens the web
// sign-in), Wi-Fi only, removal through the services hub, and the drawn sheet.
#include "app/net/OstraServicesHooks.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/trip/RLTripEditSettingsViewController.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

// Opens the settings sheet over a bare screen, taps its controls and reads the result from the
// sheet, the trip and the recorded requests. show() builds a new navigation stack around the
// opener, hands the sheet its trip and remote flag, presents it and lets a second pass, so tests
// read a finished layout. The sheet works on the same trip object as the test, which is why a
// change can be read straight from the trip. The current trip, model, window and server come from
// the base fixture.
class TripSettingsTest : public WaypointEditorTest {
protected:
    std::shared_ptr<RLTripEditSettingsViewController> sheet;
    std::shared_ptr<ui::ViewController> opener = std::make_shared<ui::ViewController>();

    // Returns nothing because ASSERT_TRUE needs a void function. The trip and the remote flag are
    // set before the sheet is presented, since they decide which rows it shows. Each call starts a
    // new stack, so a test can call it repeatedly.
    void show(const std::shared_ptr<OstraTrip>& t, bool remote = false) {
        nav = RLNavigationController::create(opener);
        window->setRootViewController(nav);
        model->rootNavigationController = nav;
        rltest::drain();
        sheet = RLTripEditSettingsViewController::create();
        ASSERT_TRUE(sheet);
        sheet->trip = t;
        sheet->isRemote = remote;
        sheet->showInController(opener);
        rltest::advance(1);
        window->layoutIfNeeded();
    }
    // Draws the window to <home>/<name>, copied to $RL_KEEP_PNG when set.
    void keepPng(const std::string& name) {
        auto png = home.root() / name;
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // With the variable unset no copy is made; a file left by an earlier run is overwritten.
        if (const char* keep = std::getenv("RL_KEEP_PNG"))
            std::filesystem::copy_file(png, std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Differs from the fixture's trip both as an object and by id (501 against 77), so the sheet
    // cannot take it for the current one.
    static std::shared_ptr<OstraTrip> otherTrip() {
        auto t = std::make_shared<OstraTrip>();
        t->travelId = 501;
        t->setIsCreatedInServer(true);
        return t;
    }
};

TEST_F(TripSettingsTest, TheCurrentTripShowsEveryRowOverTheBlurredOpener) {
    // Set before the sheet opens, because the test checks what it shows at first. Privacy 1 is the
    // friends button; 0 is public and 2 is private.
    trip->wifiOnly = true;
    trip->privacy = 1;
    show(trip);
    // What the opener presents is the navigation controller around the sheet, not the sheet
    // itself.
    EXPECT_EQ(opener->presentedViewController(), sheet->navigationController());
    EXPECT_FALSE(sheet->shareContainerView->isHidden());
    EXPECT_FALSE(sheet->syncContainerView->isHidden());
    EXPECT_EQ(sheet->titleLabel->frame().y(), RLTripEditSettingsViewController::kTitleTop);
    EXPECT_TRUE(sheet->friendsButton->isSelected());
    EXPECT_FALSE(sheet->publicButton->isSelected());
    EXPECT_TRUE(sheet->wifiSwitch->isOn());
    // The sheet holds its blur view weakly, so it has to be locked and checked before use.
    auto blur = sheet->translucentView.lock();
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->blurRadius, 15);
    EXPECT_EQ(blur->underlyingView.lock(), opener->view());
    EXPECT_TRUE(sheet->navigationController()->isNavigationBarHidden());
    keepPng("trip_settings.png");
}

TEST_F(TripSettingsTest, MadeByNameItShowsTheCurrentTripOverAPaleBlurOfTheScreenBelow) {
    // As the runner opens it: made by name and pushed over another screen.
    nav = RLNavigationController::create(opener);
    window->setRootViewController(nav);
    model->rootNavigationController = nav;
    rltest::drain();
    // Starts from the light style, so the default style found at the end must have been set when
    // the sheet was shown.
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
    auto made = ui::ClassRegistry::shared().make<RLTripEditSettingsViewController>(
        RLTripEditSettingsViewController::kClassName);
    ASSERT_TRUE(made);
    // Nobody assigns a trip here; the sheet takes the model's current one when it is made.
    EXPECT_EQ(made->trip, model->currentTripInfo());
    // Pushed, not presented, so the sheet has to find the view to blur from the screen below it in
    // the stack.
    ASSERT_TRUE(nav->pushViewController(made, false));
    rltest::advance(1);
    window->layoutIfNeeded();
    EXPECT_FALSE(made->shareContainerView->isHidden()) << "the current trip's rows";
    EXPECT_FALSE(made->syncContainerView->isHidden());
    auto blur = made->translucentView.lock();
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->underlyingView.lock(), opener->view()) << "the screen it came over, not nothing";
    EXPECT_TRUE(blur->snapshot());
    ASSERT_TRUE(blur->tintColor);
    EXPECT_EQ(*blur->tintColor, ui::Color::white().withAlpha(RLTripEditSettingsViewController::kVeilAlpha));
    // Dark texts, dark status bar: nothing white on white.
    EXPECT_EQ(ui::Application::sharedApplication()->statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_NE(made->titleLabel->textColor, ui::Color::white());
}

TEST_F(TripSettingsTest, WithNoTripAtAllItSaysSoAndOffersNothingToSet) {
    // Made by name while no trip is being recorded: no privacy to pick, no
    // trip to remove, a line saying what it needs.
    show(nullptr);
    // The privacy buttons are hidden through their container, so the check reads the superview of
    // one of them.
    EXPECT_TRUE(sheet->publicButton->superview()->isHidden());
    EXPECT_TRUE(sheet->shareContainerView->isHidden());
    EXPECT_TRUE(sheet->syncContainerView->isHidden());
    EXPECT_TRUE(sheet->removeButton->isHidden());
    ASSERT_TRUE(sheet->noTripLabel);
    EXPECT_FALSE(sheet->noTripLabel->isHidden());
    EXPECT_EQ(sheet->noTripLabel->text(), core::localized("TRIP_SETTINGS_NO_TRIP"));
    EXPECT_GE(sheet->noTripLabel->frame().y(), sheet->titleLabel->frame().maxY()) << "under the title";
    EXPECT_LE(sheet->noTripLabel->frame().maxX(), sheet->view()->bounds().width());
    EXPECT_NE(sheet->noTripLabel->textColor, ui::Color::white());
    keepPng("trip_settings_no_trip.png");
}

TEST_F(TripSettingsTest, AnotherTripOrARemoteOneShowsOnlyPrivacyAndRemoveLower) {
    // The two conditions are tried apart: first another trip that is not remote, then the current
    // trip opened as remote. Either one is enough to hide the share and Wi-Fi rows and put the
    // title at 120 instead of kTitleTop.
    for (bool remote : {false, true}) {
        SCOPED_TRACE(remote);
        show(remote ? trip : otherTrip(), remote);
        EXPECT_TRUE(sheet->shareContainerView->isHidden());
        EXPECT_TRUE(sheet->syncContainerView->isHidden());
        EXPECT_EQ(sheet->titleLabel->frame().y(), 120);
        EXPECT_FALSE(sheet->removeButton->isHidden());
        EXPECT_FALSE(sheet->privateButton->isHidden());
    }
}

TEST_F(TripSettingsTest, PrivacyOfATripNotOnTheServerChangesWithoutARequest) {
    // No id and not created on the server: there is nothing to update there, so the choice is
    // stored on the trip alone.
    trip->travelId = 0;
    trip->setIsCreatedInServer(false);
    show(trip);
    ASSERT_TRUE(ui::sim::tap(sheet->friendsButton));
    EXPECT_EQ(trip->privacy, 1);
    EXPECT_TRUE(sheet->friendsButton->isSelected());
    // A second passes first, so a request sent late would also be counted.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/trips/update/"), 0u);
}

TEST_F(TripSettingsTest, ARefusedPrivacyPutsTheOldChoiceBackWithAToast) {
    api.on("POST", "/trips/update/", Reply::json({{"error_code", 40300}, {"prompt", "no"}}, 403));
    show(trip);
    // The toast history may already hold entries, so the test compares with the count taken before
    // the tap.
    const size_t toasts = ui::Toast::history().size();
    ASSERT_TRUE(ui::sim::tap(sheet->privateButton));
    // The new choice appears before the server has answered; the refusal then brings back privacy
    // 0 and the public button.
    EXPECT_TRUE(sheet->privateButton->isSelected()) << "shown at once";
    ASSERT_TRUE(rltest::runUntil([&] { return trip->privacy == 0; }));
    EXPECT_TRUE(sheet->publicButton->isSelected());
    EXPECT_FALSE(sheet->privateButton->isSelected());
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("ERROR_UPDATE_TRIP_PRIVACY_FAILED"));
    // The request carried the refused choice, 2 for private, with the trip's id.
    EXPECT_EQ(api.requestsTo("/trips/update/").back().formFields, (rltest::Pairs{{"id", "77"}, {"privacy", "2"}}));
}

TEST_F(TripSettingsTest, ALinkedNetworkFlipsAtOnceAnotherOpensTheWebSignIn) {
    std::shared_ptr<RecordingScreen> signIn;
    // Registered before the tap, because the sheet opens the sign-in by class name; the recorder
    // hands the screen back through signIn and keeps its snsName key.
    registerRecorder<10>("OstraOAuthController", {"snsName"}, &signIn);
    show(trip);
    ASSERT_TRUE(ui::sim::tap(sheet->sinaButton));  // linked
    EXPECT_TRUE(sheet->sinaButton->isSelected());
    EXPECT_TRUE(trip->connectToSina());
    ASSERT_TRUE(ui::sim::tap(sheet->sinaButton));
    EXPECT_FALSE(trip->connectToSina()) << "flips back";

    ASSERT_TRUE(ui::sim::tap(sheet->tencentButton));  // not linked
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->keys["snsName"].get<std::string>().value_or(""), "tencent");
    rltest::advance(1);
    // The sign-in goes onto the sheet's own navigation controller, so the sheet stays beneath it.
    EXPECT_EQ(sheet->navigationController()->topViewController(), signIn);
    EXPECT_FALSE(sheet->tencentButton->isSelected());
    EXPECT_FALSE(trip->connectToTencent()) << "unchanged while the sign-in is open";
}

TEST_F(TripSettingsTest, WifiOnlyIsWrittenAtOnceAndRemovalGoesThroughTheHub) {
    std::vector<std::shared_ptr<OstraTrip>> removed;
    // This hook just records the trip it was given and removes nothing, so the test can count how
    // often removal was really asked for.
    OstraServicesHooks::shared().removeTrip = [&](const std::shared_ptr<OstraTrip>& t) { removed.push_back(t); };
    show(trip);
    ASSERT_FALSE(sheet->wifiSwitch->isOn());
    ASSERT_TRUE(ui::sim::tap(sheet->wifiSwitch));
    EXPECT_TRUE(trip->wifiOnly);

    ASSERT_TRUE(ui::sim::tap(sheet->removeButton));
    auto ask = lastAlert();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message.value_or(""), core::localized("REMOVE_TRIP_PROMPT"));
    ASSERT_TRUE(ask->tapButtonWithTitle(core::localized("CANCEL")));
    rltest::drain();
    // Cancel must not reach the hub; the next tap asks again, and only CONFIRM passes the trip on.
    EXPECT_TRUE(removed.empty());
    ASSERT_TRUE(ui::sim::tap(sheet->removeButton));
    ASSERT_TRUE(lastAlert()->tapButtonWithTitle(core::localized("CONFIRM")));
    rltest::drain();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], trip);
    // The recording hook does not report back, so the test itself tells the sheet that the trip is
    // gone, and that closes it.
    sheet->currentTripRemoved();
    rltest::advance(1);
    EXPECT_FALSE(opener->presentedViewController()) << "the sheet closes";
}

}  // namespace
