#pragma once
// A one-line text field. Typing is simulated (tests, the runner) through
// insertText, deleteBackward, replaceText, pressReturn and tapClearButton,
// which ask the delegate exactly as a keyboard would; setting text() in
// code asks nobody and sends no event.
//
// Editing starts with becomeFirstResponder (asks should-begin, then
// did-begin and EditingDidBegin) and ends with resignFirstResponder
// (should-end unless forced, did-end and EditingDidEnd). Ranges count
// UTF-16 units, as the app's length checks do.
//
// While editing, the field shows its caret and scrolls its text sideways
// so the caret and the text around it stay in view; when not editing, a
// text too long for the field ends in "…".
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

class TextField;

// The caret's width in fields and text views.
inline constexpr double kCaretWidth = 2;

// Optional methods; the defaults allow everything. Kept weakly.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) {
        (void)range, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad, Twitter, WebSearch };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// The keyboard traits text inputs share.
struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    bool secureTextEntry = false;
    bool enablesReturnKeyAutomatically = false;
};

class TextField : public Control, public TextInputTraits {
public:
    using Control::Control;
    static std::shared_ptr<TextField> create(const Rect& frame = {}) { return std::make_shared<TextField>(frame); }
    std::string className() const override { return "TextField"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    std::string placeholder;
    std::optional<AttributedText> attributedPlaceholder;
    // Never nullptr: system font of 17 unless set.
    FontPtr font() const;
    void setFont(FontPtr font) { font_ = std::move(font); }
    Color textColor = Color::black();
    std::optional<Color> placeholderColor;  // default: 70% grey
    TextAlignment textAlignment = TextAlignment::Left;
    TextBorderStyle borderStyle = TextBorderStyle::None;
    ImagePtr background;
    ImagePtr disabledBackground;
    bool clearsOnBeginEditing = false;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
    // Shown by the keyboard stand-in instead of the keyboard (pickers).
    std::shared_ptr<View> inputView;
    std::shared_ptr<View> inputAccessoryView;

    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    // Where typing goes; setText and beginning to edit put it at the end.
    // Clamped to the text, never inside a character.
    TextRange selectedRange() const { return selected_; }
    void setSelectedRange(TextRange range);
    // The caret keys of a keyboard: home, end, one character either way.
    void moveCaretToStart() { setSelectedRange({0, 0}); }
    void moveCaretToEnd();
    void moveCaretBackward();
    void moveCaretForward();

    // ---- Typing (each returns whether the text changed or the key acted) ----
    // At the caret (over the selection), as a keyboard types.
    bool insertText(const std::string& s);
    // The selection, or the character before the caret.
    bool deleteBackward();
    bool replaceText(TextRange range, const std::string& replacement);
    // Return key: should-return; when it agrees, EditingDidEndOnExit, and
    // the field resigns when that event has actions.
    bool pressReturn();
    bool tapClearButton();
    bool isClearButtonShown() const;

    // The platform's edit menu asks here ("paste:", "copy:", ...).
    virtual bool canPerformAction(const std::string& action) const { (void)action; return true; }

    // Rectangles in bounds coordinates; subclasses move things around.
    virtual Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    // While editing: how far the text is scrolled left to keep the caret in
    // view (0 when it fits), and the caret in bounds coordinates, inside
    // the editing rectangle. Not editing: 0 and an empty rectangle.
    double textScrollOffset() const;
    Rect caretRect() const;
    // The caret position nearest to x (bounds coordinates) while editing.
    size_t caretPositionAt(double x) const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool wantsKeyboard() const override { return true; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    // Touching a field starts editing.
    void touchesEnded(const std::vector<Touch>& touches, const Event* event) override;

private:
    bool shows(TextFieldViewMode mode) const;
    bool change(TextRange range, const std::string& replacement);
    // The text as drawn (bullets when secure) up to `units` UTF-16 units.
    std::string shownText(size_t units) const;
    // Where the text starts, in bounds coordinates, and its drawn width.
    double textOrigin(const Rect& editing, double width, double offset) const;
    double scrolledFrom(double offset) const;
    void keepCaretInView();

    std::string text_;
    TextRange selected_;
    double scroll_ = 0;
    FontPtr font_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace ui
