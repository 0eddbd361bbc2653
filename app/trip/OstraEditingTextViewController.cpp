/*
 * Lets the user edit one text under a length limit and hands the result back through a callback.
 * The nib builder creates the views and fills the outlets, viewDidLoad styles them and puts in the
 * starting text, and viewWillAppear opens the keyboard and brings the text within the limit. After
 * that the text view's delegate calls check edits and refresh the counter, while keyboard changes
 * move the views. The outlets are tested before use, since they may be empty.
 */
#include "app/trip/OstraEditingTextViewController.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraEditingTextViewController> OstraEditingTextViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraEditingTextViewController>(kNibName);
    screen->originalText.clear();
    return screen;
}

// The nib: the text view at the top, the strip under it with the counter
// at its right end, laid out for the standard keyboard.
void OstraEditingTextViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect screen = ui::Screen::mainScreen().bounds();
        const double height = screen.height() - kBarsHeight;
        auto view = ui::View::create({0, 0, screen.width(), height});
        view->setBackgroundColor(ui::Color::white());
        // On a screen 667 points high the view gets 667 - 64 = 603, and the text view 603 - 216 -
        // 64 = 323; the strip and the counter start at 323.
        const double textHeight = height - kMinKeyboardHeight - kBarsHeight;
        auto text = ui::TextView::create({0, 0, screen.width(), textHeight});
        text->setBackgroundColor(ui::Color::white());
        text->textContainerInset = {10, 8, 10, 8};
        auto space = ui::View::create({0, textHeight, screen.width(), kBarsHeight});
        space->setBackgroundColor(ui::Color::fromBytes(243, 243, 243));
        auto counter = ui::Label::create({screen.width() - 70, textHeight, 60, kCounterHeight});
        counter->setBackgroundColor(ui::Color::clear());
        counter->textAlignment = ui::TextAlignment::Right;
        view->addSubview(text);
        view->addSubview(space);
        view->addSubview(counter);
        // The outlets are filled only when the owner is this class; the view tree is returned
        // either way.
        if (auto self = nibOwner<OstraEditingTextViewController>(owner)) {
            self->textView = text;
            self->spaceView = space;
            self->textLimitLabel = counter;
        }
        return {ui::Value(view)};
    });
}

void OstraEditingTextViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto ok = OstraViewFactory::okButton();
    ok->addTarget(sharedAs<OstraEditingTextViewController>(), &OstraEditingTextViewController::doDone,
                  ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(ok));
    if (textView) {
        textView->setFont(Gotham::gothamBookWithSize(18, true));
        textView->textColor = ui::Color::fromBytes(92, 92, 92);
        // The text goes in before the delegate is set, so this fill is not treated as an edit. A
        // text over the limit is dealt with by updateTextCount in viewWillAppear.
        textView->setText(originalText);
        textView->setTextViewDelegate(sharedAs<OstraEditingTextViewController>());
    }
    if (textLimitLabel) {
        textLimitLabel->setFont(Gotham::gothamBoldWithSize(12, false));
        textLimitLabel->textColor = ui::Color::fromBytes(153, 153, 153);
    }
    setOstraTitle(core::localized("EDIT_DESCRIPTION"));
}

void OstraEditingTextViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (textView) textView->becomeFirstResponder();
    updateTextCount();
}

void OstraEditingTextViewController::doDone() {
    RL_ASSERT_MAIN_THREAD();
    // Without a text view the starting text is handed back unchanged. The action runs before the
    // screen closes.
    if (doneAction) doneAction(textView ? textView->text() : originalText);
    close();
}

void OstraEditingTextViewController::vBack() {
    RL_ASSERT_MAIN_THREAD();
    close();
}

// Presented in its own navigation controller.
void OstraEditingTextViewController::close() { dismissPresentedStack(); }

bool OstraEditingTextViewController::shouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                                             const std::string& text) {
    const size_t current = core::utf16Length(view.text());
    // Capped at the current length, because the unsigned subtraction below would wrap round for a
    // longer range.
    const size_t replaced = std::min(range.length, current);
    // With 498 units, 3 of them selected and 6 pasted, this gives 498 - 3 + 6 = 501 and the paste
    // is refused; pasting 5 gives 500 and passes.
    const size_t after = current - replaced + core::utf16Length(text);
    if (after <= kTextLimit) return true;
    ui::Toast::show(core::localized("TEXT_TOO_LONG"), ui::ToastPosition::Center, 2000);
    return false;
}

void OstraEditingTextViewController::textViewDidChange(ui::TextView&) { updateTextCount(); }

void OstraEditingTextViewController::updateTextCount() {
    if (!textView) return;
    // Catches text that did not pass shouldChangeTextInRange, such as the starting text. After the
    // cut the text fits, so running this again changes nothing more.
    if (core::utf16Length(textView->text()) > kTextLimit) {
        // The cut never splits a character made of two units.
        textView->setText(core::utf16Prefix(textView->text(), kTextLimit));
        ui::Toast::show(core::localized("TEXT_TOO_LONG"), ui::ToastPosition::Center, 2000);
    }
    // Signed arithmetic on the text after the cut: 120 units leave 380, and a full text leaves 0.
    const long left = long(kTextLimit) - long(core::utf16Length(textView->text()));
    if (textLimitLabel) textLimitLabel->setText(core::format("%d", int(left)));
}

void OstraEditingTextViewController::keyboardHeightChanged(double height, double duration) {
    if (!textView || !view()) return;
    // A height of 0 still counts as the minimum, so the text view does not grow into that space
    // when the keyboard goes.
    const double keyboard = std::max(height, kMinKeyboardHeight);
    auto text = textView;
    auto counter = textLimitLabel;
    auto space = spaceView;
    const double viewHeight = view()->bounds().height();
    // The block holds the views themselves and not the screen. In a view 603 high with a keyboard
    // of 300, the text view becomes 603 - 300 - 64 = 239 high; a view too low for both gives 0,
    // not a negative height.
    ui::View::animate(duration, [=] {
        ui::Rect frame = text->frame();
        frame.size.height = std::max(0.0, viewHeight - keyboard - kBarsHeight);
        text->setFrame(frame);
        const double bottom = frame.y() + frame.height();
        if (counter) {
            ui::Rect c = counter->frame();
            c.origin.y = bottom;
            counter->setFrame(c);
        }
        if (space) {
            ui::Rect s = space->frame();
            // The strip takes its top from the counter just moved, so the two stay level.
            s.origin.y = counter ? counter->frame().y() : bottom;
            space->setFrame(s);
        }
    });
}
