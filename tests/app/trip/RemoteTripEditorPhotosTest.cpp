// Photos and the map on the editor of an uploaded trip: the photo sheet, a
// camera photo and one picked photo through the remote waypoint editor to
// the server, many picked photos through the photo batch in pick order (and
// what a failed post leaves), the full-screen preview map, and the editor
// opened by the trip's id.
#include <algorithm>
#include <atomic>

#include "app/map/OstraGeo.h"
#include "app/shell/OstraFullScreenController.h"
#include "app/trip/OstraRemoteTripEditingViewController.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "app/trip/RLLocalPreviewMapController.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/Bundle.h"
#include "platform/geo/MapView.h"
#include "platform/http/UrlCache.h"
#include "platform/media/Camera.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemChrome.h"
#include "platform/ui/Toast.h"
#include "tests/app/trip/RemoteEditingTestSupport.h"

namespace remotephotos {
namespace {

using namespace remotetest;
using wptest::Reply;

// Holds the uploaded trip with two waypoints and the server answers the tests share. The
// constructor opens no editor, so a test can change points or answers first and then call
// openRemote, or make an editor by name and show it itself.
class RemoteTripEditorPhotos : public RemoteEditingTest {
protected:
    // Null until a test opens or makes an editor. flow, openPicker, overlays and rowsShown go
    // through it without a check, so call them after that.
    std::shared_ptr<OstraRemoteTripEditingViewController> remote;

    // These answers are defaults. A test that needs others calls api.on again for the same method
    // and path, and relies on the later answer taking effect.
    RemoteTripEditorPhotos() {
        OstraFullScreenController::registerNib();
        OstraGeo::setGeocoderBase(api.baseUrl());
        media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
        // The lists are empty but must be answered, because openRemote waits for isModelLoaded.
        // Being empty, they leave the waypoints as the table's only rows.
        api.on("GET", "/trips/501/hotels/", Reply::json({{"items", Json::array()}}));
        api.on("GET", "/trips/501/flights/", Reply::json({{"items", Json::array()}}));
        // Every post gets the same id here. Tests that need to tell the posts apart, or refuse
        // one, register a handler with a counter.
        api.on("POST", kAddPath, Reply::json({{"id", 9001}, {"mileage_added", 0}}));
        // The photo is dated 3600 seconds after the text, which makes it the trip's latest
        // waypoint. The map test depends on that order.
        uploaded->points = {gardens(), devicePhoto(402, 1700003600)};
        uploaded->points.back()->setCoordinate(kShrine);
    }
    // The two places are about 0.06 degrees of latitude apart, far more than the 1e-6 tolerance of
    // the map test, so the map's centre shows which waypoint was chosen.
    static constexpr geo::Coordinate kGardens{35.0270, 135.7982};
    static constexpr geo::Coordinate kShrine{34.9671, 135.7727};
    // Builds a new waypoint on each call, so a case that resets the trip's points does not get an
    // object an earlier case has used.
    std::shared_ptr<OstraWaypoint> gardens() {
        auto text = serverText(401, "Temple gardens at dawn", 1700000000);
        text->setCoordinate(kGardens);
        return text;
    }
    // Runs after a failed ASSERT too, when a batch may still be posting. The batch is missing if
    // the test started none. Camera availability is a static setting and would otherwise carry
    // over into the next test.
    ~RemoteTripEditorPhotos() override {
        if (remote && remote->photoBatch) remote->photoBatch->stop();
        media::Camera::setAvailable(false);
    }

