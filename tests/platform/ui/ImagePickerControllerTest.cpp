// The image picker over a real folder of photos and the camera stand-in.
#include "platform/ui/ImagePickerController.h"

#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Asset.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace ui;

namespace {

// Makes an opaque test image: red is the given shade, blue is fixed, and green rises from left to
// right. i / 4 is the pixel index and % w its column, so with w = 120 column 60 gets 60 * 255 /
// 120 = 127.
gfx::Image picture(int w, int h, uint8_t shade) {
    gfx::Image img(w, h);
    for (size_t i = 0; i < img.rgba().size(); i += 4) {
        img.rgba()[i] = shade;
        img.rgba()[i + 1] = uint8_t(i / 4 % w * 255 / w);
        img.rgba()[i + 2] = 90;
        img.rgba()[i + 3] = 255;
    }
    return img;
}

// Three JPEGs dated a day apart, the last one taken sideways.
void putThreePhotos() {
    for (int i = 0; i < 3; ++i) {
        gfx::Exif exif;
        // The dates run from 1 to 3 May 2024 and the widths below are 120, 160 and 200 at a height
        // of 90, so a test can tell from either which photo it was given.
        exif.dateTimeOriginal = "2024:05:0" + std::to_string(i + 1) + " 10:00:00";
        // Exif orientation 6 marks an image that must be turned a quarter clockwise for display:
        // stored as 200 x 90, it is 90 x 200 upright.
        if (i == 2) exif.orientation = 6;
        core::Data data = *picture(120 + 40 * i, 90, uint8_t(60 * i)).jpegData(0.9);
        data = *exif.write(data);
        auto file = media::PhotoLibrary::folder() / ("IMG_000" + std::to_string(i + 1) + ".JPG");
        ASSERT_TRUE(core::writeAtomically(file, data).ok());
        // File times are 10, 9 and 8 hours ago, in the same order as the Exif dates, so sorting by
        // either gives the same sequence.
        std::filesystem::last_write_time(file,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
}

// Keeps the picks in order and counts cancels. By default a cancel is also passed on to the base
// class; with dismissOnCancel off it is only counted.
class Receiver : public ImagePickerControllerDelegate {
public:
    std::vector<ImagePickerMediaInfo> picked;
    int cancels = 0;
    bool dismissOnCancel = true;
    void didFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        if (dismissOnCancel) ImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }
};

class ImagePickerControllerTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> screen = ViewController::create();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();

    // The photos are written before a test can create a picker, and the screen type is set before
    // show() builds the window.
    void SetUp() override {
        putThreePhotos();
        Screen::mainScreen().usePhone();
        show();
    }
    // Can be called again after the screen type changes: it builds a new window and gives it the
    // same root controller.
    void show() {
        window = Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
};

}  // namespace

TEST_F(ImagePickerControllerTest, PickingALibraryPhotoOnThePhoneBringsItsMetadataAndReferenceUrl) {
    auto picker = ImagePickerController::create();
    picker->setDelegate(receiver);
    ASSERT_TRUE(screen->presentViewController(picker, false));
    // Loading finishes on the run loop, so the assets and the grid are read only after this wait.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_EQ(picker->assets().size(), 3u);
    EXPECT_EQ(ImagePickerController::visiblePicker(), picker);
    EXPECT_EQ(picker->navigationBar()->displayedTitle(), media::PhotoLibrary::savedPhotosName());
    auto grid = std::dynamic_pointer_cast<CollectionView>(picker->topViewController()->view());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->visibleCells().size(), 3u);
    // A finger on the second thumbnail.
    EXPECT_TRUE(sim::tap(grid->cellForItemAtIndexPath({0, 1})));
    ASSERT_EQ(receiver->picked.size(), 1u);
    // This reference is good only until the next pick, because push_back may move the vector's
    // elements.
    const auto& info = receiver->picked.front();
    EXPECT_EQ(info.mediaType, kUTTypeImage);
    ASSERT_TRUE(info.referenceUrl);
    // Item 1 of the grid must be the asset at index 1, and its width of 120 + 40 = 160 confirms it
    // below.
    EXPECT_EQ(info.referenceUrl->absoluteString(), picker->assets()[1]->url().absoluteString());
    EXPECT_EQ(info.mediaMetadata["{Exif}"]["DateTimeOriginal"], "2024:05:02 10:00:00");
    ASSERT_NE(info.originalImage, nullptr);
    EXPECT_EQ(info.originalImage->pixelWidth(), 160);
    EXPECT_EQ(info.editedImage, nullptr) << "no editing asked";
    EXPECT_TRUE(picker->isViewLoaded() && picker->view()->window()) << "the picker does not dismiss itself";
    // The sideways photo keeps its orientation; edited, it is the upright centre square.
    picker->allowsEditing = true;
    // Picks directly by index, without a tap, from the same picker; editing was switched on after
    // loading and still applies.
    EXPECT_TRUE(picker->pickPhotoAtIndex(2));
    const auto& sideways = receiver->picked.back();
    EXPECT_EQ(sideways.originalImage->orientation(), gfx::Orientation::Right);
    ASSERT_NE(sideways.editedImage, nullptr);
    EXPECT_EQ(sideways.editedImage->pixelWidth(), 90);
    EXPECT_EQ(sideways.editedImage->pixelHeight(), 90);
    // The square takes the full upright width of 90 and is centred along the height: (200 - 90) /
    // 2 = 55.
    EXPECT_EQ(sideways.cropRect, Rect(0, 55, 90, 90));  // upright: 90 x 200
    // Valid indexes are 0 to 2; one past the end is refused.
    EXPECT_FALSE(picker->pickPhotoAtIndex(3));
    EXPECT_FALSE(picker->reports().empty());
    // Cancel: nothing picked, the picker goes away.
    EXPECT_TRUE(picker->cancel());
    EXPECT_EQ(receiver->cancels, 1);
    EXPECT_EQ(receiver->picked.size(), 2u);
    // Gives the dismissal time to finish before the presented controller is checked.
    rltest::advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(ImagePickerController::visiblePicker(), nullptr);
}

