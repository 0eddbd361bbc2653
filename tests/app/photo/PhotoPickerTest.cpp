// The multi-photo picker over a real folder of photos: the album list
// (order, texts, failure), the grid (columns, rows, thumbnail frames, taps)
// and the roads of the picked photos (none or one to the delegate, two or
// more through the binder made by class name).
#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/photo/PIKAlbumPickerController.h"
#include "app/photo/PIKAssetTablePicker.h"
#include "app/photo/PIKImagePickerController.h"
#include "app/photo/PhotoClasses.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Exif.h"
#include "platform/media/Asset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "tests/app/photo/PhotoTestSupport.h"
#include "tests/support/CopyWithTimes.h"
#include "tests/support/Fingers.h"
#include "tests/support/LogCapture.h"

using namespace phototest;

namespace {

// Writes `count` JPEGs into `album` ("" = the camera roll), each a minute newer than the last.
void putPhotos(const std::string& album, int count, int firstShade = 0) {
    // The camera roll is the root of the library folder and an album is a subfolder of it, so
    // photos put into an album count in the camera roll too.
    const auto folder = album.empty() ? media::PhotoLibrary::folder() : media::PhotoLibrary::folder() / album;
    ASSERT_TRUE(core::createDirectories(folder).ok());
    // Static, so the count runs on over calls and tests in one process. No two photos share a
    // name, and a later call's photos are newer than those of an earlier one.
    static int written = 0;
    for (int i = 0; i < count; ++i) {
        // Only the red part changes from photo to photo, and it wraps at 255: with firstShade 0,
        // photo 1 has 30/255 and photo 9 has 270 % 255 = 15, so 15/255.
        gfx::Image img = gfx::Image::fromColor({(firstShade + 30 * i) % 255 / 255.0, 0.5, 0.7, 1}, 160, 120);
        auto file = folder / ("IMG_" + std::to_string(1000 + written++) + ".JPG");
        ASSERT_TRUE(core::writeAtomically(file, *img.jpegData(0.8)).ok());
        // The times are set by hand because files written in quick succession could share one, and
        // the grid's order would then be open. The count has already gone up in the name above:
        // the first file, IMG_1000.JPG, is dated 599 minutes ago and the next 598.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(600 - written));
    }
}

// Keeps one list per delivery, so a test can tell an empty pick (one empty list) from no delivery
// at all (no list).
struct PickerReceiver : PIKImagePickerControllerDelegate {
    std::vector<PIKAssetList> finished;
    int cancels = 0, cameras = 0;
    void pikImagePickerController(PIKImagePickerController&, const PIKAssetList& info) override {
        finished.push_back(info);
    }
    void pikImagePickerControllerDidCancel(PIKImagePickerController&) override { ++cancels; }
    void takePhoto() override { ++cameras; }
};

// Stands in for the photo-to-place binder: keeps what it is given and hands
// the photos back, in reverse order, when asked. It sits on the picker's own
// stack, so it keeps the picker weakly.
struct BinderDouble : ui::ViewController {
    std::weak_ptr<PIKImagePickerController> imagePicker;
    PIKAssetList assets;
    void done() {
        // Builds a reversed copy and leaves assets as it was. The reversal lets a test see that
        // the delegate gets the binder's list and not the grid's own order. With the picker gone
        // this does nothing.
        if (auto picker = imagePicker.lock()) picker->finishImagePicker(PIKAssetList(assets.rbegin(), assets.rend()));
    }
};

// A picker presented over a plain root screen, with a receiver that records what the delegate
// hears. Tests put photos on disk first, then call open(), wait with albumsListed() and go into a
// grid with openAlbum(). The base class makes the temporary home before any member here, so the
// library folder already lies in it.
class PhotoPickerTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Window> window = phoneWindow();
    std::shared_ptr<ui::ViewController> editor = ui::ViewController::create();
    std::shared_ptr<PickerReceiver> receiver = std::make_shared<PickerReceiver>();
    std::shared_ptr<PIKImagePickerController> picker;

