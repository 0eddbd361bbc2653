// The grid photo selection screen on a sample subclass: rows and columns,
// single choice, the maximum and its alert, the toast, photos that fail to
// load, and the OK button handing the choice to the subclass.
#include <cstdlib>

#include "app/photo/OstraSelectPhotoViewController.h"
#include "app/photo/PhotoClasses.h"
#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// A chooser over a list of photos that keeps what Done read.
class SampleChooser : public OstraSelectPhotoViewController {
public:
    // An entry is either an address to load or a ready image, and a list may mix the two.
    std::vector<OstraGridPhoto> photos;
    // One entry for each press of OK, so the length also tells how often it was handled.
    std::vector<std::vector<int>> done;
    int imageCount() override { return int(photos.size()); }
    // Cuts the row's slice out of the list and stops at its end. With seven photos in two columns,
    // row 3 starts at 6 and gets one photo, as 7 is past the end; a row further down gets none.
    std::vector<OstraGridPhoto> imagesOrUrlsForRow(int row) override {
        std::vector<OstraGridPhoto> out;
        for (int i = row * numberOfColumns; i < int(photos.size()) && i < (row + 1) * numberOfColumns; ++i)
            out.push_back(photos[size_t(i)]);
        return out;
    }
    void doDone() override { done.push_back(selectedIndex()); }
};

class SelectPhotoScreenTest : public PhotoScreenTest {
protected:
    std::shared_ptr<SampleChooser> chooser;

    // Registered here so that the photo classes are known before a test loads the screen from its
    // nib.
    SelectPhotoScreenTest() { registerPhotoClasses(); }
    // The limits and photos are set before the screen is shown, because it builds its rows and
    // decides about the toast while appearing. The widths differ by one pixel from photo to photo.
    void show(int count, int maxPhotos, int columns) {
        chooser =
            OstraSelectPhotoViewController::initWithNibName<SampleChooser>(OstraSelectPhotoViewController::kNibName);
        chooser->maxPhotos = maxPhotos;
        chooser->numberOfColumns = columns;
        for (int i = 0; i < count; ++i) chooser->photos.push_back(ui::ImagePtr(image(60 + i, 40)));
        showRoot(chooser);
        rltest::advance(1);
    }
    std::shared_ptr<OstraGridPhotoCell> row(int r) {
        return std::dynamic_pointer_cast<OstraGridPhotoCell>(
            chooser->table->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
    }
    // Finds a photo by its place in the list: with three columns, index 5 is row 1, column 2. Null
    // when the table has no cell for the row or the row holds fewer photos.
    std::shared_ptr<ui::ImageView> item(int index) {
        auto cell = row(index / chooser->numberOfColumns);
        if (!cell) return nullptr;
        auto& items = cell->contentView()->subviews();
        size_t column = size_t(index % chooser->numberOfColumns);
        return column < items.size() ? std::dynamic_pointer_cast<ui::ImageView>(items[column]) : nullptr;
    }
    void tap(int index) {
        auto view = item(index);
        ASSERT_TRUE(view) << index;
        ASSERT_TRUE(ui::sim::tap(view)) << index;
    }
    // The mark is a view laid inside the photo's image view, so having any child counts as marked.
    // An item that is not found counts as unmarked.
    bool marked(int index) {
        auto view = item(index);
        return view && !view->subviews().empty();
    }
};

TEST_F(SelectPhotoScreenTest, SevenPhotosInTwoColumnsMakeFourRows) {
    show(7, 1, 2);
    // Seven photos in pairs need 3.5 rows, rounded up to 4.
    EXPECT_EQ(chooser->table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(chooser->table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height, 89);
    auto last = row(3);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->contentView()->subviews().size(), 1u) << "the last row holds one photo";
    EXPECT_EQ(last->reuseIdentifier(), "CoverViewCell");
    EXPECT_EQ(last->columnCount, 2);
    EXPECT_EQ(last->rowNumber, 3);
    EXPECT_EQ(chooser->table->contentInset().bottom, 12);
    EXPECT_TRUE(chooser->navigationItem()->rightBarButtonItem()) << "the OK button";
    EXPECT_TRUE(ui::Toast::history().empty()) << "single choice: no toast";
}

TEST_F(SelectPhotoScreenTest, ThreeColumnsStartAtFifteenAndAStepOfAHundred) {
    show(3, 1, 3);
    // The numbers fit a width of 320: less 15 on both sides and two gaps of 12, 266 points remain,
    // or 88.667 for each of three columns. One step is then 88.667 + 12 = 100.667.
    const double xs[] = {15, 115.667, 216.333};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(item(i)) << i;
        EXPECT_NEAR(item(i)->frame().origin.x, xs[i], 0.001) << i;
        EXPECT_NEAR(item(i)->frame().size.width, 88.667, 0.001) << i;
    }
}

