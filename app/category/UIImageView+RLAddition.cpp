/*
 * Keeps two pictures per image view in two process-wide tables, and setEnabled shows one or the
 * other. Setting the disabled picture also fills the enabled table.
 */
#include "app/category/UIImageView+RLAddition.h"

#include "app/category/AttachedValues.h"

namespace RLAddition {

namespace {

// "key_enabledImage" and "key_disabledImage": one table each.
AttachedValues<ui::ImagePtr>& enabledImages() {
    static AttachedValues<ui::ImagePtr> table;
    return table;
}
AttachedValues<ui::ImagePtr>& disabledImages() {
    static AttachedValues<ui::ImagePtr> table;
    return table;
}

// A view with no entry and one with a stored nullptr both read as nullptr.
ui::ImagePtr read(AttachedValues<ui::ImagePtr>& table, const std::shared_ptr<ui::ImageView>& imageView) {
    if (!imageView) return nullptr;
    auto* value = table.get(imageView.get());
    return value ? *value : nullptr;
}

}  // namespace

void setenabledImage(const std::shared_ptr<ui::ImageView>& imageView, ui::ImagePtr image) {
    if (imageView) enabledImages().set(imageView, std::move(image));
}

ui::ImagePtr enabledImage(const std::shared_ptr<ui::ImageView>& imageView) { return read(enabledImages(), imageView); }

// Call it while the enabled picture is showing, since whatever is shown gets stored as such. To
// use a different enabled picture, call setenabledImage after this, not before.
void setdisabledImage(const std::shared_ptr<ui::ImageView>& imageView, ui::ImagePtr image) {
    if (!imageView) return;
    disabledImages().set(imageView, std::move(image));
    setenabledImage(imageView, imageView->image());
}

ui::ImagePtr disabledImage(const std::shared_ptr<ui::ImageView>& imageView) {
    return read(disabledImages(), imageView);
}

void setEnabled(const std::shared_ptr<ui::ImageView>& imageView, bool enabled) {
    // If no picture was stored for the chosen state, this sets nullptr and the view loses its
    // image.
    if (imageView) imageView->setImage(enabled ? enabledImage(imageView) : disabledImage(imageView));
}

}  // namespace RLAddition