    PhotoPickerTest() {
        window->setRootViewController(editor);
        // Set through a static call and not on a library object, so each test starts by setting it
        // again, also after the one that denies access.
        media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Authorized);
    }
    // Opens the picker as the trip editor does; the albums arrive on later loop turns.
    void open() {
        // The delegate is set before the picker is presented, so nothing it reports can be missed.
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        picker = PIKImagePickerController::createWithLibrary(media::PhotoLibrary::create());
        picker->setDelegate(receiver);
        ASSERT_TRUE(editor->presentViewController(picker, true));
    }
    // Takes the bottom of the navigation stack, so it still answers the album list while a grid or
    // the binder is on top. It needs open(), or a picker set by the test, first.
    std::shared_ptr<PIKAlbumPickerController> albums() const {
        return std::dynamic_pointer_cast<PIKAlbumPickerController>(picker->viewControllers().front());
    }
    // n is the exact number of rows and counts the camera roll: one album on disk means 2. The
    // answer is taken before the clock moves on, and the extra second passes whether the albums
    // came or not.
    bool albumsListed(size_t n) {
        bool listed = rltest::runUntil([&] { return albums()->assetGroups.size() == n; });
        rltest::advance(1);  // the presentation ends
        return listed;
    }
    // Opens the picker on a library of one album (after the camera roll) and that album's grid.
    std::shared_ptr<PIKAssetTablePicker> openTheAlbum() {
        open();
        if (!albumsListed(2)) return nullptr;
        // Row 0 is the camera roll, which holds the same photos when there is only one album, so
        // row 1 is the album itself.
        return openAlbum(1);
    }
    // Opens the album of that row and waits for its photos.
    std::shared_ptr<PIKAssetTablePicker> openAlbum(int row) {
        auto list = albums();
        const auto tapped = rltest::tapRow(list->tableView(), ui::IndexPath::forRow(row, 0));
        // The ASSERT macros return void and cannot be used in a helper that returns a value. The
        // failure is recorded with EXPECT and null goes back, which the calling test then asserts
        // on.
        EXPECT_TRUE(tapped);
        if (!tapped) return nullptr;
        // The push has to end before the top of the stack is read as the grid.
        rltest::advance(1);
        auto grid = std::dynamic_pointer_cast<PIKAssetTablePicker>(picker->topViewController());
        if (!grid || !rltest::runUntil([&] { return grid->isLoaded(); })) return nullptr;
        // Cells exist only for rows that have been laid out and are in view; without this, cell()
        // could answer null for a row that should show.
        grid->tableView()->layoutIfNeeded();
        return grid;
    }
    // Answers null for a row out of view as well as for a cell of another class. The long album
    // test relies on the first.
    static std::shared_ptr<PIKAssetCell> cell(const std::shared_ptr<PIKAssetTablePicker>& grid, int row) {
        return std::dynamic_pointer_cast<PIKAssetCell>(grid->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    // A finger on the bar's button of an item of the screen on top.
    [[nodiscard]] bool tapBarItem(const ui::BarButtonItemPtr& item) const {
        // A missing item, or one with no view on the bar, ends as false and not as a crash, so the
        // test fails at its own ASSERT.
        auto view = item ? picker->navigationBar()->viewForItem(item) : nullptr;
        return view && ui::sim::tap(view);
    }
    // A finger on the centre of photo i of a row.
    static void tapPhoto(const std::shared_ptr<PIKAssetCell>& c, size_t i) {
        // The frame depends on how many photos the row holds and on its width, so both come from
        // the cell. With the frames the grid test expects, photo 1 of a full row is at (83, 2, 75,
        // 75) and the finger lands on (120.5, 39.5). The cell must not be null.
        const auto f = PIKAssetCell::thumbnailFrame(i, c->rowAssets().size(), c->bounds().size.width);
        ASSERT_TRUE(ui::sim::tap(c, ui::Point{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2}));
    }
};

TEST_F(PhotoPickerTest, AlbumsAreListedMostPhotosFirstWithTheirCounts) {
    // The smallest album is written before the largest and also comes first by name, so only
    // sorting by count gives the expected order.
    putPhotos("", 2);
    putPhotos("A few", 1);
    putPhotos("Big trip", 5);
    open();
    // Read before the run loop turns again: the albums arrive later, and the title changes with
    // them.
    EXPECT_EQ(albums()->title(), "Loading...");
    ASSERT_TRUE(albumsListed(3));
    EXPECT_EQ(albums()->title(), core::localized("SELECT_ALBUM"));
    auto table = albums()->tableView();
    table->layoutIfNeeded();
    // The camera roll counts the photos of the albums as well: 2 + 1 + 5 = 8.
    const char* expected[] = {"Camera Roll (8)", "Big trip (5)", "A few (1)"};
    for (int row = 0; row < 3; ++row) {
        auto c = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(c) << row;
        EXPECT_EQ(c->textLabel()->text(), expected[row]) << "the later, larger album moved up";
        EXPECT_TRUE(c->imageView()->image()) << "the album's poster";
        EXPECT_EQ(c->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(c->frame().size.height, 57);
        EXPECT_EQ(c->reuseIdentifier(), "Cell");
    }
    const auto png = home.root() / "albums.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // The picture lies in the test's temporary home. Setting the variable keeps a copy elsewhere
    // to look at, written over any earlier one.
    if (const char* keep = std::getenv("RL_ALBUMS_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(table->convertRectToView(table->bounds(), window).origin.y, 64) << "the list starts below the bar";

    // Cancel and Camera go to the picker's delegate; the picker stays.
    auto item = albums()->navigationItem();
    // Both items are checked before their fields are read; a missing one would otherwise be a null
    // dereference in the lines below.
    ASSERT_TRUE(item->leftBarButtonItem() && item->rightBarButtonItem());
    EXPECT_EQ(item->leftBarButtonItem()->systemItem, ui::BarButtonSystemItem::Cancel);
    EXPECT_EQ(item->rightBarButtonItem()->systemItem, ui::BarButtonSystemItem::Camera);
    ASSERT_TRUE(tapBarItem(item->leftBarButtonItem()));
    ASSERT_TRUE(tapBarItem(item->rightBarButtonItem()));
    EXPECT_EQ(receiver->cancels, 1);
    EXPECT_EQ(receiver->cameras, 1);
    EXPECT_EQ(editor->presentedViewController(), picker) << "the picker never dismisses itself";
    EXPECT_FALSE(picker->shouldAutorotate());
    EXPECT_EQ(picker->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
}

TEST_F(PhotoPickerTest, ARefusedLibraryShowsAnErrorAndStaysLoading) {
    putPhotos("", 2);
    // Has to come after the fixture's constructor, which grants access, and before open(), which
    // starts the loading.
    media::PhotoLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    // Made before open(), so that it is already listening when the failed load writes its line.
    rltest::LogCapture log;
    open();
    ASSERT_TRUE(rltest::runUntil([&] { return albums()->loadError().has_value(); }));
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Error");
    // rfind with position 0 can match only at the very start, so this checks the prefix. The rest
    // of the message may vary with the cause, apart from the suggestion looked for next.
    EXPECT_EQ(alert->message.value_or("").rfind("The photos could not be read: ", 0), 0u) << alert->message.value_or("");
    EXPECT_NE(alert->message.value_or("").find(core::localized("ALBUM_ACCESS_SUGGESTION")), std::string::npos);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), "OK");
    EXPECT_EQ(albums()->title(), "Loading...");
    // A refused load leaves the table empty: not even the camera roll gets a row.
    EXPECT_EQ(albums()->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(log.contains("A problem occured ", "PIKAlbumPickerController"));
}

TEST_F(PhotoPickerTest, TheGridHasFourColumnsOnAPhoneAndTheNewestRowInView) {
    putPhotos("Nine", 9);
    rltest::LogCapture log;
    auto grid = openTheAlbum();  // "Nine": the camera roll (all nine) is first
    ASSERT_TRUE(grid);
    EXPECT_TRUE(log.contains("enumerating photos", "PIKAssetTablePicker"));
    EXPECT_TRUE(log.contains("done enumerating photos", "PIKAssetTablePicker"));
    EXPECT_EQ(grid->title(), core::localized("PICK_PHOTOS"));
    EXPECT_EQ(grid->navigationItem()->rightBarButtonItem()->title, "Done") << "the English interface's Done";
    EXPECT_EQ(grid->columns, 4);
    // Nine photos in four columns make rows of 4, 4 and 1.
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(grid->assetsForIndexPath(ui::IndexPath::forRow(2, 0)).size(), 1u) << "the last row holds one photo";
    EXPECT_EQ(grid->tableView()->separatorStyle, ui::TableViewCellSeparatorStyle::None);
    EXPECT_FALSE(grid->tableView()->allowsSelection);

    // A full row is centred at x = 4 on 320 points, and so starts a short one.
    auto full = cell(grid, 0);
    ASSERT_TRUE(full);
    // Four thumbnails of 75 and three gaps of 4 take 312 of the 320 points, which leaves 4 on each
    // side. One step is 75 + 4 = 79, so the photos start at x = 4, 83, 162 and 241.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(full->imageViewArray[i]->frame(), ui::Rect(4 + 79.0 * double(i), 2, 75, 75)) << i;
    auto last = cell(grid, 2);
    ASSERT_TRUE(last);
    // A row of one starts where a full row does; it is not centred by itself, which would put it
    // in the middle of the screen.
    EXPECT_EQ(last->imageViewArray[0]->frame(), ui::Rect(4, 2, 75, 75));
    EXPECT_TRUE(last->imageViewArray[0]->image()) << "the photo's thumbnail";
    EXPECT_TRUE(last->overlayViewArray[0]->isHidden());
}

TEST_F(PhotoPickerTest, ALongAlbumOpensOnItsNewestRows) {
    putPhotos("Long", 40);
    auto grid = openTheAlbum();
    ASSERT_TRUE(grid);
    auto table = grid->tableView();
    // Forty photos in four columns make ten rows, more than the screen shows at once, so row 9 in
    // view and row 0 out of it prove that the table was scrolled to its end.
    ASSERT_EQ(table->numberOfRowsInSection(0), 10);
    EXPECT_TRUE(cell(grid, 9)) << "the newest row is in view";
    EXPECT_FALSE(cell(grid, 0)) << "the first rows are out of view";
    EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
}

TEST_F(PhotoPickerTest, TapsFlipAPhotoAndAGapChangesNothing) {
    putPhotos("Six", 6);
    auto grid = openTheAlbum();
    ASSERT_TRUE(grid);
    auto row = cell(grid, 0);
    ASSERT_TRUE(row);
    tapPhoto(row, 1);
    EXPECT_TRUE(row->rowAssets()[1]->selected());
    EXPECT_FALSE(row->overlayViewArray[1]->isHidden());
    // The first thumbnail ends at 4 + 75 = 79 and the second starts at 83, so x = 81 is the middle
    // of the gap, and y = 40 is well within their height. What the tap answers does not matter
    // here, only that photo 1 stays the one selected.
    ui::sim::tap(row, ui::Point{81, 40});  // the 4-point gap between the first two
    for (size_t i = 0; i < row->rowAssets().size(); ++i) EXPECT_EQ(row->rowAssets()[i]->selected(), i == 1) << i;
    // The same tap again takes the selection back and hides the overlay.
    tapPhoto(row, 1);
    EXPECT_FALSE(row->rowAssets()[1]->selected());
    EXPECT_TRUE(row->overlayViewArray[1]->isHidden());

    // Selecting tells the photo's parent, the grid (which takes no action).
    struct Watcher : PIKAssetDelegate {
        int heard = 0;
        void assetSelected(PIKAsset&) override { ++heard; }
    };
    auto watcher = std::make_shared<Watcher>();
    auto pik = row->rowAssets()[0];
    // Takes the place of the grid as parent, so that the calls can be counted.
    pik->parent = watcher;
    pik->setSelected(true);
    pik->setSelected(false);
    // One call for two changes: selecting tells the parent, deselecting does not.
    EXPECT_EQ(watcher->heard, 1);
}

TEST_F(PhotoPickerTest, NoneOrOnePhotoGoesStraightToTheDelegate) {
    putPhotos("Three", 3);
    auto grid = openTheAlbum();
    ASSERT_TRUE(grid);
    // Done with nothing selected still reports, with an empty list. The receiver does not dismiss
    // the picker, so the same grid can be used for the second pick below.
    ASSERT_TRUE(tapBarItem(grid->navigationItem()->rightBarButtonItem()));
    ASSERT_EQ(receiver->finished.size(), 1u);
    EXPECT_TRUE(receiver->finished[0].empty());
    tapPhoto(cell(grid, 0), 2);
    ASSERT_TRUE(tapBarItem(grid->navigationItem()->rightBarButtonItem()));
    ASSERT_EQ(receiver->finished.size(), 2u);
    ASSERT_EQ(receiver->finished[1].size(), 1u);
    // The delegate gets the library's asset, not the grid's own object around it, hence the
    // ->asset.
    EXPECT_EQ(receiver->finished[1][0], grid->pikAssets[2]->asset);
}

TEST_F(PhotoPickerTest, TwoOrMoreGoThroughTheBinderMadeByName) {
    // The binder has to be registered before Done is tapped, since the picker looks its class up
    // by name at that point. The picker itself and the photos are handed over under the names
    // "imagePicker" and "assets", which therefore have to match here.
    ui::ClassRegistry::shared()
        .registerClass<BinderDouble, ui::ViewController>(PIKImagePickerController::kBinderClassName)
        .receive<std::shared_ptr<PIKImagePickerController>>(
            "imagePicker", [](BinderDouble& b, std::shared_ptr<PIKImagePickerController> p) { b.imagePicker = p; })
        .property("assets", &BinderDouble::assets);
    putPhotos("Five", 5);
    auto grid = openTheAlbum();
    ASSERT_TRUE(grid);
    // Tapped in the order 3, 0 on purpose: the binder must still get them as 0, 3, so the list
    // follows the grid and not the taps.
    tapPhoto(cell(grid, 0), 3);
    tapPhoto(cell(grid, 0), 0);
    ASSERT_TRUE(tapBarItem(grid->navigationItem()->rightBarButtonItem()));
    EXPECT_TRUE(receiver->finished.empty()) << "not before the binder is done";
    auto binder = std::dynamic_pointer_cast<BinderDouble>(picker->topViewController());
    ASSERT_TRUE(binder) << "pushed on the picker's own stack";
    EXPECT_EQ(binder->imagePicker.lock(), picker);
    ASSERT_EQ(binder->assets.size(), 2u);
    EXPECT_EQ(binder->assets[0], grid->pikAssets[0]->asset) << "in grid order";
    EXPECT_EQ(binder->assets[1], grid->pikAssets[3]->asset);
    binder->done();
    ASSERT_EQ(receiver->finished.size(), 1u);
    // The binder gave back 3, 0, and that order reaches the delegate unchanged: the picker does
    // not sort or filter what finishImagePicker() is given.
    EXPECT_EQ(receiver->finished[0], PIKAssetList({grid->pikAssets[3]->asset, grid->pikAssets[0]->asset}));
}

TEST_F(PhotoPickerTest, EmptyAlbumsAndBrokenFilesGiveAnEmptyGridNeverACrash) {
    // A folder without files is still listed as an album, so there are three rows: the camera
    // roll, "Broken" and "Empty". The two broken files differ: one has bytes that are no image,
    // the other has none.
    ASSERT_TRUE(core::createDirectories(media::PhotoLibrary::folder() / "Empty").ok());
    ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "Broken" / "IMG_1.JPG", "not a photo").ok());
    ASSERT_TRUE(core::writeAtomically(media::PhotoLibrary::folder() / "Broken" / "IMG_2.JPG", "").ok());
    open();
    ASSERT_TRUE(albumsListed(3));
    for (int row = 0; row < 3; ++row) {
        auto group = albums()->assetGroups[size_t(row)];
        auto grid = openAlbum(row);
        ASSERT_TRUE(grid) << group->name();
        // The test leaves open whether a broken file is listed: with no rows the loop does
        // nothing, and a file that is listed must show no image. Rows out of view have no cell and
        // are passed over.
        for (int r = 0; r < grid->tableView()->numberOfRowsInSection(0); ++r) {
            auto c = cell(grid, r);
            if (!c) continue;
            for (size_t i = 0; i < c->rowAssets().size(); ++i)
                EXPECT_FALSE(c->imageViewArray[i]->image()) << "no thumbnail for a broken file";
        }
        ASSERT_TRUE(tapBarItem(grid->navigationItem()->rightBarButtonItem()));
        // Back to the album list without an animation, so that the next round's tap finds a row
        // there. Each round adds one empty list, which makes the three counted at the end.
        picker->popViewControllerAnimated(false);
        rltest::advance(1);
    }
    ASSERT_EQ(receiver->finished.size(), 3u);
    for (const auto& list : receiver->finished) EXPECT_TRUE(list.empty());
}

TEST_F(PhotoPickerTest, MadeByNameWithNoOpenerAPickOrACancelClosesIt) {
    // The runner presents it with nobody to hand the photos to: it still goes.
    registerPhotoClasses();
    putPhotos("Lake", 3, 40);
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "a pick" : "a cancel");
        picker = ui::ClassRegistry::shared().make<PIKImagePickerController>("PIKImagePickerController");
        ASSERT_TRUE(picker);
        // No setDelegate() follows, unlike in the other tests: this built-in delegate is what
        // closes the picker after a pick or a cancel.
        ASSERT_TRUE(picker->pickerDelegate()) << "a delegate of its own";
        ASSERT_TRUE(editor->presentViewController(picker, false));
        ASSERT_TRUE(albumsListed(2));
        if (pick) {
            auto grid = openAlbum(1);
            ASSERT_TRUE(grid);
            // A single photo goes straight to the delegate, so no binder class has to be
            // registered for this round.
            tapPhoto(cell(grid, 0), 0);
            ASSERT_TRUE(tapBarItem(grid->navigationItem()->rightBarButtonItem()));
        } else {
            ASSERT_TRUE(tapBarItem(albums()->navigationItem()->leftBarButtonItem()));
        }
        rltest::advance(1);
        EXPECT_FALSE(editor->presentedViewController());
    }
}