TEST_F(SelectPhotoScreenTest, SingleChoiceMovesTheMark) {
    show(4, 1, 2);
    tap(0);
    EXPECT_TRUE(marked(0));
    tap(3);
    EXPECT_FALSE(marked(0)) << "the rows were drawn again without the old choice";
    EXPECT_TRUE(marked(3));
    EXPECT_EQ(chooser->selectedIndex(), std::vector<int>{3});
    // With single choice a tap on another photo moves the mark, while a tap on the marked one
    // takes it away.
    tap(3);
    EXPECT_FALSE(marked(3));
    EXPECT_TRUE(chooser->selectedIndex().empty()) << "choosing the chosen photo leaves nothing chosen";
}

TEST_F(SelectPhotoScreenTest, TheEleventhOfTenShowsTheAlertAndChangesNothing) {
    show(12, 10, 3);
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("SUPPORT_MULTIPLE_SELECT"));
    EXPECT_EQ(ui::Toast::history().back()->durationMs(), 2000);
    // Ten taps fill the choice exactly. No alert may show yet, as it belongs to the tap that goes
    // beyond the maximum.
    for (int i = 0; i < 10; ++i) tap(i);
    ASSERT_EQ(chooser->selectedIndex().size(), 10u);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    tap(10);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message.value_or(""), "Pick at most 10 photos");
    EXPECT_TRUE(alert->title.value_or("").empty()) << "no title";
    EXPECT_EQ(chooser->selectedIndex().size(), 10u);
    EXPECT_FALSE(marked(10));
    alert->tapButtonAtIndex(alert->cancelButtonIndex);

    // Taking one back always works, and then another may be chosen.
    tap(4);
    tap(11);
    EXPECT_TRUE(marked(11));
    // Photo 4 was taken out, which left nine, so 11 fits as the tenth without another alert.
    EXPECT_EQ(chooser->selectedIndex(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 11}));
}

TEST_F(SelectPhotoScreenTest, AMaximumOfThreeStillSaysTen) {
    show(5, 3, 2);
    // Four taps for three places: the last one raises the alert and the choice stays at three.
    for (int i = 0; i < 4; ++i) tap(i);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message.value_or(""), "Pick at most 10 photos");
    EXPECT_EQ(chooser->selectedIndex().size(), 3u);
}

TEST_F(SelectPhotoScreenTest, APhotoThatFailsToLoadCanStillBePickedAndOkHandsTheChoiceOver) {
    api.on("GET", "/photos/gone.jpg", Reply::withStatus(404));
    auto url = serveJpeg("/photos/trip.jpg", 300, 200);
    // Set up by hand, as show() makes ready images and this list needs addresses as well. The
    // number of columns is left as the screen has it.
    chooser = OstraSelectPhotoViewController::initWithNibName<SampleChooser>(OstraSelectPhotoViewController::kNibName);
    chooser->photos = {url, api.url("/photos/gone.jpg"), ui::ImagePtr(image(50, 50))};
    chooser->maxPhotos = 10;
    showRoot(chooser);
    // The first item is tested for null before its image, since its cell may not exist in the
    // early turns of the loop. The failing photo never shows anything, so its request is counted,
    // and settling lets its answer arrive.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 2 && item(0) && item(0)->image(); }));
    settle();
    EXPECT_FALSE(item(1)->image());
    tap(1);
    tap(2);
    // The button is the bar item's custom view, so it can be tapped like any other view and takes
    // the same path as a user's touch.
    auto ok = std::dynamic_pointer_cast<ui::Button>(chooser->navigationItem()->rightBarButtonItem()->customView);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(ui::sim::tap(ok));
    ASSERT_EQ(chooser->done.size(), 1u);
    EXPECT_EQ(chooser->done[0], (std::vector<int>{1, 2}));

    window->layoutIfNeeded();
    const auto png = home.root() / "chooser.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    // RL_CHOOSER_PNG works like the variable in the photo view test: it names where to keep a
    // copy.
    if (const char* keep = std::getenv("RL_CHOOSER_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(chooser->table->convertRectToView(chooser->table->bounds(), window).origin.y, 64)
        << "the grid starts below the bar";
}

}  // namespace
