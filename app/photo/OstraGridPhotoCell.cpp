/*
 * Lays out a table row of photos as image views, built afresh by each setImages. The cell stores
 * no selection: it asks the delegate while building and again after each tap. The delegate,
 * columnCount and rowNumber must therefore be set before setImages, which reads them for frames
 * and marks. Each item's tag links a tapped view back to its column.
 */
#include "app/photo/OstraGridPhotoCell.h"

#include <algorithm>

#include "app/category/UIImage+NoCache.h"
#include "app/photo/UIImageView+ImageCache.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

OstraGridPhotoCell::OstraGridPhotoCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The screen shows through between the photos.
    setBackgroundColor(gfx::Color::clear());
    contentView()->setBackgroundColor(gfx::Color::clear());
}

// Three columns give a width of 302 / 3 - 12, about 88.67, and left edges at 15, 115.67 and
// 216.33. A column count below 1 is taken as 1, which avoids dividing by zero.
ui::Rect OstraGridPhotoCell::itemFrame(int column, int columns) {
    // Worked in single precision, as the row's widths always were.
    const float width = float(kRowWidth) / float(std::max(1, columns)) - float(kGap);
    float x = float(kLeft);
    for (int c = 0; c < column; ++c) x = x + width + float(kGap);
    return {double(x), kTop, double(width), kItemHeight};
}

void OstraGridPhotoCell::setImages(const std::vector<OstraGridPhoto>& images) {
    auto content = contentView();
    // Loops over a copy, since each removal changes the content view's own list.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(content->subviews())) view->removeFromSuperview();
    // The cell holds the items and they hold the tap handlers, so strong pointers there would form
    // a cycle.
    std::weak_ptr<OstraGridPhotoCell> weak = sharedAs<OstraGridPhotoCell>();
    for (size_t i = 0; i < images.size(); ++i) {
        auto item = ui::ImageView::create(itemFrame(int(i), columnCount));
        item->setContentMode(ui::ContentMode::ScaleAspectFill);
        item->setClipsToBounds(true);
        // An empty slot (nothing given, or a photo that failed) still shows where it can be tapped.
        item->setBackgroundColor(gfx::RGB(236, 230, 216));
        item->userInteractionEnabled = true;
        std::weak_ptr<ui::ImageView> weakItem = item;
        item->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, weakItem](ui::GestureRecognizer&) {
            auto self = weak.lock();
            auto tapped = weakItem.lock();
            if (self && tapped) self->toggleSelection(tapped);
        }));
        // The column is the place in the row: equal photos still select apart.
        item->tag = int(i);
        if (const auto* url = std::get_if<std::string>(&images[i]))
            ImageCache::setImageWithUrlFromImageCache(item, *url, nullptr);
        else if (const auto* picture = std::get_if<ui::ImagePtr>(&images[i]))
            item->setImage(*picture);
        content->addSubview(item);
        if (auto d = delegate.lock(); d && d->isImageSelected(rowNumber, item->tag)) mark(item);
    }
}

void OstraGridPhotoCell::mark(const std::shared_ptr<ui::ImageView>& item) {
    auto marker = ui::ImageView::withImage(NoCache::imageNamedWithoutCache(kMarkerImage));
    marker->setFrame({0, 0, marker->frame().size.width, marker->frame().size.height});
    // Lets a tap on the marker reach the item beneath, so a selected photo can be deselected there
    // too.
    marker->userInteractionEnabled = false;
    item->addSubview(marker);
}

void OstraGridPhotoCell::toggleSelection(const std::shared_ptr<ui::ImageView>& item) {
    auto d = delegate.lock();
    if (!d || !item) return;
    const int column = item->tag;
    d->setImageSelected(!d->isImageSelected(rowNumber, column), rowNumber, column);
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(item->subviews())) sub->removeFromSuperview();
    // Asked again instead of assumed flipped: a delegate that declines the change, say at a limit,
    // keeps the mark true to its answer.
    if (d->isImageSelected(rowNumber, column)) mark(item);
}