TEST_F(ImagePickerControllerTest, OnTheTabletTheLibraryPickerLivesInAPopover) {
    Screen::mainScreen().usePad();
    // The window from SetUp was made for the phone, so a new one is built for the tablet.
    show();
    auto picker = ImagePickerController::create();
    picker->setDelegate(receiver);
    auto popover = PopoverController::create(picker);
    ASSERT_TRUE(popover->presentPopoverFromRect({100, 100, 10, 10}, screen->view(), PopoverArrowDirectionLeft, false));
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    // Kept empty here to contrast with the modal case at the end, where the same kind of picker
    // does leave a report.
    EXPECT_TRUE(picker->reports().empty());
    EXPECT_TRUE(picker->pickPhotoAtIndex(0));
    ASSERT_EQ(receiver->picked.size(), 1u);
    EXPECT_EQ(receiver->picked[0].mediaMetadata["{Exif}"]["DateTimeOriginal"], "2024:05:01 10:00:00");
    EXPECT_TRUE(picker->cancel());
    // Cancelling the picker also closes the popover that holds it.
    EXPECT_FALSE(popover->isPopoverVisible());
    // Presented modally instead, it still works but is reported.
    auto modal = ImagePickerController::create();
    ASSERT_TRUE(screen->presentViewController(modal, false));
    ASSERT_FALSE(modal->reports().empty());
}

TEST_F(ImagePickerControllerTest, TheCameraHandsOverItsPhotoAndMetadata) {
    media::Camera::setAvailable(true);
    gfx::Exif exif;
    exif.dateTimeOriginal = "2024:06:01 08:30:00";
    // Wider than high, so that the square crop has to cut off the sides.
    media::Camera::setNextPhoto(picture(1600, 1200, 200), exif.toDictionary());
    auto picker = ImagePickerController::create();
    picker->setSourceType(ImagePickerControllerSourceType::Camera);
    picker->allowsEditing = true;
    picker->setDelegate(receiver);
    ASSERT_TRUE(screen->presentViewController(picker, false));
    EXPECT_TRUE(picker->isNavigationBarHidden());
    EXPECT_FALSE(picker->pickPhotoAtIndex(0)) << "a camera has no library";
    EXPECT_TRUE(picker->takePicture());
    // The photo reaches the delegate through the run loop, so the test waits for it before reading
    // the pick.
    ASSERT_TRUE(rltest::runUntil([&] { return !receiver->picked.empty(); }));
    const auto& info = receiver->picked.front();
    // A camera photo has not come from the library, so there is no asset address to hand over.
    EXPECT_FALSE(info.referenceUrl);
    EXPECT_EQ(info.mediaMetadata["{Exif}"]["DateTimeOriginal"], "2024:06:01 08:30:00");
    EXPECT_EQ(info.originalImage->pixelWidth(), 1600);
    EXPECT_EQ(info.editedImage->pixelWidth(), ImagePickerController::kEditedImageMaxPixels);
    // The square takes the full height of 1200 and is centred across the width: (1600 - 1200) / 2
    // = 200.
    EXPECT_EQ(info.cropRect, Rect(200, 0, 1200, 1200));
    // The refused library pick above took no picture.
    EXPECT_EQ(media::Camera::picturesTaken(), 1);
}

TEST_F(ImagePickerControllerTest, UnavailableSourcesAndARefusedLibraryAreReported) {
    media::Camera::setAvailable(false);
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::Camera));
    EXPECT_TRUE(
        ImagePickerController::availableMediaTypesForSourceType(ImagePickerControllerSourceType::Camera).empty());
    auto picker = ImagePickerController::create();
    picker->setSourceType(ImagePickerControllerSourceType::Camera);
    // The unavailable source is not taken over: the picker stays with the photo library and leaves
    // one report.
    EXPECT_EQ(picker->sourceType(), ImagePickerControllerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->reports().size(), 1u);

    // Access is refused before the picker is presented, so that its loading runs into the refusal.
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    picker->setDelegate(receiver);
    ASSERT_TRUE(screen->presentViewController(picker, false));
    // isLoaded() also becomes true when loading fails, so the wait ends here and the error tells
    // the two outcomes apart.
    ASSERT_TRUE(rltest::runUntil([&] { return picker->isLoaded(); }));
    ASSERT_TRUE(picker->loadError());
    EXPECT_EQ(picker->loadError()->code, media::kAssetsLibraryAccessUserDeniedError);
    EXPECT_FALSE(picker->pickPhotoAtIndex(0));
    EXPECT_TRUE(receiver->picked.empty());
    // Without a delegate, Cancel still takes the picker away.
    picker->setDelegate(nullptr);
    EXPECT_TRUE(picker->cancel());
    rltest::advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}
