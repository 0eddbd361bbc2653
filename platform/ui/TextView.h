#pragma once
// A multi-line, scrollable text view. Typing is simulated like a text
// field's (insertText, deleteBackward, replaceText); a typed "\n" goes
// through shouldChangeTextInRange like any other text, so a delegate can
// take the return key. The content size follows the text's height; while
// editing, the view shows its caret and scrolls to keep the caret's line
// in view as the text changes.
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeTextInRange(TextView&, TextRange range, const std::string& text) {
        (void)range, (void)text;
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView, public TextInputTraits {
public:
    TextView();
    explicit TextView(const Rect& frame);
    static std::shared_ptr<TextView> create(const Rect& frame = {}) { return std::make_shared<TextView>(frame); }
    std::string className() const override { return "TextView"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // Never nullptr: system font of 12 unless set.
    FontPtr font() const;
    void setFont(FontPtr font);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    bool editable = true;
    bool selectable = true;
    EdgeInsets textContainerInset{8, 0, 8, 0};
    // Where typing goes; reset to the end by setText. Set it through
    // setSelectedRange to bring the caret into view.
    TextRange selectedRange;
    void setSelectedRange(TextRange range);
    // The caret in content coordinates (the insets included), also when
    // not editing.
    Rect caretRect() const;

    void setTextViewDelegate(const std::shared_ptr<TextViewDelegate>& d);
    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
    bool isEditing() const { return editing_; }

    bool insertText(const std::string& s);
    bool deleteBackward();
    bool replaceText(TextRange range, const std::string& replacement);

    bool canBecomeFirstResponder() const override { return editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool wantsKeyboard() const override { return true; }

    // The text's height at the current width, insets included.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;

private:
    void updateContentSize();
    void keepCaretInView();
    std::string text_;
    FontPtr font_;
    std::weak_ptr<TextViewDelegate> textDelegate_;
    bool editing_ = false;
};

}  // namespace ui
