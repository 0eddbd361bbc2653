#pragma once
// The rows of the tablet trip editor: the place row of its place list, the
// day-and-place header of each waypoint section, the waypoint rows (text and
// photo) that edit a waypoint's text in place and show its time, place,
// privacy and upload state, and the waypoint table.
//
// Rows are made from nibs named after their class (registerNibs, for a
// table `width` wide) and dequeued under that name. A row's data:
//   RLPadTripEditPOICell               OstraTrip::SectionPlace
//   RLPadTripEditWaypointSectionHeader OstraWaypointSection
//   RLPadTripEdit...Cell               std::shared_ptr<OstraWaypoint>
// The screen sets `data` and the view controller (the editor, held weakly,
// an RLPadTripEditDelegate) and calls updateUI, then updateUIPrivacy with the
// trip's privacy.
//
// Texts: at most 500 UTF-16 units; a change that would pass it is refused
// whole with the toast TEXT_TOO_LONG. A committed text has every run of
// three or more line breaks cut to two. A text waypoint that had a text or
// a place may not be emptied (alert, the keyboard stays); one with neither
// may end empty and the editor then deletes it.
//
// Privacy shown: the larger of the waypoint's and the trip's (never more
// visible than the trip); in a private trip the button takes no taps.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/shell/RLTableViewCell.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class OstraWaypoint;
class RLPadTripEditDelegate;
namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui

// ---- Place row -----------------------------------------------------------------

class RLPadTripEditPOICell : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripEditPOICell";
    // The least height; a name of more lines makes the row taller.
    static constexpr double kHeight = 56;
    // The box inside the row, and the room above and below the name in it.
    static constexpr double kBoxInsetX = 12;
    static constexpr double kBoxInsetY = 6;
    static constexpr double kTextPadding = 4;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static void registerNib(double width);
    // What the count says: the photos ("PAD_TRIP_EDIT_PLACE_PHOTOS_PLURAL"),
    // else the texts of a place without photos, else nothing.
    static std::string countText(int photos, int texts);
    // The row's height in a list `width` wide for a place `name` beside its
    // `count` text: the whole name, wrapped.
    static double heightWithData(const std::string& name, const std::string& count, double width);

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Label> titleLabel, countLabel;
    std::shared_ptr<ui::ImageView> typeImageView;

    // Title = the place's name, count = countText of the row's photos and
    // texts, as wide as its text needs.
    void updateUI() override;
    // Selection looks like the highlight.
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    // The type icon's bundle name in either look ("image_binder_poi_<type>[_sl]").
    std::string typeImageName() const { return typeImageName_; }

    void layoutSubviews() override;

private:
    void applyLook(bool highlighted);
    // Count and name in the container's current width.
    void layoutTexts();
    std::string typeImageName_;
};

// ---- Section header ------------------------------------------------------------

class RLPadTripEditWaypointSectionHeader : public RLTableViewCell {
public:
    static constexpr const char* kClassName = "RLPadTripEditWaypointSectionHeader";
    static constexpr double kHeight = 48;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }
    static void registerNib(double width);

    std::shared_ptr<ui::Label> titleLabel;
    // "TripDateHeader" with the day and the place's name, or
    // "TRIP_DAY_ORDINAL" with the day when the section has no place.
    void updateUI() override;
};

// ---- Waypoint rows -------------------------------------------------------------