    // The editor over a root screen, as the trip page pushes it, once its
    // stays and flights arrived.
    void openRemote() {
        remote = OstraRemoteTripEditingViewController::create();
        // Sets the trip by key, before the editor is shown. Given the trip itself, the editor has
        // its waypoints already; given a tripId it has to read them from the server.
        ASSERT_TRUE(ui::setValueForKey(remote, "editTrip", ui::Value(uploaded)).ok());
        showOnRoot(remote);
        ASSERT_TRUE(rltest::runUntil([&] { return remote->isModelLoaded(); }, 10, "stays and flights"));
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Gives the phone flow, whose pickers and waiting photos the tests look at, or null if the
    // editor uses another kind of flow.
    std::shared_ptr<RLPhoneTripEditAddingFlow> flow() {
        return std::dynamic_pointer_cast<RLPhoneTripEditAddingFlow>(remote->addingFlow());
    }
    // Null when the top screen is anything else, including the waypoint editor of the current
    // trip, so a plain check for null also proves that the right editor was pushed.
    std::shared_ptr<OstraRemoteWaypointEditingViewController> pushedWaypointEditor() const {
        return std::dynamic_pointer_cast<OstraRemoteWaypointEditingViewController>(nav->topViewController());
    }
    // Takes the sheet shown last. With no sheet it returns null, which lets the caller's ASSERT
    // report it; calling back() on an empty list would be undefined.
    static std::shared_ptr<ui::ActionSheet> lastSheet() {
        auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // The multi-photo picker over the editor, as the library choice leaves it.
    std::shared_ptr<PIKImagePickerController> openPicker() {
        // add() goes straight to the picker for several photos, while doAddPhoto() shows the sheet
        // first. The clock is advanced before the flow's picker is read, to let it open.
        remote->add();
        rltest::advance(1);
        return flow()->pikImagePicker;
    }
    // Widths of the photos the server received in its waypoint posts, in order.
    std::vector<int> postedPhotoWidths() const {
        // The test photos differ in width, so a width identifies the photo. A post without a photo
        // part gives 0 and one that cannot be decoded gives -1. Faulty posts thus keep their
        // place: a post of 203, one without a photo and one of 202 give {203, 0, 202}, which no
        // expected list matches.
        std::vector<int> widths;
        for (const auto& post : api.requestsTo(kAddPath)) {
            const auto* part = post.part("photo");
            if (!part) {
                widths.push_back(0);
                continue;
            }
            auto image = gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end()));
            widths.push_back(image.ok() ? image->width() : -1);
        }
        return widths;
    }
    // Looks at the direct subviews of the editor's view only; an overlay placed deeper or on the
    // window would not be counted.
    std::vector<std::shared_ptr<OstraProgressHUD>> overlays() const {
        std::vector<std::shared_ptr<OstraProgressHUD>> found;
        for (const auto& sub : remote->view()->subviews())
            if (auto hud = std::dynamic_pointer_cast<OstraProgressHUD>(sub)) found.push_back(hud);
        return found;
    }
    // Asks the table and not the trip's points, so a list that was not reloaded after a change
    // shows up as a wrong count.
    int rowsShown() {
        int rows = 0;
        for (int s = 0; s < remote->table->numberOfSections(); ++s) rows += remote->table->numberOfRowsInSection(s);
        return rows;
    }
};

// The three cases share one editor, so each has to close what it opened. The library case follows
// the camera case and expects uiImagePickerController to be null again, so cancelling the camera
// must also release it.
TEST_F(RemoteTripEditorPhotos, ThePhotoSheetOpensTheCameraOrTheLibraryOverTheEditor) {
    openRemote();
    media::Camera::setAvailable(true);
    struct Case {
        const char* name;
        int button;
        bool camera, picker;
    };
    // The button numbers match the titles checked below: 0 takes a photo, 1 opens the library, 2
    // cancels.
    const Case cases[] = {{"cancel", 2, false, false}, {"take a photo", 0, true, false}, {"library", 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TODO(finger): no control of the remote editor opens this sheet (its photo button opens the picker).
        remote->doAddPhoto();
        rltest::drain();
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tag, 14);
        EXPECT_FALSE(sheet->title.has_value());
        EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackTranslucent);
        ASSERT_EQ(sheet->numberOfButtons(), 3);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), core::localized("TAKE_PHOTO"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), core::localized("CHOOSE_PHOTO_FROM_LIBRARY"));
        EXPECT_EQ(sheet->buttonTitleAtIndex(2), core::localized("CANCEL"));
        EXPECT_EQ(sheet->cancelButtonIndex, 2);
        ASSERT_TRUE(sheet->tapButtonAtIndex(c.button));
        rltest::advance(1);
        // Both pickers are compared in every case, so opening the wrong one, or both, fails as
        // well as opening none.
        EXPECT_EQ(flow()->uiImagePickerController != nullptr, c.camera);
        EXPECT_EQ(flow()->pikImagePicker != nullptr, c.picker);
        // The picker may be presented by the editor or by its navigation controller; whichever has
        // one is used.
        auto shown =
            remote->presentedViewController() ? remote->presentedViewController() : nav->presentedViewController();
        if (!c.camera && !c.picker) {
            EXPECT_FALSE(shown) << "cancel opens nothing";
        }
        if (c.camera) {
            EXPECT_EQ(shown, flow()->uiImagePickerController);
            ASSERT_TRUE(flow()->uiImagePickerController->cancel());
        }
        if (c.picker) {
            EXPECT_EQ(shown, flow()->pikImagePicker);
            // Calls the flow's delegate method directly, in place of a tap on the picker's own
            // cancel button.
            flow()->pikImagePickerControllerDidCancel(*flow()->pikImagePicker);
        }
        // Lets the dismissal finish, so that the next case opens its sheet with nothing presented
        // over the editor.
        rltest::advance(1);
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_EQ(nav->topViewController(), remote) << "the editor stays";
    }
}

