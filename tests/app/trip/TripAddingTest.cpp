// Adding texts and photos to the current trip: the text and photo entries,
// one picked photo through the photo editor into the waypoint editor, the
// camera, and two or more photos through the sharing and naming guards into
// the background import (its overlay, order, saves, unreadable photos, and
// its own copy of the picked list).
#include <filesystem>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/photo/XJImageCache.h"
#include "app/trip/OstraTripCoverViewController.h"
#include "app/trip/RLPhoneTripEditAdding.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "platform/core/Bundle.h"
#include "platform/media/Asset.h"
#include "platform/media/Camera.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/app/trip/TripAddingTestSupport.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"
#include "tests/support/ReplyGate.h"

namespace {

using addingtest::HostScreen;
using wptest::WaypointEditorTest;

// Runs the adding flow against a recording host that sits as the root of a real navigation stack,
// so a test can check both what the flow asked of its host and what it did to the trip and the
// presented screens. Picks go in through openPicker and the picker's delegate call; a background
// import then adds waypoints to the fixture's trip, and importDone waits for its end. Host records
// and trip points pile up within a test, so a test that imports twice must reset what it checks or
// waits on. The running state is static, so it outlives one flow.
class TripAddingTest : public WaypointEditorTest {
protected:
    std::shared_ptr<HostScreen> host = std::make_shared<HostScreen>();
    std::shared_ptr<RLPhoneTripEditAddingFlow> flow;

    // The host gets the fixture's trip before the flow is created, so the flow and the assertions
    // work on the same object. The library is authorized up front and the stack is settled in the
    // window before a test asks for the picker.
    void SetUp() override {
        RLTripEditCreateViewController::registerClass();
        media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
        host->trip = trip;
        nav = RLNavigationController::create(host);
        window->setRootViewController(nav);
        model->rootNavigationController = nav;
        rltest::drain();
        flow = RLPhoneTripEditAddingFlow::create(host);
    }
    // Cancelling only asks the import to stop, so the wait comes before the flow is dropped.
    // importRunning is static: an import still going here would be seen by the next test's
    // importDone and could keep it waiting.
    void TearDown() override {
        if (flow) flow->cancelImport();
        rltest::runUntil([] { return !RLPhoneTripEditAddingFlow::importRunning(); });
        flow.reset();
    }

