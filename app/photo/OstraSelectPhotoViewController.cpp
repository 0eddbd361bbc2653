/*
 * Runs a photo grid in which each table row holds several photos, and remembers which are chosen.
 * The nib builder makes the table and links it to its controller, which then supplies row counts
 * and cells. Cells get the controller as their delegate, so choices arrive through
 * setImageSelected and are read back through isImageSelected. Both turn row and column into the
 * index that keys selectedStatus, from which selectedIndex gives the result.
 */
#include "app/photo/OstraSelectPhotoViewController.h"

#include "app/category/NSString+Ostra.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

void OstraSelectPhotoViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect screen = ui::Screen::mainScreen().bounds();
        auto view = ui::View::create({0, 0, screen.width(), screen.height() - 64});
        auto grid = ui::TableView::create(view->bounds());
        grid->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        grid->separatorStyle = ui::TableViewCellSeparatorStyle::None;
        grid->setBackgroundColor(gfx::Color::clear());
        view->addSubview(grid);
        // Without an owner the bare view is still returned, but table stays unset; hence the null
        // checks on table elsewhere.
        if (auto self = nibOwner<OstraSelectPhotoViewController>(owner)) {
            self->table = grid;
            grid->setDataSource(self);
            grid->setDelegate(self);
        }
        return {ui::Value(view)};
    });
}

void OstraSelectPhotoViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto ok = OstraViewFactory::okButton();
    // doDone is virtual, so the button runs the subclass's version.
    ok->addTarget(sharedAs<OstraSelectPhotoViewController>(), &OstraSelectPhotoViewController::doDone,
                  ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    if (table) {
        // Read, changed and written back so that the other three insets keep their values.
        auto inset = table->contentInset();
        inset.bottom = kBottomInset;
        table->setContentInset(inset);
    }
}

void OstraSelectPhotoViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    if (maxPhotos >= 2) ui::Toast::show(core::localized("SUPPORT_MULTIPLE_SELECT"), ui::ToastPosition::Center, 2000);
}

void OstraSelectPhotoViewController::unload_and_dealoc() {
    table = nullptr;
    OstraViewControllerBase::unload_and_dealoc();
}

// Photos taken back stay in the map as false, so they are filtered out: {1: false, 2: true, 4:
// true} gives 2, 4.
std::vector<int> OstraSelectPhotoViewController::selectedIndex() const {
    std::vector<int> chosen;
    for (const auto& [index, selected] : selectedStatus)
        if (selected) chosen.push_back(index);
    return chosen;
}

void OstraSelectPhotoViewController::setImageSelected(bool selected, int row, int column) {
    // With two columns, row 3 and column 1 give 1 + 3 x 2 = 7. Changing numberOfColumns during a
    // selection would make stored indexes point to other places in the grid.
    const int index = column + row * numberOfColumns;
    if (maxPhotos == 1) {
        // The rows are drawn again with the new choice only (the table
        // rebuilds its rows at once, so the choice is stored first).
        selectedStatus.clear();
        selectedStatus[index] = selected;
        if (table) table->reloadData();
        return;
    }
    if (selected) {
        int count = 0;
        // False entries add 0, so only chosen photos count. With a maximum of 10 and ten chosen,
        // the next choice returns before anything is stored; taking a photo back skips this check.
        for (const auto& entry : selectedStatus) count += entry.second;
        if (count == maxPhotos) {
            // The text names ten whatever the maximum is.
            showAlert("", Ostra::localizedCount("PICK_AT_MOST_N_PHOTOS_PLURAL", kMostPhotos));
            return;
        }
    }
    selectedStatus[index] = selected;
}

bool OstraSelectPhotoViewController::isImageSelected(int row, int column) {
    // Uses find, because operator[] would add an entry for each photo merely asked about.
    auto it = selectedStatus.find(column + row * numberOfColumns);
    return it != selectedStatus.end() && it->second;
}

int OstraSelectPhotoViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (numberOfColumns <= 0) return 0;
    const int count = imageCount();
    // Rounds up so that a partly filled last row counts: 7 photos in 2 columns give (7 + 1) / 2 =
    // 4 rows.
    return count <= 0 ? 0 : (count + numberOfColumns - 1) / numberOfColumns;
}

std::shared_ptr<ui::TableViewCell> OstraSelectPhotoViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<OstraGridPhotoCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = OstraGridPhotoCell::create(kCellIdentifier);
        // Delegate and column count are set only when a cell is made and stay with it on reuse, so
        // numberOfColumns must be final before the first row is built. Row number and images are
        // set on each use.
        cell->delegate = sharedAs<OstraSelectPhotoViewController>();
        cell->columnCount = numberOfColumns;
    }
    cell->rowNumber = indexPath.row;
    cell->setImages(imagesOrUrlsForRow(indexPath.row));
    return cell;
}
