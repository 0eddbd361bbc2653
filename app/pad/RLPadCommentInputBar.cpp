#include "app/pad/RLPadCommentInputBar.h"

#include "app/pad/PadLayout.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

namespace {

const gfx::Color kCommentInputPlaceholder = gfx::Color(153 / 255.0, 153 / 255.0, 153 / 255.0);
const gfx::Color kCommentInputText = gfx::Color(92 / 255.0, 92 / 255.0, 92 / 255.0);

}  // namespace

void RLPadCommentInputBar::build(ui::View& root, double width, const std::weak_ptr<RLGrowingTextViewDelegate>& delegate) {
    const double height = root.bounds().height();
    bar = ui::View::create(ui::Rect(0, height - kHeight, width, kHeight));
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleWidth;
    bar->setBackgroundColor(gfx::Color::white());
    root.addSubview(bar);
    input = RLGrowingTextView::create(ui::Rect(10, 8, width - 90, 38));
    input->accessibilityIdentifier = "input";
    input->setMinNumberOfLines(1);
    input->setMaxNumberOfLines(3);
    input->setFont(gfx::Font::systemFontOfSize(16));
    input->setContentInset({9, 0, 9, 0});
    bar->addSubview(input);
    send = ui::Button::create(ui::Rect(width - 74, 9, 64, 36));
    send->setTitle(core::localized("SEND"));
    send->setTitleColor(padlayout::kAccent);
    send->accessibilityIdentifier = "send";
    bar->addSubview(send);
    showPlaceholder();
    input->delegate = delegate;
}

std::string RLPadCommentInputBar::text() const { return input && !placeholderShown ? input->text() : std::string(); }

void RLPadCommentInputBar::setText(const std::string& text) {
    if (!input) return;
    if (text.empty() && !input->isEditing()) {
        showPlaceholder();
        return;
    }
    placeholderShown = false;
    input->setTextColor(kCommentInputText);
    input->setText(text);
    enableSend(!text.empty());
}

void RLPadCommentInputBar::showPlaceholder() {
    placeholderShown = true;
    input->setText(core::localized("ADD_COMMENT"));
    input->setTextColor(kCommentInputPlaceholder);
    enableSend(false);
}

void RLPadCommentInputBar::enableSend(bool enabled) {
    if (!send) return;
    send->setEnabled(enabled);
    send->setSelected(enabled);
}

void RLPadCommentInputBar::didBeginEditing() {
    if (!placeholderShown) return;
    placeholderShown = false;
    input->setText("");
    input->setTextColor(kCommentInputText);
    enableSend(false);
}

void RLPadCommentInputBar::didEndEditing() {
    if (!input->isEditing() && input->text().empty()) showPlaceholder();
}

void RLPadCommentInputBar::didChange() { enableSend(!placeholderShown && !input->text().empty()); }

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