// Checks the sheet by geometry. All frames are converted to window coordinates first, since the
// bounds of the panel and of each button are relative to the view itself.
TEST_F(RemoteTripEditorPhotos, TheSheetIsDrawnAtTheBottomOverTheEditor) {
    openRemote();
    // TODO(finger): no control of the remote editor opens this sheet (its photo button opens the picker).
    remote->doAddPhoto();
    rltest::drain();
    auto sheet = lastSheet();
    ASSERT_TRUE(sheet && sheet->view());
    window->layoutIfNeeded();
    keepPng("remote_trip_editor_photo_sheet.png");
    const ui::Rect screen = window->bounds();
    const ui::Rect panel = sheet->view()->convertRectToView(sheet->view()->bounds(), window);
    EXPECT_EQ(sheet->view()->window(), window);
    // On a screen 480 high, for example, the panel has to start at 240 or lower and end between
    // 470 and 480.
    EXPECT_GE(panel.y(), screen.height() / 2) << "in the lower half";
    EXPECT_LE(panel.maxY(), screen.maxY());
    EXPECT_GE(panel.maxY(), screen.maxY() - 10) << "on the bottom of the screen";
    // Compares the left margin with the right one: on a screen 320 wide, a panel from 8 to 312
    // gives 8 on both sides.
    EXPECT_DOUBLE_EQ(panel.x(), screen.maxX() - panel.maxX()) << "centred";
    // Three buttons, one above the other, inside the panel, with their titles.
    ASSERT_EQ(sheet->buttons().size(), 3u);
    // Starts below zero so that the first button passes the comparison whatever its position on
    // the screen.
    double lastY = -1;
    for (size_t i = 0; i < sheet->buttons().size(); ++i) {
        const auto& button = sheet->buttons()[i];
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text, sheet->buttonTitleAtIndex(static_cast<int>(i)));
        const ui::Rect frame = button->convertRectToView(button->bounds(), window);
        EXPECT_GT(frame.y(), lastY);
        EXPECT_GE(frame.y(), panel.y());
        EXPECT_LE(frame.maxY(), panel.maxY());
        EXPECT_GT(frame.height(), 30);
        // The one point taken off allows neighbours to touch: if a button ends at 50, the next has
        // to start after 49, so a start at exactly 50 passes.
        lastY = frame.maxY() - 1;
    }
    // The editor under it still shows its trip and its rows, and no tracking switch.
    EXPECT_EQ(remote->tripNameLabel->text(), "Autumn in Kyoto");
    EXPECT_TRUE(remote->trackButton->isHidden());
    EXPECT_FALSE(remote->addPhotoBtn->isHidden());
    EXPECT_EQ(rowsShown(), 2);
    // Closes the sheet, because lastSheet reads a static list of the visible ones.
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex));
}

// Follows one photo through all its stages: the sheet, the camera, the photo editor, the waypoint
// editor, and the post that Done sends.
TEST_F(RemoteTripEditorPhotos, ACameraPhotoReachesTheServerThroughTheRemoteWaypointEditor) {
    openRemote();
    media::Camera::setAvailable(true);
    // Prepared before the camera opens. The size and model come back in later checks: 200 as the
    // posted width, {200, 150} in the analytics event, and Pocket 7 as the waypoint's camera name.
    media::Camera::setNextPhoto(gfx::Image::fromColor({0, 0.4, 0.8, 1}, 200, 150),
                                Json{{"{TIFF}", {{"Model", "Pocket 7"}}}});
    // Counted before the picture is taken, so the check at the end measures only what this test
    // adds, whatever the album already held.
    const size_t album = albumCount();
    // TODO(finger): no control of the remote editor opens this sheet (its photo button opens the picker).
    remote->doAddPhoto();
    rltest::drain();
    ASSERT_TRUE(lastSheet() && lastSheet()->tapButtonAtIndex(0));
    rltest::advance(1);
    ASSERT_TRUE(flow()->uiImagePickerController);
    ASSERT_TRUE(flow()->uiImagePickerController->takePicture());
    ASSERT_TRUE(rltest::runUntil(
        [] { return outside::PhotoEditor::lastPresented() && outside::PhotoEditor::lastPresented()->isPresented(); }));
    // Leaves the picture as it was taken; that is why the post is still expected to be 200 wide.
    outside::PhotoEditor::lastPresented()->finishUnchanged();
    rltest::advance(1);
    EXPECT_FALSE(nav->presentedViewController()) << "the camera is gone";
    auto editor = pushedWaypointEditor();
    ASSERT_TRUE(editor) << "the remote waypoint editor, not the current trip's";
    // This flag is what separates a camera photo from a library one: it is true here and false in
    // the test for a picked photo, and the album counts at the end of both tests agree with it.
    EXPECT_TRUE(editor->needSavePhotoToAlbum);
    EXPECT_TRUE(editor->useUserLocation);
    ASSERT_TRUE(editor->_waypoint);
    EXPECT_EQ(editor->_waypoint->type(), OstraWaypointType::Photo);
    EXPECT_EQ(editor->_waypoint->cameraName().value_or(""), "Pocket 7");
    auto events = outside::Analytics::events("创建足迹图片");
    // The last event is the one examined, so earlier events of the same name would not disturb the
    // check.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label.value_or(""), "拍照");
    EXPECT_EQ(events.back().parameters.value("image_size", ""), "{200, 150}");
    EXPECT_TRUE(api.requestsTo(kAddPath).empty()) << "nothing is sent before Done";

    ASSERT_TRUE(tapOk(editor));
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == remote; }, 10, "back on the trip"));
    EXPECT_EQ(postedPhotoWidths(), std::vector<int>{200});
    EXPECT_EQ(uploaded->points.size(), 3u);
    // Compares pointers: the very waypoint the editor held joins the trip, and just once. The size
    // of 3 is the two from the fixture and this one.
    EXPECT_EQ(std::count(uploaded->points.begin(), uploaded->points.end(), editor->_waypoint), 1);
    EXPECT_EQ(albumCount(), album + 1) << "a camera photo is kept in the album";
    EXPECT_EQ(model->currentTripInfo(), trip);
    EXPECT_TRUE(trip->points.empty()) << "the app's current trip gets nothing";
}