    // The file exists under a photo's name but holds only four bytes. The asset therefore has a
    // valid address and is counted among the picks, and it fails only when its picture is read.
    std::shared_ptr<media::Asset> brokenPhoto() {
        const auto file = media::PhotoLibrary::folder() / "IMG_BROKEN.JPG";
        EXPECT_TRUE(core::createDirectories(file.parent_path()).ok());
        EXPECT_TRUE(core::writeAtomically(file, core::Data{0xff, 0xd8, 0x00, 0x01}).ok());
        return std::make_shared<media::Asset>(file, "IMG_BROKEN.JPG");
    }
    // The picker shown over the editor, as choosePhotos leaves it.
    std::shared_ptr<PIKImagePickerController> openPicker() {
        // The picker is opened through the flow's own entry, so the flow holds it in
        // pikImagePicker just as in real use. The result is null when nothing was opened, so
        // callers check it before dereferencing.
        flow->onChoosePhotos();
        rltest::advance(1);
        return flow->pikImagePicker;
    }
    // Picks `assets` in the picker and lets the route run until the import ends.
    void pickAndImport(const PIKAssetList& assets) {
        auto picker = openPicker();
        // This assertion leaves only the helper, not the calling test, which goes on and fails at
        // its own later checks.
        ASSERT_TRUE(picker);
        // The picks are handed straight to the delegate method, so a list can hold what a user
        // could not tap, such as a null entry or nothing at all.
        flow->pikImagePickerController(*picker, assets);
        rltest::advance(1);
    }
    // Both conditions are needed: the running flag alone is also false before an import starts,
    // and a reload alone may come while it is still running. A test that imports a second time
    // must set reloads back to 0 first, or the earlier reload satisfies half of the wait.
    bool importDone() {
        return rltest::runUntil([&] { return host->reloads > 0 && !RLPhoneTripEditAddingFlow::importRunning(); });
    }
    // Each test photo is made with its own width, so a list of widths names the photos and their
    // order at once. A missing waypoint or picture gives 0, which shows up as a mismatch instead
    // of a crash.
    static std::vector<int> widths(const std::vector<std::shared_ptr<OstraWaypoint>>& points) {
        std::vector<int> out;
        for (const auto& p : points) out.push_back(p && p->image() ? p->image()->width() : 0);
        return out;
    }
    // Counts by type on the trip itself, independent of what the host was told to scroll to, so
    // the two can be checked against each other.
    size_t photoPointsInTrip() const {
        size_t n = 0;
        for (const auto& p : trip->points)
            if (p && p->type() == OstraWaypointType::Photo) ++n;
        return n;
    }
    static std::shared_ptr<ui::AlertView> lastAlert() { return WaypointEditorTest::lastAlert(); }
    // Null when the top screen is anything other than the waypoint editor, which is how a test
    // learns that nothing was pushed.
    std::shared_ptr<OstraWaypointEditingViewController> pushedEditor() const {
        return std::dynamic_pointer_cast<OstraWaypointEditingViewController>(nav->topViewController());
    }
};

TEST_F(TripAddingTest, ManyPhotosAreImportedInPickOrderCountingUpAndStored) {
    // Their uploads wait, so the photos are seen still marked to be sent: one
    // sent meanwhile is unmarked, as it should be.
    rltest::ReplyGate uploads;
    api.on("POST", "/trips/77/add_waypoint/", uploads.holding(Reply::json({{"id", 5001}})));
    // Picked newest first: the order of the steps is the pick order, not the dates'.
    auto a = libraryPhoto(161, 10), b = libraryPhoto(162, 30), c = libraryPhoto(163, 20);
    pickAndImport({a, nullptr, b, c});  // the one without an address is left out at once
    ASSERT_TRUE(importDone());
    // The null pick is gone before the total is taken, so four picks count to 3. One text comes at
    // the start and one after each photo, which makes four texts for three photos.
    EXPECT_EQ(host->overlays, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
    // The overlay is updated in place through the whole import and taken down once at its end.
    EXPECT_EQ(host->hides, 1);
    EXPECT_EQ(widths(host->scrolled), (std::vector<int>{161, 162, 163}));
    EXPECT_EQ(photoPointsInTrip(), 3u);
    EXPECT_FALSE(flow->hasWaitingPhotos());
    EXPECT_FALSE(nav->presentedViewController()) << "the picker is gone";
    for (const auto& w : host->scrolled) {
        EXPECT_TRUE(w->imageUpdate);
        EXPECT_EQ(w->travelId, wptest::kTripId);
    }
    // What was saved: every photo's three files and the points file.
    model->localCache->waitForBackgroundSaves();
    for (const auto& w : host->scrolled)
        EXPECT_TRUE(std::filesystem::exists(model->localCache->imageRoot() / (w->localId + "_originalImg.jpeg")))
            << w->localId;
    // The points file is named by the trip's local id, not by the server's travelId.
    EXPECT_TRUE(std::filesystem::exists(model->localCache->documentRoot() / std::to_string(trip->localId)));
}

TEST_F(TripAddingTest, AnUnreadablePhotoIsSkippedAndTheRestImported) {
    auto a = libraryPhoto(171), b = libraryPhoto(172);
    pickAndImport({a, brokenPhoto(), b});
    ASSERT_TRUE(importDone());
    // Progress counts photos handled, not photos added: the broken one moves the count on, so it
    // ends at "3/3" although only two waypoints exist.
    EXPECT_EQ(host->overlays.back(), "3/3");
    // The broken photo stood between the two good ones, so 172 arriving proves that the loop went
    // on after the failure.
    EXPECT_EQ(widths(host->scrolled), (std::vector<int>{171, 172}));
    EXPECT_EQ(photoPointsInTrip(), 2u);
}

TEST_F(TripAddingTest, TheSharingAlertDecidesTheShareSwitches) {
    // sharingTrip sets both of the trip's connections, which is what brings up the question. kept
    // is the value then expected in both switches of each imported waypoint.
    struct Case {
        const char* name;
        bool sharingTrip;
        const char* button;  // nullptr: no alert expected
        bool kept;
    };
    const Case cases[] = {
        {"cancel turns both off", true, "MULTIPLE_PHOTO_SHARING_CANCEL", false},
        {"confirm keeps them", true, "MULTIPLE_PHOTO_SHARING_CONFIRM", true},
        {"no sharing, no alert", false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without these resets the points of the previous case would
        // break the check for an empty trip, and its reload count would let importDone return too
        // early.
        trip->points.clear();
        host->scrolled.clear();
        host->reloads = 0;
        trip->setConnectToSina(c.sharingTrip);
        trip->setConnectToTencent(c.sharingTrip);
        pickAndImport({libraryPhoto(181), libraryPhoto(182)});
        auto alert = lastAlert();
        if (c.button) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message.value_or(""), core::localized("MULTIPLE_PHOTO_SHARING_MESSAGE"));
            EXPECT_TRUE(host->overlays.empty() || host->reloads == 0) << "nothing imported before the answer";
            // The picks are held back until the alert is answered, so the trip must not have
            // changed yet.
            EXPECT_TRUE(trip->points.empty());
            ASSERT_TRUE(alert->tapButtonWithTitle(core::localized(c.button)));
        } else {
            EXPECT_FALSE(alert);
        }
        // Both answers lead to the import: cancelling refuses the sharing, not the photos. The
        // case without an alert arrives here directly.
        ASSERT_TRUE(importDone());
        ASSERT_EQ(host->scrolled.size(), 2u);
        for (const auto& w : host->scrolled) {
            EXPECT_EQ(w->syncSina, c.kept);
            EXPECT_EQ(w->syncTencent, c.kept);
        }
    }
}

TEST_F(TripAddingTest, AnUnconfirmedTripIsNamedFirstAndACancelledSheetDropsThePicks) {
    // The cancelled round has to come first. It leaves no points, overlays or reloads behind, so
    // the confirmed round starts clean; the other way round, the checks for an empty overlay list
    // and zero photos would fail on leftovers.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // A trip not yet marked for upload is what puts the naming sheet in front of the import.
        // It is set in each round because confirming the sheet turns it on.
        trip->shouldUpload = false;
        pickAndImport({libraryPhoto(191), libraryPhoto(192)});
        // The sheet comes inside a navigation controller of its own, so the presented controller
        // is that stack and the sheet is its top screen.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        ASSERT_TRUE(stack);
        auto sheet = std::dynamic_pointer_cast<RLTripEditCreateViewController>(stack->topViewController());
        ASSERT_TRUE(sheet) << "the naming sheet";
        // While the sheet is open the picks stay with the flow; the answer then decides whether
        // they are imported or forgotten.
        EXPECT_TRUE(flow->hasWaitingPhotos());
        if (confirm) {
            sheet->tripNameField->setText("Lakes and hills");
            ASSERT_TRUE(ui::sim::tap(sheet->confirmButton));
            rltest::advance(1);
            EXPECT_FALSE(nav->presentedViewController());
            ASSERT_TRUE(importDone());
            // Confirming the name also confirms the trip, so a later import would no longer stop
            // at the sheet.
            EXPECT_TRUE(trip->shouldUpload);
            EXPECT_EQ(photoPointsInTrip(), 2u);
        } else {
            ASSERT_TRUE(ui::sim::tap(sheet->closeButton));
            rltest::advance(1);
            EXPECT_FALSE(nav->presentedViewController());
            EXPECT_FALSE(flow->hasWaitingPhotos()) << "the picks are dropped";
            EXPECT_FALSE(trip->shouldUpload);
            EXPECT_TRUE(host->overlays.empty());
            EXPECT_EQ(photoPointsInTrip(), 0u);
        }
    }
}

