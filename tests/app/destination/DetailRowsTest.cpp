// The rows of a destination article: the class and height of each row, and
// a tapped photo handed to the hosting screen.
#include <algorithm>

#include "app/destination/RLDestinationDetailCells.h"
#include "app/category/UILabel+Multiline.h"
#include "app/photo/RLPhotoGallery.h"
#include "platform/graphics/Font.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

// Checks the article rows first as plain functions of a row and its index, which give a class name
// and a height, then as live cells. A live cell comes from a table that registerOn has prepared,
// gets its data, and then builds itself in updateUI. The photo test also puts the cells on a
// pushed screen that plays the host, so a simulated tap travels from the gallery through the cell
// to that screen.
Json detailRow(const std::string& model, const std::string& text = "One line") {
    return {{"model", model}, {"text", text}};
}

TEST(DetailRows, TheFirstRowIsThePlaceHeaderAndOthersGoByModel) {
    // The texts are measured in the system font of 14; a row takes the
    // measure, less 18, plus 28 (a paragraph) or 207 (the place header).
    auto measure = [](double width) {
        // The bound of 1e9 leaves the height open, so the width alone decides how the text wraps.
        return Multiline::strictSizeForText("One line", gfx::Font::systemFontOfSize(14), gfx::LineBreakMode::WordWrap,
                                            gfx::Rect(0, 0, width, 1e9), gfx::Point(0, 1), 0)
            .height;
    };
    struct Case {
        Json row;
        size_t index;
        std::string cell;
        double height;
    };
    // The index is looked at before the model: the same dividing row is the place header at 0 and
    // a section title at 1. An unknown model, or a row that is no object at all, gets the plain
    // cell with height 0 and so takes no room in the table.
    const Case cases[] = {
        {detailRow("dividing"), 0, "RLDestinationDetailPlaceCell", measure(264) - 18 + 207},
        {detailRow("dividing"), 1, "RLDestinationDetailTitleCell", 46},
        {detailRow("text"), 2, "RLDestinationDetailTextCell", measure(290) - 18 + 28},
        {detailRow("image"), 3, "RLDestinationDetailPhotoCell", 158},
        {detailRow("video"), 4, "RLTableViewCell", 0},
        {Json("not a row"), 5, "RLTableViewCell", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(destinationdetail::cellClassForRow(c.row, c.index), c.cell) << c.index;
        EXPECT_DOUBLE_EQ(destinationdetail::heightForRow(c.row, c.index), c.height) << c.index;
    }
    // Longer texts grow their rows by the lines they need.
    const std::string paragraph(600, 'x');
    // Asks just for more than the one-line height, so the test doesn't depend on how the font
    // breaks the long run of x.
    EXPECT_GT(destinationdetail::heightForRow(detailRow("text", std::string(60, 'w') + " " + paragraph), 1),
              measure(290) - 18 + 28);
}

TEST(DetailRows, ASectionTitleKeepsItsMarginsAndWrapsWhenLong) {
    auto table = ui::TableView::create(ui::Rect(0, 0, 320, 480));
    destinationdetail::registerOn(table);
    // The class name doubles as the reuse identifier, so registerOn has to run before this.
    auto cell = std::dynamic_pointer_cast<RLDestinationDetailTitleCell>(
        table->dequeueReusableCellWithIdentifier(RLDestinationDetailTitleCell::kClassName));
    ASSERT_TRUE(cell);
    cell->setFrame(ui::Rect(0, 0, 320, RLDestinationDetailTitleCell::kHeight));
    cell->layoutIfNeeded();
    struct Case {
        std::string title;
        int lines;
    };
    // One reused row, as the table reuses it: a long title after a short one and back.
    const Case cases[] = {
        {"Days 1 and 2: Zürich and Luzern", 1},
        {"Days 3 to 5: over the Brünig to the Bernese Oberland", 2},
        {"One day", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The label is read straight after updateUI with no layout pass between, so updateUI
        // itself must size and place it for the new title.
        cell->data = Json{{"model", "dividing"}, {"text", c.title}};
        cell->updateUI();
        const auto label = cell->titleLabel;
        const ui::Rect frame = label->frame();
        EXPECT_EQ(label->text(), c.title);
        EXPECT_GE(frame.minX(), RLDestinationDetailTitleCell::kMargin);
        EXPECT_LE(frame.maxX(), 320 - RLDestinationDetailTitleCell::kMargin);
        EXPECT_DOUBLE_EQ(frame.midX(), 160) << "centred";
        EXPECT_GE(frame.minY(), 0);
        EXPECT_LE(frame.maxY(), RLDestinationDetailTitleCell::kHeight);
        // The whole text fits the frame, in the lines it needs.
        const ui::Size needed = label->sizeThatFits({frame.width(), 0});
        EXPECT_LE(needed.height, frame.height());
        const double oneLine = label->font()->lineHeight();
        // Half a line of slack absorbs rounding and leading: a measure of 1.2 lines passes as one
        // line but not as two.
        EXPECT_NEAR(needed.height / oneLine, c.lines, 0.5);
    }
}

// Serves both as a screen that can be pushed and as the host the cells call. It keeps the photos
// in the order of the taps.
class DetailHost : public FakeScreen<70>, public RLDestinationDetailHost {
public:
    std::vector<Json> tapped;
    void toPhotoDetailPage(const Json& photo) override { tapped.push_back(photo); }
};

TEST_F(DestinationTest, DetailPhotosHandTheTappedPhotoToTheHost) {
    auto host = std::make_shared<DetailHost>();
    push(host);
    auto table = ui::TableView::create(ui::Rect(0, 0, 320, 480));
    destinationdetail::registerOn(table);
    const Json photo = {{"url", "http://127.0.0.1:1/p.jpg"}, {"name", "Lake"}, {"content_type", 3}, {"place", placeJson(3, 4, "Bern")}};
    for (const char* cellClass : {RLDestinationDetailPhotoCell::kClassName, RLDestinationDetailPlaceCell::kClassName}) {
        auto cell = std::dynamic_pointer_cast<RLTableViewCell>(table->dequeueReusableCellWithIdentifier(cellClass));
        ASSERT_TRUE(cell) << cellClass;
        cell->data = Json{{"model", "image"}, {"text", "About Bern"}, {"images", {photo}}};
        cell->setViewController(host);
        cell->updateUI();
        std::shared_ptr<RLPhotoGallery> gallery;
        // The gallery is a field of two separate cell classes, so casts find it. If neither cast
        // matches, the assertion below stops the test before the gallery is used.
        if (auto strip = std::dynamic_pointer_cast<RLDestinationDetailPhotoCell>(cell)) gallery = strip->photosView;
        if (auto header = std::dynamic_pointer_cast<RLDestinationDetailPlaceCell>(cell)) {
            gallery = header->photosView;
            EXPECT_EQ(header->descriptionLabel->text(), "About Bern");
        }
        ASSERT_TRUE(gallery);
        // The row on the host's screen, so the photo takes a finger.
        cell->setFrame(ui::Rect(0, 64, 320, std::max(cell->frame().height(), gallery->frame().maxY())));
        // The frame reaches at least to the bottom of the gallery, because a touch outside the
        // bounds of the cell would not normally be passed on to the gallery.
        host->view()->addSubview(cell);
        window->layoutIfNeeded();
        ASSERT_TRUE(ui::sim::tap(gallery)) << cellClass;
        // Clears the spot for the second cell, which is placed at the same origin.
        cell->removeFromSuperview();
    }
    // One photo from the photo row and one from the place header.
    ASSERT_EQ(host->tapped.size(), 2u);
    EXPECT_EQ(host->tapped[0], photo);
}

}  // namespace
}  // namespace desttest
