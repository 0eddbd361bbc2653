/*
 * Reloads a table and swaps its background between nothing and an empty-list view.
 * reloadDataWithEmptyImg asks the data source for its counts and sets both the background and
 * scrolling on either outcome, so a table that fills up again recovers from its empty state.
 * emptyBackground only builds the view and does not touch a table.
 */
#include "app/category/UITableView+EmptyView.h"

#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace EmptyView {

namespace {

constexpr double kTop = 100;
constexpr double kTextGap = 12;
constexpr double kTextMargin = 20;
// The layout assumes this width whatever the bounds are, so on a wider table the content is not
// centred.
constexpr double kWidth = 320;

}  // namespace

std::shared_ptr<ui::View> emptyBackground(const ui::Rect& bounds, const ui::ImagePtr& image, const std::string& text) {
    auto background = ui::View::create(bounds);
    double top = kTop;
    if (image) {
        const gfx::Size size = ui::imageSize(image);
        auto picture = ui::ImageView::create({(kWidth - size.width) / 2, kTop, size.width, size.height});
        picture->setImage(image);
        picture->setBackgroundColor(gfx::Color::clear());
        background->addSubview(picture);
        // A picture 80 high puts the text at 100 + 80 + 12 = 192; without a picture it stays at
        // 100.
        top += size.height + kTextGap;
    }
    if (!text.empty()) {
        auto label = ui::Label::create();
        label->setFont(gfx::Font::systemFontOfSize(14));
        label->textColor = gfx::RGB(101, 101, 101);
        label->setBackgroundColor(gfx::Color::clear());
        label->textAlignment = ui::TextAlignment::Center;
        // No line limit, set before measuring so that the height below covers all wrapped lines.
        label->numberOfLines = 0;
        label->setText(text);
        const double width = kWidth - 2 * kTextMargin;
        // The width is 320 - 40 = 280, and 1e6 stands for a height without a practical limit.
        const double height = std::ceil(label->sizeThatFits({width, 1e6}).height);
        label->setFrame({kTextMargin, top, width, height});
        background->addSubview(label);
    }
    return background;
}

bool reloadDataWithEmptyImg(const std::shared_ptr<ui::TableView>& table, const ui::ImagePtr& image,
                            const std::string& text) {
    if (!table) return false;
    table->reloadData();
    bool empty = true;
    if (auto source = table->dataSource()) {
        // Without a data source this block is skipped and the table counts as empty.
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
    table->setBackgroundView(emptyBackground(table->bounds(), image, text));
    table->scrollEnabled = false;
    return true;
}

}  // namespace EmptyView