TEST_F(TripAddingTest, TheImportWorksOnItsOwnCopyAndStopsWhenCancelled) {
    // Emptying the picked list while the loop runs changes nothing for it.
    pickAndImport({libraryPhoto(201), libraryPhoto(202), libraryPhoto(203)});
    flow->finalizeAddingPhotos();
    ASSERT_TRUE(importDone());
    EXPECT_EQ(widths(host->scrolled), (std::vector<int>{201, 202, 203}));

    // Cancelled as the first photo arrives: that one stays, no other follows.
    // The loop may hand over the next photos within the same turn of the
    // main loop, so the cancel comes from the first one's own step.
    trip->points.clear();
    host->scrolled.clear();
    host->overlays.clear();
    host->reloads = 0;
    // The host records the waypoint before it calls this hook, so a size of 1 means the first
    // photo is already in. The check on the size keeps the cancel to that one step.
    host->onScrolled = [&] {
        if (host->scrolled.size() == 1 && flow) flow->cancelImport();
    };
    pickAndImport({libraryPhoto(211), libraryPhoto(212), libraryPhoto(213)});
    // A cancelled import still reloads the host and clears the running flag, so the same wait
    // serves both endings.
    ASSERT_TRUE(importDone());
    // The hook captures the test by reference, so it is removed as soon as the step it was made
    // for is over.
    host->onScrolled = nullptr;
    EXPECT_EQ(widths(host->scrolled), (std::vector<int>{211}));
    EXPECT_EQ(photoPointsInTrip(), 1u);
    // hides is not reset between the two imports: one comes from the finished import and one from
    // the cancelled one.
    EXPECT_EQ(host->hides, 2) << "the overlay goes either way";
}