// Covers both ways a single photo reaches the waypoint editor. The posted width shows which image
// was sent: 120 is the one the photo editor returned, 221 the original from the library.
TEST_F(RemoteTripEditorPhotos, OnePickedPhotoReachesTheServerThroughTheRemoteWaypointEditor) {
    struct Case {
        const char* name;
        bool refined;  // through the photo editor, else addSinglePhoto
        int postedWidth;
    };
    const Case cases[] = {{"refined", true, 120}, {"as picked", false, 221}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the widths posted in the first case would be counted in the second. The
        // trip's points are not reset, hence the count taken before each pick.
        api.clearRequests();
        // Cleared for each case, since the first one leaves it set. The check below expects it to
        // be true already when the waypoint editor opens, before anything is posted.
        uploaded->changedInServer = false;
        openRemote();
        auto picked = libraryPhoto(221);
        // Counted after the library photo is made, so only what the app itself saves could change
        // the number.
        const size_t album = albumCount();
        const size_t pointsBefore = uploaded->points.size();
        auto picker = openPicker();
        ASSERT_TRUE(picker);
        if (c.refined) {
            // A single pick handed to the flow opens the photo editor, whose result replaces the
            // picture.
            flow()->pikImagePickerController(*picker, {picked});
            auto photoEditor = outside::PhotoEditor::lastPresented();
            ASSERT_TRUE(photoEditor && photoEditor->isPresented());
            photoEditor->finishWith(gfx::Image::fromColor({1, 0, 0, 1}, 120, 90));
        } else {
            // Skips the photo editor: the selection is set by hand, the picker is closed, and
            // addSinglePhoto then uses that selection. The selected assets therefore have to
            // survive the picker's cancel callback.
            flow()->selectedAssets = {picked};
            flow()->pikImagePickerControllerDidCancel(*picker);
            rltest::advance(1);
            remote->addSinglePhoto();
        }
        rltest::advance(1);
        auto editor = pushedWaypointEditor();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->needSavePhotoToAlbum);
        EXPECT_TRUE(uploaded->changedInServer);
        // The picked photo is loaded after the editor opens. Waiting for it here means Done is
        // tapped with the photo in place.
        ASSERT_TRUE(rltest::runUntil([&] { return !flow()->hasWaitingPhotos(); })) << "finalized once loaded";
        ASSERT_TRUE(editor->_waypoint);
        EXPECT_EQ(editor->_waypoint->type(), OstraWaypointType::Photo);

        ASSERT_TRUE(tapOk(editor));
        ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == remote; }, 10, "back on the trip"));
        EXPECT_EQ(postedPhotoWidths(), std::vector<int>{c.postedWidth});
        EXPECT_EQ(uploaded->points.size(), pointsBefore + 1);
        EXPECT_EQ(albumCount(), album) << "a library photo is not saved again";
        EXPECT_TRUE(trip->points.empty());
    }
}

