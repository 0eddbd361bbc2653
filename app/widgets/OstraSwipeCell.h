#pragma once
// The cell base of the app's list rows. It adds an optional swipe that
// toggles an edit mode, in which the row's delete button (connected by the
// row class; the base never makes one) shows in the accessory area behind a
// cream cover that slides away, and a weak link to the screen showing the
// row.
//
// Row classes override the hooks didEnterEdit, didExitEdit,
// accessoryViewOffset, deleteButtonCoverColor and setViewController.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

class OstraSwipeCell;

class OstraSwipeCellDelegate {
public:
    virtual ~OstraSwipeCellDelegate() = default;
    // Sent by row classes when their delete button is tapped.
    virtual void tableViewCellAction(OstraSwipeCell& cell) = 0;
    // nullopt: does not answer (editing is allowed).
    virtual std::optional<bool> tableViewCellShouldEdit(OstraSwipeCell& cell) {
        (void)cell;
        return std::nullopt;
    }
    virtual void tableViewCellEnterEdit(OstraSwipeCell& cell) { (void)cell; }
    virtual void tableViewCellExitEdit(OstraSwipeCell& cell) { (void)cell; }
};

class OstraSwipeCell : public ui::TableViewCell {
public:
    explicit OstraSwipeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = "");
    ~OstraSwipeCell() override;
    static std::shared_ptr<OstraSwipeCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                  const std::string& reuseIdentifier = "") {
        return std::make_shared<OstraSwipeCell>(style, reuseIdentifier);
    }
    std::string className() const override { return "OstraSwipeCell"; }

    std::weak_ptr<OstraSwipeCellDelegate> delegate;
    // Shown while editing, no taller than the row; the row class sizes it before the first edit(true).
    std::shared_ptr<ui::Button> deleteButton;
    // Put back as the accessory view when editing ends.
    std::shared_ptr<ui::View> savedAccessoryView;

    bool editable() const { return editable_; }
    // True installs one swipe recogniser (left and right), false removes it.
    void setEditable(bool editable);
    const std::shared_ptr<ui::SwipeGestureRecognizer>& slideToDeleteGesture() const { return slideToDeleteGesture_; }

    // The swipe's action: toggles editing when editable and the delegate allows.
    void swipe();
    // Enters or leaves edit mode; the same value again does nothing.
    void edit(bool editing);
    bool inEditing() const { return editing_; }

    virtual void didEnterEdit();
    virtual void didExitEdit();
    // Moves the accessory view by this much after layout.
    virtual ui::Point accessoryViewOffset() const { return {0, 0}; }
    virtual ui::Color deleteButtonCoverColor() const;

    // The screen that shows the row (weak). This is the row's own link, not
    // the platform's root-view controller link, which cells never use.
    std::shared_ptr<ui::ViewController> viewController() const { return viewController_.lock(); }
    virtual void setViewController(const std::weak_ptr<ui::ViewController>& controller) {
        viewController_ = controller;
    }

    void layoutSubviews() override;

private:
    void commonInit();
    bool editable_ = false;
    bool editing_ = false;
    ui::Size deleteButtonSize_;  // the delete button's own size while editing shows it lower
    std::shared_ptr<ui::SwipeGestureRecognizer> slideToDeleteGesture_;
    std::weak_ptr<ui::ViewController> viewController_;
};
