// The waypoint editor's photo sheet: a camera photo sets its date,
// metadata and album mark before the photo editor opens and keeps them when
// the editor is cancelled (nothing typed is lost); the edited photo becomes
// the waypoint's; removing it brings the text placeholder back. A stored
// photo whose picture is gone stays a photo. A library photo is made from a
// copy of the trip's points while the track records more.
#include <cstdlib>
#include <filesystem>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/trip/OstraRemoteWaypointEditingViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/media/Camera.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "tests/app/trip/WaypointEditorTestSupport.h"

using namespace wptest;

namespace {

class WaypointEditorPhotoTest : public WaypointEditorTest {
protected:
    // The photo sheet's button with this title, then the picker's shutter.
    std::shared_ptr<outside::PhotoEditor> shootThroughTheSheet() {
        media::Camera::setAvailable(true);
        media::Camera::setNextPhoto(gfx::Image::fromColor({0.8, 0.3, 0.2, 1}, 64, 48),
                                    Json{{"{Exif}", {{"DateTimeOriginal", "2023:05:01 10:20:30"}}}});
        EXPECT_TRUE(ui::sim::tap(editor->photoButton));
        auto sheets = ui::ActionSheet::visibleSheets();
        if (sheets.empty()) return nullptr;
        sheets.back()->tapButtonWithTitle(core::localized("TAKE_PHOTO"));
        rltest::advance(1);
        auto picker = editor->imagePickerController;
        if (!picker || !picker->takePicture()) return nullptr;
        rltest::runUntil([] { return !outside::PhotoEditor::presentedEditors().empty(); });
        auto editors = outside::PhotoEditor::presentedEditors();
        return editors.empty() ? nullptr : editors.back();
    }
};

TEST_F(WaypointEditorPhotoTest, ACancelledPhotoEditorKeepsTheTextAndTheCameraMarks) {
    auto w = storedText("Typed before the photo");
    addToTrip(w);
    open(w);
    editor->textView->setText("Typed before the photo, and more");
    auto photoEditor = shootThroughTheSheet();
    ASSERT_TRUE(photoEditor);
    EXPECT_EQ(photoEditor->startingTool(), "effects");
    EXPECT_TRUE(editor->needSavePhotoToAlbum);
    EXPECT_TRUE(editor->photoMetadata.has_value());
    EXPECT_TRUE(editor->waypointDateChanged);
    photoEditor->cancel();
    rltest::advance(1);
    EXPECT_FALSE(editor->_waypointPhoto) << "no photo without the editor's result";
    EXPECT_EQ(editor->textView->text(), "Typed before the photo, and more");
    EXPECT_TRUE(editor->needSavePhotoToAlbum) << "the camera's marks stay";
}

TEST_F(WaypointEditorPhotoTest, TheEditedPhotoBecomesTheWaypointsAndCanBeRemovedAgain) {
    open(nullptr, [](OstraWaypointEditingViewController& e) { e.fastMode = false; });  // the full layout
    auto photoEditor = shootThroughTheSheet();
    ASSERT_TRUE(photoEditor);
    photoEditor->finishWith(gfx::Image::fromColor({0.1, 0.2, 0.9, 1}, 80, 60));
    ASSERT_TRUE(rltest::runUntil([&] { return editor->_waypointPhoto.has_value(); }));
    EXPECT_TRUE(editor->hasPhoto);
    EXPECT_TRUE(editor->_waypoint->imageUpdate);
    EXPECT_EQ(editor->_waypointPhoto->width(), 80);
    EXPECT_EQ(editor->textView->text(), core::localized("ADD_DESCRIPTION")) << "a photo asks for a description";

    editor->photo_doDeleteSinglePhoto();
    EXPECT_FALSE(editor->_waypointPhoto);
    EXPECT_FALSE(editor->hasPhoto);
    EXPECT_FALSE(editor->photoMetadata);
    EXPECT_EQ(editor->textView->text(), core::localized("ADD_TEXT"));
}

TEST_F(WaypointEditorPhotoTest, AStoredPhotoWhosePictureIsGoneStaysAPhotoAndSaysSo) {
    api.on("POST", "/trips/77/waypoints/5002/edit/", Reply::json({{"id", 5002}}));
    struct Case {
        const char* name;
        bool pictureOnDevice;
    };
    for (const Case c : {Case{"picture on the device", true}, Case{"picture gone", false}}) {
        SCOPED_TRACE(c.name);
        api.clearRequests();
        trip->points.clear();
        auto w = storedText("Lighthouse");
        w->setType(OstraWaypointType::Photo);
        w->remoteId = 5002;
        w->syncDate = w->lastModified;
        if (c.pictureOnDevice) w->setImage(photo(64, 48));
        // Its thumbnail is still there; only the full picture may be gone.
        ASSERT_TRUE(core::createDirectories(w->smallImagePath().parent_path()).ok());
        ASSERT_TRUE(core::writeAtomically(w->smallImagePath(), *photo(32, 24).jpegData(0.8)).ok());
        addToTrip(w);
        {
            // Drawn in both languages; English last, which the rest reads.
            struct English {
                ~English() { core::setPreferredLanguages({"en"}); }
            } english;
            for (const char* language : {"zh-Hans", "en"}) {
                SCOPED_TRACE(language);
                core::setPreferredLanguages({language});
                open(w);
                EXPECT_EQ(editor->photoMissing, !c.pictureOnDevice);
                EXPECT_EQ(editor->photoMissingLabel->isHidden(), c.pictureOnDevice);
                EXPECT_EQ(editor->photoMissingLabel->text(), core::localized("PHOTO_MISSING"));
                EXPECT_EQ(editor->photoMissingLabel->frame(), editor->photo->frame()) << "where the photo would be";
                if (c.pictureOnDevice) continue;
                const char* dir = std::getenv("RL_TRIP_PNG_DIR");
                const auto png = std::filesystem::path(dir ? dir : home.root().string()) /
                                 (std::string("waypoint_photo_missing_") + language + ".png");
                ASSERT_TRUE(ui::renderToPng(window, png).ok());
            }
        }

        editor->textView->setText("Lighthouse at dusk");
        ASSERT_TRUE(tapDone());
        rltest::advance(1);
        EXPECT_EQ(w->type(), OstraWaypointType::Photo);
        EXPECT_EQ(*w->note, "Lighthouse at dusk");
        if (!c.pictureOnDevice) {
            EXPECT_TRUE(std::filesystem::exists(w->smallImagePath())) << "its files are left alone";
            EXPECT_FALSE(w->imageUpdate) << "nothing new to send";
        }
        // The edit goes up as a photo's: never "del_photo", never a picture it does not have.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/77/waypoints/5002/edit/") == 1; }));
        auto sent = api.requestsTo("/trips/77/waypoints/5002/edit/").front();
        EXPECT_FALSE(sent.formValue("del_photo"));
        ASSERT_TRUE(rltest::runUntil([&] { return !w->needSyncToServer(); }));
    }
}

TEST_F(WaypointEditorPhotoTest, ALibraryPhotoIsMadeFromACopyOfThePointsWhileTheTrackRecordsMore) {
    // The photo has no place of its own: its zone comes from the points
    // before its date, read on a global queue while the main loop records.
    auto asset = libraryPhoto(140, 90);
    const core::Date taken = *asset->date();
    const auto tokyo = core::TimeZone::timeZoneWithName("Asia/Tokyo");
    ASSERT_TRUE(tokyo);
    constexpr int kPoints = 20000;
    struct Case {
        const char* name;
        std::function<std::shared_ptr<OstraWaypointEditingViewController>()> make;
    };
    const Case cases[] = {
        {"waypoint editor", [] { return OstraWaypointEditingViewController::initWithDefaultView(); }},
        {"uploaded trip's waypoint editor", [] { return OstraRemoteWaypointEditingViewController::initWithDefaultView(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trip->points.clear();
        for (int i = 0; i < kPoints; ++i) {
            auto point = std::make_shared<OstraWaypoint>();
            point->setType(OstraWaypointType::Trackpoint);
            point->date = core::Date(taken.timeIntervalSince1970() - 86400 + i);
            point->timezone = *tokyo;
            point->setCoordinate({35.0 + i * 1e-6, 135.7});
            trip->points.push_back(std::move(point));
        }
        auto screen = c.make();
        auto made = std::make_shared<bool>(false);
        screen->setWaypointWithAsset(asset, std::nullopt, trip, [made] { *made = true; });
        // The track recorder's appends, a few between turns of the loop, while the photo is made.
        size_t recorded = 0;
        while (!*made) {
            for (int i = 0; i < 50; ++i) {
                auto point = std::make_shared<OstraWaypoint>();
                point->setType(OstraWaypointType::Trackpoint);
                point->date = core::Date(taken.timeIntervalSince1970() + 3600 + static_cast<double>(recorded));
                point->setCoordinate({48.85, 2.35});
                model->currentTripModel->addNewPoint(point, false);
                ++recorded;
            }
            ASSERT_LT(recorded, 1000000u) << "the photo never arrived";
            (void)core::RunLoop::main().runUntil([made] { return *made; }, 0.001);
        }
        EXPECT_GT(recorded, 0u);
        EXPECT_EQ(trip->points.size(), kPoints + recorded);
        ASSERT_TRUE(screen->_waypoint);
        EXPECT_EQ(screen->_waypoint->type(), OstraWaypointType::Photo);
        ASSERT_TRUE(screen->_waypoint->timezone);
        EXPECT_EQ(screen->_waypoint->timezone->name(), "Asia/Tokyo") << "the zone of the points before the photo";
        EXPECT_FALSE(geo::CoordinateIsValid(screen->_waypoint->coordinate())) << "no point within 600 s";
    }
}

}  // namespace
