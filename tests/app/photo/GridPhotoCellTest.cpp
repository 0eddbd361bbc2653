// A row of the photo grid to choose from: item frames by column count,
// columns of repeated photos, the selection mark, taps through the
// delegate, and URLs loaded through the app's loader (failures stay
// selectable).
#include <map>

#include "app/photo/OstraGridPhotoCell.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "tests/app/photo/PhotoTestSupport.h"

using namespace phototest;

namespace {

// Keeps the selection like the grid screen does, by (row, column).
struct SelectionDouble : OstraGridPhotoCellDelegate {
    // A pair without an entry means not selected, so tests only enter what they want marked.
    std::map<std::pair<int, int>, bool> selected;
    int asks = 0;
    void setImageSelected(bool s, int row, int column) override { selected[{row, column}] = s; }
    bool isImageSelected(int row, int column) override {
        ++asks;
        // Looking up with find keeps a mere question from adding an entry, which operator[] would
        // do.
        auto it = selected.find({row, column});
        return it != selected.end() && it->second;
    }
};

// Each test builds a row with row(), gives it photos with setImages() and then works on the item
// views that items() finds. Taps travel from the item through the cell to `selection`, and the
// mark drawn on the item is compared with what was stored there.
class GridPhotoCellTest : public PhotoTest {
protected:
    std::shared_ptr<ui::Window> window = phoneWindow();
    std::shared_ptr<SelectionDouble> selection = std::make_shared<SelectionDouble>();

    // The number both places the row, number 2 at y = 178, and is the first half of the key under
    // which its selection is kept. Delegate, column count and number are set here because
    // setImages(), which the caller runs next, draws items and marks from them.
    std::shared_ptr<OstraGridPhotoCell> row(int columns, int number) {
        auto cell = OstraGridPhotoCell::create("CoverViewCell");
        cell->setFrame({0, 89.0 * number, 320, 89});
        cell->delegate = selection;
        cell->columnCount = columns;
        cell->rowNumber = number;
        window->addSubview(cell);
        cell->layoutIfNeeded();  // as a table lays out the cells it shows
        return cell;
    }
    // Items come in subview order, which the tests take as column order; other kinds of view in
    // the content view are passed over.
    static std::vector<std::shared_ptr<ui::ImageView>> items(const std::shared_ptr<OstraGridPhotoCell>& cell) {
        std::vector<std::shared_ptr<ui::ImageView>> out;
        for (const auto& v : cell->contentView()->subviews())
            if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(v)) out.push_back(iv);
        return out;
    }
    // Any subview counts as the mark, so this fits only items given a picture directly. Items with
    // a URL may also carry a loading backdrop and need hasMark().
    static bool marked(const std::shared_ptr<ui::ImageView>& item) { return !item->subviews().empty(); }
    // The mark among a loading item's backdrop: the only picture on it.
    static bool hasMark(const std::shared_ptr<ui::ImageView>& item) {
        for (const auto& sub : item->subviews())
            if (std::dynamic_pointer_cast<ui::ImageView>(sub)) return true;
        return false;
    }
};

TEST_F(GridPhotoCellTest, ItemsAreLaidOutByColumnCount) {
    // With 15 points at each side and 12 between items, 290 points are shared out: two columns get
    // (290 - 12) / 2 = 139, so the second starts at 15 + 139 + 12 = 166. Three get (290 - 24) / 3
    // = 88.667, and one gets all 290.
    const struct {
        int columns;
        std::vector<double> xs;
        double width;
    } cases[] = {{2, {15, 166}, 139}, {3, {15, 115.667, 216.333}, 88.667}, {1, {15}, 290}};
    for (const auto& c : cases) {
        auto cell = row(c.columns, 0);
        std::vector<OstraGridPhoto> photos(c.xs.size(), OstraGridPhoto{});
        for (size_t i = 0; i < photos.size(); ++i) photos[i] = ui::ImagePtr(image(40 + int(i), 30));
        cell->setImages(photos);
        auto views = items(cell);
        ASSERT_EQ(views.size(), c.xs.size()) << c.columns;
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_NEAR(views[i]->frame().origin.x, c.xs[i], 0.001) << c.columns << " columns, item " << i;
            EXPECT_NEAR(views[i]->frame().size.width, c.width, 0.001);
            EXPECT_EQ(views[i]->frame().origin.y, 12);
            // The row is 89 high and the items start at 12, which leaves 77.
            EXPECT_EQ(views[i]->frame().size.height, 77);
            EXPECT_EQ(views[i]->tag, int(i));
            EXPECT_EQ(views[i]->contentMode(), ui::ContentMode::ScaleAspectFill);
        }
        EXPECT_EQ(cell->selectionStyle, ui::TableViewCellSelectionStyle::None);
        // Each case uses row 0 again, so the old cell has to go before the next one takes its
        // place.
        cell->removeFromSuperview();
    }
}