TEST_F(TripAddingTest, NoPhotoJustClosesThePicker) {
    pickAndImport({});
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(host->overlays.empty());
    // lastPresented may be null or an editor that has already left the screen; either is fine, and
    // only one still presented would be wrong.
    EXPECT_FALSE(outside::PhotoEditor::lastPresented() && outside::PhotoEditor::lastPresented()->isPresented());
    EXPECT_EQ(nav->topViewController(), host);
}

TEST_F(TripAddingTest, OnePhotoGoesThroughThePhotoEditorIntoTheWaypointEditorWithoutTheAlbum) {
    auto picked = libraryPhoto(221);
    // Counted after the library photo has been made, so that only a save done by the flow could
    // change the number.
    const size_t album = albumCount();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // One photo takes a different route from two or more: it opens the photo editor within this
    // call, so the editor can be checked without advancing the clock.
    flow->pikImagePickerController(*picker, {picked});
    auto photoEditor = outside::PhotoEditor::lastPresented();
    ASSERT_TRUE(photoEditor);
    EXPECT_TRUE(photoEditor->isPresented());
    EXPECT_EQ(photoEditor->startingTool(), "effects");
    EXPECT_EQ(photoEditor->image().width(), 221);
    photoEditor->finishWith(gfx::Image::fromColor({1, 0, 0, 1}, 120, 90));
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController()) << "the picker is gone";
    auto editor = pushedEditor();
    ASSERT_TRUE(editor);
    // The photo came from the library, so saving it again would leave a duplicate in the album.
    // The camera route expects the opposite.
    EXPECT_FALSE(editor->needSavePhotoToAlbum);
    // The pick has to stay with the flow until the waypoint editor has taken the photo over, which
    // happens some time after the push, hence the wait.
    ASSERT_TRUE(rltest::runUntil([&] { return !flow->hasWaitingPhotos(); })) << "finalized once the editor has it";
    EXPECT_TRUE(host->overlays.empty()) << "never through the import";
    EXPECT_EQ(albumCount(), album);
}

TEST_F(TripAddingTest, TheCameraOpensOverThePickerOrSaysThereIsNone) {
    // The round without a camera goes first and closes its own picker, so the second round opens a
    // new one from the bare editor.
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera);
        media::Camera::setAvailable(camera);
        auto cache = XJImageCache::sharedImageCache();
        // One picture is put in the memory cache and confirmed there, so that its absence after
        // takePhoto shows that the call emptied the cache.
        cache->storeImage(std::make_shared<gfx::Image>(gfx::Image::fromColor({0, 0, 0, 1}, 8, 8)), "k");
        ASSERT_TRUE(cache->imageFromMemoryCacheForKey("k"));
        auto picker = openPicker();
        flow->takePhoto();
        rltest::advance(1);
        EXPECT_FALSE(cache->imageFromMemoryCacheForKey("k")) << "memory emptied either way";
        // The event is sent in both rounds, so it records the wish to take a photo, not that a
        // camera was opened.
        EXPECT_EQ(host->events.back().first, 11);
        auto alert = lastAlert();
        if (!camera) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title.value_or(""), core::localized("ALERT_DEFAULT_TITLE"));
            EXPECT_EQ(alert->message.value_or(""), core::localized("ERROR_NO_CAMERA"));
            ASSERT_TRUE(alert->tapButtonAtIndex(0));
            // The failed attempt leaves the picker on screen, so it has to be cancelled here
            // before the next round can present its own.
            flow->pikImagePickerControllerDidCancel(*picker);
            rltest::advance(1);
            continue;
        }
        EXPECT_FALSE(alert);
        ASSERT_TRUE(flow->uiImagePickerController);
        // The camera is presented by the picker and not by the navigation controller. Two screens
        // are therefore stacked, and one cancel has to close both.
        EXPECT_EQ(picker->presentedViewController(), flow->uiImagePickerController);
        // Cancelling the camera closes the picker as well.
        ASSERT_TRUE(flow->uiImagePickerController->cancel());
        rltest::advance(1);
        EXPECT_FALSE(nav->presentedViewController());
    }
}