// Posts go out one after another and the batch stops at the first refusal, so the lists of posted
// widths show both the order and where it ended.
TEST_F(RemoteTripEditorPhotos, ManyPickedPhotosArePostedInPickOrderAndWhatWasAcceptedStays) {
    struct Case {
        const char* name;
        bool secondRefused;
        std::vector<int> posted;  // widths, in the order the server saw them
        size_t joined;
    };
    // With the second refused, the server still sees 203 and 201, but only 203 joins the trip. 202
    // is never sent, so two photos remain: the refused one and the unsent one.
    const Case cases[] = {
        {"all accepted", false, {203, 201, 202}, 3},
        {"the second refused", true, {203, 201}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        // The handler shares ownership of the counter, so the count lives as long as the handler
        // stays registered. It is atomic so that the handler may run on another thread than the
        // test.
        auto answered = std::make_shared<std::atomic<int>>(0);
        api.on("POST", kAddPath, [answered, refuse = c.secondRefused](const rltest::RecordedRequest&) {
            const int n = ++*answered;
            if (refuse && n == 2) return Reply::json({{"error_code", 500}, {"prompt", "No"}}, 500);
            // The delay keeps the first post open long enough for the checks below to find the
            // overlay still at 0/3.
            return Reply::json({{"id", 9100 + n}}).after(0.5);
        });
        // Starts each case from one waypoint instead of the fixture's two, so the expected size is
        // 1 plus the photos accepted.
        uploaded->points = {gardens()};
        // A new editor for each case, so the batch and waiting photos a refused case leaves behind
        // do not reach the next one.
        openRemote();
        ASSERT_EQ(rowsShown(), 1);
        // Picked in another order than they were taken.
        PIKAssetList picks = {libraryPhoto(203, 30), libraryPhoto(201, 90), libraryPhoto(202, 60)};
        auto picker = openPicker();
        ASSERT_TRUE(picker);
        flow()->pikImagePickerController(*picker, picks);
        rltest::advance(1);
        // The batch may not exist yet when this wait begins, so the pointer is tested before it is
        // asked anything.
        ASSERT_TRUE(rltest::runUntil([&] { return remote->photoBatch && remote->photoBatch->isRunning(); }));
        // While it runs: one overlay with the count, the screen usable under it.
        auto shown = overlays();
        ASSERT_EQ(shown.size(), 1u);
        // With interaction off, touches pass through the overlay to the editor below it.
        EXPECT_FALSE(shown.front()->userInteractionEnabled);
        ASSERT_TRUE(shown.front()->label);
        EXPECT_EQ(shown.front()->label->text(), "0/3");
        EXPECT_TRUE(trip->points.empty()) << "nothing goes to the app's current trip";

        ASSERT_TRUE(rltest::runUntil([&] { return !remote->photoBatch->isRunning(); }, 20, "the batch's end"));
        rltest::drain();
        EXPECT_EQ(postedPhotoWidths(), c.posted);
        EXPECT_EQ(uploaded->points.size(), 1 + c.joined);
        EXPECT_EQ(rowsShown(), static_cast<int>(1 + c.joined)) << "the list shows what was accepted";
        EXPECT_TRUE(overlays().empty()) << "the overlay is gone either way";
        EXPECT_EQ(flow()->hasWaitingPhotos(), c.secondRefused) << "a refused batch keeps the picks";
        EXPECT_EQ(remote->photoBatch->remainingAssets().size(), c.secondRefused ? 2u : 0u);
        EXPECT_EQ(nav->topViewController(), remote);
    }
}

// An unreadable photo and a refused post are handled differently. The first is skipped and counted
// while the batch goes on; the second stops the batch and asks the user.
TEST_F(RemoteTripEditorPhotos, AFailedBatchOffersThePhotosNotPostedAgainAndAnUnreadableOneIsLeftOut) {
    const auto broken = media::PhotoLibrary::folder() / "IMG_BROKEN.JPG";
    ASSERT_TRUE(core::createDirectories(broken.parent_path()).ok());
    // The file exists but its four bytes are no picture, so the failure comes when it is read as
    // an image and not when it is looked up.
    ASSERT_TRUE(core::writeAtomically(broken, core::Data{0xff, 0xd8, 0x00, 0x01}).ok());
    struct Case {
        const char* name;
        const char* answer;          // the prompt's button
        std::vector<int> posted;     // widths, in the order the server saw them
        size_t joined;
    };
    // The first run posts 201, skips the broken file and is refused at 202. RETRY starts again at
    // 202 and goes on to 203, so 202 appears twice and three photos join. CANCEL sends nothing
    // more, which leaves only 201 in the trip.
    const Case cases[] = {
        {"sent again", "RETRY", {201, 202, 202, 203}, 3},
        {"let go", "CANCEL", {201, 202}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        auto answered = std::make_shared<std::atomic<int>>(0);
        api.on("POST", kAddPath, [answered](const rltest::RecordedRequest&) {
            const int n = ++*answered;
            // Refuses the second post of the case only. The retry of 202 is the third, so it is
            // accepted.
            if (n == 2) return Reply::json({{"error_code", 500}, {"prompt", "No"}}, 500);
            return Reply::json({{"id", 9300 + n}});
        });
        uploaded->points = {gardens()};
        openRemote();
        // The toast history keeps growing over the cases, so the later check compares it with this
        // count instead of expecting none.
        const size_t toasts = ui::Toast::history().size();
        PIKAssetList picks = {libraryPhoto(201, 90), std::make_shared<media::Asset>(broken, "IMG_BROKEN.JPG"),
                              libraryPhoto(202, 60), libraryPhoto(203, 30)};
        auto picker = openPicker();
        ASSERT_TRUE(picker);
        flow()->pikImagePickerController(*picker, picks);
        rltest::advance(1);
        ASSERT_TRUE(rltest::runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 20, "the prompt"));
        auto prompt = ui::AlertView::visibleAlerts().back();
        const std::string message = prompt->message.value_or("");
        // Two photos were not posted, 202 and 203. The unreadable one is not among them; it has
        // its own line in the same message.
        EXPECT_NE(message.find(core::localizedFormat("PHOTOS_NOT_POSTED", 2)), std::string::npos) << message;
        EXPECT_NE(message.find(core::localizedFormat("PHOTOS_SKIPPED_UNREADABLE", 1)), std::string::npos) << message;
        EXPECT_TRUE(overlays().empty());
        EXPECT_TRUE(flow()->hasWaitingPhotos()) << "nothing is dropped before the user answers";
        ASSERT_TRUE(prompt->tapButtonWithTitle(core::localized(c.answer)));
        // Gives a retried batch time to start. Without it, the wait below could be met at once by
        // the batch that had already stopped.
        rltest::advance(1);
        ASSERT_TRUE(rltest::runUntil([&] { return !remote->photoBatch->isRunning(); }, 20, "the batch's end"));
        rltest::drain();
        EXPECT_EQ(postedPhotoWidths(), c.posted) << "never a post without its photo";
        EXPECT_EQ(uploaded->points.size(), 1 + c.joined);
        EXPECT_FALSE(flow()->hasWaitingPhotos());
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(ui::Toast::history().size(), toasts) << "the prompt said it already";
    }
    // All picked photos readable but one: a toast says so at the end.
    api.clearRequests();
    // No post is refused in this last part, so there is no prompt to carry the news of the skipped
    // photo and a toast has to do it.
    api.on("POST", kAddPath, Reply::json({{"id", 9400}}));
    uploaded->points = {gardens()};
    openRemote();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    flow()->pikImagePickerController(*picker,
                                     {libraryPhoto(204, 20), std::make_shared<media::Asset>(broken, "IMG_BROKEN.JPG")});
    rltest::advance(1);
    // A stopped batch alone is not enough, as it also stops when refused; the picks must be used
    // up too.
    ASSERT_TRUE(rltest::runUntil([&] { return remote->photoBatch && !remote->photoBatch->isRunning() &&
                                              !flow()->hasWaitingPhotos(); },
                                 20, "the batch's end"));
    EXPECT_EQ(postedPhotoWidths(), std::vector<int>{204});
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localizedFormat("PHOTOS_SKIPPED_UNREADABLE", 1));
}

