/*
 * Builds, measures and fills the rows of a destination article. registerOn gives a table the
 * factories, which create the labels and galleries that the updateUI methods later use without a
 * null check. heightForRow asks cellClassForRow for the class, so a row's class and height come
 * from the same choice. On display, updateUI reads the row out of `data`, sets its text or photos
 * and ends in the base class's updateUI. The frames in the factories and the numbers in the height
 * functions describe one layout and have to change together.
 */
#include "app/destination/RLDestinationDetailCells.h"

#include <algorithm>

#include "app/category/UILabel+Multiline.h"
#include "app/model/RLModelValues.h"
#include "app/photo/RLPhotoGallery.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace {

// The text's height in the system font of 14 at `width`, as the rows measure it.
double detailTextHeight(const Json& row, double width) {
    const std::string text = RLModelValues::textOrEmpty(row, "text");
    // `width` and the font must match the label made in registerOn (290 for a paragraph, 264 for
    // the place header), or the text wraps differently from what was measured. The 1e9 leaves the
    // height practically unbounded.
    return Multiline::strictSizeForText(text, gfx::Font::systemFontOfSize(14), gfx::LineBreakMode::WordWrap,
                                        gfx::Rect(0, 0, width, 1e9), gfx::Point(0, 1), 0)
        .height;
}

// The strip's photos, and the hosting screen hears a tapped one.
void detailShowPhotos(RLTableViewCell& cell, const std::shared_ptr<RLPhotoGallery>& gallery) {
    const Json row = cell.data.get<Json>().value_or(Json());
    const Json images = row.is_object() ? core::arrayValue(row, "images") : Json::array();
    std::vector<RLGalleryPhoto> urls;
    std::vector<std::string> titles;
    // Both lists get one entry per photo, even when its url is empty, so a page number in the
    // gallery is also an index into `images`.
    for (const Json& photo : images) {
        urls.emplace_back(RLModelValues::textOrEmpty(photo, "url"));
        titles.push_back(RLModelValues::textOrEmpty(photo, "name"));
    }
    gallery->showImages(urls, titles);
    // The block is stored in the gallery, which the cell owns. A strong pointer here could keep
    // the screen alive through its own table.
    std::weak_ptr<ui::ViewController> host = cell.viewController();
    // `images` is copied into the block, so a tap finds the photos of this fill even if the cell's
    // data changes afterwards.
    gallery->setClickPhotoBlock([host, images](int page) {
        auto screen = std::dynamic_pointer_cast<RLDestinationDetailHost>(host.lock());
        // A screen that is gone or is no RLDestinationDetailHost ends here too. With 3 photos,
        // pages 0 to 2 pass, while -1 and 3 do nothing.
        if (!screen || page < 0 || static_cast<size_t>(page) >= images.size()) return;
        screen->toPhotoDetailPage(images[static_cast<size_t>(page)]);
    });
}

std::shared_ptr<ui::Label> detailLabel(const ui::Rect& frame, double size) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFontOfSize(size));
    // Zero lifts the line limit, which the measured row heights count on; the title factory sets
    // its own limit.
    label->numberOfLines = 0;
    label->textColor = gfx::RGB(92, 92, 92);
    return label;
}

}  // namespace

const char* destinationdetail::cellClassForRow(const Json& row, size_t index) {
    // The index is tested before the model, so a "dividing" row is the place header at index 0 and
    // a title anywhere else.
    if (index == 0) return RLDestinationDetailPlaceCell::kClassName;
    const std::string model = RLModelValues::textOrEmpty(row, "model");
    if (model == "dividing") return RLDestinationDetailTitleCell::kClassName;
    if (model == "text") return RLDestinationDetailTextCell::kClassName;
    if (model == "image") return RLDestinationDetailPhotoCell::kClassName;
    return RLTableViewCell::kClassName;
}

double destinationdetail::heightForRow(const Json& row, size_t index) {
    // Held as a std::string so that the comparisons below compare characters and not the addresses
    // of the names.
    const std::string cell = cellClassForRow(row, index);
    if (cell == RLDestinationDetailPlaceCell::kClassName) return RLDestinationDetailPlaceCell::heightWithData(row);
    if (cell == RLDestinationDetailTitleCell::kClassName) return RLDestinationDetailTitleCell::kHeight;
    if (cell == RLDestinationDetailTextCell::kClassName) return RLDestinationDetailTextCell::heightWithData(row);
    if (cell == RLDestinationDetailPhotoCell::kClassName) return RLDestinationDetailPhotoCell::kHeight;
    // A row of unknown model stays in the article but takes no room, so row indexes still match
    // the data.
    return 0;
}