class RLPadTripEditWaypointCell : public RLTableViewCell, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripEditWaypointCell";
    static constexpr size_t kTextLimit = 500;
    // Sides and the strip of buttons under the text.
    static constexpr double kMargin = 24;
    static constexpr double kButtonHeight = 30;
    static constexpr double kTextFontSize = 17;
    using RLTableViewCell::RLTableViewCell;
    std::string className() const override { return kClassName; }

    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Label> textPlaceholderView;
    std::shared_ptr<ui::Button> timeButton, locationButton, privacyButton;

    std::shared_ptr<OstraWaypoint> waypoint() const;
    // The editor (the view controller when it is one).
    std::shared_ptr<RLPadTripEditDelegate> editor() const;

    // The text view starts flush with its frame; the buttons call the editor,
    // also while the text is typed (the editor ends the typing first).
    void awakeFromNib() override;
    void updateUI() override;
    // `tripPrivacy` 0 public, 1 friends only, 2 private.
    void updateUIPrivacy(int tripPrivacy);
    // The privacy the row shows (after updateUIPrivacy).
    int shownPrivacy() const { return shownPrivacy_; }
    void editText(bool editing);
    bool isEditingText() const;
    // Whether editing may end with `text` (the base: always).
    virtual bool isWaypointTextValid(const std::string& text);
    // Runs of three or more line breaks become two.
    static std::string trimmedWaypointText(const std::string& text);
    // Upload state of a photo row; nothing in the base.
    virtual void updateUIUploadStatus() {}
    virtual void setUploadProgress(float progress) { (void)progress; }
    // While the delete control shows the content takes no touches.
    void setEditing(bool editing, bool animated = false) override;

    // The place button's image name ("trip_edit_waypoint_location[_hl]")
    // and the privacy button's ("trip_edit_waypoint_privacy_<n>").
    const std::string& locationImageName() const { return locationImageName_; }
    const std::string& privacyImageName() const { return privacyImageName_; }

    // ui::TextViewDelegate
    bool textViewShouldBeginEditing(ui::TextView&) override { return true; }
    bool textViewShouldEndEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;

    // The text's height in the row's type at `width`.
    static double textHeight(const std::string& text, double width);

protected:
    // Makes the shared views of a row `width` wide; the subclasses place them.
    void buildViews(double width);
    void updatePlaceholder();

private:
    void onPrivacy();
    void onDate();
    void onLocation();
    int shownPrivacy_ = 0;
    std::string locationImageName_, privacyImageName_;
};

class RLPadTripEditWaypointTextCell : public RLPadTripEditWaypointCell {
public:
    static constexpr const char* kClassName = "RLPadTripEditWaypointTextCell";
    static constexpr double kMinTextHeight = 60;
    using RLPadTripEditWaypointCell::RLPadTripEditWaypointCell;
    std::string className() const override { return kClassName; }
    static void registerNib(double width);
    // The row's height for `waypoint` in a table `width` wide.
    static double heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint, double width);

    // The bar beside the text; its height follows the text while typing.
    std::shared_ptr<ui::View> inputIndicator;
    std::shared_ptr<ui::LayoutConstraint> inputIndicatorHeightConstraint;

    void awakeFromNib() override;
    // Refuses to end empty when the waypoint had a text or a place.
    bool isWaypointTextValid(const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;
    void layoutSubviews() override;
};

class RLPadTripEditWaypointImageCell : public RLPadTripEditWaypointCell {
public:
    static constexpr const char* kClassName = "RLPadTripEditWaypointImageCell";
    static constexpr double kPhotoSide = 160;
    using RLPadTripEditWaypointCell::RLPadTripEditWaypointCell;
    std::string className() const override { return kClassName; }
    static void registerNib(double width);
    static double heightWithData(const std::shared_ptr<OstraWaypoint>& waypoint, double width);

    std::shared_ptr<ui::ImageView> photoView, uploadedImageView;
    // Covers the photo's not-yet-uploaded part, from the top.
    std::shared_ptr<ui::View> uploadProgressView;
    std::shared_ptr<ui::LayoutConstraint> uploadProgressViewHeightConstraint;
    std::shared_ptr<ui::Label> uploadProgressLabel;

    // The base, then the photo (its small picture on the device, else its
    // small URL), the progress and the upload state.
    void updateUI() override;
    // The uploaded mark when the waypoint needs no sync; the overlay and
    // label only while its upload runs.
    void updateUIUploadStatus() override;
    // Overlay height = photo height x (1 - progress); "%.0f%%"; at 1 the
    // overlay goes and the mark shows.
    void setUploadProgress(float progress) override;
    void layoutSubviews() override;
};

// ---- Waypoint table ------------------------------------------------------------

// The editor's waypoint table: its header view takes touches where it
// reaches outside the table.
class RLPadTripEditWaypointTableView : public ui::TableView {
public:
    static constexpr const char* kClassName = "RLPadTripEditWaypointTableView";
    using ui::TableView::TableView;
    std::string className() const override { return kClassName; }
    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

namespace padtripedit {
// The nibs of every editor row for tables of these widths (again: replaced).
void registerCellNibs(double placeListWidth, double waypointTableWidth);
}  // namespace padtripedit
