#include "app/category/UITableView+EmptyView.h"

#include "platform/ui/ImageView.h"

namespace EmptyView {

bool reloadDataWithEmptyImg(const std::shared_ptr<ui::TableView>& table, const ui::ImagePtr& image) {
    if (!table) return false;
    table->reloadData();
    bool empty = true;
    if (auto source = table->dataSource()) {
        const int sections = source->numberOfSectionsInTableView(*table);
        if (sections > 1)
            empty = false;
        else if (sections == 1)
            empty = source->numberOfRowsInSection(*table, sections - 1) == 0;
    }
    // The platform's pan recogniser of a scroll view is its scrollEnabled.
    if (!empty) {
        table->scrollEnabled = true;
        table->setBackgroundView(nullptr);
        return false;
    }
    auto background = ui::View::create(table->bounds());
    const gfx::Size size = ui::imageSize(image);
    auto picture = ui::ImageView::create({(320 - size.width) / 2, 100, size.width, size.height});
    picture->setImage(image);
    picture->setBackgroundColor(gfx::Color::clear());
    background->addSubview(picture);
    table->setBackgroundView(background);
    table->scrollEnabled = false;
    return true;
}

}  // namespace EmptyView
