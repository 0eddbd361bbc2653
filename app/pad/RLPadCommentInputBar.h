#pragma once
// The input bar the tablet's comment screens share: a growing text view of
// one to three lines with its placeholder ("ADD_COMMENT", grey 153) and a
// send button enabled only while there is text. The bar keeps its bottom
// edge as the text view grows, and the table above it shrinks as much.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/widgets/RLGrowingTextView.h"

namespace ui {
class Button;
}

class RLPadCommentInputBar {
public:
    static constexpr double kHeight = 54;

    std::shared_ptr<ui::View> bar;
    std::shared_ptr<RLGrowingTextView> input;
    std::shared_ptr<ui::Button> send;
    bool placeholderShown = true;

    // The bar along the bottom of `root` (`width` wide), its input telling `delegate`.
    void build(ui::View& root, double width, const std::weak_ptr<RLGrowingTextViewDelegate>& delegate);
    // The typed text (empty while the placeholder shows).
    std::string text() const;
    // Typed text; an empty one shows the placeholder unless the input is being edited.
    void setText(const std::string& text);
    void didBeginEditing();
    void didEndEditing();
    void didChange();
    // The bar grows upwards by the change and `above` shrinks by it.
    void willChangeHeight(double height, const std::shared_ptr<ui::View>& above);

private:
    void showPlaceholder();
    void enableSend(bool enabled);
};