TEST_F(RemoteTripEditorPhotos, PhotosPickedWhileABatchRunsArePostedAfterIt) {
    // The delay leaves time for the second pick while the first batch still runs. All four posts
    // get the same id, and yet all four waypoints are expected in the trip.
    api.on("POST", kAddPath, Reply::json({{"id", 9200}}).after(0.3));
    openRemote();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    flow()->pikImagePickerController(*picker, {libraryPhoto(211), libraryPhoto(212)});
    rltest::advance(1);
    // Once a post has reached the server the first batch is certainly under way, so the next pick
    // falls in the middle of it.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kAddPath) >= 1; }));
    picker = openPicker();
    ASSERT_TRUE(picker);
    flow()->pikImagePickerController(*picker, {libraryPhoto(213), libraryPhoto(214)});
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] {
        // The total grows from 2 to 4, which shows that the new picks joined the running batch
        // under its one overlay. Only the end of the text is compared, since the number already
        // done depends on timing.
        return overlays().size() == 1 && overlays().front()->label && overlays().front()->label->text().ends_with("/4");
    }));
    ASSERT_TRUE(rltest::runUntil([&] { return !remote->photoBatch->isRunning(); }, 20, "the batch's end"));
    EXPECT_EQ(postedPhotoWidths(), (std::vector<int>{211, 212, 213, 214}));
    // The two waypoints of the fixture and the four photos.
    EXPECT_EQ(uploaded->points.size(), 6u);
    EXPECT_TRUE(overlays().empty());
}

TEST_F(RemoteTripEditorPhotos, TheMapOpensTheTripsPreviewMapFullScreen) {
    openRemote();
    ASSERT_TRUE(remote->mapCoverButton);
    ASSERT_TRUE(ui::sim::tap(remote->mapCoverButton));
    rltest::advance(1);
    window->layoutIfNeeded();
    auto full = std::dynamic_pointer_cast<OstraFullScreenController>(nav->topViewController());
    ASSERT_TRUE(full);
    // The full-screen controller is only a frame; the map belongs to the controller inside it.
    auto preview = std::dynamic_pointer_cast<RLRemotePreviewMapController>(full->controller());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->tripSet(), uploaded);
    ASSERT_TRUE(preview->map);
    // Centred on the trip's latest waypoint (the shrine photo), a few hundred metres across.
    const auto region = preview->map->realMapView()->region();
    EXPECT_NEAR(region.center.latitude, kShrine.latitude, 1e-6);
    EXPECT_NEAR(region.center.longitude, kShrine.longitude, 1e-6);
    // 0.02 degrees of latitude is a little over 2 km. A region fitted around both waypoints would
    // span about 0.06 and fail.
    EXPECT_LT(region.span.latitudeDelta, 0.02);
    keepPng("remote_trip_editor_map.png");
    EXPECT_EQ(preview->view()->superview(), full->view());
    EXPECT_EQ(preview->map->convertRectToView(preview->map->bounds(), window), window->bounds());
    ASSERT_TRUE(full->backButton);
    // The back button belongs to the frame and not to the map's view, so it lies beside the
    // preview in the same parent.
    EXPECT_EQ(full->backButton->superview(), full->view());
    ASSERT_TRUE(ui::sim::tap(full->backButton));
    rltest::advance(1);
    EXPECT_EQ(nav->topViewController(), remote);
}

