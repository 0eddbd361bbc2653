#pragma once
// The search widgets of the app's navigation look.
//
// RLSearchBar is the platform search bar restyled per system version
// (before 6.0, before 7.0, from 7.0 on): the "navbar_blank" background, a
// text field 15 points in and 246 points wide beside a shown Cancel button
// (290 without one), a white 16-point Cancel at (261.5, 0, 58, 42) and,
// from 7.0 on, the placeholder centred vertically on the next loop turn.
// It finds its parts (the field, its placeholder label, the Cancel button)
// among its subviews by class, a few levels deep; a part that is not there
// is skipped.
//
// RLSearchField is a text field whose text area leaves room for a
// magnifier drawn by its background (35 points at the phone width of 290)
// and for its clear button.
//
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

class RLSearchBar : public ui::SearchBar {
public:
    using ui::SearchBar::SearchBar;
    // Restyled for the running system version.
    static std::shared_ptr<RLSearchBar> create(const ui::Rect& frame = {0, 0, 320, kHeight});
    std::string className() const override { return "RLSearchBar"; }

    virtual void awakeFromNib() { commonInit(); }
    void commonInit();
    void layoutSubviews() override;
    // Centres the placeholder label vertically in its field.
    void delayLayout();

private:
    void layoutFieldAndCancel(int depth, bool clearBackgrounds);
};

class RLSearchField : public ui::TextField {
public:
    using ui::TextField::TextField;
    static std::shared_ptr<RLSearchField> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLSearchField>(frame);
    }
    std::string className() const override { return "RLSearchField"; }

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const override { return textRectForBounds(bounds); }
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override { return textRectForBounds(bounds); }
};
