#pragma once
// The input bar the tablet's comment screens share: a framed growing text
// view of one to three lines, a placeholder ("ADD_COMMENT", grey 153) that
// shows whenever the input is empty, also while the keyboard is up, and a
// send button enabled only while there is text. The bar keeps its bottom
// edge as the text view grows, and the table above it shrinks as much.
//
// Main loop only.
#include <memory>
#include <string>

#include "app/widgets/RLGrowingTextView.h"

namespace ui {
class Button;
class Label;
}

class RLPadCommentInputBar {
public:
    static constexpr double kHeight = 54;

    std::shared_ptr<ui::View> bar;
    std::shared_ptr<RLGrowingTextView> input;
    std::shared_ptr<ui::Label> placeholder;
    std::shared_ptr<ui::Button> send;

    // The bar along the bottom of `root` (`width` wide), its input telling `delegate`.
    void build(ui::View& root, double width, const std::weak_ptr<RLGrowingTextViewDelegate>& delegate);
    std::string text() const;
    void setText(const std::string& text);
    void didBeginEditing();
    void didEndEditing();
    void didChange();
    // The bar grows upwards by the change and `above` shrinks by it.
    void willChangeHeight(double height, const std::shared_ptr<ui::View>& above);

private:
    // The placeholder and the send button follow the text.
    void follow();
};
