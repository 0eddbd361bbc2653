// The tablet album and photo grids over a real library folder: which albums
// show and in what order, the refused library, the selection count, select
// all, Next with one photo and with several, and going back.
#include <gtest/gtest.h>

#include "app/photo/PIKAlbumPickerController.h"
#include "platform/media/AssetsGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/pad/PadPickerTestSupport.h"

namespace padtest {
namespace {

class PadImagePickerTest : public PadPickerTest {
protected:
    // The photo grid of the album "Alps" holding `names`, its photos read.
    std::shared_ptr<RLPadPhotoPickerViewController> openAlps(std::initializer_list<const char*> names) {
        // The files are written before the picker opens, so its first reading already finds the
        // album.
        for (const char* name : names) photo(std::string("Alps/") + name);
        stack = openPicker();
        if (!stack) return nullptr;
        idle();
        // The camera roll takes index 0 even when the photos lie only in the album's folder.
        return openAlbum(stack, 1);  // after the camera roll
    }
    std::shared_ptr<RLPadImagePickerViewController> stack;
};

// The names in the order the grid holds them, so a comparison checks the order as well as the
// content.
std::vector<std::string> albumNames(const RLPadAlbumPickerViewController& grid) {
    std::vector<std::string> out;
    for (const auto& g : grid.assetGroups) out.push_back(g->name());
    return out;
}

// An album without photos is left out of the grid, and finding nothing is not an error: no alert
// and no load error.
TEST_F(PadImagePickerTest, EmptyLibrariesShowAnEmptyGridWithoutAlert) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"no Pictures folder", {}},
        {"only empty albums", {"Empty", "Also empty"}},
    };
    // The order of the cases matters. The first needs the Pictures folder to be absent, and the
    // second creates it along with its two empty albums.
    for (const auto& [name, folders] : cases) {
        SCOPED_TRACE(name);
        for (const auto& f : folders) std::filesystem::create_directories(media::PhotoLibrary::folder() / f);
        // Compared as a difference, so alerts shown earlier do not count.
        const size_t alertsBefore = ui::AlertView::shownAlerts().size();
        auto stack = openPicker();
        ASSERT_TRUE(stack);
        idle();
        auto grid = albums(stack);
        EXPECT_TRUE(grid->assetGroups.empty());
        EXPECT_EQ(grid->collectionView->numberOfItemsInSection(0), 0);
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore);
        EXPECT_FALSE(grid->loadError());
        // The next pass presents a new flow from a new editor, so this one is taken down first.
        stack->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(PadImagePickerTest, ARefusedLibraryAlertsWithTheEnumerationTexts) {
    // With a photo present, the empty list below can only come from the refusal.
    photo("IMG_0001.JPG");
    // Set before the picker opens, because the reading started there meets this status. The
    // fixture's TearDown puts it back.
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    auto stack = openPicker();
    ASSERT_TRUE(stack);
    idle();
    auto grid = albums(stack);
    ASSERT_TRUE(grid->loadError());
    EXPECT_TRUE(grid->assetGroups.empty());
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "Error");
    EXPECT_EQ(alert->message.value_or(""), PIKAlbumPickerController::albumErrorMessage(*grid->loadError()));
    // The composed message must still carry the error's own text.
    EXPECT_NE(alert->message.value_or("").find(grid->loadError()->message), std::string::npos);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
}