TEST_F(TripAddingTest, ACameraPhotoIsRefinedThenEditedAndSavedToTheAlbum) {
    media::Camera::setAvailable(true);
    media::Camera::setNextPhoto(gfx::Image::fromColor({0, 0.4, 0.8, 1}, 200, 150),
                                Json{{"{TIFF}", {{"Model", "Pocket 7"}}}});
    openPicker();
    flow->takePhoto();
    rltest::advance(1);
    ASSERT_TRUE(flow->uiImagePickerController);
    ASSERT_TRUE(flow->uiImagePickerController->takePicture());
    // The photo is refined before the editor gets it, and that takes an unknown time, so the test
    // waits for the editor to appear instead of advancing by a fixed step.
    ASSERT_TRUE(rltest::runUntil(
        [] { return outside::PhotoEditor::lastPresented() && outside::PhotoEditor::lastPresented()->isPresented(); }));
    auto photoEditor = outside::PhotoEditor::lastPresented();
    EXPECT_EQ(photoEditor->startingTool(), "effects");
    // Leaving the photo editor without a change must still lead on to the waypoint editor, with
    // the photo as it was taken.
    photoEditor->finishUnchanged();
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController()) << "camera and picker are gone";
    auto editor = pushedEditor();
    ASSERT_TRUE(editor);
    // A fresh shot exists nowhere else yet, so the waypoint editor is told to save it, unlike a
    // photo picked from the library.
    EXPECT_TRUE(editor->needSavePhotoToAlbum);
    EXPECT_TRUE(editor->useUserLocation);
    ASSERT_FALSE(host->events.empty());
    EXPECT_EQ(host->events.back().first, 10);
    // The size is that of the shot set above, written as width then height: 200 by 150 gives
    // "{200, 150}".
    EXPECT_EQ(host->events.back().second.value("image_size", ""), "{200, 150}");
}

TEST_F(TripAddingTest, TheTextAndPhotoEntriesOpenTheirScreens) {
    flow->doAddPost();
    rltest::advance(1);
    auto editor = pushedEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->fastMode);
    EXPECT_TRUE(editor->useUserLocation);
    EXPECT_EQ(host->events.front().first, 1);
    // The text editor is popped so that the photo entry starts from the host screen again, as it
    // would for a user.
    nav->popViewControllerAnimated(false);
    rltest::advance(1);

    flow->doAddPhoto();
    // The sheet is found among the visible ones because doAddPhoto returns nothing to hold on to;
    // the last is the newest, and its tag confirms that it is the flow's.
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_FALSE(sheets.empty());
    auto sheet = sheets.back();
    EXPECT_EQ(sheet->tag, RLPhoneTripEditAddingFlow::kPhotoSheetTag);
    EXPECT_FALSE(sheet->title);
    ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized("CHOOSE_PHOTO_FROM_LIBRARY")));
    rltest::advance(1);
    EXPECT_EQ(nav->presentedViewController(), flow->pikImagePicker);
    // The picker works on the trip being edited itself, not on a copy of it.
    EXPECT_EQ(flow->pikImagePicker->trip, trip);
}

}  // namespace

