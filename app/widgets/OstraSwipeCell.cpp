/*
 * Turns a swipe on a row into an edit mode: the recogniser calls swipe, which asks the delegate,
 * and edit then moves the delete button into or out of the accessory area. Each change ends in a
 * hook that by default informs the delegate.
 */
#include "app/widgets/OstraSwipeCell.h"

#include <algorithm>

#include "app/widgets/WidgetStyle.h"

OstraSwipeCell::OstraSwipeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    commonInit();
}

OstraSwipeCell::~OstraSwipeCell() = default;

void OstraSwipeCell::commonInit() {
    editable_ = false;
    editing_ = false;
}

void OstraSwipeCell::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    if (editable) {
        // Needs a cell already owned by a shared_ptr, so this cannot run in a constructor. The
        // capture is weak because the cell owns the recogniser, and a strong one would keep both
        // alive forever.
        std::weak_ptr<OstraSwipeCell> weak = std::static_pointer_cast<OstraSwipeCell>(shared_from_this());
        slideToDeleteGesture_ = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->swipe();
        });
        slideToDeleteGesture_->direction = ui::SwipeDirectionLeft | ui::SwipeDirectionRight;
        addGestureRecognizer(slideToDeleteGesture_);
    } else {
        // An open edit mode stays open: swipe does nothing from here on, but edit(false) still
        // closes it.
        removeGestureRecognizer(slideToDeleteGesture_);
        slideToDeleteGesture_.reset();
    }
}

void OstraSwipeCell::swipe() {
    if (!editable_) return;
    auto d = delegate.lock();
    // Asked before closing as well as before opening. No delegate and no answer both count as yes;
    // an explicit false blocks the toggle.
    std::optional<bool> allowed = d ? d->tableViewCellShouldEdit(*this) : std::nullopt;
    if (!allowed || *allowed) edit(!editing_);
}

void OstraSwipeCell::edit(bool editing) {
    if (editing == editing_) return;
    // Set before the hooks run, so they already see the new mode.
    editing_ = editing;
    if (editing) {
        if (deleteButton) {
            // No taller than the row, which would cut it; its picture stays centred. Its own size comes back
            // when editing ends, for a taller row next time.
            deleteButtonSize_ = deleteButton->frame().size;
            ui::Size size = deleteButtonSize_;
            // A button 70 by 80 in a row 60 high becomes 70 by 60; a row without a height yet
            // leaves it alone.
            if (const double rowHeight = bounds().height(); rowHeight > 0) size.height = std::min(size.height, rowHeight);
            deleteButton->setFrame({0, 0, size.width, size.height});
            auto wrapper = ui::View::create({0, 0, size.width, size.height});
            wrapper->addSubview(deleteButton);
            setAccessoryView(wrapper);
            auto cover = ui::View::create(wrapper->frame());
            cover->setBackgroundColor(deleteButtonCoverColor());
            // Added after the button, so it lies on top; its left edge stays put while it shrinks,
            // which uncovers the button from the right.
            wrapper->addSubview(cover);
            // The cover stays, at zero width, until the wrapper is replaced.
            ui::View::animate(0.25, [cover] {
                ui::Rect f = cover->frame();
                f.size.width = 0;
                cover->setFrame(f);
            });
        }
        didEnterEdit();
    } else {
        if (deleteButton) {
            deleteButton->removeFromSuperview();
            // Without this the next edit would record the lowered height as the button's own.
            deleteButton->setFrame({0, 0, deleteButtonSize_.width, deleteButtonSize_.height});
            setAccessoryView(savedAccessoryView);
        }
        didExitEdit();
    }
}

void OstraSwipeCell::didEnterEdit() {
    if (auto d = delegate.lock()) d->tableViewCellEnterEdit(*this);
}

void OstraSwipeCell::didExitEdit() {
    if (auto d = delegate.lock()) d->tableViewCellExitEdit(*this);
}

ui::Color OstraSwipeCell::deleteButtonCoverColor() const { return RLWidgetStyle::cream(); }

void OstraSwipeCell::layoutSubviews() {
    // The base layout goes first, because the offset is added to the frame the accessory has
    // afterwards.
    ui::TableViewCell::layoutSubviews();
    const ui::Point offset = accessoryViewOffset();
    auto accessory = accessoryView();
    if (accessory && (offset.x != 0 || offset.y != 0)) {
        ui::Rect f = accessory->frame();
        f.origin.x += offset.x;
        f.origin.y += offset.y;
        accessory->setFrame(f);
    }
}