TEST_F(GridPhotoCellTest, TapsFlipTheSelectionThroughTheDelegateAndRedrawTheMark) {
    auto cell = row(3, 2);
    // The same picture stands in columns 0 and 2. Finding an item's column by comparing pictures
    // would give 0 for both.
    auto same = image(20, 20);
    selection->selected[{2, 1}] = true;
    cell->setImages({same, image(30, 20), same});
    auto views = items(cell);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2]->tag, 2) << "a photo listed twice keeps its own column";
    EXPECT_FALSE(marked(views[0]));
    ASSERT_TRUE(marked(views[1])) << "selected before the row was drawn";
    EXPECT_EQ(views[1]->subviews()[0]->frame().origin, ui::Point(0, 0)) << "in the top-left corner";
    // The mark lies on top of the item, so it must let touches through or a tap on the corner
    // would miss the item.
    EXPECT_FALSE(views[1]->subviews()[0]->userInteractionEnabled);

    ASSERT_TRUE(ui::sim::tap(views[0]));
    EXPECT_TRUE(selection->selected[std::make_pair(2, 0)]);
    EXPECT_TRUE(marked(views[0]));
    ASSERT_TRUE(ui::sim::tap(views[1]));
    EXPECT_FALSE(selection->selected[std::make_pair(2, 1)]);
    EXPECT_FALSE(marked(views[1]));
    // Column 1 began selected and the tap before cleared it, so this one selects it again; a mark
    // that had not been removed would now make two.
    ASSERT_TRUE(ui::sim::tap(views[1]));
    EXPECT_EQ(views[1]->subviews().size(), 1u) << "one mark, not two";

    // Without a delegate a tap does nothing.
    cell->delegate.reset();
    // The tap still reaches the item, but with nobody to ask, the mark and the stored selection
    // stay as the first tap left them.
    ASSERT_TRUE(ui::sim::tap(views[0]));
    EXPECT_TRUE(marked(views[0]));
    EXPECT_TRUE(selection->selected[std::make_pair(2, 0)]);
}

TEST_F(GridPhotoCellTest, EqualPhotosInARowAreSelectedByTheirOwnColumns) {
    auto picture = ui::ImagePtr(image(20, 20));
    const std::string url = api.url("/photos/same.jpg");
    // Nothing is served for this address, so those items never get a picture; selection must work
    // by column all the same.
    const std::vector<std::pair<const char*, std::vector<OstraGridPhoto>>> rows = {
        {"one picture three times", {picture, picture, picture}},
        {"one address three times", {url, url, url}},
        {"three empty slots", {OstraGridPhoto{}, OstraGridPhoto{}, OstraGridPhoto{}}}};
    for (const auto& [what, photos] : rows) {
        SCOPED_TRACE(what);
        // Each case draws row 1 again, so choices left by the case before would show up as marks.
        selection->selected.clear();
        selection->selected[{1, 2}] = true;
        auto cell = row(3, 1);
        cell->setImages(photos);
        auto views = items(cell);
        ASSERT_EQ(views.size(), 3u);
        EXPECT_EQ(views[1]->tag, 1);
        EXPECT_EQ(views[2]->tag, 2);
        EXPECT_FALSE(hasMark(views[0])) << "only the last one was selected";
        EXPECT_TRUE(hasMark(views[2]));
        ASSERT_TRUE(ui::sim::tap(views[1]));
        EXPECT_TRUE(selection->selected[std::make_pair(1, 1)]);
        // operator[] gives false for a missing entry, so this holds whether column 0 was never
        // stored or was stored as not selected.
        EXPECT_FALSE(selection->selected[std::make_pair(1, 0)]);
        EXPECT_TRUE(hasMark(views[1]));
        EXPECT_FALSE(hasMark(views[0]));
        cell->removeFromSuperview();
    }
}

TEST_F(GridPhotoCellTest, RemotePhotosLoadAndAFailedOneCanStillBePicked) {
    auto url = serveJpeg("/photos/cover.jpg", 200, 150);
    api.on("GET", "/photos/gone.jpg", Reply::withStatus(404));
    auto cell = row(2, 0);
    // Three photos are given to a row of two columns, and all three get an item: the count follows
    // the list, while columnCount only sets the widths.
    cell->setImages({url, api.url("/photos/gone.jpg"), OstraGridPhoto{}});
    auto views = items(cell);
    ASSERT_EQ(views.size(), 3u);
    // The failed photo shows no picture to wait for, so the second request is awaited instead, and
    // settle() lets its 404 be handled.
    ASSERT_TRUE(rltest::runUntil([&] { return views[0]->image() && api.requestCount() == 2; }));
    settle();
    EXPECT_EQ(views[0]->image()->pixelWidth(), 200);
    EXPECT_FALSE(views[1]->image());
    EXPECT_FALSE(views[2]->image()) << "neither URL nor picture: nothing";
    ASSERT_TRUE(ui::sim::tap(views[1]));
    EXPECT_TRUE(selection->selected[std::make_pair(0, 1)]);
    ASSERT_EQ(views[1]->subviews().size(), 1u) << "only the mark: the loading backdrop went with the old marks";

    // Drawing the row again starts afresh.
    cell->setImages({url});
    // The row held three items before; only the new one may remain.
    EXPECT_EQ(items(cell).size(), 1u);
}

}  // namespace
