/*
 * Builds the picking flow around real files and records how it ends. A test writes its photos
 * first, then opens the picker, waits with idle() and moves through the controllers on the flow's
 * stack. The flow reports back through callbacks that fill `finished` and `calls`, which the tests
 * compare. The photo access status is shared by the whole process, so it is set before each test
 * and put back after it.
 */
#pragma once
// The tablet photo pickers' stage: the tablet test stage, a photo library of
// real JPEG files in the home's Pictures folder (GPS and dates in their
// metadata), an editor stand-in on the outer stack that presents the picking
// flow.
#include <optional>
#include <string>
#include <vector>

#include "app/itinerary/ALAsset+POI.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/RLPadImagePOIBinder.h"
#include "app/pad/RLPadImagePicker.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/platform/ui/UiTestHelpers.h"
#include "tests/support/Fingers.h"

namespace padtest {

inline Json pickPoiJson(uint64_t id, const std::string& name, int category = 11) {
    return {{"id", id}, {"name", name}, {"type", 5}, {"category", category}, {"verified", true}};
}

// A null place becomes "?" instead of being skipped, so names keep the positions of their places.
inline std::vector<std::string> placeNames(const std::vector<std::shared_ptr<OstraPOI>>& places) {
    std::vector<std::string> out;
    for (const auto& p : places) out.push_back(p ? p->name : "?");
    return out;
}

class PadPickerTest : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
        signIn();
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 42;
        library = media::PhotoLibrary::create();
    }
    void TearDown() override {
        // A test may have refused the access; without this the refusal would reach tests that do
        // not use this fixture.
        media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
        PadTest::TearDown();
    }

    // A library photo below Pictures ("Album/a.jpg" puts it in an album).
    std::shared_ptr<media::Asset> photo(const std::string& relative, std::optional<geo::Coordinate> at = std::nullopt,
                                        const std::string& taken = "2014:06:05 10:00:00") {
        const auto file = media::PhotoLibrary::folder() / relative;
        // Also creates the album, since an album is just a folder below Pictures.
        std::filesystem::create_directories(file.parent_path());
        auto jpeg = gfx::Image::fromColor(gfx::RGBA{0.2, 0.5, 0.7, 1}, 16, 16).jpegData(0.8);
        EXPECT_TRUE(jpeg.ok());
        EXPECT_TRUE(core::writeAtomically(file, *jpeg).ok());
        gfx::Exif exif;
        exif.dateTimeOriginal = taken;
        // Without a coordinate the metadata has a date but no GPS position at all, which differs
        // from a position of 0, 0.
        if (at) {
            gfx::GpsPosition gps;
            gps.latitude = at->latitude;
            gps.longitude = at->longitude;
            exif.gps = gps;
        }
        // The metadata goes into the JPEG written above, so the file has to exist by now.
        EXPECT_TRUE(exif.write(file).ok());
        // Made here and not read from the library, so compare it with the picker's assets by
        // relative path and not by pointer.
        return std::make_shared<media::Asset>(file, relative);
    }

    // The editor stand-in on the outer stack, presenting the flow.
    std::shared_ptr<RLPadImagePickerViewController> openPicker() {
        editor = std::make_shared<RLViewController>();
        push(editor);
        auto stack = RLPadImagePickerViewController::createFromStoryboard();
        EXPECT_TRUE(stack);
        // A function that returns a value cannot use ASSERT, so it reports the failure and returns
        // null; callers have to check.
        if (!stack) return nullptr;
        // The library, trip and callbacks are all in place before the flow is presented, as
        // presenting it may already start the reading.
        stack->setLibrary(library);
        stack->trip = trip;
        stack->finishBlock = [this](const RLPadAssetList& assets) { finished.push_back(assets); };
        stack->finalizeAssetsLibrary = [this] {
            calls.push_back("finalizeAssetsLibrary");
            // Drops the fixture's own reference. A picker opened after this would be given a null
            // library.
            library.reset();
        };
        stack->startTutorial = [this] { calls.push_back("startTutorial"); };
        EXPECT_TRUE(editor->presentViewController(stack, false));
        settle();
        return stack;
    }
    std::shared_ptr<RLPadAlbumPickerViewController> albums(const std::shared_ptr<RLPadImagePickerViewController>& stack) {
        // The albums are the bottom of the stack, so this finds them whatever has been pushed on
        // top.
        return std::dynamic_pointer_cast<RLPadAlbumPickerViewController>(stack->viewControllers().front());
    }
    template <class T>
    std::shared_ptr<T> top(const std::shared_ptr<RLPadImagePickerViewController>& stack) {
        // Null when another kind of screen is on top, which tests also use to show that a screen
        // was not opened.
        return std::dynamic_pointer_cast<T>(stack->viewControllers().back());
    }
    // Lets the background reading and the pushes end.
    void idle() {
        // Two rounds, because a screen pushed while settling can start reading of its own. After a
        // single round the photos of a newly opened album could still be missing.
        core::waitGlobalIdle();
        rltest::drain();
        settle(0.5);
        core::waitGlobalIdle();
        rltest::drain();
    }

    // The photo grid of the album at `index`, its photos read.
    std::shared_ptr<RLPadPhotoPickerViewController> openAlbum(const std::shared_ptr<RLPadImagePickerViewController>& stack,
                                                              int index) {
        auto grid = albums(stack);
        // `index` counts the albums as the grid shows them, with the camera roll at 0.
        EXPECT_TRUE(rltest::tapItem(grid->collectionView, {0, index}));
        idle();
        auto photos = top<RLPadPhotoPickerViewController>(stack);
        EXPECT_TRUE(photos);
        return photos;
    }

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<media::PhotoLibrary> library;
    std::shared_ptr<RLViewController> editor;
    // One entry per run of the finish block, so a flow that finishes twice shows up as a size of
    // 2.
    std::vector<RLPadAssetList> finished;
    // Callback names in the order they ran, so one comparison checks both which ran and in what
    // order.
    std::vector<std::string> calls;
};

}  // namespace padtest
