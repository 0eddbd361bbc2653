#pragma once
// A text input that grows with its text: a multi-line text view inside a
// view whose height follows the text's lines, from minNumberOfLines up to
// maxNumberOfLines. Past the last allowed line the view stays as it is and
// the text scrolls inside it (kept at its end while typing).
//
// Height of n lines: n x the font's line height, plus the content insets
// above and below the text. A change of height is told to the delegate
// before (willChangeHeight, with the new height: the owner moves what sits
// around the input then) and after it is made; the view keeps its origin
// and its width. Changes of the text in code (setText) fit the height the
// same way; changes of the font, the insets or the line limits too.
//
// The inner text view is the input's own: it fills the view, and its
// delegate is the input, which passes the events on to its own delegate.
// First-responder calls on the input go to the inner text view.
//
// Make it with create() (the inner view joins once the input is owned).
// Main loop only.
#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class RLGrowingTextView;

class RLGrowingTextViewDelegate {
public:
    virtual ~RLGrowingTextViewDelegate() = default;
    virtual bool growingTextViewShouldBeginEditing(RLGrowingTextView& view) {
        (void)view;
        return true;
    }
    virtual void growingTextViewDidBeginEditing(RLGrowingTextView& view) { (void)view; }
    virtual void growingTextViewDidEndEditing(RLGrowingTextView& view) { (void)view; }
    // A typed line end: false keeps it out of the text.
    virtual bool growingTextViewShouldReturn(RLGrowingTextView& view) {
        (void)view;
        return true;
    }
    // After the text changed by typing (not by setText).
    virtual void growingTextViewDidChange(RLGrowingTextView& view) { (void)view; }
    virtual void growingTextViewWillChangeHeight(RLGrowingTextView& view, double height) { (void)view, (void)height; }
    virtual void growingTextViewDidChangeHeight(RLGrowingTextView& view, double height) { (void)view, (void)height; }
};

class RLGrowingTextView : public ui::View, public ui::TextViewDelegate {
public:
    // Kept between the text and the sides, beyond the content insets, as
    // a text view's own line padding would.
    static constexpr double kLinePadding = 5;

    explicit RLGrowingTextView(const ui::Rect& frame = {});
    // One line high at `frame`'s origin and width (the height given is
    // replaced at once).
    static std::shared_ptr<RLGrowingTextView> create(const ui::Rect& frame = {});
    std::string className() const override { return "RLGrowingTextView"; }

    std::weak_ptr<RLGrowingTextViewDelegate> delegate;
    const std::shared_ptr<ui::TextView>& internalTextView() const { return textView_; }

    // At least 1. The maximum is never below the minimum (0: no maximum).
    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int lines);
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int lines);

    gfx::FontPtr font() const;
    void setFont(gfx::FontPtr font);
    void setTextColor(const gfx::Color& color);
    const gfx::Color& textColor() const;
    // Above and below the text; the sides add kLinePadding.
    const ui::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const ui::EdgeInsets& inset);

    const std::string& text() const;
    void setText(const std::string& text);
    bool hasText() const { return !text().empty(); }

    // The heights the text may take (insets included).
    double minHeight() const;
    double maxHeight() const;
    // The height the current text asks for, between the two.
    double fittingHeight() const;
    // Takes fittingHeight, telling the delegate when it changes.
    void refreshHeight();

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const { return textView_->isEditing(); }

    // ---- The inner text view's events ----
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void applyInsets();
    double heightOfLines(int lines) const;
    // The inner view at the end of its text when it scrolls.
    void keepTextEndInSight();

    std::shared_ptr<ui::TextView> textView_;
    int minLines_ = 1;
    int maxLines_ = 3;
    ui::EdgeInsets contentInset_{8, 0, 8, 0};
};