namespace {

// A host that leaves the overlay and the refresh to the screen.
class PlainHost : public OstraViewControllerBase, public RLPhoneTripEditAddingHost {
public:
    std::shared_ptr<OstraTrip> trip;
    // This host does not override addingReload, so a refresh can only be seen through the screen's
    // own modelDidLoad.
    int loads = 0;
    std::vector<std::string> overlayTexts;
    std::string className() const override { return "PlainHost"; }
    bool isModelLoaded() override { return true; }
    void modelDidLoad() override {
        OstraViewControllerBase::modelDidLoad();
        ++loads;
    }
    std::shared_ptr<OstraViewControllerBase> addingViewController() override { return sharedAs<PlainHost>(); }
    std::shared_ptr<OstraTrip> addingTrip() override { return trip; }
    void addingScrollToWaypoint(const std::shared_ptr<OstraWaypoint>&) override {
        // The screen's overlay as it stands when a photo has been added.
        view()->visit([&](const std::shared_ptr<ui::View>& v) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v);
                label && label->superview() && label->superview()->className() == "OstraProgressHUD")
                overlayTexts.push_back(label->text());
            return true;
        });
    }
    void addingTrackEvent(int, const Json&) override {}
};

TEST_F(TripAddingTest, WithoutOverridesTheScreensOwnOverlayCountsAndItRefreshes) {
    auto plain = std::make_shared<PlainHost>();
    plain->trip = trip;
    nav = RLNavigationController::create(plain);
    window->setRootViewController(nav);
    rltest::drain();
    auto own = RLPhoneTripEditAddingFlow::create(plain);
    // The picks are set on the flow directly and the import is started by hand, which leaves the
    // picker and the sharing and naming questions out of this test.
    own->selectedAssets = {libraryPhoto(231), libraryPhoto(232)};
    own->addMultiplePhotosAdding();
    // Checked straight after the call, with no time advanced: the flag must be up before the first
    // photo is handled, and it must drop again at the end.
    EXPECT_TRUE(RLPhoneTripEditViewController::importFlag()) << "the editor sees the import running";
    ASSERT_TRUE(rltest::runUntil([&] { return plain->loads > 0 && !RLPhoneTripEditAddingFlow::importRunning(); }));
    EXPECT_FALSE(RLPhoneTripEditViewController::importFlag());
    // The host is told of a photo before the count moves on. With two photos it therefore reads
    // "0/2" at the first and "1/2" at the second, and "2/2" comes too late for it to see.
    EXPECT_EQ(plain->overlayTexts, (std::vector<std::string>{"0/2", "1/2"})) << "shown before each step's own text";
    bool overlayLeft = false;
    plain->view()->visit([&](const std::shared_ptr<ui::View>& v) {
        overlayLeft = overlayLeft || v->className() == "OstraProgressHUD";
        // The visit stops at the first overlay found, since one is enough to fail the check.
        return !overlayLeft;
    });
    EXPECT_FALSE(overlayLeft);
    EXPECT_EQ(photoPointsInTrip(), 2u);
}

}  // namespace

namespace {

// The answers are ignored: the test only compares which delegate object the chooser was given.
struct CoverAnswers : OstraTripCoverViewControllerDelegate {
    void tripCoverSelectedURL(const std::string&) override {}
    void tripCoverSelectedImage(const gfx::Image&) override {}
};

TEST_F(TripAddingTest, TheCoverChooserIsPushedWithTheEditorsDelegateAndTheTrip) {
    auto w = storedText();
    // A stored text is turned into a photo waypoint with a picture, which gives the chooser
    // exactly one waypoint to list.
    w->setType(OstraWaypointType::Photo);
    w->setImage(photo());
    addToTrip(w);
    auto answers = std::make_shared<CoverAnswers>();
    // The pointer is cast to the interface before it is wrapped, so the Value holds a delegate
    // pointer and not one to the test's own class.
    flow->onChangeCover(ui::Value(std::static_pointer_cast<OstraTripCoverViewControllerDelegate>(answers)));
    rltest::advance(1);
    auto chooser = std::dynamic_pointer_cast<OstraTripCoverViewController>(nav->topViewController());
    ASSERT_TRUE(chooser) << "pushed on the editor's stack";
    EXPECT_EQ(chooser->trip, trip);
    // The chooser holds its delegate weakly, so answers must stay alive in the test up to this
    // point. Both sides are compared as interface pointers.
    EXPECT_EQ(chooser->delegate.lock().get(), static_cast<OstraTripCoverViewControllerDelegate*>(answers.get()));
    ASSERT_EQ(chooser->waypointHasPhotos.size(), 1u);
    EXPECT_EQ(chooser->waypointHasPhotos[0], w);
}

}  // namespace
