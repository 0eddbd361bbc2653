#pragma once
// The tablet trip editor's header: the trip's cover, its name in a dashed
// title box that grows and shrinks with the text (20 points wide when
// empty), its start date ("yyyy.MM.dd") and the cover button.
//
// Looks: empty (no cover picture: grey texts and border, no cover button),
// cover (white texts, border and cover button) and cover-while-editing
// (the title box darkens, date and cover button grey).
//
// Editing the name: return ends editing only for a valid name (2 to 50
// characters, not only blanks, counted trimmed; else the check's toast);
// ending editing commits a valid name to the editor trimmed, or puts the
// trip's name back. The header holds the trip and the editor weakly.
//
// Main loop only.
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class OstraTrip;
class RLPadTripEditDelegate;
namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace ui

class RLPadTripEditHeaderView : public ui::View, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLPadTripEditHeaderView";
    static constexpr double kHeight = 240;
    static constexpr double kEmptyTitleWidth = 20;
    explicit RLPadTripEditHeaderView(const ui::Rect& frame) : ui::View(frame) {}
    // A header `width` wide with its views (the interface file's layout).
    static std::shared_ptr<RLPadTripEditHeaderView> create(double width);
    std::string className() const override { return kClassName; }

    std::weak_ptr<OstraTrip> trip;
    // The editor; nothing is committed without one.
    std::weak_ptr<RLPadTripEditDelegate> viewController;

    std::shared_ptr<ui::View> coverContainerView, coverShadowView, inputShadowView, inputBorderView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<ui::TextField> titleField;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Button> coverButton;
    std::shared_ptr<ui::LayoutConstraint> titleFieldWidthConstraint;

    enum class Look { Empty, Cover, CoverEditing };
    Look look() const { return look_; }

    void setTrip(const std::shared_ptr<OstraTrip>& value) { trip = value; }
    // Cover, name, date and the look, from the trip.
    void updateUI();
    // The title box fits the name (kEmptyTitleWidth when empty); a name
    // wider than the header is written smaller (down to 12 points) rather
    // than cut. Box and date stand below clearTop.
    void layoutTextField();
    // A height at the header's top that the name and date keep clear of
    // (what the screen lays over it there: its tutorial); 0 by default.
    void setClearTop(double height);
    double clearTop() const { return clearTop_; }
    // Commits the field's name when valid (trimmed), else shows the trip's again.
    void didEditTripTitle();
    // Trimmed check; a refused name shows the check's text as a toast.
    bool isTripNameValid(const std::string& name);
    // The editing-changed action of the title field.
    void textFieldDidChangeEditing();
    // Inside the bounds or the cover container (which may reach outside).
    bool pointInside(ui::Point point, const ui::Event* event) const override;

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

private:
    void wire();
    void applyLook(Look look);
    void onCover();
    Look look_ = Look::Empty;
    bool wired_ = false;
    double clearTop_ = 0;
};