// The trip answer of an uploaded trip with one text waypoint.
Json swissTrip() {
    // Has the id of the fixture's trip but another name and a single waypoint, so a test can tell
    // what the server sent from what the fixture holds. The waypoint's time falls on 2023-11-15 in
    // UTC, the date of its day.
    return Json{
        {"id", 501},
        {"name", "Swiss rails and lakes"},
        {"days",
         Json::array(
             {{{"day", 1},
               {"date", "2023-11-15"},
               {"waypoints", Json::array({{{"id", 601}, {"text", "Lake crossing"}, {"date_added", 1700036000}}})}}})}};
}

// Makes the editor through the class registry, by its class name. The result is null if the
// registry makes something else, so callers check it before use.
std::shared_ptr<OstraRemoteTripEditingViewController> editorByName() {
    return std::dynamic_pointer_cast<OstraRemoteTripEditingViewController>(
        ui::ClassRegistry::shared().make<OstraViewControllerBase>(OstraRemoteTripEditingViewController::kClassName));
}

TEST_F(RemoteTripEditorPhotos, OpenedByIdItEditsTheTripTheServerSends) {
    api.on("GET", "/trips/501/waypoints/", Reply::json(swissTrip()));
    remote = editorByName();
    ASSERT_TRUE(remote);
    // The refused id must leave the editor usable, as the same one takes 501 right after.
    EXPECT_FALSE(ui::setValueForKey(remote, "tripId", ui::Value(uint64_t{0})).ok()) << "no trip has id 0";
    ASSERT_TRUE(ui::setValueForKey(remote, "tripId", ui::Value(uint64_t{501})).ok());
    // The trip object exists as soon as the id is set, before the server has answered. It carries
    // the id and is separate from the app's current trip.
    ASSERT_TRUE(remote->trip());
    EXPECT_EQ(remote->trip()->travelId, 501u);
    EXPECT_NE(remote->trip(), model->currentTripInfo());
    showOnRoot(remote);
    // Waits for the name as well as the loaded state, because the name is what proves that the
    // server's trip reached the header.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return remote->isModelLoaded() && remote->tripNameLabel->text() == "Swiss rails and lakes"; }, 10,
        "the trip and its lists"));
    rltest::drain();
    EXPECT_EQ(rowsShown(), 1);
    EXPECT_EQ(remote->previousTripName, "Swiss rails and lakes");
    // The stays are asked for once, even though the trip itself arrives separately.
    EXPECT_EQ(api.requestCount("/trips/501/hotels/"), 1u);
}

// A known key with a bad value has to fail with its own reason, and not with the general message
// for keys the editor does not have.
TEST_F(RemoteTripEditorPhotos, KeysItRefusesAreReportedWithTheReason) {
    struct Case {
        const char* key;
        ui::Value value;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"tripId", ui::Value(uint64_t{0}), "no uploaded trip has the id 0"},
        {"tripId", ui::Value("Swiss"), "takes an uploaded trip's number"},
        {"editTrip", ui::Value("Swiss"), "takes a trip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The editor is never shown here, so any request counted at the end could only come from
        // setting a key.
        remote = std::dynamic_pointer_cast<OstraRemoteTripEditingViewController>(
            ui::ClassRegistry::shared().make<OstraViewControllerBase>(
                OstraRemoteTripEditingViewController::kClassName));
        ASSERT_TRUE(remote);
        const auto before = remote->trip();
        auto status = ui::setValueForKey(remote, c.key, c.value);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.error().message.find(c.reason), std::string::npos) << status.error().message;
        EXPECT_EQ(status.error().message.find("not key value coding-compliant"), std::string::npos);
        // The registry keeps a log of reports. Its last entry must carry the same text as the
        // returned status.
        ASSERT_FALSE(ui::ClassRegistry::shared().reports().empty());
        EXPECT_EQ(ui::ClassRegistry::shared().reports().back().error.message, status.error().message)
            << "the log says the same";
        EXPECT_EQ(remote->trip(), before) << "the trip stays";
    }
    EXPECT_EQ(api.requestCount(), 0u) << "nothing is asked of the server";
    // A key it does not know is still unknown.
    auto unknown = ui::setValueForKey(remote, "tripName", ui::Value("Swiss"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().message.find("not key value coding-compliant"), std::string::npos);
}

