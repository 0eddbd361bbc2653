/*
 * Builds the comment bar and keeps its parts in step with the text. build makes the views once and
 * has to come before willChangeHeight, which uses bar and input untested. The owner passes on the
 * text view's editing events, and each of them ends in follow, the one place that sets the
 * placeholder and the send button from the text.
 */
#include "app/pad/RLPadCommentInputBar.h"

#include "app/pad/PadLayout.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

const gfx::Color kCommentInputPlaceholder = gfx::Color(153 / 255.0, 153 / 255.0, 153 / 255.0);
const gfx::Color kCommentInputText = gfx::Color(92 / 255.0, 92 / 255.0, 92 / 255.0);
const gfx::Color kCommentInputBorder = gfx::Color(204 / 255.0, 204 / 255.0, 204 / 255.0);

}  // namespace

void RLPadCommentInputBar::build(ui::View& root, double width, const std::weak_ptr<RLGrowingTextViewDelegate>& delegate) {
    const double height = root.bounds().height();
    bar = ui::View::create(ui::Rect(0, height - kHeight, width, kHeight));
    // Stays at the bottom and takes on the width when the root is resized.
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleWidth;
    bar->setBackgroundColor(gfx::Color::white());
    root.addSubview(bar);
    // Ends at width - 80, which leaves 6 points before the send button at width - 74.
    input = RLGrowingTextView::create(ui::Rect(10, 8, width - 90, 38));
    input->accessibilityIdentifier = "input";
    input->setMinNumberOfLines(1);
    input->setMaxNumberOfLines(3);
    input->setFont(gfx::Font::systemFontOfSize(16));
    input->setContentInset({9, 0, 9, 0});
    input->setTextColor(kCommentInputText);
    // White on white: without its frame the input cannot be told from the bar.
    input->layer()->borderWidth = 1;
    input->layer()->borderColor = kCommentInputBorder;
    input->setCornerRadius(5);
    bar->addSubview(input);
    // Drawn over the input where its first line starts; touches pass through
    // to the input under it.
    const auto font = gfx::Font::systemFontOfSize(16);
    const auto frame = input->frame();
    // The 9 matches the input's top inset and the side padding its line padding, so the hint sits
    // where typed text will begin.
    placeholder = ui::Label::create(ui::Rect(frame.minX() + RLGrowingTextView::kLinePadding, frame.minY() + 9,
                                             frame.width() - 2 * RLGrowingTextView::kLinePadding, font->lineHeight()));
    placeholder->setFont(font);
    placeholder->textColor = kCommentInputPlaceholder;
    placeholder->setBackgroundColor(gfx::Color::clear());
    placeholder->userInteractionEnabled = false;
    placeholder->setText(core::localized("ADD_COMMENT"));
    bar->addSubview(placeholder);
    send = ui::Button::create(ui::Rect(width - 74, 9, 64, 36));
    send->setTitle(core::localized("SEND"));
    send->setTitleColor(padlayout::kAccent);
    send->accessibilityIdentifier = "send";
    bar->addSubview(send);
    // Sets the first state while the delegate is still unset, so nothing done to the input here
    // reaches the owner.
    follow();
    input->delegate = delegate;
}

std::string RLPadCommentInputBar::text() const { return input ? input->text() : std::string(); }

// Calls follow itself, so the bar is right whether or not the input reports the change.
void RLPadCommentInputBar::setText(const std::string& text) {
    if (!input) return;
    input->setText(text);
    follow();
}

void RLPadCommentInputBar::follow() {
    const bool empty = !input || input->text().empty();
    if (placeholder) placeholder->setHidden(!empty);
    if (!send) return;
    send->setEnabled(!empty);
    send->setSelected(!empty);
}

void RLPadCommentInputBar::didBeginEditing() { follow(); }

void RLPadCommentInputBar::didEndEditing() { follow(); }

void RLPadCommentInputBar::didChange() { follow(); }

// Call it before the input takes its new height, since the old one is read from its frame. Going
// from 38 to 57 moves the bar's top up by 19 and makes it 73 high, so its bottom stays put; a
// smaller height gives a negative change and reverses this.
void RLPadCommentInputBar::willChangeHeight(double height, const std::shared_ptr<ui::View>& above) {
    const double change = height - input->frame().height();
    auto frame = bar->frame();
    frame.origin.y -= change;
    frame.size.height += change;
    bar->setFrame(frame);
    if (!above) return;
    auto rest = above->frame();
    rest.size.height -= change;
    above->setFrame(rest);
}
