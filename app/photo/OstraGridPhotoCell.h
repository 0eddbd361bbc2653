#pragma once
// One row of a grid of photos to choose from (the cover chooser, the share
// picker): up to `columnCount` photos 77 points high, 15 points in from the
// left and 12 apart, each marked "cover_select.png" in its top-left corner
// while its delegate reports it selected. A tap on a photo asks the
// delegate to flip its selection and redraws the mark. Photos are URLs
// (loaded through the app's image loader, a failure leaves the item empty
// but selectable), pictures, or nothing.
//
// Main loop only. The delegate is not kept.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
}

class OstraGridPhotoCellDelegate {
public:
    virtual ~OstraGridPhotoCellDelegate() = default;
    virtual void setImageSelected(bool selected, int row, int column) = 0;
    virtual bool isImageSelected(int row, int column) = 0;
};

// A photo of the grid: nothing, the URL of a remote photo, or a picture.
using OstraGridPhoto = std::variant<std::monostate, std::string, ui::ImagePtr>;

class OstraGridPhotoCell : public ui::TableViewCell {
public:
    static constexpr double kRowWidth = 302;
    static constexpr double kLeft = 15;
    static constexpr double kGap = 12;
    static constexpr double kTop = 12;
    static constexpr double kItemHeight = 77;
    static constexpr const char* kMarkerImage = "cover_select.png";

    OstraGridPhotoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<OstraGridPhotoCell> create(const std::string& reuseIdentifier) {
        return std::make_shared<OstraGridPhotoCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    }
    std::string className() const override { return "OstraGridPhotoCell"; }

    std::weak_ptr<OstraGridPhotoCellDelegate> delegate;
    int columnCount = 0;
    int rowNumber = 0;

    // Rebuilds the row: one item per photo, in column order.
    void setImages(const std::vector<OstraGridPhoto>& images);
    // A tap on the item view (its tag is its column).
    void toggleSelection(const std::shared_ptr<ui::ImageView>& item);

    // The frame of the item in `column` for `columns` columns.
    static ui::Rect itemFrame(int column, int columns);

private:
    void mark(const std::shared_ptr<ui::ImageView>& item);
};
