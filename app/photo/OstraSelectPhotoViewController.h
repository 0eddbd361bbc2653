#pragma once
// The base of the screens on which the user picks one or several photos
// out of a grid of a trip's photos (the cover chooser: two columns, one
// photo; the share picker: ten at most). Rows of OstraGridPhotoCell, 89
// points high, reused under "CoverViewCell"; the OK button (right) calls
// doDone. A photo's index is column + row x numberOfColumns.
//
// Selection: with maxPhotos 1 a new choice replaces the old one (choosing
// the chosen photo again leaves nothing chosen); otherwise choosing beyond
// maxPhotos shows "最多只能选择10张照片" and changes nothing, and taking a
// photo back always works. With maxPhotos 2 or more a toast says so when
// the screen appears. The selection lives as long as the screen.
//
// Subclasses supply imageCount, imagesOrUrlsForRow and doDone (reading
// selectedIndex), and make themselves with initWithNibName<T>(kNibName).
// Main loop only.
#include <map>
#include <memory>
#include <vector>

#include "app/photo/OstraGridPhotoCell.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TableView.h"

class OstraSelectPhotoViewController : public OstraViewControllerBase,
                                       public OstraGridPhotoCellDelegate,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr const char* kNibName = "OstraSelectPhotoView";
    static constexpr const char* kCellIdentifier = "CoverViewCell";
    static constexpr double kRowHeight = 89;
    static constexpr double kBottomInset = 12;
    static constexpr int kMostPhotos = 10;

    // The base screen itself (no photos), as subclasses make theirs.
    static std::shared_ptr<OstraSelectPhotoViewController> initWithDefaultView() {
        return initWithNibName<OstraSelectPhotoViewController>(kNibName);
    }
    // Builds the nib: a table filling the view, the `table` outlet.
    static void registerNib();
    std::string className() const override { return "OstraSelectPhotoViewController"; }

    int maxPhotos = 1;
    int numberOfColumns = 2;
    std::shared_ptr<ui::TableView> table;
    std::map<int, bool> selectedStatus;  // photo index -> chosen

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void unload_and_dealoc() override;

    virtual void doDone() {}
    // The chosen indexes, in index order.
    std::vector<int> selectedIndex() const;
    virtual int imageCount() { return 0; }
    virtual std::vector<OstraGridPhoto> imagesOrUrlsForRow(int row) {
        (void)row;
        return {};
    }

    void setImageSelected(bool selected, int row, int column) override;
    bool isImageSelected(int row, int column) override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
};