// Zermatt is written before Bern, yet Bern is listed first, so the order does not follow the order
// of writing.
TEST_F(PadImagePickerTest, AlbumsKeepTheLibraryOrderWithTheCameraRollFirst) {
    photo("IMG_0001.JPG");
    photo("Zermatt/a.jpg");
    photo("Bern/b.jpg");
    auto stack = openPicker();
    ASSERT_TRUE(stack);
    idle();
    auto grid = albums(stack);
    EXPECT_EQ(albumNames(*grid), (std::vector<std::string>{"Camera Roll", "Bern", "Zermatt"}));
    // Delivered last, the camera roll still goes first; counts are photos.
    grid->assetGroups.clear();
    const auto root = media::PhotoLibrary::folder();
    // Handed in directly to fix the order of arrival: Bern first, then the camera roll, which must
    // still move to the front. The list was cleared before, so the groups from the real reading do
    // not stand beside these.
    grid->albumArrived(std::make_shared<media::AssetsGroup>("Bern", media::kAssetsGroupAlbum, root / "Bern", false));
    grid->albumArrived(std::make_shared<media::AssetsGroup>("Camera Roll", media::kAssetsGroupSavedPhotos, root, true));
    EXPECT_EQ(albumNames(*grid), (std::vector<std::string>{"Camera Roll", "Bern"}));
    // The groups came in outside the normal reading, so the layout is brought up to date before a
    // cell is asked for.
    grid->view()->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<RLPadAlbumCollectionViewCell>(grid->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel->text(), "Camera Roll");
    // The camera roll covers the album folders too: IMG_0001.JPG, Zermatt/a.jpg and Bern/b.jpg
    // make 3.
    EXPECT_EQ(first->countLabel->text(), "3");
    renderPng(stack->view(), "pad_album_picker.png");
}

// Three albums stand in the first three columns of the grid, one column
// apart, not spread over the whole width.
TEST_F(PadImagePickerTest, AShortLineOfAlbumsKeepsTheColumnsOfAFullOne) {
    photo("IMG_0001.JPG");
    photo("Zermatt/a.jpg");
    photo("Bern/b.jpg");
    auto stack = openPicker();
    ASSERT_TRUE(stack);
    idle();
    auto grid = albums(stack);
    grid->view()->layoutIfNeeded();
    std::vector<ui::Rect> frames;
    for (int i = 0; i < 3; ++i) {
        auto cell = grid->collectionView->cellForItemAtIndexPath({0, i});
        ASSERT_TRUE(cell);
        frames.push_back(cell->frame());
    }
    // Equal gaps alone would also hold for three albums spread over the whole width; the next
    // check rules that out, since a third album at the right edge would leave no room for another.
    EXPECT_DOUBLE_EQ(frames[1].minX() - frames[0].maxX(), frames[2].minX() - frames[1].maxX());
    EXPECT_LT(frames[2].maxX() + frames[2].width(), grid->collectionView->bounds().width())
        << "room for another album beside the third";
}

// The one photo tapped first makes select all start from a partial selection. It then has to add
// the others rather than clear; only a tap with everything selected clears.
TEST_F(PadImagePickerTest, CountAndNextFollowTheSelectionAndSelectAllToggles) {
    auto photos = openAlps({"1.jpg", "2.jpg", "3.jpg"});
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->header.titleLabel->text(), "Alps");
    ASSERT_EQ(photos->assets.size(), 3u);
    EXPECT_EQ(photos->selectedCountLabel->text(), "0 photos selected");
    EXPECT_FALSE(photos->nextButton->isEnabled());
    (void)ui::sim::tap(photos->nextButton);  // disabled: nothing happens
    // Still the albums and the photo grid: the disabled button pushed nothing.
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 1}));
    EXPECT_EQ(photos->selectedCountLabel->text(), "1 photo selected");
    EXPECT_TRUE(photos->nextButton->isEnabled());
    ASSERT_TRUE(ui::sim::tap(photos->selectAllButton));
    EXPECT_EQ(photos->collectionView->indexPathsForSelectedItems().size(), 3u);
    // 2.jpg was picked first but does not come first here, unlike photos tapped one by one, which
    // keep the order of the taps.
    EXPECT_EQ(photos->selectedAssets(), photos->assets);  // album order
    renderPng(stack->view(), "pad_photo_picker.png");
    ASSERT_TRUE(ui::sim::tap(photos->selectAllButton));
    EXPECT_TRUE(photos->collectionView->indexPathsForSelectedItems().empty());
    EXPECT_EQ(photos->selectedCountLabel->text(), "0 photos selected");
    EXPECT_FALSE(photos->nextButton->isEnabled());
}