TEST_F(RemoteTripEditorPhotos, WhileTheTripIsReadTheLoadingOverlayShowsAndNothingOfATrip) {
    // The lists are answered without delay and the trip only after one, which opens the gap in
    // which the loading state can be examined.
    api.on("GET", "/trips/501/waypoints/", Reply::json(swissTrip()).after(1));
    remote = editorByName();
    ASSERT_TRUE(remote && ui::setValueForKey(remote, "tripId", ui::Value(uint64_t{501})).ok());
    showOnRoot(remote);
    // The lists arrive first; the trip is still on its way.
    ASSERT_TRUE(rltest::runUntil([&] { return remote->flights && remote->sleeps; }));
    rltest::drain();
    window->layoutIfNeeded();
    EXPECT_EQ(remote->tripRead(), OstraRemoteTripEditingViewController::TripRead::Reading);
    EXPECT_FALSE(remote->isModelLoaded());
    // The indicator is shared by the whole app, so its superview tells which screen is showing it
    // at the moment.
    auto indicator = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
    EXPECT_EQ(indicator->superview(), remote->view()) << "the app's loading overlay";
    EXPECT_NE(remote->table->tableHeaderView(), remote->headerView) << "no header with the default name";
    EXPECT_EQ(rowsShown(), 0) << "no row inviting to start a trip";
    // These buttons act on the trip, so they stay hidden until there is one. The back button is
    // checked separately because the user must still be able to leave.
    for (const auto& button : {remote->addTextBtn, remote->addPhotoBtn, remote->settingsButton})
        EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(remote->backButton->isHidden());
    keepPng("remote_trip_editor_loading.png");

    // From here the same items are checked the other way round: overlay gone, header in place, one
    // row, buttons back.
    ASSERT_TRUE(rltest::runUntil([&] { return remote->isModelLoaded(); }, 10, "the trip"));
    rltest::drain();
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(remote->table->tableHeaderView(), remote->headerView);
    EXPECT_EQ(remote->tripNameLabel->text(), "Swiss rails and lakes");
    EXPECT_EQ(rowsShown(), 1);
    for (const auto& button : {remote->addTextBtn, remote->addPhotoBtn, remote->settingsButton})
        EXPECT_FALSE(button->isHidden());
}

TEST_F(RemoteTripEditorPhotos, ATripTheServerDoesNotSendIsToldAndReadAgainAtTheNextAppearance) {
    struct Case {
        const char* what;
        Reply reply;
        std::string toast;
    };
    // A refusal shows the server's own prompt. An answer that is not JSON has no prompt to show,
    // so the general network message is used.
    const std::vector<Case> cases = {
        {"refused", Reply::json({{"error_code", 404}, {"prompt", "No such trip"}}, 404), "No such trip"},
        {"not json", Reply::text("<html>not json</html>", "text/html"), core::localized("ERROR_NETWORK_FAIL_1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        // The trip read by the case before is no stored answer for this one.
        http::UrlCache::sharedURLCache()->removeAllCachedResponses();
        api.on("GET", "/trips/501/waypoints/", c.reply);
        remote = editorByName();
        ASSERT_TRUE(remote && ui::setValueForKey(remote, "tripId", ui::Value(uint64_t{501})).ok());
        // Taken before the editor is shown, so a toast from the previous case cannot pass for this
        // one's.
        const size_t toasts = ui::Toast::history().size();
        showOnRoot(remote);
        ASSERT_TRUE(rltest::runUntil(
            [&] { return remote->tripRead() == OstraRemoteTripEditingViewController::TripRead::Failed; }));
        rltest::drain();
        ASSERT_GT(ui::Toast::history().size(), toasts);
        EXPECT_EQ(ui::Toast::history().back()->text(), c.toast);
        // Compares with this editor's view and not with null, since the shared indicator could be
        // attached to another screen.
        EXPECT_NE(RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->superview(), remote->view())
            << "no overlay left turning";
        EXPECT_EQ(rowsShown(), 0);
        EXPECT_TRUE(remote->trip()->points.empty());
        EXPECT_EQ(nav->topViewController(), remote) << "the editor stays, with nothing to show";
        EXPECT_TRUE(model->currentTripInfo()->points.empty()) << "the app's current trip is not touched";

        // Shown again (back from another screen), it reads the trip again.
        // (A refusal that came before the editor first showed was read again
        // then already, so count from here.)
        const size_t reads = api.requestCount("/trips/501/waypoints/");
        // Only the answer changes. The same editor, still in its failed state, has to recover by
        // itself.
        api.on("GET", "/trips/501/waypoints/", Reply::json(swissTrip()));
        // Pushing and popping an empty screen makes the editor disappear and appear again. The
        // drain between them lets the push take effect before it is undone.
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        rltest::drain();
        nav->popViewControllerAnimated(false);
        ASSERT_TRUE(rltest::runUntil([&] { return remote->isModelLoaded(); }, 10, "the trip read again"));
        rltest::drain();
        // Exactly one more read for one more appearance, so neither a missing nor a doubled
        // request passes.
        EXPECT_EQ(api.requestCount("/trips/501/waypoints/"), reads + 1);
        EXPECT_EQ(remote->tripNameLabel->text(), "Swiss rails and lakes");
        EXPECT_EQ(rowsShown(), 1);
    }
}

}  // namespace
}  // namespace remotephotos