TEST_F(PhotoPickerTest, ThePickerIsMadeByNameAndDrawsItsGrid) {
    registerPhotoClasses();
    putPhotos("Lake", 7, 40);
    picker = ui::ClassRegistry::shared().make<PIKImagePickerController>("PIKImagePickerController");
    ASSERT_TRUE(picker);
    // Replaces the picker's own delegate, so the picker stays up while it is drawn.
    picker->setDelegate(receiver);
    ASSERT_TRUE(editor->presentViewController(picker, false));
    rltest::advance(1);
    ASSERT_TRUE(albumsListed(2));
    auto grid = openAlbum(1);
    ASSERT_TRUE(grid);
    tapPhoto(cell(grid, 0), 1);
    // Seven photos make rows of 4 and 3, so photo 2 of row 1 is the last one, number 4 + 2 = 6
    // counted from 0.
    tapPhoto(cell(grid, 1), 2);
    window->layoutIfNeeded();
    const auto png = home.root() / "picker.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    if (const char* keep = std::getenv("RL_PICKER_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    auto row = cell(grid, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rowAssets().size(), 3u);
    EXPECT_FALSE(row->overlayViewArray[2]->isHidden());
    // The overlay has to cover its thumbnail exactly, in a short row too.
    EXPECT_EQ(row->overlayViewArray[2]->frame(), row->imageViewArray[2]->frame());
    EXPECT_EQ(grid->view()->convertRectToView(grid->view()->bounds(), window).size.width, 320);
    EXPECT_EQ(picker->navigationBar()->topItem()->title(), core::localized("PICK_PHOTOS"));
}

}  // namespace