void destinationdetail::registerOn(const std::shared_ptr<ui::TableView>& table) {
    if (!table) return;
    table->registerCellFactory(RLDestinationDetailTitleCell::kClassName, [](const std::string& id) {
        auto cell = std::make_shared<RLDestinationDetailTitleCell>(ui::TableViewCellStyle::Default, id);
        cell->titleLabel = detailLabel(ui::Rect(15, 8, 290, 30), 16);
        // A long title takes a second line rather than leaving the row.
        cell->titleLabel->numberOfLines = 2;
        cell->contentView()->addSubview(cell->titleLabel);
        return std::shared_ptr<ui::TableViewCell>(cell);
    });
    table->registerCellFactory(RLDestinationDetailTextCell::kClassName, [](const std::string& id) {
        auto cell = std::make_shared<RLDestinationDetailTextCell>(ui::TableViewCellStyle::Default, id);
        cell->descriptionLabel = detailLabel(ui::Rect(15, 5, 290, 18), 14);
        cell->descriptionLabel->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        cell->contentView()->addSubview(cell->descriptionLabel);
        return std::shared_ptr<ui::TableViewCell>(cell);
    });
    table->registerCellFactory(RLDestinationDetailPhotoCell::kClassName, [](const std::string& id) {
        auto cell = std::make_shared<RLDestinationDetailPhotoCell>(ui::TableViewCellStyle::Default, id);
        // 4 above, 150 of photos and 4 below make up kHeight, 158.
        cell->photosView = RLPhotoGallery::create(ui::Rect(0, 4, 320, 150));
        cell->contentView()->addSubview(cell->photosView);
        return std::shared_ptr<ui::TableViewCell>(cell);
    });
    table->registerCellFactory(RLDestinationDetailPlaceCell::kClassName, [](const std::string& id) {
        auto cell = std::make_shared<RLDestinationDetailPlaceCell>(ui::TableViewCellStyle::Default, id);
        cell->photosView = RLPhotoGallery::create(ui::Rect(0, 0, 320, 180));
        cell->descriptionLabel = detailLabel(ui::Rect(28, 189, 264, 18), 14);
        cell->descriptionLabel->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        cell->contentView()->addSubview(cell->photosView);
        cell->contentView()->addSubview(cell->descriptionLabel);
        return std::shared_ptr<ui::TableViewCell>(cell);
    });
    // cellClassForRow falls back to this name, so the table must be able to make it.
    table->registerCellFactory(RLTableViewCell::kClassName, [](const std::string& id) {
        return std::shared_ptr<ui::TableViewCell>(std::make_shared<RLTableViewCell>(ui::TableViewCellStyle::Default, id));
    });
}

void RLDestinationDetailTitleCell::updateUI() {
    const Json row = data.get<Json>().value_or(Json());
    titleLabel->setText(RLModelValues::textOrEmpty(row, "text"));
    // As wide as the text needs plus 20, centred, and never nearer the
    // row's sides than 15; a title too long for one line wraps to two.
    const double parent = titleLabel->superview() ? titleLabel->superview()->bounds().width() : bounds().width();
    // For a parent 320 wide, `widest` is 290 and the text is measured at 270. Text 100 wide gives
    // a label of 120 at x = 100.
    const double widest = std::max(0.0, parent - 2 * kMargin);
    const ui::Size fits = titleLabel->sizeThatFits({std::max(0.0, widest - 20), 0});
    const double width = std::min(fits.width + 20, widest);
    // The range is 30 to 42. A text 19 high gets 30 and sits at y = 8; one 38 high keeps 38 and
    // sits at y = 4. kHeight must stay at least 34, as std::clamp needs its lower bound not to
    // exceed the upper.
    const double height = std::clamp(fits.height, kLineHeight, kHeight - 4);
    titleLabel->setFrame(ui::Rect((parent - width) / 2, (kHeight - height) / 2, width, height));
    RLTableViewCell::updateUI();
}

// 28 is the row around the factory's label of 18: 5 above, 18, 5 below. A text 54 high gives 64.
double RLDestinationDetailTextCell::heightWithData(const Json& row) { return detailTextHeight(row, 290) - 18 + 28; }

void RLDestinationDetailTextCell::updateUI() {
    const Json row = data.get<Json>().value_or(Json());
    descriptionLabel->setText(RLModelValues::textOrEmpty(row, "text"));
    RLTableViewCell::updateUI();
}

void RLDestinationDetailPhotoCell::updateUI() {
    detailShowPhotos(*this, photosView);
    RLTableViewCell::updateUI();
}

// The label starts at 189, below the photos, and 189 + 18 = 207. A text 54 high gives 243, so the
// row ends where the text does.
double RLDestinationDetailPlaceCell::heightWithData(const Json& row) { return detailTextHeight(row, 264) - 18 + 207; }

void RLDestinationDetailPlaceCell::updateUI() {
    const Json row = data.get<Json>().value_or(Json());
    descriptionLabel->setText(RLModelValues::textOrEmpty(row, "text"));
    detailShowPhotos(*this, photosView);
    RLTableViewCell::updateUI();
}
