/*
 * Restyles the platform search bar and computes the text area of a search field. commonInit sets
 * the images and icon offsets once, while layoutSubviews corrects the field and the Cancel button
 * after every platform layout, since that layout may move them again. Each step picks its branch
 * by system version, and the subview depth searched grows from 1 to 2 at 7.0.
 */
#include "app/widgets/RLSearchBar.h"

#include <cmath>

#include "app/category/UIImage+Color.h"
#include "app/category/UIView+Hierarchy.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/NamedImages.h"

namespace {

bool systemBefore(const char* version) { return core::Device::compareSystemVersion(version) < 0; }

}  // namespace

// commonInit is called here because awakeFromNib, the other way to it, is not run for a bar made
// in code.
std::shared_ptr<RLSearchBar> RLSearchBar::create(const ui::Rect& frame) {
    auto bar = std::make_shared<RLSearchBar>(frame);
    bar->commonInit();
    return bar;
}

void RLSearchBar::commonInit() {
    setBackgroundImage(ui::imageNamed("navbar_blank"));
    if (systemBefore("7.0")) {
        // A white icon on the white field: the magnifier is hidden.
        setImage(Color::imageWithColor(gfx::Color::white()), ui::SearchBarIcon::Search);
        setSearchFieldBackgroundImage(ui::imageNamed("TextFieldBg"), ui::ControlStateNormal);
        setPositionAdjustment({-9, 0}, ui::SearchBarIcon::Search);
        setPositionAdjustment({-5, 0}, ui::SearchBarIcon::Bookmark);
    } else {
        setPositionAdjustment({2.5, 0}, ui::SearchBarIcon::Bookmark);
    }
}

void RLSearchBar::layoutSubviews() {
    ui::SearchBar::layoutSubviews();
    auto self = sharedAs<ui::View>();
    // Here only the look of Cancel changes; the frames stay as the platform set them.
    if (systemBefore("6.0")) {
        if (auto cancel = Hierarchy::firstSubviewOfClass<ui::NavigationButton>(self, 1)) {
            for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateDisabled,
                                   ui::ControlStateSelected})
                cancel->setBackgroundImage(nullptr, state);
            cancel->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
            cancel->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        }
        return;
    }
    if (systemBefore("7.0")) {
        layoutFieldAndCancel(1, true);
        return;
    }
    layoutFieldAndCancel(2, false);
    std::weak_ptr<RLSearchBar> weak = sharedAs<RLSearchBar>();
    // Posted after every layout pass; the weak pointer lets the bar go away before the task runs.
    core::RunLoop::main().postAfter(0, [weak] {
        if (auto bar = weak.lock()) bar->delayLayout();
    });
}

void RLSearchBar::layoutFieldAndCancel(int depth, bool clearBackgrounds) {
    auto self = sharedAs<ui::View>();
    auto field = Hierarchy::firstSubviewOfClass<ui::SearchBarTextField>(self, depth);
    auto cancel = Hierarchy::firstSubviewOfClass<ui::NavigationButton>(self, depth);
    if (field) {
        ui::Rect f = field->frame();
        f.origin.x = 15;
        // Beside Cancel the field ends at 15 + 246 = 261, half a point before the button at 261.5,
        // which itself ends at 319.5. Alone it ends at 305, leaving 15 points on the right of a
        // 320 bar.
        f.size.width = cancel && !cancel->isHidden() ? 246 : 290;
        field->setFrame(f);
    }
    if (cancel) {
        if (clearBackgrounds)
            for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateDisabled,
                                   ui::ControlStateSelected})
                cancel->setBackgroundImage(nullptr, state);
        cancel->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        cancel->titleLabel()->setFont(gfx::Font::systemFontOfSize(16));
        cancel->setFrame({261.5, 0, 58, 42});
    }
}

void RLSearchBar::delayLayout() {
    auto label = Hierarchy::firstSubviewOfClass<ui::SearchBarTextFieldLabel>(sharedAs<ui::View>(), 3);
    if (!label) return;
    auto super = label->superview();
    if (!super) return;
    label->setCenter({label->center().x, super->bounds().height() / 2});
}

// The left margin scales with the width: 290 gives 35, and 145 gives 17.5, rounded to 18. The
// right one runs from the clear button's left edge to the end, plus 5: with bounds from 0 to 290
// and a button at 265 it is 30, so the text gets 225.
ui::Rect RLSearchField::textRectForBounds(const ui::Rect& b) const {
    const double w = b.width();
    const double left = std::round(w / 290 * 35);
    const double right = std::round(w - clearButtonRectForBounds(b).origin.x + 5);
    // A margin that is NaN or infinite would spoil the whole rectangle, so the full bounds are
    // used instead.
    if (!std::isfinite(left) || !std::isfinite(right)) return b;
    return {b.origin.x + left, b.origin.y, w - left - right, b.height()};
}