namespace {

TEST_F(PhotoPickerTest, TheSampleLibraryOfMakeRunHasTwoAlbumsWithDatesAndPlaces) {
    // Copied as make run copies it (cp -p): the file times are the photos' times.
    const std::error_code error = rltest::copyWithTimes(RL_SAMPLE_LIBRARY_DIR, media::PhotoLibrary::folder());
    ASSERT_FALSE(error) << error.message();
    open();
    ASSERT_TRUE(albumsListed(3));
    std::map<std::string, int> counts;
    // Reading a name that is not in the map gives 0, so a missing album fails the checks below
    // with a clear number.
    for (const auto& group : albums()->assetGroups) counts[group->name()] = group->numberOfAssets();
    EXPECT_EQ(counts["Switzerland"], 9);
    EXPECT_EQ(counts["Shanghai"], 6);
    // The camera roll comes first, then the albums by size: 9 photos stand before 6.
    auto grid = openAlbum(1);  // Switzerland, after the camera roll
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->pikAssets.size(), 9u);
    const auto& first = grid->pikAssets.front()->asset;
    EXPECT_TRUE(first->dateFromMetadata());
    auto place = first->location();
    ASSERT_TRUE(place);
    // A hundredth of a degree of latitude is about 1.1 km, close enough to tell the town without
    // fixing the exact spot.
    EXPECT_NEAR(place->latitude, 47.05, 0.01) << "Luzern";
    EXPECT_NEAR(place->longitude, 8.31, 0.01);
    EXPECT_LT(*first->date(), *grid->pikAssets.back()->asset->date()) << "oldest first";
}

}  // namespace
