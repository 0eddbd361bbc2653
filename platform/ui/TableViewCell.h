#pragma once
// A table row's view. The cell holds a content view (where a screen puts
// its own subviews), optional background and selected-background views, an
// accessory (a standard mark or a view of the app's) and, by style, a text
// label, a detail label and an image view inside the content view.
//
// Styles lay the labels out as the platform does: Default (image, text),
// Value1 (text left, grey detail right), Value2 (small blue text, detail
// after it) and Subtitle (text over a small detail). detailTextLabel() is
// nullptr for the Default style. Labels and the image view are made on
// first use.
//
// The table sets the frame, the selected and editing state and the
// separator; a cell dequeued again gets prepareForReuse first. While
// editing, the accessory gives way to the editing controls: the delete
// (or insert) control in the indent at the left ("TableViewCellEditControl")
// and, with showsReorderControl, the reorder control at the right
// ("TableViewCellReorderControl"). A row swiped open (see TableView.h)
// is editing without those controls: its Delete button
// ("TableViewCellDeleteConfirmationButton") fills the right end of the row
// and the content is laid out in the room left of it. Selecting
// and highlighting are virtual so that a cell can change its look; the
// default look shows the selected background (unless the selection style
// is None) and highlights the labels and the image.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CellParts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class Button;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
public:
    // Space between the content and the cell's left and right edges.
    static constexpr double kMargin = 15;
    // How far the content moves right while editing (room for the edit control).
    static constexpr double kEditingIndent = 38;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");
    ~TableViewCell() override;
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
                                                 const std::string& reuseIdentifier = "") {
        return std::make_shared<TableViewCell>(style, reuseIdentifier);
    }
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Set by the table for cells it makes from a registration.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // The table showing this cell (nullptr while in no table).
    std::shared_ptr<TableView> tableView() const { return table_.lock(); }

    // ---- Content ----
    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    // nullptr for the Default style.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();
    std::shared_ptr<View> backgroundView() const { return parts_.background; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    // Defaults to a light grey view, made on first use.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    // ---- Accessory ----
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view of the app's replaces the standard mark.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<View>& view);
    // Where the accessory sits (bounds coordinates); empty without one.
    Rect accessoryFrame() const;
    // Whether a touch on the accessory is the detail button's.
    bool hasDetailButton() const;

    // ---- State ----
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // What editing shows for this row (set by the table from its delegate).
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::None;
    bool shouldIndentWhileEditing = true;
    bool showsReorderControl = false;
    // The Delete button a swipe opened (nullptr while none shows).
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteConfirmation_; }
    bool showsDeleteConfirmation() const { return deleteConfirmation_ != nullptr; }
    int indentationLevel = 0;
    double indentationWidth = 10;
    EdgeInsets separatorInset{0, kMargin, 0, 0};

    // Called before the table hands the cell out again.
    virtual void prepareForReuse() {}

    // The height the content needs at `width`: lays the cell out at that
    // width and asks the content view for its compressed fitting size.
    double fittingHeightForWidth(double width);

    void layoutSubviews() override;

private:
    friend class TableView;
    // Puts the parts in place once the cell is owned (see CellParts).
    void attachParts();
    void setSeparator(bool visible, Color color);
    void updateSelectionLook();
    void layoutLabels(const Rect& content);
    // Places (or takes away) the editing controls; `right` becomes the
    // content's right edge when the reorder control shows.
    void layoutEditingControls(double left, double& right);
    // The table's: the button that runs `action`, and taking it away.
    void showDeleteConfirmation(const std::string& title, std::function<void()> action);
    void hideDeleteConfirmation();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::weak_ptr<TableView> table_;
    CellParts parts_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> standardAccessory_;
    std::shared_ptr<View> separator_;
    std::shared_ptr<View> editControl_;
    std::shared_ptr<View> reorderControl_;
    std::shared_ptr<Button> deleteConfirmation_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// A section header or footer: a content view and a text label, reusable
// by identifier like cells.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = "");
    static std::shared_ptr<TableViewHeaderFooterView> create(const std::string& reuseIdentifier = "") {
        return std::make_shared<TableViewHeaderFooterView>(reuseIdentifier);
    }
    std::string className() const override { return "TableViewHeaderFooterView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    CellParts parts_{Rect{0, 0, 320, 22}};
    std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