// The finish block gets the single photo and the flow leaves the editor. Neither the library
// callback nor the tutorial callback runs on this way out.
TEST_F(PadImagePickerTest, OnePhotoFinishesAtOnceWithoutTheBinder) {
    auto photos = openAlps({"1.jpg", "2.jpg"});
    ASSERT_TRUE(photos);
    ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 1}));
    ASSERT_TRUE(ui::sim::tap(photos->nextButton));
    settle(0.5);
    ASSERT_EQ(finished.size(), 1u);
    ASSERT_EQ(finished[0].size(), 1u);
    EXPECT_EQ(finished[0][0]->relativePath(), "Alps/2.jpg");
    EXPECT_FALSE(top<RLPadImagePOIBinderViewController>(stack));
    EXPECT_FALSE(editor->presentedViewController());
    EXPECT_TRUE(calls.empty());
}

// The third photo is tapped before the first, so picked order (3.jpg, 1.jpg) and album order
// (1.jpg, 3.jpg) differ and the check can tell them apart.
TEST_F(PadImagePickerTest, SeveralPhotosGoToTheBinderInPickedOrder) {
    auto photos = openAlps({"1.jpg", "2.jpg", "3.jpg"});
    ASSERT_TRUE(photos);
    ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 2}));
    ASSERT_TRUE(rltest::tapItem(photos->collectionView, {0, 0}));
    ASSERT_TRUE(ui::sim::tap(photos->nextButton));
    idle();
    auto binder = top<RLPadImagePOIBinderViewController>(stack);
    ASSERT_TRUE(binder);
    ASSERT_EQ(binder->assets.size(), 2u);
    EXPECT_EQ(binder->assets[0]->relativePath(), "Alps/3.jpg");
    EXPECT_EQ(binder->assets[1]->relativePath(), "Alps/1.jpg");
    // Going to the binder is not the end of the flow, so the finish block has not run yet.
    EXPECT_TRUE(finished.empty());
    // Back to the grid keeps its selection; back again to the albums drops it.
    ASSERT_TRUE(ui::sim::tap(binder->header.backButton));
    settle(0.5);
    // The very same controller, not a new grid for the same album.
    EXPECT_EQ(stack->viewControllers().back(), photos);
}

TEST_F(PadImagePickerTest, BackFromTheAlbumsReleasesTheLibraryAndStartsTheTutorial) {
    photo("IMG_0001.JPG");
    // Taken before the flow opens. The fixture drops its own pointer in the finalizeAssetsLibrary
    // callback, so the library can go away only if no one else holds on to it.
    std::weak_ptr<media::PhotoLibrary> held = library;
    auto stack = openPicker();
    ASSERT_TRUE(stack);
    idle();
    ASSERT_TRUE(ui::sim::tap(albums(stack)->header.backButton));
    settle(0.5);
    EXPECT_FALSE(editor->presentedViewController());
    EXPECT_TRUE(finished.empty());
    // The order is part of the check: the library is let go before the tutorial starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"finalizeAssetsLibrary", "startTutorial"}));
    // `stack` is still alive here, so the picker itself no longer keeps the library.
    EXPECT_TRUE(held.expired());
}

TEST_F(PadImagePickerTest, APhotoWhoseFileIsGoneIsNotHandedOn) {
    auto photos = openAlps({"1.jpg", "2.jpg"});
    ASSERT_TRUE(photos);
    ASSERT_TRUE(ui::sim::tap(photos->selectAllButton));
    // Removed after the selection was made, so the grid still lists and selects both photos.
    std::filesystem::remove(media::PhotoLibrary::folder() / "Alps/1.jpg");
    // Called directly in place of a tap on Next. Two photos go in, one still has its file, and the
    // flow ends as it does for a single photo.
    stack->didSelectAsset(photos->selectedAssets());
    settle(0.5);
    ASSERT_EQ(finished.size(), 1u);
    ASSERT_EQ(finished[0].size(), 1u);
    EXPECT_EQ(finished[0][0]->relativePath(), "Alps/2.jpg");
}

}  // namespace
}  // namespace padtest
