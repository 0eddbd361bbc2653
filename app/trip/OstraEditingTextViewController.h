#pragma once
// The screen on which a waypoint's text is written: a full-width text view
// with a counter of the characters left, at most 500 UTF-16 units. The
// waypoint editor presents it modally in its own navigation controller (an
// opaque bar), hands it the current text and hears the edited text through
// doneAction when the user taps OK; Back leaves without running it.
//
// Limits: an edit that would make the text longer than 500 units is
// refused as a whole (a paste too), with the toast TEXT_TOO_LONG. A longer
// starting text is cut to its first 500 units when the screen appears, at a
// character boundary (a character outside the BMP is never split), with the
// same toast.
//
// Layout: the keyboard counts as at least 216 points high. The text view
// ends 216 + 64 points above the view's bottom (the keyboard, and the strip
// of 64 under the text view that carries the counter).
//
// By name: "OstraEditingTextViewController" with the keys "originalText"
// (std::string) and "doneBlock" (std::function<void(std::string)>).
//
// Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/ui/TextView.h"

namespace ui {
class Label;
}

class OstraEditingTextViewController : public OstraViewControllerBase, public ui::TextViewDelegate {
public:
    static constexpr const char* kClassName = "OstraEditingTextViewController";
    static constexpr const char* kNibName = "OstraWaypointEditingTextView";
    static constexpr size_t kTextLimit = 500;
    static constexpr double kMinKeyboardHeight = 216;
    // The status bar and the navigation bar, which the view's height still counts.
    static constexpr double kBarsHeight = 20 + 44;
    static constexpr double kCounterHeight = 20;

    static std::shared_ptr<OstraEditingTextViewController> initWithDefaultView();
    // Builds the nib (the view tree and its outlets).
    static void registerNib();
    std::string className() const override { return kClassName; }

    // The text to start with (empty unless set before the screen shows).
    std::string originalText;
    // Run by OK with the text view's text.
    std::function<void(std::string)> doneAction;
    void setOriginalText(std::string text) { originalText = std::move(text); }
    void setDoneAction(std::function<void(std::string)> action) { doneAction = std::move(action); }

    // OK: runs doneAction (when set) with the text, then closes the screen.
    void doDone();
    // Back: closes the screen without running doneAction.
    void vBack() override;
    // Cuts a text longer than the limit (with the toast), then shows the
    // units left in the counter.
    void updateTextCount();

    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;
    void keyboardHeightChanged(double height, double duration) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Outlets ----
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Label> textLimitLabel;
    std::shared_ptr<ui::View> spaceView;

private:
    void close();
};
